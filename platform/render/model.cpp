/*
 * Loads binary glTF models into meshes, materials and images, and keeps them by name. Parsing
 * decodes the embedded images through a callback; then the scene's node tree is walked, carrying
 * the accumulated transform down, and each triangle primitive is converted to GL space and
 * appended to a node's mesh. The geometry is stored once under the empty name as the whole model,
 * and again under a node's own name in that node's space. Malformed data throws, and
 * ModelLibrary::get turns that into a warning and a null entry. Models requested ahead wait in one
 * process-wide store that `get` tries before it reads the file itself.
 */
#include "platform/render/model.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/core/scene.h"
#include "platform/render/prefetch.h"

// Images come only from inside the file, decoded by our own callback below; no
// image is ever read from a path the file names, and none is written.
#define TINYGLTF_IMPLEMENTATION
#define TINYGLTF_NO_STB_IMAGE
#define TINYGLTF_NO_STB_IMAGE_WRITE
#define TINYGLTF_NO_EXTERNAL_IMAGE
#include <tiny_gltf.h>
#include <stb_image.h>

namespace cy {

namespace {

namespace tg = tinygltf;
using Mat = std::array<double, 16>;  // column-major, as glTF writes it

Mat identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

// Applies b first, then a, so walk passes the parent on the left. r must start at zero because the
// terms are summed into it.
Mat multiply(const Mat& a, const Mat& b) {
    Mat r{};
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row)
            for (int k = 0; k < 4; ++k) r[c * 4 + row] += a[k * 4 + row] * b[c * 4 + k];
    return r;
}

// A full matrix wins over separate parts. Otherwise a missing translation, rotation or scale keeps
// its neutral value, so a bare node yields identity.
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
    // The literal is column-major, so a printed row here is a column of the matrix and the
    // translation sits in entries 12 to 14.
    Mat m = {1 - 2 * (y * y + z * z), 2 * (x * y + z * w),     2 * (x * z - y * w),     0,
             2 * (x * y - z * w),     1 - 2 * (x * x + z * z), 2 * (y * z + x * w),     0,
             2 * (x * z + y * w),     2 * (y * z - x * w),     1 - 2 * (x * x + y * y), 0,
             t[0],                    t[1],                    t[2],                    1};
    // Multiplying columns makes the scale act before the rotation, as glTF's translation *
    // rotation * scale order asks.
    for (int c = 0; c < 3; ++c)
        for (int r = 0; r < 3; ++r) m[c * 4 + r] *= s[c];
    return m;
}

// Normals go through the inverse transpose of the upper 3x3 (scaled parts stay lit right).
std::array<double, 9> normalMatrix(const Mat& m) {
    auto a = [&](int r, int c) { return m[c * 4 + r]; };
    double det = a(0, 0) * (a(1, 1) * a(2, 2) - a(1, 2) * a(2, 1)) - a(0, 1) * (a(1, 0) * a(2, 2) - a(1, 2) * a(2, 0)) +
                 a(0, 2) * (a(1, 0) * a(2, 1) - a(1, 1) * a(2, 0));
    // A part flattened to no thickness would divide by zero; with 1 the raw cofactors remain,
    // which still point the right way, and normalised fixes the length later. Unlike Mat, the nine
    // results are stored row by row, as toVertex reads them.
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
    // A required attribute that is absent arrives here as -1 and is refused. Bad view or buffer
    // numbers throw from `at` below; loadModel catches both and adds the file name.
    if (accessor < 0 || accessor >= static_cast<int>(m.accessors.size())) throw std::runtime_error("bad accessor");
    const tg::Accessor& a = m.accessors[accessor];
    components = tg::GetNumComponentsInType(a.type);
    const tg::BufferView& view = m.bufferViews.at(a.bufferView);
    const tg::Buffer& buf = m.buffers.at(view.buffer);
    int size = tg::GetComponentSizeInBytes(a.componentType);
    if (components <= 0 || size <= 0) throw std::runtime_error("bad accessor type");
    // A stride of 0 means tightly packed: 12 bytes for three floats. Interleaved data names its
    // own, such as 32.
    std::size_t stride = view.byteStride ? view.byteStride : static_cast<std::size_t>(size * components);
    std::size_t start = view.byteOffset + a.byteOffset;
    // The last element needs its own bytes, not a full stride: three 12-byte elements at stride 32
    // end at 64 + 12 = 76, not 96.
    if (a.count > 0 && start + stride * (a.count - 1) + size * components > buf.data.size())
        throw std::runtime_error("accessor past its buffer");
    std::vector<float> out;
    out.reserve(a.count * components);
    for (std::size_t i = 0; i < a.count; ++i)
        for (int c = 0; c < components; ++c) {
            const unsigned char* p = buf.data.data() + start + i * stride + c * size;
            switch (a.componentType) {
                // Copied bytewise because the address need not be aligned for a float.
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

// Returns indices local to the primitive, counted from its own first vertex. Without an accessor
// the vertices are used in order: 0, 1, 2 and so on.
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
        // generateTangents and addToSurface use these values without checking them again, so a bad
        // index has to stop here.
        if (v >= vertexCount) throw std::runtime_error("index past the vertices");
        out.push_back(v);
    }
    return out;
}

// Turns linear colour into sRGB with the plain 2.2 power curve: 0.5 becomes about 0.73. Clamping
// first keeps negative input out of pow and cuts values above 1.
Color srgb(double r, double g, double b) {
    auto c = [](double v) { return static_cast<float>(std::pow(std::clamp(v, 0.0, 1.0), 1 / 2.2)); };
    return {c(r), c(g), c(b), 1};
}

// A primitive without a valid material gets the defaults under the name "model". The base colour
// is not set here, because appendPrimitive multiplies it into the vertex colours.
Material materialOf(const tg::Model& m, int index) {
    Material out;
    out.name = "model";
    if (index < 0 || index >= static_cast<int>(m.materials.size())) return out;
    const tg::Material& src = m.materials[index];
    out.name = src.name;
    out.metallic = static_cast<float>(src.pbrMetallicRoughness.metallicFactor);
    // The engine's scale runs the other way: roughness 0.3 becomes smoothness 0.7.
    out.smoothness = 1 - static_cast<float>(src.pbrMetallicRoughness.roughnessFactor);
    const auto& e = src.emissiveFactor;
    // Black emission leaves the keyword off, so the material stays non-emissive.
    if (e.size() == 3 && e[0] + e[1] + e[2] > 0) {
        out.emissionColor = srgb(e[0], e[1], e[2]);
        out.enableKeyword("_EMISSION");
    }
    return out;
}

// The image a material's texture slot samples; -1 for an empty slot.
int imageOf(const tg::Model& m, int texture, const std::string& what) {
    // An unused slot is normal and gives -1, while a slot that points at nothing is an error;
    // `what` tells the reader of the message which one.
    if (texture < 0) return -1;
    if (texture >= static_cast<int>(m.textures.size())) throw std::runtime_error(what + " names a missing texture");
    int source = m.textures[texture].source;
    if (source < 0 || source >= static_cast<int>(m.images.size()))
        throw std::runtime_error(what + " has no image");
    return source;
}

// The numbers stored are image indices, not texture indices, and they match the order of
// ModelAsset::images.
ModelMaps mapsOf(const tg::Model& m, int index) {
    ModelMaps maps;
    if (index < 0 || index >= static_cast<int>(m.materials.size())) return maps;
    const tg::Material& src = m.materials[index];
    std::string what = "material \"" + src.name + "\"";
    maps.baseColor = imageOf(m, src.pbrMetallicRoughness.baseColorTexture.index, what + "'s base colour");
    maps.metalRough = imageOf(m, src.pbrMetallicRoughness.metallicRoughnessTexture.index, what + "'s metal-roughness");
    maps.normal = imageOf(m, src.normalTexture.index, what + "'s normal map");
    maps.emissive = imageOf(m, src.emissiveTexture.index, what + "'s emission");
    maps.normalScale = static_cast<float>(src.normalTexture.scale);
    return maps;
}

// One primitive's attributes as floats, with each one's component count.
struct Attributes {
    // An attribute the primitive lacks stays an empty list with 0 components, which `has` then
    // rejects.
    std::vector<float> pos, nor, uv, col, tan;
    int pc = 0, nc = 0, uc = 0, cc = 0, tc = 0;
    std::size_t count = 0;
    // Tests a single vertex, as an optional attribute may hold fewer elements than there are
    // positions. With 4 components, vertex 9 needs 40 floats.
    bool has(const std::vector<float>& a, int components, int want, std::size_t i) const {
        return components >= want && a.size() >= (i + 1) * components;
    }
};

Attributes readAttributes(const tg::Model& model, const tg::Primitive& prim) {
    auto attr = [&](const char* n) {
        auto it = prim.attributes.find(n);
        return it == prim.attributes.end() ? -1 : it->second;
    };
    Attributes a;
    a.pos = readFloats(model, attr("POSITION"), a.pc);
    if (attr("NORMAL") >= 0) a.nor = readFloats(model, attr("NORMAL"), a.nc);
    if (attr("TEXCOORD_0") >= 0) a.uv = readFloats(model, attr("TEXCOORD_0"), a.uc);
    if (attr("COLOR_0") >= 0) a.col = readFloats(model, attr("COLOR_0"), a.cc);
    if (attr("TANGENT") >= 0) a.tan = readFloats(model, attr("TANGENT"), a.tc);
    // The vertex count and toVertex both step through positions in threes, so no other width can
    // pass.
    if (a.pc != 3) throw std::runtime_error("positions are not 3D");
    a.count = a.pos.size() / 3;
    return a;
}

Vec3 normalised(double x, double y, double z) {
    double len = std::sqrt(x * x + y * y + z * z);
    // A vector without length has no direction; up is returned rather than dividing by zero.
    if (len < 1e-12) return {0, 1, 0};
    return {static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len)};
}

// A vertex moved by `m` from glTF space into GL space: glTF faces +z with its right
// at -x; the engine's x is mirrored, then GL mirrors z: a half turn about y, which
// keeps the winding.
gl::ColorVertex toVertex(const Attributes& a, std::size_t i, const Mat& m, const std::array<double, 9>& nm,
                         const std::array<double, 4>& base) {
    double x = a.pos[i * 3], y = a.pos[i * 3 + 1], z = a.pos[i * 3 + 2];
    gl::ColorVertex v{};
    // Negating x and z is the half turn about y. Normals and tangents below are turned the same
    // way and must stay in step with this.
    v.px = static_cast<float>(-(m[0] * x + m[4] * y + m[8] * z + m[12]));
    v.py = static_cast<float>(m[1] * x + m[5] * y + m[9] * z + m[13]);
    v.pz = static_cast<float>(-(m[2] * x + m[6] * y + m[10] * z + m[14]));
    Vec3 n{0, 1, 0};
    if (a.has(a.nor, a.nc, 3, i)) {
        double p = a.nor[i * 3], q = a.nor[i * 3 + 1], r = a.nor[i * 3 + 2];
        n = normalised(nm[0] * p + nm[1] * q + nm[2] * r, nm[3] * p + nm[4] * q + nm[5] * r, nm[6] * p + nm[7] * q + nm[8] * r);
    }
    v.nx = -n.x, v.ny = n.y, v.nz = -n.z;
    if (a.has(a.uv, a.uc, 2, i)) v.u = a.uv[i * 2], v.v = a.uv[i * 2 + 1];
    // Starts from the material's base colour and multiplies the vertex colour in while both are
    // linear.
    std::array<double, 4> c = base;
    if (a.has(a.col, a.cc, 3, i))
        for (int k = 0; k < a.cc; ++k) c[k] *= a.col[i * a.cc + k];
    // Converted after the product, not before: 0.5 * 0.5 = 0.25 becomes about 0.53. Alpha is
    // coverage, not light, and stays as it is.
    for (int k = 0; k < 3; ++k) c[k] = std::pow(std::clamp(c[k], 0.0, 1.0), 1 / 2.2);  // the shader takes sRGB
    v.r = static_cast<float>(c[0]), v.g = static_cast<float>(c[1]), v.b = static_cast<float>(c[2]);
    v.a = static_cast<float>(c[3]);
    if (a.has(a.tan, a.tc, 4, i)) {
        double p = a.tan[i * 4], q = a.tan[i * 4 + 1], r = a.tan[i * 4 + 2];  // turns as positions do
        // A tangent lies in the surface, so it takes the model matrix itself and not the inverse
        // transpose used for normals.
        Vec3 t = normalised(m[0] * p + m[4] * q + m[8] * r, m[1] * p + m[5] * q + m[9] * r, m[2] * p + m[6] * q + m[10] * r);
        v.tx = -t.x, v.ty = t.y, v.tz = -t.z, v.tw = a.tan[i * 4 + 3] < 0 ? -1.0f : 1.0f;
    }
    return v;
}

// Tangents for a normal-mapped primitive that brings none: per triangle along +u,
// summed per vertex and made square to the normal. glTF's images run +v down, so
// the bitangent, the image's up, is -dP/dv; w keeps that side.
void generateTangents(std::vector<gl::ColorVertex>& verts, std::size_t first, const std::vector<std::uint32_t>& indices) {
    // Covers the vertices from `first` to the end, so this must run while the primitive's vertices
    // are the last in the list. The indices are still local, hence the `first +` when reading.
    std::vector<Vec3> along(verts.size() - first), down(verts.size() - first);
    for (std::size_t k = 0; k + 2 < indices.size(); k += 3) {
        const gl::ColorVertex &a = verts[first + indices[k]], &b = verts[first + indices[k + 1]], &c = verts[first + indices[k + 2]];
        Vec3 e1{b.px - a.px, b.py - a.py, b.pz - a.pz}, e2{c.px - a.px, c.py - a.py, c.pz - a.pz};
        float du1 = b.u - a.u, dv1 = b.v - a.v, du2 = c.u - a.u, dv2 = c.v - a.v;
        float det = du1 * dv2 - du2 * dv1;
        // Texture coordinates that span no area give no direction for u, so the triangle adds
        // nothing to its corners.
        if (std::fabs(det) < 1e-12f) continue;
        // Solves e1 = s * du1 + t * dv1 and e2 = s * du2 + t * dv2 for s = dP/du and t = dP/dv.
        // With du1 = 1, dv1 = 0, du2 = 0, dv2 = 1 that is simply s = e1 and t = e2.
        Vec3 s = (e1 * dv2 - e2 * dv1) * (1 / det), t = (e2 * du1 - e1 * du2) * (1 / det);
        for (int j = 0; j < 3; ++j) along[indices[k + j]] = along[indices[k + j]] + s, down[indices[k + j]] = down[indices[k + j]] + t;
    }
    for (std::size_t i = 0; i < along.size(); ++i) {
        gl::ColorVertex& v = verts[first + i];
        Vec3 n{v.nx, v.ny, v.nz};
        // Takes out the part along the normal, so that the tangent lies flat in the surface.
        Vec3 t = along[i] - n * dot(n, along[i]);
        // With no usable sum, any direction square to the normal will do. The x axis serves unless
        // the normal nearly follows it, where the cross product would shrink towards zero; then y
        // does.
        if (t.sqrMagnitude() < 1e-16f) t = std::fabs(n.x) < 0.9f ? cross(n, Vec3{1, 0, 0}) : cross(n, Vec3{0, 1, 0});
        t = t.normalized();
        v.tx = t.x, v.ty = t.y, v.tz = t.z;
        // `down` follows +v, so a bitangent that points against it is the image's up and takes +1.
        // A vertex without any sum also gets +1.
        v.tw = dot(cross(n, t), down[i]) <= 0 ? 1.0f : -1.0f;
    }
}

// Puts a primitive's indices into the node's surface for its maps, keeping every
// surface one run of indices.
void addToSurface(ModelNode& node, const ModelMaps& maps, const std::vector<std::uint32_t>& indices, std::uint32_t first) {
    auto it = std::find_if(node.surfaces.begin(), node.surfaces.end(), [&](const ModelSurface& s) { return s.maps == maps; });
    if (it == node.surfaces.end()) {
        // A new surface starts empty at the end of the index list, which keeps the surfaces sorted
        // by firstIndex; the shifting below depends on that.
        node.surfaces.push_back({maps, static_cast<int>(node.mesh.indices.size()), 0});
        // push_back may have moved the list, so the iterator is fetched anew.
        it = node.surfaces.end() - 1;
    }
    std::vector<std::uint32_t> moved(indices.size());
    for (std::size_t k = 0; k < indices.size(); ++k) moved[k] = first + indices[k];
    auto at = node.mesh.indices.begin() + it->firstIndex + it->indexCount;
    // Inserts at the end of the surface's own run. With A at 0 holding 6 and B at 6 holding 3,
    // adding 3 to A inserts at 6, A grows to 9 and B now starts at 9.
    node.mesh.indices.insert(at, moved.begin(), moved.end());
    it->indexCount += static_cast<int>(moved.size());
    for (auto later = it + 1; later != node.surfaces.end(); ++later) later->firstIndex += static_cast<int>(moved.size());
}

void appendPrimitive(const tg::Model& model, const tg::Primitive& prim, const Mat& m, ModelNode& node) {
    // Points, lines, strips and fans are skipped without an error; a mode of -1 counts as
    // triangles.
    if (prim.mode != TINYGLTF_MODE_TRIANGLES && prim.mode != -1) return;
    Attributes a = readAttributes(model, prim);
    std::array<double, 4> base{1, 1, 1, 1};
    if (prim.material >= 0 && prim.material < static_cast<int>(model.materials.size())) {
        const auto& f = model.materials[prim.material].pbrMetallicRoughness.baseColorFactor;
        if (f.size() == 4) std::copy(f.begin(), f.end(), base.begin());
    }
    ModelMaps maps = mapsOf(model, prim.material);
    auto nm = normalMatrix(m);
    // Taken before any vertex is added: it is the offset that turns the primitive's local indices
    // into the node's.
    std::size_t first = node.mesh.vertices.size();
    for (std::size_t i = 0; i < a.count; ++i) {
        node.mesh.vertices.push_back(toVertex(a, i, m, nm, base));
        const gl::ColorVertex& v = node.mesh.vertices.back();
        // Bounds are kept in engine space, so the GL mirroring of z is undone here.
        Vec3 e{v.px, v.py, -v.pz};
        for (int k = 0; k < 3; ++k) {
            // The node's first vertex sets both bounds outright, so the values they held before do
            // not matter.
            node.boundsMin[k] = node.mesh.vertices.size() == 1 ? e[k] : std::min(node.boundsMin[k], e[k]);
            node.boundsMax[k] = node.mesh.vertices.size() == 1 ? e[k] : std::max(node.boundsMax[k], e[k]);
        }
    }
    std::vector<std::uint32_t> indices = readIndices(model, prim.indices, a.count);
    // Must come before addToSurface's offset matters and after the vertices are in. Tangents the
    // file supplies are left alone, and without a normal map the defaults do.
    if (maps.normal >= 0 && a.tan.empty()) generateTangents(node.mesh.vertices, first, indices);
    addToSurface(node, maps, indices, static_cast<std::uint32_t>(first));
    node.triangles = static_cast<int>(node.mesh.indices.size() / 3);
    // A node has one material, taken from the primitive that found its mesh empty. Later
    // primitives still bring their own maps and base colour.
    if (first == 0) node.material = materialOf(model, prim.material);
}

void appendMesh(const tg::Model& model, int mesh, const Mat& m, ModelNode& node) {
    if (mesh < 0 || mesh >= static_cast<int>(model.meshes.size())) return;
    for (const tg::Primitive& p : model.meshes[mesh].primitives) appendPrimitive(model, p, m, node);
}

void walk(const tg::Model& model, int index, const Mat& parent, ModelAsset& out, int depth) {
    // The depth limit bounds the recursion when a child list loops back on itself. A bad node
    // number is passed over.
    if (index < 0 || index >= static_cast<int>(model.nodes.size()) || depth > 64) return;
    const tg::Node& n = model.nodes[index];
    Mat world = multiply(parent, nodeMatrix(n));
    if (n.mesh >= 0) {
        appendMesh(model, n.mesh, world, out.nodes[""]);
        // The second copy is built with identity, so a named part sits in its own space and can be
        // placed separately. Nodes that share a name are gathered into one mesh.
        if (!n.name.empty()) appendMesh(model, n.mesh, identity(), out.nodes[n.name]);
    }
    // Children get the accumulated transform even when this node has no mesh of its own.
    for (int c : n.children) walk(model, c, world, out, depth + 1);
}

}  // namespace

namespace {

// Applies to either side; at the limit an RGBA image takes 4096 * 4096 * 4 bytes, which is 64 MiB.
constexpr int kMaxImageSide = 4096;

// Decodes an embedded image to RGBA8, refusing what is not a picture or too large
// to be one of ours (before decoding it).
bool decodeImage(tg::Image* image, const int index, std::string* err, std::string*, int, int,
                 const unsigned char* bytes, int size, void*) {
    int w = 0, h = 0, channels = 0;
    std::string which = "image " + std::to_string(index) + (image->name.empty() ? "" : " \"" + image->name + "\"");
    // Reads just the header, so the size is known before memory is spent on pixels.
    if (!stbi_info_from_memory(bytes, size, &w, &h, &channels)) {
        if (err) *err += which + " is not a PNG or JPEG picture";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        if (err) *err += which + " is " + std::to_string(w) + "x" + std::to_string(h) + ", larger than a texture may be";
        return false;
    }
    // The final 4 forces RGBA output, but `channels` still reports the file's own count, which is
    // why `component` is set to 4 by hand below.
    unsigned char* pixels = stbi_load_from_memory(bytes, size, &w, &h, &channels, 4);
    if (!pixels) {
        if (err) *err += which + " could not be decoded: " + stbi_failure_reason();
        return false;
    }
    image->width = w;
    image->height = h;
    image->component = 4;
    image->bits = 8;
    image->pixel_type = TINYGLTF_COMPONENT_TYPE_UNSIGNED_BYTE;
    // The pixels are copied because stb_image's buffer has to be given back with stbi_image_free.
    image->image.assign(pixels, pixels + static_cast<std::size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

// Every image of the file, decoded; one that brought no pixels (a picture kept
// outside the file) is refused.
std::vector<gl::Image> imagesOf(const tg::Model& model) {
    std::vector<gl::Image> out;
    // Order and count must match the file's image list, since ModelMaps refers to images by
    // number; skipping one would shift the rest.
    for (std::size_t i = 0; i < model.images.size(); ++i) {
        const tg::Image& src = model.images[i];
        // The decoder stores four bytes per pixel, so a 2x2 image must hold exactly 16.
        if (src.image.empty() || src.width <= 0 || src.height <= 0 ||
            src.image.size() != static_cast<std::size_t>(src.width) * src.height * 4)
            throw std::runtime_error("image " + std::to_string(i) + " is not embedded in the file");
        out.push_back({src.width, src.height, src.image});
    }
    return out;
}

}  // namespace

ModelAsset loadModel(const std::filesystem::path& file, const std::string& name) {
    tg::TinyGLTF reader;
    // Has to be set before loading, as images are decoded during the parse.
    reader.SetImageLoader(decodeImage, nullptr);
    tg::Model model;
    std::string err, warn;
    if (!reader.LoadBinaryFromFile(&model, &err, &warn, file.string()))
        throw std::runtime_error(file.string() + ": " + (err.empty() ? "not a glTF binary" : err));
    ModelAsset out;
    out.name = name;
    try {
        out.images = imagesOf(model);
        // Without a default scene the first one is used; a file with no scenes gives a model with
        // no nodes.
        int scene = model.defaultScene >= 0 ? model.defaultScene : 0;
        if (scene < static_cast<int>(model.scenes.size()))
            for (int n : model.scenes[scene].nodes) walk(model, n, identity(), out, 0);
    } catch (const std::exception& e) {
        // Thrown again to put the file name in front, which the inner messages lack.
        throw std::runtime_error(file.string() + ": " + e.what());
    }
    // The whole-model entry alone is counted, since named nodes repeat its triangles. `find`
    // avoids creating an empty entry for a model without meshes.
    if (auto it = out.nodes.find(""); it != out.nodes.end()) out.triangles = it->second.triangles;
    return out;
}

namespace {

Prefetch<std::filesystem::path, ModelAsset>& modelsAhead() {
    // Made on first use and shared by every ModelLibrary in the process.
    static Prefetch<std::filesystem::path, ModelAsset> ahead;
    return ahead;
}

// prefetch and get both build their path here, and the path is the key in the shared store, so the
// two must agree.
std::filesystem::path modelFile(const std::filesystem::path& assets, const std::string& name) {
    return assets / "models" / (name + ".glb");
}

}  // namespace

void ModelLibrary::prefetch(const std::filesystem::path& assets, const std::vector<std::string>& names) {
    std::vector<std::filesystem::path> files;
    for (const std::string& n : names)
        if (validAssetName(n)) files.push_back(modelFile(assets, n));
    // The stem of the path is the model name again. The lambda captures nothing, so the load does
    // not depend on this library object.
    modelsAhead().start(files, [](const std::filesystem::path& f) { return loadModel(f, f.stem().string()); });
}

// Returns a pointer owned by the library, or null when the model could not be loaded; callers must
// check for null.
const ModelAsset* ModelLibrary::get(const std::string& name) {
    auto it = models_.find(name);
    // A failed load is stored as null too, so it is found here and neither retried nor warned
    // about twice.
    if (it != models_.end()) return it->second.get();
    std::unique_ptr<ModelAsset> m;
    // The name becomes part of a file path, so it is checked before the path is built.
    if (!validAssetName(name)) {
        warn_("model name \"" + name + "\" is not a plain word");
    } else {
        try {
            const std::filesystem::path file = modelFile(assets_, name);
            auto ahead = modelsAhead().take(file);
            // When nothing was loaded ahead, the file is read here and the caller waits for it.
            m = std::make_unique<ModelAsset>(ahead ? std::move(*ahead) : loadModel(file, name));
        } catch (const std::exception& e) {
            warn_(std::string("model not loaded: ") + e.what());
        }
    }
    // The map holds unique_ptrs, so a model keeps its address as more entries are added.
    return (models_[name] = std::move(m)).get();
}

}  // namespace cy
