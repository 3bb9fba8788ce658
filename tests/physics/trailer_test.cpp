// A semitrailer reversed badly jackknifes, but stops at its articulation limit
// and nothing is thrown off the ground.
#include "platform/ui/ui.h"
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

TEST(Semitrailer, ReversedBadlyItJackknifesToItsLimitAndStaysOnTheGround) {
    GameOptions o;
    o.assets = CY_SOURCE_ASSETS;
    o.dataDir = ":memory:";
    o.firstScene = "oyun";
    o.echoLog = false;
    Game game(std::move(o));
    game.engine().prefs().setInt("TruckLevelID", 4);  // level 5: the rig starts coupled
    ASSERT_TRUE(game.start());
    Engine& e = game.engine();
    auto run = [&](float s) {
        for (int i = 0; i < int(s / 0.02f + 0.5f); ++i) e.frame(0.02f);
    };
    run(0.5f);
    SceneObject* truck = e.find("Levels/Level5/Truck");
    SceneObject* trailer = e.find("Levels/Level5/Trailer");
    ASSERT_TRUE(truck && trailer);
    ASSERT_TRUE(e.find("Levels/Level5/Engine")->getComponent<UiButton>());
    e.find("Levels/Level5/Engine")->getComponent<UiButton>()->click();
    run(1);
    float ground = truck->node().position().y, highest = 0, widest = 0;
    Vec3 from = truck->node().position();
    e.input().keyDown(key::letter('s'));
    e.input().keyDown(key::letter('d'));  // a touch of steering starts the jackknife
    run(1);
    e.input().keyUp(key::letter('d'));
    for (float t = 0; t < 40 && distance(truck->node().position(), from) < 100; t += 0.1f) {
        run(0.1f);
        highest = std::max({highest, truck->node().position().y - ground, trailer->node().position().y - ground});
        float bend = std::fabs(deltaAngle(truck->node().eulerAngles().y, trailer->node().eulerAngles().y));
        widest = std::max(widest, bend);
    }
    e.input().keyUp(key::letter('s'));
    float went = distance(truck->node().position(), from);
    std::printf("reversed %.0f m: articulation up to %.1f deg, highest %.3f m off the ground\n", went, widest, highest);
    EXPECT_LT(highest, 0.5f);
    EXPECT_LE(widest, 75);
    EXPECT_GT(widest, 10) << "no jackknife";
}

}  // namespace
}  // namespace cy::test
