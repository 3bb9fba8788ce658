/*
 * Runs the world frame by frame: it wakes components, calls their callbacks in a fixed order,
 * resumes routines and swaps scenes. Components enter through objectEntered or componentAdded,
 * which list them in live_ and wake them if active; start() then waits in startQueue_ for the next
 * runStarts. destroy() only marks and queues, and collectGarbage() frees later, so the raw
 * pointers in live_, routines_ and delayed_ stay usable while loops walk them. loadScene likewise
 * only records a name, which the end of the frame acts on.
 */
#include "platform/core/engine.h"

#include <algorithm>
#include <cstring>

#include "platform/core/scene.h"
#include "platform/store/prefs_store.h"

namespace cy {

Engine::Engine(EngineConfig config) : config_(std::move(config)) {
    // prefs() dereferences this pointer unchecked, so a caller that gives no store gets one held
    // in memory and owned here.
    if (!config_.store) {
        ownedStore_ = PrefsStore::inMemory();
        config_.store = ownedStore_.get();
    }
}

Engine::~Engine() {
    // Tear the world down while the systems still exist.
    if (scene_) teardown(scene_->roots);
    teardown(persistent_);
    // Scene and persistent trees are both marked before this single pass, so onDestroy runs while
    // the objects of either set are still allocated.
    collectGarbage();
    scene_.reset();
    persistent_.clear();
    routines_.clear();
    systems_.clear();
}

const std::string& Engine::sceneName() const {
    static const std::string none;
    return scene_ ? scene_->name : none;
}

// ---- the frame ---------------------------------------------------------------------
//
// One frame, in this order (components rely on it; keep it true):
//   0. clock: delta = min(real delta, 1/3 s) x time scale; input axes step
//   1. set-up (start) of every component enabled since the last frame
//   2. physics steps, as many 0.02 s steps of scaled time as the frame needs (none at
//      time scale 0); each: physics-step operations -> physics step -> trigger and
//      collision callbacks (EngineSystem::fixedStep). Inside, delta reads the step.
//   3. per-frame operations (update); set-up of components created meanwhile
//   4. routines waiting a frame or seconds resume; delayed calls fire; systems' frame
//      step (outside services deliver their callbacks here; moving bodies are shown
//      between their last two physics steps, by how far the frame is into the next)
//   5. after-frame operations (lateUpdate); systems' late frame (audio follows)
//   6. render and UI; the bodies go back to their stepped poses
//   7. routines waiting for the end of the frame resume
//   8. destroyed objects go; a requested scene load takes effect
void Engine::frame(float realDelta) {
    if (!(realDelta >= 0)) realDelta = 0;  // NaN or negative from a bad clock
    float dt = std::min(realDelta, clock_.maximumDeltaTime);
    // Real time takes the whole delta while the other clocks take the capped one: a 0.5 s frame at
    // scale 1 adds 0.5 here but only 1/3 to game time.
    clock_.realtime += realDelta;
    clock_.unscaledDeltaTime = dt;
    clock_.deltaTime = dt * clock_.timeScale;
    clock_.time += clock_.deltaTime;
    ++clock_.frameCount;
    input_.beginFrame(dt, clock_.time - clock_.deltaTime, clock_.time);

    runStarts();
    runFixedSteps();

    // The count is fixed before the loop, so components added by an update wait for a later pass.
    // Indexing is needed because adding one may reallocate live_.
    std::size_t n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!(c->skips_ & Component::kSkipsUpdate) && c->started_ && c->isActiveAndEnabled()) c->update();
    }
    runStarts();

    runRoutines(false);
    runDelayedCalls();
    runStarts();
    for (std::size_t i = 0; i < systems_.size(); ++i) systems_[i]->frameStep();
    runStarts();

    n = live_.size();
    for (std::size_t i = 0; i < n; ++i) {
        Component* c = live_[i];
        if (!(c->skips_ & Component::kSkipsLateUpdate) && c->started_ && c->isActiveAndEnabled()) c->lateUpdate();
    }
    runStarts();
    for (auto& s : systems_) s->lateFrame();

    for (auto& s : systems_) s->render();
    for (auto& s : systems_) s->rendered();

    runRoutines(true);

    collectGarbage();
    input_.endFrame();
    // Kept last because it tears down the old scene, whose components the loops above still point
    // to.
    applyPendingLoad();
}

void Engine::runStarts() {
    // A start may enable or create more components: loop until the queue is empty.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i];
        // Cleared before the check, so a component that was disabled while queued can be queued
        // again when it is enabled.
        c->startQueued_ = false;
        if (c->started_ || !c->isActiveAndEnabled()) continue;
        // Set before the call, so a start() that disables and re-enables its own component does
        // not queue it a second time.
        c->started_ = true;
        c->start();
    }
    startQueue_.clear();
}

void Engine::runFixedSteps() {
    float step = clock_.fixedDeltaTime;
    if (step <= 0) return;
    fixedAccumulator_ += clock_.deltaTime;
    // Bounds the catch-up work in one frame: with the default values, 1/3 / 0.02 truncates to 16,
    // plus one makes 17 steps.
    const int maxSteps = static_cast<int>(clock_.maximumDeltaTime / step) + 1;
    float frameTime = clock_.time, frameDelta = clock_.deltaTime;
    int steps = 0;
    // The small tolerance absorbs float rounding: with a 0.02 step, 0.019999 left over still
    // counts as a whole step instead of slipping to the next frame.
    while (fixedAccumulator_ >= step * 0.9999f && steps < maxSteps) {
        fixedAccumulator_ -= step;
        ++steps;
        clock_.inFixedStep = true;
        clock_.fixedTime += step;
        // Physics-step code reads the same clock fields as frame code, so they hold step values
        // here and go back to the frame's values after each step.
        clock_.time = clock_.fixedTime;
        clock_.deltaTime = step;
        std::size_t n = live_.size();
        for (std::size_t i = 0; i < n; ++i) {
            Component* c = live_[i];
            if (!(c->skips_ & Component::kSkipsFixedUpdate) && c->started_ && c->isActiveAndEnabled()) c->fixedUpdate();
        }
        for (auto& s : systems_) s->fixedStep(step);
        clock_.inFixedStep = false;
        clock_.time = frameTime;
        clock_.deltaTime = frameDelta;
    }
    // At the cap the backlog is cut to one step, so a slow stretch loses physics time rather than
    // making every later frame run the maximum.
    if (steps == maxSteps) fixedAccumulator_ = std::min(fixedAccumulator_, step);
    // A 0.05 s frame starting from nothing runs two steps and leaves 0.01, a share of 0.5. The
    // clamp also covers the slightly negative rest that the tolerance above can leave.
    clock_.fixedStepShare = std::clamp(fixedAccumulator_ / step, 0.0f, 1.0f);
    // Keep the physics clock within a step of the frame clock.
    if (clock_.fixedTime > frameTime + step) clock_.fixedTime = frameTime;
}

// ---- routines and delayed calls ---------------------------------------------------------

void Engine::resumeSlot(RoutineSlot& s) {
    // Stays false if resume() throws, so a failed routine is logged and then stopped just like a
    // finished one.
    bool alive = false;
    try {
        alive = s.routine.resume();
    } catch (const std::exception& e) {
        log_.error(std::string("routine \"") + s.name + "\" of " + s.owner->typeName() + " failed: " + e.what());
    }
    if (!alive) { s.stopped = true; return; }
    // The frame and pass are noted on each suspension so that runRoutines does not resume the
    // routine again within the same pass.
    s.suspendedFrame = clock_.frameCount;
    s.suspendedPass = routinePass_;
    // Measured on scaled time, so a wait in seconds stands still while the time scale is 0.
    if (s.routine.wait() == Routine::Wait::Seconds) s.wakeAt = clock_.time + s.routine.waitSeconds();
}

void Engine::startRoutine(Component& owner, std::string name, Routine r) {
    if (!r.valid() || owner.destroyed()) return;
    routines_.push_back({&owner, std::move(name), std::move(r)});
    // The routine runs up to its first wait inside this call. That may start further routines
    // while resumeSlot holds a reference to this slot, which stays valid because push_back on a
    // deque does not move existing elements.
    resumeSlot(routines_.back());
}

void Engine::stopRoutine(Component& owner, std::string_view name) {
    // Only marks the slot, since a routine may stop itself or others while runRoutines is walking
    // the list; pruneRoutines erases it later.
    for (auto& s : routines_)
        if (s.owner == &owner && s.name == name) s.stopped = true;
}

void Engine::stopRoutines(Component& owner) {
    for (auto& s : routines_)
        if (s.owner == &owner) s.stopped = true;
}

bool Engine::routineRunning(const Component& owner, std::string_view name) const {
    for (auto& s : routines_)
        if (s.owner == &owner && s.name == name && !s.stopped) return true;
    return false;
}

void Engine::runRoutines(bool endOfFrame) {
    ++routinePass_;
    std::size_t n = routines_.size();
    for (std::size_t i = 0; i < n; ++i) {
        RoutineSlot& s = routines_[i];
        if (s.stopped) continue;
        if (s.owner->destroyed()) { s.stopped = true; continue; }
        Routine::Wait w = s.routine.wait();
        bool due = false;
        // Compares passes, not frames, so a routine that suspended earlier in this frame is still
        // due at its end. One resumed in pass 12 that waits for the end of the frame again has 12
        // < 12 false, and so waits for the next frame.
        if (endOfFrame) due = w == Routine::Wait::EndOfFrame && s.suspendedPass < routinePass_;
        else if (w == Routine::Wait::Frame) due = s.suspendedFrame < clock_.frameCount;
        else if (w == Routine::Wait::Seconds) due = s.suspendedFrame < clock_.frameCount && clock_.time >= s.wakeAt;
        if (due) resumeSlot(s);
    }
}

void Engine::invoke(Component& owner, std::string name, float delay, std::function<void()> fn) {
    // A negative delay counts as zero, but even then the call waits for runDelayedCalls and never
    // runs inside invoke.
    delayed_.push_back({&owner, std::move(name), clock_.time + std::max(0.0f, delay), std::move(fn)});
}

void Engine::cancelInvoke(Component& owner, std::string_view name) {
    for (auto& d : delayed_)
        if (d.owner == &owner && d.name == name) d.cancelled = true;
}

bool Engine::isInvoking(const Component& owner, std::string_view name) const {
    for (auto& d : delayed_)
        if (d.owner == &owner && d.name == name && !d.cancelled) return true;
    return false;
}

void Engine::runDelayedCalls() {
    // Calls added by a running call lie beyond this count, so a zero-delay call that reschedules
    // itself runs once a frame instead of looping here.
    std::size_t n = delayed_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (delayed_[i].cancelled || delayed_[i].owner->destroyed() || clock_.time < delayed_[i].at) continue;
        // Marked as done before it runs, so isInvoking no longer counts this entry inside the
        // call, and the erase below removes it.
        delayed_[i].cancelled = true;
        auto fn = std::move(delayed_[i].fn);  // the call may add delayed calls
        fn();
    }
    std::erase_if(delayed_, [](const DelayedCall& d) { return d.cancelled; });
}

// ---- lifecycle ------------------------------------------------------------------------

void Engine::objectEntered(SceneObject& root) {
    // Register the whole tree first, then activate it top down.
    std::vector<SceneObject*> stack{&root};
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        o->inWorld_ = true;
        for (auto& c : o->components_) live_.push_back(c.get());
        ++liveVersion_;
        // Reversed, so the first child comes off the stack first: siblings keep the scene's order.
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
    // A root has no parent to inherit from and counts as under an active one; a child tree takes
    // its parent's current state.
    root.propagateActive(root.parent_ ? root.parent_->activeInHierarchy_ : true);
}

void Engine::componentAdded(Component& c) {
    live_.push_back(&c);
    ++liveVersion_;
    if (c.object().activeInHierarchy()) activate(c);
}

// Wakes a component the first time its object is active and enables it on each activation; awake()
// runs once at most, and start() is only queued.
void Engine::activate(Component& c) {
    if (c.destroyed_) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        c.awake();
    }
    // Checked afresh because awake() may have disabled or destroyed the component, or deactivated
    // its object.
    if (c.enabled_ && !c.destroyed_ && c.object().activeInHierarchy()) {
        c.onEnable();
        queueStart(c);
    }
}

void Engine::queueStart(Component& c) {
    if (!c.started_ && !c.startQueued_) {
        c.startQueued_ = true;
        startQueue_.push_back(&c);
    }
}

void Engine::componentEnabledChanged(Component& c) {
    // A component that has not woken needs nothing now: activate() reads enabled_ when its object
    // becomes active.
    if (!c.object().inWorld_ || !c.object().activeInHierarchy() || !c.awoken_) return;
    if (c.enabled_) {
        c.onEnable();
        queueStart(c);
    } else {
        c.onDisable();
    }
}

void Engine::objectActiveChanged(SceneObject& o, bool nowActive) {
    // Indexed because awake() or onEnable() may add a component to this object and reallocate the
    // list; the components themselves do not move.
    for (std::size_t i = 0; i < o.components_.size(); ++i) {
        Component& c = *o.components_[i];
        if (c.destroyed_) continue;
        if (nowActive) {
            activate(c);
        } else {
            if (c.awoken_ && c.enabled_) c.onDisable();
            stopRoutines(c);  // deactivating an object stops its routines
        }
    }
}

void Engine::destroy(SceneObject& o) {
    if (o.destroyed_) return;
    // Deactivation comes before the marks below, because objectActiveChanged skips destroyed
    // components and they would miss onDisable.
    if (o.inWorld_ && o.activeInHierarchy_) {
        o.activeSelf_ = false;
        o.propagateActive(false);
    }
    std::vector<SceneObject*> stack{&o};
    while (!stack.empty()) {
        SceneObject* x = stack.back();
        stack.pop_back();
        x->destroyed_ = true;
        for (auto& c : x->components_) {
            if (!c->destroyed_) {
                c->destroyed_ = true;
                stopRoutines(*c);
            }
        }
        for (auto& ch : x->children_) stack.push_back(ch.get());
    }
    // Only the top of the tree is queued; collectGarbage walks down to the rest.
    deadObjects_.push_back(&o);
}

void Engine::destroy(Component& c) {
    if (c.destroyed_) return;
    // onDisable goes only to a component that is awake, enabled and on an active object.
    if (c.awoken_ && c.enabled_ && c.object().activeInHierarchy()) c.onDisable();
    c.destroyed_ = true;
    stopRoutines(c);
    deadComponents_.push_back(&c);
}

void Engine::collectGarbage() {
    if (deadObjects_.empty() && deadComponents_.empty()) {
        pruneRoutines();
        return;
    }
    DeadSet dead;
    // Working from copies with the queues emptied lets onDestroy call destroy(): those objects go
    // into the fresh queues and wait for the next collection.
    std::vector<Component*> comps = deadComponents_;
    std::vector<SceneObject*> roots = deadObjects_;
    deadComponents_.clear();
    deadObjects_.clear();
    for (SceneObject* o : roots) {
        std::vector<SceneObject*> stack{o};
        while (!stack.empty()) {
            SceneObject* x = stack.back();
            stack.pop_back();
            dead.insert(x);
            for (auto& c : x->components_) comps.push_back(c.get());
            for (auto& ch : x->children_) stack.push_back(ch.get());
        }
    }
    for (Component* c : comps) {
        // A component destroyed by itself and then along with its object is listed twice; the set
        // makes sure onDestroy runs once.
        if (dead.count(c)) continue;
        dead.insert(c);
        if (c->awoken_) c->onDestroy();
        for (auto& s : systems_) s->componentDestroyed(*c);
        // Drops class-wide entries that point to this component, so instance() returns null rather
        // than a dangling pointer.
        for (auto it = instances_.begin(); it != instances_.end();)
            it = it->second == c ? instances_.erase(it) : std::next(it);
    }
    // From here to clearDeadReferences, every list and surviving component lets go of the dead
    // while their memory is still valid; freeing must stay after that.
    std::erase_if(live_, [&](Component* c) { return dead.count(c) > 0; });
    ++liveVersion_;
    std::erase_if(startQueue_, [&](Component* c) { return dead.count(c) > 0; });
    std::erase_if(delayed_, [&](const DelayedCall& d) { return dead.count(d.owner) > 0; });
    for (auto& s : routines_)
        if (dead.count(s.owner)) s.stopped = true;
    pruneRoutines();
    for (Component* c : live_) clearDeadReferences(*c, dead);

    // Free: components of surviving objects, then whole dead trees.
    for (Component* c : comps) {
        SceneObject& o = c->object();
        if (dead.count(&o)) continue;
        std::erase_if(o.components_, [&](const std::unique_ptr<Component>& p) { return p.get() == c; });
    }
    for (SceneObject* o : roots) {
        if (SceneObject* p = o->parent_) {
            if (dead.count(p)) continue;  // goes with its parent
            std::erase_if(p->children_, [&](const std::unique_ptr<SceneObject>& x) { return x.get() == o; });
        } else {
            // Takes ownership out of the root list first; the tree is then freed when this goes
            // out of scope.
            std::unique_ptr<SceneObject> gone;
            detachRoot(*o, gone);
        }
    }
}

void Engine::pruneRoutines() {
    std::erase_if(routines_, [](const RoutineSlot& s) { return s.stopped; });
}

void Engine::teardown(std::vector<std::unique_ptr<SceneObject>>& roots) {
    for (auto& r : roots) destroy(*r);
}

// ---- objects ----------------------------------------------------------------------------

void Engine::detachRoot(SceneObject& o, std::unique_ptr<SceneObject>& out) {
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& v) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == &o) { out = std::move(*it); v.erase(it); return true; }
        return false;
    };
    if (take(persistent_)) return;
    if (scene_) take(scene_->roots);
}

void Engine::attachRoot(std::unique_ptr<SceneObject> o) {
    // Before any scene is loaded there is no scene to own a root, so it joins the persistent list
    // and is not torn down by scene swaps.
    if (o->persistent_ || !scene_) persistent_.push_back(std::move(o));
    else scene_->roots.push_back(std::move(o));
}

SceneObject& Engine::createObject(std::string name) {
    auto o = std::make_unique<SceneObject>(*this, std::move(name));
    SceneObject& ref = *o;
    attachRoot(std::move(o));
    objectEntered(ref);
    return ref;
}

void Engine::markPersistent(SceneObject& o) {
    // Children are owned by their parents, so persistence applies to the whole tree from its root,
    // even when asked for on a child.
    SceneObject* root = &o;
    while (root->parent_) root = root->parent_;
    if (root->persistent_) return;
    std::unique_ptr<SceneObject> taken;
    detachRoot(*root, taken);
    root->persistent_ = true;
    // A root found in neither list, such as one in a scene not yet swapped in, keeps just the
    // flag, and swapInScene moves it later.
    if (taken) persistent_.push_back(std::move(taken));
}

SceneObject* Engine::find(std::string_view path) {
    // The running scene wins over persistent objects with the same path. For those, "/Hud/Score"
    // loses its slash, matches a root named "Hud" and looks for "Score" below it; a failed match
    // goes on to the next root.
    if (scene_)
        if (SceneObject* o = scene_->find(path)) return o;
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : persistent_) {
        if (r->destroyed() || r->name != first) continue;
        SceneObject* o = slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
        if (o) return o;
    }
    return nullptr;
}

template <class F> void Engine::forEachObject(F&& f) {
    // Walks depth first, scene roots before persistent ones. Lists are pushed in reverse so
    // objects come off in their own order; a destroyed object hides its whole subtree, and f
    // returning true ends the walk.
    std::vector<SceneObject*> stack;
    if (scene_)
        for (auto it = scene_->roots.rbegin(); it != scene_->roots.rend(); ++it) stack.push_back(it->get());
    for (auto it = persistent_.rbegin(); it != persistent_.rend(); ++it) stack.push_back(it->get());
    while (!stack.empty()) {
        SceneObject* o = stack.back();
        stack.pop_back();
        if (o->destroyed()) continue;
        if (f(*o)) return;
        for (auto it = o->children_.rbegin(); it != o->children_.rend(); ++it) stack.push_back(it->get());
    }
}

SceneObject* Engine::findWithTag(std::string_view tag) {
    SceneObject* found = nullptr;
    forEachObject([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.tag == tag) { found = &o; return true; }
        return false;
    });
    return found;
}

std::vector<SceneObject*> Engine::findAllWithTag(std::string_view tag) {
    std::vector<SceneObject*> out;
    forEachObject([&](SceneObject& o) {
        if (o.activeInHierarchy() && o.tag == tag) out.push_back(&o);
        return false;
    });
    return out;
}

// ---- scenes -------------------------------------------------------------------------------

bool Engine::sceneExists(const std::string& name) const {
    return validAssetName(name) && std::filesystem::exists(config_.assets / "scenes" / (name + ".json"));
}

bool Engine::loadSceneNow(const std::string& name) {
    std::unique_ptr<Scene> next;
    try {
        // The new scene is read completely before the old one is touched, so a failure leaves the
        // running scene as it was.
        next = SceneLoader(*this).load(name);
    } catch (const LoadError& e) {
        log_.error(std::string("scene \"") + name + "\" not loaded: " + e.what());
        return false;
    } catch (const std::exception& e) {  // a library error the loader did not foresee: still no half scene
        log_.error(std::string("scene \"") + name + "\" not loaded: unexpected error: " + e.what());
        return false;
    }
    swapInScene(std::move(next));
    return true;
}

bool Engine::loadScene(const std::string& name) {
    if (!sceneExists(name)) {
        log_.error("no scene named \"" + name + "\"; staying in \"" + sceneName() + "\"");
        return false;
    }
    // A later request in the same frame replaces this one. True means only that the file exists;
    // reading it can still fail at the end of the frame, which is logged and keeps the current
    // scene.
    pendingScene_ = name;
    return true;
}

bool Engine::loadSceneBehindLoadingScreen(const std::string& name) {
    if (!loadScene(name)) return false;
    // The load still happens at the end of this frame; the overlay stays up until real time passes
    // this mark, even when the game is paused.
    loadingScreenUntil_ = clock_.realtime + kLoadingScreenSeconds;
    log_.info("loading \"" + name + "\"");
    return true;
}

void Engine::applyPendingLoad() {
    if (pendingScene_.empty()) return;
    // Emptied before loading, so a loadScene call from an awake() in the new scene is kept for the
    // next frame instead of being wiped.
    std::string name = std::exchange(pendingScene_, {});
    loadSceneNow(name);
}

void Engine::swapInScene(std::unique_ptr<Scene> next) {
    if (scene_) {
        for (auto& s : systems_) s->sceneUnloading(*scene_);
        teardown(scene_->roots);
        collectGarbage();  // persistent components lose their references into the old scene here
        scene_.reset();
    }
    startQueue_.clear();
    scene_ = std::move(next);
    skyMaterial = scene_->sky;
    // Objects flagged to survive loads move to the persistent set before they wake.
    std::vector<SceneObject*> entering;
    for (auto it = scene_->roots.begin(); it != scene_->roots.end();) {
        if ((*it)->persistent_) {
            entering.push_back(it->get());
            persistent_.push_back(std::move(*it));
            it = scene_->roots.erase(it);
        } else {
            entering.push_back(it->get());
            ++it;
        }
    }
    // Waking waits until the roots are sorted, because awake() may create objects and so change
    // the lists the loop above iterates over.
    for (SceneObject* o : entering) objectEntered(*o);
    log_.info("scene \"" + scene_->name + "\" loaded");
    // Systems hear of the scene after its active objects have woken but before their start(),
    // which waits for the next runStarts.
    for (auto& s : systems_) s->sceneLoaded(*scene_);
}

// ---- application -------------------------------------------------------------------------

bool Engine::openURL(const std::string& url) {
    auto allowed = [&](const char* scheme) { return url.rfind(scheme, 0) == 0 && url.size() > std::strlen(scheme); };
    if (!allowed("market:") && !allowed("https://")) {
        log_.warning("refused to open a link that is not market: or https: (" + url.substr(0, 80) + ")");
        return false;
    }
    for (char ch : url)
        if (static_cast<unsigned char>(ch) < 0x21 || ch == 0x7f) {
            log_.warning("refused to open a link with spaces or control characters");
            return false;
        }
    log_.info("open link " + url);
    // With no opener set, as in a headless run, an accepted link is only logged and counts as
    // opened.
    return urlOpener_ ? urlOpener_(url) : true;
}

void Engine::setQualityLevel(int level) {
    // Out-of-range levels are pulled to the nearest end: 5 becomes 2 and -1 becomes 0.
    quality_ = std::clamp(level, kLowQuality, kHighQuality);
    log_.info("quality level " + std::to_string(quality_));
}

}  // namespace cy
