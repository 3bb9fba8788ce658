// Work made ahead on a thread while the GL context comes up: each key's result is
// taken once, faults reach the taker, and what the renderer reads ahead matches
// what it would have made on the spot.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/render/model.h"
#include "platform/render/prefetch.h"
#include "platform/render/textures.h"
#include "tests/platform/render/glb_fixture.h"

namespace cy {
namespace {

namespace fs = std::filesystem;

TEST(Prefetch, EachKeyIsMadeOnceAndTakenOnceWithItsFault) {
    Prefetch<int, std::string> ahead;
    std::atomic<int> made{0};
    auto make = [&](const int& k) {
        ++made;
        if (k == 2) throw std::runtime_error("two is broken");
        return "value " + std::to_string(k);
    };
    ahead.start({1, 2, 3}, make);
    ahead.start({3}, make);  // already pending: not made again

    EXPECT_EQ(ahead.take(3).value_or("none"), "value 3");  // out of order: waits for its own
    EXPECT_THROW(ahead.take(2), std::runtime_error);
    EXPECT_EQ(ahead.take(1).value_or("none"), "value 1");  // a fault does not stop the keys after it
    EXPECT_EQ(made.load(), 3);
    for (int k : {1, 2, 3, 4}) EXPECT_FALSE(ahead.take(k).has_value()) << k << ": taken already or never asked";
}

TEST(Prefetch, ModelsAndTexturesReadAheadMatchTheOnesMadeOnTheSpot) {
    fs::path dir = fs::temp_directory_path() / ("cy-prefetch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    fs::create_directories(dir / "models");
    std::string png = test::pngOf(4, [](int x, int y) { return test::Rgba{std::uint8_t(x * 60), std::uint8_t(y * 60), 9, 255}; });
    test::GlbWriter::save(dir / "models" / "kit.glb", test::GlbWriter().write({test::Quad{.name = "Panel", .baseColor = png}}));
    test::GlbWriter::save(dir / "models" / "broken.glb", test::GlbWriter().write({test::Quad{"Cut", "!" + png}}));

    ModelLibrary::prefetch(dir, {"kit", "broken", "../escape"});
    std::vector<std::string> aheadWarnings, spotWarnings;
    ModelLibrary ahead(dir, [&](const std::string& w) { aheadWarnings.push_back(w); });
    ModelLibrary spot(dir, [&](const std::string& w) { spotWarnings.push_back(w); });
    const ModelAsset* a = ahead.get("kit");  // the read made ahead
    const ModelAsset* b = spot.get("kit");   // this one reads the file itself
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->name, "kit");
    ASSERT_TRUE(a->node("Panel") && b->node("Panel"));
    EXPECT_EQ(a->node("Panel")->mesh.indices, b->node("Panel")->mesh.indices);
    ASSERT_EQ(a->images.size(), 1u);
    EXPECT_EQ(a->images[0].rgba, b->images[0].rgba);
    for (const char* bad : {"broken", "../escape"}) {
        EXPECT_EQ(ahead.get(bad), nullptr) << bad;
        EXPECT_EQ(spot.get(bad), nullptr) << bad;
    }
    EXPECT_EQ(aheadWarnings, spotWarnings) << "a fault read ahead is reported as one read on the spot";

    gl::prefetchBuiltinTextures({"concrete", "no-such-texture"});
    EXPECT_EQ(gl::builtinTexture("concrete").rgba, gl::builtinTexture("concrete").rgba);  // ahead, then on the spot
    EXPECT_TRUE(gl::builtinTexture("no-such-texture").rgba.empty());
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cy
