// Key axes ease from the moment a key changed, even inside a frame.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <span>
#include <utility>
#include <vector>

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


// The share of a frame a key, or a hold button's flag, was down: from the moments of its
// changes, and all of a frame while held without one. The frame after reads it whole.
TEST(InputTiming, HeldShareCountsFromTheMomentsOfTheChanges) {
    struct Change {
        bool down;
        float at;  // NAN: no moment
    };
    struct Case {
        const char* what;
        std::vector<Change> changes;  // fed before the frame
        float share, next;            // in the frame, and in the one after it
    } cases[] = {
        {"no moment: the whole frame", {{true, NAN}}, 1, 1},
        {"pressed half-way", {{true, kStart + 0.05f}}, 0.5f, 1},
        {"pressed before the frame", {{true, kStart - 1}}, 1, 1},
        {"pressed as the frame ends", {{true, kStart + kFrame}}, 0, 1},
        {"held, let go three quarters in", {{true, kStart - 1}, {false, kStart + 0.075f}}, 0.75f, 0},
        {"tapped inside the frame", {{true, kStart + 0.025f}, {false, kStart + 0.05f}}, 0.25f, 0},
        {"let go and pressed again", {{true, kStart - 1}, {false, kStart + 0.02f}, {true, kStart + 0.06f}}, 0.6f, 1},
        {"fed out of order: none goes back", {{true, kStart + 0.05f}, {false, kStart + 0.02f}}, 0, 0},
        {"never pressed", {}, 0, 0},
    };
    for (const Case& c : cases) {
        InputState in;
        HeldFlag flag;
        for (const Change& ch : c.changes) {
            ch.down ? in.keyDown(W, ch.at) : in.keyUp(W, ch.at);
            flag.set(ch.down, ch.at);
        }
        frame(in);
        EXPECT_NEAR(in.heldShare(W), c.share, 1e-5f) << c.what;
        EXPECT_NEAR(flag.heldShare(in), c.share, 1e-5f) << c.what << " (flag)";
        EXPECT_EQ(static_cast<bool>(flag), in.held(W)) << c.what;
        in.endFrame();
        in.beginFrame(kFrame, kStart + kFrame, kStart + 2 * kFrame);
        EXPECT_NEAR(in.heldShare(W), c.next, 1e-5f) << c.what << " (next frame)";
        EXPECT_NEAR(flag.heldShare(in), c.next, 1e-5f) << c.what << " (flag, next frame)";
    }
}

// A modifier and its key move only while both are down; an unbound key never counts.
TEST(InputTiming, HeldShareOfAChordIsTheTimeBothWereDown) {
    constexpr int Shift = key::LeftShift;
    struct Case {
        const char* what;
        float shiftDown, shiftUp, wDown, wUp;  // NAN: not in this frame (up never fed)
        float share;
    } cases[] = {
        {"shift first, W inside", kStart + 0.02f, NAN, kStart + 0.05f, kStart + 0.09f, 0.4f},
        {"W first, shift let go early", kStart - 1, kStart + 0.03f, kStart, NAN, 0.3f},
        {"one hands over to the other", kStart - 1, kStart + 0.05f, kStart + 0.05f, NAN, 0},
    };
    for (const Case& c : cases) {
        InputState in;
        in.keyDown(Shift, c.shiftDown);
        in.keyDown(W, c.wDown);
        if (!std::isnan(c.shiftUp)) in.keyUp(Shift, c.shiftUp);
        if (!std::isnan(c.wUp)) in.keyUp(W, c.wUp);
        frame(in);
        EXPECT_NEAR(in.heldShare(W, Shift), c.share, 1e-5f) << c.what;
        EXPECT_NEAR(in.heldShare(Shift, W), c.share, 1e-5f) << c.what;
        EXPECT_EQ(in.heldShare(W, key::None), 0) << c.what;
    }
}

// A key fed while the frame runs (a button's shortcut) counts from the next frame; a flag
// set with no moment counts for the whole of any frame that reads it, as a plain flag did.
TEST(InputTiming, ChangesWithoutAMomentInsideAFrame) {
    InputState in;
    HeldFlag flag;
    frame(in);
    in.keyDown(W);
    flag = true;
    EXPECT_EQ(in.heldShare(W), 0);
    EXPECT_EQ(flag.heldShare(in), 1);
    in.endFrame();
    in.beginFrame(kFrame, kStart + kFrame, kStart + 2 * kFrame);
    EXPECT_EQ(in.heldShare(W), 1);
    // Pressed and let go many times in one frame, a flag still reads each stretch.
    for (int i = 0; i < 20; ++i) flag.set(i % 2 != 0, kStart + 0.11f + 0.004f * i);
    EXPECT_NEAR(flag.heldShare(in), 0.6f, 1e-4f);  // 0.1 to the first let-go, nine stretches of 0.04, 0.14
}

}  // namespace
}  // namespace cy
