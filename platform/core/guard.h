// Missing references: a component's operation that reaches an unset reference
// ends its work for this frame at that point; the next frame starts again.
// `need` throws, `guarded` catches at the component's entry points and tells
// the designer once which field is unset. `NEED(member)` inside a component
// names the field as scenes write it, read from the component's registration.
#pragma once

#include <string>
#include <utility>

#include "platform/core/log.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace cy {

struct MissingReference {
    const char* field;
};

template <class T> T& need(T* p, const char* field) {
    if (!p) throw MissingReference{field};
    return *p;
}

template <class T> T& needMember(const Component& self, T* const& member, const char* expression) {
    if (!member) throw MissingReference{fieldName(self, &member, expression)};
    return *member;
}

#define NEED(member) ::cy::needMember(*this, member, #member)

// Runs `fn`; an unset reference ends it quietly after one log line per field.
// Returns false when it ended early.
template <class F> bool guarded(Component& c, std::string& lastMissing, F&& fn) {
    try {
        std::forward<F>(fn)();
        return true;
    } catch (const MissingReference& m) {
        if (lastMissing != m.field) {
            lastMissing = m.field;
            c.log().warning(c.object().path() + "/" + c.typeName() + ": \"" + m.field + "\" is not set");
        }
        return false;
    }
}

}  // namespace cy
