// Input scripts: parsing, timing, and what a failed expectation reports.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <tuple>

#include "app/script.h"
#include "platform/physics/physics.h"
#include "platform/ui/ui.h"
#include "tests/support/test_world.h"

namespace cy {
namespace {

TEST(ScriptParse, RejectsBadLinesWithTheirNumber) {
    const std::pair<const char*, const char*> bad[] = {
        {"jump W", "unknown command"},       {"press Hyper", "unknown key"},
        {"@x press W", "bad time"},          {"hold W", "wrong number of arguments"},
        {"@5", "missing command"},           {"expect", "wrong number of arguments"},
        {"+0006444444444444444444444444 end", "bad time"},
        // Values that would hang the run or slip through a comparison.
        {"@nans end", "bad time"},           {"@infs end", "bad time"},
        {"+1e30s end", "bad time"},          {"hold W nans", "bad duration"},
        {"wait-scene s infs", "bad duration"},
        {"touch A -1s", "bad duration"},
        {"axis Horizontal nan", "bad number \"nan\""},
        {"expect near P nan 0 0 1", "bad number \"nan\" for X"},
        {"expect near P 0 0 0 inf", "bad number \"inf\" for RADIUS"},
        {"expect position P 0 -inf 0", "bad number \"-inf\" for Y"},
        {"expect position P 0 0 0 nan", "bad number \"nan\" for TOL"},
        {"expect euler P 0 0 NaN 1", "bad number \"NaN\" for Z"},
        {"expect euler P 0 0 0 nan", "bad number \"nan\" for TOL"},
        {"expect speed P 0 1e39", "bad number"},
        {"expect field P/T.f == nan", "bad number"},
        {"set int Coins 99999999999", "bad integer"},
        {"set int Coins 1.5", "bad integer"},
        {"expect int Coins 2147483648", "bad integer"},
        {"expect int Coins -2147483649", "bad integer"},
        {"finger-down -1 10 10", "bad finger id"},
        {"finger-move 1 10 nan", "bad coordinate \"nan\" for Y"},
        // From the screen's centre: c, c+N or c-N, nothing else.
        {"finger-down 1 c*5 0", "bad coordinate \"c*5\" for X"},
        {"finger-down 1 0 c+", "bad coordinate"},
        {"finger-move 1 c--5 0", "bad coordinate"},
        {"finger-move 1 c+inf 0", "bad coordinate"},
        {"finger-down 1", "usage: finger-down ID X Y or finger-down ID PATH"},
        {"finger-down x Canvas/Gas", "bad finger id"},
        {"expect frobs 1", "unknown expectation"},
        {"frobnicate 1", "unknown command"},  // no time and no family word before it
        {"expect field P/T.f != 5", "usage: expect field PATH/Type.field OP VALUE"},
        {"wait-field P/T.f => 5", "usage: wait-field PATH/Type.field OP VALUE [TIMEOUT]"},
        {"wait-field P/T.f < 5 5", "bad duration \"5\""},
        {"wait-speed P 0 nan", "bad number \"nan\" for MAX"},
        {"wait-speed P 0 1 -1s", "bad duration"},
        {"expect count Dirt at 0 0 0 1 == 2",
         "expected \"near\", got \"at\"; usage: expect count TAG near X Y Z RADIUS OP N or expect count TAG in X Y Z W H D OP N"},
        {"expect count Dirt in 0 0 0 1 nan 1 == 2", "bad number \"nan\" for H"},
        {"wait-count Dirt near 0 0 0 1 >= 1.5", "bad integer \"1.5\""},
        {"wait-count Dirt near 0 0 0 1 >= 1 2", "bad duration \"2\""},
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
    // The edges of what fits stay allowed; an optional argument may be left out.
    EXPECT_NO_THROW(parseScript("set int A 2147483647\nset int A -2147483648\nset int A +7\n"
                                "wait-active P 5s\nwait-active P false\nwait-active P true 2s\n"
                                "touch A\ntouch A 1.5s\nexpect text A two  words\n", "t"));
    // A finger goes down by coordinates or on an element, whichever its words fit.
    auto fingers = parseScript("finger-down 1 c c+5\nfinger-move 1 c-5.5 40\nfinger-down 2 Canvas/Gas\n"
                               "finger-move 2 Canvas/Brake\n", "t");
    ASSERT_EQ(fingers.size(), 4u);
    EXPECT_EQ(fingers[0].form, 0);
    EXPECT_EQ(fingers[1].form, 0);
    EXPECT_EQ(fingers[2].form, 1);
    EXPECT_EQ(fingers[3].form, 1);
    EXPECT_EQ(lines[0].when, ScriptLine::When::Frame);
    EXPECT_EQ(lines[1].when, ScriptLine::When::TimeAfter);
    EXPECT_DOUBLE_EQ(lines[1].at, 0.5);
    EXPECT_EQ(lines[2].when, ScriptLine::When::Time);
}

// Plays a script against a world, a frame at a time, as the headless driver does.
// A line refused when the script is read counts as a failure too.
bool play(test::TestWorld& w, const std::string& text, std::string* failure = nullptr, int maxFrames = 500,
          Vec2 screen = {1280, 720}) {
    std::vector<ScriptLine> lines;
    try {
        lines = parseScript(text, "t.script");
    } catch (const std::runtime_error& e) {
        if (failure) *failure = e.what();
        return false;
    }
    ScriptPlayer p(std::move(lines), "t.script");
    p.screen = screen;
    for (int f = 0; f < maxFrames && !p.finished(); ++f) {
        p.beforeFrame(*w.engine, f, f * 0.02, 0.02);
        if (p.finished()) break;
        w.engine->frame(0.02f);
    }
    if (failure) *failure = p.failure();
    return p.finished() && !p.failed();
}

// A table of scripts played one after another on the same world: each passes or
// fails as its row says, and a failure's message holds the row's text.
using ScriptCase = std::tuple<const char*, bool, const char*>;
void expectPlays(test::TestWorld& w, std::initializer_list<ScriptCase> cases) {
    for (auto& [script, passes, why] : cases) {
        std::string failure;
        EXPECT_EQ(play(w, script, &failure), passes) << script << failure;
        EXPECT_NE(failure.find(why), std::string::npos) << script << failure;
    }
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
    expectPlays(w, {
        {"expect int Coins 8\n", false, "t.script:1: \"Coins\" is 7, expected 8"},
        {"wait-active B true 0.2s\n", false, "timed out"},
        {"click Ghost\n", false, "no button at \"Ghost\""},
    });
}

TEST(ScriptPlay, PlacementExpectations) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "P", "position": [1, 2, 3], "rotation": [0, 350, 0]}]})"));
    expectPlays(w, {
        {"expect position P 1 2 3\nexpect euler P 0 -10 0\nexpect euler P 0 -9.5 0 1\n", true, ""},
        {"expect position P 1 2 3.1\n", false, "position is (1, 2, 3)"},
        {"expect euler P 0 -9 0\n", false, "angles are (0, 350, 0)"},
        {"expect position Ghost 0 0 0\n", false, ""},
        {"expect euler P 0 x 0\n", false, ""},
    });
}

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
    expectPlays(w, {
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
    });
    // wait-near holds the script until the puck gets there (5 m on), then goes on at once.
    Vec3 p = w.find("Puck")->node().position();
    std::string goal = std::to_string(p.x + 3) + " " + std::to_string(p.y) + " " + std::to_string(p.z + 4);
    const std::string toGoal = "mark Puck\nwait-near Puck " + goal + " 0.2 3s\nexpect moved Puck 4.7 5.1\n";
    expectPlays(w, {
        {toGoal.c_str(), true, ""},
        {"wait-near Puck 0 1000 0 1 0.5s\n", false,
         "timed out waiting for \"Puck\" to come within 1 m of 0, 1000, 0 (it is at "},
        {"wait-near Ghost 0 0 0 1 0.1s\n", false, "(there is no such object)"},
        // wait-turned holds it until the puck, spinning at a radian a second, has turned 90 degrees.
        {"mark Puck\nwait-turned Puck 90 3s\nexpect turned Puck 89\nmark Puck\n+0.1s expect turned Puck 1\n"
         "wait-turned Post 10 335 0.1s\n", true, ""},
        {"mark Puck\nwait-turned Puck 100 0.2s\n", false,
         "timed out waiting for \"Puck\" to turn 100 degrees; it turned 1"},
        {"wait-turned Post 10\n", false, "no \"mark Post\" line before"},
    });
}

// The feedback waits hold the script until what a player would watch for happens, and say what
// they saw when it does not. The puck slows under drag and its mass is changed halfway.
TEST(ScriptPlay, FeedbackWaits) {
    test::TestWorld w;
    w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
    ASSERT_TRUE(w.load("s", R"({"objects": [
        {"name": "Puck", "components": [{"type": "PhysicsBody", "mass": 5, "useGravity": false, "drag": 1},
                                        {"type": "BoxCollider", "size": [1, 1, 1]}],
         "children": [{"name": "Seat"}]},
        {"name": "Post"}]})"));
    w.frames(1);
    w.find("Puck")->getComponent<PhysicsBody>()->setVelocity({0, 0, 8});
    expectPlays(w, {
        // Slowing from 8 m/s with drag 1: under 4 m/s within a second, and the wait goes on at once.
        {"wait-speed Puck/Seat 0 4 2s\nexpect speed Puck 3.5 4\n", true, ""},
        {"wait-speed Puck 0 0.01 0.3s\n", false, "timed out waiting for \"Puck\" to move at 0 to 0.01 m/s (it is "},
        {"wait-speed Post 0 1 0.1s\n", false, "(there is no physics body there)"},
        {"wait-speed Ghost 0 1 0.1s\n", false, "(there is no physics body there)"},
        {"wait-field Puck/PhysicsBody.mass == 5\n", true, ""},
        {"+0.5s set field Puck/PhysicsBody.mass 7\n", true, ""},
        {"wait-field Puck/PhysicsBody.mass > 6 0.1s\nexpect field Puck/PhysicsBody.mass == 7\n", true, ""},
        {"wait-field Puck/BoxCollider.size.x < 0.5 0.2s\n", false,
         "timed out waiting for \"Puck/BoxCollider.size.x\" to be < 0.5 (it is 1)"},
        {"wait-field Puck/PhysicsBody.mas == 5 0.1s\n", false, "(there is no such field)"},
        {"wait-field Puck/BoxCollider.size == 1\n", false, "\"Puck/BoxCollider.size\" is not a number"},
    });
    // A wait that holds at once costs no time: the next line runs in the same frame.
    std::string failure;
    EXPECT_TRUE(play(w, "mark Puck\nwait-field Puck/PhysicsBody.mass == 7\nwait-speed Puck 0 100\nexpect moved Puck 0 0.001\n",
                     &failure)) << failure;
}

// Counting tagged objects in a sphere or a box: world positions (a heap's children count where
// the heap puts them), active objects only, the tag's own; a box by its size, centred. A ball rolls
// through a box at 5 m/s for a wait to catch.
TEST(ScriptPlay, CountsTaggedObjectsInARegion) {
    test::TestWorld w;
    w.engine->addSystem(std::make_unique<PhysicsWorld>(*w.engine));
    ASSERT_TRUE(w.load("s", R"({"objects": [
        {"name": "Heap", "position": [10, 0, 0], "children": [
            {"name": "A", "tag": "Dirt"},
            {"name": "B", "tag": "Dirt", "position": [0.9, 0, 0]},
            {"name": "C", "tag": "Dirt", "position": [0, 0, 1.6]},
            {"name": "Off", "tag": "Dirt", "active": false},
            {"name": "Rock"}]},
        {"name": "Ball", "tag": "Ball", "components": [{"type": "PhysicsBody", "mass": 1, "useGravity": false},
                                                       {"type": "SphereCollider", "radius": 0.2}]}]})"));
    w.frames(1);
    w.find("Ball")->getComponent<PhysicsBody>()->setVelocity({5, 0, 0});
    expectPlays(w, {
        {"wait-count Ball in 5 0 0 1 1 1 == 1 3s\nexpect count Ball near 5 0 0 0.55 == 1\n"
         "expect count Ball near 0 0 0 2 == 0\n", true, ""},
        {"wait-count Ball near 0 0 0 1 >= 1 0.2s\n", false,
         "timed out waiting for the objects tagged \"Ball\" within 1 m of 0, 0, 0 to number >= 1 "
         "(0 of the 1 tagged \"Ball\" lie within 1 m of 0, 0, 0)"},
        {"wait-count Ghost near 0 0 0 1 == 0 0.1s\n", false, "(no active object is tagged \"Ghost\")"},
        {"expect count Dirt near 10 0 0 1 == 2\nexpect count Dirt near 10 0 0 2 == 3\n"
         "expect count Dirt in 10 0 0.8 1 1 2 == 2\nexpect count Dirt in 10.45 0 0 1 0.1 0.1 == 2\n"
         "expect count Dirt in 10 0 0 20 20 20 <= 3\n", true, ""},
        {"expect count Dirt near 10 0 0 1 >= 3\n", false,
         "2 of the 3 tagged \"Dirt\" lie within 1 m of 10, 0, 0, expected >= 3"},
        {"expect count Dirt in 10 0 0 1 1 1 > 1\n", false, "1 of the 3 tagged \"Dirt\" lie in the 1 x 1 x 1 m box at 10, 0, 0"},
        {"expect count Dirtt near 10 0 0 1 == 0\n", false, "no active object is tagged \"Dirtt\", expected == 0"},
    });
}

// Saved integers are written and compared as integers: near the top of the range a float
// would make 2147483646 and 2147483647 the same number.
TEST(ScriptPlay, SavedIntegersAreExact) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": []})"));
    std::string why;
    EXPECT_TRUE(play(w, "set int Big 2147483647\nexpect int Big 2147483647\nset int Low -2147483648\n"
                        "expect int Low -2147483648\n", &why)) << why;
    EXPECT_EQ(w.prefs().getInt("Big"), 2147483647);
    EXPECT_FALSE(play(w, "expect int Big 2147483646\n", &why));
    EXPECT_NE(why.find("\"Big\" is 2147483647, expected 2147483646"), std::string::npos) << why;
}

// Only a regular file of a sane size is read as a script; a FIFO must not block the open.
TEST(ScriptFile, OnlyRegularFilesOfASaneSize) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("cy-script-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "ok.script") << "@1s end\n";
    std::ofstream(dir / "big.script") << std::string(kMaxScriptBytes + 1, '#');
    std::ofstream(dir / "bad.script") << "# fine\n@nans end\n";
    ASSERT_EQ(::mkfifo((dir / "fifo.script").c_str(), 0600), 0);
    EXPECT_EQ(loadScriptFile(dir / "ok.script").size(), 1u);
    const std::pair<fs::path, const char*> bad[] = {
        {dir, "not a regular file"},
        {dir / "fifo.script", "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {dir / "big.script", "too large"},
        {dir / "missing.script", "no such file"},
        {dir / "bad.script", "bad.script:2: bad time"},
    };
    for (auto& [file, why] : bad) {
        try {
            loadScriptFile(file);
            ADD_FAILURE() << file;
        } catch (const std::runtime_error& e) {
            EXPECT_NE(std::string(e.what()).find(why), std::string::npos) << e.what();
        }
    }
    fs::remove_all(dir);
}

// The README's command list is what --script-help prints from the command table.
TEST(ScriptHelp, TheReadmeListsEveryCommandAsTheTableHasIt) {
    std::ifstream in(std::string(CY_SOURCE_DIR) + "/README.md");
    std::stringstream readme;
    readme << in.rdbuf();
    std::string help = scriptHelp();
    EXPECT_NE(readme.str().find(help), std::string::npos) << "README.md should hold this list:\n" << help;
}

// Buttons for finger input: two side by side (with a caption on the left one), one under a
// panel, one whose centre is past the right edge of a 16:9 screen but on a 19.5:9 one, one hidden.
// Their rectangles lie below the banner's strip (56 px): the left button spans y 100..200 on screen.
const char* kTouchScene = R"({"objects": [
  {"name": "Left", "components": [{"type": "UiButton", "anchor": [0, 0], "pivot": [0, 0], "position": [100, 44], "size": [200, 100]}],
   "children": [{"name": "Caption", "components": [{"type": "TextLabel", "text": "go", "size": [80, 30]}]}]},
  {"name": "Right", "components": [{"type": "UiButton", "anchor": [0, 0], "pivot": [0, 0], "position": [400, 44], "size": [200, 100]}]},
  {"name": "Under", "components": [{"type": "UiButton", "anchor": [0, 0], "pivot": [0, 0], "position": [100, 344], "size": [200, 100]}]},
  {"name": "Cover", "components": [{"type": "UiImage", "order": 5, "anchor": [0, 0], "pivot": [0, 0], "position": [50, 294],
                                    "size": [400, 300], "color": "#202020ff"}]},
  {"name": "Wide", "components": [{"type": "UiButton", "anchor": [0, 0], "pivot": [0, 0], "position": [1350, 244], "size": [100, 60]}]},
  {"name": "Hidden", "active": false, "components": [{"type": "UiButton"}]}
]})";

struct Presses {
    int clicks = 0, presses = 0, releases = 0;
    bool held = false;
    bool operator==(const Presses&) const = default;
};

TEST(ScriptTouch, FingersReachOnlyWhatIsDrawnWhereTheyLand) {
    const Vec2 phone{2340, 1080};
    struct Case {
        const char* script;
        Vec2 screen;
        bool passes;
        const char* why;
        Presses left = {}, right = {}, under = {}, wide = {};
    };
    const Case cases[] = {
        // A tap clicks once and lets go; a hold keeps the button down for its time only.
        {"touch Left\n+0.1s end", {1280, 720}, true, "", {1, 1, 1, false}},
        {"touch Left 0.5s\n+0.3s end", {1280, 720}, true, "", {0, 1, 0, true}},
        {"touch Left 0.5s\n+0.6s end", {1280, 720}, true, "", {1, 1, 1, false}},
        {"touch Left/Caption\n+0.1s end", {1280, 720}, true, "", {1, 1, 1, false}},
        // Two fingers hold two buttons; lifting one lets go of that one only. Same layout on a phone.
        {"finger-down 1 150 150\nfinger-down 2 450 150\n+0.2s finger-up 1\n+0.1s end", {1280, 720}, true, "",
         {1, 1, 1, false}, {0, 1, 0, true}},
        {"finger-down 1 150 150\nfinger-down 2 450 150\n+0.2s finger-up 1\n+0.1s end", phone, true, "",
         {1, 1, 1, false}, {0, 1, 0, true}},
        // A finger slid off before lifting is no tap.
        {"finger-down 1 150 150\n+0.1s finger-move 1 700 150\nfinger-up 1\nend", {1280, 720}, true, "", {0, 1, 1, false}},
        // The panel over a button takes its touches.
        {"finger-down 1 200 450\n+0.1s finger-up 1\nend", {1280, 720}, true, ""},
        {"touch Under\n", {1280, 720}, false, "\"Under\" is covered at (200, 450) of a 1280 x 720 screen by \"Cover\""},
        // Off a 16:9 screen's right edge, on a wider phone's.
        {"touch Wide\n", {1280, 720}, false, "\"Wide\" is off the screen: its centre is at (1400, 330) of a 1280 x 720"},
        {"touch Wide\n+0.1s end", phone, true, "", {}, {}, {}, {1, 1, 1, false}},
        {"touch Hidden\n", {1280, 720}, false, "\"Hidden\" is hidden"},
        {"touch Ghost\n", {1280, 720}, false, "no on-screen element at \"Ghost\""},
        // A finger put on an element by its path lands on its centre wherever the screen puts it,
        // and is refused as a touch is; moved onto another, it slides off the first.
        {"finger-down 1 Wide\n+0.2s finger-up 1\n+0.1s end", phone, true, "", {}, {}, {}, {1, 1, 1, false}},
        {"finger-down 1 Wide\n", {1280, 720}, false, "\"Wide\" is off the screen"},
        {"finger-down 1 Under\n", {1280, 720}, false, "\"Under\" is covered at (200, 450)"},
        {"finger-down 1 Hidden\n", {1280, 720}, false, "\"Hidden\" is hidden"},
        {"finger-down 1 Left/Caption\nfinger-down 2 Right\n+0.2s finger-up 2\n+0.1s end", phone, true, "",
         {0, 1, 0, true}, {1, 1, 1, false}},
        {"finger-down 1 Left\n+0.1s finger-move 1 Right\nfinger-up 1\nend", {1280, 720}, true, "", {0, 1, 1, false}},
        {"finger-down 1 Left\n+0.1s finger-move 1 Hidden\n", {1280, 720}, false, "\"Hidden\" is hidden", {0, 1, 0, true}},
        {"finger-move 1 Left\n", {1280, 720}, false, "finger 1 is not down"},
        // Counted from the centre: (450, 150) on the phone's wider layout is the right button;
        // on 16:9 the same words land at (310, 150), between the two.
        {"finger-down 1 c-330 c-210\n+0.1s finger-up 1\nend", phone, true, "", {}, {1, 1, 1, false}},
        {"finger-down 1 c-330 c-210\n+0.1s finger-up 1\nend", {1280, 720}, true, ""},
        {"finger-up 3\n", {1280, 720}, false, "finger 3 is not down"},
        {"finger-down 1 0 0\nfinger-down 1 5 5\n", {1280, 720}, false, "finger 1 is already down"},
    };
    for (const Case& c : cases) {
        test::TestWorld w;
        ASSERT_TRUE(w.load("s", kTouchScene));
        Presses got[4];
        const char* names[] = {"Left", "Right", "Under", "Wide"};
        for (int i = 0; i < 4; ++i) {
            auto* b = w.find(names[i])->getComponent<UiButton>();
            b->onClick.addListener([&got, i](float) { ++got[i].clicks; });
            b->onPress.addListener([&got, i](float) { ++got[i].presses; });
            b->onRelease.addListener([&got, i](float) { ++got[i].releases; });
        }
        std::string why;
        EXPECT_EQ(play(w, c.script, &why, 500, c.screen), c.passes) << c.script << why;
        EXPECT_NE(why.find(c.why), std::string::npos) << c.script << why;
        const Presses* want[] = {&c.left, &c.right, &c.under, &c.wide};
        for (int i = 0; i < 4; ++i) {
            got[i].held = w.find(names[i])->getComponent<UiButton>()->held();
            EXPECT_TRUE(got[i] == *want[i]) << c.script << ": " << names[i] << " clicks " << got[i].clicks << " presses "
                                            << got[i].presses << " releases " << got[i].releases << " held " << got[i].held;
        }
    }
}

// "set field" writes the value as the field's own kind, and refuses one that does not fit it.
TEST(ScriptPlay, SetFieldTakesTheFieldsOwnKind) {
    test::TestWorld w;
    ASSERT_TRUE(w.load("s", R"({"objects": [{"name": "P", "components": [{"type": "UiImage", "order": 1},
                                                                         {"type": "PhysicsBody", "mass": 5}]}]})"));
    expectPlays(w, {
        {"set field P/UiImage.order 3\nexpect field P/UiImage.order == 3\n", true, ""},
        {"set field P/PhysicsBody.useGravity false\nexpect field P/PhysicsBody.useGravity == 0\n", true, ""},
        {"set field P/PhysicsBody.mass 2.5\nexpect field P/PhysicsBody.mass == 2.5\n", true, ""},
        {"set field P/UiImage.order 1.5\n", false, "\"1.5\" does not fit \"P/UiImage.order\" (a whole number)"},
        {"set field P/UiImage.order 99999999999\n", false, "(a whole number)"},
        {"set field P/PhysicsBody.useGravity 1\n", false, "(true or false)"},
        {"set field P/PhysicsBody.mass nan\n", false, "(a number)"},
    });
}

}  // namespace
}  // namespace cy
