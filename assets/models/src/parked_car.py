"""A parked hatchback: the painted body (tinted by the scene), the glasshouse, wheels use
the shared wheel model. Body and Top sit at the car's origin."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
paint = kit.material("Paint", (1, 1, 1), roughness=0.3)
black = kit.material("Trim", (0.06, 0.06, 0.07), roughness=0.7)
glass = kit.material("Glass", (0.12, 0.17, 0.22), metallic=0.3, roughness=0.05)
chrome = kit.material("Chrome", (0.8, 0.81, 0.83), metallic=0.9, roughness=0.2)
lamp = kit.material("Lamp", (0.95, 0.94, 0.88), roughness=0.2)
red = kit.material("TailLight", (0.75, 0.05, 0.04), roughness=0.3)
plate = kit.material("Plate", (0.92, 0.92, 0.86), roughness=0.5)

kit.part("Body")
# Lower body from the side: a low nose, the cabin's sill, a short tail.
side = [(-2.2, 0.3), (-2.2, 0.85), (-1.4, 0.95), (1.0, 0.95), (2.05, 0.82), (2.2, 0.6), (2.2, 0.3)]
kit.prism([(z, y) for z, y in side], -0.95, 0.95, paint, axis="x")
kit.box((0, 1.56, -0.25), (1.6, 0.06, 1.9), paint, bevel=0.1)            # roof
for x in (-0.8, 0.8):                                                      # pillars
    kit.box((x, 1.25, 0.78), (0.08, 0.6, 0.08), paint)
    kit.box((x, 1.25, -1.27), (0.08, 0.6, 0.1), paint)
kit.box((0, 0.38, 2.2), (1.9, 0.2, 0.1), black)                           # bumpers
kit.box((0, 0.38, -2.2), (1.9, 0.2, 0.1), black)
for x in (-0.95, 0.95):
    for z in (1.4, -1.4):
        kit.box((x, 0.62, z), (0.06, 0.12, 0.9), black)                   # wheel arch trims
    kit.box((x * 1.04, 1.0, 0.75), (0.1, 0.08, 0.16), black)              # mirrors
    kit.box((x * 0.7, 0.72, 2.18), (0.36, 0.14, 0.05), lamp)              # headlamps
    kit.box((x * 0.75, 0.75, -2.21), (0.3, 0.14, 0.04), red)              # tail lamps
    kit.box((x, 0.72, 0.1), (0.03, 0.03, 0.25), chrome)                  # door handles
kit.box((0, 0.5, 2.23), (0.5, 0.12, 0.02), plate)
kit.box((0, 0.55, -2.24), (0.5, 0.12, 0.02), plate)
kit.box((0, 0.6, 2.19), (0.7, 0.12, 0.03), black)                         # grille

kit.part("Top")
kit.prism([(0.95, 0.95), (0.78, 1.53), (-1.25, 1.53), (-1.4, 0.97)], -0.78, 0.78, glass, axis="x")
kit.export("parked_car")
