// Frames that fall between physics steps show moving bodies part way between their
// last two steps: smooth motion at any frame rate, with the stepped poses back for
// everything outside the drawing.
#include <cmath>
#include <vector>

#include "tests/platform/physics/physics_fixture.h"

namespace cy::test {
namespace {

// Records where its node is when the after-frame operations run (as cameras read it).
class SeenLate : public Component {
public:
    std::vector<Vec3> seen;
    void lateUpdate() override { seen.push_back(node().position()); }
};

class BetweenSteps : public PhysicsTest {
protected:
    SceneObject& slider(Vec3 velocity) {
        SceneObject& o = object("Slider", {0, 5, 0});
        box(o, {1, 1, 1});
        auto& b = body(o, 10);
        b.useGravity = false;
        b.angularDrag = 0;
        w.frames(1);
        b.setVelocity(velocity);
        return o;
    }
};

TEST_F(BetweenSteps, MotionIsEvenAtEveryFrameRate) {
    const Vec3 v{4, 0, 0};  // m/s
    for (float dt : {0.0333f, 0.02f, 0.0167f, 0.0069f}) {
        SCOPED_TRACE(dt);
        SceneObject& o = slider(v);
        auto& probe = add<SeenLate>(o);
        w.frames(int(1.0f / dt), dt);
        // Each drawn frame moves by what the frame's time is worth; a frame with no step
        // of its own used to stand still and the next one jump a whole step.
        float worst = 0;
        for (std::size_t i = 2; i < probe.seen.size(); ++i)
            worst = std::max(worst, std::abs((probe.seen[i].x - probe.seen[i - 1].x) - v.x * dt));
        EXPECT_LT(worst, v.x * dt * 0.05f);
        // Between frames the node is where the physics has it: on a whole step.
        const float steps = (o.node().position().x) / (v.x * 0.02f);
        EXPECT_NEAR(steps, std::round(steps), 1e-2f);
        engine().destroy(o);
        w.frames(1, dt);
    }
}

// A script that moves the body, before or after the drawn pose is set, has its way.
class Mover : public Component {
public:
    bool late = false;
    Vec3 to;
    bool armed = false;
    void update() override { move(false); }
    void lateUpdate() override { move(true); }
    void move(bool inLate) {
        if (armed && inLate == late) node().setPosition(to), armed = false;
    }
};

TEST_F(BetweenSteps, AScriptsMoveStands) {
    for (bool late : {false, true}) {
        SCOPED_TRACE(late ? "moved after the frame" : "moved in the frame");
        SceneObject& o = slider({4, 0, 0});
        auto& mover = add<Mover>(o);
        w.frames(7, 0.0069f);
        mover.late = late;
        mover.to = {-20, 5, 0};
        mover.armed = true;
        w.frames(1, 0.0069f);
        EXPECT_NEAR(o.node().position().x, -20, 0.05f);
        w.frames(10, 0.0069f);  // and the body goes on from there, at its speed
        EXPECT_NEAR(o.node().position().x, -20 + 4 * 0.0069f * 10, 0.1f);
        engine().destroy(o);
        w.frames(1, 0.0069f);
    }
}

}  // namespace
}  // namespace cy::test
