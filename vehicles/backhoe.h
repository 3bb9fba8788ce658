// The backhoe loader's equipment: the front loader arm and its tilting part,
// the rotary joints, the front and rear legs, the rear excavator arm and the
// cabin's doors and windows. Every joint moves while its input is held and
// stops at its limits; the hydraulic cylinders follow after every frame.
#pragma once

#include "platform/audio/sound.h"
#include "platform/core/reflect.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "vehicles/hydraulics.h"

namespace cy {

class RearArm;

// ---- front loader arm -------------------------------------------------------

class FrontLoaderArm : public Component {
public:
    KeyCode armRaiseKey, armModifierKey, armLowerKey;      // arm: raise, modifier, lower
    KeyCode tiltForwardKey, tiltModifierKey, tiltBackKey;  // tilt: forward, modifier, back
    Node* linkage = nullptr;                               // linkage part that turns against the arm
    Node* arm = nullptr;                                   // the loader arm
    Node* plate = nullptr;                                 // the part at the arm's end that tilts
    Vec3 armAngles, plateAngles, linkageAngles;            // local Euler angles applied every frame (degrees)
    float armSpeed = 0;                                    // degrees per second
    float plateSpeed = 0;                                  // degrees per second
    float minArmAngle = 0, maxArmAngle = 0;                // degrees
    float minPlateAngle = 0, maxPlateAngle = 0;            // degrees
    Node *pistonT1 = nullptr, *pistonT2 = nullptr, *pistonJ1 = nullptr, *pistonJ2 = nullptr, *pistonK1 = nullptr,
         *pistonK2 = nullptr, *pistonH1 = nullptr, *pistonH2 = nullptr, *pistonC1 = nullptr, *pistonC2 = nullptr;
    SoundEmitter* pumpSound = nullptr;  // own emitter, fetched at set-up
    HeldFlag holdTiltForward, holdTiltBack, holdArmUp, holdArmDown;  // held buttons
    UiSlider* tiltSlider = nullptr;

    void start() override;
    void update() override;
    void lateUpdate() override;

    void tiltForwardPressed() { holdTiltForward.set(true, input()); }
    void tiltForwardReleased() { holdTiltForward.set(false, input()); }
    void tiltBackPressed() { holdTiltBack.set(true, input()); }
    void tiltBackReleased() { holdTiltBack.set(false, input()); }
    void armUpPressed() { holdArmUp.set(true, input()); }
    void armUpReleased() { holdArmUp.set(false, input()); }
    void armDownPressed() { holdArmDown.set(true, input()); }
    void armDownReleased() { holdArmDown.set(false, input()); }

    void tiltBySlider(float value);  // tilt by value degrees per second, once

    template <class B> static void describe(B& t) {
        t.field("KeyFOR1", &FrontLoaderArm::armRaiseKey)
            .field("KeyAB1", &FrontLoaderArm::armModifierKey)
            .field("KeyBAK1", &FrontLoaderArm::armLowerKey)
            .field("KeyFOR2", &FrontLoaderArm::tiltForwardKey)
            .field("KeyAB2", &FrontLoaderArm::tiltModifierKey)
            .field("KeyBAK2", &FrontLoaderArm::tiltBackKey)
            .field("Det", &FrontLoaderArm::linkage)
            .field("arm", &FrontLoaderArm::arm)
            .field("plate", &FrontLoaderArm::plate)
            .field("armSpeed", &FrontLoaderArm::armSpeed, {.unit = "deg/s"})
            .field("plateSpeed", &FrontLoaderArm::plateSpeed, {.unit = "deg/s"})
            .field("minArmAngle", &FrontLoaderArm::minArmAngle, {.unit = "deg"})
            .field("maxArmAngle", &FrontLoaderArm::maxArmAngle, {.unit = "deg"})
            .field("minPlateAngle", &FrontLoaderArm::minPlateAngle, {.unit = "deg"})
            .field("maxPlateAngle", &FrontLoaderArm::maxPlateAngle, {.unit = "deg"})
            .field("Pis1T", &FrontLoaderArm::pistonT1).field("Pis2T", &FrontLoaderArm::pistonT2)
            .field("Pis1J", &FrontLoaderArm::pistonJ1).field("Pis2J", &FrontLoaderArm::pistonJ2)
            .field("Pis1K", &FrontLoaderArm::pistonK1).field("Pis2K", &FrontLoaderArm::pistonK2)
            .field("Pis1H", &FrontLoaderArm::pistonH1).field("Pis2H", &FrontLoaderArm::pistonH2)
            .field("Pis1C", &FrontLoaderArm::pistonC1).field("Pis2C", &FrontLoaderArm::pistonC2)
            .field("sliderbir", &FrontLoaderArm::tiltSlider);
        t.op("indirbuton", &FrontLoaderArm::tiltForwardPressed)
            .op("indirbutondur", &FrontLoaderArm::tiltForwardReleased)
            .op("kaldirbuton", &FrontLoaderArm::tiltBackPressed)
            .op("kaldirbutondur", &FrontLoaderArm::tiltBackReleased)
            .op("butononkovakaldir", &FrontLoaderArm::armUpPressed)
            .op("butononkovakaldirdur", &FrontLoaderArm::armUpReleased)
            .op("butononkovaindir", &FrontLoaderArm::armDownPressed)
            .op("butononkovaindirdur", &FrontLoaderArm::armDownReleased)
            .op("OnValueChanged", &FrontLoaderArm::tiltBySlider);
    }

private:
    // Each over the seconds its button or keys were held this frame.
    void tiltForward(float seconds);
    void tiltBack(float seconds);
    void armUp(float seconds);    // arm up, the tilted part and linkage turned back by as much
    void armDown(float seconds);  // arm down, likewise
    bool tiltStep(float delta);
    bool armStep(float delta);
    void applyTurns();
    // The plate is kinematic and cannot press on the ground, so a move that would take it
    // deeper into static ground stops where its lowest corner meets the ground.
    void keepAboveGround();
    float depthBelowGround() const;  // m, positive when the plate's lowest corner is in the ground
    hydraulics::CylinderAim aims_[5];      // T, J, H, K, C
    hydraulics::AppliedTurn applied_[3];  // arm, plate, linkage
    std::vector<Vec3> plateCorners_;      // corners of the plate's boxes, in its own space
};

// ---- single-axis rotary joints ----------------------------------------------

// FrontBucket and StickThumb are twins: one joint turned on one Euler axis by its
// keys, with one cylinder pair; only their field names differ.
class RotaryJoint : public Component {
public:
    using EulerAxis = cy::EulerAxis;

    Node *piston1 = nullptr, *piston2 = nullptr;  // the cylinder pair
    KeyCode forwardKey, modifierKey, backKey;
    float speed = 0;                   // degrees per second
    float minAngle = 0, maxAngle = 0;  // degrees
    Vec3 angles;                       // local Euler angles, read at set-up
    Node* target = nullptr;            // the turned part
    EulerAxis axis = EulerAxis::X;
    RearArm* pump = nullptr;  // owner of the hydraulic sound

    void start() override;
    void update() override;
    void lateUpdate() override;

protected:
    template <class T, class B> static void describeAs(B& t, const char* p1, const char* p2, const char* tgt,
                                                       const char* snd) {
        t.field(p1, &T::piston1).field(p2, &T::piston2)
            .field("KeyFOR", &T::forwardKey).field("KeyAB", &T::modifierKey).field("KeyBAK", &T::backKey)
            .field("speed", &T::speed, {.unit = "deg/s"})
            .field("minValue", &T::minAngle, {.unit = "deg"})
            .field("maxValue", &T::maxAngle, {.unit = "deg"})
            .field(tgt, &T::target)
            .field("myRotAxis", &T::axis)
            .field(snd, &T::pump);
    }

private:
    void stepForward(float seconds);
    void stepBack(float seconds);
    hydraulics::CylinderAim aim_;
};

class FrontBucket : public RotaryJoint {
public:
    template <class B> static void describe(B& t) {
        describeAs<FrontBucket>(t, "Pis1T", "Pis2T", "target", "soundT");
    }
};

class StickThumb : public RotaryJoint {
public:
    template <class B> static void describe(B& t) {
        describeAs<StickThumb>(t, "Piston1A", "Piston2A", "target_Ticks", "soundR");
    }
};

// ---- legs -------------------------------------------------------------------------

// A part slid between two local positions by its keys or buttons: `out` where its forward
// key takes it (a leg: raised), `in` where its back key does.
struct SlideJoint {
    Node* node = nullptr;
    KeyCode outKey, modifierKey, inKey;
    Vec3 out, in;
};

// The front and the rear pair of legs: the same fields under the same stored names.
template <class T, class B> void describeLegs(B& t, float T::*speed) {
    t.field("targetA_L", &T::leftLeg, &SlideJoint::node).field("targetB_R", &T::rightLeg, &SlideJoint::node)
        .field("speed", speed, {.unit = "units/s"})
        .field("KeyFOR_L", &T::leftLeg, &SlideJoint::outKey).field("KeyAB_L", &T::leftLeg, &SlideJoint::modifierKey)
        .field("KeyBAK_L", &T::leftLeg, &SlideJoint::inKey)
        .field("forwardPos_L", &T::leftLeg, &SlideJoint::out).field("rearPos_L", &T::leftLeg, &SlideJoint::in)
        .field("KeyFOR_R", &T::rightLeg, &SlideJoint::outKey).field("KeyAB_R", &T::rightLeg, &SlideJoint::modifierKey)
        .field("KeyBAK_R", &T::rightLeg, &SlideJoint::inKey)
        .field("forwardPos_R", &T::rightLeg, &SlideJoint::out).field("rearPos_R", &T::rightLeg, &SlideJoint::in);
}

class FrontLegs : public Component {
public:
    SlideJoint leftLeg, rightLeg;
    float speed = 0;  // local units per second
    RearArm* pump = nullptr;

    void update() override;

    template <class B> static void describe(B& t) {
        describeLegs(t, &FrontLegs::speed);
        t.field("soundG", &FrontLegs::pump);
    }
};

// A support leg's foot, on the pad under the leg: its collider bears on the ground
// only once the leg has been let down from where it stood stowed at set-up. Stowed
// up, it stays clear of the dirt the machine drives and reverses over.
class LegFoot : public Component {
public:
    void start() override;
    void lateUpdate() override;

private:
    Collider* foot_ = nullptr;
    Vec3 stowed_;  // the leg's local position at set-up
};

// ---- rear excavator arm -------------------------------------------------------

// A part turned about one Euler axis within its limits by its keys or buttons.
struct ArmJoint {
    Node* node = nullptr;
    KeyCode upKey, modifierKey, downKey;
    float speed = 0, min = 0, max = 0;  // deg/s, deg, deg
    Vec3 angles;                        // the local Euler angles it is driven to
    EulerAxis axis = EulerAxis::X;
};

class RearArm : public Component {
public:
    SlideJoint leftLeg, rightLeg;  // the rear legs
    float legSpeed = 0;            // local units per second

    SlideJoint slider0;      // sliding joint 0
    float slider0Speed = 0;  // units per second
    ArmJoint joint1, joint2, joint3, joint4;
    SlideJoint slider5;      // sliding joint 5, keys only
    float slider5Speed = 0;  // units per second

    Node *pistonF1 = nullptr, *pistonF2 = nullptr, *pistonG1 = nullptr, *pistonG2 = nullptr,
         *pistonB1 = nullptr, *pistonB2 = nullptr, *pistonD1 = nullptr, *pistonD2 = nullptr,
         *pistonC1 = nullptr, *pistonC2 = nullptr;
    Node *linkD1 = nullptr, *linkD2 = nullptr, *linkC1 = nullptr, *linkC2 = nullptr;
    SoundEmitter* pumpSound = nullptr;  // the machine's hydraulic sound, own emitter

    HeldFlag holdLeftUp, holdLeftDown, holdRightUp, holdRightDown;
    HeldFlag holdJoint1Up, holdJoint1Down, holdSlider0Out, holdSlider0In;
    HeldFlag holdJoint2Up, holdJoint2Down, holdJoint3Up, holdJoint3Down;
    HeldFlag holdBoomUp, holdBoomDown, holdJoint4Up, holdJoint4Down;

    void start() override;
    void update() override;
    void lateUpdate() override;


    // Hold buttons.
    void legsUpPressed() { holdLegs(holdLeftUp, holdRightUp, true); }
    void legsUpReleased() { holdLegs(holdLeftUp, holdRightUp, false); }
    void legsDownPressed() { holdLegs(holdLeftDown, holdRightDown, true); }
    void legsDownReleased() { holdLegs(holdLeftDown, holdRightDown, false); }
    void joint1UpPressed() { holdJoint1Up.set(true, input()); }
    void joint1UpReleased() { holdJoint1Up.set(false, input()); }
    void joint1DownPressed() { holdJoint1Down.set(true, input()); }
    void joint1DownReleased() { holdJoint1Down.set(false, input()); }
    void slider0OutPressed() { holdSlider0Out.set(true, input()); }
    void slider0OutReleased() { holdSlider0Out.set(false, input()); }
    void slider0InPressed() { holdSlider0In.set(true, input()); }
    void slider0InReleased() { holdSlider0In.set(false, input()); }
    void joint2UpPressed() { holdJoint2Up.set(true, input()); }
    void joint2UpReleased() { holdJoint2Up.set(false, input()); }
    void joint2DownPressed() { holdJoint2Down.set(true, input()); }
    void joint2DownReleased() { holdJoint2Down.set(false, input()); }
    void joint3UpPressed() { holdJoint3Up.set(true, input()); }
    void joint3UpReleased() { holdJoint3Up.set(false, input()); }
    void joint3DownPressed() { holdJoint3Down.set(true, input()); }
    void joint3DownReleased() { holdJoint3Down.set(false, input()); }
    void boomUpPressed() { holdBoomUp.set(true, input()); }
    void boomUpReleased() { holdBoomUp.set(false, input()); }
    void boomDownPressed() { holdBoomDown.set(true, input()); }
    void boomDownReleased() { holdBoomDown.set(false, input()); }
    void joint4UpPressed() { holdJoint4Up.set(true, input()); }
    void joint4UpReleased() { holdJoint4Up.set(false, input()); }
    void joint4DownPressed() { holdJoint4Down.set(true, input()); }
    void joint4DownReleased() { holdJoint4Down.set(false, input()); }

    template <class B> static void describe(B& t);

private:
    // Each over the seconds its button or keys were held this frame.
    void slide(SlideJoint& j, bool out, float speed, float seconds);
    void turn(ArmJoint& j, float sign, float seconds);
    void holdLegs(HeldFlag& left, HeldFlag& right, bool on) {
        left.set(on, input());
        right.set(on, input());
    }
    hydraulics::CylinderAim aims_[7];  // F, G, B, C, D, det D, det C
};

// ---- cabin ------------------------------------------------------------------------

// A door or window of the cab: each press of its key swings it by its angle about its own up
// axis, open then shut again.
struct CabinPart {
    Node* node = nullptr;
    KeyCode key;
    float angle = 0;   // swing angle, degrees
    Quat goal;         // the rotation it eases to
    bool shut = true;  // shut: the next press opens it
};

// Doors and side windows swing open and shut on their keys, eased.
class Cabin : public Component {
public:
    CabinPart leftDoor, rightDoor, leftWindow, rightWindow;
    float smooth = 0.3f;                // easing of all four parts
    SoundEmitter* doorSound = nullptr;  // own emitter, fetched at set-up
    std::string doorClip;               // door clip

    void start() override;
    void update() override;

    template <class B> static void describe(B& t) {
        t.field("Door_Left", &Cabin::leftDoor, &CabinPart::node).field("keyLeftDoor", &Cabin::leftDoor, &CabinPart::key)
            .field("angelFB_LeftDoor", &Cabin::leftDoor, &CabinPart::angle, {.unit = "deg"})
            .field("Door_Right", &Cabin::rightDoor, &CabinPart::node)
            .field("keyRightDoor", &Cabin::rightDoor, &CabinPart::key)
            .field("angelFB_RightDoor", &Cabin::rightDoor, &CabinPart::angle, {.unit = "deg"})
            .field("Window_Left", &Cabin::leftWindow, &CabinPart::node)
            .field("keyLeftWindow", &Cabin::leftWindow, &CabinPart::key)
            .field("angelFB_LeftWindow", &Cabin::leftWindow, &CabinPart::angle, {.unit = "deg"})
            .field("Window_Right", &Cabin::rightWindow, &CabinPart::node)
            .field("keyRightWindow", &Cabin::rightWindow, &CabinPart::key)
            .field("angelFB_RightWindow", &Cabin::rightWindow, &CabinPart::angle, {.unit = "deg"})
            .field("doorS", &Cabin::doorClip);
    }

private:
    void toggle(CabinPart& p);
};

void registerBackhoeTypes();

}  // namespace cy
