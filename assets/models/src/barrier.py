"""A road-works barrier: two boards with red and white hazard stripes (painted) on posts
and weighted feet, 4 m long."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
board = kit.textured("BarrierBoard", base=kit.image("BarrierStripes", painting.hazard(256, pairs=2, seed=4)),
                     roughness=0.45, scale=0.8)
post = kit.material("Post", (0.25, 0.26, 0.28), metallic=0.5, roughness=0.5)
foot = kit.material("Foot", (0.10, 0.10, 0.11), roughness=0.9)

kit.part("Barrier")
for x in (-1.85, 1.85):
    kit.box((x, 0.5, 0), (0.08, 1.0, 0.08), post)
    kit.box((x, 0.06, 0), (0.3, 0.12, 0.4), foot, bevel=0.04)
for y in (0.85, 0.45):
    kit.box((0, y, 0.05), (3.8, 0.22, 0.03), board)
kit.box((0, 0.02, 0), (3.9, 0.04, 0.06), post)                            # ground bar
kit.export("barrier")
