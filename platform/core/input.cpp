#include "platform/core/input.h"

#include <algorithm>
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

void InputState::keyDown(int code, float at) {
    if (!valid(code) || held_[code]) return;
    held_[code] = true;
    pressed_[code] = true;
    changes_.push_back({code, true, at});
}

void InputState::keyUp(int code, float at) {
    if (!valid(code) || !held_[code]) return;
    held_[code] = false;
    released_[code] = true;
    changes_.push_back({code, false, at});
}

void InputState::releaseAll() {
    for (int c = 1; c < key::Max; ++c) keyUp(c);
    analog_.clear();
}

void InputState::setAnalog(std::string_view axisName, float value) {
    analog_[std::string(axisName)] = clamp(value, -1, 1);
}

const InputState::KeyAxis* InputState::keyAxis(std::string_view name) const {
    if (name == "Horizontal") return &horizontal_;
    if (name == "Vertical") return &vertical_;
    return nullptr;
}

float InputState::withStick(std::string_view name, float keys) const {
    auto it = analog_.find(std::string(name));
    float stick = 0;
    if (it != analog_.end() && std::fabs(it->second) > kDeadZone) stick = it->second;
    return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}

float InputState::axis(std::string_view name) const {
    if (name == "Mouse X") return frameMouse_.x * 0.1f;
    if (name == "Mouse Y") return -frameMouse_.y * 0.1f;  // window y grows downwards
    if (name == "Mouse ScrollWheel") return frameWheel_ * 0.1f;
    const KeyAxis* a = keyAxis(name);
    if (!a && !analog_.count(std::string(name))) return 0;
    return withStick(name, a ? a->value : 0);
}

std::span<const InputState::AxisPoint> InputState::axisPath(std::string_view name) const {
    const KeyAxis* a = keyAxis(name);
    if (!a) return {};
    return a->path;
}

float InputState::axisAt(std::string_view name, float share) const {
    const KeyAxis* a = keyAxis(name);
    if (!a || a->path.empty()) return axis(name);
    const auto& p = a->path;
    std::size_t i = 1;
    while (i < p.size() && p[i].share < share) ++i;
    if (i == p.size()) return withStick(name, a->value);
    float span = p[i].share - p[i - 1].share;
    float t = span > 0 ? clamp01((share - p[i - 1].share) / span) : 1;
    return withStick(name, lerp(p[i - 1].value, p[i].value, t));
}

// Eases over the shares [from, to] of a frame of dt seconds, noting where the value
// comes to its goal on the way.
void InputState::ease(KeyAxis& a, float from, float to, float dt) const {
    bool neg = eased_[a.negative[0]] || eased_[a.negative[1]];
    bool pos = eased_[a.positive[0]] || eased_[a.positive[1]];
    float goal = (pos ? 1.0f : 0.0f) - (neg ? 1.0f : 0.0f);
    if (goal != 0 && a.value * goal < 0) {  // snap when reversing
        a.value = 0;
        a.path.push_back({from, 0});
    }
    float rate = goal != 0 ? kSensitivity : kGravity;
    float seconds = (to - from) * dt;
    float needed = std::fabs(goal - a.value) / rate;
    if (needed > 0 && needed < seconds) a.path.push_back({from + needed / dt, goal});
    a.value = moveToward(a.value, goal, rate * seconds);
}

// The axis eases with its keys as they were up to each change's moment, then as they
// are after it: a key pressed half-way through a frame moves the axis for half of it.
void InputState::easeThroughChanges(KeyAxis& a, float dt, float frameStart, float span) {
    a.path.clear();
    a.path.push_back({0, a.value});
    float done = 0;
    for (const KeyChange& c : changes_) {
        bool mine = std::find(a.negative.begin(), a.negative.end(), c.code) != a.negative.end() ||
                    std::find(a.positive.begin(), a.positive.end(), c.code) != a.positive.end();
        if (!mine) continue;
        float share = span > 0 && std::isfinite(c.at) ? clamp01((c.at - frameStart) / span) : 0;
        share = std::max(share, done);  // fed out of order: no easing backwards
        ease(a, done, share, dt);
        done = share;
        eased_[c.code] = c.down;
        if (share > a.path.back().share) a.path.push_back({share, a.value});
    }
    ease(a, done, 1, dt);
    a.path.push_back({1, a.value});
}

void InputState::beginFrame(float dt, float frameStart, float frameEnd) {
    float span = frameEnd - frameStart;
    for (KeyAxis* a : {&horizontal_, &vertical_}) easeThroughChanges(*a, dt, frameStart, span);
    eased_ = held_;
    changes_.clear();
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
