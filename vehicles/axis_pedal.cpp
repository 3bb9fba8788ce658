#include "vehicles/axis_pedal.h"

namespace cy {

void AxisPedal::press() {
    if (held_) return;
    held_ = true;
    if (key) input().keyDown(key);
    else input().setAnalog(axis, value);
}

void AxisPedal::release() {
    if (!held_) return;
    held_ = false;
    if (key) {
        input().keyUp(key);
        return;
    }
    // Another pedal on the same axis still down (left let go, right held) keeps the axis.
    float rest = 0;
    for (AxisPedal* p : engine().findComponents<AxisPedal>())
        if (p != this && p->held_ && p->axis == axis) rest = p->value;
    input().setAnalog(axis, rest);
}

}  // namespace cy
