// The truck-crane switchboard: starts and stops the truck's and the crane's
// engines (each blocks the other), headlights, blinking indicators, crane
// mode, the second trailer and the camera choice.
#pragma once

#include <string>
#include <vector>

#include "controls/truck_crane.h"
#include "platform/core/reflect.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"

namespace cy {

class KeyController;
class CameraOrbitCar;
class CarControllerTruck;
class CarControllerCrane;
class SoundEmitter;
class Trailer;

class ONOFFTruckCrane : public HookStateListener {
public:
    static constexpr float kStarterSeconds = 0.5f;  // starter before the running sound
    static constexpr float kBlinkSeconds = 0.35f;   // one indicator phase
    static constexpr float kCraneModePitch = 0.75f, kDrivePitch = 1;
    static constexpr int kFull = 255, kDimmed = 50;  // icon alpha

    KeyController* keyControllerScript = nullptr;
    std::string startEngine = "starter";  // clips
    std::string stopEngine = "engine-stop";
    Camera* cameraCranTruck = nullptr;  // main camera; its SoundEmitter plays starter, stop and ticks
    Camera* camCabine = nullptr;
    CameraOrbitCar* cameraOrbitCarScript = nullptr;
    // Truck.
    Material* materialTruck = nullptr;
    std::vector<Light*> headlights_Truck;  // entries 0 and 1
    std::vector<Light*> turnIndicatorTruck;
    CarControllerTruck* carControllerTruck = nullptr;
    SoundEmitter* sound_Truck = nullptr;
    SceneObject* com1 = nullptr;  // its box collider is on while the truck engine runs
    SceneObject* dop1 = nullptr;
    SceneObject* dop2 = nullptr;
    SceneObject* trailer2 = nullptr;
    Trailer* trailerTruck = nullptr;  // the truck's trailer: its coupling flag is read
    UiImage* trailer2Image = nullptr;
    UiImage* iconFrame = nullptr;
    // Crane.
    Material* materialCrane = nullptr;
    std::vector<Light*> headlights_Crane;
    std::vector<Light*> turnIndicatorCrane;
    CarControllerCrane* carControllerCrane = nullptr;
    SoundEmitter* sound_Crane = nullptr;
    CraneModeControl* craneControllerScript = nullptr;  // the crane (crane/)
    UiImage* headlightsImage = nullptr;
    UiImage* turnIndicatorImage = nullptr;
    std::string turnIndicatorSound = "indicator";
    CraneModeControl* craneController = nullptr;
    CranePanelToggles* InfoPanelCraneScript = nullptr;  // the crane's info panel (crane/)

    void update() override;

    // Buttons.
    void StartTruck();
    void StartCrane();
    void vincaktif();   // crane mode on, whatever the state
    void vinckapali();  // crane mode off
    void CheckONHook();
    void OnTrailer2();
    void OnImageOnTraile();
    void HeadlightsON();
    void HeadlightsOFF();
    void TurnIndicatorIEOn();

    // State, named as the other parts read it.
    bool startEngineIE_Bool = true;   // the start routine still has to play
    bool startEngineIE_Sound_Truck = false;  // truck engine running
    bool startTruck_Bool = true;      // truck engine off
    bool onBlockTruck_Bool = true;    // truck engine off: the crane may start
    bool OnTrailer2_Bool = true;      // second trailer hidden
    bool OnImageOnTraile2 = true;     // its images hidden
    bool startEngineIE_Sound_Crane = false;
    bool startCrane_Bool = true;
    bool onBlockCrane_Bool = true;
    bool keyOnCrane_Bool = true;      // crane mode off
    bool onCameraCabine_Bool = true;  // main camera on
    bool checkOoOffCraneTruck = true; // the hook is stowed: the crane-mode key may act
    void setHookStowed(bool stowed) override { checkOoOffCraneTruck = stowed; }
    bool keyHeadlights_Bool = true;   // headlights off
    bool keyTurnIndicator_Bool = true;  // indicators off
    bool turnIndicatorIE_Bool = true; // next blink phase lights
    bool turnIndicatorIE_Start_Bool = false;  // an engine runs

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &ONOFFTruckCrane::keyControllerScript, {.required = true})
            .field("startEngine", &ONOFFTruckCrane::startEngine)
            .field("stopEngine", &ONOFFTruckCrane::stopEngine)
            .field("cameraCranTruck", &ONOFFTruckCrane::cameraCranTruck, {.required = true})
            .field("camCabine", &ONOFFTruckCrane::camCabine, {.required = true})
            .field("cameraOrbitCarScript", &ONOFFTruckCrane::cameraOrbitCarScript, {.required = true})
            .field("materialTruck", &ONOFFTruckCrane::materialTruck)
            .field("headlights_Truck", &ONOFFTruckCrane::headlights_Truck)
            .field("turnIndicatorTruck", &ONOFFTruckCrane::turnIndicatorTruck)
            .field("carControllerTruck", &ONOFFTruckCrane::carControllerTruck)
            .field("sound_Truck", &ONOFFTruckCrane::sound_Truck)
            .field("com1", &ONOFFTruckCrane::com1)
            .field("dop1", &ONOFFTruckCrane::dop1)
            .field("dop2", &ONOFFTruckCrane::dop2)
            .field("trailer2", &ONOFFTruckCrane::trailer2)
            .field("trailerTruck", &ONOFFTruckCrane::trailerTruck)
            .field("trailer2Image", &ONOFFTruckCrane::trailer2Image)
            .field("iconFrame", &ONOFFTruckCrane::iconFrame)
            .field("materialCrane", &ONOFFTruckCrane::materialCrane)
            .field("headlights_Crane", &ONOFFTruckCrane::headlights_Crane)
            .field("turnIndicatorCrane", &ONOFFTruckCrane::turnIndicatorCrane)
            .field("carControllerCrane", &ONOFFTruckCrane::carControllerCrane)
            .field("sound_Crane", &ONOFFTruckCrane::sound_Crane)
            .field("craneControllerScript", &ONOFFTruckCrane::craneControllerScript)
            .field("headlightsImage", &ONOFFTruckCrane::headlightsImage)
            .field("turnIndicatorImage", &ONOFFTruckCrane::turnIndicatorImage)
            .field("turnIndicatorSound", &ONOFFTruckCrane::turnIndicatorSound)
            .field("craneController", &ONOFFTruckCrane::craneController)
            .field("InfoPanelCraneScript", &ONOFFTruckCrane::InfoPanelCraneScript);
        t.op("StartTruck", &ONOFFTruckCrane::StartTruck)
            .op("StartCrane", &ONOFFTruckCrane::StartCrane)
            .op("vincaktif", &ONOFFTruckCrane::vincaktif)
            .op("vinckapali", &ONOFFTruckCrane::vinckapali)
            .op("CheckONHook", &ONOFFTruckCrane::CheckONHook)
            .op("OnTrailer2", &ONOFFTruckCrane::OnTrailer2)
            .op("OnImageOnTraile", &ONOFFTruckCrane::OnImageOnTraile);
    }

private:
    Routine StartEngineIE();
    Routine TurnIndicatorIE();
    void beginStart();
    void craneModeOn();
    void craneModeOff();
    SoundEmitter& mainSound();
    void setIconAlpha(UiImage* image, const char* name, int alpha);
    std::string missing_;
};

void registerSwitchboardTypes();

}  // namespace cy
