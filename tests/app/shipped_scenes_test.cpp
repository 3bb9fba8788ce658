// The shipped scenes and prefabs load with every type of the game, and name no
// missing required reference.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/scene.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

// An engine over the shipped assets, storing into the test world's store.
EngineConfig shippedAssets(test::TestWorld& w) {
    EngineConfig c;
    c.assets = CY_SOURCE_ASSETS;
    c.store = w.store.get();
    return c;
}

TEST(GameScenes, EveryShippedSceneLoads) {
    test::TestWorld w;
    Engine e(shippedAssets(w));
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(std::string(CY_SOURCE_ASSETS) + "/scenes")) {
        std::string name = f.path().stem().string();
        e.log().clear();
        EXPECT_TRUE(e.loadSceneNow(name)) << name << ": " << (e.log().lines().empty() ? "" : e.log().lines().back());
        for (auto& line : e.log().lines())
            EXPECT_EQ(line.find("required reference"), std::string::npos) << name << ": " << line;
        e.frame(0.02f);
        ++n;
    }
    EXPECT_GE(n, 5);
}

// A prefab must build on its own, so a broken one fails here with its file and JSON path
// rather than only in the scenes that happen to place it.
TEST(GameScenes, EveryShippedPrefabBuildsAlone) {
    test::TestWorld w;
    Engine e(shippedAssets(w));
    SceneLoader loader(e);
    int n = 0;
    for (auto& f : std::filesystem::directory_iterator(std::string(CY_SOURCE_ASSETS) + "/prefabs")) {
        Scene scene;
        try {
            EXPECT_NE(loader.instantiate(f.path().stem().string(), &scene), nullptr);
        } catch (const LoadError& err) {
            ADD_FAILURE() << err.what();
        }
        ++n;
    }
    EXPECT_GE(n, 10);
}

}  // namespace
}  // namespace cy
