"""One bay of pallet racking, 1.6 x 1.8 x 1.6 m, its top deck at exactly 1.8 m for the
pallet that waits up there: blue perforated uprights braced side to side, orange step
beams at two levels, a timber deck on top and a stock pallet of cartons on the bottom
level. The pivot is at the ground, in the middle."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
blue = kit.material("RackBlue", (0.13, 0.3, 0.62), metallic=0.4, roughness=0.45)
orange = kit.material("RackOrange", (0.95, 0.45, 0.06), metallic=0.3, roughness=0.45)
holes = kit.stock("Dark")
boards, grain = painting.wood(256, (0.74, 0.56, 0.34), planks=6, seed=41)
deck = kit.textured("RackDeck", base=kit.image("DeckBoards", boards), normal=kit.image("DeckGrain", grain, colour=False),
                    roughness=0.8, scale=1.6)
carton = kit.material("Carton", (0.78, 0.6, 0.36), roughness=0.9)
foot = kit.stock("Steel")

S, H, T = 0.8, 1.8, 0.08  # half width, height, upright section
kit.part("PalletRack")
for x in (-S + T / 2, S - T / 2):
    for z in (-S + T / 2, S - T / 2):
        kit.box((x, H / 2, z), (T, H, T), blue)                             # uprights
        kit.box((x, 0.01, z), (0.14, 0.02, 0.14), foot)                     # base plates
        for k in range(8):                                                   # punched slots
            kit.box((x, 0.2 + k * 0.2, z + (0.041 if z > 0 else -0.041)), (0.025, 0.06, 0.002), holes)
    # The frame's bracing, front to back on each side.
    zs = (-S + T, S - T)
    for y in (0.12, 1.0, 1.7):
        kit.strut((x, y, zs[0]), (x, y, zs[1]), 0.04, blue)
    kit.strut((x, 0.12, zs[0]), (x, 1.0, zs[1]), 0.035, blue)
    kit.strut((x, 1.0, zs[1]), (x, 1.7, zs[0]), 0.035, blue)
for z in (-S + 0.06, S - 0.06):
    for y in (0.18, H - 0.08):
        kit.box((0, y, z), (2 * S - 2 * T, 0.12, 0.06), orange)             # beams
kit.box((0, H - 0.015, 0), (2 * S, 0.03, 2 * S), deck)                      # top deck, flush with the top
for x in (-0.5, 0.0, 0.5):
    kit.box((x, H - 0.06, 0), (0.04, 0.06, 2 * S - 0.14), foot)             # deck supports
# A pallet of cartons waiting on the bottom level.
kit.box((0, 0.3, 0), (1.2, 0.12, 1.0), deck)
for i, (x, z, h) in enumerate(((-0.3, -0.24, 0.4), (0.3, -0.24, 0.36), (-0.3, 0.24, 0.36), (0.3, 0.24, 0.4))):
    kit.box((x, 0.36 + h / 2, z), (0.56, h, 0.44), carton)
kit.export("pallet_rack")
