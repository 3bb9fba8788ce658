// Input scripts: drive a run the way a player would, and check what happened.
//
//   # a comment
//   [WHEN] COMMAND ARGS...
//
// WHEN: "@2.5s" 2.5 s of run time (real, unscaled), "+0.5s" half a second after
// the previous line ran; "@120" and "+30" count frames instead, which only mean
// the same at one --dt. With no WHEN a line runs right after the previous one,
// in the same frame. A line runs before the first frame at or after its time,
// except a key, stick or finger line: it runs before the frame its time falls
// in, and what it changes counts from that very moment inside the frame (a line
// after it counts from that moment too), so input lands alike at any --dt.
//
// The commands, their arguments and their help are one table in script.cpp;
// `craneyard --script-help` prints it (the README's list is that output).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace cy {

class Engine;
class TouchRouter;

struct ScriptLine {
    int line = 0;
    std::string text;
    enum class When { Next, Frame, Time, FramesAfter, TimeAfter } when = When::Next;
    double at = 0;
    std::string command;            // "press", "expect near", ...
    int form = 0;                   // which of the command's forms its arguments take ("finger-down ID PATH")
    std::vector<std::string> args;  // one per argument of the command; "" for an optional one left out
};

// Parses the whole script; throws std::runtime_error naming the file and line.
std::vector<ScriptLine> parseScript(const std::string& text, const std::string& label);

// Reads and parses a script file: only a regular file of at most kMaxScriptBytes.
// Throws std::runtime_error naming the file (and the line, for a bad line).
constexpr std::uintmax_t kMaxScriptBytes = 1 << 20;
std::vector<ScriptLine> loadScriptFile(const std::filesystem::path& file);

// The command list as a Markdown table (--script-help, the README).
std::string scriptHelp();

// What the lines in flight keep between frames.
struct ScriptState {
    struct KeyHold { int key; double until; };
    struct FingerHold { std::int64_t finger; Vec2 at; double until; };
    struct Mark { Vec3 position; float heading; };
    std::vector<KeyHold> keyHolds;
    std::vector<int> keyTaps;                    // go up before the next frame
    std::vector<FingerHold> fingerHolds;         // from "touch": lift on time
    std::map<std::int64_t, Vec2> fingers;        // from "finger-down": where each is now (screen pixels)
    std::int64_t nextTouchFinger = 1LL << 40;    // "touch" fingers, clear of a script's own ids
    std::optional<double> waitSince;
    std::size_t outboxAt = 0;
    std::map<std::string, Mark> marks;           // by path, from "mark" lines
    bool ended = false;
};

class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptLine> lines, std::string label) : lines_(std::move(lines)), label_(std::move(label)) {}

    // Runs every line due before this frame. `frame` counts the run's frames, `time` its seconds
    // at the frame's start, `delta` the frame's length: a key or finger line whose moment falls
    // inside the frame runs now and counts from that moment (0: the frame's start).
    void beforeFrame(Engine& e, long frame, double time, double delta = 0);
    bool finished() const { return failed_ || state_.ended || next_ >= lines_.size(); }
    bool failed() const { return failed_; }
    bool ended() const { return state_.ended; }
    const std::string& failure() const { return failure_; }
    void fail(const ScriptLine& l, const std::string& why);

    std::function<bool(const std::string&)> screenshot;  // set where a renderer runs
    // The screen the UI lays out on, in pixels; the driver keeps it current.
    Vec2 screen{1280, 720};
    // The touch router fingers go through: the window's where one is drawn,
    // else one of the script's own.
    TouchRouter& touch(Engine& e);
    // Run time `t` on the game clock, inside the frame about to run.
    float gameTime(Engine& e, double t) const;

private:
    double target(const ScriptLine& l, double time) const;
    bool due(const ScriptLine& l, long frame, double time) const;
    void liftDue(Engine& e, double time);

    std::vector<ScriptLine> lines_;
    std::string label_;
    std::size_t next_ = 0;
    long lastFrame_ = 0;
    double lastMoment_ = 0;                  // when the last line ran: "+1s" counts from it
    double frameTime_ = 0, frameDelta_ = 0;  // the frame about to run
    bool heldUp_ = false;                    // the next line has waited a frame or more
    bool failed_ = false;
    std::string failure_;
    ScriptState state_;
};

}  // namespace cy
