// Scene and prefab files (JSON, comments allowed) and the loader that builds
// them. A file is built whole or not at all: any error throws LoadError naming
// the file and the JSON path, and nothing of it reaches the running game.
//
// Scene file:   { "scene": "giris", "sky": "sky", "materials": {...}, "environment": {...},
//                 "objects": [ OBJECT, ... ] }
// Prefab file:  { "prefab": "truck", "materials": {...}, "root": OBJECT }
// OBJECT:       { "name", "tag", "layer", "active", "persistent", "position", "rotation" (Euler
//                 degrees), "scale", "components": [ { "type": "Name", "enabled": true, field: value } ],
//                 "children": [ OBJECT ] }
//               or a prefab instance: { "prefab": "truck", ...the keys above override or add...,
//                 "set": { "Child/Path": { "Type": { field: value } } } }
//               where "Child/Path" may also take "position", "rotation", "scale" and "active"
// References are paths: "A/B" from the file's root (the scene's top-level objects, or the
// prefab's root object), "/" the prefab root itself, "./B" and "../B" from the owning object.
// A reference marked required in describe() that is still unset once the whole scene is
// built (prefab overrides included) is logged as a warning naming the file and JSON path.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace cy {

class Engine;

class Scene {
public:
    std::string name;
    std::filesystem::path file;
    std::vector<std::unique_ptr<SceneObject>> roots;
    std::map<std::string, std::unique_ptr<Material>> materials;
    Material* sky = nullptr;
    Json environment;  // sun, ambient light, fog: read by the renderer

    SceneObject* find(std::string_view path) const;
    Material* material(const std::string& n) const {
        auto it = materials.find(n);
        return it == materials.end() ? nullptr : it->second.get();
    }
};

// Scene and prefab names are plain words: letters, digits, '_', '-' and ' '.
bool validAssetName(const std::string& name);

class SceneLoader {
public:
    explicit SceneLoader(Engine& engine) : engine_(engine) {}

    std::unique_ptr<Scene> load(const std::string& sceneName);
    std::unique_ptr<Scene> loadJson(const Json& doc, const std::string& fileLabel, const std::string& sceneName);
    // A prefab instance, built whole, not yet in the world.
    std::unique_ptr<SceneObject> instantiate(const std::string& prefab, Scene* into = nullptr);

    static Json parseFile(const std::filesystem::path& file, const std::string& label);

private:
    std::unique_ptr<Scene> loadFile(const std::filesystem::path& file, const std::string& sceneName);
    struct Build;
    std::unique_ptr<SceneObject> buildObject(Build& b, const Json& j, const std::string& p, LoadScope* scope, int depth);
    void fillObject(Build& b, SceneObject& o, const Json& j, const std::string& p, LoadScope* scope, int depth,
                    bool instance);
    void readOverrides(Build& b, SceneObject& o, const Json& v, const std::string& kp, LoadScope* scope);
    void readComponent(Build& b, SceneObject& o, const Json& j, const std::string& p, LoadScope* scope);
    void readFields(Build& b, Component& c, const Json& j, const std::string& p, LoadScope* scope, bool skipType);
    void readMaterials(Build& b, const Json& j, const std::string& p, LoadScope* scope, bool replace);
    void reportMissing(const Build& b);
    const Json& prefab(Build& b, const std::string& name, const std::string& p, LoadScope* scope);

    Engine& engine_;
};

}  // namespace cy
