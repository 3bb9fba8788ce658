/*
 * Moves the jointed parts of a backhoe loader from held buttons and from key pairs of a modifier
 * and a direction. The joints take start angles from the scene in start(), add steps to stored
 * angles in update() and write them to the nodes; lateUpdate() then turns the cylinders, once both
 * their ends have moved. The loader arm refuses a step past its limits and checks its plate
 * against static ground, while the other rotary joints clamp. The bucket, thumb and front legs use
 * the sound emitter of the pump they refer to.
 */
#include "vehicles/backhoe.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/physics/physics.h"

namespace cy {

using hydraulics::kIdlePitch;
using hydraulics::kWorkingPitch;
using hydraulics::setPitch;

namespace {
// Both ends count as inside. With lo above hi nothing is inside, so reversed limits refuse every
// step until they are swapped.
bool within(float v, float lo, float hi) { return v >= lo && v <= hi; }
}  // namespace

// ---- FrontLoaderArm ------------------------------------------------------------

void FrontLoaderArm::start() {
    // Just the linkage takes its angles from the scene here; the arm and plate go by what
    // armAngles and plateAngles hold.
    if (linkage) linkageAngles = linkage->localEulerAngles();
    pumpSound = getComponent<SoundEmitter>();
    // Cleared first so that running start() again does not double the corners. Without a plate the
    // list stays empty, which turns the ground check off.
    plateCorners_.clear();
    if (!plate) return;
    for (BoxCollider* box : plate->object().getComponents<BoxCollider>())
        for (int i = 0; i < 8; ++i) {
            // The three bits of i choose the side on x, y and z: i = 5 gives +x, -y, +z. The
            // corners are kept in the plate's own space and are worked out once, so a box resized
            // later is not followed.
            Vec3 half = box->size * 0.5f;
            plateCorners_.push_back(box->center + Vec3{i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                                       i & 4 ? half.z : -half.z});
        }
}

// Static ground only: dirt and machines under the plate are pushed aside, not stood on.
float FrontLoaderArm::depthBelowGround() const {
    auto* world = engine().system<PhysicsWorld>();
    // The result is in metres, positive when the lowest corner is under the ground. The huge
    // negative value means no ground was found and passes any comparison with an allowed depth.
    if (!world || !plate || plateCorners_.empty()) return -1e9f;
    Vec3 lowest = plate->transformPoint(plateCorners_[0]);
    for (Vec3 c : plateCorners_) {
        Vec3 p = plate->transformPoint(c);
        if (p.y < lowest.y) lowest = p;
    }
    // The ray starts above the corner so that it can find a surface the corner has already sunk
    // below, by up to 0.5 m.
    constexpr float kAbove = 0.5f, kBelow = 1.0f;  // m searched around the corner
    const auto* own = plate->object().getComponent<PhysicsBody>();
    Vec3 from = lowest + Vec3{0, kAbove, 0};
    float reach = kAbove + kBelow;
    RaycastHit hit;
    // A hit that has a body is loose or a machine, so the ray goes on from 1 mm below it with what
    // is left of its reach. With the corner at 0.4 over a lump 0.3 high, the ray starts at 0.9,
    // meets the lump, restarts at 0.299 and finds ground at 0: the result is -0.4. After four such
    // hits it counts as no ground.
    for (int tries = 0; tries < 4 && world->raycast(from, {0, -1, 0}, reach, hit, kAllLayers, own); ++tries) {
        if (!hit.body) return hit.point.y - lowest.y;
        reach -= hit.distance + 0.001f;
        from = hit.point - Vec3{0, 0.001f, 0};
    }
    return -1e9f;
}

// applied_ holds the angles last written to each part. keepAboveGround() takes them as the pose a
// move started from.
void FrontLoaderArm::applyTurns() {
    hydraulics::applyTurn(arm, armAngles, applied_[0]);
    hydraulics::applyTurn(plate, plateAngles, applied_[1]);
    hydraulics::applyTurn(linkage, linkageAngles, applied_[2]);
}

// A tilt that would dig the plate in lifts the arm by as little as keeps it out, as the
// machine's nose would rise; lowering the arm stops part way, at the ground. Neither goes
// deeper than the plate was (or than a touch of the ground).
void FrontLoaderArm::keepAboveGround() {
    constexpr float kTouch = 0.01f;  // m the plate may sink, as a tyre does
    // Until all three parts have been written once there is no earlier pose to return to, so the
    // check waits.
    if (!applied_[0].applied || !applied_[1].applied || !applied_[2].applied) return;
    const Vec3 from[3] = {applied_[0].angles, applied_[1].angles, applied_[2].angles};
    const Vec3 to[3] = {armAngles, plateAngles, linkageAngles};
    // Nothing has turned, so the ray casts are saved and a machine at rest is not shifted.
    if (from[0] == to[0] && from[1] == to[1] && from[2] == to[2]) return;
    // This has to be measured before applyTurns(), while the nodes still stand in the old pose. A
    // plate 0.3 m deep may stay at 0.3; one hanging 0.4 m clear may sink by the touch alone.
    const float allowed = std::max(kTouch, depthBelowGround());
    applyTurns();
    if (depthBelowGround() <= allowed) return;
    // Bisects t in [0, 1] for the furthest (lowering) or least (lifting) move that stays out.
    auto search = [&](auto&& set, bool furthest) {
        // For the furthest move lo is the end that stays out and hi the one that does not; for the
        // least move it is the other way round. The callers make sure of this beforehand. The
        // closing call sets the good end again, because the last middle tried may have been a bad
        // one.
        float lo = 0, hi = 1;
        // Twelve halvings narrow t to 1/4096, so a step of 0.2 degrees is settled to about
        // 0.00005.
        for (int i = 0; i < 12; ++i) {
            const float mid = (lo + hi) * 0.5f;
            set(mid);
            ((depthBelowGround() <= allowed) == furthest ? lo : hi) = mid;
        }
        set(furthest ? lo : hi);
    };
    // An arm step of -0.2 turns the plate by +0.2, so the sum is 0 and the move counts as pure
    // lowering. A tilt of 0.4 leaves 0.4.
    const float tilt = (to[1].x - from[1].x) + (to[0].x - from[0].x);  // the arm's share is compensated
    const float room = maxArmAngle - to[0].x;
    auto lift = [&](float t) {
        // With t at most 1 the arm does not pass its maximum. The plate and linkage give back the
        // same angle, so the bucket keeps the tilt that was asked for.
        const float up = room * t;
        armAngles = to[0] + Vec3{up, 0, 0};
        plateAngles = to[1] - Vec3{up, 0, 0};
        linkageAngles = to[2] - Vec3{up, 0, 0};
        applyTurns();
    };
    // The small threshold keeps rounding in the compensation from being taken for a tilt.
    if (std::abs(tilt) > 1e-4f && room > 0) {
        // The full lift is tried first. If even that leaves the plate too deep, the search would
        // have no good end, and the move is cut short instead.
        lift(1);
        if (depthBelowGround() <= allowed) return search(lift, false);
    }
    // Goes part of the way from the old pose to the new one. At t = 0 the depth is the one
    // measured at the start, so there is a pose that fits. The stored angles change too, and the
    // next frame carries on from them.
    search([&](float t) {
        armAngles = lerp(from[0], to[0], t);
        plateAngles = lerp(from[1], to[1], t);
        linkageAngles = lerp(from[2], to[2], t);
        applyTurns();
    }, true);
}

bool FrontLoaderArm::tiltStep(float delta) {
    // The whole step is refused, not shortened: at 29.8 with a limit of 30, a step of 0.4 leaves
    // the plate at 29.8 and the pitch untouched.
    float next = plateAngles.x + delta;
    if (!within(next, minPlateAngle, maxPlateAngle)) return false;
    plateAngles.x = next;
    setPitch(pumpSound, kWorkingPitch);
    return true;
}

// The tilted part and the linkage turn back by what the arm turns, so the
// bucket keeps its attitude; their own limits do not stop this.
bool FrontLoaderArm::armStep(float delta) {
    float next = armAngles.x + delta;
    if (!within(next, minArmAngle, maxArmAngle)) return false;
    armAngles.x = next;
    // For a step of +0.2 the plate and the linkage each turn by -0.2. Both must change together
    // with the arm, after its limit check, or the bucket would tilt as the arm moves.
    plateAngles.x -= delta;
    linkageAngles.x -= delta;
    setPitch(pumpSound, kWorkingPitch);
    return true;
}

void FrontLoaderArm::tiltForward(float seconds) { tiltStep(plateSpeed * seconds); }
void FrontLoaderArm::tiltBack(float seconds) { tiltStep(-plateSpeed * seconds); }
void FrontLoaderArm::armUp(float seconds) { armStep(armSpeed * seconds); }
void FrontLoaderArm::armDown(float seconds) { armStep(-armSpeed * seconds); }
// The value acts as degrees a second and a positive one tilts back: 100 in a frame of 0.02 s turns
// the plate by -2.
void FrontLoaderArm::tiltBySlider(float value) { tiltStep(-clock().deltaTime * value); }

void FrontLoaderArm::update() {
    const InputState& in = input();
    const HeldSeconds held(in, clock().deltaTime);
    // The buttons run before the keys and do not shut them out, so a button and a key pair for the
    // same move make two steps in one frame.
    held.run(holdTiltForward, this, &FrontLoaderArm::tiltForward);
    held.run(holdTiltBack, this, &FrontLoaderArm::tiltBack);
    held.run(holdArmUp, this, &FrontLoaderArm::armUp);
    held.run(holdArmDown, this, &FrontLoaderArm::armDown);

    // This comes before the key checks, which rely on ordered limits. Button steps above have
    // already been refused in a frame that began with reversed ones.
    if (maxArmAngle < minArmAngle) std::swap(minArmAngle, maxArmAngle);
    if (maxPlateAngle < minPlateAngle) std::swap(minPlateAngle, maxPlateAngle);

    // A key pair moves for the seconds both its keys were down, when that step stays in limits.
    const float raise = held.seconds(armRaiseKey, armModifierKey);
    const float lower = held.seconds(armLowerKey, armModifierKey);
    const float forward = held.seconds(tiltForwardKey, tiltModifierKey);
    const float back = held.seconds(tiltBackKey, tiltModifierKey);
    // Raising comes first when both directions are held. Because the limit is part of the
    // condition, lowering gets its turn once the raising step would be refused.
    if (held.down(armRaiseKey, armModifierKey) && within(armAngles.x + armSpeed * raise, minArmAngle, maxArmAngle))
        armUp(raise);
    else if (held.down(armLowerKey, armModifierKey) && within(armAngles.x - armSpeed * lower, minArmAngle, maxArmAngle))
        armDown(lower);
    if (held.down(tiltForwardKey, tiltModifierKey) &&
        within(plateAngles.x + plateSpeed * forward, minPlateAngle, maxPlateAngle))
        tiltForward(forward);
    else if (held.down(tiltBackKey, tiltModifierKey) &&
             within(plateAngles.x - plateSpeed * back, minPlateAngle, maxPlateAngle))
        tiltBack(back);
    // Comes after the steps, so a release brings the idle pitch even if another key pair moved
    // something this frame; that pair's next accepted step raises it again. The modifiers do not
    // matter here.
    if (in.released(armRaiseKey) || in.released(armLowerKey) || in.released(tiltForwardKey) || in.released(tiltBackKey))
        setPitch(pumpSound, kIdlePitch);

    // Has to follow every change to the angles, since it compares them with those last written.
    // applyTurns() then covers the cases in which the check returned early, such as the first
    // frame.
    keepAboveGround();
    applyTurns();
}

void FrontLoaderArm::lateUpdate() {
    // Each pair needs an entry of aims_ to itself, as that is what the aiming keeps for it between
    // frames.
    hydraulics::aimCylinder(pistonT1, pistonT2, aims_[0]);
    hydraulics::aimCylinder(pistonJ1, pistonJ2, aims_[1]);
    hydraulics::aimCylinder(pistonH1, pistonH2, aims_[2]);
    hydraulics::aimCylinder(pistonK1, pistonK2, aims_[3]);
    hydraulics::aimCylinder(pistonC1, pistonC2, aims_[4]);
}

// ---- FrontBucket / StickThumb -------------------------------------------------

void RotaryJoint::start() {
    // Starting from the pose in the scene keeps the part from jumping at its first step.
    if (target) angles = target->localEulerAngles();
}

void RotaryJoint::stepForward(float seconds) {
    // Unlike the loader arm's steps, this one ends on the limit: the sum is clamped and not
    // refused.
    hydraulics::rotaryStep(target, angles, axis, speed * seconds, minAngle, maxAngle);
}

void RotaryJoint::stepBack(float seconds) {
    hydraulics::rotaryStep(target, angles, axis, -speed * seconds, minAngle, maxAngle);
}

void RotaryJoint::update() {
    // Without a pump the joint does not move at all. The emitter is looked up through the pump
    // each frame, so it does not matter which of the two started first.
    if (!pump || !target) return;
    hydraulics::keyPair(input(), clock().deltaTime, pump->pumpSound, modifierKey, forwardKey, backKey,
                        [this](float s) { stepForward(s); }, [this](float s) { stepBack(s); });
}

void RotaryJoint::lateUpdate() { hydraulics::aimCylinder(piston1, piston2, aim_); }

// ---- FrontLegs --------------------------------------------------------------------

namespace {

// The step is a distance, so callers multiply speed by seconds first. The node heads for one of
// the two stored end positions.
void slideStep(const SlideJoint& j, bool out, float step) { hydraulics::slideStep(j.node, out ? j.out : j.in, step); }

}  // namespace

void FrontLegs::update() {
    // The legs depend on the pump in the same way as the rotary joints: with none set, their keys
    // do nothing.
    if (!pump) return;
    SoundEmitter* audio = pump->pumpSound;
    const InputState& in = input();
    for (const SlideJoint* leg : {&leftLeg, &rightLeg})
        hydraulics::keyPair(in, clock().deltaTime, audio, leg->modifierKey, leg->outKey, leg->inKey,
                            [&](float s) { slideStep(*leg, true, speed * s); },
                            [&](float s) { slideStep(*leg, false, speed * s); });
}

// ---- LegFoot ----------------------------------------------------------------------

namespace {
constexpr float kLetDown = 0.01f;  // local units from the stowed position
}  // namespace

void LegFoot::start() {
    foot_ = getComponent<Collider>();
    // The leg's position at start is taken as the stowed one, so the leg has to be up when the
    // scene begins.
    if (const Node* leg = node().parent()) stowed_ = leg->localPosition();
    // Sets the collider at once: the leg is at its stowed position, so the foot begins switched
    // off.
    lateUpdate();
}

void LegFoot::lateUpdate() {
    const Node* leg = node().parent();
    if (!foot_ || !leg) return;
    // The foot collides just while its leg is more than 0.01 units from stowed. Checking in
    // lateUpdate() sees the leg where this frame's update() left it.
    bool down = distance(leg->localPosition(), stowed_) > kLetDown;
    if (foot_->enabled() != down) foot_->setEnabled(down);
}

// ---- RearArm ----------------------------------------------------------------------

namespace {

// The stored names of one joint's fields, in the order they are registered.
struct SlideNames {
    // The names are filled in by position and are all plain strings, so two of them swapped would
    // still compile but tie scene data to the wrong field. The order here and in the lists below
    // has to match.
    const char *node, *outKey, *modifierKey, *inKey, *out, *in, *speed;
};
struct ArmJointNames {
    const char *node, *upKey, *modifierKey, *downKey, *speed, *min, *max, *axis;
};

template <class B>
void describeSlide(B& t, SlideJoint RearArm::*j, float RearArm::*speed, const SlideNames& n) {
    // The speed comes as a separate member because SlideJoint has none of its own; that lets both
    // legs share legSpeed.
    t.field(n.node, j, &SlideJoint::node)
        .field(n.outKey, j, &SlideJoint::outKey).field(n.modifierKey, j, &SlideJoint::modifierKey)
        .field(n.inKey, j, &SlideJoint::inKey)
        .field(n.out, j, &SlideJoint::out).field(n.in, j, &SlideJoint::in)
        .field(n.speed, speed, {.unit = "units/s"});
}

template <class B> void describeJoint(B& t, ArmJoint RearArm::*j, const ArmJointNames& n) {
    // The pointer to member lets one function register all four joints, each under its own set of
    // names.
    t.field(n.node, j, &ArmJoint::node)
        .field(n.upKey, j, &ArmJoint::upKey)
        .field(n.modifierKey, j, &ArmJoint::modifierKey)
        .field(n.downKey, j, &ArmJoint::downKey)
        .field(n.speed, j, &ArmJoint::speed, {.unit = "deg/s"})
        .field(n.min, j, &ArmJoint::min, {.unit = "deg"})
        .field(n.max, j, &ArmJoint::max, {.unit = "deg"})
        .field(n.axis, j, &ArmJoint::axis);
}

}  // namespace

template <class B> void RearArm::describe(B& t) {
    describeLegs(t, &RearArm::legSpeed);
    // These strings are the keys that scene data uses, uneven spelling included: "arrow0" beside
    // "Arrow1", "speedRear_Arron" beside "speedRear_Arrow1". Changing one cuts off the data stored
    // under it.
    describeSlide(t, &RearArm::slider0, &RearArm::slider0Speed, {"arrow0", "KeyFOR_Arrow", "KeyAB_Arrow", "KeyBAK_Arrow", "forwardPos_Arrow",
                                         "rearPos_Arrow", "speedRear_Arron"});
    describeJoint(t, &RearArm::joint1, {"Arrow1", "KeyFOR_Arrow1", "KeyAB_Arrow1", "KeyBAK_Arrow1", "speedRear_Arrow1",
                                        "minValue_Arrow1", "maxValue_Arrow1", "myRotAxis_Arrow1"});
    describeJoint(t, &RearArm::joint2, {"Arrow2", "KeyFOR_Arrow2", "KeyAB_Arrow2", "KeyBAK_Arrow2", "speedRear_Arrow2",
                                        "minValue_Arrow2", "maxValue_Arrow2", "myRotAxis_Arrow2"});
    describeJoint(t, &RearArm::joint3, {"Arrow3", "KeyFOR_Arrow3", "KeyAB_Arrow3", "KeyBAK_Arrow3", "speedRear_Arrow3",
                                        "minValue_Arrow3", "maxValue_Arrow3", "myRotAxis_Arrow3"});
    describeJoint(t, &RearArm::joint4, {"Arrow4", "KeyFOR_Arrow4", "KeyAB_Arrow4", "KeyBAK_Arrow4", "speedRear_Arrow4",
                                        "minValue_Arrow4", "maxValue_Arrow4", "myRotAxis_Arrow4"});
    describeSlide(t, &RearArm::slider5, &RearArm::slider5Speed, {"arrow5", "KeyFOR_Arrow5", "KeyAB_Arrow5", "KeyBAK_Arrow5", "forwardPos_Arrow5",
                                         "rearPos_Arrow5", "speedRear_Arron5"});
    t.field("Piston1F", &RearArm::pistonF1).field("Piston2F", &RearArm::pistonF2)
        .field("Piston1G", &RearArm::pistonG1).field("Piston2G", &RearArm::pistonG2)
        .field("Piston1B", &RearArm::pistonB1).field("Piston2B", &RearArm::pistonB2)
        .field("Piston1D", &RearArm::pistonD1).field("Piston2D", &RearArm::pistonD2)
        .field("Piston1C", &RearArm::pistonC1).field("Piston2C", &RearArm::pistonC2)
        .field("Det1D", &RearArm::linkD1).field("Det2D", &RearArm::linkD2)
        .field("Det1C", &RearArm::linkC1).field("Det2C", &RearArm::linkC2);
    // Each button has a press and a release entry, as update() moves a joint for as long as its
    // flag is held. The scene's events call them by these names.
    t.op("arkakaldirbuton", &RearArm::legsUpPressed)
        .op("arkakaldirbutondur", &RearArm::legsUpReleased)
        .op("arkaindirbuton", &RearArm::legsDownPressed)
        .op("arkaindirdurbuton", &RearArm::legsDownReleased)
        .op("kepcebirac", &RearArm::joint1UpPressed)
        .op("kepcebiracdur", &RearArm::joint1UpReleased)
        .op("kepcekapats", &RearArm::joint1DownPressed)
        .op("kepcekapatdur", &RearArm::joint1DownReleased)
        .op("arkakepcesabirsol", &RearArm::slider0OutPressed)
        .op("arkakepcesabirsoldur", &RearArm::slider0OutReleased)
        .op("arkakepcesabitsag", &RearArm::slider0InPressed)
        .op("arkakepcesabitsagdur", &RearArm::slider0InReleased)
        .op("bombirileriac", &RearArm::joint2UpPressed)
        .op("bombirileriacdur", &RearArm::joint2UpReleased)
        .op("bombirgeriac", &RearArm::joint2DownPressed)
        .op("bombirgeriacdur", &RearArm::joint2DownReleased)
        .op("bomikiileriac", &RearArm::joint3UpPressed)
        .op("bomikiileriacdur", &RearArm::joint3UpReleased)
        .op("bomikigeriac", &RearArm::joint3DownPressed)
        .op("bomikigeriacdur", &RearArm::joint3DownReleased)
        .op("bomkokac", &RearArm::boomUpPressed)
        .op("bombacdur", &RearArm::boomUpReleased)
        .op("bomkokkapat", &RearArm::boomDownPressed)
        .op("bombkokkapatdur", &RearArm::boomDownReleased)
        .op("arkabomacs", &RearArm::joint4UpPressed)
        .op("arkabomacdur", &RearArm::joint4UpReleased)
        .op("arkabomkapat", &RearArm::joint4DownPressed)
        .op("arkabomkapatdur", &RearArm::joint4DownReleased);
}

void RearArm::start() {
    pumpSound = getComponent<SoundEmitter>();
    // Angles are read from the nodes that are set, so that the first step goes on from the scene's
    // pose; a joint without a node keeps its stored angles.
    for (ArmJoint* j : {&joint1, &joint2, &joint3, &joint4})
        if (j->node) j->angles = j->node->localEulerAngles();
}

void RearArm::slide(SlideJoint& j, bool out, float speed, float seconds) { slideStep(j, out, speed * seconds); }

// +1 up, -1 down.
void RearArm::turn(ArmJoint& j, float sign, float seconds) {
    // The sign chooses the direction and the limits clamp the result: at 10 degrees a second, 0.02
    // s down gives a step of -0.2.
    hydraulics::rotaryStep(j.node, j.angles, j.axis, sign * j.speed * seconds, j.min, j.max);
}

void RearArm::update() {
    const InputState& in = input();
    const float dt = clock().deltaTime;
    const HeldSeconds held(in, dt);
    auto slideHeld = [&](const HeldFlag& flag, SlideJoint& j, bool out, float speed) {
        held.run(flag, [&](float seconds) { slide(j, out, speed, seconds); });
    };
    auto turnHeld = [&](const HeldFlag& flag, ArmJoint& j, float sign) {
        held.run(flag, [&](float seconds) { turn(j, sign, seconds); });
    };
    // All the buttons are handled before the keys. Opposite flags both run, so away from the ends
    // their steps cancel.
    slideHeld(holdLeftDown, leftLeg, false, legSpeed);
    slideHeld(holdLeftUp, leftLeg, true, legSpeed);
    slideHeld(holdRightDown, rightLeg, false, legSpeed);
    slideHeld(holdRightUp, rightLeg, true, legSpeed);
    turnHeld(holdJoint1Up, joint1, +1);
    turnHeld(holdJoint1Down, joint1, -1);
    slideHeld(holdSlider0Out, slider0, true, slider0Speed);
    slideHeld(holdSlider0In, slider0, false, slider0Speed);
    turnHeld(holdJoint2Up, joint2, +1);
    turnHeld(holdJoint2Down, joint2, -1);
    turnHeld(holdJoint3Up, joint3, +1);
    turnHeld(holdJoint3Down, joint3, -1);
    // The boom buttons turn joint2 as its own buttons do. Holding one of each gives two steps a
    // frame, 0.4 degrees instead of 0.2 at 10 degrees a second.
    turnHeld(holdBoomUp, joint2, +1);
    turnHeld(holdBoomDown, joint2, -1);
    turnHeld(holdJoint4Up, joint4, +1);
    turnHeld(holdJoint4Down, joint4, -1);

    auto slideKeys = [&](SlideJoint& j, float speed) {
        hydraulics::keyPair(in, dt, pumpSound, j.modifierKey, j.outKey, j.inKey,
                            [&](float s) { slide(j, true, speed, s); }, [&](float s) { slide(j, false, speed, s); });
    };
    // The left leg's raise restarts the pump sound while it runs.
    hydraulics::keyPair(
        in, dt, pumpSound, leftLeg.modifierKey, leftLeg.outKey, leftLeg.inKey,
        [&](float s) { slide(leftLeg, true, legSpeed, s); if (pumpSound) pumpSound->play(); },
        [&](float s) { slide(leftLeg, false, legSpeed, s); });
    slideKeys(rightLeg, legSpeed);
    slideKeys(slider0, slider0Speed);
    // These come on top of the button steps above, so a key pair and a button for one joint add
    // up.
    for (ArmJoint* j : {&joint1, &joint2, &joint3, &joint4})
        hydraulics::keyPair(in, dt, pumpSound, j->modifierKey, j->upKey, j->downKey,
                            [&](float s) { turn(*j, +1, s); }, [&](float s) { turn(*j, -1, s); });
    // This slider is moved by its keys alone; no held flag above drives it.
    slideKeys(slider5, slider5Speed);
}

void RearArm::lateUpdate() {
    // Runs after update(), so both ends of each pair stand where this frame's steps put them. The
    // two link pairs are aimed in the same way as the cylinders.
    hydraulics::aimCylinder(pistonF1, pistonF2, aims_[0]);
    hydraulics::aimCylinder(pistonG1, pistonG2, aims_[1]);
    hydraulics::aimCylinder(pistonB1, pistonB2, aims_[2]);
    hydraulics::aimCylinder(pistonC1, pistonC2, aims_[3]);
    hydraulics::aimCylinder(pistonD1, pistonD2, aims_[4]);
    hydraulics::aimCylinder(linkD1, linkD2, aims_[5]);
    hydraulics::aimCylinder(linkC1, linkC2, aims_[6]);
}

// ---- Cabin --------------------------------------------------------------------------

void Cabin::start() {
    // The goal starts as the rotation the part already has, so the easing holds it still until the
    // first press.
    for (CabinPart* p : {&leftDoor, &rightDoor, &leftWindow, &rightWindow})
        if (p->node) p->goal = p->node->localRotation();
    doorSound = getComponent<SoundEmitter>();
}

// Turning about the part's own up axis, so a second press exactly undoes the first.
void Cabin::toggle(CabinPart& p) {
    // Reacts to the press and not to the key being held, otherwise the part would change direction
    // every frame.
    if (!input().pressed(p.key)) return;
    // The turn is added to the goal and not to the rotation reached so far, so a press in
    // mid-swing leaves no error behind. With an angle of 80 the goal goes to 80, then back to 0.
    p.goal = p.goal * Quat::angleAxis(p.shut ? p.angle : -p.angle, Vec3::up());
    p.shut = !p.shut;
    if (doorSound) doorSound->playOneShot(doorClip, 0.7f);
}

// Every press first, then every part eases towards its goal.
void Cabin::update() {
    CabinPart* parts[] = {&leftDoor, &rightDoor, &leftWindow, &rightWindow};
    for (CabinPart* p : parts) toggle(*p);
    // The share of the remaining turn covered this frame: a smooth of 0.5 and a frame of 0.02 s
    // give 0.1. The clamp keeps a long frame from swinging the part past its goal.
    float t = clamp01(smooth * 10 * clock().deltaTime);
    for (CabinPart* p : parts)
        if (p->node) p->node->setLocalRotation(lerp(p->node->localRotation(), p->goal, t));
}

void registerBackhoeTypes() {
    // Scene data finds the types by these names, which often differ from the class names, so they
    // have to stay as they are for stored scenes to load.
    auto& r = TypeRegistry::global();
    r.add<FrontLoaderArm>("FrontArrow");
    r.add<FrontBucket>("FrontBucket");
    r.add<StickThumb>("Ticks");
    r.add<FrontLegs>("FrontLift");
    r.add<RearArm>("RearArron");
    r.add<LegFoot>("LegFoot");
    r.add<Cabin>("Cabin");
}

}  // namespace cy
