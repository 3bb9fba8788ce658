// Still things are skipped by the step; these are the changes that must still
// reach Bullet when nothing else moves.
#include "tests/platform/physics/physics_fixture.h"

namespace cy::test {
namespace {

class StillTest : public PhysicsTest {
protected:
    // The first thing straight below (x, z).
    float floorAt(float x, float z) {
        RaycastHit hit;
        return physics->raycast({x, 20, z}, Vec3::down(), 40, hit) ? hit.point.y : -1;
    }
};

TEST_F(StillTest, AMovedStaticIsFollowed) {
    ground();
    SceneObject& step = object("Step", {0, 0.5f, 0});
    BoxCollider& c = box(step, {1, 1, 1});
    run(0.1f);
    EXPECT_NEAR(floorAt(0, 0), 1, 1e-3f);
    step.node().setLocalPosition({5, 0.5f, 0});
    run(0.1f);
    EXPECT_NEAR(floorAt(0, 0), 0, 1e-3f);
    EXPECT_NEAR(floorAt(5, 0), 1, 1e-3f);
    c.center = {0, 1, 0};  // a field, not the node
    run(0.1f);
    EXPECT_NEAR(floorAt(5, 0), 2, 1e-3f);
}

TEST_F(StillTest, ASleepingBodyFeelsItsChildMove) {
    ground();
    SceneObject& cart = object("Cart", {0, 0.25f, 0});
    PhysicsBody& b = body(cart, 50);
    box(cart, {2, 0.5f, 2});
    SceneObject& arm = object("Arm", {0, 0.5f, 0}, &cart);
    SceneObject& tip = object("Tip", {0, 0, 0}, &arm);
    box(tip, {0.5f, 0.5f, 0.5f});
    run(4);
    ASSERT_TRUE(b.isSleeping());
    float before = floorAt(3, 0);
    // Two levels below the body, as a boom moves its bucket.
    arm.node().setLocalPosition({3, 0.5f, 0});
    run(0.1f);
    EXPECT_LT(before, 0.01f);
    EXPECT_NEAR(floorAt(3, 0), 1, 0.05f);
}

TEST_F(StillTest, AParkedKinematicCarrierStopsAndStartsAgain) {
    ground();
    SceneObject& lift = object("Lift", {0, 0.25f, 0});
    body(lift, 1).isKinematic = true;
    box(lift, {3, 0.5f, 3});
    SceneObject& crate = object("Crate", {0, 1, 0});
    body(crate, 5);
    box(crate, {0.5f, 0.5f, 0.5f});
    run(2);
    float rest = crate.node().position().y;
    run(1);
    EXPECT_NEAR(crate.node().position().y, rest, 1e-3f);
    for (int i = 0; i < 50; ++i) {  // raised 1 m over a second
        lift.node().setLocalPosition({0, 0.25f + 0.02f * (i + 1), 0});
        w.engine->frame(0.02f);
    }
    run(1);
    EXPECT_NEAR(crate.node().position().y, rest + 1, 0.05f);
}

}  // namespace
}  // namespace cy::test
