// Key axes ease from the moment a key changed, even inside a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <utility>

#include "platform/core/input.h"

namespace cy {
namespace {

constexpr int W = key::letter('w'), S = key::letter('s');
constexpr float kFrame = 0.1f, kStart = 2.0f;  // a frame from 2.0 s to 2.1 s on the game clock

void frame(InputState& in) { in.beginFrame(kFrame, kStart, kStart + kFrame); }

TEST(InputTiming, AKeyAxisEasesFromTheMomentTheKeyChanged) {
    struct Case {
        const char* what;
        float downAt, upAt;  // NAN: no stamp; upAt NAN with downAt set: stays held
        float end;           // "Vertical" at the frame's end
        float share, there;  // and at this share of the frame
    } cases[] = {
        {"no stamp: from the frame's start", NAN, NAN, 0.3f, 0.5f, 0.15f},
        {"stamped half-way", kStart + 0.05f, NAN, 0.15f, 0.75f, 0.075f},
        {"before the frame: from its start", kStart - 1, NAN, 0.3f, 0.5f, 0.15f},
        {"after the frame: at its end", kStart + 1, NAN, 0, 0.5f, 0},
        {"tapped inside the frame", kStart + 0.025f, kStart + 0.05f, 0, 0.5f, 0.075f},
    };
    for (const Case& c : cases) {
        InputState in;
        in.keyDown(W, c.downAt);
        if (!std::isnan(c.upAt)) in.keyUp(W, c.upAt);
        EXPECT_EQ(in.held(W), std::isnan(c.upAt)) << c.what;  // held at once, whatever the stamp
        frame(in);
        EXPECT_NEAR(in.axis("Vertical"), c.end, 1e-5f) << c.what;
        EXPECT_NEAR(in.axisAt("Vertical", c.share), c.there, 1e-5f) << c.what;
        EXPECT_NEAR(in.axisAt("Vertical", 0), 0, 1e-6f) << c.what;
    }
}

TEST(InputTiming, TheFramePathTurnsWhereTheKeyChangedAndWhereTheAxisArrives) {
    InputState in;
    in.keyDown(W);
    for (int i = 0; i < 3; ++i) frame(in);  // 0.9, a thirtieth of a second from full
    ASSERT_NEAR(in.axis("Vertical"), 0.9f, 1e-5f);
    frame(in);
    EXPECT_NEAR(in.axis("Vertical"), 1, 1e-6f);
    EXPECT_NEAR(in.axisAt("Vertical", 1 / 6.0f), 0.95f, 1e-4f);  // still rising
    EXPECT_NEAR(in.axisAt("Vertical", 0.5f), 1, 1e-5f);          // arrived at a third

    // W up and S down a quarter in: the axis falls back, then snaps through 0 at S.
    in.keyUp(W, kStart + 0.025f);
    in.keyDown(S, kStart + 0.05f);
    frame(in);
    auto path = in.axisPath("Vertical");
    ASSERT_GE(path.size(), 3u);
    EXPECT_EQ(path.front().share, 0);
    EXPECT_EQ(path.back().share, 1);
    EXPECT_NEAR(in.axisAt("Vertical", 0.25f), 1, 1e-5f);
    EXPECT_NEAR(in.axisAt("Vertical", 0.5f), 0.925f, 1e-4f);
    EXPECT_NEAR(in.axis("Vertical"), -0.15f, 1e-5f);
    EXPECT_TRUE(in.axisPath("Mouse X").empty());
}

// Reads a path the way a drive step does: straight lines between its points.
float alongPath(std::span<const InputState::AxisPoint> path, float share) {
    for (std::size_t i = 1; i < path.size(); ++i)
        if (path[i].share >= share) {
            float span = path[i].share - path[i - 1].share;
            float t = span > 0 ? (share - path[i - 1].share) / span : 1;
            return path[i - 1].value + (path[i].value - path[i - 1].value) * t;
        }
    return path.empty() ? NAN : path.back().value;
}

// A touch pedal sets the stick: with a moment it steps there, and the frame's path keeps the
// step where it happened; without one (a polled pad) the frame reads it whole, as before.
TEST(InputTiming, AStampedStickStepsAtItsMoment) {
    struct Case {
        const char* what;
        float at;
        bool byStamp;        // the moment comes from a Stamp, as a finger's does through a button
        float early, late;   // "Horizontal" at a quarter and at three quarters of the frame
    } cases[] = {
        {"no moment: the whole frame", NAN, false, 1, 1},
        {"half-way", kStart + 0.05f, false, 0, 1},
        {"half-way, from a Stamp", kStart + 0.05f, true, 0, 1},
        {"before the frame: from its start", kStart - 1, false, 1, 1},
        {"after the frame: at its end", kStart + 1, false, 0, 0},
    };
    for (const Case& c : cases) {
        InputState in;
        if (c.byStamp) {
            InputState::Stamp stamp(in, c.at);
            in.setAnalog("Horizontal", 1);
        } else {
            in.setAnalog("Horizontal", 1, c.at);
        }
        frame(in);
        EXPECT_EQ(in.axis("Horizontal"), 1) << c.what;
        auto path = in.axisPath("Horizontal");
        for (auto [share, want] : {std::pair{0.25f, c.early}, std::pair{0.75f, c.late}}) {
            EXPECT_NEAR(in.axisAt("Horizontal", share), want, 1e-5f) << c.what << " at " << share;
            EXPECT_NEAR(alongPath(path, share), want, 1e-3f) << c.what << " along the path at " << share;
        }
        // Let go a quarter in the next frame: steps back there, not at the frame's start.
        in.setAnalog("Horizontal", 0, kStart + 0.025f);
        frame(in);
        EXPECT_NEAR(in.axisAt("Horizontal", 0.2f), 1, 1e-5f) << c.what;
        EXPECT_NEAR(alongPath(in.axisPath("Horizontal"), 0.3f), 0, 1e-3f) << c.what;
    }
}

// A moment given with the change wins over a Stamp's; a key changed inside one eases from its.
TEST(InputTiming, AStampLendsItsMomentToKeysFedWithout) {
    InputState in;
    {
        InputState::Stamp stamp(in, kStart + 0.05f);
        in.keyDown(W);
        in.keyDown(key::letter('d'), kStart);
    }
    frame(in);
    EXPECT_NEAR(in.axisAt("Vertical", 0.75f), 0.075f, 1e-5f);
    EXPECT_NEAR(in.axisAt("Horizontal", 0.5f), 0.15f, 1e-5f);
}

}  // namespace
}  // namespace cy
