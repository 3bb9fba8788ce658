// Reflection: each component lists its fields (name, member, unit, range) and
// its operations once, in a static `describe`. The scene loader sets fields by
// those names, resolves references by path, and buttons call operations by name.
//
//   template <class B> static void describe(B& t) {
//       t.field("startingScore", &MainUtility::startingCoins, {.unit = "coins"});
//       t.op("LoadLevel", &MainUtility::loadLevel);
//   }
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <unordered_set>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/material.h"
#include "platform/core/object.h"

namespace cy {

using Json = nlohmann::json;
using DeadSet = std::unordered_set<const void*>;

// A scene or prefab file that cannot be used; the message names the file, the
// JSON path and what is wrong.
struct LoadError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// A key code field: written in files as a key name ("W", "Escape") or a number.
struct KeyCode {
    int value = 0;
    constexpr KeyCode() = default;
    constexpr KeyCode(int v) : value(v) {}
    constexpr operator int() const { return value; }
};

// One file being read: references in it resolve against its own root (the
// scene's top-level objects, or a prefab instance's root object).
struct LoadScope {
    std::string file;
    SceneObject* root = nullptr;                                // prefab instance
    const std::vector<std::unique_ptr<SceneObject>>* roots = nullptr;  // scene
};

class LoadContext {
public:
    explicit LoadContext(Engine& e) : engine(e) {}
    Engine& engine;
    LoadScope* scope = nullptr;
    SceneObject* owner = nullptr;  // object whose component is being read
    std::map<std::string, std::unique_ptr<Material>>* materials = nullptr;

    [[noreturn]] void fail(const std::string& jsonPath, const std::string& message) const;
    [[noreturn]] static void fail(const LoadScope* scope, const std::string& jsonPath, const std::string& message);
    // References are resolved once every object of the file exists.
    void defer(std::function<void()> fix) { fixups_.push_back(std::move(fix)); }
    void runFixups();
    // A value read twice (a prefab's list, then an instance's override of it) keeps its
    // old storage until the fixups have run: they still point into it.
    template <class T> void retire(T&& old) {
        retired_.push_back(std::make_shared<std::decay_t<T>>(std::forward<T>(old)));
    }
    // "A/B" from the file's root, "/" the root of a prefab, "./B" or "../B" from `from`.
    static SceneObject* resolve(const LoadScope* scope, SceneObject* from, const std::string& path,
                                const std::string& jsonPath);
    Material* material(const std::string& name, const std::string& jsonPath) const;

private:
    std::vector<std::function<void()>> fixups_;
    std::vector<std::shared_ptr<void>> retired_;
};

std::string jsonTypeName(const Json& j);
const std::string& registeredName(std::type_index type);  // "" when not registered

// ---- field codecs ---------------------------------------------------------

template <class T, class Enable = void> struct FieldCodec;

template <> struct FieldCodec<int> {
    static constexpr const char* kind = "int";
    static void read(int& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const int& m) { return m; }
};
template <> struct FieldCodec<float> {
    static constexpr const char* kind = "float";
    static void read(float& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const float& m) { return m; }
};
template <> struct FieldCodec<bool> {
    static constexpr const char* kind = "bool";
    static void read(bool& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const bool& m) { return m; }
};
template <> struct FieldCodec<std::string> {
    static constexpr const char* kind = "string";
    static void read(std::string& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const std::string& m) { return m; }
};
template <> struct FieldCodec<KeyCode> {
    static constexpr const char* kind = "key";
    static void read(KeyCode& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const KeyCode& m) { return m.value; }
};
template <> struct FieldCodec<Vec2> {
    static constexpr const char* kind = "vec2";
    static void read(Vec2& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const Vec2& m) { return Json::array({m.x, m.y}); }
};
template <> struct FieldCodec<Vec3> {
    static constexpr const char* kind = "vec3";
    static void read(Vec3& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const Vec3& m) { return Json::array({m.x, m.y, m.z}); }
};
template <> struct FieldCodec<Quat> {  // written as Euler degrees
    static constexpr const char* kind = "rotation";
    static void read(Quat& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const Quat& m);
};
template <> struct FieldCodec<Color> {
    static constexpr const char* kind = "color";
    static void read(Color& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(const Color& m) { return Json::array({m.r, m.g, m.b, m.a}); }
};
template <class E> struct FieldCodec<E, std::enable_if_t<std::is_enum_v<E>>> {
    static constexpr const char* kind = "enum";
    static void read(E& m, const Json& j, LoadContext& c, const std::string& p) {
        int v = 0;
        FieldCodec<int>::read(v, j, c, p);
        m = static_cast<E>(v);
    }
    static Json write(const E& m) { return static_cast<int>(m); }
};

// Reads a reference written as a path (null or "" for none) and calls `set` with the
// object once every object of the file exists; a path to nothing is a load error.
void readReference(const Json& j, LoadContext& c, const std::string& p, std::function<void(SceneObject&)> set);

template <> struct FieldCodec<SceneObject*> {
    static constexpr const char* kind = "object";
    static void read(SceneObject*& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(SceneObject* const& m);
    static void clear(SceneObject*& m, const DeadSet& dead) { if (dead.count(m)) m = nullptr; }
};

// A placement: written as the path of its object.
template <> struct FieldCodec<Node*> {
    static constexpr const char* kind = "node";
    static void read(Node*& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(Node* const& m);
    static void clear(Node*& m, const DeadSet& dead) { if (m && dead.count(&m->object())) m = nullptr; }
};

template <> struct FieldCodec<Material*> {
    static constexpr const char* kind = "material";
    static void read(Material*& m, const Json& j, LoadContext& c, const std::string& p);
    static Json write(Material* const& m) { return m ? Json(m->name) : Json(nullptr); }
};

// How a load error names the component a reference wants: its registered name or,
// for an interface, the component the scenes put there (`kSceneTypeName`).
template <class T> std::string wantedComponentName() {
    std::string n = registeredName(typeid(T));
    if constexpr (requires { T::kSceneTypeName; })
        if (n.empty()) n = T::kSceneTypeName;
    return n.empty() ? "such" : n;
}

// A reference to a component: the path names the object, the field's type the component.
template <class T>
struct FieldCodec<T*, std::enable_if_t<std::is_base_of_v<Component, T>>> {
    static constexpr const char* kind = "component";
    static void read(T*& m, const Json& j, LoadContext& c, const std::string& p) {
        m = nullptr;
        LoadScope* scope = c.scope;
        readReference(j, c, p, [&m, scope, p](SceneObject& o) {
            m = o.getComponent<T>();
            if (!m) {
                LoadContext::fail(scope, p, "object \"" + o.path() + "\" has no " + wantedComponentName<T>() +
                                                " component");
            }
        });
    }
    static Json write(T* const& m) { return m ? Json(m->object().path()) : Json(nullptr); }
    static void clear(T*& m, const DeadSet& dead) { if (dead.count(static_cast<const Component*>(m))) m = nullptr; }
};

template <class T> struct FieldCodec<std::vector<T>> {
    static constexpr const char* kind = "list";
    static void read(std::vector<T>& m, const Json& j, LoadContext& c, const std::string& p) {
        if (!j.is_array()) c.fail(p, "expected a list, got " + jsonTypeName(j));
        if (!m.empty()) c.retire(std::move(m));
        m.clear();
        m.resize(j.size());  // fixups keep element addresses: never resized again during the load
        for (std::size_t i = 0; i < j.size(); ++i)
            FieldCodec<T>::read(m[i], j[i], c, p + "/" + std::to_string(i));
    }
    static Json write(const std::vector<T>& m) {
        Json a = Json::array();
        for (auto& e : m) a.push_back(FieldCodec<T>::write(e));
        return a;
    }
    static void clear(std::vector<T>& m, const DeadSet& dead) {
        if constexpr (requires(T& e) { FieldCodec<T>::clear(e, dead); })
            for (auto& e : m) FieldCodec<T>::clear(e, dead);
    }
};

// ---- operations -----------------------------------------------------------

enum class ArgKind { None, Int, Float, Bool, String, Object };
using OpArg = std::variant<std::monostate, int, float, bool, std::string, SceneObject*>;

struct OpInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::function<void(Component&, const OpArg&)> call;
};

struct FieldOpts {
    const char* unit = "";
    float min = 0, max = 0;  // a range is checked when min < max
    bool required = false;   // a reference the component cannot work without: reported at scene load
    bool secret = false;     // a key or token: every printer sees it masked
};
inline constexpr FieldOpts kSecret{.secret = true};

// How a secret reads wherever it is printed: "****" and at most its last four
// characters (only when it is long enough that four give nothing away).
std::string maskSecret(std::string_view s);

// Fields that hold references (to objects, placements, components, materials).
template <class M> constexpr bool isReference = std::is_pointer_v<M>;
template <class E> constexpr bool isReference<std::vector<E>> = std::is_pointer_v<E>;

// An unset required reference: a null pointer, or an empty list or one with a gap.
template <class M> bool referenceMissing(const M& m) {
    if constexpr (std::is_pointer_v<M>) {
        return m == nullptr;
    } else {
        if (m.empty()) return true;
        for (auto* e : m)
            if (!e) return true;
        return false;
    }
}

struct FieldInfo {
    std::string name;
    std::string kind;
    FieldOpts opts;
    std::function<void(Component&, const Json&, LoadContext&, const std::string&)> read;
    std::function<Json(const Component&)> write;
    std::function<void(Component&, const DeadSet&)> clear;  // empty for plain values
    std::function<bool(const Component&)> missing;          // set for required references
    std::function<const void*(const Component&)> address;   // where the member lives in `c`
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::function<std::unique_ptr<Component>()> create;
    std::vector<FieldInfo> fields;
    std::vector<OpInfo> ops;

    const FieldInfo* field(std::string_view n) const;
    const OpInfo* op(std::string_view n) const;
    std::unique_ptr<Component> instantiate() const {
        auto c = create();
        c->type_ = this;
        return c;
    }
};

template <class T> class TypeBuilder {
public:
    explicit TypeBuilder(TypeInfo& info) : info_(info) {}

    template <class M, class C>
    TypeBuilder& field(const char* name, M C::*member, FieldOpts opts = {}) {
        static_assert(std::is_base_of_v<C, T>, "field of another class");
        return addField<M>(name, [member](auto& t) -> auto& { return t.*member; }, opts);
    }
    // A field of a small struct the class holds (one of its joints, say), stored flat.
    template <class S, class M, class C>
    TypeBuilder& field(const char* name, S C::*part, M S::*member, FieldOpts opts = {}) {
        static_assert(std::is_base_of_v<C, T>, "field of another class");
        return addField<M>(name, [part, member](auto& t) -> auto& { return (t.*part).*member; }, opts);
    }

    template <class C> TypeBuilder& op(const char* name, void (C::*fn)()) {
        static_assert(std::is_base_of_v<C, T>);
        info_.ops.push_back({name, ArgKind::None, [fn](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(); }});
        return *this;
    }
    // An operation that takes no argument and calls `fn` with a fixed one: a row of
    // buttons that differ only in the value they pass.
    template <class C, class A> TypeBuilder& op(const char* name, void (C::*fn)(A), std::type_identity_t<A> fixed) {
        static_assert(std::is_base_of_v<C, T>);
        info_.ops.push_back({name, ArgKind::None, [fn, fixed](Component& c, const OpArg&) { (static_cast<T&>(c).*fn)(fixed); }});
        return *this;
    }
    template <class C, class A> TypeBuilder& op(const char* name, void (C::*fn)(A)) {
        static_assert(std::is_base_of_v<C, T>);
        using V = std::remove_cvref_t<A>;
        ArgKind k;
        if constexpr (std::is_same_v<V, int>) k = ArgKind::Int;
        else if constexpr (std::is_same_v<V, float>) k = ArgKind::Float;
        else if constexpr (std::is_same_v<V, bool>) k = ArgKind::Bool;
        else if constexpr (std::is_same_v<V, std::string>) k = ArgKind::String;
        else if constexpr (std::is_same_v<V, SceneObject*>) k = ArgKind::Object;
        else static_assert(sizeof(V) == 0, "operation argument must be int, float, bool, string or object");
        info_.ops.push_back({name, k, [fn](Component& c, const OpArg& a) {
                                 if (auto* v = std::get_if<V>(&a)) (static_cast<T&>(c).*fn)(*v);
                             }});
        return *this;
    }

private:
    // A number read from a file must lie in the field's range, where it has one.
    template <class M>
    static void checkRange(const M& m, const FieldOpts& opts, const char* name, LoadContext& ctx, const std::string& p) {
        if constexpr (std::is_arithmetic_v<M> && !std::is_same_v<M, bool>) {
            if (opts.min < opts.max && (m < opts.min || m > opts.max))
                ctx.fail(p, std::string("\"") + name + "\" must be within " + std::to_string(opts.min) + " and " +
                                std::to_string(opts.max));
        }
    }
    template <class M> static Json masked(const M& m) {
        if constexpr (std::is_same_v<M, std::string>) return Json(maskSecret(m));
        else return Json("****");
    }

    // `get` gives the member of a T (or a const T).
    template <class M, class Get> TypeBuilder& addField(const char* name, Get get, FieldOpts opts) {
        FieldInfo f;
        f.name = name;
        f.kind = FieldCodec<M>::kind;
        f.opts = opts;
        f.address = [get](const Component& c) -> const void* { return &(get(static_cast<const T&>(c))); };
        f.read = [get, opts, name](Component& c, const Json& j, LoadContext& ctx, const std::string& p) {
            M& m = get(static_cast<T&>(c));
            FieldCodec<M>::read(m, j, ctx, p);
            checkRange(m, opts, name, ctx, p);
        };
        if (opts.secret)
            f.write = [get](const Component& c) { return masked(get(static_cast<const T&>(c))); };
        else
            f.write = [get](const Component& c) { return FieldCodec<M>::write(get(static_cast<const T&>(c))); };
        if constexpr (isReference<M>) {
            if (opts.required)
                f.missing = [get](const Component& c) { return referenceMissing(get(static_cast<const T&>(c))); };
        } else if (opts.required) {
            throw std::logic_error(std::string("field \"") + name + "\": only references can be required");
        }
        if constexpr (requires(M& m, const DeadSet& d) { FieldCodec<M>::clear(m, d); })
            f.clear = [get](Component& c, const DeadSet& d) { FieldCodec<M>::clear(get(static_cast<T&>(c)), d); };
        info_.fields.push_back(std::move(f));
        return *this;
    }

    TypeInfo& info_;
};

class TypeRegistry {
public:
    static TypeRegistry& global();

    template <class T> TypeInfo& add(const char* name) {
        TypeInfo& info = slot(name, typeid(T));
        info.create = [] { return std::unique_ptr<Component>(new T()); };
        TypeBuilder<T> b(info);
        if constexpr (requires { T::describe(b); }) T::describe(b);
        return info;
    }
    const TypeInfo* find(std::string_view name) const;
    const TypeInfo* find(std::type_index type) const;
    std::vector<const TypeInfo*> all() const;

private:
    TypeInfo& slot(const char* name, std::type_index type);
    std::map<std::string, TypeInfo, std::less<>> byName_;
    std::unordered_map<std::type_index, TypeInfo*> byType_;
};

// Clears every reflected reference of `c` that points into `dead`.
void clearDeadReferences(Component& c, const DeadSet& dead);

// The name scenes give the member of `c` at `member`; `fallback` when it is not a field.
const char* fieldName(const Component& c, const void* member, const char* fallback);

}  // namespace cy
