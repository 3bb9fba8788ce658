/*
 * Implements the scene tree: objects own their children and components, and each has a node whose
 * transform is relative to its parent. Local setters store a value and mark the subtree's world
 * values stale; these are worked out again when next read. Active state also runs down the tree,
 * cached in each object, and the engine is told when it flips. Components reach the engine through
 * their owning object, so those calls need addComponent to have set it first.
 */
#include "platform/core/object.h"

#include "platform/core/engine.h"
#include "platform/core/reflect.h"

namespace cy {

// ---- Node -------------------------------------------------------------------

Node* Node::parent() const {
    SceneObject* p = owner_->parent();
    return p ? &p->node() : nullptr;
}

void Node::setLocalPosition(Vec3 p) {
    if (!p.isFinite()) return;  // a NaN never reaches a transform
    pos_ = p;
    ++version_;
    invalidateWorld();
}

void Node::setLocalRotation(Quat q) {
    if (!q.isFinite()) return;
    // Kept at unit length because inverse() merely negates x, y and z, which undoes a rotation
    // only for a unit quaternion.
    rot_ = q.normalized();
    ++version_;
    invalidateWorld();
}

void Node::setLocalScale(Vec3 s) {
    if (!s.isFinite()) return;
    scale_ = s;
    ++version_;
    invalidateWorld();
}

void Node::invalidateWorld() {
    // Relies on a stale node having no fresh descendant. refreshWorld keeps that true by
    // refreshing the parent before the child.
    if (worldStale_) return;  // its subtree is stale already
    worldStale_ = true;
    // Counts changes from fresh to stale, not writes: two setLocalPosition calls with no world
    // read between them add 2 to version_ but at most 1 here.
    ++worldVersion_;
    for (auto& c : owner_->children()) c->node().invalidateWorld();
}

// Composes one parent at a time, the parent refreshed first when stale.
void Node::refreshWorld() const {
    const Node* p = parent();
    if (!p) {
        worldPos_ = pos_;
        worldRot_ = rot_;
        worldScale_ = scale_;
    } else {
        if (p->worldStale_) p->refreshWorld();
        // The offset is scaled, turned, then moved: under an unturned parent at (10, 0, 0) with
        // scale 2, local (1, 0, 0) lands at (12, 0, 0).
        worldPos_ = p->worldPos_ + p->worldRot_ * scale(p->worldScale_, pos_);
        worldRot_ = p->worldRot_ * rot_;
        // Scales multiply axis by axis, so the skew from a turned child under an uneven scale is
        // lost.
        worldScale_ = scale(p->worldScale_, scale_);
    }
    worldStale_ = false;
}

Vec3 Node::position() const {
    if (worldStale_) refreshWorld();
    return worldPos_;
}
Quat Node::rotation() const {
    if (worldStale_) refreshWorld();
    return worldRot_;
}
Vec3 Node::lossyScale() const {
    if (worldStale_) refreshWorld();
    return worldScale_;
}

void Node::setPosition(Vec3 p) {
    Node* par = parent();
    setLocalPosition(par ? par->inverseTransformPoint(p) : p);
}

void Node::setRotation(Quat q) {
    Node* par = parent();
    // World is parent * local, so the parent's inverse goes on the left.
    setLocalRotation(par ? par->rotation().inverse() * q : q);
}

// As setPosition then setRotation, with the subtree dropped once (physics writes
// every moving body this way each step).
void Node::setPositionAndRotation(Vec3 p, Quat q) {
    Node* par = parent();
    Vec3 lp = par ? par->inverseTransformPoint(p) : p;
    Quat lq = par ? par->rotation().inverse() * q : q;
    // Each half is checked alone, so a NaN position still lets a finite rotation through.
    bool moves = lp.isFinite(), turns = lq.isFinite();
    if (moves) {
        pos_ = lp;
        ++version_;
    }
    if (turns) {
        rot_ = lq.normalized();
        ++version_;
    }
    if (moves || turns) invalidateWorld();
}

Vec3 Node::transformPoint(Vec3 local) const {
    if (worldStale_) refreshWorld();
    return worldPos_ + worldRot_ * scale(worldScale_, local);
}

Vec3 Node::inverseTransformPoint(Vec3 world) const {
    if (worldStale_) refreshWorld();
    // Undoes transformPoint in reverse order: move, turn, then scale.
    Vec3 d = worldRot_.inverse() * (world - worldPos_);
    Vec3 s = worldScale_;
    // An axis scaled to 0 has lost its offset, so it reads 0 instead of dividing by zero.
    auto safe = [](float v, float k) { return k == 0 ? 0.0f : v / k; };
    return {safe(d.x, s.x), safe(d.y, s.y), safe(d.z, s.z)};
}

void Node::lookAt(Vec3 target, Vec3 up) {
    Vec3 d = target - position();
    // With the target on top of the node there is no direction, and the rotation stays as it is.
    if (d.sqrMagnitude() < 1e-12f) return;
    setRotation(Quat::lookRotation(d, up));
}

void aimAtEachOther(Node& a, Node& b) {
    a.lookAt(b.position(), a.up());
    b.lookAt(a.position(), b.up());
}

// Multiplying on the right turns about the node's own axes; rotateWorld multiplies on the left to
// turn about the world's.
void Node::rotateLocal(Vec3 e) { setLocalRotation(rot_ * Quat::euler(e)); }

void Node::rotateWorld(Vec3 axis, float degrees) {
    setRotation(Quat::angleAxis(degrees, axis) * rotation());
}

// ---- Component ----------------------------------------------------------------

void bindType(Component& c, std::type_index type) { c.type_ = TypeRegistry::global().find(type); }

Node& Component::node() const { return object_->node(); }
Engine& Component::engine() const { return object_->engine(); }

const std::string& Component::typeName() const {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string unknown = "Component";
    return type_ ? type_->name : unknown;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on || destroyed_) return;
    // Set before the engine is told, so isActiveAndEnabled already gives the new answer during
    // that call.
    enabled_ = on;
    engine().componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_->activeInHierarchy();
}

void Component::startRoutine(std::string name, Routine routine) {
    engine().startRoutine(*this, std::move(name), std::move(routine));
}
void Component::stopRoutine(std::string_view name) { engine().stopRoutine(*this, name); }
bool Component::routineRunning(std::string_view name) const { return engine().routineRunning(*this, name); }
void Component::invoke(std::string name, float delay, std::function<void()> fn) {
    engine().invoke(*this, std::move(name), delay, std::move(fn));
}
void Component::cancelInvoke(std::string_view name) { engine().cancelInvoke(*this, name); }
bool Component::isInvoking(std::string_view name) const { return engine().isInvoking(*this, name); }

FrameClock& Component::clock() const { return engine().clock(); }
InputState& Component::input() const { return engine().input(); }
PrefsStore& Component::prefs() const { return engine().prefs(); }
Log& Component::log() const { return engine().log(); }

// ---- SceneObject ----------------------------------------------------------------

SceneObject::SceneObject(Engine& engine, std::string n) : name(std::move(n)), engine_(&engine) {}
SceneObject::~SceneObject() = default;

void SceneObject::setActive(bool on) {
    if (destroyed_) return;
    activeSelf_ = on;
    // Outside the world just the flag changes. A root counts as having an active parent.
    if (inWorld_) propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

void SceneObject::propagateActive(bool parentActive) {
    bool now = parentActive && activeSelf_ && !destroyed_;
    // An object switched off itself stays inactive when its parent wakes, so nothing is reported
    // for it.
    if (now != activeInHierarchy_) {
        activeInHierarchy_ = now;
        engine_->objectActiveChanged(*this, now);
    }
    // Indexed because the engine call may add children. The member is read again for each child,
    // so a toggle made meanwhile is passed on.
    for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->propagateActive(activeInHierarchy_);
}

SceneObject* SceneObject::child(std::string_view n) const {
    for (auto& c : children_)
        if (!c->destroyed_ && c->name == n) return c.get();
    return nullptr;
}

SceneObject* SceneObject::find(std::string_view path) {
    SceneObject* o = this;
    // "../Door/Handle" steps to the parent, its child Door, then Handle. An empty path gives this
    // object, doubled slashes are skipped, and ".." above a root gives null.
    while (o && !path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        o = part == ".." ? o->parent_ : o->child(part);
    }
    return o;
}

std::string SceneObject::path() const {
    return parent_ ? parent_->path() + "/" + name : name;
}

void SceneObject::setParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_ || newParent == this) return;
    for (SceneObject* p = newParent; p; p = p->parent_)
        if (p == this) return;  // would make a cycle
    // Read before detaching, while the old parent still defines the world pose.
    Vec3 wp = node_.position();
    Quat wr = node_.rotation();
    std::unique_ptr<SceneObject> self;
    auto take = [&](std::vector<std::unique_ptr<SceneObject>>& v) {
        // Ownership moves to self before the erase, which would otherwise destroy this object in
        // the middle of its own method.
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it->get() == this) { self = std::move(*it); v.erase(it); return; }
    };
    if (parent_) take(parent_->children_);
    else engine_->detachRoot(*this, self);
    if (!self) return;
    parent_ = newParent;
    if (newParent) newParent->children_.push_back(std::move(self));
    else engine_->attachRoot(std::move(self));
    node_.invalidateWorld();
    ++node_.version_;  // the local values now mean another place
    engine_->hierarchyChanged();
    // Needs the new parent_ in place, as the local values are worked out against it. Scale is not
    // kept, so the world size can change.
    if (keepWorldPose) node_.setPositionAndRotation(wp, wr);
    if (inWorld_) propagateActive(parent_ ? parent_->activeInHierarchy_ : true);
}

SceneObject& SceneObject::addChild(std::unique_ptr<SceneObject> c) {
    // Taken before c is moved from and becomes null.
    SceneObject& ref = *c;
    c->parent_ = this;
    c->node_.invalidateWorld();
    children_.push_back(std::move(c));
    if (inWorld_) engine_->objectEntered(ref);
    return ref;
}

SceneObject& SceneObject::createChild(std::string childName) {
    return addChild(std::make_unique<SceneObject>(*engine_, std::move(childName)));
}

Component& SceneObject::addComponent(std::unique_ptr<Component> c) {
    Component& ref = *c;
    // Must precede componentAdded, since engine() and node() go through object_.
    c->object_ = this;
    components_.push_back(std::move(c));
    if (inWorld_) engine_->componentAdded(ref);
    return ref;
}

template <class F> void SceneObject::forEachLive(F&& f) {
    // Index loop: a callback may add components.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        // Tested anew for each component, so once a callback destroys this object the rest hear
        // nothing. Components added by a callback are reached too, as the size is read on each
        // pass.
        if (!c->destroyed_ && !destroyed_) f(*c);
    }
}

void SceneObject::sendTriggerEnter(const TriggerInfo& i) { forEachLive([&](Component& c) { c.onTriggerEnter(i); }); }
void SceneObject::sendTriggerStay(const TriggerInfo& i) {
    forEachLive([&](Component& c) {
        // A component can opt out of this event through its skips_ bit; the enter and exit events
        // have no such test.
        if (!(c.skips_ & Component::kSkipsTriggerStay)) c.onTriggerStay(i);
    });
}
void SceneObject::sendTriggerExit(const TriggerInfo& i) { forEachLive([&](Component& c) { c.onTriggerExit(i); }); }
void SceneObject::sendCollisionEnter(const CollisionInfo& i) {
    forEachLive([&](Component& c) { c.onCollisionEnter(i); });
}
void SceneObject::sendCollisionExit(const CollisionInfo& i) {
    forEachLive([&](Component& c) { c.onCollisionExit(i); });
}

}  // namespace cy
