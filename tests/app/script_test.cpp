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

#include "platform/physics/physics.h"

namespace cy {
namespace {

// Motion and field checks against a body gliding at 5 m/s and spinning at 1 rad/s about y.
TEST(ScriptPlay, MotionAndFieldExpectations) {
    test::TestWorld w;
    w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
    ASSERT_TRUE(w.load("s", R"({"objects": [
        {"name": "Puck", "components": [{"type": "PhysicsBody", "mass": 5, "useGravity": false, "angularDrag": 0},
                                        {"type": "BoxCollider", "size": [1, 2, 3]}],
         "children": [{"name": "Seat"}]},
        {"name": "Post", "rotation": [0, 350, 0]}]})"));
    w.frames(1);
    auto* b = w.find("Puck")->getComponent<PhysicsBody>();
    b->setVelocity({3, 0, 4});
    b->setAngularVelocity({0, 1, 0});
    const std::tuple<const char*, bool, const char*> cases[] = {
        {"expect speed Puck 4.9 5.1\nexpect speed Puck/Seat 4.9 5.1\n", true, ""},
        {"expect speed Puck 0 1\n", false, "speed is 5"},
        {"expect speed Post 0 1\n", false, "no physics body at \"Post\""},
        {"mark Puck\n+1s expect moved Puck 4.5 5.5\nexpect turned Puck 50\n", true, ""},
        {"mark Puck\n+1s expect turned Puck 70\n", false, "expected at least 70"},
        {"mark Puck\n+0.5s expect moved Puck 0 1\n", false, "expected 0 to 1"},
        {"expect turned Puck 10\n", false, "no \"mark Puck\" line before"},
        {"expect turned Post 14.9 5\n", true, ""},
        {"expect turned Post 15.1 5\n", false, "turned 15.0"},
        {"expect field Puck/PhysicsBody.mass == 5\nexpect field Puck/PhysicsBody.mass >= 5\n"
         "expect field Puck/PhysicsBody.mass < 5.5\nexpect field Puck/PhysicsBody.useGravity == 0\n"
         "expect field Puck/BoxCollider.size.y == 2\nexpect field Puck/BoxCollider.size.2 > 2.5\n", true, ""},
        {"expect field Puck/PhysicsBody.mass > 5\n", false, "\"Puck/PhysicsBody.mass\" is 5, expected > 5"},
        {"expect field Puck/PhysicsBody.mass != 5\n", false, "expect field PATH/Type.field"},
        {"expect field Puck/PhysicsBody.mas == 5\n", false, "no field"},
        {"expect field Puck/BoxCollider.size.q == 1\n", false, "is not a number"},
        {"expect field Puck/BoxCollider.size == 1\n", false, "is not a number"},
        {"print Puck/BoxCollider.size.y\nexpect log script: Puck/BoxCollider.size.y = 2\n", true, ""},
    };
    for (auto& [script, passes, why] : cases) {
        std::string failure;
        EXPECT_EQ(play(w, script, &failure), passes) << script << failure;
        EXPECT_NE(failure.find(why), std::string::npos) << script << failure;
    }
}

}  // namespace
}  // namespace cy
