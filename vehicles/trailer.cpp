#include "vehicles/trailer.h"

#include <algorithm>

#include "controls/key_controller.h"
#include "platform/audio/sound.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "vehicles/switchboard.h"

namespace cy {

void Trailer::start() {
    wheelSpin.assign(wheels.size(), 0.0f);
    if (auto* body = getComponent<PhysicsBody>(); body && centerOfMass)
        body->setCenterOfMass(scale(centerOfMass->localPosition(), node().localScale()));
}

bool Trailer::truckEngineRuns() const { return switchboard && !switchboard->truckStartsNext; }

void Trailer::onEnable() { seenOffset = false; }

namespace {
// Distance from the origin to the segment a-b.
float segmentGap(Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    float len2 = dot(d, d);
    float t = len2 > 0 ? clamp(-dot(a, d) / len2, 0, 1) : 0;
    return (a + d * t).magnitude();
}
}  // namespace

// The hitches move only in physics steps: following their path step by step finds a
// meeting that falls between frames, so a truck reversing briskly couples at every frame rate.
void Trailer::followHitches() {
    if (!trailerHitch || !truckHitch) {
        seenOffset = false;
        return;
    }
    Vec3 offset = trailerHitch->node().position() - truckHitch->node().position();
    closestGap = seenOffset ? std::min(closestGap, segmentGap(lastOffset, offset)) : offset.magnitude();
    lastOffset = offset;
    seenOffset = true;
}

void Trailer::update() {
    placeWheelMeshes();
    followHitches();
    if (seenOffset) hitchGap = lastOffset.magnitude();
    else closestGap = hitchGap;  // a missing point keeps the last distance
    bool possible = closestGap < kCouplingDistance && uncoupled;
    closestGap = hitchGap;  // the next frame's path starts here
    if (coupleIcon) coupleIcon->setEnabled(possible);  // shown whether or not the engine runs
    canCouple = possible;
    if (!keys || !input().pressed(keys->coupleTrailer)) return;
    if (!truckEngineRuns()) return;
    if (uncoupled && canCouple) {
        if (coupleIcon) coupleIcon->setEnabled(false);
        uncoupled = false;
        couple();
    } else if (!uncoupled) {
        uncoupled = true;  // uncoupling needs no distance
        uncouple();
    } else {
        return;
    }
    if (couplingSound) couplingSound->playOneShot(couplingClip, 1);
}

// The kingpin drops into the truck's jaws: the joint holds the hitches together, wherever
// in the coupling window the truck was when the key came.
void Trailer::couple() {
    if (hitchJoint && truckBody && trailerHitch && truckHitch) {
        Vec3 anchor = hitchJoint->node().transformPoint(hitchJoint->anchor);
        Vec3 pinToJaws = truckHitch->node().position() - trailerHitch->node().position();
        hitchJoint->setConnectedBody(truckBody, anchor + pinToJaws);
    } else if (hitchJoint) {
        hitchJoint->setConnectedBody(truckBody);
    }
    if (supportLeg) supportLeg->node().setLocalPosition(legRaised);
    rollingTorque = kCoupledMotorTorque;
}

void Trailer::uncouple() {
    if (hitchJoint) hitchJoint->setConnectedBody(nullptr);
    if (supportLeg) supportLeg->node().setLocalPosition(legLowered);
    rollingTorque = 0;
}

// A coupled trailer brakes with the truck's hand brake; an uncoupled one stands
// on its parking brake, so neither rolls away on a slope.
void Trailer::fixedUpdate() {
    // The first step of a frame starts where the last frame's look ended.
    if (lookedInFrame == clock().frameCount) followHitches();
    lookedInFrame = clock().frameCount;
    bool coupled = !uncoupled;
    bool handBrake = keys && input().held(keys->handBrake.value);
    bool braked = !coupled || handBrake;
    for (PhysicsWheel* w : wheels) {
        if (!w) continue;
        w->motorTorque = w->isGrounded() ? rollingTorque : 0;
        // As much as the tyre can hold on its load.
        w->brakeTorque = braked ? std::max(kParkingBrakeMin, w->groundHit().force * w->radius) : 0;
    }
}

void Trailer::placeWheelMeshes() {
    auto* world = engine().system<PhysicsWorld>();
    auto* own = getComponent<PhysicsBody>();
    float s = node().localScale().y;
    for (std::size_t i = 0; i < wheels.size() && i < wheelMeshes.size() && i < wheelSpin.size(); ++i) {
        PhysicsWheel* w = wheels[i];
        Node* mesh = wheelMeshes[i];
        if (!w || !mesh) continue;
        Node& n = w->node();
        Vec3 origin = n.transformPoint(w->center);
        Vec3 up = n.up();
        RaycastHit hit;
        float reach = (w->suspensionDistance + w->radius) * s;
        if (world && world->raycast(origin, -up, reach, hit, kAllLayers, own))
            mesh->setPosition(hit.point + up * (w->radius * s));
        else
            mesh->setPosition(origin - up * (w->suspensionDistance * s));
        Quat rot = n.rotation();
        mesh->setRotation(rot * Quat::euler(wheelSpin[i], 0, rot.z));  // roll: the quaternion's z, as degrees
        wheelSpin[i] += w->rpm() * 360 / 60 * clock().deltaTime;  // a turn per revolution: no skid drawn
    }
}

void CoveredTrailer::start() {
    if (leftWall) leftWallGoal = leftWall->localRotation();
    if (rightWall) rightWallGoal = rightWall->localRotation();
    if (backDoor) backDoorGoal = backDoor->localRotation();
}

void CoveredTrailer::toggle() {
    float sign = shut ? 1.0f : -1.0f;  // each press undoes the previous one
    leftWallGoal = leftWallGoal * Quat::angleAxis(-sign * leftWallAngle, Vec3::forward());
    rightWallGoal = rightWallGoal * Quat::angleAxis(sign * rightWallAngle, Vec3::forward());
    backDoorGoal = backDoorGoal * Quat::angleAxis(-sign * backDoorAngle, Vec3::left());
    shut = !shut;
}

void CoveredTrailer::update() {
    if (keys && input().pressed(keys->openCovers)) toggle();
    float t = smooth * 10 * clock().deltaTime;  // eases, never snaps
    if (leftWall) leftWall->setLocalRotation(lerp(leftWall->localRotation(), leftWallGoal, t));
    if (rightWall) rightWall->setLocalRotation(lerp(rightWall->localRotation(), rightWallGoal, t));
    if (backDoor) backDoor->setLocalRotation(lerp(backDoor->localRotation(), backDoorGoal, t));
}

void registerTrailerTypes() {
    auto& r = TypeRegistry::global();
    r.add<Trailer>("Trailer");
    r.add<CoveredTrailer>("Trailer2");
}

}  // namespace cy
