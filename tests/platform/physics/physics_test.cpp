/*
 * Builds small scenes with the fixture's object, body, box and add helpers, steps the engine with
 * run or single frames, and checks what comes out: node positions, velocities, ray hits, callback
 * counts and joint state. A typical test changes a field or a node, steps, and only then reads the
 * result. Recorder collects trigger and collision callbacks for the tests about them, and
 * JointTest adds a block hung on a joint. Tolerances leave room for the error of stepping and of
 * contact solving.
 */
#include <cmath>

#include "tests/platform/physics/physics_fixture.h"

namespace cy::test {
namespace {

TEST_F(PhysicsTest, ABoxAtRestOnTheGroundStaysPut) {
    ground();
    SceneObject& b = object("Box", {0, 0.5f, 0});
    body(b, 10);
    box(b, {1, 1, 1});
    run(1);
    // Taken after a second of settling, so the later 10 s measure creep alone and not the first
    // sinking into contact.
    Vec3 p0 = b.node().position();
    run(10);
    EXPECT_NEAR(p0.y, 0.5f, 0.02f);
    EXPECT_LT(distance(b.node().position(), p0), 0.002f);
}

TEST_F(PhysicsTest, RestsOnEveryKindOfGround) {
    // A quad of two triangles, a height field, a cylinder and a capsule as the ground, each under a ball.
    SceneObject& mesh = object("Mesh", {0, 0, 0});
    auto& mc = add<MeshCollider>(mesh);
    mc.vertices = {{-2, 0, -2}, {2, 0, -2}, {2, 0, 2}, {-2, 0, 2}};
    // Corner order decides which way a face looks: for 0, 2, 1 the edges (4, 0, 4) and (4, 0, 0)
    // have the cross product (0, 16, 0), straight up towards the ball. Index 99 is out of range
    // for four vertices.
    mc.triangles = {0, 2, 1, 0, 3, 2, 0, 1, 99};  // the last triangle is broken and dropped
    SceneObject& field = object("Field", {10, 0, 0});
    auto& hf = add<HeightFieldCollider>(field);
    // A 3 by 3 grid, so heights must hold nine values.
    hf.columns = hf.rows = 3;
    hf.size = {4, 4};
    hf.heights = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    SceneObject& drum = object("Drum", {20, -0.5f, 0});
    add<CylinderCollider>(drum).height = 1;
    SceneObject& pipe = object("Pipe", {30, -0.5f, 0});
    auto& cap = add<CapsuleCollider>(pipe);
    // Lays the capsule on its side. Upright, a 4 m capsule centred at -0.5 would reach up to 1.5
    // instead of the 0 expected in tops.
    cap.direction = 0;
    cap.height = 4;
    const float tops[] = {0, 1, 0, 0};
    for (int i = 0; i < 4; ++i) {
        // The grounds stand 10 m apart in the same order as tops, so i picks the ground, its ball
        // and its expected height together.
        SceneObject& ball = object("Ball" + std::to_string(i), {i * 10.0f, 3, 0});
        body(ball, 1);
        add<SphereCollider>(ball).radius = 0.25f;
    }
    run(3);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(find("Ball" + std::to_string(i))->node().position().y, tops[i] + 0.25f, 0.03f) << i;
}

TEST_F(PhysicsTest, SceneFilesBuildBodiesAndASceneSwitchKeepsPersistentOnes) {
    const char* yard = R"({"objects": [
        {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [50, 1, 50]}]},
        {"name": "Crate", "position": [0, 2, 0], "components": [{"type": "PhysicsBody", "mass": 5}, {"type": "BoxCollider"}]},
        {"name": "Keeper", "persistent": true, "position": [5, 10, 0], "components": [
            {"type": "PhysicsBody", "mass": 1, "useGravity": false}, {"type": "SphereCollider"},
            {"type": "PushForce", "force": [0, 1, 0]}]}]})";
    ASSERT_TRUE(w.load("a", yard));
    // Keeper has 1 N on 1 kg and no gravity, so it climbs about 0.5 * 1 * 2^2 = 2 m, from 10 to
    // 12.
    run(2);
    EXPECT_NEAR(find("Crate")->node().position().y, 0.5f, 0.02f);
    float y = find("Keeper")->node().position().y;
    EXPECT_GT(y, 11);
    ASSERT_TRUE(w.load("b", R"({"objects": []})"));
    run(1);
    // Only Keeper's body outlives the switch; Crate's must leave the physics world along with its
    // object.
    EXPECT_EQ(physics->bodyCount(), 1u);
    // Already rising at about 2 m/s, Keeper gains some 2.5 m in this second. Standing still would
    // mean that its body or its force was lost in the switch.
    EXPECT_GT(find("Keeper")->node().position().y, y + 1);
}

TEST_F(PhysicsTest, FallsUnderGravityUnlessTurnedOff) {
    SceneObject& a = object("A", {0, 10, 0});
    body(a, 1);
    box(a, {1, 1, 1});
    SceneObject& c = object("C", {5, 10, 0});
    body(c, 1).useGravity = false;
    box(c, {1, 1, 1});
    run(1);
    // The exact fall is 4.905 m. Steps of 0.02 s that update velocity before position give about
    // 5.0 m, which the tolerance has to cover.
    EXPECT_NEAR(a.node().position().y, 10 - 0.5f * 9.81f, 0.25f);
    EXPECT_NEAR(c.node().position().y, 10, 1e-4f);
}

TEST_F(PhysicsTest, AFastSmallBodyDoesNotTunnelThroughTheGround) {
    SceneObject& g = object("Ground", {0, -0.05f, 0});
    box(g, {100, 0.1f, 100});
    // In one 0.02 s step these speeds cover 1, 3 and 8 m, against a slab 0.1 m thick, so checking
    // for overlap only at the end of a step would miss it.
    for (float speed : {50.0f, 150.0f, 400.0f}) {
        SceneObject& s = object("Ball", {0, 3, 0});
        PhysicsBody& b = body(s, 0.2f);
        add<SphereCollider>(s).radius = 0.05f;
        engine().frame(0.02f);
        b.setVelocity({0, -speed, 0});
        run(1);
        // A ball that got through would keep going and be far below the slab after a second.
        EXPECT_GT(s.node().position().y, -0.06f) << "at " << speed << " m/s";
        engine().destroy(s);
        // A frame of no length lets the engine run once after the destroy without advancing time,
        // before the next ball starts at the same spot.
        engine().frame(0);
    }
}

TEST_F(PhysicsTest, KinematicBodiesFollowTheirNodeAndScriptedMovesTeleport) {
    ground();
    SceneObject& k = object("Lift", {0, 1, 0});
    body(k, 5).isKinematic = true;
    box(k, {1, 0.2f, 1});
    SceneObject& d = object("Crate", {10, 0.5f, 0});
    body(d, 5);
    box(d, {1, 1, 1});
    run(0.5f);
    k.node().setPosition({0, 3, 0});
    // A dynamic body's node is normally written by the simulation, so the scripted position has to
    // reach the body or the next step would put the crate back at z = 0.
    d.node().setPosition({10, 0.5f, 7});
    engine().frame(0.02f);
    EXPECT_NEAR(k.node().position().y, 3, 1e-5f);
    EXPECT_NEAR(d.node().position().z, 7, 0.01f);
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({0, 10, 0}, Vec3::down(), 20, hit));
    // The lift is 0.2 m thick, so its top is at 3 + 0.1. Hitting it there shows that the collision
    // shape moved too, not just the node.
    EXPECT_NEAR(hit.point.y, 3.1f, 1e-3f);
}

TEST_F(PhysicsTest, SwitchingKinematicAtRunTimeHoldsAndReleases) {
    SceneObject& load = object("Load", {0, 10, 0});
    PhysicsBody& b = body(load, 100);
    box(load, {1, 1, 1});
    run(0.5f);
    b.isKinematic = true;  // hooked
    run(0.2f);
    // Read after the switch has had time to act, so the next second tests the hold and not the
    // moment of hooking.
    float y = load.node().position().y;
    run(1);
    EXPECT_NEAR(load.node().position().y, y, 1e-4f);
    load.node().setPosition({3, y, 0});  // carried by a script
    run(0.1f);
    EXPECT_NEAR(load.node().position().x, 3, 1e-4f);
    b.isKinematic = false;  // released
    run(0.5f);
    // Half a second of free fall from rest is about 1.2 m, well past the margin.
    EXPECT_LT(load.node().position().y, y - 0.5f);
    // The fall starts where the script left the load, and the 3 m carry must not turn into
    // sideways speed on release.
    EXPECT_NEAR(load.node().position().x, 3, 0.01f);
}

TEST_F(PhysicsTest, CollidersOnChildrenFormOneBody) {
    ground();
    SceneObject& root = object("Dumbbell", {0, 2, 0});
    body(root, 10);
    SceneObject& l = object("L", {-1, 0, 0}, &root);
    box(l, {0.5f, 0.5f, 0.5f});
    SceneObject& r = object("R", {1, 0, 0}, &root);
    box(r, {0.5f, 0.5f, 0.5f});
    run(3);
    // Resting on both ends, level, at half a cube's height.
    EXPECT_NEAR(l.node().position().y, 0.25f, 0.02f);
    EXPECT_NEAR(r.node().position().y, 0.25f, 0.02f);
    RaycastHit hit;
    ASSERT_TRUE(physics->raycast({1, 5, 0}, Vec3::down(), 10, hit));
    // The hit names the child that owns the collider, while hit.body names the body on the root
    // that the collider belongs to.
    EXPECT_EQ(hit.object(), &r);
    EXPECT_EQ(hit.body, root.getComponent<PhysicsBody>());
}

TEST_F(PhysicsTest, AReparentedColliderJoinsTheBodyItNowSitsUnder) {
    SceneObject& a = object("A", {0, 2, 0});
    SceneObject& b = object("B", {4, 2, 0});
    for (SceneObject* o : {&a, &b}) {
        // Without gravity the bodies hover in place, so the test needs no ground that a ray could
        // hit instead.
        body(*o, 10).useGravity = false;
        box(*o, {1, 1, 1});
    }
    // World position (2, 2, 0), between A's side at x = 0.5 and B's at 3.5, so a ray straight down
    // meets nothing but the fin.
    SceneObject& fin = object("Fin", {2, 0, 0}, &a);
    box(fin, {0.5f, 0.5f, 0.5f});
    struct Case {
        const char* change;
        SceneObject* parent;
        const char* body;  // "" for a static collider
    } cases[] = {
        {"under A", &a, "A"},
        {"moved under B", &b, "B"},
        {"moved to the root", nullptr, ""},
        {"back under A", &a, "A"},
    };
    // The cases build on each other: each reparent starts from where the one before left the fin,
    // so their order matters.
    for (const Case& c : cases) {
        fin.setParent(c.parent, true);
        engine().frame(0.02f);
        // Read back after the move, so the ray finds the fin whatever the reparent did to its
        // position.
        Vec3 at = fin.node().position();
        RaycastHit hit;
        ASSERT_TRUE(physics->raycast(at + Vec3{0, 5, 0}, Vec3::down(), 10, hit)) << c.change;
        EXPECT_EQ(hit.object(), &fin) << c.change;
        EXPECT_EQ(hit.body ? hit.body->object().name : "", c.body) << c.change;
    }
}

TEST_F(PhysicsTest, RaycastsHonourLayerMasksTriggersAndTheIgnoredBody) {
    SceneObject& low = object("Low", {0, 0, 0});
    box(low, {4, 1, 4});
    SceneObject& high = object("High", {0, 3, 0});
    high.layer = 8;
    box(high, {4, 1, 4});
    SceneObject& zone = object("Zone", {0, 6, 0});
    box(zone, {4, 1, 4}).isTrigger = true;
    SceneObject& mover = object("Mover", {0, 9, 0});
    PhysicsBody& mb = body(mover, 1);
    mb.useGravity = false;
    box(mover, {1, 1, 1});
    struct Case { std::uint32_t mask; const PhysicsBody* ignore; bool triggers; const char* expect; };
    // From above the order is Mover, Zone, High, Low, and each case expects the first one its
    // filters leave. In the fourth, Mover is ignored, Zone is a trigger and High's layer 8 is
    // masked out, which leaves Low.
    const Case cases[] = {
        {kAllLayers, nullptr, false, "Mover"},
        {kAllLayers, &mb, false, "High"},
        {kAllLayers, &mb, true, "Zone"},
        {~(1u << 8), &mb, false, "Low"},
        {1u << 8, nullptr, false, "High"},
    };
    for (auto& c : cases) {
        RaycastHit hit;
        ASSERT_TRUE(physics->raycast({0, 20, 0}, Vec3::down(), 50, hit, c.mask, c.ignore, c.triggers));
        EXPECT_EQ(hit.object()->name, c.expect);
    }
    RaycastHit none;
    EXPECT_FALSE(physics->raycast({0, 20, 0}, Vec3::up(), 50, none));
    // A direction that is not a number must come back as a miss.
    EXPECT_FALSE(physics->raycast({0, 20, 0}, Vec3{NAN, -1, 0}, 50, none));
    // Mover, High and Low; triggers are left out unless asked for, so Zone is not counted.
    EXPECT_EQ(physics->raycastAll({0, 20, 0}, Vec3::down(), 50).size(), 3u);
}

TEST_F(PhysicsTest, LayersThatIgnoreEachOtherPassThrough) {
    SceneObject& g = ground();
    g.layer = 3;
    SceneObject& b = object("Ghost", {0, 1, 0});
    b.layer = 4;
    body(b, 1);
    box(b, {1, 1, 1});
    physics->ignoreLayerCollision(3, 4);
    // Asked with the layers swapped, because the rule must hold in both directions.
    EXPECT_FALSE(physics->layersCollide(4, 3));
    run(1);
    // A free fall of 1 s ends near -3.9; a ghost stopped by the ground would rest at 0.5.
    EXPECT_LT(b.node().position().y, -1);
}

// Counts what reaches a component, with the tags it saw and the colliders that entered.
struct Recorder : Component {
    int enter = 0, stay = 0, exit = 0, hit = 0, unhit = 0;
    // Trigger and collision entries both land here in order of arrival, while entered is filled by
    // triggers alone.
    std::vector<std::string> tags;
    std::vector<Component*> entered;
    std::function<void(const TriggerInfo&)> onEnter;
    void onTriggerEnter(const TriggerInfo& i) override {
        ++enter;
        tags.push_back(i.other->tag);
        entered.push_back(i.otherCollider);
        // Runs last, so a hook already sees this entry in enter and may destroy or disable things
        // without upsetting the record.
        if (onEnter) onEnter(i);
    }
    void onTriggerStay(const TriggerInfo&) override { ++stay; }
    void onTriggerExit(const TriggerInfo&) override { ++exit; }
    void onCollisionEnter(const CollisionInfo& c) override {
        ++hit;
        tags.push_back(c.other->tag);
    }
    void onCollisionExit(const CollisionInfo&) override { ++unhit; }
};

TEST_F(PhysicsTest, TriggersReportEnterStayAndLeaveToBothSides) {
    SceneObject& zone = object("Zone", {0, 0, 0});
    BoxCollider& zoneShape = box(zone, {2, 2, 2});
    zoneShape.isTrigger = true;
    zone.tag = "Finish";
    auto& zr = zone.addComponent<Recorder>();
    SceneObject& cargo = object("Cargo", {-5, 0, 0});
    cargo.tag = "Cargo";
    PhysicsBody& cb = body(cargo, 1);
    cb.useGravity = false;
    BoxCollider& cargoShape = box(cargo, {0.5f, 0.5f, 0.5f});
    auto& cr = cargo.addComponent<Recorder>();
    engine().frame(0.02f);
    cb.setVelocity({5, 0, 0});  // crosses the 2 m zone plus its own 0.5 m in 0.5 s
    // The shapes touch while the cargo's centre is between x = -1.25 and 1.25. Starting from -5 at
    // 5 m/s, it enters after 0.75 s and leaves after 1.25 s, so both events fall within the run.
    run(2);
    EXPECT_EQ(zr.enter, 1);
    EXPECT_EQ(zr.exit, 1);
    EXPECT_NEAR(zr.stay, 25, 3);  // a step each 0.02 s while inside
    EXPECT_EQ(cr.enter, 1);
    EXPECT_EQ(cr.exit, 1);
    EXPECT_EQ(zr.tags, std::vector<std::string>{"Cargo"});
    EXPECT_EQ(cr.tags, std::vector<std::string>{"Finish"});
    // Each side is handed the other's collision shape.
    EXPECT_EQ(zr.entered, std::vector<Component*>{&cargoShape});
    EXPECT_EQ(cr.entered, std::vector<Component*>{&zoneShape});
}

TEST_F(PhysicsTest, TwoStaticsNeverTrigger) {
    SceneObject& zone = object("Zone", {0, 0, 0});
    box(zone, {2, 2, 2}).isTrigger = true;
    auto& zr = zone.addComponent<Recorder>();
    // Placed right inside the zone, so the silence comes from neither object having a body and not
    // from a lack of overlap.
    SceneObject& wall = object("Wall", {0, 0, 0});
    box(wall, {1, 1, 1});
    run(0.5f);
    EXPECT_EQ(zr.enter, 0);
}

TEST_F(PhysicsTest, CollisionsReportEnterWithTheOtherBody) {
    SceneObject& g = ground();
    g.tag = "Ground";
    SceneObject& b = object("Crate", {0, 2, 0});
    body(b, 1);
    box(b, {1, 1, 1});
    auto& r = b.addComponent<Recorder>();
    run(2);
    // The crate lands after about 0.55 s and then stays in contact. Resting must not count as
    // further hits or as an exit.
    EXPECT_EQ(r.hit, 1);
    EXPECT_EQ(r.tags, std::vector<std::string>{"Ground"});
    EXPECT_EQ(r.unhit, 0);
    b.node().setPosition({0, 5, 0});
    // Short enough that the crate falls only about 0.05 m, so it cannot land again before the exit
    // is checked.
    run(0.1f);
    EXPECT_EQ(r.unhit, 1);
}

TEST_F(PhysicsTest, ATriggerRidingOnABodyReportsToItAndToTheBody) {
    SceneObject& wall = object("Wall", {0, 1, 5});
    wall.tag = "Wall";
    BoxCollider& wallShape = box(wall, {4, 2, 0.5f});
    SceneObject& cart = object("Cart", {0, 1, 0});
    PhysicsBody& cb = body(cart, 10);
    cb.useGravity = false;
    box(cart, {1, 1, 1});
    auto& cartRec = cart.addComponent<Recorder>();
    // The nose's tip starts at z = 1.5 + 0.5 = 2 and the cart's front at 0.5. After 3 m of travel
    // they are at 5 and 3.5, with the wall's face at 4.75.
    SceneObject& nose = object("Nose", {0, 0, 1.5f}, &cart);
    box(nose, {0.5f, 0.5f, 1}).isTrigger = true;
    auto& noseRec = nose.addComponent<Recorder>();
    engine().frame(0.02f);
    cb.setVelocity({0, 0, 2});
    run(1.5f);  // the nose's tip goes 0.25 m into the wall; the cart stops 1.25 m short
    // The nose reaches the wall first; the cart itself has not yet.
    EXPECT_EQ(noseRec.enter, 1);
    // The cart's own box touched nothing, so this entry can only have come from the nose, passed
    // on to the body it rides on.
    EXPECT_EQ(cartRec.enter, 1);
    EXPECT_EQ(noseRec.tags, std::vector<std::string>{"Wall"});
    EXPECT_EQ(cartRec.entered, std::vector<Component*>{&wallShape});  // the wall's shape, not its own nose
    EXPECT_EQ(cartRec.hit, 0);
}

TEST_F(PhysicsTest, RemovingABodyInsideACallbackIsSafe) {
    SceneObject& zone = object("Zone", {0, 0, 0});
    box(zone, {4, 4, 4}).isTrigger = true;
    auto& zr = zone.addComponent<Recorder>();
    std::vector<SceneObject*> crates;
    for (int i = 0; i < 5; ++i) {
        // Centres 0.6 m apart for crates 0.5 m wide leave gaps of 0.1 m, and all five start inside
        // the zone, so their entries fall due together.
        SceneObject& c = object("Crate" + std::to_string(i), {float(i) * 0.6f - 1.2f, 0, 0});
        body(c, 1).useGravity = false;
        box(c, {0.5f, 0.5f, 0.5f});
        crates.push_back(&c);
    }
    // Every entering crate is destroyed, its body disabled first, and the zone's collider too.
    zr.onEnter = [&](const TriggerInfo& i) {
        i.other->getComponent<PhysicsBody>()->setEnabled(false);
        engine().destroy(*i.other);
        // Turns the zone off from within its own third callback. The two crates still waiting must
        // not be reported, so enter stays at 3.
        if (zr.enter == 3) zone.getComponent<BoxCollider>()->setEnabled(false);
    };
    run(1);
    EXPECT_EQ(zr.enter, 3);
    EXPECT_EQ(physics->bodyCount(), 2u);  // the zone went before the last two came
}

TEST_F(PhysicsTest, NoNaNReachesANode) {
    SceneObject& b = object("Box", {0, 1, 0});
    PhysicsBody& pb = body(b, 1);
    box(b, {1, 1, 1});
    engine().frame(0.02f);
    pb.setVelocity({NAN, 0, 0});
    pb.addForce({INFINITY, 0, 0});
    // The force is finite here and only the point is not, but the torque worked out from it would
    // be NaN.
    pb.addForceAtPosition({1, 0, 0}, {NAN, 0, 0});
    run(0.2f);
    EXPECT_TRUE(b.node().position().isFinite());
    EXPECT_TRUE(pb.velocity().isFinite());
}

TEST_F(PhysicsTest, PushForceAcceleratesItsBody) {
    SceneObject& b = object("Sled", {0, 0, 0});
    PhysicsBody& pb = body(b, 2);
    pb.useGravity = false;
    box(b, {1, 1, 1});
    add<PushForce>(b).force = {4, 0, 0};  // 2 m/s^2
    run(1);
    EXPECT_NEAR(pb.velocity().x, 2, 0.05f);
    b.getComponent<PushForce>()->setEnabled(false);
    run(1);
    // A force left on after the component was disabled would have brought the speed to about 4 by
    // now.
    EXPECT_NEAR(pb.velocity().x, 2, 0.05f);
}

// ---- joints -----------------------------------------------------------------------

class JointTest : public PhysicsTest {
protected:
    // A 1 kg block hung at (0, 5, 0), joined to the world, pushed by a force along +x and +y.
    PhysicsJoint& hang() {
        block = &object("Block", {0, 5, 0});
        rb = &body(*block, 1);
        rb->useGravity = false;
        box(*block, {0.2f, 0.2f, 0.2f});
        // The joint is returned with its settings untouched, and callers set its motions before
        // the first step.
        return add<PhysicsJoint>(*block);
    }
    // Both pointers follow the latest hang() call, so a test that hangs several blocks must
    // destroy each one before the next.
    SceneObject* block = nullptr;
    PhysicsBody* rb = nullptr;
};

TEST_F(JointTest, EachAxisLockedLimitedOrFree) {
    struct Case { JointMotion motion; float limit; float expectX; };
    const Case cases[] = {{JointMotion::Locked, 0, 0}, {JointMotion::Limited, 0.5f, 0.5f}, {JointMotion::Free, 0, 2}};
    for (auto& c : cases) {
        PhysicsJoint& j = hang();
        j.xMotion = c.motion;
        j.yMotion = j.zMotion = JointMotion::Locked;
        j.angularXMotion = j.angularYMotion = j.angularZMotion = JointMotion::Locked;
        j.linearLimit = c.limit;
        add<PushForce>(*block).force = {4, 4, 0};  // 1 s: 2 m along x when free
        // The limited block reaches 0.5 m after half a second and is pressed against its limit for
        // the rest, so the limit has to hold under load.
        run(1);
        Vec3 p = block->node().position();
        EXPECT_NEAR(p.x, c.expectX, 0.06f) << int(c.motion);
        // The same 4 N pulls along y, which is locked in each case, so freeing x must not loosen
        // it.
        EXPECT_NEAR(p.y, 5, 0.02f) << int(c.motion);
        engine().destroy(*block);
        engine().frame(0);
    }
}

TEST_F(JointTest, ANewJointLeavesEveryAxisFree) {
    hang();
    add<PushForce>(*block).force = {0, 2, 0};
    run(1);
    // 2 N on 1 kg for 1 s lifts the block 0.5 * 2 * 1^2 = 1 m, as if there were no joint.
    EXPECT_NEAR(block->node().position().y, 6, 0.05f);
}

TEST_F(JointTest, JointsComeAndGoAtRunTime) {
    PhysicsJoint& j = hang();
    j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
    add<PushForce>(*block).force = {0, 2, 0};
    run(0.5f);
    EXPECT_NEAR(block->node().position().y, 5, 0.02f);
    // Destroys the joint alone; the block and its push stay, so it starts to rise from where it
    // was held.
    engine().destroy(j);
    run(1);
    EXPECT_GT(block->node().position().y, 5.5f);
}

TEST_F(JointTest, AJointPulledHarderThanItsBreakForceLetsGo) {
    PhysicsJoint& j = hang();
    j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
    j.breakForce = 100;
    auto& push = add<PushForce>(*block);
    push.force = {0, 50, 0};
    run(0.5f);
    EXPECT_FALSE(j.broken());
    EXPECT_NEAR(block->node().position().y, 5, 0.02f);
    // Five times the break force. Once loose, the 1 kg block shoots up at 500 m/s^2, far past the
    // height checked below.
    push.force = {0, 500, 0};
    run(0.5f);
    EXPECT_TRUE(j.broken());
    EXPECT_GT(block->node().position().y, 6);
}

TEST_F(JointTest, ConnectedAnchorIsWorkedOutAtCreation) {
    SceneObject& a = object("A", {0, 5, 0});
    body(a, 1).useGravity = false;
    box(a, {0.2f, 0.2f, 0.2f});
    SceneObject& b = object("B", {2, 5, 0});
    PhysicsBody& bb = body(b, 1);
    bb.useGravity = false;
    box(b, {0.2f, 0.2f, 0.2f});
    auto& f = add<FixedJoint>(a);
    f.connectedBody = &bb;
    f.anchor = {1, 0, 0};
    engine().frame(0.02f);
    // The anchor stands at x = 0 + 1 = 1 in the world, and B's centre is at 2, so in B's frame it
    // is at -1.
    EXPECT_NEAR(f.connectedAnchor().x, -1, 1e-4f);
    add<PushForce>(b).force = {0, 1, 0};
    run(1);
    // They move together, 2 m apart.
    EXPECT_NEAR(distance(a.node().position(), b.node().position()), 2, 0.01f);
    // The push on B also turns the pair, so the mean height is checked: 1 N on 2 kg in all lifts
    // it by about 0.25 m.
    EXPECT_GT((a.node().position().y + b.node().position().y) / 2, 5.1f);
}

// Tied to another body with a meeting point, the joint draws its anchor to that point on the
// other body (a kingpin into the jaws) instead of holding the bodies where they are; ties
// made after it without one hold the pose again.
TEST_F(JointTest, AJointTiedAtAMeetingPointDrawsTheBodiesTogetherThere) {
    SceneObject& a = object("A", {0, 5, 0});
    body(a, 1).useGravity = false;
    box(a, {0.2f, 0.2f, 0.2f});
    SceneObject& b = object("B", {2, 5, 0});
    PhysicsBody& bb = body(b, 1);
    bb.useGravity = false;
    box(b, {0.2f, 0.2f, 0.2f});
    auto& j = add<PhysicsJoint>(a);
    j.xMotion = j.yMotion = j.zMotion = JointMotion::Locked;
    j.anchor = {0.5f, 0, 0};
    engine().frame(0.02f);
    j.setConnectedBody(&bb, Vec3{0.7f, 5, 0});  // 0.2 m beyond where the anchor stands
    run(1);
    // The meeting point is given in world space and kept in B's frame: 0.7 - 2 = -1.3. With the
    // anchor 0.5 m from A, the centres end up 0.5 + 1.3 = 1.8 m apart.
    EXPECT_NEAR(j.connectedAnchor().x, -1.3f, 1e-4f);
    EXPECT_NEAR(distance(a.node().position(), b.node().position()), 1.8f, 0.01f);
    j.setConnectedBody(nullptr);
    // Tied again with no point given, the bodies must stay 1.8 m apart as they now stand, not go
    // back to the 2 m they started from.
    j.setConnectedBody(&bb);
    run(1);
    EXPECT_NEAR(distance(a.node().position(), b.node().position()), 1.8f, 0.01f);
}

TEST_F(JointTest, HingeLimitsAreRelativeToTheAngleAtCreation) {
    SceneObject& door = object("Door", {0, 2, 0});
    door.node().setLocalEulerAngles({0, 30, 0});
    PhysicsBody& db = body(door, 10);
    db.useGravity = false;
    // Centred 0.5 m out and 1 m wide, the leaf has the hinge line running along its edge, like a
    // real door.
    SceneObject& leaf = object("Leaf", {0.5f, 0, 0}, &door);
    box(leaf, {1, 2, 0.05f});
    auto& h = add<HingeJoint>(door);
    h.axis = {0, 1, 0};
    h.useLimits = true;
    h.minAngle = -45;
    h.maxAngle = 45;
    engine().frame(0.02f);
    db.addTorque({0, 50, 0}, ForceMode::Impulse);
    run(2);
    // Stopped at 45 degrees past the pose it was made in (30), not at an absolute 45.
    EXPECT_NEAR(std::fabs(h.angle()), 45, 6);
    float yaw = door.node().eulerAngles().y;
    // Either stop will do: 30 + 45 = 75, or 30 - 45 = -15, which reads as 345.
    EXPECT_TRUE(std::fabs(yaw - 75) < 6 || std::fabs(yaw - 345) < 6) << yaw;
    // The swing must turn the door about its hinge and not drag it away from there.
    EXPECT_NEAR(door.node().position().x, 0, 0.01f);
}

}  // namespace
}  // namespace cy::test
