/*
 * Steps the crane frame by frame and compares its nodes, joint, panel and engine sound with values
 * worked out from speed and frame time. Motion is started in two ways: by holding keys, which
 * needs crane mode, or by calling the Pressed and Released methods, which works without it. Boom,
 * slew, telescope and rope keys also need keyMovesAllowed, which releasing the hook by key turns
 * on and some tests set directly. Most effects appear only after a frame has run, so the order of
 * input, frame and check matters. The suite names are aliases of one fixture and differ only in
 * the test report.
 */
#include <functional>

#include "tests/crane/crane_rig.h"

namespace cy::test {
namespace {

float yawOf(Node& n) { return n.eulerAngles().y; }

using CraneKeys = CraneRig;

// ---- gating -------------------------------------------------------------------------

TEST_F(CraneKeys, NoKeyActsOutsideCraneModeButAHeldButtonStillMoves) {
    crane->keyMovesAllowed = true;  // even with the hook out
    // These keys stay down to the end of the test, so the boom-up key is still held while
    // luffUpPressed() moves the boom below.
    for (int k : {int(keys->boomUp), int(keys->slewPositive), int(keys->rackModifierFL), int(keys->rackUpFL)})
        down(k);
    frames(5);
    EXPECT_FLOAT_EQ(crane->boomAngles.x, 0);
    EXPECT_NEAR(yawOf(*crane->upperCarriage), 0, 1e-3f);
    EXPECT_TRUE(near(crane->rackFrontLeft->localPosition(), Vec3::zero()));

    crane->luffUpPressed();
    frames(5);
    // Five frames of 0.2 degrees make 1 degree, with crane mode still off.
    EXPECT_NEAR(crane->boomAngles.x, 5 * 10 * kDt, 1e-4f);
}

// After set-up keyMovesAllowed is false because the hook is stowed. The modifiers are held too, so
// a missing modifier cannot be what blocks the telescope and rope.
TEST_F(CraneKeys, StowedHookBlocksBoomSlewAndRopeKeysButNotTheOutriggers) {
    craneMode();
    for (int k : {int(keys->boomUp), int(keys->slewPositive), int(keys->telescopeOut), int(keys->telescopeModifier),
                  int(keys->ropeOut), int(keys->ropeModifier), int(keys->rackModifierFL), int(keys->rackDownFL)})
        down(k);
    float limit = crane->ropeLength;
    frames(3);
    EXPECT_FLOAT_EQ(crane->boomAngles.x, 0);
    EXPECT_NEAR(yawOf(*crane->upperCarriage), 0, 1e-3f);
    EXPECT_TRUE(near(crane->boomSections[0]->localPosition(), Vec3::zero()));
    EXPECT_FLOAT_EQ(crane->ropeLength, limit);
    // The rack ignores that flag and goes down three steps of 0.02, to -0.06.
    EXPECT_TRUE(near(crane->rackFrontLeft->localPosition(), {0, -3 * kDt, 0}));
}

TEST_F(CraneKeys, ModifierKeysAreNeeded) {
    craneMode();
    // Opens the other gate, so the absent modifiers are the one thing left that can hold these
    // keys back.
    crane->keyMovesAllowed = true;
    down(keys->telescopeOut);
    down(keys->ropeOut);
    down(keys->rackUpFL);
    float limit = crane->ropeLength;
    frames(3);
    EXPECT_TRUE(near(crane->boomSections[3]->localPosition(), Vec3::zero()));
    EXPECT_FLOAT_EQ(crane->ropeLength, limit);
    EXPECT_TRUE(near(crane->rackFrontLeft->localPosition(), Vec3::zero()));
}

// Holding both keys of a pair does what the first key alone does.
TEST_F(CraneKeys, TheFirstKeyOfEveryPairWins) {
    // One pair of opposing keys. The callables take the controller as an argument, so the bindings
    // are read when the case runs. Where a motion needs a modifier, it is in both lists; without
    // it neither pass would move. The read function returns the one value that the pair changes.
    struct Case {
        const char* name;
        std::function<std::vector<int>(KeyController&)> both, first;
        std::function<float(CraneController&)> read;
    };
    const std::vector<Case> cases = {
        {"slew", [](KeyController& k) { return std::vector<int>{k.slewPositive, k.slewNegative}; },
         [](KeyController& k) { return std::vector<int>{k.slewPositive}; },
         [](CraneController& c) { return c.upperCarriage->rotation().y; }},
        {"luff", [](KeyController& k) { return std::vector<int>{k.boomUp, k.boomDown}; },
         [](KeyController& k) { return std::vector<int>{k.boomUp}; },
         [](CraneController& c) { return c.boomAngles.x; }},
        {"telescope",
         [](KeyController& k) { return std::vector<int>{k.telescopeOut, k.telescopeIn, k.telescopeModifier}; },
         [](KeyController& k) { return std::vector<int>{k.telescopeOut, k.telescopeModifier}; },
         [](CraneController& c) { return c.boomSections[3]->localPosition().z; }},
        {"rope", [](KeyController& k) { return std::vector<int>{k.ropeOut, k.ropeIn, k.ropeModifier}; },
         [](KeyController& k) { return std::vector<int>{k.ropeOut, k.ropeModifier}; },
         [](CraneController& c) { return c.ropeLength; }},
        {"rack", [](KeyController& k) { return std::vector<int>{k.rackUpFL, k.rackDownFL, k.rackModifierFL}; },
         [](KeyController& k) { return std::vector<int>{k.rackUpFL, k.rackModifierFL}; },
         [](CraneController& c) { return c.rackFrontLeft->localPosition().y; }},
        {"support",
         [](KeyController& k) { return std::vector<int>{k.supportOutFL, k.supportInFL, k.supportModifierFL}; },
         [](KeyController& k) { return std::vector<int>{k.supportOutFL, k.supportModifierFL}; },
         [](CraneController& c) { return c.supportFrontLeft->localPosition().x; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Index 0 holds the result with both keys down, index 1 the result with the first key
        // alone.
        float results[2];
        for (int pass = 0; pass < 2; ++pass) {
            // A fresh crane each pass: undo what the previous pass did.
            crane->upperCarriage->setLocalRotation(Quat::identity());
            crane->boomAngles = Vec3::zero();
            for (Node* s : crane->boomSections) s->setLocalPosition(Vec3::zero());
            // Back to the rig's starting length, which is 0.1 and not zero like the other values.
            crane->ropeLength = 0.1f;
            crane->rackFrontLeft->setLocalPosition(Vec3::zero());
            crane->supportFrontLeft->setLocalPosition(Vec3::zero());
            craneMode();
            // Set without releasing the hook, so the hook stays kinematic and no joint or swing
            // enters the comparison.
            crane->keyMovesAllowed = true;
            auto held = pass == 0 ? c.both(*keys) : c.first(*keys);
            for (int k : held) down(k);
            frames(4);
            for (int k : held) up(k);
            // Lets the crane see the keys released before the next pass resets its parts. Both
            // passes get this frame, so it does not upset the comparison.
            frame();
            results[pass] = c.read(*crane);
        }
        EXPECT_NEAR(results[0], results[1], 1e-5f);
        // Two passes that moved nothing would also be equal, so this demands real motion.
        EXPECT_GT(std::abs(results[1]), 1e-4f);
    }
}

// ---- hook ------------------------------------------------------------------------------

using Hook = CraneRig;

// Goes once round the key path: release, a refused stow, then an accepted one. The same key does
// both jobs, and the stowed state decides which.
TEST_F(Hook, OnOffHookReleasesAndStowsOnlyWhenTheReadoutsAreZero) {
    releaseByKey();
    EXPECT_FALSE(crane->stowed);
    EXPECT_TRUE(crane->keyMovesAllowed);
    EXPECT_FALSE(stowedCable->activeSelf());
    EXPECT_FALSE(hookBody->isKinematic);
    ASSERT_EQ(count(*hook, (PhysicsJoint*)nullptr), 1);  // the stow branch did not run in the same frame
    PhysicsJoint* j = hook->getComponent<PhysicsJoint>();
    EXPECT_EQ(j->xMotion, JointMotion::Locked);
    // Of the three linear axes only y can move, and linearLimit bounds it. That is how the rope
    // length takes effect.
    EXPECT_EQ(j->yMotion, JointMotion::Limited);
    EXPECT_EQ(j->zMotion, JointMotion::Locked);
    EXPECT_EQ(j->angularYMotion, JointMotion::Locked);
    EXPECT_EQ(j->connectedBody, headBody);
    EXPECT_TRUE(near(j->anchor, {0, 0.62f, 0}));
    EXPECT_FLOAT_EQ(hookBody->drag, 2);
    EXPECT_EQ(count(*hook, (PushForce*)nullptr), 1);
    // Gives the freed hook 0.4 s of physics before anyone tries to stow it.
    frames(20);

    panel->slewText->text = "1";
    tap(keys->hookToggle);
    EXPECT_FALSE(crane->stowed) << "stowing is refused while the dial reads 1";

    panel->slewText->text = "0";
    // One frame with the text back at 0 lets the panel bring allAtZero up to date before the key
    // goes down.
    frame();
    tap(keys->hookToggle);
    // The joint and the push force are expected to be gone after this further frame, not within
    // the tap.
    frame();
    EXPECT_TRUE(crane->stowed);
    EXPECT_FALSE(crane->keyMovesAllowed);
    EXPECT_TRUE(stowedCable->activeSelf());
    EXPECT_TRUE(hookBody->isKinematic);
    EXPECT_EQ(count(*hook, (PhysicsJoint*)nullptr), 0);
    EXPECT_EQ(count(*hook, (PushForce*)nullptr), 0);
    EXPECT_TRUE(near(hook->node().position(), crane->hookHome->position(), 1e-3f));
    EXPECT_TRUE(board->hookIsStowed);
}

// The repeated calls have no frame between them, so the second release must already see the joint
// that the first one added.
TEST_F(Hook, ReleaseTwiceAddsOneJointAndStowTwiceFindsNothingToRemove) {
    crane->releaseHookPressed();
    crane->releaseHookPressed();
    EXPECT_EQ(count(*hook, (PhysicsJoint*)nullptr), 1);
    EXPECT_EQ(count(*hook, (PushForce*)nullptr), 1);
    frames(10);
    EXPECT_FALSE(board->hookIsStowed);
    crane->stowHookPressed();
    crane->stowHookPressed();
    frame();
    EXPECT_EQ(count(*hook, (PhysicsJoint*)nullptr), 0);
    EXPECT_EQ(count(*hook, (PushForce*)nullptr), 0);
    EXPECT_TRUE(hookBody->isKinematic);
    EXPECT_TRUE(near(hook->node().position(), crane->hookHome->position(), 1e-3f));
    // The buttons leave the key path's flags alone.
    EXPECT_TRUE(crane->stowed);
    EXPECT_FALSE(crane->keyMovesAllowed);
    EXPECT_TRUE(board->hookIsStowed);
}

// Releasing the hook creates the joint and the force with neutral values; the rope step fills them
// in. Ten frames at speed 1 take the rope from 0.1 to 0.3, and the joint's limit must equal that
// length.
TEST_F(Hook, RopeStepAppliesTheLimitAndTheSmallPush) {
    crane->releaseHookPressed();
    PhysicsJoint* j = hook->getComponent<PhysicsJoint>();
    EXPECT_FLOAT_EQ(j->linearLimit, 0) << "no limit until the first rope step";
    EXPECT_TRUE(near(hook->getComponent<PushForce>()->force, Vec3::zero()));
    crane->ropeOutPressed();
    frames(10);
    crane->ropeOutReleased();
    EXPECT_NEAR(crane->ropeLength, 0.1f + 10 * kDt, 1e-4f);
    EXPECT_FLOAT_EQ(j->linearLimit, crane->ropeLength);
    EXPECT_TRUE(near(hook->getComponent<PushForce>()->force, {0, 0.01f, 0}));
}

// With the hook stowed there is no joint to receive the limit. The length still grows from 0.1 to
// 0.2, and the step must neither create a joint nor cut the frame short.
TEST_F(Hook, RopeStepWhileStowedKeepsTheNewLimit) {
    crane->ropeOutPressed();
    frames(5);
    crane->ropeOutReleased();
    EXPECT_NEAR(crane->ropeLength, 0.1f + 5 * kDt, 1e-4f);
    EXPECT_EQ(count(*hook, (PhysicsJoint*)nullptr), 0);
    // The rest of the frame still ran: the cables were drawn.
    EXPECT_EQ(crane->hookCable1->positionCount, 2);
}

// The key checks the length before it steps, so the last step can end below zero. The button has
// no such stop.
TEST_F(Hook, ShorteningKeyStopsOneFrameBelowZeroTheButtonGoesOn) {
    releaseByKey();
    crane->ropeLength = 0.05f;
    down(keys->ropeIn);
    down(keys->ropeModifier);
    frames(10);
    EXPECT_NEAR(crane->ropeLength, 0.05f - 3 * kDt, 1e-4f);  // 0.03, 0.01, -0.01, then stopped
    EXPECT_FLOAT_EQ(hook->getComponent<PhysicsJoint>()->linearLimit, 0) << "a negative rope holds at the head";
    // The shortening key goes up so that the five frames below are the button's work alone.
    up(keys->ropeIn);
    crane->ropeInPressed();
    frames(5);
    // Three key steps and five button steps of 0.02 take 0.16 off 0.05, which leaves -0.11.
    EXPECT_NEAR(crane->ropeLength, 0.05f - 8 * kDt, 1e-4f);
}

// Only the body's flag is changed here. The crane's own stowed flag is untouched, so the
// switchboard must be reading the body.
TEST_F(Hook, CheckIsKinFollowsTheBody) {
    EXPECT_TRUE(board->hookIsStowed);
    hookBody->isKinematic = false;
    frame();
    EXPECT_FALSE(board->hookIsStowed);
}

// ---- boom ---------------------------------------------------------------------------------

using Boom = CraneRig;

// The first step would reach 60.1 and is cut to 60. Five plain counts down from 3 would end at -2;
// the -1 shows that the count was clamped to 0 once on the way and then went on.
TEST_F(Boom, LuffingStopsAtItsLimitWhileTheCounterAndPitchGoOn) {
    crane->boomAngles.x = 59.9f;
    panel->luffCount = 3;
    crane->luffUpPressed();
    frames(5);
    EXPECT_FLOAT_EQ(crane->boomAngles.x, 60);
    EXPECT_NEAR(crane->boomPivot->localEulerAngles().x, 60, 1e-3f);
    EXPECT_EQ(panel->luffCount, -1) << "counts on at its limit; the next InMeter clamps";
    EXPECT_EQ(panel->luffText->text, "0");
    EXPECT_GT(engineSound->pitch, 1);
}

// The counters count 50 a second of motion (one a frame at 50 Hz), so the same
// hold reads the same at any frame rate.
TEST_F(Boom, CountersCountSecondsOfMotionAtAnyFrameRate) {
    // Roughly 30, 50, 60 and 145 frames a second.
    for (float dt : {0.0333f, 0.02f, 0.0166667f, 0.0069f}) {
        panel->luffCount = panel->telescopeCount = 0;
        // Down and retract are the directions that count upwards. The boom already rests on its
        // lower limit of 0, yet its counter must run all the same.
        crane->luffDownPressed();
        crane->retractPressed();
        // Stopping half a frame early keeps rounding in t from adding a frame. At 0.02 the bound
        // is 0.99 and the loop runs 50 times.
        for (float t = 0; t < 1.0f - dt / 2; t += dt) w.frames(1, dt);
        crane->luffDownReleased();
        crane->retractReleased();
        // Lets the releases take effect before the counters are read and the next rate starts.
        w.frames(1, dt);
        EXPECT_NEAR(panel->luffCount, 50, 1) << dt;
        EXPECT_NEAR(panel->telescopeCount, 50, 1) << dt;
    }
}

// The pivot reports -10 degrees as 350, and the controller keeps that number as it is. One step
// down gives 349.8, which lies above the maximum of 0, so the clamp sends the boom to 0 and not to
// -10.2.
TEST_F(Boom, AnAngleReadAs350WithLimitsMinus30To0GoesTo0) {
    crane->minBoomAngle = -30;
    crane->maxBoomAngle = 0;
    crane->boomPivot->setLocalEulerAngles({350, 0, 0});
    // Set-up has already run once, so it is called again by hand to read the new pivot angle.
    crane->start();
    EXPECT_NEAR(crane->boomAngles.x, 350, 1e-3f);
    crane->luffDownPressed();
    frame();
    crane->luffDownReleased();
    EXPECT_FLOAT_EQ(crane->boomAngles.x, 0);
}

// The direction flag turns only after the step has been made. The first retract frame therefore
// moves out by 0.02, and the first extend frame moves back in to 0.
TEST_F(Boom, FirstTelescopeInStepsOutOnceAndSectionsStopOnTheirGoals) {
    crane->retractPressed();
    frame();
    crane->retractReleased();
    EXPECT_TRUE(near(crane->boomSections[0]->localPosition(), {0, 0, kDt}));
    EXPECT_FALSE(crane->telescopingOut);
    crane->extendPressed();
    frame();  // one more step the old way (inward)
    EXPECT_TRUE(near(crane->boomSections[0]->localPosition(), Vec3::zero()));
    // 300 frames cover 6, more than the farthest goal of 4, so a section that failed to stop would
    // be well past its mark.
    frames(300);
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(crane->boomSections[i]->localPosition(), {0, 0, float(i + 1)}));
    EXPECT_EQ(panel->telescopeText->text, "0");
}

// ---- outriggers ----------------------------------------------------------------------------

using Outriggers = CraneRig;

// Each of the four racks pulls the pitch towards 1.89 by a factor of 0.016 in the same frame. From
// 1 the first pull gives 1.01424 and the fourth about 1.0556.
TEST_F(Outriggers, RackButtonRaisesThePitchFourTimesSupportButtonNotAtAll) {
    float p0 = engineSound->pitch = 1;
    crane->racksUpPressed();
    frame();
    crane->racksUpReleased();
    float expect = p0;
    for (int i = 0; i < 4; ++i) expect = lerp(expect, 1.89f, kDt * 0.8f);
    EXPECT_NEAR(engineSound->pitch, expect, 1e-6f);
    for (Node* r : {crane->rackFrontLeft, crane->rackFrontRight, crane->rackBackLeft, crane->rackBackRight})
        EXPECT_TRUE(near(r->localPosition(), {0, kDt, 0}));

    engineSound->pitch = 1;
    // Set against the direction of the button, to show that the button moves the support outwards
    // without reading or changing this flag.
    crane->supportFrontLeftGoesOut = false;
    crane->supportsOutPressed();
    // Twice the 50 frames needed, so an overshoot or a jitter around the goal would show.
    frames(100);
    EXPECT_FLOAT_EQ(engineSound->pitch, 1);
    EXPECT_TRUE(near(crane->supportBackRight->localPosition(), {1, 0, 0})) << "lands exactly on the goal";
    EXPECT_FALSE(crane->supportFrontLeftGoesOut) << "the buttons leave the key direction alone";
}

// With both buttons held the racks end where they began, and the direction flags are left as a
// press of down alone would leave them.
TEST_F(Outriggers, RacksUpAndDownButtonsTogetherEndClear) {
    crane->racksUpPressed();
    crane->racksDownPressed();
    frames(3);
    EXPECT_TRUE(near(crane->rackFrontLeft->localPosition(), Vec3::zero()));
    EXPECT_FALSE(crane->rackFrontLeftGoesUp);
    EXPECT_FALSE(crane->rackBackRightGoesUp);
}

// A rack turns in the frame its key goes down, whereas a support first makes one step in its old
// direction.
TEST_F(Outriggers, KeysMoveOneCornerAndASupportTurnsOneStepLate) {
    craneMode();
    down(keys->rackModifierBR);
    down(keys->rackDownBR);
    frame();
    EXPECT_TRUE(near(crane->rackBackRight->localPosition(), {0, -kDt, 0}));
    EXPECT_TRUE(near(crane->rackFrontLeft->localPosition(), Vec3::zero()));
    // Without its modifier the BR rack key, which is still held, has no further effect.
    up(keys->rackModifierBR);

    down(keys->supportModifierFL);
    down(keys->supportInFL);
    frame();
    EXPECT_TRUE(near(crane->supportFrontLeft->localPosition(), {kDt, 0, 0})) << "the flag was still forward";
    // One step out and two steps in: 0.02 - 0.04 = -0.02.
    frames(2);
    EXPECT_TRUE(near(crane->supportFrontLeft->localPosition(), {-kDt, 0, 0}));
}

// ---- cables, cylinder, sound ------------------------------------------------------------------

using Cables = CraneRig;

TEST_F(Cables, EveryLineRunsBetweenItsPointsAndTheSecondHookRopeIsThin) {
    // Turns the crane first. Cables drawn before the move would lag behind the points they are
    // compared with.
    crane->slewRightPressed();
    frame();
    LineStrip* lines[5] = {crane->boomCable, crane->hookCable1, crane->hookCable2, crane->hookCable3, crane->hookCable4};
    Node* ends[10] = {crane->boomCableStart, crane->boomCableEnd, crane->hookCable1Start, crane->hookCable1End,
                      crane->hookCable2Start,   crane->hookCable2End,   crane->hookCable3Start, crane->hookCable3End,
                      crane->hookCable4Start,   crane->hookCable4End};
    for (int i = 0; i < 5; ++i) {
        ASSERT_EQ(lines[i]->positionCount, 2);
        EXPECT_TRUE(near(lines[i]->points[0], ends[2 * i]->position()));
        EXPECT_TRUE(near(lines[i]->points[1], ends[2 * i + 1]->position()));
    }
    // Accepts either name for the width member. The parameter has to be auto: in a template a
    // missing member makes the requires test false, while with a concrete type it would be a
    // compile error.
    auto width = [](auto& line) {
        if constexpr (requires { line.widthMultiplier; }) return line.widthMultiplier;
        else return line.startWidth;
    };
    EXPECT_FLOAT_EQ(width(*crane->hookCable2), 0.017f);
}

TEST_F(Cables, AnUnsetEndIsNamedAndTheCablesAfterItWait) {
    // Cables are updated in order and the update stops at the first unset end. Cable 2 comes
    // before the gap and cable 4 after it.
    crane->hookCable3End = nullptr;
    // Raises both ends by 1, so a cable that was redrawn can be told from one that kept its old
    // points.
    for (Node* end : {crane->hookCable2End, crane->hookCable4End}) end->setPosition(end->position() + Vec3{0, 1, 0});
    frames(2);
    // Two frames ran with the end unset, but the message is logged once.
    EXPECT_EQ(w.log().count("Crane/CraneController: \"pointHook2C\" is not set"), 1u);
    EXPECT_TRUE(near(crane->hookCable2->points.at(1), crane->hookCable2End->position()));
    EXPECT_FALSE(near(crane->hookCable4->points.at(1), crane->hookCable4End->position()));
}

TEST_F(Cables, CylinderHalvesFaceEachOther) {
    frame();  // nothing set: nothing happens
    SceneObject& a = crane->object().createChild("PisA");
    SceneObject& b = crane->object().createChild("PisB");
    a.node().setPosition({0, 0, 0});
    b.node().setPosition({0, 3, 4});
    crane->cylinderBase = &a.node();
    crane->cylinderRod = &b.node();
    frame();
    // The halves are 5 apart, so the base must point along (0, 0.6, 0.8) and the rod the opposite
    // way.
    EXPECT_TRUE(near(a.node().forward(), Vec3{0, 3, 4}.normalized(), 1e-4f));
    EXPECT_TRUE(near(b.node().forward(), Vec3{0, -3, -4}.normalized(), 1e-4f));
}

// The block hangs under the last section and would inherit both the boom's pitch and the slew.
// KeepUpright must remove the first and keep the second.
TEST_F(Cables, TheHookBlockStaysUprightWhileTheBoomLuffsAndFollowsTheSlew) {
    SceneObject& block = crane->boomSections[3]->object().createChild("Block");
    block.addComponent<KeepUpright>();
    crane->luffUpPressed();
    crane->slewRightPressed();
    frames(50);
    EXPECT_GT(crane->boomAngles.x, 5);
    EXPECT_TRUE(near(block.node().up(), Vec3::up(), 1e-4f));
    // The luffed boom's forward vector has a vertical part, so it is flattened and normalised
    // again to give the heading alone.
    Vec3 heading = crane->boomSections[3]->forward();
    heading.y = 0;
    EXPECT_TRUE(near(block.node().forward(), heading.normalized(), 1e-4f));
}

// The boom moves before the panel is used in a frame, so three steps of 0.2 degrees survive
// although each frame ends early. The missing panel is again logged only once.
TEST_F(Cables, AMissingReferenceEndsTheFrameQuietly) {
    crane->panel = nullptr;
    crane->luffUpPressed();
    EXPECT_NO_THROW(frames(3));
    EXPECT_NEAR(crane->boomAngles.x, 3 * 10 * kDt, 1e-4f) << "the boom moved before the panel was needed";
    EXPECT_EQ(w.log().count("Crane/CraneController: \"InfoPanelCraneScript\" is not set"), 1u);
}

}  // namespace
}  // namespace cy::test
