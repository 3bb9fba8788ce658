"""Pictures the model scripts paint for their materials (numpy, run inside Blender): tiling
noise, wood, corrugated steel, tyre tread, asphalt with bay lines, cone bands, hazard
stripes. Each returns rows top first, height x width x 4 floats in 0..1, ready for kit.image."""
import numpy as np


def noise(size, cells, seed):
    """Smooth value noise that tiles, 0..1."""
    rng = np.random.default_rng(seed)
    grid = rng.random((cells, cells))
    t = np.arange(size) * cells / size
    i0 = np.floor(t).astype(int)
    f = t - i0
    f = f * f * (3 - 2 * f)
    i1 = (i0 + 1) % cells
    a = grid[i0][:, i0] * (1 - f)[None, :] + grid[i0][:, i1] * f[None, :]
    b = grid[i1][:, i0] * (1 - f)[None, :] + grid[i1][:, i1] * f[None, :]
    return a * (1 - f)[:, None] + b * f[:, None]


def fbm(size, cells, seed, octaves=4):
    total, amp, norm = np.zeros((size, size)), 0.5, 0.0
    for o in range(octaves):
        total += amp * noise(size, cells << o, seed + o)
        norm += amp
        amp *= 0.5
    return total / norm


def rgba(rgb):
    """An h x w x 3 colour array as h x w x 4 with full alpha."""
    out = np.ones(rgb.shape[:2] + (4,))
    out[..., :3] = np.clip(rgb, 0, 1)
    return out


def normals(height, strength):
    """A tangent-space normal map (+x right, +y up the image) from a height field that tiles."""
    dx = (np.roll(height, -1, axis=1) - np.roll(height, 1, axis=1)) * 0.5
    dy = (np.roll(height, 1, axis=0) - np.roll(height, -1, axis=0)) * 0.5  # rows run down
    n = np.stack([-dx * strength, -dy * strength, np.ones_like(height)], axis=-1)
    n /= np.linalg.norm(n, axis=-1, keepdims=True)
    return rgba(n * 0.5 + 0.5)


def wood(size, rgb, planks, seed, gap=0.04, upright=False):
    """Boards running along the image's width (up it when `upright`), `planks` of them
    side by side, with grain and a dark gap between boards. Returns (colour, normal map)."""
    y = np.arange(size)[:, None] / size * planks
    board = np.floor(y).astype(int) % planks
    rng = np.random.default_rng(seed)
    tone = rng.uniform(0.82, 1.12, planks)[board]
    shift = rng.uniform(0, 1, planks)[board]
    # Grain: fine noise squashed across the boards, bent a little.
    streak = fbm(size, 4, seed + 10)
    fine = np.roll(noise(size, 64, seed + 20), 0, axis=1)
    grain = 0.5 + 0.5 * np.sin((y * 9 + streak * 6 + shift * 5) * np.pi * 2)
    grain = 0.75 * grain + 0.25 * fine.T
    frac = y - np.floor(y)
    edge = np.clip(np.minimum(frac, 1 - frac) / gap, 0, 1) if gap > 0 else np.ones_like(frac)
    k = (0.84 + 0.16 * grain) * tone * (0.45 + 0.55 * edge)
    colour = np.asarray(rgb)[None, None, :] * k[..., None] * np.ones((1, size, 1))
    height = (0.7 * edge + 0.05 * grain) * np.ones((1, size))
    if upright:
        colour, height = colour.transpose(1, 0, 2), height.T
    return rgba(colour), normals(height, size / 64.0)


def corrugation(size, ribs, seed):
    """Corrugated steel: trapezoid ribs across the image's width, painted white with
    faint grime running down (a material tints it). Returns (colour, normal map)."""
    x = (np.arange(size) / size * ribs) % 1.0
    # Flat crest, sloped flanks, flat trough.
    profile = np.clip(np.abs(x - 0.5) * 4 - 0.5, 0, 1)
    height = np.ones((size, 1)) * (1 - profile)[None, :]
    grime = fbm(size, 8, seed)
    streaks = noise(size, 32, seed + 3)[0:1, :].repeat(size, axis=0)
    down = np.linspace(0, 1, size)[:, None]
    k = 0.92 + 0.06 * grime - 0.08 * streaks * down
    colour = np.ones((size, size, 3)) * k[..., None]
    return rgba(colour), normals(height, size / 20.0)


def tread(size, seed):
    """A tyre's tread for a cylinder mapping (u around, v across): zig-zag grooves and
    sipes in the middle, plain shoulders at both edges. Returns the normal map."""
    u = np.arange(size)[None, :] / size
    v = np.arange(size)[:, None] / size
    zig = np.abs(((u * 4 + v * 2) % 1.0) - 0.5) * 2        # diagonal ridges
    groove = np.clip((np.abs(v - 0.5) - 0.03) / 0.02, 0, 1)  # the centre groove
    sipe = np.clip((np.abs(((u * 12) % 1.0) - 0.5) - 0.04) / 0.03, 0, 1)
    height = (0.6 + 0.4 * zig) * groove * (0.7 + 0.3 * sipe)
    shoulder = (v < 0.08) | (v > 0.92)
    height = np.where(shoulder, 1.0, height) + 0.03 * noise(size, 32, seed)
    return normals(height, size / 24.0)


def asphalt_bays(size, bays, seed):
    """Asphalt with white bay lines: `bays` bays across the width, a back line along the
    top edge. Returns (colour, normal map)."""
    n = fbm(size, 16, seed)
    grit = noise(size, 64, seed + 1)  # stones a few pixels across (pixel noise would not compress)
    v = 0.28 + 0.08 * n + 0.06 * (grit - 0.5)
    v = np.round(v * 64) / 64
    colour = np.stack([v, v, v * 1.03], axis=-1)
    x = np.arange(size)[None, :] * bays / size % 1.0
    w = 0.012 * bays
    line = (np.minimum(x, 1 - x) < w / 2) | (np.arange(size)[:, None] < size * 0.02)
    wear = 0.8 + 0.2 * fbm(size, 32, seed + 2)
    paint = np.stack([0.93 * wear, 0.93 * wear, 0.9 * wear], axis=-1)
    colour = np.where(line[..., None], paint, colour)
    height = np.round((0.5 * grit + 0.2 * line) * 10) / 10  # terraced: stone edges, flat between
    return rgba(colour), normals(height, 2.0)


def cardboard(size, rgb, seed):
    """A carton's side: kraft board with faint fibres and blotches, and a printed pair of
    "this way up" arrows over a bar."""
    fibre = noise(size, 32, seed)
    blotch = fbm(size, 4, seed + 1)
    k = np.round((0.9 + 0.06 * fibre + 0.08 * (blotch - 0.5)) * 48) / 48  # few tones: a small file
    colour = np.asarray(rgb)[None, None, :] * k[..., None]
    x = np.arange(size)[None, :] / size
    y = np.arange(size)[:, None] / size
    ink = np.zeros((size, size), dtype=bool)
    for cx in (0.40, 0.60):                              # two arrows pointing up
        shaft = (np.abs(x - cx) < 0.025) & (y > 0.30) & (y < 0.50)
        head = (y > 0.18) & (y <= 0.30) & (np.abs(x - cx) < (y - 0.18) * 0.55)
        ink |= shaft | head
    ink |= (y > 0.56) & (y < 0.60) & (x > 0.32) & (x < 0.68)  # the bar under them
    return rgba(np.where(ink[..., None], np.array([0.12, 0.1, 0.09]), colour))


def panel_seams(size, panels):
    """Flat cladding panels side by side across the image, with a pressed seam between
    each: the normal map of a site cabin's walls."""
    x = (np.arange(size) / size * panels) % 1.0
    seam = np.clip(np.minimum(x, 1 - x) * size / panels / 3.0, 0, 1)  # about three pixels wide
    return normals(np.ones((size, 1)) * seam[None, :], 1.5)


def cone_bands(size, bands, seed):
    """A traffic cone's sleeve for a cylinder mapping (v from the foot up to the tip):
    orange plastic with white reflective bands, `bands` as (bottom, top) fractions of the
    height. Returns (colour, metal-roughness): the bands are smoother, so they catch light."""
    v = 1 - (np.arange(size)[:, None] + 0.5) / size * np.ones((1, size))  # 1 at the top row
    band = np.zeros((size, size), dtype=bool)
    for lo, hi in bands:
        band |= (v >= lo) & (v < hi)
    scuff = fbm(size, 8, seed)
    k = np.round((0.93 + 0.1 * (scuff - 0.5)) * 48) / 48
    orange = np.array([0.95, 0.38, 0.05])[None, None, :] * k[..., None]
    # Reflective sheeting: fine prism cells, a little grey where it is worn.
    cell = noise(size, 64, seed + 1)
    white = np.array([0.95, 0.95, 0.95])[None, None, :] * (0.9 + 0.08 * np.round(cell * 4) / 4)[..., None]
    colour = np.where(band[..., None], white, orange)
    rough = np.where(band, 0.25, 0.55)
    mr = np.stack([np.zeros_like(rough), rough, np.zeros_like(rough)], axis=-1)
    return rgba(colour), rgba(mr)


def hazard(size, pairs, seed):
    """Red and white stripes at 45 degrees, `pairs` of each across the image (it tiles),
    with a little road grime near the bottom of each repeat."""
    x = np.arange(size)[None, :] / size
    y = np.arange(size)[:, None] / size
    red = np.floor((x + y) * pairs * 2).astype(int) % 2 == 0
    grime = fbm(size, 8, seed)
    k = np.round((0.95 - 0.08 * grime * y) * 48) / 48
    colour = np.where(red[..., None], np.array([0.85, 0.08, 0.06]), np.array([0.95, 0.95, 0.93])) * k[..., None]
    return rgba(colour)


def blockwork(size, courses, seed):
    """Concrete blocks laid in stretcher bond: `courses` courses up the image, two blocks
    to a course, each course shifted half a block, with sunk mortar joints and a few
    blocks a shade off. Returns (colour, normal map)."""
    y = np.arange(size)[:, None] / size * courses
    course = np.floor(y).astype(int)
    x = (np.arange(size)[None, :] / size * 2 + 0.5 * (course % 2)) % 2.0
    block = np.floor(x).astype(int) + 2 * course
    rng = np.random.default_rng(seed)
    tone = rng.uniform(0.9, 1.06, 2 * courses + 2)[block]
    fy, fx = y % 1.0, x % 1.0
    joint = (np.minimum(fy, 1 - fy) < 0.05 * courses / 4) | (np.minimum(fx, 1 - fx) < 0.025)
    pores = noise(size, 64, seed + 1)
    k = np.round((tone * (0.94 + 0.08 * pores)) * 48) / 48
    grey = np.array([0.78, 0.77, 0.74])[None, None, :] * k[..., None]
    colour = np.where(joint[..., None], np.array([0.6, 0.59, 0.56]), grey)
    height = np.where(joint, 0.0, 1.0) + 0.05 * pores
    return rgba(colour), normals(height, size / 48.0)


def straw(size, seed):
    """A straw bale's packed face: a mat of short stalks in tufts, bleached gold with
    darker hollows between them. Returns (colour, normal map)."""
    stalks = noise(size, 128, seed)
    tufts = noise(size, 32, seed + 1)
    patches = fbm(size, 8, seed + 2)
    h = 0.45 * stalks + 0.35 * tufts + 0.2 * patches
    k = np.round((0.62 + 0.55 * h) * 32) / 32
    colour = np.array([0.9, 0.76, 0.42])[None, None, :] * k[..., None]
    return rgba(colour), normals(h, size / 24.0)
