// One machine worked at a time on a site with several.
#include <gtest/gtest.h>

#include "tests/support/test_world.h"
#include "vehicles/backhoe.h"
#include "vehicles/car_controller.h"
#include "vehicles/machine_switch.h"

namespace cy {
namespace {

TEST(MachineSwitch, OnlyTheChosenMachinesNamedPartsControlsAndCameraAreOn) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("site", R"({"objects": [
      {"name": "Digger", "children": [{"name": "Arm", "components": [{"type": "RearArron"}, {"type": "Cabin"}]}]},
      {"name": "Truck", "components": [{"type": "Cabin"}, {"type": "SoundEmitter"}]},
      {"name": "DiggerUi"}, {"name": "TruckUi"}, {"name": "DiggerCam"}, {"name": "TruckCam"},
      {"name": "Label", "components": [{"type": "TextLabel"}]},
      {"name": "Switch", "components": [{"type": "MachineSwitch", "machines": ["Digger", "Truck"],
         "controls": ["DiggerUi", "TruckUi"], "cameras": ["DiggerCam", "TruckCam"],
         "switchedTypes": ["RearArron", "Cabin"], "nextKey": "Tab", "nameLabel": "Label"}]}]})"));
    w.frames(1);
    auto* sw = w.component<MachineSwitch>("Switch");
    // The order is the digger's arm and cabin, the truck's cabin, the two control panels and the
    // two cameras. The digger's components sit on a child and the truck's on the machine itself,
    // so both places are covered.
    auto state = [&] {
        return std::vector<bool>{w.component<RearArm>("Digger/Arm")->enabled(), w.component<Cabin>("Digger/Arm")->enabled(),
                                 w.component<Cabin>("Truck")->enabled(), w.find("DiggerUi")->activeSelf(),
                                 w.find("TruckUi")->activeSelf(), w.find("DiggerCam")->activeSelf(),
                                 w.find("TruckCam")->activeSelf()};
    };
    // The first frame alone has chosen machine 0. No names are given, so the label shows the
    // object's own name.
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, true, false, true, false}));
    EXPECT_EQ(w.component<TextLabel>("Label")->text, "Digger");
    EXPECT_TRUE(w.component<SoundEmitter>("Truck")->enabled());  // types not listed stay as they are

    w.engine->input().keyDown(key::Tab);
    w.frames(1);
    // Tab is let go so that later changes come from the direct calls alone.
    w.engine->input().releaseAll();
    EXPECT_EQ(sw->current, 1);
    EXPECT_EQ(state(), (std::vector<bool>{false, false, true, false, true, false, true}));
    EXPECT_EQ(w.component<TextLabel>("Label")->text, "Truck");

    // From the last machine, 1, the next one is 0 again.
    sw->selectNext();  // wraps round
    EXPECT_EQ(sw->current, 0);
    // Indices past the end and below zero must both leave the choice, and with it every switched
    // part, as it was.
    sw->select(7);  // out of range: nothing changes
    sw->select(-1);
    EXPECT_EQ(sw->current, 0);
    EXPECT_EQ(state(), (std::vector<bool>{true, true, false, true, false, true, false}));
}

TEST(MachineSwitch, ShortListsAndNoMachines) {
    test::TestWorld w;
    // The first switch has two machines but one name, and no controls, cameras or types to switch;
    // the second has no machines at all.
    ASSERT_TRUE(w.load("site", R"({"objects": [{"name": "A"}, {"name": "B"},
      {"name": "Label", "components": [{"type": "TextLabel"}]},
      {"name": "Switch", "components": [{"type": "MachineSwitch", "machines": ["A", "B"], "nameLabel": "Label",
                                          "names": ["Machine A"]}]},
      {"name": "Empty", "components": [{"type": "MachineSwitch"}]}]})"));
    w.frames(1);
    EXPECT_EQ(w.component<TextLabel>("Label")->text, "Machine A");
    w.component<MachineSwitch>("Switch")->selectNext();
    EXPECT_EQ(w.component<MachineSwitch>("Switch")->current, 1);
    EXPECT_EQ(w.component<TextLabel>("Label")->text, "B");  // past the names: the object's own
    // With nothing to step through, the index has to stay at 0.
    w.component<MachineSwitch>("Empty")->selectNext();
    EXPECT_EQ(w.component<MachineSwitch>("Empty")->current, 0);
}

}  // namespace
}  // namespace cy

namespace cy {
namespace {

// Switching a machine off stops its drive from updating, so torque left on a wheel would stay
// there. Leaving the machine therefore has to clear the motor and put the brake on.
TEST(MachineSwitch, AMachineLeftBehindIsParked) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("site", R"({"objects": [
      {"name": "Car", "components": [{"type": "CarControllerEX", "WColBack": ["Car/Wheel"]}],
       "children": [{"name": "Wheel", "components": [{"type": "PhysicsWheel"}]}]},
      {"name": "Other"},
      {"name": "Switch", "components": [{"type": "MachineSwitch", "machines": ["Car", "Other"],
         "switchedTypes": ["CarControllerEX"]}]}]})"));
    w.frames(1);
    auto* wheel = w.component<PhysicsWheel>("Car/Wheel");
    // These values stand for a machine under power. They are set after the frame so that the drive
    // does not overwrite them.
    wheel->motorTorque = 400;
    wheel->brakeTorque = 0;
    // No frame follows before the checks: the parking has to happen within this call.
    w.component<MachineSwitch>("Switch")->selectNext();
    EXPECT_FALSE(w.component<BackhoeDrive>("Car")->enabled());
    EXPECT_FLOAT_EQ(wheel->motorTorque, 0);
    EXPECT_FLOAT_EQ(wheel->brakeTorque, w.component<BackhoeDrive>("Car")->coastBrake);
}

}  // namespace
}  // namespace cy
