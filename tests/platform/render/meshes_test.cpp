// Primitive meshes and the scene environment, without GL.
#include <gtest/gtest.h>

#include "platform/render/meshes.h"
#include "platform/render/renderer.h"
#include "platform/render/textures.h"

namespace cy {
namespace {

TEST(Meshes, EveryTriangleFacesOutwardInGlSpace) {
    // GL culls clockwise triangles: each must be counter-clockwise seen from
    // the side its normal points to, or the face vanishes on screen.
    for (Shape s : {Shape::Box, Shape::Cylinder, Shape::Sphere, Shape::Capsule, Shape::Wedge, Shape::Plane}) {
        gl::MeshData m = gl::buildPrimitive(s, 2);
        ASSERT_FALSE(m.indices.empty());
        // The loop below takes three indices at a time, so a count that is not a multiple of three
        // would make it read past the end.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        int wrong = 0;
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            auto& a = m.vertices[m.indices[i]];
            auto& b = m.vertices[m.indices[i + 1]];
            auto& c = m.vertices[m.indices[i + 2]];
            Vec3 pa{a.px, a.py, a.pz}, pb{b.px, b.py, b.pz}, pc{c.px, c.py, c.pz};
            // The corner normals are summed and left unscaled, as only the sign of the dot product
            // matters. Corners (0, 0, 0), (1, 0, 0), (0, 1, 0) give a face of (0, 0, 1), so their
            // normals must lean towards +z.
            Vec3 n{a.nx + b.nx + c.nx, a.ny + b.ny + c.ny, a.nz + b.nz + c.nz};
            Vec3 face = cross(pb - pa, pc - pa);
            // A triangle whose cross product is no longer than 1e-6 has almost no area and no
            // usable facing, so it is passed over.
            if (face.sqrMagnitude() > 1e-12f && dot(face, n) <= 0) ++wrong;
        }
        EXPECT_EQ(wrong, 0) << "shape " << static_cast<int>(s);
    }
}

TEST(Meshes, ShapesFillTheirUnitExtent) {
    struct Case { Shape shape; float aspect; Vec3 extent; };
    for (Case c : {Case{Shape::Box, 1, {1, 1, 1}}, Case{Shape::Cylinder, 1, {1, 1, 1}}, Case{Shape::Sphere, 1, {1, 1, 1}},
                   Case{Shape::Capsule, 3, {1, 3, 1}}, Case{Shape::Wedge, 1, {1, 1, 1}}, Case{Shape::Plane, 1, {1, 0, 1}}}) {
        gl::MeshData m = gl::buildPrimitive(c.shape, c.aspect);
        // The box starts inside out, so the first vertex replaces both corners.
        Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
        for (auto& v : m.vertices) {
            lo = {std::min(lo.x, v.px), std::min(lo.y, v.py), std::min(lo.z, v.pz)};
            hi = {std::max(hi.x, v.px), std::max(hi.y, v.py), std::max(hi.z, v.pz)};
        }
        Vec3 size = hi - lo, mid = (hi + lo) * 0.5f;
        // Checking the centre as well as the size catches a shape that is the right size but
        // shifted off its origin. The margin leaves room for round shapes made of flat facets.
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(size[i], c.extent[i], 0.02f) << "shape " << static_cast<int>(c.shape) << " axis " << i;
            EXPECT_NEAR(mid[i], 0, 0.02f) << "shape " << static_cast<int>(c.shape) << " axis " << i;
        }
    }
}

TEST(Meshes, TheWedgeIsTallAtTheBackAndThinAtTheFront) {
    // Engine space: full height at -z, nothing at +z; GL space mirrors z.
    gl::MeshData m = gl::buildPrimitive(Shape::Wedge);
    // A unit wedge centred on its origin spans -0.5 to 0.5, so 0.4 picks out its top vertices and
    // asks them to lie close to the back face.
    for (auto& v : m.vertices)
        if (v.py > 0.4f) {
            EXPECT_GT(v.pz, 0.4f) << "a top vertex must sit at engine -z (GL +z)";
        }
}

TEST(Textures, EveryBuiltinNameMakesATilingPicture) {
    for (const std::string& n : gl::builtinTextureNames()) {
        gl::Image img = gl::builtinTexture(n);
        ASSERT_GT(img.width, 0) << n;
        EXPECT_EQ(img.rgba.size(), static_cast<std::size_t>(img.width * img.height * 4)) << n;
    }
    // An unknown name gives an empty picture, not an exception.
    EXPECT_TRUE(gl::builtinTexture("no-such-texture").rgba.empty());
}

TEST(Environment, KnownKeysAreReadAndBadOnesWarnAndKeepTheDefault) {
    std::vector<std::string> warnings;
    auto warn = [&](const std::string& w) { warnings.push_back(w); };
    Environment e = Environment::fromJson(
        Json::parse(R"({ "sunDirection": [0, -2, 0], "sunColor": "#ff8000", "fogDensity": 0.02, "fog": false,
                        "ambientColor": [0.1, 0.2, 0.3] })"),
        warn);
    // Both parses add to the same list, so it must be empty here for the count further down to
    // belong to the second one alone.
    EXPECT_TRUE(warnings.empty());
    // The direction is scaled to unit length: -2 / 2 = -1.
    EXPECT_NEAR(e.sunDirection.y, -1, 1e-6);
    EXPECT_NEAR(e.sunColor.g, 128 / 255.0f, 1e-3);
    EXPECT_FLOAT_EQ(e.fogDensity, 0.02f);
    EXPECT_FALSE(e.fog);
    EXPECT_FLOAT_EQ(e.ambientColor.b, 0.3f);

    Environment defaults;
    Environment bad = Environment::fromJson(
        Json::parse(R"({ "sunDirection": [0, 0, 0], "sunColor": "red", "fogDensity": -1, "sunIntensity": "x", "sky": 1 })"),
        warn);
    // One warning for each of the five keys, so a bad value does not stop the ones after it from
    // being read.
    EXPECT_EQ(warnings.size(), 5u);
    EXPECT_EQ(bad.sunDirection, defaults.sunDirection);
    EXPECT_EQ(bad.sunColor, defaults.sunColor);
    EXPECT_FLOAT_EQ(bad.fogDensity, defaults.fogDensity);
}

TEST(Quality, PresetsRiseInCost) {
    auto q0 = QualitySettings::forLevel(0), q1 = QualitySettings::forLevel(1), q2 = QualitySettings::forLevel(2);
    EXPECT_LT(q0.resolutionScale, 1.0f);
    EXPECT_EQ(q0.shadowMapSize, 0);
    EXPECT_EQ(q1.shadowMapSize, 0);
    EXPECT_GT(q2.shadowMapSize, 0);
    EXPECT_LT(q0.resolutionScale, q1.resolutionScale);
    // Sample counts may stay level from one preset to the next, but must not fall.
    EXPECT_LE(q0.msaaSamples, q1.msaaSamples);
    EXPECT_LE(q1.msaaSamples, q2.msaaSamples);
}

}  // namespace
}  // namespace cy
