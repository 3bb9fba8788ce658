// The on-screen controls' own touch layer: a finger that goes down on a button
// or slider is captured by it until it lifts, several fingers hold several
// buttons, and focus loss lets go of everything. The mouse is one more finger.
// Fingers that land on empty screen turn the camera (one finger dragged) or
// zoom it (two fingers pinched); the mouse dragged on empty screen turns it too.
// Plain logic over the engine's UI components, so it is tested without a window.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace cy {

class TouchRouter : public EngineSystem {
public:
    static constexpr std::int64_t kMouse = -1;
    // Camera turn per reference pixel of finger travel, in the mouse's units
    // (a finger drag across the whole screen turns the view about a full circle).
    static constexpr float kFingerLook = 0.6f;

    explicit TouchRouter(Engine& e) : engine_(e) {}
    // The engine's one router, made on first use: the window and scripts share it.
    static TouchRouter& of(Engine& e);

    // Points and the screen size in pixels. Each returns true when a control
    // has the finger, so nothing else (ImGui) should see it. `at` is when the finger
    // went down or up on the game clock: the keys and sticks a held button works change
    // from that moment inside the next frame (NAN: from its start). The hit test is
    // made now, on the controls as they stand.
    bool fingerDown(std::int64_t finger, Vec2 p, Vec2 screen, float at = NAN);
    bool fingerMove(std::int64_t finger, Vec2 p, Vec2 screen);
    bool fingerUp(std::int64_t finger, Vec2 p, Vec2 screen, float at = NAN);
    void releaseAll();               // focus lost, app in the background
    void forget(const Component& c); // a control that is being destroyed

    bool captured(std::int64_t finger) const;
    std::size_t activeFingers() const { return grabs_.size(); }
    // The element that takes a touch at `p`: the topmost button or slider, or
    // a plain panel image that shields what lies under it; null for none.
    UiElement* hit(Vec2 p, Vec2 screen) const;
    // A finger (or the mouse) is dragging the camera: the window locks the
    // pointer only while the mouse does.
    bool looking(std::int64_t finger) const;

    void componentDestroyed(Component& c) override { forget(c); }
    void sceneUnloading(Scene&) override { releaseAll(); }

private:
    struct Grab {
        std::int64_t finger;
        UiElement* control;
    };
    struct Look {
        std::int64_t finger;
        Vec2 at;  // screen pixels
    };
    bool heldByOther(const UiElement* c, std::int64_t finger) const;
    void slide(UiSlider& s, Vec2 p, Vec2 screen);
    void lookMove(Look& l, Vec2 p, Vec2 screen);
    void lookChanged();

    Engine& engine_;
    std::vector<Grab> grabs_;
    std::vector<Look> looks_;  // in the order they went down; the first two pinch
};

}  // namespace cy
