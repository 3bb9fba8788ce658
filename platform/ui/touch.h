// The on-screen controls' own touch layer: a finger that goes down on a button
// or slider is captured by it until it lifts, several fingers hold several
// buttons, and focus loss lets go of everything. The mouse is one more finger.
// Plain logic over the engine's UI components, so it is tested without a window.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/ui/ui.h"

namespace cy {

class TouchRouter {
public:
    static constexpr std::int64_t kMouse = -1;

    explicit TouchRouter(Engine& e) : engine_(e) {}

    // Points and the screen size in pixels. Each returns true when a control
    // has the finger, so nothing else (ImGui) should see it.
    bool fingerDown(std::int64_t finger, Vec2 p, Vec2 screen);
    bool fingerMove(std::int64_t finger, Vec2 p, Vec2 screen);
    bool fingerUp(std::int64_t finger, Vec2 p, Vec2 screen);
    void releaseAll();               // focus lost, app in the background
    void forget(const Component& c); // a control that is being destroyed

    bool captured(std::int64_t finger) const;
    std::size_t activeFingers() const { return grabs_.size(); }
    // The element that takes a touch at `p`: the topmost button or slider, or
    // a plain panel image that shields what lies under it; null for none.
    UiElement* hit(Vec2 p, Vec2 screen) const;

private:
    struct Grab {
        std::int64_t finger;
        UiElement* control;
    };
    bool heldByOther(const UiElement* c, std::int64_t finger) const;
    void slide(UiSlider& s, Vec2 p, Vec2 screen);

    Engine& engine_;
    std::vector<Grab> grabs_;
};

}  // namespace cy
