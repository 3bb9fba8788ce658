"""The flatbed semitrailer and its landing leg (bound to semitrailer's Body and Leg)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
paint = kit.material("TrailerBlue", (0.14, 0.32, 0.62), roughness=0.45)
wood = kit.material("Deck", (0.50, 0.36, 0.22), roughness=0.85)
dark = kit.stock("Frame")
steel = kit.stock("Steel")
red = kit.stock("Reflector")
amber = kit.stock("Amber")
black = kit.stock("Black")
stripe = kit.material("Stripe", (0.92, 0.92, 0.9), roughness=0.4)

kit.part("Body")
kit.box((0, 1.5, -0.3), (0.9, 0.3, 10.4), dark)                           # main beams
for z in range(-5, 6):
    kit.box((0, 1.62, z * 1.0 - 0.3), (2.3, 0.12, 0.1), dark)             # cross members
kit.box((0, 1.78, -0.3), (2.46, 0.1, 11.0), wood)                         # deck planks
for side in (-1, 1):
    kit.box((side * 1.22, 1.78, -0.3), (0.08, 0.3, 11.0), paint)          # side rails
    kit.box((side * 1.26, 1.74, -0.3), (0.02, 0.06, 10.6), stripe)
    for z in range(-5, 6):
        kit.box((side * 1.2, 2.2, z * 1.0 - 0.3), (0.1, 0.55, 0.08), paint)  # stake posts
    kit.box((side * 1.2, 2.45, -0.3), (0.1, 0.08, 11.0), paint)
    kit.box((side * 1.05, 1.25, -4.05), (0.55, 0.06, 2.4), black)        # mudguards
    kit.box((side * 0.95, 1.05, -5.76), (0.3, 0.14, 0.04), red)
    for z in (-3.0, 0.0, 3.0):
        kit.box((side * 1.27, 1.62, z), (0.03, 0.08, 0.12), amber)        # side markers
kit.box((0, 2.55, 5.15), (2.5, 1.3, 0.12), paint, bevel=0.03)            # headboard
for x in (-0.8, 0.0, 0.8):
    kit.box((x, 2.55, 5.08), (0.1, 1.2, 0.05), dark)
kit.box((0, 1.0, -5.75), (2.4, 0.14, 0.12), red)                          # underrun bar
kit.box((0, 1.3, -5.75), (0.15, 0.5, 0.1), dark)
for z in (-3.4, -4.7):
    kit.cylinder((0, 0.5, z), 0.08, 1.5, dark, axis="x", segments=10)
    kit.box((0, 0.9, z), (1.4, 0.2, 0.3), dark)
kit.cylinder((0, 1.42, 4.2), 0.05, 0.14, steel, axis="y", segments=8)     # kingpin
kit.box((0, 1.4, 4.2), (1.6, 0.06, 1.6), steel)                           # upper coupler plate

kit.part("Leg")
kit.box((0, 0, 0), (1.9, 0.12, 0.2), dark)
for x in (-0.85, 0.85):
    kit.box((x, 0.7, 0), (0.16, 1.4, 0.16), dark)
    kit.box((x, 0.45, 0), (0.12, 0.6, 0.12), steel)
    kit.box((x, 0.03, 0), (0.35, 0.06, 0.35), dark)
kit.box((0, 1.0, 0), (1.7, 0.08, 0.08), dark)                              # brace
kit.box((0.92, 1.15, 0.0), (0.04, 0.04, 0.35), steel)                     # crank
kit.export("semitrailer")
