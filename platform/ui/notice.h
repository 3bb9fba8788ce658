// A short line for the player at the bottom of the screen for a few seconds, over
// everything else ("progress could not be saved: disk full"). It lives on an object of
// its own ("Notice", its text at "Notice/Text") that survives scene loads.
#pragma once

#include <string>

#include "platform/core/engine.h"

namespace cy {

class NoticeBoard : public EngineSystem {
public:
    static constexpr const char* kObjectName = "Notice";
    static constexpr float kSeconds = 5;  // real time, so a paused game still clears it

    explicit NoticeBoard(Engine& engine) : engine_(engine) {}
    // Shows `text` now, in place of any earlier notice.
    void post(std::string text, float seconds = kSeconds);
    // What the player reads now; empty when nothing is shown.
    const std::string& shown() const { return text_; }

    void frameStep() override;

private:
    SceneObject* object(bool create);

    Engine& engine_;
    std::string text_;
    float postedFor_ = 0;
    float until_ = -1;  // real time; set at the first frame that shows it
};

}  // namespace cy
