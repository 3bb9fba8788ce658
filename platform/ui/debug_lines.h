// The ad facade's on-screen debug writer: its latest lines in small text at the top left, in the
// banner's strip beside the banner, where no control lays out. Only while the source says the
// writer is on (it hands out its lines); otherwise nothing is shown at all. It lives on an object
// of its own ("AdDebug", the lines at "AdDebug/Line1" down to "Line3") that survives scene loads.
#pragma once

#include <deque>
#include <functional>
#include <string>

#include "platform/core/engine.h"

namespace cy {

class DebugLinesView : public EngineSystem {
public:
    static constexpr const char* kObjectName = "AdDebug";
    static constexpr int kShownLines = 3;
    // The writer's lines, oldest first; null while the writer is off.
    using Source = std::function<const std::deque<std::string>*()>;

    DebugLinesView(Engine& engine, Source source) : engine_(engine), source_(std::move(source)) {}
    void frameStep() override;

private:
    SceneObject* object(bool create);

    Engine& engine_;
    Source source_;
    bool shown_ = false;
};

}  // namespace cy
