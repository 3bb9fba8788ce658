// Wheel meshes on the ground and kerbs crossed upright, every machine.
#include "platform/render/render_components.h"
#include "tests/physics/machines.h"

namespace cy::test {
namespace {

// The drawn radius of a wheel mesh: half its width across the tread.
float drawnRadius(Node& mesh) {
    SceneObject& o = mesh.object();
    auto* r = o.getComponent<MeshRenderer>();
    if (!r) r = o.getComponentInChildren<MeshRenderer>();
    return r ? 0.5f * r->size.x * mesh.lossyScale().x : 0;
}

// Selected or parked, every wheel mesh touches the ground under its wheel.
TEST_F(Machines, EveryWheelMeshSitsOnTheGround) {
    ASSERT_TRUE(started);
    for (int selected : {1, 3}) {
        selector().select(selected);
        run(3);
        for (int i = 0; i < 6; ++i) {
            DriveController& c = controller(i);
            ASSERT_FALSE(c.wheels.empty()) << kNames[i];
            float worst = 0;
            for (auto& w : c.wheels) {
                WheelHit hit;
                ASSERT_TRUE(w.wheel->getGroundHit(hit)) << kNames[i];
                Node& mesh = *w.mesh;
                float gap = dot(mesh.position() - hit.point, machine(i).node().up()) - drawnRadius(mesh);
                if (std::fabs(gap) > std::fabs(worst)) worst = gap;
                EXPECT_LT(std::fabs(gap), 0.02f) << kNames[i] << " " << mesh.object().name;
            }
            std::printf("%-13s (%s): worst wheel gap %+.4f m\n", kNames[i], i == selected ? "driven" : "parked", worst);
        }
    }
}

// Over the yard's 15 cm kerb at 15 km/h (the forklift at its own top speed).
TEST_F(Machines, KerbIsCrossedUpright) {
    ASSERT_TRUE(started);
    for (int i = 0; i < 6; ++i) {
        selector().select(i);
        Node& n = machine(i).node();
        float start = n.position().z;
        body(i).setVelocity({0, 0, 15 / 3.6f});
        key('w', true);
        float lowest = 1, t = 0;
        while (n.position().z < 34 && t < 20) {
            run(0.02f);
            t += 0.02f;
            lowest = std::min(lowest, n.up().y);
        }
        key('w', false);
        run(1);
        std::printf("%-13s over the kerb from z %.0f: least upright %.3f (%.1f deg), at z %.1f after %.1f s\n",
                    kNames[i], start, lowest, std::acos(clamp(lowest, -1, 1)) * kRad2Deg, n.position().z, t);
        EXPECT_GT(lowest, std::cos(15 * kDeg2Rad)) << kNames[i] << " tipped";
        EXPECT_GE(n.position().z, 34) << kNames[i] << " stuck at the kerb";
        EXPECT_GT(n.up().y, 0.99f) << kNames[i];
    }
}

}  // namespace
}  // namespace cy::test

namespace cy::test {
namespace {

// A lump of dirt, 40 kg and half a metre across, lying 6 m ahead of a tyre at `tyre`.
PhysicsBody& lumpAhead(Engine& e, Vec3 tyre) {
    SceneObject& lump = e.createObject("Lump");
    lump.node().setPosition({tyre.x, 0.25f, tyre.z + 6});
    auto& b = lump.addComponent<PhysicsBody>();
    b.mass = 40;
    lump.addComponent<SphereCollider>().radius = 0.25f;
    return b;
}

// A wheel that meets a lump of dirt (40 kg, half a metre across) climbs over it
// or shoves it aside: the lump is not shot away (it once left at up to 170 m/s)
// and the machine rises no more than climbing it lifts it.
TEST_F(Machines, AWheelOverALumpOfDirtThrowsNothing) {
    ASSERT_TRUE(started);
    for (int i : {1, 3, 4, 5}) {
        driveOnOpenGround(i, 10 / 3.6f);
        run(0.3f);
        Node& n = machine(i).node();
        PhysicsWheel* front = controller(i).wheels.front().wheel;
        PhysicsBody& b = lumpAhead(e(), front->node().position());
        float ground = n.position().y, rise = 0, fastest = 0;
        key('w', true);
        for (float t = 0; t < 4; t += 0.02f) {
            run(0.02f);
            rise = std::max(rise, n.position().y - ground);
            fastest = std::max(fastest, b.velocity().magnitude());
        }
        key('w', false);
        std::printf("%-13s over a lump at 10 km/h: lump up to %.2f m/s, machine up to %.2f m\n", kNames[i], fastest,
                    rise);
        EXPECT_LT(fastest, 6) << kNames[i] << " shoots the lump";
        EXPECT_LT(rise, 0.8f) << kNames[i] << " is thrown up";
        b.object().setActive(false);
    }
}

// Straight at a lump of dirt as tall as half a wheel, from a walk to top speed:
// the wheel climbs it as a tyre rides up its face and the machine is never
// thrown (a ray that jumps onto the lump's top once drove the bump stop
// 0.25-0.5 m past its travel in one step, and machines rose 1.2 m at 2.9 m/s).
TEST_F(Machines, AWheelClimbsALumpAsATyreDoes) {
    ASSERT_TRUE(started);
    for (int i = 0; i < 6; ++i) {
        std::vector<float> speeds{5, 20};  // km/h, and the top speed where it is higher
        if (controller(i).maxSpeed > 20) speeds.push_back(controller(i).maxSpeed);
        for (float kmh : speeds) {
            driveOnOpenGround(i, kmh / 3.6f);
            run(0.3f);
            Node& n = machine(i).node();
            PhysicsWheel* front = controller(i).wheels.front().wheel;
            PhysicsBody& lump = lumpAhead(e(), front->node().transformPoint(front->center));
            float ground = n.position().y, rise = 0, upwards = 0;
            key('w', true);
            for (float t = 0; t < 4; t += 0.02f) {
                run(0.02f);
                rise = std::max(rise, n.position().y - ground);
                upwards = std::max(upwards, body(i).velocity().y);
            }
            key('w', false);
            lump.object().setActive(false);
            std::printf("%-13s at a lump from %2.0f km/h: body up to %.2f m, rising at up to %.2f m/s\n", kNames[i], kmh,
                        rise, upwards);
            EXPECT_LT(rise, 0.9f) << kNames[i] << " at " << kmh << " km/h";
            EXPECT_LT(upwards, 1.8f) << kNames[i] << " at " << kmh << " km/h";
        }
    }
}

}  // namespace
}  // namespace cy::test
