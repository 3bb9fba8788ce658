// Pictures of small scenes on EGL surfaceless (llvmpipe), no display needed:
// they guard the faults a player would see (nothing drawn, a mirrored world,
// a moved object not moving, a hidden panel still shown).
#include <gtest/gtest.h>

#include <cmath>

#include <epoxy/gl.h>

#include "platform/render/offscreen.h"
#include "platform/render/renderer.h"
#include "platform/render/shaders.h"
#include "platform/ui/ui_draw.h"
#include "tests/support/offscreen_frame.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

constexpr int kW = 192, kH = 108;

// A grey ground, a pure red box straight ahead of a camera looking along +z,
// and a magenta UI panel in the top-left corner.
const char* kScene = R"({ "scene": "t",
  "materials": { "red": { "color": "#ff0000", "smoothness": 0 }, "ground": { "color": "#808080" } },
  "environment": { "fog": false },
  "objects": [
    { "name": "Camera", "position": [0, 1, -6], "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
    { "name": "Ground", "components": [ { "type": "MeshRenderer", "shape": 5, "size": [40, 1, 40], "material": "ground" } ] },
    { "name": "Box", "position": [0, 1, 0], "components": [ { "type": "MeshRenderer", "size": [1, 1, 1], "material": "red" } ] },
    { "name": "Panel", "components": [ { "type": "UiImage", "anchor": [0, 0], "pivot": [0, 0], "position": [0, 0],
        "size": [300, 200], "color": "#ff00ff", "cornerRadius": 0 } ] }
  ] })";

struct Picture {
    std::vector<std::uint8_t> rgba;
    bool red(int x, int y) const {
        const std::uint8_t* p = &rgba[(y * kW + x) * 4];
        return p[0] > 120 && p[1] < 60 && p[2] < 60;
    }
    bool magenta(int x, int y) const {
        const std::uint8_t* p = &rgba[(y * kW + x) * 4];
        return p[0] > 200 && p[1] < 60 && p[2] > 200;
    }
    template <class F> int count(F f) const {
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) n += (this->*f)(x, y);
        return n;
    }
    // Centroid of the red pixels (picture coordinates, y down).
    Vec2 redCentroid() const {
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (red(x, y)) sx += x, sy += y, ++n;
        return n ? Vec2{static_cast<float>(sx / n), static_cast<float>(sy / n)} : Vec2{-1, -1};
    }
    int distinctColours() const {
        std::vector<std::uint32_t> seen;
        for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 37) {
            std::uint32_t c = rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2];
            if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
        }
        return static_cast<int>(seen.size());
    }
};

class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!frame.open(why)) GTEST_SKIP() << "no offscreen GL here: " << why;
        ASSERT_TRUE(world.loaded());
        frame.attach(*world.engine, kW, kH, [this](const std::string& n) { return frame.renderer->texture(n); });
        renderer = frame.renderer.get();
        target = frame.target.get();
    }
    Picture shoot() { return {frame.draw()}; }

    test::TestWorld world{kScene};
    test::OffscreenFrame frame;
    Renderer* renderer = nullptr;
    ColorTarget* target = nullptr;
};

TEST_F(RenderTest, TheSceneRendersWithItsObjectInView) {
    for (int q : {0, 1, 2}) {
        (*world.engine).setQualityLevel(q);
        Picture p = shoot();
        EXPECT_GT(p.count(&Picture::red), 100) << "quality " << q;
        EXPECT_GT(p.distinctColours(), 8) << "quality " << q << ": a flat picture";
        Vec2 c = p.redCentroid();
        EXPECT_NEAR(c.x, kW / 2.0f, kW * 0.1f) << "the box is straight ahead";
        EXPECT_EQ(renderer->stats().shadows, q == 2);
    }
}

TEST_F(RenderTest, AnObjectMovedUpIsHigherInThePicture) {
    Vec2 before = shoot().redCentroid();
    world.find("Box")->node().setPosition({0, 2, 0});
    Vec2 after = shoot().redCentroid();
    EXPECT_LT(after.y, before.y - 5);
}

TEST_F(RenderTest, RightInTheWorldIsRightInThePicture) {
    // Left-handed, y up, forward +z: +x must land on the right, not mirrored.
    world.find("Box")->node().setPosition({2, 1, 0});
    EXPECT_GT(shoot().redCentroid().x, kW * 0.6f);
    // Further along +z (away from the camera) is smaller.
    world.find("Box")->node().setPosition({0, 1, 0});
    int near = shoot().count(&Picture::red);
    world.find("Box")->node().setPosition({0, 1, 6});
    EXPECT_LT(shoot().count(&Picture::red), near / 2);
}

TEST_F(RenderTest, OnlyObjectsOutOfViewAreSkipped) {
    shoot();
    EXPECT_EQ(renderer->stats().culled, 0) << "the ground's centre may leave the view, the ground may not";
    world.find("Box")->node().setPosition({0, 1, -20});  // behind the camera
    world.find("Ground")->node().setPosition({0, 0, -15});
    Picture p = shoot();
    EXPECT_EQ(renderer->stats().culled, 1);
    EXPECT_GT(p.distinctColours(), 3) << "the ground still shows";
}

TEST_F(RenderTest, ShadowsComeOnlyFromCastersThatCanShadeTheView) {
    (*world.engine).setQualityLevel(2);
    // Light on everything but the box and the panel.
    auto light = [](const Picture& p) {
        long sum = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x)
                if (!p.red(x, y) && !p.magenta(x, y))
                    for (int c = 0; c < 3; ++c) sum += p.rgba[(y * kW + x) * 4 + c];
        return sum;
    };
    long shaded = light(shoot());
    EXPECT_EQ(renderer->stats().shadowCasters, 2) << "the box and the small ground";
    world.find("Box")->getComponent<MeshRenderer>()->castShadows = false;
    EXPECT_GT(light(shoot()), shaded + shaded / 2000) << "the box's shadow was on the ground";
    world.find("Box")->getComponent<MeshRenderer>()->castShadows = true;
    // A wide flat ground shades nothing; a box far off shades nothing in view.
    world.find("Ground")->getComponent<MeshRenderer>()->size = {400, 1, 400};
    SceneObject& far = world.engine->createObject("Far");
    far.node().setPosition({300, 1, 0});
    far.addComponent<MeshRenderer>();
    shoot();
    EXPECT_EQ(renderer->stats().shadowCasters, 1);
    EXPECT_EQ(renderer->stats().shadowCulled, 1);
    // Inside the shadow box but with shadows that fall out of view: behind the
    // camera (the sun shines ahead) and far to the left. One just behind the
    // camera still shades the ground in front of it.
    const Vec3 places[] = {{0, 1, -25}, {-30, 1, 8}, {0, 3, -7}};
    for (int i = 0; i < 3; ++i) {
        SceneObject& o = world.engine->createObject("Out" + std::to_string(i));
        o.node().setPosition(places[i]);
        o.addComponent<MeshRenderer>();
    }
    shoot();
    EXPECT_EQ(renderer->stats().shadowCasters, 2) << "the box and the one just behind the camera";
    EXPECT_EQ(renderer->stats().shadowCulled, 3);
}

TEST_F(RenderTest, ARoundShapeDrawsItsFewerFacesOnceItsOutlineIsSmall) {
    // Under 24 px of radius in the view, or 24 texels in the shadow map (60 m over
    // 1024 on software GL), a sphere's outline is as round with its coarse mesh. The
    // radius is the sphere's own, not its bounds' (half as large again per axis).
    (*world.engine).setQualityLevel(2);
    world.find("Ground")->getComponent<MeshRenderer>()->castShadows = false;
    auto* ball = world.find("Box")->getComponent<MeshRenderer>();
    ball->shape = Shape::Sphere;
    auto shadowTriangles = [&](float size) {
        ball->size = {size, size, size};
        shoot();
        EXPECT_EQ(renderer->stats().shadowCasters, 1) << size;
        return renderer->stats().shadowTriangles;
    };
    // Radii of 15, 22 and 29 texels.
    const int coarse = shadowTriangles(1.8f);
    EXPECT_EQ(shadowTriangles(2.6f), coarse);
    EXPECT_GT(shadowTriangles(3.4f), 3 * coarse);

    // 4 m across: 24 px of radius at 7.8 m in this small picture.
    (*world.engine).setQualityLevel(0);
    ball->size = {4, 4, 4};
    world.find("Box")->node().setPosition({0, 1, 5 - 6});
    shoot();
    const int near = renderer->stats().triangles;
    world.find("Box")->node().setPosition({0, 1, 12 - 6});
    shoot();
    EXPECT_LT(renderer->stats().triangles * 3, near) << "15 px of radius at 12 m";
}

TEST_F(RenderTest, LinesDrawAmongInstancedMeshes) {
    // A thick red rope across the view, left of the box, drawn after the meshes.
    SceneObject& rope = world.engine->createObject("Rope");
    auto& line = rope.addComponent<LineStrip>();
    line.points = {{-2.5f, 0.2f, 0}, {-2.5f, 2.5f, 0}};
    line.startWidth = line.endWidth = 0.4f;
    line.material = world.find("Box")->getComponent<MeshRenderer>()->material;
    line.color = Color::white();
    Picture p = shoot();
    int leftRed = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 3; ++x) leftRed += p.red(x, y);
    EXPECT_GT(leftRed, 20);
}

// Batches of several meshes each (their instances start past the first) look the
// same drawn from their first instance on as with the arrays moved to each batch,
// in the shadow pass too; and again after switching back.
TEST_F(RenderTest, BatchesDrawTheSameFromTheirFirstInstanceOrWithMovedArrays) {
    Material* red = world.find("Box")->getComponent<MeshRenderer>()->material;
    const struct { Shape shape; float x, y; } extra[] = {{Shape::Sphere, -2.2f, 0.6f}, {Shape::Box, 2.2f, 0.5f},
                                                         {Shape::Sphere, 2.2f, 1.9f}, {Shape::Box, -2.2f, 1.8f}};
    for (const auto& e : extra) {
        SceneObject& o = world.engine->createObject("Extra");
        o.node().setPosition({e.x, e.y, 0});
        auto& mr = o.addComponent<MeshRenderer>();
        mr.shape = e.shape;
        mr.size = {0.8f, 0.8f, 0.8f};
        mr.material = red;
    }
    Picture fromFirst = shoot();
    renderer->setBaseInstance(false);
    Picture moved = shoot();
    renderer->setBaseInstance(true);
    Picture again = shoot();
    // Red on both sides of the middle box: the later batches are drawn where they stand.
    int left = 0, right = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW / 3; ++x) {
            left += fromFirst.red(x, y);
            right += fromFirst.red(kW - 1 - x, y);
        }
    EXPECT_GT(left, 20);
    EXPECT_GT(right, 20);
    EXPECT_TRUE(moved.rgba == fromFirst.rgba);
    EXPECT_TRUE(again.rgba == fromFirst.rgba);
}

// A dark ground under six blue point lights, seen from above.
const char* kLitScene = R"({ "scene": "t",
  "materials": { "ground": { "color": "#808080", "smoothness": 0 } },
  "environment": { "fog": false, "sunIntensity": 0, "ambientColor": "#101010", "groundColor": "#101010" },
  "objects": [
    { "name": "Camera", "position": [0, 12, 0], "rotation": [90, 0, 0], "components": [ { "type": "Camera", "fieldOfView": 60 } ] },
    { "name": "Ground", "components": [ { "type": "MeshRenderer", "shape": 5, "size": [40, 1, 40], "material": "ground" } ] },
    { "name": "L1", "position": [-4, 1, -2], "components": [ { "type": "Light", "lightType": 1, "color": "#0000ff", "range": 4, "intensity": 3 } ] },
    { "name": "L2", "position": [0, 1, -2], "components": [ { "type": "Light", "lightType": 1, "color": "#0000ff", "range": 4, "intensity": 3 } ] },
    { "name": "L3", "position": [4, 1, -2], "components": [ { "type": "Light", "lightType": 1, "color": "#0000ff", "range": 4, "intensity": 3 } ] },
    { "name": "L4", "position": [-4, 1, 2], "components": [ { "type": "Light", "lightType": 1, "color": "#0000ff", "range": 4, "intensity": 3 } ] },
    { "name": "L5", "position": [0, 1, 2], "components": [ { "type": "Light", "lightType": 1, "color": "#0000ff", "range": 4, "intensity": 3 } ] },
    { "name": "L6", "position": [4, 1, 2], "components": [ { "type": "Light", "lightType": 1, "color": "#0000ff", "range": 4, "intensity": 3 } ] }
  ] })";

// Point lights are drawn at every preset; the low one keeps the four nearest.
TEST(RenderLights, TheLowPresetLightsWithTheNearestFour) {
    std::string why;
    auto context = OffscreenContext::create(why);
    if (!context) GTEST_SKIP() << "no offscreen GL here: " << why;
    test::TestWorld world{kLitScene};
    ASSERT_TRUE(world.loaded());
    Renderer renderer(*world.engine);
    ColorTarget target(kW, kH);
    renderer.setTarget(target.framebuffer(), kW, kH);
    for (int q : {0, 1, 2}) {
        world.engine->setQualityLevel(q);
        renderer.render();
        Picture p{readPixels(target.framebuffer(), kW, kH)};
        int lit = 0;
        for (std::size_t i = 0; i + 3 < p.rgba.size(); i += 4) lit += p.rgba[i + 2] > p.rgba[i] + 40;
        EXPECT_EQ(renderer.stats().lights, q == 0 ? 4 : 6) << "quality " << q;
        EXPECT_GT(lit, kW * kH / 20) << "quality " << q << ": the lights reach the ground";
    }
}

// Draws link each lit variant on first use: every one must build on this driver,
// linked whole and, where the GL has them, as a fragment stage of its own.
TEST_F(RenderTest, EveryLitVariantLinks) {
    for (unsigned features = 0; features < gl::kLitVariants; ++features) {
        unsigned program = 0;
        EXPECT_NO_THROW(program = gl::link(gl::kLitVS, gl::kLitFS, "lit", gl::litDefines(features))) << features;
        glDeleteProgram(program);
        if (!gl::canSeparateStages()) continue;
        EXPECT_NO_THROW(program = gl::linkStage(GL_FRAGMENT_SHADER, gl::kLitFS, "lit", gl::litDefines(features))) << features;
        glDeleteProgram(program);
    }
    if (gl::canSeparateStages()) {
        EXPECT_NO_THROW(glDeleteProgram(gl::linkStage(GL_VERTEX_SHADER, gl::kLitVS, "lit")));
    }
}

// A blue lamp, a rope and the ground's checker, scaled and moved (the vertex stage
// places the texture): every kind of lit draw the scene can have.
void dressUp(test::TestWorld& world) {
    SceneObject& lamp = world.engine->createObject("Lamp");
    lamp.node().setPosition({-1.5f, 0.5f, -1});
    auto& light = lamp.addComponent<Light>();
    light.lightType = LightType::Point;
    light.color = Color::bytes(0, 80, 255);
    light.range = 4;
    light.intensity = 3;
    SceneObject& rope = world.engine->createObject("Rope");
    auto& line = rope.addComponent<LineStrip>();
    line.points = {{-2.5f, 0.2f, 0}, {-1.5f, 2.5f, 0}};
    line.startWidth = line.endWidth = 0.3f;
    line.material = world.find("Box")->getComponent<MeshRenderer>()->material;
    Material* ground = world.find("Ground")->getComponent<MeshRenderer>()->material;
    ground->texture = "checker";
    ground->textureScale = {7, 5};
    ground->textureOffset = {0.3f, 0.1f};
}

// One shared vertex stage draws what each lit variant linked whole draws: shadows,
// point lights and a rope, and the same again after switching back.
TEST_F(RenderTest, LitVariantsDrawTheSameWithASharedVertexStage) {
    dressUp(world);
    for (int preset : {0, 2}) {
        world.engine->setQualityLevel(preset);
        Picture shared = shoot();
        EXPECT_EQ(renderer->stats().shadows, preset == 2);
        renderer->setSeparateStages(false);
        Picture whole = shoot();
        renderer->setSeparateStages(true);
        Picture again = shoot();
        EXPECT_TRUE(whole.rgba == shared.rgba) << "preset " << preset;
        EXPECT_TRUE(again.rgba == shared.rgba) << "preset " << preset;
    }
}

// Building a frame's kinds of draw on a second thread leaves the frame as it was.
TEST_F(RenderTest, AFrameDrawsTheSameWhileItsShadersAreBuiltAhead) {
    dressUp(world);
    world.engine->setQualityLevel(2);
    Picture plain = shoot();
    ASSERT_TRUE(renderer->stats().shadows);
    renderer->setWarmUp(true);
    Picture warmed = shoot();
    Picture after = shoot();
    EXPECT_TRUE(warmed.rgba == plain.rgba);
    EXPECT_TRUE(after.rgba == plain.rgba);
}

TEST(Quality, SoftwareGLDrawsFewerPixels) {
    for (int level : {0, 1, 2}) {
        QualitySettings hw = QualitySettings::forLevel(level), sw = QualitySettings::forLevel(level, true);
        EXPECT_FLOAT_EQ(sw.resolutionScale, level == 0 ? 0.625f : 0.75f) << level;
        EXPECT_EQ(sw.msaaSamples, 0) << level;
        EXPECT_EQ(sw.shadowMapSize, hw.shadowMapSize ? 1024 : 0) << level;
    }
}

TEST_F(RenderTest, TurnedObjectsShowTheirFrontFaces) {
    // A face culled by a wrong winding leaves a hole; every turn must still draw the box.
    int straight = shoot().count(&Picture::red);
    for (Vec3 e : {Vec3{0, 45, 0}, Vec3{30, 0, 0}, Vec3{0, 0, 60}, Vec3{20, 200, 10}}) {
        world.find("Box")->node().setEulerAngles(e);
        EXPECT_GT(shoot().count(&Picture::red), straight * 0.7f) << e.x << " " << e.y << " " << e.z;
    }
}

TEST_F(RenderTest, APanelWhoseObjectIsDeactivatedIsGone) {
    EXPECT_GT(shoot().count(&Picture::magenta), 500);
    world.find("Panel")->setActive(false);
    EXPECT_EQ(shoot().count(&Picture::magenta), 0);
}

TEST_F(RenderTest, TheLoadingOverlayCoversEverything) {
    ASSERT_TRUE((*world.engine).loadSceneBehindLoadingScreen("t"));
    ASSERT_TRUE((*world.engine).loadingScreenShown());
    Picture p = shoot();
    EXPECT_EQ(p.count(&Picture::red), 0);
    EXPECT_EQ(p.count(&Picture::magenta), 0);
}

TEST_F(RenderTest, TheRenderingCameraIsTheEnabledOneOfHighestDepth) {
    // A second camera, deeper, looking away from the box.
    SceneObject& o = (*world.engine).createObject("Back");
    o.node().setPosition({0, 1, -6});
    o.node().setEulerAngles({0, 180, 0});
    auto& cam = o.addComponent<Camera>();
    cam.depth = 5;
    EXPECT_EQ(shoot().count(&Picture::red), 0);
    cam.setEnabled(false);
    EXPECT_GT(shoot().count(&Picture::red), 100);
}

TEST_F(RenderTest, ThePngIsWritten) {
    shoot();
    auto file = std::filesystem::temp_directory_path() / "cy-render-test.png";
    ASSERT_TRUE(writePng(file, kW, kH, readPixels(target->framebuffer(), kW, kH)));
    EXPECT_GT(std::filesystem::file_size(file), 100u);
    std::filesystem::remove(file);
    EXPECT_FALSE(writePng("/nonexistent-dir/x.png", kW, kH, readPixels(target->framebuffer(), kW, kH)));
}

}  // namespace
}  // namespace cy
