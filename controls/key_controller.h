// KeyController: the crane truck's key bindings, one record per level scene.
// It sits below crane/ and vehicles/ because both halves of the truck read it.
// Every reader holds a reference to it and asks the input, each frame, whether
// its key is held, was pressed or was released. A field left at 0 never fires;
// two fields on one key fire together, each for its own reader.
#pragma once

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace cy {

class KeyController : public Component {
public:
    KeyCode cameraOnMouse;
    KeyCode cameraCraneA_B;
    KeyCode beepSound;
    KeyCode handBrake;
    KeyCode headlinghts;
    KeyCode turning;
    KeyCode uPTruckLift;
    KeyCode downTruckLift;
    KeyCode rotationCraneLeft;
    KeyCode rotationCraneRight;
    KeyCode arrowUp;
    KeyCode arrowDown;
    KeyCode arrowForward_A;
    KeyCode arrowBack_B;
    KeyCode arrow_AB;
    KeyCode hookUp_A;
    KeyCode hookDown_B;
    KeyCode hook_AB;
    KeyCode onOffHook;
    KeyCode cargoCapture;
    KeyCode rotationHookLeft;
    KeyCode rotationHookRight;
    KeyCode onOffCrane;
    KeyCode supportsFL_A;
    KeyCode supportsFL_B;
    KeyCode supportsFL_AB;
    KeyCode supportsFR_A;
    KeyCode supportsFR_B;
    KeyCode supportsFR_AB;
    KeyCode supportsBL_A;
    KeyCode supportsBL_B;
    KeyCode supportsBL_AB;
    KeyCode supportsBR_A;
    KeyCode supportsBR_B;
    KeyCode supportsBR_AB;
    KeyCode supportsLiftFL_A;
    KeyCode supportsLiftFL_B;
    KeyCode supportsLiftFL_AB;
    KeyCode supportsLiftFR_A;
    KeyCode supportsLiftFR_B;
    KeyCode supportsLiftFR_AB;
    KeyCode supportsLiftBL_A;
    KeyCode supportsLiftBL_B;
    KeyCode supportsLiftBL_AB;
    KeyCode supportsLiftBR_A;
    KeyCode supportsLiftBR_B;
    KeyCode supportsLiftBR_AB;
    KeyCode joinTrailer;
    KeyCode openTrailer;
    KeyCode craneEngine;  // starts and stops the crane's engine, as its on-screen button does

    // The three questions readers ask, per key code.
    bool held(KeyCode k) const { return input().held(k); }
    bool pressed(KeyCode k) const { return input().pressed(k); }
    bool released(KeyCode k) const { return input().released(k); }
    // A two-key control: the direction key (_A or _B) with its modifier (_AB).
    bool heldWith(KeyCode direction, KeyCode modifier) const { return held(direction) && held(modifier); }

    template <class B> static void describe(B& t) {
        t.field("cameraOnMouse", &KeyController::cameraOnMouse)
            .field("cameraCraneA_B", &KeyController::cameraCraneA_B)
            .field("beepSound", &KeyController::beepSound)
            .field("handBrake", &KeyController::handBrake)
            .field("headlinghts", &KeyController::headlinghts)
            .field("turning", &KeyController::turning)
            .field("uPTruckLift", &KeyController::uPTruckLift)
            .field("downTruckLift", &KeyController::downTruckLift)
            .field("rotationCraneLeft", &KeyController::rotationCraneLeft)
            .field("rotationCraneRight", &KeyController::rotationCraneRight)
            .field("arrowUp", &KeyController::arrowUp)
            .field("arrowDown", &KeyController::arrowDown)
            .field("arrowForward_A", &KeyController::arrowForward_A)
            .field("arrowBack_B", &KeyController::arrowBack_B)
            .field("arrow_AB", &KeyController::arrow_AB)
            .field("hookUp_A", &KeyController::hookUp_A)
            .field("hookDown_B", &KeyController::hookDown_B)
            .field("hook_AB", &KeyController::hook_AB)
            .field("onOffHook", &KeyController::onOffHook)
            .field("cargoCapture", &KeyController::cargoCapture)
            .field("rotationHookLeft", &KeyController::rotationHookLeft)
            .field("rotationHookRight", &KeyController::rotationHookRight)
            .field("onOffCrane", &KeyController::onOffCrane)
            .field("supportsFL_A", &KeyController::supportsFL_A)
            .field("supportsFL_B", &KeyController::supportsFL_B)
            .field("supportsFL_AB", &KeyController::supportsFL_AB)
            .field("supportsFR_A", &KeyController::supportsFR_A)
            .field("supportsFR_B", &KeyController::supportsFR_B)
            .field("supportsFR_AB", &KeyController::supportsFR_AB)
            .field("supportsBL_A", &KeyController::supportsBL_A)
            .field("supportsBL_B", &KeyController::supportsBL_B)
            .field("supportsBL_AB", &KeyController::supportsBL_AB)
            .field("supportsBR_A", &KeyController::supportsBR_A)
            .field("supportsBR_B", &KeyController::supportsBR_B)
            .field("supportsBR_AB", &KeyController::supportsBR_AB)
            .field("supportsLiftFL_A", &KeyController::supportsLiftFL_A)
            .field("supportsLiftFL_B", &KeyController::supportsLiftFL_B)
            .field("supportsLiftFL_AB", &KeyController::supportsLiftFL_AB)
            .field("supportsLiftFR_A", &KeyController::supportsLiftFR_A)
            .field("supportsLiftFR_B", &KeyController::supportsLiftFR_B)
            .field("supportsLiftFR_AB", &KeyController::supportsLiftFR_AB)
            .field("supportsLiftBL_A", &KeyController::supportsLiftBL_A)
            .field("supportsLiftBL_B", &KeyController::supportsLiftBL_B)
            .field("supportsLiftBL_AB", &KeyController::supportsLiftBL_AB)
            .field("supportsLiftBR_A", &KeyController::supportsLiftBR_A)
            .field("supportsLiftBR_B", &KeyController::supportsLiftBR_B)
            .field("supportsLiftBR_AB", &KeyController::supportsLiftBR_AB)
            .field("joinTrailer", &KeyController::joinTrailer)
            .field("openTrailer", &KeyController::openTrailer)
            .field("craneEngine", &KeyController::craneEngine);
    }
};

void registerKeyControllerTypes();

}  // namespace cy
