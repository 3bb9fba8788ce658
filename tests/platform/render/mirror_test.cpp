// Side mirrors: a small view of what lies behind, drawn at a top corner,
// flipped as a mirror shows it, and only on the medium and high presets.
#include <gtest/gtest.h>

#include "platform/render/offscreen.h"
#include "platform/render/renderer.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

constexpr int kW = 320, kH = 180;

// The main camera looks ahead (+z) at nothing; the mirror looks back at a red
// box standing to the right (+x) behind it.
const char* kScene = R"({ "scene": "t",
  "materials": { "red": { "color": "#ff0000", "smoothness": 0 } },
  "environment": { "fog": false, "shadows": false },
  "objects": [
    { "name": "Camera", "position": [0, 1, 2], "components": [ { "type": "Camera" } ] },
    { "name": "Mirror", "position": [0, 1, 0], "rotation": [0, 180, 0],
      "components": [ { "type": "MirrorView", "offset": [0, 0], "size": [640, 360] } ] },
    { "name": "Box", "position": [1.5, 1, -6], "components": [ { "type": "MeshRenderer", "size": [1, 1, 1], "material": "red" } ] }
  ] })";

TEST(MirrorView, ShowsWhatIsBehindMirroredAtTheTopLeftOnTheBetterPresets) {
    std::string why;
    auto context = OffscreenContext::create(why);
    if (!context) GTEST_SKIP() << "no offscreen GL here: " << why;
    test::TestWorld world{kScene};
    ASSERT_TRUE(world.loaded());
    Renderer renderer(*world.engine);
    ColorTarget target(kW, kH);
    renderer.setTarget(target.framebuffer(), kW, kH);
    // The mirror's rectangle on this screen: the top-left quarter, below the banner's strip.
    const float top = 56 * kH / 720.0f, right = kW / 2.0f, bottom = top + kH / 2.0f;
    for (int quality : {0, 1, 2}) {
        world.engine->setQualityLevel(quality);
        renderer.render();
        auto px = readPixels(target.framebuffer(), kW, kH);
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint8_t* p = &px[(y * kW + x) * 4];
                if (p[0] > 120 && p[1] < 60 && p[2] < 60) sx += x, sy += y, ++n;
            }
        if (quality == 0) {
            EXPECT_EQ(n, 0) << "no mirror on the low preset";
            continue;
        }
        ASSERT_GT(n, 20) << "quality " << quality;
        EXPECT_GT(sx / n, right / 2) << "on the mirror's right, as the box stands right of the vehicle";
        EXPECT_LT(sx / n, right);
        EXPECT_GT(sy / n, top);
        EXPECT_LT(sy / n, bottom);
    }
    renderer.releaseGL();
}

}  // namespace
}  // namespace cy
