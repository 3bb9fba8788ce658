// The dump truck carries its load at yard speeds (tipping it is yard_tip.script).
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

TEST(DumpBody, KeepsItsLoadAtThirtyKilometresAnHour) {
    Game game(test::shippedGame("yard"));
    ASSERT_TRUE(game.start());
    Engine& e = game.engine();
    auto frame = [&] { e.frame(0.02f); };
    for (int i = 0; i < 50; ++i) frame();
    e.input().keyDown(key::Tab);
    frame();
    e.input().keyUp(key::Tab);
    SceneObject* truck = e.find("DumpTruck/Rig");
    ASSERT_TRUE(truck);
    auto* body = truck->getComponent<PhysicsBody>();
    ASSERT_TRUE(body);
    std::vector<SceneObject*> loads;
    for (int i = 1; i <= 6; ++i) loads.push_back(e.find("TruckLoad/Load" + std::to_string(i)));
    for (auto* l : loads) ASSERT_TRUE(l);
    Vec3 from = truck->node().position();
    float travelled = 0, fastest = 0;
    Vec3 last = from;
    // Round the yard in a circle (about 30 m across), holding
    // 30 km/h on the throttle as a driver would, then stop.
    e.input().setAnalog("Horizontal", 0.5f);
    for (int i = 0; i < 50 * 60 && travelled < 200; ++i) {
        float v = body->velocity().magnitude();
        fastest = std::max(fastest, v);
        e.input().setAnalog("Vertical", v < 29 / 3.6f ? 1.0f : 0.05f);
        frame();
        travelled += distance(truck->node().position(), last);
        last = truck->node().position();
    }
    e.input().setAnalog("Vertical", 0);
    e.input().setAnalog("Horizontal", 0);
    for (int i = 0; i < 250; ++i) frame();
    int kept = 0;
    for (auto* l : loads) {
        Vec3 local = truck->node().inverseTransformPoint(l->node().position());
        bool inBody = std::fabs(local.x) < 1.5f && local.y > 1.0f && std::fabs(local.z) < 4;
        kept += inBody;
    }
    std::printf("dump truck: %.0f m at up to %.1f km/h, %d of %zu lumps still in the body\n", travelled, fastest * 3.6f,
                kept, loads.size());
    EXPECT_GE(travelled, 200);
    EXPECT_EQ(kept, int(loads.size()));
}

}  // namespace
}  // namespace cy::test
