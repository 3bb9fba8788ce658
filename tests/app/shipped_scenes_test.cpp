// The shipped scenes and prefabs load with every type of the game, and name no
// missing required reference.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/core/scene.h"
#include "platform/render/render_components.h"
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

// The cabin views: the eye sits just ahead of the windscreen, not inside the cab looking at
// the back of the opaque glass or at the cab's rear wall. Figures along the machine's
// forward axis, in the frame given, against where the glass's front face is.
TEST(GameScenes, CabinViewsLookOutPastTheWindscreen) {
    struct Case {
        const char* scene;
        int levels;
        const char* frame;  // below the level
        float glass;        // the windscreen's front face along z in that frame, m
    };
    const Case cases[] = {
        {"oyun", 6, "Truck/Body/Windscreen", 0.02f},
        {"harbour", 6, "Truck/Body/Windscreen", 0.02f},
        {"vinc", 5, "CraneTruck", 6.02f},
    };
    test::TestWorld w;
    Engine e(shippedAssets(w));
    for (const Case& c : cases) {
        ASSERT_TRUE(e.loadSceneNow(c.scene)) << c.scene;
        for (int level = 1; level <= c.levels; ++level) {
            std::string at = std::string("Levels/Level") + std::to_string(level);
            SceneObject* camera = e.find(at + "/CabinCamera");
            SceneObject* frame = e.find(at + "/" + c.frame);
            ASSERT_TRUE(camera && frame) << c.scene << " " << at;
            e.find(at)->setActive(true);
            camera->getComponent<Camera>()->setEnabled(true);
            e.frame(0.02f);
            float z = frame->node().inverseTransformPoint(camera->node().position()).z - c.glass;
            EXPECT_GT(z, 0.05f) << c.scene << " " << at;
            EXPECT_LT(z, 1.5f) << c.scene << " " << at;  // still at the cab, not a chase view
            e.find(at)->setActive(false);
        }
    }
}

}  // namespace
}  // namespace cy
