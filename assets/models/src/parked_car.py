"""Parked cars of three kinds, each a painted body (tinted by the scene) and a glasshouse:
a hatchback (Body, Top), a saloon (SedanBody, SedanTop) and a pickup (PickupBody, PickupTop),
all within the same 1.9 x 1.4 x 4.4 m footprint; wheels use the shared wheel model. Every
part sits at the car's origin. Each body has a stand-in for far off (Body_far, ...): the
shell, roof, bumpers and lamps, without the trim a few pixels cannot show."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
paint = kit.material("Paint", (1, 1, 1), roughness=0.3)
black = kit.material("Trim", (0.06, 0.06, 0.07), roughness=0.7)
glass = kit.material("Glass", (0.12, 0.17, 0.22), metallic=0.3, roughness=0.05)
chrome = kit.material("Chrome", (0.8, 0.81, 0.83), metallic=0.9, roughness=0.2)
lamp = kit.stock("Lamp")
red = kit.stock("TailLight")
plate = kit.material("Plate", (0.92, 0.92, 0.86), roughness=0.5)

def trim():
    """Bumpers, arches, mirrors, lamps, handles and plates every kind shares."""
    kit.box((0, 0.38, 2.2), (1.9, 0.2, 0.1), black)                           # bumpers
    kit.box((0, 0.38, -2.2), (1.9, 0.2, 0.1), black)
    for x in (-0.95, 0.95):
        for z in (1.4, -1.4):
            kit.box((x, 0.62, z), (0.06, 0.12, 0.9), black)               # wheel arch trims
        kit.box((x * 1.04, 1.0, 0.75), (0.1, 0.08, 0.16), black)          # mirrors
        kit.box((x * 0.7, 0.72, 2.18), (0.36, 0.14, 0.05), lamp)          # headlamps
        kit.box((x * 0.75, 0.75, -2.21), (0.3, 0.14, 0.04), red)          # tail lamps
        kit.box((x, 0.72, 0.1), (0.03, 0.03, 0.25), chrome)              # door handles
    kit.box((0, 0.5, 2.23), (0.5, 0.12, 0.02), plate)
    kit.box((0, 0.55, -2.24), (0.5, 0.12, 0.02), plate)
    kit.box((0, 0.6, 2.19), (0.7, 0.12, 0.03), black)                     # grille


def body(name, side, roof_z0, roof_z1, pillars, extra=lambda: None):
    """The painted body: a side outline (z, y) extruded across, the roof and its pillars;
    `extra` adds what a kind has besides (the pickup's bed)."""
    kit.part(name)
    kit.prism([(z, y) for z, y in side], -0.95, 0.95, paint, axis="x")
    if roof_z1 > roof_z0:
        kit.box((0, 1.56, (roof_z0 + roof_z1) / 2), (1.6, 0.06, roof_z1 - roof_z0), paint, bevel=0.1)
    for x in (-0.8, 0.8):
        for z in pillars:
            kit.box((x, 1.25, z), (0.08, 0.6, 0.08), paint)
    trim()
    extra()
    kit.part(name + "_far")
    kit.prism([(z, y) for z, y in side], -0.95, 0.95, paint, axis="x")
    if roof_z1 > roof_z0:
        kit.box((0, 1.56, (roof_z0 + roof_z1) / 2), (1.6, 0.06, roof_z1 - roof_z0), paint)
    kit.box((0, 0.38, 2.2), (1.9, 0.2, 0.1), black)
    kit.box((0, 0.38, -2.2), (1.9, 0.2, 0.1), black)
    kit.box((0, 0.72, 2.18), (1.7, 0.14, 0.05), lamp)   # one strip for both lamps
    kit.box((0, 0.75, -2.21), (1.8, 0.14, 0.04), red)
    extra()


# Hatchback: a low nose, the cabin's sill, a short tail.
body("Body", [(-2.2, 0.3), (-2.2, 0.85), (-1.4, 0.95), (1.0, 0.95), (2.05, 0.82), (2.2, 0.6), (2.2, 0.3)],
     -1.2, 0.7, (0.78, -1.27))
kit.part("Top")
kit.prism([(0.95, 0.95), (0.78, 1.53), (-1.25, 1.53), (-1.4, 0.97)], -0.78, 0.78, glass, axis="x")

# Saloon: a longer boot and a shorter glasshouse.
body("SedanBody", [(-2.2, 0.3), (-2.2, 0.9), (-1.3, 0.92), (0.9, 0.95), (2.05, 0.8), (2.2, 0.6), (2.2, 0.3)],
     -0.7, 0.55, (0.65, -0.75))
kit.part("SedanTop")
kit.prism([(0.85, 0.95), (0.55, 1.53), (-0.65, 1.53), (-1.2, 0.93)], -0.78, 0.78, glass, axis="x")

# Pickup: a cab and an open bed behind it.
def bed():
    for x in (-0.92, 0.92):
        kit.box((x, 1.1, -1.35), (0.06, 0.2, 1.7), paint)                  # bed sides
    kit.box((0, 1.1, -2.17), (1.9, 0.2, 0.06), paint)                      # tailgate
    kit.box((0, 1.02, -1.35), (1.75, 0.03, 1.6), black)                    # bed floor


body("PickupBody", [(-2.2, 0.3), (-2.2, 1.0), (1.0, 1.0), (2.05, 0.9), (2.2, 0.65), (2.2, 0.3)],
     -0.35, 0.6, (0.7, -0.35), bed)
kit.part("PickupTop")
kit.prism([(0.9, 1.0), (0.62, 1.53), (-0.35, 1.53), (-0.4, 1.0)], -0.78, 0.78, glass, axis="x")
kit.export("parked_car")
