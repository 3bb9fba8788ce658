#include "vehicles/drive_selector.h"

#include <cstdio>

namespace cy {

void DriveSelector::select(int index) {
    int n = static_cast<int>(machines.size());
    if (n == 0) return;
    selected = ((index % n) + n) % n;
    for (int i = 0; i < n; ++i) {
        SceneObject* m = machines[i];
        if (!m) continue;
        auto* c = m->getComponent<DriveController>();
        if (!c) continue;
        bool on = i == selected;
        if (!on && c->enabled()) c->coastParked();  // parked: no drive, the coasting brake holds it
        c->setEnabled(on);
    }
    if (SceneObject* m = machines[selected]) {
        from_ = m->node().position();
        log().info("yard: driving " + m->name);
    }
}

// A machine left while it still rolls slows on its eased coasting brake, as it
// would with the pedal up, instead of locking its wheels on a light axle.
void DriveSelector::fixedUpdate() {
    for (int i = 0; i < static_cast<int>(machines.size()); ++i)
        if (i != selected && machines[i]) coastIfParked(*machines[i]);
}

void DriveSelector::report() {
    if (machines.empty() || !machines[selected]) return;
    SceneObject* m = machines[selected];
    float d = distance(m->node().position(), from_);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f", d);
    log().info("yard: " + m->name + (d >= 1 ? " moved " : " did not move, ") + buf + " m");
}

}  // namespace cy
