// The settings file: values by dotted name, and problems that name the setting.
#include <gtest/gtest.h>

#include "app/settings.h"

namespace cy {
namespace {

TEST(Settings, ReadsValuesAndTheDeveloperSwitch) {
    auto r = parseSettings("[developer]\nshortcuts = true\n[store]\nrate_app_id = \"com.a.b\"\n", "s.toml");
    EXPECT_TRUE(r.problems.empty());
    EXPECT_TRUE(r.settings.developerShortcuts);
    EXPECT_EQ(r.settings.get("store.rate_app_id"), "com.a.b");
    EXPECT_FALSE(parseSettings("", "s.toml").settings.developerShortcuts);  // off by default
}

TEST(Settings, ProblemsNameTheFileOrTheSetting) {
    auto bad = parseSettings("[developer\nshortcuts = 1", "s.toml");
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_NE(bad.problems[0].find("s.toml:1:"), std::string::npos) << bad.problems[0];
    EXPECT_FALSE(bad.settings.developerShortcuts);
    auto wrong = parseSettings("[developer]\nshortcuts = \"yes\"\n", "s.toml");
    ASSERT_EQ(wrong.problems.size(), 1u);
    EXPECT_NE(wrong.problems[0].find("developer.shortcuts"), std::string::npos);
    EXPECT_FALSE(wrong.settings.developerShortcuts);
    EXPECT_TRUE(loadSettings("/nonexistent/settings.toml").problems.empty());  // no file: defaults
}

}  // namespace
}  // namespace cy
