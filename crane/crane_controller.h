// The truck crane's control: slewing upper carriage, luffing and telescoping
// boom, rope and hook, four outrigger corners and the drawn cables, worked by
// on-screen hold buttons (no conditions) and by keys (gated on crane mode and,
// for boom, slewing and rope, on a released hook).
#pragma once

#include <string>
#include <vector>

#include "controls/truck_crane.h"
#include "platform/core/reflect.h"
#include "platform/render/render_components.h"

namespace cy {

class KeyController;
class InfoPanelCrane;
class PhysicsBody;
class HookCrane;

class CraneController : public CraneModeControl {
public:
    KeyController* keyControllerScript = nullptr;
    HookStateListener* oNOFFTruckCraneScripr = nullptr;  // the switchboard: receives the hook state
    InfoPanelCrane* InfoPanelCraneScript = nullptr;
    EngineSoundSource* carControllerCraneScript = nullptr;  // the crane's drive controller: owner of the engine sound

    // Slewing.
    Node* rotationCrane = nullptr;
    float speedRotationCrane = 0;  // degrees per second

    // Luffing.
    Node* arrow0 = nullptr;  // boom pivot, turned about its local x
    float minValueArrow0 = 0, maxValueArrow0 = 0;  // degrees, as the engine reads angles back
    float speedArrow0 = 0;  // degrees per second
    Node* pisA = nullptr;   // the boom cylinder's halves, kept aimed at each other
    Node* pisB = nullptr;

    // Telescoping: sections 0-3 of arrowFor.
    std::vector<Node*> arrowFor;
    Vec3 forArrow_0, backArrow_0, forArrow_1, backArrow_1, forArrow_2, backArrow_2, forArrow_3, backArrow_3;
    float speedArrowFor = 0;  // units per second

    // Rope and hook.
    bool onHook_Bool = true;  // the hook is stowed
    PhysicsBody* arrowToHook = nullptr;  // boom-head body the hook's joint connects to
    SceneObject* dopCable = nullptr;     // shown while the hook is stowed
    SceneObject* hook = nullptr;
    Node* onHookPoint = nullptr;         // stowed pose
    float limitHook = 0;                 // rope limit, scene units
    float speedHoock = 0;                // units per second
    HookCrane* hookCraneScript = nullptr;

    // Outriggers.
    Node* rackFL = nullptr;
    Vec3 uPRackFL, downRackFL;
    Node* rackFR = nullptr;
    Vec3 uPRackFR, downRackFR;
    Node* rackBL = nullptr;
    Vec3 uPRackBL, downRackBL;
    Node* rackBR = nullptr;
    Vec3 uPRackBR, downRackBR;
    Node* supportFL = nullptr;
    Vec3 forSupportFL, backSupportFL;
    Node* supportFR = nullptr;
    Vec3 forSupportFR, backSupportFR;
    Node* supportBL = nullptr;
    Vec3 forSupportBL, backSupportBL;
    Node* supportBR = nullptr;
    Vec3 forSupportBR, backSupportBR;
    float speedRack = 0, speedSupport = 0;  // units per second

    bool onOffCrane_Bool = false;  // crane mode, written by the switchboard
    void setCraneMode(bool on) override { onOffCrane_Bool = on; }
    bool hookStowed() const override { return onHook_Bool; }

    // Cables.
    LineStrip* cableArrow1 = nullptr;
    LineStrip* cableHook1 = nullptr;
    LineStrip* cableHook2 = nullptr;
    LineStrip* cableHook3 = nullptr;
    LineStrip* cableHook4 = nullptr;
    Node* pointCable_1A = nullptr;
    Node* pointCable_2A = nullptr;
    Node* pointHook1A = nullptr;
    Node* pointHook2A = nullptr;
    Node* pointHook1B = nullptr;
    Node* pointHook2B = nullptr;
    Node* pointHook1C = nullptr;
    Node* pointHook2C = nullptr;
    Node* pointHook1D = nullptr;
    Node* pointHook2D = nullptr;

    // ---- lifecycle -----------------------------------------------------------
    void start() override;
    void update() override;
    void lateUpdate() override;  // keeps the cylinder halves aimed at each other

    // ---- hold buttons ------------------------------------------------------------
    void ayakgenisac() { ayakgenislet = true; }
    void ayakgenisacdur() { ayakgenislet = false; }
    void ayakdaraltkapat() { ayakdaralt = true; }
    void ayakdaraltkapatdur() { ayakdaralt = false; }
    void ayaklariactir() { ayaklarac = true; }
    void ayaklaractirdur() { ayaklarac = false; }
    void ayaklarikapattir() { ayaklarkapat = true; }
    void ayaklarkapattirdur() { ayaklarkapat = false; }
    void koluzatac() { koluzat = true; }
    void koluzaltdur() { koluzat = false; }
    void kolkisaltac() { kolkisalt = true; }
    void kolkisaltdur() { kolkisalt = false; }
    void koluindir() { kolindir = true; }
    void kolindirdur() { kolindir = false; }
    void kolukaldir() { kolkaldir = true; }
    void kolkaldirdur() { kolkaldir = false; }
    void kabinsagac() { kabinsag = true; }
    void kabinsagacdur() { kabinsag = false; }
    void kabinsolac() { kabinsol = true; }
    void kabinsolacdur() { kabinsol = false; }
    void halatindirac() { halatindir = true; }
    void halatindiracdur() { halatindir = false; }
    void halatkaldirac() { halatkaldir = true; }
    void halatkaldiracdur() { halatkaldir = false; }
    // Release and stow the hook; neither touches the key path's flags.
    void hokac();
    void hokkapat();

    // ---- motions (each a single frame's step) ------------------------------------
    void SoundPitchCraneON();
    void CheckIsKin();
    // Boom.
    void Arron0UP();
    void Arron0DOWN();
    void kolsistemkaldir();
    void kolsistemindir();
    void ArrowFor();
    void kolsistemuzat();
    void kolsistemkisalt();
    // Outriggers.
    void RackFL();
    void RackFR();
    void RackBL();
    void RackBR();
    void SupportFL();
    void SupportFR();
    void SupportBL();
    void SupportBR();
    void ayaksistemac();
    void ayaksistemkapat();
    void ayaksistemgenislet();
    void ayaksistemdaralt();
    // Slewing, rope, hook.
    void kabinsagcalistir();
    void kabinsolcalistir();
    void halatsistemindir();
    void halatsistemkaldir();
    void OnOffHook();
    // Cables.
    void ArrowCableLine();
    void HookCableLine1();
    void HookCableLine2();
    void HookCableLine3();
    void HookCableLine4();

    // ---- state the other parts and tests read --------------------------------------
    Vec3 myRotationArrow0;
    bool arrowFor_Bool = true;  // telescoping direction, true = outward
    bool stopHook = true;       // limitHook >= 0
    bool startArrow_Bool = false;  // key moves of boom, slewing and rope allowed
    bool rackFL_Bool = true, rackFR_Bool = true, rackBL_Bool = true, rackBR_Bool = true;  // true: toward up
    bool supportFL_Bool = true, supportFR_Bool = true, supportBL_Bool = true, supportBR_Bool = true;  // true: forward
    // Hold flags of the on-screen buttons.
    bool kolindir = false, kolkaldir = false, kabinsag = false, kabinsol = false, halatindir = false,
         halatkaldir = false, koluzat = false, kolkisalt = false, ayaklarac = false, ayaklarkapat = false,
         ayakgenislet = false, ayakdaralt = false;

    template <class B> static void describe(B& t);

private:
    // One outrigger part: its node, the goal while its flag is set and while it is clear.
    struct Corner {
        Node* node;
        Vec3 whenSet, whenClear;
        bool* flag;
    };
    Corner rack(int i);
    Corner support(int i);
    void moveCorner(const Corner& c, float speed);
    void slew(float sign);
    void ropeStep(float sign);
    void luffStep(float sign);
    void releaseHook();
    void stowHook();
    void buttonPath();
    void keyPath();
    void drawCables();
    std::string missing_;
};

template <class B> void CraneController::describe(B& t) {
    t.field("keyControllerScript", &CraneController::keyControllerScript, {.required = true})
        .field("oNOFFTruckCraneScripr", &CraneController::oNOFFTruckCraneScripr, {.required = true})
        .field("InfoPanelCraneScript", &CraneController::InfoPanelCraneScript, {.required = true})
        .field("carControllerCraneScript", &CraneController::carControllerCraneScript, {.required = true})
        .field("rotationCrane", &CraneController::rotationCrane, {.required = true})
        .field("speedRotationCrane", &CraneController::speedRotationCrane, {.unit = "degrees/s"})
        .field("arrow0", &CraneController::arrow0, {.required = true})
        .field("minValueArrow0", &CraneController::minValueArrow0, {.unit = "degrees"})
        .field("maxValueArrow0", &CraneController::maxValueArrow0, {.unit = "degrees"})
        .field("speedArrow0", &CraneController::speedArrow0, {.unit = "degrees/s"})
        .field("pisA", &CraneController::pisA)
        .field("pisB", &CraneController::pisB)
        .field("arrowFor", &CraneController::arrowFor, {.required = true})
        .field("forArrow_0", &CraneController::forArrow_0)
        .field("backArrow_0", &CraneController::backArrow_0)
        .field("forArrow_1", &CraneController::forArrow_1)
        .field("backArrow_1", &CraneController::backArrow_1)
        .field("forArrow_2", &CraneController::forArrow_2)
        .field("backArrow_2", &CraneController::backArrow_2)
        .field("forArrow_3", &CraneController::forArrow_3)
        .field("backArrow_3", &CraneController::backArrow_3)
        .field("speedArrowFor", &CraneController::speedArrowFor, {.unit = "units/s"})
        .field("onHook_Bool", &CraneController::onHook_Bool)
        .field("arrowToHook", &CraneController::arrowToHook)
        .field("dopCable", &CraneController::dopCable, {.required = true})
        .field("hook", &CraneController::hook, {.required = true})
        .field("onHookPoint", &CraneController::onHookPoint, {.required = true})
        .field("limitHook", &CraneController::limitHook, {.unit = "units"})
        .field("speedHoock", &CraneController::speedHoock, {.unit = "units/s"})
        .field("hookCraneScript", &CraneController::hookCraneScript, {.required = true})
        .field("rackFL", &CraneController::rackFL, {.required = true})
        .field("uPRackFL", &CraneController::uPRackFL)
        .field("downRackFL", &CraneController::downRackFL)
        .field("rackFR", &CraneController::rackFR, {.required = true})
        .field("uPRackFR", &CraneController::uPRackFR)
        .field("downRackFR", &CraneController::downRackFR)
        .field("rackBL", &CraneController::rackBL, {.required = true})
        .field("uPRackBL", &CraneController::uPRackBL)
        .field("downRackBL", &CraneController::downRackBL)
        .field("rackBR", &CraneController::rackBR, {.required = true})
        .field("uPRackBR", &CraneController::uPRackBR)
        .field("downRackBR", &CraneController::downRackBR)
        .field("supportFL", &CraneController::supportFL, {.required = true})
        .field("forSupportFL", &CraneController::forSupportFL)
        .field("backSupportFL", &CraneController::backSupportFL)
        .field("supportFR", &CraneController::supportFR, {.required = true})
        .field("forSupportFR", &CraneController::forSupportFR)
        .field("backSupportFR", &CraneController::backSupportFR)
        .field("supportBL", &CraneController::supportBL, {.required = true})
        .field("forSupportBL", &CraneController::forSupportBL)
        .field("backSupportBL", &CraneController::backSupportBL)
        .field("supportBR", &CraneController::supportBR, {.required = true})
        .field("forSupportBR", &CraneController::forSupportBR)
        .field("backSupportBR", &CraneController::backSupportBR)
        .field("speedRack", &CraneController::speedRack, {.unit = "units/s"})
        .field("speedSupport", &CraneController::speedSupport, {.unit = "units/s"})
        .field("onOffCrane_Bool", &CraneController::onOffCrane_Bool)
        .field("cableArrow1", &CraneController::cableArrow1)
        .field("cableHook1", &CraneController::cableHook1)
        .field("cableHook2", &CraneController::cableHook2, {.required = true})
        .field("cableHook3", &CraneController::cableHook3)
        .field("cableHook4", &CraneController::cableHook4)
        .field("pointCable_1A", &CraneController::pointCable_1A)
        .field("pointCable_2A", &CraneController::pointCable_2A)
        .field("pointHook1A", &CraneController::pointHook1A)
        .field("pointHook2A", &CraneController::pointHook2A)
        .field("pointHook1B", &CraneController::pointHook1B)
        .field("pointHook2B", &CraneController::pointHook2B)
        .field("pointHook1C", &CraneController::pointHook1C)
        .field("pointHook2C", &CraneController::pointHook2C)
        .field("pointHook1D", &CraneController::pointHook1D)
        .field("pointHook2D", &CraneController::pointHook2D);
    t.op("ayakgenisac", &CraneController::ayakgenisac)
        .op("ayakgenisacdur", &CraneController::ayakgenisacdur)
        .op("ayakdaraltkapat", &CraneController::ayakdaraltkapat)
        .op("ayakdaraltkapatdur", &CraneController::ayakdaraltkapatdur)
        .op("ayaklariactir", &CraneController::ayaklariactir)
        .op("ayaklaractirdur", &CraneController::ayaklaractirdur)
        .op("ayaklarikapattir", &CraneController::ayaklarikapattir)
        .op("ayaklarkapattirdur", &CraneController::ayaklarkapattirdur)
        .op("koluzatac", &CraneController::koluzatac)
        .op("koluzaltdur", &CraneController::koluzaltdur)
        .op("kolkisaltac", &CraneController::kolkisaltac)
        .op("kolkisaltdur", &CraneController::kolkisaltdur)
        .op("koluindir", &CraneController::koluindir)
        .op("kolindirdur", &CraneController::kolindirdur)
        .op("kolukaldir", &CraneController::kolukaldir)
        .op("kolkaldirdur", &CraneController::kolkaldirdur)
        .op("kabinsagac", &CraneController::kabinsagac)
        .op("kabinsagacdur", &CraneController::kabinsagacdur)
        .op("kabinsolac", &CraneController::kabinsolac)
        .op("kabinsolacdur", &CraneController::kabinsolacdur)
        .op("halatindirac", &CraneController::halatindirac)
        .op("halatindiracdur", &CraneController::halatindiracdur)
        .op("halatkaldirac", &CraneController::halatkaldirac)
        .op("halatkaldiracdur", &CraneController::halatkaldiracdur)
        .op("hokac", &CraneController::hokac)
        .op("hokkapat", &CraneController::hokkapat);
}

// The hook's own component: applies the crane's rope limit to the hook's
// joint and keeps a small upward push on it.
class HookCrane : public Component {
public:
    CraneController* craneControllerScript = nullptr;

    void UpDownHook();
    void Imp();
    void RotationHook() {}  // kept for the scenes that bind it; the hook turns freely
    // The hook's drag acts on its swing, not on its ride with the boom head.
    void fixedUpdate() override;

    template <class B> static void describe(B& t) {
        t.field("craneControllerScript", &HookCrane::craneControllerScript);
        t.op("UpDownHook", &HookCrane::UpDownHook).op("Imp", &HookCrane::Imp).op("RotationHook", &HookCrane::RotationHook);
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
