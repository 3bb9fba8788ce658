// The dump truck's tipping body, its lever, its tailgate and the hydraulic
// sounds, worked from the kit's keyboard input and from hold buttons.
#pragma once

#include "dumptruck/kit.h"
#include "platform/audio/sound.h"
#include "platform/core/reflect.h"

namespace cy {

class DumpTruckController : public Component {
public:
    float dumpBedSpeed = 0.2f;        // tilt per second; used as its absolute value
    float _dumpBedLeverAngle = 0;     // degrees
    bool _tailgateLocked = true;
    bool kaldir = false;              // raise button held
    bool indir = false;               // lower button held
    bool _isEngineOn = true;
    RotatingPart* dumpBed = nullptr;
    Node* dumpBedLever = nullptr;
    KitHingeJoint* tailgateJoint = nullptr;  // its connected body is the dump body
    Node* tailgateAnchor = nullptr;
    SoundEmitter* partsMovingSFX = nullptr;
    SoundEmitter* partsStartMovingSFX = nullptr;
    SoundEmitter* partsStopMovingSFX = nullptr;
    float _dumpBedTilt = 0;           // 0 lowered .. 1 raised

    static constexpr float kLeverThrow = 15;      // degrees at full input
    static constexpr float kLeverSpeed = 80;      // degrees per second
    static constexpr float kTailgateOpen = 90;    // degrees

    float DumpBedTilt() const { return _dumpBedTilt; }
    void DumpBedTilt(float v) { _dumpBedTilt = v; }
    bool IsEngineOn() const { return _isEngineOn; }
    void IsEngineOn(bool on) { _isEngineOn = on; }

    void start() override;
    void update() override;

    void kaldirsistem() { kaldir = true; }
    void kaldirdur() { kaldir = false; }
    void indirsistem() { indir = true; }
    void indirdur() { indir = false; }
    void kaldirmsistem();
    void indirmesistem();
    void MoveDumpBed(int dumpBedInput);
    void UpdateLevers(int dumpBedInput);
    void DumpbedMovementSFX(bool isMoving);
    void TailgatePhysics();
    void UnlockTailgate();
    void LockTailgate();
    void StartEngine() { _isEngineOn = true; }
    void StopEngine() { _isEngineOn = false; }

    template <class B> static void describe(B& t) {
        t.field("dumpBedSpeed", &DumpTruckController::dumpBedSpeed, {.unit = "1/s"})
            .field("dumpBed", &DumpTruckController::dumpBed)
            .field("dumpBedLever", &DumpTruckController::dumpBedLever)
            .field("tailgateJoint", &DumpTruckController::tailgateJoint)
            .field("tailgateAnchor", &DumpTruckController::tailgateAnchor)
            .field("partsMovingSFX", &DumpTruckController::partsMovingSFX)
            .field("partsStartMovingSFX", &DumpTruckController::partsStartMovingSFX)
            .field("partsStopMovingSFX", &DumpTruckController::partsStopMovingSFX);
        t.op("kaldirsistem", &DumpTruckController::kaldirsistem)
            .op("kaldirdur", &DumpTruckController::kaldirdur)
            .op("indirsistem", &DumpTruckController::indirsistem)
            .op("indirdur", &DumpTruckController::indirdur)
            .op("MoveDumpBed", &DumpTruckController::MoveDumpBed)
            .op("UpdateLevers", &DumpTruckController::UpdateLevers)
            .op("DumpbedMovementSFX", &DumpTruckController::DumpbedMovementSFX)
            .op("TailgatePhysics", &DumpTruckController::TailgatePhysics)
            .op("UnlockTailgate", &DumpTruckController::UnlockTailgate)
            .op("LockTailgate", &DumpTruckController::LockTailgate)
            .op("StartEngine", &DumpTruckController::StartEngine)
            .op("StopEngine", &DumpTruckController::StopEngine);
    }

private:
    void tilt(float delta);
};

void registerDumpTruckTypes();

}  // namespace cy
