// Models: glTF 2.0 binary files (assets/models/<name>.glb) made by the scripts in
// assets/models/src. A prefab binds a model's node to an object by name (a
// MeshRenderer with shape Model), so the object's own pose moves that part:
// a wheel, a boom section, the forks.
//
// Each named node with a mesh becomes one mesh in the node's own space, with the
// base colour of every primitive baked into the vertex colours; its first
// material's metal, roughness and emission become the node's material, used
// when the binding sets none. The node "" is the whole model in the model's
// space (props bind it).
//
// Images embedded in the file (PNG or JPEG) are decoded once per model. A node's
// triangles are grouped into surfaces by the maps their material samples (base
// colour, normal, metal-roughness, emission), so the renderer binds each set once;
// a node whose materials have no maps is one surface that samples none.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/material.h"
#include "platform/render/meshes.h"
#include "platform/render/textures.h"

namespace cy {

// Which of the model's images a surface samples (-1: none), as glTF reads them:
// sRGB base colour and emission; a tangent-space normal map (+y up the image);
// roughness in green and metalness in blue.
struct ModelMaps {
    int baseColor = -1, normal = -1, metalRough = -1, emissive = -1;
    float normalScale = 1;
    bool any() const { return baseColor >= 0 || normal >= 0 || metalRough >= 0 || emissive >= 0; }
    bool operator==(const ModelMaps&) const = default;
};

// A run of a node's indices drawn with one set of maps.
struct ModelSurface {
    ModelMaps maps;
    int firstIndex = 0, indexCount = 0;
};

struct ModelNode {
    gl::ColorMeshData mesh;      // GL space, counter-clockwise front faces
    std::vector<ModelSurface> surfaces;  // cover mesh.indices in order
    Vec3 boundsMin, boundsMax;   // engine space, the node's own frame
    Material material;
    int triangles = 0;
};

struct ModelAsset {
    std::string name;
    std::map<std::string, ModelNode> nodes;  // by node name
    std::vector<gl::Image> images;            // RGBA8, top row first; as the file numbers them
    int triangles = 0;                        // the whole model, every node once
    const ModelNode* node(const std::string& n) const {
        auto it = nodes.find(n);
        return it == nodes.end() ? nullptr : &it->second;
    }
};

// Reads a .glb file; throws std::runtime_error naming the file on any fault.
ModelAsset loadModel(const std::filesystem::path& file, const std::string& name);

// Models by name under one assets folder, each read once and shared.
class ModelLibrary {
public:
    using Warn = std::function<void(const std::string&)>;
    ModelLibrary(std::filesystem::path assets, Warn warn) : assets_(std::move(assets)), warn_(std::move(warn)) {}
    // Null (with one warning per name) for a bad name or an unreadable file.
    const ModelAsset* get(const std::string& name);
    // Starts reading these models on a thread, for the first get() of each (in
    // any library of the same assets folder) to take.
    static void prefetch(const std::filesystem::path& assets, const std::vector<std::string>& names);

private:
    std::filesystem::path assets_;
    Warn warn_;
    std::map<std::string, std::unique_ptr<ModelAsset>> models_;  // null: failed once
};

}  // namespace cy
