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
class TruckCraneCamera;
class TruckDrive;
class CraneTruckDrive;
class SoundEmitter;
class Trailer;

class TruckCraneSwitchboard : public HookStateListener {
public:
    static constexpr float kStarterSeconds = 0.5f;  // starter before the running sound
    static constexpr float kBlinkSeconds = 0.35f;   // one indicator phase
    static constexpr float kCraneModePitch = 0.75f, kDrivePitch = 1;
    static constexpr int kFull = 255, kDimmed = 50;  // icon alpha

    KeyController* keys = nullptr;
    std::string starterClip = "starter";  // clips
    std::string stopClip = "engine-stop";
    Camera* mainCamera = nullptr;  // main camera; its SoundEmitter plays starter, stop and ticks
    Camera* cabinCamera = nullptr;
    TruckCraneCamera* orbitCamera = nullptr;
    // Truck.
    Material* truckLampMaterial = nullptr;
    std::vector<Light*> truckHeadlights;  // entries 0 and 1
    std::vector<Light*> truckIndicators;
    TruckDrive* truckDrive = nullptr;
    SoundEmitter* truckEngineSound = nullptr;
    SceneObject* truckCollider = nullptr;  // its box collider is on while the truck engine runs
    SceneObject* singleTrailerPart1 = nullptr;
    SceneObject* singleTrailerPart2 = nullptr;
    SceneObject* secondTrailer = nullptr;
    Trailer* truckTrailer = nullptr;  // the truck's trailer: its coupling flag is read
    UiImage* secondTrailerIcon = nullptr;
    UiImage* iconFrame = nullptr;
    // Crane.
    Material* craneLampMaterial = nullptr;
    std::vector<Light*> craneHeadlights;
    std::vector<Light*> craneIndicators;
    CraneTruckDrive* craneDrive = nullptr;
    SoundEmitter* craneEngineSound = nullptr;
    CraneModeControl* crane = nullptr;  // the crane (crane/)
    UiImage* headlightsIcon = nullptr;
    UiImage* indicatorIcon = nullptr;
    std::string indicatorClip = "indicator";
    CraneModeControl* sameCrane = nullptr;
    CranePanelToggles* panel = nullptr;  // the crane's info panel (crane/)
    // The start buttons show whether their engine runs: "Engine" becomes "Engine off".
    UiButton* truckEngineButton = nullptr;
    UiButton* craneEngineButton = nullptr;
    Color runningColor = Color::bytes(163, 58, 44, 255);

    void update() override;

    // Buttons.
    void toggleTruckEngine();
    void toggleCraneEngine();
    void enterCraneMode();  // crane mode on, whatever the state
    void leaveCraneMode();
    void craneModeIfHookOut();
    void toggleSecondTrailer();
    void toggleSecondTrailerIcon();

    // State, named as the other parts read it.
    bool starterPending = true;  // the start routine still has to play
    bool truckEngineRuns = false;
    bool truckStartsNext = true;   // truck engine off
    bool truckAllowsCrane = true;  // truck engine off: the crane may start
    bool secondTrailerHidden = true;
    bool secondTrailerIconHidden = true;  // its images hidden
    bool craneEngineRuns = false;
    bool craneStartsNext = true;
    bool craneAllowsTruck = true;
    bool craneModeIsOff = true;
    bool mainCameraOn = true;
    bool hookIsStowed = true;  // the hook is stowed: the crane-mode key may act
    void setHookStowed(bool stowed) override { hookIsStowed = stowed; }
    bool headlightsAreOff = true;
    bool indicatorsAreOff = true;
    bool blinkLightsNext = true;  // next blink phase lights
    bool engineRuns = false;

    template <class B> static void describe(B& t) {
        t.field("keyControllerScript", &TruckCraneSwitchboard::keys, {.required = true})
            .field("startEngine", &TruckCraneSwitchboard::starterClip)
            .field("stopEngine", &TruckCraneSwitchboard::stopClip)
            .field("cameraCranTruck", &TruckCraneSwitchboard::mainCamera, {.required = true})
            .field("camCabine", &TruckCraneSwitchboard::cabinCamera, {.required = true})
            .field("cameraOrbitCarScript", &TruckCraneSwitchboard::orbitCamera, {.required = true})
            .field("materialTruck", &TruckCraneSwitchboard::truckLampMaterial)
            .field("headlights_Truck", &TruckCraneSwitchboard::truckHeadlights)
            .field("turnIndicatorTruck", &TruckCraneSwitchboard::truckIndicators)
            .field("carControllerTruck", &TruckCraneSwitchboard::truckDrive)
            .field("sound_Truck", &TruckCraneSwitchboard::truckEngineSound)
            .field("com1", &TruckCraneSwitchboard::truckCollider)
            .field("dop1", &TruckCraneSwitchboard::singleTrailerPart1)
            .field("dop2", &TruckCraneSwitchboard::singleTrailerPart2)
            .field("trailer2", &TruckCraneSwitchboard::secondTrailer)
            .field("trailerTruck", &TruckCraneSwitchboard::truckTrailer)
            .field("trailer2Image", &TruckCraneSwitchboard::secondTrailerIcon)
            .field("iconFrame", &TruckCraneSwitchboard::iconFrame)
            .field("materialCrane", &TruckCraneSwitchboard::craneLampMaterial)
            .field("headlights_Crane", &TruckCraneSwitchboard::craneHeadlights)
            .field("turnIndicatorCrane", &TruckCraneSwitchboard::craneIndicators)
            .field("carControllerCrane", &TruckCraneSwitchboard::craneDrive)
            .field("sound_Crane", &TruckCraneSwitchboard::craneEngineSound)
            .field("craneControllerScript", &TruckCraneSwitchboard::crane)
            .field("headlightsImage", &TruckCraneSwitchboard::headlightsIcon)
            .field("turnIndicatorImage", &TruckCraneSwitchboard::indicatorIcon)
            .field("turnIndicatorSound", &TruckCraneSwitchboard::indicatorClip)
            .field("craneController", &TruckCraneSwitchboard::sameCrane)
            .field("InfoPanelCraneScript", &TruckCraneSwitchboard::panel)
            .field("truckEngineButton", &TruckCraneSwitchboard::truckEngineButton)
            .field("craneEngineButton", &TruckCraneSwitchboard::craneEngineButton)
            .field("runningColor", &TruckCraneSwitchboard::runningColor);
        t.op("StartTruck", &TruckCraneSwitchboard::toggleTruckEngine)
            .op("StartCrane", &TruckCraneSwitchboard::toggleCraneEngine)
            .op("vincaktif", &TruckCraneSwitchboard::enterCraneMode)
            .op("vinckapali", &TruckCraneSwitchboard::leaveCraneMode)
            .op("CheckONHook", &TruckCraneSwitchboard::craneModeIfHookOut)
            .op("OnTrailer2", &TruckCraneSwitchboard::toggleSecondTrailer)
            .op("OnImageOnTraile", &TruckCraneSwitchboard::toggleSecondTrailerIcon);
    }

private:
    // A start button as the scene made it, to go back to when its engine stops.
    struct StartButtonLook {
        std::string label, offLabel;
        Color color;
        bool taken = false;
        bool shownRuns = false;
        void show(UiButton* b, bool runs, Color running);
    };
    StartButtonLook truckLook_, craneLook_;
    void headlightsOn();
    void headlightsOff();
    void blinkIndicators();
    // One engine's state, as the shared start and stop see it.
    struct EngineSide {
        bool& startsNext;  // the engine is off
        bool& runs;
        bool& allowsOther;  // the other engine may start
        const bool& otherAllows;
        SoundEmitter* const& sound;
        bool cameraFollowsTruck;
    };
    template <class Drive, class Extra> void toggleEngine(const EngineSide& side, Drive* const& drive, Extra extra);
    Routine starterRoutine();
    Routine blinkRoutine();
    void beginStart();
    void switchCraneMode(bool on);
    SoundEmitter& mainSound();
    void setIconAlpha(UiImage* image, const char* name, int alpha);
    std::string missing_;
};

void registerSwitchboardTypes();

}  // namespace cy
