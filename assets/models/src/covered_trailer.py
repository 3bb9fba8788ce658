"""The box-body trailer whose side walls and back door swing up on their top hinges.

Parts: Body (chassis, floor, front wall, roof, posts, legs), CoverLeft and CoverRight (the side
walls, pivots on their roof-edge hinges), CoverBack (the back door, pivot on its top hinge).
A cover hangs down from its pivot, so turning it about the hinge line lifts it outwards.
Wheels come from the shared wheel model, as on the semitrailer.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
panel = kit.material("Panel", (0.90, 0.91, 0.90), roughness=0.45)
band = kit.material("Band", (0.10, 0.42, 0.30), roughness=0.4)
dark = kit.stock("Frame")
steel = kit.material("Steel", (0.58, 0.60, 0.63), metallic=0.7, roughness=0.35)
wood = kit.material("Floor", (0.50, 0.36, 0.22), roughness=0.85)
inside = kit.material("Lining", (0.62, 0.60, 0.56), roughness=0.8)
red = kit.stock("Reflector")
amber = kit.stock("Amber")
black = kit.stock("Black")

FLOOR = 1.62         # top of the floor
ROOF = 4.0           # the hinge height of every cover
HALF_W = 1.27        # the side walls' outer face
FRONT, BACK = 5.4, -5.8
WALL = ROOF - FLOOR  # height of a cover
MID = (FRONT + BACK) / 2
LENGTH = FRONT - BACK

kit.part("Body")
kit.box((0, 1.32, MID), (0.9, 0.3, LENGTH - 0.4), dark)                    # main beams
for i in range(12):
    kit.box((0, 1.47, BACK + 0.45 + i * 0.93), (2.4, 0.1, 0.1), dark)      # cross members
kit.box((0, FLOOR - 0.05, MID), (2.5, 0.1, LENGTH), wood)                  # floor
kit.box((0, (FLOOR + ROOF) / 2, FRONT - 0.05), (2.54, WALL, 0.1), panel)   # front wall
kit.box((0, (FLOOR + ROOF) / 2, FRONT - 0.11), (2.4, WALL - 0.1, 0.02), inside)
for x in (-0.8, 0.0, 0.8):
    kit.box((x, (FLOOR + ROOF) / 2, FRONT + 0.01), (0.08, WALL - 0.2, 0.04), panel)
kit.box((0, ROOF + 0.04, MID), (2.58, 0.08, LENGTH + 0.04), panel)        # roof
kit.box((0, ROOF - 0.02, MID), (2.4, 0.03, LENGTH - 0.2), inside)
for side in (-1, 1):
    kit.box((side * 1.24, ROOF + 0.1, MID), (0.1, 0.06, LENGTH + 0.04), steel)  # hinge rails
    for z in (BACK + 0.08, FRONT - 0.08):
        kit.box((side * 1.22, (FLOOR + ROOF) / 2, z), (0.12, WALL, 0.14), steel)  # corner posts
    kit.box((side * 1.25, FLOOR - 0.05, MID), (0.06, 0.16, LENGTH), steel)      # floor rails
    kit.box((side * 1.0, 1.05, -4.05), (0.55, 0.06, 2.4), black)                # mudguards
    kit.box((side * 1.0, 0.8, -2.8), (0.55, 0.5, 0.04), black)
    kit.box((side * 1.0, 0.8, -5.3), (0.55, 0.5, 0.04), black)
    kit.box((side * 1.15, 1.0, 0.8), (0.05, 0.08, 5.2), steel)                  # side guards
    kit.box((side * 1.15, 0.75, 0.8), (0.05, 0.08, 5.2), steel)
    for z in (-1.6, 0.8, 3.2):
        kit.box((side * 1.15, 1.0, z), (0.05, 0.45, 0.06), steel)
    kit.box((side * 0.85, 1.08, BACK + 0.03), (0.36, 0.16, 0.05), red)         # tail lamps
    kit.box((side * 0.55, 1.08, BACK + 0.03), (0.16, 0.16, 0.05), amber)
    for z in (-3.0, 0.0, 3.0):
        kit.box((side * 1.29, 1.55, z), (0.03, 0.08, 0.12), amber)              # side markers
    kit.box((side * 0.85, 0.7, 3.0), (0.16, 1.2, 0.16), dark)                   # landing legs
    kit.box((side * 0.85, 0.35, 3.0), (0.12, 0.6, 0.12), steel)
    kit.box((side * 0.85, 0.03, 3.0), (0.35, 0.06, 0.35), dark)
kit.box((0, 1.0, 3.0), (1.7, 0.08, 0.08), dark)                            # leg brace
kit.box((0, 0.85, BACK + 0.05), (2.4, 0.14, 0.12), red)                    # underrun bar
kit.box((0, 1.1, BACK + 0.05), (0.15, 0.4, 0.1), dark)
for z in (-3.4, -4.7):                                                     # axles
    kit.cylinder((0, 0.5, z), 0.08, 1.5, dark, axis="x", segments=10)
    kit.box((0, 0.85, z), (1.4, 0.2, 0.3), dark)
kit.cylinder((0, 1.12, 4.2), 0.05, 0.14, steel, axis="y", segments=8)      # kingpin
kit.box((0, 1.15, 4.2), (1.6, 0.06, 1.6), steel)


def ribbed_wall(side):
    """A side wall hanging from its hinge at the roof edge; `side` -1 left, +1 right."""
    x = side * (HALF_W - 0.03)
    y = ROOF - WALL / 2
    kit.box((x, y, MID), (0.05, WALL - 0.02, LENGTH - 0.3), panel)
    kit.box((x - side * 0.03, y, MID), (0.02, WALL - 0.1, LENGTH - 0.4), inside)
    for i in range(1, 11):                                                 # ribs
        kit.box((x + side * 0.035, y, BACK + i * LENGTH / 11), (0.03, WALL - 0.1, 0.06), panel)
    kit.box((x + side * 0.04, ROOF - 0.55, MID), (0.02, 0.45, LENGTH - 0.5), band)  # livery band
    kit.box((x + side * 0.03, FLOOR + 0.06, MID), (0.06, 0.1, LENGTH - 0.3), steel)  # bottom rail
    for z in (BACK + 1.5, MID, FRONT - 1.5):
        kit.cylinder((x, ROOF - 0.02, z), 0.04, 0.4, steel, axis="z", segments=8)  # hinges
        kit.box((x + side * 0.05, FLOOR + 0.25, z), (0.04, 0.3, 0.08), dark)       # latches


kit.part("CoverLeft", (-HALF_W, ROOF, MID))
ribbed_wall(-1)
kit.part("CoverRight", (HALF_W, ROOF, MID))
ribbed_wall(1)

kit.part("CoverBack", (0, ROOF, BACK))
y = ROOF - WALL / 2
kit.box((0, y, BACK + 0.02), (2.32, WALL - 0.02, 0.05), panel)
kit.box((0, y, BACK + 0.06), (2.2, WALL - 0.1, 0.02), inside)
for x in (-0.6, 0.6):                                                      # lock rods
    kit.cylinder((x, y, BACK - 0.04), 0.025, WALL - 0.2, steel, axis="y", segments=8)
    kit.box((x + 0.1, FLOOR + 0.9, BACK - 0.05), (0.2, 0.05, 0.05), steel)
kit.box((0, ROOF - 0.55, BACK - 0.01), (2.3, 0.45, 0.02), band)
for x in (-0.9, 0.0, 0.9):
    kit.cylinder((x, ROOF - 0.02, BACK), 0.04, 0.35, steel, axis="x", segments=8)   # hinges
kit.box((0, FLOOR + 0.08, BACK - 0.02), (2.3, 0.1, 0.06), steel)
kit.export("covered_trailer")
