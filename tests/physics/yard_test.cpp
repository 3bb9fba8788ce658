// The test yard, headless, on the shipped assets: every machine settles without
// creeping, drives off on W, turns, and stops again; and the machine yard's
// dirt heap holds its lumps.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <cmath>
#include <cstdio>

#include "app/game.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "tests/physics/shipped_game.h"
#include "vehicles/car_controller.h"
#include "vehicles/drive_selector.h"
#include "vehicles/machine_switch.h"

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


// A machine left while it rolls coasts to its stop on rolling wheels, its brake eased
// as the pedal-up coast eases it: the full coasting torque would lock a light axle.
// Both machine switches, the test yard's and the yard's, park it so.
void leaveRollingAndWatch(Engine& e, DriveController& c, const std::function<void()>& leave, const std::string& name) {
    auto run = [&](float seconds) {
        for (int i = 0; i < int(seconds * 50 + 0.5f); ++i) e.frame(0.02f);
    };
    ASSERT_NE(c.body, nullptr) << name;
    const int w = key::letter('w');
    e.input().keyDown(w);
    run(4);
    e.input().keyUp(w);
    leave();
    float worst = 0, fastest = 0;
    for (int k = 0; k < 50; ++k) {
        run(0.02f);
        float v = dot(c.body->velocity(), c.body->node().forward());
        fastest = std::max(fastest, v);
        if (v < 1) continue;
        for (PhysicsWheel* wh : c.drivenWheels) {
            float tread = wh->rpm() * 2 * kPi / 60 * wh->radius;
            worst = std::max(worst, std::fabs((tread - v) / v));
        }
    }
    std::printf("%-10s left at %.1f m/s: worst driven-wheel slip %.3f\n", name.c_str(), fastest, worst);
    EXPECT_GT(fastest, 1) << name << " was not rolling when left";
    // A locked wheel reads 1; rolling on the yard's dirt, up to about 0.06.
    EXPECT_LT(worst, 0.1f) << name << " slid on its coasting brake";
    run(5);
}

TEST_F(Yard, AMachineLeftWhileRollingSlowsOnRollingWheels) {
    ASSERT_TRUE(game->start());
    run(3);
    auto* sel = e().find("Yard")->getComponent<DriveSelector>();
    ASSERT_NE(sel, nullptr);
    for (int i = 0; i < static_cast<int>(sel->machines.size()); ++i) {
        SceneObject* m = sel->machines[i];
        auto* c = m->getComponent<DriveController>();
        ASSERT_NE(c, nullptr) << m->name;
        sel->select(i);
        leaveRollingAndWatch(e(), *c, [&] { sel->select(i + 1); }, m->name);
    }
}

TEST(MachineYard, AMachineLeftWhileRollingSlowsOnRollingWheels) {
    auto game = std::make_unique<Game>(test::shippedGame("yard"));
    ASSERT_TRUE(game->start());
    Engine& e = game->engine();
    for (int i = 0; i < 150; ++i) e.frame(0.02f);
    auto* sw = e.find("Switch")->getComponent<MachineSwitch>();
    ASSERT_NE(sw, nullptr);
    for (int i = 0; i < static_cast<int>(sw->machines.size()); ++i) {
        SceneObject* m = sw->machines[i];
        auto* c = m->getComponentInChildren<DriveController>();
        ASSERT_NE(c, nullptr) << m->name;
        sw->select(i);
        leaveRollingAndWatch(e, *c, [&] { sw->select((i + 1) % static_cast<int>(sw->machines.size())); }, m->name);
    }
}

// Every machine's drawn wheels stand across it, axle along its right, and sit on the
// ground (no gap under them, none sunk), at rest and rolling, in the scenes they work in.
TEST(DrawnWheels, StandAcrossEachMachineOnTheGround) {
    struct Case {
        const char* scene;
        const char* machine;
        bool nextMachine;  // Tab first: the yard's second machine
    } cases[] = {
        {"yard", "Backhoe/Rig", false},
        {"yard", "DumpTruck/Rig", true},
        {"traktor", "Levels/Level1/Tractor", false},
        {"oyun2", "Levels/Level1/Forklift", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + c.machine);
        Game game(test::shippedGame(c.scene));
        ASSERT_TRUE(game.start());
        Engine& e = game.engine();
        auto run = [&](float seconds) {
            for (int i = 0; i < int(seconds * 50 + 0.5f); ++i) e.frame(0.02f);
        };
        run(1);
        if (c.nextMachine) {
            e.input().keyDown(key::Tab);
            run(0.1f);
            e.input().keyUp(key::Tab);
        }
        run(2);
        SceneObject* m = e.find(c.machine);
        ASSERT_NE(m, nullptr);
        auto* drive = m->getComponent<DriveController>();
        ASSERT_NE(drive, nullptr);
        auto* world = e.system<PhysicsWorld>();
        auto check = [&](const char* when) {
            int wheels = 0;
            for (const auto& w : drive->wheels) {
                if (!w.mesh) continue;
                auto* tyre = w.mesh->object().getComponentInChildren<MeshRenderer>();
                ASSERT_NE(tyre, nullptr);
                Node& n = tyre->object().node();
                const Vec3 axle = n.rotation() * (tyre->turn * Vec3::up());  // the model's axle is its y
                EXPECT_GT(std::fabs(dot(axle, m->node().right())), 0.98f) << w.mesh->object().name << " " << when;
                const float radius = tyre->size.x * n.lossyScale().x * 0.5f;
                RaycastHit hit;
                ASSERT_TRUE(world->raycast(n.position(), {0, -1, 0}, 3, hit, kAllLayers,
                                           m->getComponent<PhysicsBody>()));
                const float gap = n.position().y - radius * std::sqrt(std::max(0.0f, 1 - axle.y * axle.y)) - hit.point.y;
                EXPECT_NEAR(gap, 0, 0.05f) << w.mesh->object().name << " " << when;
                ++wheels;
            }
            EXPECT_GE(wheels, 4) << when;
        };
        check("at rest");
        e.input().keyDown(key::letter('w'));
        run(1.5f);
        check("rolling");
        e.input().keyUp(key::letter('w'));
    }
}

// The machine yard's dirt heap is solid: its lumps settle on the mound's slopes,
// none sunk into the mound's mesh, none rolled off far across the yard.
TEST(YardHeap, LumpsRestOnTheMound) {
    Game game(test::shippedGame("yard"));
    ASSERT_TRUE(game.start());
    Engine& e = game.engine();
    for (int i = 0; i < 6 * 50; ++i) e.frame(0.02f);
    SceneObject* pile = e.find("DirtPile");
    ASSERT_NE(pile, nullptr);
    auto* mesh = pile->getComponent<MeshRenderer>();
    ASSERT_NE(mesh, nullptr);
    // The mound's mesh: an ellipsoid of `size`, moved by `offset`.
    Vec3 centre = pile->node().position() + mesh->offset, half = mesh->size * 0.5f;
    float deepest = 0, widest = 0;
    int onMound = 0, lumps = 0;
    for (auto& lump : pile->children()) {
        auto* ball = lump->getComponent<SphereCollider>();
        if (!ball) continue;
        ++lumps;
        Vec3 p = lump->node().position();
        float r = std::hypot(p.x - centre.x, p.z - centre.z);
        float k = 1 - (r / half.x) * (r / half.x);
        float surface = k > 0 ? centre.y + half.y * std::sqrt(k) : 0.0f;
        float sunk = std::max(surface, 0.0f) + ball->radius - p.y;  // into the mesh (or the ground)
        deepest = std::max(deepest, sunk);
        widest = std::max(widest, r);
        if (surface > 0.02f && sunk < 0.05f) ++onMound;
    }
    std::printf("%d lumps: %d on the mound, sunk at most %.3f m into it, the furthest %.2f m from its middle\n", lumps,
                onMound, double(deepest), double(widest));
    ASSERT_GT(lumps, 0);
    EXPECT_LT(deepest, 0.05f);
    EXPECT_GT(onMound, lumps * 3 / 4);
    EXPECT_LT(widest, half.x + 1);
}

// Every lump of the machine yard, on the heap and in the dump truck's body, starts clear of the
// others and lying where it rests: none bursts out of another or drops in the first seconds
// (lumps placed inside each other once flew apart as the scene began).
TEST(YardHeap, LumpsStartApartAndAtRest) {
    Game game(test::shippedGame("yard"));
    ASSERT_TRUE(game.start());
    Engine& e = game.engine();
    SceneObject* bed = e.find("DumpTruck/Rig/Bed");
    ASSERT_NE(bed, nullptr);
    struct Lump {
        SceneObject* object;
        float radius;
        bool inBody;
        Vec3 placed;  // in the world, or in the body's space for the truck's load
    };
    std::vector<Lump> lumps;
    for (const char* parent : {"DirtPile", "TruckLoad"})
        for (auto& o : e.find(parent)->children())
            if (auto* ball = o->getComponent<SphereCollider>()) {
                bool inBody = std::string(parent) == "TruckLoad";
                Vec3 p = o->node().position();
                lumps.push_back({o.get(), ball->radius, inBody, inBody ? bed->node().inverseTransformPoint(p) : p});
            }
    ASSERT_GT(lumps.size(), 20u);
    float closest = 1e9f;
    for (std::size_t i = 0; i < lumps.size(); ++i)
        for (std::size_t j = i + 1; j < lumps.size(); ++j) {
            float gap = distance(lumps[i].placed, lumps[j].placed) - lumps[i].radius - lumps[j].radius;
            if (lumps[i].inBody == lumps[j].inBody) closest = std::min(closest, gap);
        }
    float moved = 0, fastest = 0;
    for (int i = 0; i < 3 * 50; ++i) {
        e.frame(0.02f);
        for (const Lump& l : lumps) {
            Vec3 p = l.object->node().position();
            moved = std::max(moved, distance(l.inBody ? bed->node().inverseTransformPoint(p) : p, l.placed));
            Vec3 v = l.object->getComponent<PhysicsBody>()->velocity();
            if (!l.inBody) fastest = std::max(fastest, v.magnitude());
        }
    }
    std::printf("%zu lumps: the closest two %.3f m apart, each within %.3f m of where it was placed over 3 s, the "
                "heap's at up to %.3f m/s\n",
                lumps.size(), double(closest), double(moved), double(fastest));
    EXPECT_GE(closest, 0);
    EXPECT_LT(moved, 0.03f);
    EXPECT_LT(fastest, 0.25f);  // a 2 mm settle, no more
}

}  // namespace
}  // namespace cy::test
