// Loose pieces that sleep alone. Bullet lets a whole island of touching bodies
// sleep only once every body in it has been still for two seconds, and wakes it
// all when any of it moves: a heap of a few hundred lumps, with a machine digging
// at one side, never sleeps. A piece that sleeps alone rests as soon as it has
// been still for a moment: it becomes fixed in place for Bullet (no mass, out of
// every island), so the rest of the heap and what lies on it are held by it and
// cost nothing while still. It is woken before the step in which something would
// run into it, and after a step in which something moved against it or pressed it.
#include <algorithm>

#include "platform/physics/internal.h"

namespace cy {

namespace {

// Still: no point of it moves faster than this, m/s. Twice what a body needs to
// fall asleep: a lump creeping slower stops within a few centimetres.
constexpr float kStillSpeed = 0.1f;
constexpr float kRestAfter = 0.3f;         // s still before it rests
constexpr float kPieceWake = kStillSpeed;  // m/s at the contact: a piece moving at least this fast wakes one
constexpr float kMachineWake = 0.01f;      // m/s: anything else moving against it wakes it at once
constexpr float kAhead = 0.005f;           // m: a gap closing to this within the step is a touch
constexpr float kPressSpeed = 0.05f;       // m/s: pressed harder than would move it this fast in a step, it wakes
constexpr float kWeightShare = 1.5f;       // of a piece's weight, what it may press one under it with
constexpr float kSweepFrom = 0.01f;        // m a step: a machine moving further may reach a piece before it has a contact

bool isPiece(const Actor& a) { return a.body && !a.single && a.body->sleepsAlone; }

// What may wake a resting piece: an awake body that is not resting itself.
const btRigidBody* mover(const Actor& a) {
    if (a.resting || a.trigger || a.single || !a.rigid || !a.rigid->isActive()) return nullptr;
    return a.rigid;
}

btVector3 velocityAt(const btRigidBody& rb, const btVector3& at) {
    return rb.getVelocityInLocalPoint(at - rb.getCenterOfMassPosition());
}

// One contact between a resting piece and a mover, from the mover's side.
struct Touch {
    btVector3 velocity;  // the mover's, at the contact
    btVector3 toPiece;   // contact normal, from the mover towards the piece
    float gap, impulse;
};

// Whether `f` holds for a contact of the manifold between the resting `piece` and `other`.
template <class F>
bool anyTouch(const btPersistentManifold& man, const Actor& piece, const Actor& other, F&& f) {
    const btRigidBody* rb = mover(other);
    if (!rb) return false;
    bool pieceIsA = actorOfObject(man.getBody0()) == &piece;
    for (int k = 0; k < man.getNumContacts(); ++k) {
        const btManifoldPoint& pt = man.getContactPoint(k);
        // The normal points from B to A.
        Touch t{velocityAt(*rb, pieceIsA ? pt.getPositionWorldOnB() : pt.getPositionWorldOnA()),
                pieceIsA ? pt.m_normalWorldOnB : -pt.m_normalWorldOnB, float(pt.getDistance()),
                float(pt.getAppliedImpulse())};
        if (f(t)) return true;
    }
    return false;
}

// For each manifold with a resting piece on one side, f(piece, other, manifold).
template <class F>
void eachRestingContact(PhysicsWorld::Impl& m, F&& f) {
    int nm = m.dispatcher.getNumManifolds();
    for (int i = 0; i < nm; ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        Actor* A = actorOfObject(man->getBody0());
        Actor* B = actorOfObject(man->getBody1());
        if (!A || !B || man->getNumContacts() == 0) continue;
        if (A->resting) f(*A, *B, *man);
        if (B->resting) f(*B, *A, *man);
    }
}

float wakeSpeed(const Actor& other) { return isPiece(other) ? kPieceWake : kMachineWake; }

struct RestingInBox : btBroadphaseAabbCallback {
    std::vector<Actor*>* found = nullptr;
    bool process(const btBroadphaseProxy* p) override {
        Actor* a = actorOfObject(static_cast<const btCollisionObject*>(p->m_clientObject));
        if (a && a->resting) found->push_back(a);
        return true;
    }
};

// Resting pieces in the box a fast body sweeps this step: faster than its contacts
// are found ahead of it, it would meet them as fixed as rock.
void sweepAhead(PhysicsWorld::Impl& m, const Actor& a, float dt) {
    const btRigidBody* rb = a.rigid;
    btVector3 lo, hi;
    rb->getCollisionShape()->getAabb(rb->getWorldTransform(), lo, hi);
    float reach = float((hi - lo).length()) * 0.5f;
    float ahead = float(rb->getLinearVelocity().length() + rb->getAngularVelocity().length() * reach) * dt;
    if (ahead < kSweepFrom) return;
    btVector3 grow(ahead + kAhead, ahead + kAhead, ahead + kAhead);
    RestingInBox box;
    box.found = &m.wokenPieces;
    m.broadphase.aabbTest(lo - grow, hi + grow, box);
}

// Resting pieces around where `a` is now: it is about to leave or jump.
void restingAround(PhysicsWorld::Impl& m, const Actor& a) {
    if (!a.object || !a.object->getBroadphaseHandle()) return;
    btVector3 lo, hi, grow(kAhead, kAhead, kAhead);
    a.object->getCollisionShape()->getAabb(a.object->getWorldTransform(), lo, hi);
    RestingInBox box;
    box.found = &m.wokenPieces;
    m.broadphase.aabbTest(lo - grow, hi + grow, box);
}

bool bySerial(const Actor* x, const Actor* y) { return x->serial < y->serial; }

// Both lists stay in serial order, the order every actor is walked in.
void moveBetween(std::vector<Actor*>& from, std::vector<Actor*>& to, Actor& a) {
    auto at = std::lower_bound(from.begin(), from.end(), &a, bySerial);
    if (at != from.end() && *at == &a) from.erase(at);
    to.insert(std::lower_bound(to.begin(), to.end(), &a, bySerial), &a);
}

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
    moveBetween(m.otherBodies, m.restingPieces, a);
    m.justRested.push_back(&a);
    readd(m, a, btBroadphaseProxy::StaticFilter);  // pairs with the ground and resting pieces go
}

// Still: no point of it moving faster than the still speed.
bool still(Actor& a) {
    const btRigidBody* rb = a.rigid;
    if (a.reach <= 0) {
        btVector3 lo, hi;
        rb->getCollisionShape()->getAabb(btTransform::getIdentity(), lo, hi);
        btVector3 e = hi - lo;
        a.reach = std::max(0.01f, float(std::max({e.x(), e.y(), e.z()})) * 0.5f);
    }
    float spin = kStillSpeed / a.reach;
    return rb->getLinearVelocity().length2() < kStillSpeed * kStillSpeed &&
           rb->getAngularVelocity().length2() < spin * spin;
}

// Two pieces roll on each other freely: the ground, a floor or a bucket under them
// holds them. A heap of lumps has several contacts a piece, and rows against
// rolling on each were most of its solve.
bool pieceContact(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int, const btCollisionObjectWrapper* b, int,
                  int) {
    const Actor* x = actorOfObject(a->getCollisionObject());
    const Actor* y = actorOfObject(b->getCollisionObject());
    if (x && y && isPiece(*x) && isPiece(*y)) cp.m_combinedRollingFriction = 0;
    return false;
}

}  // namespace

void markLoosePiece(Actor& a) {
    gContactAddedCallback = pieceContact;
    a.object->setCollisionFlags(a.object->getCollisionFlags() | btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK);
}

void forgetBody(PhysicsWorld::Impl& m, Actor& a) {
    std::vector<Actor*>& list = a.resting ? m.restingPieces : m.otherBodies;
    auto at = std::lower_bound(list.begin(), list.end(), &a, bySerial);
    if (at != list.end() && *at == &a) list.erase(at);
    std::erase(m.justRested, &a);
}

void wakeResting(PhysicsWorld::Impl& m, Actor& a) {
    if (!a.resting) return;
    btRigidBody* rb = a.rigid;
    a.resting = false;
    a.stillFor = 0;
    moveBetween(m.restingPieces, m.otherBodies, a);
    btVector3 v = rb->getLinearVelocity(), w = rb->getAngularVelocity();  // what a script set while it rested
    rb->setMassProps(std::max(0.001f, a.mass), a.inertia);
    rb->updateInertiaTensor();
    readd(m, a, btBroadphaseProxy::DefaultFilter);
    rb->setGravity(a.useGravity ? m.world.getGravity() : btVector3(0, 0, 0));
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(w);
    rb->activate(true);
}

void wakeRestingAround(PhysicsWorld::Impl& m, const Actor& a) {
    if (m.tearingDown) return;
    m.wokenPieces.clear();
    restingAround(m, a);
    for (Actor* p : m.wokenPieces)
        if (p != &a) wakeResting(m, *p);
}

void wakeBeforeStep(PhysicsWorld::Impl& m, float dt) {
    std::vector<Actor*>& woken = m.wokenPieces;
    woken.clear();
    if (m.restingPieces.empty()) return;
    for (Actor* a : m.restingPieces)  // pushed, moved or driven over since the last step
        if (a->rigid->getActivationState() != ISLAND_SLEEPING) woken.push_back(a);
    eachRestingContact(m, [&](Actor& piece, Actor& other, btPersistentManifold& man) {
        float wake = wakeSpeed(other);
        if (anyTouch(man, piece, other, [&](const Touch& t) {
                float closing = float(t.velocity.dot(t.toPiece));
                return closing > wake && t.gap - closing * dt < kAhead;
            }))
            woken.push_back(&piece);
    });
    for (Actor* a : m.otherBodies)
        if (mover(*a)) sweepAhead(m, *a, dt);
    for (Actor* a : woken) wakeResting(m, *a);
}

void settleLoosePieces(PhysicsWorld::Impl& m, float dt) {
    // Woken first, so a piece does not come to rest on one that is leaving.
    std::vector<Actor*>& woken = m.wokenPieces;
    woken.clear();
    if (!m.restingPieces.empty()) eachRestingContact(m, [&](Actor& piece, Actor& other, btPersistentManifold& man) {
        // A piece lying on it presses with its weight; a piece pressed harder, by a
        // machine behind it, would be squeezed against a rock and shot out.
        float weight = isPiece(other) ? other.mass * float(m.world.getGravity().length()) * dt * kWeightShare : 0;
        float wake = wakeSpeed(other), press = weight + piece.mass * kPressSpeed;
        if (anyTouch(man, piece, other, [&](const Touch& t) {
                return t.gap < kAhead && (t.velocity.length2() > wake * wake || t.impulse > press);
            }))
            woken.push_back(&piece);
    });
    for (Actor* a : woken) wakeResting(m, *a);
    // Resting moves a piece between the lists: the ones to rest are gathered first.
    std::vector<Actor*>& settled = m.wokenPieces;
    settled.clear();
    for (Actor* p : m.otherBodies) {
        Actor& a = *p;
        if (!a.dynamic || !a.rigid || !isPiece(a)) continue;
        a.stillFor = still(a) ? a.stillFor + dt : 0;
        if (a.stillFor >= kRestAfter && !jointed(m, a)) settled.push_back(&a);
    }
    for (Actor* a : settled) rest(m, *a);
}

}  // namespace cy
