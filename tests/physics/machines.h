// The test yard on the shipped assets, headless: every wheeled machine, with
// helpers to pick one, put it somewhere clear, tilt the world into a ramp and
// measure what it does.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "app/game.h"
#include "tests/physics/shipped_game.h"
#include "platform/physics/physics.h"
#include "platform/ui/touch.h"
#include "vehicles/car_controller.h"
#include "vehicles/drive_selector.h"

namespace cy::test {

class Machines : public ::testing::Test {
public:
    static constexpr const char* kNames[6] = {"TruckCrane", "Truck", "Forklift", "Tractor", "BackhoeLoader", "DumpTruck"};
    struct Yard;

protected:
    explicit Machines(const std::string& scene = "yard_test") {
        game = std::make_unique<Game>(test::shippedGame(scene));
        started = game->start();
        until_ = e().clock().time;
    }
    Engine& e() { return game->engine(); }
    InputState& in() { return e().input(); }
    PhysicsWorld& physics() { return *e().system<PhysicsWorld>(); }
    // Frames until `seconds` more of game time have passed, counted from where
    // the last call ended (not from the frame it stopped on), as a script times;
    // it stops on the last frame that does not pass that moment, and key() then
    // gives the moment with the key, so the key goes down or up at that very time
    // inside the next frame, at every frame rate.
    void run(float seconds, float dt = 0.02f) {
        until_ += seconds;
        while (e().clock().time + dt < until_ + 1e-5f) e().frame(dt);
    }
    DriveSelector& selector() { return *e().find("Yard")->getComponent<DriveSelector>(); }
    SceneObject& machine(int i) { return *e().find(kNames[i]); }
    PhysicsBody& body(int i) { return *machine(i).getComponent<PhysicsBody>(); }
    DriveController& controller(int i) { return *machine(i).getComponent<DriveController>(); }
    // Speed along the machine's own forward axis, m/s.
    float forwardSpeed(int i) { return dot(body(i).velocity(), machine(i).node().forward()); }
    // Picks machine i and moves it to open ground beside the kerb and ramps
    // (x 85..150, z -105..185), heading +z at `speed`.
    void driveOnOpenGround(int i, float speed = 0, float z = -95) {
        selector().select(i);
        Node& n = machine(i).node();
        n.setPosition({92.0f + 11 * i, 0.05f, z});
        n.setRotation(Quat::identity());
        body(i).setVelocity({0, 0, speed});
        body(i).setAngularVelocity({});
        DriveController& c = controller(i);
        for (auto* list : {&c.steeredWheels, &c.drivenWheels})
            for (PhysicsWheel* w : *list) w->stopSpin();
    }
    // A ramp of this grade (rise over run), uphill towards +z: gravity tilted.
    void tilt(float grade) {
        float a = std::atan(grade);
        physics().setGravity({0, -9.81f * std::cos(a), -9.81f * std::sin(a)});
    }
    void key(char c, bool down) {
        int k = key::letter(c);
        float at = static_cast<float>(until_);
        down ? in().keyDown(k, at) : in().keyUp(k, at);
    }
    // The same with a finger on the centre of the on-screen control at `path` (a 1280 x 720
    // screen), through the touch router as the window's fingers go.
    void finger(std::int64_t id, const std::string& path, bool down) {
        const Vec2 screen{1280, 720};
        SceneObject* o = e().find(path);
        UiElement* el = o ? o->getComponent<UiElement>() : nullptr;
        ASSERT_TRUE(el) << path;
        ScreenRect r = el->screenRect(screen);
        Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
        TouchRouter& touch = TouchRouter::of(e());
        float at = static_cast<float>(until_);
        EXPECT_TRUE(down ? touch.fingerDown(id, c, screen, at) : touch.fingerUp(id, c, screen, at)) << path;
    }

    // Holds `kmh` on the pedal as a driver does, never letting it up: a shut
    // throttle is engine braking. Leaves the pedal where it held the speed.
    void cruise(int i, float kmh, float seconds, float dt = 0.02f) {
        for (float t = 0; t < seconds; t += dt) {
            float error = kmh / 3.6f - forwardSpeed(i);  // m/s
            pedal = clamp(pedal + 0.5f * error * dt, kLightest, 1);
            in().setAnalog("Vertical", clamp(pedal + error, kLightest, 1));
            run(dt, dt);
        }
        in().setAnalog("Vertical", pedal);
    }
    // The stick reads nothing up to 0.19.
    static constexpr float kLightest = 0.2f;
    float pedal = kLightest;

    std::unique_ptr<Game> game;
    bool started = false;
    double until_ = 0;
    void TestBody() override {}
};

// The same, outside a test fixture.
struct Machines::Yard : Machines {
    using Machines::controller;
    using Machines::driveOnOpenGround;
    using Machines::e;
    using Machines::finger;
    using Machines::key;
    using Machines::machine;
    using Machines::run;
    using Machines::selector;
    using Machines::until_;
    // Where machine i is at the moment the last run() ended, from its last physics step.
    Vec3 positionNow(int i) {
        PhysicsBody& b = *machine(i).getComponent<PhysicsBody>();
        return machine(i).node().position() + b.velocity() * float(until_ - e().clock().fixedTime);
    }
};

}  // namespace cy::test
