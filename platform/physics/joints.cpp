#include <cmath>

#include "platform/physics/internal.h"

namespace cy {

namespace {

// A node-space frame to the body's Bullet frame (which sits at the centre of mass).
btTransform toBodyFrame(const Actor& a, Vec3 local, Quat rot) {
    Vec3 s = a.body->node().lossyScale();
    return toBt(scale(local, s) - scale(a.com, s), rot);
}

// A rotation whose z axis is `axis` (Bullet's hinge turns about z).
Quat frameWithZ(Vec3 axis) {
    Vec3 z = axis.normalized();
    if (z.sqrMagnitude() == 0) z = Vec3::right();
    return Quat::fromToRotation(Vec3::forward(), z);
}

// The linear limits, measured from where frame A has slid to.
void applyLinearLimits(JointRecord& r, PhysicsJoint& j) {
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(r.constraint.get());
    JointMotion lin[3] = {j.xMotion, j.yMotion, j.zMotion};
    float L = std::max(0.0f, j.linearLimit);
    for (int i = 0; i < 3; ++i) {
        float s = float(r.slide[i]);
        switch (lin[i]) {
            case JointMotion::Locked: c->setLimit(i, -s, -s); break;
            case JointMotion::Limited: c->setLimit(i, -L - s, L - s); break;
            case JointMotion::Free: c->setLimit(i, 1, -1); break;
        }
        c->setBounce(i, clamp01(j.linearLimitBounciness));
    }
}

}  // namespace

void applyJointSettings(JointRecord& r) {
    auto* j = dynamic_cast<PhysicsJoint*>(r.joint);
    if (!j || !r.constraint) return;
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(r.constraint.get());
    applyLinearLimits(r, *j);
    JointMotion ang[3] = {j->angularXMotion, j->angularYMotion, j->angularZMotion};
    float lo[3] = {j->lowAngularXLimit, -j->angularYLimit, -j->angularZLimit};
    float hi[3] = {j->highAngularXLimit, j->angularYLimit, j->angularZLimit};
    for (int i = 0; i < 3; ++i) {
        switch (ang[i]) {
            case JointMotion::Locked: c->setLimit(3 + i, 0, 0); break;
            case JointMotion::Limited:
                c->setLimit(3 + i, std::min(lo[i], hi[i]) * kDeg2Rad, std::max(lo[i], hi[i]) * kDeg2Rad);
                break;
            case JointMotion::Free: c->setLimit(3 + i, 1, -1); break;
        }
    }
    if (r.a && r.a->rigid) r.a->rigid->activate(true);
    if (r.b && r.b->rigid) r.b->rigid->activate(true);
}

void JointBuilder::build(PhysicsWorld::Impl& m, JointRecord& r, Log& log) {
    Joint* j = r.joint;
    if (!j || !j->isActiveAndEnabled() || j->broken()) return;
    auto* own = j->getComponent<PhysicsBody>();
    Actor* A = m.actorOf(own);
    if (!A || !A->rigid) {
        if (!r.warned) {
            log.warning(j->typeName() + " on \"" + j->object().path() + "\" needs a PhysicsBody on the same object");
            r.warned = true;
        }
        return;
    }
    Actor* B = nullptr;
    if (j->connectedBody) {
        B = m.actorOf(j->connectedBody);
        if (!B || !B->rigid) return;  // the connected body joins at a later sync
        if (B == A) return;
    }
    // A joint holds bodies that move: a piece resting alone on either side moves again.
    wakeResting(m, *A);
    if (B) wakeResting(m, *B);
    if (!r.framesKnown) {
        // The frame is the anchor with this object's axes; the connected side is
        // wherever that frame is now, in the connected body's space.
        Node& an = own->node();
        Quat rot;
        if (auto* h = dynamic_cast<HingeJoint*>(j)) rot = frameWithZ(h->axis);
        r.localA = j->anchor;
        r.rotA = rot;
        Vec3 wp = an.transformPoint(j->anchor);
        Quat wq = an.rotation() * rot;
        if (B) {
            Node& bn = j->connectedBody->node();
            r.localB = j->meetAt_ ? *j->meetAt_ : bn.inverseTransformPoint(wp);
            r.rotB = bn.rotation().inverse() * wq;
        } else {
            r.localB = wp;
            r.rotB = wq;
        }
        j->connectedAnchor_ = r.localB;
        j->meetAt_.reset();
        r.framesKnown = true;
    }
    btTransform fa = toBodyFrame(*A, r.localA, r.rotA);
    r.slide.setZero();
    btTransform fb = B ? toBodyFrame(*B, r.localB, r.rotB) : toBt(r.localB, r.rotB);
    btRigidBody& world = btTypedConstraint::getFixedBody();
    btRigidBody& rbB = B ? *B->rigid : world;
    btTypedConstraint* c = nullptr;
    if (dynamic_cast<PhysicsJoint*>(j)) {
        c = new btGeneric6DofSpring2Constraint(*A->rigid, rbB, fa, fb, RO_XYZ);
    } else if (auto* h = dynamic_cast<HingeJoint*>(j)) {
        auto* hc = new btHingeConstraint(*A->rigid, rbB, fa, fb, false);
        if (h->useLimits) hc->setLimit(h->minAngle * kDeg2Rad, h->maxAngle * kDeg2Rad, 0.9f, 0.3f, 1.0f);
        c = hc;
    } else {
        c = new btFixedConstraint(*A->rigid, rbB, fa, fb);
    }
    if (j->breakForce > 0) c->setBreakingImpulseThreshold(j->breakForce * m.step);
    r.constraint.reset(c);
    r.a = A;
    r.b = B;
    m.world.addConstraint(c, !j->enableCollision);
    applyJointSettings(r);
    A->rigid->activate(true);
}

}  // namespace cy

namespace cy {

// Bullet's six-axis joint treats its two frames as nearly together: the pull
// along a locked axis ignores that turning body A swings that axis through the
// gap between the frames. With a rope of many metres that error is fed back as
// energy, and the hook bounces ever higher. Moving frame A's origin along the
// axes that may move, to where B's frame is, leaves the joint the same (the
// limits move by as much) and keeps the gap at zero.
void slideJointFrames(PhysicsWorld::Impl& m) {
    for (auto& rp : m.joints) {
        JointRecord& r = *rp;
        auto* j = dynamic_cast<PhysicsJoint*>(r.joint);
        if (!j || !r.constraint || !r.a || !r.a->rigid) continue;
        JointMotion lin[3] = {j->xMotion, j->yMotion, j->zMotion};
        bool slides = lin[0] != JointMotion::Locked || lin[1] != JointMotion::Locked || lin[2] != JointMotion::Locked;
        bool turns = j->angularXMotion != JointMotion::Locked || j->angularYMotion != JointMotion::Locked ||
                     j->angularZMotion != JointMotion::Locked;
        if (!slides || !turns) continue;  // axes that cannot turn need no help
        auto* c = static_cast<btGeneric6DofSpring2Constraint*>(r.constraint.get());
        btRigidBody& rbA = *r.a->rigid;
        btTransform base = toBodyFrame(*r.a, r.localA, r.rotA);
        btTransform wa = rbA.getWorldTransform() * base;
        btTransform wb = c->getRigidBodyB().getWorldTransform() * c->getFrameOffsetB();
        btVector3 gap = wa.getBasis().transpose() * (wb.getOrigin() - wa.getOrigin());
        btVector3 slide(0, 0, 0);
        for (int i = 0; i < 3; ++i)
            if (lin[i] != JointMotion::Locked && std::isfinite(float(gap[i]))) slide[i] = gap[i];
        r.slide = slide;
        btTransform fa = base;
        fa.setOrigin(base.getOrigin() + base.getBasis() * slide);
        c->setFrames(fa, c->getFrameOffsetB());
        applyLinearLimits(r, *j);
    }
}

}  // namespace cy
