// Loose pieces that sleep alone: a heap of lumps comes to rest piece by piece and
// costs nothing while still, yet whatever moves against it, pushes it or takes
// its support away moves it again.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tuple>

#include "tests/platform/physics/physics_fixture.h"

namespace cy::test {
namespace {

class Heap : public PhysicsTest {
protected:
    // A lump of dirt as the game's prefab makes it.
    PhysicsBody& piece(Vec3 at) {
        SceneObject& o = object("Lump" + std::to_string(pieces.size()), at);
        PhysicsBody& b = body(o, 40);
        b.drag = 0.2f;
        b.angularDrag = 2;
        b.sleepsAlone = true;
        auto& c = add<SphereCollider>(o);
        c.radius = 0.25f;
        c.friction = 0.9f;
        c.rollingFriction = 0.05f;
        pieces.push_back(&b);
        return b;
    }
    // Rings of twelve, stacked a little apart, dropped round the origin.
    void heap(int n) {
        for (int i = 0; i < n; ++i) {
            int ring = i / 12, k = i % 12;
            float a = k * 0.5236f + ring * 0.26f, r = 0.6f + (ring % 3) * 0.55f;
            piece({r * std::cos(a), 0.5f + (ring / 3) * 0.55f, r * std::sin(a)});
        }
    }
    bool allAsleep() const {
        return std::all_of(pieces.begin(), pieces.end(), [](PhysicsBody* b) { return b->isSleeping(); });
    }
    // Seconds until every piece sleeps (or `limit`).
    float settle(float dt, float limit) {
        float t = 0;
        for (; t < limit && !allAsleep(); t += dt) engine().frame(dt);
        return t;
    }
    void frames(float seconds, float dt) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) engine().frame(dt);
    }
    std::vector<PhysicsBody*> pieces;
};

// At each frame rate.
class HeapAt : public Heap, public ::testing::WithParamInterface<float> {};
INSTANTIATE_TEST_SUITE_P(Rates, HeapAt, ::testing::Values(0.0333f, 0.02f, 0.0069f));

TEST_P(HeapAt, ComesToRestPieceByPieceAndStaysThere) {
    float dt = GetParam();
    ground();
    heap(60);
    float settled = settle(dt, 20);
    std::vector<Vec3> at;
    float spread = 0;
    for (PhysicsBody* b : pieces) {
        at.push_back(b->node().position());
        spread = std::max(spread, std::hypot(at.back().x, at.back().z));
    }
    frames(5, dt);
    float creep = 0;
    for (std::size_t i = 0; i < pieces.size(); ++i)
        creep = std::max(creep, distance(pieces[i]->node().position(), at[i]));
    std::printf("60 pieces at dt %.4f: all asleep after %.2f s, spread to %.2f m, then crept %.5f m in 5 s\n", dt,
                settled, spread, creep);
    EXPECT_LT(settled, 6) << "at dt " << dt;
    EXPECT_TRUE(allAsleep()) << "at dt " << dt;
    EXPECT_LT(creep, 1e-4f) << "at dt " << dt;
    EXPECT_LT(spread, 4) << "the heap rolled apart at dt " << dt;
}

// A crate shoved through one side of a settled heap, driven like a machine's
// blade or pushed as a body, moves what it meets and throws nothing; at walking
// pace it leaves the far side asleep.
struct Shove {
    bool kinematic;
    float speed;  // m/s
};
const Shove kShoves[] = {{true, 0.5f}, {true, 2}, {false, 0.5f}, {false, 2}};
class Shoved : public Heap, public ::testing::WithParamInterface<std::tuple<float, Shove>> {};
INSTANTIATE_TEST_SUITE_P(Rates, Shoved, ::testing::Combine(::testing::Values(0.0333f, 0.02f, 0.0069f),
                                                           ::testing::ValuesIn(kShoves)));

TEST_P(Shoved, TheHeapMovesWhatItMeetsAndThrowsNothing) {
    auto [dt, k] = GetParam();
    ground();
    heap(60);
    ASSERT_LT(settle(dt, 20), 20);
    std::vector<Vec3> at;
    for (PhysicsBody* b : pieces) at.push_back(b->node().position());
    SceneObject& crate = object("Crate", {3, 0.5f, 1.2f});
    PhysicsBody& cb = body(crate, 2000);
    cb.isKinematic = k.kinematic;
    box(crate, {1, 1, 1}).friction = 0;  // slides freely on the ground
    float fastest = 0;
    std::vector<bool> woke(pieces.size(), false);
    for (float t = 0; t < 6 / k.speed; t += dt) {  // along -x, across the heap's +z side
        if (k.kinematic) crate.node().setLocalPosition({3 - k.speed * (t + dt), 0.5f, 1.2f});
        else cb.setVelocity({-k.speed, cb.velocity().y, 0});
        engine().frame(dt);
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            fastest = std::max(fastest, pieces[i]->velocity().magnitude());
            woke[i] = woke[i] || !pieces[i]->isSleeping();
        }
    }
    int moved = 0, far = 0, farWoke = 0;
    float inside = 1;  // the deepest a piece's centre ends inside the crate, m (negative: inside)
    Vec3 c = crate.node().position();
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        Vec3 p = pieces[i]->node().position();
        moved += distance(p, at[i]) > 0.2f;
        if (at[i].z < -1) far += 1, farWoke += woke[i];
        inside = std::min(inside, std::max({std::fabs(p.x - c.x), std::fabs(p.y - c.y), std::fabs(p.z - c.z)}) - 0.5f);
    }
    std::printf("%s crate at %.1f m/s, dt %.4f: reached x %.2f, %d pieces moved, fastest %.2f m/s, "
                "%d of the %d over a metre on the far side woke\n",
                k.kinematic ? "driven" : "pushed", k.speed, dt, c.x, moved, fastest, farWoke, far);
    EXPECT_LT(c.x, -2) << "held up at " << k.speed << " m/s, dt " << dt;
    EXPECT_GE(moved, 3) << "at " << k.speed << " m/s, dt " << dt;
    EXPECT_LT(fastest, 6) << "a piece was thrown at " << k.speed << " m/s, dt " << dt;
    EXPECT_GT(inside, 0) << "a piece was left inside the crate at " << k.speed << " m/s, dt " << dt;
    if (k.speed < 1) {
        EXPECT_LE(farWoke, far / 2) << "the whole heap woke at " << k.speed << " m/s, dt " << dt;
    }
}

// A resting piece never stays hanging where its support was.
struct SupportGoes {
    const char* what;
    bool dynamic;
    void (*take)(SceneObject&);
};
const SupportGoes kSupportGoes[] = {
    {"a body switched off", true, [](SceneObject& s) { s.setActive(false); }},
    {"a body moved by a script", true, [](SceneObject& s) { s.node().setLocalPosition({10, 0.5f, 0}); }},
    {"a static moved by a script", false, [](SceneObject& s) { s.node().setLocalPosition({10, 0.5f, 0}); }},
};
class SupportGone : public Heap, public ::testing::WithParamInterface<SupportGoes> {};
INSTANTIATE_TEST_SUITE_P(Ways, SupportGone, ::testing::ValuesIn(kSupportGoes));

TEST_P(SupportGone, ThePieceOnItFalls) {
    const SupportGoes& k = GetParam();
    ground();
    SceneObject& stand = object("Stand", {0, 0.5f, 0});
    if (k.dynamic) body(stand, 200);
    box(stand, {1, 1, 1});
    PhysicsBody& p = piece({0, 1.3f, 0});
    frames(2, 0.02f);
    ASSERT_TRUE(p.isSleeping()) << k.what;
    ASSERT_NEAR(p.node().position().y, 1.25f, 0.02f) << k.what;
    k.take(stand);
    frames(1.5f, 0.02f);
    EXPECT_NEAR(p.node().position().y, 0.25f, 0.02f) << "still up after " << k.what;
}

// Whatever a script does to a resting piece acts at once, as on any body.
struct ScriptAct {
    const char* what;
    void (*act)(PhysicsBody&);
};
const ScriptAct kScriptActs[] = {
    {"impulse", [](PhysicsBody& b) { b.addForce({80, 0, 0}, ForceMode::Impulse); }},
    {"velocity change", [](PhysicsBody& b) { b.addForce({2, 0, 0}, ForceMode::VelocityChange); }},
    {"velocity set", [](PhysicsBody& b) { b.setVelocity({2, 0, 0}); }},
    {"torque", [](PhysicsBody& b) { b.addTorque({0, 0, -8}, ForceMode::VelocityChange); }},
};
class ScriptOnPiece : public Heap, public ::testing::WithParamInterface<ScriptAct> {};
INSTANTIATE_TEST_SUITE_P(Acts, ScriptOnPiece, ::testing::ValuesIn(kScriptActs));

TEST_P(ScriptOnPiece, MovesItAtOnce) {
    const ScriptAct& k = GetParam();
    ground();
    PhysicsBody& p = piece({0, 0.25f, 0});
    frames(1, 0.02f);
    ASSERT_TRUE(p.isSleeping()) << k.what;
    k.act(p);
    frames(1, 0.02f);
    EXPECT_GT(p.node().position().x, 0.1f) << k.what << " did not move it";
}

}  // namespace
}  // namespace cy::test
