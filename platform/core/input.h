// InputState: what the keyboard, mouse, gamepad and scripts said this frame.
// Key codes are the 32-bit values of the engine's keyboard enumeration; 0 is
// "no key" and never fires.
#pragma once

#include <array>
#include <cmath>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/math.h"

namespace cy {

namespace key {
constexpr int None = 0, Backspace = 8, Tab = 9, Return = 13, Escape = 27, Space = 32;
constexpr int Alpha0 = 48;  // Alpha0..Alpha9 = 48..57
constexpr int A = 97;       // a..z = 97..122
constexpr int Delete = 127;
constexpr int Keypad0 = 256;  // Keypad0..Keypad9 = 256..265
constexpr int UpArrow = 273, DownArrow = 274, RightArrow = 275, LeftArrow = 276;
constexpr int Insert = 277, Home = 278, End = 279, PageUp = 280, PageDown = 281;
constexpr int F1 = 282;  // F1..F12 = 282..293
constexpr int RightShift = 303, LeftShift = 304, RightControl = 305, LeftControl = 306;
constexpr int RightAlt = 307, LeftAlt = 308;
constexpr int Mouse0 = 323, Mouse1 = 324, Mouse2 = 325;
constexpr int JoystickButton0 = 330;  // ..JoystickButton19 = 349
constexpr int Max = 512;
constexpr int letter(char c) { return A + (c | 0x20) - 'a'; }
}  // namespace key

// "W", "Escape", "UpArrow", "Alpha1", "LeftShift", "Mouse0", ... (case-insensitive).
std::optional<int> keyFromName(std::string_view name);

class InputState {
public:
    bool held(int code) const { return valid(code) && held_[code]; }
    bool pressed(int code) const { return valid(code) && pressed_[code]; }
    bool released(int code) const { return valid(code) && released_[code]; }
    // The share of this frame (0 to 1) the key was down, from the moments its changes
    // carried: a whole frame while it is held and its change had none. With a second
    // key, the share both were down together (a modifier and its direction). A change
    // fed while the frame runs counts from the next frame, as the axes take it.
    float heldShare(int code) const { return valid(code) ? heldTogether(code, code) : 0; }
    float heldShare(int code, int with) const { return valid(code) && valid(with) ? heldTogether(code, with) : 0; }

    // "Horizontal", "Vertical" (keys smoothed, sticks raw), "Mouse X", "Mouse Y",
    // "Mouse ScrollWheel"; an unknown name reads 0.
    float axis(std::string_view name) const;

    // Fed between frames by the window, the gamepad layer or a script. `at` is when the
    // change happened on the game clock (a script line's own time, a window event's
    // stamp): the key axes ease from that moment inside the next frame. Without it, or
    // for a moment before that frame, the change counts from the frame's start.
    void keyDown(int code, float at = NAN);
    void keyUp(int code, float at = NAN);
    // While one lives, changes fed without a moment of their own take its moment: a finger's
    // press reaches a hold button's key or a pedal's stick through the button's events.
    class Stamp {
    public:
        Stamp(InputState& in, float at) : in_(in), was_(in.moment_) { in.moment_ = at; }
        ~Stamp() { in_.moment_ = was_; }
        Stamp(const Stamp&) = delete;
        Stamp& operator=(const Stamp&) = delete;

    private:
        InputState& in_;
        float was_;
    };
    void releaseAll();  // focus lost, app in the background
    // When the key was first pressed (`down`) or released in this frame, on the game clock:
    // the frame's start for a change that carried no moment; NAN when it did not change.
    float changedAt(int code, bool down) const;
    // The moment a living Stamp lends (NAN without one), and this frame on the game clock.
    float moment() const { return moment_; }
    float frameStart() const { return frameStart_; }
    float frameSpan() const { return frameSpan_; }
    void mouseMotion(float dx, float dy) { mouseDelta_ = mouseDelta_ + Vec2{dx, dy}; }
    void mouseWheel(float notches) { wheel_ += notches; }
    // Two fingers spread apart (ratio > 1) or pinched together (< 1) since the last report.
    void pinch(float ratio) {
        if (ratio > 0 && ratio < 1e3f) pinch_ *= ratio;
    }
    // This frame's spread as one factor: 1 when nobody pinched.
    float pinchScale() const { return framePinch_; }
    // Analog value for an axis (a gamepad stick, a touch pedal, a script's "axis" line); it
    // wins over the keys while its magnitude is larger. With a moment (`at`, or a Stamp's),
    // a key axis steps to it there inside the next frame; without, the frame reads it whole.
    void setAnalog(std::string_view axisName, float value, float at = NAN);

    // Pointer capture, applied by the window.
    bool cursorLocked = false;

    // Whether the player's last key or pointer was a finger on the screen (not a key or the
    // mouse): on a phone the key help stays hidden. Noted by the window, the touch router and
    // scripts, never by the keys an on-screen button holds.
    bool fingerLast() const { return fingerLast_; }
    void noteFinger(bool finger) { fingerLast_ = finger; }

    // Engine: at the start of a frame (smooths the key axes over the game-clock span
    // from `frameStart` to `frameEnd`) and at its end (pressed/released/mouse deltas
    // last one frame).
    void beginFrame(float unscaledDt, float frameStart = 0, float frameEnd = 0);
    void endFrame();

    // A key axis ("Horizontal", "Vertical") over this frame: its value at shares of the
    // frame (0: its start, 1: its end) where it changed course (a key changed, it reached
    // its goal, a stamped stick stepped), straight between them; a step is a point where
    // it stood before and one a hair later. Empty for any other name.
    struct AxisPoint {
        float share, value;
    };
    std::span<const AxisPoint> axisPath(std::string_view name) const;
    float axisAt(std::string_view name, float share) const;

private:
    static bool valid(int code) { return code > 0 && code < key::Max; }
    struct KeyAxis {
        const char* name;
        std::array<int, 2> negative, positive;
        float value = 0;
        std::vector<AxisPoint> path{};   // this frame's, the keys alone
        bool stickStepped = false;       // this frame: the stick as below, not as it is now
        float stickStart = 0;            // the stick where the frame began
        std::vector<AxisPoint> steps{};  // the stick from just after each share on
        std::vector<AxisPoint> turns{};  // keys and stick together, for axisPath
    };
    struct KeyChange {
        int code;
        bool down;
        float at;
    };
    struct HeldChange {  // this frame's, at its share of the frame
        int code;
        bool down;
        float share;
    };
    struct StickChange {
        KeyAxis* axis;
        float before, value, at;
    };
    void ease(KeyAxis& a, float from, float to, float dt) const;
    void easeThroughChanges(KeyAxis& a, float dt, float frameStart, float span);
    void stepStick(KeyAxis& a, float frameStart, float span);
    void traceTurns(KeyAxis& a);
    KeyAxis* keyAxis(std::string_view name);
    const KeyAxis* keyAxis(std::string_view name) const;
    float keysAt(const KeyAxis& a, float share) const;
    float shareOf(float at) const;
    void noteHeldChanges();
    float heldTogether(int a, int b) const;
    float withStick(std::string_view name, float keys) const;
    std::array<bool, key::Max> held_{}, pressed_{}, released_{};
    std::array<bool, key::Max> eased_{};  // held as the key axes have eased so far
    std::vector<KeyChange> changes_;      // since the last frame began, in the order fed
    std::vector<StickChange> sticks_;     // stamped ones, the same
    std::vector<HeldChange> frameChanges_;  // the keys' changes the running frame took
    std::array<bool, key::Max> frameHeld_{};  // held as the running frame began
    float frameStart_ = 0, frameSpan_ = 0;
    float moment_ = NAN;                  // a living Stamp's
    bool fingerLast_ = false;
    KeyAxis horizontal_{"Horizontal", {key::letter('a'), key::LeftArrow}, {key::letter('d'), key::RightArrow}};
    KeyAxis vertical_{"Vertical", {key::letter('s'), key::DownArrow}, {key::letter('w'), key::UpArrow}};
    std::unordered_map<std::string, float> analog_;
    Vec2 mouseDelta_, frameMouse_;
    float wheel_ = 0, frameWheel_ = 0;
    float pinch_ = 1, framePinch_ = 1;
};

// A hold button's flag, set on press and cleared on release, that keeps when it changed:
// a frame reads the share of it the button was down, as InputState::heldShare does for a
// key. A change with no moment (a plain assignment) counts for the whole frame that reads it.
class HeldFlag {
public:
    HeldFlag(bool on = false) : on_(on), base_(on) {}
    HeldFlag& operator=(bool on) {
        set(on, NAN);
        return *this;
    }
    operator bool() const { return on_; }
    void set(bool on, float at);
    // At the moment the input's living Stamp lends: a finger's press reaches its button's flag.
    void set(bool on, const InputState& in) { set(on, in.moment()); }
    float heldShare(const InputState& in) const;

private:
    struct Change {
        bool on;
        float at;
    };
    // Reading folds the changes a frame has left behind into the start.
    bool on_;
    mutable bool base_;                    // before the first kept change
    mutable std::vector<Change> changes_;  // in the order made
};

// One frame's holds: a motion runs for the seconds of the frame (`dt`) its button's flag
// or its key was down, and not at all while it was up.
class HeldSeconds {
public:
    HeldSeconds(const InputState& in, float dt) : in_(in), dt_(dt) {}
    template <class Motion> void run(const HeldFlag& flag, Motion&& motion) const { step(flag.heldShare(in_), motion); }
    template <class Motion> void run(int key, Motion&& motion) const { step(in_.heldShare(key), motion); }
    template <class Hold, class T> void run(const Hold& flagOrKey, T* self, void (T::*motion)(float)) const {
        run(flagOrKey, [&](float seconds) { (self->*motion)(seconds); });
    }
    // A key, or a key with its modifier (both down together): whether it was down in the
    // frame at all, and for how many of its seconds.
    bool down(int key) const { return in_.heldShare(key) > 0; }
    bool down(int key, int modifier) const { return in_.heldShare(key, modifier) > 0; }
    float seconds(int key) const { return in_.heldShare(key) * dt_; }
    float seconds(int key, int modifier) const { return in_.heldShare(key, modifier) * dt_; }

private:
    template <class Motion> void step(float share, Motion& motion) const {
        if (share > 0) motion(share * dt_);
    }
    const InputState& in_;
    float dt_;
};

}  // namespace cy
