"""The farm tractor: bonnet, frame, cab and fenders on the tractor's origin."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
green = kit.material("TractorGreen", (0.16, 0.50, 0.18), roughness=0.4)
yellow = kit.material("TractorYellow", (0.95, 0.78, 0.1), roughness=0.45)
dark = kit.stock("Dark")
steel = kit.material("Steel", (0.5, 0.52, 0.55), metallic=0.7, roughness=0.35)
glass = kit.material("Glass", (0.16, 0.24, 0.3), metallic=0.3, roughness=0.05)
black = kit.stock("Black")
lamp = kit.stock("Lamp")

kit.part("Tractor")
kit.box((0, 0.85, 0.4), (0.7, 0.45, 3.0), dark)                           # frame and engine block
side = [(0.15, 1.0), (0.15, 1.72), (1.6, 1.72), (2.05, 1.55), (2.05, 1.0)]
kit.prism([(z, y) for z, y in side], -0.45, 0.45, green, axis="x")       # bonnet
kit.box((0, 1.3, 2.06), (0.7, 0.5, 0.04), dark)                           # grille
for i in range(4):
    kit.box((0, 1.12 + i * 0.12, 2.08), (0.66, 0.03, 0.03), steel)
for x in (-0.3, 0.3):
    kit.box((x, 1.62, 2.03), (0.18, 0.1, 0.05), lamp)
kit.box((0, 0.75, 2.15), (0.9, 0.25, 0.2), dark)                          # front weights
kit.cylinder((0, 0.42, 1.35), 0.07, 1.4, dark, axis="x", segments=10)    # front axle
kit.cylinder((0.3, 2.15, 1.1), 0.05, 1.0, black, axis="y", segments=8)   # exhaust
kit.box((0, 1.5, -0.9), (1.4, 0.3, 1.3), green)                           # cab floor
for x in (-0.66, 0.66):                                                    # cab posts
    for z in (-1.52, -0.28):
        kit.box((x, 2.3, z), (0.07, 1.3, 0.07), dark)
kit.box((0, 2.3, -0.28), (1.26, 1.2, 0.03), glass)
kit.box((0, 2.3, -1.52), (1.26, 1.2, 0.03), glass)
for x in (-0.66, 0.66):
    kit.box((x, 2.3, -0.9), (0.03, 1.2, 1.18), glass)
kit.box((0, 3.0, -0.9), (1.5, 0.12, 1.4), green, bevel=0.08)             # roof
kit.box((0, 1.85, -0.55), (0.4, 0.1, 0.4), black)                        # seat
kit.cylinder((0, 2.15, -0.45), 0.15, 0.04, black, axis="y", segments=12) # steering wheel
for x in (-1.0, 1.0):                                                      # rear fenders
    for i in range(7):
        a = math.pi * (0.05 + 0.9 * i / 6)
        z = -0.9 + math.cos(a) * 0.82
        y = 0.7 + math.sin(a) * 0.82
        kit.block_rot((x, 0, 0), (0.42, 0.05, 0.4), (0, y, z), a + math.pi / 2, green)
kit.box((0, 0.75, -1.7), (0.25, 0.2, 0.35), dark)                        # hitch
kit.box((0, 0.7, -1.88), (0.1, 0.1, 0.1), steel)
kit.export("tractor")
