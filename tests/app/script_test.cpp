// Input scripts: parsing, timing, and what a failed expectation reports.
#include <gtest/gtest.h>

#include "app/script.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

TEST(ScriptParse, RejectsBadLinesWithTheirNumber) {
    const std::pair<const char*, const char*> bad[] = {
        {"jump W", "unknown command"},       {"press Hyper", "unknown key"},
        {"@x press W", "bad time"},          {"hold W", "wrong number of arguments"},
        {"@5", "missing command"},           {"expect", "wrong number of arguments"},
        {"+0006444444444444444444444444 end", "bad time"},
    };
    for (auto& [text, why] : bad) {
        try {
            parseScript(std::string("# ok\n\n") + text + "\n", "t.script");
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            std::string m = e.what();
            EXPECT_NE(m.find("t.script:3:"), std::string::npos) << m;
            EXPECT_NE(m.find(why), std::string::npos) << m;
        }
    }
    auto lines = parseScript("@10 press W  # go\n+0.5s release W\n@2s end\n", "t");
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].when, ScriptLine::When::Frame);
    EXPECT_EQ(lines[1].when, ScriptLine::When::TimeAfter);
    EXPECT_DOUBLE_EQ(lines[1].at, 0.5);
    EXPECT_EQ(lines[2].when, ScriptLine::When::Time);
}

// Plays a script against a world, a frame at a time, as the headless driver does.
bool play(test::TestWorld& w, const std::string& text, std::string* failure = nullptr, int maxFrames = 500) {
    ScriptPlayer p(parseScript(text, "t.script"), "t.script");
    for (int f = 0; f < maxFrames && !p.finished(); ++f) {
        p.beforeFrame(*w.engine, f, f * 0.02);
        if (p.finished()) break;
        w.engine->frame(0.02f);
    }
    if (failure) *failure = p.failure();
    return p.finished() && !p.failed();
}

TEST(ScriptPlay, KeysHoldForTheirTimeAndExpectationsCheck) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "A", "components": [{"type": "TextLabel", "text": "hello there"}]},
                                            {"name": "B", "active": false}]})"));
    w.prefs().setInt("Coins", 7);
    std::string why;
    EXPECT_TRUE(play(w, "hold W 0.5s\n+0.2s expect int Coins 7\nexpect text A hello there\n"
                        "expect active B false\nexpect scene s\n@1s end\n", &why)) << why;
    EXPECT_FALSE(w.engine->input().held(key::letter('w')));

    EXPECT_FALSE(play(w, "expect int Coins 8\n", &why));
    EXPECT_NE(why.find("t.script:1: \"Coins\" is 7, expected 8"), std::string::npos) << why;
    EXPECT_FALSE(play(w, "wait-active B true 0.2s\n", &why));
    EXPECT_NE(why.find("timed out"), std::string::npos) << why;
    EXPECT_FALSE(play(w, "click Ghost\n", &why));
    EXPECT_NE(why.find("no button at \"Ghost\""), std::string::npos) << why;
}

}  // namespace
}  // namespace cy

namespace cy {
namespace {

TEST(ScriptPlay, PlacementExpectations) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "P", "position": [1, 2, 3], "rotation": [0, 350, 0]}]})"));
    std::string why;
    EXPECT_TRUE(play(w, "expect position P 1 2 3\nexpect euler P 0 -10 0\nexpect euler P 0 -9.5 0 1\n", &why)) << why;
    EXPECT_FALSE(play(w, "expect position P 1 2 3.1\n", &why));
    EXPECT_NE(why.find("position is (1, 2, 3)"), std::string::npos) << why;
    EXPECT_FALSE(play(w, "expect euler P 0 -9 0\n", &why));
    EXPECT_NE(why.find("angles are (0, 350, 0)"), std::string::npos) << why;
    EXPECT_FALSE(play(w, "expect position Ghost 0 0 0\n", &why));
    EXPECT_FALSE(play(w, "expect euler P 0 x 0\n", &why));
}

}  // namespace
}  // namespace cy
