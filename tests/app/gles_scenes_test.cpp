// The phone's path: every shipped scene drawn through an OpenGL ES 3.0 context.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <algorithm>
#include <filesystem>

#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/render/offscreen.h"
#include "platform/render/renderer.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/ui_draw.h"

namespace cy {
namespace {

namespace fs = std::filesystem;

// Counts the different RGB values among every 31st pixel, ignoring alpha. A 320 by 180 picture
// gives 1859 samples, and as 320 is not a multiple of 31 the sampled columns shift from row to
// row. An empty buffer gives 0.
int distinctColours(const std::vector<std::uint8_t>& rgba) {
    std::vector<std::uint32_t> seen;
    for (std::size_t i = 0; i + 3 < rgba.size(); i += 4 * 31) {
        std::uint32_t c = rgba[i] << 16 | rgba[i + 1] << 8 | rgba[i + 2];
        if (std::find(seen.begin(), seen.end(), c) == seen.end()) seen.push_back(c);
    }
    return static_cast<int>(seen.size());
}

TEST(Gles, EveryShippedSceneDrawsThroughGlEs) {
    std::string why;
    // Created before the renderers and the target, which need a current context, and so destroyed
    // after them.
    auto context = OffscreenContext::create(why, true);
    if (!context) GTEST_SKIP() << "no OpenGL ES context here: " << why;
    ASSERT_FALSE(epoxy_is_desktop_gl());
    registerAllTypes();
    auto store = PrefsStore::inMemory();
    EngineConfig config;
    config.assets = CY_SOURCE_ASSETS;
    config.store = store.get();
    Engine engine(std::move(config));
    std::vector<std::string> warnings;  // a missing model, texture or GL feature
    engine.log().addSink([&](LogLevel level, const std::string& line) {
        if (level != LogLevel::Info) warnings.push_back(line);
    });
    Renderer renderer(engine);
    UiRenderer ui(engine, [&](const std::string& n) { return renderer.texture(n); });
    const int w = 320, h = 180;
    ColorTarget target(w, h);
    renderer.setTarget(target.framebuffer(), w, h);
    ui.setTarget(target.framebuffer(), w, h);
    int scenes = 0;
    for (const auto& f : fs::directory_iterator(fs::path(CY_SOURCE_ASSETS) / "scenes")) {
        std::string name = f.path().stem().string();
        ASSERT_TRUE(engine.loadSceneNow(name)) << name;
        for (int i = 0; i < 3; ++i) engine.frame(0.02f);
        renderer.sceneLoaded(*engine.scene());
        for (int quality : {0, 2}) {
            // The level stays set on the engine from one scene to the next, so it is set again
            // before each picture.
            engine.setQualityLevel(quality);
            renderer.render();
            ui.render();
            auto pixels = readPixels(target.framebuffer(), w, h);
            EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << name << " at quality " << quality;
            EXPECT_GT(distinctColours(pixels), 8) << name << " at quality " << quality << ": a flat picture";
        }
        ++scenes;
    }
    // Without this an almost empty scenes folder would let the test pass with hardly anything
    // drawn.
    EXPECT_GT(scenes, 5);
    // ADD_FAILURE does not end the test, so each collected line is reported as a failure of its
    // own.
    for (const auto& line : warnings) ADD_FAILURE() << line;
}

}  // namespace
}  // namespace cy
