"""A wooden pallet (on the pallet's Deck object) and its load of wrapped cartons (Load)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
grain, grain_normal = painting.wood(256, (0.72, 0.55, 0.34), planks=2, seed=3, gap=0.0, upright=True)
wood = kit.textured("Wood", base=kit.image("PalletWood", grain),
                    normal=kit.image("PalletWoodNormal", grain_normal, colour=False), roughness=0.85, scale=1.0)
wood2 = kit.material("WoodDark", (0.58, 0.43, 0.26), roughness=0.9)
board = painting.cardboard(256, (0.70, 0.52, 0.32), seed=17)
carton = kit.textured("Carton", base=kit.image("CartonSide", board), roughness=0.9, scale=0.45,
                      centre=(-0.45, -0.3, -0.45))  # one carton side per repeat
tape = kit.material("Tape", (0.82, 0.7, 0.45), roughness=0.6)
label = kit.material("Label", (0.95, 0.95, 0.93), roughness=0.6)
wrap = kit.material("Strap", (0.15, 0.35, 0.75), roughness=0.5)

kit.part("Deck")
for i in range(5):                                                        # top boards
    kit.box((-0.4 + i * 0.2, 0.06, 0), (0.14, 0.03, 1.0), wood)
for x in (-0.45, 0.0, 0.45):                                              # blocks and stringers
    for z in (-0.42, 0.0, 0.42):
        kit.box((x, 0.0, z), (0.1, 0.09, 0.14), wood2)
    kit.box((x, -0.06, 0), (0.1, 0.03, 1.0), wood)
for z in (-0.45, 0.0, 0.45):
    kit.box((0, -0.06, z), (1.0, 0.03, 0.1), wood)

kit.part("Load")
for x in (-0.225, 0.225):
    for y in (-0.15, 0.15):
        for z in (-0.225, 0.225):
            kit.box((x, y, z), (0.44, 0.29, 0.44), carton, bevel=0.015)
            kit.box((x, y + 0.146, z), (0.05, 0.005, 0.44), tape)
kit.box((0.1, -0.1, 0.451), (0.2, 0.12, 0.004), label)
for y in (-0.1, 0.12):
    kit.box((0, y, 0), (0.91, 0.03, 0.91), wrap)                          # straps around the load
kit.export("pallet")
