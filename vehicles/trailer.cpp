#include "vehicles/trailer.h"

#include <algorithm>

#include "controls/key_controller.h"
#include "platform/audio/sound.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "vehicles/switchboard.h"

namespace cy {

void Trailer::start() {
    rotValue.assign(wCol.size(), 0.0f);
    if (auto* body = getComponent<PhysicsBody>(); body && centerOfMass)
        body->setCenterOfMass(scale(centerOfMass->localPosition(), node().localScale()));
}

bool Trailer::truckEngineRuns() const { return oNOFFTruckCraneScript && !oNOFFTruckCraneScript->truckStartsNext; }

void Trailer::update() {
    WheelTrailer();
    if (pointTrailer && pointTruck) dist = distance(pointTrailer->node().position(), pointTruck->node().position());
    bool possible = dist < kCouplingDistance && key_joinTrailer_Bool;
    if (iconPoint) iconPoint->setEnabled(possible);  // shown whether or not the engine runs
    onKey = possible;
    if (!keyControllerScript || !input().pressed(keyControllerScript->joinTrailer)) return;
    if (!truckEngineRuns()) return;
    if (key_joinTrailer_Bool && onKey) {
        if (iconPoint) iconPoint->setEnabled(false);
        key_joinTrailer_Bool = false;
        JointTrailerTruckON();
    } else if (!key_joinTrailer_Bool) {
        key_joinTrailer_Bool = true;  // uncoupling needs no distance
        JointTrailerTruckOFF();
    } else {
        return;
    }
    if (soundTrailer) soundTrailer->playOneShot(soundTrailer_Clip, 1);
}

void Trailer::JointTrailerTruckON() {
    if (trailerJoint) trailerJoint->setConnectedBody(truck);
    if (standTrailer) standTrailer->node().setLocalPosition(standTrailer_UP);
    motorTrailer = kCoupledMotorTorque;
}

void Trailer::JointTrailerTruckOFF() {
    if (trailerJoint) trailerJoint->setConnectedBody(nullptr);
    if (standTrailer) standTrailer->node().setLocalPosition(standTrailer_DOWN);
    motorTrailer = 0;
}

// A coupled trailer brakes with the truck's hand brake; an uncoupled one stands
// on its parking brake, so neither rolls away on a slope.
void Trailer::fixedUpdate() {
    bool coupled = !key_joinTrailer_Bool;
    bool handBrake = keyControllerScript && input().held(keyControllerScript->handBrake.value);
    bool braked = !coupled || handBrake;
    for (PhysicsWheel* w : wCol) {
        if (!w) continue;
        w->motorTorque = w->isGrounded() ? motorTrailer : 0;
        // As much as the tyre can hold on its load.
        w->brakeTorque = braked ? std::max(kParkingBrakeMin, w->groundHit().force * w->radius) : 0;
    }
}

void Trailer::WheelTrailer() {
    auto* world = engine().system<PhysicsWorld>();
    auto* own = getComponent<PhysicsBody>();
    float s = node().localScale().y;
    for (std::size_t i = 0; i < wCol.size() && i < wTransform.size() && i < rotValue.size(); ++i) {
        PhysicsWheel* w = wCol[i];
        Node* mesh = wTransform[i];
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
        mesh->setRotation(rot * Quat::euler(rotValue[i], 0, rot.z));  // roll: the quaternion's z, as degrees
        rotValue[i] += w->rpm() * 4 * clock().deltaTime;
    }
}

void Trailer2::start() {
    if (cover0) tRotation_coverLeft = cover0->localRotation();
    if (cover1) tRotation_coverRight = cover1->localRotation();
    if (cover2) tRotation_coverBack = cover2->localRotation();
}

void Trailer2::Toggle() {
    float sign = a ? 1.0f : -1.0f;  // each press undoes the previous one
    tRotation_coverLeft = tRotation_coverLeft * Quat::angleAxis(-sign * angelFB_coverLeft, Vec3::forward());
    tRotation_coverRight = tRotation_coverRight * Quat::angleAxis(sign * angelFB_coverRight, Vec3::forward());
    tRotation_coverBack = tRotation_coverBack * Quat::angleAxis(-sign * angelFB_coverBack, Vec3::left());
    a = !a;
}

void Trailer2::update() {
    if (keyControllerScript && input().pressed(keyControllerScript->openTrailer)) Toggle();
    float t = smooth * 10 * clock().deltaTime;  // eases, never snaps
    if (cover0) cover0->setLocalRotation(lerp(cover0->localRotation(), tRotation_coverLeft, t));
    if (cover1) cover1->setLocalRotation(lerp(cover1->localRotation(), tRotation_coverRight, t));
    if (cover2) cover2->setLocalRotation(lerp(cover2->localRotation(), tRotation_coverBack, t));
}

void registerTrailerTypes() {
    auto& r = TypeRegistry::global();
    r.add<Trailer>("Trailer");
    r.add<Trailer2>("Trailer2");
}

}  // namespace cy
