// Several machines on one site: one is worked at a time. Switching turns the
// named drive and equipment components of the others off, shows the chosen
// machine's controls and camera, and hides the others'.
#pragma once

#include <string>
#include <vector>

#include "platform/core/reflect.h"
#include "platform/ui/ui.h"

namespace cy {

class MachineSwitch : public Component {
public:
    std::vector<SceneObject*> machines;  // each machine's root
    std::vector<SceneObject*> controls;  // on-screen controls per machine (may be shorter)
    std::vector<SceneObject*> cameras;   // camera object per machine (may be shorter)
    // Components switched with their machine, by type name, anywhere in its tree.
    std::vector<std::string> switchedTypes;
    KeyCode nextKey;
    int current = 0;
    TextLabel* nameLabel = nullptr;  // shows the current machine's name
    std::vector<std::string> names;  // names shown per machine (its object's name past the list)

    void start() override;
    void update() override;
    void fixedUpdate() override;
    void selectNext();
    void select(int index);

    template <class B> static void describe(B& t) {
        t.field("machines", &MachineSwitch::machines)
            .field("controls", &MachineSwitch::controls)
            .field("cameras", &MachineSwitch::cameras)
            .field("switchedTypes", &MachineSwitch::switchedTypes)
            .field("nextKey", &MachineSwitch::nextKey)
            .field("current", &MachineSwitch::current)
            .field("nameLabel", &MachineSwitch::nameLabel)
            .field("names", &MachineSwitch::names);
        t.op("Next", &MachineSwitch::selectNext).op("Select", &MachineSwitch::select);
    }

private:
    void apply();
};

void registerMachineSwitchTypes();

}  // namespace cy
