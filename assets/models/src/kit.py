"""Modelling kit for the game's models, run inside Blender (blender -b --python <model>.py).

Everything is placed in the game's own frame: x right, y up, z forward, metres. The kit
turns that into Blender's frame (x' = -x, y' = -z, z' = y), which Blender's glTF exporter
turns into glTF's, which the game's loader turns back: a model faces +z in the game.

A model is a set of parts. Each part is one mesh object named as the prefab binds it
(a wheel, a boom section), with its origin at the part's pivot: the prefab's object sits
there and moves it. Shapes are added to the current part around that pivot.

A material may carry images the script paints itself (`image`, `textured`): each shape
given such a material gets texture coordinates as it is added, by box mapping (each face
projected along the axis it faces most) or around a cylinder's axis, in metres per repeat.
Parts whose materials carry no image get no texture coordinates, as before.
"""
import math
import os
import sys

import bmesh
import bpy
from mathutils import Matrix, Vector

_materials = {}
_mapping = {}  # material name -> (kind, metres per repeat, axis, centre) for its texture coordinates
_part = None  # (name, pivot, bmesh, materials)
_parts = []


def to_blender(v):
    x, y, z = v
    return Vector((-x, -z, y))


def reset():
    global _part, _parts
    bpy.ops.wm.read_factory_settings(use_empty=True)
    _materials.clear()
    _mapping.clear()
    _part, _parts = None, []


def material(name, rgb, metallic=0.0, roughness=0.6, emissive=None):
    """A named material; rgb in 0..1 sRGB (as a painter picks it)."""
    if name in _materials:
        return _materials[name]
    m = bpy.data.materials.new(name)
    m.use_nodes = True
    bsdf = m.node_tree.nodes.get("Principled BSDF")
    lin = [c ** 2.2 for c in rgb]
    bsdf.inputs["Base Color"].default_value = (*lin, 1.0)
    bsdf.inputs["Metallic"].default_value = metallic
    bsdf.inputs["Roughness"].default_value = roughness
    if emissive:
        bsdf.inputs["Emission"].default_value = (*[c ** 2.2 for c in emissive], 1.0)
        if "Emission Strength" in bsdf.inputs:
            bsdf.inputs["Emission Strength"].default_value = 1.0
    _materials[name] = m
    return m


# The finishes the machines share: name -> (sRGB, metallic, roughness). A model that wants
# its own shade of one makes it with `material` under the same name.
_STOCK = {
    "Amber": ((0.95, 0.55, 0.05), 0.0, 0.3),
    "Beacon": ((0.98, 0.55, 0.05), 0.0, 0.3),
    "Black": ((0.05, 0.05, 0.06), 0.0, 0.85),
    "Chrome": ((0.86, 0.87, 0.89), 0.95, 0.12),
    "Dark": ((0.12, 0.12, 0.13), 0.3, 0.6),
    "Frame": ((0.14, 0.14, 0.16), 0.4, 0.6),
    "Glass": ((0.14, 0.2, 0.27), 0.3, 0.06),
    "Lamp": ((0.95, 0.94, 0.88), 0.0, 0.2),
    "Reflector": ((0.8, 0.08, 0.05), 0.0, 0.3),
    "Seat": ((0.1, 0.1, 0.11), 0.0, 0.9),
    "Steel": ((0.55, 0.57, 0.60), 0.7, 0.35),
    "TailLight": ((0.75, 0.05, 0.04), 0.0, 0.3),
}


def stock(name):
    """One of the shared finishes of `_STOCK`."""
    rgb, metallic, roughness = _STOCK[name]
    return material(name, rgb, metallic=metallic, roughness=roughness)

def image(name, pixels, colour=True):
    """An image for `textured`, painted by the script: `pixels` is a numpy array of
    height x width x 4 floats in 0..1, its first row at the top. `colour` False keeps
    the values as they are (normal and metal-roughness maps)."""
    import numpy as np
    h, w = pixels.shape[:2]
    img = bpy.data.images.new(name, w, h, alpha=True)
    img.colorspace_settings.name = "sRGB" if colour else "Non-Color"
    img.pixels.foreach_set(np.ascontiguousarray(pixels[::-1], dtype=np.float32).ravel())  # Blender's rows run upward
    img.file_format = "PNG"
    img.pack()
    return img


def textured(name, rgb=(1, 1, 1), base=None, normal=None, metal_rough=None, emissive=None, metallic=0.0,
             roughness=0.6, normal_strength=1.0, uv="box", scale=1.0, axis="x", centre=(0, 0, 0), span=1.0):
    """A material that samples images made by `image`: a base colour image (it replaces `rgb`,
    so paint the colour into it), a normal map (+y up the image), metal-roughness (roughness in
    green, metalness in blue) and emission. Its shapes are mapped by `uv`: "box", with `scale`
    metres per repeat, or "cylinder" around `axis` through `centre`, with `scale` repeats once
    around and v from 0 to 1 over `span` metres along the axis (faces across the axis, a
    cylinder's ends, all take the image's corner)."""
    if name in _materials:
        return _materials[name]
    m = material(name, rgb, metallic=metallic, roughness=roughness, emissive=(1, 1, 1) if emissive else None)
    nodes, links = m.node_tree.nodes, m.node_tree.links
    bsdf = nodes.get("Principled BSDF")

    def sample(img):
        t = nodes.new("ShaderNodeTexImage")
        t.image = img
        return t

    if base is not None:
        links.new(sample(base).outputs["Color"], bsdf.inputs["Base Color"])
    if normal is not None:
        nm = nodes.new("ShaderNodeNormalMap")
        nm.inputs["Strength"].default_value = normal_strength
        links.new(sample(normal).outputs["Color"], nm.inputs["Color"])
        links.new(nm.outputs["Normal"], bsdf.inputs["Normal"])
    if metal_rough is not None:
        sep = nodes.new("ShaderNodeSeparateColor")
        links.new(sample(metal_rough).outputs["Color"], sep.inputs["Color"])
        links.new(sep.outputs["Green"], bsdf.inputs["Roughness"])
        links.new(sep.outputs["Blue"], bsdf.inputs["Metallic"])
    if emissive is not None:
        links.new(sample(emissive).outputs["Color"], bsdf.inputs["Emission"])
    _mapping[m.name] = (uv, scale, axis, Vector(centre), span)
    return m


def _uv(p, normal, mapping):
    """Texture coordinates of a point (game frame) on a face with this normal."""
    kind, scale, axis, centre, span = mapping
    q = Vector(p) - centre
    a = "xyz".index(axis)
    if kind == "cylinder":
        if abs(normal[a]) >= 0.7:
            return (0.0, 0.0)
        i, j = [k for k in range(3) if k != a]
        turn = math.atan2(q[j], q[i]) / (2 * math.pi)
        return (turn * scale, q[a] / span + 0.5)
    n = [abs(c) for c in normal]
    k = n.index(max(n))
    if k == 0:
        return ((q.z if normal[0] < 0 else -q.z) / scale, q.y / scale)
    if k == 1:
        return (q.x / scale, q.z / scale)
    return ((q.x if normal[2] > 0 else -q.x) / scale, q.y / scale)


def part(name, pivot=(0, 0, 0)):
    """Starts a part: the shapes that follow belong to it, placed in model space."""
    finish_part()
    global _part
    _part = (name, Vector(pivot), bmesh.new(), [])


def _mat_index(mat):
    mats = _part[3]
    if mat not in mats:
        mats.append(mat)
    return mats.index(mat)


def _add(verts_faces, mat, smooth=False):
    """verts in model space (game frame); faces as vertex index lists in either winding:
    every shape is closed, and the part's normals are turned outward when it is finished."""
    verts, faces = verts_faces
    bm = _part[2]
    pivot = _part[1]
    vs = [bm.verts.new(to_blender(Vector(v) - pivot)) for v in verts]
    idx = _mat_index(mat)
    mapping = _mapping.get(mat.name)
    uv = bm.loops.layers.uv.verify() if mapping else None
    for f in faces:
        face = bm.faces.new([vs[i] for i in f])
        face.material_index = idx
        if uv is None:
            continue
        pts = [Vector(verts[i]) for i in f]
        normal = (pts[1] - pts[0]).cross(pts[2] - pts[0])
        normal = normal.normalized() if normal.length > 1e-12 else Vector((0, 1, 0))
        coords = [_uv(p, normal, mapping) for p in pts]
        if mapping[0] == "cylinder" and max(c[0] for c in coords) - min(c[0] for c in coords) > mapping[1] / 2:
            coords = [(u + mapping[1] if u < 0 else u, v) for u, v in coords]  # across the seam
        for loop, c in zip(face.loops, coords):
            loop[uv].uv = c


def box(center, size, mat, bevel=0.0):
    """An axis-aligned box (optionally with chamfered vertical edges, `bevel` metres)."""
    cx, cy, cz = center
    sx, sy, sz = (s / 2 for s in size)
    if bevel <= 0:
        v = [(cx + dx * sx, cy + dy * sy, cz + dz * sz) for dx in (-1, 1) for dy in (-1, 1) for dz in (-1, 1)]
        # index = (dx>0)*4 + (dy>0)*2 + (dz>0)
        faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
        _add((v, faces), mat)
        return
    b = min(bevel, sx * 0.9, sz * 0.9)
    ring = [(sx - b, sz), (sx, sz - b), (sx, -sz + b), (sx - b, -sz), (-sx + b, -sz), (-sx, -sz + b), (-sx, sz - b), (-sx + b, sz)]
    prism([(cx + x, cz + z) for x, z in ring], cy - sy, cy + sy, mat, axis="y")


def prism(outline, lo, hi, mat, axis="y", smooth=False):
    """A convex outline extruded along an axis. axis y: outline in (x, z); x: (z, y); z: (x, y)."""
    n = len(outline)

    def point(a, b, h):
        if axis == "y":
            return (a, h, b)
        if axis == "x":
            return (h, b, a)
        return (a, b, h)

    verts = [point(a, b, lo) for a, b in outline] + [point(a, b, hi) for a, b in outline]
    faces = [list(range(n)), list(range(n, 2 * n))]
    faces += [[i, (i + 1) % n, n + (i + 1) % n, n + i] for i in range(n)]
    _add((verts, faces), mat, smooth)


def cylinder(center, radius, length, mat, axis="x", segments=20, radius2=None):
    """A cylinder (a cone frustum with radius2) centred on `center` along an axis."""
    cx, cy, cz = center
    r2 = radius if radius2 is None else radius2
    ring = [(math.cos(2 * math.pi * i / segments), math.sin(2 * math.pi * i / segments)) for i in range(segments)]
    h = length / 2

    def point(a, b, t, r):
        if axis == "x":
            return (cx + t, cy + b * r, cz + a * r)
        if axis == "y":
            return (cx + a * r, cy + t, cz + b * r)
        return (cx + a * r, cy + b * r, cz + t)

    verts = [point(a, b, -h, radius) for a, b in ring] + [point(a, b, h, r2) for a, b in ring]
    n = segments
    faces = [list(range(n)), list(range(2 * n - 1, n - 1, -1))]
    for i in range(n):
        j = (i + 1) % n
        faces.append([i, n + i, n + j, j])
    _add((verts, faces), mat)


def wheel(center, radius, width, tyre, rim, side=1, treads=18):
    """A tyre with a tread pattern and a rim facing out (side +1: the rim on +x)."""
    cx, cy, cz = center
    cylinder(center, radius * 0.93, width, tyre, axis="x", segments=28)
    # Tread blocks around the tyre.
    for i in range(treads):
        a = 2 * math.pi * (i + 0.5 * (i % 2)) / treads
        y, z = math.sin(a) * radius * 0.965, math.cos(a) * radius * 0.965
        block_rot(center, (width * 0.42, radius * 0.07, radius * 0.16), (0, y, z), a, tyre, (width * 0.25 if i % 2 else -width * 0.25))
    cylinder((cx + side * width * 0.51, cy, cz), radius * 0.58, 0.03, rim, axis="x", segments=20)
    cylinder((cx + side * width * 0.53, cy, cz), radius * 0.2, 0.05, rim, axis="x", segments=10)
    for i in range(6):
        a = 2 * math.pi * i / 6
        cylinder((cx + side * width * 0.535, cy + math.sin(a) * radius * 0.38, cz + math.cos(a) * radius * 0.38),
                 radius * 0.04, 0.04, rim, axis="x", segments=6)


def block_rot(center, size, offset, angle, mat, shift_x=0.0):
    """A box turned by `angle` about the x axis through `center`, its middle at `offset` from it."""
    sx, sy, sz = (s / 2 for s in size)
    ca, sa = math.cos(angle), math.sin(angle)
    verts = []
    for dx in (-1, 1):
        for dy in (-1, 1):
            for dz in (-1, 1):
                ly, lz = dy * sy, dz * sz
                # rotate local (y radial, z tangent) into the wheel plane
                y = ly * sa + lz * ca
                z = ly * ca - lz * sa
                verts.append((center[0] + shift_x + dx * sx, center[1] + offset[1] + y, center[2] + offset[2] + z))
    faces = [(0, 1, 3, 2), (4, 6, 7, 5), (0, 4, 5, 1), (2, 3, 7, 6), (0, 2, 6, 4), (1, 5, 7, 3)]
    _add((verts, faces), mat)


def finish_part():
    global _part
    if _part is None:
        return
    name, pivot, bm, mats = _part
    mesh = bpy.data.meshes.new(name)
    bmesh.ops.recalc_face_normals(bm, faces=bm.faces[:])
    for f in bm.faces:
        f.smooth = True
    bm.to_mesh(mesh)
    bm.free()
    mesh.use_auto_smooth = True  # smooth round surfaces, sharp edges stay sharp
    mesh.auto_smooth_angle = math.radians(35)
    for m in mats:
        mesh.materials.append(m)
    obj = bpy.data.objects.new(name, mesh)
    obj.location = to_blender(pivot)
    bpy.context.scene.collection.objects.link(obj)
    _parts.append(obj)
    _part = None


def export(name):
    """Writes assets/models/<name>.glb beside this kit's folder."""
    finish_part()
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", name + ".glb")
    bpy.ops.export_scene.gltf(filepath=os.path.abspath(out), export_format="GLB", export_apply=True,
                              export_yup=True, export_normals=True, export_texcoords=True,
                              export_materials="EXPORT", export_colors=False, export_cameras=False,
                              export_lights=False)
    tris = sum(sum(len(p.vertices) - 2 for p in o.data.polygons) for o in _parts)
    print(f"model {name}: {len(_parts)} parts, {tris} triangles")


def strut(a, b, thickness, mat):
    """A square-section bar from point a to point b, any direction (lattice members, ties)."""
    a, b = Vector(a), Vector(b)
    d = (b - a).normalized()
    up = Vector((0, 1, 0)) if abs(d.y) < 0.9 else Vector((1, 0, 0))
    u = d.cross(up).normalized() * (thickness / 2)
    v = d.cross(u).normalized() * (thickness / 2)
    verts = [tuple(end + su * u + sv * v) for end in (a, b) for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1))]
    faces = [(0, 1, 2, 3), (4, 5, 6, 7), (0, 1, 5, 4), (1, 2, 6, 5), (2, 3, 7, 6), (3, 0, 4, 7)]
    _add((verts, faces), mat)
