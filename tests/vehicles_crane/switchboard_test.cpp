#include <gtest/gtest.h>

#include "crane/crane_controller.h"
#include "crane/info_panel.h"
#include "controls/key_controller.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "tests/support/test_world.h"
#include "vehicles/cameras.h"
#include "vehicles/car_controller.h"
#include "vehicles/switchboard.h"
#include "vehicles/trailer.h"

namespace cy::test {
namespace {

class Switchboard : public ::testing::Test {
protected:
    static constexpr float kDt = 0.02f;

    Switchboard() {
        Engine& e = *w.engine;
        keys = &e.createObject("Keys").addComponent<KeyController>();
        keys->headlinghts = key::letter('l');
        keys->turning = key::letter('i');
        keys->onOffCrane = key::letter('m');
        keys->cameraCraneA_B = key::letter('c');

        SceneObject& cam = e.createObject("MainCamera");
        mainCam = &cam.addComponent<Camera>();
        mainSound = &cam.addComponent<SoundEmitter>();
        orbit = &cam.addComponent<CameraOrbitCar>();
        cabin = &e.createObject("CabinCamera").addComponent<Camera>();
        cabin->setEnabled(false);

        SceneObject& truckObj = e.createObject("Truck");
        truck = &truckObj.addComponent<CarControllerTruck>();
        truck->setEnabled(false);
        truckSound = &truckObj.addComponent<SoundEmitter>();
        SceneObject& com1 = truckObj.createChild("Com1");
        com1Box = &com1.addComponent<BoxCollider>();
        com1Box->setEnabled(false);
        SceneObject& craneObj = e.createObject("CraneTruck");
        car = &craneObj.addComponent<CarControllerCrane>();
        car->setEnabled(false);
        craneSound = &craneObj.addComponent<SoundEmitter>();
        crane = &craneObj.addComponent<CraneController>();
        crane->setEnabled(false);

        SceneObject& panelObj = e.createObject("Panel");
        panel = &panelObj.addComponent<InfoPanelCrane>();
        UiImage** images[6] = {&panel->panelCraneIm, &panel->panelCraneRot, &panel->panelArrowPos1,
                               &panel->panelArrowPos2, &panel->panelCraneImage, &panel->panelCraneBot};
        for (int i = 0; i < 6; ++i) *images[i] = &panelObj.createChild("I" + std::to_string(i)).addComponent<UiImage>();
        TextLabel** texts[4] = {&panel->textRotation, &panel->textPosition1, &panel->textPosition2, &panel->textStartCrane};
        for (int i = 0; i < 4; ++i) {
            *texts[i] = &panelObj.createChild("T" + std::to_string(i)).addComponent<TextLabel>();
            (*texts[i])->text = "0";
        }

        for (SoundEmitter* s : {truckSound, craneSound}) {
            s->clip = "engine";
            s->loop = true;
        }
        board = &e.createObject("Board").addComponent<ONOFFTruckCrane>();
        board->keyControllerScript = keys;
        board->cameraCranTruck = mainCam;
        board->camCabine = cabin;
        board->cameraOrbitCarScript = orbit;
        board->carControllerTruck = truck;
        board->sound_Truck = truckSound;
        board->com1 = &com1;
        board->carControllerCrane = car;
        board->sound_Crane = craneSound;
        board->craneControllerScript = crane;
        board->craneController = crane;
        board->InfoPanelCraneScript = panel;
        board->materialTruck = &truckMat;
        board->materialCrane = &craneMat;
        auto lights = [&](const char* name, int n) {
            std::vector<Light*> v;
            for (int i = 0; i < n; ++i) {
                auto* l = &e.createObject(name + std::to_string(i)).addComponent<Light>();
                l->setEnabled(false);
                v.push_back(l);
            }
            return v;
        };
        board->headlights_Truck = lights("TruckHead", 2);
        board->headlights_Crane = lights("CraneHead", 2);
        board->turnIndicatorTruck = lights("TruckBlink", 2);
        board->turnIndicatorCrane = lights("CraneBlink", 4);
        board->headlightsImage = &e.createObject("HeadIcon").addComponent<UiImage>();
        board->turnIndicatorImage = &e.createObject("BlinkIcon").addComponent<UiImage>();
        board->dop1 = &e.createObject("Dop1");
        board->dop2 = &e.createObject("Dop2");
        board->trailer2 = &e.createObject("Trailer2");
        board->trailer2->setActive(false);
        trailer = &e.createObject("Trailer").addComponent<Trailer>();
        trailer->setEnabled(false);  // only its coupling flag is read here
        board->trailerTruck = trailer;
        board->trailer2Image = &e.createObject("T2Image").addComponent<UiImage>();
        board->iconFrame = &e.createObject("T2Frame").addComponent<UiImage>();
        frame();
    }

    void frame() { w.frames(1, kDt); }
    void run(float s) { w.run(s, kDt); }
    void tap(int k) {
        w.engine->input().keyDown(k);
        frame();
        w.engine->input().keyUp(k);
    }
    int starters() {
        int n = 0;
        for (auto& s : mainSound->takeOneShots()) n += s.clip == board->startEngine;
        return n;
    }
    float alpha(UiImage* i) { return i->color.a; }

    TestWorld w;
    Material truckMat, craneMat;
    KeyController* keys = nullptr;
    Camera* mainCam = nullptr;
    Camera* cabin = nullptr;
    SoundEmitter* mainSound = nullptr;
    CameraOrbitCar* orbit = nullptr;
    CarControllerTruck* truck = nullptr;
    CarControllerCrane* car = nullptr;
    SoundEmitter *truckSound = nullptr, *craneSound = nullptr;
    BoxCollider* com1Box = nullptr;
    CraneController* crane = nullptr;
    InfoPanelCrane* panel = nullptr;
    ONOFFTruckCrane* board = nullptr;
    Trailer* trailer = nullptr;
};

TEST_F(Switchboard, EachEngineBlocksTheOther) {
    board->StartCrane();
    EXPECT_TRUE(car->enabled());
    EXPECT_FALSE(board->onBlockCrane_Bool);
    board->StartTruck();
    EXPECT_FALSE(truck->enabled()) << "the truck stays off while the crane runs";
    EXPECT_TRUE(board->startTruck_Bool);
    board->StartCrane();  // stop
    EXPECT_FALSE(car->enabled());
    board->StartTruck();
    EXPECT_TRUE(truck->enabled());
    EXPECT_TRUE(com1Box->enabled());
    EXPECT_TRUE(orbit->cameraCraneTruck);
    EXPECT_TRUE(truck->keyHorn_Bool);
    board->StartCrane();
    EXPECT_FALSE(car->enabled()) << "and the other way round";
    board->StartTruck();
    EXPECT_FALSE(com1Box->enabled());
    EXPECT_FALSE(truck->keyHorn_Bool);
}

TEST_F(Switchboard, StarterAtOnceRunningSoundHalfASecondLater) {
    board->StartCrane();
    EXPECT_EQ(starters(), 1);
    EXPECT_TRUE(panel->panelCraneIm->enabled()) << "the crane panel shows with the engine";
    EXPECT_FALSE(orbit->cameraCraneTruck);
    run(0.4f);
    EXPECT_FALSE(craneSound->isPlaying());
    run(0.2f);
    EXPECT_TRUE(craneSound->isPlaying());
    board->StartCrane();
    EXPECT_FALSE(craneSound->isPlaying());
    EXPECT_FALSE(panel->panelCraneIm->enabled());
}

// A stop less than half a second after the start must not swallow the next start.
TEST_F(Switchboard, EveryStartPlaysStarterThenRunningEvenAfterAShortRun) {
    board->StartTruck();
    run(0.2f);
    board->StartTruck();  // stopped early
    run(0.1f);
    EXPECT_EQ(starters(), 1);
    board->StartTruck();
    EXPECT_EQ(starters(), 1);
    run(0.3f);
    EXPECT_FALSE(truckSound->isPlaying()) << "the first start's wait does not cut the second short";
    run(0.3f);
    EXPECT_TRUE(truckSound->isPlaying());
    // A stop and a start of the other engine inside the wait.
    board->StartTruck();
    run(0.1f);
    board->StartCrane();
    EXPECT_EQ(starters(), 1);
    run(0.6f);
    EXPECT_TRUE(craneSound->isPlaying());
    EXPECT_FALSE(truckSound->isPlaying());
}

TEST_F(Switchboard, HeadlightsNeedAnEngineButTheKeyStillToggles) {
    tap(keys->headlinghts);
    EXPECT_FALSE(board->headlights_Truck[0]->enabled());
    EXPECT_FALSE(board->keyHeadlights_Bool);
    tap(keys->headlinghts);  // the off step
    EXPECT_TRUE(board->keyHeadlights_Bool);
    EXPECT_FLOAT_EQ(alpha(board->headlightsImage), 50 / 255.0f);

    board->StartCrane();
    tap(keys->headlinghts);
    EXPECT_TRUE(board->headlights_Crane[0]->enabled());
    EXPECT_TRUE(board->headlights_Crane[1]->enabled());
    EXPECT_FALSE(board->headlights_Truck[0]->enabled());
    EXPECT_TRUE(craneMat.isKeywordEnabled("_EMISSION"));
    EXPECT_FLOAT_EQ(alpha(board->headlightsImage), 1);
    tap(keys->headlinghts);
    EXPECT_FALSE(board->headlights_Crane[1]->enabled());
    EXPECT_FALSE(craneMat.isKeywordEnabled("_EMISSION"));
}

TEST_F(Switchboard, AShortHeadlightListEndsTheStepWithoutFailing) {
    board->headlights_Crane.resize(1);
    board->StartCrane();
    EXPECT_NO_THROW(tap(keys->headlinghts));
    EXPECT_TRUE(board->headlights_Crane[0]->enabled());
}

// The crane levels' board has no truck lamps and no truck material.
TEST_F(Switchboard, ACraneOnlyBoardStillSwitchesItsHeadlightsOff) {
    board->headlights_Truck.clear();
    board->materialTruck = nullptr;
    board->StartCrane();
    tap(keys->headlinghts);
    ASSERT_TRUE(board->headlights_Crane[0]->enabled());
    tap(keys->headlinghts);
    EXPECT_FALSE(board->headlights_Crane[0]->enabled());
    EXPECT_FALSE(board->headlights_Crane[1]->enabled());
    EXPECT_FALSE(craneMat.isKeywordEnabled("_EMISSION"));
    EXPECT_FLOAT_EQ(alpha(board->headlightsImage), 50 / 255.0f);
}

TEST_F(Switchboard, TheCraneEngineKeyStartsAndStopsTheCraneEngine) {
    keys->craneEngine = key::Return;
    tap(key::Return);
    EXPECT_FALSE(board->startCrane_Bool);
    EXPECT_TRUE(car->enabled());
    tap(key::Return);
    EXPECT_TRUE(board->startCrane_Bool);
    EXPECT_FALSE(car->enabled());
}

TEST_F(Switchboard, IndicatorsBlinkEvery035SecondsWhileAnEngineRuns) {
    tap(keys->turning);
    EXPECT_TRUE(board->keyTurnIndicator_Bool) << "no engine: nothing starts";

    board->StartCrane();
    tap(keys->turning);
    EXPECT_EQ(mainSound->clip, board->turnIndicatorSound);
    EXPECT_TRUE(mainSound->isPlaying());
    auto lit = [&] { return board->turnIndicatorCrane[3]->enabled(); };
    EXPECT_TRUE(lit()) << "the first phase runs at once";
    EXPECT_FLOAT_EQ(alpha(board->turnIndicatorImage), 50 / 255.0f);
    EXPECT_FALSE(board->turnIndicatorTruck[0]->enabled());
    run(0.36f);
    EXPECT_FALSE(lit());
    EXPECT_FLOAT_EQ(alpha(board->turnIndicatorImage), 1);
    run(0.36f);
    EXPECT_TRUE(lit());

    board->StartCrane();  // the engine stops, the icon keeps blinking over dark lamps
    run(0.36f);
    float a1 = alpha(board->turnIndicatorImage);
    run(0.36f);
    EXPECT_NE(alpha(board->turnIndicatorImage), a1);
    EXPECT_FALSE(lit());

    tap(keys->turning);
    EXPECT_TRUE(board->keyTurnIndicator_Bool);
    EXPECT_FALSE(mainSound->isPlaying());
    float a2 = alpha(board->turnIndicatorImage);
    run(1);
    EXPECT_EQ(alpha(board->turnIndicatorImage), a2) << "stopped";
}

TEST_F(Switchboard, CraneModeKeyNeedsTheRunningCraneAndAStowedHook) {
    tap(keys->onOffCrane);
    EXPECT_FALSE(crane->onOffCrane_Bool) << "engine off";
    board->StartCrane();
    board->checkOoOffCraneTruck = false;
    tap(keys->onOffCrane);
    EXPECT_FALSE(crane->onOffCrane_Bool) << "hook out";
    board->checkOoOffCraneTruck = true;
    tap(keys->onOffCrane);
    EXPECT_TRUE(crane->onOffCrane_Bool);
    EXPECT_FALSE(car->blockCarController);
    EXPECT_FLOAT_EQ(car->minPitch, 0.75f);
    EXPECT_EQ(panel->textStartCrane->text, "D");
    tap(keys->onOffCrane);
    EXPECT_FALSE(crane->onOffCrane_Bool);
    EXPECT_TRUE(car->blockCarController);
    EXPECT_FLOAT_EQ(car->minPitch, 1);
    EXPECT_EQ(panel->textStartCrane->text, "P");
}

TEST_F(Switchboard, CraneModeButtonsWorkRegardlessAndAStartWithTheHookOutEntersIt) {
    board->vincaktif();
    EXPECT_TRUE(crane->onOffCrane_Bool);
    board->vinckapali();
    EXPECT_FALSE(crane->onOffCrane_Bool);
    crane->onHook_Bool = false;
    board->StartCrane();
    EXPECT_TRUE(crane->onOffCrane_Bool);
    board->StartCrane();
    EXPECT_FALSE(crane->onOffCrane_Bool) << "stopping the crane ends crane mode";
}

TEST_F(Switchboard, CabinViewOnlyWithTheTruckEngineOff) {
    board->StartTruck();
    tap(keys->cameraCraneA_B);
    EXPECT_TRUE(mainCam->enabled());
    board->StartTruck();
    tap(keys->cameraCraneA_B);
    EXPECT_FALSE(mainCam->enabled());
    EXPECT_TRUE(cabin->enabled());
    board->StartTruck();
    tap(keys->cameraCraneA_B);
    EXPECT_TRUE(mainCam->enabled()) << "it can always be left";
    EXPECT_FALSE(cabin->enabled());
}

TEST_F(Switchboard, SecondTrailerShowsOnlyWithTheTruckRunningAndUncoupled) {
    board->OnTrailer2();
    EXPECT_FALSE(board->trailer2->activeSelf()) << "engine off";
    board->StartTruck();
    trailer->key_joinTrailer_Bool = false;
    board->OnTrailer2();
    EXPECT_FALSE(board->trailer2->activeSelf()) << "coupled";
    trailer->key_joinTrailer_Bool = true;
    board->OnTrailer2();
    EXPECT_TRUE(board->trailer2->activeSelf());
    EXPECT_FALSE(board->dop1->activeSelf());
    EXPECT_TRUE(w.log().contains("acti"));
    board->StartTruck();
    board->OnTrailer2();
    EXPECT_FALSE(board->trailer2->activeSelf()) << "hidden whatever the engine";
    EXPECT_TRUE(board->dop2->activeSelf());
    EXPECT_TRUE(w.log().contains("kapatti"));

    board->OnImageOnTraile();
    EXPECT_FALSE(board->trailer2Image->enabled() && !board->OnImageOnTraile2);
    board->StartTruck();
    board->OnImageOnTraile();
    EXPECT_TRUE(board->trailer2Image->enabled());
    EXPECT_TRUE(board->iconFrame->enabled());
    board->OnImageOnTraile();
    EXPECT_FALSE(board->iconFrame->enabled());
}

}  // namespace
}  // namespace cy::test
