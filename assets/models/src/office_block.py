"""A four-storey office block, 6 x 12 x 6 m, its flat roof slab at exactly 12 m so a load
set down on it rests on what is drawn: concrete floor slabs and corner columns, ribbon
windows between mullions, and a glazed entrance on -z. The
pivot is at the ground, in the middle."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit
import painting

kit.reset()
blocks, joints = painting.blockwork(256, 4, seed=31)
concrete = kit.textured("Concrete", base=kit.image("OfficeConcrete", blocks), normal=kit.image("OfficeJoints", joints, colour=False),
                        roughness=0.85, scale=1.6)
slab = kit.material("Slab", (0.72, 0.71, 0.68), roughness=0.85)
roof = kit.material("RoofFelt", (0.3, 0.3, 0.32), roughness=0.95)
glass = kit.stock("Glass")
frame = kit.material("Mullion", (0.25, 0.27, 0.3), metallic=0.6, roughness=0.4)
door = kit.material("Door", (0.16, 0.3, 0.5), roughness=0.5)

H, FLOORS = 12.0, 4
storey = H / FLOORS
kit.part("Building")
kit.box((0, H / 2, 0), (5.7, H, 5.7), concrete)                            # the core behind the glass
for f in range(FLOORS):
    y = f * storey
    kit.box((0, y + 0.15, 0), (6.0, 0.3, 6.0), slab)                        # floor slab edges
    sill = y + 0.3 + (0.0 if f == 0 else 0.8)
    top = y + storey - 0.25
    for k in range(4):                                                       # ribbon windows, each face
        sx, sz = [(1, 0), (0, 1), (-1, 0), (0, -1)][k]
        for i in range(4):
            t = -2.1 + i * 1.4
            if f == 0 and sz == -1 and i in (1, 2):
                continue                                                      # the entrance
            c = (sx * 2.87 + (t if sz else 0), (sill + top) / 2, sz * 2.87 + (t if sx else 0))
            size = (0.06, top - sill, 1.25) if sx else (1.25, top - sill, 0.06)
            kit.box(c, size, glass)
            m = (sx * 2.9 + (t + 0.7 if sz else 0), (sill + top) / 2, sz * 2.9 + (t + 0.7 if sx else 0))
            kit.box(m, (0.06, top - sill, 0.08) if sx else (0.08, top - sill, 0.06), frame)
for x, z, sx, sz in ((0, 2.9, 6.0, 0.2), (0, -2.9, 6.0, 0.2), (2.9, 0, 0.2, 5.6), (-2.9, 0, 0.2, 5.6)):
    kit.box((x, H - 0.2, z), (sx, 0.4, sz), slab)                            # roof slab edge, flush with the top
kit.box((0, H - 0.2, 0), (5.6, 0.4, 5.6), roof)                              # felt on the roof
for x in (-2.8, 2.8):
    for z in (-2.8, 2.8):
        kit.box((x, H / 2, z), (0.4, H, 0.4), slab)                          # corner columns
kit.box((0, 1.45, -2.9), (2.6, 2.3, 0.08), glass)                            # entrance
kit.box((0, 1.45, -2.93), (0.08, 2.3, 0.06), frame)
kit.box((0, 2.68, -2.93), (2.7, 0.12, 0.06), frame)
kit.box((0, 0.03, -3.3), (2.2, 0.06, 0.6), slab)                             # step
kit.export("office_block")
