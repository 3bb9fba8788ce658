// Engine: the context every component reaches — clock, input, store, log,
// the running scene, class-wide instances, engine systems — and the frame loop.
#pragma once

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/clock.h"
#include "platform/core/event.h"
#include "platform/core/game_settings.h"
#include "platform/core/input.h"
#include "platform/core/log.h"
#include "platform/core/object.h"

namespace cy {

class PrefsStore;
class Scene;

// An engine layer that hooks into the frame: physics, audio, renderer.
class EngineSystem {
public:
    virtual ~EngineSystem() = default;
    virtual void fixedStep(float dt) {}          // after the physics-step operations
    virtual void frameStep() {}                  // after routines and delayed calls (service callbacks)
    virtual void lateFrame() {}                  // after the after-frame operations (audio follows)
    virtual void render() {}                     // render and UI
    virtual void rendered() {}                   // after render and UI, before the end-of-frame routines
    virtual void sceneUnloading(Scene&) {}
    virtual void sceneLoaded(Scene&) {}
    virtual void componentDestroyed(Component&) {}
};

struct EngineConfig {
    std::filesystem::path assets;  // holds scenes/, prefabs/, materials.json
    PrefsStore* store = nullptr;   // not owned
    GameSettings settings;
};

class Engine {
public:
    explicit Engine(EngineConfig config);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    FrameClock& clock() { return clock_; }
    InputState& input() { return input_; }
    PrefsStore& prefs() { return *config_.store; }
    Log& log() { return log_; }
    const GameSettings& settings() const { return config_.settings; }
    GameSettings& settings() { return config_.settings; }
    const std::filesystem::path& assets() const { return config_.assets; }

    // ---- frame -------------------------------------------------------------
    // Runs one frame of `realDelta` seconds (before time scale and the cap).
    void frame(float realDelta);

    // ---- scenes --------------------------------------------------------------
    Scene* scene() { return scene_.get(); }
    const std::string& sceneName() const;
    // Loads at once (start-up, tests). On a bad file: logs, keeps the old scene, returns false.
    bool loadSceneNow(const std::string& name);
    // Requested loads take effect after the current frame. A missing scene is
    // logged and the game stays where it is.
    bool loadScene(const std::string& name);
    // The loading-screen loader: shows the loading overlay, then loads.
    bool loadSceneBehindLoadingScreen(const std::string& name);
    void reloadActiveScene() { loadScene(sceneName()); }
    bool loadPending() const { return !pendingScene_.empty(); }
    // True while the loading overlay is up (the UI draws it).
    bool loadingScreenShown() const { return loadingScreenUntil_ > clock_.realtime; }
    static constexpr float kLoadingScreenSeconds = 0.6f;  // real time, so a quick load still shows it

    // Keeps a top-level object (and its tree) through scene loads.
    void markPersistent(SceneObject& o);

    // ---- objects ---------------------------------------------------------------
    // "A/B/C" from the scene root (persistent objects too).
    SceneObject* find(std::string_view path);
    SceneObject* findWithTag(std::string_view tag);              // active objects only
    std::vector<SceneObject*> findAllWithTag(std::string_view tag);  // active objects only
    template <class T> std::vector<T*> findComponents(bool includeInactive = false);
    // The same without a list: calls f(T&) for each (what a drawn frame uses).
    template <class T, class F> void forEachComponent(F&& f, bool includeInactive = false);
    template <class T> T* findComponent(bool includeInactive = false) {
        auto v = findComponents<T>(includeInactive);
        return v.empty() ? nullptr : v.front();
    }
    // A new top-level object in the running scene, active.
    SceneObject& createObject(std::string name);
    // Destroyed at the end of the frame; references to it read null from then on.
    void destroy(SceneObject& o);
    void destroy(Component& c);

    // Called by SceneObject when its tree joins the world or changes state.
    void objectEntered(SceneObject& o);
    void componentAdded(Component& c);
    void componentEnabledChanged(Component& c);
    void objectActiveChanged(SceneObject& o, bool nowActive);
    void detachRoot(SceneObject& o, std::unique_ptr<SceneObject>& out);
    void attachRoot(std::unique_ptr<SceneObject> o);
    // Every component in the world, in creation order (tools, benchmarks).
    const std::vector<Component*>& liveComponents() const { return live_; }
    // Changes whenever a component joins or leaves the world (systems cache lookups on it).
    std::uint64_t liveVersion() const { return liveVersion_; }
    // Changes whenever an object in the world moves to another parent (systems cache
    // what they worked out from who sits above whom on it).
    std::uint64_t hierarchyVersion() const { return hierarchyVersion_; }
    void hierarchyChanged() { ++hierarchyVersion_; }

    // ---- class-wide single instances -------------------------------------------
    template <class T> void setInstance(T* c) { instances_[typeid(T)] = c; }
    template <class T> T* instance() const {
        auto it = instances_.find(typeid(T));
        return it == instances_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // ---- systems ---------------------------------------------------------------
    template <class T> T* addSystem(std::unique_ptr<T> s) {
        T* raw = s.get();
        systemsByType_[typeid(T)] = raw;
        systems_.push_back(std::move(s));
        return raw;
    }
    template <class T> T* system() const {
        auto it = systemsByType_.find(typeid(T));
        return it == systemsByType_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // ---- routines and delayed calls ------------------------------------------
    void startRoutine(Component& owner, std::string name, Routine r);
    void stopRoutine(Component& owner, std::string_view name);
    bool routineRunning(const Component& owner, std::string_view name) const;
    void invoke(Component& owner, std::string name, float delay, std::function<void()> fn);
    void cancelInvoke(Component& owner, std::string_view name);
    bool isInvoking(const Component& owner, std::string_view name) const;

    // ---- application -----------------------------------------------------------
    void quit() { quitRequested_ = true; log_.info("quit requested"); }
    bool quitRequested() const { return quitRequested_; }
    // Opens market: and https: links only, never through a shell.
    bool openURL(const std::string& url);
    void setUrlOpener(std::function<bool(const std::string&)> f) { urlOpener_ = std::move(f); }
    static constexpr int kLowQuality = 0, kMediumQuality = 1, kHighQuality = 2;
    int qualityLevel() const { return quality_; }
    void setQualityLevel(int level);
    float audioVolume() const { return audioVolume_; }  // the global listener volume
    void setAudioVolume(float v) { audioVolume_ = clamp01(v); }
    Material* skyMaterial = nullptr;  // set by the scene or a sky component
    // Choices that last for this run of the game across scene loads, never saved
    // (the menu's music volume).
    std::map<std::string, float, std::less<>> sessionValues;

private:
    bool sceneExists(const std::string& name) const;
    void stopRoutines(Component& owner);
    struct RoutineSlot {
        Component* owner;
        std::string name;
        Routine routine;
        float wakeAt = 0;
        std::int64_t suspendedFrame = 0;
        std::uint64_t suspendedPass = 0;
        bool stopped = false;
    };
    struct DelayedCall {
        Component* owner;
        std::string name;
        float at;
        std::function<void()> fn;
        bool cancelled = false;
    };

    void runStarts();
    void runFixedSteps();
    void runRoutines(bool endOfFrame);
    void runDelayedCalls();
    void resumeSlot(RoutineSlot& s);
    void collectGarbage();
    void pruneRoutines();
    void applyPendingLoad();
    void swapInScene(std::unique_ptr<Scene> next);
    void teardown(std::vector<std::unique_ptr<SceneObject>>& roots);
    void activate(Component& c);
    void queueStart(Component& c);
    template <class F> void forEachObject(F&& f);

    EngineConfig config_;
    std::unique_ptr<PrefsStore> ownedStore_;
    FrameClock clock_;
    InputState input_;
    Log log_;
    std::unique_ptr<Scene> scene_;
    std::vector<std::unique_ptr<SceneObject>> persistent_;
    std::vector<Component*> live_;            // every component in the world, creation order
    std::uint64_t liveVersion_ = 0;
    std::uint64_t hierarchyVersion_ = 0;
    std::vector<Component*> startQueue_;
    std::vector<SceneObject*> deadObjects_;
    std::vector<Component*> deadComponents_;
    std::deque<RoutineSlot> routines_;
    std::vector<DelayedCall> delayed_;
    std::unordered_map<std::type_index, Component*> instances_;
    std::vector<std::unique_ptr<EngineSystem>> systems_;
    std::unordered_map<std::type_index, EngineSystem*> systemsByType_;
    std::string pendingScene_;
    std::uint64_t routinePass_ = 0;
    float loadingScreenUntil_ = 0;
    float fixedAccumulator_ = 0;
    bool quitRequested_ = false;
    int quality_ = 2;
    float audioVolume_ = 1;
    std::function<bool(const std::string&)> urlOpener_;
};

template <class T, class F> void Engine::forEachComponent(F&& f, bool includeInactive) {
    for (Component* c : live_)
        if (!c->destroyed() && (includeInactive || c->object().activeInHierarchy()))
            if (auto* t = dynamic_cast<T*>(c)) f(*t);
}

template <class T> std::vector<T*> Engine::findComponents(bool includeInactive) {
    std::vector<T*> out;
    forEachComponent<T>([&](T& t) { out.push_back(&t); }, includeInactive);
    return out;
}

}  // namespace cy
