// DriveSelector: the test yard's machine chooser. One machine's drive
// controller runs at a time; the others are parked with their coasting brake.
#pragma once

#include <vector>

#include "vehicles/car_controller.h"

namespace cy {

class DriveSelector : public Component {
public:
    std::vector<SceneObject*> machines;  // each carries a drive controller
    int selected = 0;
    KeyCode nextKey;  // cycles the machines

    void select(int index);
    void selectNext() { select(selected + 1); }
    // Logs how far the selected machine has gone since it was chosen.
    void report();

    void start() override { select(selected); }
    void update() override {
        if (input().pressed(nextKey)) selectNext();
    }
    void fixedUpdate() override;

    template <class B> static void describe(B& t) {
        t.field("machines", &DriveSelector::machines)
            .field("selected", &DriveSelector::selected)
            .field("nextKey", &DriveSelector::nextKey);
        t.op("Select", &DriveSelector::select)
            .op("Next", &DriveSelector::selectNext)
            .op("Report", &DriveSelector::report);
    }

private:
    Vec3 from_;
};

}  // namespace cy
