"""A wheel for every machine: a treaded tyre and a rim on both faces; Wheel_far stands in
for it far off (a twelve-sided tyre and rim, where the tread is under a pixel).

Unit size along the axle (y, as the cylinder primitive it stands in for) and a unit
diameter, so a prefab's MeshRenderer keeps its size and turn when it names this model.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
rubber = kit.textured("Tyre", (0.13, 0.13, 0.14), normal=kit.image("Tread", painting.tread(256, seed=9), colour=False),
                      roughness=0.8, uv="cylinder", axis="y", scale=8, span=0.96)
rim = kit.material("Rim", (0.72, 0.74, 0.76), metallic=0.6, roughness=0.35)
hub = kit.material("Hub", (0.30, 0.31, 0.33), metallic=0.5, roughness=0.5)

R = 0.5
kit.part("Wheel")
kit.cylinder((0, 0, 0), R * 0.92, 0.96, rubber, axis="y", segments=32)
# Sidewall shoulders round the tread off.
for side in (-1, 1):
    kit.cylinder((0, side * 0.47, 0), R * 0.86, 0.06, rubber, axis="y", segments=32, radius2=R * 0.80) if side > 0 else \
        kit.cylinder((0, side * 0.47, 0), R * 0.80, 0.06, rubber, axis="y", segments=32, radius2=R * 0.86)
# Tread blocks, staggered in two rows.
blocks = 22
for i in range(blocks):
    for row in (-1, 1):
        a = 2 * math.pi * (i + (0.5 if row > 0 else 0)) / blocks
        c, s = math.cos(a), math.sin(a)
        r = R * 0.955
        w, h, t = 0.40, R * 0.09, 2 * math.pi * R / blocks * 0.55
        # A block is a small prism around the tyre: outline in (x, z), along y.
        pts = []
        for dr, dt in ((-h / 2, -t / 2), (h / 2, -t / 2), (h / 2, t / 2), (-h / 2, t / 2)):
            pts.append(((r + dr) * c - dt * s, (r + dr) * s + dt * c))
        kit.prism(pts, row * 0.02 if row > 0 else -0.44, 0.44 if row > 0 else -0.02, rubber, axis="y")
# Rims and hubs on both faces, with wheel nuts.
for side in (-1, 1):
    kit.cylinder((0, side * 0.50, 0), R * 0.60, 0.04, rim, axis="y", segments=24)
    kit.cylinder((0, side * 0.52, 0), R * 0.22, 0.05, hub, axis="y", segments=12)
    for k in range(8):
        a = 2 * math.pi * k / 8
        kit.cylinder((math.cos(a) * R * 0.40, side * 0.525, math.sin(a) * R * 0.40), R * 0.05, 0.04, hub, axis="y", segments=6)
kit.part("Wheel_far")
kit.cylinder((0, 0, 0), R * 0.98, 0.96, rubber, axis="y", segments=12)
kit.cylinder((0, 0, 0), R * 0.60, 1.04, rim, axis="y", segments=12)
kit.export("wheel")
