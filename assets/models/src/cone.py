"""A traffic cone: orange body with white bands on a square black base."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
orange = kit.material("ConeOrange", (0.95, 0.38, 0.05), roughness=0.5)
white = kit.material("ConeWhite", (0.95, 0.95, 0.95), roughness=0.4)
black = kit.material("ConeBase", (0.08, 0.08, 0.08), roughness=0.9)

kit.part("Cone")
kit.box((0, 0.02, 0), (0.42, 0.04, 0.42), black, bevel=0.04)
kit.cylinder((0, 0.13, 0), 0.16, 0.18, orange, axis="y", segments=20, radius2=0.13)
kit.cylinder((0, 0.27, 0), 0.13, 0.10, white, axis="y", segments=20, radius2=0.115)
kit.cylinder((0, 0.37, 0), 0.115, 0.10, orange, axis="y", segments=20, radius2=0.095)
kit.cylinder((0, 0.46, 0), 0.095, 0.08, white, axis="y", segments=20, radius2=0.08)
kit.cylinder((0, 0.625, 0), 0.08, 0.25, orange, axis="y", segments=20, radius2=0.03)
kit.export("cone")
