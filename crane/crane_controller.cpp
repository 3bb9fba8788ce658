#include "crane/crane_controller.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "controls/key_controller.h"
#include "crane/info_panel.h"
#include "platform/audio/sound.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/physics/physics.h"

namespace cy {

namespace {

constexpr float kWorkingPitch = 1.89f;     // the engine note while the crane works
constexpr float kHookDrag = 2;             // 1/s, a hanging hook settles quickly
constexpr Vec3 kHookAnchor{0, 0.62f, 0};   // the rope's eye on the hook, local
constexpr Vec3 kHookPush{0, 0.01f, 0};     // N, keeps the hanging hook awake
constexpr float kCable2Width = 0.017f;

// Lines that know a width multiplier get it; plain ones take it as their width.
template <class L> void setWidthMultiplier(L& line, float m) {
    if constexpr (requires { line.widthMultiplier = m; }) {
        line.widthMultiplier = m;
    } else {
        line.startWidth = m;
        line.endWidth = m;
    }
}

void drawLine(LineStrip* line, Node* a, Node* b, const char* lineName, const char* aName, const char* bName) {
    LineStrip& l = need(line, lineName);
    Vec3 pa = need(a, aName).position(), pb = need(b, bName).position();
    l.setPositionCount(2);
    l.setPosition(0, pa);
    l.setPosition(1, pb);
}

// The keys of one outrigger corner.
struct CornerKeys {
    KeyCode KeyController::*a;
    KeyCode KeyController::*b;
    KeyCode KeyController::*ab;
};
constexpr CornerKeys kRackKeys[4] = {
    {&KeyController::supportsFL_A, &KeyController::supportsFL_B, &KeyController::supportsFL_AB},
    {&KeyController::supportsFR_A, &KeyController::supportsFR_B, &KeyController::supportsFR_AB},
    {&KeyController::supportsBL_A, &KeyController::supportsBL_B, &KeyController::supportsBL_AB},
    {&KeyController::supportsBR_A, &KeyController::supportsBR_B, &KeyController::supportsBR_AB},
};
constexpr CornerKeys kSupportKeys[4] = {
    {&KeyController::supportsLiftFL_A, &KeyController::supportsLiftFL_B, &KeyController::supportsLiftFL_AB},
    {&KeyController::supportsLiftFR_A, &KeyController::supportsLiftFR_B, &KeyController::supportsLiftFR_AB},
    {&KeyController::supportsLiftBL_A, &KeyController::supportsLiftBL_B, &KeyController::supportsLiftBL_AB},
    {&KeyController::supportsLiftBR_A, &KeyController::supportsLiftBR_B, &KeyController::supportsLiftBR_AB},
};

}  // namespace

// ---- lifecycle ------------------------------------------------------------------

void CraneController::start() {
    guarded(*this, missing_, [&] { myRotationArrow0 = NEED(arrow0).localEulerAngles(); });
}

void CraneController::update() {
    guarded(*this, missing_, [&] {
        buttonPath();
        CheckIsKin();
        drawCables();
        stopHook = limitHook >= 0;
        keyPath();
    });
}

void CraneController::lateUpdate() {
    if (!pisA || !pisB) return;
    pisA->lookAt(pisB->position(), pisA->up());
    pisB->lookAt(pisA->position(), pisB->up());
}

void CraneController::buttonPath() {
    if (ayakgenislet) ayaksistemgenislet();
    if (ayakdaralt) ayaksistemdaralt();
    if (ayaklarac) ayaksistemac();
    if (ayaklarkapat) ayaksistemkapat();
    if (koluzat) kolsistemuzat();
    if (kolkisalt) kolsistemkisalt();
    if (kolindir) kolsistemindir();
    if (kolkaldir) kolsistemkaldir();
    if (kabinsag) kabinsagcalistir();
    if (kabinsol) kabinsolcalistir();
    if (halatindir) halatsistemindir();
    if (halatkaldir) halatsistemkaldir();
}

void CraneController::keyPath() {
    const KeyController& k = NEED(keyControllerScript);
    const InputState& in = input();
    auto held = [&](KeyCode c) { return in.held(c); };
    const bool mode = onOffCrane_Bool;
    const bool work = mode && startArrow_Bool;  // boom, slewing and rope need the hook out

    if (held(k.rotationCraneLeft) && work) kabinsagcalistir();
    else if (held(k.rotationCraneRight) && work) kabinsolcalistir();

    if (held(k.arrowUp) && work) kolsistemkaldir();
    else if (held(k.arrowDown) && work) kolsistemindir();

    if (held(k.arrowForward_A) && held(k.arrow_AB) && work) kolsistemuzat();
    else if (held(k.arrowBack_B) && held(k.arrow_AB) && work) kolsistemkisalt();

    if (held(k.hookUp_A) && held(k.hook_AB) && work) halatsistemindir();
    else if (held(k.hookDown_B) && held(k.hook_AB) && mode && stopHook && startArrow_Bool) halatsistemkaldir();

    if (in.pressed(k.onOffHook) && onHook_Bool && mode) {
        OnOffHook();
        NEED(dopCable).setActive(false);
        startArrow_Bool = true;
        onHook_Bool = false;
    } else if (in.pressed(k.onOffHook) && !onHook_Bool && mode &&
               NEED(InfoPanelCraneScript).OnOffHoohIndicator_Bool) {
        OnOffHook();
        NEED(dopCable).setActive(true);
        startArrow_Bool = false;
        onHook_Bool = true;
    }

    for (int i = 0; i < 4; ++i) {
        const CornerKeys& c = kRackKeys[i];
        Corner r = rack(i);
        if (held(k.*c.ab) && held(k.*c.a) && mode) {
            *r.flag = true;
            moveCorner(r, speedRack);
            SoundPitchCraneON();
        } else if (held(k.*c.ab) && held(k.*c.b) && mode) {
            *r.flag = false;
            moveCorner(r, speedRack);
            SoundPitchCraneON();
        }
    }
    // The support moves before its flag turns: one more step the old way.
    for (int i = 0; i < 4; ++i) {
        const CornerKeys& c = kSupportKeys[i];
        Corner s = support(i);
        if (held(k.*c.ab) && held(k.*c.a) && mode) {
            moveCorner(s, speedSupport);
            SoundPitchCraneON();
            *s.flag = true;
        } else if (held(k.*c.ab) && held(k.*c.b) && mode) {
            moveCorner(s, speedSupport);
            SoundPitchCraneON();
            *s.flag = false;
        }
    }
}

// ---- sound and hook state ---------------------------------------------------------

void CraneController::SoundPitchCraneON() {
    SoundEmitter& s = need(NEED(carControllerCraneScript).engineSound(),
                           "carControllerCraneScript.audioSourceCar");
    s.pitch = lerp(s.pitch, kWorkingPitch, clock().deltaTime * 0.8f);
}

void CraneController::CheckIsKin() {
    PhysicsBody& body = need(NEED(hook).getComponent<PhysicsBody>(), "hook (PhysicsBody)");
    NEED(oNOFFTruckCraneScripr).setHookStowed(body.isKinematic);
}

// ---- boom -----------------------------------------------------------------------------

void CraneController::luffStep(float sign) {
    Node& boom = NEED(arrow0);
    myRotationArrow0.x = clamp(myRotationArrow0.x + sign * speedArrow0 * clock().deltaTime, minValueArrow0,
                               maxValueArrow0);
    boom.setLocalRotation(Quat::euler(myRotationArrow0));
}

void CraneController::Arron0UP() { luffStep(+1); }
void CraneController::Arron0DOWN() { luffStep(-1); }

void CraneController::kolsistemkaldir() {
    Arron0UP();
    SoundPitchCraneON();
    InfoPanelCrane& p = NEED(InfoPanelCraneScript);
    p.IndicatorCranePos2();
    p.arrowPos2 -= p.speesArrowPos2 * clock().deltaTime;
    p.InMeter();
    p.IndicatorCranePos2();
    p.meterArrowPos2 -= 1;
}

void CraneController::kolsistemindir() {
    Arron0DOWN();
    SoundPitchCraneON();
    InfoPanelCrane& p = NEED(InfoPanelCraneScript);
    p.IndicatorCranePos2();
    p.arrowPos2 += p.speesArrowPos2 * clock().deltaTime;
    p.InMeter();
    p.IndicatorCranePos2();
    p.meterArrowPos2 += 1;
}

void CraneController::ArrowFor() {
    if (arrowFor.size() < 4) throw MissingReference{"arrowFor (four sections)"};
    const Vec3 out[4] = {forArrow_0, forArrow_1, forArrow_2, forArrow_3};
    const Vec3 in[4] = {backArrow_0, backArrow_1, backArrow_2, backArrow_3};
    float step = speedArrowFor * clock().deltaTime;
    for (int i = 0; i < 4; ++i) {
        Node& s = need(arrowFor[i], "arrowFor");
        s.setLocalPosition(moveToward(s.localPosition(), arrowFor_Bool ? out[i] : in[i], step));
    }
}

void CraneController::kolsistemuzat() {
    ArrowFor();
    SoundPitchCraneON();
    InfoPanelCrane& p = NEED(InfoPanelCraneScript);
    p.arrowPos1 -= p.speesArrowPos1 * clock().deltaTime;
    p.InMeter();
    p.IndicatorCranePos1();
    p.meterArrowPos1 -= 1;
    arrowFor_Bool = true;
}

void CraneController::kolsistemkisalt() {
    ArrowFor();
    SoundPitchCraneON();
    InfoPanelCrane& p = NEED(InfoPanelCraneScript);
    p.arrowPos1 += p.speesArrowPos1 * clock().deltaTime;
    p.InMeter();
    p.IndicatorCranePos1();
    p.meterArrowPos1 += 1;
    arrowFor_Bool = false;
}

// ---- outriggers ------------------------------------------------------------------------

CraneController::Corner CraneController::rack(int i) {
    switch (i) {
        case 0: return {rackFL, uPRackFL, downRackFL, &rackFL_Bool};
        case 1: return {rackFR, uPRackFR, downRackFR, &rackFR_Bool};
        case 2: return {rackBL, uPRackBL, downRackBL, &rackBL_Bool};
        default: return {rackBR, uPRackBR, downRackBR, &rackBR_Bool};
    }
}

CraneController::Corner CraneController::support(int i) {
    switch (i) {
        case 0: return {supportFL, forSupportFL, backSupportFL, &supportFL_Bool};
        case 1: return {supportFR, forSupportFR, backSupportFR, &supportFR_Bool};
        case 2: return {supportBL, forSupportBL, backSupportBL, &supportBL_Bool};
        default: return {supportBR, forSupportBR, backSupportBR, &supportBR_Bool};
    }
}

void CraneController::moveCorner(const Corner& c, float speed) {
    Node& n = need(c.node, "outrigger part (rack or support)");
    n.setLocalPosition(moveToward(n.localPosition(), *c.flag ? c.whenSet : c.whenClear, speed * clock().deltaTime));
}

void CraneController::RackFL() { moveCorner(rack(0), speedRack); }
void CraneController::RackFR() { moveCorner(rack(1), speedRack); }
void CraneController::RackBL() { moveCorner(rack(2), speedRack); }
void CraneController::RackBR() { moveCorner(rack(3), speedRack); }
void CraneController::SupportFL() { moveCorner(support(0), speedSupport); }
void CraneController::SupportFR() { moveCorner(support(1), speedSupport); }
void CraneController::SupportBL() { moveCorner(support(2), speedSupport); }
void CraneController::SupportBR() { moveCorner(support(3), speedSupport); }

void CraneController::ayaksistemac() {
    for (int i = 0; i < 4; ++i) {
        Corner r = rack(i);
        *r.flag = true;
        moveCorner(r, speedRack);
        SoundPitchCraneON();
    }
}

void CraneController::ayaksistemkapat() {
    for (int i = 0; i < 4; ++i) {
        Corner r = rack(i);
        *r.flag = false;
        moveCorner(r, speedRack);
        SoundPitchCraneON();
    }
}

// The buttons drive the supports straight to their goals and leave the key
// path's direction flags alone.
void CraneController::ayaksistemgenislet() {
    for (int i = 0; i < 4; ++i) {
        Corner s = support(i);
        Node& n = need(s.node, "support");
        n.setLocalPosition(moveToward(n.localPosition(), s.whenSet, speedSupport * clock().deltaTime));
    }
}

void CraneController::ayaksistemdaralt() {
    for (int i = 0; i < 4; ++i) {
        Corner s = support(i);
        Node& n = need(s.node, "support");
        n.setLocalPosition(moveToward(n.localPosition(), s.whenClear, speedSupport * clock().deltaTime));
    }
}

// ---- slewing, rope and hook --------------------------------------------------------------

void CraneController::slew(float sign) {
    NEED(rotationCrane).rotateWorld(Vec3::up(), sign * speedRotationCrane * clock().deltaTime);
    SoundPitchCraneON();
    InfoPanelCrane& p = NEED(InfoPanelCraneScript);
    p.rotZ -= sign * p.speesRotation * clock().deltaTime;
    p.IndicatorCraneRot();
}

void CraneController::kabinsagcalistir() { slew(+1); }
void CraneController::kabinsolcalistir() { slew(-1); }

void CraneController::ropeStep(float sign) {
    limitHook += sign * speedHoock * clock().deltaTime;
    NEED(hookCraneScript).UpDownHook();
    SoundPitchCraneON();
}

void CraneController::halatsistemindir() { ropeStep(+1); }
void CraneController::halatsistemkaldir() { ropeStep(-1); }

void CraneController::OnOffHook() {
    if (onHook_Bool) releaseHook();
    else stowHook();
}

void CraneController::hokac() {
    guarded(*this, missing_, [&] { releaseHook(); });
}

void CraneController::hokkapat() {
    guarded(*this, missing_, [&] { stowHook(); });
}

// A hook that already hangs keeps its one joint and force: a second release adds none.
void CraneController::releaseHook() {
    SceneObject& h = NEED(hook);
    PhysicsBody& body = need(h.getComponent<PhysicsBody>(), "hook (PhysicsBody)");
    body.isKinematic = false;
    if (!h.getComponent<PhysicsJoint>()) {
        // Made whole before it joins the world, so the physics side sees the
        // connected body and anchor from the start.
        auto j = std::make_unique<PhysicsJoint>();
        bindType(*j, typeid(PhysicsJoint));
        j->xMotion = JointMotion::Locked;
        j->yMotion = JointMotion::Limited;
        j->zMotion = JointMotion::Locked;
        j->angularYMotion = JointMotion::Locked;
        j->connectedBody = arrowToHook;
        j->anchor = kHookAnchor;
        h.addComponent(std::move(j));
    }
    body.drag = kHookDrag;
    if (!h.getComponent<PushForce>()) h.addComponent<PushForce>();
}

// Stowing a stowed hook finds nothing to remove and only puts it back in place.
void CraneController::stowHook() {
    SceneObject& h = NEED(hook);
    PhysicsBody& body = need(h.getComponent<PhysicsBody>(), "hook (PhysicsBody)");
    Node& home = NEED(onHookPoint);
    if (auto* j = h.getComponent<PhysicsJoint>()) engine().destroy(*j);
    if (auto* f = h.getComponent<PushForce>()) engine().destroy(*f);
    body.isKinematic = true;
    h.node().setPosition(home.position());
    h.node().setRotation(home.rotation());
}

// ---- cables ---------------------------------------------------------------------------------

void CraneController::drawCables() {
    ArrowCableLine();
    HookCableLine1();
    HookCableLine2();
    HookCableLine3();
    HookCableLine4();
}

void CraneController::ArrowCableLine() {
    drawLine(cableArrow1, pointCable_1A, pointCable_2A, "cableArrow1", "pointCable_1A", "pointCable_2A");
}
void CraneController::HookCableLine1() {
    drawLine(cableHook1, pointHook1A, pointHook2A, "cableHook1", "pointHook1A", "pointHook2A");
}
void CraneController::HookCableLine2() {
    setWidthMultiplier(NEED(cableHook2), kCable2Width);
    drawLine(cableHook2, pointHook1B, pointHook2B, "cableHook2", "pointHook1B", "pointHook2B");
}
void CraneController::HookCableLine3() {
    drawLine(cableHook3, pointHook1C, pointHook2C, "cableHook3", "pointHook1C", "pointHook2C");
}
void CraneController::HookCableLine4() {
    drawLine(cableHook4, pointHook1D, pointHook2D, "cableHook4", "pointHook1D", "pointHook2D");
}

// ---- HookCrane --------------------------------------------------------------------------------

// A stowed hook has no joint: the new rope limit waits for the next release.
void HookCrane::UpDownHook() {
    auto* joint = getComponent<PhysicsJoint>();
    if (!craneControllerScript || !joint) return;
    // A rope shorter than nothing holds the hook at the boom head.
    joint->linearLimit = std::max(craneControllerScript->limitHook, 0.0f);
    joint->linearLimitBounciness = 0;
    joint->linearLimitContactDistance = 0;
    joint->refresh();
    Imp();
}

void HookCrane::Imp() {
    if (auto* f = getComponent<PushForce>()) f->force = kHookPush;
}

// The body's drag slows the hook against the world. Giving back the same share
// of the suspension point's velocity makes it slow the hook against the boom
// head instead: the swing settles, but a slewing boom no longer drags the hook
// out sideways behind it.
void HookCrane::fixedUpdate() {
    auto* joint = getComponent<PhysicsJoint>();
    auto* body = getComponent<PhysicsBody>();
    if (!joint || !body || body->isKinematic || !joint->connectedBody) return;
    PhysicsBody& head = *joint->connectedBody;
    Vec3 carried = head.pointVelocity(head.node().transformPoint(joint->connectedAnchor()));
    float share = 1 - std::exp(-std::max(0.0f, body->drag) * clock().fixedDeltaTime);
    if (carried.isFinite() && carried.sqrMagnitude() > 0) body->addForce(carried * share, ForceMode::VelocityChange);
}

// ---- KeepUpright -----------------------------------------------------------------------------

void KeepUpright::lateUpdate() {
    Node* parent = node().parent();
    if (!parent) return;
    Vec3 f = parent->forward();
    f.y = 0;
    if (f.sqrMagnitude() < 1e-8f) {  // a parent pointing straight up or down: its up gives the heading
        f = parent->up();
        f.y = 0;
    }
    if (f.sqrMagnitude() < 1e-8f) return;
    node().setRotation(Quat::lookRotation(f.normalized(), Vec3::up()));
}

}  // namespace cy
