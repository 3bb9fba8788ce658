// The dump truck's tipping body, its lever, its tailgate and the hydraulic
// sounds, worked from the kit's keyboard input and from hold buttons.
#pragma once

#include "dumptruck/kit.h"
#include "platform/audio/sound.h"
#include "platform/core/input.h"
#include "platform/core/reflect.h"

namespace cy {

class DumpTruckController : public Component {
public:
    float dumpBedSpeed = 0.2f;  // tilt per second; used as its absolute value
    float leverAngle = 0;       // degrees
    bool tailgateLocked = true;
    HeldFlag holdRaise;  // raise button held
    HeldFlag holdLower;  // lower button held
    bool engineOn = true;
    RotatingPart* dumpBed = nullptr;
    Node* dumpBedLever = nullptr;
    KitHingeJoint* tailgateJoint = nullptr;  // its connected body is the dump body
    Node* tailgateAnchor = nullptr;
    SoundEmitter* movingSound = nullptr;
    SoundEmitter* startMovingSound = nullptr;
    SoundEmitter* stopMovingSound = nullptr;
    float tiltShare = 0;  // 0 lowered .. 1 raised

    static constexpr float kLeverThrow = 15;    // degrees at full input
    static constexpr float kLeverSpeed = 80;    // degrees per second
    static constexpr float kTailgateOpen = 90;  // degrees

    float bedTilt() const { return tiltShare; }
    void bedTilt(float v) { tiltShare = v; }
    bool engineRunning() const { return engineOn; }
    void engineRunning(bool on) { engineOn = on; }

    void start() override;
    void update() override;

    void raisePressed() { holdRaise.set(true, input()); }
    void raiseReleased() { holdRaise.set(false, input()); }
    void lowerPressed() { holdLower.set(true, input()); }
    void lowerReleased() { holdLower.set(false, input()); }
    void moveDumpBed(int dumpBedInput);
    void moveDumpBedFor(int dumpBedInput, float seconds);  // the same over the seconds a key was held
    void updateLever(int dumpBedInput);
    void playMovementSound(bool isMoving);
    void updateTailgate();
    void unlockTailgate();
    void lockTailgate();
    void startEngine() { engineOn = true; }
    void stopEngine() { engineOn = false; }

    template <class B> static void describe(B& t) {
        t.field("dumpBedSpeed", &DumpTruckController::dumpBedSpeed, {.unit = "1/s"})
            .field("dumpBed", &DumpTruckController::dumpBed)
            .field("dumpBedLever", &DumpTruckController::dumpBedLever)
            .field("tailgateJoint", &DumpTruckController::tailgateJoint)
            .field("tailgateAnchor", &DumpTruckController::tailgateAnchor)
            .field("partsMovingSFX", &DumpTruckController::movingSound)
            .field("partsStartMovingSFX", &DumpTruckController::startMovingSound)
            .field("partsStopMovingSFX", &DumpTruckController::stopMovingSound);
        t.op("kaldirsistem", &DumpTruckController::raisePressed)
            .op("kaldirdur", &DumpTruckController::raiseReleased)
            .op("indirsistem", &DumpTruckController::lowerPressed)
            .op("indirdur", &DumpTruckController::lowerReleased)
            .op("MoveDumpBed", &DumpTruckController::moveDumpBed)
            .op("UpdateLevers", &DumpTruckController::updateLever)
            .op("DumpbedMovementSFX", &DumpTruckController::playMovementSound)
            .op("TailgatePhysics", &DumpTruckController::updateTailgate)
            .op("UnlockTailgate", &DumpTruckController::unlockTailgate)
            .op("LockTailgate", &DumpTruckController::lockTailgate)
            .op("StartEngine", &DumpTruckController::startEngine)
            .op("StopEngine", &DumpTruckController::stopEngine);
    }

private:
    void raiseStep(float seconds);
    void lowerStep(float seconds);
    void tilt(float delta);
};

void registerDumpTruckTypes();

}  // namespace cy
