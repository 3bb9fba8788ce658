// On-screen elements: labels, images, buttons, sliders. They are components
// with an anchored rectangle; whether one shows is its object's active flag.
// The window layer draws them; headless they still hold their state, so the
// game's logic and the scripts work the same without a window.
#pragma once

#include <string>
#include <vector>

#include "platform/core/event.h"
#include "platform/core/object.h"

namespace cy {

// Layout is in reference pixels of a 1280 x 720 landscape canvas, scaled so
// the canvas fits the screen: to its height on wide phones (19.5:9 shows more
// canvas at the sides), to its width on 4:3 tablets (more above and below). A rectangle
// is placed relative to its parent element (or the safe area): `anchor` picks
// the point of the parent (0..1 each way, (0,0) the top left), `pivot` the
// point of this rectangle put there, and `position` moves it (x right, y down),
// so elements anchored to an edge stay at that edge on any screen shape.
// An element as large as the whole canvas is a full-screen layer: it covers
// its parent (the screen at the top), and its children lay out in the safe area.
constexpr float kCanvasWidth = 1280, kCanvasHeight = 720;
// The strip along the top kept for the ad banner (50 px) and a small margin:
// no title, panel or control lays out there.
constexpr float kBannerStrip = 56;

struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// Screen pixels per reference pixel.
float uiScale(Vec2 screen);
// The part of the screen every screen lays out in: all of it but the banner's strip.
ScreenRect uiSafeArea(Vec2 screen);

class UiElement : public Component {
public:
    Vec2 anchor{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 position;
    Vec2 size{160, 48};
    int order = 0;  // drawn over elements of lower order

    // The rectangle on a screen of the given size, parents included.
    ScreenRect screenRect(Vec2 screen) const;
    bool visible() const { return isActiveAndEnabled(); }

    template <class B> static void describe(B& t) {
        t.field("anchor", &UiElement::anchor)
            .field("pivot", &UiElement::pivot)
            .field("position", &UiElement::position, {.unit = "px"})
            .field("size", &UiElement::size, {.unit = "px"})
            .field("order", &UiElement::order);
    }

private:
    bool fullScreenLayer() const { return size.x >= kCanvasWidth && size.y >= kCanvasHeight; }
    // Where its children lay out: its rectangle, within the safe area for a full-screen layer.
    ScreenRect contentRect(Vec2 screen) const;
};

enum class TextAlign { Left = 0, Center = 1, Right = 2 };

class TextLabel : public UiElement {
public:
    std::string text;
    float fontSize = 24;  // reference pixels
    Color color = Color::white();
    TextAlign align = TextAlign::Center;
    bool shadow = true;

    template <class B> static void describe(B& t) {
        UiElement::describe(t);
        t.field("text", &TextLabel::text)
            .field("fontSize", &TextLabel::fontSize, {.unit = "px", .min = 1, .max = 400})
            .field("color", &TextLabel::color)
            .field("align", &TextLabel::align)
            .field("shadow", &TextLabel::shadow);
    }
};

// A filled rectangle: a panel background, an icon, a star, a lock overlay.
class UiImage : public UiElement {
public:
    Color color = Color::white();
    std::string icon;            // a built-in icon name ("star", "lock", "arrow-up", ...) or empty
    Material* material = nullptr;  // a textured image (its offset scrolls the picture)
    float cornerRadius = 8;

    template <class B> static void describe(B& t) {
        UiElement::describe(t);
        t.field("color", &UiImage::color)
            .field("icon", &UiImage::icon)
            .field("material", &UiImage::material)
            .field("cornerRadius", &UiImage::cornerRadius, {.unit = "px"});
    }
};

class UiButton : public UiElement {
public:
    bool interactable = true;
    std::string label;
    std::string icon;
    Color color = Color::bytes(40, 48, 60, 230);
    Color labelColor = Color::white();
    float fontSize = 22;
    SceneEvent onClick;    // a tap: down and up on the button
    SceneEvent onPress;    // finger or mouse down (hold buttons)
    SceneEvent onRelease;  // finger or mouse up, or lost
    KeyCode shortcut;      // a key that works the button too (desktop); 0: none
    KeyCode holdsKey;      // held down while the button is (an on-screen key); 0: none

    // The same as a tap or a hold on the screen; nothing when not interactable or hidden.
    void click();
    void press();
    void release();
    bool held() const { return held_; }

    void onDisable() override;  // a hidden button lets go
    void update() override;     // the shortcut key

    template <class B> static void describe(B& t) {
        UiElement::describe(t);
        t.field("interactable", &UiButton::interactable)
            .field("shortcut", &UiButton::shortcut)
            .field("holdsKey", &UiButton::holdsKey)
            .field("label", &UiButton::label)
            .field("icon", &UiButton::icon)
            .field("color", &UiButton::color)
            .field("labelColor", &UiButton::labelColor)
            .field("fontSize", &UiButton::fontSize, {.unit = "px", .min = 1, .max = 400})
            .field("onClick", &UiButton::onClick)
            .field("onPress", &UiButton::onPress)
            .field("onRelease", &UiButton::onRelease);
    }

private:
    bool held_ = false;
};

class UiSlider : public UiElement {
public:
    float value = 1;
    float minValue = 0, maxValue = 1;
    SceneEvent onValueChanged;  // passes the new value

    void setValue(float v);

    template <class B> static void describe(B& t) {
        UiElement::describe(t);
        t.field("value", &UiSlider::value)
            .field("minValue", &UiSlider::minValue)
            .field("maxValue", &UiSlider::maxValue)
            .field("onValueChanged", &UiSlider::onValueChanged);
        t.op("SetValue", &UiSlider::setValue);
    }
};

// Two pages of controls shown one at a time, for a panel with more than fits a phone's
// screen; the first shows from the start.
class ControlPages : public Component {
public:
    std::vector<SceneObject*> first, second;

    void start() override { showFirst(); }
    void showFirst() { show(first, second); }
    void showSecond() { show(second, first); }

    template <class B> static void describe(B& t) {
        t.field("first", &ControlPages::first).field("second", &ControlPages::second);
        t.op("ShowFirst", &ControlPages::showFirst).op("ShowSecond", &ControlPages::showSecond);
    }

private:
    static void show(const std::vector<SceneObject*>& shown, const std::vector<SceneObject*>& hidden);
};

// Keyboard help: the elements on its object show unless the player's last input was a finger.
class KeyboardHelp : public Component {
public:
    void update() override;

    template <class B> static void describe(B&) {}
};

// How far the element's node is turned in the screen's plane, degrees,
// anticlockwise as seen (parents included); drawing turns it about its pivot.
float uiScreenAngle(const UiElement& e);

// Every visible element in drawing order: lower `order` first (a child draws at
// least at its parent's order), then creation order.
std::vector<UiElement*> uiDrawOrder(Engine& e);
// The same into `out`, for a caller that keeps its room from frame to frame.
void uiDrawOrder(Engine& e, std::vector<UiElement*>& out);

void registerUiTypes();

}  // namespace cy
