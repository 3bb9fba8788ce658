/*
 * Holds the renderer's GLSL sources as strings and the functions that turn them into GL programs.
 * The sources carry no #version line: link() puts shaderHeader() and the feature defines before
 * both stages, while linkStage() builds a single stage with a 4.10 header and SEPARATE defined.
 * The lit pair is put together from shared pieces, so both stages declare the same Frame block and
 * location macro. compile() and checkLinked() turn a driver failure into an exception that carries
 * its log. Building a program needs a current GL context.
 */
#include "platform/render/shaders.h"

#include <epoxy/gl.h>

#include <stdexcept>
#include <string>

namespace cy::gl {

// Needs a current GL context, since epoxy answers for that one. The closing newline matters: the
// defines and the source follow directly.
const char* shaderHeader() {
    // The same sources run on desktop GL and on a phone's GL ES.
    return epoxy_is_desktop_gl() ? "#version 330 core\nprecision highp float;\nprecision highp sampler2DShadow;\n"
                                 : "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
}

namespace {

// What every lit draw of a pass shares, uploaded once per pass (std140).
const std::string kFrameBlock = R"(
layout(std140) uniform Frame {
    mat4 uViewProj;
    mat4 uShadowVP;
    vec3 uEye;
    float uFogDensity;
    vec3 uSunDir;
    float uExposure;
    vec3 uSunColor;
    float uShadowTexel;
    vec3 uAmbientSky;
    highp int uLightCount;
    vec3 uAmbientGround;
    vec3 uFogColor;  // linear
    vec4 uLightPos[8];
    vec4 uLightColor[8];
    vec4 uLightDir[8];
};
)";

// Built on its own (SEPARATE), the vertex stage is one program that every lit
// fragment variant shares; the stages then meet at fixed locations.
const std::string kStageLocations = R"(
#ifdef SEPARATE
#define AT(n) layout(location = n)
#else
#define AT(n)
#endif
)";

// The matrix attributes take one location per column: aModel fills 4 to 7 and aNormalMat 8 to 10,
// so the tangent sits at 11, and the C++ attribute setup must use the same numbers. An instance
// that mirrors has a negative determinant; its tangent's w then changes sign, which keeps the
// bitangent on the right side. vUV is scaled and shifted for uTex, while vMapUV keeps the mesh's
// own coordinates for a model's maps.
const std::string kLitVSText = kStageLocations + kFrameBlock + R"(
#ifdef SEPARATE
out gl_PerVertex { vec4 gl_Position; };
#endif
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 aModel;      // per instance
layout(location = 8) in mat3 aNormalMat;  // per instance
layout(location = 11) in vec4 aTangent;   // w: the bitangent's side
uniform vec4 uUVTransform;
AT(0) out vec3 vWorld;
AT(1) out vec3 vNormal;
AT(2) out vec4 vTangent;
AT(3) out vec2 vUV;
AT(4) out vec2 vMapUV;
AT(5) out vec4 vShadow;
AT(6) out vec4 vColor;
void main() {
    vec4 w = aModel * vec4(aPos, 1.0);
    vColor = aColor;
    vWorld = w.xyz;
    vNormal = aNormalMat * aNormal;
    mat3 turn = mat3(aModel);
    vTangent = vec4(turn * aTangent.xyz, determinant(turn) < 0.0 ? -aTangent.w : aTangent.w);
    vUV = aUV * uUVTransform.xy + uUVTransform.zw;
    vMapUV = aUV;
    vShadow = uShadowVP * w;
    gl_Position = uViewProj * w;
}
)";
// Only what the variant reads comes in: built on its own, a fragment stage would
// interpolate every input it declares in every pixel.
const std::string kLitFSText = kStageLocations + kFrameBlock + R"(
AT(0) in vec3 vWorld;
AT(1) in vec3 vNormal;
#ifdef NORMAL_MAP
AT(2) in vec4 vTangent;
#endif
AT(3) in vec2 vUV;
#ifdef MAPS
AT(4) in vec2 vMapUV;
#endif
#ifdef SHADOWS
AT(5) in vec4 vShadow;
#endif
AT(6) in vec4 vColor;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uTex;
// A model surface's maps; white where it has none (the normal map then stays off).
uniform sampler2D uBaseMap;
uniform sampler2D uNormalMap;
uniform sampler2D uMetalRoughMap;  // roughness in green, metalness in blue
uniform sampler2D uEmissiveMap;
uniform float uNormalScale;
uniform vec3 uEmission;  // linear
uniform float uSmooth;
uniform float uMetal;
uniform sampler2DShadow uShadowMap;

vec3 toLinear(vec3 c) { return pow(c, vec3(2.2)); }

#ifdef SHADOWS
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
#endif

#ifdef NORMAL_MAP
// The normal map's tilt, in the frame of the surface's tangent, bitangent and normal.
vec3 mappedNormal(vec3 n) {
    vec3 t = vTangent.xyz - n * dot(n, vTangent.xyz);
    if (dot(t, t) < 1e-10) return n;
    t = normalize(t);
    vec3 b = cross(n, t) * vTangent.w;
    vec3 m = texture(uNormalMap, vMapUV).xyz * 2.0 - 1.0;
    m.xy *= uNormalScale;
    return normalize(t * m.x + b * m.y + n * m.z);
}
#endif

vec3 tonemap(vec3 c) {
    c *= uExposure;
    return clamp((c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14), 0.0, 1.0);
}

// A program is built for each set of features a draw needs (SHADOWS, MAPS,
// NORMAL_MAP, LIGHTS): a software rasteriser runs both sides of a branch.
void main() {
#ifdef MAPS
    vec4 base = uColor * vColor * texture(uTex, vUV) * texture(uBaseMap, vMapUV);
#else
    vec4 base = uColor * vColor * texture(uTex, vUV);
#endif
    vec3 albedo = toLinear(base.rgb);
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
#ifdef NORMAL_MAP
    n = mappedNormal(n);
#endif
#ifdef MAPS
    vec4 mr = texture(uMetalRoughMap, vMapUV);
#else
    vec4 mr = vec4(1.0);
#endif
    float smoothness = 1.0 - (1.0 - uSmooth) * mr.g;
    float metal = uMetal * mr.b;
    vec3 toEye = uEye - vWorld;
    float dist = length(toEye);
    vec3 v = toEye / max(dist, 1e-4);

    float ndl = max(dot(n, uSunDir), 0.0);
#ifdef SHADOWS
    float sh = sunShadow(ndl);
#else
    float sh = 1.0;
#endif
    float specPow = exp2(10.0 * smoothness + 1.0);
    float specK = mix(0.04, 0.7, metal) * smoothness * (specPow + 8.0) / 25.0;
    vec3 diffuse = albedo * (1.0 - 0.7 * metal);
    vec3 hemi = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);

    vec3 h = normalize(uSunDir + v);
    vec3 col = diffuse * (hemi + uSunColor * ndl * sh) + uSunColor * specK * pow(max(dot(n, h), 0.0), specPow) * ndl * sh;

#ifdef LIGHTS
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
#endif
#ifdef MAPS
    col += uEmission * toLinear(texture(uEmissiveMap, vMapUV).rgb);
#else
    col += uEmission;
#endif

    float f = uFogDensity * dist;
    col = mix(uFogColor, col, exp(-f * f));
    fragColor = vec4(pow(tonemap(col), vec3(1.0 / 2.2)), base.a);
}
)";

}  // namespace

// Both strings are joined at run time, after the pieces they use, so these two pointers are set
// only once this file's statics are initialised; another file's static initialiser must not rely
// on them.
const char* const kLitVS = kLitVSText.c_str();
// The fragment stage works in linear light: texture colours pass through toLinear(), fog is mixed
// in linear, and tone mapping and gamma come last. A light fades to zero exactly at its range:
// with range 10 and d = 5, x is 0.5 and the attenuation is 0.75 * 0.75 / (1 + 0.5 * 25 / 10) =
// 0.25. A uLightCount above 8 changes nothing, as the loop ends with the arrays.
const char* const kLitFS = kLitFSText.c_str();

// The view ray runs from the near to the far plane; both ends move linearly
// across the screen, so the corners give it and every pixel only normalises.
const char* const kSkyVS = R"(
uniform mat4 uInvViewProj;
out vec3 vRay;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
    vec4 a = uInvViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInvViewProj * vec4(p, 1.0, 1.0);
    vRay = b.xyz / b.w - a.xyz / a.w;
    gl_Position = vec4(p, 1.0, 1.0);
}
)";

// Below the horizon the ground colour takes over completely at d.y = -1/6, where the factor 6
// reaches the clamp. Two powers of the sun's cosine give a tight disc and a wide, faint glow.
// Adding 0.15 to d.y keeps the cloud coordinates from growing without bound near the horizon, and
// the smoothstep hides the layer below d.y = 0.02. Unlike the lit shader, this one applies no tone
// mapping or gamma.
const char* const kSkyFS = R"(
in vec3 vRay;
out vec4 fragColor;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform sampler2D uClouds;
uniform float uCloudsOn;
uniform vec4 uCloudUV;
void main() {
    vec3 d = normalize(vRay);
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

// Locations 0 and 4 are those of the lit shader, so the same vertex arrays serve both. Here
// uViewProj is a plain uniform and not a member of the Frame block, so it has to be set on this
// program separately.
const char* const kDepthVS = R"(
layout(location = 0) in vec3 aPos;
layout(location = 4) in mat4 aModel;  // per instance
uniform mat4 uViewProj;
void main() { gl_Position = uViewProj * (aModel * vec4(aPos, 1.0)); }
)";

const char* const kDepthFS = R"(
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// One triangle over the viewport; uSource is the image's rectangle as
// (origin, size) in texture coordinates (a negative width mirrors it).
const char* const kCopyVS = R"(
uniform vec4 uSource;
out vec2 vUV;
void main() {
    vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    vUV = uSource.xy + p * uSource.zw;
    gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// kCopyVS gives its vertices p = (0,0), (2,0) and (0,2), so across the viewport p runs from 0 to 1
// and vUV covers just uSource. With uSource = (1, 0, -1, 1) the left edge reads x = 1 and the
// right edge x = 0, a mirror image.
const char* const kCopyFS = R"(
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uImage;
void main() { fragColor = texture(uImage, vUV); }
)";

namespace {

unsigned compile(GLenum kind, const char* body, const char* what, const std::string& defines,
                 const char* header = shaderHeader()) {
    unsigned s = glCreateShader(kind);
    // #version has to come before any other code, and the defines before the body whose #ifdefs
    // test them, so this order is fixed.
    const char* parts[3] = {header, defines.c_str(), body};
    glShaderSource(s, 3, parts, nullptr);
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

void checkLinked(unsigned p, const char* what) {
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        // The log belongs to the program, so it is read before this; the caller gets the exception
        // and no program to free.
        glDeleteProgram(p);
        throw std::runtime_error(std::string("shader ") + what + " did not link: " + log);
    }
}

}  // namespace

std::string litDefines(unsigned features) {
    std::string out;
    if (features & kLitShadows) out += "#define SHADOWS\n";
    if (features & kLitMaps) out += "#define MAPS\n";
    // The NORMAL_MAP code samples at vMapUV, which is declared only under MAPS, so this bit turns
    // on both. With features = 6, MAPS is defined twice, which the preprocessor accepts because
    // the definitions are identical.
    if (features & kLitNormalMap) out += "#define MAPS\n#define NORMAL_MAP\n";
    if (features & kLitLights) out += "#define LIGHTS\n";
    return out;
}

// epoxy gives the version as major * 10 + minor, so 41 is 4.1.
bool canSeparateStages() { return epoxy_is_desktop_gl() && epoxy_gl_version() >= 41; }

unsigned linkStage(unsigned stage, const char* body, const char* what, const std::string& defines) {
    const std::string all = "#define SEPARATE\n" + defines;
    // Under SEPARATE, AT(n) puts explicit locations on the values passed between stages, which the
    // 3.30 of shaderHeader() does not allow.
    unsigned s = compile(stage, body, what, all, "#version 410 core\nprecision highp float;\nprecision highp sampler2DShadow;\n");
    unsigned p = glCreateProgram();
    // This takes effect at the next link, so it has to come before glLinkProgram.
    glProgramParameteri(p, GL_PROGRAM_SEPARABLE, GL_TRUE);
    glAttachShader(p, s);
    glLinkProgram(p);
    glDeleteShader(s);
    checkLinked(p, what);
    return p;
}

unsigned link(const char* vs, const char* fs, const char* what, const std::string& defines) {
    unsigned p = glCreateProgram();
    unsigned v = compile(GL_VERTEX_SHADER, vs, what, defines), f = compile(GL_FRAGMENT_SHADER, fs, what, defines);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Still attached, the shaders are only marked here; GL frees them when the program is deleted.
    glDeleteShader(v);
    glDeleteShader(f);
    checkLinked(p, what);
    return p;
}

}  // namespace cy::gl
