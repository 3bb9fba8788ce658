#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <stdexcept>

#include "platform/core/scene.h"
#include "platform/render/meshes.h"
#include "platform/render/shaders.h"
#include "platform/render/textures.h"
#include "platform/render/warm_up.h"
#include "platform/ui/ui.h"

namespace cy {

using gl::Mat4;
using gl::toGL;

namespace {

// Linear filtering without wrapping, for the bound texture: render targets and the shadow map.
void linearClamped() {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Vec3 absV(Vec3 v) { return {std::fabs(v.x), std::fabs(v.y), std::fabs(v.z)}; }

using Planes = std::array<std::array<float, 4>, 6>;

// Gribb-Hartmann: rows of a view-projection give its clip planes, normalised, inside >= 0.
Planes planesOf(const Mat4& vp) {
    Planes out{};
    for (int i = 0; i < 6; ++i) {
        int row = i / 2;
        float sgn = i % 2 ? -1.0f : 1.0f;
        auto& pl = out[i];
        for (int c = 0; c < 4; ++c) pl[c] = vp.at(3, c) + sgn * vp.at(row, c);
        float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (len > 0)
            for (float& v : pl) v /= len;
    }
    return out;
}

bool outside(const Planes& planes, Vec3 c, float radius) {
    for (const auto& pl : planes)
        if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -radius) return true;
    return false;
}

// The render scale the settings ask for; 0 keeps the preset's.
float renderScaleSetting(Engine& engine) {
    std::string text = engine.settings().get("graphics.render_scale");
    if (text.empty()) return 0;
    char* end = nullptr;
    float v = std::strtof(text.c_str(), &end);
    if (end == text.c_str() || *end != 0 || !(v >= 0.25f && v <= 1.0f)) {
        engine.log().warning("settings: graphics.render_scale must be a number from 0.25 to 1, not \"" + text +
                             "\" (using the preset's)");
        return 0;
    }
    return v;
}
// The image and every smaller level, each half the one before (a box filter):
// made here rather than by glGenerateMipmap, which a software GL runs as drawn
// passes that it first has to compile, the dearest part of a first frame.
void uploadWithMipmaps(const gl::Image& img) {
    int w = img.width, h = img.height;
    std::vector<std::uint8_t> level = img.rgba, next;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (int l = 0;; ++l) {
        glTexImage2D(GL_TEXTURE_2D, l, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, level.data());
        if (w <= 1 && h <= 1) break;
        int nw = std::max(1, w / 2), nh = std::max(1, h / 2);
        next.assign(static_cast<std::size_t>(nw) * nh * 4, 0);
        for (int y = 0; y < nh; ++y)
            for (int x = 0; x < nw; ++x) {
                const std::uint8_t* a = &level[(static_cast<std::size_t>(std::min(2 * y, h - 1)) * w + std::min(2 * x, w - 1)) * 4];
                const std::uint8_t* b = &level[(static_cast<std::size_t>(std::min(2 * y, h - 1)) * w + std::min(2 * x + 1, w - 1)) * 4];
                const std::uint8_t* c = &level[(static_cast<std::size_t>(std::min(2 * y + 1, h - 1)) * w + std::min(2 * x, w - 1)) * 4];
                const std::uint8_t* d = &level[(static_cast<std::size_t>(std::min(2 * y + 1, h - 1)) * w + std::min(2 * x + 1, w - 1)) * 4];
                std::uint8_t* out = &next[(static_cast<std::size_t>(y) * nw + x) * 4];
                for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        level.swap(next);
        w = nw;
        h = nh;
    }
}

// A new mipmapped, repeating texture from the image, made on unit 0 so the
// shadow map and the bound surface maps stay where they are.
unsigned makeRepeatingTexture(const gl::Image& img) {
    unsigned t = 0;
    glActiveTexture(GL_TEXTURE0);
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    uploadWithMipmaps(img);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    return t;
}

Color toLinear(Color c) { return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f), c.a}; }

}  // namespace


// One variant of the lit program: its per-draw uniforms; the pass's values come
// from the Frame block, and the texture units never change. Given a shared
// vertex stage, it is that and a fragment stage of its own, bound as a pipeline
// whose uniforms go to the fragment stage (the texture transform to the vertex one).
struct Renderer::LitProgram {
    unsigned id = 0, pipeline = 0, vertexStage = 0;
    int uvTransform, color, emission, smooth, metal, normalScale;
    LitProgram(unsigned features, unsigned sharedVertexStage) : vertexStage(sharedVertexStage) {
        const std::string defines = gl::litDefines(features);
        id = vertexStage ? gl::linkStage(GL_FRAGMENT_SHADER, gl::kLitFS, "lit", defines)
                         : gl::link(gl::kLitVS, gl::kLitFS, "lit", defines);
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        uvTransform = glGetUniformLocation(vertexStage ? vertexStage : id, "uUVTransform");
        color = u("uColor"); emission = u("uEmission");
        smooth = u("uSmooth"); metal = u("uMetal"); normalScale = u("uNormalScale");
        bindFrameBlock(id);
        glUseProgram(id);
        const std::pair<const char*, int> units[] = {{"uTex", 0},      {"uShadowMap", 1},     {"uBaseMap", 2},
                                                     {"uNormalMap", 3}, {"uMetalRoughMap", 4}, {"uEmissiveMap", 5}};
        for (auto [name, unit] : units) glUniform1i(u(name), unit);
        if (!vertexStage) return;
        glGenProgramPipelines(1, &pipeline);
        glUseProgramStages(pipeline, GL_VERTEX_SHADER_BIT, vertexStage);
        glUseProgramStages(pipeline, GL_FRAGMENT_SHADER_BIT, id);
        glActiveShaderProgram(pipeline, id);
    }
    ~LitProgram() {
        glDeleteProgram(id);
        if (pipeline) glDeleteProgramPipelines(1, &pipeline);
    }
    LitProgram(const LitProgram&) = delete;
    LitProgram& operator=(const LitProgram&) = delete;

    static void bindFrameBlock(unsigned program) {
        unsigned block = glGetUniformBlockIndex(program, "Frame");
        if (block != GL_INVALID_INDEX) glUniformBlockBinding(program, block, kFrameBinding);
    }
    void use() const {
        if (!pipeline) return glUseProgram(id);
        glUseProgram(0);  // a program in use would win over the pipeline
        glBindProgramPipeline(pipeline);
    }
    void setUVTransform(float sx, float sy, float ox, float oy) const {
        if (vertexStage) glProgramUniform4f(vertexStage, uvTransform, sx, sy, ox, oy);
        else glUniform4f(uvTransform, sx, sy, ox, oy);
    }
};

// The Frame block of the lit shaders, std140.
struct FrameBlock {
    float viewProj[16], shadowVP[16];
    float eye[3], fogDensity;
    float sunDir[3], exposure;
    float sunColor[3], shadowTexel;
    float ambientSky[3];
    std::int32_t lightCount;
    float ambientGround[3], pad0;
    float fogColor[3], pad1;
    float lightPos[32], lightColor[32], lightDir[32];
};
static_assert(sizeof(FrameBlock) == 608, "the Frame block's std140 layout");

// Everything one frame's drawing shares.
struct Renderer::Pass {
    Mat4 view, proj, viewProj, shadowVP;
    Vec3 eye, eyeForward;
    Vec3 sunDir;       // towards the sun, GL space
    Color sunColor;    // linear, intensity applied
    Color horizon, zenith, ground, fog;
    QualitySettings quality;
    bool shadows = false;
    Planes frustum{};  // the camera's
    int slot = 0;      // its Frame block: 0 the main view, then one per mirror
    float pixelScale = 1;  // pixels on the screen per unit of radius over distance
    std::vector<Item> items;
    std::vector<const LineStrip*> lines;
    struct PointLight { Vec3 pos; float range; Color color; bool spot; Vec3 dir; float cosOuter; float dist; };
    std::vector<PointLight> lights;
};

// ---- set-up -----------------------------------------------------------------------

Renderer::Renderer(Engine& engine)
    : engine_(engine), models_(engine.assets(), [&engine](const std::string& w) { engine.log().warning(w); }) {
    // The lit variants are made on first use; their shared vertex stage now.
    setSeparateStages(true);
    skyProgram_ = gl::link(gl::kSkyVS, gl::kSkyFS, "sky");
    skyInvVP_ = glGetUniformLocation(skyProgram_, "uInvViewProj");
    skyZenith_ = glGetUniformLocation(skyProgram_, "uZenith");
    skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
    skyGround_ = glGetUniformLocation(skyProgram_, "uGround");
    skySunDir_ = glGetUniformLocation(skyProgram_, "uSunDir");
    skySunColor_ = glGetUniformLocation(skyProgram_, "uSunColor");
    skyClouds_ = glGetUniformLocation(skyProgram_, "uClouds");
    skyCloudsOn_ = glGetUniformLocation(skyProgram_, "uCloudsOn");
    skyCloudUV_ = glGetUniformLocation(skyProgram_, "uCloudUV");
    depthProgram_ = gl::link(gl::kDepthVS, gl::kDepthFS, "depth");
    depthViewProj_ = glGetUniformLocation(depthProgram_, "uViewProj");
    copyProgram_ = gl::link(gl::kCopyVS, gl::kCopyFS, "copy");
    copySource_ = glGetUniformLocation(copyProgram_, "uSource");
    glUseProgram(copyProgram_);
    glUniform1i(glGetUniformLocation(copyProgram_, "uImage"), 0);
    glGenBuffers(1, &instanceVbo_);
    // Moving a vertex array's pointers every draw makes a software GL count it as
    // changing often; a few frames in it then lays its buffers out anew and builds
    // every vertex program once more (a stutter of up to 100 ms on a fresh install).
    canBaseInstance_ = epoxy_is_desktop_gl() ? epoxy_gl_version() >= 42 || epoxy_has_gl_extension("GL_ARB_base_instance")
                                             : epoxy_has_gl_extension("GL_EXT_base_instance");
    baseInstance_ = canBaseInstance_;
    glGenVertexArrays(1, &emptyVao_);
    // A software rasteriser pays for every sample (it halves the frame rate), so
    // there the presets keep their resolution and shadows but not multisampling.
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    softwareGL_ = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                  renderer.find("Software") != std::string::npos;
    engine_.log().info("renderer: " + (renderer.empty() ? std::string("unknown GL") : renderer) +
                       (softwareGL_ ? " (software: no multisampling)" : ""));
    scaleOverride_ = renderScaleSetting(engine_);

    // One texel, unfiltered: the cheapest sampling for the many draws that have no
    // picture. (Mipmapped like the others it would share their shader variants and
    // start up faster on software GL, but every untextured pixel would cost more.)
    std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glVertexAttrib4f(3, 1, 1, 1, 1);   // primitives carry no colour: white
    glVertexAttrib4f(11, 1, 0, 0, 1);  // nor a tangent
    // Lines in the models' layout, their one instance the identity: the lit program
    // then draws them with the build it already has for models and shapes.
    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glGenBuffers(1, &lineInstanceVbo_);
    Instance identity{{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}, {1, 0, 0, 0, 1, 0, 0, 0, 1}};
    glBindBuffer(GL_ARRAY_BUFFER, lineInstanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, sizeof(Instance), &identity, GL_STATIC_DRAW);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    gl::bindColorLayout();
    pointInstances(0, lineInstanceVbo_);
    glBindVertexArray(0);

    if (engine_.scene()) sceneLoaded(*engine_.scene());
}

Renderer::~Renderer() { releaseGL(); }

void Renderer::prefetch(Engine& engine) {
    std::vector<std::string> models, textures;
    auto textureOf = [&](const Material* m) {
        if (m && !m->texture.empty()) textures.push_back(m->texture);
    };
    for (Component* c : engine.liveComponents()) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
            if (!mr->model.empty()) models.push_back(mr->model);
            textureOf(mr->material);
        } else if (auto* im = dynamic_cast<UiImage*>(c)) {
            textureOf(im->material);
        }
    }
    textureOf(engine.skyMaterial);
    for (auto* names : {&models, &textures}) {
        std::sort(names->begin(), names->end());
        names->erase(std::unique(names->begin(), names->end()), names->end());
    }
    ModelLibrary::prefetch(engine.assets(), models);
    gl::prefetchBuiltinTextures(textures);
}

void Renderer::releaseGL() {
    warmUp_.reset();
    if (released_) return;
    released_ = true;
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, m] : modelMeshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    modelMeshes_.clear();
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t);
    for (auto& [k, t] : modelTextures_) glDeleteTextures(1, &t);
    modelTextures_.clear();
    glDeleteTextures(1, &whiteTexture_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteBuffers(1, &lineInstanceVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteProgram(skyProgram_);
    glDeleteProgram(depthProgram_);
    glDeleteProgram(copyProgram_);
    ensureTargets(0, 0, 0);
    ensureShadowMap(0);
    meshes_.clear();
    textures_.clear();
    for (auto& l : lit_) l.reset();
    glDeleteProgram(litVertexStage_);
    litVertexStage_ = 0;
    current_ = nullptr;
    glDeleteBuffers(static_cast<GLsizei>(frameBuffers_.size()), frameBuffers_.data());
    frameBuffers_.clear();
}

void Renderer::setTarget(unsigned framebuffer, int width, int height) {
    target_ = framebuffer;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void Renderer::sceneLoaded(Scene& s) {
    warmUpNext_ = warmUpOn_;  // a new level's first frame meets new kinds of draw
    env_ = Environment::fromJson(s.environment, [&](const std::string& w) {
        engine_.log().warning("scene \"" + s.name + "\": " + w);
    });
}

unsigned Renderer::texture(const std::string& name) {
    if (name.empty() || released_) return 0;
    auto it = textures_.find(name);
    if (it != textures_.end()) return it->second;
    gl::Image img = gl::builtinTexture(name);
    unsigned t = 0;
    if (!img.rgba.empty())
        t = makeRepeatingTexture(img);
    else
        engine_.log().warning("unknown texture \"" + name + "\" (drawn plain)");
    textures_[name] = t;  // unknown names are remembered too, so the warning comes once
    return t;
}

const Renderer::Mesh& Renderer::mesh(Shape shape, Vec3 size, float& capsuleYScale, bool coarse) {
    int key = static_cast<int>(shape);
    if (key < 0 || key > 5) key = 0;
    float aspect = 1;
    capsuleYScale = 1;
    if (shape == Shape::Capsule) {
        float d = std::max(std::fabs(size.x), std::fabs(size.z));
        aspect = d > 1e-5f ? std::clamp(std::fabs(size.y) / d, 1.0f, 20.0f) : 1.0f;
        aspect = std::round(aspect * 10) / 10;
        key = 100 + static_cast<int>(aspect * 10);
        capsuleYScale = 1 / aspect;
    }
    Shape kind = key >= 100 ? Shape::Capsule : static_cast<Shape>(key);
    if (coarse) key = -1 - key;  // the fewer-faced ones below zero
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    gl::MeshData data = gl::buildPrimitive(kind, aspect, coarse);
    Mesh& m = meshes_[key];
    // In the models' layout, white and with no tangent (what the constant attributes
    // gave them): drawn by the same program, shapes and models then share its build
    // for that layout rather than each costing one.
    std::vector<gl::ColorVertex> vertices(data.vertices.size());
    for (std::size_t i = 0; i < vertices.size(); ++i) {
        const gl::Vertex& v = data.vertices[i];
        vertices[i] = {v.px, v.py, v.pz, v.nx, v.ny, v.nz, v.u, v.v, 1, 1, 1, 1};
    }
    upload(m, vertices.data(), vertices.size() * sizeof(gl::ColorVertex), data.indices);
    return m;
}

// A vertex array with its two buffers, in the layout of gl::ColorVertex.
void Renderer::upload(Mesh& m, const void* vertices, std::size_t bytes, const std::vector<std::uint32_t>& indices) {
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), vertices, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * 4), indices.data(), GL_STATIC_DRAW);
    gl::bindColorLayout();
    if (baseInstance_) pointInstances(0, instanceVbo_);
    glBindVertexArray(0);
    m.count = static_cast<int>(indices.size());
}

const Renderer::Mesh* Renderer::modelMesh(const MeshRenderer& mr) { return modelMesh(mr.model, mr.node); }

// A node's mesh, uploaded on first use, with the node's stand-in for far off
// ("<node>_far" in the same model) when the model has one.
const Renderer::Mesh* Renderer::modelMesh(const std::string& model, const std::string& nodeName) {
    struct View { std::string_view model, node; };
    auto it = modelMeshes_.find(View{model, nodeName});
    if (it != modelMeshes_.end()) return it->second.count ? &it->second : nullptr;
    Mesh& m = modelMeshes_.emplace(NodeKey{model, nodeName}, Mesh{}).first->second;
    const ModelAsset* asset = models_.get(model);
    const ModelNode* node = asset ? asset->node(nodeName) : nullptr;
    if (asset && !node) engine_.log().warning("model \"" + model + "\" has no node \"" + nodeName + "\"");
    if (!node || node->mesh.indices.empty()) return nullptr;
    const auto& data = node->mesh;
    upload(m, data.vertices.data(), data.vertices.size() * sizeof(gl::ColorVertex), data.indices);
    m.center = (node->boundsMin + node->boundsMax) * 0.5f;
    m.extent = node->boundsMax - node->boundsMin;
    m.radius = (node->boundsMax - node->boundsMin).magnitude() * 0.5f;
    m.material = &node->material;
    bool mapped = std::any_of(node->surfaces.begin(), node->surfaces.end(), [](auto& s) { return s.maps.any(); });
    for (const ModelSurface& s : mapped ? node->surfaces : std::vector<ModelSurface>{}) {
        Maps maps{modelTexture(*asset, s.maps.baseColor), modelTexture(*asset, s.maps.normal),
                  modelTexture(*asset, s.maps.metalRough), modelTexture(*asset, s.maps.emissive), s.maps.normalScale};
        m.parts.push_back({s.firstIndex, s.indexCount, maps});
    }
    const std::string far = nodeName + kFarSuffix;
    if (!nodeName.empty() && !nodeName.ends_with(kFarSuffix) && asset->node(far)) m.far = modelMesh(model, far);
    return &m;
}

// A model's image as a mipmapped, repeating texture, made on first use; 0 for none.
unsigned Renderer::modelTexture(const ModelAsset& asset, int image) {
    if (image < 0 || image >= static_cast<int>(asset.images.size())) return 0;
    auto key = std::make_pair(asset.name, image);
    auto it = modelTextures_.find(key);
    if (it != modelTextures_.end()) return it->second;
    return modelTextures_[key] = makeRepeatingTexture(asset.images[image]);
}

// From the node's cached world pose (scale as the game sees it: no shear under
// a non-uniformly scaled, turned parent).
Mat4 Renderer::worldMatrix(const SceneObject& o) {
    const Node& n = o.node();
    return Mat4::trs(toGL(n.position()), toGL(n.rotation()), n.lossyScale());
}

void Renderer::ensureTargets(int w, int h, int samples) {
    if (softwareGL_) samples = 0;
    if (samples > 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        samples = std::min(samples, static_cast<int>(most));
    }
    if (w == fboW_ && h == fboH_ && samples == fboSamples_) return;
    unsigned fbos[2] = {msFbo_, fbo_}, rbs[3] = {msColor_, msDepth_, depth_};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(3, rbs);
    glDeleteTextures(1, &colorTex_);
    msFbo_ = msColor_ = msDepth_ = fbo_ = colorTex_ = depth_ = 0;
    fboW_ = w;
    fboH_ = h;
    fboSamples_ = samples;
    if (w <= 0 || h <= 0) return;
    auto make = [&](unsigned& fbo, unsigned& color, unsigned& depth, int s) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
        if (s > 0) {
            glGenRenderbuffers(1, &color);
            glBindRenderbuffer(GL_RENDERBUFFER, color);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
            return;
        }
        glActiveTexture(GL_TEXTURE0);
        glGenTextures(1, &color);
        glBindTexture(GL_TEXTURE_2D, color);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        linearClamped();
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
    };
    make(fbo_, colorTex_, depth_, 0);
    if (samples > 0) {
        make(msFbo_, msColor_, msDepth_, samples);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            // No multisampling here: draw straight into the plain target.
            engine_.log().warning("renderer: multisampling unavailable, drawing without it");
            unsigned rb[2] = {msColor_, msDepth_};
            glDeleteFramebuffers(1, &msFbo_);
            glDeleteRenderbuffers(2, rb);
            msFbo_ = msColor_ = msDepth_ = 0;
        }
    }
}

void Renderer::ensureShadowMap(int size) {
    if (size == shadowSize_) return;
    glDeleteFramebuffers(1, &shadowFbo_);
    glDeleteTextures(1, &shadowTex_);
    shadowFbo_ = shadowTex_ = 0;
    shadowSize_ = size;
    if (size <= 0) return;
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    linearClamped();
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);  // GL ES has no glDrawBuffer
    glReadBuffer(GL_NONE);
}

// ---- a frame ------------------------------------------------------------------------

void Renderer::collect(Pass& p) {
    for (Component* c : engine_.liveComponents()) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
            if (!mr->size.isFinite() || !mr->offset.isFinite()) continue;
            Item it{mr, {}, 0, false, true, mr->material, nullptr, nullptr, {}, 0, false};
            const Mesh* model = mr->model.empty() ? nullptr : modelMesh(*mr);
            if (!mr->model.empty() && !model) continue;
            float capsuleY = 1;
            Vec3 size = mr->size, offset = mr->offset;
            if (model && modelsAsBoxes_) {
                // The model's bounds as a box.
                it.mesh = &mesh(Shape::Box, size, capsuleY);
                // The centre moves with the instance's scale and turn, as the model would.
                const Vec3 c = model->center;
                offset = offset + mr->turn.normalized() * Vec3{size.x * c.x, size.y * c.y, size.z * c.z};
                size = Vec3{size.x * model->extent.x, size.y * model->extent.y, size.z * model->extent.z};
                model = nullptr;
            } else {
                it.mesh = model ? model : &mesh(mr->shape, mr->size, capsuleY);
            }
            size.y *= capsuleY;
            Mat4 local = Mat4::trs(toGL(offset), toGL(mr->turn.normalized()), size);
            it.model = worldMatrix(mr->object()) * local;
            if (model && !it.material) it.material = model->material;
            Vec3 ax{it.model.at(0, 0), it.model.at(1, 0), it.model.at(2, 0)};
            Vec3 ay{it.model.at(0, 1), it.model.at(1, 1), it.model.at(2, 1)};
            Vec3 az{it.model.at(0, 2), it.model.at(1, 2), it.model.at(2, 2)};
            // A bounding sphere, for the view's planes here and the shadow box's later.
            Vec3 pos = model ? it.model.transformPoint(toGL(model->center)) : it.model.origin();
            float radius = model ? model->radius * std::max({ax.magnitude(), ay.magnitude(), az.magnitude()})
                                 : 0.5f * (ax.magnitude() + ay.magnitude() + az.magnitude());
            it.center = pos;
            it.radius = radius;
            it.dist = (pos - p.eye).sqrMagnitude();
            it.blend = it.material && it.material->color.a < 0.999f;
            if (!model && (mr->shape == Shape::Box || mr->shape == Shape::Plane)) {
                // A flat slab wider than the shadow box both ways is the ground: nothing
                // lies under it to shade, and it would fill the whole shadow map.
                Vec3 half = (absV(ax) + absV(ay) + absV(az)) * 0.5f;
                float wide = std::min(half.x, half.z);
                it.ground = wide > env_.shadowDistance * 0.5f && half.y < wide * 0.05f;
            }
            // A side mirror is a small picture: what would cover less than a pixel
            // there is left out with what lies outside its view.
            bool speck = p.slot > 0 && radius * p.pixelScale < 0.5f * std::sqrt(it.dist);
            if (speck || outside(p.frustum, pos, radius)) {
                it.inView = false;
                ++stats_.culled;
            }
            chooseDetail(p, it, model ? nullptr : mr);
            p.items.push_back(it);
        } else if (auto* ls = dynamic_cast<LineStrip*>(c)) {
            p.lines.push_back(ls);
        } else if (auto* l = dynamic_cast<Light*>(c)) {
            if (l->lightType == LightType::Directional) continue;
            Mat4 w = worldMatrix(l->object());
            Pass::PointLight pl;
            pl.pos = w.origin();
            pl.range = std::max(0.01f, l->range);
            pl.color = scaled(toLinear(l->color), l->intensity);
            pl.spot = l->lightType == LightType::Spot;
            pl.dir = w.transformDir({0, 0, -1}).normalized();
            pl.cosOuter = std::cos(std::clamp(l->spotAngle, 1.0f, 179.0f) * 0.5f * kDeg2Rad);
            pl.dist = (pl.pos - p.eye).magnitude() - pl.range;
            p.lights.push_back(pl);
        }
    }
    // The lights nearest the camera win when there are too many.
    std::sort(p.lights.begin(), p.lights.end(), [](auto& a, auto& b) { return a.dist < b.dist; });
    const auto most = static_cast<std::size_t>(std::clamp(p.quality.maxLights, 0, 8));  // the shader holds 8
    if (p.lights.size() > most) p.lights.resize(most);
}

// A small sphere, capsule or cylinder is drawn with fewer faces, and a model node
// with a stand-in for far off is drawn as that: a radius under 24 pixels in the
// view, or under 24 texels in the shadow map, where a twelve-sided outline is off
// a true circle by less than a pixel and detail finer than a tenth of the whole
// is a pixel or two. A shadow is only an outline, softened over two texels, and
// on software GL every caster's triangle costs the frame's one thread its setup.
// A primitive's outline is its round section, of the radius measured here: its
// bounding sphere's, which the views cull with, is up to three times as large.
void Renderer::chooseDetail(const Pass& p, Item& it, const MeshRenderer* primitive) {
    it.shadowMesh = it.mesh;
    if (modelsAsBoxes_) return;
    const Mesh* coarse = it.mesh->far;
    float radius = it.radius;
    if (!coarse && primitive) {
        Shape s = primitive->shape;
        if (s != Shape::Sphere && s != Shape::Capsule && s != Shape::Cylinder) return;
        float capsuleY = 1;
        coarse = &mesh(s, primitive->size, capsuleY, true);
        auto axis = [&](int c) { return Vec3{it.model.at(0, c), it.model.at(1, c), it.model.at(2, c)}.magnitude(); };
        const float across = std::max(axis(0), axis(2));  // a cylinder's or capsule's round axes
        radius = 0.5f * (s == Shape::Sphere ? std::max(across, axis(1)) : across);
    }
    if (!coarse) return;
    float distance = std::max(0.01f, std::sqrt(it.dist));
    if (radius * p.pixelScale / distance < 24) it.mesh = coarse;
    float texel = env_.shadowDistance / std::max(1, p.quality.shadowMapSize);
    if (radius < 24 * texel) it.shadowMesh = coarse;
}

void Renderer::frustumOf(Pass& p) {
    p.viewProj = p.proj * p.view;
    p.frustum = planesOf(p.viewProj);
}

// A view from a node's pose (its world matrix, GL space) with a vertical field of view.
void Renderer::aim(Pass& p, const Mat4& pose, float fov, float aspect, float nearClip, float farClip) {
    p.eye = pose.origin();
    Vec3 fwd = pose.transformDir({0, 0, -1}).normalized(), up = pose.transformDir({0, 1, 0}).normalized();
    p.eyeForward = fwd;
    p.view = Mat4::lookAlong(p.eye, fwd, up);
    float nearZ = std::max(0.01f, nearClip), farZ = std::max(nearZ + 0.1f, farClip);
    p.proj = Mat4::perspective(std::clamp(fov, 1.0f, 179.0f), aspect, nearZ, farZ);
    frustumOf(p);
}

// The camera, sun and sky colours of this frame, and what it draws.
void Renderer::setUpPass(Pass& p) {
    p.quality = QualitySettings::forLevel(engine_.qualityLevel(), softwareGL_);
    if (scaleOverride_ > 0) p.quality.resolutionScale = scaleOverride_;

    // Camera.
    Camera* cam = renderingCamera(engine_);
    float aspect = static_cast<float>(width_) / height_;
    Color clear = Camera().clearColor;
    if (cam) {
        aim(p, worldMatrix(cam->object()), cam->fieldOfView, aspect, cam->nearClip, cam->farClip);
        clear = cam->clearColor;
    } else {
        p.eye = toGL(Vec3{0, 8, -14});
        p.eyeForward = (toGL(Vec3{0, 0, 0}) - p.eye).normalized();
        p.view = Mat4::lookAlong(p.eye, p.eyeForward, {0, 1, 0});
        p.proj = Mat4::perspective(60, aspect, 0.1f, 1000);
        frustumOf(p);
    }

    // Sun: a directional light of the scene, else the environment's.
    Light* sun = nullptr;
    engine_.forEachComponent<Light>([&](Light& l) {
        if (l.lightType == LightType::Directional && l.isActiveAndEnabled() && (!sun || l.intensity > sun->intensity))
            sun = &l;
    });
    if (sun) {
        p.sunDir = -worldMatrix(sun->object()).transformDir({0, 0, -1}).normalized();
        p.sunColor = scaled(toLinear(sun->color), sun->intensity);
    } else {
        p.sunDir = -toGL(env_.sunDirection);
        p.sunColor = scaled(toLinear(env_.sunColor), env_.sunIntensity);
    }

    // Sky colours from the sky material (or the camera's clear colour).
    Color skyBase = engine_.skyMaterial ? engine_.skyMaterial->color : clear;
    p.zenith = lerp(skyBase, Color::bytes(40, 80, 150), 0.25f);
    p.horizon = lerp(skyBase, Color::white(), 0.55f);
    p.ground = lerp(p.horizon, Color::bytes(110, 105, 95), 0.5f);
    p.fog = env_.fogColor.a > 0 ? env_.fogColor : p.horizon;

    p.pixelScale = 0.5f * static_cast<float>(height_) * p.proj.at(1, 1);
    collect(p);
    stats_.meshes = static_cast<int>(p.items.size());
    stats_.lines = static_cast<int>(p.lines.size());
    stats_.lights = static_cast<int>(p.lights.size());
}

namespace {

// Milliseconds since the last lap, once the GL has finished; nothing when off.
class StageClock {
public:
    explicit StageClock(bool on) : on_(on), last_(std::chrono::steady_clock::now()) {}
    void lap(float& into) {
        if (!on_) return;
        glFinish();
        auto now = std::chrono::steady_clock::now();
        into = std::chrono::duration<float, std::milli>(now - last_).count();
        last_ = now;
    }

private:
    bool on_;
    std::chrono::steady_clock::time_point last_;
};

}  // namespace

// The pass of this slot, as new but with its lists' room kept from the frames before.
Renderer::Pass& Renderer::freshPass(int slot) {
    while (passes_.size() <= static_cast<std::size_t>(slot)) passes_.push_back(std::make_unique<Pass>());
    Pass& p = *passes_[slot];
    auto items = std::move(p.items);
    auto lines = std::move(p.lines);
    auto lights = std::move(p.lights);
    p = Pass{};
    p.slot = slot;
    p.items = std::move(items);
    p.lines = std::move(lines);
    p.lights = std::move(lights);
    p.items.clear();
    p.lines.clear();
    p.lights.clear();
    return p;
}

void Renderer::render() {
    stats_ = {};
    if (released_) return;
    if (warmUp_ && warmUp_->finished()) warmUp_.reset();
    StageClock clock(stageTiming_);
    Pass& p = freshPass(0);
    setUpPass(p);

    // Internal targets at the preset's resolution.
    int w = std::max(1, static_cast<int>(width_ * p.quality.resolutionScale));
    int h = std::max(1, static_cast<int>(height_ * p.quality.resolutionScale));
    ensureTargets(w, h, p.quality.msaaSamples);
    p.shadows = env_.shadows && p.quality.shadowMapSize > 0;
    ensureShadowMap(p.shadows ? p.quality.shadowMapSize : 0);
    if (warmUpNext_) startWarmUp(p);
    clock.lap(stats_.prepareMs);
    if (p.shadows) drawShadows(p);
    stats_.shadows = p.shadows;
    clock.lap(stats_.shadowMs);

    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(p.horizon.r, p.horizon.g, p.horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawScene(p);
    clock.lap(stats_.sceneMs);

    // Resolve and scale to the target.
    if (msFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    copyScene(0, 0, 1, 1);
    drawMirrors(p, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    glBindVertexArray(0);
    if (warmUp_) warmUp_->stop();  // what it would build next, this frame has
    clock.lap(stats_.presentMs);
}

// Each side mirror draws into a corner of the plain internal target (it has a
// depth buffer; the window's framebuffer has none), is copied to the screen
// flipped left to right, and gets a dark frame. No shadows: a mirror is small.
void Renderer::drawMirrors(const Pass& main, int w, int h) {
    if (engine_.qualityLevel() < 1) return;
    const Vec2 screen{static_cast<float>(width_), static_cast<float>(height_)};
    const float k = uiScale(screen), top = uiSafeArea(screen).y, s = static_cast<float>(w) / width_;
    int slot = 0;
    mirrors_.clear();
    engine_.forEachComponent<MirrorView>([&](MirrorView& m) { mirrors_.push_back(&m); });
    for (MirrorView* m : mirrors_) {
        if (!m->isActiveAndEnabled() || m->size.x <= 0 || m->size.y <= 0) continue;
        int rw = static_cast<int>(m->size.x * k), rh = static_cast<int>(m->size.y * k);
        int x = static_cast<int>(m->rightSide ? width_ - (m->offset.x + m->size.x) * k : m->offset.x * k);
        int y = height_ - static_cast<int>(top + m->offset.y * k) - rh;  // GL rows count from the bottom
        int ix = static_cast<int>(x * s), iy = static_cast<int>(y * s);
        int iw = std::max(1, static_cast<int>(rw * s)), ih = std::max(1, static_cast<int>(rh * s));
        if (rw < 2 || rh < 2 || ix < 0 || iy < 0 || ix + iw > w || iy + ih > h) continue;

        Pass& p = freshPass(++slot);
        p.quality = main.quality;
        p.sunDir = main.sunDir;
        p.sunColor = main.sunColor;
        p.zenith = main.zenith;
        p.horizon = main.horizon;
        p.ground = main.ground;
        p.fog = main.fog;
        aim(p, worldMatrix(m->object()), m->fieldOfView, static_cast<float>(rw) / rh, 0.1f, m->farClip);
        p.pixelScale = 0.5f * static_cast<float>(rh) * p.proj.at(1, 1);
        collect(p);

        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glViewport(ix, iy, iw, ih);
        glEnable(GL_SCISSOR_TEST);
        glScissor(ix, iy, iw, ih);
        glDepthMask(GL_TRUE);
        glClearColor(p.horizon.r, p.horizon.g, p.horizon.b, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawScene(p);

        int frame = std::max(2, static_cast<int>(3 * k));
        glBindFramebuffer(GL_FRAMEBUFFER, target_);
        glScissor(x - frame, y - frame, rw + 2 * frame, rh + 2 * frame);
        glClearColor(0.08f, 0.09f, 0.11f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
        glViewport(x, y, rw, rh);
        const float fw = static_cast<float>(w), fh = static_cast<float>(h);
        copyScene((ix + iw) / fw, iy / fh, -iw / fw, ih / fh);  // flipped left to right
    }
}

// Draws a rectangle of the scene's resolved colour (texture coordinates) over
// the bound target's viewport, filtered.
void Renderer::copyScene(float x, float y, float w, float h) {
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(copyProgram_);
    glUniform4f(copySource_, x, y, w, h);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, colorTex_);
    if (warmUp_) reached({WarmDraw::Copy, 0, {textureKind(colorTex_)}});
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
}

// Whether a caster's shadow can fall in view: its bounding sphere swept along
// the light down to 5 m below the origin (lower than any ground) must meet the
// camera's side and near planes.
bool Renderer::shadesView(const Pass& p, const Item& it) {
    const float down = std::max(0.05f, p.sunDir.y);  // towards the sun: up
    const float reach = std::clamp((it.center.y + it.radius + 5) / down, 0.0f, env_.shadowDistance * 4);
    const Vec3 travel = -p.sunDir * reach;
    for (int i = 0; i < 5; ++i) {  // left, right, bottom, top, near: not the far plane
        const auto& pl = p.frustum[i];
        float start = pl[0] * it.center.x + pl[1] * it.center.y + pl[2] * it.center.z + pl[3];
        float end = start + pl[0] * travel.x + pl[1] * travel.y + pl[2] * travel.z;
        if (start < -it.radius && end < -it.radius) return false;
    }
    return true;
}

void Renderer::drawShadows(Pass& p) {
    // An orthographic box around the part of the view near the camera,
    // snapped to whole texels so the edges do not crawl as the camera moves.
    float radius = env_.shadowDistance * 0.5f;
    Vec3 center = p.eye + p.eyeForward * radius;
    Vec3 up = std::fabs(p.sunDir.y) > 0.95f ? Vec3{0, 0, 1} : Vec3{0, 1, 0};
    Mat4 lightView = Mat4::lookAlong({0, 0, 0}, -p.sunDir, up);
    Vec3 c = lightView.transformPoint(center);
    float texel = 2 * radius / shadowSize_;
    c.x = std::floor(c.x / texel) * texel;
    c.y = std::floor(c.y / texel) * texel;
    float depth = radius * 4;
    Mat4 proj = Mat4::ortho(c.x - radius, c.x + radius, c.y - radius, c.y + radius, -c.z - depth, -c.z + depth);
    p.shadowVP = proj * lightView;

    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);  // thin planes and open shapes cast too
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 2.0f);
    glUseProgram(depthProgram_);
    if (warmUp_) reached({WarmDraw::Depth});
    glUniformMatrix4fv(depthViewProj_, 1, GL_FALSE, p.shadowVP.m);
    Planes box = planesOf(p.shadowVP);
    order_.clear();
    for (const Item& it : p.items) {
        if (!it.mr->castShadows || it.blend || it.ground) continue;
        if (outside(box, it.center, it.radius) || !shadesView(p, it)) ++stats_.shadowCulled;
        else order_.push_back(&it);
    }
    stats_.shadowCasters = static_cast<int>(order_.size());
    makeBatches(order_, true, true);
    uploadInstances(grouped_);
    for (const Batch& b : batches_) {
        bindInstances(*b.mesh, b.first);
        drawInstances(b.mesh->count, 0, b.count);
        ++stats_.drawCalls;
        stats_.shadowTriangles += b.mesh->count / 3 * b.count;
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::drawSky(Pass& p) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glUseProgram(skyProgram_);
    Mat4 inv = gl::inverse(p.viewProj);
    glUniformMatrix4fv(skyInvVP_, 1, GL_FALSE, inv.m);
    glUniform3f(skyZenith_, p.zenith.r, p.zenith.g, p.zenith.b);
    glUniform3f(skyHorizon_, p.horizon.r, p.horizon.g, p.horizon.b);
    glUniform3f(skyGround_, p.ground.r, p.ground.g, p.ground.b);
    glUniform3f(skySunDir_, p.sunDir.x, p.sunDir.y, p.sunDir.z);
    Color sc{std::min(1.0f, p.sunColor.r), std::min(1.0f, p.sunColor.g), std::min(1.0f, p.sunColor.b)};
    glUniform3f(skySunColor_, sc.r, sc.g, sc.b);
    // A textured sky material draws its texture as the cloud layer (its offset drifts it).
    const Material* sky = engine_.skyMaterial;
    unsigned clouds = sky ? texture(sky->texture) : 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, clouds ? clouds : whiteTexture_);
    if (warmUp_) reached(skyKind());
    glUniform1i(skyClouds_, 0);
    glUniform1f(skyCloudsOn_, clouds ? 1.0f : 0.0f);
    if (clouds) glUniform4f(skyCloudUV_, sky->textureScale.x, sky->textureScale.y, sky->textureOffset.x, sky->textureOffset.y);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++stats_.drawCalls;
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
}

void Renderer::useMaterial(const Material* m, Color tint) {
    Color col = m ? m->color : Color::bytes(180, 180, 180);
    col = {col.r * tint.r, col.g * tint.g, col.b * tint.b, col.a * tint.a};
    glUniform4f(current_->color, col.r, col.g, col.b, col.a);
    unsigned tex = m ? texture(m->texture) : 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
    if (m && tex) current_->setUVTransform(m->textureScale.x, m->textureScale.y, m->textureOffset.x, m->textureOffset.y);
    else current_->setUVTransform(1, 1, 0, 0);
    // Linear once here rather than in every pixel.
    Color e = m && m->isKeywordEnabled("_EMISSION") ? toLinear(m->emissionColor) : Color{0, 0, 0, 1};
    glUniform3f(current_->emission, e.r, e.g, e.b);
    glUniform1f(current_->smooth, m ? clamp01(m->smoothness) : 0.3f);
    glUniform1f(current_->metal, m ? clamp01(m->metallic) : 0.0f);
}

// The lit variant with these features in use, with material `m`'s uniforms.
void Renderer::useLit(unsigned features, const Material* m) {
    auto& program = lit_[features % gl::kLitVariants];
    if (!program) program = makeLit(features);
    if (program.get() != current_) {
        program->use();
        current_ = program.get();
        materialSet_ = false;
    }
    if (!materialSet_ || m != currentMaterial_) {
        useMaterial(m, Color::white());
        currentMaterial_ = m;
        materialSet_ = true;
    }
}

// What every lit program of the pass reads, in the pass's own buffer.
void Renderer::uploadFrame(const Pass& p) {
    FrameBlock f{};
    std::copy(p.viewProj.m, p.viewProj.m + 16, f.viewProj);
    std::copy(p.shadowVP.m, p.shadowVP.m + 16, f.shadowVP);
    auto put = [](float* to, float x, float y, float z) { to[0] = x, to[1] = y, to[2] = z; };
    put(f.eye, p.eye.x, p.eye.y, p.eye.z);
    put(f.sunDir, p.sunDir.x, p.sunDir.y, p.sunDir.z);
    put(f.sunColor, p.sunColor.r, p.sunColor.g, p.sunColor.b);
    Color sky = toLinear(env_.ambientColor), ground = toLinear(env_.groundColor), fog = toLinear(p.fog);
    put(f.ambientSky, sky.r, sky.g, sky.b);
    put(f.ambientGround, ground.r, ground.g, ground.b);
    put(f.fogColor, fog.r, fog.g, fog.b);
    f.fogDensity = env_.fog ? env_.fogDensity : 0.0f;
    f.exposure = env_.exposure;
    f.shadowTexel = p.shadows ? 1.0f / shadowSize_ : 0.0f;
    f.lightCount = static_cast<std::int32_t>(p.lights.size());
    for (std::size_t i = 0; i < p.lights.size(); ++i) {
        const auto& l = p.lights[i];
        float* a = f.lightPos + i * 4;
        a[0] = l.pos.x, a[1] = l.pos.y, a[2] = l.pos.z, a[3] = l.range;
        float* b = f.lightColor + i * 4;
        b[0] = l.color.r, b[1] = l.color.g, b[2] = l.color.b, b[3] = l.spot ? 1.0f : 0.0f;
        float* c = f.lightDir + i * 4;
        c[0] = l.dir.x, c[1] = l.dir.y, c[2] = l.dir.z, c[3] = l.cosOuter;
    }
    while (frameBuffers_.size() <= static_cast<std::size_t>(p.slot)) {
        unsigned b = 0;
        glGenBuffers(1, &b);
        frameBuffers_.push_back(b);
    }
    // A buffer per pass, its storage renewed: no wait for the frame before.
    glBindBuffer(GL_UNIFORM_BUFFER, frameBuffers_[p.slot]);
    glBufferData(GL_UNIFORM_BUFFER, sizeof f, &f, GL_STREAM_DRAW);
    glBindBufferBase(GL_UNIFORM_BUFFER, kFrameBinding, frameBuffers_[p.slot]);
}

// The features every lit draw of the pass has: shadows, point and spot lights.
unsigned Renderer::passFeatures(const Pass& p) {
    return (p.shadows ? gl::kLitShadows : 0u) | (p.lights.empty() ? 0u : gl::kLitLights);
}

// Opaque meshes, lines and sky, then the see-through meshes far to near, into
// the bound target; the same for the main view and the mirrors.
void Renderer::drawScene(Pass& p) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
    uploadFrame(p);
    drawItems(p, false);
    drawLines(p);
    drawSky(p);  // after the opaque scene: only the uncovered pixels pay for it
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    drawItems(p, true);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
}

void Renderer::drawItems(Pass& p, bool blended) {
    current_ = nullptr;  // the material uniforms are set anew in every pass
    mapsBound_ = false;  // other passes used these units
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, p.shadows ? shadowTex_ : 0);
    glActiveTexture(GL_TEXTURE0);

    batchItems(p, blended);
    uploadInstances(grouped_);
    for (const Batch& b : batches_) {
        bindInstances(*b.mesh, b.first);
        drawBatch(passFeatures(p), *b.mesh, b.material, b.count, blended);
    }
    glActiveTexture(GL_TEXTURE0);
}

// The pass's opaque or see-through items in view, in batches (batches_, grouped_).
void Renderer::batchItems(const Pass& p, bool blended) {
    std::vector<const Item*>& order = order_;
    order.clear();
    for (const Item& it : p.items)
        if (it.blend == blended && it.inView) order.push_back(&it);
    if (blended)  // far to near
        std::sort(order.begin(), order.end(), [](const Item* a, const Item* b) { return a->dist > b->dist; });
    else  // near to far, the ground last: the depth test then skips hidden pixels early
        std::sort(order.begin(), order.end(), [](const Item* a, const Item* b) {
            return a->ground != b->ground ? b->ground : a->dist < b->dist;
        });
    // Opaque batches follow their nearest member; blended ones keep far to near.
    makeBatches(order, !blended, false);
}

bool Renderer::mapped(const Maps& m) { return m.base || m.normal || m.metalRough || m.emissive; }

// What a surface's maps add to the lit variant.
unsigned Renderer::partFeatures(const Maps& m) { return m.normal ? gl::kLitNormalMap : mapped(m) ? gl::kLitMaps : 0u; }

// The whole mesh at once, or each of its parts with its own maps.
void Renderer::drawBatch(unsigned features, const Mesh& mesh, const Material* material, int instances, bool blended) {
    if (mesh.parts.empty()) {
        useLit(features, material);
        if (warmUp_) reached(litKind(features, material, nullptr, blended));
        drawInstances(mesh.count, 0, instances);
        ++stats_.drawCalls;
        stats_.triangles += mesh.count / 3 * instances;
        return;
    }
    for (const Part& part : mesh.parts) {
        const Maps& m = part.maps;
        const bool hasMaps = mapped(m);
        useLit(features | partFeatures(m), material);
        if (hasMaps) useMaps(m);
        if (m.normal) glUniform1f(current_->normalScale, m.normalScale);
        if (warmUp_) reached(litKind(features | partFeatures(m), material, hasMaps ? &m : nullptr, blended));
        const auto offset = static_cast<std::size_t>(part.first) * sizeof(std::uint32_t);
        drawInstances(part.count, offset, instances);
        ++stats_.drawCalls;
        stats_.triangles += part.count / 3 * instances;
    }
}

// Units 2 to 5: base colour, normal, metal-roughness and emission maps; white
// where a surface has none, which leaves its colours as the material gives them.
void Renderer::useMaps(const Maps& maps) {
    if (mapsBound_ && maps == boundMaps_) return;
    boundMaps_ = maps;
    mapsBound_ = true;
    const unsigned units[4] = {maps.base, maps.normal, maps.metalRough, maps.emissive};
    for (int i = 0; i < 4; ++i) {
        glActiveTexture(GL_TEXTURE2 + i);
        glBindTexture(GL_TEXTURE_2D, units[i] ? units[i] : whiteTexture_);
    }
    glActiveTexture(GL_TEXTURE0);
}

// Sorts `order` into batches of one mesh (and material, when asked) in grouped_.
// With `anyOrder` every item of a kind joins its batch, batches ranked by their
// first item; otherwise only neighbours share one, so the order is kept.
void Renderer::makeBatches(std::vector<const Item*>& order, bool anyOrder, bool forShadow) {
    batches_.clear();
    std::vector<int>& batchOf = batchOf_;
    batchOf.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Item* it = order[i];
        const Material* mat = forShadow ? nullptr : it->material;
        const Mesh* mesh = forShadow ? it->shadowMesh : it->mesh;
        auto same = [&](const Batch& b) { return b.mesh == mesh && b.material == mat; };
        int found = -1;
        if (anyOrder) {
            for (std::size_t b = 0; b < batches_.size() && found < 0; ++b)
                if (same(batches_[b])) found = static_cast<int>(b);
        } else if (!batches_.empty() && same(batches_.back())) {
            found = static_cast<int>(batches_.size()) - 1;
        }
        if (found < 0) {
            batches_.push_back({mesh, mat, 0, 0});
            found = static_cast<int>(batches_.size()) - 1;
        }
        batchOf[i] = found;
        ++batches_[found].count;
    }
    int first = 0;
    for (Batch& b : batches_) {
        b.first = first;
        first += b.count;
        b.count = 0;
    }
    grouped_.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        Batch& b = batches_[batchOf[i]];
        grouped_[b.first + b.count++] = order[i];
    }
}

// One upload per pass: every item's model and normal matrix.
void Renderer::uploadInstances(const std::vector<const Item*>& order) {
    instances_.resize(order.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        std::copy(order[i]->model.m, order[i]->model.m + 16, instances_[i].model);
        gl::normalMatrix(order[i]->model, instances_[i].normal);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances_.size() * sizeof(Instance)), instances_.data(),
                 GL_STREAM_DRAW);
}

// The mesh's vertex array with its per-instance matrices from item `first` on.
void Renderer::bindInstances(const Mesh& m, int first) {
    glBindVertexArray(m.vao);
    firstInstance_ = first;
    if (!baseInstance_) pointInstances(static_cast<std::size_t>(first) * sizeof(Instance), instanceVbo_);
}

void Renderer::setWarmUp(bool on) { warmUpNext_ = warmUpOn_ = on && softwareGL_ && !released_; }

// How the driver's shader builds see texture `id`: its kind and whether its sides
// are powers of two. Looked up once, before the frame draws (it binds unit 0).
std::uint8_t Renderer::textureKind(unsigned id) {
    auto known = textureKinds_.find(id);
    if (known != textureKinds_.end()) return known->second;
    if (!lookingUpKinds_) return 0xff;  // matches no kind
    std::uint8_t out = static_cast<std::uint8_t>(TextureKind::None);
    if (id == whiteTexture_) out = static_cast<std::uint8_t>(TextureKind::White);
    else if (id == shadowTex_) out = static_cast<std::uint8_t>(TextureKind::Shadow);
    else if (id) {
        GLint w = 0, h = 0;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, id);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
        auto pot = [](GLint n) { return n > 0 && (n & (n - 1)) == 0; };
        auto kind = id == colorTex_ ? TextureKind::Scene : TextureKind::Repeating;
        out = static_cast<std::uint8_t>(static_cast<int>(kind) | (pot(w) ? kWidePot : 0) | (pot(h) ? kHighPot : 0));
    }
    return textureKinds_[id] = out;
}

// A lit draw's kind: its variant, its material's texture and its maps (null: none).
WarmDraw Renderer::litKind(unsigned features, const Material* m, const Maps* maps, bool blended) {
    unsigned t = m ? texture(m->texture) : 0;
    WarmDraw d{WarmDraw::Lit, features, {textureKind(t ? t : whiteTexture_)}, blended};
    if (features & gl::kLitShadows) d.textures[1] = textureKind(shadowTex_);
    const unsigned units[4] = {maps ? maps->base : 0, maps ? maps->normal : 0, maps ? maps->metalRough : 0,
                               maps ? maps->emissive : 0};
    for (int i = 0; i < 4 && maps; ++i) d.textures[2 + i] = textureKind(units[i] ? units[i] : whiteTexture_);
    return d;
}

// The frame has come to this kind of draw: the warm-up stops short of it.
void Renderer::reached(const WarmDraw& kind) {
    if (warmUp_) warmUp_->reached(kind);
}

// The kinds of draw of this frame's main view, in the order it meets them, to a
// thread that takes them from the other end.
void Renderer::startWarmUp(const Pass& p) {
    warmUpNext_ = false;
    lookingUpKinds_ = true;
    std::vector<WarmDraw> kinds;
    auto add = [&kinds](const WarmDraw& d) {
        if (std::find(kinds.begin(), kinds.end(), d) == kinds.end()) kinds.push_back(d);
    };
    const unsigned base = passFeatures(p);
    auto addBatches = [&](bool blended) {
        batchItems(p, blended);
        for (const Batch& b : batches_) {
            if (b.mesh->parts.empty()) add(litKind(base, b.material, nullptr, blended));
            for (const Part& part : b.mesh->parts) add(litKind(base | partFeatures(part.maps), b.material,
                                                               mapped(part.maps) ? &part.maps : nullptr, blended));
        }
    };
    if (p.shadows) add({WarmDraw::Depth});
    addBatches(false);
    for (const LineStrip* ls : p.lines) add(litKind(base, ls->material, nullptr, false));
    add(skyKind());
    addBatches(true);
    add({WarmDraw::Copy, 0, {textureKind(colorTex_)}});
    lookingUpKinds_ = false;
    warmUp_ = std::make_unique<ShaderWarmUp>(std::move(kinds), !epoxy_is_desktop_gl(), litVertexStage_ != 0);
}

WarmDraw Renderer::skyKind() {
    const Material* sky = engine_.skyMaterial;
    unsigned clouds = sky ? texture(sky->texture) : 0;
    return {WarmDraw::Sky, 0, {textureKind(clouds ? clouds : whiteTexture_)}};
}

void Renderer::setSeparateStages(bool on) {
    on = on && gl::canSeparateStages();
    if (released_ || on == (litVertexStage_ != 0)) return;
    for (auto& l : lit_) l.reset();
    current_ = nullptr;
    glDeleteProgram(litVertexStage_);
    litVertexStage_ = 0;
    if (!on) return;
    try {
        litVertexStage_ = gl::linkStage(GL_VERTEX_SHADER, gl::kLitVS, "lit");
        LitProgram::bindFrameBlock(litVertexStage_);
    } catch (const std::runtime_error& e) {
        separateStagesFailed(e.what());
    }
}

// A driver that cannot build the stages apart still draws: each variant linked whole.
void Renderer::separateStagesFailed(const std::string& why) {
    engine_.log().warning(std::string("renderer: the lit shader stages could not be built apart (") + why +
                          "); linking each variant whole");
    setSeparateStages(false);
}

std::unique_ptr<Renderer::LitProgram> Renderer::makeLit(unsigned features) {
    if (litVertexStage_) {
        try {
            return std::make_unique<LitProgram>(features, litVertexStage_);
        } catch (const std::runtime_error& e) {
            separateStagesFailed(e.what());
        }
    }
    return std::make_unique<LitProgram>(features, 0);
}

void Renderer::setBaseInstance(bool on) {
    on = on && canBaseInstance_;
    if (on == baseInstance_ || released_) return;
    baseInstance_ = on;
    if (!on) return;  // the next batches move the arrays themselves
    auto repoint = [this](auto& meshes) {
        for (auto& entry : meshes) {
            glBindVertexArray(entry.second.vao);
            pointInstances(0, instanceVbo_);
        }
    };
    repoint(meshes_);
    repoint(modelMeshes_);
    glBindVertexArray(0);
}

// The bound vertex array's per-instance matrices, from byte `base` of `buffer`.
void Renderer::pointInstances(std::size_t base, unsigned buffer) {
    static_assert(sizeof(Instance) == gl::kInstanceBytes, "the instance layout");
    gl::pointInstanceLayout(base, buffer);
}

// `count` indices from `indexOffset` (bytes), for the bound batch's instances.
void Renderer::drawInstances(int count, std::size_t indexOffset, int instances) {
    void* indices = reinterpret_cast<void*>(indexOffset);
    if (baseInstance_)
        glDrawElementsInstancedBaseInstance(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices, instances,
                                            static_cast<unsigned>(firstInstance_));
    else
        glDrawElementsInstanced(GL_TRIANGLES, count, GL_UNSIGNED_INT, indices, instances);
}

// Camera-facing ribbons, one quad per segment, widths eased from start to end.
void Renderer::drawLines(Pass& p) {
    if (p.lines.empty()) return;
    glDisable(GL_CULL_FACE);
    std::vector<gl::ColorVertex>& verts = lineVertices_;
    for (const LineStrip* ls : p.lines) {
        int count = std::min(ls->positionCount, static_cast<int>(ls->points.size()));
        if (count < 2) continue;
        std::vector<Vec3>& pts = linePoints_;
        pts.clear();
        Mat4 w = ls->useWorldSpace ? Mat4() : worldMatrix(ls->object());
        for (int i = 0; i < count; ++i) {
            Vec3 q = ls->points[i];
            if (!q.isFinite()) q = Vec3{};
            pts.push_back(ls->useWorldSpace ? toGL(q) : w.transformPoint(toGL(q)));
        }
        float total = 0;
        for (int i = 1; i < count; ++i) total += (pts[i] - pts[i - 1]).magnitude();
        if (total <= 1e-6f) continue;
        verts.clear();
        float along = 0;
        for (int i = 0; i < count; ++i) {
            Vec3 t = (pts[std::min(i + 1, count - 1)] - pts[std::max(i - 1, 0)]).normalized();
            Vec3 toEye = (p.eye - pts[i]).normalized();
            Vec3 side = cross(t, toEye).normalized();
            if (i > 0) along += (pts[i] - pts[i - 1]).magnitude();
            float k = along / total;
            float width = (ls->startWidth + (ls->endWidth - ls->startWidth) * k) * ls->widthMultiplier;
            Vec3 a = pts[i] + side * (width * 0.5f), b = pts[i] - side * (width * 0.5f);
            verts.push_back({a.x, a.y, a.z, toEye.x, toEye.y, toEye.z, 0, k, 1, 1, 1, 1});
            verts.push_back({b.x, b.y, b.z, toEye.x, toEye.y, toEye.z, 1, k, 1, 1, 1, 1});
        }
        useLit(passFeatures(p), ls->material);
        useMaterial(ls->material, ls->color);
        if (warmUp_) reached(litKind(passFeatures(p), ls->material, nullptr, false));
        materialSet_ = false;  // tinted: not the material's own uniforms
        glBindVertexArray(lineVao_);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(gl::ColorVertex), verts.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<int>(verts.size()));
        ++stats_.drawCalls;
    }
    glEnable(GL_CULL_FACE);
}

// ---- matrices -------------------------------------------------------------------------


}  // namespace cy
