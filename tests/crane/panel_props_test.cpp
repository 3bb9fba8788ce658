#include "tests/crane/crane_rig.h"

namespace cy::test {
namespace {

using Panel = CraneRig;

TEST_F(Panel, ZeroTextsAllowStowingFromTheFirstFrame) { EXPECT_TRUE(panel->OnOffHoohIndicator_Bool); }

TEST_F(Panel, DialNumberTruncatesAndGreenMeansAWholeTurn) {
    struct Case {
        float rotZ;
        const char* text;
        bool green;
    } cases[] = {{0.5f, "0", true}, {1.0f, "1", true}, {1.2f, "1", false}, {-0.9f, "0", true}, {-1.2f, "-1", false},
                 {360, "360", true}, {-720.5f, "-720", true}, {90, "90", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rotZ);
        panel->rotZ = c.rotZ;
        panel->IndicatorCraneRot();
        EXPECT_EQ(panel->textRotation->text, c.text);
        EXPECT_EQ(panel->panelCraneRot->color == InfoPanelCrane::kGreen, c.green);
        frame();
        EXPECT_EQ(panel->OnOffHoohIndicator_Bool, std::string(c.text) == "0");
    }
}

TEST_F(Panel, SlewingOneWayDrivesTheDialUntilStowingIsRefused) {
    crane->kabinsagac();
    frame();  // rotZ -0.4
    EXPECT_EQ(panel->textRotation->text, "0");
    frames(2);  // -1.2
    crane->kabinsagacdur();
    frame();
    EXPECT_EQ(panel->textRotation->text, "-1");
    EXPECT_FALSE(panel->OnOffHoohIndicator_Bool);
}

TEST_F(Panel, MarkerIsDrawnOnceBeyondItsTrackThenClamped) {
    panel->arrowPos1 = InfoPanelCrane::kPos1Max + 2;
    panel->IndicatorCranePos1();
    EXPECT_FLOAT_EQ(panel->panelArrowPos1->node().position().x, InfoPanelCrane::kPos1Max + 2);
    EXPECT_FLOAT_EQ(panel->panelArrowPos1->node().position().y, 39.8f);
    EXPECT_FLOAT_EQ(panel->arrowPos1, InfoPanelCrane::kPos1Max);
    panel->IndicatorCranePos1();
    EXPECT_FLOAT_EQ(panel->panelArrowPos1->node().position().x, InfoPanelCrane::kPos1Max);

    panel->arrowPos2 = InfoPanelCrane::kPos2Min - 5;
    panel->IndicatorCranePos2();
    EXPECT_FLOAT_EQ(panel->panelArrowPos2->node().position().x, 270.78f);
    EXPECT_FLOAT_EQ(panel->arrowPos2, InfoPanelCrane::kPos2Min);
}

TEST_F(Panel, CountersClampAndTurnGreenAtZero) {
    struct Case {
        int in1, in2, out1, out2;
    } cases[] = {{-3, -1, 0, 0}, {1670, 1720, 1670, 1720}, {1700, 2000, 1670, 1720}, {5, 0, 5, 0}};
    for (const Case& c : cases) {
        panel->meterArrowPos1 = c.in1;
        panel->meterArrowPos2 = c.in2;
        panel->InMeter();
        EXPECT_EQ(panel->meterArrowPos1, c.out1);
        EXPECT_EQ(panel->meterArrowPos2, c.out2);
        EXPECT_EQ(panel->panelArrowPos1->color == InfoPanelCrane::kGreen, c.out1 == 0);
        EXPECT_EQ(panel->panelArrowPos2->color == InfoPanelCrane::kGreen, c.out2 == 0);
    }
}

TEST_F(Panel, TogglesShowHideAndWriteDThenP) {
    panel->PanelCrane();
    EXPECT_TRUE(panel->textStartCrane->enabled());
    panel->PanelCrane();
    EXPECT_FALSE(panel->textStartCrane->enabled());
    EXPECT_FALSE(panel->panelCraneIm->enabled());
    panel->PanelCrane();
    EXPECT_TRUE(panel->panelArrowPos2->enabled());
    panel->IconPanelCrane();
    EXPECT_TRUE(panel->panelCraneBot->enabled());
    panel->IconPanelCrane();
    EXPECT_FALSE(panel->panelCraneImage->enabled());
    panel->StartCraneText();
    EXPECT_EQ(panel->textStartCrane->text, "D");
    panel->StartCraneText();
    EXPECT_EQ(panel->textStartCrane->text, "P");
}

// ---- loads ----------------------------------------------------------------------------------

class Loads : public CraneRig {
protected:
    Loads() {
        load = &w.engine->createObject("Load");
        load->tag = "Cargo";
        load->node().setPosition({0, 0, 6});
        load->addComponent<PhysicsBody>().mass = 50;
        props = &load->addComponent<Props>();
        props->keyControllerScript = keys;
        props->imageHook = &w.engine->createObject("HookIcon").addComponent<UiImage>();
        props->imageHook->setEnabled(false);
        button = &w.engine->createObject("Attach");
        button->setActive(false);
        props->butonac = button;
        props->hookCraneR = hookBody;
        props->pointHook = hook;
        props->pointHookCargo = &load->createChild("Top").node();
        Node** ends[4] = {&props->pointCargo1, &props->pointCargo2, &props->pointCargo3, &props->pointCargo4};
        for (int i = 0; i < 4; ++i) {
            SceneObject& p = load->createChild("Corner" + std::to_string(i));
            p.node().setLocalPosition({i < 2 ? -0.5f : 0.5f, -0.5f, i % 2 ? -0.5f : 0.5f});
            *ends[i] = &p.node();
        }
        frame();
    }
    void hookIn() { props->onTriggerEnter({hook, nullptr}); }
    void hookOut() { props->onTriggerExit({hook, nullptr}); }

    SceneObject* load = nullptr;
    Props* props = nullptr;
    SceneObject* button = nullptr;
};

TEST_F(Loads, HookEnteringAndLeavingShowsAndHidesTheIconAndButton) {
    SceneObject& other = w.engine->createObject("Truck");
    props->onTriggerEnter({&other, nullptr});
    EXPECT_FALSE(props->onKey) << "only the hook counts";
    hookIn();
    EXPECT_TRUE(props->imageHook->enabled());
    EXPECT_TRUE(button->activeSelf());
    EXPECT_TRUE(props->onKey);
    hookOut();
    EXPECT_FALSE(props->imageHook->enabled());
    EXPECT_FALSE(button->activeSelf());
    EXPECT_FALSE(props->onKey);
}

TEST_F(Loads, KeyAttachesWithOneJointAndSlingsFollowFromTheNextFrame) {
    hookIn();
    tap(keys->cargoCapture);
    ASSERT_EQ(count(*load, (FixedJoint*)nullptr), 1);
    EXPECT_EQ(load->getComponent<FixedJoint>()->connectedBody, hookBody);
    EXPECT_FALSE(props->cargoCapture_Bool);
    EXPECT_FALSE(button->activeSelf());
    EXPECT_EQ(hook->getComponent<LineStrip>(), nullptr) << "drawn from the next frame";
    frame();
    LineStrip* sling = hook->getComponent<LineStrip>();
    ASSERT_NE(sling, nullptr);
    ASSERT_EQ(sling->positionCount, 8);
    EXPECT_FLOAT_EQ(sling->startWidth, 0.015f);
    for (int i = 0; i < 8; i += 2) EXPECT_TRUE(near(sling->points[i], props->pointHookCargo->position()));
    EXPECT_TRUE(near(sling->points[0], hook->node().position(), 1e-3f)) << "the slings meet at the hook";
    EXPECT_TRUE(near(sling->points[7], props->pointCargo4->position()));
    props->bagla();
    EXPECT_EQ(count(*load, (FixedJoint*)nullptr), 1) << "an attached load takes no second joint";
}

TEST_F(Loads, KeyDetachNeedsTheHookInsideTheButtonDoesNot) {
    hookIn();
    tap(keys->cargoCapture);
    frame();
    hookOut();
    tap(keys->cargoCapture);
    EXPECT_FALSE(props->cargoCapture_Bool);
    EXPECT_EQ(count(*load, (FixedJoint*)nullptr), 1);
    props->kes();
    frame();
    EXPECT_TRUE(props->cargoCapture_Bool);
    EXPECT_EQ(count(*load, (FixedJoint*)nullptr), 0);
    EXPECT_EQ(hook->getComponent<LineStrip>(), nullptr);
    EXPECT_FALSE(button->activeSelf()) << "the button waits for the hook to come back";
}

TEST_F(Loads, DetachThenCaptureAgainReattaches) {
    hookIn();
    tap(keys->cargoCapture);
    tap(keys->cargoCapture);
    EXPECT_TRUE(props->cargoCapture_Bool);
    tap(keys->cargoCapture);
    EXPECT_FALSE(props->cargoCapture_Bool);
    EXPECT_EQ(count(*load, (FixedJoint*)nullptr), 1);
}

}  // namespace
}  // namespace cy::test
