/*
 * Checks the info panel's numbers, colours and markers, and then how a load is attached to the
 * hook and let go. Panel tests mostly write a raw value, call the method that shows or clamps it,
 * and read the text or colour. The panel's allAtZero flag decides whether the hook may be stowed
 * and is refreshed by running a frame. Load tests call the trigger handlers directly to bring the
 * hook in or out, then use the attach key or the button methods. Slings and removed joints are
 * checked one frame after the action that causes them.
 */
#include "tests/crane/crane_rig.h"

namespace cy::test {
namespace {

using Panel = CraneRig;

TEST_F(Panel, ZeroTextsAllowStowingFromTheFirstFrame) { EXPECT_TRUE(panel->allAtZero); }

// The number is cut towards zero, so -0.9 reads "0" and -1.2 reads "-1". Green allows 1 degree
// either side of a whole turn: 1.0 and -720.5 pass, 1.2 does not.
TEST_F(Panel, DialNumberTruncatesAndGreenMeansAWholeTurn) {
    struct Case {
        float dialAngle;
        const char* text;
        bool green;
    } cases[] = {{0.5f, "0", true}, {1.0f, "1", true}, {1.2f, "1", false}, {-0.9f, "0", true}, {-1.2f, "-1", false},
                 {360, "360", true}, {-720.5f, "-720", true}, {90, "90", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialAngle);
        panel->dialAngle = c.dialAngle;
        panel->showSlew();
        EXPECT_EQ(panel->slewText->text, c.text);
        EXPECT_EQ(panel->slewDial->color == CraneInfoPanel::kGreen, c.green);
        frame();
        // Stowing depends on the text and not on the colour. At 360 the dial is green but reads
        // "360", so allAtZero stays false.
        EXPECT_EQ(panel->allAtZero, std::string(c.text) == "0");
    }
}

// Each frame takes 20 * 0.02 = 0.4 off the dial. One frame still reads 0; three make -1.2, which
// reads -1 and blocks stowing.
TEST_F(Panel, SlewingOneWayDrivesTheDialUntilStowingIsRefused) {
    crane->slewRightPressed();
    frame();  // dialAngle -0.4
    EXPECT_EQ(panel->slewText->text, "0");
    frames(2);  // -1.2
    crane->slewRightReleased();
    frame();
    EXPECT_EQ(panel->slewText->text, "-1");
    EXPECT_FALSE(panel->allAtZero);
}

// The marker is placed before its stored value is clamped. A value 2 past the end is therefore
// drawn there once, and the next call draws it on the limit.
TEST_F(Panel, MarkerIsDrawnOnceBeyondItsTrackThenClamped) {
    panel->telescopeMarkerX = CraneInfoPanel::kPos1Max + 2;
    panel->showTelescope();
    EXPECT_FLOAT_EQ(panel->telescopeMarker->node().position().x, CraneInfoPanel::kPos1Max + 2);
    EXPECT_FLOAT_EQ(panel->telescopeMarker->node().position().y, 39.8f);
    EXPECT_FLOAT_EQ(panel->telescopeMarkerX, CraneInfoPanel::kPos1Max);
    panel->showTelescope();
    EXPECT_FLOAT_EQ(panel->telescopeMarker->node().position().x, CraneInfoPanel::kPos1Max);

    // The luff marker follows the same order, shown here at the lower end of its track.
    panel->luffMarkerY = CraneInfoPanel::kPos2Min - 5;
    panel->showLuff();
    EXPECT_FLOAT_EQ(panel->luffMarker->node().position().x, 270.78f);
    EXPECT_FLOAT_EQ(panel->luffMarkerY, CraneInfoPanel::kPos2Min);
}

// The telescope count stays within 0 to 1670 and the luff count within 0 to 1720. Colour follows
// the clamped value, so -3 ends at 0 and turns green.
TEST_F(Panel, CountersClampAndTurnGreenAtZero) {
    struct Case {
        int in1, in2, out1, out2;
    } cases[] = {{-3, -1, 0, 0}, {1670, 1720, 1670, 1720}, {1700, 2000, 1670, 1720}, {5, 0, 5, 0}};
    for (const Case& c : cases) {
        panel->telescopeCount = c.in1;
        panel->luffCount = c.in2;
        panel->clampCounts();
        EXPECT_EQ(panel->telescopeCount, c.out1);
        EXPECT_EQ(panel->luffCount, c.out2);
        EXPECT_EQ(panel->telescopeMarker->color == CraneInfoPanel::kGreen, c.out1 == 0);
        EXPECT_EQ(panel->luffMarker->color == CraneInfoPanel::kGreen, c.out2 == 0);
    }
}

// The first flip shows the panel and the second hides it. Reversing the starting state would
// invert these checks.
TEST_F(Panel, TogglesShowHideAndWriteDThenP) {
    panel->flipPanel();
    EXPECT_TRUE(panel->gearText->enabled());
    panel->flipPanel();
    EXPECT_FALSE(panel->gearText->enabled());
    EXPECT_FALSE(panel->panelImage->enabled());
    panel->flipPanel();
    EXPECT_TRUE(panel->luffMarker->enabled());
    panel->flipIcons();
    EXPECT_TRUE(panel->secondIcon->enabled());
    panel->flipIcons();
    EXPECT_FALSE(panel->firstIcon->enabled());
    panel->flipGearText();
    EXPECT_EQ(panel->gearText->text, "D");
    panel->flipGearText();
    EXPECT_EQ(panel->gearText->text, "P");
}

// ---- loads ----------------------------------------------------------------------------------

class Loads : public CraneRig {
protected:
    // Puts the load at (0, 0, 6), 1 below the stowed hook. The icon and the button start hidden,
    // so a test can see them appear.
    Loads() {
        load = &w.engine->createObject("Load");
        load->tag = "Cargo";
        load->node().setPosition({0, 0, 6});
        load->addComponent<PhysicsBody>().mass = 50;
        props = &load->addComponent<CraneLoad>();
        props->keys = keys;
        props->hookIcon = &w.engine->createObject("HookIcon").addComponent<UiImage>();
        props->hookIcon->setEnabled(false);
        button = &w.engine->createObject("Attach");
        button->setActive(false);
        props->attachButton = button;
        props->hookBody = hookBody;
        props->slingHolder = hook;
        props->slingTop = &load->createChild("Top").node();
        Node** ends[4] = {&props->slingEnd1, &props->slingEnd2, &props->slingEnd3, &props->slingEnd4};
        // The first two corners lie at x -0.5 and the other two at 0.5; even indexes have z 0.5
        // and odd ones -0.5. Corner3 is thus (0.5, -0.5, -0.5).
        for (int i = 0; i < 4; ++i) {
            SceneObject& p = load->createChild("Corner" + std::to_string(i));
            p.node().setLocalPosition({i < 2 ? -0.5f : 0.5f, -0.5f, i % 2 ? -0.5f : 0.5f});
            *ends[i] = &p.node();
        }
        // Sets up the load's component after its references are assigned; the rig's own set-up
        // frame ran before the load existed.
        frame();
    }
    // Calls the handler directly, so the load needs no collider and the hook does not have to
    // move.
    void hookIn() { props->onTriggerEnter({hook, nullptr}); }
    void hookOut() { props->onTriggerExit({hook, nullptr}); }

    SceneObject* load = nullptr;
    CraneLoad* props = nullptr;
    SceneObject* button = nullptr;
};

TEST_F(Loads, HookEnteringAndLeavingShowsAndHidesTheIconAndButton) {
    // This object lacks the "Hook" tag that the rig gives the real hook.
    SceneObject& other = w.engine->createObject("Truck");
    props->onTriggerEnter({&other, nullptr});
    EXPECT_FALSE(props->hookInside) << "only the hook counts";
    hookIn();
    EXPECT_TRUE(props->hookIcon->enabled());
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(props->hookInside);
    hookOut();
    EXPECT_FALSE(props->hookIcon->enabled());
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(props->hookInside);
}

TEST_F(Loads, KeyAttachesWithOneJointAndSlingsFollowFromTheNextFrame) {
    hookIn();
    tap(keys->attachLoad);
    ASSERT_EQ(count(*load, (FixedJoint*)nullptr), 1);
    EXPECT_EQ(load->getComponent<FixedJoint>()->connectedBody, hookBody);
    EXPECT_FALSE(props->detached);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(hook->getComponent<LineStrip>(), nullptr) << "drawn from the next frame";
    frame();
    LineStrip* sling = hook->getComponent<LineStrip>();
    ASSERT_NE(sling, nullptr);
    // Four slings in one strip: even points return to the top and odd points visit the corners, so
    // point 7 is the fourth corner.
    ASSERT_EQ(sling->positionCount, 8);
    EXPECT_FLOAT_EQ(sling->startWidth, 0.015f);
    for (int i = 0; i < 8; i += 2) EXPECT_TRUE(near(sling->points[i], props->slingTop->position()));
    // The top was created at the load's own origin, 1 below the hook, so this passes only if it
    // has been moved up.
    EXPECT_TRUE(near(sling->points[0], hook->node().position(), 1e-3f)) << "the slings meet at the hook";
    EXPECT_TRUE(near(sling->points[7], props->slingEnd4->position()));
    props->attachPressed();
    EXPECT_EQ(count(*load, (FixedJoint*)nullptr), 1) << "an attached load takes no second joint";
}

// With the hook outside, the second tap must change nothing. The button method detaches
// regardless.
TEST_F(Loads, KeyDetachNeedsTheHookInsideTheButtonDoesNot) {
    hookIn();
    tap(keys->attachLoad);
    frame();
    hookOut();
    tap(keys->attachLoad);
    EXPECT_FALSE(props->detached);
    EXPECT_EQ(count(*load, (FixedJoint*)nullptr), 1);
    props->detachPressed();
    frame();
    EXPECT_TRUE(props->detached);
    EXPECT_EQ(count(*load, (FixedJoint*)nullptr), 0);
    EXPECT_EQ(hook->getComponent<LineStrip>(), nullptr);
    EXPECT_FALSE(button->activeSelf()) << "the button waits for the hook to come back";
}

// The hook stays inside throughout, so the three taps attach, detach and attach. The final count
// of one shows that the first joint is gone.
TEST_F(Loads, DetachThenCaptureAgainReattaches) {
    hookIn();
    tap(keys->attachLoad);
    tap(keys->attachLoad);
    EXPECT_TRUE(props->detached);
    tap(keys->attachLoad);
    EXPECT_FALSE(props->detached);
    EXPECT_EQ(count(*load, (FixedJoint*)nullptr), 1);
}

}  // namespace
}  // namespace cy::test
