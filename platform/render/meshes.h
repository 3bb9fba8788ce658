// Primitive meshes (box, cylinder, sphere, capsule, wedge, plane) built on the
// CPU in engine space, unit extent around the origin, and handed out already
// mirrored into GL space with GL's counter-clockwise front faces.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/render/render_components.h"

namespace cy::gl {

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
};

struct MeshData {
    std::vector<Vertex> vertices;
    std::vector<std::uint32_t> indices;
};

// A model's vertex: the same layout with a colour (sRGB RGBA) and a tangent after
// it; the tangent's w says which way the bitangent points (+1 or -1).
struct ColorVertex {
    float px, py, pz;
    float nx, ny, nz;
    float u, v;
    float r, g, b, a;
    float tx = 1, ty = 0, tz = 0, tw = 1;
};

struct ColorMeshData {
    std::vector<ColorVertex> vertices;
    std::vector<std::uint32_t> indices;
};

// `capsuleAspect` is height / diameter for a capsule (its caps stay round).
// `coarse` gives a sphere, capsule or cylinder half the segments, for small ones.
MeshData buildPrimitive(Shape shape, float capsuleAspect = 2, bool coarse = false);

}  // namespace cy::gl
