"""The tractor unit of the parking levels, with its standard and sleeper cabs.

Parts are in the frames of the prefab objects they are bound to (truck, truck_look):
Chassis on Body (the truck's origin), Cab on Body/Cabin (painted with the garage's
colour, so it is white here), CabTrim on Body/Windscreen, the two grilles, and the
sleeper's box (painted), visor and exhaust stacks on their own objects.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import kit

kit.reset()
paint = kit.material("Paint", (1, 1, 1), roughness=0.35)   # the garage's colour multiplies it
dark = kit.material("Frame", (0.13, 0.13, 0.15), metallic=0.4, roughness=0.6)
steel = kit.stock("Steel")
chrome = kit.stock("Chrome")
black = kit.stock("Black")
glass = kit.stock("Glass")
amber = kit.stock("Amber")
red = kit.stock("TailLight")
white = kit.material("Lamp", (0.95, 0.95, 0.92), roughness=0.2)

# ---- chassis, in the truck's own frame ------------------------------------------------
kit.part("Chassis")
for x in (-0.45, 0.45):
    kit.box((x, 1.0, -0.2), (0.2, 0.32, 7.0), dark)
for z in (2.6, -1.6, -2.9):
    kit.cylinder((0, 0.5, z), 0.08, 1.5, dark, axis="x", segments=10)
kit.box((0, 0.95, 3.55), (2.45, 0.42, 0.22), dark, bevel=0.04)           # bumper
for side in (-1, 1):
    kit.box((side * 1.0, 0.95, 3.67), (0.22, 0.12, 0.02), white)         # fog lamps
kit.cylinder((0, 1.5, -2.3), 0.52, 0.1, dark, axis="y", segments=20)     # fifth wheel
kit.box((0, 1.5, -2.75), (0.3, 0.1, 0.6), black)
kit.box((0, 1.32, -2.3), (1.3, 0.16, 1.4), dark)
kit.cylinder((1.05, 0.95, 0.3), 0.3, 1.3, chrome, axis="z", segments=18)  # fuel tanks
kit.cylinder((-1.05, 0.95, 0.3), 0.3, 1.3, chrome, axis="z", segments=18)
for side in (-1, 1):
    for z in (-0.25, 0.85):
        kit.box((side * 1.05, 0.95, z), (0.64, 0.1, 0.06), dark)
    kit.box((side * 1.0, 1.12, -2.25), (0.55, 0.06, 2.3), black)        # rear mudguards
    kit.box((side * 1.0, 1.0, 2.6), (0.5, 0.06, 1.2), black)             # front arches
    kit.box((side * 0.9, 1.05, -3.68), (0.3, 0.14, 0.05), red)           # tail lights
kit.box((0, 1.0, -3.7), (2.0, 0.18, 0.08), dark)                          # rear bar
kit.box((0.0, 0.7, 1.9), (0.6, 0.35, 0.7), black)                         # battery box

# ---- cab shell (painted), in the Cabin object's frame (centre 0, 2.4, 2.4) ------------
kit.part("Cab", (0, 2.4, 2.4))
kit.box((0, 2.35, 2.4), (2.45, 2.1, 2.2), paint, bevel=0.15)
kit.box((0, 3.45, 2.35), (2.3, 0.1, 2.0), paint, bevel=0.12)             # roof cap
kit.box((0, 1.45, 3.45), (2.45, 0.3, 0.14), paint)                       # lower front panel

# ---- cab trim, in the Windscreen object's frame (0, 2.9, 3.51) ------------------------
kit.part("CabTrim", (0, 2.9, 3.51))
kit.box((0, 2.85, 3.51), (2.2, 1.05, 0.04), glass)                        # windscreen
kit.box((0, 2.3, 3.53), (2.3, 0.06, 0.04), black)                         # wiper rail
for side in (-1, 1):
    kit.box((side * 1.23, 2.8, 2.7), (0.04, 0.85, 1.2), glass)           # door windows
    kit.box((side * 1.24, 2.0, 2.7), (0.03, 0.04, 0.5), chrome)          # door handles
    kit.box((side * 1.45, 2.55, 3.35), (0.06, 0.55, 0.22), black)        # mirrors
    kit.box((side * 1.33, 2.95, 3.35), (0.22, 0.04, 0.04), black)
    kit.box((side * 1.33, 2.3, 3.35), (0.22, 0.04, 0.04), black)
    kit.box((side * 0.8, 1.2, 3.54), (0.48, 0.26, 0.04), chrome)         # headlamp bezels
    kit.box((side * 1.15, 1.3, 3.52), (0.12, 0.18, 0.05), amber)          # indicators
    kit.box((side * 1.15, 1.55, 2.2), (0.05, 0.05, 0.6), steel)          # steps
    kit.box((side * 1.2, 1.0, 2.0), (0.2, 0.04, 0.4), steel)
for x in (-0.5, -0.2, 0.2, 0.5):
    kit.box((x, 3.53, 2.9), (0.14, 0.08, 0.05), amber)                    # roof marker lights

# ---- grilles --------------------------------------------------------------------------
for name, pivot, w, h in (("GrilleStandard", (0, 1.75, 3.52), 1.6, 0.7), ("GrilleSleeper", (0, 1.8, 3.52), 1.8, 0.9)):
    kit.part(name, pivot)
    x0, y0, z0 = pivot
    kit.box((x0, y0, z0), (w, h, 0.05), dark)
    for i in range(6):
        kit.box((x0, y0 - h / 2 + (i + 0.5) * h / 6, z0 + 0.03), (w - 0.06, 0.04, 0.03), chrome)
    kit.box((x0, y0 + h / 2 + 0.04, z0 + 0.02), (w + 0.06, 0.06, 0.05), chrome)

# ---- sleeper cab parts ----------------------------------------------------------------
kit.part("SleeperBox", (0, 2.55, 0.75))
kit.box((0, 2.55, 0.75), (2.4, 1.9, 1.2), paint, bevel=0.12)
kit.box((0, 3.6, 1.6), (2.3, 0.3, 2.4), paint, bevel=0.1)                 # raised roof over the cab
kit.part("SleeperVisor", (0, 3.55, 3.45))
kit.box((0, 3.55, 3.45), (2.3, 0.1, 0.45), black)
for x in (-0.75, -0.25, 0.25, 0.75):
    kit.box((x, 3.48, 3.6), (0.2, 0.08, 0.08), white)                    # spot lamps
kit.part("Stack", (0, 0, 0))
kit.cylinder((0, 0, 0), 0.08, 2.6, chrome, axis="y", segments=12)
kit.cylinder((0, 1.32, 0), 0.085, 0.06, dark, axis="y", segments=12)
kit.cylinder((0, -0.6, 0), 0.12, 0.6, chrome, axis="y", segments=12)     # heat shield
kit.export("truck")
