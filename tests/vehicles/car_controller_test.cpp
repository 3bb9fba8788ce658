#include <gtest/gtest.h>

#include <cmath>

#include "tests/support/test_world.h"
#include "vehicles/car_controller.h"
#include "vehicles/speed_needle.h"

namespace cy::test {
namespace {

constexpr int kW = key::letter('w');
constexpr int kSpace = key::Space, kH = key::letter('h'), kU = key::letter('u'), kJ = key::letter('j');

// A small car on the ground with a key record, engine and horn emitters and a needle.
class Rig {
public:
    Rig() {
        physics = w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
        Engine& e = *w.engine;
        SceneObject& g = e.createObject("Ground");
        g.node().setPosition({0, -0.5f, 0});
        g.addComponent<BoxCollider>().size = {200, 1, 200};
        keys = &e.createObject("Keys").addComponent<KeyController>();
        keys->handBrake = kSpace;
        keys->horn = kH;
        keys->raiseLift = kU;
        keys->lowerLift = kJ;
        needle = &e.createObject("Needle").addComponent<SpeedNeedle>();
        car = &e.createObject("Car");
        car->node().setPosition({0, 0.6f, 0});
        body = &car->addComponent<PhysicsBody>();
        body->mass = 1200;
        car->addComponent<BoxCollider>().size = {1.6f, 0.5f, 3.6f};
        car->getComponent<BoxCollider>()->center = {0, 0.4f, 0};
        com = &car->createChild("COM");
        com->node().setLocalPosition({0, 0.2f, 0.1f});
        engineSound = &car->createChild("Engine").addComponent<SoundEmitter>();
        engineSound->clip = "engine";
        engineSound->loop = true;
        sus = &car->createChild("SoundSus");
        susSound = &sus->addComponent<SoundEmitter>();
        const Vec3 at[4] = {{-0.7f, 0, 1.2f}, {0.7f, 0, 1.2f}, {-0.7f, 0, -1.2f}, {0.7f, 0, -1.2f}};
        for (int i = 0; i < 4; ++i) {
            SceneObject& o = car->createChild("Col" + std::to_string(i));
            o.node().setLocalPosition(at[i]);
            cols[i] = &o.addComponent<PhysicsWheel>();
            cols[i]->radius = 0.35f;
            meshes[i] = &car->createChild("Mesh" + std::to_string(i));
            meshes[i]->node().setLocalPosition(at[i] - Vec3{0, 0.2f, 0});
        }
    }
    template <class T> T& make() {
        T& c = car->addComponent<T>();
        c.body = body;
        c.steeredWheels = {cols[0], cols[1]};
        c.drivenWheels = {cols[2], cols[3]};
        c.steeredMeshes = {meshes[0], meshes[1]};
        c.drivenMeshes = {meshes[2], meshes[3]};
        c.centerOfMass = com;
        c.engineAudio = engineSound;
        c.wheelRadius = 0.35f;
        c.maxAccel = 600;
        c.minPitch = 0.75f;
        c.maxPitch = 1.6f;
        if constexpr (!std::is_same_v<T, BackhoeDrive>) c.keys = keys;
        return c;
    }
    void frames(int n) { w.frames(n); }
    InputState& in() { return w.engine->input(); }

    TestWorld w;
    PhysicsWorld* physics;
    KeyController* keys;
    SpeedNeedle* needle;
    SceneObject* car;
    SceneObject* com;
    SceneObject* sus;
    PhysicsBody* body;
    SoundEmitter* engineSound;
    SoundEmitter* susSound;
    PhysicsWheel* cols[4];
    SceneObject* meshes[4];
};

template <class T> class EveryController : public ::testing::Test {};
using Controllers = ::testing::Types<CraneTruckDrive, TruckDrive, BackhoeDrive>;
TYPED_TEST_SUITE(EveryController, Controllers);

TYPED_TEST(EveryController, SetUpTakesPitchCentreOfMassAndWheels) {
    Rig r;
    auto& c = r.make<TypeParam>();
    r.engineSound->pitch = 0.3f;
    r.frames(1);
    EXPECT_FLOAT_EQ(c.startPitch, 1);
    EXPECT_FALSE(r.body->automaticCenterOfMass);
    EXPECT_EQ(r.body->centerOfMass, (Vec3{0, 0.2f, 0.1f}));
    ASSERT_EQ(c.wheels.size(), 4u);
    EXPECT_EQ(c.wheels[0].wheel, r.cols[0]);  // steered first
    EXPECT_EQ(c.wheels[2].wheel, r.cols[2]);
    EXPECT_EQ(c.wheels[3].meshStart, (Vec3{0.7f, -0.2f, -1.2f}));
    // Only the backhoe's controller starts its engine sound.
    EXPECT_EQ(r.engineSound->isPlaying(), (std::is_same_v<TypeParam, BackhoeDrive>));
}

TYPED_TEST(EveryController, ThrottleBrakeAndHandBrakeTable) {
    Rig r;
    auto& c = r.make<TypeParam>();
    r.frames(1);
    const int hand = std::is_same_v<TypeParam, BackhoeDrive> ? key::LeftShift : kSpace;
    // Throttle at exactly 0: the coasting brake, and no drive left over from the last step.
    c.applyDrive(0.5f, 0);
    EXPECT_FLOAT_EQ(r.cols[2]->motorTorque, 300);
    c.applyDrive(0, 0);
    EXPECT_FLOAT_EQ(r.cols[2]->brakeTorque, 980);
    EXPECT_FLOAT_EQ(r.cols[2]->motorTorque, 0);
    // Any throttle clears the brake; negative drives backwards.
    c.applyDrive(-1e-6f, 0);
    EXPECT_FLOAT_EQ(r.cols[3]->brakeTorque, 0);
    EXPECT_FLOAT_EQ(r.cols[3]->motorTorque, 600 * -1e-6f);
    // The hand brake held with no throttle is weaker than coasting.
    r.in().keyDown(hand);
    r.frames(1);  // the physics steps take the input as the last frame left it
    c.applyDrive(0, 0);
    EXPECT_FLOAT_EQ(r.cols[2]->brakeTorque, 50);
    r.frames(1);
    // Released with no throttle: for that step nothing brakes or drives; then coasting again.
    r.in().keyUp(hand);
    r.frames(1);
    c.applyDrive(0, 0);
    EXPECT_FLOAT_EQ(r.cols[2]->brakeTorque, 0);
    EXPECT_FLOAT_EQ(r.cols[2]->motorTorque, 0);
    r.frames(1);
    c.applyDrive(0, 0);
    EXPECT_FLOAT_EQ(r.cols[2]->brakeTorque, 980);
    // Front wheels steer and are never driven; rear wheels never steer.
    c.applyDrive(1, -0.5f);
    EXPECT_FLOAT_EQ(r.cols[0]->steerAngle, -15);
    EXPECT_FLOAT_EQ(r.cols[0]->motorTorque, 0);
    EXPECT_FLOAT_EQ(r.cols[2]->steerAngle, 0);
    EXPECT_FLOAT_EQ(c.throttle, 1);
}

TYPED_TEST(EveryController, OnlyTheirOwnHandBrakeKeyBrakes) {
    Rig r;
    auto& c = r.make<TypeParam>();
    r.frames(1);
    const bool ex = std::is_same_v<TypeParam, BackhoeDrive>;
    r.in().keyDown(ex ? kSpace : key::LeftShift);  // the other controllers' key
    c.applyDrive(0, 0);
    EXPECT_FLOAT_EQ(r.cols[2]->brakeTorque, 980);
}

TYPED_TEST(EveryController, DrivesFromTheAxesAndPlacesTheMeshes) {
    Rig r;
    auto& c = r.make<TypeParam>();
    r.frames(50);
    // Resting: each mesh sits its radius above the contact, along the car's up.
    for (int i = 0; i < 4; ++i) {
        WheelHit h;
        ASSERT_TRUE(r.cols[i]->getGroundHit(h));
        EXPECT_NEAR(r.meshes[i]->node().position().y - h.point.y, 0.35f, 0.01f);
    }
    r.in().setAnalog("Vertical", 1);
    r.frames(100);
    EXPECT_GT(r.car->node().position().z, 1.5f);
    EXPECT_GT(r.engineSound->pitch, 1.0f);  // towards maxPitch under throttle
    for (auto& wd : c.wheels) EXPECT_TRUE(wd.rotation >= 0 && wd.rotation < 360);
    r.in().setAnalog("Vertical", 0);
    r.frames(200);
    EXPECT_LT(r.body->velocity().magnitude(), 0.05f);  // the coasting brake stops it
    EXPECT_LT(r.engineSound->pitch, 0.9f);
}

// Letting go at speed: the rear wheels carry about 2.2 kN each as the nose
// dips, a tyre torque of under 800 N·m, less than the coasting brake's 980. It
// takes a little less than they can give and they roll on as the car slows,
// instead of locking and sliding.
TYPED_TEST(EveryController, CoastingBrakeLetsTheDrivenWheelsRoll) {
    Rig r;
    auto& c = r.make<TypeParam>();
    r.frames(50);
    r.body->setVelocity({0, 0, 8});
    r.in().setAnalog("Vertical", 1e-4f);  // rolling free up to speed
    r.frames(25);
    r.in().setAnalog("Vertical", 0);
    float worst = 0, least = 1e9f, most = 0;  // slip ratio; brake torque over the tyre's
    for (int k = 0; k < 25; ++k) {
        r.frames(1);
        float v = r.body->velocity().z;
        ASSERT_GT(v, 1);
        for (PhysicsWheel* w : c.drivenWheels) {
            worst = std::min(worst, (w->rpm() * 2 * kPi / 60 * w->radius - v) / v);
            float tyre = w->groundHit().force * w->radius * w->forwardExtremumValue;
            least = std::min(least, w->brakeTorque / tyre);
            most = std::max(most, w->brakeTorque / tyre);
        }
    }
    EXPECT_GT(worst, -0.05f) << "a driven wheel slides";
    EXPECT_LT(most, 1) << "more than the tyre gives back";
    EXPECT_GT(least, 0.6f) << "the coasting brake hardly brakes";
}

TYPED_TEST(EveryController, AWheelInTheAirHangsItsMesh) {
    Rig r;
    auto& c = r.make<TypeParam>();
    c.wheelOffset = 0.1f;
    r.car->node().setPosition({0, 20, 0});
    r.frames(2);
    EXPECT_NEAR(r.meshes[0]->node().localPosition().y, -0.2f - 0.1f, 1e-5f);
}

TYPED_TEST(EveryController, NeedleAndHorn) {
    Rig r;
    auto& c = r.make<TypeParam>();
    (void)c;
    r.frames(1);
    r.body->setVelocity({0, 0, 14.5f});
    r.frames(1);
    float z = r.needle->node().eulerAngles().z;
    const bool ex = std::is_same_v<TypeParam, BackhoeDrive>;
    if (ex) EXPECT_NEAR(z, 0, 1e-3f);  // never touches the needle
    else EXPECT_LT(z, 117.7f - 1);
    r.in().keyDown(kH);
    r.frames(1);
    EXPECT_TRUE(r.susSound->takeOneShots().empty());  // the horn is not allowed yet
}

TEST(CarControllerCraneTest, CraneModeBlocksDrivingButNotTheHorn) {
    Rig r;
    auto& c = r.make<CraneTruckDrive>();
    c.horn = "horn";
    c.hornSource = r.sus;
    c.hornAllowed = true;
    r.frames(1);
    c.drivingEnabled = false;
    r.cols[2]->motorTorque = 7;
    r.cols[0]->steerAngle = 3;
    r.in().setAnalog("Vertical", 1);
    r.in().setAnalog("Horizontal", 1);
    r.in().keyDown(kH);
    r.frames(10);
    EXPECT_FLOAT_EQ(r.cols[2]->motorTorque, 7);
    EXPECT_FLOAT_EQ(r.cols[0]->steerAngle, 3);
    auto shots = r.susSound->takeOneShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, "horn");
    c.drivingEnabled = true;
    r.frames(1);
    EXPECT_FLOAT_EQ(r.cols[0]->steerAngle, 30);
}

class TruckLift : public ::testing::Test {
protected:
    TruckLift() : truck(r.make<TruckDrive>()) {
        truck.wheelCenterMin = -0.3f;
        truck.wheelCenterMax = 0;
        truck.liftSpeed = 0.5f;
        truck.hornSource = r.sus;
        truck.suspension = "sus";
        truck.suspensionStop = "susStop";
        r.frames(1);
    }
    Rig r;
    TruckDrive& truck;
};

TEST_F(TruckLift, RaisesUntilTheBoundThenLocks) {
    r.in().keyDown(kU);
    r.frames(1);
    EXPECT_TRUE(r.susSound->isPlaying());
    EXPECT_TRUE(r.susSound->loop);  // the raising sound repeats
    r.frames(60);
    EXPECT_FALSE(truck.mayRise);
    EXPECT_TRUE(truck.maySink);
    EXPECT_FLOAT_EQ(truck.lastWheelCenter, -0.3f);
    float y = r.cols[0]->center.y;
    EXPECT_LE(y, -0.3f);
    EXPECT_GT(y, -0.3f - 0.5f * 0.02f - 1e-5f);  // past the bound by at most a step
    EXPECT_FLOAT_EQ(r.cols[3]->center.y, y);
    r.frames(5);
    EXPECT_FLOAT_EQ(r.cols[0]->center.y, y);
    r.in().keyUp(kU);
    r.frames(1);
    EXPECT_FALSE(r.susSound->isPlaying());
    auto shots = r.susSound->takeOneShots();
    ASSERT_EQ(shots.size(), 1u);
    EXPECT_EQ(shots[0].clip, "susStop");
    // Lowering from the top: the first step still goes the old way.
    r.in().keyDown(kJ);
    r.frames(1);
    EXPECT_FALSE(r.susSound->loop);  // the lowering sound plays once
    EXPECT_LT(r.cols[0]->center.y, y);
    r.frames(1);
    EXPECT_GT(r.cols[0]->center.y, y - 0.011f);
}

TEST_F(TruckLift, EqualBoundsLockBothWays) {
    truck.wheelCenterMin = truck.wheelCenterMax = 0;
    r.in().keyDown(kU);
    r.frames(1);
    EXPECT_FALSE(truck.mayRise);
    EXPECT_FALSE(truck.maySink);
    float y = r.cols[0]->center.y;
    r.in().keyDown(kJ);
    r.frames(5);
    EXPECT_FLOAT_EQ(r.cols[0]->center.y, y);
}

TEST_F(TruckLift, NotAllowedMeansNoLift) {
    truck.liftAllowed = false;
    r.in().keyDown(kU);
    r.frames(10);
    EXPECT_FLOAT_EQ(r.cols[0]->center.y, 0);
}

TEST(CarControllerSetUp, ShortMeshListsWarnAndStillDrive) {
    Rig r;
    auto& c = r.make<TruckDrive>();
    c.drivenMeshes = {r.meshes[2]};
    c.centerOfMass = nullptr;
    r.frames(1);
    EXPECT_EQ(c.wheels.size(), 3u);
    r.in().setAnalog("Vertical", 1);
    r.frames(50);
    EXPECT_GT(r.car->node().position().z, 0.2f);
}

TEST(CarControllerSetUp, ADestroyedWheelIsSkippedNotFollowed) {
    Rig r;
    auto& c = r.make<CraneTruckDrive>();
    r.frames(2);
    r.w.engine->destroy(*r.meshes[1]);
    r.w.engine->destroy(r.cols[3]->object());
    r.in().setAnalog("Vertical", 1);
    r.frames(20);  // under the address sanitizer a followed dead pointer shows here
    EXPECT_EQ(c.drivenWheels[1], nullptr);
    EXPECT_GT(r.car->node().position().z, 0.05f);
}

TEST(CarControllerFields, TheTwinsListTheirFieldsInOrder) {
    test::registerTestTypesOnce();
    auto names = [](const char* type) {
        std::vector<std::string> out;
        for (auto& f : TypeRegistry::global().find(type)->fields) out.push_back(f.name);
        return out;
    };
    auto crane = names("CarControllerCrane"), truck = names("CarControllerTruck"), ex = names("CarControllerEX");
    EXPECT_EQ(crane.front(), "keyControllerScript");
    EXPECT_EQ(truck.front(), "keyControllerScript");
    EXPECT_EQ(ex.front(), "rg");
    EXPECT_EQ(crane.back(), "blockCarController");
    EXPECT_EQ(truck.back(), "storUpTruck");
    EXPECT_EQ(ex.back(), "audioSourceCar");
    EXPECT_EQ(std::count(truck.begin(), truck.end(), "blockCarController"), 0);
}

}  // namespace
}  // namespace cy::test
