/*
 * Turns control input into the poses of the truck's moving parts. The keyboard component reads
 * keys in update and passes a direction and a held time to the controller. The parts write their
 * nodes in lateUpdate, from state kept since the last write: an input for a rotating part, an
 * angle for a hinge. A rotating part also raises start, stop and end events as its input changes.
 */
#include "dumptruck/kit.h"

#include <algorithm>
#include <cmath>

#include "dumptruck/dumptruck.h"
#include "platform/core/engine.h"

namespace cy {

// ---- RotatingPart -----------------------------------------------------------

Vec3 RotatingPart::anglesFor(float input) const {
    float t = clamp01(input);
    // Smoothstep eases both ends: an input of 0.25 becomes 0.0625 * 2.5 = 0.156, while 0, 0.5 and
    // 1 stay put.
    if (mode == Mode::Smooth) t = t * t * (3 - 2 * t);
    return lowered + (raised - lowered) * t;
}

void RotatingPart::awake() {
    input_ = startInput;
    node().setLocalEulerAngles(anglesFor(input_));
}

void RotatingPart::setMoving(bool on) {
    // Start and stop events fire on a change of state, so repeated calls are harmless.
    if (on == moving_) return;
    moving_ = on;
    (on ? onStartMoving : onStopMoving).invoke();
}

void RotatingPart::setMovementInput(float v) {
    written_ = true;
    if (v == input_) {
        setMoving(false);
        return;
    }
    // Stored as given, since anglesFor does the clamping; the end tests below therefore use >= and
    // <=.
    input_ = v;
    setMoving(true);
    onMoved.invoke(v);
    if (v >= 1) onReachedMaximum.invoke(v);
    if (v <= 0) onReachedMinimum.invoke(v);
}

void RotatingPart::lateUpdate() {
    // A frame without a write is a frame without motion.
    if (!written_) setMoving(false);
    // Cleared after the test, so each frame needs its own write to keep the part moving.
    written_ = false;
    node().setLocalEulerAngles(anglesFor(input_));
}

// ---- KitHingeJoint ------------------------------------------------------------

void KitHingeJoint::start() {
    rest_ = node().localRotation();
    if (connectedBody && autoConfigureConnectedAnchor)
        connectedAnchor = connectedBody->inverseTransformPoint(node().position());
}

float KitHingeJoint::hangingAngle() const {
    Vec3 a = axis.normalized();
    // Without an axis there is no plane to swing in, so the last angle stands.
    if (a == Vec3::zero()) return angle_;
    Node* parent = node().parent();
    Quat frame = (parent ? parent->rotation() : Quat::identity()) * rest_;
    Vec3 g = frame.inverse() * Vec3::down();  // world down in the rest frame
    Vec3 h = Vec3::down();                    // the flap hangs along its own -y
    // Dropping the parts along the axis leaves both vectors in the swing plane, where atan2 gives
    // a signed angle. From an identity rest pose, a parent turned 30 degrees about the axis yields
    // -30, which keeps the flap plumb.
    Vec3 gp = g - a * dot(g, a), hp = h - a * dot(h, a);
    // With the axis nearly vertical, gravity picks no direction in the swing plane.
    if (gp.sqrMagnitude() < 1e-8f || hp.sqrMagnitude() < 1e-8f) return angle_;
    return std::atan2(dot(a, cross(hp, gp)), dot(hp, gp)) * kRad2Deg;
}

void KitHingeJoint::lateUpdate() {
    float lo = std::min(limitMin, limitMax), hi = std::max(limitMin, limitMax);
    // Clamped before easing, so tightened limits act at once: a flap at 40 degrees snaps to 0 when
    // the limits become (0, 0).
    angle_ = clamp(angle_, lo, hi);  // limits are hard stops
    angle_ = moveToward(angle_, clamp(hangingAngle(), lo, hi), swingSpeed * clock().deltaTime);
    node().setLocalRotation(rest_ * Quat::angleAxis(angle_, axis));
    if (connectedBody) node().setPosition(connectedBody->transformPoint(connectedAnchor));
    if (shutBlocker) {
        bool shut = lo == 0 && hi == 0;
        if (shutBlocker->activeSelf() != shut) shutBlocker->setActive(shut);
    }
}

// ---- HydraulicRam ----------------------------------------------------------------

void HydraulicRam::lateUpdate() {
    if (barrel && rod) aimAtEachOther(*barrel, *rod);
}

// ---- DumpTruckKeyboardInput ---------------------------------------------------------

void DumpTruckKeyboardInput::update() {
    if (!inputEnabled || !controller) return;
    const InputState& in = input();
    if (in.pressed(engineKey)) controller->engineRunning(!controller->engineRunning());
    // Raise wins while both were down; the body tilts for the seconds its key was.
    const float raise = in.heldShare(raiseKey), lower = in.heldShare(lowerKey);
    // A raise key held for half of a 0.02 s frame gives direction 1 for 0.01 s. With neither key
    // down the controller is still called, with direction 0 and no time.
    int dir = raise > 0 ? 1 : (lower > 0 ? -1 : 0);
    controller->moveDumpBedFor(dir, (dir > 0 ? raise : lower) * clock().deltaTime);
    controller->updateLever(dir);
}

void registerKitTypes() {
    auto& r = TypeRegistry::global();
    r.add<RotatingPart>("RotatingPart");
    r.add<KitHingeJoint>("KitHingeJoint");
    r.add<HydraulicRam>("HydraulicRam");
    r.add<DumpTruckKeyboardInput>("DumpTruckKeyboardInput");
}

}  // namespace cy
