/*
 * Tests the switchboard that shares one set of controls between a truck and a crane truck. The
 * fixture wires a complete board by hand, with drives, sounds, lamps, cameras, panel and trailer,
 * and the tests press keys or call the board's toggles and then read the state of those parts. The
 * starter and the running sound are half a second apart and the indicators blink on a timer, so
 * many checks depend on how much simulated time has passed. The last group removes one part at a
 * time and expects a named log message instead of a failure.
 */
#include <gtest/gtest.h>

#include "crane/crane_controller.h"
#include "crane/info_panel.h"
#include "controls/key_controller.h"
#include "platform/audio/sound.h"
#include "platform/physics/physics.h"
#include "tests/support/crane_panel.h"
#include "tests/support/test_world.h"
#include "vehicles/cameras.h"
#include "vehicles/car_controller.h"
#include "vehicles/switchboard.h"
#include "vehicles/trailer.h"

namespace cy::test {
namespace {

class Switchboard : public ::testing::Test {
protected:
    // The fixed step makes the timings exact enough to test: 0.36 s is 18 steps, just past one
    // blink phase of 0.35 s.
    static constexpr float kDt = 0.02f;

    // Drives, crane, cabin camera, lamps and the truck's collider start disabled, so a test that
    // finds one enabled knows the board did it.
    Switchboard() {
        Engine& e = *w.engine;
        keys = &e.createObject("Keys").addComponent<KeyController>();
        keys->headlights = key::letter('l');
        keys->indicators = key::letter('i');
        keys->craneMode = key::letter('m');
        keys->switchCabinCamera = key::letter('c');

        SceneObject& cam = e.createObject("MainCamera");
        mainCam = &cam.addComponent<Camera>();
        // Both the starter one-shots and the looping indicator sound go through this one emitter
        // on the main camera.
        mainSound = &cam.addComponent<SoundEmitter>();
        orbit = &cam.addComponent<TruckCraneCamera>();
        cabin = &e.createObject("CabinCamera").addComponent<Camera>();
        cabin->setEnabled(false);

        SceneObject& truckObj = e.createObject("Truck");
        truck = &truckObj.addComponent<TruckDrive>();
        truck->setEnabled(false);
        truckSound = &truckObj.addComponent<SoundEmitter>();
        SceneObject& collider = truckObj.createChild("Com1");
        com1Box = &collider.addComponent<BoxCollider>();
        com1Box->setEnabled(false);
        SceneObject& craneObj = e.createObject("CraneTruck");
        car = &craneObj.addComponent<CraneTruckDrive>();
        car->setEnabled(false);
        craneSound = &craneObj.addComponent<SoundEmitter>();
        crane = &craneObj.addComponent<CraneController>();
        crane->setEnabled(false);

        panel = &panelInCode(e.createObject("Panel"));

        // Looping keeps isPlaying() true until the board stops the sound, whatever the clip's
        // length.
        for (SoundEmitter* s : {truckSound, craneSound}) {
            s->clip = "engine";
            s->loop = true;
        }
        board = &e.createObject("Board").addComponent<TruckCraneSwitchboard>();
        board->keys = keys;
        board->mainCamera = mainCam;
        board->cabinCamera = cabin;
        board->orbitCamera = orbit;
        board->truckDrive = truck;
        board->truckEngineSound = truckSound;
        board->truckCollider = &collider;
        board->craneDrive = car;
        board->craneEngineSound = craneSound;
        // Two fields of the board refer to the crane controller, and both get the same object
        // here.
        board->crane = crane;
        board->sameCrane = crane;
        board->panel = panel;
        board->truckLampMaterial = &truckMat;
        board->craneLampMaterial = &craneMat;
        auto lights = [&](const char* name, int n) {
            std::vector<Light*> v;
            for (int i = 0; i < n; ++i) {
                auto* l = &e.createObject(name + std::to_string(i)).addComponent<Light>();
                l->setEnabled(false);
                v.push_back(l);
            }
            return v;
        };
        board->truckHeadlights = lights("TruckHead", 2);
        board->craneHeadlights = lights("CraneHead", 2);
        board->truckIndicators = lights("TruckBlink", 2);
        // Four lamps on the crane against two on the truck; the blink test watches the last one,
        // so the whole list has to be switched.
        board->craneIndicators = lights("CraneBlink", 4);
        board->headlightsIcon = &e.createObject("HeadIcon").addComponent<UiImage>();
        board->indicatorIcon = &e.createObject("BlinkIcon").addComponent<UiImage>();
        board->singleTrailerPart1 = &e.createObject("Dop1");
        board->singleTrailerPart2 = &e.createObject("Dop2");
        board->secondTrailer = &e.createObject("Trailer2");
        board->secondTrailer->setActive(false);
        trailer = &e.createObject("Trailer").addComponent<Trailer>();
        trailer->setEnabled(false);  // only its coupling flag is read here
        board->truckTrailer = trailer;
        board->secondTrailerIcon = &e.createObject("T2Image").addComponent<UiImage>();
        board->iconFrame = &e.createObject("T2Frame").addComponent<UiImage>();
        // The board and its parts get one frame before a test body touches them.
        frame();
    }

    void frame() { w.frames(1, kDt); }
    void run(float s) { w.run(s, kDt); }
    // The key is released without a further frame, so the release is first seen together with the
    // next frame a test runs. Two taps in a row still count as two presses.
    void tap(int k) {
        w.engine->input().keyDown(k);
        frame();
        w.engine->input().keyUp(k);
    }
    // Taking the one-shots also empties the list, so each call counts only the starters since the
    // call before. Calling it twice for one start gives 1 and then 0.
    int starters() {
        int n = 0;
        for (auto& s : mainSound->takeOneShots()) n += s.clip == board->starterClip;
        return n;
    }
    // The icons show their state by opacity: 50/255 is dim and 1 is full.
    float alpha(UiImage* i) { return i->color.a; }

    TestWorld w;
    Material truckMat, craneMat;
    KeyController* keys = nullptr;
    Camera* mainCam = nullptr;
    Camera* cabin = nullptr;
    SoundEmitter* mainSound = nullptr;
    TruckCraneCamera* orbit = nullptr;
    TruckDrive* truck = nullptr;
    CraneTruckDrive* car = nullptr;
    SoundEmitter *truckSound = nullptr, *craneSound = nullptr;
    BoxCollider* com1Box = nullptr;
    CraneController* crane = nullptr;
    CraneInfoPanel* panel = nullptr;
    TruckCraneSwitchboard* board = nullptr;
    Trailer* trailer = nullptr;
};

TEST_F(Switchboard, EachEngineBlocksTheOther) {
    board->toggleCraneEngine();
    EXPECT_TRUE(car->enabled());
    EXPECT_FALSE(board->craneAllowsTruck);
    // A refused start changes nothing, and truckStartsNext stays true. If the refused press used
    // up the step, the next press would be taken as a stop.
    board->toggleTruckEngine();
    EXPECT_FALSE(truck->enabled()) << "the truck stays off while the crane runs";
    EXPECT_TRUE(board->truckStartsNext);
    board->toggleCraneEngine();  // stop
    EXPECT_FALSE(car->enabled());
    // Works only because the crane was stopped just before. Starting the truck also turns on its
    // collider, the horn and the orbit camera's truck target, and the stop takes the collider and
    // horn back.
    board->toggleTruckEngine();
    EXPECT_TRUE(truck->enabled());
    EXPECT_TRUE(com1Box->enabled());
    EXPECT_TRUE(orbit->followsTruck);
    EXPECT_TRUE(truck->hornAllowed);
    board->toggleCraneEngine();
    EXPECT_FALSE(car->enabled()) << "and the other way round";
    board->toggleTruckEngine();
    EXPECT_FALSE(com1Box->enabled());
    EXPECT_FALSE(truck->hornAllowed);
}

TEST_F(Switchboard, StarterAtOnceRunningSoundHalfASecondLater) {
    board->toggleCraneEngine();
    EXPECT_EQ(starters(), 1);
    EXPECT_TRUE(panel->panelImage->enabled()) << "the crane panel shows with the engine";
    EXPECT_FALSE(orbit->followsTruck);
    // 0.4 s is inside the half-second wait and 0.6 s is past it.
    run(0.4f);
    EXPECT_FALSE(craneSound->isPlaying());
    run(0.2f);
    EXPECT_TRUE(craneSound->isPlaying());
    board->toggleCraneEngine();
    EXPECT_FALSE(craneSound->isPlaying());
    EXPECT_FALSE(panel->panelImage->enabled());
}

// A stop less than half a second after the start must not swallow the next start.
TEST_F(Switchboard, EveryStartPlaysStarterThenRunningEvenAfterAShortRun) {
    board->toggleTruckEngine();
    run(0.2f);
    board->toggleTruckEngine();  // stopped early
    run(0.1f);
    EXPECT_EQ(starters(), 1);
    board->toggleTruckEngine();
    EXPECT_EQ(starters(), 1);
    // The first start was at 0 s and the second at 0.3 s. At 0.6 s the first wait would have
    // ended, at 0.5, but the second lasts until 0.8, so the truck must still be silent; at 0.9 it
    // runs.
    run(0.3f);
    EXPECT_FALSE(truckSound->isPlaying()) << "the first start's wait does not cut the second short";
    run(0.3f);
    EXPECT_TRUE(truckSound->isPlaying());
    // A stop and a start of the other engine inside the wait.
    board->toggleTruckEngine();
    run(0.1f);
    // The crane can start at once because the truck was stopped 0.1 s earlier. Its own wait must
    // end in the crane's sound and not bring back the truck's.
    board->toggleCraneEngine();
    EXPECT_EQ(starters(), 1);
    run(0.6f);
    EXPECT_TRUE(craneSound->isPlaying());
    EXPECT_FALSE(truckSound->isPlaying());
}

TEST_F(Switchboard, HeadlightsNeedAnEngineButTheKeyStillToggles) {
    // Without an engine the press still flips headlightsAreOff, although no lamp lights.
    tap(keys->headlights);
    EXPECT_FALSE(board->truckHeadlights[0]->enabled());
    EXPECT_FALSE(board->headlightsAreOff);
    // Needed for the part below as well: it brings the switch back to off, so the first tap with
    // the crane running is an on step.
    tap(keys->headlights);  // the off step
    EXPECT_TRUE(board->headlightsAreOff);
    EXPECT_FLOAT_EQ(alpha(board->headlightsIcon), 50 / 255.0f);

    board->toggleCraneEngine();
    tap(keys->headlights);
    EXPECT_TRUE(board->craneHeadlights[0]->enabled());
    EXPECT_TRUE(board->craneHeadlights[1]->enabled());
    EXPECT_FALSE(board->truckHeadlights[0]->enabled());
    EXPECT_TRUE(craneMat.isKeywordEnabled("_EMISSION"));
    EXPECT_FLOAT_EQ(alpha(board->headlightsIcon), 1);
    tap(keys->headlights);
    EXPECT_FALSE(board->craneHeadlights[1]->enabled());
    EXPECT_FALSE(craneMat.isKeywordEnabled("_EMISSION"));
}

TEST_F(Switchboard, AShortHeadlightListEndsTheStepWithoutFailing) {
    board->craneHeadlights.resize(1);
    board->toggleCraneEngine();
    // The second lamp is missing from the list. The step gives up there, but the lamp before it
    // has already been lit and stays so.
    EXPECT_NO_THROW(tap(keys->headlights));
    EXPECT_TRUE(board->craneHeadlights[0]->enabled());
}

// The crane levels' board has no truck lamps and no truck material.
TEST_F(Switchboard, ACraneOnlyBoardStillSwitchesItsHeadlightsOff) {
    board->truckHeadlights.clear();
    board->truckLampMaterial = nullptr;
    board->toggleCraneEngine();
    tap(keys->headlights);
    ASSERT_TRUE(board->craneHeadlights[0]->enabled());
    // The off step has to reach the crane's lamps, its material and the icon although the truck's
    // list is empty and its material is null.
    tap(keys->headlights);
    EXPECT_FALSE(board->craneHeadlights[0]->enabled());
    EXPECT_FALSE(board->craneHeadlights[1]->enabled());
    EXPECT_FALSE(craneMat.isKeywordEnabled("_EMISSION"));
    EXPECT_FLOAT_EQ(alpha(board->headlightsIcon), 50 / 255.0f);
}

TEST_F(Switchboard, TheCraneEngineKeyStartsAndStopsTheCraneEngine) {
    // The fixture leaves this key unbound, so it is set here. The key runs the same start and stop
    // as the toggle, seen in craneStartsNext and the drive.
    keys->craneEngine = key::Return;
    tap(key::Return);
    EXPECT_FALSE(board->craneStartsNext);
    EXPECT_TRUE(car->enabled());
    tap(key::Return);
    EXPECT_TRUE(board->craneStartsNext);
    EXPECT_FALSE(car->enabled());
}

TEST_F(Switchboard, IndicatorsBlinkEvery035SecondsWhileAnEngineRuns) {
    // Unlike the headlights, the indicators do not change their switch when no engine runs, so the
    // next tap is still the one that turns them on.
    tap(keys->indicators);
    EXPECT_TRUE(board->indicatorsAreOff) << "no engine: nothing starts";

    board->toggleCraneEngine();
    tap(keys->indicators);
    EXPECT_EQ(mainSound->clip, board->indicatorClip);
    EXPECT_TRUE(mainSound->isPlaying());
    auto lit = [&] { return board->craneIndicators[3]->enabled(); };
    EXPECT_TRUE(lit()) << "the first phase runs at once";
    // Lamps and icon blink in opposite phase: the icon is dim while the lamps are lit and full
    // while they are dark.
    EXPECT_FLOAT_EQ(alpha(board->indicatorIcon), 50 / 255.0f);
    EXPECT_FALSE(board->truckIndicators[0]->enabled());
    // 0.36 s passes one change, and the next 0.36 s, 0.72 in all, passes the second at 0.70.
    run(0.36f);
    EXPECT_FALSE(lit());
    EXPECT_FLOAT_EQ(alpha(board->indicatorIcon), 1);
    run(0.36f);
    EXPECT_TRUE(lit());

    board->toggleCraneEngine();  // the engine stops, the icon keeps blinking over dark lamps
    run(0.36f);
    float a1 = alpha(board->indicatorIcon);
    run(0.36f);
    EXPECT_NE(alpha(board->indicatorIcon), a1);
    EXPECT_FALSE(lit());

    // Switching off needs no running engine, otherwise the icon and the sound could not be stopped
    // after the engine was.
    tap(keys->indicators);
    EXPECT_TRUE(board->indicatorsAreOff);
    EXPECT_FALSE(mainSound->isPlaying());
    float a2 = alpha(board->indicatorIcon);
    run(1);
    EXPECT_EQ(alpha(board->indicatorIcon), a2) << "stopped";
}

TEST_F(Switchboard, CraneModeKeyNeedsTheRunningCraneAndAStowedHook) {
    tap(keys->craneMode);
    EXPECT_FALSE(crane->craneMode) << "engine off";
    board->toggleCraneEngine();
    // The key is refused unless the crane's engine runs and this flag is set; each condition is
    // tried alone before both are met.
    board->hookIsStowed = false;
    tap(keys->craneMode);
    EXPECT_FALSE(crane->craneMode) << "hook out";
    board->hookIsStowed = true;
    tap(keys->craneMode);
    EXPECT_TRUE(crane->craneMode);
    // Crane mode takes driving away and lowers the drive's minimum pitch from 1 to 0.75. Leaving
    // must put both back, along with the gear text.
    EXPECT_FALSE(car->drivingEnabled);
    EXPECT_FLOAT_EQ(car->minPitch, 0.75f);
    EXPECT_EQ(panel->gearText->text, "D");
    tap(keys->craneMode);
    EXPECT_FALSE(crane->craneMode);
    EXPECT_TRUE(car->drivingEnabled);
    EXPECT_FLOAT_EQ(car->minPitch, 1);
    EXPECT_EQ(panel->gearText->text, "P");
}

TEST_F(Switchboard, CraneModeButtonsWorkRegardlessAndAStartWithTheHookOutEntersIt) {
    // The engine has not been started here: the direct calls skip both conditions that the key
    // checks.
    board->enterCraneMode();
    EXPECT_TRUE(crane->craneMode);
    board->leaveCraneMode();
    EXPECT_FALSE(crane->craneMode);
    // This is the crane's own flag, not the board's hookIsStowed that the key test sets. A start
    // that finds the crane not stowed goes straight into crane mode.
    crane->stowed = false;
    board->toggleCraneEngine();
    EXPECT_TRUE(crane->craneMode);
    board->toggleCraneEngine();
    EXPECT_FALSE(crane->craneMode) << "stopping the crane ends crane mode";
}

TEST_F(Switchboard, CabinViewOnlyWithTheTruckEngineOff) {
    board->toggleTruckEngine();
    // The truck's engine blocks only the way into the cabin view. With the engine on, the same key
    // still leads back to the main camera, so nobody is stuck inside.
    tap(keys->switchCabinCamera);
    EXPECT_TRUE(mainCam->enabled());
    board->toggleTruckEngine();
    tap(keys->switchCabinCamera);
    EXPECT_FALSE(mainCam->enabled());
    EXPECT_TRUE(cabin->enabled());
    board->toggleTruckEngine();
    tap(keys->switchCabinCamera);
    EXPECT_TRUE(mainCam->enabled()) << "it can always be left";
    EXPECT_FALSE(cabin->enabled());
}

TEST_F(Switchboard, SecondTrailerShowsOnlyWithTheTruckRunningAndUncoupled) {
    board->toggleSecondTrailer();
    EXPECT_FALSE(board->secondTrailer->activeSelf()) << "engine off";
    board->toggleTruckEngine();
    // The trailer component is disabled, so this flag keeps the value the test gives it.
    trailer->uncoupled = false;
    board->toggleSecondTrailer();
    EXPECT_FALSE(board->secondTrailer->activeSelf()) << "coupled";
    trailer->uncoupled = true;
    board->toggleSecondTrailer();
    EXPECT_TRUE(board->secondTrailer->activeSelf());
    // The second trailer and the single trailer's parts swap places: showing one hides the other.
    EXPECT_FALSE(board->singleTrailerPart1->activeSelf());
    EXPECT_TRUE(w.log().contains("acti"));
    // The truck is stopped first to show that hiding needs no engine, while showing does.
    board->toggleTruckEngine();
    board->toggleSecondTrailer();
    EXPECT_FALSE(board->secondTrailer->activeSelf()) << "hidden whatever the engine";
    EXPECT_TRUE(board->singleTrailerPart2->activeSelf());
    EXPECT_TRUE(w.log().contains("kapatti"));

    board->toggleSecondTrailerIcon();
    EXPECT_FALSE(board->secondTrailerIcon->enabled() && !board->secondTrailerIconHidden);
    // The truck was stopped above, so this starts it again; the icon then appears together with
    // its frame.
    board->toggleTruckEngine();
    board->toggleSecondTrailerIcon();
    EXPECT_TRUE(board->secondTrailerIcon->enabled());
    EXPECT_TRUE(board->iconFrame->enabled());
    board->toggleSecondTrailerIcon();
    EXPECT_FALSE(board->iconFrame->enabled());
}

// Both engines share one start and stop: a missing part is still named as the scene names it.
struct MissingPart {
    const char* field;
    // A plain function pointer is enough because the lambdas in the table capture nothing.
    void (*clear)(TruckCraneSwitchboard&);
    bool truck;
    bool stopFirst;  // the part is needed only to stop a running engine
};
// Takes over the full wiring of the fixture, so the cleared pointer is the only part missing from
// the board.
class SwitchboardMissing : public Switchboard, public ::testing::WithParamInterface<MissingPart> {};

TEST_P(SwitchboardMissing, APartIsNamedByItsSceneField) {
    const MissingPart& c = GetParam();
    TruckCraneSwitchboard& b = *board;
    auto toggle = [&] { c.truck ? b.toggleTruckEngine() : b.toggleCraneEngine(); };
    // The engine is started while the part is still there; the toggle after the clearing is then
    // the stop.
    if (c.stopFirst) toggle();
    // Taken from the fixture and not from the board, whose pointer may be the one cleared. The
    // cast gives both branches a common type.
    Component* drive = c.truck ? static_cast<Component*>(truck) : car;
    bool wasEnabled = drive->enabled();
    c.clear(b);
    EXPECT_NO_THROW(toggle());
    // Exactly one message is expected, with the object and component in front, so a message
    // repeated for one press would fail too.
    EXPECT_EQ(w.log().count(std::string("Board/ONOFFTruckCrane: \"") + c.field + "\" is not set"), 1u);
    // Only a failed start promises an unchanged drive. For a failed stop nothing is claimed about
    // it.
    if (!c.stopFirst) {
        EXPECT_EQ(drive->enabled(), wasEnabled) << "nothing started";
    }
}

// The drives are checked at the start and the sounds at the stop. The field doubles as the test's
// name, so it must be unique and hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Engines, SwitchboardMissing,
    ::testing::Values(
        MissingPart{"carControllerTruck", [](TruckCraneSwitchboard& b) { b.truckDrive = nullptr; }, true, false},
        MissingPart{"carControllerCrane", [](TruckCraneSwitchboard& b) { b.craneDrive = nullptr; }, false, false},
        MissingPart{"sound_Truck", [](TruckCraneSwitchboard& b) { b.truckEngineSound = nullptr; }, true, true},
        MissingPart{"sound_Crane", [](TruckCraneSwitchboard& b) { b.craneEngineSound = nullptr; }, false, true}),
    [](const auto& info) { return std::string(info.param.field); });

}  // namespace
}  // namespace cy::test
