// The renderer's shaders, written in the common subset of GLSL 3.30 core and
// GLSL ES 3.00 so a phone build can take them as they are.
#pragma once

#include <string>

namespace cy::gl {

extern const char* const kLitVS;
extern const char* const kLitFS;
extern const char* const kSkyVS;
extern const char* const kSkyFS;
extern const char* const kDepthVS;
extern const char* const kDepthFS;
// Copies a rectangle of an image to the viewport (the scene to the screen, a
// mirror's corner flipped): one small program instead of the driver's blits,
// which a software rasteriser builds anew for every kind of copy and never caches.
extern const char* const kCopyVS;
extern const char* const kCopyFS;

// "#version ..." and default precisions for the current context: GLSL 3.30 core
// on desktop GL, GLSL ES 3.00 on GL ES.
const char* shaderHeader();

// What a lit program leaves in: each combination is its own program, since a
// software rasteriser pays for both sides of a branch in every pixel.
enum LitFeature : unsigned { kLitShadows = 1, kLitMaps = 2, kLitNormalMap = 4, kLitLights = 8, kLitVariants = 16 };
// The #define lines that turn those features on in kLitVS / kLitFS.
std::string litDefines(unsigned features);

// Whether one stage can be a program of its own (desktop GL 4.1): the lit
// variants then share one vertex stage, which a software GL builds once rather
// than once per variant.
bool canSeparateStages();
// One stage (GL_VERTEX_SHADER or GL_FRAGMENT_SHADER) as a separable program, in
// GLSL 4.10 with SEPARATE defined; throws std::runtime_error with the driver's log.
unsigned linkStage(unsigned stage, const char* body, const char* what, const std::string& defines = "");

// Compiles and links a program (the header above, then `defines`, is put before
// each source); throws std::runtime_error with the driver's log.
unsigned link(const char* vs, const char* fs, const char* what, const std::string& defines = "");

}  // namespace cy::gl
