/*
 * Runs the include checker twice: on the real source tree, which must give no violations, and on a
 * small made-up tree whose outcome is known file by file. The second run guards the first, as a
 * checker that found nothing would pass the real tree whatever it held.
 */
#include "tests/layers/layers.h"

#include <gtest/gtest.h>

#include "tests/layers/source_tree.h"

namespace cy::test {
namespace {

namespace fs = std::filesystem;

// Failures are added one by one without stopping, so a single run lists every forbidden include.
TEST(Layers, SourceTreeKeepsItsLayers) {
    for (const std::string& v : layerViolations(CY_SOURCE_ROOT)) ADD_FAILURE() << v;
}

// The checker itself: each rule fires on its own fault, and allowed includes pass.
TEST(Layers, EachRuleFindsItsFault) {
    const SourceTree tree("layers");
    const fs::path& root = tree.root;
    auto write = [&](const std::string& file, const std::string& text) { tree.write(file, text); };
    struct Case { std::string file, text; bool bad; };
    // The odd spacing in crane/b.h must still be caught, while the commented-out include in
    // crane/ok.cpp must not, as the pattern only accepts blanks before the hash.
    const Case cases[] = {
        {"vehicles/a.cpp", "#include \"crane/crane_controller.h\"\n", true},
        {"crane/b.h", "  #  include \"vehicles/switchboard.h\"\n", true},
        {"shell/c.cpp", "#include \"ads/ads_manager.h\"\n", true},
        {"ads/d.cpp", "#include \"shell/timer.h\"\n", true},
        {"platform/core/e.cpp", "#include \"app/game.h\"\n", true},
        {"platform/ui/f.cpp", "#include \"vehicles/speed_needle.h\"\n", true},
        {"controls/g.h", "#include \"crane/crane.h\"\n", true},
        {"dumptruck/h.cpp", "#include <SDL.h>\n", true},
        {"crane/i.cpp", "#include <btBulletDynamicsCommon.h>\n", true},
        {"shell/j.cpp", "#include \"app/game.h\"\n", true},
        {"vehicles/ok.cpp", "#include \"controls/truck_crane.h\"\n#include \"platform/physics/physics.h\"\n", false},
        {"crane/ok.cpp", "#include \"controls/key_controller.h\"\n// #include is not \"vehicles/x.h\"\n", false},
        {"shell/ok.cpp", "#include \"platform/services/level_hooks.h\"\n", false},
        {"platform/core/ok.cpp", "#include \"platform/store/prefs_store.h\"\n#include <vector>\n", false},
        {"app/ok.cpp", "#include \"ads/ads.h\"\n#include <SDL.h>\n", false},
    };
    for (const Case& c : cases) write(c.file, c.text);
    const std::vector<std::string> found = layerViolations(root);
    for (const Case& c : cases) {
        bool hit = false;
        // Violations begin with "file:line:", so the path and its colon tie each one to its case.
        for (const std::string& v : found) hit = hit || v.rfind(c.file + ":", 0) == 0;
        EXPECT_EQ(hit, c.bad) << c.file;
    }
}

}  // namespace
}  // namespace cy::test
