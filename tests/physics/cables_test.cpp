// Lines drawn between moving parts (the crane's cables, a load's slings) end on those
// parts in the frame as drawn, also between physics steps at a high frame rate.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/game.h"
#include "crane/crane_controller.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "tests/physics/shipped_game.h"

namespace cy::test {
namespace {

// Measures, as the frame is drawn, how far each cable's ends are from their markers.
class CableGap : public EngineSystem {
public:
    explicit CableGap(const CraneController& c) : crane_(c) {}
    void render() override {
        const std::pair<LineStrip*, std::pair<Node*, Node*>> cables[] = {
            {crane_.boomCable, {crane_.boomCableStart, crane_.boomCableEnd}},
            {crane_.hookCable1, {crane_.hookCable1Start, crane_.hookCable1End}},
        };
        for (const auto& [line, ends] : cables) {
            if (!line || line->positionCount < 2 || !ends.first || !ends.second) continue;
            worst = std::max({worst, distance(line->points[0], ends.first->position()),
                              distance(line->points[1], ends.second->position())});
            ++seen;
        }
    }
    float worst = 0;
    int seen = 0;

private:
    const CraneController& crane_;
};

TEST(Cables, EndOnTheirPartsAsDrawnWhileTheCraneTruckDrives) {
    Game game(test::shippedGame("vinc"));
    ASSERT_TRUE(game.start());
    Engine& e = game.engine();
    SceneObject* truck = e.find("Levels/Level1/CraneTruck");
    ASSERT_NE(truck, nullptr);
    auto* crane = truck->getComponent<CraneController>();
    auto* body = truck->getComponent<PhysicsBody>();
    ASSERT_TRUE(crane && body);
    for (int i = 0; i < 50; ++i) e.frame(0.02f);
    auto* gap = e.addSystem(std::make_unique<CableGap>(*crane));
    const float dt = 0.0069f;  // 144 Hz: two frames in three fall between physics steps
    for (int i = 0; i < int(1.0f / dt); ++i) {
        body->setVelocity(truck->node().forward() * 8 + Vec3{0, body->velocity().y, 0});
        e.frame(dt);
    }
    EXPECT_GT(gap->seen, 100);
    EXPECT_LT(gap->worst, 0.002f) << "m between a cable's drawn end and its part";
}

}  // namespace
}  // namespace cy::test
