// The phone's path: the shader sources checked as GLSL ES 3.00 by the reference compiler
// (the shipped scenes drawn through OpenGL ES are an app test).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/render/shaders.h"

namespace cy {
namespace {

namespace fs = std::filesystem;

// glslangValidator (glslang-tools) compiles each source as a phone's driver would.
TEST(Gles, TheShadersAreValidGlslEs300) {
    if (std::system("command -v glslangValidator > /dev/null 2>&1") != 0) GTEST_SKIP() << "no glslangValidator";
    const std::string header = "#version 300 es\nprecision highp float;\nprecision highp sampler2DShadow;\n";
    struct Source { const char* name; const char* text; const char* stage; };
    const Source sources[] = {{"lit", gl::kLitVS, "vert"},  {"lit", gl::kLitFS, "frag"},
                              {"sky", gl::kSkyVS, "vert"},  {"sky", gl::kSkyFS, "frag"},
                              {"depth", gl::kDepthVS, "vert"}, {"depth", gl::kDepthFS, "frag"}};
    fs::path dir = fs::temp_directory_path() / ("cy-glsl-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    for (const Source& s : sources) {
        // Every variant of the lit program: each feature set is its own source.
        const bool lit = std::string(s.name) == "lit";
        for (unsigned features = 0; features < (lit ? gl::kLitVariants : 1u); ++features) {
            fs::path file = dir / (std::string(s.name) + std::to_string(features) + "." + s.stage);
            std::ofstream(file) << header << gl::litDefines(features) << s.text;
            std::string cmd = "glslangValidator " + file.string() + " > " + (dir / "out.txt").string() + " 2>&1";
            int rc = std::system(cmd.c_str());
            std::ifstream out(dir / "out.txt");
            std::string log((std::istreambuf_iterator<char>(out)), std::istreambuf_iterator<char>());
            EXPECT_EQ(rc, 0) << file.filename() << " (" << gl::litDefines(features) << "):\n" << log;
        }
    }
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cy
