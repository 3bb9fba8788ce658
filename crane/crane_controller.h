// The truck crane's control: slewing upper carriage, luffing and telescoping
// boom, rope and hook, four outrigger corners and the drawn cables, worked by
// on-screen hold buttons (no conditions) and by keys (gated on crane mode and,
// for boom, slewing and rope, on a released hook).
#pragma once

#include <string>
#include <vector>

#include "controls/truck_crane.h"
#include "platform/core/input.h"
#include "platform/core/reflect.h"
#include "platform/render/render_components.h"

namespace cy {

class KeyController;
class CraneInfoPanel;
class PhysicsBody;
class CraneHook;

class CraneController : public CraneModeControl {
public:
    KeyController* keys = nullptr;
    HookStateListener* switchboard = nullptr;  // the switchboard: receives the hook state
    CraneInfoPanel* panel = nullptr;
    EngineSoundSource* engineSoundSource = nullptr;  // the crane's drive controller: owner of the engine sound

    // Slewing.
    Node* upperCarriage = nullptr;
    float slewSpeed = 0;  // degrees per second

    // Luffing.
    Node* boomPivot = nullptr;                 // turned about its local x
    float minBoomAngle = 0, maxBoomAngle = 0;  // degrees, as the engine reads angles back
    float luffSpeed = 0;                       // degrees per second
    Node* cylinderBase = nullptr;              // the boom cylinder's halves, kept aimed at each other
    Node* cylinderRod = nullptr;

    // Telescoping: sections 0-3 of boomSections.
    std::vector<Node*> boomSections;
    Vec3 sectionOut0, sectionIn0, sectionOut1, sectionIn1, sectionOut2, sectionIn2, sectionOut3, sectionIn3;
    float telescopeSpeed = 0;  // units per second

    // Rope and hook.
    bool stowed = true;                  // the hook is stowed
    PhysicsBody* boomHead = nullptr;     // boom-head body the hook's joint connects to
    SceneObject* stowedCable = nullptr;  // shown while the hook is stowed
    SceneObject* hookObject = nullptr;
    Node* hookHome = nullptr;  // stowed pose
    float ropeLength = 0;      // rope limit, scene units
    float ropeSpeed = 0;       // units per second
    CraneHook* hookRope = nullptr;

    // Outriggers.
    Node* rackFrontLeft = nullptr;
    Vec3 rackFrontLeftUp, rackFrontLeftDown;
    Node* rackFrontRight = nullptr;
    Vec3 rackFrontRightUp, rackFrontRightDown;
    Node* rackBackLeft = nullptr;
    Vec3 rackBackLeftUp, rackBackLeftDown;
    Node* rackBackRight = nullptr;
    Vec3 rackBackRightUp, rackBackRightDown;
    Node* supportFrontLeft = nullptr;
    Vec3 supportFrontLeftOut, supportFrontLeftIn;
    Node* supportFrontRight = nullptr;
    Vec3 supportFrontRightOut, supportFrontRightIn;
    Node* supportBackLeft = nullptr;
    Vec3 supportBackLeftOut, supportBackLeftIn;
    Node* supportBackRight = nullptr;
    Vec3 supportBackRightOut, supportBackRightIn;
    float rackSpeed = 0, supportSpeed = 0;  // units per second

    bool craneMode = false;  // crane mode, written by the switchboard
    void setCraneMode(bool on) override { craneMode = on; }
    bool hookStowed() const override { return stowed; }

    // Cables.
    LineStrip* boomCable = nullptr;
    LineStrip* hookCable1 = nullptr;
    LineStrip* hookCable2 = nullptr;
    LineStrip* hookCable3 = nullptr;
    LineStrip* hookCable4 = nullptr;
    Node* boomCableStart = nullptr;
    Node* boomCableEnd = nullptr;
    Node* hookCable1Start = nullptr;
    Node* hookCable1End = nullptr;
    Node* hookCable2Start = nullptr;
    Node* hookCable2End = nullptr;
    Node* hookCable3Start = nullptr;
    Node* hookCable3End = nullptr;
    Node* hookCable4Start = nullptr;
    Node* hookCable4End = nullptr;

    // ---- lifecycle -----------------------------------------------------------
    void start() override;
    void update() override;
    void lateUpdate() override;  // keeps the cylinder halves aimed at each other

    // ---- hold buttons ------------------------------------------------------------
    void supportsOutPressed() { holdSupportsOut.set(true, input()); }
    void supportsOutReleased() { holdSupportsOut.set(false, input()); }
    void supportsInPressed() { holdSupportsIn.set(true, input()); }
    void supportsInReleased() { holdSupportsIn.set(false, input()); }
    void racksUpPressed() { holdRacksUp.set(true, input()); }
    void racksUpReleased() { holdRacksUp.set(false, input()); }
    void racksDownPressed() { holdRacksDown.set(true, input()); }
    void racksDownReleased() { holdRacksDown.set(false, input()); }
    void extendPressed() { holdExtend.set(true, input()); }
    void extendReleased() { holdExtend.set(false, input()); }
    void retractPressed() { holdRetract.set(true, input()); }
    void retractReleased() { holdRetract.set(false, input()); }
    void luffDownPressed() { holdLuffDown.set(true, input()); }
    void luffDownReleased() { holdLuffDown.set(false, input()); }
    void luffUpPressed() { holdLuffUp.set(true, input()); }
    void luffUpReleased() { holdLuffUp.set(false, input()); }
    void slewRightPressed() { holdSlewRight.set(true, input()); }
    void slewRightReleased() { holdSlewRight.set(false, input()); }
    void slewLeftPressed() { holdSlewLeft.set(true, input()); }
    void slewLeftReleased() { holdSlewLeft.set(false, input()); }
    void ropeOutPressed() { holdRopeOut.set(true, input()); }
    void ropeOutReleased() { holdRopeOut.set(false, input()); }
    void ropeInPressed() { holdRopeIn.set(true, input()); }
    void ropeInReleased() { holdRopeIn.set(false, input()); }
    // Release and stow the hook; neither touches the key path's flags.
    void releaseHookPressed();
    void stowHookPressed();

    // ---- state the other parts and tests read --------------------------------------
    Vec3 boomAngles;
    bool telescopingOut = true;    // telescoping direction, true = outward
    bool ropeCanShorten = true;    // ropeLength >= 0
    bool keyMovesAllowed = false;  // key moves of boom, slewing and rope allowed
    // Each corner's direction: racks toward their up goal, supports toward their out goal.
    bool rackFrontLeftGoesUp = true, rackFrontRightGoesUp = true, rackBackLeftGoesUp = true,
         rackBackRightGoesUp = true;
    bool supportFrontLeftGoesOut = true, supportFrontRightGoesOut = true, supportBackLeftGoesOut = true,
         supportBackRightGoesOut = true;
    // Hold flags of the on-screen buttons.
    HeldFlag holdLuffDown, holdLuffUp, holdSlewRight, holdSlewLeft, holdRopeOut, holdRopeIn, holdExtend, holdRetract,
        holdRacksUp, holdRacksDown, holdSupportsOut, holdSupportsIn;

    template <class B> static void describe(B& t);

private:
    // Motions, each a frame's step over the seconds its button or key was held in it.
    void raiseEnginePitch();
    void reportHookState();
    void luffUp(float seconds);
    void luffDown(float seconds);
    void telescopeStep(float seconds);
    void extend(float seconds);
    void retract(float seconds);
    void moveRacks(bool up, float seconds);
    void racksUp(float seconds);
    void racksDown(float seconds);
    void moveSupports(bool out, float seconds);
    void supportsOut(float seconds);
    void supportsIn(float seconds);
    void slewRight(float seconds);
    void slewLeft(float seconds);
    void ropeOut(float seconds);
    void ropeIn(float seconds);
    void toggleHook();

    // One outrigger part: its node, the goal while its flag is set and while it is clear.
    struct Corner {
        Node* node;
        Vec3 whenSet, whenClear;
        bool* flag;
    };
    Corner rack(int i);
    Corner support(int i);
    void moveCorner(const Corner& c, float speed, float seconds);
    void slew(float sign, float seconds);
    void ropeStep(float sign, float seconds);
    void luffStep(float sign, float seconds);
    void releaseHook();
    void stowHook();
    void buttonPath();
    void keyPath();
    void drawCables();
    std::string missing_;
};

template <class B> void CraneController::describe(B& t) {
    t.field("keyControllerScript", &CraneController::keys, {.required = true})
        .field("oNOFFTruckCraneScripr", &CraneController::switchboard, {.required = true})
        .field("InfoPanelCraneScript", &CraneController::panel, {.required = true})
        .field("carControllerCraneScript", &CraneController::engineSoundSource, {.required = true})
        .field("rotationCrane", &CraneController::upperCarriage, {.required = true})
        .field("speedRotationCrane", &CraneController::slewSpeed, {.unit = "degrees/s"})
        .field("arrow0", &CraneController::boomPivot, {.required = true})
        .field("minValueArrow0", &CraneController::minBoomAngle, {.unit = "degrees"})
        .field("maxValueArrow0", &CraneController::maxBoomAngle, {.unit = "degrees"})
        .field("speedArrow0", &CraneController::luffSpeed, {.unit = "degrees/s"})
        .field("pisA", &CraneController::cylinderBase)
        .field("pisB", &CraneController::cylinderRod)
        .field("arrowFor", &CraneController::boomSections, {.required = true})
        .field("forArrow_0", &CraneController::sectionOut0)
        .field("backArrow_0", &CraneController::sectionIn0)
        .field("forArrow_1", &CraneController::sectionOut1)
        .field("backArrow_1", &CraneController::sectionIn1)
        .field("forArrow_2", &CraneController::sectionOut2)
        .field("backArrow_2", &CraneController::sectionIn2)
        .field("forArrow_3", &CraneController::sectionOut3)
        .field("backArrow_3", &CraneController::sectionIn3)
        .field("speedArrowFor", &CraneController::telescopeSpeed, {.unit = "units/s"})
        .field("onHook_Bool", &CraneController::stowed)
        .field("arrowToHook", &CraneController::boomHead)
        .field("dopCable", &CraneController::stowedCable, {.required = true})
        .field("hook", &CraneController::hookObject, {.required = true})
        .field("onHookPoint", &CraneController::hookHome, {.required = true})
        .field("limitHook", &CraneController::ropeLength, {.unit = "units"})
        .field("speedHoock", &CraneController::ropeSpeed, {.unit = "units/s"})
        .field("hookCraneScript", &CraneController::hookRope, {.required = true})
        .field("rackFL", &CraneController::rackFrontLeft, {.required = true})
        .field("uPRackFL", &CraneController::rackFrontLeftUp)
        .field("downRackFL", &CraneController::rackFrontLeftDown)
        .field("rackFR", &CraneController::rackFrontRight, {.required = true})
        .field("uPRackFR", &CraneController::rackFrontRightUp)
        .field("downRackFR", &CraneController::rackFrontRightDown)
        .field("rackBL", &CraneController::rackBackLeft, {.required = true})
        .field("uPRackBL", &CraneController::rackBackLeftUp)
        .field("downRackBL", &CraneController::rackBackLeftDown)
        .field("rackBR", &CraneController::rackBackRight, {.required = true})
        .field("uPRackBR", &CraneController::rackBackRightUp)
        .field("downRackBR", &CraneController::rackBackRightDown)
        .field("supportFL", &CraneController::supportFrontLeft, {.required = true})
        .field("forSupportFL", &CraneController::supportFrontLeftOut)
        .field("backSupportFL", &CraneController::supportFrontLeftIn)
        .field("supportFR", &CraneController::supportFrontRight, {.required = true})
        .field("forSupportFR", &CraneController::supportFrontRightOut)
        .field("backSupportFR", &CraneController::supportFrontRightIn)
        .field("supportBL", &CraneController::supportBackLeft, {.required = true})
        .field("forSupportBL", &CraneController::supportBackLeftOut)
        .field("backSupportBL", &CraneController::supportBackLeftIn)
        .field("supportBR", &CraneController::supportBackRight, {.required = true})
        .field("forSupportBR", &CraneController::supportBackRightOut)
        .field("backSupportBR", &CraneController::supportBackRightIn)
        .field("speedRack", &CraneController::rackSpeed, {.unit = "units/s"})
        .field("speedSupport", &CraneController::supportSpeed, {.unit = "units/s"})
        .field("onOffCrane_Bool", &CraneController::craneMode)
        .field("cableArrow1", &CraneController::boomCable)
        .field("cableHook1", &CraneController::hookCable1)
        .field("cableHook2", &CraneController::hookCable2, {.required = true})
        .field("cableHook3", &CraneController::hookCable3)
        .field("cableHook4", &CraneController::hookCable4)
        .field("pointCable_1A", &CraneController::boomCableStart)
        .field("pointCable_2A", &CraneController::boomCableEnd)
        .field("pointHook1A", &CraneController::hookCable1Start)
        .field("pointHook2A", &CraneController::hookCable1End)
        .field("pointHook1B", &CraneController::hookCable2Start)
        .field("pointHook2B", &CraneController::hookCable2End)
        .field("pointHook1C", &CraneController::hookCable3Start)
        .field("pointHook2C", &CraneController::hookCable3End)
        .field("pointHook1D", &CraneController::hookCable4Start)
        .field("pointHook2D", &CraneController::hookCable4End);
    t.op("ayakgenisac", &CraneController::supportsOutPressed)
        .op("ayakgenisacdur", &CraneController::supportsOutReleased)
        .op("ayakdaraltkapat", &CraneController::supportsInPressed)
        .op("ayakdaraltkapatdur", &CraneController::supportsInReleased)
        .op("ayaklariactir", &CraneController::racksUpPressed)
        .op("ayaklaractirdur", &CraneController::racksUpReleased)
        .op("ayaklarikapattir", &CraneController::racksDownPressed)
        .op("ayaklarkapattirdur", &CraneController::racksDownReleased)
        .op("koluzatac", &CraneController::extendPressed)
        .op("koluzaltdur", &CraneController::extendReleased)
        .op("kolkisaltac", &CraneController::retractPressed)
        .op("kolkisaltdur", &CraneController::retractReleased)
        .op("koluindir", &CraneController::luffDownPressed)
        .op("kolindirdur", &CraneController::luffDownReleased)
        .op("kolukaldir", &CraneController::luffUpPressed)
        .op("kolkaldirdur", &CraneController::luffUpReleased)
        .op("kabinsagac", &CraneController::slewRightPressed)
        .op("kabinsagacdur", &CraneController::slewRightReleased)
        .op("kabinsolac", &CraneController::slewLeftPressed)
        .op("kabinsolacdur", &CraneController::slewLeftReleased)
        .op("halatindirac", &CraneController::ropeOutPressed)
        .op("halatindiracdur", &CraneController::ropeOutReleased)
        .op("halatkaldirac", &CraneController::ropeInPressed)
        .op("halatkaldiracdur", &CraneController::ropeInReleased)
        .op("hokac", &CraneController::releaseHookPressed)
        .op("hokkapat", &CraneController::stowHookPressed);
}

// The hook's own component: applies the crane's rope limit to the hook's
// joint and keeps a small upward push on it.
class CraneHook : public Component {
public:
    CraneController* crane = nullptr;

    void applyRopeLength();
    void keepAwake();
    void turnHook() {}  // kept for the scenes that bind it; the hook turns freely
    // The hook's drag acts on its swing, not on its ride with the boom head.
    void fixedUpdate() override;

    template <class B> static void describe(B& t) {
        t.field("craneControllerScript", &CraneHook::crane);
        t.op("UpDownHook", &CraneHook::applyRopeLength)
            .op("Imp", &CraneHook::keepAwake)
            .op("RotationHook", &CraneHook::turnHook);
    }
};


// Keeps its node upright while the parent tilts (the boom-head block the
// hook hangs from): only the heading of the parent is kept, so the rope stays
// vertical whatever the boom angle.
class KeepUpright : public Component {
public:
    void lateUpdate() override;
};

}  // namespace cy
