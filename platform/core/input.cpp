#include "platform/core/input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <utility>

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
    changes_.push_back({code, true, std::isnan(at) ? moment_ : at});
}

void InputState::keyUp(int code, float at) {
    if (!valid(code) || !held_[code]) return;
    held_[code] = false;
    released_[code] = true;
    changes_.push_back({code, false, std::isnan(at) ? moment_ : at});
}

void InputState::releaseAll() {
    for (int c = 1; c < key::Max; ++c) keyUp(c);
    for (const KeyAxis* a : {&horizontal_, &vertical_})
        if (analog_.count(a->name)) setAnalog(a->name, 0);
    analog_.clear();
}

void InputState::setAnalog(std::string_view axisName, float value, float at) {
    value = clamp(value, -1, 1);
    auto it = analog_.find(std::string(axisName));
    if (KeyAxis* a = keyAxis(axisName))
        sticks_.push_back({a, it != analog_.end() ? it->second : 0, value, std::isnan(at) ? moment_ : at});
    if (it != analog_.end()) it->second = value;
    else analog_.emplace(std::string(axisName), value);
}

InputState::KeyAxis* InputState::keyAxis(std::string_view name) {
    return const_cast<KeyAxis*>(std::as_const(*this).keyAxis(name));
}

const InputState::KeyAxis* InputState::keyAxis(std::string_view name) const {
    if (name == "Horizontal") return &horizontal_;
    if (name == "Vertical") return &vertical_;
    return nullptr;
}

namespace {
// The stick wins while it is out of its dead zone and further out than the keys.
float strongest(float stick, float keys) {
    if (std::fabs(stick) <= kDeadZone) stick = 0;
    return std::fabs(stick) > std::fabs(keys) ? stick : keys;
}
}  // namespace

float InputState::withStick(std::string_view name, float keys) const {
    auto it = analog_.find(std::string(name));
    return strongest(it != analog_.end() ? it->second : 0, keys);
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
    return a->turns;
}

float InputState::keysAt(const KeyAxis& a, float share) const {
    const auto& p = a.path;
    std::size_t i = 1;
    while (i < p.size() && p[i].share < share) ++i;
    if (i == p.size()) return a.value;
    float span = p[i].share - p[i - 1].share;
    float t = span > 0 ? clamp01((share - p[i - 1].share) / span) : 1;
    return lerp(p[i - 1].value, p[i].value, t);
}

float InputState::axisAt(std::string_view name, float share) const {
    const KeyAxis* a = keyAxis(name);
    if (!a || a->path.empty()) return axis(name);
    float keys = keysAt(*a, share);
    if (!a->stickStepped) return withStick(name, keys);
    float stick = a->stickStart;  // at a step's own share, still what led up to it
    for (const AxisPoint& s : a->steps)
        if (s.share < share) stick = s.value;
    return strongest(stick, keys);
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

// The stick's changes this frame, each from its share on. Only a frame with a stamped
// change steps; otherwise the frame reads the stick as it is (a polled pad), as before.
void InputState::stepStick(KeyAxis& a, float frameStart, float span) {
    a.steps.clear();
    a.stickStepped = false;
    float done = 0;
    for (const StickChange& c : sticks_) {
        if (c.axis != &a) continue;
        if (a.steps.empty()) a.stickStart = c.before;
        a.stickStepped = a.stickStepped || std::isfinite(c.at);
        float share = span > 0 && std::isfinite(c.at) ? clamp01((c.at - frameStart) / span) : 0;
        done = std::max(share, done);  // fed out of order: no stepping backwards
        if (!a.steps.empty() && a.steps.back().share == done) a.steps.back().value = c.value;
        else a.steps.push_back({done, c.value});
    }
}

// Where the axis turns this frame, keys and stick together. A step (the keys snapping
// through 0, the stick jumping) is the value before it and the value a hair later, so a
// reader drawing straight lines between the points keeps the jump where it happened.
void InputState::traceTurns(KeyAxis& a) {
    constexpr float kHair = 1e-4f;  // of the frame
    auto& t = a.turns;
    t.clear();
    for (std::size_t i = 0; i < a.path.size(); ++i) {
        t.push_back({a.path[i].share, 0});
        if (i > 0 && a.path[i].share == a.path[i - 1].share) t.push_back({std::min(1.0f, a.path[i].share + kHair), 0});
    }
    if (a.stickStepped)
        for (const AxisPoint& s : a.steps) {
            t.push_back({s.share, 0});
            t.push_back({std::min(1.0f, s.share + kHair), 0});
        }
    std::sort(t.begin(), t.end(), [](const AxisPoint& x, const AxisPoint& y) { return x.share < y.share; });
    t.erase(std::unique(t.begin(), t.end(), [](const AxisPoint& x, const AxisPoint& y) { return x.share == y.share; }),
            t.end());
    for (AxisPoint& p : t) p.value = axisAt(a.name, p.share);
}

float InputState::shareOf(float at) const {
    return frameSpan_ > 0 && std::isfinite(at) ? clamp01((at - frameStart_) / frameSpan_) : 0;
}

// This frame's key changes at their shares, for heldShare; fed out of order, none goes back.
void InputState::noteHeldChanges() {
    frameHeld_ = held_;
    frameChanges_.clear();
    float done = 0;
    for (const KeyChange& c : changes_) {
        done = std::max(done, shareOf(c.at));
        frameChanges_.push_back({c.code, c.down, done});
    }
}

float InputState::changedAt(int code, bool down) const {
    for (const HeldChange& c : frameChanges_)
        if (c.code == code && c.down == down) return frameStart_ + c.share * frameSpan_;
    return NAN;
}

// The share of the frame both keys were down (the same key twice: that key alone).
float InputState::heldTogether(int a, int b) const {
    auto atStart = [&](int code) {
        for (const HeldChange& c : frameChanges_)
            if (c.code == code) return !c.down;  // a key changes only to the other state
        return frameHeld_[code];
    };
    bool downA = atStart(a), downB = atStart(b);
    float done = 0, held = 0;
    for (const HeldChange& c : frameChanges_) {
        if (c.code != a && c.code != b) continue;
        if (downA && downB) held += c.share - done;
        done = c.share;
        if (c.code == a) downA = c.down;
        if (c.code == b) downB = c.down;
    }
    if (downA && downB) held += 1 - done;
    return held;
}

void InputState::beginFrame(float dt, float frameStart, float frameEnd) {
    float span = frameEnd - frameStart;
    frameStart_ = frameStart;
    frameSpan_ = span;
    noteHeldChanges();
    for (KeyAxis* a : {&horizontal_, &vertical_}) {
        easeThroughChanges(*a, dt, frameStart, span);
        stepStick(*a, frameStart, span);
        traceTurns(*a);
    }
    eased_ = held_;
    changes_.clear();
    sticks_.clear();
    frameMouse_ = mouseDelta_;
    frameWheel_ = wheel_;
    framePinch_ = pinch_;
    mouseDelta_ = {};
    wheel_ = 0;
    pinch_ = 1;
}

void HeldFlag::set(bool on, float at) {
    if (on == on_) return;
    on_ = on;
    changes_.push_back({on, at});
    // Only a flag nobody reads gathers this many: the oldest go into the start.
    constexpr std::size_t kKept = 64;
    if (changes_.size() > kKept) {
        base_ = changes_.front().on;
        changes_.erase(changes_.begin());
    }
}

float HeldFlag::heldShare(const InputState& in) const {
    const float span = in.frameSpan(), start = in.frameStart();
    auto shareOf = [&](const Change& c) { return span > 0 && std::isfinite(c.at) ? clamp01((c.at - start) / span) : 0; };
    // Changes at or before this frame's start lie there for every later frame too.
    std::size_t past = 0;
    while (past < changes_.size() && shareOf(changes_[past]) == 0) base_ = changes_[past++].on;
    changes_.erase(changes_.begin(), changes_.begin() + static_cast<std::ptrdiff_t>(past));
    bool down = base_;
    float done = 0, held = 0;
    for (const Change& c : changes_) {
        float share = std::max(shareOf(c), done);
        if (down) held += share - done;
        done = share;
        down = c.on;
    }
    if (down) held += 1 - done;
    return held;
}

void InputState::endFrame() {
    pressed_.fill(false);
    released_.fill(false);
    frameMouse_ = {};
    frameWheel_ = 0;
    framePinch_ = 1;
}

}  // namespace cy
