// The object model: SceneObject (active flag, tag, children, components),
// its Node (placement) and Component (behaviour with the engine's lifecycle).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <typeindex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/routine.h"

namespace cy {

class Engine;
class SceneObject;
class Component;
struct TypeInfo;
struct FrameClock;
class InputState;
class PrefsStore;
class Log;

// Placement of a scene object: local position, rotation and scale under its
// parent, and the world values derived from them. The world pose is cached and
// dropped for the whole subtree whenever a local value changes.
class Node {
public:
    explicit Node(SceneObject& owner) : owner_(&owner) {}

    SceneObject& object() const { return *owner_; }
    Node* parent() const;

    Vec3 localPosition() const { return pos_; }
    Quat localRotation() const { return rot_; }
    Vec3 localScale() const { return scale_; }
    Vec3 localEulerAngles() const { return rot_.eulerAngles(); }
    void setLocalPosition(Vec3 p);
    void setLocalRotation(Quat q);
    void setLocalScale(Vec3 s);
    void setLocalEulerAngles(Vec3 e) { setLocalRotation(Quat::euler(e)); }

    Vec3 position() const;
    Quat rotation() const;
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    Vec3 lossyScale() const;
    void setPosition(Vec3 p);
    void setRotation(Quat q);
    void setEulerAngles(Vec3 e) { setRotation(Quat::euler(e)); }
    void setPositionAndRotation(Vec3 p, Quat q);

    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    Vec3 forward() const { return rotation() * Vec3::forward(); }

    Vec3 transformPoint(Vec3 local) const;        // local to world
    Vec3 inverseTransformPoint(Vec3 world) const;

    // Turns forward towards the target; `up` is only a hint.
    void lookAt(Vec3 target, Vec3 up = Vec3::up());
    // Rotates about the node's own axes by Euler degrees.
    void rotateLocal(Vec3 eulerDegrees);
    // Rotates about a world axis: rotation = angleAxis(angle, axis) * rotation.
    void rotateWorld(Vec3 axis, float degrees);

    // Bumped on every change of this node (not its parents): lets physics tell
    // a scripted move from its own.
    std::uint64_t version() const { return version_; }
    // Bumped whenever the world pose may have changed (this node or a parent
    // moved, or it was reparented): lets a reader skip work for still nodes.
    std::uint64_t worldVersion() const { return worldVersion_; }

    // Drops the cached world pose of this node and everything below it (a
    // changed local value or parent does it).
    void invalidateWorld();

private:
    friend class SceneObject;
    void refreshWorld() const;

    SceneObject* owner_;
    Vec3 pos_;
    Quat rot_;
    Vec3 scale_ = Vec3::one();
    std::uint64_t version_ = 0;
    // Stale here means stale in the whole subtree, so invalidation stops early.
    mutable Vec3 worldPos_;
    mutable Quat worldRot_;
    mutable Vec3 worldScale_ = Vec3::one();
    mutable bool worldStale_ = true;
    std::uint64_t worldVersion_ = 0;
};

// The two halves of a hydraulic cylinder: `a` looks at `b` with its own up as the hint,
// then `b` back at `a`.
void aimAtEachOther(Node& a, Node& b);

// What a trigger volume or a collision reports to the components of an object.
struct TriggerInfo {
    SceneObject* other = nullptr;     // the object of the other collider
    Component* otherCollider = nullptr;
};
struct CollisionInfo {
    SceneObject* other = nullptr;     // the object of the other body
    Vec3 point, normal;
    float impulse = 0;
};

// Gives a component created in code its registered type (for names and bindings).
void bindType(Component& c, std::type_index type);

class Component {
public:
    virtual ~Component() = default;

    SceneObject& object() const { return *object_; }
    Node& node() const;
    Engine& engine() const;
    const TypeInfo* type() const { return type_; }
    const std::string& typeName() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyed_; }

    // Lifecycle, called by the engine (see Engine::frame for the order).
    virtual void awake() {}        // once when created (or first activated)
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void start() {}        // set-up, once before the first frame
    // (The engine stops calling one a component does not override: see skips_.)
    virtual void update() { skips_ |= kSkipsUpdate; }            // every frame
    virtual void lateUpdate() { skips_ |= kSkipsLateUpdate; }    // after every frame's updates
    virtual void fixedUpdate() { skips_ |= kSkipsFixedUpdate; }  // every physics step
    virtual void onTriggerEnter(const TriggerInfo&) {}
    virtual void onTriggerStay(const TriggerInfo&) { skips_ |= kSkipsTriggerStay; }  // every step inside
    virtual void onTriggerExit(const TriggerInfo&) {}
    virtual void onCollisionEnter(const CollisionInfo&) {}
    virtual void onCollisionExit(const CollisionInfo&) {}
    virtual void onDestroy() {}

    // Routines run until they finish, are stopped, or the object is deactivated.
    void startRoutine(std::string name, Routine routine);
    void stopRoutine(std::string_view name);
    bool routineRunning(std::string_view name) const;
    // Delayed calls fire after `delay` seconds of game time.
    void invoke(std::string name, float delay, std::function<void()> fn);
    void cancelInvoke(std::string_view name);
    bool isInvoking(std::string_view name) const;

    // Shortcuts into the engine.
    FrameClock& clock() const;
    InputState& input() const;
    PrefsStore& prefs() const;
    Log& log() const;

    template <class T> T* getComponent() const;
    template <class T> T* getComponentInChildren() const;

private:
    friend class SceneObject;
    friend class Engine;
    friend struct TypeInfo;
    friend void bindType(Component&, std::type_index);
    SceneObject* object_ = nullptr;
    const TypeInfo* type_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;
    // The per-frame and per-step calls this component leaves to the base (which
    // then marks them here), so the engine's loops pass it by.
    enum : std::uint8_t { kSkipsUpdate = 1, kSkipsLateUpdate = 2, kSkipsFixedUpdate = 4, kSkipsTriggerStay = 8 };
    std::uint8_t skips_ = 0;
};

class SceneObject {
public:
    SceneObject(Engine& engine, std::string name);
    ~SceneObject();
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;

    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    Engine& engine() const { return *engine_; }
    Node& node() { return node_; }
    const Node& node() const { return node_; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);
    bool destroyed() const { return destroyed_; }
    bool persistent() const { return persistent_; }
    // Set before the object joins the world: it then survives scene loads.
    void setPersistentFlag(bool on) { persistent_ = on; }

    SceneObject* parent() const { return parent_; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return children_; }
    SceneObject* child(std::string_view childName) const;
    // "A/B/C" below this object; "." is this, ".." the parent.
    SceneObject* find(std::string_view path);
    std::string path() const;  // from the scene root, "A/B/C"
    // Moves this object under another (nullptr: the scene root).
    void setParent(SceneObject* newParent, bool keepWorldPose = true);
    // Creates a child object; it joins the world at once when this object is in it.
    SceneObject& createChild(std::string childName);
    SceneObject& addChild(std::unique_ptr<SceneObject> c);

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    Component& addComponent(std::unique_ptr<Component> c);
    template <class T> T& addComponent() {
        auto c = std::make_unique<T>();
        bindType(*c, typeid(T));
        return static_cast<T&>(addComponent(std::move(c)));
    }
    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // Depth first, this object included; inactive objects too when asked.
    template <class T> T* getComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = getComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->getComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T> T* getComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }

    // Sends trigger and collision reports to every live component, enabled or not.
    void sendTriggerEnter(const TriggerInfo& info);
    void sendTriggerStay(const TriggerInfo& info);
    void sendTriggerExit(const TriggerInfo& info);
    void sendCollisionEnter(const CollisionInfo& info);
    void sendCollisionExit(const CollisionInfo& info);

private:
    friend class Engine;
    friend class Node;
    void propagateActive(bool parentActive);
    template <class F> void forEachLive(F&& f);

    Engine* engine_;
    Node node_{*this};
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;  // true once the engine has taken the object in
    bool inWorld_ = false;            // part of the running scene (or the persistent set)
    bool destroyed_ = false;
    bool persistent_ = false;
};

template <class T> T* Component::getComponent() const { return object_->getComponent<T>(); }
template <class T> T* Component::getComponentInChildren() const {
    return object_->getComponentInChildren<T>();
}

}  // namespace cy
