#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/scene.h"
#include "platform/physics/internal.h"

namespace cy {

namespace {

bool finite(const btTransform& t) {
    const btVector3& o = t.getOrigin();
    btQuaternion q = t.getRotation();
    return std::isfinite(o.x()) && std::isfinite(o.y()) && std::isfinite(o.z()) && std::isfinite(q.x()) &&
           std::isfinite(q.y()) && std::isfinite(q.z()) && std::isfinite(q.w());
}
bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

float absMax(Vec3 s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
Vec3 absV(Vec3 s) { return {std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}; }

// Bullet multiplies the two sides' values; the square root makes equal sides keep theirs.
float combineRoot(float v) { return std::sqrt(std::max(0.0f, v)); }

// World pose of a collider's shape: its node, moved by `center`.
void colliderPose(const Collider& c, Vec3& p, Quat& q) {
    const Node& n = c.node();
    p = n.transformPoint(c.center);
    q = n.rotation();
}

// A part of a body's compound. Bullet's compound drops the pair of a part and what
// it touches as soon as their boxes stop overlapping, and the solver leaves a part
// standing on the ground (an outrigger pad) exactly on the top of the ground's box:
// the first rounding that lifts it clear drops its contact, which comes back a step
// later without its impulses, and the machine rocks onto it and slides a little,
// over and over, never asleep. Its box reaches as far past it as whole bodies'
// boxes do in the broadphase, so the pair lasts as long as its contact may.
template <class Shape> struct Reaching : Shape {
    using Shape::Shape;
    btScalar reach = 0;  // m, set once the body's inertia is known (Bullet takes a compound's from its box)
    void getAabb(const btTransform& t, btVector3& lo, btVector3& hi) const override {
        Shape::getAabb(t, lo, hi);
        lo -= btVector3(reach, reach, reach);
        hi += btVector3(reach, reach, reach);
    }
};

// A new shape; one that is part of a body gives where its reach is set.
template <class Shape, class... Args> Shape* newShape(btScalar** reach, Args&&... args) {
    if (!reach) return new Shape(std::forward<Args>(args)...);
    auto* s = new Reaching<Shape>(std::forward<Args>(args)...);
    *reach = &s->reach;
    return s;
}

// The shape of one collider, scaled by its node; null when it has no volume.
// `reach` is given for the parts of a body, null for statics and triggers.
btCollisionShape* makeShape(Collider& c, Actor& a, btScalar** reach) {
    Vec3 s = absV(c.node().lossyScale());
    if (auto* b = dynamic_cast<BoxCollider*>(&c)) {
        Vec3 h = scale(absV(b->size), s) * 0.5f;
        return newShape<btBoxShape>(reach, toBt({std::max(h.x, 0.001f), std::max(h.y, 0.001f), std::max(h.z, 0.001f)}));
    }
    if (auto* sp = dynamic_cast<SphereCollider*>(&c))
        return newShape<btSphereShape>(reach, std::max(0.001f, sp->radius * absMax(s)));
    if (auto* cap = dynamic_cast<CapsuleCollider*>(&c)) {
        float r = cap->radius * absMax(s);
        float along = cap->direction == 0 ? s.x : (cap->direction == 2 ? s.z : s.y);
        float h = std::max(0.0f, cap->height * along - 2 * r);
        if (cap->direction == 0) return newShape<btCapsuleShapeX>(reach, r, h);
        if (cap->direction == 2) return newShape<btCapsuleShapeZ>(reach, r, h);
        return newShape<btCapsuleShape>(reach, r, h);
    }
    if (auto* cy = dynamic_cast<CylinderCollider*>(&c)) {
        float r = cy->radius * absMax(s);
        float along = cy->direction == 0 ? s.x : (cy->direction == 2 ? s.z : s.y);
        float h = cy->height * along * 0.5f;
        if (cy->direction == 0) return newShape<btCylinderShapeX>(reach, btVector3(h, r, r));
        if (cy->direction == 2) return newShape<btCylinderShapeZ>(reach, btVector3(r, r, h));
        return newShape<btCylinderShape>(reach, btVector3(r, h, r));
    }
    auto hull = [&](const std::vector<Vec3>& pts) -> btCollisionShape* {
        if (pts.size() < 4) return nullptr;
        btConvexHullShape* h = newShape<btConvexHullShape>(reach);
        for (Vec3 p : pts) h->addPoint(toBt(scale(p, s)), false);
        h->recalcLocalAabb();
        h->optimizeConvexHull();
        return h;
    };
    if (auto* ch = dynamic_cast<ConvexHullCollider*>(&c)) return hull(ch->points);
    if (auto* m = dynamic_cast<MeshCollider*>(&c)) {
        if (reach) return hull(m->vertices);
        std::size_t tris = m->triangles.size() / 3;
        if (tris == 0 || m->vertices.empty()) return nullptr;
        auto* mesh = new btTriangleMesh(true, false);
        int nv = static_cast<int>(m->vertices.size());
        for (std::size_t t = 0; t < tris; ++t) {
            int i0 = m->triangles[3 * t], i1 = m->triangles[3 * t + 1], i2 = m->triangles[3 * t + 2];
            if (i0 < 0 || i1 < 0 || i2 < 0 || i0 >= nv || i1 >= nv || i2 >= nv) continue;  // a bad index drops its triangle
            mesh->addTriangle(toBt(scale(m->vertices[i0], s)), toBt(scale(m->vertices[i1], s)),
                              toBt(scale(m->vertices[i2], s)));
        }
        if (mesh->getNumTriangles() == 0) { delete mesh; return nullptr; }
        a.meshes.emplace_back(mesh);
        return new btBvhTriangleMeshShape(mesh, true);
    }
    if (auto* hf = dynamic_cast<HeightFieldCollider*>(&c)) {
        int cols = std::max(2, hf->columns), rows = std::max(2, hf->rows);
        std::vector<float> data(static_cast<std::size_t>(cols) * rows, 0.0f);
        for (std::size_t i = 0; i < data.size() && i < hf->heights.size(); ++i) data[i] = hf->heights[i];
        float lo = *std::min_element(data.begin(), data.end()), hi = *std::max_element(data.begin(), data.end());
        if (hi - lo < 0.001f) hi = lo + 0.001f;
        a.heightData.push_back(std::move(data));
        auto* shape = new btHeightfieldTerrainShape(cols, rows, a.heightData.back().data(), 1, lo, hi, 1, PHY_FLOAT, false);
        shape->setLocalScaling(btVector3(hf->size.x * s.x / (cols - 1), s.y, hf->size.y * s.z / (rows - 1)));
        return shape;
    }
    return nullptr;
}

}  // namespace

// ---- Impl ---------------------------------------------------------------------

bool PhysicsWorld::Impl::Filter::needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const {
    Actor* a = actorOfObject(static_cast<btCollisionObject*>(p0->m_clientObject));
    Actor* b = actorOfObject(static_cast<btCollisionObject*>(p1->m_clientObject));
    if (!a || !b) return true;
    if (!a->body && !b->body) return false;          // two static things never meet
    if (a->body && a->body == b->body) return false;  // a body and its own triggers
    if (!a->trigger && !b->trigger && !a->dynamic && !b->dynamic) return false;
    // A resting piece meets only what may move against it.
    if (!a->trigger && !b->trigger && (a->resting || b->resting) && (a->resting || !a->body) && (b->resting || !b->body))
        return false;
    return (impl->layerMask[a->layer & 31] >> (b->layer & 31)) & 1u;
}

PhysicsWorld::Impl::Impl() {
    layerMask.fill(0xffffffffu);
    filter.impl = this;
    world.getPairCache()->setOverlapFilterCallback(&filter);
    world.getSolverInfo().m_numIterations = 12;
    boxSphere.m_swapped = true;
    dispatcher.registerCollisionCreateFunc(SPHERE_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE, &sphereBox);
    dispatcher.registerCollisionCreateFunc(BOX_SHAPE_PROXYTYPE, SPHERE_SHAPE_PROXYTYPE, &boxSphere);
}

PhysicsWorld::Impl::~Impl() { clearAll(); }

// Bullet's own loop without the sleeping bodies: at rest their predicted pose
// stays what syncOut left it when they fell asleep.
void BulletWorld::predictUnconstraintMotion(btScalar timeStep) {
    for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
        btRigidBody* body = m_nonStaticRigidBodies[i];
        if (body->isStaticOrKinematicObject() || !body->isActive()) continue;
        body->applyDamping(timeStep);
        body->predictIntegratedTransform(timeStep, body->getInterpolationWorldTransform());
    }
}

void PhysicsWorld::Impl::clearAll() {
    tearingDown = true;
    for (auto& j : joints) {
        if (j->constraint) world.removeConstraint(j->constraint.get());
        if (j->joint) j->joint->record_ = nullptr;
    }
    joints.clear();
    while (!actors.empty()) destroyActor(actors.back().get());
    ++removals;
    triggerPairs.clear();
    collisionPairs.clear();
    tearingDown = false;
}

bool PhysicsWorld::Impl::registered(const Collider* c) const { return c && c->registered_; }
bool PhysicsWorld::Impl::registered(const PhysicsBody* b) const { return b && b->registered_; }

Collider* PhysicsWorld::Impl::colliderAt(const Actor& a, int childIndex) const {
    if (a.single) return a.single;
    if (a.members.empty()) return nullptr;
    if (childIndex < 0 || childIndex >= static_cast<int>(a.members.size())) return a.members.front();
    return a.members[childIndex];
}

PhysicsBody* PhysicsWorld::Impl::bodyOf(const Collider& c) const {
    if (ownersKnown())
        if (auto* a = static_cast<const Actor*>(c.actor_)) return a->body;
    return c.attachedBody();
}

void PhysicsWorld::Impl::detachJoints(Actor* a) {
    for (auto& j : joints) {
        if (j->a != a && j->b != a) continue;
        if (j->constraint) world.removeConstraint(j->constraint.get());
        j->constraint.reset();
        j->a = j->b = nullptr;
        dirty = true;
    }
}

void PhysicsWorld::Impl::destroyActor(Actor* a) {
    if (!a) return;
    wakeRestingAround(*this, *a);  // nothing rests on what is gone
    ++broadphaseVersion;
    ++bodiesVersion;
    detachJoints(a);
    forgetBody(*this, *a);
    if (a->rigid) world.removeRigidBody(a->rigid);
    else if (a->object) world.removeCollisionObject(a->object.get());
    if (a->body && a->body->actor_ == a) a->body->actor_ = nullptr;
    for (Collider* c : a->members)
        if (c->actor_ == a) c->actor_ = nullptr;
    if (a->single && a->single->actor_ == a) a->single->actor_ = nullptr;
    std::erase_if(actors, [a](const std::unique_ptr<Actor>& p) { return p.get() == a; });
}

// ---- PhysicsWorld ------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>()) {
    impl_->engine = &engine;
    impl_->world.setGravity(toBt(gravity_));
}

PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::setGravity(Vec3 g) {
    if (!g.isFinite()) return;
    gravity_ = g;
    impl_->world.setGravity(toBt(g));
    for (auto& a : impl_->actors)
        if (a->rigid && a->dynamic) {
            a->rigid->setGravity(a->useGravity ? toBt(g) : btVector3(0, 0, 0));
            a->rigid->activate(true);
        }
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a > 31 || b < 0 || b > 31) return;
    auto set = [&](int x, int y) {
        if (ignore) impl_->layerMask[x] &= ~(1u << y);
        else impl_->layerMask[x] |= 1u << y;
    };
    set(a, b);
    set(b, a);
    // Existing pairs are dropped and found again through the filter.
    for (auto& act : impl_->actors)
        if (act->object && act->object->getBroadphaseHandle())
            impl_->world.getPairCache()->cleanProxyFromPairs(act->object->getBroadphaseHandle(), &impl_->dispatcher);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (impl_->layerMask[a] >> b) & 1u;
}

std::size_t PhysicsWorld::bodyCount() const {
    return static_cast<std::size_t>(std::count_if(impl_->actors.begin(), impl_->actors.end(),
                                                  [](const auto& a) { return a->body && !a->trigger; }));
}

// ---- registration ---------------------------------------------------------------------

void PhysicsWorld::addBody(PhysicsBody& b) {
    if (!impl_->registered(&b)) impl_->bodies.push_back(&b);
    b.registered_ = true;
    ++impl_->bodiesVersion;
    impl_->dirty = true;
}
void PhysicsWorld::removeBody(PhysicsBody& b) {
    std::erase(impl_->bodies, &b);
    b.registered_ = false;
    ++impl_->removals;
    ++impl_->bodiesVersion;
    impl_->carried.erase(&b);  // a body switched off starts again at rest
    impl_->dirty = true;
}
void PhysicsWorld::addCollider(Collider& c) {
    if (!impl_->registered(&c)) impl_->colliders.push_back(&c);
    c.registered_ = true;
    impl_->dirty = true;
}
void PhysicsWorld::removeCollider(Collider& c) {
    std::erase(impl_->colliders, &c);
    c.registered_ = false;
    ++impl_->removals;
    impl_->dirty = true;
}
void PhysicsWorld::addWheel(PhysicsWheel& w) {
    if (std::find(impl_->wheels.begin(), impl_->wheels.end(), &w) == impl_->wheels.end()) impl_->wheels.push_back(&w);
    ++impl_->wheelsVersion;
}
void PhysicsWorld::removeWheel(PhysicsWheel& w) {
    std::erase(impl_->wheels, &w);
    ++impl_->wheelsVersion;
}
void PhysicsWorld::addPushForce(PushForce& p) {
    if (std::find(impl_->pushes.begin(), impl_->pushes.end(), &p) == impl_->pushes.end()) impl_->pushes.push_back(&p);
}
void PhysicsWorld::removePushForce(PushForce& p) { std::erase(impl_->pushes, &p); }

void PhysicsWorld::addJoint(Joint& j) {
    if (j.record_) return;
    auto r = std::make_unique<JointRecord>();
    r->joint = &j;
    j.record_ = r.get();
    impl_->joints.push_back(std::move(r));
    impl_->dirty = true;
}

void PhysicsWorld::removeJoint(Joint& j) {
    auto* r = static_cast<JointRecord*>(j.record_);
    if (!r) return;
    // The constraint goes now; Bullet is never inside a step when components run.
    if (r->constraint) impl_->world.removeConstraint(r->constraint.get());
    j.record_ = nullptr;
    std::erase_if(impl_->joints, [r](const std::unique_ptr<JointRecord>& p) { return p.get() == r; });
}

void PhysicsWorld::refreshJoint(Joint& j) {
    if (auto* r = static_cast<JointRecord*>(j.record_); r && r->constraint) applyJointSettings(*r);
}

void PhysicsWorld::componentDestroyed(Component& c) {
    Impl& m = *impl_;
    ++m.removals;
    if (auto* b = dynamic_cast<PhysicsBody*>(&c)) {
        std::erase(m.bodies, b);
        b->registered_ = false;
        ++m.bodiesVersion;
        m.carried.erase(b);
        if (Actor* a = m.actorOf(b)) m.destroyActor(a);
        for (auto& a : m.actors)
            if (a->body == b) a->body = nullptr, a->rebuild = true;  // triggers that rode on it
        m.dirty = true;
    } else if (auto* col = dynamic_cast<Collider*>(&c)) {
        std::erase(m.colliders, col);
        col->registered_ = false;
        if (col->actor_) m.destroyActor(static_cast<Actor*>(col->actor_));
        m.dirty = true;
    } else if (auto* w = dynamic_cast<PhysicsWheel*>(&c)) {
        removeWheel(*w);
    } else if (auto* j = dynamic_cast<Joint*>(&c)) {
        removeJoint(*j);
    } else if (auto* p = dynamic_cast<PushForce*>(&c)) {
        removePushForce(*p);
    } else {
        return;
    }
    std::erase_if(m.triggerPairs, [&](const Impl::Pair& p) { return p.first == &c || p.second == &c; });
    std::erase_if(m.collisionPairs, [&](const Impl::Pair& p) { return p.first == &c || p.second == &c; });
}

void PhysicsWorld::sceneUnloading(Scene&) {
    // Everything goes at once rather than piece by piece as the scene tears down.
    // Persistent objects keep their registrations (joints too) and come back at the next sync.
    Impl& m = *impl_;
    for (auto& a : m.actors)
        if (a->body && a->rigid && a->dynamic && !a->single)
            m.carried[a->body] = {a->rigid->getLinearVelocity(), a->rigid->getAngularVelocity()};
    m.tearingDown = true;
    while (!m.actors.empty()) m.destroyActor(m.actors.back().get());
    m.tearingDown = false;
    m.triggerPairs.clear();
    m.collisionPairs.clear();
    m.dirty = true;
}

// ---- sync: components to Bullet objects ---------------------------------------------

namespace {

using Members = std::map<PhysicsBody*, std::vector<Collider*>>;
using Loose = std::vector<std::pair<Collider*, PhysicsBody*>>;  // statics and triggers, with their body

// Who owns each collider now: the nearest registered body above it.
void gatherOwners(PhysicsWorld::Impl& m, Members& members, Loose& loose) {
    for (PhysicsBody* b : m.bodies) members[b];
    for (Collider* c : m.colliders) {
        PhysicsBody* owner = nullptr;
        for (SceneObject* o = &c->object(); o && !owner; o = o->parent())
            if (auto* b = o->getComponent<PhysicsBody>(); b && m.registered(b)) owner = b;
        if (c->isTrigger || !owner) loose.emplace_back(c, owner);
        else members[owner].push_back(c);
    }
}

// Drops actors that no longer match their components, keeping a body's motion for its rebuild.
void dropStale(PhysicsWorld::Impl& m, Members& members, const Loose& loose) {
    std::vector<Actor*> stale;
    for (auto& a : m.actors) {
        Actor* x = a.get();
        bool keep = !x->rebuild;
        if (keep && x->single) {
            keep = m.registered(x->single) && x->single->isTrigger == x->trigger;
            if (keep) {
                auto it = std::find_if(loose.begin(), loose.end(), [&](auto& p) { return p.first == x->single; });
                keep = it != loose.end() && it->second == x->body && (!x->body || m.actorOf(x->body));
            }
        } else if (keep) {
            keep = x->body && m.registered(x->body) && members[x->body] == x->members &&
                   x->dynamic == !x->body->isKinematic;
        }
        if (!keep) stale.push_back(x);
    }
    for (Actor* x : stale) {
        if (x->rigid && x->body && !x->single && x->dynamic && m.registered(x->body))
            m.carried[x->body] = {x->rigid->getLinearVelocity(), x->rigid->getAngularVelocity()};
        m.destroyActor(x);
    }
}

void addObject(PhysicsWorld::Impl& m, Actor& a, int group) {
    ++m.broadphaseVersion;
    a.object->setUserPointer(&a);
    if (a.rigid) m.world.addRigidBody(a.rigid, group, -1);
    else m.world.addCollisionObject(a.object.get(), group, -1);
}

// The body's shape: its one collider directly when that sits on the centre of
// mass, else a compound of them all. Sets the centre of mass; returns how many
// colliders have a volume.
int buildBodyShape(Actor& A, PhysicsBody& b, const std::vector<Collider*>& list) {
    Node& bn = b.node();
    Vec3 bs = bn.lossyScale();
    // Centre of mass: the designer's, or the volume-weighted middle of the shapes.
    std::vector<btCollisionShape*> made;
    std::vector<Vec3> localPos;
    std::vector<Quat> localRot;
    std::vector<btScalar*> reaches;
    Vec3 sum;
    float vol = 0;
    for (Collider* c : list) {
        btScalar* reach = nullptr;
        btCollisionShape* s = makeShape(*c, A, &reach);
        made.push_back(s);
        reaches.push_back(s ? reach : nullptr);
        Vec3 p;
        Quat q;
        colliderPose(*c, p, q);
        localPos.push_back(bn.inverseTransformPoint(p));
        localRot.push_back(bn.rotation().inverse() * q);
        if (s) {
            btVector3 lo, hi;
            s->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 e = hi - lo;
            float v = std::max(1e-6f, float(e.x() * e.y() * e.z()));
            sum += localPos.back() * v;
            vol += v;
        }
    }
    A.com = b.automaticCenterOfMass ? (vol > 0 ? sum / vol : Vec3{}) : b.centerOfMass;
    Vec3 comScaled = scale(A.com, bs);
    int usable = static_cast<int>(std::count_if(made.begin(), made.end(), [](auto* s) { return s != nullptr; }));
    bool direct = usable == 1 && list.size() == 1 && (scale(localPos[0], bs) - comScaled).sqrMagnitude() < 1e-10f &&
                  std::fabs(std::fabs(localRot[0].w) - 1) < 1e-6f;
    if (direct) {
        A.shapes.emplace_back(made[0]);
        A.shape = made[0];
        A.memberLocal.push_back(btTransform::getIdentity());
    } else {
        A.compound = std::make_unique<btCompoundShape>(true, static_cast<int>(list.size()));
        for (std::size_t i = 0; i < list.size(); ++i) {
            btTransform t = toBt(scale(localPos[i], bs) - comScaled, localRot[i]);
            A.memberLocal.push_back(t);
            // Keep child indices aligned with members: an empty placeholder for a shapeless one.
            btCollisionShape* s = made[i] ? made[i] : new btCompoundShape(false, 0);
            A.shapes.emplace_back(s);
            A.compound->addChildShape(t, s);
        }
        A.shape = A.compound.get();
        A.reaches = std::move(reaches);
    }
    // Compared on the first step.
    A.memberChain.assign(list.size(), ~std::uint64_t{0});
    A.memberWorld.assign(list.size(), ~std::uint64_t{0});
    A.memberCenter.assign(list.size(), Vec3{});
    A.lastScale = bs;
    return usable;
}

// The parts of a compound reach out, once its inertia has been taken from its box.
void reachOut(Actor& A) {
    if (!A.compound) return;
    for (std::size_t i = 0; i < A.reaches.size(); ++i) {
        if (!A.reaches[i]) continue;
        *A.reaches[i] = gContactBreakingThreshold;
        A.compound->updateChildTransform(static_cast<int>(i), A.compound->getChildTransform(static_cast<int>(i)), false);
    }
    A.compound->recalculateLocalAabb();
}

// Mass, inertia, sleeping and continuous detection of a new body's Bullet side.
btRigidBody* makeRigid(Actor& A, PhysicsBody& b, const std::vector<Collider*>& list, int usable) {
    float mass = A.dynamic ? std::max(0.001f, b.mass) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (A.dynamic) {
        if (usable > 0) A.shape->calculateLocalInertia(mass, inertia);
        if (!(inertia.x() > 0 && inertia.y() > 0 && inertia.z() > 0)) inertia = btVector3(1, 1, 1) * (0.1f * mass);
        A.inertiaPerKg = inertia / mass;
    }
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, A.shape, inertia);
    Collider* first = list.empty() ? nullptr : list.front();
    info.m_friction = combineRoot(first ? first->friction : 0.6f);
    info.m_restitution = combineRoot(first ? first->bounciness : 0.0f);
    info.m_rollingFriction = first ? std::max(0.0f, first->rollingFriction) : 0.0f;
    auto* rb = new btRigidBody(info);
    if (A.dynamic) {
        rb->setSleepingThresholds(0.05f, 0.05f);
        if (b.continuousDetection && usable > 0) {
            btVector3 lo, hi;
            A.shape->getAabb(btTransform::getIdentity(), lo, hi);
            btVector3 e = hi - lo;
            float smallest = float(std::min({e.x(), e.y(), e.z()}));
            rb->setCcdMotionThreshold(std::max(0.001f, smallest * 0.5f));
            rb->setCcdSweptSphereRadius(std::max(0.001f, smallest * 0.4f));
        }
    } else {
        // A kinematic body may sleep once it stands still (see followKinematic):
        // awake, Bullet wakes everything touching it every step.
        rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    }
    return rb;
}

void buildBody(PhysicsWorld::Impl& m, PhysicsBody& b, const std::vector<Collider*>& list) {
    auto a = std::make_unique<Actor>();
    a->serial = ++m.actorSerial;
    Actor& A = *a;
    A.body = &b;
    A.node = &b.node();
    A.dynamic = !b.isKinematic;
    A.layer = b.object().layer;
    A.members = list;
    int usable = buildBodyShape(A, b, list);
    btRigidBody* rb = makeRigid(A, b, list, usable);
    reachOut(A);
    A.rigid = rb;
    A.object.reset(rb);
    Node& bn = b.node();
    Vec3 wp = bn.transformPoint(A.com);
    Quat wq = bn.rotation();
    rb->setWorldTransform(toBt(wp, wq));
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    A.lastGood = rb->getWorldTransform();
    A.wokeAt = rb->getWorldTransform();
    A.lastPos = wp;
    A.lastRot = wq;
    A.nodeVersion = bn.version();
    A.mass = b.mass;
    WorldLinks::own(b, &A);
    for (Collider* c : list) WorldLinks::own(*c, &A);
    addObject(m, A, A.dynamic ? btBroadphaseProxy::DefaultFilter : btBroadphaseProxy::KinematicFilter);
    if (b.sleepsAlone) markLoosePiece(A);
    if (A.dynamic) {
        A.useGravity = !b.useGravity;  // forces the first apply in the step
        A.drag = A.angularDrag = -1;
    }
    if (auto it = m.carried.find(&b); it != m.carried.end()) {
        if (A.dynamic) {
            rb->setLinearVelocity(it->second.first);
            rb->setAngularVelocity(it->second.second);
        }
        m.carried.erase(it);
    }
    ++m.bodiesVersion;
    m.otherBodies.push_back(&A);  // the newest serial: the list stays in order
    m.actors.push_back(std::move(a));
}

// A static collider, or a trigger (riding on `owner` when it has one).
void buildLoose(PhysicsWorld::Impl& m, Collider& c, PhysicsBody* owner) {
    auto a = std::make_unique<Actor>();
    a->serial = ++m.actorSerial;
    Actor& A = *a;
    A.single = &c;
    A.node = &c.node();
    A.trigger = c.isTrigger;
    A.body = owner;
    A.layer = c.object().layer;
    A.members = {&c};
    btCollisionShape* s = makeShape(c, A, nullptr);
    if (!s) return;  // nothing to collide with
    A.shapes.emplace_back(s);
    A.shape = s;
    Vec3 p;
    Quat q;
    colliderPose(c, p, q);
    if (auto* hf = dynamic_cast<HeightFieldCollider*>(&c)) {
        // Bullet centres a height field between its extremes; put its zero back on the node.
        float lo = *std::min_element(A.heightData.back().begin(), A.heightData.back().end());
        float hi = *std::max_element(A.heightData.back().begin(), A.heightData.back().end());
        if (hi - lo < 0.001f) hi = lo + 0.001f;
        p = p + q * Vec3{0, (lo + hi) * 0.5f * hf->node().lossyScale().y, 0};
        A.fixedInPlace = true;  // ground does not move
    }
    A.lastPos = p;
    A.lastRot = q;
    A.seenWorld = c.node().worldVersion();
    A.memberLocal.push_back(btTransform::getIdentity());
    if (A.trigger) {
        auto* o = new btCollisionObject();
        o->setCollisionShape(s);
        int flags = btCollisionObject::CF_NO_CONTACT_RESPONSE;
        flags |= owner ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
        o->setCollisionFlags(o->getCollisionFlags() | flags);
        o->setActivationState(DISABLE_DEACTIVATION);
        o->setWorldTransform(toBt(p, q));
        A.object.reset(o);
        WorldLinks::own(c, &A);
        addObject(m, A, owner ? btBroadphaseProxy::SensorTrigger : btBroadphaseProxy::StaticFilter);
    } else {
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, s);
        info.m_friction = combineRoot(c.friction);
        info.m_restitution = combineRoot(c.bounciness);
        info.m_rollingFriction = std::max(0.0f, c.rollingFriction);
        auto* rb = new btRigidBody(info);
        rb->setWorldTransform(toBt(p, q));
        A.rigid = rb;
        A.object.reset(rb);
        WorldLinks::own(c, &A);
        addObject(m, A, btBroadphaseProxy::StaticFilter);
    }
    m.actors.push_back(std::move(a));
}

}  // namespace

void PhysicsWorld::sync() {
    Impl& m = *impl_;
    // A reparented collider may now belong to another body.
    if (!m.dirty && m.ownersHierarchy == engine_.hierarchyVersion()) return;
    m.dirty = false;
    Members members;
    Loose loose;
    gatherOwners(m, members, loose);
    dropStale(m, members, loose);
    // In registration order, not the map's address order: the order bodies enter the
    // solver shapes the result, and a run must repeat whatever the heap looks like.
    for (PhysicsBody* b : m.bodies)
        if (!m.actorOf(b)) buildBody(m, *b, members[b]);
    for (auto& [c, owner] : loose)
        if (!c->actor_ && (!owner || m.actorOf(owner))) buildLoose(m, *c, owner);  // a trigger waits for its body
    // Joints whose bodies are ready.
    for (auto& j : m.joints)
        if (!j->constraint) JointBuilder::build(m, *j, engine_.log());
    m.ownersAt = m.bodiesVersion;
    m.ownersHierarchy = engine_.hierarchyVersion();
}

// ---- the step -------------------------------------------------------------------------

namespace {

// Sum of the local versions from a collider's node up to its body's node: it
// changes exactly when the collider moved against the body.
std::uint64_t chainVersion(const Node& from, const Node& body) {
    std::uint64_t sum = 0;
    for (const Node* n = &from; n && n != &body; n = n->parent()) sum += n->version();
    return sum;
}

// The world version of a node with its pose brought up to date first, so that
// any later change shows as a new version.
std::uint64_t currentWorldVersion(const Node& n) {
    n.position();
    return n.worldVersion();
}

// Statics and triggers follow their node when a script moves it.
void followNode(PhysicsWorld::Impl& m, Actor& a) {
    const Node& n = *a.node;
    if (a.fixedInPlace || (n.worldVersion() == a.seenWorld && a.single->center == a.seenCenter)) return;
    Vec3 p;
    Quat q;
    colliderPose(*a.single, p, q);
    a.seenWorld = n.worldVersion();
    a.seenCenter = a.single->center;
    if (p == a.lastPos && q == a.lastRot) return;
    a.lastPos = p;
    a.lastRot = q;
    if (!a.trigger) wakeRestingAround(m, a);
    a.object->setWorldTransform(toBt(p, q));
    a.object->setInterpolationWorldTransform(a.object->getWorldTransform());
    // Its box where it is now: the wheels' rays and ray casts before the step look there.
    m.world.updateSingleAabb(a.object.get());
}

constexpr float kWakeShift = 0.001f;  // m a kinematic body moves before it wakes what it touches
constexpr float kWakeTurn = 0.001f;   // rad, the same for turning
constexpr float kKinematicRest = 2;   // s standing still before it may sleep (Bullet's time for bodies)

// The turn from a to b as an axis times its angle, precise for small turns
// (the angle from the quaternion's cosine is lost in rounding below a milliradian).
btVector3 turnBetween(const btQuaternion& a, const btQuaternion& b) {
    btQuaternion dq = b * a.inverse();
    if (dq.w() < 0) dq = -dq;
    btVector3 axis(dq.x(), dq.y(), dq.z());
    btScalar s = axis.length();
    if (s < 1e-12f) return btVector3(0, 0, 0);
    return axis * (2 * std::atan2(s, dq.w()) / s);
}

// Standing still, a kinematic body counts its rest; one that stood still long
// enough sleeps, so what rests on it can sleep too.
void restKinematic(Actor& a, float dt) {
    btRigidBody* rb = a.rigid;
    a.restFor += dt;
    if (a.restFor > kKinematicRest && rb->getActivationState() != ISLAND_SLEEPING) {
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->setActivationState(ISLAND_SLEEPING);
    }
}

// Moving, a kinematic body wakes what rests on it. Tiny shifts (the machine it
// rides on settling on its springs) add up until they are worth waking for.
void settleKinematic(Actor& a, const btTransform& t, float dt) {
    const btTransform& woke = a.wokeAt;
    if ((t.getOrigin() - woke.getOrigin()).length2() > kWakeShift * kWakeShift ||
        turnBetween(woke.getRotation(), t.getRotation()).length2() > kWakeTurn * kWakeTurn) {
        a.rigid->activate(true);
        a.wokeAt = t;
        a.restFor = 0;
        return;
    }
    restKinematic(a, dt);
}

// A kinematic body takes its node's pose, with the velocities of the move so
// dynamic bodies riding on it are carried.
void followKinematic(Actor& a, float dt) {
    Node& n = *a.node;
    btRigidBody* rb = a.rigid;
    // Still where the last step left it: that pose was weighed against where it
    // last woke its neighbours then, so only its rest goes on.
    if (a.still && n.worldVersion() == a.seenWorld) return restKinematic(a, dt);
    btTransform t = toBt(n.transformPoint(a.com), n.rotation());
    a.seenWorld = n.worldVersion();
    if (!finite(t)) return;
    btVector3 v = (t.getOrigin() - rb->getWorldTransform().getOrigin()) / dt;
    btVector3 turn = turnBetween(rb->getWorldTransform().getRotation(), t.getRotation());
    bool moved = turn.length2() > 1e-14f;
    rb->setLinearVelocity(v);
    rb->setAngularVelocity(moved ? turn / dt : btVector3(0, 0, 0));
    // Bullet works a kinematic body's velocity out again from the pose it
    // had before: leave that pose there, or the velocity reads zero.
    rb->setInterpolationWorldTransform(rb->getWorldTransform());
    rb->setWorldTransform(t);
    a.still = !moved && v.length2() == 0;
    settleKinematic(a, t, dt);
}

// Field changes made by scripts: mass, drag, gravity.
void applyBodyFields(PhysicsWorld& w, Actor& a) {
    PhysicsBody* b = a.body;
    btRigidBody* rb = a.rigid;
    if (b->mass != a.mass) {
        wakeResting(w.impl(), a);
        float mass = std::max(0.001f, b->mass);
        btVector3 inertia = a.inertiaPerKg * mass;  // not from the shape: its parts' boxes reach past them
        rb->setMassProps(mass, inertia);
        rb->updateInertiaTensor();
        a.mass = b->mass;
    }
    if (b->drag != a.drag || b->angularDrag != a.angularDrag) {
        // Damping per second as Bullet wants it: (1 - d)^dt = exp(-drag dt).
        rb->setDamping(1 - std::exp(-std::max(0.0f, b->drag)), 1 - std::exp(-std::max(0.0f, b->angularDrag)));
        a.drag = b->drag;
        a.angularDrag = b->angularDrag;
    }
    if (b->useGravity != a.useGravity) {
        rb->setGravity(b->useGravity ? toBt(w.gravity()) : btVector3(0, 0, 0));
        a.useGravity = b->useGravity;
    }
}

// Children that moved against the body (a boom, an outrigger) move their shapes.
// Only members with something changed above them are looked at.
void moveCompoundChildren(Actor& a) {
    PhysicsBody* b = a.body;
    Node& n = b->node();
    Vec3 bs = n.lossyScale();
    if (bs != a.lastScale) {
        a.lastScale = bs;
        std::fill(a.memberChain.begin(), a.memberChain.end(), ~std::uint64_t{0});
        std::fill(a.memberWorld.begin(), a.memberWorld.end(), ~std::uint64_t{0});
    }
    bool changed = false;
    for (std::size_t i = 0; i < a.members.size(); ++i) {
        Collider* c = a.members[i];
        const Node& cn = c->node();
        if (&c->object() == &b->object() || cn.worldVersion() == a.memberWorld[i]) continue;
        std::uint64_t chain = chainVersion(cn, n);
        if (chain != a.memberChain[i] || c->center != a.memberCenter[i]) {
            a.memberChain[i] = chain;
            a.memberCenter[i] = c->center;
            Vec3 p;
            Quat q;
            colliderPose(*c, p, q);
            btTransform t = toBt(scale(n.inverseTransformPoint(p), bs) - scale(a.com, bs), n.rotation().inverse() * q);
            const btTransform& old = a.memberLocal[i];
            if ((t.getOrigin() - old.getOrigin()).length2() > 1e-10f ||
                std::fabs(std::fabs(t.getRotation().dot(old.getRotation())) - 1) > 1e-7f) {
                a.memberLocal[i] = t;
                a.compound->updateChildTransform(static_cast<int>(i), t, false);
                a.rigid->activate(true);
                changed = true;
            }
        }
        a.memberWorld[i] = currentWorldVersion(cn);
    }
    if (changed) a.compound->recalculateLocalAabb();
}

void syncIn(PhysicsWorld& w, Actor& a, float dt) {
    if (a.single) return followNode(w.impl(), a);
    if (!a.body || !a.rigid) return;
    if (!a.dynamic) return followKinematic(a, dt);
    applyBodyFields(w, a);
    // A script moved the node: teleport, keeping the velocity.
    Node& n = *a.node;
    if (n.version() != a.nodeVersion) {
        btTransform t = toBt(n.transformPoint(a.com), n.rotation());
        if (finite(t)) {
            wakeRestingAround(w.impl(), a);
            a.rigid->setWorldTransform(t);
            a.rigid->setInterpolationWorldTransform(t);
            a.rigid->activate(true);
            w.impl().world.updateSingleAabb(a.rigid);
        }
        a.nodeVersion = n.version();
    }
    if (a.compound) moveCompoundChildren(a);
}

// The body's node at the Bullet pose t (which is at the centre of mass).
void placeNode(Actor& a, const btTransform& t) {
    Node& n = *a.node;
    Quat q = fromBt(t.getRotation());
    Vec3 p = fromBt(t.getOrigin()) - q * scale(a.com, n.lossyScale());
    n.setPositionAndRotation(p, q);
}

void syncOut(Actor& a, float dt, bool& warned, Log& log) {
    if (!a.dynamic || !a.rigid || !a.body || a.single) return;
    btRigidBody* rb = a.rigid;
    if (a.awake != rb->isActive()) {
        a.awake = rb->isActive();
        // Fallen asleep (its velocities are zero now): the pose Bullet would
        // predict for it every step from here, made once (see BulletWorld).
        btTransform rest;
        if (!a.awake) rb->predictIntegratedTransform(dt, rest), rb->setInterpolationWorldTransform(rest);
    }
    if (!rb->isActive() && a.nodeVersion == a.node->version()) return;  // asleep: nothing moved
    if (!finite(rb->getWorldTransform()) || !finite(rb->getLinearVelocity()) || !finite(rb->getAngularVelocity())) {
        // Never let a blown-up body reach its node: back to the last good pose, at rest.
        rb->setWorldTransform(a.lastGood);
        rb->setInterpolationWorldTransform(a.lastGood);
        rb->setLinearVelocity(btVector3(0, 0, 0));
        rb->setAngularVelocity(btVector3(0, 0, 0));
        rb->clearForces();
        if (!warned) {
            log.warning("physics: body on \"" + a.body->object().path() + "\" went non-finite; reset to its last pose");
            warned = true;
        }
    }
    a.lastGood = rb->getWorldTransform();
    placeNode(a, rb->getWorldTransform());
    a.nodeVersion = a.node->version();
}

// Before the step: where an awake dynamic body starts from, for the frames shown until the next.
void noteStepStart(Actor& a) {
    if (!a.dynamic || !a.rigid || a.single) return;
    a.stepFrom = a.rigid->getWorldTransform();
    a.stepped = true;
}

// Part way from the pose before the last step to the one after it. A body a script
// moved since, or one that moved less than shows (a machine settled on its springs),
// is left alone: its subtree keeps its cached poses.
void showBetweenSteps(Actor& a, float share) {
    constexpr float kUnseenShift = 1e-4f;  // m
    constexpr float kUnseenTurn = 1e-4f;   // rad
    if (!a.stepped || !a.dynamic || !a.rigid || a.single || a.node->version() != a.nodeVersion) return;
    const btTransform& to = a.rigid->getWorldTransform();
    if (share >= 1 || ((to.getOrigin() - a.stepFrom.getOrigin()).length2() < kUnseenShift * kUnseenShift &&
                       turnBetween(a.stepFrom.getRotation(), to.getRotation()).length2() < kUnseenTurn * kUnseenTurn))
        return;
    btTransform t(a.stepFrom.getRotation().slerp(to.getRotation(), share),
                  a.stepFrom.getOrigin().lerp(to.getOrigin(), share));
    placeNode(a, t);
    a.shown = true;
    a.shownVersion = a.node->version();
}

// Back to the stepped pose, unless something moved the node meanwhile: then that move
// stands, and the next step takes it as a script's.
void unshow(Actor& a) {
    if (!a.shown) return;
    a.shown = false;
    if (a.node->version() != a.shownVersion || !a.rigid) return;
    placeNode(a, a.rigid->getWorldTransform());
    a.nodeVersion = a.node->version();
}

// A body switched between kinematic and dynamic by a script is rebuilt. The
// field is plain, so every body is looked at; statics and triggers need not be.
void markSwitchedBodies(PhysicsWorld::Impl& m) {
    for (auto* list : {&m.otherBodies, &m.restingPieces})
        for (Actor* a : *list)
            if (a->body && a->dynamic == a->body->isKinematic) {
                a->rebuild = true;
                m.dirty = true;
            }
}

void applyPushes(PhysicsWorld::Impl& m) {
    for (PushForce* p : m.pushes) {
        if (!p->isActiveAndEnabled()) continue;
        PhysicsBody* b = p->object().getComponentInParent<PhysicsBody>();
        Actor* a = m.actorOf(b);
        if (!a || !a->dynamic || !a->rigid) continue;
        Vec3 f = p->force + b->node().rotation() * p->relativeForce;
        if (!f.isFinite() || !p->torque.isFinite()) continue;
        if (f.sqrMagnitude() > 0 || p->torque.sqrMagnitude() > 0) a->rigid->activate();
        a->rigid->applyCentralForce(toBt(f));
        a->rigid->applyTorque(toBt(p->torque));
    }
}

void dropBrokenJoints(PhysicsWorld::Impl& m) {
    for (auto& j : m.joints)
        if (j->constraint && !j->constraint->isEnabled()) {
            m.world.removeConstraint(j->constraint.get());
            j->constraint.reset();
            WorldLinks::markBroken(*j->joint);
        }
}

using Pair = PhysicsWorld::Impl::Pair;
Pair ordered(Component* a, Component* b) { return a < b ? Pair{a, b} : Pair{b, a}; }
bool contains(const std::vector<Pair>& sorted, const Pair& p) { return std::binary_search(sorted.begin(), sorted.end(), p); }
void sortUnique(std::vector<Pair>& v) {
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
}

// `gathered` sorted and without repeats into `sorted`. The manifolds come in the
// same order from step to step: pairs gathered just as the last step's were sort
// out as they did then, and `sorted` keeps them.
void sortGathered(std::vector<Pair>& gathered, std::vector<Pair>& before, std::vector<Pair>& sorted) {
    if (gathered != before) {
        sorted = gathered;
        sortUnique(sorted);
    }
    gathered.swap(before);
}

// Trigger overlaps of one manifold, by collider.
void gatherTriggerPairs(PhysicsWorld::Impl& m, btPersistentManifold& man, const Actor& A, const Actor& B) {
    for (int k = 0; k < man.getNumContacts(); ++k) {
        const btManifoldPoint& pt = man.getContactPoint(k);
        if (pt.getDistance() > 0) continue;
        Collider* ca = m.colliderAt(A, pt.m_index0);
        Collider* cb = m.colliderAt(B, pt.m_index1);
        if (ca && cb) m.triggersGathered.push_back(ordered(ca, cb));
    }
}

// A touching pair of bodies (or a body and a static), and its first contact when it is new.
void gatherTouch(PhysicsWorld::Impl& m, btPersistentManifold& man, const Actor& A, const Actor& B) {
    if (!A.dynamic && !B.dynamic) return;
    Component* ka = A.body ? static_cast<Component*>(A.body) : A.single;
    Component* kb = B.body ? static_cast<Component*>(B.body) : B.single;
    if (!ka || !kb) return;
    float impulse = 0;
    int touchingAt = -1;
    for (int k = 0; k < man.getNumContacts(); ++k) {
        const btManifoldPoint& pt = man.getContactPoint(k);
        if (pt.getDistance() < 0.01f) {
            impulse += float(pt.getAppliedImpulse());
            if (touchingAt < 0) touchingAt = k;
        }
    }
    if (touchingAt < 0) return;
    Pair key = ordered(ka, kb);
    m.touchingGathered.push_back(key);
    if (contains(m.collisionPairs, key)) return;
    for (const auto& h : m.newHits)
        if (h.key == key) return;  // the first manifold of the pair reports
    const btManifoldPoint& pt = man.getContactPoint(touchingAt);
    Vec3 n = fromBt(pt.m_normalWorldOnB);
    if (key.first != ka) n = -n;
    m.newHits.push_back({key, fromBt(pt.getPositionWorldOnB()), n, impulse});
}

// Contacts are gathered first and reported after, so callbacks may change anything.
void gatherContacts(PhysicsWorld::Impl& m) {
    m.triggersGathered.clear();
    m.touchingGathered.clear();
    m.newHits.clear();
    int nm = m.dispatcher.getNumManifolds();
    for (int i = 0; i < nm; ++i) {
        btPersistentManifold* man = m.dispatcher.getManifoldByIndexInternal(i);
        if (man->getNumContacts() == 0) continue;  // boxes overlap, nothing touches
        Actor* A = actorOfObject(man->getBody0());
        Actor* B = actorOfObject(man->getBody1());
        if (!A || !B) continue;
        if (A->trigger || B->trigger) gatherTriggerPairs(m, *man, *A, *B);
        else gatherTouch(m, *man, *A, *B);
    }
    sortGathered(m.triggersGathered, m.triggersGatheredBefore, m.triggersNow);
    sortGathered(m.touchingGathered, m.touchingGatheredBefore, m.touchingNow);
    m.gatheredBefore = m.gatheredAt;
    m.gatheredAt = m.removals;
}

// Whether a component of a pair gathered when the removal count stood at `gathered` is still in the world.
bool alive(const PhysicsWorld::Impl& m, Component* c, std::uint64_t gathered) {
    if (m.removals == gathered) return true;
    if (auto* col = dynamic_cast<Collider*>(c)) return m.registered(col);
    if (auto* b = dynamic_cast<PhysicsBody*>(c)) return m.registered(b);
    return false;
}

// For each pair of `sorted`, in order, whether `other` (sorted too) has it.
template <class F>
void walkAgainst(const std::vector<Pair>& sorted, const std::vector<Pair>& other, F&& f) {
    std::size_t j = 0;
    for (const Pair& p : sorted) {
        while (j < other.size() && other[j] < p) ++j;
        f(p, j < other.size() && other[j] == p);
    }
}

// A report goes to the collider's object, and to its body's object when that is another.
void sendTrigger(const PhysicsWorld::Impl& m, int kind, Collider* self, Collider* other, std::uint64_t gathered) {
    TriggerInfo info{&other->object(), other};
    PhysicsBody* b = m.bodyOf(*self);
    SceneObject* targets[2] = {&self->object(), b && &b->object() != &self->object() ? &b->object() : nullptr};
    for (SceneObject* o : targets) {
        if (!o || !alive(m, self, gathered) || !alive(m, other, gathered)) return;
        if (kind == 0) o->sendTriggerEnter(info);
        else if (kind == 1) o->sendTriggerStay(info);
        else o->sendTriggerExit(info);
    }
}

void reportTriggers(PhysicsWorld::Impl& m) {
    // Callbacks may drop pairs from the kept set; the reports walk copies of their own.
    m.triggersBefore.swap(m.triggerPairs);
    m.triggerPairs = m.triggersNow;
    auto report = [&](int kind, const Pair& p, std::uint64_t gathered) {
        auto* a = static_cast<Collider*>(p.first);
        auto* b = static_cast<Collider*>(p.second);
        if (!alive(m, a, gathered) || !alive(m, b, gathered)) return;
        sendTrigger(m, kind, a, b, gathered);
        sendTrigger(m, kind, b, a, gathered);
    };
    walkAgainst(m.triggersNow, m.triggersBefore, [&](const Pair& p, bool was) { report(was ? 1 : 0, p, m.gatheredAt); });
    walkAgainst(m.triggersBefore, m.triggersNow, [&](const Pair& p, bool still) {
        if (!still) report(2, p, m.gatheredBefore);
    });
}

void reportCollisions(PhysicsWorld::Impl& m) {
    m.touchingBefore.swap(m.collisionPairs);
    m.collisionPairs = m.touchingNow;
    for (auto& h : m.newHits) {
        for (int side = 0; side < 2; ++side) {
            Component* self = side == 0 ? h.key.first : h.key.second;
            Component* other = side == 0 ? h.key.second : h.key.first;
            if (!alive(m, self, m.gatheredAt) || !alive(m, other, m.gatheredAt)) break;
            CollisionInfo info{&other->object(), h.point, side == 0 ? h.normal : -h.normal, h.impulse};
            self->object().sendCollisionEnter(info);
        }
    }
    walkAgainst(m.touchingBefore, m.touchingNow, [&](const Pair& p, bool still) {
        if (still) return;
        for (int side = 0; side < 2; ++side) {
            Component* self = side == 0 ? p.first : p.second;
            Component* other = side == 0 ? p.second : p.first;
            if (!alive(m, self, m.gatheredBefore) || !alive(m, other, m.gatheredBefore)) break;
            CollisionInfo info{&other->object(), {}, {}, 0};
            self->object().sendCollisionExit(info);
        }
    });
}

}  // namespace

void PhysicsWorld::fixedStep(float dt) {
    if (!(dt > 0)) return;
    Impl& m = *impl_;
    m.step = dt;
    markSwitchedBodies(m);
    sync();
    for (auto& a : m.actors) syncIn(*this, *a, dt);
    // Wheels, then constant pushes, then one Bullet step of exactly dt.
    WheelSolver::step(*this, m.wheels, dt);
    applyPushes(m);
    slideJointFrames(m);
    wakeBeforeStep(m, dt);
    for (Actor* a : m.otherBodies) noteStepStart(*a);
    auto t0 = std::chrono::steady_clock::now();
    m.world.stepSimulation(dt, 0, dt);
    ++m.broadphaseVersion;  // boxes moved
    bulletSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    // Only bodies Bullet may have moved: a resting piece stays where it came to
    // rest, and is only marked asleep in the step after that.
    for (Actor* a : m.otherBodies) syncOut(*a, dt, m.nanWarned, engine_.log());
    for (Actor* a : m.justRested)
        if (a->resting) syncOut(*a, dt, m.nanWarned, engine_.log());
    m.justRested.clear();
    dropBrokenJoints(m);
    gatherContacts(m);
    reportTriggers(m);
    reportCollisions(m);
    settleLoosePieces(m, dt);
}

void PhysicsWorld::frameStep() {
    const float share = engine_.clock().fixedStepShare;
    for (Actor* a : impl_->otherBodies) showBetweenSteps(*a, share);
}

void PhysicsWorld::rendered() {
    for (Actor* a : impl_->otherBodies) unshow(*a);
}

}  // namespace cy
