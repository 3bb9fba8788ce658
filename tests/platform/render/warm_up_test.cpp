// The thread that builds a frame's kinds of draw ahead: every kind the renderer
// hands it builds on a context of its own, desktop and phone alike.
#include <gtest/gtest.h>

#include "platform/render/offscreen.h"
#include "platform/render/shaders.h"
#include "platform/render/warm_up.h"

namespace cy {
namespace {

constexpr auto kind = [](TextureKind k, std::uint8_t pot = 0) { return static_cast<std::uint8_t>(static_cast<int>(k) | pot); };

// Each lit feature, plain and see-through over a picture with odd sides, and the
// sky, copy and shadow map.
std::vector<WarmDraw> everyKind() {
    const std::uint8_t white = kind(TextureKind::White), picture = kind(TextureKind::Repeating, kWidePot | kHighPot),
                       odd = kind(TextureKind::Repeating, kWidePot), shadow = kind(TextureKind::Shadow);
    std::vector<WarmDraw> out;
    for (unsigned features : {0u, unsigned{gl::kLitShadows}, gl::kLitShadows | gl::kLitMaps,
                              gl::kLitShadows | gl::kLitNormalMap | gl::kLitLights}) {
        const bool maps = features & (gl::kLitMaps | gl::kLitNormalMap);
        const std::uint8_t map = maps ? picture : 0, shade = features & gl::kLitShadows ? shadow : 0;
        out.push_back({WarmDraw::Lit, features, {white, shade, map, map, map, map}});
        out.push_back({WarmDraw::Lit, features, {odd, shade, map, white, map, white}, true});
    }
    out.push_back({WarmDraw::Sky, 0, {white}});
    out.push_back({WarmDraw::Sky, 0, {picture}});
    out.push_back({WarmDraw::Copy, 0, {kind(TextureKind::Scene)}});
    out.push_back({WarmDraw::Depth});
    return out;
}

TEST(ShaderWarmUp, EveryKindOfDrawBuildsOnItsOwnContext) {
    std::string why;
    auto context = OffscreenContext::create(why);
    if (!context) GTEST_SKIP() << "no offscreen GL here: " << why;
    struct Case { bool gles, separate; };
    for (Case c : {Case{false, true}, Case{false, false}, Case{true, false}}) {
        const std::vector<WarmDraw> kinds = everyKind();
        ShaderWarmUp warmUp(kinds, c.gles, c.separate);
        warmUp.finish();
        EXPECT_TRUE(warmUp.finished());
        EXPECT_EQ(warmUp.drawn(), static_cast<int>(kinds.size())) << "gles " << c.gles << ", separate " << c.separate;
    }
}

}  // namespace
}  // namespace cy
