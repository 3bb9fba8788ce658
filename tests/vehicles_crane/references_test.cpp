#include <gtest/gtest.h>

#include "tests/support/test_world.h"

namespace cy {
namespace {

// The truck crane's halves reference each other through small interfaces; a scene
// that points one at the wrong object still hears which component was wanted.
TEST(TruckCraneReferences, AWrongObjectNamesTheComponentTheSceneNeeds) {
    struct Case { const char* component; const char* field; const char* wanted; };
    const Case cases[] = {
        {"CraneController", "oNOFFTruckCraneScripr", "ONOFFTruckCrane"},
        {"CraneController", "carControllerCraneScript", "CarControllerCrane"},
        {"ONOFFTruckCrane", "craneControllerScript", "CraneController"},
        {"ONOFFTruckCrane", "InfoPanelCraneScript", "InfoPanelCrane"},
    };
    test::TestWorld w;
    for (const Case& c : cases) {
        w.scene("bad", std::string(R"({"objects": [{"name": "Empty"}, {"name": "T", "components": [{"type": ")") +
                           c.component + R"(", ")" + c.field + R"(": "Empty"}]}]})");
        w.log().clear();
        EXPECT_FALSE(w.engine->loadSceneNow("bad")) << c.field;
        ASSERT_FALSE(w.log().lines().empty()) << c.field;
        const std::string& line = w.log().lines().back();
        EXPECT_NE(line.find(std::string("object \"Empty\" has no ") + c.wanted + " component"), std::string::npos)
            << c.field << ": " << line;
    }
}

}  // namespace
}  // namespace cy
