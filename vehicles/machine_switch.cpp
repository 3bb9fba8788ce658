#include "vehicles/machine_switch.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "vehicles/car_controller.h"

namespace cy {

namespace {
// A machine left behind is parked: a disabled drive controller would keep
// whatever torque it last gave its wheels.
void park(DriveController& car) {
    car.applyDrive(0, 0);
    for (PhysicsWheel* w : car.drivenWheels)
        if (w) w->motorTorque = 0;
}

void setSwitched(SceneObject& o, const std::vector<std::string>& types, bool on) {
    for (auto& c : o.components()) {
        if (std::find(types.begin(), types.end(), c->typeName()) == types.end()) continue;
        if (!on && c->enabled())
            if (auto* car = dynamic_cast<DriveController*>(c.get())) park(*car);
        c->setEnabled(on);
    }
    for (auto& ch : o.children()) setSwitched(*ch, types, on);
}
}  // namespace

void MachineSwitch::start() { apply(); }

void MachineSwitch::update() {
    if (input().pressed(nextKey)) selectNext();
}

// A machine left while it still rolls slows as with the pedal up.
void MachineSwitch::fixedUpdate() {
    for (int i = 0; i < static_cast<int>(machines.size()); ++i)
        if (i != current && machines[i]) coastIfParked(*machines[i]);
}

void MachineSwitch::selectNext() {
    if (machines.empty()) return;
    select((current + 1) % static_cast<int>(machines.size()));
}

void MachineSwitch::select(int index) {
    if (index < 0 || index >= static_cast<int>(machines.size())) return;
    current = index;
    apply();
}

void MachineSwitch::apply() {
    current = std::clamp(current, 0, std::max(0, static_cast<int>(machines.size()) - 1));
    // Everything off first, so a camera or control shared by two machines ends up on.
    for (std::size_t i = 0; i < machines.size(); ++i) {
        if (machines[i] && static_cast<int>(i) != current) setSwitched(*machines[i], switchedTypes, false);
        if (i < controls.size() && controls[i]) controls[i]->setActive(false);
        if (i < cameras.size() && cameras[i]) cameras[i]->setActive(false);
    }
    std::size_t c = static_cast<std::size_t>(current);
    if (c < machines.size() && machines[c]) {
        setSwitched(*machines[c], switchedTypes, true);
        if (nameLabel) nameLabel->text = c < names.size() ? names[c] : machines[c]->name;
    }
    if (c < controls.size() && controls[c]) controls[c]->setActive(true);
    if (c < cameras.size() && cameras[c]) cameras[c]->setActive(true);
}

void registerMachineSwitchTypes() { TypeRegistry::global().add<MachineSwitch>("MachineSwitch"); }

}  // namespace cy
