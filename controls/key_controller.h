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
    KeyCode freePointer;
    KeyCode switchCabinCamera;
    KeyCode horn;
    KeyCode handBrake;
    KeyCode headlights;
    KeyCode indicators;
    KeyCode raiseLift;
    KeyCode lowerLift;
    KeyCode slewPositive;  // "rotationCraneLeft" turns the way the "kabinsag" (right) button does
    KeyCode slewNegative;
    KeyCode boomUp;
    KeyCode boomDown;
    KeyCode telescopeOut;
    KeyCode telescopeIn;
    KeyCode telescopeModifier;
    KeyCode ropeOut;
    KeyCode ropeIn;
    KeyCode ropeModifier;
    KeyCode hookToggle;
    KeyCode attachLoad;
    KeyCode hookTurnLeft;
    KeyCode hookTurnRight;
    KeyCode craneMode;
    KeyCode rackUpFL;
    KeyCode rackDownFL;
    KeyCode rackModifierFL;
    KeyCode rackUpFR;
    KeyCode rackDownFR;
    KeyCode rackModifierFR;
    KeyCode rackUpBL;
    KeyCode rackDownBL;
    KeyCode rackModifierBL;
    KeyCode rackUpBR;
    KeyCode rackDownBR;
    KeyCode rackModifierBR;
    KeyCode supportOutFL;
    KeyCode supportInFL;
    KeyCode supportModifierFL;
    KeyCode supportOutFR;
    KeyCode supportInFR;
    KeyCode supportModifierFR;
    KeyCode supportOutBL;
    KeyCode supportInBL;
    KeyCode supportModifierBL;
    KeyCode supportOutBR;
    KeyCode supportInBR;
    KeyCode supportModifierBR;
    KeyCode coupleTrailer;
    KeyCode openCovers;
    KeyCode craneEngine;  // starts and stops the crane's engine, as its on-screen button does

    // The three questions readers ask, per key code.
    bool held(KeyCode k) const { return input().held(k); }
    bool pressed(KeyCode k) const { return input().pressed(k); }
    bool released(KeyCode k) const { return input().released(k); }
    // The share of this frame the key was down (InputState::heldShare).
    float heldShare(KeyCode k) const { return input().heldShare(k); }

    template <class B> static void describe(B& t) {
        t.field("cameraOnMouse", &KeyController::freePointer)
            .field("cameraCraneA_B", &KeyController::switchCabinCamera)
            .field("beepSound", &KeyController::horn)
            .field("handBrake", &KeyController::handBrake)
            .field("headlinghts", &KeyController::headlights)
            .field("turning", &KeyController::indicators)
            .field("uPTruckLift", &KeyController::raiseLift)
            .field("downTruckLift", &KeyController::lowerLift)
            .field("rotationCraneLeft", &KeyController::slewPositive)
            .field("rotationCraneRight", &KeyController::slewNegative)
            .field("arrowUp", &KeyController::boomUp)
            .field("arrowDown", &KeyController::boomDown)
            .field("arrowForward_A", &KeyController::telescopeOut)
            .field("arrowBack_B", &KeyController::telescopeIn)
            .field("arrow_AB", &KeyController::telescopeModifier)
            .field("hookUp_A", &KeyController::ropeOut)
            .field("hookDown_B", &KeyController::ropeIn)
            .field("hook_AB", &KeyController::ropeModifier)
            .field("onOffHook", &KeyController::hookToggle)
            .field("cargoCapture", &KeyController::attachLoad)
            .field("rotationHookLeft", &KeyController::hookTurnLeft)
            .field("rotationHookRight", &KeyController::hookTurnRight)
            .field("onOffCrane", &KeyController::craneMode)
            .field("supportsFL_A", &KeyController::rackUpFL)
            .field("supportsFL_B", &KeyController::rackDownFL)
            .field("supportsFL_AB", &KeyController::rackModifierFL)
            .field("supportsFR_A", &KeyController::rackUpFR)
            .field("supportsFR_B", &KeyController::rackDownFR)
            .field("supportsFR_AB", &KeyController::rackModifierFR)
            .field("supportsBL_A", &KeyController::rackUpBL)
            .field("supportsBL_B", &KeyController::rackDownBL)
            .field("supportsBL_AB", &KeyController::rackModifierBL)
            .field("supportsBR_A", &KeyController::rackUpBR)
            .field("supportsBR_B", &KeyController::rackDownBR)
            .field("supportsBR_AB", &KeyController::rackModifierBR)
            .field("supportsLiftFL_A", &KeyController::supportOutFL)
            .field("supportsLiftFL_B", &KeyController::supportInFL)
            .field("supportsLiftFL_AB", &KeyController::supportModifierFL)
            .field("supportsLiftFR_A", &KeyController::supportOutFR)
            .field("supportsLiftFR_B", &KeyController::supportInFR)
            .field("supportsLiftFR_AB", &KeyController::supportModifierFR)
            .field("supportsLiftBL_A", &KeyController::supportOutBL)
            .field("supportsLiftBL_B", &KeyController::supportInBL)
            .field("supportsLiftBL_AB", &KeyController::supportModifierBL)
            .field("supportsLiftBR_A", &KeyController::supportOutBR)
            .field("supportsLiftBR_B", &KeyController::supportInBR)
            .field("supportsLiftBR_AB", &KeyController::supportModifierBR)
            .field("joinTrailer", &KeyController::coupleTrailer)
            .field("openTrailer", &KeyController::openCovers)
            .field("craneEngine", &KeyController::craneEngine);
    }
};

void registerKeyControllerTypes();

}  // namespace cy
