// The renderer's shaders, written in the common subset of GLSL 3.30 core and
// GLSL ES 3.00 so a phone build can take them as they are.
#pragma once

namespace cy::gl {

extern const char* const kLitVS;
extern const char* const kLitFS;
extern const char* const kSkyVS;
extern const char* const kSkyFS;
extern const char* const kDepthVS;
extern const char* const kDepthFS;

// "#version ..." and default precisions for the current context: GLSL 3.30 core
// on desktop GL, GLSL ES 3.00 on GL ES.
const char* shaderHeader();

// Compiles and links a program (the header above is put before each source); throws std::runtime_error with the driver's log.
unsigned link(const char* vs, const char* fs, const char* what);

}  // namespace cy::gl
