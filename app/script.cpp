#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cctype>
#include <climits>
#include <cmath>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <tuple>

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/physics/physics.h"
#include "platform/services/sandbox.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/touch.h"
#include "platform/ui/ui.h"
#include "platform/ui/ui_draw.h"

namespace cy {

namespace {

// A day of run time: a longer wait is a typo that would hold the run for ever.
constexpr double kMaxSeconds = 24 * 3600;

std::vector<std::string> words(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::string joinFrom(const std::vector<std::string>& v, std::size_t from) {
    std::string out;
    for (std::size_t i = from; i < v.size(); ++i) out += (i > from ? " " : "") + v[i];
    return out;
}

// "1.5s". A double, so "0.6s" is the frame-30 time at --dt 0.02, not a float just past it.
bool parseSeconds(const std::string& s, double& out) {
    if (s.size() < 2 || s.back() != 's') return false;
    const char* b = s.data();
    const char* e = b + s.size() - 1;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && std::isfinite(out) && out >= 0 && out <= kMaxSeconds;
}

bool parseCount(const std::string& s, double& out) {
    // Nine digits are plenty of frames; more would not fit the frame counter.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stod(s);
    return true;
}

bool parseNumber(const std::string& s, float& out) { return parseFloat(s, out) && std::isfinite(out); }

bool parseInt32(const std::string& s, int& out) {
    const char* b = s.data();
    const char* e = b + s.size();
    if (b != e && *b == '+') ++b;
    long long v = 0;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

// ---- arguments --------------------------------------------------------------------------------
// A command's argument list reads like its help ("PATH X Y Z [TOL]"); the placeholder's name says
// what it takes, so a bad value is found when the script is read, with its line.

enum class Kind { Word, Literal, Key, Seconds, Number, Integer, Finger, Flag, Op, Point };

struct Slot {
    std::string name;
    Kind kind = Kind::Word;
    bool optional = false, rest = false;  // rest: the remaining words, joined
};

// A finger's X and Y may also count from the screen's centre ("c-200"), so a drag on empty
// screen stays there whatever the screen's shape. A lowercase word is written as it stands
// ("near", "in"), which tells a command's forms apart at a glance.
Kind kindOf(std::string_view command, std::string_view n) {
    if (command.starts_with("finger-") && (n == "X" || n == "Y")) return Kind::Point;
    if (!n.empty() && std::all_of(n.begin(), n.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return Kind::Literal;
    if (n == "KEY") return Kind::Key;
    if (n == "SECONDS" || n == "TIMEOUT" || n == "HOLD") return Kind::Seconds;
    for (std::string_view num : {"X", "Y", "Z", "W", "H", "D", "RADIUS", "TOL", "MIN", "MAX", "DEGREES", "HEADING", "VALUE"})
        if (n == num) return Kind::Number;
    if (n == "N") return Kind::Integer;
    if (n == "ID") return Kind::Finger;
    if (n == "true|false") return Kind::Flag;
    if (n == "OP") return Kind::Op;
    return Kind::Word;
}

std::vector<Slot> slotsOf(std::string_view command, const char* usage) {
    std::vector<Slot> out;
    for (std::string w : words(usage)) {
        Slot s;
        if (w.size() > 2 && w.front() == '[' && w.back() == ']') {
            s.optional = true;
            w = w.substr(1, w.size() - 2);
        }
        if (w.size() > 3 && w.ends_with("...")) {
            s.rest = true;
            w.resize(w.size() - 3);
        }
        s.kind = kindOf(command, w);
        s.name = w;
        out.push_back(s);
    }
    return out;
}

constexpr const char* kOps[] = {"<", "<=", "==", ">=", ">"};

// A finger's coordinate: layout pixels ("640"), or pixels from the screen's centre ("c", "c+120", "c-80").
struct Coordinate {
    float offset = 0;
    bool fromCentre = false;
};
bool parseCoordinate(const std::string& s, Coordinate& out) {
    out = {};
    if (s.empty() || s[0] != 'c') return parseNumber(s, out.offset);
    out.fromCentre = true;
    if (s.size() == 1) return true;
    const std::string n = s.substr(2);
    if ((s[1] != '+' && s[1] != '-') || n.empty() || !std::isdigit(static_cast<unsigned char>(n[0])) ||
        !parseNumber(n, out.offset))
        return false;
    if (s[1] == '-') out.offset = -out.offset;
    return true;
}

// Empty when `w` fits the slot, else what is wrong with it.
std::string check(const Slot& s, const std::string& w) {
    double d;
    float f;
    int i;
    switch (s.kind) {
        case Kind::Word: return "";
        case Kind::Literal: return w == s.name ? "" : "expected \"" + s.name + "\", got \"" + w + "\"";
        case Kind::Key: return keyFromName(w) ? "" : "unknown key \"" + w + "\"";
        case Kind::Seconds:
            return parseSeconds(w, d) ? "" : "bad duration \"" + w + "\" (seconds like 1.5s, at most a day)";
        case Kind::Number: return parseNumber(w, f) ? "" : "bad number \"" + w + "\" for " + s.name;
        case Kind::Integer: return parseInt32(w, i) ? "" : "bad integer \"" + w + "\" (a whole number that fits 32 bits)";
        case Kind::Finger: return parseInt32(w, i) && i >= 0 ? "" : "bad finger id \"" + w + "\" (0 or more)";
        case Kind::Flag: return w == "true" || w == "false" ? "" : "expected true or false, got \"" + w + "\"";
        case Kind::Point: {
            Coordinate c;
            return parseCoordinate(w, c) ? "" : "bad coordinate \"" + w + "\" for " + s.name + " (pixels, or c+N from the centre)";
        }
        case Kind::Op:
            for (const char* op : kOps)
                if (w == op) return "";
            return "bad comparison \"" + w + "\" (one of < <= == >= >)";
    }
    return "";
}

// What is wrong with a line's words; `otherForm` when a written word ("near") says the words
// are meant for another of the command's forms.
struct ArgumentError : std::runtime_error {
    ArgumentError(const std::string& why, bool otherForm = false) : std::runtime_error(why), otherForm(otherForm) {}
    bool otherForm;
};

// Words to one value per slot; an optional slot the next word does not fit is left out ("").
// Throws an ArgumentError without the line (the caller adds it).
std::vector<std::string> fitArguments(const std::vector<Slot>& slots, const std::vector<std::string>& w) {
    std::vector<std::string> out;
    std::size_t at = 0;
    std::string skipped;  // why a word did not fit the optional slot it was tried for
    for (const Slot& s : slots) {
        if (s.rest) {
            if (at >= w.size() && !s.optional) throw ArgumentError("wrong number of arguments");
            out.push_back(joinFrom(w, at));
            at = w.size();
            continue;
        }
        std::string why = at < w.size() ? check(s, w[at]) : "wrong number of arguments";
        if (why.empty()) {
            out.push_back(w[at++]);
        } else if (s.optional) {
            out.emplace_back();
            if (at < w.size() && skipped.empty()) skipped = why;
        } else {
            throw ArgumentError(why, s.kind == Kind::Literal);
        }
    }
    if (at < w.size()) throw ArgumentError(skipped.empty() ? "wrong number of arguments" : skipped);
    return out;
}

// Yaw of an object's forward direction, degrees about world y; 0 looks along +z.
float headingOf(const SceneObject& o) {
    Vec3 f = o.node().forward();
    return std::atan2(f.x, f.z) * 180.0f / kPi;
}

// "PATH/Type.field[.x|.y|.z|.w|.N]": the component and its field, and the element of a vector field.
struct FieldRef {
    Component* comp = nullptr;
    const FieldInfo* field = nullptr;
    std::string element;
};

FieldRef findField(Engine& e, const std::string& ref) {
    FieldRef r;
    auto slash = ref.rfind('/');
    if (slash == std::string::npos) return r;
    auto dot = ref.find('.', slash);
    if (dot == std::string::npos) return r;
    SceneObject* o = e.find(ref.substr(0, slash));
    std::string type = ref.substr(slash + 1, dot - slash - 1), name = ref.substr(dot + 1);
    if (auto d2 = name.find('.'); d2 != std::string::npos) {
        r.element = name.substr(d2 + 1);
        name = name.substr(0, d2);
    }
    if (o)
        for (auto& cc : o->components())
            if (cc->type() && cc->type()->name == type)
                if (const FieldInfo* f = cc->type()->field(name)) {
                    r.comp = cc.get();
                    r.field = f;
                    break;
                }
    return r;
}

// The field's value as a number: numbers, true/false as 1/0, an element of a vector.
std::optional<double> numberOf(const FieldRef& r) {
    Json v = r.field->write(*r.comp);
    if (!r.element.empty()) {
        static const std::string xyzw = "xyzw";
        std::size_t i = r.element.size() == 1 && xyzw.find(r.element[0]) != std::string::npos
                            ? xyzw.find(r.element[0])
                            : std::string::npos;
        double n;
        if (i == std::string::npos && parseCount(r.element, n)) i = static_cast<std::size_t>(n);
        if (!v.is_array() || i >= v.size()) return std::nullopt;
        v = v[i];
    }
    if (v.is_boolean()) return v.get<bool>() ? 1.0 : 0.0;
    if (v.is_number()) return v.get<double>();
    return std::nullopt;
}

bool compare(double got, const std::string& op, double want) {
    if (op == "<") return got < want;
    if (op == "<=") return got <= want;
    if (op == ">=") return got >= want;
    if (op == ">") return got > want;
    // Fields are floats: equal to a float's precision.
    return std::fabs(got - want) <= 1e-5 * std::max(1.0, std::fabs(want));
}

std::string xyz(Vec3 v) { return floatText(v.x) + ", " + floatText(v.y) + ", " + floatText(v.z); }

// Headless runs have no UI renderer; their fingers go through a router of their own that lets go
// of controls as they are destroyed, as the renderer's does.
class ScriptTouchScreen : public EngineSystem {
public:
    explicit ScriptTouchScreen(Engine& e) : router(e) {}
    void componentDestroyed(Component& c) override { router.forget(c); }
    void sceneUnloading(Scene&) override { router.releaseAll(); }
    TouchRouter router;
};

}  // namespace

// ---- what a command's handler sees -------------------------------------------------------------

struct ScriptStep {
    ScriptPlayer& player;
    ScriptState& state;
    Engine& e;
    const ScriptLine& line;
    double time;    // the run's time at the start of the frame about to run
    double moment;  // when it acts: a key or finger line its own time, any other line `time`

    // A run time as the game clock will read it inside the frame about to run.
    float gameTime(double t) const { return player.gameTime(e, t); }

    const std::string& arg(std::size_t i) const { return line.args[i]; }
    bool has(std::size_t i) const { return !line.args[i].empty(); }
    // Arguments were checked when the script was read.
    float number(std::size_t i) const { float f = 0; parseFloat(arg(i), f); return f; }
    int integer(std::size_t i) const { int v = 0; parseInt32(arg(i), v); return v; }
    double seconds(std::size_t i, double otherwise) const {
        double s = otherwise;
        if (has(i)) parseSeconds(arg(i), s);
        return s;
    }
    int key(std::size_t i) const { return *keyFromName(arg(i)); }
    bool flag(std::size_t i) const { return arg(i) == "true"; }
    Vec3 vec(std::size_t i) const { return {number(i), number(i + 1), number(i + 2)}; }

    bool fail(const std::string& why) {
        player.fail(line, why);
        return true;
    }
    SceneObject* object(std::size_t i) {
        SceneObject* o = e.find(arg(i));
        if (!o) fail("no object at \"" + arg(i) + "\"");
        return o;
    }
    // While `holds` is false the line waits (false) until the timeout in argument `t`, then fails.
    bool waitFor(bool holds, std::size_t t, const std::string& what) {
        if (holds) return true;
        if (!state.waitSince) state.waitSince = time;
        if (time - *state.waitSince > seconds(t, 30)) fail("timed out waiting for " + what);
        return player.failed();
    }
    // Layout pixels (the UI's reference canvas, fitted to the screen) to the screen's pixels, and back.
    Vec2 toScreen(float x, float y) const { return Vec2{x, y} * uiScale(player.screen); }
    Vec2 toCanvas(Vec2 p) const { return p * (1 / uiScale(player.screen)); }
    // A finger's X Y (arguments i and i + 1) in the screen's pixels.
    Vec2 point(std::size_t i) const {
        Vec2 canvas = toCanvas(player.screen);
        Coordinate x, y;
        parseCoordinate(arg(i), x);
        parseCoordinate(arg(i + 1), y);
        return toScreen((x.fromCentre ? canvas.x / 2 : 0) + x.offset, (y.fromCentre ? canvas.y / 2 : 0) + y.offset);
    }
};

namespace {

using Step = ScriptStep;

// ---- keys, axes, operations, buttons -----------------------------------------------------------

// A key line is the keyboard's, as a window's key event is.
void keyDown(Step& s) {
    s.e.input().noteFinger(false);
    s.e.input().keyDown(s.key(0), s.gameTime(s.moment));
}

bool press(Step& s) { keyDown(s); return true; }
bool release(Step& s) { s.e.input().keyUp(s.key(0), s.gameTime(s.moment)); return true; }
bool tap(Step& s) {
    keyDown(s);
    s.state.keyTaps.push_back(s.key(0));
    return true;
}
bool hold(Step& s) {
    keyDown(s);
    s.state.keyHolds.push_back({s.key(0), s.moment + s.seconds(1, 0)});
    return true;
}
bool axis(Step& s) { s.e.input().setAnalog(s.arg(0), s.number(1), s.gameTime(s.moment)); return true; }
bool call(Step& s) {
    std::string err;
    if (!callOperation(s.e, s.arg(0), s.arg(1), &err)) s.fail(err);
    return true;
}

UiButton* buttonAt(Step& s) {
    SceneObject* o = s.e.find(s.arg(0));
    UiButton* b = o ? o->getComponent<UiButton>() : nullptr;
    if (!b) s.fail("no button at \"" + s.arg(0) + "\"");
    return b;
}
bool click(Step& s) {
    UiButton* b = buttonAt(s);
    if (!b) return true;
    if (!b->visible()) return s.fail("button \"" + s.arg(0) + "\" is hidden");
    if (!b->interactable) return s.fail("button \"" + s.arg(0) + "\" is not interactable");
    b->click();
    return true;
}
bool buttonDown(Step& s) {
    if (UiButton* b = buttonAt(s)) b->press();
    return true;
}
bool buttonUp(Step& s) {
    if (UiButton* b = buttonAt(s)) b->release();
    return true;
}

// ---- fingers on the screen ---------------------------------------------------------------------

// A shown test ad takes every finger, as in the window.
bool adShown(Engine& e) {
    SandboxServices* ads = SandboxServices::of(e);
    return ads && ads->overlay().shown;
}

void lift(Step& s, std::int64_t finger, Vec2 p) {
    TouchRouter& router = s.player.touch(s.e);
    const float at = s.gameTime(s.moment);
    if (adShown(s.e)) {
        if (UiRenderer::adCloseRect(s.player.screen).contains(p)) SandboxServices::of(s.e)->closeAd();
        router.fingerUp(finger, {-1, -1}, s.player.screen, at);  // a held button lets go
        return;
    }
    router.fingerUp(finger, p, s.player.screen, at);
}

// Where a finger on the element at argument `at` lands: the centre of its rectangle, which must
// be shown and on the screen. A finger put down there (`pressing`) must also reach it: nothing
// over it, no ad over the screen, the button interactable.
std::optional<Vec2> aimAt(Step& s, std::size_t at, bool pressing) {
    const std::string& path = s.arg(at);
    auto miss = [&](const std::string& why) {
        s.fail(why);
        return std::optional<Vec2>();
    };
    SceneObject* o = s.e.find(path);
    UiElement* el = o ? o->getComponent<UiElement>() : nullptr;
    if (!el) return miss("no on-screen element at \"" + path + "\"");
    if (!el->visible()) return miss("\"" + path + "\" is hidden");
    if (pressing && adShown(s.e)) return miss("a test ad covers the screen");
    Vec2 screen = s.player.screen;
    ScreenRect r = el->screenRect(screen);
    Vec2 c{r.x + r.w / 2, r.y + r.h / 2};
    Vec2 cc = s.toCanvas(c), size = s.toCanvas(screen);
    std::string where = "(" + floatText(cc.x) + ", " + floatText(cc.y) + ") of a " + floatText(size.x) + " x " +
                        floatText(size.y) + " screen";
    if (c.x < 0 || c.y < 0 || c.x > screen.x || c.y > screen.y)
        return miss("\"" + path + "\" is off the screen: its centre is at " + where);
    if (!pressing) return c;
    UiElement* top = s.player.touch(s.e).hit(c, screen);
    bool reaches = false;  // the element itself, or a label or image on the control it belongs to
    for (const SceneObject* p = o; top && p && !reaches; p = p->parent()) reaches = p == &top->object();
    if (!top) return miss("nothing at the centre of \"" + path + "\" takes a touch, at " + where);
    if (!reaches) return miss("\"" + path + "\" is covered at " + where + " by \"" + top->object().path() + "\"");
    if (auto* b = dynamic_cast<UiButton*>(top); b && !b->interactable)
        return miss("button \"" + path + "\" is not interactable");
    return c;
}

void putDown(Step& s, std::int64_t id, Vec2 p) {
    s.state.fingers[id] = p;
    if (!adShown(s.e)) s.player.touch(s.e).fingerDown(id, p, s.player.screen, s.gameTime(s.moment));
}
bool fingerDown(Step& s) {
    std::int64_t id = s.integer(0);
    if (s.state.fingers.count(id)) return s.fail("finger " + s.arg(0) + " is already down");
    putDown(s, id, s.point(1));
    return true;
}
bool fingerDownOn(Step& s) {
    std::int64_t id = s.integer(0);
    if (s.state.fingers.count(id)) return s.fail("finger " + s.arg(0) + " is already down");
    if (auto p = aimAt(s, 1, true)) putDown(s, id, *p);
    return true;
}
bool moveTo(Step& s, std::optional<Vec2> p) {
    auto it = s.state.fingers.find(s.integer(0));
    if (it == s.state.fingers.end()) return s.fail("finger " + s.arg(0) + " is not down");
    if (!p) return true;
    it->second = *p;
    s.player.touch(s.e).fingerMove(it->first, it->second, s.player.screen);
    return true;
}
bool fingerMove(Step& s) { return moveTo(s, s.point(1)); }
bool fingerMoveOnto(Step& s) {
    if (!s.state.fingers.count(s.integer(0))) return s.fail("finger " + s.arg(0) + " is not down");
    return moveTo(s, aimAt(s, 1, false));
}
bool fingerUp(Step& s) {
    auto it = s.state.fingers.find(s.integer(0));
    if (it == s.state.fingers.end()) return s.fail("finger " + s.arg(0) + " is not down");
    lift(s, it->first, it->second);
    s.state.fingers.erase(it);
    return true;
}

// A finger on the centre of the element's rectangle, lifted after HOLD (a tap: the next frame).
bool touchElement(Step& s) {
    auto c = aimAt(s, 0, true);
    if (!c) return true;
    std::int64_t id = s.state.nextTouchFinger++;
    s.player.touch(s.e).fingerDown(id, *c, s.player.screen, s.gameTime(s.moment));
    s.state.fingerHolds.push_back({id, *c, s.moment + s.seconds(1, 0)});
    return true;
}

// ---- waiting -----------------------------------------------------------------------------------

bool waitActive(Step& s) {
    bool want = !s.has(1) || s.flag(1);
    SceneObject* o = s.e.find(s.arg(0));
    bool is = o && o->activeInHierarchy();
    return s.waitFor(is == want, 2, "\"" + s.arg(0) + "\" to be " + (want ? "active" : "inactive"));
}
bool waitShown(Step& s) {
    // An on-screen element drawn: its object active and the element enabled.
    SceneObject* o = s.e.find(s.arg(0));
    auto* el = o ? o->getComponent<UiElement>() : nullptr;
    return s.waitFor(el && el->visible(), 1, "\"" + s.arg(0) + "\" to show");
}
bool waitNear(Step& s) {
    SceneObject* o = s.e.find(s.arg(0));
    Vec3 goal = s.vec(1);
    bool there = o && distance(o->node().position(), goal) <= s.number(4);
    std::string now = o ? " (it is at " + xyz(o->node().position()) + ")" : " (there is no such object)";
    return s.waitFor(there, 5, "\"" + s.arg(0) + "\" to come within " + s.arg(4) + " m of " + xyz(goal) + now);
}
// The speed of the physics body on the object or its parents; none while there is no body.
std::optional<float> speedOf(Step& s, std::size_t at) {
    SceneObject* o = s.e.find(s.arg(at));
    auto* b = o ? o->getComponentInParent<PhysicsBody>() : nullptr;
    if (!b) return std::nullopt;
    return b->velocity().magnitude();
}
bool waitSpeed(Step& s) {
    auto v = speedOf(s, 0);
    bool within = v && *v >= s.number(1) && *v <= s.number(2);
    std::string now = v ? " (it is " + floatText(*v) + " m/s)" : " (there is no physics body there)";
    return s.waitFor(within, 3, "\"" + s.arg(0) + "\" to move at " + s.arg(1) + " to " + s.arg(2) + " m/s" + now);
}
bool waitScene(Step& s) {
    bool there = s.e.sceneName() == s.arg(0) && !s.e.loadPending();
    return s.waitFor(there, 1, "scene \"" + s.arg(0) + "\"");
}

// ---- saved keys --------------------------------------------------------------------------------

bool expectInt(Step& s) {
    int got = s.e.prefs().getInt(s.arg(0));
    if (got != s.integer(1)) s.fail("\"" + s.arg(0) + "\" is " + std::to_string(got) + ", expected " + s.arg(1));
    return true;
}
bool expectFloat(Step& s) {
    float got = s.e.prefs().getFloat(s.arg(0)), want = s.number(1);
    if (std::fabs(got - want) > 1e-4f * std::max(1.0f, std::fabs(want)))
        s.fail("\"" + s.arg(0) + "\" is " + floatText(got) + ", expected " + s.arg(1));
    return true;
}
bool setInt(Step& s) { s.e.prefs().setInt(s.arg(0), s.integer(1)); return true; }
bool setFloat(Step& s) { s.e.prefs().setFloat(s.arg(0), s.number(1)); return true; }

// ---- objects and scenes ------------------------------------------------------------------------

bool expectActive(Step& s, bool withParents) {
    SceneObject* o = s.object(0);
    if (!o) return true;
    bool is = withParents ? o->activeInHierarchy() : o->activeSelf();
    if (is != s.flag(1)) s.fail("\"" + s.arg(0) + "\" is " + (is ? "" : "not ") + (withParents ? "visible" : "active"));
    return true;
}
bool expectActiveSelf(Step& s) { return expectActive(s, false); }
bool expectVisible(Step& s) { return expectActive(s, true); }
bool expectShown(Step& s) {
    // The on-screen element at PATH is drawn (as wait-shown): active, and the element enabled.
    SceneObject* o = s.e.find(s.arg(0));
    auto* el = o ? o->getComponent<UiElement>() : nullptr;
    if (!el) return s.fail("no on-screen element at \"" + s.arg(0) + "\"");
    if (el->visible() != s.flag(1)) s.fail("\"" + s.arg(0) + "\" is " + (el->visible() ? "shown" : "not shown"));
    return true;
}
bool expectScene(Step& s) {
    if (s.e.sceneName() != s.arg(0)) s.fail("scene is \"" + s.e.sceneName() + "\", expected \"" + s.arg(0) + "\"");
    return true;
}
bool expectLoadingScreen(Step& s) {
    if (s.e.loadingScreenShown() != s.flag(0))
        s.fail(std::string("the loading screen is ") + (s.flag(0) ? "not shown" : "shown"));
    return true;
}
// A pause stops both; every way out of it must bring both back.
bool expectTimeScale(Step& s) {
    float got = s.e.clock().timeScale;
    if (std::fabs(got - s.number(0)) > 1e-4f) s.fail("time scale is " + floatText(got) + ", expected " + s.arg(0));
    return true;
}
bool expectVolume(Step& s) {
    float got = s.e.audioVolume();
    if (std::fabs(got - s.number(0)) > 1e-4f) s.fail("sound volume is " + floatText(got) + ", expected " + s.arg(0));
    return true;
}
bool expectText(Step& s) {
    SceneObject* o = s.e.find(s.arg(0));
    auto* t = o ? o->getComponent<TextLabel>() : nullptr;
    if (!t) s.fail("no text label at \"" + s.arg(0) + "\"");
    else if (t->text != s.arg(1)) s.fail("text is \"" + t->text + "\", expected \"" + s.arg(1) + "\"");
    return true;
}
bool expectLog(Step& s) {
    if (!s.e.log().contains(s.arg(0))) s.fail("no log line contains \"" + s.arg(0) + "\"");
    return true;
}
bool expectNoLog(Step& s) {
    if (s.e.log().contains(s.arg(0))) s.fail("a log line contains \"" + s.arg(0) + "\"");
    return true;
}
bool expectOutbox(Step& s) {
    // A report line containing TEXT, after the one the previous "expect outbox" matched.
    SandboxServices* sb = SandboxServices::of(s.e);
    if (auto at = sb ? sb->outbox().find(s.state.outboxAt, s.arg(0)) : std::nullopt) {
        s.state.outboxAt = *at + 1;
        return true;
    }
    return s.fail("no outbox line contains \"" + s.arg(0) + "\" (after the last one matched)");
}

// ---- placement and motion ----------------------------------------------------------------------

bool expectNear(Step& s) {
    SceneObject* o = s.object(0);
    if (!o) return true;
    Vec3 p = o->node().position();
    float d = distance(p, s.vec(1));
    if (d > s.number(4))
        s.fail("\"" + s.arg(0) + "\" is at " + floatText(p.x) + " " + floatText(p.y) + " " + floatText(p.z) + ", " +
               floatText(d) + " from the goal");
    return true;
}
bool expectPosition(Step& s) {
    SceneObject* o = s.object(0);
    if (!o) return true;
    Vec3 got = o->node().localPosition();
    float tol = s.has(4) ? s.number(4) : 1e-3f;
    if (distance(got, s.vec(1)) > tol) s.fail("position is (" + xyz(got) + ")");
    return true;
}
bool expectEuler(Step& s) {
    // Compared as rotations, so 350 and -10 are the same angle.
    SceneObject* o = s.object(0);
    if (!o) return true;
    const Node& n = o->node();
    float tol = s.has(4) ? s.number(4) : 0.1f;
    if (angleBetween(n.localRotation(), Quat::euler(s.vec(1))) > tol)
        s.fail("angles are (" + xyz(n.localEulerAngles()) + ")");
    return true;
}
bool expectSpeed(Step& s) {
    auto v = speedOf(s, 0);
    if (!v) return s.fail("no physics body at \"" + s.arg(0) + "\"");
    if (!(*v >= s.number(1) && *v <= s.number(2)))
        s.fail("speed is " + floatText(*v) + " m/s, expected " + s.arg(1) + " to " + s.arg(2));
    return true;
}
bool mark(Step& s) {
    if (SceneObject* o = s.object(0)) s.state.marks[s.arg(0)] = {o->node().position(), headingOf(*o)};
    return true;
}
const ScriptState::Mark* markOf(Step& s) {
    auto m = s.state.marks.find(s.arg(0));
    if (m != s.state.marks.end()) return &m->second;
    s.fail("no \"mark " + s.arg(0) + "\" line before");
    return nullptr;
}
// How far the object at argument 0 has turned since its mark, or since the heading in argument 2.
std::optional<float> turnOf(Step& s, SceneObject& o) {
    float start = 0;
    if (s.has(2)) start = s.number(2);
    else if (const auto* m = markOf(s)) start = m->heading;
    else return std::nullopt;
    return std::fabs(deltaAngle(start, headingOf(o)));
}
std::string turnText(SceneObject& o, float d) {
    return "turned " + floatText(d) + " degrees (heading " + floatText(headingOf(o)) + ")";
}
bool expectTurned(Step& s) {
    SceneObject* o = s.object(0);
    auto d = o ? turnOf(s, *o) : std::nullopt;
    if (d && *d < s.number(1)) s.fail(turnText(*o, *d) + ", expected at least " + s.arg(1));
    return true;
}
bool waitTurned(Step& s) {
    SceneObject* o = s.object(0);
    auto d = o ? turnOf(s, *o) : std::nullopt;
    if (!d) return true;
    return s.waitFor(*d >= s.number(1), 3, "\"" + s.arg(0) + "\" to turn " + s.arg(1) + " degrees; it " + turnText(*o, *d));
}
bool expectMoved(Step& s) {
    SceneObject* o = s.object(0);
    const ScriptState::Mark* m = o ? markOf(s) : nullptr;
    if (!m) return true;
    float d = distance(o->node().position(), m->position);
    if (!(d >= s.number(1) && d <= s.number(2)))
        s.fail("moved " + floatText(d) + " m, expected " + s.arg(1) + " to " + s.arg(2));
    return true;
}

// ---- objects by tag ----------------------------------------------------------------------------
// "TAG near X Y Z RADIUS OP N" (form 0) or "TAG in X Y Z W H D OP N" (form 1, a box of that size
// along the world's axes, centred there): how many active objects with the tag lie inside.

struct TagCount {
    int inside = 0, tagged = 0;
};

std::size_t countOpAt(const Step& s) { return s.line.form == 0 ? 6 : 8; }

TagCount countTagged(Step& s) {
    TagCount c;
    const Vec3 centre = s.vec(2);
    for (SceneObject* o : s.e.findAllWithTag(s.arg(0))) {
        ++c.tagged;
        Vec3 d = o->node().position() - centre;
        bool in = s.line.form == 0 ? d.magnitude() <= s.number(5)
                                   : std::fabs(d.x) <= s.number(5) / 2 && std::fabs(d.y) <= s.number(6) / 2 &&
                                         std::fabs(d.z) <= s.number(7) / 2;
        c.inside += in;
    }
    return c;
}

std::string regionText(const Step& s) {
    if (s.line.form == 0) return "within " + s.arg(5) + " m of " + xyz(s.vec(2));
    return "in the " + s.arg(5) + " x " + s.arg(6) + " x " + s.arg(7) + " m box at " + xyz(s.vec(2));
}

// A tag no active object carries is a typo or a scene not there yet, never a count of 0.
bool countHolds(Step& s, const TagCount& c) {
    std::size_t op = countOpAt(s);
    return c.tagged > 0 && compare(c.inside, s.arg(op), s.integer(op + 1));
}

std::string countText(const Step& s, const TagCount& c) {
    if (c.tagged == 0) return "no active object is tagged \"" + s.arg(0) + "\"";
    return std::to_string(c.inside) + " of the " + std::to_string(c.tagged) + " tagged \"" + s.arg(0) + "\" lie " +
           regionText(s);
}

bool expectCount(Step& s) {
    TagCount c = countTagged(s);
    std::size_t op = countOpAt(s);
    if (!countHolds(s, c)) s.fail(countText(s, c) + ", expected " + s.arg(op) + " " + s.arg(op + 1));
    return true;
}
bool waitCount(Step& s) {
    TagCount c = countTagged(s);
    std::size_t op = countOpAt(s);
    return s.waitFor(countHolds(s, c), op + 2,
                     "the objects tagged \"" + s.arg(0) + "\" " + regionText(s) + " to number " + s.arg(op) + " " +
                         s.arg(op + 1) + " (" + countText(s, c) + ")");
}

// ---- fields and the log ------------------------------------------------------------------------

bool expectField(Step& s) {
    FieldRef r = findField(s.e, s.arg(0));
    if (!r.field) return s.fail("no field \"" + s.arg(0) + "\"");
    auto got = numberOf(r);
    if (!got) return s.fail("\"" + s.arg(0) + "\" is not a number");
    if (!compare(*got, s.arg(1), s.number(2)))
        s.fail("\"" + s.arg(0) + "\" is " + floatText(static_cast<float>(*got)) + ", expected " + s.arg(1) + " " + s.arg(2));
    return true;
}
bool waitField(Step& s) {
    FieldRef r = findField(s.e, s.arg(0));
    auto got = r.field ? numberOf(r) : std::nullopt;
    if (r.field && !got) return s.fail("\"" + s.arg(0) + "\" is not a number");
    bool holds = got && compare(*got, s.arg(1), s.number(2));
    std::string now = got ? " (it is " + floatText(static_cast<float>(*got)) + ")" : " (there is no such field)";
    return s.waitFor(holds, 3, "\"" + s.arg(0) + "\" to be " + s.arg(1) + " " + s.arg(2) + now);
}
// Test set-up of a plain number or flag on a component (a hit count, a countdown).
bool setField(Step& s) {
    FieldRef r = findField(s.e, s.arg(0));
    if (!r.field || !r.element.empty()) return s.fail("no plain field \"" + s.arg(0) + "\"");
    Json now = r.field->write(*r.comp);
    if (!now.is_number() && !now.is_boolean()) return s.fail("\"" + s.arg(0) + "\" is not a number or a flag");
    // The value as the field's own kind: a flag, a whole number that fits, or a finite number.
    const std::string& text = s.arg(1);
    Json v;
    int whole = 0;
    float number = 0;
    if (now.is_boolean() && (text == "true" || text == "false")) v = text == "true";
    else if (now.is_number_integer() && parseInt32(text, whole)) v = whole;
    else if (now.is_number_float() && parseNumber(text, number)) v = number;
    else {
        const char* want = now.is_boolean() ? "true or false" : now.is_number_integer() ? "a whole number" : "a number";
        return s.fail("\"" + text + "\" does not fit \"" + s.arg(0) + "\" (" + want + ")");
    }
    LoadContext ctx(s.e);
    try {
        r.field->read(*r.comp, v, ctx, "");
    } catch (const std::exception& e) {
        return s.fail(e.what());
    }
    return true;
}
bool print(Step& s) {
    // "PATH/Type.field": the field's value; a plain path: the object's world position and heading.
    const std::string& a = s.arg(0);
    auto slash = a.rfind('/');
    if (slash != std::string::npos && a.find('.', slash) != std::string::npos) {
        FieldRef r = findField(s.e, a);
        if (!r.field) return s.fail("no field \"" + a + "\"");
        if (r.element.empty()) {
            s.e.log().info("script: " + a + " = " + r.field->write(*r.comp).dump());
        } else if (auto v = numberOf(r)) {
            s.e.log().info("script: " + a + " = " + floatText(static_cast<float>(*v)));
        } else {
            s.fail("no number at \"" + a + "\"");
        }
        return true;
    }
    if (SceneObject* o = s.object(0)) {
        Vec3 p = o->node().position();
        s.e.log().info("script: " + a + " at " + floatText(p.x) + " " + floatText(p.y) + " " + floatText(p.z) +
                       " heading " + floatText(o->node().eulerAngles().y));
    }
    return true;
}

// ---- the run -----------------------------------------------------------------------------------

bool screenshot(Step& s) {
    if (!s.player.screenshot) s.e.log().warning("screenshot skipped: no renderer in this run");
    else if (!s.player.screenshot(s.arg(0))) s.fail("screenshot could not be written");
    return true;
}
bool end(Step& s) { s.state.ended = true; return true; }
bool closeAd(Step& s) {
    auto* ads = SandboxServices::of(s.e);
    if (!ads || !ads->closeAd()) s.fail("no test ad is shown");
    return true;
}
bool appPausedLine(Step& s) {
    appPaused(s.e, s.flag(0));
    return true;
}
// The two banners: the mediation service's and the fail screens' (the ad facade's).
bool expectBanner(Step& s) {
    auto* ads = SandboxServices::of(s.e);
    const std::string& which = s.arg(0);
    if (!ads || (which != "mediation" && which != "screens")) {
        s.fail(ads ? "expected mediation or screens, got \"" + which + "\"" : "no ad services run");
        return true;
    }
    bool shown = which == "mediation" ? ads->banner().shown : ads->facadeBannerShown();
    if (shown != s.flag(1)) s.fail("the " + which + " banner is " + (shown ? "shown" : "hidden"));
    return true;
}
bool pushMessage(Step& s) {
    auto* ads = SandboxServices::of(s.e);
    if (ads) ads->deliverTestMessage(s.arg(0));
    else s.fail("no push service runs");
    return true;
}

struct ScriptCommand {
    const char* name;
    const char* args;
    bool (*run)(Step&);  // false: the line holds the script this frame
    const char* help;
    // A key, stick or finger line: it runs before the frame its moment falls in, and what
    // it changes counts from that moment inside the frame, as a window event's stamp does.
    bool stamped = false;
};

const ScriptCommand kCommands[] = {
    {"press", "KEY", press, "hold a key down; keys by name: `W`, `Space`, `Escape`, `UpArrow`, `Alpha1`, ...", true},
    {"release", "KEY", release, "let a key go", true},
    {"tap", "KEY", tap, "press a key for one frame", true},
    {"hold", "KEY SECONDS", hold, "press a key for a time (`hold W 2s`); the script goes on meanwhile", true},
    {"axis", "NAME VALUE", axis, "set a named axis (`Horizontal`, `Vertical`, ...) as a gamepad stick would", true},
    {"call", "PATH/Type.operation [ARG]", call, "call a component's operation as a button bound to it would"},
    {"click", "PATH", click, "click the on-screen button at PATH directly (no hit test: keyboard solutions)"},
    {"down", "PATH", buttonDown, "hold that button down directly"},
    {"up", "PATH", buttonUp, "let it go"},
    {"finger-down", "ID X Y", fingerDown,
     "put finger ID (0 or more) down at X Y (layout pixels, or from the screen's centre as `c-200`, see below) "
     "through the touch router, as in the window", true},
    {"finger-down", "ID PATH", fingerDownOn,
     "put it down on the centre of the element at PATH; fails as `touch` does (hidden, off the screen, covered)",
     true},
    {"finger-move", "ID X Y", fingerMove, "move that finger"},
    {"finger-move", "ID PATH", fingerMoveOnto, "move it onto the centre of the element at PATH (shown, on the screen)"},
    {"finger-up", "ID", fingerUp, "lift it", true},
    {"touch", "PATH [HOLD]", touchElement,
     "a finger on the centre of the element at PATH, held for HOLD (`1.5s`) or a tap; fails when the element is "
     "hidden, off the screen or covered", true},
    {"wait-active", "PATH [true|false] [TIMEOUT]", waitActive,
     "hold the script until the object is active with its parents (or not), 30s at most unless TIMEOUT"},
    {"wait-near", "PATH X Y Z RADIUS [TIMEOUT]", waitNear,
     "hold the script until the object's world position is within RADIUS (m), 30s at most unless TIMEOUT"},
    {"wait-speed", "PATH MIN MAX [TIMEOUT]", waitSpeed,
     "hold the script until the physics body on the object or its parents moves at MIN to MAX m/s, 30s at most unless TIMEOUT"},
    {"wait-field", "PATH/Type.field OP VALUE [TIMEOUT]", waitField,
     "hold the script until the numeric field compares so (as `expect field`), 30s at most unless TIMEOUT"},
    {"wait-scene", "NAME [TIMEOUT]", waitScene, "hold the script until that scene has loaded"},
    {"wait-shown", "PATH [TIMEOUT]", waitShown, "hold the script until the on-screen element at PATH is drawn"},
    {"expect int", "NAME N", expectInt, "the saved key NAME holds the integer N"},
    {"expect float", "NAME VALUE", expectFloat, "the saved key NAME holds VALUE"},
    {"expect active", "PATH true|false", expectActiveSelf, "the object's own active flag"},
    {"expect visible", "PATH true|false", expectVisible, "the object is active with all its parents"},
    {"expect shown", "PATH true|false", expectShown, "the on-screen element at PATH is drawn (or not)"},
    {"expect scene", "NAME", expectScene, "the scene running now"},
    {"expect loading-screen", "true|false", expectLoadingScreen, "whether the loading screen shows"},
    {"expect time-scale", "VALUE", expectTimeScale, "the game's time scale (0 while paused)"},
    {"expect volume", "VALUE", expectVolume, "the global sound volume (0 while paused)"},
    {"expect text", "PATH TEXT...", expectText, "the text of the label at PATH"},
    {"expect log", "TEXT...", expectLog, "a log line contains TEXT"},
    {"expect no-log", "TEXT...", expectNoLog, "no log line contains TEXT"},
    {"expect outbox", "TEXT...", expectOutbox, "a report line contains TEXT, after the one the last such line matched"},
    {"expect near", "PATH X Y Z RADIUS", expectNear, "the object's world position is within RADIUS (m)"},
    {"expect position", "PATH X Y Z [TOL]", expectPosition, "a node's local position (m; TOL 0.001 unless given)"},
    {"expect euler", "PATH X Y Z [TOL]", expectEuler, "a node's local rotation (degrees; TOL 0.1 unless given)"},
    {"expect speed", "PATH MIN MAX", expectSpeed, "the speed (m/s) of the physics body on the object or its parents"},
    {"mark", "PATH", mark, "remember where the object is and where it heads"},
    {"expect turned", "PATH DEGREES [HEADING]", expectTurned,
     "its heading changed by at least DEGREES since its `mark` (or since HEADING)"},
    {"wait-turned", "PATH DEGREES [HEADING] [TIMEOUT]", waitTurned,
     "hold the script until its heading has changed by DEGREES since its `mark` (or since HEADING), 30s at most unless TIMEOUT"},
    {"expect moved", "PATH MIN MAX", expectMoved, "it is MIN to MAX metres from where it was marked"},
    {"expect count", "TAG near X Y Z RADIUS OP N", expectCount,
     "how many active objects tagged TAG lie within RADIUS (m) of X Y Z, compared as `expect field` does (`>= 3`)"},
    {"expect count", "TAG in X Y Z W H D OP N", expectCount,
     "the same in a box W x H x D (m) along the world's axes, centred on X Y Z"},
    {"wait-count", "TAG near X Y Z RADIUS OP N [TIMEOUT]", waitCount,
     "hold the script until that many tagged objects lie within RADIUS of X Y Z, 30s at most unless TIMEOUT"},
    {"wait-count", "TAG in X Y Z W H D OP N [TIMEOUT]", waitCount,
     "hold the script until that many lie in the box, 30s at most unless TIMEOUT"},
    {"expect field", "PATH/Type.field OP VALUE", expectField,
     "a numeric field (`.x` `.y` `.z` of a vector, `true` is 1); OP is `<` `<=` `==` `>=` `>`"},
    {"print", "PATH", print, "log an object's world position and heading, or a field's value (`PATH/Type.field`)"},
    {"set int", "NAME N", setInt, "write a saved key (test set-up)"},
    {"set float", "NAME VALUE", setFloat, "write a saved key (test set-up)"},
    {"set field", "PATH/Type.field NUMBER|true|false", setField, "set a number or flag of a component (test set-up)"},
    {"screenshot", "FILE", screenshot, "write the screen as PNG, where a renderer runs"},
    {"close-ad", "", closeAd, "close the shown test ad early"},
    {"app-paused", "true|false", appPausedLine, "send the game to the background and back"},
    {"expect banner", "WHICH true|false", expectBanner, "whether the mediation banner (`mediation`) or the fail screens' banner (`screens`) shows"},
    {"push-message", "FROM", pushMessage, "a push message from FROM reaches the device"},
    {"end", "", end, "stop the run here (passed)"},
};

// The command's `form`-th row: a command may take its arguments in more than one form.
const ScriptCommand* findCommand(std::string_view name, int form = 0) {
    for (const ScriptCommand& c : kCommands)
        if (name == c.name && form-- == 0) return &c;
    return nullptr;
}

const std::vector<Slot>& slotsFor(const ScriptCommand& c) {
    static std::map<const ScriptCommand*, std::vector<Slot>> cache;
    auto it = cache.find(&c);
    if (it == cache.end()) it = cache.emplace(&c, slotsOf(c.name, c.args)).first;
    return it->second;
}

std::string usageOf(const ScriptCommand& c) { return std::string(c.name) + (*c.args ? " " : "") + c.args; }

// The words after the command, fitted to the first of its forms they fit: the line's arguments
// and that form. Throws what is wrong with them for the first form they were meant for, with
// every form's usage.
std::pair<std::vector<std::string>, int> fitForms(const std::string& name, const std::vector<std::string>& w) {
    std::string why, usage;
    bool meant = false;  // `why` is of a form the words were meant for
    for (int form = 0; const ScriptCommand* c = findCommand(name, form); ++form) {
        try {
            return {fitArguments(slotsFor(*c), w), form};
        } catch (const ArgumentError& e) {
            if (form == 0 || (!meant && !e.otherForm)) why = e.what();
            meant = meant || !e.otherForm;
            usage += (form ? " or " : "") + usageOf(*c);
        }
    }
    throw std::runtime_error(why + "; usage: " + usage);
}

// "expect" and "set" take their second word as part of the name.
bool isFamily(std::string_view w) { return w == "expect" || w == "set"; }

}  // namespace

std::string scriptHelp() {
    std::string out = "| command | |\n|---|---|\n";
    for (const ScriptCommand& c : kCommands) {
        std::string cell;
        for (char ch : usageOf(c)) cell += ch == '|' ? std::string("\\|") : std::string(1, ch);
        out += "| `" + cell + "` | " + c.help + " |\n";
    }
    return out;
}

std::vector<ScriptLine> parseScript(const std::string& text, const std::string& label) {
    std::vector<ScriptLine> out;
    std::istringstream in(text);
    int n = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++n;
        auto hash = raw.find('#');
        auto w = words(hash == std::string::npos ? raw : raw.substr(0, hash));
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            throw std::runtime_error(label + ":" + std::to_string(n) + ": " + why + ": " + raw);
        };
        ScriptLine l;
        l.line = n;
        l.text = raw;
        std::size_t i = 0;
        if (w[0][0] == '@' || w[0][0] == '+') {
            std::string v = w[0].substr(1);
            bool rel = w[0][0] == '+';
            if (parseSeconds(v, l.at)) l.when = rel ? ScriptLine::When::TimeAfter : ScriptLine::When::Time;
            else if (parseCount(v, l.at)) l.when = rel ? ScriptLine::When::FramesAfter : ScriptLine::When::Frame;
            else bad("bad time (use @SECONDSs or +SECONDSs, at most a day; @FRAME and +FRAMES count frames)");
            i = 1;
        }
        if (i >= w.size()) bad("missing command");
        l.command = w[i++];
        const bool family = isFamily(l.command);
        if (family) {
            if (i >= w.size()) bad("wrong number of arguments");
            l.command += " " + w[i++];
        }
        if (!findCommand(l.command))
            bad((family ? "unknown expectation \"" : "unknown command \"") + l.command + "\"");
        try {
            std::tie(l.args, l.form) = fitForms(l.command, std::vector<std::string>(w.begin() + static_cast<long>(i), w.end()));
        } catch (const std::runtime_error& e) {
            bad(e.what());
        }
        out.push_back(std::move(l));
    }
    return out;
}

std::vector<ScriptLine> loadScriptFile(const std::filesystem::path& file) {
    namespace fs = std::filesystem;
    const std::string name = file.string();
    std::error_code ec;
    // Checked before opening: a FIFO would block the open, a device would never end.
    fs::file_status st = fs::status(file, ec);
    if (ec || !fs::exists(st)) throw std::runtime_error(name + ": cannot be read (no such file)");
    if (!fs::is_regular_file(st)) throw std::runtime_error(name + ": not a regular file");
    std::uintmax_t size = fs::file_size(file, ec);
    if (ec || size > kMaxScriptBytes)
        throw std::runtime_error(name + ": too large for a script (at most " + std::to_string(kMaxScriptBytes) + " bytes)");
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(name + ": cannot be read");
    std::string text(kMaxScriptBytes + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > kMaxScriptBytes) throw std::runtime_error(name + ": too large for a script (it grew while read)");
    return parseScript(text, name);
}

// ---- playing -----------------------------------------------------------------------------------

TouchRouter& ScriptPlayer::touch(Engine& e) {
    if (auto* ui = e.system<UiRenderer>()) return ui->touch();
    if (auto* own = e.system<ScriptTouchScreen>()) return own->router;
    return e.addSystem(std::make_unique<ScriptTouchScreen>(e))->router;
}

// When the line means to run: its scripted time, the previous line's moment for a line with
// no time of its own, the frame's start for a frame count.
double ScriptPlayer::target(const ScriptLine& l, double time) const {
    switch (l.when) {
        case ScriptLine::When::Next: return lastMoment_;
        case ScriptLine::When::Time: return l.at;
        case ScriptLine::When::TimeAfter: return lastMoment_ + l.at;
        case ScriptLine::When::Frame:
        case ScriptLine::When::FramesAfter: return time;
    }
    return time;
}

// A stamped line runs before the frame its moment falls in; any other at the first frame
// at or after it.
bool ScriptPlayer::due(const ScriptLine& l, long frame, double time) const {
    switch (l.when) {
        case ScriptLine::When::Next: return true;
        case ScriptLine::When::Frame: return frame >= static_cast<long>(l.at);
        case ScriptLine::When::FramesAfter: return frame >= lastFrame_ + static_cast<long>(l.at);
        case ScriptLine::When::Time:
        case ScriptLine::When::TimeAfter: break;
    }
    const ScriptCommand* c = findCommand(l.command, l.form);
    double horizon = time + 1e-9;
    if (c && c->stamped) horizon = std::max(horizon, time + frameDelta_ - 1e-9);
    return target(l, time) <= horizon;
}

float ScriptPlayer::gameTime(Engine& e, double t) const {
    const FrameClock& c = e.clock();
    if (!(frameDelta_ > 0) || t <= frameTime_) return c.time;
    double span = std::min(frameDelta_, static_cast<double>(c.maximumDeltaTime)) * c.timeScale;
    return c.time + static_cast<float>(std::min(t - frameTime_, frameDelta_) / frameDelta_ * span);
}

void ScriptPlayer::fail(const ScriptLine& l, const std::string& why) {
    failed_ = true;
    failure_ = label_ + ":" + std::to_string(l.line) + ": " + why + "\n  " + l.text;
}

// Keys tapped last frame go up; holds of keys and fingers end on time, at their moment inside
// the frame about to run.
void ScriptPlayer::liftDue(Engine& e, double time) {
    for (int k : state_.keyTaps) e.input().keyUp(k);
    state_.keyTaps.clear();
    const double horizon = std::max(time + 1e-9, time + frameDelta_ - 1e-9);
    std::erase_if(state_.keyHolds, [&](const ScriptState::KeyHold& h) {
        if (h.until > horizon) return false;
        e.input().keyUp(h.key, gameTime(e, h.until));
        return true;
    });
    auto fingers = std::move(state_.fingerHolds);
    state_.fingerHolds.clear();
    for (const ScriptState::FingerHold& h : fingers) {
        if (h.until > horizon) {
            state_.fingerHolds.push_back(h);
            continue;
        }
        TouchRouter& router = touch(e);
        const float at = gameTime(e, h.until);
        if (adShown(e)) router.fingerUp(h.finger, {-1, -1}, screen, at);
        else router.fingerUp(h.finger, h.at, screen, at);
    }
}

void ScriptPlayer::beforeFrame(Engine& e, long frame, double time, double delta) {
    frameTime_ = time;
    frameDelta_ = delta;
    liftDue(e, time);
    while (!finished()) {
        const ScriptLine& l = lines_[next_];
        if (!due(l, frame, time)) return;
        const ScriptCommand* c = findCommand(l.command, l.form);
        // A key or finger line acts at its own time (or, held up, when what held it let go);
        // any other line at the frame it runs in, and the next line's "+1s" counts from there.
        double moment = time;
        if (c && c->stamped) moment = std::max(heldUp_ ? time : target(l, time), lastMoment_);
        ScriptStep step{*this, state_, e, l, time, moment};
        if (!c) {
            fail(l, "unknown command \"" + l.command + "\"");
            return;
        }
        if (!c->run(step) || failed_) {
            heldUp_ = true;
            return;
        }
        ++next_;
        heldUp_ = false;
        lastFrame_ = frame;
        lastMoment_ = moment;
        state_.waitSince.reset();
    }
}

}  // namespace cy
