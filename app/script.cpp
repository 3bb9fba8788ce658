#include "app/script.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <sstream>
#include <stdexcept>

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/physics/physics.h"
#include "platform/services/sandbox.h"
#include "platform/services/sandbox.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/ui.h"

namespace cy {

namespace {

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

bool parseSeconds(const std::string& s, double& out) {
    // A double, so "0.6s" is the frame-30 time at --dt 0.02, not a float just past it.
    if (s.size() < 2 || s.back() != 's') return false;
    const char* b = s.data();
    const char* e = b + s.size() - 1;
    auto r = std::from_chars(b, e, out);
    return r.ec == std::errc() && r.ptr == e && out >= 0;
}

bool parseCount(const std::string& s, double& out) {
    // Nine digits are plenty of frames; more would not fit the frame counter.
    if (s.empty() || s.size() > 9 || s.find_first_not_of("0123456789") != std::string::npos) return false;
    out = std::stod(s);
    return true;
}

struct Arity { const char* name; std::size_t min, max; };
constexpr Arity kCommands[] = {
    {"press", 1, 1}, {"release", 1, 1}, {"tap", 1, 1}, {"hold", 2, 2}, {"axis", 2, 2},
    {"call", 1, 2}, {"click", 1, 1}, {"down", 1, 1}, {"up", 1, 1}, {"wait-active", 1, 3},
    {"wait-scene", 1, 2}, {"wait-shown", 1, 2}, {"expect", 2, 99}, {"set", 3, 3}, {"screenshot", 1, 1}, {"end", 0, 0}, {"print", 1, 1},
    {"close-ad", 0, 0}, {"app-paused", 1, 1}, {"mark", 1, 1},
};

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

}  // namespace

std::vector<ScriptLine> parseScript(const std::string& text, const std::string& label) {
    std::vector<ScriptLine> out;
    std::istringstream in(text);
    int n = 0;
    for (std::string raw; std::getline(in, raw);) {
        ++n;
        auto hash = raw.find('#');
        std::string body = hash == std::string::npos ? raw : raw.substr(0, hash);
        auto w = words(body);
        if (w.empty()) continue;
        auto bad = [&](const std::string& why) {
            throw std::runtime_error(label + ":" + std::to_string(n) + ": " + why + ": " + raw);
        };
        ScriptLine l;
        l.line = n;
        l.text = raw;
        std::size_t i = 0;
        const std::string& first = w[0];
        if (first[0] == '@' || first[0] == '+') {
            std::string v = first.substr(1);
            bool rel = first[0] == '+';
            if (parseSeconds(v, l.at)) l.when = rel ? ScriptLine::When::TimeAfter : ScriptLine::When::Time;
            else if (parseCount(v, l.at)) l.when = rel ? ScriptLine::When::FramesAfter : ScriptLine::When::Frame;
            else bad("bad time (use @FRAME, @SECONDSs, +FRAMES or +SECONDSs)");
            i = 1;
        }
        if (i >= w.size()) bad("missing command");
        l.command = w[i];
        l.args.assign(w.begin() + static_cast<long>(i) + 1, w.end());
        const Arity* a = nullptr;
        for (auto& k : kCommands)
            if (l.command == k.name) a = &k;
        if (!a) bad("unknown command \"" + l.command + "\"");
        if (l.args.size() < a->min || l.args.size() > a->max) bad("wrong number of arguments");
        for (const char* keyCmd : {"press", "release", "tap", "hold"})
            if (l.command == keyCmd && !keyFromName(l.args[0])) bad("unknown key \"" + l.args[0] + "\"");
        out.push_back(std::move(l));
    }
    return out;
}

bool ScriptPlayer::due(const ScriptLine& l, long frame, double time) const {
    switch (l.when) {
        case ScriptLine::When::Next: return true;
        case ScriptLine::When::Frame: return frame >= static_cast<long>(l.at);
        case ScriptLine::When::Time: return time + 1e-9 >= l.at;
        case ScriptLine::When::FramesAfter: return frame >= lastFrame_ + static_cast<long>(l.at);
        case ScriptLine::When::TimeAfter: return time + 1e-9 >= lastTime_ + l.at;
    }
    return true;
}

void ScriptPlayer::fail(const ScriptLine& l, const std::string& why) {
    failed_ = true;
    failure_ = label_ + ":" + std::to_string(l.line) + ": " + why + "\n  " + l.text;
}

void ScriptPlayer::beforeFrame(Engine& e, long frame, double time) {
    // Keys tapped last frame go up; holds end on time.
    for (int k : taps_) e.input().keyUp(k);
    taps_.clear();
    std::erase_if(holds_, [&](const Hold& h) {
        if (time + 1e-9 < h.until) return false;
        e.input().keyUp(h.key);
        return true;
    });
    while (!finished()) {
        const ScriptLine& l = lines_[next_];
        if (!due(l, frame, time)) return;
        if (!run(e, l, frame, time)) return;
        if (failed_) return;
        ++next_;
        lastFrame_ = frame;
        lastTime_ = time;
        waitSince_.reset();
    }
}

bool ScriptPlayer::run(Engine& e, const ScriptLine& l, long frame, double time) {
    const auto& a = l.args;
    const std::string& c = l.command;
    auto keyOf = [](const std::string& s) { return *keyFromName(s); };
    auto button = [&](const std::string& path) -> UiButton* {
        SceneObject* o = e.find(path);
        UiButton* b = o ? o->getComponent<UiButton>() : nullptr;
        if (!b) fail(l, "no button at \"" + path + "\"");
        return b;
    };
    auto parseBool = [&](const std::string& s, bool& out) {
        if (s == "true") { out = true; return true; }
        if (s == "false") { out = false; return true; }
        fail(l, "expected true or false, got \"" + s + "\"");
        return false;
    };
    auto timedOut = [&](const std::string& t) {
        double limit = 30;
        if (!t.empty() && !parseSeconds(t, limit)) { fail(l, "bad timeout \"" + t + "\""); return true; }
        if (!waitSince_) waitSince_ = time;
        return time - *waitSince_ > limit;
    };

    if (c == "press") e.input().keyDown(keyOf(a[0]));
    else if (c == "release") e.input().keyUp(keyOf(a[0]));
    else if (c == "tap") { e.input().keyDown(keyOf(a[0])); taps_.push_back(keyOf(a[0])); }
    else if (c == "hold") {
        double s;
        if (!parseSeconds(a[1], s)) { fail(l, "bad duration \"" + a[1] + "\""); return true; }
        e.input().keyDown(keyOf(a[0]));
        holds_.push_back({keyOf(a[0]), time + s});
    } else if (c == "axis") {
        float v;
        if (!parseFloat(a[1], v)) { fail(l, "bad value \"" + a[1] + "\""); return true; }
        e.input().setAnalog(a[0], v);
    } else if (c == "call") {
        std::string err;
        if (!callOperation(e, a[0], a.size() > 1 ? a[1] : "", &err)) fail(l, err);
    } else if (c == "click") {
        if (auto* b = button(a[0])) {
            if (!b->visible()) fail(l, "button \"" + a[0] + "\" is hidden");
            else if (!b->interactable) fail(l, "button \"" + a[0] + "\" is not interactable");
            else b->click();
        }
    } else if (c == "down") {
        if (auto* b = button(a[0])) b->press();
    } else if (c == "up") {
        if (auto* b = button(a[0])) b->release();
    } else if (c == "wait-active") {
        bool want = true;
        std::string timeout;
        for (std::size_t i = 1; i < a.size(); ++i) {
            if (a[i] == "true" || a[i] == "false") want = a[i] == "true";
            else timeout = a[i];
        }
        SceneObject* o = e.find(a[0]);
        bool is = o && o->activeInHierarchy();
        if (is != want) {
            if (timedOut(timeout)) fail(l, "timed out waiting for \"" + a[0] + "\" to be " + (want ? "active" : "inactive"));
            return failed_;
        }
    } else if (c == "wait-shown") {
        // An on-screen element drawn: its object active and the element enabled.
        SceneObject* o = e.find(a[0]);
        auto* el = o ? o->getComponent<UiElement>() : nullptr;
        if (!el || !el->visible()) {
            if (timedOut(a.size() > 1 ? a[1] : "")) fail(l, "timed out waiting for \"" + a[0] + "\" to show");
            return failed_;
        }
    } else if (c == "wait-scene") {
        if (e.sceneName() != a[0] || e.loadPending()) {
            if (timedOut(a.size() > 1 ? a[1] : "")) fail(l, "timed out waiting for scene \"" + a[0] + "\"");
            return failed_;
        }
    } else if (c == "expect") {
        const std::string& what = a[0];
        if (what == "int" || what == "float") {
            if (a.size() != 3) { fail(l, "expect " + what + " KEY VALUE"); return true; }
            float want;
            if (!parseFloat(a[2], want)) { fail(l, "bad value \"" + a[2] + "\""); return true; }
            float got = what == "int" ? static_cast<float>(e.prefs().getInt(a[1])) : e.prefs().getFloat(a[1]);
            bool ok = what == "int" ? got == want : std::fabs(got - want) <= 1e-4f * std::max(1.0f, std::fabs(want));
            if (!ok) fail(l, "\"" + a[1] + "\" is " + floatText(got) + ", expected " + a[2]);
        } else if (what == "active" || what == "visible") {
            bool want;
            if (a.size() != 3) { fail(l, "expect " + what + " PATH true|false"); return true; }
            if (!parseBool(a[2], want)) return true;
            SceneObject* o = e.find(a[1]);
            bool is = o && (what == "active" ? o->activeSelf() : o->activeInHierarchy());
            if (!o) fail(l, "no object at \"" + a[1] + "\"");
            else if (is != want) fail(l, "\"" + a[1] + "\" is " + (is ? "" : "not ") + what);
        } else if (what == "loading-screen") {
            bool want;
            if (!parseBool(a[1], want)) return true;
            if (e.loadingScreenShown() != want)
                fail(l, std::string("the loading screen is ") + (want ? "not shown" : "shown"));
        } else if (what == "near") {
            // expect near PATH X Y Z RADIUS: the object's world position is within RADIUS.
            float v[4];
            if (a.size() != 6) { fail(l, "expect near PATH X Y Z RADIUS"); return true; }
            for (int i = 0; i < 4; ++i)
                if (!parseFloat(a[2 + i], v[i])) { fail(l, "bad number \"" + a[2 + i] + "\""); return true; }
            SceneObject* o = e.find(a[1]);
            if (!o) { fail(l, "no object at \"" + a[1] + "\""); return true; }
            Vec3 p = o->node().position();
            float d = distance(p, Vec3{v[0], v[1], v[2]});
            if (d > v[3])
                fail(l, "\"" + a[1] + "\" is at " + floatText(p.x) + " " + floatText(p.y) + " " + floatText(p.z) + ", " +
                            floatText(d) + " from the goal");
        } else if (what == "scene") {
            if (e.sceneName() != a[1]) fail(l, "scene is \"" + e.sceneName() + "\", expected \"" + a[1] + "\"");
        } else if (what == "text") {
            SceneObject* o = a.size() > 1 ? e.find(a[1]) : nullptr;
            auto* t = o ? o->getComponent<TextLabel>() : nullptr;
            std::string want = joinFrom(a, 2);
            if (!t) fail(l, "no text label at \"" + (a.size() > 1 ? a[1] : "") + "\"");
            else if (t->text != want) fail(l, "text is \"" + t->text + "\", expected \"" + want + "\"");
        } else if (what == "position" || what == "euler") {
            // A node's local placement: position in metres, Euler angles as a rotation (no wrap issues).
            if (a.size() != 5 && a.size() != 6) { fail(l, "expect " + what + " PATH X Y Z [TOLERANCE]"); return true; }
            Vec3 want;
            float tol = what == "position" ? 1e-3f : 0.1f;
            bool ok = parseFloat(a[2], want.x) && parseFloat(a[3], want.y) && parseFloat(a[4], want.z) &&
                      (a.size() == 5 || parseFloat(a[5], tol));
            if (!ok) { fail(l, "bad numbers"); return true; }
            SceneObject* o = e.find(a[1]);
            if (!o) { fail(l, "no object at \"" + a[1] + "\""); return true; }
            const Node& n = o->node();
            if (what == "position") {
                Vec3 got = n.localPosition();
                if (distance(got, want) > tol)
                    fail(l, "position is (" + floatText(got.x) + ", " + floatText(got.y) + ", " + floatText(got.z) + ")");
            } else {
                Vec3 got = n.localEulerAngles();
                if (angleBetween(n.localRotation(), Quat::euler(want)) > tol)
                    fail(l, "angles are (" + floatText(got.x) + ", " + floatText(got.y) + ", " + floatText(got.z) + ")");
            }
        } else if (what == "outbox") {
            // A report line containing TEXT, after the one the previous "expect outbox" matched.
            SandboxServices* sb = SandboxServices::of(e);
            std::string want = joinFrom(a, 1);
            bool found = false;
            if (sb) {
                const auto& lines = sb->outbox().lines();
                for (std::size_t i = outboxAt_; i < lines.size(); ++i)
                    if (lines[i].find(want) != std::string::npos) { outboxAt_ = i + 1; found = true; break; }
            }
            if (!found) fail(l, "no outbox line contains \"" + want + "\" (after the last one matched)");
        } else if (what == "speed") {
            // expect speed PATH MIN MAX: the speed of the body the object rides on, m/s.
            float lo, hi;
            if (a.size() != 4 || !parseFloat(a[2], lo) || !parseFloat(a[3], hi)) { fail(l, "expect speed PATH MIN MAX"); return true; }
            SceneObject* o = e.find(a[1]);
            auto* b = o ? o->getComponentInParent<PhysicsBody>() : nullptr;
            if (!b) { fail(l, "no physics body at \"" + a[1] + "\""); return true; }
            float v = b->velocity().magnitude();
            if (!(v >= lo && v <= hi)) fail(l, "speed is " + floatText(v) + " m/s, expected " + a[2] + " to " + a[3]);
        } else if (what == "turned" || what == "moved") {
            // expect turned PATH MIN_DEGREES [FROM_HEADING] | expect moved PATH MIN MAX: since its "mark" line.
            float v[3] = {0, 0, 0};
            std::size_t n = what == "turned" ? 1 : 2;
            bool from = what == "turned" && a.size() == 4;
            if (a.size() != 2 + n + (from ? 1 : 0)) {
                fail(l, what == "turned" ? "expect turned PATH MIN_DEGREES [FROM_HEADING]" : "expect moved PATH MIN MAX");
                return true;
            }
            for (std::size_t i = 0; i + 2 < a.size(); ++i)
                if (!parseFloat(a[2 + i], v[i])) { fail(l, "bad number \"" + a[2 + i] + "\""); return true; }
            SceneObject* o = e.find(a[1]);
            if (!o) { fail(l, "no object at \"" + a[1] + "\""); return true; }
            auto m = marks_.find(a[1]);
            if (!from && m == marks_.end()) { fail(l, "no \"mark " + a[1] + "\" line before"); return true; }
            if (what == "turned") {
                float start = from ? v[1] : m->second.heading, now = headingOf(*o);
                float d = std::fabs(deltaAngle(start, now));
                if (d < v[0]) fail(l, "turned " + floatText(d) + " degrees (heading " + floatText(now) + "), expected at least " + a[2]);
            } else {
                float d = distance(o->node().position(), m->second.position);
                if (!(d >= v[0] && d <= v[1])) fail(l, "moved " + floatText(d) + " m, expected " + a[2] + " to " + a[3]);
            }
        } else if (what == "field") {
            // expect field PATH/Type.field OP VALUE: a numeric field (or a vector's .x .y .z).
            static const char* kOps[] = {"<", "<=", "==", ">=", ">"};
            float want;
            bool opOk = a.size() == 4 && std::find_if(std::begin(kOps), std::end(kOps), [&](const char* k) { return a[2] == k; }) != std::end(kOps);
            if (!opOk || !parseFloat(a[3], want)) { fail(l, "expect field PATH/Type.field <|<=|==|>=|> VALUE"); return true; }
            FieldRef r = findField(e, a[1]);
            if (!r.field) { fail(l, "no field \"" + a[1] + "\""); return true; }
            auto got = numberOf(r);
            if (!got) fail(l, "\"" + a[1] + "\" is not a number");
            else if (!compare(*got, a[2], want))
                fail(l, "\"" + a[1] + "\" is " + floatText(static_cast<float>(*got)) + ", expected " + a[2] + " " + a[3]);
        } else if (what == "log") {
            if (!e.log().contains(joinFrom(a, 1))) fail(l, "no log line contains \"" + joinFrom(a, 1) + "\"");
        } else if (what == "no-log") {
            if (e.log().contains(joinFrom(a, 1))) fail(l, "a log line contains \"" + joinFrom(a, 1) + "\"");
        } else {
            fail(l, "unknown expectation \"" + what + "\"");
        }
    } else if (c == "print") {
        // The object's world position and heading, or a field ("PATH/Type.field"), in the log.
        auto slash = a[0].rfind('/');
        if (slash != std::string::npos && a[0].find('.', slash) != std::string::npos) {
            FieldRef r = findField(e, a[0]);
            if (!r.field) fail(l, "no field \"" + a[0] + "\"");
            else if (!r.element.empty()) {
                auto v = numberOf(r);
                if (!v) fail(l, "no number at \"" + a[0] + "\"");
                else e.log().info("script: " + a[0] + " = " + floatText(static_cast<float>(*v)));
            } else e.log().info("script: " + a[0] + " = " + r.field->write(*r.comp).dump());
        } else if (SceneObject* o = e.find(a[0])) {
            Vec3 p = o->node().position();
            e.log().info("script: " + a[0] + " at " + floatText(p.x) + " " + floatText(p.y) + " " + floatText(p.z) +
                         " heading " + floatText(o->node().eulerAngles().y));
        } else {
            fail(l, "no object at \"" + a[0] + "\"");
        }
    } else if (c == "mark") {
        // Where the object is now, for a later "expect turned" or "expect moved".
        SceneObject* o = e.find(a[0]);
        if (!o) fail(l, "no object at \"" + a[0] + "\"");
        else marks_[a[0]] = {o->node().position(), headingOf(*o)};
    } else if (c == "set") {
        float v;
        if ((a[0] != "int" && a[0] != "float") || !parseFloat(a[2], v)) { fail(l, "set int|float KEY VALUE"); return true; }
        if (a[0] == "int") e.prefs().setInt(a[1], static_cast<int>(v));
        else e.prefs().setFloat(a[1], v);
    } else if (c == "screenshot") {
        if (!screenshot) e.log().warning("screenshot skipped: no renderer in this run");
        else if (!screenshot(a[0])) fail(l, "screenshot could not be written");
    } else if (c == "end") {
        ended_ = true;
    } else if (c == "close-ad") {
        auto* s = SandboxServices::of(e);
        if (!s || !s->closeAd()) fail(l, "no test ad is shown");
    } else if (c == "app-paused") {
        bool paused;
        if (!parseBool(a[0], paused)) return true;
        if (auto* s = Services::of(e)) s->appPaused(paused);
    }
    (void)frame;
    return true;
}

}  // namespace cy
