#include "platform/ui/touch.h"

#include <algorithm>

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

}  // namespace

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

bool TouchRouter::fingerDown(std::int64_t finger, Vec2 p, Vec2 screen) {
    if (captured(finger)) {  // its up event was lost: let go without a tap, start afresh
        auto it = std::find_if(grabs_.begin(), grabs_.end(), [&](const Grab& g) { return g.finger == finger; });
        UiElement* old = it->control;
        grabs_.erase(it);
        if (auto* b = dynamic_cast<UiButton*>(old); b && !heldByOther(b, finger)) b->release();
    }
    UiElement* e = hit(p, screen);
    if (!e) return false;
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
    return false;
}

bool TouchRouter::fingerUp(std::int64_t finger, Vec2 p, Vec2 screen) {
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
    for (Grab& g : grabs)
        if (auto* b = dynamic_cast<UiButton*>(g.control)) b->release();
}

void TouchRouter::forget(const Component& c) {
    std::erase_if(grabs_, [&](const Grab& g) { return g.control == &c; });
}

}  // namespace cy
