"""The crane's load: a wooden crate with a frame of battens and four lifting lugs at its
top corners (where the slings hook on). 1.2 x 1.0 x 1.2 m around its centre."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
boards, grooves = painting.wood(256, (0.74, 0.56, 0.33), planks=8, seed=7)
wood = kit.textured("CrateWood", base=kit.image("CrateBoards", boards),
                    normal=kit.image("CrateBoardsNormal", grooves, colour=False), roughness=0.85, scale=1.2)
batten = kit.material("Batten", (0.55, 0.40, 0.22), roughness=0.9)
steel = kit.material("Lug", (0.35, 0.36, 0.38), metallic=0.6, roughness=0.4)
stencil = kit.material("Stencil", (0.15, 0.12, 0.1), roughness=0.8)

kit.part("Crate")
kit.box((0, 0, 0), (1.16, 0.96, 1.16), wood)
h = 0.5
for x in (-0.58, 0.58):                                                    # corner battens
    for z in (-0.58, 0.58):
        kit.box((x, 0, z), (0.08, 1.0, 0.08), batten)
for y in (-h + 0.04, h - 0.04):                                            # top and bottom frames
    for x in (-0.58, 0.58):
        kit.box((x, y, 0), (0.08, 0.08, 1.2), batten)
    for z in (-0.58, 0.58):
        kit.box((0, y, z), (1.2, 0.08, 0.08), batten)
for z in (-0.585, 0.585):                                                  # diagonal braces
    kit.block_rot((0, 0, 0), (0.9, 0.07, 0.04), (0, 0, z), 0, batten)
kit.box((0, 0.08, 0.59), (0.5, 0.16, 0.005), stencil)
kit.box((0, 0.08, -0.59), (0.5, 0.16, 0.005), stencil)
for x in (-0.6, 0.6):                                                      # lugs at the sling points
    for z in (-0.6, 0.6):
        kit.box((x, h + 0.03, z), (0.1, 0.06, 0.1), steel)
        kit.cylinder((x, h + 0.09, z), 0.04, 0.03, steel, axis="y", segments=8)
kit.export("crate")
