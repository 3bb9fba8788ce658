"""The forklift: body with counterweight and overhead guard (on the forklift's origin),
the mast (on Mast), and the carriage with backrest and forks (on Carriage, which lifts)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
yellow = kit.material("ForkYellow", (0.98, 0.72, 0.05), roughness=0.45)
dark = kit.stock("Dark")
steel = kit.material("Steel", (0.5, 0.52, 0.55), metallic=0.7, roughness=0.35)
black = kit.stock("Black")
seat = kit.stock("Seat")
lamp = kit.stock("Lamp")
amber = kit.stock("Beacon")
red = kit.stock("TailLight")

kit.part("Body")
kit.box((0, 0.7, -0.2), (1.08, 0.55, 1.85), yellow, bevel=0.08)          # lower body
kit.box((0, 1.05, -0.65), (1.05, 0.2, 0.95), yellow, bevel=0.06)         # engine cover
kit.box((0, 0.75, -1.12), (1.15, 0.85, 0.4), dark, bevel=0.12)           # counterweight
kit.box((0, 1.05, 0.45), (0.9, 0.35, 0.35), yellow, bevel=0.05)          # dashboard
kit.cylinder((0, 1.35, 0.32), 0.16, 0.04, black, axis="y", segments=14)  # steering wheel
kit.cylinder((0, 1.26, 0.35), 0.025, 0.2, black, axis="y", segments=6)
kit.box((0, 1.3, -0.5), (0.5, 0.12, 0.45), seat, bevel=0.04)             # seat
kit.box((0, 1.55, -0.72), (0.5, 0.45, 0.1), seat, bevel=0.04)
for x in (-0.48, 0.48):                                                   # overhead guard
    kit.box((x, 1.75, 0.3), (0.07, 1.0, 0.07), dark)
    kit.box((x, 1.75, -0.9), (0.07, 1.0, 0.07), dark)
    kit.box((x, 2.25, -0.3), (0.07, 0.07, 1.3), dark)
for i in range(6):
    kit.box((0, 2.25, -0.85 + i * 0.22), (1.0, 0.05, 0.05), dark)
for x in (-0.55, 0.55):
    kit.box((x, 0.78, 0.6), (0.3, 0.05, 0.7), black)                     # front mudguards
    kit.box((x * 0.9, 2.2, 0.32), (0.12, 0.1, 0.05), lamp)               # work lamps
    kit.box((x * 0.8, 0.9, -1.33), (0.12, 0.1, 0.03), red)
kit.cylinder((0, 2.33, -0.9), 0.07, 0.1, amber, axis="y", segments=10)   # beacon

kit.part("Mast", (0, 0, 1.02))
for x in (-0.36, 0.36):
    kit.box((x, 1.35, 1.02), (0.09, 2.6, 0.14), dark)                    # outer channels
    kit.box((x * 0.82, 1.35, 1.06), (0.06, 2.5, 0.08), steel)            # inner channels
kit.box((0, 2.62, 1.02), (0.82, 0.09, 0.14), dark)
kit.box((0, 0.12, 1.02), (0.82, 0.09, 0.14), dark)
kit.cylinder((0, 1.3, 0.98), 0.05, 2.3, steel, axis="y", segments=10)    # lift cylinder
for x in (-0.3, 0.3):
    kit.cylinder((x, 0.8, 0.85), 0.04, 0.4, steel, axis="z", segments=8) # tilt cylinders

kit.part("Carriage", (0, 0.12, 1.12))
kit.box((0, 0.2, 1.12), (0.92, 0.3, 0.06), dark)                         # carriage plate
for x in (-0.42, -0.21, 0.0, 0.21, 0.42):
    kit.box((x, 0.62, 1.12), (0.04, 0.6, 0.04), dark)                    # backrest bars
kit.box((0, 0.92, 1.12), (0.92, 0.05, 0.05), dark)
for x in (-0.25, 0.25):
    kit.box((x, 0.15, 1.14), (0.1, 0.35, 0.05), steel)                   # fork shanks
    kit.prism([(1.12, 0.125), (2.12, 0.125), (2.12, 0.155), (1.17, 0.185), (1.12, 0.185)], x - 0.05, x + 0.05, steel, axis="x")
kit.export("forklift")
