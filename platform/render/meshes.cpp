/*
 * Builds the primitive shapes as indexed triangle lists. A shape function computes corners and
 * outward normals in engine space and feeds them to a Builder, which mirrors vertices into GL
 * space as they arrive and picks the winding per triangle. Shape code can therefore list corners
 * in either direction, but its normals must point outwards. buildPrimitive chooses the shape and
 * its level of detail, then moves the finished mesh out.
 */
#include "platform/render/meshes.h"

#include <algorithm>
#include <cmath>

#include "platform/render/gl_math.h"

namespace cy::gl {

namespace {

// Collects triangles in engine space with outward normals; the winding is
// settled against the normal when the triangle is mirrored into GL space.
struct Builder {
    MeshData out;

    // Returns the new vertex's index for use in tri. Nothing is merged, so corners that need
    // different normals or texture coordinates are simply added again.
    std::uint32_t vertex(Vec3 p, Vec3 n, float u, float v) {
        Vec3 gp = toGL(p), gn = toGL(n.normalized());
        out.vertices.push_back({gp.x, gp.y, gp.z, gn.x, gn.y, gn.z, u, v});
        return static_cast<std::uint32_t>(out.vertices.size() - 1);
    }
    void tri(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        auto pos = [&](std::uint32_t i) {
            const Vertex& v = out.vertices[i];
            return Vec3{v.px, v.py, v.pz};
        };
        const Vertex& va = out.vertices[a];
        // The sum need not be normalised, as just the sign of its dot product with the face is
        // used.
        Vec3 n{va.nx + out.vertices[b].nx + out.vertices[c].nx, va.ny + out.vertices[b].ny + out.vertices[c].ny,
               va.nz + out.vertices[b].nz + out.vertices[c].nz};
        Vec3 face = cross(pos(b) - pos(a), pos(c) - pos(a));
        // A face pointing against its normals is clockwise from outside; swapping two corners
        // turns it round. A triangle without area gives 0 and stays as listed.
        if (dot(face, n) < 0) std::swap(b, c);
        out.indices.insert(out.indices.end(), {a, b, c});
    }
    void quad(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n) {  // a b c d around the face
        auto i0 = vertex(a, n, 0, 0), i1 = vertex(b, n, 1, 0), i2 = vertex(c, n, 1, 1), i3 = vertex(d, n, 0, 1);
        tri(i0, i1, i2);
        tri(i0, i2, i3);
    }
};

void box(Builder& b) {
    const float h = 0.5f;
    // Six faces with four vertices of their own give 24 vertices and 36 indices, which keeps the
    // edges hard. The other two axes follow cyclically: for axis 0, u runs along y and v along z.
    for (int axis = 0; axis < 3; ++axis)
        for (int sgn = -1; sgn <= 1; sgn += 2) {
            Vec3 n, u, v;
            n[axis] = static_cast<float>(sgn);
            u[(axis + 1) % 3] = 1;
            v[(axis + 2) % 3] = 1;
            Vec3 c = n * h;
            b.quad(c - u * h - v * h, c + u * h - v * h, c + u * h + v * h, c - u * h + v * h, n);
        }
}

void cylinder(Builder& b, int seg = 28) {
    const float r = 0.5f, h = 0.5f;
    // A segment adds four side vertices and three per cap, since the rim needs both a sideways and
    // an upright normal. The default 28 segments make 280 vertices and 336 indices.
    for (int i = 0; i < seg; ++i) {
        float a0 = 2 * kPi * i / seg, a1 = 2 * kPi * (i + 1) / seg;
        Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        float u0 = static_cast<float>(i) / seg, u1 = static_cast<float>(i + 1) / seg;
        auto p0 = b.vertex(n0 * r + Vec3{0, -h, 0}, n0, u0, 0), p1 = b.vertex(n1 * r + Vec3{0, -h, 0}, n1, u1, 0);
        auto p2 = b.vertex(n1 * r + Vec3{0, h, 0}, n1, u1, 1), p3 = b.vertex(n0 * r + Vec3{0, h, 0}, n0, u0, 1);
        b.tri(p0, p1, p2);
        b.tri(p0, p2, p3);
        for (int s = -1; s <= 1; s += 2) {
            Vec3 up{0, static_cast<float>(s), 0};
            auto c = b.vertex(up * h, up, 0.5f, 0.5f);
            auto e0 = b.vertex(n0 * r + up * h, up, 0.5f + n0.x * 0.5f, 0.5f + n0.z * 0.5f);
            auto e1 = b.vertex(n1 * r + up * h, up, 0.5f + n1.x * 0.5f, 0.5f + n1.z * 0.5f);
            b.tri(c, e0, e1);
        }
    }
}

// A sphere of diameter 1 whose two halves are pulled apart by `stretch`
// (a capsule); stretch 0 is a plain sphere.
void sphere(Builder& b, float stretch, float totalHeight, int seg = 24, int rings = 16) {
    const float r = 0.5f;
    std::vector<std::uint32_t> grid;
    // A capsule has its equator row twice, once per half, and the band between the two copies
    // forms the straight side. The split at rings / 2 needs an even ring count to fall on the
    // equator.
    int ringsPlus = rings + 1 + (stretch > 0 ? 1 : 0);
    for (int j = 0; j < ringsPlus; ++j) {
        // With 16 rings, rows 8 and 9 both map to 8, so they share an angle but are shifted apart.
        int jj = (stretch > 0 && j > rings / 2) ? j - 1 : j;
        float t = static_cast<float>(jj) / rings;  // 0 top .. 1 bottom
        float phi = t * kPi;
        float y = std::cos(phi) * r, rr = std::sin(phi) * r;
        float shift = stretch > 0 ? (j <= rings / 2 ? stretch * 0.5f : -stretch * 0.5f) : 0;
        // Runs one column past the last segment: the seam repeats its position so that u can reach
        // 1 there instead of jumping back to 0.
        for (int i = 0; i <= seg; ++i) {
            float a = 2 * kPi * i / seg;
            Vec3 n{std::cos(a) * std::sin(phi), std::cos(phi), std::sin(a) * std::sin(phi)};
            Vec3 p{std::cos(a) * rr, y + shift, std::sin(a) * rr};
            // Measures v by height rather than angle, so the texture spreads evenly over a
            // capsule. At aspect 2 the top is y = 1, giving v = 0, stored as 1.
            float v = 0.5f - p.y / totalHeight;
            grid.push_back(b.vertex(p, n, static_cast<float>(i) / seg, 1 - v));
        }
    }
    for (int j = 0; j + 1 < ringsPlus; ++j)
        for (int i = 0; i < seg; ++i) {
            auto a = grid[j * (seg + 1) + i], c = grid[(j + 1) * (seg + 1) + i];
            auto a1 = grid[j * (seg + 1) + i + 1], c1 = grid[(j + 1) * (seg + 1) + i + 1];
            // At the poles a whole row shares one point, so the triangle with two corners there is
            // dropped. A 24 by 16 sphere keeps 768 - 48 = 720 triangles.
            if (j != 0) b.tri(a, c, a1);
            if (j + 2 != ringsPlus) b.tri(a1, c, c1);
        }
}

// Full height at -z, sloping down to nothing at +z.
void wedge(Builder& b) {
    const float h = 0.5f;
    Vec3 bl{-h, -h, -h}, br{h, -h, -h}, fl{-h, -h, h}, fr{h, -h, h}, tl{-h, h, -h}, tr{h, h, -h};
    b.quad(bl, br, fr, fl, {0, -1, 0});            // bottom
    b.quad(bl, br, tr, tl, {0, 0, -1});            // back
    b.quad(tl, tr, fr, fl, Vec3{0, 1, 1}.normalized());  // slope
    for (int s = -1; s <= 1; s += 2) {
        Vec3 n{static_cast<float>(s), 0, 0};
        Vec3 a = s < 0 ? bl : br, c = s < 0 ? fl : fr, t = s < 0 ? tl : tr;
        // C++ does not fix the order in which these three arguments run, so buffer order may vary;
        // the indices still match their corners.
        b.tri(b.vertex(a, n, 0, 0), b.vertex(c, n, 1, 0), b.vertex(t, n, 0, 1));
    }
}

void plane(Builder& b) {
    const float h = 0.5f;
    // A single face looking up, at y = 0 rather than half a unit below.
    b.quad({-h, 0, -h}, {h, 0, -h}, {h, 0, h}, {-h, 0, h}, {0, 1, 0});
}

}  // namespace

MeshData buildPrimitive(Shape shape, float capsuleAspect, bool coarse) {
    Builder b;
    const int seg = coarse ? 12 : 24, rings = coarse ? 8 : 16;
    switch (shape) {
        case Shape::Cylinder: cylinder(b, coarse ? 14 : 28); break;
        case Shape::Sphere: sphere(b, 0, 1, seg, rings); break;
        case Shape::Capsule: {
            // Below 1 the round caps would not fit the height, so the aspect is raised to 1, which
            // is a plain sphere. Aspect 2 gives a stretch of 1.
            float aspect = std::max(1.0f, capsuleAspect);
            sphere(b, aspect - 1, aspect, seg, rings);
            break;
        }
        case Shape::Wedge: wedge(b); break;
        case Shape::Plane: plane(b); break;
        case Shape::Box:
        // An unknown shape value also draws as a box.
        default: box(b); break;
    }
    // A member of a local is not moved implicitly on return, so without std::move the buffers
    // would be copied.
    return std::move(b.out);
}

}  // namespace cy::gl
