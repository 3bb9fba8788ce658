/*
 * Connects the physics components to the Bullet world: enabling one registers it with PhysicsWorld
 * and disabling it takes it out. Script calls on a body look up its Bullet side through rigidOf(),
 * and those that change motion also go through dynamicRigid(), which wakes a resting piece and
 * turns down kinematic or massless bodies. With no world or no Bullet side, calls do nothing or
 * return a plain default. Edits that alter a body's shape or a joint's partner are left as flags
 * or re-registration rather than patched into live Bullet objects.
 */
#include "platform/physics/internal.h"

namespace cy {

namespace {

PhysicsWorld* worldOf(const Component& c) { return c.engine().system<PhysicsWorld>(); }

// Null without a physics world, for a disabled body, or if a sync still gives it no actor. Even a
// plain read such as velocity() can therefore run a world sync.
btRigidBody* rigidOf(const PhysicsBody& b) {
    PhysicsWorld* w = worldOf(b);
    if (!w) return nullptr;
    if (!b.isActiveAndEnabled()) return nullptr;
    Actor* a = w->impl().actorOf(&b);
    if (!a) {
        w->sync();  // a body enabled this frame gets its Bullet side now
        a = w->impl().actorOf(&b);
    }
    return a ? a->rigid : nullptr;
}

// A body pushed or set moving by a script: one resting alone moves again first.
bool dynamicRigid(const PhysicsBody& b, btRigidBody*& rb) {
    rb = rigidOf(b);
    // Must come before the mass test: a resting piece has no mass in Bullet, so getInvMass() would
    // read 0 and the push would be dropped.
    if (Actor* a = rb ? worldOf(b)->impl().actorOf(&b) : nullptr) wakeResting(worldOf(b)->impl(), *a);
    return rb && !b.isKinematic && rb->getInvMass() > 0;
}

}  // namespace

// ---- PhysicsBody ----------------------------------------------------------------

void PhysicsBody::onEnable() {
    if (auto* w = worldOf(*this)) w->addBody(*this);
}
void PhysicsBody::onDisable() {
    if (auto* w = worldOf(*this)) w->removeBody(*this);
}

Vec3 PhysicsBody::velocity() const {
    btRigidBody* rb = rigidOf(*this);
    return rb ? fromBt(rb->getLinearVelocity()) : Vec3{};
}
void PhysicsBody::setVelocity(Vec3 v) {
    btRigidBody* rb;
    if (!v.isFinite() || !dynamicRigid(*this, rb)) return;
    rb->setLinearVelocity(toBt(v));
    // Setting a velocity does not wake a sleeping Bullet body; without this it would stay put.
    rb->activate(true);
}
Vec3 PhysicsBody::angularVelocity() const {
    btRigidBody* rb = rigidOf(*this);
    return rb ? fromBt(rb->getAngularVelocity()) : Vec3{};
}
void PhysicsBody::setAngularVelocity(Vec3 w) {
    btRigidBody* rb;
    if (!w.isFinite() || !dynamicRigid(*this, rb)) return;
    rb->setAngularVelocity(toBt(w));
    rb->activate(true);
}

Vec3 PhysicsBody::worldCenterOfMass() const {
    btRigidBody* rb = rigidOf(*this);
    // With no Bullet side the centre comes from the centerOfMass field, placed by the node.
    return rb ? fromBt(rb->getCenterOfMassPosition()) : node().transformPoint(centerOfMass);
}

void PhysicsBody::setCenterOfMass(Vec3 local) {
    if (!local.isFinite()) return;
    centerOfMass = local;
    automaticCenterOfMass = false;
    // The shapes are laid out around the centre of mass: rebuild, keeping the motion.
    if (auto* w = worldOf(*this))
        if (Actor* a = w->impl().actorOf(this)) {
            a->rebuild = true;
            w->impl().dirty = true;
        }
}

Vec3 PhysicsBody::pointVelocity(Vec3 p) const {
    btRigidBody* rb = rigidOf(*this);
    if (!rb || !p.isFinite()) return {};
    // Bullet wants the point as an offset from the centre of mass, in world axes. A body turning
    // at 2 rad/s with no linear velocity gives 6 m/s at a point 3 m from its axis.
    return fromBt(rb->getVelocityInLocalPoint(toBt(p) - rb->getCenterOfMassPosition()));
}

namespace {
// Force and acceleration act over the coming step; impulses at once.
void push(PhysicsBody& b, Vec3 f, Vec3* at, ForceMode mode) {
    btRigidBody* rb;
    if (!f.isFinite() || (at && !at->isFinite()) || !dynamicRigid(b, rb)) return;
    btVector3 v = toBt(f);
    // dynamicRigid() has already ensured a positive inverse mass, so this cannot divide by zero.
    float m = 1 / rb->getInvMass();
    btVector3 rel = at ? toBt(*at) - rb->getCenterOfMassPosition() : btVector3(0, 0, 0);
    switch (mode) {
        case ForceMode::Force: at ? rb->applyForce(v, rel) : rb->applyCentralForce(v); break;
        // Multiplying by the mass cancels Bullet's division by it: 2 m/s² on a 1500 kg body is
        // applied as 3000 N.
        case ForceMode::Acceleration: at ? rb->applyForce(v * m, rel) : rb->applyCentralForce(v * m); break;
        case ForceMode::Impulse: at ? rb->applyImpulse(v, rel) : rb->applyCentralImpulse(v); break;
        case ForceMode::VelocityChange: at ? rb->applyImpulse(v * m, rel) : rb->applyCentralImpulse(v * m); break;
    }
    // A zero push leaves a body that Bullet put to sleep asleep, though dynamicRigid() has already
    // woken one resting alone.
    if (f.sqrMagnitude() > 0) rb->activate(true);
}
void twist(PhysicsBody& b, Vec3 t, ForceMode mode) {
    btRigidBody* rb;
    if (!t.isFinite() || !dynamicRigid(b, rb)) return;
    btVector3 v = toBt(t);
    // Torque counterpart of scaling by mass: the world inertia tensor turns a wanted angular
    // acceleration into a torque. With 50 kg·m² about an axis, 2 rad/s² needs 100 N·m.
    btVector3 scaled = (rb->getInvInertiaTensorWorld().inverse()) * v;
    switch (mode) {
        case ForceMode::Force: rb->applyTorque(v); break;
        case ForceMode::Acceleration: rb->applyTorque(scaled); break;
        case ForceMode::Impulse: rb->applyTorqueImpulse(v); break;
        case ForceMode::VelocityChange: rb->applyTorqueImpulse(scaled); break;
    }
    if (t.sqrMagnitude() > 0) rb->activate(true);
}
}  // namespace

void PhysicsBody::addForce(Vec3 f, ForceMode mode) { push(*this, f, nullptr, mode); }
void PhysicsBody::addTorque(Vec3 t, ForceMode mode) { twist(*this, t, mode); }
void PhysicsBody::addForceAtPosition(Vec3 f, Vec3 p, ForceMode mode) { push(*this, f, &p, mode); }

bool PhysicsBody::isSleeping() const {
    btRigidBody* rb = rigidOf(*this);
    // A body with no Bullet side counts as not sleeping.
    return rb && !rb->isActive();
}
void PhysicsBody::wakeUp() {
    if (btRigidBody* rb = rigidOf(*this)) rb->activate(true);  // one resting alone moves again before the step
}

// ---- colliders, wheels, joints, pushes: they join the world while enabled ----------------

void Collider::onEnable() {
    if (auto* w = worldOf(*this)) w->addCollider(*this);
}
void Collider::onDisable() {
    if (auto* w = worldOf(*this)) w->removeCollider(*this);
}
// The nearest enabled body wins, starting with the collider's own object. A disabled body is
// passed over and the climb goes on, so the collider may belong to one further up.
PhysicsBody* Collider::attachedBody() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        if (auto* b = o->getComponent<PhysicsBody>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

void PhysicsWheel::onEnable() {
    if (auto* w = worldOf(*this)) w->addWheel(*this);
}
void PhysicsWheel::onDisable() {
    // Cleared so that getGroundHit() and getWorldPose() stop using the last contact once the wheel
    // is off.
    grounded_ = false;
    if (auto* w = worldOf(*this)) w->removeWheel(*this);
}
PhysicsBody* PhysicsWheel::attachedBody() const {
    for (SceneObject* o = &object(); o; o = o->parent())
        if (auto* b = o->getComponent<PhysicsBody>(); b && b->isActiveAndEnabled()) return b;
    return nullptr;
}

bool PhysicsWheel::getGroundHit(WheelHit& hit) const {
    // `hit` is left untouched when the wheel is in the air.
    if (!grounded_) return false;
    hit = hit_;
    return true;
}

void PhysicsWheel::getWorldPose(Vec3& position, Quat& rotation) const {
    const Node& n = node();
    Vec3 up = n.up();
    // In the air the wheel hangs at full droop. On the ground compression lifts it: 0.3 of
    // suspension with 0.1 compressed puts it 0.2 below its centre point.
    float travel = grounded_ ? suspensionDistance - compression_ : suspensionDistance;
    position = n.transformPoint(center) - up * travel;
    // Spin is applied first, about the axle, then steering, then the node's rotation, so the axle
    // turns with the steering.
    rotation = n.rotation() * Quat::angleAxis(steerAngle, Vec3::up()) * Quat::angleAxis(spin_, Vec3::right());
}

void Joint::onEnable() {
    // Reset before joining, because JointBuilder::build() skips a broken joint; re-enabling is
    // thus what lets a snapped joint form again.
    broken_ = false;
    if (auto* w = worldOf(*this)) w->addJoint(*this);
}
void Joint::onDisable() {
    if (auto* w = worldOf(*this)) w->removeJoint(*this);
}
void Joint::setConnectedBody(PhysicsBody* body, Vec3 meetAt) {
    // Naming the present partner again changes nothing, even with a different meetAt.
    if (body == connectedBody) return;
    setConnectedBody(body);
    // Stored after the call above, which clears meetAt_, and in the partner's own space. build()
    // uses it as the connected anchor instead of the point where this joint's anchor now lies.
    if (body) meetAt_ = body->node().inverseTransformPoint(meetAt);
}

// A null body ties the joint to a fixed point in the world. While the joint is disabled only the
// fields change, and onEnable() adds it with the new partner.
void Joint::setConnectedBody(PhysicsBody* body) {
    if (body == connectedBody) return;
    connectedBody = body;
    meetAt_.reset();
    // A joint is made once; a new partner means a new joint, framed where the bodies are now.
    if (auto* w = worldOf(*this); w && isActiveAndEnabled()) {
        w->removeJoint(*this);
        w->addJoint(*this);
    }
}

void PhysicsJoint::refresh() {
    if (auto* w = worldOf(*this)) w->refreshJoint(*this);
}

float HingeJoint::angle() const {
    auto* r = static_cast<JointRecord*>(record_);
    // No constraint exists while, for example, the partner has no Bullet side; the angle then
    // reads 0.
    if (!r || !r->constraint) return 0;
    // The unchecked cast relies on build() making a btHingeConstraint for every HingeJoint that is
    // not also a PhysicsJoint.
    auto* h = static_cast<btHingeConstraint*>(r->constraint.get());
    return float(h->getHingeAngle()) * kRad2Deg;
}

void PushForce::onEnable() {
    if (auto* w = worldOf(*this)) w->addPushForce(*this);
}
void PushForce::onDisable() {
    if (auto* w = worldOf(*this)) w->removePushForce(*this);
}

// Collider and Joint are not registered themselves, just the concrete kinds.
void registerPhysicsTypes() {
    auto& r = TypeRegistry::global();
    r.add<PhysicsBody>("PhysicsBody");
    r.add<BoxCollider>("BoxCollider");
    r.add<SphereCollider>("SphereCollider");
    r.add<CapsuleCollider>("CapsuleCollider");
    r.add<CylinderCollider>("CylinderCollider");
    r.add<ConvexHullCollider>("ConvexHullCollider");
    r.add<MeshCollider>("MeshCollider");
    r.add<HeightFieldCollider>("HeightFieldCollider");
    r.add<PhysicsWheel>("PhysicsWheel");
    r.add<PhysicsJoint>("PhysicsJoint");
    r.add<FixedJoint>("FixedJoint");
    r.add<HingeJoint>("HingeJoint");
    r.add<PushForce>("PushForce");
}

}  // namespace cy
