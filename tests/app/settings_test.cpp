// The settings file: values by dotted name, and problems that name the setting.
#include <gtest/gtest.h>

#include "app/settings.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace cy {
namespace {

// A value is looked up by its table and key joined with a dot, while the developer switch also has
// a field of its own.
TEST(Settings, ReadsValuesAndTheDeveloperSwitch) {
    auto r = parseSettings("[developer]\nshortcuts = true\n[store]\nrate_app_id = \"com.a.b\"\n", "s.toml");
    EXPECT_TRUE(r.problems.empty());
    EXPECT_TRUE(r.settings.developerShortcuts);
    EXPECT_EQ(r.settings.get("store.rate_app_id"), "com.a.b");
    EXPECT_FALSE(parseSettings("", "s.toml").settings.developerShortcuts);  // off by default
}

TEST(Settings, ProblemsNameTheFileOrTheSetting) {
    // The bracket on the first line is never closed, so the problem must carry the position
    // "s.toml:1:" and the switch must keep its default.
    auto bad = parseSettings("[developer\nshortcuts = 1", "s.toml");
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_NE(bad.problems[0].find("s.toml:1:"), std::string::npos) << bad.problems[0];
    EXPECT_FALSE(bad.settings.developerShortcuts);
    // This text is valid TOML with the wrong type, so the problem names the setting where the
    // broken text named a line.
    auto wrong = parseSettings("[developer]\nshortcuts = \"yes\"\n", "s.toml");
    ASSERT_EQ(wrong.problems.size(), 1u);
    EXPECT_NE(wrong.problems[0].find("developer.shortcuts"), std::string::npos);
    EXPECT_FALSE(wrong.settings.developerShortcuts);
    EXPECT_TRUE(loadSettings("/nonexistent/settings.toml").problems.empty());  // no file: defaults
}

}  // namespace
}  // namespace cy

namespace cy {
namespace {

// Builds one assignment whose key is n names joined by dots: n = 3 with "1" gives "a.a.a = 1" and
// a newline. An n below 1 still gives one name.
std::string deepKeys(int n, const char* value) {
    std::string key = "a";
    for (int i = 1; i < n; ++i) key += ".a";
    return key + " = " + value + "\n";
}

TEST(Settings, HostileTextIsAProblemNotACrash) {
    struct Case {
        const char* what;
        std::string text;
        const char* problem;  // part of the one problem reported
    };
    // A key of 3000 names is 3000 letters and 2999 dots, so substr(0, 5999) keeps the key and
    // drops " = 1". The inline table runs from a to i, nine names, one past the limit of 8. The
    // last text is given its length of 4 because it begins with a zero byte, which would otherwise
    // end it at once.
    const Case cases[] = {
        {"12,000 nested dotted keys", deepKeys(12000, "1"), "nest deeper than 8 levels"},
        {"a table header nested deep", "[" + deepKeys(3000, "1").substr(0, 5999) + "]\nx = 1\n", "nest deeper than 8 levels"},
        {"an array value", "[store]\nrate_app_id = [1, 2]\n", "\"store.rate_app_id\" must be a string, number or boolean"},
        {"an inline table too deep", "a = {b = {c = {d = {e = {f = {g = {h = {i = 1}}}}}}}}\n", "nest deeper than 8 levels"},
        {"not text at all", std::string("\0\xff\xfe[", 4), "malformed settings file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = parseSettings(c.text, "s.toml");
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_NE(r.problems[0].find("s.toml"), std::string::npos) << r.problems[0];
        EXPECT_NE(r.problems[0].find(c.problem), std::string::npos) << r.problems[0];
        // The longest key above is 23,999 characters, so a message that quoted it whole would fail
        // here.
        EXPECT_LT(r.problems[0].size(), 300u) << "a problem line stays readable";
    }
    // Eight names deep still reads.
    auto ok = parseSettings(deepKeys(8, "\"x\""), "s.toml");
    // Exactly eight names must pass, which with the nine-deep table above pins the limit from both
    // sides.
    EXPECT_TRUE(ok.problems.empty());
    EXPECT_EQ(ok.settings.get("a.a.a.a.a.a.a.a"), "x");
}

// Each path is something other than a plain settings file of modest size, and loadSettings must
// answer with one problem and no values. A path that does not exist at all is a different case: it
// gives defaults and no problem.
TEST(Settings, OnlyARegularFileOfSaneSizeIsRead) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("cy-settings-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path fifo = dir / "fifo.toml", zero = dir / "zero.toml", folder = dir / "folder.toml",
                   huge = dir / "huge.toml", link = dir / "dangling.toml";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    // Reading /dev/zero never reaches an end, and the link shows that the check looks at the
    // target and not at the link itself.
    fs::create_symlink("/dev/zero", zero);
    fs::create_directories(folder);
    std::ofstream(huge) << "x = 1\n";
    // Stretches the file to 64 MiB, 67,108,864 bytes, without writing them out.
    fs::resize_file(huge, 64u << 20);
    // The link exists but its target does not, so this must be reported and not taken for a
    // missing file.
    fs::create_symlink(dir / "nowhere.toml", link);
    const std::pair<fs::path, const char*> cases[] = {
        {fifo, "is not a regular file"}, {zero, "is not a regular file"}, {folder, "is a folder"},
        {huge, "is too large"},          {link, "cannot be read"},
    };
    for (const auto& [file, problem] : cases) {
        SCOPED_TRACE(file.string());
        auto r = loadSettings(file);  // returns at once: a FIFO with no writer must not block
        ASSERT_EQ(r.problems.size(), 1u);
        EXPECT_NE(r.problems[0].find(file.string()), std::string::npos) << r.problems[0];
        EXPECT_NE(r.problems[0].find(problem), std::string::npos) << r.problems[0];
        EXPECT_TRUE(r.settings.values.empty());
    }
    // Links are removed as links, so /dev/zero itself is not touched.
    fs::remove_all(dir);
}

}  // namespace
}  // namespace cy
