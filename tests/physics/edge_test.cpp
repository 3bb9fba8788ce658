// Every playable scene keeps its machines on the ground: each machine, put a
// run-up short of each side and corner of the ground and driven at full
// throttle straight at it, stops at the scene's edge instead of driving off
// the slab and falling.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "platform/physics/physics.h"
#include "tests/physics/shipped_game.h"
#include "vehicles/car_controller.h"

namespace cy::test {
namespace {

// The ground slab's top face, from the scene's "Ground" box.
struct Slab {
    float minX = 0, maxX = 0, minZ = 0, maxZ = 0, top = 0;
};

class SceneEdge : public ::testing::TestWithParam<const char*> {
protected:
    static constexpr float kRunUp = 30;    // m from the start to the slab's edge
    static constexpr float kSeconds = 14;  // long enough to reach the edge and push on it

    void SetUp() override {
        game = std::make_unique<Game>(shippedGame(GetParam()));
        ASSERT_TRUE(game->start());
        run(1);
    }
    Engine& e() { return game->engine(); }
    void run(float seconds) {
        for (int i = 0; i < int(seconds * 50 + 0.5f); ++i) e().frame(0.02f);
    }
    bool slab(Slab& s) {
        SceneObject* g = e().find("Ground");
        auto* box = g ? g->getComponent<BoxCollider>() : nullptr;
        if (!box) return false;
        Vec3 c = g->node().position() + box->center, half = box->size * 0.5f;
        s = {c.x - half.x, c.x + half.x, c.z - half.z, c.z + half.z, c.y + half.y};
        return true;
    }
    // Puts the machine kRunUp short of the slab's edge along `heading` (a unit
    // vector in x/z), facing it.
    void placeFacing(DriveController& m, const Slab& s, Vec3 heading) {
        Vec3 mid{(s.minX + s.maxX) / 2, 0, (s.minZ + s.maxZ) / 2};
        float reachX = heading.x == 0 ? 1e9f : ((heading.x > 0 ? s.maxX : s.minX) - mid.x) / heading.x;
        float reachZ = heading.z == 0 ? 1e9f : ((heading.z > 0 ? s.maxZ : s.minZ) - mid.z) / heading.z;
        float reach = std::min(reachX, reachZ) - kRunUp;
        place(m, {mid.x + heading.x * reach, s.top + 0.05f, mid.z + heading.z * reach}, Quat::lookRotation(heading));
    }
    // Puts the machine there at rest, with whatever is hitched to it moved along.
    void place(DriveController& m, Vec3 to, Quat facing) {
        Node& n = m.body->object().node();
        Vec3 from = n.position();
        Quat turn = facing * n.rotation().inverse();
        std::vector<PhysicsBody*> moved{m.body};
        for (Joint* j : e().findComponents<Joint>())
            if (j->connectedBody == m.body)
                if (auto* b = j->object().getComponent<PhysicsBody>()) moved.push_back(b);
        for (PhysicsBody* b : moved) {
            Node& bn = b->object().node();
            bn.setPositionAndRotation(to + turn * (bn.position() - from), (turn * bn.rotation()).normalized());
            b->setVelocity({});
            b->setAngularVelocity({});
        }
        for (auto* list : {&m.steeredWheels, &m.drivenWheels})
            for (PhysicsWheel* w : *list)
                if (w) w->stopSpin();
    }
    std::vector<DriveController*> machines() {
        std::vector<DriveController*> out;
        for (DriveController* m : e().findComponents<DriveController>())
            if (m->body) out.push_back(m);
        return out;
    }
    // Hands the controls to one machine for a while, and puts it back where it
    // was afterwards, out of the next one's way.
    struct Home {
        SceneEdge& t;
        DriveController& m;
        Vec3 position;
        Quat facing;
        std::string name;
        Home(SceneEdge& test, DriveController& machine) : t(test), m(machine) {
            for (DriveController* other : t.machines()) other->setEnabled(other == &m);
            position = m.body->object().node().position();
            facing = m.body->object().node().rotation();
            SceneObject* named = &m.object();
            if (named->name == "Rig" && named->parent()) named = named->parent();
            name = std::string(GetParam()) + " " + named->name;
        }
        ~Home() { t.place(m, position, facing); }
    };
    struct Drive {
        float furthest = 0, lowest = 1e9f, up = 1;
        bool inside = true;
        Vec3 last;
    };
    // Full throttle for `seconds`, then half a second to roll out; how far it got
    // along `heading`, its lowest point and whether it stayed over the slab.
    Drive drive(DriveController& m, Vec3 heading, float seconds, const Slab* s) {
        Node& n = m.body->object().node();
        Vec3 start = n.position();
        Drive r;
        const int w = key::letter('w');
        e().input().keyDown(w);
        for (int i = 0; i < int(seconds * 50); ++i) {
            e().frame(0.02f);
            Vec3 p = n.position();
            r.lowest = std::min(r.lowest, p.y);
            r.furthest = std::max(r.furthest, dot(p - start, heading));
            if (s) r.inside = r.inside && p.x > s->minX && p.x < s->maxX && p.z > s->minZ && p.z < s->maxZ;
        }
        e().input().keyUp(w);
        run(0.5f);
        r.last = n.position();
        r.up = n.up().y;
        return r;
    }
    std::unique_ptr<Game> game;
};

TEST_P(SceneEdge, MachinesDrivenAtTheEdgeStayOnTheGround) {
    Slab s;
    ASSERT_TRUE(slab(s)) << GetParam() << " has no Ground box";
    ASSERT_FALSE(machines().empty()) << GetParam();
    const float d = std::sqrt(0.5f);
    const Vec3 headings[] = {{1, 0, 0}, {-1, 0, 0}, {0, 0, 1}, {0, 0, -1}, {d, 0, d}, {-d, 0, d}, {d, 0, -d}, {-d, 0, -d}};
    for (DriveController* m : machines()) {
        Home home(*this, *m);
        for (Vec3 heading : headings) {
            placeFacing(*m, s, heading);
            Drive run = drive(*m, heading, kSeconds, &s);
            std::string at = home.name + " towards " + std::to_string(heading.x) + "," + std::to_string(heading.z);
            std::printf("%s: drove %.1f m of the %.0f m run-up, lowest %.2f m, up %.2f\n", at.c_str(), run.furthest,
                        double(kRunUp), double(run.lowest - s.top), double(run.up));
            // It drove to the edge, not only stood still...
            EXPECT_GT(run.furthest, kRunUp - 12) << at;
            // ...and stayed on the slab, on its wheels.
            EXPECT_TRUE(run.inside) << at << " left the ground";
            EXPECT_GT(run.lowest, s.top - 0.5f) << at << " fell";
            EXPECT_GT(run.up, 0.7f) << at << " tipped";
        }
    }
}

// A fence stops a machine driven at its middle from the yard's side of it.
TEST_P(SceneEdge, FencesStopMachines) {
    SceneObject* dressing = e().find("Dressing");
    if (!dressing) return;  // no fences here
    Slab s;
    ASSERT_TRUE(slab(s));
    Vec3 mid{(s.minX + s.maxX) / 2, 0, (s.minZ + s.maxZ) / 2};
    for (auto& fence : dressing->children()) {
        if (fence->name.rfind("FenceRun", 0) != 0) continue;
        Vec3 at = fence->node().position(), normal = fence->node().forward();
        if (dot(mid - at, normal) > 0) normal = normal * -1.0f;  // pointing away from the yard
        for (DriveController* m : machines()) {
            Home home(*this, *m);
            place(*m, at - normal * 15.0f + Vec3{0, s.top + 0.05f, 0}, Quat::lookRotation(normal));
            Drive run = drive(*m, normal, 8, nullptr);
            float beyond = dot(run.last - at, normal);
            std::printf("%s at %s: drove %.1f m, ends %.1f m short of it\n", home.name.c_str(), fence->name.c_str(),
                        run.furthest, double(-beyond));
            EXPECT_GT(run.furthest, 5) << home.name << " at " << fence->name << " did not drive";
            EXPECT_LT(beyond, 0) << home.name << " drove through " << fence->name;
            EXPECT_GT(run.up, 0.7f) << home.name << " tipped at " << fence->name;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, SceneEdge, ::testing::Values("oyun", "harbour", "oyun2", "traktor", "vinc", "yard"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
}  // namespace cy::test
