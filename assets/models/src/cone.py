"""A traffic cone: an orange sleeve with white reflective bands (painted, mapped around
the cone) on a square black base."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

FOOT, TIP = 0.04, 0.75
# Band edges in metres above the ground, as the old solid bands sat.
BANDS = [(0.22, 0.32), (0.42, 0.50)]

kit.reset()
sleeve, shine = painting.cone_bands(256, [((a - FOOT) / (TIP - FOOT), (b - FOOT) / (TIP - FOOT)) for a, b in BANDS], seed=9)
body = kit.textured("ConeSleeve", base=kit.image("ConeBands", sleeve), metal_rough=kit.image("ConeShine", shine, colour=False),
                    roughness=0.5, uv="cylinder", axis="y", scale=1.0, centre=(0, (FOOT + TIP) / 2, 0), span=TIP - FOOT)
black = kit.material("ConeBase", (0.08, 0.08, 0.08), roughness=0.9)

kit.part("Cone")
kit.box((0, 0.02, 0), (0.42, 0.04, 0.42), black, bevel=0.04)
# The sleeve in five rings so its flank bends in a little towards the tip.
profile = [(FOOT, 0.16), (0.22, 0.13), (0.32, 0.115), (0.42, 0.095), (0.50, 0.08), (TIP, 0.03)]
for (y0, r0), (y1, r1) in zip(profile, profile[1:]):
    kit.cylinder((0, (y0 + y1) / 2, 0), r0, y1 - y0, body, axis="y", segments=20, radius2=r1)
kit.export("cone")
