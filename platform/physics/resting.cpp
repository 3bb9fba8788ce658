// Loose pieces that sleep alone. Bullet lets a whole island of touching bodies
// sleep only once every body in it has been still for two seconds, and wakes it
// all when any of it moves: a heap of a few hundred lumps, with a machine digging
// at one side, never sleeps. A piece that sleeps alone rests as soon as it has
// been still for a moment: it becomes fixed in place for Bullet (no mass, out of
// every island), so the rest of the heap and what lies on it are held by it and
// cost nothing while still. Something moving against it wakes it.
#include <algorithm>

#include "platform/physics/internal.h"

namespace cy {

namespace {

// Still: no point of it moves faster than this (Bullet's threshold for bodies), m/s.
constexpr float kStillSpeed = 0.05f;
constexpr float kRestAfter = 0.3f;    // s still before it rests
constexpr float kPieceWake = kStillSpeed;  // m/s at the contact: a piece moving at least this fast wakes one
constexpr float kMachineWake = 0.01f;      // m/s: anything else moving against it wakes it at once
constexpr float kLeaving = 1e9f;         // m/s: a neighbour leaving it slowly (its support going) wakes it too

void readd(PhysicsWorld::Impl& m, Actor& a, int group) {
    ++m.broadphaseVersion;
    m.world.removeRigidBody(a.rigid);
    m.world.addRigidBody(a.rigid, group, -1);
}

bool jointed(const PhysicsWorld::Impl& m, const Actor& a) {
    for (const auto& j : m.joints)
        if (j->a == &a || j->b == &a) return true;
    return false;
}

void rest(PhysicsWorld::Impl& m, Actor& a) {
    btRigidBody* rb = a.rigid;
    a.inertia = rb->getLocalInertia();
    rb->setLinearVelocity(btVector3(0, 0, 0));
    rb->setAngularVelocity(btVector3(0, 0, 0));
    rb->clearForces();
    rb->setMassProps(0, btVector3(0, 0, 0));  // Bullet's static body: it keeps the pose
    rb->updateInertiaTensor();
    a.resting = true;
    a.stillFor = 0;
    readd(m, a, btBroadphaseProxy::StaticFilter);  // pairs with the ground and resting pieces go
}

// Whether `other`, touching the resting piece `piece` in `man`, moves against it.
bool disturbs(const btPersistentManifold& man, const Actor& piece, const Actor& other) {
    if (other.resting || other.trigger || !other.object || !other.object->isActive()) return false;
    const btRigidBody* rb = other.rigid;
    if (!rb) return false;
    bool pieceIsA = actorOfObject(man.getBody0()) == &piece;
    bool otherIsPiece = other.body && other.body->sleepsAlone;
    float wake = otherIsPiece ? kPieceWake : kMachineWake;
    for (int k = 0; k < man.getNumContacts(); ++k) {
        const btManifoldPoint& pt = man.getContactPoint(k);
        const btVector3& at = pieceIsA ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA();
        btVector3 v = rb->getVelocityInLocalPoint(at - rb->getCenterOfMassPosition());
        if (v.length2() > wake * wake) return true;
        // The normal points from B to A; leaving, the other moves away from the piece.
        float away = float(v.dot(pt.m_normalWorldOnB)) * (pieceIsA ? -1 : 1);
        if (away > kLeaving) return true;
    }
    return false;
}

bool isPiece(const btCollisionObject* o) {
    const Actor* a = actorOfObject(o);
    return a && a->body && !a->single && a->body->sleepsAlone;
}

// Two pieces roll on each other freely: the ground, a floor or a bucket under them
// holds them. A heap of lumps has several contacts a piece, and rows against
// rolling on each were most of its solve.
bool pieceContact(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper* b, int,
                  int) {
    if (isPiece(a->getCollisionObject()) && isPiece(b->getCollisionObject())) cp.m_combinedRollingFriction = 0;
    return false;
}

}  // namespace

void markLoosePiece(Actor& a) {
    gContactAddedCallback = pieceContact;
    a.object->setCollisionFlags(a.object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

void wakeResting(PhysicsWorld::Impl& m, Actor& a) {
    if (!a.resting) return;
    btRigidBody* rb = a.rigid;
    a.resting = false;
    a.stillFor = 0;
    btVector3 v = rb->getLinearVelocity(), w = rb->getAngularVelocity();  // what a script set while it rested
    rb->setMassProps(std::max(0.001f, a.mass), a.inertia);
    rb->updateInertiaTensor();
    readd(m, a, btBroadphaseProxy::DefaultFilter);
    rb->setGravity(a.useGravity ? m.world.getGravity() : btVector3(0, 0, 0));
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(w);
    rb->activate(true);
}

void wakeActivated(PhysicsWorld::Impl& m) {
    for (auto& a : m.actors)
        if (a->resting && a->rigid->getActivationState() != ISLAND_SLEEPING) wakeResting(m, *a);
}

void settleLoosePieces(PhysicsWorld::Impl& m, float dt) {
    // Woken first, so a piece cannot rest on one that is leaving.
    std::vector<Actor*>& woken = m.wokenPieces;
    woken.clear();
    int nm = m.dispatcher.getNumManifolds();
    for (int i = 0; i < nm; ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        Actor* A = actorOfObject(man->getBody0());
        Actor* B = actorOfObject(man->getBody1());
        if (!A || !B || man->getNumContacts() == 0) continue;
        if (A->resting && disturbs(*man, *A, *B)) woken.push_back(A);
        if (B->resting && disturbs(*man, *B, *A)) woken.push_back(B);
    }
    for (Actor* a : woken) wakeResting(m, *a);
    for (auto& p : m.actors) {
        Actor& a = *p;
        if (a.resting || !a.dynamic || !a.rigid || !a.body || a.single || !a.body->sleepsAlone) continue;
        const btRigidBody* rb = a.rigid;
        if (a.reach <= 0) {
            btVector3 lo, hi;
            rb->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 e = hi - lo;
            a.reach = std::max(0.01f, float(std::max({e.x(), e.y(), e.z()})) * 0.5f);
        }
        float spin = kStillSpeed / a.reach;  // turning that fast moves its edge at the still speed
        bool still = rb->getLinearVelocity().length2() < kStillSpeed * kStillSpeed &&
                     rb->getAngularVelocity().length2() < spin * spin;
        a.stillFor = still ? a.stillFor + dt : 0;
        if (a.stillFor >= kRestAfter && !jointed(m, a)) rest(m, a);
    }
}

}  // namespace cy
