"""A 20-foot shipping container (6 x 2.4 x 2.6 m): corrugated walls painted by the scene
(the corrugation is in the walls' normal map), doors, corner castings. The pivot is at
the ground."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
sheet, ribs = painting.corrugation(256, ribs=8, seed=5)
paint = kit.textured("Paint", base=kit.image("ContainerSheet", sheet),
                     normal=kit.image("ContainerRibs", ribs, colour=False), roughness=0.55, scale=2.4)
dark = kit.material("Frame", (0.15, 0.15, 0.16), metallic=0.4, roughness=0.6)
steel = kit.material("Steel", (0.6, 0.62, 0.64), metallic=0.7, roughness=0.4)

kit.part("Container")
kit.box((0, 1.3, 0), (2.3, 2.5, 5.9), paint)
for i in range(8):
    x = -1.0 + i * 2.0 / 7
    kit.box((x, 2.57, 0), (0.12, 0.04, 5.7), paint)
for x in (-1.17, 1.17):                                                   # corner posts and rails
    for z in (-2.97, 2.97):
        kit.box((x, 1.3, z), (0.1, 2.6, 0.08), dark)
        for y in (0.06, 2.54):
            kit.box((x, y, z), (0.14, 0.12, 0.14), dark)
    for y in (0.06, 2.54):
        kit.box((x, y, 0), (0.08, 0.1, 5.9), dark)
kit.box((0, 0.06, 2.97), (2.3, 0.1, 0.08), dark)
kit.box((0, 2.54, 2.97), (2.3, 0.1, 0.08), dark)
for x in (-0.55, 0.55):                                                   # door leaves, bars, handles
    kit.box((x, 1.3, -2.99), (1.1, 2.4, 0.04), paint)
    for dx in (-0.3, 0.3):
        kit.box((x + dx, 1.3, -3.03), (0.04, 2.4, 0.04), steel)
        kit.box((x + dx, 1.1, -3.06), (0.1, 0.04, 0.04), steel)
kit.box((0, 0.06, -2.97), (2.3, 0.1, 0.08), dark)
kit.box((0, 2.54, -2.97), (2.3, 0.1, 0.08), dark)
kit.export("container")
