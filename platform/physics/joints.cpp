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

}  // namespace

void applyJointSettings(JointRecord& r) {
    auto* j = dynamic_cast<PhysicsJoint*>(r.joint);
    if (!j || !r.constraint) return;
    auto* c = static_cast<btGeneric6DofSpring2Constraint*>(r.constraint.get());
    JointMotion lin[3] = {j->xMotion, j->yMotion, j->zMotion};
    float L = std::max(0.0f, j->linearLimit);
    for (int i = 0; i < 3; ++i) {
        switch (lin[i]) {
            case JointMotion::Locked: c->setLimit(i, 0, 0); break;
            case JointMotion::Limited: c->setLimit(i, -L, L); break;
            case JointMotion::Free: c->setLimit(i, 1, -1); break;
        }
        c->setBounce(i, clamp01(j->linearLimitBounciness));
    }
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
            r.localB = bn.inverseTransformPoint(wp);
            r.rotB = bn.rotation().inverse() * wq;
        } else {
            r.localB = wp;
            r.rotB = wq;
        }
        j->connectedAnchor_ = r.localB;
        r.framesKnown = true;
    }
    btTransform fa = toBodyFrame(*A, r.localA, r.rotA);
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
