// A headless engine on a scene written to a temporary assets folder.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "platform/audio/sound.h"
#include "platform/core/engine.h"
#include "platform/render/render_components.h"
#include "platform/ui/ui.h"

namespace cy::test {

// Registers the UI, render and audio types once per process, then TestWorld writes the given JSON
// as scene "t" in a new temporary folder and loads it in an Engine. Registration comes before the
// engine is made.
inline void registerPlatformTypes() {
    static bool done = false;
    if (done) return;
    done = true;
    registerUiTypes();
    registerRenderTypes();
    registerAudioTypes();
}

class TestWorld {
public:
    explicit TestWorld(const std::string& sceneJson) {
        registerPlatformTypes();
        std::random_device rd;
        dir_ = std::filesystem::temp_directory_path() / ("cy-test-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(dir_ / "scenes");
        // The temporary stream closes at the end of this statement, so the scene is on disk before
        // the engine reads it.
        std::ofstream(dir_ / "scenes" / "t.json") << sceneJson;
        EngineConfig cfg;
        cfg.assets = dir_;
        engine_ = std::make_unique<Engine>(cfg);
        loaded_ = engine_->loadSceneNow("t");
    }
    ~TestWorld() {
        // The engine goes before the folder it was given as assets.
        engine_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    Engine& engine() { return *engine_; }
    bool loaded() const { return loaded_; }
    // The path must name an object in the scene, since the result is dereferenced unchecked.
    SceneObject& object(const std::string& path) { return *engine_->find(path); }

private:
    std::filesystem::path dir_;
    std::unique_ptr<Engine> engine_;
    bool loaded_ = false;
};

}  // namespace cy::test
