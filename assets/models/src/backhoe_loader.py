"""The backhoe loader: body (on Chassis), cab frame (on Cab; doors and windows stay glass
panels of their own), loader arms and bucket, and the rear boom, stick and bucket, each in
the frame of the object that moves it in backhoe_rig. Hydraulic cylinders stay separate
parts of the prefab, aimed by the game."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
yellow = kit.material("BackhoeYellow", (0.97, 0.72, 0.06), roughness=0.45)
yellow2 = kit.material("BackhoeYellowDark", (0.85, 0.6, 0.04), roughness=0.5)
dark = kit.stock("Dark")
steel = kit.stock("Steel")
black = kit.stock("Black")
lamp = kit.stock("Lamp")
amber = kit.stock("Beacon")
seat = kit.stock("Seat")

# ---- body ---------------------------------------------------------------------------
kit.part("Chassis")
kit.box((0, 1.15, -0.2), (1.5, 0.7, 4.4), yellow, bevel=0.08)            # main body
kit.box((0, 1.55, -0.55), (1.8, 0.1, 2.2), dark)                          # cab floor plate
side = [(0.55, 1.5), (0.55, 2.15), (1.95, 2.05), (2.3, 1.8), (2.3, 1.5)]
kit.prism([(z, y) for z, y in side], -0.62, 0.62, yellow, axis="x")      # bonnet
kit.box((0, 1.8, 2.32), (1.0, 0.45, 0.04), dark)                          # grille
for i in range(4):
    kit.box((0, 1.64 + i * 0.1, 2.34), (0.95, 0.03, 0.02), steel)
for x in (-0.48, 0.48):
    kit.box((x, 2.0, 2.3), (0.16, 0.1, 0.05), lamp)
for x in (-1.12, 1.12):
    kit.box((x, 1.22, 1.6), (0.46, 0.06, 1.2), black)                    # front mudguards
    kit.box((x, 1.62, -1.3), (0.55, 0.06, 1.7), yellow2)                 # rear fenders
    kit.box((x * 0.95, 1.35, -0.35), (0.3, 0.05, 0.4), steel)            # steps
kit.box((0, 1.0, -2.45), (1.9, 0.5, 0.25), dark)                          # backhoe mount
kit.cylinder((0.45, 2.45, 1.0), 0.06, 0.7, black, axis="y", segments=8)  # exhaust
kit.cylinder((0, 0.55, 1.6), 0.08, 2.0, dark, axis="x", segments=10)     # front axle
kit.cylinder((0, 0.75, -1.3), 0.09, 1.8, dark, axis="x", segments=10)    # rear axle

# ---- cab frame ----------------------------------------------------------------------
kit.part("CabFrame")
kit.box((0, 2.88, -0.5), (1.9, 0.12, 2.1), yellow, bevel=0.1)
for x in (-0.85, 0.85):
    for z in (0.45, -1.45):
        kit.box((x, 2.1, z), (0.08, 1.5, 0.08), dark)
kit.box((0, 1.62, -0.7), (0.55, 0.14, 0.5), seat, bevel=0.04)
kit.box((0, 1.95, -0.93), (0.55, 0.55, 0.1), seat, bevel=0.04)
kit.cylinder((0, 2.05, 0.2), 0.17, 0.04, black, axis="y", segments=12)
kit.cylinder((0, 1.85, 0.25), 0.03, 0.4, black, axis="y", segments=6)
for x in (-0.3, 0.3):
    kit.box((x, 1.85, -1.25), (0.05, 0.35, 0.05), black)                 # backhoe levers
kit.cylinder((0.6, 2.98, -1.3), 0.07, 0.12, amber, axis="y", segments=10)
for x in (-0.7, 0.7):
    kit.box((x, 2.8, 0.52), (0.16, 0.1, 0.06), lamp)
    kit.box((x, 2.8, -1.52), (0.16, 0.1, 0.06), lamp)

# ---- loader arm beam (in each beam's frame: it runs along -z) ---------------------------
kit.part("LoaderBeam")
kit.prism([(0.12, 0.12), (0.12, -0.15), (-1.7, -0.2), (-2.8, -0.18), (-2.8, 0.1), (-1.7, 0.16)], -0.08, 0.08, yellow, axis="x")
kit.cylinder((0, 0, 0), 0.1, 0.22, steel, axis="x", segments=10)
kit.cylinder((0, -0.03, -2.75), 0.09, 0.22, steel, axis="x", segments=10)

# ---- loader bucket (in Plate's frame: it opens towards -z) -------------------------------
kit.part("LoaderBucket")
kit.box((0, 0, 0), (2.4, 0.8, 0.08), yellow)                               # back
kit.box((0, -0.38, -0.45), (2.4, 0.08, 0.9), yellow)                      # floor
kit.box((0, 0.38, -0.2), (2.4, 0.08, 0.4), yellow2)                       # top lip
for x in (-1.2, 1.2):
    kit.prism([(0.04, 0.42), (0.04, -0.42), (-0.92, -0.42), (-0.92, -0.3), (-0.4, 0.42)], x - 0.04, x + 0.04, yellow, axis="x")
kit.box((0, -0.41, -0.93), (2.4, 0.04, 0.1), steel)                       # cutting edge
for x in (-0.7, 0.7):
    kit.box((x, 0.15, 0.08), (0.2, 0.35, 0.12), dark)                    # arm brackets

# ---- rear boom (in Boom's frame, along -z), stick (along -y) and bucket -------------------
kit.part("Boom")
kit.prism([(0.15, 0.2), (0.15, -0.2), (-1.3, -0.12), (-2.9, -0.22), (-2.9, 0.16), (-1.5, 0.4)], -0.16, 0.16, yellow, axis="x")
kit.cylinder((0, 0, 0), 0.13, 0.4, steel, axis="x", segments=10)
kit.cylinder((0, 0, -2.8), 0.11, 0.38, steel, axis="x", segments=10)
kit.part("Stick")
kit.prism([(0.16, 0.5), (-0.16, 0.5), (-0.12, -1.45), (0.12, -1.45)], -0.13, 0.13, yellow, axis="x")
kit.cylinder((0, 0, 0), 0.1, 0.32, steel, axis="x", segments=10)
kit.part("RearBucket")
for x in (-0.35, 0.35):
    kit.prism([(-0.15, 0.02), (-0.15, -0.72), (0.42, -0.74), (0.32, -0.22)], x - 0.025, x + 0.025, yellow, axis="x")
kit.box((0, -0.35, -0.12), (0.7, 0.7, 0.06), yellow)
kit.box((0, -0.7, 0.12), (0.7, 0.06, 0.5), yellow)
for i in range(5):
    kit.prism([(0.36, -0.7), (0.36, -0.75), (0.52, -0.735)], -0.3 + i * 0.15 - 0.04, -0.3 + i * 0.15 + 0.04, steel, axis="x")
kit.cylinder((0, 0, 0), 0.08, 0.6, steel, axis="x", segments=10)
kit.export("backhoe_loader")
