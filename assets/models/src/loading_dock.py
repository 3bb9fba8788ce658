"""A warehouse loading dock and the low blockwork walls around the forklift yard. Dock:
4 x 1.2 x 3 m of concrete with a steel nosing and yellow and black edge, rubber bumpers
on its -z face, the deck flush at 1.2 m. Wall10 and Wall4: block
walls 0.3 x 1.5 m, 10 and 4 m long along z, with a capping course. Plinth: a 1.6 x 1 x 1.6 m concrete stand banded
yellow and black under its top. Pivots at the ground,
in the middle."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
blocks, joints = painting.blockwork(256, 4, seed=17)
wall = kit.textured("Blockwork", base=kit.image("Blocks", blocks), normal=kit.image("BlockJoints", joints, colour=False),
                    roughness=0.85, scale=1.6)
concrete = kit.material("DockConcrete", (0.66, 0.66, 0.63), roughness=0.85)
cap = kit.material("Coping", (0.56, 0.56, 0.54), roughness=0.8)
steel = kit.stock("Steel")
rubber = kit.stock("Black")
yellow = kit.material("EdgeYellow", (0.95, 0.75, 0.08), roughness=0.5)
black = kit.material("EdgeBlack", (0.08, 0.08, 0.08), roughness=0.6)

kit.part("Dock")
W, H, D = 4.0, 1.2, 3.0
kit.box((0, H / 2 - 0.02, 0.02), (W, H - 0.04, D - 0.04), concrete)
kit.box((0, H - 0.01, 0.02), (W, 0.02, D - 0.04), concrete)                # deck, flush at the top
kit.box((0, H - 0.02, -D / 2 + 0.02), (W, 0.04, 0.04), steel)              # nosing
for i in range(20):                                                         # edge stripes
    kit.box((-W / 2 + 0.1 + i * 0.2, H - 0.1, -D / 2 + 0.005), (0.2, 0.12, 0.01), yellow if i % 2 else black)
for x in (-1.4, 1.4):
    kit.box((x, 0.75, -D / 2 + 0.06), (0.25, 0.35, 0.12), rubber)          # bumpers

kit.part("Plinth")                                                          # a raised stand, 1.6 x 1 x 1.6 m
kit.box((0, 0.5, 0), (1.6, 1.0, 1.6), concrete, bevel=0.03)
for k in range(4):
    sx, sz = [(1, 0), (0, 1), (-1, 0), (0, -1)][k]
    for i in range(8):
        t = -0.7 + i * 0.2
        c = (sx * 0.803 + (t if sz else 0), 0.9, sz * 0.803 + (t if sx else 0))
        kit.box(c, (0.005, 0.1, 0.2) if sx else (0.2, 0.1, 0.005), yellow if (i + k) % 2 else black)

for name, length in (("Wall10", 10.0), ("Wall4", 4.0)):
    kit.part(name)
    kit.box((0, 0.7, 0), (0.3, 1.4, length), wall)
    kit.box((0, 1.45, 0), (0.3, 0.1, length), cap)
kit.export("loading_dock")
