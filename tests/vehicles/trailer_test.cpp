// Trailers: coupling by distance and key, the leg, the wheels and their meshes, the covers.
#include <gtest/gtest.h>

#include "controls/key_controller.h"
#include "platform/physics/physics.h"
#include "tests/support/test_world.h"
#include "vehicles/switchboard.h"
#include "vehicles/trailer.h"

namespace cy {
namespace {

// A truck body, a trailer 3 m behind it on a joint to the world, a leg and one wheel.
const char* kYard = R"({"objects": [
  {"name": "Ground", "position": [0, -0.5, 0], "components": [{"type": "BoxCollider", "size": [200, 1, 200]}]},
  {"name": "Keys", "components": [{"type": "KeyController", "joinTrailer": "J", "openTrailer": "O"}]},
  {"name": "Board", "components": [{"type": "ONOFFTruckCrane"}]},
  {"name": "Icon", "components": [{"type": "UiImage", "enabled": false}]},
  {"name": "Truck", "position": [0, 0.6, 0], "components": [{"type": "PhysicsBody", "mass": 9000},
     {"type": "BoxCollider", "size": [2.4, 1, 6]}], "children": [{"name": "Hitch", "position": [0, 1, -2.3]}]},
  {"name": "Trailer", "position": [0, 1.2, -10], "components": [
     {"type": "PhysicsBody", "mass": 4000}, {"type": "BoxCollider", "size": [2.4, 0.3, 10]},
     {"type": "PhysicsJoint", "anchor": [0, 0.4, 4.2], "xMotion": 0, "yMotion": 0, "zMotion": 0},
     {"type": "Trailer", "keyControllerScript": "Keys", "oNOFFTruckCraneScript": "Board", "iconPoint": "Icon",
      "pointTruck": "Truck/Hitch", "pointTrailer": "Trailer/Kingpin", "truck": "Truck", "trailerJoint": "Trailer",
      "standTrailer": "Trailer/Leg", "standTrailer_UP": [0, -0.4, 3], "standTrailer_DOWN": [0, -1, 3],
      "wCol": ["Trailer/Wheel"], "wTransform": ["Trailer/WheelMesh"]}],
   "children": [{"name": "Kingpin", "position": [0, 0.4, 4.2]}, {"name": "Leg", "position": [0, -1, 3]},
                {"name": "Wheel", "position": [0.9, -0.6, -4], "components": [{"type": "PhysicsWheel", "radius": 0.5,
                 "suspensionDistance": 0.3, "spring": 80000, "damper": 8000}]},
                {"name": "WheelMesh", "position": [0.9, -0.6, -4]}]}]})";

class Trailers : public ::testing::Test {
protected:
    void SetUp() override {
        w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
        ASSERT_TRUE(w.load("yard", kYard));
        w.frames(1);
        trailer = w.component<Trailer>("Trailer");
        board = w.component<TruckCraneSwitchboard>("Board");
        icon = w.component<UiImage>("Icon");
        ASSERT_TRUE(trailer && board && icon);
    }
    // Puts the truck's coupling point this far from the trailer's (along the trailer, and aside).
    void gap(float d, float aside = 0) {
        Vec3 pin = w.find("Trailer/Kingpin")->node().position();
        Node& hitch = w.find("Truck/Hitch")->node();
        Node& truck = w.find("Truck")->node();
        truck.setPosition(truck.position() + (pin + Vec3{aside, 0, d} - hitch.position()));
    }
    void press(int key) {
        w.engine->input().keyDown(key);
        w.frames(1);
        w.engine->input().keyUp(key);
        w.frames(1);
    }
    test::TestWorld w;
    Trailer* trailer = nullptr;
    TruckCraneSwitchboard* board = nullptr;
    UiImage* icon = nullptr;
    const int J = key::letter('j');
};

TEST_F(Trailers, CouplesOnlyStrictlyCloserThanATenth) {
    board->truckStartsNext = false;  // engine running
    gap(0.1f);
    w.frames(1);
    EXPECT_FALSE(icon->enabled());
    press(J);
    EXPECT_TRUE(trailer->uncoupled);
    gap(0.05f);
    w.frames(1);
    EXPECT_TRUE(icon->enabled());
    press(J);
    EXPECT_FALSE(trailer->uncoupled);
    EXPECT_FALSE(icon->enabled());
    EXPECT_EQ(w.component<PhysicsJoint>("Trailer")->connectedBody, w.component<PhysicsBody>("Truck"));
    EXPECT_EQ(w.find("Trailer/Leg")->node().localPosition(), Vec3(0, -0.4f, 3));
    EXPECT_FLOAT_EQ(trailer->rollingTorque, Trailer::kCoupledMotorTorque);
}

// A truck reversing briskly moves its hitch past the kingpin between two frames: the path it
// took counts, not only where it ends, and the joint then draws the pin into the jaws.
TEST_F(Trailers, AHitchThatSweepsThroughTheWindowBetweenFramesCouples) {
    struct Case {
        const char* what;
        float from, to, aside;
        bool couples;
    } cases[] = {
        {"crosses the pin between two looks", 0.3f, -0.3f, 0, true},
        {"crosses a whisker inside the window", 0.3f, -0.3f, 0.09f, true},
        {"passes a tenth aside", 0.3f, -0.3f, 0.1f, false},
        {"stops short of the window", 0.5f, 0.15f, 0, false},
        {"crosses it and goes on past", -0.15f, -0.6f, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trailer->uncoupled = true;
        trailer->uncouple();
        gap(std::copysign(4.0f, c.from));  // well clear, on the side it comes from
        w.frames(1);
        board->truckStartsNext = false;
        gap(c.from, c.aside);
        w.frames(1);
        EXPECT_FALSE(icon->enabled());
        gap(c.to, c.aside);
        w.engine->input().keyDown(J);
        w.frames(1);
        w.engine->input().keyUp(J);
        EXPECT_EQ(!trailer->uncoupled, c.couples);
        if (!c.couples) continue;
        EXPECT_FALSE(icon->enabled());
        // The joint holds the kingpin at the truck's hitch, not where it stood.
        w.frames(1);
        EXPECT_LT(distance(w.component<PhysicsJoint>("Trailer")->connectedAnchor(), Vec3(0, 1, -2.3f)), 1e-3f);
    }
}

TEST_F(Trailers, NothingHappensWithTheEngineOffThoughTheIconShows) {
    gap(0.0f);
    w.frames(1);
    EXPECT_TRUE(icon->enabled());
    press(J);
    EXPECT_TRUE(trailer->uncoupled);
    EXPECT_EQ(w.component<PhysicsJoint>("Trailer")->connectedBody, nullptr);
}

TEST_F(Trailers, UncouplingWorksAtAnyDistance) {
    board->truckStartsNext = false;
    trailer->couple();
    trailer->uncoupled = false;
    gap(5);
    w.frames(1);
    press(J);
    EXPECT_TRUE(trailer->uncoupled);
    EXPECT_EQ(w.component<PhysicsJoint>("Trailer")->connectedBody, nullptr);
    EXPECT_EQ(w.find("Trailer/Leg")->node().localPosition(), Vec3(0, -1, 3));
    EXPECT_EQ(trailer->rollingTorque, 0);
}

TEST_F(Trailers, OnlyGroundedWheelsRollAndMeshesFollowTheGround) {
    trailer->couple();
    w.run(1);
    auto* wheel = w.component<PhysicsWheel>("Trailer/Wheel");
    ASSERT_TRUE(wheel->isGrounded());
    EXPECT_FLOAT_EQ(wheel->motorTorque, Trailer::kCoupledMotorTorque);
    // The mesh sits a radius above the ground under the wheel.
    EXPECT_NEAR(w.find("Trailer/WheelMesh")->node().position().y, 0.5f, 0.05f);
    // Lifted clear of the ground: no torque, and the mesh hangs a full travel below the centre.
    w.find("Ground")->setActive(false);
    w.frames(2);
    EXPECT_EQ(wheel->motorTorque, 0);
    Node& n = wheel->node();
    Vec3 hang = n.transformPoint(wheel->center) - n.up() * wheel->suspensionDistance;
    EXPECT_NEAR(distance(w.find("Trailer/WheelMesh")->node().position(), hang), 0, 1e-3);
}

TEST_F(Trailers, WheelMeshesTurnAsTheWheelsRoll) {
    trailer->uncoupled = false;  // coupled, its brakes off
    trailer->couple();
    w.run(0.5f);
    auto* truck = w.component<PhysicsBody>("Truck");
    const float speed = 3;  // m/s forward, the trailer drawn after the truck
    auto drive = [&](float seconds) {
        for (int i = 0; i < int(seconds / 0.02f); ++i) {
            truck->setVelocity({0, truck->velocity().y, speed});
            w.frames(1);
        }
    };
    drive(1);
    const float spin = trailer->wheelSpin[0];
    drive(1);
    // Rolling without slip turns the drawn wheel by the distance over its radius.
    const float expected = speed / 0.5f * kRad2Deg;
    EXPECT_NEAR(trailer->wheelSpin[0] - spin, expected, expected * 0.1f);
}

TEST(Trailer2Covers, EachPressUndoesThePreviousAndTheCoversEase) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("t", R"({"objects": [
      {"name": "Keys", "components": [{"type": "KeyController", "openTrailer": "O"}]},
      {"name": "T", "components": [{"type": "Trailer2", "keyControllerScript": "Keys", "cover0": "T/L", "cover1": "T/R",
        "cover2": "T/B", "angelFB_coverLeft": 90, "angelFB_coverRight": 90, "angelFB_coverBack": 100}],
       "children": [{"name": "L"}, {"name": "R"}, {"name": "B"}]}]})"));
    w.frames(1);
    auto* t = w.component<CoveredTrailer>("T");
    Node& left = w.find("T/L")->node();
    t->toggle();
    w.frames(1);
    float after1 = angleBetween(left.localRotation(), Quat::identity());
    EXPECT_GT(after1, 0.5f);
    EXPECT_LT(after1, 89);  // eases, never snaps
    t->toggle();  // a quick second press: back towards shut from wherever it is
    w.run(5);
    EXPECT_NEAR(angleBetween(left.localRotation(), Quat::identity()), 0, 0.5f);
    EXPECT_TRUE(t->shut);
    t->toggle();
    w.run(5);
    EXPECT_NEAR(angleBetween(left.localRotation(), Quat::angleAxis(-90, Vec3::forward())), 0, 0.5f);
    EXPECT_NEAR(angleBetween(w.find("T/B")->node().localRotation(), Quat::angleAxis(-100, Vec3::left())), 0, 0.5f);
}

}  // namespace
}  // namespace cy
