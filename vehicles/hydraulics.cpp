/*
 * Moves joint nodes by clamped or goal-limited steps and aims cylinder ends at each other. The
 * turning and aiming helpers keep a caller-owned record of their last write and return early while
 * it still holds.
 */
#include "vehicles/hydraulics.h"

namespace cy::hydraulics {

// The caller's `angles` carry the joint's state between calls and are never read back from the
// node: 40 plus 5 with `hi` 42 stores 42.
void rotaryStep(Node* target, Vec3& angles, EulerAxis axis, float delta, float lo, float hi) {
    if (!target) return;
    switch (axis) {
        case EulerAxis::X: angles.x = clamp(angles.x + delta, lo, hi); break;
        case EulerAxis::Y: angles.y = clamp(angles.y + delta, lo, hi); break;
        case EulerAxis::Z: angles.z = clamp(angles.z + delta, lo, hi); break;
    }
    target->setLocalRotation(Quat::euler(angles));
}

void slideStep(Node* target, Vec3 goal, float step) {
    if (!target) return;
    target->setLocalPosition(moveToward(target->localPosition(), goal, step));
}

namespace {

// `to` in the space of `from`'s parent, relative to `from`.
Vec3 seenFrom(const Node& from, const Node& to) {
    const Node* p = from.parent();
    Vec3 local = p ? p->inverseTransformPoint(to.position()) : to.position();
    return local - from.localPosition();
}

// Below a tenth of a millimetre the cylinder would not turn visibly.
bool same(Vec3 a, Vec3 b) { return (a - b).sqrMagnitude() < 1e-8f; }

}  // namespace

void applyTurn(Node* target, Vec3 angles, AppliedTurn& last) {
    if (!target) return;
    // The node's own rotation is compared too, so a turn written elsewhere gets overwritten.
    if (last.applied && angles == last.angles && target->localRotation() == last.turn) return;
    target->setLocalEulerAngles(angles);
    last = {angles, target->localRotation(), true};
}

void aimCylinder(Node* a, Node* b, CylinderAim& last) {
    if (!a || !b) return;
    Vec3 bFromA = seenFrom(*a, *b), aFromB = seenFrom(*b, *a);
    // `last` changes only on a re-aim, so slow drift adds up until it passes the threshold.
    if (last.aimed && same(bFromA, last.bFromA) && same(aFromB, last.aFromB) && a->localRotation() == last.aTurn &&
        b->localRotation() == last.bTurn)
        return;
    aimAtEachOther(*a, *b);
    last = {bFromA, aFromB, a->localRotation(), b->localRotation(), true};
}

}  // namespace cy::hydraulics
