"""A stack of big square straw bales at the corner of the farmyard, 8 x 1.5 x 12 m: two
layers of 1.6 x 0.75 x 2.4 m bales, five by five, each tied with twine, a few a little
short so the stack reads as bales. The pivot is at the ground, in the middle."""
import os
import random
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
colour, relief = painting.straw(256, seed=23)
straw = kit.textured("Straw", base=kit.image("StrawFace", colour), normal=kit.image("StrawStalks", relief, colour=False),
                     roughness=0.95, scale=1.2)
twine = kit.material("Twine", (0.2, 0.35, 0.75), roughness=0.8)
rng = random.Random(5)

BX, BY, BZ = 1.6, 0.75, 2.4
kit.part("Stack")
for layer in range(2):
    for i in range(5):
        for k in range(5):
            x, z = -4.0 + (i + 0.5) * BX, -6.0 + (k + 0.5) * BZ
            edge = i in (0, 4) or k in (0, 4)
            shrink = rng.uniform(0.04, 0.14) if layer or not edge else 0.0
            w, d = BX - shrink - 0.06, BZ - rng.uniform(0.06, 0.14)
            y = layer * BY + BY / 2
            h = BY - (0.01 if layer == 0 else rng.uniform(0.0, 0.01))
            kit.box((x, y - (BY - h) / 2, z), (w, h, d), straw, bevel=0.12)
            for t in (-0.5, 0.5):                                             # twine round the bale
                kit.box((x + t * w * 0.6, y - (BY - h) / 2, z), (0.03, h + 0.008, d + 0.008), twine)
kit.export("hay_bales")
