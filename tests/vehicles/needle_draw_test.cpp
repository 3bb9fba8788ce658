// Turned images are drawn turned: the speedometer's needle, read back from the
// picture, points where the speed says.
#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/offscreen_frame.h"
#include "tests/support/test_world.h"
#include "vehicles/speed_needle.h"

namespace cy {
namespace {

constexpr int kW = 320, kH = 180;

// A long magenta needle turning about its foot.
const char* kScene = R"({ "scene": "t", "environment": { "fog": false }, "objects": [
  { "name": "Needle", "components": [
      { "type": "UiImage", "anchor": [0.5, 0.5], "pivot": [0.5, 1], "size": [24, 300], "color": "#ff00ff", "cornerRadius": 0 },
      { "type": "UISpeedTractor" } ] }
] })";

class NeedleDrawTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        if (!frame.open(why)) GTEST_SKIP() << "no offscreen GL here: " << why;
        ASSERT_TRUE(world.loaded());
        world.frames(1);  // the needle registers itself
        frame.attach(*world.engine, kW, kH);
    }
    // Where the drawn needle points from its foot, degrees anticlockwise from straight up.
    float drawnAngle() {
        auto px = frame.draw();
        double sx = 0, sy = 0;
        int n = 0;
        for (int y = 0; y < kH; ++y)
            for (int x = 0; x < kW; ++x) {
                const std::uint8_t* p = &px[(y * kW + x) * 4];
                if (p[0] > 200 && p[1] < 60 && p[2] > 200) sx += x + 0.5, sy += y + 0.5, ++n;
            }
        EXPECT_GT(n, 50) << "the needle is drawn";
        auto* needle = world.find("Needle")->getComponent<UiImage>();
        ScreenRect r = needle->screenRect({kW, kH});
        double dx = sx / n - (r.x + r.w * 0.5), dy = sy / n - (r.y + r.h);
        return static_cast<float>(std::atan2(-dx, -dy) * kRad2Deg);
    }

    test::TestWorld world{kScene};
    test::OffscreenFrame frame;
};

TEST_F(NeedleDrawTest, TheDrawnNeedleFollowsTheSpeed) {
    // Speeds on a 0..100 dial, and past its end (the needle stops there).
    for (float speed : {0.0f, 25.0f, 41.4f, 70.0f, 100.0f, 160.0f}) {
        SpeedNeedle::showSpeed(*world.engine, speed, 0, 100);
        float want = SpeedNeedle::angleFor(speed, 0, 100);
        EXPECT_NEAR(drawnAngle(), want, 4) << "speed " << speed;
    }
}

}  // namespace
}  // namespace cy
