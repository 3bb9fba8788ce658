// Model surfaces that sample their file's images: the picture lands the right way
// round, a normal map tilts the light as its pixels say, and a node's stand-in for
// far off takes its place once it is small on the screen.
#include <gtest/gtest.h>

#include "platform/render/offscreen.h"
#include "platform/render/renderer.h"
#include "tests/platform/render/glb_fixture.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

constexpr int kW = 256, kH = 144;

// One quad straight ahead of the camera, 6 m off; the sun comes from above, behind
// the camera and from its left.
const char* kScene = R"({ "scene": "t",
  "environment": { "fog": false, "shadows": false, "sunDirection": [0.35, -0.8, 0.45], "exposure": 0.4 },
  "objects": [
    { "name": "Camera", "position": [0, 1, -6], "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
    { "name": "Quad", "components": [ { "type": "MeshRenderer", "model": "fixture", "node": "Flat" } ] }
  ] })";

// A normal map tilted 45 degrees towards a side of the image (+x right, +y up).
std::string tilted(int dx, int dy) {
    auto c = [](float v) { return static_cast<std::uint8_t>(std::lround((v * 0.7071f + 1) * 0.5f * 255)); };
    test::Rgba px{c(static_cast<float>(dx)), c(static_cast<float>(dy)), c(1), 255};
    return test::pngOf(8, [&](int, int) { return px; });
}

class ModelMapsTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        context = OffscreenContext::create(why);
        if (!context) GTEST_SKIP() << "no offscreen GL here: " << why;
        // Left half red, right half blue, the top quarter green.
        std::string picture = test::pngOf(16, [](int x, int y) {
            if (y < 4) return test::Rgba{0, 255, 0, 255};
            return x < 8 ? test::Rgba{255, 0, 0, 255} : test::Rgba{0, 0, 255, 255};
        });
        // The right half glows white, or is metal (blue); rough all over (green), as the flat quad.
        auto rightHalf = [](test::Rgba left, test::Rgba right) {
            return test::pngOf(16, [=](int x, int) { return x < 8 ? left : right; });
        };
        auto plain = [](test::Rgba c) { return test::pngOf(4, [=](int, int) { return c; }); };
        std::vector<test::Quad> quads = {{"Flat"}, {"Picture", picture}};
        quads.push_back({"Sign", plain({255, 0, 0, 255})});
        quads.push_back({"Sign_far", plain({0, 0, 255, 255})});
        quads.push_back({.name = "Glow", .emissive = rightHalf({0, 0, 0, 255}, {255, 255, 255, 255})});
        quads.push_back({.name = "Metal", .metalRough = rightHalf({0, 255, 0, 255}, {0, 255, 255, 255})});
        for (bool tangents : {false, true})
            for (auto [name, dx, dy] : {std::tuple{"Right", 1, 0}, {"Left", -1, 0}, {"Up", 0, 1}, {"Down", 0, -1}})
                quads.push_back({std::string(name) + (tangents ? "T" : ""), "", tilted(dx, dy), tangents});
        test::GlbWriter::save(world.dir / "models" / "fixture.glb", test::GlbWriter().write(quads));
        ASSERT_TRUE(world.load("t", kScene));
        renderer = std::make_unique<Renderer>(*world.engine);
        target = std::make_unique<ColorTarget>(kW, kH);
        renderer->setTarget(target->framebuffer(), kW, kH);
        world.engine->setQualityLevel(2);
    }
    // The picture with the quad showing `node`.
    std::vector<std::uint8_t> shoot(const std::string& node) {
        world.find("Quad")->getComponent<MeshRenderer>()->node = node;
        renderer->render();
        return readPixels(target->framebuffer(), kW, kH);
    }
    // Mean colour of a small square around a point given in quad metres from its
    // centre (x right, y up); the quad is 2 m wide, about 40 px here.
    static std::array<float, 3> at(const std::vector<std::uint8_t>& px, float x, float y) {
        const float perMetre = kH / 2.0f / (6 * std::tan(30 * kDeg2Rad));
        int cx = static_cast<int>(kW / 2 + x * perMetre), cy = static_cast<int>(kH / 2 - y * perMetre);
        std::array<float, 3> sum{};
        for (int j = -2; j <= 2; ++j)
            for (int i = -2; i <= 2; ++i)
                for (int c = 0; c < 3; ++c) sum[c] += px[((cy + j) * kW + cx + i) * 4 + c] / 25.0f;
        return sum;
    }
    static float brightness(const std::vector<std::uint8_t>& px) {
        auto c = at(px, 0, 0);
        return c[0] + c[1] + c[2];
    }

    test::TestWorld world;
    std::unique_ptr<OffscreenContext> context;
    std::unique_ptr<Renderer> renderer;
    std::unique_ptr<ColorTarget> target;
};

TEST_F(ModelMapsTest, ATexturedQuadShowsItsPictureTheRightWayRound) {
    auto px = shoot("Picture");
    auto left = at(px, -0.5f, -0.3f), right = at(px, 0.5f, -0.3f), top = at(px, 0, 0.85f);
    EXPECT_GT(left[0], 2 * (left[1] + left[2]) + 30) << "red on the left";
    EXPECT_GT(right[2], 2 * (right[0] + right[1]) + 30) << "blue on the right";
    EXPECT_GT(top[1], 2 * (top[0] + top[2]) + 30) << "green along the top";
    auto flat = at(shoot("Flat"), -0.5f, -0.3f);
    EXPECT_NEAR(flat[0], flat[2], 15) << "a quad with no picture is plain white in a warm sun";
}

TEST_F(ModelMapsTest, TheStandInForFarOffIsDrawnOnceTheNodeIsSmallOnTheScreen) {
    // The quad's bounds have a radius of 1.41 m: 29 px at 6 m here, 20 px at 9 m.
    struct Case { float distance; bool far; };
    for (Case c : {Case{4, false}, Case{6, false}, Case{9, true}, Case{30, true}}) {
        world.find("Quad")->node().setLocalPosition({0, 0, c.distance - 6});
        auto px = shoot("Sign");
        const std::uint8_t* mid = &px[(kH / 2 * kW + kW / 2) * 4];
        bool blue = mid[2] > 2 * mid[0] + 30, red = mid[0] > 2 * mid[2] + 30;
        EXPECT_TRUE(c.far ? blue : red) << c.distance << " m: " << int(mid[0]) << " " << int(mid[1]) << " " << int(mid[2]);
    }
}

TEST_F(ModelMapsTest, ANormalMapTiltsTheLight) {
    // The sun lights the quad from its left and from above: tilted towards it is
    // brighter than flat, tilted away darker. Loader-made tangents and the file's agree.
    float flat = brightness(shoot("Flat"));
    for (const char* suffix : {"", "T"}) {
        std::string s = suffix;
        float left = brightness(shoot("Left" + s)), right = brightness(shoot("Right" + s));
        float up = brightness(shoot("Up" + s)), down = brightness(shoot("Down" + s));
        EXPECT_GT(left, flat + 20) << s << ": " << left << " " << flat << " " << right << " " << up << " " << down;
        EXPECT_LT(right, flat - 20) << s;
        EXPECT_GT(up, flat + 20) << s;
        EXPECT_LT(down, flat - 20) << s;
    }
}

TEST_F(ModelMapsTest, EmissionAndMetalMapsApplyWhereTheirPixelsSay) {
    // Emission adds light on the white half only; metal there takes most of the diffuse light.
    auto sum = [](std::array<float, 3> c) { return c[0] + c[1] + c[2]; };
    auto flat = shoot("Flat");
    float plainLeft = sum(at(flat, -0.5f, 0)), plainRight = sum(at(flat, 0.5f, 0));
    auto glow = shoot("Glow");
    EXPECT_NEAR(sum(at(glow, -0.5f, 0)), plainLeft, 6);
    EXPECT_GT(sum(at(glow, 0.5f, 0)), plainRight + 60);
    auto metal = shoot("Metal");
    EXPECT_NEAR(sum(at(metal, -0.5f, 0)), plainLeft, 6);
    EXPECT_LT(sum(at(metal, 0.5f, 0)), plainRight - 60);
}

TEST_F(ModelMapsTest, MappedVariantsDrawTheSameWithASharedVertexStage) {
    // Each map kind is its own variant; the shared vertex stage feeds them all.
    for (const char* node : {"Flat", "Picture", "Glow", "Metal", "Left", "RightT"}) {
        auto shared = shoot(node);
        renderer->setSeparateStages(false);
        auto whole = shoot(node);
        renderer->setSeparateStages(true);
        EXPECT_TRUE(shared == whole) << node;
    }
}

TEST_F(ModelMapsTest, EachImageIsUploadedOncePerRenderer) {
    // A second quad of the same model and picture shares its texture and its draw call.
    SceneObject& second = world.engine->createObject("Second");
    second.node().setPosition({-2.5f, 0, 0});
    second.addComponent<MeshRenderer>().model = "fixture";
    second.getComponent<MeshRenderer>()->node = "Picture";
    shoot("Picture");
    EXPECT_EQ(renderer->modelTextureCount(), 1u);
    EXPECT_LE(renderer->stats().drawCalls, 2) << "both quads in one instanced call, and the sky";
    shoot("Picture");
    EXPECT_EQ(renderer->modelTextureCount(), 1u) << "kept from the frame before";
}

}  // namespace
}  // namespace cy
