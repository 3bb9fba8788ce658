/*
 * Binds events to component operations by text and runs those bindings. On loading, the SceneEvent
 * codec hands each JSON entry to readBinding, which checks the call and its argument at once but
 * leaves finding the objects to deferred steps. Those steps write into the EventBinding they were
 * given, so it must stay at its address until they have run. invoke then goes through the finished
 * bindings without parsing text again, while callOperation does the parsing, lookup and call in
 * one go.
 */
#include "platform/core/event.h"

#include "platform/core/engine.h"
#include "platform/core/text.h"

namespace cy {

namespace {

// An empty objectPath means the text named no object: readBinding then takes the owner, while
// callOperation refuses the call.
struct CallText {
    std::string objectPath, type, op;
};

// Cuts at the last slash, then at the first dot after it, so dots in the object path do no harm.
// "UI/v1.2/Button.press" gives "UI/v1.2", "Button" and "press". A missing type or operation
// returns false, with objectPath already filled in.
bool splitCall(const std::string& call, CallText& out) {
    auto slash = call.rfind('/');
    std::string tail = slash == std::string::npos ? call : call.substr(slash + 1);
    out.objectPath = slash == std::string::npos ? "" : call.substr(0, slash);
    auto dot = tail.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == tail.size()) return false;
    out.type = tail.substr(0, dot);
    out.op = tail.substr(dot + 1);
    return true;
}

// The name must match exactly; with several live components of the type, the first in the object's
// order wins.
Component* componentByTypeName(SceneObject& o, const std::string& type) {
    for (auto& c : o.components())
        if (!c->destroyed() && c->type() && c->type()->name == type) return c.get();
    return nullptr;
}

// The phrases are worded to follow "takes" in the error messages.
const char* argKindName(ArgKind k) {
    switch (k) {
        case ArgKind::None: return "no argument";
        case ArgKind::Int: return "an integer";
        case ArgKind::Float: return "a number";
        case ArgKind::Bool: return "true or false";
        case ArgKind::String: return "a string";
        case ArgKind::Object: return "a path to an object";
    }
    return "?";
}

}  // namespace

void SceneEvent::invoke(float value) const {
    // Copy: a listener may change the bindings (or destroy their owner).
    auto bs = bindings;
    for (auto& b : bs) {
        // Tested at each binding's turn, so a target marked destroyed by an earlier binding in
        // this same call is skipped.
        if (!b.target || b.target->destroyed() || !b.op) continue;
        // An integer operation gets the value cut towards zero: 2.9 arrives as 2.
        if (b.passValue && b.op->arg == ArgKind::Float) b.op->call(*b.target, OpArg{value});
        else if (b.passValue && b.op->arg == ArgKind::Int) b.op->call(*b.target, OpArg{static_cast<int>(value)});
        else b.op->call(*b.target, b.arg);
    }
    // Copied only after the bindings have run: a listener that a binding adds is called this time,
    // one that a listener adds waits for the next invoke.
    auto ls = listeners;
    for (auto& l : ls) l(value);
}

// The code after each c.fail relies on it not returning; type and op, for instance, are
// dereferenced right after their null checks.
void readBinding(EventBinding& b, const Json& j, LoadContext& c, const std::string& p) {
    std::string call;
    const Json* arg = nullptr;
    bool passValue = false;
    if (j.is_string()) {
        call = j.get<std::string>();
    } else if (j.is_object()) {
        for (auto& [k, v] : j.items()) {
            if (k == "call") {
                if (!v.is_string()) c.fail(p + "/call", "expected \"Path/Type.operation\"");
                call = v.get<std::string>();
            } else if (k == "arg") {
                arg = &v;
            } else if (k == "passValue") {
                if (!v.is_boolean()) c.fail(p + "/passValue", "expected true or false");
                passValue = v.get<bool>();
            } else {
                c.fail(p + "/" + k, "unknown key \"" + k + "\" (a binding has call, arg, passValue)");
            }
        }
    } else {
        c.fail(p, "expected \"Path/Type.operation\" or {\"call\": ..., \"arg\": ...}, got " + jsonTypeName(j));
    }
    CallText ct;
    // An object without a "call" key ends here too, since its call text is still empty.
    if (!splitCall(call, ct)) c.fail(p, "bad call \"" + call + "\" (expected \"Path/Type.operation\")");
    const TypeInfo* type = TypeRegistry::global().find(ct.type);
    if (!type) c.fail(p, "unknown component type \"" + ct.type + "\" in \"" + call + "\"");
    const OpInfo* op = type->op(ct.op);
    if (!op) c.fail(p, ct.type + " has no operation \"" + ct.op + "\"");
    b.op = op;
    b.passValue = passValue;
    if (passValue && op->arg != ArgKind::Float && op->arg != ArgKind::Int)
        c.fail(p, ct.type + "." + ct.op + " takes " + argKindName(op->arg) + ", not a passed value");
    std::string ap = p + "/arg";
    if (!passValue) {
        // Presence is what counts: "arg": null still sets the pointer, and its value is judged by
        // the codec below.
        if (op->arg == ArgKind::None && arg) c.fail(ap, ct.type + "." + ct.op + " takes no argument");
        if (op->arg != ArgKind::None && !arg)
            c.fail(p, ct.type + "." + ct.op + " takes " + argKindName(op->arg) + ": add \"arg\"");
    }
    if (arg && !passValue) {
        switch (op->arg) {
            case ArgKind::Int: { int v; FieldCodec<int>::read(v, *arg, c, ap); b.arg = v; break; }
            case ArgKind::Float: { float v; FieldCodec<float>::read(v, *arg, c, ap); b.arg = v; break; }
            case ArgKind::Bool: { bool v; FieldCodec<bool>::read(v, *arg, c, ap); b.arg = v; break; }
            case ArgKind::String: { std::string v; FieldCodec<std::string>::read(v, *arg, c, ap); b.arg = v; break; }
            case ArgKind::Object: {
                if (!arg->is_string()) c.fail(ap, "expected a path to an object");
                LoadScope* scope = c.scope;
                SceneObject* owner = c.owner;
                std::string path = arg->get<std::string>();
                // Keeps copies of scope and owner instead of a reference to c, so the step uses
                // the owner as it was when this binding was read.
                c.defer([&b, scope, owner, path, ap] { b.arg = LoadContext::resolve(scope, owner, path, ap); });
                break;
            }
            case ArgKind::None: break;
        }
    }
    LoadScope* scope = c.scope;
    SceneObject* owner = c.owner;
    c.defer([&b, scope, owner, ct, p] {
        SceneObject* o = ct.objectPath.empty() ? owner : LoadContext::resolve(scope, owner, ct.objectPath, p);
        if (!o) LoadContext::fail(scope, p, "no object for \"" + ct.objectPath + "\"");
        b.target = componentByTypeName(*o, ct.type);
        if (!b.target)
            LoadContext::fail(scope, p, "object \"" + o->path() + "\" has no " + ct.type + " component");
    });
}

void FieldCodec<SceneEvent>::read(SceneEvent& m, const Json& j, LoadContext& c, const std::string& p) {
    // Moving the vector hands over its buffer, so steps deferred by an earlier read still refer to
    // elements in the buffer passed to the context, not to one freed here.
    if (!m.bindings.empty()) c.retire(std::move(m.bindings));
    m.bindings.clear();
    if (j.is_null()) return;
    if (!j.is_array()) {
        m.bindings.resize(1);
        readBinding(m.bindings[0], j, c, p);
        return;
    }
    // Sized once before any element is read: growing it entry by entry could move the elements and
    // leave the references in the deferred steps dangling.
    m.bindings.resize(j.size());
    for (std::size_t i = 0; i < j.size(); ++i) readBinding(m.bindings[i], j[i], c, p + "/" + std::to_string(i));
}

// Bindings without a target, such as those clear has reset, are left out, so the array can be
// shorter than the list.
Json FieldCodec<SceneEvent>::write(const SceneEvent& m) {
    Json a = Json::array();
    for (auto& b : m.bindings)
        if (b.target && b.op) a.push_back(b.target->object().path() + "/" + b.target->typeName() + "." + b.op->name);
    return a;
}

// A binding that loses its target stays in the list, and invoke passes over it.
void FieldCodec<SceneEvent>::clear(SceneEvent& m, const DeadSet& dead) {
    for (auto& b : m.bindings) {
        if (dead.count(static_cast<const Component*>(b.target))) b.target = nullptr;
        if (auto* o = std::get_if<SceneObject*>(&b.arg); o && dead.count(*o)) *o = nullptr;
    }
}

// Failures come back as false plus a message, and error may be null. It is written only on
// failure, so a successful call leaves the old text in it.
bool callOperation(Engine& e, const std::string& call, const std::string& argText, std::string* error) {
    auto fail = [&](std::string msg) {
        if (error) *error = std::move(msg);
        return false;
    };
    CallText ct;
    if (!splitCall(call, ct) || ct.objectPath.empty()) return fail("bad call \"" + call + "\" (expected Path/Type.operation)");
    SceneObject* o = e.find(ct.objectPath);
    if (!o) return fail("no object at \"" + ct.objectPath + "\"");
    Component* target = componentByTypeName(*o, ct.type);
    if (!target) return fail("\"" + ct.objectPath + "\" has no " + ct.type + " component");
    const OpInfo* op = target->type()->op(ct.op);
    if (!op) return fail(ct.type + " has no operation \"" + ct.op + "\"");
    OpArg arg;
    switch (op->arg) {
        case ArgKind::None:
            if (!argText.empty()) return fail(ct.type + "." + ct.op + " takes no argument");
            break;
        case ArgKind::Int:
            try {
                std::size_t used = 0;
                int v = std::stoi(argText, &used);
                // stoi stops at the first character it can't use: "12px" gives 12 with used at 2
                // of 4. Throwing sends this to the same catch as empty or out-of-range text.
                if (used != argText.size()) throw std::invalid_argument("junk");
                arg = v;
            } catch (...) { return fail("\"" + argText + "\" is not an integer"); }
            break;
        case ArgKind::Float: {
            float v;
            if (!parseFloat(argText, v)) return fail("\"" + argText + "\" is not a number");
            arg = v;
            break;
        }
        case ArgKind::Bool:
            if (argText != "true" && argText != "false") return fail("expected true or false");
            arg = argText == "true";
            break;
        case ArgKind::String: arg = argText; break;
        case ArgKind::Object: {
            SceneObject* a = e.find(argText);
            if (!a) return fail("no object at \"" + argText + "\"");
            arg = a;
            break;
        }
    }
    op->call(*target, arg);
    return true;
}

}  // namespace cy
