// Fuzzes the scene and prefab loader: any bytes give a scene or a LoadError, never a crash.
#include <cstdint>
#include <filesystem>
#include <string>

#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/core/scene.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static cy::Engine* engine = [] {
        cy::registerAllTypes();
        cy::EngineConfig c;
        c.assets = CY_SOURCE_ASSETS;  // prefabs the fuzzed scenes may name
        return new cy::Engine(std::move(c));
    }();
    std::string text(reinterpret_cast<const char*>(data), size);
    cy::Json doc;
    try {
        doc = cy::Json::parse(text, nullptr, true, true);
    } catch (const cy::Json::exception&) {
        return 0;
    }
    try {
        auto scene = cy::SceneLoader(*engine).loadJson(doc, "fuzz.json", "fuzz");
    } catch (const cy::LoadError&) {
    }
    return 0;
}
