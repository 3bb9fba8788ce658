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
        ropeCanShorten = ropeLength >= 0;
        keyPath();
    });
}

// Cables are drawn after the frame, where the truck and the hook are shown, so their
// ends stay on them at any frame rate.
void CraneController::lateUpdate() {
    guarded(*this, missing_, [&] { drawCables(); });
    if (cylinderBase && cylinderRod) aimAtEachOther(*cylinderBase, *cylinderRod);
}

// Each held flag moves its part by the seconds its button was down in this frame.
void CraneController::buttonPath() {
    const HeldSeconds held(input(), clock().deltaTime);
    held.run(holdSupportsOut, this, &CraneController::supportsOut);
    held.run(holdSupportsIn, this, &CraneController::supportsIn);
    held.run(holdRacksUp, this, &CraneController::racksUp);
    held.run(holdRacksDown, this, &CraneController::racksDown);
    held.run(holdExtend, this, &CraneController::extend);
    held.run(holdRetract, this, &CraneController::retract);
    held.run(holdLuffDown, this, &CraneController::luffDown);
    held.run(holdLuffUp, this, &CraneController::luffUp);
    held.run(holdSlewRight, this, &CraneController::slewRight);
    held.run(holdSlewLeft, this, &CraneController::slewLeft);
    held.run(holdRopeOut, this, &CraneController::ropeOut);
    held.run(holdRopeIn, this, &CraneController::ropeIn);
}

// A key, or a modifier with its key, counts as held when it was down for any of the frame;
// the motion then runs for the seconds it was.
void CraneController::keyPath() {
    const KeyController& k = NEED(keys);
    const InputState& in = input();
    const HeldSeconds held(in, clock().deltaTime);
    const bool mode = craneMode;
    const bool work = mode && keyMovesAllowed;  // boom, slewing and rope need the hook out

    if (held.down(k.slewPositive) && work) slewRight(held.seconds(k.slewPositive));
    else if (held.down(k.slewNegative) && work) slewLeft(held.seconds(k.slewNegative));

    if (held.down(k.boomUp) && work) luffUp(held.seconds(k.boomUp));
    else if (held.down(k.boomDown) && work) luffDown(held.seconds(k.boomDown));

    if (held.down(k.telescopeOut, k.telescopeModifier) && work)
        extend(held.seconds(k.telescopeOut, k.telescopeModifier));
    else if (held.down(k.telescopeIn, k.telescopeModifier) && work)
        retract(held.seconds(k.telescopeIn, k.telescopeModifier));

    if (held.down(k.ropeOut, k.ropeModifier) && work) ropeOut(held.seconds(k.ropeOut, k.ropeModifier));
    else if (held.down(k.ropeIn, k.ropeModifier) && mode && ropeCanShorten && keyMovesAllowed)
        ropeIn(held.seconds(k.ropeIn, k.ropeModifier));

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
            const bool set = held.down(k.*c.a, k.*c.ab);
            if (!mode || !(set || held.down(k.*c.b, k.*c.ab))) continue;
            Corner p = (this->*part)(i);
            if (flagFirst) *p.flag = set;
            moveCorner(p, speed, held.seconds(set ? k.*c.a : k.*c.b, k.*c.ab));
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

void CraneController::luffStep(float sign, float seconds) {
    Node& boom = NEED(boomPivot);
    boomAngles.x = clamp(boomAngles.x + sign * luffSpeed * seconds, minBoomAngle,
                               maxBoomAngle);
    boom.setLocalRotation(Quat::euler(boomAngles));
}

void CraneController::luffUp(float seconds) {
    luffStep(+1, seconds);
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.showLuff();
    p.luffMarkerY -= p.luffMarkerSpeed * seconds;
    p.clampCounts();
    p.showLuff();
    p.countLuff(-1, seconds);
}

void CraneController::luffDown(float seconds) {
    luffStep(-1, seconds);
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.showLuff();
    p.luffMarkerY += p.luffMarkerSpeed * seconds;
    p.clampCounts();
    p.showLuff();
    p.countLuff(+1, seconds);
}

void CraneController::telescopeStep(float seconds) {
    if (boomSections.size() < 4) throw MissingReference{"arrowFor (four sections)"};
    const Vec3 out[4] = {sectionOut0, sectionOut1, sectionOut2, sectionOut3};
    const Vec3 in[4] = {sectionIn0, sectionIn1, sectionIn2, sectionIn3};
    float step = telescopeSpeed * seconds;
    for (int i = 0; i < 4; ++i) {
        Node& s = need(boomSections[i], "arrowFor");
        s.setLocalPosition(moveToward(s.localPosition(), telescopingOut ? out[i] : in[i], step));
    }
}

void CraneController::extend(float seconds) {
    telescopeStep(seconds);
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.telescopeMarkerX -= p.telescopeMarkerSpeed * seconds;
    p.clampCounts();
    p.showTelescope();
    p.countTelescope(-1, seconds);
    telescopingOut = true;
}

void CraneController::retract(float seconds) {
    telescopeStep(seconds);
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.telescopeMarkerX += p.telescopeMarkerSpeed * seconds;
    p.clampCounts();
    p.showTelescope();
    p.countTelescope(+1, seconds);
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

void CraneController::moveCorner(const Corner& c, float speed, float seconds) {
    Node& n = need(c.node, "outrigger part (rack or support)");
    n.setLocalPosition(moveToward(n.localPosition(), *c.flag ? c.whenSet : c.whenClear, speed * seconds));
}

void CraneController::moveRacks(bool up, float seconds) {
    for (int i = 0; i < 4; ++i) {
        Corner r = rack(i);
        *r.flag = up;
        moveCorner(r, rackSpeed, seconds);
        raiseEnginePitch();
    }
}

void CraneController::racksUp(float seconds) { moveRacks(true, seconds); }
void CraneController::racksDown(float seconds) { moveRacks(false, seconds); }

// The buttons drive the supports straight to their goals and leave the key
// path's direction flags alone.
void CraneController::moveSupports(bool out, float seconds) {
    for (int i = 0; i < 4; ++i) {
        Corner s = support(i);
        Node& n = need(s.node, "support");
        Vec3 goal = out ? s.whenSet : s.whenClear;
        n.setLocalPosition(moveToward(n.localPosition(), goal, supportSpeed * seconds));
    }
}

void CraneController::supportsOut(float seconds) { moveSupports(true, seconds); }
void CraneController::supportsIn(float seconds) { moveSupports(false, seconds); }

// ---- slewing, rope and hook --------------------------------------------------------------

void CraneController::slew(float sign, float seconds) {
    NEED(upperCarriage).rotateWorld(Vec3::up(), sign * slewSpeed * seconds);
    raiseEnginePitch();
    CraneInfoPanel& p = NEED(panel);
    p.dialAngle -= sign * p.dialSpeed * seconds;
    p.showSlew();
}

void CraneController::slewRight(float seconds) { slew(+1, seconds); }
void CraneController::slewLeft(float seconds) { slew(-1, seconds); }

void CraneController::ropeStep(float sign, float seconds) {
    ropeLength += sign * ropeSpeed * seconds;
    NEED(hookRope).applyRopeLength();
    raiseEnginePitch();
}

void CraneController::ropeOut(float seconds) { ropeStep(+1, seconds); }
void CraneController::ropeIn(float seconds) { ropeStep(-1, seconds); }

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
