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
constexpr float kPitchEase = 0.8f;         // 1/s, how fast the note rises to it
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

// A cable's line and its two end points; a width where the line gets one of its own.
struct Cable {
    LineStrip* CraneController::*line;
    Node* CraneController::*start;
    Node* CraneController::*end;
    float width;
};
constexpr Cable kCables[] = {
    {&CraneController::boomCable, &CraneController::boomCableStart, &CraneController::boomCableEnd, 0},
    {&CraneController::hookCable1, &CraneController::hookCable1Start, &CraneController::hookCable1End, 0},
    {&CraneController::hookCable2, &CraneController::hookCable2Start, &CraneController::hookCable2End, kCable2Width},
    {&CraneController::hookCable3, &CraneController::hookCable3Start, &CraneController::hookCable3End, 0},
    {&CraneController::hookCable4, &CraneController::hookCable4Start, &CraneController::hookCable4End, 0},
};

// The keys of one outrigger corner.
struct CornerKeys {
    KeyCode KeyController::*a;
    KeyCode KeyController::*b;
    KeyCode KeyController::*ab;
};
constexpr CornerKeys kRackKeys[4] = {
    {&KeyController::rackUpFL, &KeyController::rackDownFL, &KeyController::rackModifierFL},
    {&KeyController::rackUpFR, &KeyController::rackDownFR, &KeyController::rackModifierFR},
    {&KeyController::rackUpBL, &KeyController::rackDownBL, &KeyController::rackModifierBL},
    {&KeyController::rackUpBR, &KeyController::rackDownBR, &KeyController::rackModifierBR},
};
constexpr CornerKeys kSupportKeys[4] = {
    {&KeyController::supportOutFL, &KeyController::supportInFL, &KeyController::supportModifierFL},
    {&KeyController::supportOutFR, &KeyController::supportInFR, &KeyController::supportModifierFR},
    {&KeyController::supportOutBL, &KeyController::supportInBL, &KeyController::supportModifierBL},
    {&KeyController::supportOutBR, &KeyController::supportInBR, &KeyController::supportModifierBR},
};

}  // namespace

// ---- lifecycle ------------------------------------------------------------------

void CraneController::start() {
    guarded(*this, missing_, [&] { boomAngles = NEED(boomPivot).localEulerAngles(); });
}

void CraneController::update() {
    guarded(*this, missing_, [&] {
        buttonPath();
        reportHookState();
        drawCables();
        ropeCanShorten = ropeLength >= 0;
        keyPath();
    });
}

void CraneController::lateUpdate() {
    if (!cylinderBase || !cylinderRod) return;
    cylinderBase->lookAt(cylinderRod->position(), cylinderBase->up());
    cylinderRod->lookAt(cylinderBase->position(), cylinderRod->up());
}

void CraneController::buttonPath() {
    if (holdSupportsOut) supportsOut();
    if (holdSupportsIn) supportsIn();
    if (holdRacksUp) racksUp();
    if (holdRacksDown) racksDown();
    if (holdExtend) extend();
    if (holdRetract) retract();
    if (holdLuffDown) luffDown();
    if (holdLuffUp) luffUp();
    if (holdSlewRight) slewRight();
    if (holdSlewLeft) slewLeft();
    if (holdRopeOut) ropeOut();
    if (holdRopeIn) ropeIn();
}

void CraneController::keyPath() {
    const KeyController& k = NEED(keys);
    const InputState& in = input();
    auto held = [&](KeyCode c) { return in.held(c); };
    const bool mode = craneMode;
    const bool work = mode && keyMovesAllowed;  // boom, slewing and rope need the hook out

    if (held(k.slewPositive) && work) slewRight();
    else if (held(k.slewNegative) && work) slewLeft();

    if (held(k.boomUp) && work) luffUp();
    else if (held(k.boomDown) && work) luffDown();

    if (held(k.telescopeOut) && held(k.telescopeModifier) && work) extend();
    else if (held(k.telescopeIn) && held(k.telescopeModifier) && work) retract();

    if (held(k.ropeOut) && held(k.ropeModifier) && work) ropeOut();
    else if (held(k.ropeIn) && held(k.ropeModifier) && mode && ropeCanShorten && keyMovesAllowed) ropeIn();

    if (in.pressed(k.hookToggle) && stowed && mode) {
        toggleHook();
        NEED(stowedCable).setActive(false);
        keyMovesAllowed = true;
        stowed = false;
    } else if (in.pressed(k.hookToggle) && !stowed && mode &&
               NEED(panel).allAtZero) {
        toggleHook();
        NEED(stowedCable).setActive(true);
        keyMovesAllowed = false;
        stowed = true;
    }

    // A corner's chord: its modifier with `a` sets the flag, with `b` clears it. Racks
    // turn their flag before the step; supports after it, one more step the old way.
    auto corners = [&](const CornerKeys(&chords)[4], Corner (CraneController::*part)(int), float speed,
                       bool flagFirst) {
        for (int i = 0; i < 4; ++i) {
            const CornerKeys& c = chords[i];
            const bool set = held(k.*c.a);
            if (!mode || !held(k.*c.ab) || !(set || held(k.*c.b))) continue;
            Corner p = (this->*part)(i);
            if (flagFirst) *p.flag = set;
            moveCorner(p, speed);
            raiseEnginePitch();
            if (!flagFirst) *p.flag = set;
        }
    };
    corners(kRackKeys, &CraneController::rack, rackSpeed, true);
    corners(kSupportKeys, &CraneController::support, supportSpeed, false);
}

// ---- sound and hook state ---------------------------------------------------------

void CraneController::raiseEnginePitch() {
    SoundEmitter& s = need(NEED(engineSoundSource).engineSound(),
                           "carControllerCraneScript.audioSourceCar");
    s.pitch = lerp(s.pitch, kWorkingPitch, clock().deltaTime * kPitchEase);
}

void CraneController::reportHookState() {
    PhysicsBody& body = need(NEED(hookObject).getComponent<PhysicsBody>(), "hook (PhysicsBody)");
    NEED(switchboard).setHookStowed(body.isKinematic);
}

// ---- boom -----------------------------------------------------------------------------

void CraneController::luffStep(float sign) {
    Node& boom = NEED(boomPivot);
    boomAngles.x = clamp(boomAngles.x + sign * luffSpeed * clock().deltaTime, minBoomAngle,
                               maxBoomAngle);
    boom.setLocalRotation(Quat::euler(boomAngles));
}

void CraneController::luffUp() {
    luffStep(+1);
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.showLuff();
    p.luffMarkerY -= p.luffMarkerSpeed * clock().deltaTime;
    p.clampCounts();
    p.showLuff();
    p.countLuff(-1);
}

void CraneController::luffDown() {
    luffStep(-1);
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.showLuff();
    p.luffMarkerY += p.luffMarkerSpeed * clock().deltaTime;
    p.clampCounts();
    p.showLuff();
    p.countLuff(+1);
}

void CraneController::telescopeStep() {
    if (boomSections.size() < 4) throw MissingReference{"arrowFor (four sections)"};
    const Vec3 out[4] = {sectionOut0, sectionOut1, sectionOut2, sectionOut3};
    const Vec3 in[4] = {sectionIn0, sectionIn1, sectionIn2, sectionIn3};
    float step = telescopeSpeed * clock().deltaTime;
    for (int i = 0; i < 4; ++i) {
        Node& s = need(boomSections[i], "arrowFor");
        s.setLocalPosition(moveToward(s.localPosition(), telescopingOut ? out[i] : in[i], step));
    }
}

void CraneController::extend() {
    telescopeStep();
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.telescopeMarkerX -= p.telescopeMarkerSpeed * clock().deltaTime;
    p.clampCounts();
    p.showTelescope();
    p.countTelescope(-1);
    telescopingOut = true;
}

void CraneController::retract() {
    telescopeStep();
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.telescopeMarkerX += p.telescopeMarkerSpeed * clock().deltaTime;
    p.clampCounts();
    p.showTelescope();
    p.countTelescope(+1);
    telescopingOut = false;
}

// ---- outriggers ------------------------------------------------------------------------

CraneController::Corner CraneController::rack(int i) {
    switch (i) {
        case 0: return {rackFrontLeft, rackFrontLeftUp, rackFrontLeftDown, &rackFrontLeftGoesUp};
        case 1: return {rackFrontRight, rackFrontRightUp, rackFrontRightDown, &rackFrontRightGoesUp};
        case 2: return {rackBackLeft, rackBackLeftUp, rackBackLeftDown, &rackBackLeftGoesUp};
        default: return {rackBackRight, rackBackRightUp, rackBackRightDown, &rackBackRightGoesUp};
    }
}

CraneController::Corner CraneController::support(int i) {
    switch (i) {
        case 0: return {supportFrontLeft, supportFrontLeftOut, supportFrontLeftIn, &supportFrontLeftGoesOut};
        case 1: return {supportFrontRight, supportFrontRightOut, supportFrontRightIn, &supportFrontRightGoesOut};
        case 2: return {supportBackLeft, supportBackLeftOut, supportBackLeftIn, &supportBackLeftGoesOut};
        default: return {supportBackRight, supportBackRightOut, supportBackRightIn, &supportBackRightGoesOut};
    }
}

void CraneController::moveCorner(const Corner& c, float speed) {
    Node& n = need(c.node, "outrigger part (rack or support)");
    n.setLocalPosition(moveToward(n.localPosition(), *c.flag ? c.whenSet : c.whenClear, speed * clock().deltaTime));
}

void CraneController::moveRacks(bool up) {
    for (int i = 0; i < 4; ++i) {
        Corner r = rack(i);
        *r.flag = up;
        moveCorner(r, rackSpeed);
        raiseEnginePitch();
    }
}

void CraneController::racksUp() { moveRacks(true); }
void CraneController::racksDown() { moveRacks(false); }

// The buttons drive the supports straight to their goals and leave the key
// path's direction flags alone.
void CraneController::moveSupports(bool out) {
    for (int i = 0; i < 4; ++i) {
        Corner s = support(i);
        Node& n = need(s.node, "support");
        Vec3 goal = out ? s.whenSet : s.whenClear;
        n.setLocalPosition(moveToward(n.localPosition(), goal, supportSpeed * clock().deltaTime));
    }
}

void CraneController::supportsOut() { moveSupports(true); }
void CraneController::supportsIn() { moveSupports(false); }

// ---- slewing, rope and hook --------------------------------------------------------------

void CraneController::slew(float sign) {
    NEED(upperCarriage).rotateWorld(Vec3::up(), sign * slewSpeed * clock().deltaTime);
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.dialAngle -= sign * p.dialSpeed * clock().deltaTime;
    p.showSlew();
}

void CraneController::slewRight() { slew(+1); }
void CraneController::slewLeft() { slew(-1); }

void CraneController::ropeStep(float sign) {
    ropeLength += sign * ropeSpeed * clock().deltaTime;
    NEED(hookRope).applyRopeLength();
    raiseEnginePitch();
}

void CraneController::ropeOut() { ropeStep(+1); }
void CraneController::ropeIn() { ropeStep(-1); }

void CraneController::toggleHook() {
    if (stowed) releaseHook();
    else stowHook();
}

void CraneController::releaseHookPressed() {
    guarded(*this, missing_, [&] { releaseHook(); });
}

void CraneController::stowHookPressed() {
    guarded(*this, missing_, [&] { stowHook(); });
}

// A hook that already hangs keeps its one joint and force: a second release adds none.
void CraneController::releaseHook() {
    SceneObject& h = NEED(hookObject);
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
        j->connectedBody = boomHead;
        j->anchor = kHookAnchor;
        h.addComponent(std::move(j));
    }
    body.drag = kHookDrag;
    if (!h.getComponent<PushForce>()) h.addComponent<PushForce>();
}

// Stowing a stowed hook finds nothing to remove and only puts it back in place.
void CraneController::stowHook() {
    SceneObject& h = NEED(hookObject);
    PhysicsBody& body = need(h.getComponent<PhysicsBody>(), "hook (PhysicsBody)");
    Node& home = NEED(hookHome);
    if (auto* j = h.getComponent<PhysicsJoint>()) engine().destroy(*j);
    if (auto* f = h.getComponent<PushForce>()) engine().destroy(*f);
    body.isKinematic = true;
    h.node().setPosition(home.position());
    h.node().setRotation(home.rotation());
}

// ---- cables ---------------------------------------------------------------------------------

// In order: the first unset reference ends the drawing for this frame.
void CraneController::drawCables() {
    for (const Cable& c : kCables) {
        LineStrip& line = NEED(this->*c.line);
        if (c.width > 0) setWidthMultiplier(line, c.width);
        Vec3 a = NEED(this->*c.start).position();
        Vec3 b = NEED(this->*c.end).position();
        line.setPositionCount(2);
        line.setPosition(0, a);
        line.setPosition(1, b);
    }
}

// ---- CraneHook --------------------------------------------------------------------------------

// A stowed hook has no joint: the new rope limit waits for the next release.
void CraneHook::applyRopeLength() {
    auto* joint = getComponent<PhysicsJoint>();
    if (!crane || !joint) return;
    // A rope shorter than nothing holds the hook at the boom head.
    joint->linearLimit = std::max(crane->ropeLength, 0.0f);
    joint->linearLimitBounciness = 0;
    joint->linearLimitContactDistance = 0;
    joint->refresh();
    keepAwake();
}

void CraneHook::keepAwake() {
    if (auto* f = getComponent<PushForce>()) f->force = kHookPush;
}

// The body's drag slows the hook against the world. Giving back the same share
// of the suspension point's velocity makes it slow the hook against the boom
// head instead: the swing settles, but a slewing boom no longer drags the hook
// out sideways behind it.
void CraneHook::fixedUpdate() {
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
