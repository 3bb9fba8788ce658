// The dump truck carries its load at yard speeds (tipping it is yard_tip.script), and the
// backhoe loads it alike wherever it stops beside it.
#include <string>
#include <vector>

#include "app/script.h"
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

// The backhoe's touch drive of the machine yard up to the dump truck: it digs into the heap,
// carries the dirt round and brakes from `stop` metres off the truck, as tests/e2e/touch/yard
// does from 7 m.
std::string carryTo(float stop) {
    return R"(+0.4s touch Canvas/BackhoeControls/ArmDown 2s
+2.2s finger-down 1 Canvas/BackhoeControls/Drive/Gas
wait-near Backhoe/Rig -6 0 6.6 0.3 10s
finger-up 1
touch Canvas/BackhoeControls/TiltBack 2.75s
+2.7s touch Canvas/BackhoeControls/ArmUp 1.5s
+1.95s mark Backhoe/Rig
finger-down 1 Canvas/BackhoeControls/Drive/Reverse
wait-near Backhoe/Rig -6 0 7.8 0.5 10s
finger-down 2 Canvas/BackhoeControls/Drive/Left
wait-turned Backhoe/Rig 85 10s
finger-up 2
finger-up 1
+1s touch Canvas/BackhoeControls/ArmUp 2s
finger-down 1 Canvas/BackhoeControls/Drive/Gas
wait-near Backhoe/Rig 8 0 2 )" +
           std::to_string(stop) + R"( 20s
finger-up 1
finger-down 1 Canvas/BackhoeControls/Drive/Reverse
wait-speed Backhoe/Rig 0 0.3 5s
finger-up 1
+0.5s end
)";
}
constexpr const char* kTipBucket = "touch Canvas/BackhoeControls/TiltFwd 2.5s\n+6s end\n";

bool play(Engine& e, const std::string& text, float dt) {
    ScriptPlayer script(parseScript(text, "yard"), "yard");
    const double start = e.clock().time;
    for (long frame = 0; !script.finished() && e.clock().time - start < 120; ++frame) {
        script.beforeFrame(e, frame, e.clock().time - start, dt);
        e.frame(dt);
    }
    EXPECT_FALSE(script.failed()) << script.failure();
    return script.ended();
}

// Wherever the backhoe brakes within 0.7 m of the usual spot, what its bucket carried lands in
// the dump truck's body: the outcome does not hang on a few centimetres. (All of it lands from
// about 3.4 to 5.7 m off the truck; closer, the dirt hangs up over the far side, further it falls short.)
TEST(YardLoading, TheBucketEmptiesIntoTheBodyWhereverTheBackhoeStopsNearby) {
    for (float dt : {0.0333f, 0.02f, 0.0167f, 0.0069f}) {
        int runs = 0, full = 0;
        float nearest = 1e9f, furthest = 0;
        for (float stop = 6.3f; stop < 7.75f; stop += 0.1f) {
            Game game(test::shippedGame("yard"));
            ASSERT_TRUE(game.start());
            Engine& e = game.engine();
            ASSERT_TRUE(play(e, carryTo(stop), dt)) << "stop " << stop;
            SceneObject* bed = e.find("DumpTruck/Rig/Bed");
            SceneObject* rig = e.find("Backhoe/Rig");
            ASSERT_TRUE(bed && rig);
            std::vector<SceneObject*> carried;
            for (auto& lump : e.find("DirtPile")->children())
                if (lump->node().position().y > 1.2f) carried.push_back(lump.get());  // up in the raised bucket
            float off = distance(rig->node().position(), Vec3{8, 0, 2});
            ASSERT_TRUE(play(e, kTipBucket, dt)) << "stop " << stop;
            int loaded = 0;
            for (SceneObject* lump : carried) {
                Vec3 p = bed->node().inverseTransformPoint(lump->node().position());
                loaded += std::fabs(p.x) < 1.2f && p.y > 0 && p.y < 1.1f && p.z > 0 && p.z < 4.6f;
            }
            EXPECT_GE(carried.size(), 2u) << "stop " << stop << " dt " << dt;
            EXPECT_EQ(loaded, int(carried.size())) << "stop " << stop << " dt " << dt << ": the backhoe stood " << off
                                                   << " m off the truck";
            ++runs;
            full += loaded == int(carried.size());
            nearest = std::min(nearest, off), furthest = std::max(furthest, off);
        }
        std::printf("backhoe at %3.0f Hz stopping %.2f to %.2f m off the dump truck: %d of %d dumps land every lump in the body\n",
                    1 / dt, nearest, furthest, full, runs);
    }
}

}  // namespace
}  // namespace cy::test
