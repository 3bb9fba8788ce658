// AxisPedal: an on-screen pedal or steering button for touch screens. Its
// button's press and release (scene events bound to Press and Release) hold the
// named input axis ("Vertical", "Horizontal") at `value`, as a stick would.
#pragma once

#include <string>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace cy {

class AxisPedal : public Component {
public:
    std::string axis = "Vertical";
    float value = 1;  // -1..1 while held
    // A key the pedal holds instead of setting the axis: the axis then eases in and
    // out as it does for the keyboard, so letting go of the throttle lets the
    // machine coast as letting go of W does (an axis dropped to 0 at once leaves
    // the drive's last motor torque pulling). 0: set the axis directly.
    KeyCode key;

    void press();
    void release();
    bool held() const { return held_; }

    void onDisable() override { release(); }

    template <class B> static void describe(B& t) {
        t.field("axis", &AxisPedal::axis)
            .field("value", &AxisPedal::value, {.min = -1, .max = 1})
            .field("key", &AxisPedal::key);
        t.op("Press", &AxisPedal::press).op("Release", &AxisPedal::release);
    }

private:
    bool held_ = false;
};

}  // namespace cy
