// Tiny glTF binaries written by the tests themselves: upright 2 x 2 m quads, each
// its own node and material, with PNG images painted in code.
#pragma once

#include <stb_image_write.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/core/reflect.h"

namespace cy::test {

struct Rgba { std::uint8_t r, g, b, a; };

// A square picture; `at(x, y)` paints it, y = 0 the top row.
template <class F> std::string pngOf(int size, F at) {
    std::vector<Rgba> px(size * size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) px[y * size + x] = at(x, y);
    std::string out;
    stbi_write_png_to_func([](void* ctx, void* data, int n) { static_cast<std::string*>(ctx)->append(static_cast<char*>(data), n); },
                           &out, size, size, 4, px.data(), size * 4);
    return out;
}

struct Quad {
    std::string name{};
    std::string baseColor{}, normal{};  // PNG bytes, or empty for no map; "!" + bytes: broken on purpose
    bool tangents = false;              // bring them, or leave them to the loader
    std::string externalImage{};        // an image named by path instead of embedded
    std::string emissive{};             // glows white where the picture is white
    std::string metalRough{};           // with a metal factor of 1: metal where blue is
    bool lostImage = false;             // the base colour texture names an image the file lacks
};

class GlbWriter {
public:
    // The quad faces the engine's -z (a camera behind it looking along +z sees its
    // front), spans x -1..1 and y 0..2 around its node, u left to right, v top down.
    std::string write(const std::vector<Quad>& quads) {
        for (const Quad& q : quads) addQuad(q);
        doc_["asset"] = {{"version", "2.0"}};
        doc_["scene"] = 0;
        Json roots = Json::array();
        for (std::size_t i = 0; i < quads.size(); ++i) roots.push_back(i);
        doc_["scenes"] = Json::array({{{"nodes", roots}}});
        doc_["buffers"] = Json::array({{{"byteLength", bin_.size()}}});
        while (bin_.size() % 4) bin_.push_back(0);
        std::string json = doc_.dump();
        while (json.size() % 4) json.push_back(' ');
        std::string out = "glTF";
        put(out, 2);
        put(out, static_cast<std::uint32_t>(12 + 8 + json.size() + 8 + bin_.size()));
        put(out, static_cast<std::uint32_t>(json.size()));
        out += "JSON" + json;
        put(out, static_cast<std::uint32_t>(bin_.size()));
        out += std::string("BIN\0", 4) + bin_;
        return out;
    }
    static void save(const std::filesystem::path& file, const std::string& bytes) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }

private:
    static void put(std::string& s, std::uint32_t v) { s.append(reinterpret_cast<const char*>(&v), 4); }

    int view(const void* data, std::size_t bytes) {
        while (bin_.size() % 4) bin_.push_back(0);
        doc_["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin_.size()}, {"byteLength", bytes}});
        bin_.append(static_cast<const char*>(data), bytes);
        return static_cast<int>(doc_["bufferViews"].size()) - 1;
    }
    int accessor(const std::vector<float>& v, const char* type, int count) {
        doc_["accessors"].push_back({{"bufferView", view(v.data(), v.size() * 4)}, {"componentType", 5126},
                                     {"count", count}, {"type", type}});
        return static_cast<int>(doc_["accessors"].size()) - 1;
    }
    int texture(const std::string& png, const std::string& external) {
        Json image;
        if (!external.empty()) image["uri"] = external;
        else image = {{"bufferView", view(png.data(), png.size())}, {"mimeType", "image/png"}};
        doc_["images"].push_back(image);
        doc_["textures"].push_back({{"source", doc_["images"].size() - 1 + (lost_ ? 100 : 0)}});
        return static_cast<int>(doc_["textures"].size()) - 1;
    }
    void addQuad(const Quad& q) {
        // glTF's x is the engine's -x: the engine's left edge (x = -1) is glTF's x = 1.
        std::vector<float> pos = {1, 0, 0, -1, 0, 0, -1, 2, 0, 1, 2, 0};
        std::vector<float> nor = {0, 0, -1, 0, 0, -1, 0, 0, -1, 0, 0, -1};
        std::vector<float> uv = {0, 1, 1, 1, 1, 0, 0, 0};
        std::vector<float> tan = {-1, 0, 0, 1, -1, 0, 0, 1, -1, 0, 0, 1, -1, 0, 0, 1};  // along +u
        std::uint16_t idx[6] = {0, 1, 2, 0, 2, 3};
        Json attrs = {{"POSITION", accessor(pos, "VEC3", 4)}, {"NORMAL", accessor(nor, "VEC3", 4)},
                      {"TEXCOORD_0", accessor(uv, "VEC2", 4)}};
        if (q.tangents) attrs["TANGENT"] = accessor(tan, "VEC4", 4);
        doc_["accessors"].push_back({{"bufferView", view(idx, sizeof idx)}, {"componentType", 5123}, {"count", 6},
                                     {"type", "SCALAR"}});
        int indices = static_cast<int>(doc_["accessors"].size()) - 1;
        Json mat = {{"name", q.name}, {"pbrMetallicRoughness", {{"metallicFactor", 0}, {"roughnessFactor", 1}}}};
        lost_ = q.lostImage;
        if (!q.baseColor.empty() || !q.externalImage.empty())
            mat["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", texture(broken(q.baseColor), q.externalImage)}};
        lost_ = false;
        if (!q.normal.empty()) mat["normalTexture"] = {{"index", texture(broken(q.normal), "")}};
        if (!q.emissive.empty()) {
            mat["emissiveTexture"] = {{"index", texture(q.emissive, "")}};
            mat["emissiveFactor"] = {1, 1, 1};
        }
        if (!q.metalRough.empty()) {
            mat["pbrMetallicRoughness"]["metallicRoughnessTexture"] = {{"index", texture(q.metalRough, "")}};
            mat["pbrMetallicRoughness"]["metallicFactor"] = 1;
        }
        doc_["materials"].push_back(mat);
        int m = static_cast<int>(doc_["materials"].size()) - 1;
        doc_["meshes"].push_back({{"primitives", Json::array({{{"attributes", attrs}, {"indices", indices}, {"material", m}}})}});
        doc_["nodes"].push_back({{"name", q.name}, {"mesh", doc_["meshes"].size() - 1}});
    }
    // "!" + a picture: its bytes cut short, so no decoder can read it.
    static std::string broken(const std::string& png) { return png.rfind("!", 0) == 0 ? png.substr(1, 40) : png; }

    bool lost_ = false;
    Json doc_ = Json::object();
    std::string bin_;
};

}  // namespace cy::test
