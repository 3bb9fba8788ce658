// Every component type is placed in a shipped scene or prefab, and every button
// operation is bound to something a player can press: a component that only a
// unit test reaches is one no player ever meets.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/game.h"
#include "platform/audio/sound.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"
#include "platform/physics/physics.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"

namespace cy {
namespace {

namespace fs = std::filesystem;

// Types no shipped scene places on purpose.
const std::set<std::string> kNotPlaced = {
    "delete",  // erases every saved key whenever its scene starts: a developer tool, never shipped
};
// Operations the game calls from code only, never from a button.
const std::set<std::string> kCalledByCode = {
    "AdsManagerApplovin.ShowIntersLovin",  // the completion screens ask for it
    "AdsManagerApplovin.ShowBannerLovin",  // the second network's set-up
    "InfoPanelCrane.PanelCrane", "InfoPanelCrane.IconPanelCrane", "InfoPanelCrane.StartCraneText",  // the switchboard
    "HookCrane.UpDownHook", "HookCrane.Imp",  // the crane, when the hook is released
    "HookCrane.RotationHook",                 // does nothing; nothing calls it
    "DumpTruckController.MoveDumpBed", "DumpTruckController.UpdateLevers",
    "RotatingPart.SetMovementInput",          // the kit's keyboard input, every frame
    "Trailer.JointTrailerTruckON", "Trailer.JointTrailerTruckOFF",  // the coupling step
    "firebasemess.timex", "kargo.start",      // their own set-up
    "modkontrol.guncelle",                    // every frame
    "TimeDown.addTime",                       // the time rewards, through the countdown's instance
    "lovinreward.ShowRewardedAd", "lovinreward.ShowRewardedAdAdmob", "admobrwrd.ShowRewardedAd",  // nothing calls them
    "ChaseCamera.Snap",                       // level start and the look-back view
    "Moveliftcar.kaldir", "Moveliftcar.indir",  // the per-frame steps the held fork buttons run
    "DriveSelector.Select", "DriveSelector.Report",  // the test yard's drive scripts
    "MainMenu.Exit", "MainUtility.Exit",      // twins of giris.cik, which the menu's Exit button binds
    "admobrwrd.speedadd", "admobrwrd.skipRace",  // no speed boost or race in the game to reward
    // Where a tap loads the level, choosing again would only reload the menu; where Play starts it,
    // the saved index is the one to play (a won level's Next moves it), not the screen's last tap.
    "LevelSelect.SelectLevelNow", "LevelSelectForklift.SelectLevelNow", "LevelSelectHarbour.SelectLevelNow",
    "LevelSelectvinc.SelectLevelNow", "LevelSelectTraktor.SelectLevelNow",
    "MachineSwitch.Select",                   // Next (button and Tab) reaches both machines of the yard
    "ONOFFTruckCrane.CheckONHook",            // a step of the crane's start, which Crane engine runs
    "Moveliftcar.ss",                         // the rig sets the mast's speed: the start-up step has nothing to do
    "AdsManagerApplovin.RateMyGame",          // twin of giris.rate, which the menu's Rate button binds
    "AdsManagerApplovin.ShowFB",              // does nothing
    "openads.adShowing",                      // the app-open ad shows by itself when the game comes back
    // Twins of bombirileriac / bombirgeriac (the same boom joint), which the yard's Boom up / Boom down bind.
    "RearArron.bomkokac", "RearArron.bombacdur", "RearArron.bomkokkapat", "RearArron.bombkokkapatdur",
};
// Not placed yet, each for the reason beside it; each stays listed here until a scene has it.
const std::set<std::string> kPending = {};

struct Placed {
    std::set<std::string> types;
    std::set<std::string> calls;  // "Type.op"
};

void collectCall(const std::string& call, Placed& out) {
    auto dot = call.rfind('.');
    if (dot == std::string::npos) return;
    auto slash = call.rfind('/', dot);
    std::string type = call.substr(slash == std::string::npos ? 0 : slash + 1, dot - (slash == std::string::npos ? 0 : slash + 1));
    out.calls.insert(type + "." + call.substr(dot + 1));
}

void walk(const Json& j, const std::string& key, Placed& out) {
    if (j.is_object()) {
        if (key == "components" || j.contains("type")) {
            auto t = j.find("type");
            if (t != j.end() && t->is_string()) out.types.insert(t->get<std::string>());
        }
        if (key == "set")  // overrides name the types they touch: those are placed by the prefab
            for (auto& [path, types] : j.items())
                if (types.is_object())
                    for (auto& [type, fields] : types.items()) out.types.insert(type);
        for (auto& [k, v] : j.items()) {
            if (v.is_string() && (k == "call" || k.rfind("on", 0) == 0)) collectCall(v.get<std::string>(), out);
            walk(v, k, out);
        }
    } else if (j.is_array()) {
        for (auto& v : j) walk(v, key, out);
    }
}

Placed shipped() {
    Placed p;
    fs::path assets = CY_ASSETS;
    for (const char* dir : {"scenes", "prefabs"})
        for (auto& e : fs::directory_iterator(assets / dir))
            if (e.path().extension() == ".json") walk(SceneLoader::parseFile(e.path(), e.path().string()), "", p);
    return p;
}

// The engine's own building blocks (colliders, lights, buttons): scenes use what they need.
std::set<std::string> engineTypes() {
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
    registerPhysicsTypes();
    std::set<std::string> names;
    for (const TypeInfo* t : TypeRegistry::global().all()) names.insert(t->name);
    return names;
}

TEST(Placement, EveryComponentTypeIsPlacedAndEveryOperationBound) {
    const std::set<std::string> engine = engineTypes();
    registerAllTypes();
    Placed p = shipped();
    std::string unplaced, unbound;
    for (const TypeInfo* t : TypeRegistry::global().all()) {
        if (engine.count(t->name)) continue;
        bool placed = p.types.count(t->name) > 0;
        if (!placed && !kNotPlaced.count(t->name) && !kPending.count(t->name)) unplaced += " " + t->name;
        if (placed && kPending.count(t->name)) unplaced += " (placed now: drop from the pending list) " + t->name;
        for (const OpInfo& op : t->ops) {
            std::string call = t->name + "." + op.name;
            bool bound = p.calls.count(call) > 0;
            if (!bound && !kCalledByCode.count(call) && !kPending.count(call)) unbound += " " + call;
            if (bound && kPending.count(call)) unbound += " (bound now: drop from the pending list) " + call;
        }
    }
    EXPECT_EQ(unplaced, "") << "component types no shipped scene or prefab places";
    EXPECT_EQ(unbound, "") << "operations no shipped button or event binds";
}

}  // namespace
}  // namespace cy
