/*
 * Turns JSON values into component fields and back, and keeps the table of component types that
 * says which fields exist. A field's codec checks the JSON type and range, then stores the value;
 * a bad value ends in LoadContext::fail, which throws a LoadError naming the file and JSON path.
 * References to objects can't be resolved while the file is still being read, so readReference
 * queues a fixup holding the path, and runFixups resolves the queue once the objects exist.
 * Materials are looked up at once, so their map must be filled before the components that name
 * them are read.
 */
#include "platform/core/reflect.h"

#include <cmath>
#include <limits>

#include "platform/core/engine.h"
#include "platform/core/input.h"

namespace cy {

// The article is part of the text because callers append it straight after "got ", as in "expected
// a string, got a list".
std::string jsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}

void LoadContext::fail(const std::string& jsonPath, const std::string& message) const {
    fail(scope, jsonPath, message);
}

// Static so that fixups can report errors from a saved scope, without the context. A null scope
// prints "?" for the file, and an empty JSON path, meaning the whole document, prints "/".
void LoadContext::fail(const LoadScope* scope, const std::string& jsonPath, const std::string& message) {
    std::string file = scope ? scope->file : std::string("?");
    throw LoadError(file + ": " + (jsonPath.empty() ? "/" : jsonPath) + ": " + message);
}

void LoadContext::runFixups() {
    // Fixups may not add fixups, but be safe about it.
    for (std::size_t i = 0; i < fixups_.size(); ++i) fixups_[i]();
    fixups_.clear();
    // Only after the fixups: they hold references into the storage of retired lists, so freeing it
    // earlier would leave them writing to dead memory.
    retired_.clear();
}

// Returns an object or throws, never null, which lets callers dereference the result directly. The
// order of the cases matters: "/" alone and the relative forms are taken out first, and what
// remains is looked up from the file's root or roots.
SceneObject* LoadContext::resolve(const LoadScope* scope, SceneObject* from, const std::string& path,
                                  const std::string& jsonPath) {
    auto missing = [&]() -> SceneObject* { fail(scope, jsonPath, "no object at path \"" + path + "\""); };
    if (path == "/") {
        if (!scope || !scope->root) return missing();
        return scope->root;
    }
    if (path == "." || path.rfind("./", 0) == 0 || path == ".." || path.rfind("../", 0) == 0) {
        if (!from) return missing();
        SceneObject* o = from->find(path);
        return o ? o : missing();
    }
    std::string_view rest = path;
    if (!rest.empty() && rest.front() == '/') rest.remove_prefix(1);
    if (scope && scope->root) {
        SceneObject* o = scope->root->find(rest);
        return o ? o : missing();
    }
    // A scene has no single root, so the first path segment picks a top-level object and the rest
    // is searched below it. For "A/B/C", first is "A" and find gets "B/C". When several roots
    // share a name, a failed search moves on to the next one.
    if (scope && scope->roots) {
        auto slash = rest.find('/');
        std::string_view first = rest.substr(0, slash);
        for (auto& r : *scope->roots) {
            if (r->name != first) continue;
            SceneObject* o = slash == std::string_view::npos ? r.get() : r->find(rest.substr(slash + 1));
            if (o) return o;
        }
    }
    return missing();
}

Material* LoadContext::material(const std::string& name, const std::string& jsonPath) const {
    if (materials) {
        auto it = materials->find(name);
        if (it != materials->end()) return it->second.get();
    }
    fail(jsonPath, "no material named \"" + name + "\"");
}

// The length counts bytes. "abcdefghijkl" (12) gives "****ijkl", while 11 characters give only
// "****".
std::string maskSecret(std::string_view s) {
    if (s.empty()) return "(none)";
    if (s.size() < 12) return "****";
    return "****" + std::string(s.substr(s.size() - 4));
}

const std::string& registeredName(std::type_index type) {
    // Static because the function returns a reference, which must outlive the call for an
    // unregistered type too.
    static const std::string none;
    const TypeInfo* t = TypeRegistry::global().find(type);
    return t ? t->name : none;
}

// ---- codecs ---------------------------------------------------------------------

void FieldCodec<int>::read(int& m, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_number_integer() || j.is_number_unsigned()) {
        // Read wide, then checked, so that 3000000000 is reported and not cut down to some other
        // int.
        auto v = j.get<long long>();
        if (v < std::numeric_limits<int>::min() || v > std::numeric_limits<int>::max())
            c.fail(p, "integer out of range");
        m = static_cast<int>(v);
        return;
    }
    if (j.is_number_float()) {
        double v = j.get<double>();
        // A whole number written with a decimal point is accepted: 3.0 becomes 3, while 3.5 falls
        // through to the error below.
        if (std::floor(v) == v && std::fabs(v) < 2147483647.0) { m = static_cast<int>(v); return; }
    }
    c.fail(p, "expected an integer, got " + jsonTypeName(j));
}

void FieldCodec<float>::read(float& m, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_number()) c.fail(p, "expected a number, got " + jsonTypeName(j));
    double v = j.get<double>();
    // Checked before narrowing, since converting a double beyond float's range is undefined. 1e39
    // is refused here.
    if (!std::isfinite(v) || std::fabs(v) > std::numeric_limits<float>::max()) c.fail(p, "number out of range");
    m = static_cast<float>(v);
}

void FieldCodec<bool>::read(bool& m, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_boolean()) c.fail(p, "expected true or false, got " + jsonTypeName(j));
    m = j.get<bool>();
}

void FieldCodec<std::string>::read(std::string& m, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_string()) c.fail(p, "expected a string, got " + jsonTypeName(j));
    m = j.get<std::string>();
}

void FieldCodec<KeyCode>::read(KeyCode& m, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_string()) {
        auto k = keyFromName(j.get<std::string>());
        if (!k) c.fail(p, "unknown key name \"" + j.get<std::string>() + "\"");
        m = *k;
        return;
    }
    // Numbers go through the int codec for its type and overflow checks; then only 0 up to
    // key::Max - 1 is accepted.
    int v = 0;
    FieldCodec<int>::read(v, j, c, p);
    if (v < 0 || v >= key::Max) c.fail(p, "key code out of range");
    m = v;
}

namespace {
// Fills exactly n floats, so `out` must have room for them. The index is added to the path, so a
// bad second element of "/pos" is reported at "/pos/1".
void readFloats(float* out, std::size_t n, const Json& j, LoadContext& c, const std::string& p) {
    if (!j.is_array() || j.size() != n)
        c.fail(p, "expected a list of " + std::to_string(n) + " numbers, got " + jsonTypeName(j));
    for (std::size_t i = 0; i < n; ++i)
        FieldCodec<float>::read(out[i], j[i], c, p + "/" + std::to_string(i));
}
}  // namespace

void FieldCodec<Vec2>::read(Vec2& m, const Json& j, LoadContext& c, const std::string& p) {
    // Read into a local first, so a bad element throws before the member is half changed.
    float f[2];
    readFloats(f, 2, j, c, p);
    m = {f[0], f[1]};
}

void FieldCodec<Vec3>::read(Vec3& m, const Json& j, LoadContext& c, const std::string& p) {
    float f[3];
    readFloats(f, 3, j, c, p);
    m = {f[0], f[1], f[2]};
}

void FieldCodec<Quat>::read(Quat& m, const Json& j, LoadContext& c, const std::string& p) {
    Vec3 e;
    FieldCodec<Vec3>::read(e, j, c, p);
    m = Quat::euler(e);
}

Json FieldCodec<Quat>::write(const Quat& m) { return FieldCodec<Vec3>::write(m.eulerAngles()); }

void FieldCodec<Color>::read(Color& m, const Json& j, LoadContext& c, const std::string& p) {
    if (j.is_string()) {  // "#rrggbb" or "#rrggbbaa"
        std::string s = j.get<std::string>();
        if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
            unsigned long v = 0;
            // stoul throws its own exceptions when it finds no digits; they are turned into a
            // LoadError here. Eight hex digits fit in 32 bits, the least an unsigned long holds.
            try { v = std::stoul(s.substr(1), nullptr, 16); } catch (...) { c.fail(p, "bad colour \"" + s + "\""); }
            // Makes room for an opaque alpha so both forms unpack alike: "#ff8000" becomes
            // 0xff8000ff, giving 255, 128, 0, 255.
            if (s.size() == 7) v = (v << 8) | 0xff;
            m = Color::bytes(int((v >> 24) & 255), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255));
            return;
        }
        c.fail(p, "bad colour \"" + s + "\" (use #rrggbb, #rrggbbaa or [r, g, b, a])");
    }
    // Three numbers mean an opaque colour. Anything else goes on to the four-number read, which
    // rejects other lengths and types.
    if (j.is_array() && j.size() == 3) {
        float f[3];
        readFloats(f, 3, j, c, p);
        m = {f[0], f[1], f[2], 1};
        return;
    }
    float f[4];
    readFloats(f, 4, j, c, p);
    m = {f[0], f[1], f[2], f[3]};
}

// For null or an empty string `set` is never called, so callers clear their member beforehand.
void readReference(const Json& j, LoadContext& c, const std::string& p, std::function<void(SceneObject&)> set) {
    if (j.is_null() || (j.is_string() && j.get<std::string>().empty())) return;
    if (!j.is_string()) c.fail(p, "expected a path to an object, got " + jsonTypeName(j));
    LoadScope* scope = c.scope;
    SceneObject* owner = c.owner;
    std::string path = j.get<std::string>();
    // Scope and owner are copied out of the context because it may describe another object by the
    // time the fixup runs. The scope itself, and whatever `set` refers to, must stay at the same
    // address until then.
    c.defer([set = std::move(set), scope, owner, path, p] { set(*LoadContext::resolve(scope, owner, path, p)); });
}

void FieldCodec<SceneObject*>::read(SceneObject*& m, const Json& j, LoadContext& c, const std::string& p) {
    m = nullptr;
    readReference(j, c, p, [&m](SceneObject& o) { m = &o; });
}

Json FieldCodec<SceneObject*>::write(SceneObject* const& m) { return m ? Json(m->path()) : Json(nullptr); }

void FieldCodec<Node*>::read(Node*& m, const Json& j, LoadContext& c, const std::string& p) {
    m = nullptr;
    readReference(j, c, p, [&m](SceneObject& o) { m = &o.node(); });
}

Json FieldCodec<Node*>::write(Node* const& m) { return m ? Json(m->object().path()) : Json(nullptr); }

void FieldCodec<Material*>::read(Material*& m, const Json& j, LoadContext& c, const std::string& p) {
    m = nullptr;
    if (j.is_null()) return;
    if (!j.is_string()) c.fail(p, "expected a material name, got " + jsonTypeName(j));
    m = c.material(j.get<std::string>(), p);
}

// ---- types ------------------------------------------------------------------------

const char* fieldName(const Component& c, const void* member, const char* fallback) {
    // A component without a bound type is looked up by its dynamic class, which typeid gives
    // because Component is polymorphic.
    const TypeInfo* t = c.type() ? c.type() : TypeRegistry::global().find(std::type_index(typeid(c)));
    if (!t) return fallback;
    for (auto& f : t->fields)
        if (f.address && f.address(c) == member) return f.name.c_str();
    return fallback;
}

const FieldInfo* TypeInfo::field(std::string_view n) const {
    for (auto& f : fields)
        if (f.name == n) return &f;
    return nullptr;
}

const OpInfo* TypeInfo::op(std::string_view n) const {
    for (auto& o : ops)
        if (o.name == n) return &o;
    return nullptr;
}

TypeRegistry& TypeRegistry::global() {
    // Built on first use, so types can register during static initialisation whatever the order of
    // the source files.
    static TypeRegistry r;
    return r;
}

TypeInfo& TypeRegistry::slot(const char* name, std::type_index type) {
    TypeInfo& info = byName_[name];
    info.name = name;
    info.type = type;
    // Registering a name again reuses its entry; without clearing, describe would append every
    // field and operation a second time.
    info.fields.clear();
    info.ops.clear();
    // Pointers to map values stay valid as other entries are added, so this index and each
    // component's type pointer can keep them.
    byType_[type] = &info;
    return info;
}

const TypeInfo* TypeRegistry::find(std::string_view name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : &it->second;
}

const TypeInfo* TypeRegistry::find(std::type_index type) const {
    auto it = byType_.find(type);
    return it == byType_.end() ? nullptr : it->second;
}

std::vector<const TypeInfo*> TypeRegistry::all() const {
    std::vector<const TypeInfo*> out;
    // The map is ordered, so the list comes out sorted by name.
    for (auto& [n, t] : byName_) out.push_back(&t);
    return out;
}

// Call this while the dead objects are still allocated: clearing a Node reference goes through the
// node to find its object. Components with no bound type are left as they are.
void clearDeadReferences(Component& c, const DeadSet& dead) {
    if (!c.type()) return;
    for (auto& f : c.type()->fields)
        if (f.clear) f.clear(c, dead);
}

}  // namespace cy
