"""The dump truck: chassis and cab on Body, the tipping body on Bed (its pivot at the rear
hinge), the tailgate on Tailgate (hinged along its top edge)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
orange = kit.material("DumpOrange", (0.93, 0.45, 0.08), roughness=0.45)
orange2 = kit.material("DumpOrangeDark", (0.80, 0.36, 0.05), roughness=0.5)
dark = kit.stock("Dark")
steel = kit.stock("Steel")
chrome = kit.stock("Chrome")
black = kit.stock("Black")
glass = kit.stock("Glass")
lamp = kit.stock("Lamp")
amber = kit.stock("Amber")
red = kit.stock("TailLight")

kit.part("Body")
for x in (-0.45, 0.45):
    kit.box((x, 0.95, -0.3), (0.2, 0.35, 7.2), dark)                     # frame rails
for z in (2.8, -1.4, -2.8):
    kit.cylinder((0, 0.55, z), 0.09, 1.7, dark, axis="x", segments=10)
kit.box((0, 1.95, 2.95), (2.3, 1.8, 1.6), orange, bevel=0.12)            # cab
kit.box((0, 2.9, 2.95), (2.1, 0.08, 1.4), orange2)
kit.box((0, 2.3, 3.76), (2.0, 0.75, 0.03), glass)
for side in (-1, 1):
    kit.box((side * 1.15, 2.3, 2.85), (0.03, 0.7, 1.0), glass)
    kit.box((side * 1.32, 2.1, 3.6), (0.06, 0.45, 0.2), black)           # mirrors
    kit.box((side * 1.22, 2.3, 3.6), (0.2, 0.04, 0.04), black)
    kit.box((side * 0.85, 1.3, 3.77), (0.4, 0.22, 0.04), lamp)
    kit.box((side * 1.1, 1.3, 3.77), (0.12, 0.16, 0.04), amber)
    kit.box((side * 1.05, 1.2, 2.8), (0.5, 0.06, 1.2), black)            # front arches
    kit.box((side * 1.05, 1.2, -2.1), (0.5, 0.06, 2.5), black)           # rear mudguards
    kit.box((side * 0.9, 0.95, -3.92), (0.25, 0.14, 0.04), red)
    kit.box((side * 1.15, 0.95, 2.0), (0.3, 0.05, 0.4), steel)          # step
kit.box((0, 1.55, 3.78), (1.2, 0.4, 0.04), dark)                          # grille
for i in range(4):
    kit.box((0, 1.4 + i * 0.1, 3.8), (1.15, 0.03, 0.02), chrome)
kit.box((0, 0.8, 3.85), (2.4, 0.3, 0.2), dark)                            # bumper
kit.cylinder((1.0, 0.95, 1.0), 0.26, 1.0, chrome, axis="z", segments=16) # fuel tank
kit.box((-1.0, 0.95, 1.0), (0.45, 0.45, 0.8), dark)                      # battery box
kit.cylinder((-0.95, 2.6, 2.1), 0.07, 1.6, black, axis="y", segments=10) # exhaust
kit.box((0, 2.95, 3.4), (0.8, 0.1, 0.15), amber)                          # beacon bar

kit.part("Bed", (0, 1.35, -2.7))
y0, z0 = 1.35, -2.7
kit.box((0, y0 + 0.06, z0 + 2.3), (2.4, 0.12, 4.6), orange)              # floor
for x in (-1.2, 1.2):
    kit.box((x, y0 + 0.6, z0 + 2.3), (0.1, 1.1, 4.6), orange)            # sides
    for dz in (0.6, 1.8, 3.0, 4.2):
        kit.box((x * 1.04, y0 + 0.6, z0 + dz), (0.06, 1.1, 0.12), orange2)  # side ribs
    kit.box((x * 1.04, y0 + 1.13, z0 + 2.3), (0.08, 0.08, 4.6), orange2)
kit.box((0, y0 + 0.75, z0 + 4.6), (2.4, 1.4, 0.1), orange)               # front wall
kit.box((0, y0 + 1.45, z0 + 4.95), (2.4, 0.1, 0.8), orange2)             # canopy over the cab
for x in (-0.6, 0.6):
    kit.box((x, y0 - 0.06, z0 + 2.3), (0.14, 0.14, 4.4), dark)           # sub-frame
kit.cylinder((0, y0 - 0.05, z0), 0.08, 1.4, steel, axis="x", segments=10)  # hinge pin

kit.part("Tailgate", (0, 2.5, -2.75))
kit.box((0, 2.5 - 0.55, -2.75), (2.3, 1.1, 0.1), orange)
for x in (-0.7, 0.0, 0.7):
    kit.box((x, 2.5 - 0.55, -2.81), (0.1, 1.0, 0.05), orange2)
for x in (-1.05, 1.05):
    kit.cylinder((x, 2.5, -2.75), 0.06, 0.12, steel, axis="x", segments=8)
kit.export("dump_truck")
