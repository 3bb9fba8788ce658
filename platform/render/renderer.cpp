#include "platform/render/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

#include "platform/core/scene.h"
#include "platform/render/meshes.h"
#include "platform/render/textures.h"

namespace cy {

using gl::Mat4;
using gl::toGL;

// ---- environment and presets ------------------------------------------------

namespace {

bool readColor(const Json& j, Color& out) {
    if (j.is_string()) {
        std::string s = j.get<std::string>();
        if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
        unsigned long v = 0;
        try { v = std::stoul(s.substr(1), nullptr, 16); } catch (...) { return false; }
        if (s.size() == 7) v = (v << 8) | 0xff;
        out = Color::bytes(int((v >> 24) & 255), int((v >> 16) & 255), int((v >> 8) & 255), int(v & 255));
        return true;
    }
    if (!j.is_array() || (j.size() != 3 && j.size() != 4)) return false;
    float f[4] = {1, 1, 1, 1};
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        f[i] = j[i].get<float>();
    }
    out = {f[0], f[1], f[2], f[3]};
    return true;
}

bool readVec3(const Json& j, Vec3& out) {
    if (!j.is_array() || j.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

bool readNumber(const Json& j, float& out, float lo, float hi) {
    if (!j.is_number()) return false;
    float v = j.get<float>();
    if (!std::isfinite(v) || v < lo || v > hi) return false;
    out = v;
    return true;
}

}  // namespace

Environment Environment::fromJson(const Json& j, const std::function<void(const std::string&)>& warn) {
    Environment e;
    if (j.is_null()) return e;
    if (!j.is_object()) {
        warn("environment: expected an object");
        return e;
    }
    for (auto& [k, v] : j.items()) {
        bool ok = true;
        if (k == "sunDirection") {
            Vec3 d;
            ok = readVec3(v, d) && d.sqrMagnitude() > 1e-6f;
            if (ok) e.sunDirection = d.normalized();
        } else if (k == "sunColor") ok = readColor(v, e.sunColor);
        else if (k == "sunIntensity") ok = readNumber(v, e.sunIntensity, 0, 20);
        else if (k == "ambientColor") ok = readColor(v, e.ambientColor);
        else if (k == "groundColor") ok = readColor(v, e.groundColor);
        else if (k == "fog") ok = v.is_boolean() && ((e.fog = v.get<bool>()), true);
        else if (k == "fogColor") ok = readColor(v, e.fogColor);
        else if (k == "fogDensity") ok = readNumber(v, e.fogDensity, 0, 1);
        else if (k == "shadows") ok = v.is_boolean() && ((e.shadows = v.get<bool>()), true);
        else if (k == "shadowDistance") ok = readNumber(v, e.shadowDistance, 1, 1000);
        else if (k == "exposure") ok = readNumber(v, e.exposure, 0.05f, 20);
        else {
            warn("environment: unknown key \"" + k +
                 "\" (known: sunDirection, sunColor, sunIntensity, ambientColor, groundColor, fog, fogColor, "
                 "fogDensity, shadows, shadowDistance, exposure)");
            continue;
        }
        if (!ok) warn("environment: bad value for \"" + k + "\" (kept the default)");
    }
    return e;
}

QualitySettings QualitySettings::forLevel(int level) {
    if (level <= 0) return {0.75f, 0, 0};
    if (level == 1) return {1.0f, 2, 0};
    return {1.0f, 4, 2048};
}

// ---- shaders ------------------------------------------------------------------

namespace {

// Written in the common subset of GLSL 3.30 core and GLSL ES 3.00.
const char* kHeader = "#version 330 core\nprecision highp float;\nprecision highp sampler2DShadow;\n";

const char* kLitVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormalMat;
uniform mat4 uShadowVP;
uniform vec4 uUVTransform;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vShadow;
void main() {
    vec4 w = uModel * vec4(aPos, 1.0);
    vWorld = w.xyz;
    vNormal = uNormalMat * aNormal;
    vUV = aUV * uUVTransform.xy + uUVTransform.zw;
    vShadow = uShadowVP * w;
    gl_Position = uViewProj * w;
}
)";

const char* kLitFS = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uTex;
uniform vec3 uEmission;
uniform float uSmooth;
uniform float uMetal;
uniform vec3 uEye;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uExposure;
uniform int uLightCount;
uniform vec4 uLightPos[8];
uniform vec4 uLightColor[8];
uniform vec4 uLightDir[8];
uniform sampler2DShadow uShadowMap;
uniform float uShadowOn;
uniform float uShadowTexel;

vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }

float sunShadow(float ndl) {
    vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
    if (p.z >= 1.0 || p.x <= 0.0 || p.y <= 0.0 || p.x >= 1.0 || p.y >= 1.0) return 1.0;
    float bias = uShadowTexel * (1.5 + 3.0 * (1.0 - ndl));
    // Four filtered compares half a texel apart: soft edges at little cost.
    float z = p.z - bias, o = uShadowTexel * 0.75;
    float s = texture(uShadowMap, vec3(p.xy + vec2(-o, -o), z)) + texture(uShadowMap, vec3(p.xy + vec2(o, -o), z)) +
              texture(uShadowMap, vec3(p.xy + vec2(-o, o), z)) + texture(uShadowMap, vec3(p.xy + vec2(o, o), z));
    return s * 0.25;
}

vec3 tonemap(vec3 c) {
    c *= uExposure;
    return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}

void main() {
    vec4 base = uColor * texture(uTex, vUV);
    vec3 albedo = toLinear(base.rgb);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);

    float ndl = max(dot(n, uSunDir), 0.0);
    float sh = uShadowOn > 0.5 ? sunShadow(ndl) : 1.0;
    float specPow = exp2(10.0 * uSmooth + 1.0);
    float specK = mix(0.04, 0.7, uMetal) * uSmooth * (specPow + 8.0) / 25.0;
    vec3 diffuse = albedo * (1.0 - 0.7 * uMetal);
    vec3 hemi = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);

    vec3 h = normalize(uSunDir + v);
    vec3 col = diffuse * (hemi + uSunColor * ndl * sh) + uSunColor * specK * pow(max(dot(n, h), 0.0), specPow) * ndl * sh;

    for (int i = 0; i < 8; ++i) {
        if (i >= uLightCount) break;
        vec3 L = uLightPos[i].xyz - vWorld;
        float d = length(L);
        float range = uLightPos[i].w;
        if (d >= range) continue;
        L /= max(d, 1e-4);
        float x = d / range;
        float att = (1.0 - x * x) * (1.0 - x * x) / (1.0 + 0.5 * d * d / range);
        if (uLightColor[i].w > 0.5) {  // spot
            float c = dot(-L, uLightDir[i].xyz);
            float outer = uLightDir[i].w;
            att *= smoothstep(outer, mix(outer, 1.0, 0.25), c);
        }
        float nl = max(dot(n, L), 0.0);
        vec3 hl = normalize(L + v);
        col += uLightColor[i].rgb * att * (diffuse * nl + specK * pow(max(dot(n, hl), 0.0), specPow) * nl);
    }
    col += toLinear(uEmission);

    float f = uFogDensity * dist;
    col = mix(toLinear(uFogColor), col, exp(-f * f));
    fragColor = vec4(pow(tonemap(col), vec3(1.0 / 2.2)), base.a);
}
)";

const char* kSkyVS = R"(
out vec2 vNdc;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vNdc = p;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

const char* kSkyFS = R"(
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2D uClouds;
uniform float uCloudsOn;
uniform vec4 uCloudUV;
void main() {
    vec4 a = uInvViewProj * vec4(vNdc, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(vNdc, 1.0, 1.0);
    vec3 d = normalize(b.xyz / b.w - a.xyz / a.w);
    vec3 col;
    if (d.y >= 0.0) col = mix(uHorizon, uZenith, pow(d.y, 0.55));
    else col = mix(uHorizon, uGround, clamp(-d.y * 6.0, 0.0, 1.0));
    float s = max(dot(d, uSunDir), 0.0);
    col += uSunColor * (pow(s, 600.0) * 0.9 + pow(s, 12.0) * 0.12);
    if (uCloudsOn > 0.5 && d.y > 0.01) {
        // A flat cloud layer seen from below, thinning towards the horizon.
        vec2 uv = d.xz / (d.y + 0.15) * 0.15 * uCloudUV.xy + uCloudUV.zw;
        float c = texture(uClouds, uv).r * smoothstep(0.02, 0.25, d.y);
        col = mix(col, vec3(1.0) * (0.9 + 0.1 * s), c * 0.85);
    }
    fragColor = vec4(col, 1.0);
}
)";

const char* kDepthVS = R"(
layout(location = 0) in vec3 aPos;
uniform mat4 uMVP;
void main() { gl_Position = uMVP * vec4(aPos, 1.0); }
)";

const char* kDepthFS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

unsigned compile(GLenum kind, const char* body, const char* what) {
    unsigned s = glCreateShader(kind);
    const char* parts[2] = {kHeader, body};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader ") + what + " did not compile: " + log);
    }
    return s;
}

unsigned link(const char* vs, const char* fs, const char* what) {
    unsigned p = glCreateProgram();
    unsigned v = compile(GL_VERTEX_SHADER, vs, what), f = compile(GL_FRAGMENT_SHADER, fs, what);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        throw std::runtime_error(std::string("shader ") + what + " did not link: " + log);
    }
    return p;
}

Color scaled(Color c, float k) { return {c.r * k, c.g * k, c.b * k, c.a}; }
Color toLinear(Color c) { return {std::pow(c.r, 2.2f), std::pow(c.g, 2.2f), std::pow(c.b, 2.2f), c.a}; }

}  // namespace

struct Renderer::LitProgram {
    unsigned id = 0;
    int model, viewProj, normalMat, shadowVP, uvTransform, color, tex, emission, smooth, metal, eye, sunDir, sunColor,
        ambientSky, ambientGround, fogColor, fogDensity, exposure, lightCount, lightPos, lightColor, lightDir,
        shadowMap, shadowOn, shadowTexel;
    LitProgram() {
        id = link(kLitVS, kLitFS, "lit");
        auto u = [&](const char* n) { return glGetUniformLocation(id, n); };
        model = u("uModel"); viewProj = u("uViewProj"); normalMat = u("uNormalMat"); shadowVP = u("uShadowVP");
        uvTransform = u("uUVTransform"); color = u("uColor"); tex = u("uTex"); emission = u("uEmission");
        smooth = u("uSmooth"); metal = u("uMetal"); eye = u("uEye"); sunDir = u("uSunDir"); sunColor = u("uSunColor");
        ambientSky = u("uAmbientSky"); ambientGround = u("uAmbientGround"); fogColor = u("uFogColor");
        fogDensity = u("uFogDensity"); exposure = u("uExposure"); lightCount = u("uLightCount");
        lightPos = u("uLightPos"); lightColor = u("uLightColor"); lightDir = u("uLightDir");
        shadowMap = u("uShadowMap"); shadowOn = u("uShadowOn"); shadowTexel = u("uShadowTexel");
    }
    ~LitProgram() { glDeleteProgram(id); }
    LitProgram(const LitProgram&) = delete;
    LitProgram& operator=(const LitProgram&) = delete;
};

// Everything one frame's drawing shares.
struct Renderer::Pass {
    Mat4 view, proj, viewProj, shadowVP;
    Vec3 eye, eyeForward;
    Vec3 sunDir;       // towards the sun, GL space
    Color sunColor;    // linear, intensity applied
    Color horizon, zenith, ground, fog;
    QualitySettings quality;
    bool shadows = false;
    std::array<std::array<float, 4>, 6> frustum{};  // normalised planes, inside >= 0
    std::vector<Item> items;
    std::vector<const LineStrip*> lines;
    struct PointLight { Vec3 pos; float range; Color color; bool spot; Vec3 dir; float cosOuter; float dist; };
    std::vector<PointLight> lights;
};

// ---- set-up -----------------------------------------------------------------------

Renderer::Renderer(Engine& engine) : engine_(engine) {
    lit_ = std::make_unique<LitProgram>();
    skyProgram_ = link(kSkyVS, kSkyFS, "sky");
    skyInvVP_ = glGetUniformLocation(skyProgram_, "uInvViewProj");
    skyZenith_ = glGetUniformLocation(skyProgram_, "uZenith");
    skyHorizon_ = glGetUniformLocation(skyProgram_, "uHorizon");
    skyGround_ = glGetUniformLocation(skyProgram_, "uGround");
    skySunDir_ = glGetUniformLocation(skyProgram_, "uSunDir");
    skySunColor_ = glGetUniformLocation(skyProgram_, "uSunColor");
    skyClouds_ = glGetUniformLocation(skyProgram_, "uClouds");
    skyCloudsOn_ = glGetUniformLocation(skyProgram_, "uCloudsOn");
    skyCloudUV_ = glGetUniformLocation(skyProgram_, "uCloudUV");
    depthProgram_ = link(kDepthVS, kDepthFS, "depth");
    depthMVP_ = glGetUniformLocation(depthProgram_, "uMVP");
    glGenVertexArrays(1, &emptyVao_);
    // A software rasteriser pays for every sample (it halves the frame rate), so
    // there the presets keep their resolution and shadows but not multisampling.
    const char* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    std::string renderer = name ? name : "";
    softwareGL_ = renderer.find("llvmpipe") != std::string::npos || renderer.find("softpipe") != std::string::npos ||
                  renderer.find("Software") != std::string::npos;
    engine_.log().info("renderer: " + (renderer.empty() ? std::string("unknown GL") : renderer) +
                       (softwareGL_ ? " (software: no multisampling)" : ""));

    std::uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &whiteTexture_);
    glBindTexture(GL_TEXTURE_2D, whiteTexture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    glGenVertexArrays(1, &lineVao_);
    glGenBuffers(1, &lineVbo_);
    glBindVertexArray(lineVao_);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<void*>(24));
    glBindVertexArray(0);

    if (engine_.scene()) sceneLoaded(*engine_.scene());
}

Renderer::~Renderer() { releaseGL(); }

void Renderer::releaseGL() {
    if (released_) return;
    released_ = true;
    for (auto& [k, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t);
    glDeleteTextures(1, &whiteTexture_);
    glDeleteVertexArrays(1, &lineVao_);
    glDeleteBuffers(1, &lineVbo_);
    glDeleteVertexArrays(1, &emptyVao_);
    glDeleteProgram(skyProgram_);
    glDeleteProgram(depthProgram_);
    ensureTargets(0, 0, 0);
    ensureShadowMap(0);
    meshes_.clear();
    textures_.clear();
    lit_.reset();
}

void Renderer::setTarget(unsigned framebuffer, int width, int height) {
    target_ = framebuffer;
    width_ = std::max(1, width);
    height_ = std::max(1, height);
}

void Renderer::sceneLoaded(Scene& s) {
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
    if (!img.rgba.empty()) {
        glActiveTexture(GL_TEXTURE0);  // never disturb the shadow map on unit 1
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, img.width, img.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, img.rgba.data());
        glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    } else {
        engine_.log().warning("unknown texture \"" + name + "\" (drawn plain)");
    }
    textures_[name] = t;  // unknown names are remembered too, so the warning comes once
    return t;
}

const Renderer::Mesh& Renderer::mesh(const MeshRenderer& mr, float& capsuleYScale) {
    int key = static_cast<int>(mr.shape);
    if (key < 0 || key > 5) key = 0;
    float aspect = 1;
    capsuleYScale = 1;
    if (mr.shape == Shape::Capsule) {
        float d = std::max(std::fabs(mr.size.x), std::fabs(mr.size.z));
        aspect = d > 1e-5f ? std::clamp(std::fabs(mr.size.y) / d, 1.0f, 20.0f) : 1.0f;
        aspect = std::round(aspect * 10) / 10;
        key = 100 + static_cast<int>(aspect * 10);
        capsuleYScale = 1 / aspect;
    }
    auto it = meshes_.find(key);
    if (it != meshes_.end()) return it->second;
    gl::MeshData data = gl::buildPrimitive(key >= 100 ? Shape::Capsule : static_cast<Shape>(key), aspect);
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glGenBuffers(1, &m.ibo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, data.vertices.size() * sizeof(gl::Vertex), data.vertices.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, data.indices.size() * 4, data.indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(gl::Vertex), reinterpret_cast<void*>(24));
    glBindVertexArray(0);
    m.count = static_cast<int>(data.indices.size());
    return meshes_[key] = m;
}

Mat4 Renderer::worldMatrix(const SceneObject& o) {
    auto it = worldCache_.find(&o);
    if (it != worldCache_.end()) return it->second;
    const Node& n = o.node();
    Mat4 local = Mat4::trs(toGL(n.localPosition()), toGL(n.localRotation()), n.localScale());
    Mat4 world = o.parent() ? worldMatrix(*o.parent()) * local : local;
    worldCache_[&o] = world;
    return world;
}

void Renderer::ensureTargets(int w, int h, int samples) {
    if (softwareGL_) samples = 0;
    if (samples > 0) {
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        samples = std::min(samples, static_cast<int>(most));
    }
    if (w == fboW_ && h == fboH_ && samples == fboSamples_) return;
    unsigned fbos[2] = {msFbo_, fbo_}, rbs[4] = {msColor_, msDepth_, color_, depth_};
    glDeleteFramebuffers(2, fbos);
    glDeleteRenderbuffers(4, rbs);
    msFbo_ = msColor_ = msDepth_ = fbo_ = color_ = depth_ = 0;
    fboW_ = w;
    fboH_ = h;
    fboSamples_ = samples;
    if (w <= 0 || h <= 0) return;
    auto make = [&](unsigned& fbo, unsigned& color, unsigned& depth, int s) {
        glGenFramebuffers(1, &fbo);
        glGenRenderbuffers(1, &color);
        glGenRenderbuffers(1, &depth);
        glBindRenderbuffer(GL_RENDERBUFFER, color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, depth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, s, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    };
    make(fbo_, color_, depth_, 0);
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
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

// ---- a frame ------------------------------------------------------------------------

void Renderer::collect(Pass& p) {
    for (Component* c : engine_.liveComponents()) {
        if (c->destroyed() || !c->isActiveAndEnabled()) continue;
        if (auto* mr = dynamic_cast<MeshRenderer*>(c)) {
            if (!mr->size.isFinite() || !mr->offset.isFinite()) continue;
            Item it{mr, {}, 0, false, true};
            float capsuleY = 1;
            mesh(*mr, capsuleY);
            Vec3 size = mr->size;
            size.y *= capsuleY;
            Mat4 local = Mat4::trs(toGL(mr->offset), toGL(mr->turn.normalized()), size);
            it.model = worldMatrix(mr->object()) * local;
            Vec3 pos = it.model.origin();
            it.dist = (pos - p.eye).sqrMagnitude();
            it.blend = mr->material && mr->material->color.a < 0.999f;
            // A bounding sphere against the view's planes; shadows still see every caster.
            Vec3 ax{it.model.at(0, 0), it.model.at(1, 0), it.model.at(2, 0)};
            Vec3 ay{it.model.at(0, 1), it.model.at(1, 1), it.model.at(2, 1)};
            Vec3 az{it.model.at(0, 2), it.model.at(1, 2), it.model.at(2, 2)};
            float radius = 0.5f * (ax.magnitude() + ay.magnitude() + az.magnitude());
            for (const auto& plane : p.frustum)
                if (plane[0] * pos.x + plane[1] * pos.y + plane[2] * pos.z + plane[3] < -radius) {
                    it.inView = false;
                    ++stats_.culled;
                    break;
                }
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
    if (p.lights.size() > 8) p.lights.resize(8);
}

void Renderer::render() {
    stats_ = {};
    if (released_) return;
    worldCache_.clear();
    Pass p;
    p.quality = QualitySettings::forLevel(engine_.qualityLevel());

    // Camera.
    Camera* cam = renderingCamera(engine_);
    float aspect = static_cast<float>(width_) / height_;
    Color clear = Camera().clearColor;
    if (cam) {
        Mat4 w = worldMatrix(cam->object());
        p.eye = w.origin();
        Vec3 fwd = w.transformDir({0, 0, -1}).normalized(), up = w.transformDir({0, 1, 0}).normalized();
        p.eyeForward = fwd;
        p.view = Mat4::lookAlong(p.eye, fwd, up);
        float nearZ = std::max(0.01f, cam->nearClip), farZ = std::max(nearZ + 0.1f, cam->farClip);
        p.proj = Mat4::perspective(std::clamp(cam->fieldOfView, 1.0f, 179.0f), aspect, nearZ, farZ);
        clear = cam->clearColor;
    } else {
        p.eye = toGL(Vec3{0, 8, -14});
        p.eyeForward = (toGL(Vec3{0, 0, 0}) - p.eye).normalized();
        p.view = Mat4::lookAlong(p.eye, p.eyeForward, {0, 1, 0});
        p.proj = Mat4::perspective(60, aspect, 0.1f, 1000);
    }
    p.viewProj = p.proj * p.view;
    for (int i = 0; i < 6; ++i) {
        // Gribb-Hartmann: rows of the view-projection give the clip planes.
        int row = i / 2;
        float sgn = i % 2 ? -1.0f : 1.0f;
        auto& pl = p.frustum[i];
        for (int c = 0; c < 4; ++c) pl[c] = p.viewProj.at(3, c) + sgn * p.viewProj.at(row, c);
        float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
        if (len > 0)
            for (float& v : pl) v /= len;
    }

    // Sun: a directional light of the scene, else the environment's.
    Light* sun = nullptr;
    for (Light* l : engine_.findComponents<Light>())
        if (l->lightType == LightType::Directional && l->isActiveAndEnabled() && (!sun || l->intensity > sun->intensity))
            sun = l;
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

    collect(p);
    stats_.meshes = static_cast<int>(p.items.size());
    stats_.lines = static_cast<int>(p.lines.size());
    stats_.lights = static_cast<int>(p.lights.size());

    // Internal targets at the preset's resolution.
    int w = std::max(1, static_cast<int>(width_ * p.quality.resolutionScale));
    int h = std::max(1, static_cast<int>(height_ * p.quality.resolutionScale));
    ensureTargets(w, h, p.quality.msaaSamples);
    p.shadows = env_.shadows && p.quality.shadowMapSize > 0;
    ensureShadowMap(p.shadows ? p.quality.shadowMapSize : 0);
    if (p.shadows) drawShadows(p);
    stats_.shadows = p.shadows;

    glBindFramebuffer(GL_FRAMEBUFFER, msFbo_ ? msFbo_ : fbo_);
    glViewport(0, 0, w, h);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClearColor(p.horizon.r, p.horizon.g, p.horizon.b, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    glFrontFace(GL_CCW);
    glDisable(GL_BLEND);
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

    // Resolve and scale to the target.
    if (msFbo_) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, fbo_);
        glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target_);
    glBlitFramebuffer(0, 0, w, h, 0, 0, width_, height_, GL_COLOR_BUFFER_BIT, w == width_ ? GL_NEAREST : GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, target_);
    glViewport(0, 0, width_, height_);
    glBindVertexArray(0);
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
    for (const Item& it : p.items) {
        if (!it.mr->castShadows || it.blend) continue;
        float capsuleY = 1;
        const Mesh& m = mesh(*it.mr, capsuleY);
        Mat4 mvp = p.shadowVP * it.model;
        glUniformMatrix4fv(depthMVP_, 1, GL_FALSE, mvp.m);
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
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
    glUniform4f(lit_->color, col.r, col.g, col.b, col.a);
    unsigned tex = m ? texture(m->texture) : 0;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, tex ? tex : whiteTexture_);
    if (m && tex) glUniform4f(lit_->uvTransform, m->textureScale.x, m->textureScale.y, m->textureOffset.x, m->textureOffset.y);
    else glUniform4f(lit_->uvTransform, 1, 1, 0, 0);
    if (m && m->isKeywordEnabled("_EMISSION"))
        glUniform3f(lit_->emission, m->emissionColor.r, m->emissionColor.g, m->emissionColor.b);
    else
        glUniform3f(lit_->emission, 0, 0, 0);
    glUniform1f(lit_->smooth, m ? clamp01(m->smoothness) : 0.3f);
    glUniform1f(lit_->metal, m ? clamp01(m->metallic) : 0.0f);
}

void Renderer::drawItems(Pass& p, bool blended) {
    const LitProgram& L = *lit_;
    glUseProgram(L.id);
    glUniformMatrix4fv(L.viewProj, 1, GL_FALSE, p.viewProj.m);
    glUniformMatrix4fv(L.shadowVP, 1, GL_FALSE, p.shadowVP.m);
    glUniform3f(L.eye, p.eye.x, p.eye.y, p.eye.z);
    glUniform3f(L.sunDir, p.sunDir.x, p.sunDir.y, p.sunDir.z);
    glUniform3f(L.sunColor, p.sunColor.r, p.sunColor.g, p.sunColor.b);
    Color sky = toLinear(env_.ambientColor), ground = toLinear(env_.groundColor);
    glUniform3f(L.ambientSky, sky.r, sky.g, sky.b);
    glUniform3f(L.ambientGround, ground.r, ground.g, ground.b);
    glUniform3f(L.fogColor, p.fog.r, p.fog.g, p.fog.b);
    glUniform1f(L.fogDensity, env_.fog ? env_.fogDensity : 0.0f);
    glUniform1f(L.exposure, env_.exposure);
    float pos[32] = {}, col[32] = {}, dir[32] = {};
    int n = static_cast<int>(p.lights.size());
    for (int i = 0; i < n; ++i) {
        auto& l = p.lights[i];
        float* a = pos + i * 4;
        a[0] = l.pos.x; a[1] = l.pos.y; a[2] = l.pos.z; a[3] = l.range;
        float* b = col + i * 4;
        b[0] = l.color.r; b[1] = l.color.g; b[2] = l.color.b; b[3] = l.spot ? 1.0f : 0.0f;
        float* c = dir + i * 4;
        c[0] = l.dir.x; c[1] = l.dir.y; c[2] = l.dir.z; c[3] = l.cosOuter;
    }
    glUniform1i(L.lightCount, n);
    glUniform4fv(L.lightPos, 8, pos);
    glUniform4fv(L.lightColor, 8, col);
    glUniform4fv(L.lightDir, 8, dir);
    glUniform1i(L.tex, 0);
    glUniform1i(L.shadowMap, 1);
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, p.shadows ? shadowTex_ : 0);
    glUniform1f(L.shadowOn, p.shadows ? 1.0f : 0.0f);
    glUniform1f(L.shadowTexel, p.shadows ? 1.0f / shadowSize_ : 0.0f);

    std::vector<const Item*> order;
    for (const Item& it : p.items)
        if (it.blend == blended && it.inView) order.push_back(&it);
    if (blended)  // far to near
        std::sort(order.begin(), order.end(), [](const Item* a, const Item* b) { return a->dist > b->dist; });
    else  // near to far: the depth test then skips hidden pixels early
        std::sort(order.begin(), order.end(), [](const Item* a, const Item* b) { return a->dist < b->dist; });

    const Material* current = reinterpret_cast<const Material*>(1);
    for (const Item* it : order) {
        if (it->mr->material != current) {
            current = it->mr->material;
            useMaterial(current, Color::white());
        }
        float capsuleY = 1;
        const Mesh& m = mesh(*it->mr, capsuleY);
        float nm[9];
        gl::normalMatrix(it->model, nm);
        glUniformMatrix4fv(L.model, 1, GL_FALSE, it->model.m);
        glUniformMatrix3fv(L.normalMat, 1, GL_FALSE, nm);
        glBindVertexArray(m.vao);
        glDrawElements(GL_TRIANGLES, m.count, GL_UNSIGNED_INT, nullptr);
        ++stats_.drawCalls;
    }
    glActiveTexture(GL_TEXTURE0);
}

// Camera-facing ribbons, one quad per segment, widths eased from start to end.
void Renderer::drawLines(Pass& p) {
    if (p.lines.empty()) return;
    const LitProgram& L = *lit_;
    glUseProgram(L.id);
    Mat4 identity;
    float nm[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    glUniformMatrix4fv(L.model, 1, GL_FALSE, identity.m);
    glUniformMatrix3fv(L.normalMat, 1, GL_FALSE, nm);
    glDisable(GL_CULL_FACE);
    std::vector<gl::Vertex> verts;
    for (const LineStrip* ls : p.lines) {
        int count = std::min(ls->positionCount, static_cast<int>(ls->points.size()));
        if (count < 2) continue;
        std::vector<Vec3> pts;
        pts.reserve(count);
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
            verts.push_back({a.x, a.y, a.z, toEye.x, toEye.y, toEye.z, 0, k});
            verts.push_back({b.x, b.y, b.z, toEye.x, toEye.y, toEye.z, 1, k});
        }
        useMaterial(ls->material, ls->color);
        glBindVertexArray(lineVao_);
        glBindBuffer(GL_ARRAY_BUFFER, lineVbo_);
        glBufferData(GL_ARRAY_BUFFER, verts.size() * sizeof(gl::Vertex), verts.data(), GL_STREAM_DRAW);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<int>(verts.size()));
        ++stats_.drawCalls;
    }
    glEnable(GL_CULL_FACE);
}

// ---- matrices -------------------------------------------------------------------------

namespace gl {

Mat4 inverse(const Mat4& a) {
    const float* m = a.m;
    float inv[16];
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    Mat4 r;
    if (std::fabs(det) < 1e-20f) return r;
    for (int i = 0; i < 16; ++i) r.m[i] = inv[i] / det;
    return r;
}

void normalMatrix(const Mat4& model, float out[9]) {
    // Inverse-transpose of the upper 3x3 is the cofactor matrix over the determinant.
    auto a = [&](int r, int c) { return model.at(r, c); };
    float cof[3][3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            int r1 = (r + 1) % 3, r2 = (r + 2) % 3, c1 = (c + 1) % 3, c2 = (c + 2) % 3;
            cof[r][c] = a(r1, c1) * a(r2, c2) - a(r1, c2) * a(r2, c1);
        }
    float det = a(0, 0) * cof[0][0] + a(0, 1) * cof[0][1] + a(0, 2) * cof[0][2];
    float k = std::fabs(det) > 1e-20f ? 1 / det : 1;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[c * 3 + r] = cof[r][c] * k;  // column-major
}

}  // namespace gl

}  // namespace cy
