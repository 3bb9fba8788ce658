/*
 * Tilts the dump bed through one share from 0 to 1, which tilt() alone changes after start() has
 * read it from the bed. The held buttons reach it from update() whatever the engine does, while
 * moveDumpBed() needs the engine on. The lever, sounds and tailgate have their own methods, which
 * update() does not call.
 */
#include "dumptruck/dumptruck.h"

#include <cmath>

#include "platform/core/engine.h"

namespace cy {

void DumpTruckController::start() {
    // Taking over the bed's present input keeps the first tilt from making it jump.
    if (dumpBed) tiltShare = dumpBed->movementInput();
    // Direction comes from the sign of the step, so a negative speed would swap raising and
    // lowering.
    dumpBedSpeed = std::fabs(dumpBedSpeed);
}

// Each button tilts the body for the seconds it was down in this frame.
void DumpTruckController::update() {
    const HeldSeconds held(input(), clock().deltaTime);
    held.run(holdRaise, [&](float seconds) {
        log().info("calisiyor");
        raiseStep(seconds);
    });
    held.run(holdLower, this, &DumpTruckController::lowerStep);
}

void DumpTruckController::tilt(float delta) {
    // Overshoot is cut off: from 0.95, a step of 0.1 ends at 1, and lowering then starts at once.
    tiltShare = clamp01(tiltShare + delta);
    if (dumpBed) dumpBed->setMovementInput(tiltShare);
}

// The buttons work with the engine off too.
void DumpTruckController::raiseStep(float seconds) { tilt(seconds * dumpBedSpeed); }
void DumpTruckController::lowerStep(float seconds) { tilt(-seconds * dumpBedSpeed); }

void DumpTruckController::moveDumpBed(int dumpBedInput) { moveDumpBedFor(dumpBedInput, clock().deltaTime); }

void DumpTruckController::moveDumpBedFor(int dumpBedInput, float seconds) {
    if (!engineOn || !dumpBed) return;
    tilt(seconds * static_cast<float>(dumpBedInput) * dumpBedSpeed);
}

void DumpTruckController::updateLever(int dumpBedInput) {
    if (!engineOn) return;
    // An input of 1 aims for -kLeverThrow and 0 for the middle. Each call moves only one frame's
    // worth, so the lever needs calling every frame to arrive.
    leverAngle = moveToward(leverAngle, static_cast<float>(dumpBedInput) * -kLeverThrow,
                                    clock().deltaTime * kLeverSpeed);
    if (dumpBedLever) dumpBedLever->setLocalEulerAngles({leverAngle, 0, 0});
}

void DumpTruckController::playMovementSound(bool isMoving) {
    if (!engineOn || !movingSound) return;
    // The loop's own playing state marks the change, so the start and stop sounds are triggered
    // once per movement, not on each call.
    if (!movingSound->isPlaying() && isMoving) {
        movingSound->play();
        if (startMovingSound && !startMovingSound->isPlaying()) startMovingSound->play();
    } else if (movingSound->isPlaying() && !isMoving) {
        movingSound->stop();
        if (stopMovingSound && !stopMovingSound->isPlaying()) stopMovingSound->play();
    }
}

void DumpTruckController::updateTailgate() {
    if (tailgateLocked || !tailgateJoint || !tailgateAnchor) return;
    Vec3 at = tailgateAnchor->position();
    Node* body = tailgateJoint->connectedBody;
    // The anchor is in the connected body's space, or in world space when there is no body.
    tailgateJoint->connectedAnchor = body ? body->inverseTransformPoint(at) : at;
    if (dumpBed) tailgateJoint->limitMin = lerp(dumpBed->lowered.x, dumpBed->raised.x, dumpBed->movementInput());
}

void DumpTruckController::unlockTailgate() {
    tailgateLocked = false;
    if (tailgateJoint) tailgateJoint->limitMax = kTailgateOpen;
}

void DumpTruckController::lockTailgate() {
    tailgateLocked = true;
    // Equal limits hold the gate shut. The flag set above keeps updateTailgate() from overwriting
    // the lower one.
    if (tailgateJoint) tailgateJoint->limitMin = tailgateJoint->limitMax = 0;
}

void registerDumpTruckTypes() {
    registerKitTypes();
    TypeRegistry::global().add<DumpTruckController>("DumpTruckController");
}

}  // namespace cy
