"""The truck crane: carrier, upper carriage, telescopic boom, hook block, outriggers.

Each part is modelled in the frame of the prefab object that moves it (truck_crane_rig):
Carrier on Body, Superstructure on UpperCarriage (2 m up, 3 m back), BoomBase and the
sections on the boom (which points along its own -z), BoomHead on the sheave head,
HookBlock on the hook, the outrigger beams, jacks and pads on their corners.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
yellow = kit.material("CraneYellow", (0.96, 0.70, 0.08), roughness=0.45)
yellow2 = kit.material("CraneYellowDark", (0.88, 0.60, 0.05), roughness=0.5)
steel = kit.stock("Steel")
dark = kit.material("DarkSteel", (0.16, 0.17, 0.19), metallic=0.4, roughness=0.6)
black = kit.material("Black", (0.05, 0.05, 0.06), roughness=0.8)
glass = kit.material("Glass", (0.18, 0.26, 0.34), metallic=0.3, roughness=0.08)
red = kit.stock("TailLight")
amber = kit.stock("Amber")
chrome = kit.material("Chrome", (0.85, 0.86, 0.88), metallic=0.9, roughness=0.15)
stripe = kit.material("Warning", (0.85, 0.10, 0.08), roughness=0.5)

AXLES = (4.6, 3.1, -2.4, -3.9)

# ---- carrier, in the Body frame -------------------------------------------------------
kit.part("Carrier")
for x in (-0.45, 0.45):  # frame rails
    kit.box((x, 0.95, 0), (0.22, 0.4, 11.6), dark)
for z in AXLES:  # axles and spring packs
    kit.cylinder((0, 0.6, z), 0.09, 1.6, dark, axis="x", segments=10)
    for x in (-0.45, 0.45):
        kit.box((x, 0.82, z), (0.18, 0.12, 1.0), dark)
kit.box((0, 1.55, -0.9), (2.5, 0.5, 9.4), yellow, bevel=0.05)          # deck body
kit.box((0, 1.82, -0.9), (2.3, 0.06, 9.2), yellow2)                    # deck plate
for z0, z1 in ((2.4, 5.3), (-4.7, -1.6)):                              # mudguards over the axle pairs
    for side in (-1, 1):
        kit.box((side * 1.02, 1.28, (z0 + z1) / 2), (0.56, 0.06, z1 - z0), black)
# Outrigger housings, across the frame.
for z in (4.0, -3.2):
    kit.box((0, 1.2, z), (2.5, 0.34, 0.4), yellow2)
# Fuel tank and tool box between the axles.
kit.cylinder((1.05, 0.95, 0.0), 0.28, 1.6, chrome, axis="z", segments=16)
kit.box((-1.05, 0.95, 0.2), (0.45, 0.5, 1.6), dark, bevel=0.04)
# Steps under the cab.
for side in (-1, 1):
    kit.box((side * 1.15, 0.75, 5.6), (0.3, 0.05, 0.5), steel)
    kit.box((side * 1.15, 1.05, 5.6), (0.3, 0.05, 0.5), steel)
# Cab: shell, windows, roof, grille, bumper, lamps, mirrors.
kit.box((0, 2.45, 4.9), (2.5, 1.9, 2.2), yellow, bevel=0.12)
kit.box((0, 3.42, 4.85), (2.3, 0.08, 2.0), yellow2)
kit.box((0, 2.95, 6.0), (2.2, 0.8, 0.04), glass)                       # windscreen
for side in (-1, 1):
    kit.box((side * 1.25, 2.95, 5.1), (0.04, 0.7, 1.4), glass)         # side windows
    kit.box((side * 1.38, 2.75, 5.9), (0.06, 0.45, 0.2), black)        # mirrors
    kit.box((side * 1.32, 2.95, 5.9), (0.2, 0.04, 0.04), black)
    kit.box((side * 0.9, 1.95, 6.0), (0.45, 0.25, 0.05), chrome)       # headlamp bezels
    kit.box((side * 1.18, 1.95, 6.0), (0.12, 0.2, 0.05), amber)
    kit.box((side * 1.0, 1.45, -5.62), (0.35, 0.2, 0.06), red)         # tail lights
kit.box((0, 2.0, 6.02), (1.2, 0.5, 0.04), dark)                        # grille
for i in range(5):
    kit.box((0, 1.82 + i * 0.09, 6.05), (1.15, 0.03, 0.02), chrome)
kit.box((0, 1.2, 6.1), (2.5, 0.3, 0.2), dark)                          # bumper
kit.box((0, 1.3, -5.62), (2.5, 0.3, 0.08), stripe)                     # rear bar
kit.box((0, 3.5, 5.6), (0.9, 0.12, 0.2), amber)                        # beacon bar

# ---- upper carriage, in its own frame -------------------------------------------------
kit.part("Superstructure")
kit.cylinder((0, 0.15, 0), 1.1, 0.3, dark, axis="y", segments=28)      # slewing ring
kit.box((0, 0.35, -0.5), (2.3, 0.12, 3.6), yellow2)                    # platform
kit.box((0.35, 0.95, -0.9), (1.5, 1.1, 2.6), yellow, bevel=0.08)       # engine house
for i in range(6):                                                    # louvres
    kit.box((1.11, 0.8 + i * 0.1, -0.9), (0.02, 0.04, 1.4), dark)
kit.box((0, 0.85, -2.5), (2.4, 1.0, 0.8), dark, bevel=0.1)             # counterweight
kit.box((0, 0.85, -2.92), (2.2, 0.2, 0.04), stripe)
# Operator's cab on the left, mostly glass.
kit.box((-1.0, 0.55, 0.9), (0.9, 0.3, 1.6), yellow)
kit.box((-1.0, 1.05, 0.9), (0.86, 0.8, 1.56), glass)
kit.box((-1.0, 1.5, 0.9), (0.92, 0.1, 1.62), yellow)
for x in (-1.43, -0.57):
    for z in (0.12, 1.68):
        kit.box((x, 1.05, z), (0.05, 0.8, 0.05), yellow)
# Boom foot mounts on each side of the pivot (the boom pivots 1.7 m up).
for x in (-0.55, 0.55):
    kit.box((x, 1.1, 0.0), (0.12, 1.5, 0.9), yellow2)
kit.cylinder((0, 1.7, 0), 0.12, 1.3, steel, axis="x", segments=12)

# ---- boom, in the boom's frame (it points along -z) -----------------------------------
def section(name, w, length, z0, mat, lip):
    kit.part(name)
    c = w * 0.22
    h = w / 2
    outline = [(-h + c, -h), (h - c, -h), (h, -h + c), (h, h - c), (h - c, h), (-h + c, h), (-h, h - c), (-h, -h + c)]
    kit.prism(outline, z0 - length, z0, mat, axis="z")
    # A wear-pad collar at the open end, where the next section slides out.
    hl = h + 0.025
    cl = c + 0.01
    collar = [(-hl + cl, -hl), (hl - cl, -hl), (hl, -hl + cl), (hl, hl - cl), (hl - cl, hl), (-hl + cl, hl), (-hl, hl - cl), (-hl, -hl + cl)]
    kit.prism(collar, z0 - length, z0 - length + 0.25, lip, axis="z")


section("BoomBase", 1.0, 4.0, 0.2, yellow, yellow2)
kit.cylinder((0, 0, 0), 0.18, 1.1, steel, axis="x", segments=12)       # foot pin
kit.box((0, -0.55, -3.0), (0.5, 0.22, 0.5), yellow2)                    # cylinder lug
for i in range(3):
    kit.box((0, 0.51, -1.0 - i * 1.0), (0.6, 0.03, 0.05), dark)        # walkway ribs
section("Section0", 0.8, 9.0, -0.1, yellow, dark)
section("Section1", 0.7, 9.0, -0.1, yellow2, dark)
section("Section2", 0.6, 9.0, -0.1, yellow, dark)
section("Section3", 0.5, 9.0, -0.1, yellow2, dark)

# ---- boom head with sheaves (kept level by the game) ----------------------------------
kit.part("BoomHead")
for x in (-0.32, 0.32):
    kit.box((x, -0.05, 0), (0.06, 0.75, 0.8), yellow)
kit.box((0, 0.3, 0), (0.7, 0.1, 0.8), yellow2)
for z in (-0.12, 0.12):
    kit.cylinder((0, -0.3, z), 0.22, 0.5, steel, axis="x", segments=16)
kit.cylinder((0, -0.3, 0), 0.05, 0.72, dark, axis="x", segments=8)

# ---- hook block: sheave housing, side plates and the hook -----------------------------
kit.part("HookBlock")
kit.box((0, 0.45, 0), (0.6, 0.45, 0.32), yellow, bevel=0.05)
for x in (-0.2, 0.2):
    kit.cylinder((x, 0.55, 0), 0.16, 0.08, steel, axis="x", segments=14)
kit.box((0, 0.45, 0.165), (0.45, 0.12, 0.01), stripe)
kit.box((0, 0.45, -0.165), (0.45, 0.12, 0.01), stripe)
kit.cylinder((0, 0.12, 0), 0.07, 0.3, steel, axis="y", segments=10)   # swivel
kit.cylinder((0, -0.05, 0), 0.1, 0.08, dark, axis="y", segments=12)
# The hook: a thick bent bar from the shank round to the tip.
bend_c, bend_r = (0.0, -0.32, 0.0), 0.15
for i in range(9):
    a = math.pi * (-0.5 + i * 1.3 / 8)
    y = bend_c[1] - math.cos(a) * bend_r
    z = bend_c[2] + math.sin(a) * bend_r
    kit.block_rot((0, 0, 0), (0.09, 0.09, 0.085), (0, y, z), a, dark)
kit.box((0, -0.12, -0.15), (0.09, 0.28, 0.09), dark)                   # shank down to the bend
kit.box((0.0, -0.12, 0.14), (0.04, 0.04, 0.16), black)                 # safety latch

# ---- outriggers ----------------------------------------------------------------------
for name, side in (("OutriggerBeamL", -1), ("OutriggerBeamR", 1)):
    kit.part(name)
    kit.box((side * 0.4, 0, 0), (0.8, 0.26, 0.26), yellow2)
    kit.box((side * 0.78, 0.02, 0), (0.06, 0.3, 0.3), stripe)
kit.part("Jack")
kit.box((0, 0.0, 0), (0.34, 0.34, 0.34), yellow)
kit.cylinder((0, -0.45, 0), 0.1, 0.9, chrome, axis="y", segments=12)
kit.part("Pad")
kit.cylinder((0, 0, 0), 0.3, 0.08, dark, axis="y", segments=16)
kit.box((0, 0.06, 0), (0.16, 0.06, 0.16), steel)

kit.export("truck_crane")
