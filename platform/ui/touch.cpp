#include "platform/ui/touch.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace cy {

namespace {

// A label or an image that belongs to a button or slider counts as that control.
UiElement* owningControl(const SceneObject& o) {
    for (const SceneObject* p = &o; p; p = p->parent()) {
        if (auto* b = p->getComponent<UiButton>(); b && b->visible()) return b;
        if (auto* s = p->getComponent<UiSlider>(); s && s->visible()) return s;
    }
    return nullptr;
}

float spread(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

}  // namespace

TouchRouter& TouchRouter::of(Engine& e) {
    if (TouchRouter* r = e.system<TouchRouter>()) return *r;
    return *e.addSystem(std::make_unique<TouchRouter>(e));
}

UiElement* TouchRouter::hit(Vec2 p, Vec2 screen) const {
    auto order = uiDrawOrder(engine_);
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        UiElement* e = *it;
        if (!e->screenRect(screen).contains(p)) continue;
        if (dynamic_cast<UiButton*>(e) || dynamic_cast<UiSlider*>(e)) return e;
        if (UiElement* owner = owningControl(e->object())) return owner;
        // Panels (plain images) shield the controls under them; icons and text do not.
        if (auto* img = dynamic_cast<UiImage*>(e); img && img->icon.empty() && img->color.a > 0.01f) return img;
    }
    return nullptr;
}

bool TouchRouter::captured(std::int64_t finger) const {
    return std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.finger == finger; });
}

bool TouchRouter::heldByOther(const UiElement* c, std::int64_t finger) const {
    return std::any_of(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.control == c && g.finger != finger; });
}

void TouchRouter::slide(UiSlider& s, Vec2 p, Vec2 screen) {
    ScreenRect r = s.screenRect(screen);
    float t = r.w > 0 ? clamp01((p.x - r.x) / r.w) : 0;
    s.setValue(s.minValue + (s.maxValue - s.minValue) * t);
}

bool TouchRouter::fingerDown(std::int64_t finger, Vec2 p, Vec2 screen, float at) {
    InputState::Stamp stamp(engine_.input(), at);
    engine_.input().noteFinger(finger != kMouse);
    if (captured(finger)) {  // its up event was lost: let go without a tap, start afresh
        auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.finger == finger; });
        UiElement* old = it->control;
        grabs_.erase(it);
        if (auto* b = dynamic_cast<UiButton*>(old); b && !heldByOther(b, finger)) b->release();
    }
    std::erase_if(looks_, [&](const Look& l) { return l.finger == finger; });
    UiElement* e = hit(p, screen);
    if (!e) {
        looks_.push_back({finger, p});
        lookChanged();
        return false;
    }
    grabs_.push_back({finger, e});
    if (auto* b = dynamic_cast<UiButton*>(e)) b->press();
    else if (auto* s = dynamic_cast<UiSlider*>(e)) slide(*s, p, screen);
    return true;
}

bool TouchRouter::fingerMove(std::int64_t finger, Vec2 p, Vec2 screen) {
    for (Grab& g : grabs_)
        if (g.finger == finger) {
            if (auto* s = dynamic_cast<UiSlider*>(g.control); s && s->visible()) slide(*s, p, screen);
            return true;
        }
    for (Look& l : looks_)
        if (l.finger == finger) {
            lookMove(l, p, screen);
            break;
        }
    return false;
}

// One finger turns the view; two change its distance by how far they spread.
void TouchRouter::lookMove(Look& l, Vec2 p, Vec2 screen) {
    float k = uiScale(screen);
    InputState& in = engine_.input();
    if (looks_.size() == 1) {
        float scale = l.finger == kMouse ? 1 : kFingerLook / k;  // the mouse keeps its own feel
        in.mouseMotion((p.x - l.at.x) * scale, (p.y - l.at.y) * scale);
        l.at = p;
        return;
    }
    bool pinching = &l == &looks_[0] || &l == &looks_[1];
    if (!pinching) {
        l.at = p;
        return;
    }
    float before = spread(looks_[0].at, looks_[1].at);
    l.at = p;
    float after = spread(looks_[0].at, looks_[1].at);
    if (before > 4 * k && after > 4 * k) in.pinch(after / before);
}

bool TouchRouter::looking(std::int64_t finger) const {
    return std::any_of(looks_.begin(), looks_.end(), [&](const Look& l) { return l.finger == finger; });
}

void TouchRouter::lookChanged() { engine_.input().cursorLocked = looking(kMouse); }

bool TouchRouter::fingerUp(std::int64_t finger, Vec2 p, Vec2 screen, float at) {
    InputState::Stamp stamp(engine_.input(), at);
    if (std::erase_if(looks_, [&](const Look& l) { return l.finger == finger; })) lookChanged();
    auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.finger == finger; });
    if (it == grabs_.end()) return false;
    UiElement* c = it->control;
    grabs_.erase(it);
    if (auto* b = dynamic_cast<UiButton*>(c)) {
        // Another finger still on the same button keeps it held.
        if (!heldByOther(b, finger)) b->release();
        if (b->visible() && b->screenRect(screen).contains(p)) b->click();
    }
    return true;
}

void TouchRouter::releaseAll() {
    auto grabs = std::move(grabs_);
    grabs_.clear();
    looks_.clear();
    lookChanged();
    for (Grab& g : grabs)
        if (auto* b = dynamic_cast<UiButton*>(g.control)) b->release();
}

void TouchRouter::forget(const Component& c) {
    std::erase_if(grabs_, [&](const Grab& g) { return g.control == &c; });
}

}  // namespace cy
