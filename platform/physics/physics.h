// Rigid-body physics: bodies, colliders, raycast wheels, joints, constant
// forces, triggers, collisions and ray casts. Components only: the Bullet
// side lives in PhysicsWorld's sources and never shows in these headers.
//
// Units: metres, kilograms, seconds, newtons, N·m; angles in degrees.
// Coordinates are the engine's (left-handed, y up); Bullet takes them as they are.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace cy {

class PhysicsWorld;
class PhysicsBody;

enum class ForceMode { Force = 0, Acceleration = 1, Impulse = 2, VelocityChange = 3 };

// A dynamic or kinematic body. Colliders on this object and on its children
// (down to the next body) form its shape.
class PhysicsBody : public Component {
public:
    float mass = 1;                 // kg
    float drag = 0;                 // 1/s, linear velocity damping
    float angularDrag = 0.05f;      // 1/s
    bool useGravity = true;
    bool isKinematic = false;       // moved by its node, pushes dynamic bodies
    Vec3 centerOfMass;              // local, used when automaticCenterOfMass is false
    bool automaticCenterOfMass = true;
    bool continuousDetection = true;  // swept tests for fast small bodies
    // A loose piece in a heap (a lump of dirt): once still for a moment it sleeps
    // on its own, whatever else in the heap still moves, and holds what rests on it
    // until something moves against it or it is pushed.
    bool sleepsAlone = false;

    Vec3 velocity() const;          // m/s, world
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;   // rad/s, world
    void setAngularVelocity(Vec3 w);
    // Local centre of mass; setting it turns the automatic one off.
    Vec3 worldCenterOfMass() const;
    void setCenterOfMass(Vec3 local);
    Vec3 pointVelocity(Vec3 worldPoint) const;

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    void addForceAtPosition(Vec3 force, Vec3 worldPoint, ForceMode mode = ForceMode::Force);
    bool isSleeping() const;
    void wakeUp();

    void onEnable() override;
    void onDisable() override;

    template <class B> static void describe(B& t) {
        t.field("mass", &PhysicsBody::mass, {.unit = "kg", .min = 0.001f, .max = 1e7f})
            .field("drag", &PhysicsBody::drag, {.unit = "1/s", .min = 0, .max = 1000})
            .field("angularDrag", &PhysicsBody::angularDrag, {.unit = "1/s", .min = 0, .max = 1000})
            .field("useGravity", &PhysicsBody::useGravity)
            .field("isKinematic", &PhysicsBody::isKinematic)
            .field("centerOfMass", &PhysicsBody::centerOfMass, {.unit = "m"})
            .field("automaticCenterOfMass", &PhysicsBody::automaticCenterOfMass)
            .field("continuousDetection", &PhysicsBody::continuousDetection)
            .field("sleepsAlone", &PhysicsBody::sleepsAlone);
        t.op("WakeUp", &PhysicsBody::wakeUp);
    }

private:
    friend class PhysicsWorld;
    friend struct WorldLinks;
    void* actor_ = nullptr;  // the world's record
    bool registered_ = false;  // in the world's list of bodies
};

// What all colliders share. `center` offsets the shape in the object's space.
class Collider : public Component {
public:
    bool isTrigger = false;
    Vec3 center;                 // m, local
    float friction = 0.6f;
    float bounciness = 0;
    // m: how far off centre the ground pushes back against rolling (a lump of
    // dirt does not roll like a ball bearing; zero rolls freely).
    float rollingFriction = 0;

    void onEnable() override;
    void onDisable() override;
    // The body this collider is part of (nearest enabled body on it or above), or none.
    PhysicsBody* attachedBody() const;

    template <class B> static void describe(B& t) {
        t.field("isTrigger", &Collider::isTrigger)
            .field("center", &Collider::center, {.unit = "m"})
            .field("friction", &Collider::friction, {.min = 0, .max = 10})
            .field("bounciness", &Collider::bounciness, {.min = 0, .max = 1})
            .field("rollingFriction", &Collider::rollingFriction, {.unit = "m", .min = 0, .max = 1});
    }

protected:
    friend class PhysicsWorld;
    friend struct WorldLinks;
    void* actor_ = nullptr;
    bool registered_ = false;  // in the world's list of colliders
};

class BoxCollider : public Collider {
public:
    Vec3 size{1, 1, 1};  // m
    template <class B> static void describe(B& t) {
        Collider::describe(t);
        t.field("size", &BoxCollider::size, {.unit = "m"});
    }
};

class SphereCollider : public Collider {
public:
    float radius = 0.5f;  // m
    template <class B> static void describe(B& t) {
        Collider::describe(t);
        t.field("radius", &SphereCollider::radius, {.unit = "m", .min = 0.001f, .max = 1e4f});
    }
};

// `height` is the whole length, caps included; `direction` 0 = x, 1 = y, 2 = z.
class CapsuleCollider : public Collider {
public:
    float radius = 0.5f, height = 2;  // m
    int direction = 1;
    template <class B> static void describe(B& t) {
        Collider::describe(t);
        t.field("radius", &CapsuleCollider::radius, {.unit = "m", .min = 0.001f, .max = 1e4f})
            .field("height", &CapsuleCollider::height, {.unit = "m", .min = 0, .max = 1e4f})
            .field("direction", &CapsuleCollider::direction, {.min = 0, .max = 2});
    }
};

class CylinderCollider : public Collider {
public:
    float radius = 0.5f, height = 1;  // m
    int direction = 1;
    template <class B> static void describe(B& t) {
        Collider::describe(t);
        t.field("radius", &CylinderCollider::radius, {.unit = "m", .min = 0.001f, .max = 1e4f})
            .field("height", &CylinderCollider::height, {.unit = "m", .min = 0.001f, .max = 1e4f})
            .field("direction", &CylinderCollider::direction, {.min = 0, .max = 2});
    }
};

class ConvexHullCollider : public Collider {
public:
    std::vector<Vec3> points;  // m, local
    template <class B> static void describe(B& t) {
        Collider::describe(t);
        t.field("points", &ConvexHullCollider::points, {.unit = "m"});
    }
};

// Ground and fixed structures: a triangle mesh (three indices per triangle).
// Under a body it acts as the convex hull of its vertices.
class MeshCollider : public Collider {
public:
    std::vector<Vec3> vertices;  // m, local
    std::vector<int> triangles;
    template <class B> static void describe(B& t) {
        Collider::describe(t);
        t.field("vertices", &MeshCollider::vertices, {.unit = "m"}).field("triangles", &MeshCollider::triangles);
    }
};

// A height field over the x-z plane, centred on the object: `columns` x `rows`
// samples spanning `size`; heights row by row (z), in metres.
class HeightFieldCollider : public Collider {
public:
    int columns = 2, rows = 2;
    Vec2 size{10, 10};             // m along x and z
    std::vector<float> heights;    // m
    template <class B> static void describe(B& t) {
        Collider::describe(t);
        t.field("columns", &HeightFieldCollider::columns, {.min = 2, .max = 4096})
            .field("rows", &HeightFieldCollider::rows, {.min = 2, .max = 4096})
            .field("size", &HeightFieldCollider::size, {.unit = "m"})
            .field("heights", &HeightFieldCollider::heights, {.unit = "m"});
    }
};

// What a wheel touches.
struct WheelHit {
    Vec3 point, normal;
    Vec3 forwardDir, sidewaysDir;
    float force = 0;                  // N, suspension load
    float forwardSlip = 0, sidewaysSlip = 0;
    Collider* collider = nullptr;
};

// A raycast wheel on the nearest body above it: spring-damper suspension along
// the object's -y, a spinning wheel with inertia driven by motor and brake
// torque, and slip-curve tyre friction in a friction circle.
class PhysicsWheel : public Component {
public:
    Vec3 center;                       // m, in this object's space
    float radius = 0.5f;               // m
    float wheelMass = 20;              // kg, for the spin inertia
    float wheelDampingRate = 0.25f;    // N·m·s, spin loss
    float suspensionDistance = 0.3f;   // m of travel below the centre
    float spring = 35000;              // N/m
    float damper = 4500;               // N·s/m
    float targetPosition = 0.5f;       // rest point of the travel: 0 extended, 1 compressed
    float forceAppPointDistance = 0;   // m above the contact point where forces act
    float antiRoll = 0;                // N/m between this wheel and the one across its axle
    // Slip curves: extremum then asymptote, as a multiple of the load.
    float forwardExtremumSlip = 0.4f, forwardExtremumValue = 1, forwardAsymptoteSlip = 0.8f,
          forwardAsymptoteValue = 0.5f, forwardStiffness = 1;
    float sidewaysExtremumSlip = 0.2f, sidewaysExtremumValue = 1, sidewaysAsymptoteSlip = 0.5f,
          sidewaysAsymptoteValue = 0.75f, sidewaysStiffness = 1;

    float steerAngle = 0;              // degrees about the object's y
    float motorTorque = 0;             // N·m
    float brakeTorque = 0;             // N·m

    float rpm() const { return omega_ * 60.0f / (2 * kPi); }
    bool isGrounded() const { return grounded_; }
    bool getGroundHit(WheelHit& hit) const;
    const WheelHit& groundHit() const { return hit_; }
    // Where the wheel is drawn: centre at the suspension's travel, turned by steer and spin.
    void getWorldPose(Vec3& position, Quat& rotation) const;
    void stopSpin() { omega_ = 0; }                       // a vehicle put down somewhere new
    PhysicsBody* attachedBody() const;

    void onEnable() override;
    void onDisable() override;

    template <class B> static void describe(B& t) {
        t.field("center", &PhysicsWheel::center, {.unit = "m"})
            .field("radius", &PhysicsWheel::radius, {.unit = "m", .min = 0.01f, .max = 100})
            .field("wheelMass", &PhysicsWheel::wheelMass, {.unit = "kg", .min = 0.01f, .max = 1e5f})
            .field("wheelDampingRate", &PhysicsWheel::wheelDampingRate, {.unit = "N·m·s", .min = 0, .max = 1e5f})
            .field("suspensionDistance", &PhysicsWheel::suspensionDistance, {.unit = "m", .min = 0, .max = 10})
            .field("spring", &PhysicsWheel::spring, {.unit = "N/m", .min = 0, .max = 1e9f})
            .field("damper", &PhysicsWheel::damper, {.unit = "N·s/m", .min = 0, .max = 1e9f})
            .field("targetPosition", &PhysicsWheel::targetPosition, {.min = 0, .max = 1})
            .field("forceAppPointDistance", &PhysicsWheel::forceAppPointDistance, {.unit = "m"})
            .field("antiRoll", &PhysicsWheel::antiRoll, {.unit = "N/m", .min = 0, .max = 1e9f})
            .field("forwardExtremumSlip", &PhysicsWheel::forwardExtremumSlip)
            .field("forwardExtremumValue", &PhysicsWheel::forwardExtremumValue)
            .field("forwardAsymptoteSlip", &PhysicsWheel::forwardAsymptoteSlip)
            .field("forwardAsymptoteValue", &PhysicsWheel::forwardAsymptoteValue)
            .field("forwardStiffness", &PhysicsWheel::forwardStiffness)
            .field("sidewaysExtremumSlip", &PhysicsWheel::sidewaysExtremumSlip)
            .field("sidewaysExtremumValue", &PhysicsWheel::sidewaysExtremumValue)
            .field("sidewaysAsymptoteSlip", &PhysicsWheel::sidewaysAsymptoteSlip)
            .field("sidewaysAsymptoteValue", &PhysicsWheel::sidewaysAsymptoteValue)
            .field("sidewaysStiffness", &PhysicsWheel::sidewaysStiffness)
            .field("steerAngle", &PhysicsWheel::steerAngle, {.unit = "degrees"})
            .field("motorTorque", &PhysicsWheel::motorTorque, {.unit = "N·m"})
            .field("brakeTorque", &PhysicsWheel::brakeTorque, {.unit = "N·m"});
    }

private:
    friend class PhysicsWorld;
    friend struct WheelSolver;
    float omega_ = 0;        // rad/s
    float spin_ = 0;         // degrees
    float compression_ = 0;  // m
    float sensed_ = 0;       // m, the compression the last step felt (a climb starts from it)
    bool grounded_ = false;
    bool stuck_ = false;  // a standing tyre, stuck at stuckAt_
    Vec3 stuckAt_;
    WheelHit hit_;
};

enum class JointMotion { Locked = 0, Limited = 1, Free = 2 };

// What every joint shares: the body on this object, the other body (none: the
// world) and the anchor in this object's space; the connected anchor is worked
// out when the joint is made.
class Joint : public Component {
public:
    PhysicsBody* connectedBody = nullptr;
    Vec3 anchor;                // m, local
    float breakForce = 0;       // N, 0: unbreakable
    bool enableCollision = false;

    Vec3 connectedAnchor() const { return connectedAnchor_; }  // in the connected body's space (or world)
    // Ties the joint to another body (none: the world) at the pose the two have now.
    void setConnectedBody(PhysicsBody* body);
    // The same, with the anchor held at `meetAt` (world) on the other body instead of
    // where it is now: the joint pulls the two together there (a kingpin into its jaws).
    void setConnectedBody(PhysicsBody* body, Vec3 meetAt);
    bool broken() const { return broken_; }

    void onEnable() override;
    void onDisable() override;

    template <class B> static void describe(B& t) {
        t.field("connectedBody", &Joint::connectedBody)
            .field("anchor", &Joint::anchor, {.unit = "m"})
            .field("breakForce", &Joint::breakForce, {.unit = "N", .min = 0, .max = 1e12f})
            .field("enableCollision", &Joint::enableCollision);
    }

protected:
    friend class PhysicsWorld;
    friend struct JointBuilder;
    friend struct WorldLinks;
    void* record_ = nullptr;
    Vec3 connectedAnchor_;
    std::optional<Vec3> meetAt_;  // in the connected body's space, for the next joint made
    bool broken_ = false;
};

// A six-axis joint. Axes are this object's local axes. A new joint has every
// axis free and every limit 0: set every axis you mean.
class PhysicsJoint : public Joint {
public:
    JointMotion xMotion = JointMotion::Free, yMotion = JointMotion::Free, zMotion = JointMotion::Free;
    JointMotion angularXMotion = JointMotion::Free, angularYMotion = JointMotion::Free,
                angularZMotion = JointMotion::Free;
    float linearLimit = 0;                // m, limited axes move within ±limit
    float linearLimitBounciness = 0;      // 0..1
    float linearLimitContactDistance = 0; // m
    float lowAngularXLimit = 0, highAngularXLimit = 0;  // degrees
    float angularYLimit = 0, angularZLimit = 0;         // degrees, ±

    // Applies changed motions and limits to a joint already made.
    void refresh();

    template <class B> static void describe(B& t) {
        Joint::describe(t);
        t.field("xMotion", &PhysicsJoint::xMotion)
            .field("yMotion", &PhysicsJoint::yMotion)
            .field("zMotion", &PhysicsJoint::zMotion)
            .field("angularXMotion", &PhysicsJoint::angularXMotion)
            .field("angularYMotion", &PhysicsJoint::angularYMotion)
            .field("angularZMotion", &PhysicsJoint::angularZMotion)
            .field("linearLimit", &PhysicsJoint::linearLimit, {.unit = "m", .min = 0, .max = 1e4f})
            .field("linearLimitBounciness", &PhysicsJoint::linearLimitBounciness, {.min = 0, .max = 1})
            .field("linearLimitContactDistance", &PhysicsJoint::linearLimitContactDistance, {.unit = "m"})
            .field("lowAngularXLimit", &PhysicsJoint::lowAngularXLimit, {.unit = "degrees", .min = -180, .max = 180})
            .field("highAngularXLimit", &PhysicsJoint::highAngularXLimit, {.unit = "degrees", .min = -180, .max = 180})
            .field("angularYLimit", &PhysicsJoint::angularYLimit, {.unit = "degrees", .min = 0, .max = 180})
            .field("angularZLimit", &PhysicsJoint::angularZLimit, {.unit = "degrees", .min = 0, .max = 180});
        t.op("Refresh", &PhysicsJoint::refresh);
    }
};

// Holds the two bodies at the relative pose they had when the joint was made.
class FixedJoint : public Joint {
public:
    template <class B> static void describe(B& t) { Joint::describe(t); }
};

// Turns about `axis` (local) through the anchor; limits are relative to the
// angle at creation.
class HingeJoint : public Joint {
public:
    Vec3 axis{1, 0, 0};
    bool useLimits = false;
    float minAngle = 0, maxAngle = 0;  // degrees

    float angle() const;  // degrees from the pose at creation

    template <class B> static void describe(B& t) {
        Joint::describe(t);
        t.field("axis", &HingeJoint::axis)
            .field("useLimits", &HingeJoint::useLimits)
            .field("minAngle", &HingeJoint::minAngle, {.unit = "degrees", .min = -180, .max = 180})
            .field("maxAngle", &HingeJoint::maxAngle, {.unit = "degrees", .min = -180, .max = 180});
    }
};

// A constant push on the body of this object (or the nearest above), every physics step.
class PushForce : public Component {
public:
    void onEnable() override;
    void onDisable() override;

    Vec3 force;          // N, world
    Vec3 relativeForce;  // N, in the body's space
    Vec3 torque;         // N·m, world

    template <class B> static void describe(B& t) {
        t.field("force", &PushForce::force, {.unit = "N"})
            .field("relativeForce", &PushForce::relativeForce, {.unit = "N"})
            .field("torque", &PushForce::torque, {.unit = "N·m"});
    }
};

struct RaycastHit {
    Vec3 point, normal;
    float distance = 0;
    Collider* collider = nullptr;
    PhysicsBody* body = nullptr;  // the body the collider belongs to, if any
    SceneObject* object() const { return collider ? &collider->object() : nullptr; }
};

constexpr std::uint32_t kAllLayers = 0xffffffffu;

// The physics system: one Bullet world, stepped once per physics step with
// exactly that step. Components reach it as engine.system<PhysicsWorld>().
class PhysicsWorld : public EngineSystem {
public:
    explicit PhysicsWorld(Engine& engine);
    ~PhysicsWorld() override;

    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);
    // Whether objects on two layers (0..31) collide; both ways.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layersCollide(int a, int b) const;

    // Nearest hit along the ray within maxDistance; triggers only when asked.
    bool raycast(Vec3 origin, Vec3 direction, float maxDistance, RaycastHit& hit,
                 std::uint32_t layerMask = kAllLayers, const PhysicsBody* ignore = nullptr,
                 bool hitTriggers = false);
    std::vector<RaycastHit> raycastAll(Vec3 origin, Vec3 direction, float maxDistance,
                                       std::uint32_t layerMask = kAllLayers, bool hitTriggers = false);

    // EngineSystem
    void fixedStep(float dt) override;
    // A frame between two physics steps shows each moving body part way from its pose
    // before the last step to its pose after it, so motion is smooth at any frame rate;
    // the stepped poses are back before anything else reads them.
    void frameStep() override;
    void rendered() override;
    void sceneUnloading(Scene&) override;
    void componentDestroyed(Component& c) override;

    // Called by the components.
    void addBody(PhysicsBody& b);
    void removeBody(PhysicsBody& b);
    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void addWheel(PhysicsWheel& w);
    void removeWheel(PhysicsWheel& w);
    void addJoint(Joint& j);
    void removeJoint(Joint& j);
    void refreshJoint(Joint& j);
    void addPushForce(PushForce& p);
    void removePushForce(PushForce& p);

    // Brings the Bullet side up to date with the components (done before each step and query).
    void sync();
    std::size_t bodyCount() const;
    // Wall time spent inside Bullet's own step, against which the bench weighs the layer.
    double bulletSeconds() const { return bulletSeconds_; }

    struct Impl;
    Impl& impl() { return *impl_; }

private:
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    Vec3 gravity_{0, -9.81f, 0};
    double bulletSeconds_ = 0;
};

void registerPhysicsTypes();

}  // namespace cy
