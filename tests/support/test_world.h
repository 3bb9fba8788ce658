// A headless engine over a throwaway assets folder, for component tests.
#pragma once

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/core/engine.h"
#include "platform/core/scene.h"
#include "platform/store/prefs_store.h"

namespace cy::test {

// The component types this test executable knows. Most link the whole game and
// get every type (all_types.cpp); a folder's own executable may register just its
// folder's, so that it links nothing else.
void registerTestTypes();
// Registers them once, however many worlds the executable makes.
inline void registerTestTypesOnce() {
    static const bool done = (registerTestTypes(), true);
    (void)done;
}

class TestWorld {
public:
    TestWorld() {
        static std::atomic<int> n{0};
        dir = std::filesystem::temp_directory_path() /
              ("cy-test-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        std::filesystem::create_directories(dir / "scenes");
        std::filesystem::create_directories(dir / "prefabs");
        registerTestTypesOnce();
        store = PrefsStore::inMemory();
        EngineConfig c;
        c.assets = dir;
        c.store = store.get();
        engine = std::make_unique<Engine>(std::move(c));
    }
    // A world running one scene, "t", made of this JSON.
    explicit TestWorld(const std::string& sceneJson) : TestWorld() { loaded_ = load("t", sceneJson); }
    ~TestWorld() {
        engine.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    void write(const std::string& relative, const std::string& text) {
        std::ofstream(dir / relative) << text;
    }
    void scene(const std::string& name, const std::string& json) { write("scenes/" + name + ".json", json); }
    void prefab(const std::string& name, const std::string& json) { write("prefabs/" + name + ".json", json); }
    // Writes and loads a scene at once.
    bool load(const std::string& name, const std::string& json) {
        scene(name, json);
        return engine->loadSceneNow(name);
    }
    void frames(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) engine->frame(dt);
    }
    // Runs frames until `seconds` of game time have passed.
    void run(float seconds, float dt = 0.02f) {
        int n = static_cast<int>(seconds / dt + 0.5f);
        frames(n, dt);
    }
    SceneObject* find(const std::string& path) { return engine->find(path); }
    bool loaded() const { return loaded_; }
    template <class T> T* component(const std::string& path) {
        SceneObject* o = find(path);
        return o ? o->getComponent<T>() : nullptr;
    }
    PrefsStore& prefs() { return *store; }
    Log& log() { return engine->log(); }

    std::filesystem::path dir;
    std::unique_ptr<PrefsStore> store;
    std::unique_ptr<Engine> engine;

private:
    bool loaded_ = false;
};

}  // namespace cy::test
