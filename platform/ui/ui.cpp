#include "platform/ui/ui.h"

#include <algorithm>

namespace cy {

ScreenRect UiElement::screenRect(Vec2 screen) const {
    float k = screen.y / kCanvasHeight;  // canvas pixels to screen pixels
    ScreenRect parent{0, 0, screen.x, screen.y};
    if (SceneObject* p = object().parent())
        if (auto* pe = p->getComponent<UiElement>()) parent = pe->screenRect(screen);
    ScreenRect r;
    r.w = size.x * k;
    r.h = size.y * k;
    r.x = parent.x + parent.w * anchor.x + position.x * k - r.w * pivot.x;
    r.y = parent.y + parent.h * anchor.y + position.y * k - r.h * pivot.y;
    return r;
}

void UiButton::click() {
    if (!interactable || !visible()) return;
    onClick.invoke();
}

void UiButton::press() {
    if (!interactable || !visible() || held_) return;
    held_ = true;
    onPress.invoke();
}

void UiButton::release() {
    if (!held_) return;
    held_ = false;
    onRelease.invoke();
}

void UiButton::onDisable() { release(); }

void UiSlider::setValue(float v) {
    v = clamp(v, std::min(minValue, maxValue), std::max(minValue, maxValue));
    if (v == value) return;
    value = v;
    onValueChanged.invoke(v);
}

void registerUiTypes() {
    auto& r = TypeRegistry::global();
    r.add<TextLabel>("TextLabel");
    r.add<UiImage>("UiImage");
    r.add<UiButton>("UiButton");
    r.add<UiSlider>("UiSlider");
}

}  // namespace cy
