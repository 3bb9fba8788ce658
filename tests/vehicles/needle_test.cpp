/*
 * Drives the speed needle, the key bindings and the pedals directly in small headless worlds and
 * reads back the angles and axis values. Frames run where a needle must start or the input must
 * move on; the pedals act on the input at once.
 */
#include <gtest/gtest.h>

#include "controls/key_controller.h"
#include "tests/support/test_world.h"
#include "vehicles/axis_pedal.h"
#include "vehicles/speed_needle.h"

namespace cy::test {
namespace {

// Maps 0..360 onto -180..180, so a needle at -83.3 may read back as 276.7 and still compare equal.
float zAngle(SceneObject& o) {
    float z = o.node().eulerAngles().z;
    return z > 180 ? z - 360 : z;
}

TEST(SpeedNeedle, AngleAcrossTheRange) {
    struct Case { float speed, angle; };
    // The angle falls evenly by 201 degrees over the range: at 14.5 of 29 it is 117.7 - 100.5 =
    // 17.2. Speeds past either end stay at that end's angle.
    for (Case c : {Case{0, 117.7f}, {14.5f, 17.2f}, {29, -83.3f}, {80, -83.3f}, {-5, 117.7f}})
        EXPECT_NEAR(SpeedNeedle::angleFor(c.speed, 0, 29), c.angle, 1e-3f) << c.speed;
    EXPECT_FLOAT_EQ(SpeedNeedle::angleFor(10, 5, 5), 117.7f);  // an empty range reads the low end
}

TEST(SpeedNeedle, OnlyTheNeedleThatStartedLastMoves) {
    TestWorld w;
    Engine& e = *w.engine;
    SpeedNeedle::showSpeed(e, 10, 0, 29);  // none registered: nothing happens
    SceneObject& a = e.createObject("NeedleA");
    a.addComponent<SpeedNeedle>();
    // Running a frame before B exists makes A start first, so B is the last to start.
    w.frames(1);
    SceneObject& b = e.createObject("NeedleB");
    b.addComponent<SpeedNeedle>();
    w.frames(1);
    SpeedNeedle::showSpeed(e, 29, 0, 29);
    EXPECT_NEAR(zAngle(b), -83.3f, 1e-3f);
    EXPECT_NEAR(zAngle(a), 0, 1e-3f);
    // Its world rotation is set, whatever its parent does.
    SceneObject& parent = e.createObject("Dial");
    parent.node().setEulerAngles({0, 0, 40});
    b.setParent(&parent);
    // Had the local rotation been set, the dial's 40 degrees would add up to 57.2.
    SpeedNeedle::showSpeed(e, 14.5f, 0, 29);
    EXPECT_NEAR(zAngle(b), 17.2f, 1e-3f);
}

TEST(KeyControllerTest, ZeroNeverFiresAndTwoFieldsOnOneKeyFireTogether) {
    TestWorld w;
    Engine& e = *w.engine;
    auto& k = e.createObject("Keys").addComponent<KeyController>();
    k.horn = key::letter('h');
    k.attachLoad = key::letter('h');
    EXPECT_EQ(k.handBrake.value, 0);
    e.input().keyDown(key::letter('h'));
    // Unbound fields hold 0, so a key event with code 0 must not fire them.
    e.input().keyDown(0);
    EXPECT_TRUE(k.pressed(k.horn));
    EXPECT_TRUE(k.pressed(k.attachLoad));
    EXPECT_FALSE(k.held(k.handBrake));
    EXPECT_FALSE(k.pressed(k.handBrake));
    // A two-key control (direction and modifier), read as the crane reads it.
    auto chord = [&] { return e.input().heldShare(k.rackUpFL, k.rackModifierFL); };
    e.frame(0.02f);
    EXPECT_EQ(chord(), 0);
    k.rackUpFL = key::letter('h');
    EXPECT_EQ(chord(), 0);  // the modifier is unbound
    k.rackModifierFL = key::LeftShift;
    e.input().keyDown(key::LeftShift);
    e.frame(0.02f);
    EXPECT_EQ(chord(), 1);
}

TEST(KeyControllerTest, HasAllFortyNineBindingsAndTheCraneEngineKeyReadByName) {
    test::registerTestTypesOnce();
    const TypeInfo* t = TypeRegistry::global().find("KeyController");
    ASSERT_NE(t, nullptr);
    // Indices 0 to 48 are the 49 bindings; craneEngine comes last as the fiftieth.
    EXPECT_EQ(t->fields.size(), 50u);
    EXPECT_EQ(t->fields.front().name, "cameraOnMouse");
    EXPECT_EQ(t->fields[48].name, "openTrailer");
    EXPECT_EQ(t->fields.back().name, "craneEngine");
    for (auto& f : t->fields) EXPECT_EQ(f.kind, "key") << f.name;
}

TEST(AxisPedalTest, PedalsHoldTheAxisAndLetGoInAnyOrder) {
    TestWorld w;
    Engine& e = *w.engine;
    auto& left = e.createObject("Left").addComponent<AxisPedal>();
    left.axis = "Horizontal";
    left.value = -1;
    auto& right = e.createObject("Right").addComponent<AxisPedal>();
    right.axis = "Horizontal";
    auto& gas = e.createObject("Gas").addComponent<AxisPedal>();
    left.press();
    gas.press();
    EXPECT_FLOAT_EQ(e.input().axis("Horizontal"), -1);
    EXPECT_FLOAT_EQ(e.input().axis("Vertical"), 1);
    // The later press wins over the one still held; the two are not summed to 0.
    right.press();
    EXPECT_FLOAT_EQ(e.input().axis("Horizontal"), 1);
    right.release();
    EXPECT_FLOAT_EQ(e.input().axis("Horizontal"), -1);  // left is still down
    left.release();
    // A second release of the same pedal changes nothing.
    left.release();
    EXPECT_FLOAT_EQ(e.input().axis("Horizontal"), 0);
    gas.object().setActive(false);  // a hidden pedal lets go
    EXPECT_FLOAT_EQ(e.input().axis("Vertical"), 0);
}

}  // namespace
}  // namespace cy::test
