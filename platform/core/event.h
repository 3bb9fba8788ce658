// SceneEvent: a notification whose listeners are set on the scene object
// (bound operations, "Path/Type.op" with a fixed or a passed argument) or added
// in code.
#pragma once

#include <functional>
#include <vector>

#include "platform/core/reflect.h"

namespace cy {

struct EventBinding {
    Component* target = nullptr;
    const OpInfo* op = nullptr;
    OpArg arg;             // the fixed argument, if the operation takes one
    bool passValue = false;  // the operation takes the value the event carries (a slider's)
};

class SceneEvent {
public:
    std::vector<EventBinding> bindings;
    std::vector<std::function<void(float)>> listeners;

    void invoke(float value = 0) const;
    void addListener(std::function<void(float)> fn) { listeners.push_back(std::move(fn)); }
    bool empty() const { return bindings.empty() && listeners.empty(); }
};

// "Path/Type.op" (or "Type.op" on the owner's object) to a binding; errors name the JSON path.
void readBinding(EventBinding& b, const Json& j, LoadContext& c, const std::string& p);
// Calls an operation by its binding text at run time (scripts, tests); false when it cannot.
bool callOperation(Engine& e, const std::string& call, const std::string& argText, std::string* error);

template <> struct FieldCodec<SceneEvent> {
    static constexpr const char* kind = "event";
    static void read(SceneEvent& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const SceneEvent& m);
    static void clear(SceneEvent& m, const DeadSet& dead);
};

}  // namespace cy
