#include "dumptruck/dumptruck.h"

#include <cmath>

#include "platform/core/engine.h"

namespace cy {

void DumpTruckController::start() {
    if (dumpBed) _dumpBedTilt = dumpBed->movementInput();
    dumpBedSpeed = std::fabs(dumpBedSpeed);
}

void DumpTruckController::update() {
    if (kaldir) {
        log().info("calisiyor");
        kaldirmsistem();
    }
    if (indir) indirmesistem();
}

void DumpTruckController::tilt(float delta) {
    _dumpBedTilt = clamp01(_dumpBedTilt + delta);
    if (dumpBed) dumpBed->setMovementInput(_dumpBedTilt);
}

// The buttons work with the engine off too.
void DumpTruckController::kaldirmsistem() { tilt(clock().deltaTime * dumpBedSpeed); }
void DumpTruckController::indirmesistem() { tilt(-clock().deltaTime * dumpBedSpeed); }

void DumpTruckController::MoveDumpBed(int dumpBedInput) {
    if (!_isEngineOn || !dumpBed) return;
    tilt(clock().deltaTime * static_cast<float>(dumpBedInput) * dumpBedSpeed);
}

void DumpTruckController::UpdateLevers(int dumpBedInput) {
    if (!_isEngineOn) return;
    _dumpBedLeverAngle = moveToward(_dumpBedLeverAngle, static_cast<float>(dumpBedInput) * -kLeverThrow,
                                    clock().deltaTime * kLeverSpeed);
    if (dumpBedLever) dumpBedLever->setLocalEulerAngles({_dumpBedLeverAngle, 0, 0});
}

void DumpTruckController::DumpbedMovementSFX(bool isMoving) {
    if (!_isEngineOn || !partsMovingSFX) return;
    if (!partsMovingSFX->isPlaying() && isMoving) {
        partsMovingSFX->play();
        if (partsStartMovingSFX && !partsStartMovingSFX->isPlaying()) partsStartMovingSFX->play();
    } else if (partsMovingSFX->isPlaying() && !isMoving) {
        partsMovingSFX->stop();
        if (partsStopMovingSFX && !partsStopMovingSFX->isPlaying()) partsStopMovingSFX->play();
    }
}

void DumpTruckController::TailgatePhysics() {
    if (_tailgateLocked || !tailgateJoint || !tailgateAnchor) return;
    Vec3 at = tailgateAnchor->position();
    Node* body = tailgateJoint->connectedBody;
    tailgateJoint->connectedAnchor = body ? body->inverseTransformPoint(at) : at;
    if (dumpBed) tailgateJoint->limitMin = lerp(dumpBed->_min.x, dumpBed->_max.x, dumpBed->movementInput());
}

void DumpTruckController::UnlockTailgate() {
    _tailgateLocked = false;
    if (tailgateJoint) tailgateJoint->limitMax = kTailgateOpen;
}

void DumpTruckController::LockTailgate() {
    _tailgateLocked = true;
    if (tailgateJoint) tailgateJoint->limitMin = tailgateJoint->limitMax = 0;
}

void registerDumpTruckTypes() {
    registerKitTypes();
    TypeRegistry::global().add<DumpTruckController>("DumpTruckController");
}

}  // namespace cy
