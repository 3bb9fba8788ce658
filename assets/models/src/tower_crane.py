"""A tower crane for the menu's skyline: a square lattice mast on a concrete footing, and
the slewing part above it: a lattice jib reaching 17 m along -x with a trolley and hook
block on its ropes, a counter-jib with a winch and concrete counterweights along +x, a cab
and the tower head with its ties. Mast pivots at the ground, Jib at the top of the mast
(18 m), where the slewing ring turns."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
yellow = kit.material("CraneYellow", (0.96, 0.72, 0.05), metallic=0.3, roughness=0.45)
concrete = kit.material("Concrete", (0.66, 0.65, 0.62), roughness=0.9)
white = kit.material("CabWhite", (0.92, 0.92, 0.9), roughness=0.4)
grating = kit.material("Grating", (0.3, 0.31, 0.33), metallic=0.5, roughness=0.6)
rope = kit.stock("Dark")
glass = kit.stock("Glass")
steel = kit.stock("Steel")
stripes = kit.textured("HookStripes", base=kit.image("HookHazard", painting.hazard(256, 2, seed=7)), roughness=0.45, scale=0.8)

TOP = 18.0
kit.part("Mast")
kit.box((0, 0.3, 0), (4.0, 0.6, 4.0), concrete, bevel=0.1)                 # footing
for x in (-0.7, 0.7):
    for z in (-0.7, 0.7):
        kit.box((x, 0.75, z), (0.4, 0.3, 0.4), steel)                     # anchor shoes
        kit.box((x, 9.25, z), (0.16, 17.0, 0.16), yellow)                 # chords
SECTIONS, LO = 10, 0.75
step = 17.0 / SECTIONS
corners = [(-0.7, -0.7), (0.7, -0.7), (0.7, 0.7), (-0.7, 0.7)]
for s in range(SECTIONS + 1):
    y = LO + s * step
    for i in range(4):
        (x0, z0), (x1, z1) = corners[i], corners[(i + 1) % 4]
        kit.strut((x0, y, z0), (x1, y, z1), 0.09, yellow)                  # rungs
        if s < SECTIONS:
            a, b = ((x0, y, z0), (x1, y + step, z1)) if s % 2 else ((x1, y, z1), (x0, y + step, z0))
            kit.strut(a, b, 0.08, yellow)                                   # diagonals
kit.box((0, TOP - 0.1, 0), (1.7, 0.2, 1.7), yellow)                        # top frame

kit.part("Jib", (0, TOP, 0))
kit.cylinder((0, TOP + 0.2, 0), 0.95, 0.4, steel, axis="y", segments=24)   # slewing ring
kit.box((0, TOP + 0.55, 0), (2.2, 0.3, 2.2), yellow)                       # slewing platform
APEX = (0, TOP + 5.0, 0)
for x, z in corners:
    kit.strut((x, TOP + 0.7, z), APEX, 0.14, yellow)                        # tower head
kit.box((0, TOP + 5.1, 0), (0.4, 0.3, 0.4), yellow)
# The jib: a triangular lattice, two bottom chords and one top chord.
JIB, Y0, Y1, W = 17.0, TOP + 0.9, TOP + 2.1, 0.6
for z in (-W, W):
    kit.strut((-1.0, Y0, z), (-JIB, Y0, z), 0.12, yellow)
kit.strut((-1.0, Y1, 0), (-JIB + 0.8, Y1, 0), 0.12, yellow)
bay = 1.6
x = -1.0
while x - bay >= -JIB:
    for z in (-W, W):
        kit.strut((x, Y0, z), (x - bay / 2, Y1, 0), 0.07, yellow)
        kit.strut((x - bay / 2, Y1, 0), (x - bay, Y0, z), 0.07, yellow)
    kit.strut((x, Y0, -W), (x, Y0, W), 0.07, yellow)
    x -= bay
kit.strut((-JIB, Y0, -W), (-JIB, Y0, W), 0.1, yellow)
kit.strut((-JIB, Y0, -W), (-JIB + 0.8, Y1, 0), 0.08, yellow)
kit.strut((-JIB, Y0, W), (-JIB + 0.8, Y1, 0), 0.08, yellow)
kit.strut(APEX, (-11.0, Y1, 0), 0.05, rope)                                  # ties
kit.strut(APEX, (5.2, TOP + 1.0, 0), 0.05, rope)
# Counter-jib: two beams with a walkway, the hoist winch and the counterweights at the end.
for z in (-W, W):
    kit.box((3.2, TOP + 0.8, z), (4.4, 0.3, 0.14), yellow)
    for k in range(5):
        kit.box((1.4 + k * 0.95, TOP + 1.3, z * 1.15), (0.04, 0.7, 0.04), yellow)  # rail posts
    kit.box((3.3, TOP + 1.65, z * 1.15), (4.0, 0.04, 0.04), yellow)          # hand rail
kit.box((3.0, TOP + 0.95, 0), (4.0, 0.04, 1.2), grating)
kit.cylinder((2.4, TOP + 1.35, 0), 0.35, 0.9, rope, axis="z", segments=16)  # winch drum
kit.box((2.4, TOP + 1.3, 0.75), (0.5, 0.5, 0.5), white)                     # winch motor
for i, x in enumerate((4.3, 4.7, 5.1)):
    kit.box((x, TOP + 0.5, 0), (0.36, 1.6, 1.5), concrete)                   # counterweights
# The cab, hung at the jib's foot on the right, looking along the jib.
kit.box((-1.6, TOP + 0.2, 1.35), (1.6, 1.7, 1.3), white, bevel=0.08)
kit.box((-2.41, TOP + 0.35, 1.35), (0.04, 1.1, 1.1), glass)
kit.box((-1.75, TOP + 0.35, 2.01), (1.1, 1.0, 0.04), glass)
kit.box((-1.6, TOP - 0.7, 1.35), (1.5, 0.1, 1.2), yellow)
# Trolley, ropes and the hook block.
TX, HOOK = -10.0, TOP - 8.5
kit.box((TX, Y0 - 0.25, 0), (1.2, 0.3, 1.5), yellow)
for x in (TX - 0.25, TX + 0.25):
    for z in (-0.55, 0.55):
        kit.cylinder((x, Y0 - 0.05, z), 0.12, 0.06, steel, axis="z", segments=10)  # trolley wheels
    kit.strut((x, Y0 - 0.4, 0), (x, HOOK + 0.45, 0), 0.03, rope)
kit.box((TX, HOOK, 0), (0.9, 0.9, 0.35), stripes)
kit.cylinder((TX, HOOK + 0.2, 0), 0.3, 0.4, steel, axis="z", segments=14)   # sheave
kit.cylinder((TX, HOOK - 0.65, 0), 0.06, 0.45, steel, axis="y", segments=8)  # shank
hook = [(0.0, -0.9), (0.16, -1.0), (0.22, -1.18), (0.1, -1.32), (-0.1, -1.3), (-0.2, -1.15)]
for (x0, y0), (x1, y1) in zip(hook, hook[1:]):
    kit.strut((TX + x0, HOOK + y0, 0), (TX + x1, HOOK + y1, 0), 0.08, steel)
kit.export("tower_crane")
