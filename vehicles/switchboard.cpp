#include "vehicles/switchboard.h"

#include "controls/key_controller.h"
#include "platform/audio/sound.h"
#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/physics/physics.h"
#include "vehicles/cameras.h"
#include "vehicles/car_controller.h"
#include "vehicles/trailer.h"

namespace cy {

namespace {

// Entry i of a light list; a short list ends the operation there.
Light& lightAt(std::vector<Light*>& list, std::size_t i, const char* name) {
    if (i >= list.size()) throw MissingReference{name};
    return need(list[i], name);
}

void switchAll(std::vector<Light*>& list, bool on) {
    for (Light* l : list)
        if (l) l->setEnabled(on);
}

}  // namespace

SoundEmitter& ONOFFTruckCrane::mainSound() {
    return need(NEED(cameraCranTruck).object().getComponent<SoundEmitter>(),
                "cameraCranTruck (SoundEmitter)");
}

void ONOFFTruckCrane::setIconAlpha(UiImage* image, const char* name, int alpha) {
    need(image, name).color = Color::bytes(255, 255, 255, alpha);
}

// ---- engines ------------------------------------------------------------------------

// Every start plays the starter and then the running sound, also one that
// follows a stop made before the last start had finished: the routine in
// flight is replaced, not left to swallow the new start.
void ONOFFTruckCrane::beginStart() {
    stopRoutine("StartEngineIE");
    startEngineIE_Bool = true;
    startRoutine("StartEngineIE", StartEngineIE());
}

Routine ONOFFTruckCrane::StartEngineIE() {
    while (startEngineIE_Bool) {
        bool ok = guarded(*this, missing_, [&] { mainSound().playOneShot(startEngine, 1); });
        if (!ok) co_return;
        co_await WaitSeconds{kStarterSeconds};
        guarded(*this, missing_, [&] {
            if (startEngineIE_Sound_Truck) NEED(sound_Truck).play();
            if (startEngineIE_Sound_Crane) NEED(sound_Crane).play();
        });
        startEngineIE_Bool = false;
    }
}

void ONOFFTruckCrane::StartTruck() {
    guarded(*this, missing_, [&] {
        if (startTruck_Bool) {
            if (!onBlockCrane_Bool) return;  // the crane's engine runs
            beginStart();
            startEngineIE_Sound_Truck = true;
            onBlockTruck_Bool = false;
            CarControllerTruck& car = NEED(carControllerTruck);
            car.setEnabled(true);
            need(NEED(com1).getComponent<BoxCollider>(), "com1 (BoxCollider)").setEnabled(true);
            car.keyHorn_Bool = true;
            startTruck_Bool = false;
            NEED(cameraOrbitCarScript).cameraCraneTruck = true;
            turnIndicatorIE_Start_Bool = true;
        } else {
            CarControllerTruck& car = NEED(carControllerTruck);
            car.setEnabled(false);
            startEngineIE_Sound_Truck = false;
            startEngineIE_Bool = true;
            need(NEED(com1).getComponent<BoxCollider>(), "com1 (BoxCollider)").setEnabled(false);
            NEED(sound_Truck).stop();
            mainSound().playOneShot(stopEngine, 1);
            onBlockTruck_Bool = true;
            car.keyHorn_Bool = false;
            startTruck_Bool = true;
            turnIndicatorIE_Start_Bool = false;
        }
    });
}

void ONOFFTruckCrane::StartCrane() {
    guarded(*this, missing_, [&] {
        if (startCrane_Bool) {
            if (!onBlockTruck_Bool) return;  // the truck's engine runs
            beginStart();
            startEngineIE_Sound_Crane = true;
            onBlockCrane_Bool = false;
            CarControllerCrane& car = NEED(carControllerCrane);
            car.setEnabled(true);
            car.keyHorn_Bool = true;
            turnIndicatorIE_Start_Bool = true;
            NEED(cameraOrbitCarScript).cameraCraneTruck = false;
            CranePanelToggles& panel = NEED(InfoPanelCraneScript);
            panel.togglePanel();
            panel.togglePanelIcon();
            CheckONHook();
            startCrane_Bool = false;
        } else {
            CarControllerCrane& car = NEED(carControllerCrane);
            car.setEnabled(false);
            startEngineIE_Sound_Crane = false;
            startEngineIE_Bool = true;
            NEED(sound_Crane).stop();
            mainSound().playOneShot(stopEngine, 1);
            onBlockCrane_Bool = true;
            car.keyHorn_Bool = false;
            turnIndicatorIE_Start_Bool = false;
            NEED(craneController).setCraneMode(false);
            CranePanelToggles& panel = NEED(InfoPanelCraneScript);
            panel.togglePanel();
            panel.togglePanelIcon();
            startCrane_Bool = true;
        }
    });
}

// A crane started with its hook out goes straight into crane mode.
void ONOFFTruckCrane::CheckONHook() {
    guarded(*this, missing_, [&] {
        CraneModeControl& crane = NEED(craneControllerScript);
        if (!crane.hookStowed()) crane.setCraneMode(true);
    });
}

// ---- crane mode ------------------------------------------------------------------------

void ONOFFTruckCrane::craneModeOn() {
    NEED(craneControllerScript).setCraneMode(true);
    CarControllerCrane& car = NEED(carControllerCrane);
    car.blockCarController = false;
    car.minPitch = kCraneModePitch;
    NEED(craneController).setCraneMode(true);
    NEED(InfoPanelCraneScript).toggleGearText();
    keyOnCrane_Bool = false;
}

void ONOFFTruckCrane::craneModeOff() {
    NEED(craneControllerScript).setCraneMode(false);
    CarControllerCrane& car = NEED(carControllerCrane);
    car.blockCarController = true;
    car.minPitch = kDrivePitch;
    NEED(craneController).setCraneMode(false);
    NEED(InfoPanelCraneScript).toggleGearText();
    keyOnCrane_Bool = true;
}

void ONOFFTruckCrane::vincaktif() {
    guarded(*this, missing_, [&] { craneModeOn(); });
}

void ONOFFTruckCrane::vinckapali() {
    guarded(*this, missing_, [&] { craneModeOff(); });
}

// ---- lights ------------------------------------------------------------------------------

void ONOFFTruckCrane::HeadlightsON() {
    guarded(*this, missing_, [&] {
        if (startEngineIE_Sound_Truck) {
            lightAt(headlights_Truck, 0, "headlights_Truck").setEnabled(true);
            lightAt(headlights_Truck, 1, "headlights_Truck").setEnabled(true);
            NEED(materialTruck).enableKeyword("_EMISSION");
            setIconAlpha(headlightsImage, "headlightsImage", kFull);
        }
        if (startEngineIE_Sound_Crane) {
            lightAt(headlights_Crane, 0, "headlights_Crane").setEnabled(true);
            lightAt(headlights_Crane, 1, "headlights_Crane").setEnabled(true);
            NEED(materialCrane).enableKeyword("_EMISSION");
            setIconAlpha(headlightsImage, "headlightsImage", kFull);
        }
    });
}

// Everything that is there goes dark: a board with only the crane's lamps
// (the crane levels) must still switch them off.
void ONOFFTruckCrane::HeadlightsOFF() {
    guarded(*this, missing_, [&] {
        switchAll(headlights_Truck, false);
        switchAll(headlights_Crane, false);
        if (materialTruck) materialTruck->disableKeyword("_EMISSION");
        if (materialCrane) materialCrane->disableKeyword("_EMISSION");
        setIconAlpha(headlightsImage, "headlightsImage", kDimmed);
    });
}

// The icon is dimmed while the lamps are lit and full while they are dark.
void ONOFFTruckCrane::TurnIndicatorIEOn() {
    guarded(*this, missing_, [&] {
        if (turnIndicatorIE_Bool) {
            setIconAlpha(turnIndicatorImage, "turnIndicatorImage", kDimmed);
            if (startEngineIE_Sound_Truck) switchAll(turnIndicatorTruck, true);
            if (startEngineIE_Sound_Crane) switchAll(turnIndicatorCrane, true);
            turnIndicatorIE_Bool = false;
        } else {
            setIconAlpha(turnIndicatorImage, "turnIndicatorImage", kFull);
            switchAll(turnIndicatorTruck, false);
            switchAll(turnIndicatorCrane, false);
            turnIndicatorIE_Bool = true;
        }
    });
}

Routine ONOFFTruckCrane::TurnIndicatorIE() {
    for (;;) {
        TurnIndicatorIEOn();
        co_await WaitSeconds{kBlinkSeconds};
    }
}

// ---- second trailer ------------------------------------------------------------------------

void ONOFFTruckCrane::OnTrailer2() {
    guarded(*this, missing_, [&] {
        if (OnTrailer2_Bool) {
            if (startTruck_Bool || !NEED(trailerTruck).key_joinTrailer_Bool) return;
            NEED(dop1).setActive(false);
            NEED(dop2).setActive(false);
            NEED(trailer2).setActive(true);
            OnTrailer2_Bool = false;
            log().info("acti");
        } else {
            NEED(dop1).setActive(true);
            NEED(dop2).setActive(true);
            NEED(trailer2).setActive(false);
            OnTrailer2_Bool = true;
            log().info("kapatti");
        }
    });
}

void ONOFFTruckCrane::OnImageOnTraile() {
    guarded(*this, missing_, [&] {
        if (OnImageOnTraile2) {
            if (startTruck_Bool) return;
            NEED(trailer2Image).setEnabled(true);
            NEED(iconFrame).setEnabled(true);
            OnImageOnTraile2 = false;
        } else {
            NEED(trailer2Image).setEnabled(false);
            NEED(iconFrame).setEnabled(false);
            OnImageOnTraile2 = true;
        }
    });
}

// ---- every frame -----------------------------------------------------------------------------

void ONOFFTruckCrane::update() {
    guarded(*this, missing_, [&] {
        const KeyController& k = NEED(keyControllerScript);
        const InputState& in = input();

        // The cabin view opens only while the truck's engine is off; it can always be left.
        if (in.pressed(k.cameraCraneA_B) && onCameraCabine_Bool && onBlockTruck_Bool) {
            NEED(cameraCranTruck).setEnabled(false);
            NEED(camCabine).setEnabled(true);
            onCameraCabine_Bool = false;
        } else if (in.pressed(k.cameraCraneA_B) && !onCameraCabine_Bool) {
            NEED(cameraCranTruck).setEnabled(true);
            NEED(camCabine).setEnabled(false);
            onCameraCabine_Bool = true;
        }

        if (in.pressed(k.headlinghts) && keyHeadlights_Bool) {
            HeadlightsON();
            keyHeadlights_Bool = false;
        } else if (in.pressed(k.headlinghts) && !keyHeadlights_Bool) {
            HeadlightsOFF();
            keyHeadlights_Bool = true;
        }

        if (in.pressed(k.turning) && keyTurnIndicator_Bool && turnIndicatorIE_Start_Bool) {
            startRoutine("TurnIndicatorIE", TurnIndicatorIE());
            SoundEmitter& s = mainSound();
            s.clip = turnIndicatorSound;
            s.play();
            keyTurnIndicator_Bool = false;
        } else if (in.pressed(k.turning) && !keyTurnIndicator_Bool) {
            stopRoutine("TurnIndicatorIE");
            setIconAlpha(turnIndicatorImage, "turnIndicatorImage", kDimmed);
            mainSound().stop();
            switchAll(turnIndicatorTruck, false);
            switchAll(turnIndicatorCrane, false);
            keyTurnIndicator_Bool = true;
        }

        if (in.pressed(k.craneEngine)) StartCrane();

        const bool craneRuns = !startCrane_Bool;
        if (in.pressed(k.onOffCrane) && keyOnCrane_Bool && craneRuns && checkOoOffCraneTruck) craneModeOn();
        else if (in.pressed(k.onOffCrane) && !keyOnCrane_Bool && craneRuns && checkOoOffCraneTruck) craneModeOff();
    });
}

void registerSwitchboardTypes() { TypeRegistry::global().add<ONOFFTruckCrane>("ONOFFTruckCrane"); }

}  // namespace cy
