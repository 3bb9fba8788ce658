// World poses are cached in the node: every way a pose can change must reach
// the whole subtree below it.
#include <gtest/gtest.h>

#include <functional>

#include "platform/physics/physics.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// The world pose composed afresh from the local values, one parent at a time.
struct Pose {
    Vec3 pos;
    Quat rot;
    Vec3 scale;
};
// Climbs to the root by recursion and reads only local values, so a stale world cache can't leak
// into the expected pose. With the poses build() sets, B is at (1,3,3) and turned 90 about y,
// which swings C's (0,0,2) to (2,0,0) and puts C at (3,3,3).
Pose composed(const Node& n) {
    const Node* p = n.parent();
    if (!p) return {n.localPosition(), n.localRotation(), n.localScale()};
    Pose w = composed(*p);
    return {w.pos + w.rot * scale(w.scale, n.localPosition()), w.rot * n.localRotation(), scale(w.scale, n.localScale())};
}

void expectFresh(const Node& n, const char* what) {
    Pose want = composed(n);
    EXPECT_LT((n.position() - want.pos).magnitude(), 1e-5f) << what;
    // The absolute value is taken because q and -q are the same rotation, and the two ways of
    // computing it may differ in sign.
    EXPECT_GT(std::fabs(dot(n.rotation(), want.rot)), 1 - 1e-6f) << what;
    EXPECT_LT((n.lossyScale() - want.scale).magnitude(), 1e-5f) << what;
    EXPECT_LT((n.transformPoint({1, 2, 3}) - (want.pos + want.rot * scale(want.scale, {1, 2, 3}))).magnitude(), 1e-4f)
        << what;
}

// Borrowed pointers; the engine owns the objects, and they are stale once a case has destroyed its
// roots.
struct Rig {
    SceneObject *a, *b, *c, *d;  // a > b > c, and d a root of its own
};

TEST(NodeCache, EveryChangeReachesTheSubtree) {
    test::TestWorld w(R"({"objects": []})");
    Engine& e = *w.engine;
    auto build = [&] {
        SceneObject& a = e.createObject("A");
        SceneObject& b = a.createChild("B");
        SceneObject& c = b.createChild("C");
        SceneObject& d = e.createObject("D");
        a.node().setLocalPosition({1, 2, 3});
        b.node().setLocalPosition({0, 1, 0});
        b.node().setLocalEulerAngles({0, 90, 0});
        c.node().setLocalPosition({0, 0, 2});
        d.node().setLocalPosition({-5, 0, 0});
        d.node().setLocalEulerAngles({30, 0, 0});
        return Rig{&a, &b, &c, &d};
    };
    struct Change {
        const char* what;
        std::function<void(Rig&)> apply;
        // False for a change that must leave C where it was in the world. The check keeps a case
        // from passing because its change did nothing.
        bool leafMoves = true;
    };
    const Change changes[] = {
        {"root moved", [](Rig& r) { r.a->node().setLocalPosition({4, 0, -1}); }},
        {"root turned", [](Rig& r) { r.a->node().setLocalEulerAngles({0, 0, 45}); }},
        {"middle scaled", [](Rig& r) { r.b->node().setLocalScale({2, 1, 3}); }},
        {"middle set in world space", [](Rig& r) { r.b->node().setPosition({9, 9, 9}); }},
        {"middle turned about a world axis", [](Rig& r) { r.b->node().rotateWorld({0, 0, 1}, 30); }},
        {"leaf moved under another root", [](Rig& r) { r.c->setParent(r.d, false); }},
        {"middle moved under another root, pose kept", [](Rig& r) { r.b->setParent(r.d, true); }, false},
        {"middle made a root", [](Rig& r) { r.b->setParent(nullptr, false); }},
        {"the new parent moved after the move", [](Rig& r) {
             r.b->setParent(r.d, false);
             // Fills C's cache under its new parent, so the move on the next line has to reach C
             // through the new link and not the old one.
             r.c->node().position();
             r.d->node().setLocalPosition({0, -3, 0});
         }},
    };
    for (const Change& ch : changes) {
        const char* what = ch.what;
        Rig r = build();
        // A node never read has nothing cached and would be computed afresh, so a missed update
        // would go unseen.
        for (SceneObject* o : {r.a, r.b, r.c, r.d}) o->node().position();  // every cache filled
        Vec3 before = r.c->node().position();
        ch.apply(r);
        for (SceneObject* o : {r.a, r.b, r.c, r.d}) expectFresh(o->node(), what);
        EXPECT_EQ((r.c->node().position() - before).magnitude() > 1e-3f, ch.leafMoves) << what;
        // Ends the case's trees before the next build; the frame after it lets the destruction
        // finish.
        for (SceneObject* o : {r.a, r.d}) e.destroy(*o);
        e.frame(0.02f);
    }
}

TEST(NodeCache, KeptWorldPoseSurvivesReparenting) {
    test::TestWorld w(R"({"objects": []})");
    SceneObject& a = w.engine->createObject("A");
    SceneObject& b = w.engine->createObject("B");
    SceneObject& c = a.createChild("C");
    a.node().setLocalEulerAngles({0, 45, 0});
    b.node().setLocalPosition({3, 0, 0});
    c.node().setLocalPosition({0, 0, 1});
    Vec3 world = c.node().position();
    // Keeping the world pose means rewriting the local one: C is at about (0.707,0,0.707), so
    // under B at (3,0,0) its local position becomes about (-2.293,0,0.707).
    c.setParent(&b, true);
    EXPECT_LT((c.node().position() - world).magnitude(), 1e-5f);
    expectFresh(c.node(), "kept pose");
}

TEST(NodeCache, PhysicsWritesReachChildren) {
    test::TestWorld w;
    w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
    w.load("t", R"({"objects": [
        {"name": "Box", "position": [0, 5, 0],
         "components": [{"type": "PhysicsBody", "mass": 1}, {"type": "BoxCollider"}],
         "children": [{"name": "Lamp", "position": [0, 1, 0]}]}]})");
    SceneObject* lamp = w.find("Box/Lamp");
    ASSERT_TRUE(lamp);
    float start = lamp->node().position().y;
    // Lamp has no body of its own, so it moves only if the pose physics writes to Box reaches its
    // child. With gravity near 9.8 the fall is about 1.2 in this time, well past the 0.5 asked
    // for.
    w.run(0.5f);
    expectFresh(lamp->node(), "after falling");
    EXPECT_LT(lamp->node().position().y, start - 0.5f);
}

}  // namespace
}  // namespace cy
