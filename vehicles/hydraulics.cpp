#include "vehicles/hydraulics.h"

namespace cy::hydraulics {

void rotaryStep(Node* target, Vec3& angles, RotAxis axis, float delta, float lo, float hi) {
    if (!target) return;
    switch (axis) {
        case RotAxis::XAxis: angles.x = clamp(angles.x + delta, lo, hi); break;
        case RotAxis::YAxis: angles.y = clamp(angles.y + delta, lo, hi); break;
        case RotAxis::ZAxis: angles.z = clamp(angles.z + delta, lo, hi); break;
    }
    target->setLocalRotation(Quat::euler(angles));
}

void slideStep(Node* target, Vec3 goal, float step) {
    if (!target) return;
    target->setLocalPosition(moveToward(target->localPosition(), goal, step));
}

void aimCylinder(Node* a, Node* b) {
    if (!a || !b) return;
    a->lookAt(b->position(), a->up());
    b->lookAt(a->position(), b->up());
}

}  // namespace cy::hydraulics
