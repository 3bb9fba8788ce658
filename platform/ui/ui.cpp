#include "platform/ui/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"

namespace cy {

float uiScale(Vec2 screen) {
    if (screen.y <= 0 || screen.x <= 0) return 1;
    return std::min(screen.y / kCanvasHeight, screen.x / kCanvasWidth);
}

ScreenRect uiSafeArea(Vec2 screen) {
    float top = std::min(kBannerStrip * uiScale(screen), screen.y);
    return {0, top, screen.x, screen.y - top};
}

namespace {
const UiElement* parentElement(const UiElement& e) {
    // Plain grouping objects between two elements are skipped.
    for (SceneObject* p = e.object().parent(); p; p = p->parent())
        if (auto* pe = p->getComponent<UiElement>()) return pe;
    return nullptr;
}
}  // namespace

ScreenRect UiElement::screenRect(Vec2 screen) const {
    const UiElement* up = parentElement(*this);
    if (fullScreenLayer()) return up ? up->screenRect(screen) : ScreenRect{0, 0, screen.x, screen.y};
    float k = uiScale(screen);
    ScreenRect parent = up ? up->contentRect(screen) : uiSafeArea(screen);
    ScreenRect r;
    r.w = size.x * k;
    r.h = size.y * k;
    r.x = parent.x + parent.w * anchor.x + position.x * k - r.w * pivot.x;
    r.y = parent.y + parent.h * anchor.y + position.y * k - r.h * pivot.y;
    return r;
}

ScreenRect UiElement::contentRect(Vec2 screen) const {
    ScreenRect r = screenRect(screen);
    if (!fullScreenLayer()) return r;
    ScreenRect safe = uiSafeArea(screen);
    float top = std::max(r.y, safe.y), bottom = std::min(r.y + r.h, safe.y + safe.h);
    return {r.x, top, r.w, std::max(0.0f, bottom - top)};
}

float uiScreenAngle(const UiElement& e) {
    Vec3 r = e.node().rotation() * Vec3::right();
    if (std::abs(r.x) + std::abs(r.y) < 1e-6f) return 0;
    return std::atan2(r.y, r.x) * kRad2Deg;
}

void UiButton::click() {
    if (!interactable || !visible()) return;
    onClick.invoke();
}

void UiButton::press() {
    if (!interactable || !visible() || held_) return;
    held_ = true;
    if (holdsKey) input().keyDown(holdsKey);
    onPress.invoke();
}

void UiButton::release() {
    if (!held_) return;
    held_ = false;
    if (holdsKey) input().keyUp(holdsKey);
    onRelease.invoke();
}

void UiButton::onDisable() { release(); }

void UiButton::update() {
    if (!shortcut) return;
    InputState& in = input();
    // A hold button holds while the key does; any other button clicks on the key.
    if (!onPress.empty() || !onRelease.empty() || holdsKey) {
        // At the key's own moments, so what the button holds runs for as long as the key did.
        if (in.pressed(shortcut)) {
            InputState::Stamp at(in, in.changedAt(shortcut, true));
            press();
        }
        if (in.released(shortcut)) {
            InputState::Stamp at(in, in.changedAt(shortcut, false));
            release();
        }
    } else if (in.pressed(shortcut)) {
        click();
    }
}

void UiSlider::setValue(float v) {
    v = clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (v == value) return;
    value = v;
    onValueChanged.invoke(v);
}

namespace {
// A child never sinks under its parent: it draws at the higher of the two orders.
int effectiveOrder(const UiElement& el) {
    int o = el.order;
    for (SceneObject* p = el.object().parent(); p; p = p->parent())
        if (auto* pe = p->getComponent<UiElement>()) return std::max(o, effectiveOrder(*pe));
    return o;
}
}  // namespace

void uiDrawOrder(Engine& e, std::vector<UiElement*>& out) {
    // Order, then creation order; the keys' room is kept for the next frame.
    struct Keyed { int order, seq; UiElement* el; };
    thread_local std::vector<Keyed> keyed;
    keyed.clear();
    int seq = 0;
    for (Component* c : e.liveComponents())
        if (!c->destroyed())
            if (auto* el = dynamic_cast<UiElement*>(c); el && el->visible()) keyed.push_back({effectiveOrder(*el), seq++, el});
    std::sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return a.order != b.order ? a.order < b.order : a.seq < b.seq;
    });
    out.clear();
    for (const Keyed& k : keyed) out.push_back(k.el);
}

std::vector<UiElement*> uiDrawOrder(Engine& e) {
    std::vector<UiElement*> out;
    uiDrawOrder(e, out);
    return out;
}

void ControlPages::show(const std::vector<SceneObject*>& shown, const std::vector<SceneObject*>& hidden) {
    for (SceneObject* o : hidden)
        if (o) o->setActive(false);
    for (SceneObject* o : shown)
        if (o) o->setActive(true);
}

void KeyboardHelp::update() {
    const bool shown = !input().fingerLast();
    for (auto& c : object().components())
        if (auto* e = dynamic_cast<UiElement*>(c.get()); e && e->enabled() != shown) e->setEnabled(shown);
}

void registerUiTypes() {
    auto& r = TypeRegistry::global();
    r.add<TextLabel>("TextLabel");
    r.add<UiImage>("UiImage");
    r.add<UiButton>("UiButton");
    r.add<UiSlider>("UiSlider");
    r.add<ControlPages>("ControlPages");
    r.add<KeyboardHelp>("KeyboardHelp");
}

}  // namespace cy
