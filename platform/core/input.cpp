#include "platform/core/input.h"

#include <cctype>
#include <cmath>
#include <string>

namespace cy {

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

const std::unordered_map<std::string, int>& namedKeys() {
    static const std::unordered_map<std::string, int> table = [] {
        std::unordered_map<std::string, int> t = {
            {"none", key::None}, {"backspace", key::Backspace}, {"tab", key::Tab},
            {"return", key::Return}, {"enter", key::Return}, {"escape", key::Escape},
            {"space", key::Space}, {"delete", key::Delete}, {"uparrow", key::UpArrow},
            {"downarrow", key::DownArrow}, {"rightarrow", key::RightArrow},
            {"leftarrow", key::LeftArrow}, {"insert", key::Insert}, {"home", key::Home},
            {"end", key::End}, {"pageup", key::PageUp}, {"pagedown", key::PageDown},
            {"rightshift", key::RightShift}, {"leftshift", key::LeftShift},
            {"rightcontrol", key::RightControl}, {"leftcontrol", key::LeftControl},
            {"rightalt", key::RightAlt}, {"leftalt", key::LeftAlt}, {"mouse0", key::Mouse0},
            {"mouse1", key::Mouse1}, {"mouse2", key::Mouse2}, {"comma", 44}, {"minus", 45},
            {"period", 46}, {"slash", 47}, {"semicolon", 59}, {"equals", 61},
            {"leftbracket", 91}, {"backslash", 92}, {"rightbracket", 93}, {"backquote", 96},
        };
        for (char c = 'a'; c <= 'z'; ++c) t[std::string(1, c)] = key::letter(c);
        for (int i = 0; i <= 9; ++i) {
            t["alpha" + std::to_string(i)] = key::Alpha0 + i;
            t[std::to_string(i)] = key::Alpha0 + i;
            t["keypad" + std::to_string(i)] = key::Keypad0 + i;
        }
        for (int i = 1; i <= 12; ++i) t["f" + std::to_string(i)] = key::F1 + i - 1;
        for (int i = 0; i < 20; ++i) t["joystickbutton" + std::to_string(i)] = key::JoystickButton0 + i;
        return t;
    }();
    return table;
}

// Keyboard axes as the engine's input manager has them: 3 units per second
// towards the pressed side, back to 0 at the same rate, snapping through 0.
constexpr float kSensitivity = 3.0f, kGravity = 3.0f, kDeadZone = 0.19f;

}  // namespace

std::optional<int> keyFromName(std::string_view name) {
    auto it = namedKeys().find(lower(name));
    if (it == namedKeys().end()) return std::nullopt;
    return it->second;
}

std::string keyName(int code) {
    for (auto& [n, c] : namedKeys())
        if (c == code && n.size() > 1 && n != "enter" && !std::isdigit(static_cast<unsigned char>(n[0])))
            return n;
    if (code >= key::A && code <= key::A + 25) return std::string(1, static_cast<char>('A' + code - key::A));
    return std::to_string(code);
}

void InputState::keyDown(int code) {
    if (!valid(code) || held_[code]) return;
    held_[code] = true;
    pressed_[code] = true;
}

void InputState::keyUp(int code) {
    if (!valid(code) || !held_[code]) return;
    held_[code] = false;
    released_[code] = true;
}

void InputState::releaseAll() {
    for (int c = 1; c < key::Max; ++c) keyUp(c);
    analog_.clear();
}

void InputState::setAnalog(std::string_view axisName, float value) {
    analog_[std::string(axisName)] = clamp(value, -1, 1);
}

float InputState::axis(std::string_view name) const {
    if (name == "Mouse X") return frameMouse_.x * 0.1f;
    if (name == "Mouse Y") return -frameMouse_.y * 0.1f;  // window y grows downwards
    if (name == "Mouse ScrollWheel") return frameWheel_ * 0.1f;
    float keys = 0;
    if (name == "Horizontal") keys = horizontal_.value;
    else if (name == "Vertical") keys = vertical_.value;
    else if (!analog_.count(std::string(name))) return 0;
    auto it = analog_.find(std::string(name));
    float stick = 0;
    if (it != analog_.end() && std::fabs(it->second) > kDeadZone) stick = it->second;
    return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

void InputState::beginFrame(float dt) {
    for (KeyAxis* a : {&horizontal_, &vertical_}) {
        bool neg = held(a->negative[0]) || held(a->negative[1]);
        bool pos = held(a->positive[0]) || held(a->positive[1]);
        float target = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
        if (target != 0) {
            if (a->value * target < 0) a->value = 0;  // snap when reversing
            a->value = moveToward(a->value, target, kSensitivity * dt);
        } else {
            a->value = moveToward(a->value, 0, kGravity * dt);
        }
    }
    frameMouse_ = mouseDelta_;
    frameWheel_ = wheel_;
    framePinch_ = pinch_;
    mouseDelta_ = {};
    wheel_ = 0;
    pinch_ = 1;
}

void InputState::endFrame() {
    pressed_.fill(false);
    released_.fill(false);
    frameMouse_ = {};
    frameWheel_ = 0;
    framePinch_ = 1;
}

}  // namespace cy
