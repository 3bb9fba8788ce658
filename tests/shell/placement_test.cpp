// Every component type is placed in a shipped scene or prefab, and every button
// operation is bound to something a player can press: a component that only a
// unit test reaches is one no player ever meets.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "app/game.h"
#include "platform/core/reflect.h"
#include "platform/core/scene.h"

namespace cy {
namespace {

namespace fs = std::filesystem;

// Types no scene places: the engine adds them itself, or they are called only from code.
const std::set<std::string> kPlacedByCode = {
    "SoundEmitter",  // also placed; listed for the ones the parking manager adds at set-up
};
// "Type.operation" pairs called only from code, never from a button.
const std::set<std::string> kCalledByCode = {
    "TimeDown.addTime",  // the time rewards call it through the countdown's instance
};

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

TEST(Placement, EveryComponentTypeIsPlacedAndEveryOperationBound) {
    registerAllTypes();
    Placed p = shipped();
    std::string unplaced, unbound;
    for (const TypeInfo* t : TypeRegistry::global().all()) {
        if (!p.types.count(t->name) && !kPlacedByCode.count(t->name)) unplaced += " " + t->name;
        for (const OpInfo& op : t->ops) {
            std::string call = t->name + "." + op.name;
            if (!p.calls.count(call) && !kCalledByCode.count(call)) unbound += " " + call;
        }
    }
    EXPECT_EQ(unplaced, "") << "component types no shipped scene or prefab places";
    EXPECT_EQ(unbound, "") << "operations no shipped button or event binds";
}

}  // namespace
}  // namespace cy
