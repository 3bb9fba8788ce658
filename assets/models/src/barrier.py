"""A road-works barrier: two striped boards on posts and weighted feet, 4 m long."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
red = kit.material("BarrierRed", (0.85, 0.08, 0.06), roughness=0.5)
white = kit.material("BarrierWhite", (0.95, 0.95, 0.93), roughness=0.45)
post = kit.material("Post", (0.25, 0.26, 0.28), metallic=0.5, roughness=0.5)
foot = kit.material("Foot", (0.10, 0.10, 0.11), roughness=0.9)

kit.part("Barrier")
for x in (-1.85, 1.85):
    kit.box((x, 0.5, 0), (0.08, 1.0, 0.08), post)
    kit.box((x, 0.06, 0), (0.3, 0.12, 0.4), foot, bevel=0.04)
for y in (0.85, 0.45):
    n = 8
    for i in range(n):
        x0 = -1.9 + i * 3.8 / n
        kit.box((x0 + 3.8 / n / 2, y, 0.05), (3.8 / n, 0.22, 0.03), red if i % 2 == 0 else white)
kit.box((0, 0.02, 0), (3.9, 0.04, 0.06), post)                            # ground bar
kit.export("barrier")
