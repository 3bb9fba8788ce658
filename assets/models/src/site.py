"""Site dressing: a mesh fence run, a panelled site office cabin, a warehouse shed clad in ribbed
steel and a paved car park of six bays. Their pivots are at the ground, the run along x
from its middle, the buildings facing +z, the bays open towards -z."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
mesh = kit.material("FenceMesh", (0.62, 0.64, 0.66), metallic=0.6, roughness=0.5)
foot = kit.material("FenceFoot", (0.55, 0.53, 0.5), roughness=0.9)
band = kit.material("FenceBand", (0.95, 0.55, 0.08), roughness=0.5)
white = kit.textured("CabinWhite", (0.9, 0.9, 0.87), normal=kit.image("CabinPanels", painting.panel_seams(256, 2), colour=False),
                     roughness=0.6, scale=2.4)  # 1.2 m panels
blue = kit.material("CabinBlue", (0.15, 0.3, 0.55), roughness=0.5)
glass = kit.stock("Glass")
steel = kit.material("Steel", (0.5, 0.52, 0.55), metallic=0.6, roughness=0.4)
cladding = painting.corrugation(256, ribs=8, seed=21)[1]
shed = kit.textured("ShedWall", (0.72, 0.74, 0.76), normal=kit.image("ShedCladding", cladding, colour=False),
                    metallic=0.3, roughness=0.5, scale=1.2)
roof = kit.material("ShedRoof", (0.35, 0.38, 0.42), metallic=0.3, roughness=0.6)
door = kit.material("ShedDoor", (0.82, 0.56, 0.12), roughness=0.5)

PANELS, W = 10, 3.5
kit.part("FenceRun")
for i in range(PANELS):
    x = (i - (PANELS - 1) / 2) * W
    for dx in (-W / 2 + 0.05, W / 2 - 0.05):
        kit.box((x + dx, 1.0, 0), (0.05, 2.0, 0.05), steel)                # posts
    for y in (0.1, 1.95):
        kit.box((x, y, 0), (W - 0.1, 0.04, 0.04), steel)                    # rails
    for k in range(9):
        kit.box((x - W / 2 + 0.2 + k * (W - 0.4) / 8, 1.02, 0), (0.015, 1.85, 0.015), mesh)  # mesh wires
    for y in (0.55, 1.0, 1.5):
        kit.box((x, y, 0), (W - 0.1, 0.015, 0.015), mesh)
    kit.box((x, 1.25, 0.03), (W - 0.2, 0.25, 0.01), band)                   # site banner
    kit.box((x - W / 2, 0.07, 0), (0.6, 0.14, 0.25), foot, bevel=0.03)      # concrete feet
kit.box((PANELS / 2 * W, 0.07, 0), (0.6, 0.14, 0.25), foot, bevel=0.03)

kit.part("Cabin")
kit.box((0, 1.4, 0), (6.0, 2.5, 2.5), white, bevel=0.06)
kit.box((0, 2.7, 0), (6.1, 0.12, 2.6), blue)
kit.box((0, 0.15, 0), (6.1, 0.3, 2.6), blue)
for x in (-2.0, 0.4, 2.2):
    kit.box((x, 1.6, 1.26), (1.1, 0.8, 0.04), glass)
    kit.box((x, 1.6, 1.27), (1.16, 0.05, 0.04), blue)
kit.box((-0.9, 1.25, 1.26), (0.8, 1.9, 0.04), blue)                        # door
for i in range(3):
    kit.box((-0.9, 0.08 + i * 0.12, 1.45 + (2 - i) * 0.2), (1.0, 0.04, 0.3), steel)  # steps
kit.part("Shed")
kit.box((0, 3.0, 0), (18.0, 6.0, 12.0), shed)
kit.prism([(-9.2, 6.0), (9.2, 6.0), (0.0, 8.0)], -6.2, 6.2, roof, axis="z")  # pitched roof
for x in (-4.5, 4.5):
    kit.box((x, 2.2, 6.01), (4.0, 4.4, 0.06), door)                         # roller doors
    for k in range(10):
        kit.box((x, 0.3 + k * 0.42, 6.05), (4.0, 0.03, 0.02), roof)
for x in range(-8, 9, 2):
    kit.box((x, 3.0, 6.03), (0.12, 6.0, 0.06), roof)                        # wall ribs
kit.box((0, 5.3, 6.05), (16.0, 0.8, 0.05), glass)                            # clerestory

# Six 2.5 x 5 m bays: one picture holds two bays and the back line, repeated along x.
tarmac, grit = painting.asphalt_bays(256, bays=2, seed=13)
asphalt = kit.textured("CarParkAsphalt", base=kit.image("Asphalt", tarmac), normal=kit.image("AsphaltGrit", grit, colour=False),
                       roughness=0.9, scale=5.0, centre=(-7.5, 0, -2.5))
kit.part("CarPark")
kit.box((0, 0.01, 0), (15.0, 0.02, 5.0), asphalt)
kit.export("site")
