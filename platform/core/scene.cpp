/*
 * Turns scene and prefab JSON into live object trees. Loading goes from text to a parsed document,
 * then recursively through objects, components and fields, with one Build carrying the shared
 * state: file scopes, parsed prefabs, materials and the object count. Materials are read before
 * objects so that names are known and precedence is settled, and references wait as fixups until
 * the whole tree stands. A load either returns a complete result or throws, and every error
 * message names the file and the JSON path inside it. Scene lookup by path and the asset name
 * check live here too.
 */
#include "platform/core/scene.h"

#include <deque>
#include <functional>

#include "platform/core/engine.h"
#include "platform/core/files.h"

namespace cy {

namespace fs = std::filesystem;

// Matches the first segment against the root names and hands the rest to that root, so "/A/B/C"
// looks for "B/C" under "A". When two roots share a name and the deeper lookup fails in the first,
// the loop goes on to the next one. Destroyed roots are skipped.
SceneObject* Scene::find(std::string_view path) const {
    if (!path.empty() && path.front() == '/') path.remove_prefix(1);
    auto slash = path.find('/');
    std::string_view first = path.substr(0, slash);
    for (auto& r : roots) {
        if (r->destroyed() || r->name != first) continue;
        SceneObject* o = slash == std::string_view::npos ? r.get() : r->find(path.substr(slash + 1));
        if (o) return o;
    }
    return nullptr;
}

// Accepts 1 to 64 characters from letters, digits, underscore, hyphen and space, with no leading
// space. Dots and slashes are refused, so a name such as "../x" can't lead out of the folder it is
// joined to.
bool validAssetName(const std::string& name) {
    if (name.empty() || name.size() > 64 || name.front() == ' ') return false;
    // The cast matters because std::isalnum is undefined for negative values, which a plain char
    // can hold for non-ASCII bytes.
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ')) return false;
    return true;
}

// State of one load, created on the stack by loadJson or instantiate and dropped at the end or
// when an error unwinds. The raw pointers in ctx and placed point into it or into the tree being
// built, so neither may outlive the call.
struct SceneLoader::Build {
    explicit Build(Engine& e) : ctx(e) {}
    LoadContext ctx;
    std::deque<LoadScope> scopes;  // stable addresses for deferred fixups
    // Parsed prefab documents by name. buildObject keeps a reference to an entry while nested
    // prefabs add more, which works because std::map never moves its nodes.
    std::map<std::string, Json> prefabs;
    // Filled by a scene load only; instantiate points ctx at the scene's own table and leaves this
    // one empty.
    std::map<std::string, std::unique_ptr<Material>> materials;
    struct Placed {
        Component* comp;
        const LoadScope* scope;
        std::string path;
    };
    std::vector<Placed> placed;  // every component read, for the required-reference report
    // Counts plain objects only. A prefab instance is counted through the root object it expands
    // to.
    int objects = 0;
    std::vector<std::string> placing;  // the prefabs being expanded, outermost first
    // Both pointers start null. The caller then sets roots for a scene file or root for a prefab
    // instance, and this must happen before the fixups run.
    LoadScope* newScope(std::string file) {
        scopes.push_back({std::move(file), nullptr, nullptr});
        return &scopes.back();
    }
};

namespace {

// Scenes and prefabs are text a designer wrote: far below these.
constexpr std::size_t kMaxFileBytes = 16u << 20;
constexpr int kMaxObjects = 50000;  // a scene with every prefab it places, all told

// Follows the parser through the document, so an error the parser raises without a
// position (a number too large for a double) still names its JSON path.
struct PathTracker {
    // One open container. For an array, index is the position of the element now being parsed; for
    // an object, key is the last key seen.
    struct Level {
        bool array;
        std::size_t index = 0;
        std::string key{};
    };
    std::vector<Level> levels;

    // Called by the parser for each event. In [10, {"a": 1}], the value 10 moves the index to 1,
    // the object pushes a level, and an error after "a" therefore reads as /1/a.
    bool operator()(int, Json::parse_event_t event, Json& parsed) {
        using E = Json::parse_event_t;
        if (event == E::object_start || event == E::array_start) levels.push_back({event == E::array_start});
        else if (event == E::key) levels.back().key = parsed.get<std::string>();
        else if (event == E::object_end || event == E::array_end) levels.pop_back();
        // Runs after the pop above, so when a container closes, back() is its parent, and the
        // parent's index moves past the finished element. Object levels need no step because the
        // next key overwrites the old one.
        if ((event == E::value || event == E::object_end || event == E::array_end) && !levels.empty() &&
            levels.back().array)
            ++levels.back().index;
        // Returning false would make the parser discard the value.
        return true;
    }
    std::string path() const {
        std::string p;
        for (const Level& l : levels) p += "/" + (l.array ? std::to_string(l.index) : l.key);
        return p;
    }
};

}  // namespace

// Reads and parses one file, turning both read failures and parser exceptions into a LoadError
// that starts with label. The parse_error handler has to come first, since that type derives from
// Json::exception.
Json SceneLoader::parseFile(const fs::path& file, const std::string& label) {
    std::string text, why;
    if (!readFileCapped(file, kMaxFileBytes, text, why)) throw LoadError(label + ": " + why);
    PathTracker tracker;
    try {
        // The parser takes its callback by value. std::ref makes it update this tracker, so the
        // handlers below still see the path where parsing stopped.
        return Json::parse(text, std::ref(tracker), true, /*ignore_comments=*/true);
    } catch (const Json::parse_error& e) {
        // Turn the byte offset into a line and column.
        std::size_t at = std::min<std::size_t>(e.byte > 0 ? e.byte - 1 : 0, text.size());
        int line = 1, col = 1;
        for (std::size_t i = 0; i < at; ++i) {
            if (text[i] == '\n') { ++line; col = 1; } else { ++col; }
        }
        std::string what = e.what();
        // Drops the library's own prefix and position, which would repeat the line and column
        // worked out above. If the marker isn't found, the whole message is kept.
        auto pos = what.find("syntax error");
        throw LoadError(label + ":" + std::to_string(line) + ":" + std::to_string(col) + ": malformed JSON at " +
                        (tracker.path().empty() ? "/" : tracker.path()) + ": " +
                        (pos == std::string::npos ? what : what.substr(pos)));
    } catch (const Json::exception& e) {
        std::string what = e.what();
        auto pos = what.find("] ");
        throw LoadError(label + ": " + (tracker.path().empty() ? "/" : tracker.path()) + ": " +
                        (pos == std::string::npos ? what : what.substr(pos + 2)));
    }
}

std::unique_ptr<Scene> SceneLoader::load(const std::string& sceneName) {
    // Checked before the name becomes part of a path, so a bad name never reaches the file system.
    if (!validAssetName(sceneName)) throw LoadError("scene name \"" + sceneName + "\" is not a plain name");
    fs::path file = engine_.assets() / "scenes" / (sceneName + ".json");
    if (!fs::exists(file)) throw LoadError("no scene named \"" + sceneName + "\" (" + file.string() + ")");
    return loadFile(file, sceneName);
}

std::unique_ptr<Scene> SceneLoader::loadFile(const fs::path& file, const std::string& sceneName) {
    std::string label = file.string();
    return loadJson(parseFile(file, label), label, sceneName);
}

// Reads each definition into a fresh Material, so a later definition replaces an earlier one
// whole: keys it leaves out go back to defaults instead of being inherited. With replace false an
// existing name wins, though the losing definition is still read and its errors still stop the
// load.
void SceneLoader::readMaterials(Build& b, const Json& j, const std::string& p, LoadScope* scope, bool replace) {
    if (!j.is_object()) LoadContext::fail(scope, p, "expected an object of materials by name");
    for (auto& [name, mj] : j.items()) {
        std::string mp = p + "/" + name;
        if (!mj.is_object()) LoadContext::fail(scope, mp, "expected a material object");
        auto m = std::make_unique<Material>();
        m->name = name;
        b.ctx.scope = scope;
        for (auto& [k, v] : mj.items()) {
            std::string kp = mp + "/" + k;
            if (k == "color") FieldCodec<Color>::read(m->color, v, b.ctx, kp);
            else if (k == "texture") FieldCodec<std::string>::read(m->texture, v, b.ctx, kp);
            else if (k == "textureOffset") FieldCodec<Vec2>::read(m->textureOffset, v, b.ctx, kp);
            else if (k == "textureScale") FieldCodec<Vec2>::read(m->textureScale, v, b.ctx, kp);
            else if (k == "emissionColor") FieldCodec<Color>::read(m->emissionColor, v, b.ctx, kp);
            else if (k == "metallic") FieldCodec<float>::read(m->metallic, v, b.ctx, kp);
            else if (k == "smoothness") FieldCodec<float>::read(m->smoothness, v, b.ctx, kp);
            else if (k == "emission") {
                // Only true has an effect. False leaves the keyword set alone, so it doesn't
                // cancel an _EMISSION listed under "keywords".
                bool on = false;
                FieldCodec<bool>::read(on, v, b.ctx, kp);
                if (on) m->enableKeyword("_EMISSION");
            } else if (k == "keywords") {
                // Inserted rather than assigned, so the list adds to what "emission" may already
                // have enabled, whichever key comes first.
                std::vector<std::string> ks;
                FieldCodec<std::vector<std::string>>::read(ks, v, b.ctx, kp);
                m->keywords.insert(ks.begin(), ks.end());
            } else {
                LoadContext::fail(scope, kp, "unknown material key \"" + k + "\"");
            }
        }
        auto& table = *b.ctx.materials;
        auto it = table.find(name);
        if (it == table.end()) table[name] = std::move(m);
        else if (replace) *it->second = *m;  // in place: earlier references stay valid
    }
}

// Returns the parsed document, reading the file only on first use. A cache hit returns early, so a
// prefab's materials are merged once per Build however often it is placed. The reference holds as
// long as the Build does.
const Json& SceneLoader::prefab(Build& b, const std::string& name, const std::string& p, LoadScope* scope) {
    auto it = b.prefabs.find(name);
    if (it != b.prefabs.end()) return it->second;
    if (!validAssetName(name)) LoadContext::fail(scope, p, "prefab name \"" + name + "\" is not a plain name");
    fs::path file = engine_.assets() / "prefabs" / (name + ".json");
    if (!fs::exists(file)) LoadContext::fail(scope, p, "no prefab named \"" + name + "\" (" + file.string() + ")");
    Json doc = parseFile(file, file.string());
    // This scope only serves errors and materials of the file itself; each placed instance gets
    // its own in buildObject.
    LoadScope* ps = b.newScope(file.string());
    if (!doc.is_object() || !doc.contains("root") || !doc["root"].is_object())
        LoadContext::fail(ps, "/root", "a prefab file needs a \"root\" object");
    for (auto& [k, v] : doc.items())
        if (k != "prefab" && k != "root" && k != "materials")
            LoadContext::fail(ps, "/" + k, "unknown key \"" + k + "\" (a prefab has prefab, materials, root)");
    // A scene's own definition of a name wins over the prefab's.
    if (doc.contains("materials")) readMaterials(b, doc["materials"], "/materials", ps, false);
    // Stored only after every check has passed, and moved last because readMaterials still needs
    // doc.
    return b.prefabs.emplace(name, std::move(doc)).first->second;
}

std::unique_ptr<SceneObject> SceneLoader::buildObject(Build& b, const Json& j, const std::string& p,
                                                      LoadScope* scope, int depth) {
    // The depth grows by one for each child level and each prefab expansion. A prefab whose root
    // places itself goes 1, 2, 3 and so on, and is stopped at 33.
    if (depth > 32) LoadContext::fail(scope, p, "objects nest too deep (a prefab that contains itself?)");
    if (!j.is_object()) LoadContext::fail(scope, p, "expected an object, got " + jsonTypeName(j));
    if (j.contains("prefab")) {
        const Json& pn = j["prefab"];
        if (!pn.is_string()) LoadContext::fail(scope, p + "/prefab", "expected a prefab name");
        std::string name = pn.get<std::string>();
        // doc stays valid through the recursion below, even if that loads further prefabs.
        const Json& doc = prefab(b, name, p + "/prefab", scope);
        fs::path file = engine_.assets() / "prefabs" / (name + ".json");
        // A new scope per placement, since two instances of one prefab have different roots and
        // their inner references must not mix.
        LoadScope* ps = b.newScope(file.string());
        // References in the prefab resolve when the whole file is built, so its scope
        // root can be set after building (a prefab's root may itself be a prefab).
        b.placing.push_back(name);
        // Builds the prefab's own tree first; the placing object's keys are applied on top
        // afterwards. If this throws, placing keeps its entry, which doesn't matter because the
        // error also ends the Build.
        auto o = buildObject(b, doc["root"], "/root", ps, depth + 1);
        b.placing.pop_back();
        ps->root = o.get();
        // An unnamed root takes the prefab's name in place of "Object". A root that is itself a
        // prefab was already named by the inner call. This comes before fillObject so a "name" on
        // the instance still wins.
        if (!doc["root"].contains("name") && !doc["root"].contains("prefab")) o->name = name;
        fillObject(b, *o, j, p, scope, depth + 1, true);
        return o;
    }
    // Prefabs placing prefabs multiply: count every object so a file cannot ask for millions.
    if (++b.objects > kMaxObjects) {
        // Shows how the limit was reached, for example "Street" > "House" when House is being
        // expanded inside Street.
        std::string chain;
        for (const std::string& n : b.placing) chain += (chain.empty() ? "\"" : " > \"") + n + "\"";
        LoadContext::fail(scope, p,
                          "the scene and its prefabs come to more than " + std::to_string(kMaxObjects) + " objects" +
                              (chain.empty() ? std::string() : " (placing prefab " + chain + ")"));
    }
    auto o = std::make_unique<SceneObject>(engine_, "Object");
    fillObject(b, *o, j, p, scope, depth, false);
    return o;
}

// The keys that place an object; shared by objects and the "set" of a prefab instance.
static bool readPlacement(SceneObject& o, const std::string& k, const Json& v, LoadContext& c, const std::string& kp) {
    if (k == "active") { bool a; FieldCodec<bool>::read(a, v, c, kp); o.setActive(a); }
    else if (k == "position") { Vec3 v3; FieldCodec<Vec3>::read(v3, v, c, kp); o.node().setLocalPosition(v3); }
    else if (k == "rotation") { Quat q; FieldCodec<Quat>::read(q, v, c, kp); o.node().setLocalRotation(q); }
    else if (k == "scale") {
        Vec3 s;
        // A single number scales evenly: 2 becomes {2, 2, 2}.
        if (v.is_number()) { float f; FieldCodec<float>::read(f, v, c, kp); s = {f, f, f}; }
        else FieldCodec<Vec3>::read(s, v, c, kp);
        o.node().setLocalScale(s);
    } else {
        // Not a placement key, which tells the caller to try its own keys.
        return false;
    }
    return true;
}

void SceneLoader::fillObject(Build& b, SceneObject& o, const Json& j, const std::string& p, LoadScope* scope,
                             int depth, bool instance) {
    // The context is shared by the whole recursion. Scope and owner are set again for each key
    // because building a component or child leaves them pointing elsewhere.
    LoadContext& c = b.ctx;
    for (auto& [k, v] : j.items()) {
        std::string kp = p + "/" + k;
        c.scope = scope;
        c.owner = &o;
        if (readPlacement(o, k, v, c, kp)) continue;
        if (k == "name") FieldCodec<std::string>::read(o.name, v, c, kp);
        else if (k == "tag") FieldCodec<std::string>::read(o.tag, v, c, kp);
        else if (k == "layer") FieldCodec<int>::read(o.layer, v, c, kp);
        else if (k == "persistent") {
            bool a;
            FieldCodec<bool>::read(a, v, c, kp);
            if (a && o.parent()) LoadContext::fail(scope, kp, "only top-level objects can survive scene loads");
            o.setPersistentFlag(a);
        } else if (k == "components") {
            if (!v.is_array()) LoadContext::fail(scope, kp, "expected a list of components");
            // The index goes into the path, giving for example /objects/0/components/1.
            for (std::size_t i = 0; i < v.size(); ++i) readComponent(b, o, v[i], kp + "/" + std::to_string(i), scope);
        } else if (k == "children") {
            if (!v.is_array()) LoadContext::fail(scope, kp, "expected a list of objects");
            for (std::size_t i = 0; i < v.size(); ++i)
                o.addChild(buildObject(b, v[i], kp + "/" + std::to_string(i), scope, depth + 1));
        } else if (instance && k == "prefab") {
            // handled by buildObject
        } else if (instance && k == "set") {
            // "set" is accepted on prefab instances only; on a plain object it falls through to
            // the unknown-key error.
            readOverrides(b, o, v, kp, scope);
        } else {
            LoadContext::fail(scope, kp, "unknown key \"" + k + "\"");
        }
    }
}

// "set" of a prefab instance: { "Child/Path": { "position": ..., "Type": { field: value } } }.
// References in it resolve against the file that writes the override.
void SceneLoader::readOverrides(Build& b, SceneObject& o, const Json& v, const std::string& kp, LoadScope* scope) {
    LoadContext& c = b.ctx;
    if (!v.is_object()) LoadContext::fail(scope, kp, "expected { \"Child/Path\": { \"Type\": { ... } } }");
    for (auto& [path, types] : v.items()) {
        std::string pp = kp + "/" + path;
        // An empty path or "/" means the instance's root; anything else is looked up below it.
        SceneObject* target = path.empty() || path == "/" ? &o : o.find(path);
        if (!target) LoadContext::fail(scope, pp, "the prefab has no object \"" + path + "\"");
        if (!types.is_object()) LoadContext::fail(scope, pp, "expected { \"Type\": { field: value } }");
        for (auto& [type, fields] : types.items()) {
            c.scope = scope;
            c.owner = target;
            // Placement keys are tried before component types, so a component type called
            // "position" could not be reached from here.
            if (readPlacement(*target, type, fields, c, pp + "/" + type)) continue;
            Component* comp = nullptr;
            // Takes the first component of that type, so a second one of the same type on the
            // object can't be overridden.
            for (auto& cc : target->components())
                if (cc->type() && cc->type()->name == type) { comp = cc.get(); break; }
            if (!comp) LoadContext::fail(scope, pp + "/" + type, "\"" + path + "\" has no " + type + " component");
            if (!fields.is_object()) LoadContext::fail(scope, pp + "/" + type, "expected an object of fields");
            // Here the type is the enclosing key, so skipType is false and a "type" entry inside
            // is treated as an ordinary field.
            readFields(b, *comp, fields, pp + "/" + type, scope, false);
        }
    }
}

// The component is attached before its fields are read, so it already belongs to its object when
// values arrive. The lines after each fail call rely on fail not returning.
void SceneLoader::readComponent(Build& b, SceneObject& o, const Json& j, const std::string& p, LoadScope* scope) {
    if (!j.is_object()) LoadContext::fail(scope, p, "expected a component object");
    auto t = j.find("type");
    if (t == j.end() || !t->is_string()) LoadContext::fail(scope, p, "a component needs a \"type\"");
    std::string typeName = t->get<std::string>();
    const TypeInfo* type = TypeRegistry::global().find(typeName);
    if (!type) LoadContext::fail(scope, p + "/type", "unknown component type \"" + typeName + "\"");
    Component& comp = o.addComponent(type->instantiate());
    // Recorded once, where the component is written. Overrides change the same component and add
    // no second entry.
    b.placed.push_back({&comp, scope, p});
    b.ctx.owner = &o;
    readFields(b, comp, j, p, scope, true);
}

// Applies each key to the matching registered field. The caller must have set ctx.owner; only the
// scope is set here.
void SceneLoader::readFields(Build& b, Component& comp, const Json& j, const std::string& p, LoadScope* scope,
                             bool skipType) {
    const TypeInfo* type = comp.type();
    for (auto& [k, v] : j.items()) {
        std::string kp = p + "/" + k;
        if (skipType && k == "type") continue;
        b.ctx.scope = scope;
        // Handled before the field lookup, so every component accepts it without its type
        // declaring a field for it.
        if (k == "enabled") {
            bool on = true;
            FieldCodec<bool>::read(on, v, b.ctx, kp);
            comp.setEnabled(on);
            continue;
        }
        // Without type information no field can match, so any key other than "enabled" fails.
        const FieldInfo* f = type ? type->field(k) : nullptr;
        if (!f) LoadContext::fail(scope, kp, comp.typeName() + " has no field \"" + k + "\"");
        f->read(comp, v, b.ctx, kp);
    }
}

// The order sets precedence: library materials, then the scene's, which replace them, then
// objects, whose prefabs add only names still absent.
std::unique_ptr<Scene> SceneLoader::loadJson(const Json& doc, const std::string& label, const std::string& sceneName) {
    Build b(engine_);
    auto scene = std::make_unique<Scene>();
    scene->name = sceneName;
    scene->file = label;
    LoadScope* scope = b.newScope(label);
    // References written in the scene file are looked up among these roots. The list is still
    // empty now and is filled below, before the fixups use it.
    scope->roots = &scene->roots;
    b.ctx.scope = scope;
    b.ctx.materials = &b.materials;
    if (!doc.is_object()) LoadContext::fail(scope, "", "a scene file is a JSON object");

    // The shared material library first, so scenes and prefabs can use and override it.
    fs::path lib = engine_.assets() / "materials.json";
    // The library is optional. Its top level is the table of materials itself, hence the empty
    // path.
    if (fs::exists(lib)) {
        LoadScope* ls = b.newScope(lib.string());
        readMaterials(b, parseFile(lib, lib.string()), "", ls, true);
    }
    for (auto& [k, v] : doc.items())
        if (k != "scene" && k != "objects" && k != "materials" && k != "sky" && k != "environment")
            LoadContext::fail(scope, "/" + k,
                              "unknown key \"" + k + "\" (a scene has scene, materials, sky, environment, objects)");
    if (doc.contains("materials")) readMaterials(b, doc["materials"], "/materials", scope, true);
    // Kept as raw JSON, with no check of its contents here.
    if (doc.contains("environment")) scene->environment = doc["environment"];
    const Json* objects = doc.contains("objects") ? &doc["objects"] : nullptr;
    if (objects && !objects->is_array()) LoadContext::fail(scope, "/objects", "expected a list of objects");
    if (objects)
        for (std::size_t i = 0; i < objects->size(); ++i)
            scene->roots.push_back(buildObject(b, (*objects)[i], "/objects/" + std::to_string(i), scope, 0));
    // Runs once every root exists, so an object can refer to one written later in the file.
    // reportMissing must follow it, or references still waiting for their fixup would be reported
    // as unset.
    b.ctx.runFixups();
    reportMissing(b);
    if (doc.contains("sky")) {
        b.ctx.scope = scope;
        FieldCodec<Material*>::read(scene->sky, doc["sky"], b.ctx, "/sky");
    }
    // Moving the table moves ownership but not the Material objects, so pointers already held by
    // the sky and components stay good.
    scene->materials = std::move(b.materials);
    return scene;
}

// One line per unset required reference, naming where the component was written; the
// scene still loads (the component copes at run time), but the designer hears of it now.
void SceneLoader::reportMissing(const Build& b) {
    // The warning gives both the place in the file and the object's path in the tree. A prefab
    // placed three times with an unset reference gives three warnings with the same file position.
    for (auto& pl : b.placed) {
        const TypeInfo* type = pl.comp->type();
        if (!type) continue;
        // Only fields that carry a missing test are checked; the others are treated as optional.
        for (auto& f : type->fields)
            if (f.missing && f.missing(*pl.comp))
                engine_.log().warning(pl.scope->file + ": " + pl.path + "/" + f.name + ": " + type->name + " on \"" +
                                      pl.comp->object().path() + "\" needs \"" + f.name + "\" (a required reference)");
    }
}

// Builds a prefab during play through the same code as a scene file. The caller owns the returned
// object; nothing here adds it to the scene's roots.
std::unique_ptr<SceneObject> SceneLoader::instantiate(const std::string& prefabName, Scene* into) {
    Build b(engine_);
    LoadScope* scope = b.newScope("(runtime)");
    // New materials of the prefab join the scene's table; existing names are shared.
    Scene* target = into ? into : engine_.scene();
    if (!target) throw LoadError("prefab \"" + prefabName + "\": no scene to place it in");
    b.ctx.materials = &target->materials;
    // Stands in for a scene entry that only names the prefab, so name checks, naming and limits
    // are those of buildObject.
    Json j = {{"prefab", prefabName}};
    auto o = buildObject(b, j, "", scope, 0);
    // Must run before returning, because the fixups use scopes that end with b.
    b.ctx.runFixups();
    return o;
}

}  // namespace cy
