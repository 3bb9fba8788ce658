/*
 * Turns key presses and button operations into changes of engines, lights, cameras, crane mode and
 * trailers. Bool members hold the state, and a press picks its direction from them. Both engines
 * share toggleEngine, which works through references to one side's members. The operations run
 * inside guarded, so a missing reference ends the rest of that operation. What takes time runs in
 * two routines started and stopped by name: the starter sequence and the indicator blinking.
 */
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
    // The bounds check comes first because indexing past the end of a vector is undefined.
    if (i >= list.size()) throw MissingReference{name};
    return need(list[i], name);
}

// Null entries are skipped and an empty list does nothing, unlike lightAt, which ends the
// operation.
void switchAll(std::vector<Light*>& list, bool on) {
    for (Light* l : list)
        if (l) l->setEnabled(on);
}

}  // namespace

// Looks the emitter up on each call; a missing camera or emitter ends the caller's operation, so
// call it inside guarded.
SoundEmitter& TruckCraneSwitchboard::mainSound() {
    return need(NEED(mainCamera).object().getComponent<SoundEmitter>(),
                "cameraCranTruck (SoundEmitter)");
}

// Replaces the whole colour with white at the given alpha, so a tint set on the icon is lost.
void TruckCraneSwitchboard::setIconAlpha(UiImage* image, const char* name, int alpha) {
    need(image, name).color = Color::bytes(255, 255, 255, alpha);
}

// ---- engines ------------------------------------------------------------------------

// Every start plays the starter and then the running sound, also one that
// follows a stop made before the last start had finished: the routine in
// flight is replaced, not left to swallow the new start.
void TruckCraneSwitchboard::beginStart() {
    stopRoutine("StartEngineIE");
    // Set before the routine starts: its loop tests this flag first and would end without a sound
    // after an earlier finished start had cleared it.
    starterPending = true;
    startRoutine("StartEngineIE", starterRoutine());
}

// The loop body runs once per start, because the flag is cleared at its end. The two halves are
// guarded separately since the wait between them must stay in the coroutine itself, outside the
// lambdas.
Routine TruckCraneSwitchboard::starterRoutine() {
    while (starterPending) {
        bool ok = guarded(*this, missing_, [&] { mainSound().playOneShot(starterClip, 1); });
        if (!ok) co_return;
        co_await WaitSeconds{kStarterSeconds};
        guarded(*this, missing_, [&] {
            // The run flags are read after the wait, so an engine stopped within that half second
            // gets no running sound.
            if (truckEngineRuns) NEED(truckEngineSound).play();
            if (craneEngineRuns) NEED(craneEngineSound).play();
        });
        starterPending = false;
    }
}

// The truck's and the crane's engines start and stop the same way; `extra` is
// what only one of them does (the truck's body collider, the crane's panel).
template <class Drive, class Extra>
void TruckCraneSwitchboard::toggleEngine(const EngineSide& side, Drive* const& drive, Extra extra) {
    // One press either starts or stops, chosen by startsNext. The caller supplies the guard, as
    // the lookups here can throw.
    if (side.startsNext) {
        // With the crane running, craneAllowsTruck is false, so a press for the truck returns here
        // before any sound or state change.
        if (!side.otherAllows) return;  // the other engine runs
        beginStart();
        side.runs = true;
        side.allowsOther = false;
        Drive& car = needMember(*this, drive, "drive");
        car.setEnabled(true);
        car.hornAllowed = true;
        // One flag serves both engines because they exclude each other; the indicator key reads
        // it.
        engineRuns = true;
        // Written on a start and left alone on a stop, so it keeps the side that started last.
        NEED(orbitCamera).followsTruck = side.cameraFollowsTruck;
        extra(true);
        side.startsNext = false;
    } else {
        Drive& car = needMember(*this, drive, "drive");
        car.setEnabled(false);
        side.runs = false;
        starterPending = true;
        needMember(*this, side.sound, "sound").stop();
        mainSound().playOneShot(stopClip, 1);
        side.allowsOther = true;
        car.hornAllowed = false;
        engineRuns = false;
        extra(false);
        side.startsNext = true;
    }
}

void TruckCraneSwitchboard::toggleTruckEngine() {
    guarded(*this, missing_, [&] {
        // The order must match EngineSide's fields: next, runs, allows other, other allows. They
        // are all bools, so a swapped pair would still compile.
        EngineSide truck{truckStartsNext, truckEngineRuns, truckAllowsCrane, craneAllowsTruck, truckEngineSound, true};
        toggleEngine(truck, truckDrive, [&](bool on) {
            need(NEED(truckCollider).getComponent<BoxCollider>(), "com1 (BoxCollider)").setEnabled(on);
        });
    });
}

void TruckCraneSwitchboard::toggleCraneEngine() {
    guarded(*this, missing_, [&] {
        // Mirrors the truck's list: the two allow flags change places, which is what makes each
        // engine block the other.
        EngineSide crane{craneStartsNext, craneEngineRuns, craneAllowsTruck, truckAllowsCrane, craneEngineSound, false};
        toggleEngine(crane, craneDrive, [&](bool on) {
            if (!on) NEED(sameCrane).setCraneMode(false);
            // The same two calls serve start and stop, so the panel relies on this step running
            // once per engine change.
            CranePanelToggles& toggles = NEED(panel);
            toggles.togglePanel();
            toggles.togglePanelIcon();
            // This call has its own guard, so a missing crane reference does not keep the rest of
            // the start from finishing.
            if (on) craneModeIfHookOut();
        });
    });
}

// A crane started with its hook out goes straight into crane mode.
void TruckCraneSwitchboard::craneModeIfHookOut() {
    guarded(*this, missing_, [&] {
        CraneModeControl& c = NEED(crane);
        if (!c.hookStowed()) c.setCraneMode(true);
    });
}

// ---- crane mode ------------------------------------------------------------------------

// Crane mode parks the truck: its drive lets go and its engine idles lower.
void TruckCraneSwitchboard::switchCraneMode(bool on) {
    // Has no guard of its own; callers provide it. The flag is written last, so when a reference
    // is missing the next key press asks for the same direction again.
    NEED(crane).setCraneMode(on);
    CraneTruckDrive& car = NEED(craneDrive);
    car.drivingEnabled = !on;
    car.minPitch = on ? kCraneModePitch : kDrivePitch;
    NEED(sameCrane).setCraneMode(on);
    NEED(panel).toggleGearText();
    craneModeIsOff = !on;
}

void TruckCraneSwitchboard::enterCraneMode() {
    // The button skips the engine and hook checks that update makes for the key.
    guarded(*this, missing_, [&] { switchCraneMode(true); });
}

void TruckCraneSwitchboard::leaveCraneMode() {
    guarded(*this, missing_, [&] { switchCraneMode(false); });
}

// ---- lights ------------------------------------------------------------------------------

void TruckCraneSwitchboard::headlightsOn() {
    guarded(*this, missing_, [&] {
        // Lights just the lamps of the running engine; with both stopped, neither lamps nor icon
        // change.
        if (truckEngineRuns) {
            // Entries 0 and 1 must both exist. With a single lamp in the list, that one lights,
            // then the operation ends before the material and icon.
            lightAt(truckHeadlights, 0, "headlights_Truck").setEnabled(true);
            lightAt(truckHeadlights, 1, "headlights_Truck").setEnabled(true);
            NEED(truckLampMaterial).enableKeyword("_EMISSION");
            setIconAlpha(headlightsIcon, "headlightsImage", kFull);
        }
        if (craneEngineRuns) {
            lightAt(craneHeadlights, 0, "headlights_Crane").setEnabled(true);
            lightAt(craneHeadlights, 1, "headlights_Crane").setEnabled(true);
            NEED(craneLampMaterial).enableKeyword("_EMISSION");
            setIconAlpha(headlightsIcon, "headlightsImage", kFull);
        }
    });
}

// Everything that is there goes dark: a board with only the crane's lamps
// (the crane levels) must still switch them off.
void TruckCraneSwitchboard::headlightsOff() {
    guarded(*this, missing_, [&] {
        switchAll(truckHeadlights, false);
        switchAll(craneHeadlights, false);
        if (truckLampMaterial) truckLampMaterial->disableKeyword("_EMISSION");
        if (craneLampMaterial) craneLampMaterial->disableKeyword("_EMISSION");
        // The icon is required, unlike the lamps and materials, so it comes last and the lamps are
        // dark by then.
        setIconAlpha(headlightsIcon, "headlightsImage", kDimmed);
    });
}

// The icon is dimmed while the lamps are lit and full while they are dark.
void TruckCraneSwitchboard::blinkIndicators() {
    guarded(*this, missing_, [&] {
        // Each call plays one phase and flips the flag; at 0.35 s a phase, a full blink takes 0.7
        // s.
        if (blinkLightsNext) {
            setIconAlpha(indicatorIcon, "turnIndicatorImage", kDimmed);
            if (truckEngineRuns) switchAll(truckIndicators, true);
            if (craneEngineRuns) switchAll(craneIndicators, true);
            blinkLightsNext = false;
        } else {
            setIconAlpha(indicatorIcon, "turnIndicatorImage", kFull);
            // Both lists go dark whichever engine runs, so lamps lit before an engine stopped do
            // not stay on.
            switchAll(truckIndicators, false);
            switchAll(craneIndicators, false);
            blinkLightsNext = true;
        }
    });
}

Routine TruckCraneSwitchboard::blinkRoutine() {
    // Has no exit of its own: update stops it by name. The first phase shows at once, before any
    // wait.
    for (;;) {
        blinkIndicators();
        co_await WaitSeconds{kBlinkSeconds};
    }
}

// ---- second trailer ------------------------------------------------------------------------

void TruckCraneSwitchboard::toggleSecondTrailer() {
    guarded(*this, missing_, [&] {
        if (secondTrailerHidden) {
            // Showing the second trailer needs the truck's engine on and its own trailer
            // uncoupled; hiding it has no condition. The trailer reference is looked up just when
            // the engine runs.
            if (truckStartsNext || !NEED(truckTrailer).uncoupled) return;
            NEED(singleTrailerPart1).setActive(false);
            NEED(singleTrailerPart2).setActive(false);
            NEED(secondTrailer).setActive(true);
            secondTrailerHidden = false;
            log().info("acti");
        } else {
            NEED(singleTrailerPart1).setActive(true);
            NEED(singleTrailerPart2).setActive(true);
            NEED(secondTrailer).setActive(false);
            secondTrailerHidden = true;
            log().info("kapatti");
        }
    });
}

void TruckCraneSwitchboard::toggleSecondTrailerIcon() {
    guarded(*this, missing_, [&] {
        if (secondTrailerIconHidden) {
            // Keeps a flag separate from the trailer's and tests the engine but not the coupling.
            if (truckStartsNext) return;
            NEED(secondTrailerIcon).setEnabled(true);
            NEED(iconFrame).setEnabled(true);
            secondTrailerIconHidden = false;
        } else {
            NEED(secondTrailerIcon).setEnabled(false);
            NEED(iconFrame).setEnabled(false);
            secondTrailerIconHidden = true;
        }
    });
}

// ---- every frame -----------------------------------------------------------------------------

void TruckCraneSwitchboard::StartButtonLook::show(UiButton* b, bool runs, Color running) {
    if (!b) return;
    if (!taken) {
        // The first call with a button records its look before anything is written, then falls
        // through to write the current state, even if the engine is off.
        label = b->label;
        offLabel = label + " off";
        color = b->color;
        taken = true;
    } else if (runs == shownRuns) {
        return;  // written when it changes, not every frame
    }
    shownRuns = runs;
    b->label = runs ? offLabel : label;
    b->color = runs ? running : color;
}

void TruckCraneSwitchboard::update() {
    // Both buttons are refreshed outside the guard, so they still follow the engines when the key
    // reference is missing.
    truckLook_.show(truckEngineButton, truckEngineRuns, runningColor);
    craneLook_.show(craneEngineButton, craneEngineRuns, runningColor);
    guarded(*this, missing_, [&] {
        const KeyController& k = NEED(keys);
        const InputState& in = input();

        // The cabin view opens only while the truck's engine is off; it can always be left.
        if (in.pressed(k.switchCabinCamera) && mainCameraOn && truckAllowsCrane) {
            NEED(mainCamera).setEnabled(false);
            NEED(cabinCamera).setEnabled(true);
            // The else between the branches matters: with a separate second test, this new value
            // would switch the view straight back on the same press. The headlight and indicator
            // pairs below work alike.
            mainCameraOn = false;
        } else if (in.pressed(k.switchCabinCamera) && !mainCameraOn) {
            NEED(mainCamera).setEnabled(true);
            NEED(cabinCamera).setEnabled(false);
            mainCameraOn = true;
        }

        if (in.pressed(k.headlights) && headlightsAreOff) {
            headlightsOn();
            headlightsAreOff = false;
        } else if (in.pressed(k.headlights) && !headlightsAreOff) {
            headlightsOff();
            headlightsAreOff = true;
        }

        // Switching on needs a running engine; switching off does not, so indicators left on after
        // a stop can still be cancelled.
        if (in.pressed(k.indicators) && indicatorsAreOff && engineRuns) {
            startRoutine("TurnIndicatorIE", blinkRoutine());
            SoundEmitter& s = mainSound();
            // Played as the emitter's clip rather than as a one-shot, and ended by stop() when the
            // indicators go off.
            s.clip = indicatorClip;
            s.play();
            indicatorsAreOff = false;
        } else if (in.pressed(k.indicators) && !indicatorsAreOff) {
            stopRoutine("TurnIndicatorIE");
            // The routine can be stopped in either phase, so icon and lamps are set to their off
            // look here.
            setIconAlpha(indicatorIcon, "turnIndicatorImage", kDimmed);
            mainSound().stop();
            switchAll(truckIndicators, false);
            switchAll(craneIndicators, false);
            indicatorsAreOff = true;
        }

        if (in.pressed(k.craneEngine)) toggleCraneEngine();

        // Read after the engine key is handled, so a start or stop in this same frame already
        // counts.
        const bool craneRuns = !craneStartsNext;
        // The flag for "off" doubles as the wanted state: true now means switch on.
        if (in.pressed(k.craneMode) && craneRuns && hookIsStowed) switchCraneMode(craneModeIsOff);
    });
}

// Registered under a name unlike the class name; describe in the header supplies the field and
// operation names.
void registerSwitchboardTypes() { TypeRegistry::global().add<TruckCraneSwitchboard>("ONOFFTruckCrane"); }

}  // namespace cy
