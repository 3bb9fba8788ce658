// The test yard, headless, on the shipped assets: every machine settles without
// creeping, drives off on W, turns, and stops again.
#include <gtest/gtest.h>

#include "app/game.h"
#include "tests/physics/shipped_game.h"
#include "vehicles/car_controller.h"
#include "vehicles/drive_selector.h"

namespace cy::test {
namespace {

class Yard : public ::testing::Test {
protected:
    Yard() {
        game = std::make_unique<Game>(test::shippedGame("yard_test"));
    }
    Engine& e() { return game->engine(); }
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 50 + 0.5f); ++i) e().frame(0.02f);
    }
    std::unique_ptr<Game> game;
};

TEST_F(Yard, EveryMachineRestsThenDrivesTurnsAndStops) {
    ASSERT_TRUE(game->start());
    run(3);
    auto* sel = e().find("Yard")->getComponent<DriveSelector>();
    ASSERT_NE(sel, nullptr);
    ASSERT_EQ(sel->machines.size(), 6u);
    std::vector<Vec3> rest;
    for (SceneObject* m : sel->machines) rest.push_back(m->node().position());
    run(5);
    for (std::size_t i = 0; i < rest.size(); ++i)
        EXPECT_LT(distance(sel->machines[i]->node().position(), rest[i]), 0.01f) << sel->machines[i]->name << " creeps";

    const int w = key::letter('w'), d = key::letter('d');
    for (int i = 0; i < 6; ++i) {
        SceneObject* m = sel->machines[i];
        sel->select(i);
        Vec3 p0 = m->node().position();
        float yaw0 = m->node().eulerAngles().y;
        e().input().keyDown(w);
        run(4);
        Vec3 p1 = m->node().position();
        EXPECT_GT(p1.z - p0.z, 4) << m->name << " did not drive";
        e().input().keyDown(d);
        run(3);
        float turned = deltaAngle(yaw0, m->node().eulerAngles().y);
        EXPECT_GT(std::fabs(turned), 10) << m->name << " did not turn";
        e().input().keyUp(d);
        e().input().keyUp(w);
        run(5);
        auto* body = m->getComponent<PhysicsBody>();
        EXPECT_LT(body->velocity().magnitude(), 0.2f) << m->name << " did not stop, at " << m->node().position().x << " " << m->node().position().y << " " << m->node().position().z;
        EXPECT_TRUE(m->node().position().isFinite());
        // Upright.
        EXPECT_GT(m->node().up().y, 0.95f) << m->name;
    }
}

}  // namespace
}  // namespace cy::test
