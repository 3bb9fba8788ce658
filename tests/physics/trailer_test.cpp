// A semitrailer reversed badly jackknifes, but stops at its articulation limit
// and nothing is thrown off the ground; reversed by a driver who keeps it
// straight, it goes a long way back.
#include "platform/ui/ui.h"
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

// Level 5 of the truck levels: the rig starts coupled, engine started.
struct Rig {
    Game game;
    Engine& e;
    SceneObject* truck = nullptr;
    SceneObject* trailer = nullptr;
    Rig() : game(test::shippedGame("oyun")), e(game.engine()) {
        e.prefs().setInt("TruckLevelID", 4);
        if (!game.start()) return;
        run(0.5f);
        truck = e.find("Levels/Level5/Truck");
        trailer = e.find("Levels/Level5/Trailer");
        SceneObject* engine = e.find("Levels/Level5/Engine");
        if (!engine || !engine->getComponent<UiButton>()) truck = nullptr;
        else engine->getComponent<UiButton>()->click();
        run(1);
    }
    void run(float s) {
        for (int i = 0; i < int(s / 0.02f + 0.5f); ++i) e.frame(0.02f);
    }
    // Degrees the trailer is turned from the truck.
    float bend() { return deltaAngle(truck->node().eulerAngles().y, trailer->node().eulerAngles().y); }
};

TEST(Semitrailer, ReversedBadlyItJackknifesToItsLimitAndStaysOnTheGround) {
    Rig rig;
    ASSERT_TRUE(rig.truck && rig.trailer);
    Engine& e = rig.e;
    SceneObject *truck = rig.truck, *trailer = rig.trailer;
    float ground = truck->node().position().y, highest = 0, widest = 0;
    Vec3 from = truck->node().position();
    e.input().keyDown(key::letter('s'));
    e.input().keyDown(key::letter('d'));  // a touch of steering starts the jackknife
    rig.run(1);
    e.input().keyUp(key::letter('d'));
    for (float t = 0; t < 40 && distance(truck->node().position(), from) < 100; t += 0.1f) {
        rig.run(0.1f);
        highest = std::max({highest, truck->node().position().y - ground, trailer->node().position().y - ground});
        widest = std::max(widest, std::fabs(rig.bend()));
    }
    e.input().keyUp(key::letter('s'));
    float went = distance(truck->node().position(), from);
    std::printf("reversed %.0f m: articulation up to %.1f deg, highest %.3f m off the ground\n", went, widest, highest);
    EXPECT_LT(highest, 0.5f);
    EXPECT_LE(widest, 75);
    EXPECT_GT(widest, 10) << "no jackknife";
}

// A driver reversing straight counter-steers: as the trailer starts to turn
// away, the truck follows it.
TEST(Semitrailer, ReversedStraightWithCounterSteeringItGoesAHundredMetres) {
    Rig rig;
    ASSERT_TRUE(rig.truck && rig.trailer);
    Engine& e = rig.e;
    SceneObject *truck = rig.truck, *trailer = rig.trailer;
    // Clear ground for 100 m behind it: the whole rig moved to the far end.
    for (SceneObject* o : {truck, trailer}) o->node().setPosition(o->node().position() + Vec3{20, 0, 130});
    rig.run(1);
    float ground = truck->node().position().y, highest = 0, widest = 0;
    Vec3 from = truck->node().position();
    e.input().keyDown(key::letter('s'));
    float t = 0;
    for (; t < 60 && distance(truck->node().position(), from) < 100; t += 0.1f) {
        e.input().setAnalog("Horizontal", clamp(-rig.bend() / 5, -1, 1));
        rig.run(0.1f);
        highest = std::max({highest, truck->node().position().y - ground, trailer->node().position().y - ground});
        widest = std::max(widest, std::fabs(rig.bend()));
    }
    e.input().keyUp(key::letter('s'));
    e.input().setAnalog("Horizontal", 0);
    float went = distance(truck->node().position(), from);
    std::printf("reversed straight %.0f m in %.0f s: articulation up to %.1f deg, highest %.3f m off the ground\n", went,
                t, widest, highest);
    EXPECT_GE(went, 100);
    EXPECT_LT(highest, 0.5f);
    EXPECT_LT(widest, 20);
}

// The test yard's trailer stands parked behind the truck, uncoupled, on its
// landing legs and parking brake: it stands while the yard settles, while the
// truck drives off and afterwards (it once lay on the truck's chassis and was
// dragged off with it, and standing on a bare leg box it slid away at 0.05 m/s).
TEST(ParkedTrailer, StandsUncoupledAtEveryRate) {
    for (float dt : {0.0333f, 0.02f, 0.0167f, 0.0069f}) {
        Machines::Yard yard;
        SceneObject* trailer = yard.e().find("Trailer");
        ASSERT_TRUE(trailer);
        PhysicsBody& body = *trailer->getComponent<PhysicsBody>();
        Vec3 placed = trailer->node().position();
        yard.run(3, dt);
        float settled = distance(trailer->node().position(), placed);
        Vec3 from = trailer->node().position();
        yard.selector().select(1);
        yard.key('w', true);
        yard.run(4, dt);
        yard.key('w', false);
        float fastest = 0;
        for (float t = 0; t < 10; t += 0.1f) {
            yard.run(0.1f, dt);
            fastest = std::max(fastest, body.velocity().magnitude());
        }
        float creep = distance(trailer->node().position(), from);
        std::printf("parked trailer at %3.0f Hz: settles %.4f m, then %.4f m while the truck drives off and over "
                    "10 s, at up to %.4f m/s%s\n",
                    1 / dt, settled, creep, fastest, body.isSleeping() ? ", asleep" : "");
        EXPECT_LT(settled, 0.05f) << "dt " << dt;
        EXPECT_LT(creep, 0.005f) << "dt " << dt;
        EXPECT_LT(fastest, 0.001f) << "dt " << dt;
        EXPECT_TRUE(body.isSleeping()) << "dt " << dt;
    }
}

}  // namespace
}  // namespace cy::test
