#include "platform/render/model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/core/scene.h"

// Models carry no images (surfaces use the built-in textures), so no image
// decoder is linked and no image writer either.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>

namespace cy {

namespace {

namespace tg = tinygltf;
using Mat = std::array<double, 16>;  // column-major, as glTF writes it

Mat identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

Mat multiply(const Mat& a, const Mat& b) {
    Mat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

Mat nodeMatrix(const tg::Node& n) {
    if (n.matrix.size() == 16) {
        Mat m;
        std::copy(n.matrix.begin(), n.matrix.end(), m.begin());
        return m;
    }
    std::array<double, 3> t{0, 0, 0}, s{1, 1, 1};
    std::array<double, 4> q{0, 0, 0, 1};
    if (n.translation.size() == 3) std::copy(n.translation.begin(), n.translation.end(), t.begin());
    if (n.scale.size() == 3) std::copy(n.scale.begin(), n.scale.end(), s.begin());
    if (n.rotation.size() == 4) std::copy(n.rotation.begin(), n.rotation.end(), q.begin());
    double x = q[0], y = q[1], z = q[2], w = q[3];
    Mat m = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
             2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
             2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
             t[0],                    t[1],                    t[2],                    1};
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[c * 4 + r] *= s[c];
    return m;
}

// Normals go through the inverse transpose of the upper 3x3 (scaled parts stay lit right).
std::array<double, 9> normalMatrix(const Mat& m) {
    auto a = [&](int r, int c) { return m[c * 4 + r]; };
    double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                 a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    if (std::fabs(det) < 1e-12) det = 1;
    // Rows of the inverse transpose are the cofactors divided by the determinant.
    return {(a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) / det, -(a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) / det,
            (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0)) / det,  -(a(0, 1) * a(2, 2) - a(0, 2) * a(2, 1)) / det,
            (a(0, 0) * a(2, 2) - a(0, 2) * a(2, 0)) / det,  -(a(0, 0) * a(2, 1) - a(0, 1) * a(2, 0)) / det,
            (a(0, 1) * a(1, 2) - a(0, 2) * a(1, 1)) / det,  -(a(0, 0) * a(1, 2) - a(0, 2) * a(1, 0)) / det,
            (a(0, 0) * a(1, 1) - a(0, 1) * a(1, 0)) / det};
}

// Every element of an accessor as floats (normalised integers mapped to 0..1).
std::vector<float> readFloats(const tg::Model& m, int accessor, int& components) {
    if (accessor < 0 || accessor >= static_cast<int>(m.accessors.size())) throw std::runtime_error("bad accessor");
    const tg::Accessor& a = m.accessors[accessor];
    components = tg::GetNumComponentsInType(a.type);
    const tg::BufferView& view = m.bufferViews.at(a.bufferView);
    const tg::Buffer& buf = m.buffers.at(view.buffer);
    int size = tg::GetComponentSizeInBytes(a.componentType);
    if (components <= 0 || size <= 0) throw std::runtime_error("bad accessor type");
    std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(size * components);
    std::size_t start = view.byteOffset + a.byteOffset;
    if (a.count > 0 && start + stride * (a.count - 1) + size * components > buf.data.size())
        throw std::runtime_error("accessor past its buffer");
    std::vector<float> out;
    out.reserve(a.count * components);
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            const unsigned char* p = buf.data.data() + start + i * stride + c * size;
            switch (a.componentType) {
                case TINYGLTF_COMPONENT_TYPE_FLOAT: { float f; std::memcpy(&f, p, 4); out.push_back(f); break; }
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE: out.push_back(*p / 255.0f); break;
                case TINYGLTF_COMPONENT_TYPE_UNSIGNED_SHORT: {
                    std::uint16_t v; std::memcpy(&v, p, 2); out.push_back(v / 65535.0f); break;
                }
                default: throw std::runtime_error("unsupported component type");
            }
        }
    return out;
}

std::vector<std::uint32_t> readIndices(const tg::Model& m, int accessor, std::size_t vertexCount) {
    std::vector<std::uint32_t> out;
    if (accessor < 0) {
        for (std::size_t i = 0; i < vertexCount; ++i) out.push_back(static_cast<std::uint32_t>(i));
        return out;
    }
    const tg::Accessor& a = m.accessors.at(accessor);
    const tg::BufferView& view = m.bufferViews.at(a.bufferView);
    const tg::Buffer& buf = m.buffers.at(view.buffer);
    int size = tg::GetComponentSizeInBytes(a.componentType);
    std::size_t start = view.byteOffset + a.byteOffset, stride = view.byteStride ? view.byteStride : size;
    if (size <= 0 || (a.count > 0 && start + stride * (a.count - 1) + size > buf.data.size()))
        throw std::runtime_error("index accessor past its buffer");
    for (std::size_t i = 0; i < a.count; ++i) {
        const unsigned char* p = buf.data.data() + start + i * stride;
        std::uint32_t v = 0;
        if (size == 1) v = *p;
        else if (size == 2) { std::uint16_t s; std::memcpy(&s, p, 2); v = s; }
        else std::memcpy(&v, p, 4);
        if (v >= vertexCount) throw std::runtime_error("index past the vertices");
        out.push_back(v);
    }
    return out;
}

Color srgb(double r, double g, double b) {
    auto c = [](double v) { return static_cast<float>(std::pow(std::clamp(v, 0.0, 1.0), 1 / 2.2)); };
    return {c(r), c(g), c(b), 1};
}

Material materialOf(const tg::Model& m, int index) {
    Material out;
    out.name = "model";
    if (index < 0 || index >= static_cast<int>(m.materials.size())) return out;
    const tg::Material& src = m.materials[index];
    out.name = src.name;
    out.metallic = static_cast<float>(src.pbrMetallicRoughness.metallicFactor);
    out.smoothness = 1 - static_cast<float>(src.pbrMetallicRoughness.roughnessFactor);
    const auto& e = src.emissiveFactor;
    if (e.size() == 3 && e[0] + e[1] + e[2] > 0) {
        out.emissionColor = srgb(e[0], e[1], e[2]);
        out.enableKeyword("_EMISSION");
    }
    return out;
}

// Appends a primitive, moved by `m` from glTF space into GL space.
void appendPrimitive(const tg::Model& model, const tg::Primitive& prim, const Mat& m, ModelNode& node) {
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return;
    auto attr = [&](const char* n) {
        auto it = prim.attributes.find(n);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    int pc = 0, nc = 0, uc = 0, cc = 0;
    std::vector<float> pos = readFloats(model, attr("POSITION"), pc);
    std::vector<float> nor, uv, col;
    if (attr("NORMAL") >= 0) nor = readFloats(model, attr("NORMAL"), nc);
    if (attr("TEXCOORD_0") >= 0) uv = readFloats(model, attr("TEXCOORD_0"), uc);
    if (attr("COLOR_0") >= 0) col = readFloats(model, attr("COLOR_0"), cc);
    if (pc != 3) throw std::runtime_error("positions are not 3D");
    std::size_t count = pos.size() / 3;
    std::array<double, 4> base{1, 1, 1, 1};
    if (prim.material >= 0 && prim.material < static_cast<int>(model.materials.size())) {
        const auto& f = model.materials[prim.material].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) std::copy(f.begin(), f.end(), base.begin());
    }
    auto nm = normalMatrix(m);
    auto first = static_cast<std::uint32_t>(node.mesh.vertices.size());
    for (std::size_t i = 0; i < count; ++i) {
        double x = pos[i * 3], y = pos[i * 3 + 1], z = pos[i * 3 + 2];
        double wx = m[0] * x + m[4] * y + m[8] * z + m[12], wy = m[1] * x + m[5] * y + m[9] * z + m[13],
               wz = m[2] * x + m[6] * y + m[10] * z + m[14];
        double nx = 0, ny = 1, nz = 0;
        if (nc == 3 && nor.size() >= (i + 1) * 3) {
            double a = nor[i * 3], b = nor[i * 3 + 1], c = nor[i * 3 + 2];
            nx = nm[0] * a + nm[1] * b + nm[2] * c;
            ny = nm[3] * a + nm[4] * b + nm[5] * c;
            nz = nm[6] * a + nm[7] * b + nm[8] * c;
            double len = std::sqrt(nx * nx + ny * ny + nz * nz);
            if (len > 1e-12) nx /= len, ny /= len, nz /= len;
        }
        std::array<double, 4> c = base;
        if (cc >= 3 && col.size() >= (i + 1) * cc)
            for (int k = 0; k < cc; ++k) c[k] *= col[i * cc + k];
        for (int k = 0; k < 3; ++k) c[k] = std::pow(std::clamp(c[k], 0.0, 1.0), 1 / 2.2);  // the shader takes sRGB
        float u = uc == 2 && uv.size() >= (i + 1) * 2 ? uv[i * 2] : 0, v = uc == 2 && uv.size() >= (i + 1) * 2 ? uv[i * 2 + 1] : 0;
        // glTF faces +z with its right at -x; the engine's x is mirrored, then GL mirrors z:
        // a half turn about y, which keeps the winding.
        node.mesh.vertices.push_back({static_cast<float>(-wx), static_cast<float>(wy), static_cast<float>(-wz),
                                      static_cast<float>(-nx), static_cast<float>(ny), static_cast<float>(-nz), u, v,
                                      static_cast<float>(c[0]), static_cast<float>(c[1]), static_cast<float>(c[2]),
                                      static_cast<float>(c[3])});
        Vec3 e{static_cast<float>(-wx), static_cast<float>(wy), static_cast<float>(wz)};
        bool firstVertex = node.mesh.vertices.size() == 1;
        for (int k = 0; k < 3; ++k) {
            node.boundsMin[k] = firstVertex ? e[k] : std::min(node.boundsMin[k], e[k]);
            node.boundsMax[k] = firstVertex ? e[k] : std::max(node.boundsMax[k], e[k]);
        }
    }
    for (std::uint32_t i : readIndices(model, prim.indices, count)) node.mesh.indices.push_back(first + i);
    node.triangles = static_cast<int>(node.mesh.indices.size() / 3);
    if (node.mesh.vertices.size() == count) node.material = materialOf(model, prim.material);
}

void appendMesh(const tg::Model& model, int mesh, const Mat& m, ModelNode& node) {
    if (mesh < 0 || mesh >= static_cast<int>(model.meshes.size())) return;
    for (const tg::Primitive& p : model.meshes[mesh].primitives) appendPrimitive(model, p, m, node);
}

void walk(const tg::Model& model, int index, const Mat& parent, ModelAsset& out, int depth) {
    if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth > 64) return;
    const tg::Node& n = model.nodes[index];
    Mat world = multiply(parent, nodeMatrix(n));
    if (n.mesh >= 0) {
        appendMesh(model, n.mesh, world, out.nodes[""]);
        if (!n.name.empty()) appendMesh(model, n.mesh, identity(), out.nodes[n.name]);
    }
    for (int c : n.children) walk(model, c, world, out, depth + 1);
}

}  // namespace

ModelAsset loadModel(const std::filesystem::path& file, const std::string& name) {
    tg::TinyGLTF reader;
    reader.SetImageLoader([](tg::Image*, const int, std::string*, std::string*, int, int, const unsigned char*, int,
                             void*) { return true; },
                          nullptr);
    tg::Model model;
    std::string err, warn;
    if (!reader.LoadBinaryFromFile(&model, &err, &warn, file.string()))
        throw std::runtime_error(file.string() + ": " + (err.empty() ? "not a glTF binary" : err));
    ModelAsset out;
    out.name = name;
    try {
        int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (scene < static_cast<int>(model.scenes.size()))
            for (int n : model.scenes[scene].nodes) walk(model, n, identity(), out, 0);
    } catch (const std::exception& e) {
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    if (auto it = out.nodes.find(""); it != out.nodes.end()) out.triangles = it->second.triangles;
    return out;
}

const ModelAsset* ModelLibrary::get(const std::string& name) {
    auto it = models_.find(name);
    if (it != models_.end()) return it->second.get();
    std::unique_ptr<ModelAsset> m;
    if (!validAssetName(name)) {
        warn_("model name \"" + name + "\" is not a plain word");
    } else {
        try {
            m = std::make_unique<ModelAsset>(loadModel(assets_ / "models" / (name + ".glb"), name));
        } catch (const std::exception& e) {
            warn_(std::string("model not loaded: ") + e.what());
        }
    }
    return (models_[name] = std::move(m)).get();
}

}  // namespace cy
