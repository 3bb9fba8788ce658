"""The tractor's tipping trailer: bed, sides, drawbar (on the trailer's origin)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
red = kit.material("TrailerRed", (0.72, 0.12, 0.08), roughness=0.45)
dark = kit.stock("Dark")
steel = kit.material("Steel", (0.5, 0.52, 0.55), metallic=0.7, roughness=0.35)
refl = kit.material("Reflector", (0.85, 0.1, 0.05), roughness=0.3)
black = kit.stock("Black")

kit.part("FarmTrailer")
kit.box((0, 0.95, -2.6), (2.0, 0.15, 3.6), red)
for x in (-1.0, 1.0):
    kit.box((x, 1.3, -2.6), (0.06, 0.6, 3.6), red)
    for z in (-4.2, -3.4, -2.6, -1.8, -1.0):
        kit.box((x * 1.03, 1.3, z), (0.04, 0.6, 0.08), dark)             # side posts
    kit.box((x * 1.03, 1.62, -2.6), (0.05, 0.05, 3.6), dark)
    kit.box((x * 1.15, 1.0, -2.6), (0.35, 0.05, 1.1), black)             # mudguards
    kit.box((x * 0.85, 0.95, -4.43), (0.2, 0.1, 0.03), refl)
kit.box((0, 1.3, -0.8), (2.0, 0.6, 0.06), red)
kit.box((0, 1.3, -4.4), (2.0, 0.6, 0.06), red)
kit.box((0, 0.8, -2.6), (1.0, 0.12, 3.4), dark)                           # chassis
kit.cylinder((0, 0.5, -2.6), 0.07, 2.3, dark, axis="x", segments=10)     # axle
kit.prism([(-0.4, 0.72), (-0.4, 0.82), (-0.85, 0.82), (-0.85, 0.72)], -0.06, 0.06, dark, axis="x")
kit.box((0, 0.75, -0.35), (0.12, 0.12, 0.9), dark)                        # drawbar
kit.cylinder((0, 0.75, 0.12), 0.09, 0.06, steel, axis="y", segments=10)  # eye
kit.export("farm_trailer")
