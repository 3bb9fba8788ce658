// The backhoe loader's joints: key and button rules, limits, the loader arm's
// compensation, the rotary step on each axis, the legs, cylinders and cabin.
#include <gtest/gtest.h>

#include "tests/support/test_world.h"
#include "vehicles/backhoe.h"

namespace cy {
namespace {

// At this step a joint turning 10 degrees a second moves 0.2 degrees a frame; the angles expected
// below are such steps added up.
constexpr float kDt = 0.02f;
const int Shift = key::LeftShift, Ctrl = key::LeftControl;
const int Up = key::UpArrow, Down = key::DownArrow;

// The scene gives the loader arm, the left rear leg and the boom the same arrow keys, told apart
// by their modifiers: Shift, Alt and Ctrl. The plate has no box collider here, so there are no
// corners to measure and the ground check leaves the arm's angles alone. The loader has its own
// sound emitter, apart from the pump's, so a test can tell whose pitch changed.
class Backhoe : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(w.load("yard", R"({"objects": [
          {"name": "Pump", "components": [{"type": "SoundEmitter", "clip": "hydraulic", "loop": true},
            {"type": "RearArron", "targetA_L": "LegL", "targetB_R": "LegR", "speed": 1,
             "KeyFOR_L": "UpArrow", "KeyAB_L": "LeftAlt", "KeyBAK_L": "DownArrow",
             "forwardPos_L": [0, 1, 0], "rearPos_L": [0, 0, 0],
             "Arrow2": "Boom", "KeyFOR_Arrow2": "UpArrow", "KeyAB_Arrow2": "LeftControl", "KeyBAK_Arrow2": "DownArrow",
             "speedRear_Arrow2": 10, "minValue_Arrow2": -30, "maxValue_Arrow2": 30,
             "Piston1F": "CylA", "Piston2F": "CylB"}]},
          {"name": "LegL"}, {"name": "LegR"}, {"name": "Boom"},
          {"name": "CylA", "position": [0, 0, 0]}, {"name": "CylB", "position": [3, 0, 0]},
          {"name": "Loader", "components": [{"type": "SoundEmitter"},
            {"type": "FrontArrow", "KeyFOR1": "UpArrow", "KeyAB1": "LeftShift", "KeyBAK1": "DownArrow",
             "arm": "Arm", "plate": "Plate", "Det": "Det", "armSpeed": 10, "plateSpeed": 20,
             "minArmAngle": -20, "maxArmAngle": 40, "minPlateAngle": -30, "maxPlateAngle": 30}]},
          {"name": "Arm"}, {"name": "Plate"}, {"name": "Det", "rotation": [5, 0, 0]},
          {"name": "Bucket", "components": [{"type": "FrontBucket", "target": "BucketPart", "soundT": "Pump",
             "KeyFOR": "W", "KeyAB": "LeftShift", "KeyBAK": "S", "speed": 50, "minValue": -45, "maxValue": 45}]},
          {"name": "BucketPart"},
          {"name": "Legs", "components": [{"type": "FrontLift", "targetA_L": "FLegL", "targetB_R": "FLegR",
             "speed": 0.5, "KeyFOR_L": "I", "KeyAB_L": "LeftShift", "KeyBAK_L": "K",
             "forwardPos_L": [0, 0.2, 0], "rearPos_L": [0, -0.3, 0], "soundG": "Pump"}]},
          {"name": "FLegL"}, {"name": "FLegR"},
          {"name": "Cab", "components": [{"type": "SoundEmitter"},
            {"type": "Cabin", "Door_Left": "DoorL", "keyLeftDoor": "Alpha1", "angelFB_LeftDoor": 80, "doorS": "door"}]},
          {"name": "DoorL"}]})"));
        // One frame lets start() run, which finds the sound emitters and reads the linkage's 5
        // degrees. The tests set angles by hand after this, so start() cannot overwrite them.
        w.frames(1);
        pump = w.component<SoundEmitter>("Pump");
        loader = w.component<FrontLoaderArm>("Loader");
        rear = w.component<RearArm>("Pump");
    }
    void hold(std::initializer_list<int> keys) {
        for (int k : keys) w.engine->input().keyDown(k);
    }
    void letGo() { w.engine->input().releaseAll(); }
    // Turns a reading above 180 into its negative form, so 350 becomes -10 and can be compared
    // with the signed angles the joints keep.
    float angleX(const char* path) {
        float x = w.find(path)->node().localEulerAngles().x;
        return x > 180 ? x - 360 : x;
    }
    test::TestWorld w;
    SoundEmitter* pump = nullptr;
    FrontLoaderArm* loader = nullptr;
    RearArm* rear = nullptr;
};

TEST_F(Backhoe, RaisingTheArmTurnsTheBucketAndLinkageBack) {
    EXPECT_NEAR(loader->linkageAngles.x, 5, 1e-4f);  // read at set-up
    hold({Shift, Up});
    w.frames(50, kDt);  // 1 s: 10 degrees
    EXPECT_NEAR(loader->armAngles.x, 10, 1e-3f);
    // What the arm gains is taken off the other two parts: the plate goes from 0 to -10 and the
    // linkage from 5 to -5.
    EXPECT_NEAR(loader->plateAngles.x, -10, 1e-3f);
    EXPECT_NEAR(loader->linkageAngles.x, -5, 1e-3f);
    EXPECT_NEAR(angleX("Arm"), 10, 1e-2f);
    EXPECT_NEAR(angleX("Plate"), -10, 1e-2f);
    EXPECT_FLOAT_EQ(w.component<SoundEmitter>("Loader")->pitch, 1.14f);
}

TEST_F(Backhoe, ArmAtItsLimitStopsWithItsCompensation) {
    loader->armAngles.x = 40;
    loader->plateAngles.x = 7;
    // Set by hand so that an accepted step would show as the working pitch. The step to 40.2 is
    // past the limit and is refused whole: no turn, no compensation and no sound.
    w.component<SoundEmitter>("Loader")->pitch = 1;
    hold({Shift, Up});
    w.frames(10, kDt);
    EXPECT_FLOAT_EQ(loader->armAngles.x, 40);
    EXPECT_FLOAT_EQ(loader->plateAngles.x, 7);
    EXPECT_FLOAT_EQ(w.component<SoundEmitter>("Loader")->pitch, 1);
    letGo();
    w.frames(1);
    // The compensation ignores the tilt limits: at -30 the arm still drives it further.
    loader->armAngles.x = 0;
    loader->plateAngles.x = -30;
    // Five frames of 0.2 degrees turn the arm by 1, which takes the plate from -30 to -31. The
    // keys were let go first, so the button is the one thing moving the arm.
    loader->armUpPressed();
    w.frames(5, kDt);
    EXPECT_NEAR(loader->plateAngles.x, -31, 1e-3f);
}

TEST_F(Backhoe, AStillLoaderArmLeavesItsPartsAlone) {
    // Standing still, the arm, bucket and linkage are not written, so their world
    // poses stay cached; turned from outside, or moved by the keys, they are again.
    w.frames(2, kDt);
    const char* parts[] = {"Arm", "Plate", "Det"};
    // Node versions are compared because a needless write of the same angles would not show in the
    // angles themselves.
    auto versions = [&] {
        std::vector<std::uint64_t> v;
        for (const char* p : parts) v.push_back(w.find(p)->node().version());
        return v;
    };
    auto still = versions();
    w.frames(20, kDt);
    EXPECT_EQ(versions(), still);
    EXPECT_NEAR(angleX("Det"), 5, 1e-3f);
    // The arm's own stored angle is still 0, so the next frame has to turn the node back from 3 to
    // 0.
    w.find("Arm")->node().setLocalEulerAngles({3, 0, 0});
    w.frames(1, kDt);
    EXPECT_NEAR(angleX("Arm"), 0, 1e-3f);
    hold({Shift, Up});
    w.frames(5, kDt);
    // One arm step has to reach all three nodes, since the plate and linkage compensate for it.
    // Five frames of 0.2 degrees leave the arm at 1.
    for (int i = 0; i < 3; ++i) EXPECT_GT(versions()[i], still[i]) << parts[i];
    EXPECT_NEAR(angleX("Arm"), 1, 1e-3f);
}

TEST_F(Backhoe, ReversedLimitsAreSwapped) {
    // No angle lies between a minimum of 40 and a maximum of -20, so without the swap each step
    // would be refused and the arm would be stuck. Once the limits are exchanged, ten frames of
    // lowering give -2.
    loader->minArmAngle = 40;
    loader->maxArmAngle = -20;
    w.frames(1);
    EXPECT_FLOAT_EQ(loader->minArmAngle, -20);
    EXPECT_FLOAT_EQ(loader->maxArmAngle, 40);
    hold({Shift, Down});
    w.frames(10, kDt);
    EXPECT_NEAR(loader->armAngles.x, -2, 1e-3f);
}

TEST_F(Backhoe, DirectionKeyWithoutModifierDoesNothing) {
    // The up arrow belongs to the loader arm, the boom and the left rear leg, so all three are
    // checked for moving without their modifier.
    hold({Up});
    w.frames(10, kDt);
    EXPECT_FLOAT_EQ(loader->armAngles.x, 0);
    EXPECT_FLOAT_EQ(rear->joint2.angles.x, 0);
    EXPECT_EQ(w.find("LegL")->node().localPosition(), Vec3());
}

TEST_F(Backhoe, ReleasingADirectionKeySetsTheIdlePitch) {
    hold({Shift, Up});
    w.frames(2, kDt);
    EXPECT_FLOAT_EQ(w.component<SoundEmitter>("Loader")->pitch, 1.14f);
    EXPECT_FLOAT_EQ(pump->pitch, 1);  // no joint of the pump's owners moved
    // Shift stays down: letting go of the direction key is enough to bring the pitch back.
    w.engine->input().keyUp(Up);
    w.frames(1, kDt);
    EXPECT_FLOAT_EQ(w.component<SoundEmitter>("Loader")->pitch, 1);
}

TEST_F(Backhoe, TiltButtonsAndSlider) {
    loader->tiltForwardPressed();
    w.frames(10, kDt);
    EXPECT_NEAR(loader->plateAngles.x, 4, 1e-3f);
    loader->tiltForwardReleased();
    // A positive slider value tilts back: 100 times the 0.02 s frame takes 2 degrees off the 4
    // that ten button frames gave.
    loader->tiltBySlider(100);  // once, with this frame's delta
    EXPECT_NEAR(loader->plateAngles.x, 2, 1e-3f);
    loader->tiltBackPressed();
    // Two hundred frames could turn 80 degrees where 32 are left. A step that would pass the limit
    // is refused whole, so the plate can rest up to one step of 0.4 short of -30; hence the wide
    // tolerance, with a separate check that it does not go past.
    w.frames(200, kDt);
    EXPECT_NEAR(loader->plateAngles.x, -30, 0.5f);
    EXPECT_GE(loader->plateAngles.x, -30);
}

class RotaryStep : public ::testing::TestWithParam<EulerAxis> {};

// Three steps of 10 give 10, 20 and then 25, as the last one is cut at the limit. The other two
// angles must stay at zero both in the stored vector and on the node.
TEST_P(RotaryStep, TurnsOnlyItsAxisAndClamps) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("r", R"({"objects": [{"name": "Part"}]})"));
    Node& part = w.find("Part")->node();
    int i = static_cast<int>(GetParam());
    Vec3 angles;
    for (int step = 0; step < 3; ++step) hydraulics::rotaryStep(&part, angles, GetParam(), 10, -25, 25);
    Vec3 want;
    want[i] = 25;
    EXPECT_EQ(angles, want);
    Vec3 e = part.localEulerAngles();
    EXPECT_NEAR(e[i], 25, 1e-3f);
    for (int j = 0; j < 3; ++j) {
        if (j == i) continue;
        // Wraps the reading around zero, so that 359.9999 counts as -0.0001 and not as nearly a
        // full turn.
        EXPECT_NEAR(std::fmod(e[j] + 180, 360) - 180, 0, 1e-3f);
    }
    hydraulics::rotaryStep(&part, angles, GetParam(), -60, -25, 25);
    EXPECT_FLOAT_EQ(angles[i], -25);
}
INSTANTIATE_TEST_SUITE_P(Axes, RotaryStep, ::testing::Values(EulerAxis::X, EulerAxis::Y, EulerAxis::Z));

TEST(RotaryStepEdges, EqualLimitsSnapAndOutsideIsPulledToTheNearerLimit) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("r", R"({"objects": [{"name": "Part"}]})"));
    Node* part = &w.find("Part")->node();
    Vec3 a{0, 0, 0};
    // The sum is clamped, not refused as in the loader arm: 0 + 1 goes up to 12 at once, and 12 -
    // 5 comes back to 12.
    hydraulics::rotaryStep(part, a, EulerAxis::X, 1, 12, 12);
    EXPECT_FLOAT_EQ(a.x, 12);
    hydraulics::rotaryStep(part, a, EulerAxis::X, -5, 12, 12);
    EXPECT_FLOAT_EQ(a.x, 12);
    a = {80, 0, 0};
    // 80 - 1 is still outside the range, so a single step brings the angle to 30; it is not worked
    // back bit by bit.
    hydraulics::rotaryStep(part, a, EulerAxis::X, -1, -30, 30);
    EXPECT_FLOAT_EQ(a.x, 30);
    a = {3, 4, 5};
    hydraulics::rotaryStep(part, a, static_cast<EulerAxis>(7), 10, -30, 30);  // unknown axis: angles stay
    EXPECT_EQ(a, Vec3(3, 4, 5));
    hydraulics::rotaryStep(nullptr, a, EulerAxis::X, 10, -30, 30);  // no target: nothing at all
    EXPECT_EQ(a, Vec3(3, 4, 5));
}

TEST_F(Backhoe, FrontBucketJoint) {
    auto* bucket = w.component<FrontBucket>("Bucket");
    // At 50 degrees a second each frame turns 1 degree, so ten frames give 10. The sound is the
    // pump's, which the bucket's scene data names.
    hold({Shift, key::letter('w')});
    w.frames(10, kDt);
    EXPECT_NEAR(bucket->angles.x, 10, 1e-3f);
    EXPECT_FLOAT_EQ(pump->pitch, 1.14f);
    // Shift and W are still down, so each frame adds 1 degree and takes 1 off, and the angle stays
    // at 10.
    hold({key::letter('s')});  // both directions: both steps run
    w.frames(10, kDt);
    EXPECT_NEAR(bucket->angles.x, 10, 1e-3f);
    letGo();
    w.frames(1);
    EXPECT_FLOAT_EQ(pump->pitch, 1);
}

TEST_F(Backhoe, RotaryJointAtItsLimitStillRaisesThePitch) {
    // Clamping keeps the angle at 30, yet the held key pair still counts as work for the pump. The
    // loader arm differs: there a refused step leaves the pitch as it was.
    rear->joint2.angles.x = 30;
    hold({Ctrl, Up});
    w.frames(3, kDt);
    EXPECT_FLOAT_EQ(rear->joint2.angles.x, 30);
    EXPECT_FLOAT_EQ(pump->pitch, 1.14f);
}

TEST_F(Backhoe, TwoButtonsOnOneJointMakeTwoSteps) {
    rear->joint2UpPressed();
    w.frames(10, kDt);
    EXPECT_NEAR(rear->joint2.angles.x, 2, 1e-3f);
    // Both buttons now drive the same joint, so a frame turns 0.2 degrees twice: ten frames add 4
    // to the 2 already there. The boom's down button alone then takes 2 off, leaving 4.
    rear->boomUpPressed();
    w.frames(10, kDt);
    EXPECT_NEAR(rear->joint2.angles.x, 6, 1e-3f);
    rear->joint2UpReleased();
    rear->boomUpReleased();
    rear->boomDownPressed();
    w.frames(10, kDt);
    EXPECT_NEAR(rear->joint2.angles.x, 4, 1e-3f);
    EXPECT_FLOAT_EQ(pump->pitch, 1);  // buttons leave the pitch alone
}

TEST_F(Backhoe, LeftRearLegRaiseRestartsThePumpEveryFrame) {
    std::uint64_t before = pump->playCount();
    hold({key::LeftAlt, Up});
    w.frames(5, kDt);
    // The sound is played again on each of the five frames, not once per key press. Over the same
    // frames the leg moves 5 times 0.02 units, which is 0.1.
    EXPECT_EQ(pump->playCount(), before + 5);
    EXPECT_NEAR(w.find("LegL")->node().localPosition().y, 0.1f, 1e-4f);
    // The button takes 0.02 off and the key pair adds 0.02 in the same frame, so the leg ends each
    // frame where it began.
    rear->legsDownPressed();  // the lower button fights the raise key
    w.frames(5, kDt);
    EXPECT_NEAR(w.find("LegL")->node().localPosition().y, 0.1f, 1e-4f);
}

TEST_F(Backhoe, FrontLegStopsOnItsPosition) {
    Node& leg = w.find("FLegL")->node();
    hold({Shift, key::letter('i')});
    // At 0.5 units a second the leg needs 20 frames for 0.2, so 100 frames leave plenty over. The
    // exact comparison shows that it lands on the end position and does not swing about it.
    w.frames(100, kDt);
    EXPECT_EQ(leg.localPosition(), Vec3(0, 0.2f, 0));
    EXPECT_FLOAT_EQ(pump->pitch, 1.14f);
    // Without letting go, the raise key would still be down and work against the lowering that
    // follows.
    letGo();
    hold({Shift, key::letter('k')});
    w.frames(100, kDt);
    EXPECT_EQ(leg.localPosition(), Vec3(0, -0.3f, 0));
}

TEST_F(Backhoe, CylindersAimAtEachOtherAfterTheFrame) {
    Node& a = w.find("CylA")->node();
    Node& b = w.find("CylB")->node();
    // Moves one end well away from where it started, so the aim has to be worked out anew. A dot
    // product of 1 between two unit vectors means they point the same way.
    b.setPosition({0, 4, 3});
    w.frames(1);
    EXPECT_NEAR(dot(a.forward(), (b.position() - a.position()).normalized()), 1, 1e-4f);
    EXPECT_NEAR(dot(b.forward(), (a.position() - b.position()).normalized()), 1, 1e-4f);
}

TEST_F(Backhoe, CabinDoorTogglesWithEasingAndSound) {
    Node& door = w.find("DoorL")->node();
    auto* sound = w.component<SoundEmitter>("Cab");
    auto* cab = w.component<Cabin>("Cab");
    w.engine->input().keyDown(key::Alpha0 + 1);
    w.frames(1, kDt);
    letGo();
    EXPECT_FALSE(cab->leftDoor.shut);
    float first = angleBetween(door.localRotation(), Quat::identity());
    EXPECT_GT(first, 0);
    EXPECT_LT(first, 80);  // eased, not snapped
    // Each frame covers a share of the angle that is left, so the door closes in on 80 without a
    // fixed arrival time; 200 frames bring it within the 0.1 tolerance.
    w.frames(200, kDt);
    EXPECT_NEAR(angleBetween(door.localRotation(), Quat::identity()), 80, 0.1f);
    EXPECT_NEAR(door.localEulerAngles().y, 80, 0.1f);

    // Two quick presses: back towards shut from wherever it is, sound twice more.
    w.engine->input().keyDown(key::Alpha0 + 1);
    w.frames(1, kDt);
    letGo();
    // The first of the two presses sets the goal back to shut and this one sets it to open again,
    // so the door ends at 80 degrees. The release in between makes this a new press.
    w.engine->input().keyDown(key::Alpha0 + 1);
    w.frames(1, kDt);
    letGo();
    w.frames(200, kDt);
    EXPECT_NEAR(angleBetween(door.localRotation(), Quat::euler(0, 80, 0)), 0, 0.1f);
    // One sound for each of the three presses, even though the last two came while the door was
    // close to or at its open position.
    auto shots = sound->takeOneShots();
    ASSERT_EQ(shots.size(), 3u);
    EXPECT_EQ(shots[0].clip, "door");
    EXPECT_FLOAT_EQ(shots[0].volume, 0.7f);
}

// The loader's plate is kinematic: it cannot press on the ground, so the arm and the tilt
// stop where its lowest corner meets static ground, whatever loose pieces lie there.
class LoaderOnGround : public ::testing::Test {
protected:
    // Ground with its top at `top` m; the plate's floor starts 0.4 m up; a lump under it when asked.
    void load(float top, bool lump = false) {
        // A test may call load() more than once on the same engine, so the physics system is added
        // just the first time.
        if (!w.engine->system<PhysicsWorld>()) w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
        // The lump is 0.3 m high and rests on ground at height 0, below the plate's floor at 0.4.
        // It has a physics body, which is how the depth check tells it from static ground.
        std::string lumpJson = lump ? R"({"name": "Lump", "position": [0, 0.15, -2.5], "components": [
            {"type": "PhysicsBody", "mass": 20}, {"type": "BoxCollider", "size": [0.3, 0.3, 0.3]}]},)" : "";
        ASSERT_TRUE(w.load("ground", R"({"objects": [)" + lumpJson + R"(
          {"name": "Ground", "position": [0, )" + std::to_string(top - 0.5f) + R"(, 0],
           "components": [{"type": "BoxCollider", "size": [40, 1, 40]}]},
          {"name": "Loader", "components": [{"type": "SoundEmitter"},
            {"type": "FrontArrow", "KeyFOR1": "UpArrow", "KeyAB1": "LeftShift", "KeyBAK1": "DownArrow",
             "KeyFOR2": "W", "KeyAB2": "LeftControl", "KeyBAK2": "S",
             "arm": "Arm", "plate": "Arm/Plate", "Det": "Arm/Det", "armSpeed": 10, "plateSpeed": 20,
             "minArmAngle": -30, "maxArmAngle": 40, "minPlateAngle": -80, "maxPlateAngle": 80}]},
          {"name": "Arm", "position": [0, 1, 0], "children": [{"name": "Det"},
            {"name": "Plate", "position": [0, -0.5, -2], "components": [
              {"type": "PhysicsBody", "isKinematic": true, "mass": 400},
              {"type": "BoxCollider", "size": [2, 0.1, 1], "center": [0, -0.05, -0.5]},
              {"type": "BoxCollider", "size": [2, 0.6, 0.1], "center": [0, 0.2, 0]}]}]}]})"));
        // The loader's start() has to run with the boxes in place, since it gathers the plate's
        // corners from them once.
        w.frames(1);
        loader = w.component<FrontLoaderArm>("Loader");
        plate = &w.find("Arm/Plate")->node();
        groundTop = top;
    }
    // How far the plate's lowest box corner is below the ground's top.
    float depth() {
        float lowest = 1e9f;
        for (float x : {-1.f, 1.f})
            for (float z : {0.05f, 0.f, -1.f}) lowest = std::min(lowest, plate->transformPoint({x, -0.1f, z}).y);
        return groundTop - lowest;
    }
    void holdFor(std::initializer_list<int> keys, float seconds) {
        for (int k : keys) w.engine->input().keyDown(k);
        w.run(seconds, kDt);
        w.engine->input().releaseAll();
        // One more frame without keys lets the machine see the release before anything is
        // measured.
        w.frames(1, kDt);
    }
    test::TestWorld w;
    FrontLoaderArm* loader = nullptr;
    Node* plate = nullptr;
    float groundTop = 0;
};

TEST_F(LoaderOnGround, ArmAndTiltStopWhereThePlateMeetsTheGround) {
    for (bool lump : {false, true}) {
        SCOPED_TRACE(lump ? "a loose lump under the plate" : "bare ground");
        load(0, lump);
        // Four seconds ask for 40 degrees. Kept level by the compensation, the plate meets the
        // ground at about -12, well short of the -30 limit.
        holdFor({Shift, Down}, 4);  // would reach -30 degrees, 0.6 m into the ground
        EXPECT_LT(depth(), 0.015f);
        EXPECT_GT(depth(), -0.01f);  // down on the ground, not stopped short on the lump
        EXPECT_GT(loader->armAngles.x, loader->minArmAngle + 5);
    }
    // Tilted either way on the ground, the bucket turns in full and the arm rises by as little
    // as keeps it out (only a few degrees), and the arm still lifts it off.
    struct Tilt { int key; float seconds, turn; };
    for (auto [key, seconds, turn] : {Tilt{key::letter('w'), 1.5f, 30}, Tilt{key::letter('s'), 3, -60}}) {
        // The plate hangs on the arm, so its attitude is the sum of both angles. Comparing the sum
        // shows whether the bucket turned in full even though the arm moved as well.
        const float arm = loader->armAngles.x, attitude = arm + loader->plateAngles.x;
        // At 20 degrees a second, 1.5 s turn the bucket by +30 and the next 3 s by -60, so it is
        // tried on both sides of level.
        holdFor({Ctrl, key}, seconds);
        EXPECT_NEAR(loader->armAngles.x + loader->plateAngles.x, attitude + turn, 0.5f) << key;
        EXPECT_LT(depth(), 0.015f) << key;
        EXPECT_GT(depth(), -0.01f) << key;
        EXPECT_LT(loader->armAngles.x - arm, 15) << key;
    }
    const float before = depth();
    holdFor({Shift, Up}, 1);
    EXPECT_LT(depth(), before - 0.1f);
}

TEST_F(LoaderOnGround, APlateAlreadyInTheGroundRisesButGoesNoDeeper) {
    load(0.7f);  // driven into a mound, say: 0.3 m in
    const float sunk = depth();
    ASSERT_GT(sunk, 0.25f);
    // The depth already reached is what is allowed, not zero: a plate 0.3 m in may stay there, and
    // lowering must not add to it.
    holdFor({Shift, Down}, 1);
    EXPECT_LT(depth(), sunk + 0.01f);
    // Raising must not be blocked just because the plate is still below the surface after each
    // small step.
    holdFor({Shift, Up}, 1);
    EXPECT_LT(depth(), sunk - 0.1f);
}

}  // namespace
}  // namespace cy
