// The heavy-machinery pieces the dump truck is built from: a part that turns
// between two sets of local Euler angles by a movement input from 0 to 1, a
// hinge that lets a flap hang within its limits, and the keyboard input that
// drives the truck's body controls.
#pragma once

#include "platform/core/event.h"
#include "platform/core/reflect.h"

namespace cy {

class DumpTruckController;

// Turns its own node from `lowered` (input 0) to `raised` (input 1).
class RotatingPart : public Component {
public:
    enum class Mode { Linear = 0, Smooth = 1 };

    Vec3 lowered;  // lowered local Euler angles, degrees
    Vec3 raised;   // raised local Euler angles, degrees
    Mode mode = Mode::Linear;
    float startInput = 0;  // the input the part starts with
    SceneEvent onReachedMaximum, onReachedMinimum;
    SceneEvent onStartMoving, onStopMoving;
    SceneEvent onMoved;  // every frame the input changed

    float movementInput() const { return input_; }
    // An unchanged value stops the part; a new one moves it and may reach an end.
    void setMovementInput(float v);
    bool moving() const { return moving_; }
    // The local Euler angles the input selects.
    Vec3 anglesFor(float input) const;

    void awake() override;
    void lateUpdate() override;

    template <class B> static void describe(B& t) {
        t.field("_min", &RotatingPart::lowered, {.unit = "deg"})
            .field("_max", &RotatingPart::raised, {.unit = "deg"})
            .field("mode", &RotatingPart::mode)
            .field("startInput", &RotatingPart::startInput, {.min = 0, .max = 1})
            .field("onReachedMaximum", &RotatingPart::onReachedMaximum)
            .field("onReachedMinimum", &RotatingPart::onReachedMinimum)
            .field("onStartMoving", &RotatingPart::onStartMoving)
            .field("onStopMoving", &RotatingPart::onStopMoving)
            .field("onMoved", &RotatingPart::onMoved);
        t.op("SetMovementInput", &RotatingPart::setMovementInput);
    }

private:
    void setMoving(bool on);
    float input_ = 0;
    bool moving_ = false;
    bool written_ = false;  // the input was written since the last after-frame step
};

// A hinge about the object's local `axis` at its pivot. The object hangs
// under gravity, eased, with its angle (from the pose at set-up, degrees)
// held within [min, max]; limits (0, 0) hold it shut. With a connected body
// the pivot is kept on `connectedAnchor`, given in that body's space.
class KitHingeJoint : public Component {
public:
    Node* connectedBody = nullptr;
    Vec3 connectedAnchor;
    bool autoConfigureConnectedAnchor = true;  // take the anchor from the pose at set-up
    Vec3 axis = Vec3::right();
    float swingSpeed = 120;            // degrees per second towards the hanging angle
    float limitMin = 0, limitMax = 0;  // degrees
    // Active only while the limits hold the flap shut: a solid stand-in that
    // closes the opening (a swinging kinematic flap would squeeze loose loads).
    SceneObject* shutBlocker = nullptr;

    float angle() const { return angle_; }

    void start() override;
    void lateUpdate() override;

    template <class B> static void describe(B& t) {
        t.field("connectedBody", &KitHingeJoint::connectedBody)
            .field("connectedAnchor", &KitHingeJoint::connectedAnchor)
            .field("autoConfigureConnectedAnchor", &KitHingeJoint::autoConfigureConnectedAnchor)
            .field("axis", &KitHingeJoint::axis)
            .field("swingSpeed", &KitHingeJoint::swingSpeed, {.unit = "deg/s"})
            .field("limitMin", &KitHingeJoint::limitMin, {.unit = "deg"})
            .field("limitMax", &KitHingeJoint::limitMax, {.unit = "deg"})
            .field("shutBlocker", &KitHingeJoint::shutBlocker);
    }

private:
    // The angle at which the object would hang straight down, before the limits.
    float hangingAngle() const;
    Quat rest_;  // local rotation at set-up
    float angle_ = 0;
};

// A hydraulic ram drawn as a barrel and a rod aimed at each other after every frame.
class HydraulicRam : public Component {
public:
    Node* barrel = nullptr;
    Node* rod = nullptr;

    void lateUpdate() override;

    template <class B> static void describe(B& t) {
        t.field("barrel", &HydraulicRam::barrel).field("rod", &HydraulicRam::rod);
    }
};

// Reads the engine, raise and lower keys and hands them to the body controls.
class DumpTruckKeyboardInput : public Component {
public:
    DumpTruckController* controller = nullptr;
    KeyCode engineKey;
    KeyCode raiseKey;
    KeyCode lowerKey;
    bool inputEnabled = true;

    void update() override;

    template <class B> static void describe(B& t) {
        t.field("controller", &DumpTruckKeyboardInput::controller)
            .field("engineKey", &DumpTruckKeyboardInput::engineKey)
            .field("raiseKey", &DumpTruckKeyboardInput::raiseKey)
            .field("lowerKey", &DumpTruckKeyboardInput::lowerKey)
            .field("inputEnabled", &DumpTruckKeyboardInput::inputEnabled);
    }
};

void registerKitTypes();

}  // namespace cy
