// The Bullet side of PhysicsWorld. Only platform/physics sources include this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btSphereBoxCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletCollision/CollisionShapes/btConvexHullShape.h>
#include <BulletDynamics/ConstraintSolver/btFixedConstraint.h>
#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/physics/physics.h"

namespace cy {

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {float(v.x()), float(v.y()), float(v.z())}; }
inline Quat fromBt(const btQuaternion& q) { return {float(q.x()), float(q.y()), float(q.z()), float(q.w())}; }
inline btTransform toBt(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

struct Actor;
inline Actor* actorOfObject(const btCollisionObject* o) { return o ? static_cast<Actor*>(o->getUserPointer()) : nullptr; }

// One Bullet collision object: a body with its compound of colliders, a static
// collider, or a trigger (which follows its node, on a body or not).
struct Actor {
    std::uint64_t serial = 0;     // creation order: a stable order to step bodies in
    PhysicsBody* body = nullptr;  // owner body (for a trigger: the body it rides on)
    Collider* single = nullptr;   // static collider or trigger
    Node* node = nullptr;         // the body's node (a static's or trigger's own): read every step
    bool trigger = false;
    bool dynamic = false;         // a non-kinematic body
    int layer = 0;
    std::vector<Collider*> members;            // collider of each child shape
    std::vector<btTransform> memberLocal;      // child pose in the Bullet frame
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btStridingMeshInterface>> meshes;
    std::vector<std::vector<float>> heightData;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<btScalar*> reaches;            // per child of a compound: how far its box reaches past it
    btCollisionShape* shape = nullptr;         // what the object carries
    std::unique_ptr<btCollisionObject> object; // a btRigidBody for bodies and statics
    btRigidBody* rigid = nullptr;
    Vec3 com;                                  // local, unscaled (bodies)
    // Applied values, to notice field changes.
    float mass = 0, drag = -1, angularDrag = -1;
    bool useGravity = true;
    std::uint64_t nodeVersion = 0;             // node version after our last write
    Vec3 lastPos;
    Quat lastRot;
    btTransform lastGood;
    bool rebuild = false;
    // What the last step saw, so still things cost nothing.
    std::uint64_t seenWorld = ~std::uint64_t{0};  // world version of the node followed
    Vec3 seenCenter;                               // a static's or trigger's centre then
    bool fixedInPlace = false;                     // a height field: never follows its node
    bool still = false;                            // a kinematic body that did not move
    btTransform wokeAt = btTransform::getIdentity();  // a kinematic body's pose when it last woke its neighbours
    float restFor = 0;                             // s it has stood still since
    bool awake = true;                             // a dynamic body, after the last step
    btTransform stepFrom = btTransform::getIdentity();  // a dynamic body's pose before the last step
    bool stepped = false;                          // stepFrom holds one
    bool shown = false;                            // its node shows the eased pose, written as shownVersion
    std::uint64_t shownVersion = 0;
    // A body that sleeps alone (see resting.cpp): while it rests it is fixed in
    // place for Bullet (no mass), so it neither joins nor wakes the heap's island.
    bool resting = false;
    float stillFor = 0;                            // s it has been still
    float reach = 0;                               // m from its centre to its edge (half its longest side)
    btVector3 inertia{0, 0, 0};                    // its local inertia, kept while it rests
    btVector3 inertiaPerKg{0, 0, 0};               // a dynamic body's, as its shape gave it when built
    Vec3 lastScale;                                // the body's scale when members were placed
    std::vector<std::uint64_t> memberChain;        // per member: versions between it and the body
    std::vector<std::uint64_t> memberWorld;        // per member: its world version then
    std::vector<Vec3> memberCenter;                // per member: its collider's centre then
};

struct JointRecord {
    Joint* joint = nullptr;
    std::unique_ptr<btTypedConstraint> constraint;
    Actor* a = nullptr;
    Actor* b = nullptr;
    bool framesKnown = false;
    // The joint frame in each body's node space (no centre of mass), kept so a
    // rebuilt body gets the same joint back.
    Vec3 localA, localB;
    Quat rotA, rotB;
    // How far the six-axis frame on A has slid along its free and limited axes
    // (A's joint frame) to stay on B's: see slideJointFrames.
    btVector3 slide{0, 0, 0};
    bool warned = false;
};

// Bullet's world, whose step also predicts the motion of every sleeping body:
// here only awake ones move.
struct BulletWorld : btDiscreteDynamicsWorld {
    using btDiscreteDynamicsWorld::btDiscreteDynamicsWorld;
    void predictUnconstraintMotion(btScalar timeStep) override;
};

struct PhysicsWorld::Impl {
    struct Filter : btOverlapFilterCallback {
        Impl* impl = nullptr;
        bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override;
    };

    btDefaultCollisionConfiguration config;
    // Sphere against box (dirt lumps on the ground and in a dump body) by its own
    // closed form rather than the general convex one.
    btSphereBoxCollisionAlgorithm::CreateFunc sphereBox, boxSphere;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    BulletWorld world{&dispatcher, &broadphase, &solver, &config};
    Filter filter;

    std::array<std::uint32_t, 32> layerMask;
    std::vector<PhysicsBody*> bodies;
    std::vector<Collider*> colliders;
    std::vector<PhysicsWheel*> wheels;
    std::vector<PushForce*> pushes;
    std::vector<std::unique_ptr<Actor>> actors;
    std::uint64_t actorSerial = 0;
    std::vector<std::unique_ptr<JointRecord>> joints;
    // Motion of bodies whose Bullet side was dropped, for when it is rebuilt.
    std::map<const PhysicsBody*, std::pair<btVector3, btVector3>> carried;
    float step = 0.02f;  // the latest physics step, s
    bool dirty = false;
    bool nanWarned = false;

    // Contact bookkeeping, sorted pairs of components; every container is kept
    // from step to step so a steady scene allocates nothing.
    using Pair = std::pair<Component*, Component*>;
    struct Hit { Pair key; Vec3 point, normal; float impulse; };
    std::vector<Pair> triggerPairs, collisionPairs;  // as of the last step
    std::vector<Pair> triggersNow, touchingNow, triggersBefore, touchingBefore;
    // This step's pairs as gathered (manifold order, repeats kept), and the last step's.
    std::vector<Pair> triggersGathered, touchingGathered, triggersGatheredBefore, touchingGatheredBefore;
    std::vector<Hit> newHits;                        // pairs that began touching this step
    std::vector<Actor*> wokenPieces;                 // resting pieces to wake (resting.cpp)
    // Every body's actor, by serial: the pieces resting alone, and the others
    // (resting.cpp walks these rather than every actor each step).
    std::vector<Actor*> restingPieces, otherBodies;
    std::vector<Actor*> justRested;  // pieces come to rest since the last write-back
    bool tearingDown = false;                        // everything goes at once: nothing to wake
    // Counts bodies and colliders leaving the world. Every pair gathered comes from
    // live components, so while the count stands still since a list was gathered,
    // its pairs need no look-up before a report.
    std::uint64_t removals = 0;
    std::uint64_t gatheredAt = 0, gatheredBefore = 0;  // the count at this step's gather and the last

    // Ray queries: what the broadphase found in a box around the last ray, kept for
    // the rays that follow inside it (a script's several rays in one place) until
    // any object's box may have changed (see rays.cpp).
    std::uint64_t broadphaseVersion = 0;
    struct RayCandidates {
        std::uint64_t version = ~std::uint64_t{0};
        btVector3 lo{0, 0, 0}, hi{0, 0, 0};
        std::vector<const btCollisionObject*> objects;
    } rayCandidates;

    // Who owns what: bumped whenever a body or its Bullet side comes or goes, and
    // whenever a wheel joins or leaves. What is worked out from the hierarchy (the
    // body under a collider or a wheel) is kept while these and the engine's
    // hierarchy stand still.
    const Engine* engine = nullptr;
    std::uint64_t bodiesVersion = 0, wheelsVersion = 0;
    std::uint64_t ownersAt = ~std::uint64_t{0}, ownersHierarchy = ~std::uint64_t{0};  // as of the last full sync
    // The wheels grouped by the body they ride on, in the order they step.
    struct WheelGroup {
        Actor* actor;
        std::size_t first, count;  // in groupedWheels
    };
    std::vector<WheelGroup> wheelGroups;
    std::vector<PhysicsWheel*> groupedWheels, bodilessWheels;
    std::uint64_t groupsBodies = ~std::uint64_t{0}, groupsWheels = ~std::uint64_t{0},
                  groupsHierarchy = ~std::uint64_t{0};

    Impl();
    ~Impl();
    // Whether every collider's actor still names the body attachedBody() would find.
    bool ownersKnown() const { return ownersAt == bodiesVersion && ownersHierarchy == engine->hierarchyVersion(); }
    // The body a collider is part of (or a trigger rides on), from its actor while that is known.
    PhysicsBody* bodyOf(const Collider& c) const;
    Actor* actorOf(const PhysicsBody* b) const { return b ? static_cast<Actor*>(b->actor_) : nullptr; }
    bool registered(const Collider* c) const;
    bool registered(const PhysicsBody* b) const;
    Collider* colliderAt(const Actor& a, int childIndex) const;
    void destroyActor(Actor* a);
    void detachJoints(Actor* a);
    void clearAll();
};

// Rays along one direction (a wheel's across its tread), each found as raycast()
// would find it with that body ignored and no triggers; a ray that hits nothing
// leaves its hit's collider null. castFans() casts several fans (a vehicle's
// wheels) at once and counts each fan's hits.
struct Ray {
    Vec3 origin;
    float length;  // m
};
struct RayFan {
    Vec3 direction;
    const Ray* rays;
    int count;
    RaycastHit* hits;  // one per ray
    int found = 0;
};
void castFans(PhysicsWorld& world, RayFan* fans, int count, const PhysicsBody* ignore);

// The wheels' step, run before each Bullet step.
struct WheelSolver {
    static void step(PhysicsWorld& world, std::vector<PhysicsWheel*>& wheels, float dt);
    static void group(PhysicsWorld::Impl& impl, std::vector<PhysicsWheel*>& wheels);
    struct Parts;  // its steps, in wheel.cpp
};

// The world's links into its components, for the sync and step helpers.
struct WorldLinks {
    static void own(PhysicsBody& b, Actor* a) { b.actor_ = a; }
    static void own(Collider& c, Actor* a) { c.actor_ = a; }
    static void markBroken(Joint& j) { j.broken_ = true; }
};

// Bodies that sleep alone (resting.cpp). Before the step: a resting one that was
// woken (pushed, moved, driven over) or that something is about to run into moves
// again. After it: one that something moved against or pressed wakes, a still one rests.
void wakeBeforeStep(PhysicsWorld::Impl& impl, float dt);
void settleLoosePieces(PhysicsWorld::Impl& impl, float dt);
void wakeResting(PhysicsWorld::Impl& impl, Actor& a);
void wakeRestingAround(PhysicsWorld::Impl& impl, const Actor& a);  // `a` is about to leave or jump
void markLoosePiece(Actor& a);  // a new body that sleeps alone
void forgetBody(PhysicsWorld::Impl& impl, Actor& a);  // a body's actor about to go

// Joints: made, refreshed and dropped by the world's sync.
struct JointBuilder {
    static void build(PhysicsWorld::Impl& impl, JointRecord& r, Log& log);
};
void applyJointSettings(JointRecord& r);
// Before each step: keeps every six-axis joint's two frames together along the
// axes that may move, so a long limit (a rope) is solved about where the bodies are.
void slideJointFrames(PhysicsWorld::Impl& impl);

}  // namespace cy
