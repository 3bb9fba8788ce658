// Input scripts: drive a run the way a player would, and check what happened.
//
//   # a comment
//   [WHEN] COMMAND ARGS...
//
// WHEN: "@120" frame 120 of the run, "@2.5s" 2.5 s of run time (real, unscaled),
// "+30" 30 frames after the previous line ran, "+0.5s" half a second after it;
// with no WHEN a line runs right after the previous one, in the same frame.
//
// Commands:
//   press KEY | release KEY | tap KEY | hold KEY SECONDS   keys by name: W, Space, Escape, UpArrow...
//   axis NAME VALUE                                         "Horizontal", "Vertical", ...
//   call PATH/Type.operation [ARG]                          as a button bound to it would
//   click PATH | down PATH | up PATH                        a UiButton: tap, hold, let go
//   wait-active PATH [true|false] [TIMEOUTs]                hold the script until it holds
//   wait-scene NAME [TIMEOUTs] | wait-shown PATH [TIMEOUTs]   (an on-screen element drawn)
//   expect int KEY VALUE | expect float KEY VALUE           saved preference keys
//   expect active PATH true|false                           the object's own active flag
//   expect visible PATH true|false                          active with all its parents
//   expect scene NAME | expect loading-screen true|false
//   expect text PATH TEXT...                                 a TextLabel's text
//   expect near PATH X Y Z RADIUS                           the object's world position
//   expect speed PATH MIN MAX                               the speed of the body it rides on (m/s)
//   mark PATH                                               remember where it is and where it heads
//   expect turned PATH MIN_DEGREES [FROM_HEADING]           heading changed since its mark (or FROM_HEADING)
//   expect moved PATH MIN MAX                               metres from where it was marked
//   expect field PATH/Type.field OP VALUE                   a numeric field (.x .y .z of a vector; true is 1);
//                                                           OP one of < <= == >= >
//   print PATH                                              log the object's position and heading
//   print PATH/Type.field                                   log a field's value
//   expect position PATH X Y Z [TOL]                         a node's local position (m, default 0.001)
//   expect euler PATH X Y Z [TOL]                            its local rotation (degrees, default 0.1)
//   expect log TEXT...                                       a log line contains TEXT
//   expect no-log TEXT...
//   expect outbox TEXT...                                   a report line, after the last one matched
//   set int KEY VALUE | set float KEY VALUE                 write a saved key (test set-up)
//   screenshot FILE                                          where a renderer runs
//   close-ad                                                 the shown test ad's close button
//   app-paused true|false                                    the app goes to the background / returns
//   end                                                      stop the run here (passed)
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace cy {

class Engine;

struct ScriptLine {
    int line = 0;
    std::string text;
    enum class When { Next, Frame, Time, FramesAfter, TimeAfter } when = When::Next;
    double at = 0;
    std::string command;
    std::vector<std::string> args;
};

// Parses the whole script; throws std::runtime_error naming the file and line.
std::vector<ScriptLine> parseScript(const std::string& text, const std::string& label);

class ScriptPlayer {
public:
    ScriptPlayer(std::vector<ScriptLine> lines, std::string label) : lines_(std::move(lines)), label_(std::move(label)) {}

    // Runs every line due before this frame. `frame` counts the run's frames, `time` its seconds.
    void beforeFrame(Engine& e, long frame, double time);
    bool finished() const { return failed_ || ended_ || next_ >= lines_.size(); }
    bool failed() const { return failed_; }
    bool ended() const { return ended_; }
    const std::string& failure() const { return failure_; }
    std::function<bool(const std::string&)> screenshot;  // set where a renderer runs

private:
    bool due(const ScriptLine& l, long frame, double time) const;
    bool run(Engine& e, const ScriptLine& l, long frame, double time);  // false: hold here
    void fail(const ScriptLine& l, const std::string& why);

    std::vector<ScriptLine> lines_;
    std::string label_;
    std::size_t next_ = 0;
    long lastFrame_ = 0;
    double lastTime_ = 0;
    bool failed_ = false, ended_ = false;
    std::string failure_;
    struct Hold { int key; double until; };
    std::vector<Hold> holds_;
    std::vector<int> taps_;
    std::optional<double> waitSince_;
    std::size_t outboxAt_ = 0;
    struct Mark { Vec3 position; float heading; };
    std::map<std::string, Mark> marks_;  // by path, from "mark" lines
};

}  // namespace cy
