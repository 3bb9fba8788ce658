/*
 * Checks how settings text turns into running ad and attribution services, first through
 * parseSettings alone and then through a whole Game. The Game tests fill a GameOptions, start the
 * game, step frames by hand and read the result through SandboxServices::of. Where a settings file
 * or scene is needed, it is written to a TempDir before the Game is built. shownTexts reads back
 * what the UI would draw, so the debug lines are judged by what is on screen as well as by the
 * log.
 */
#include <unistd.h>

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "app/game.h"
#include "app/settings.h"
#include "platform/core/event.h"
#include "platform/services/sandbox.h"
#include "platform/ui/ui.h"

namespace cy {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    // The process id keeps test processes running side by side apart. Within one process the path
    // is the same each time, and the constructor empties it, so only one TempDir may be alive at
    // once.
    fs::path path = fs::temp_directory_path() / ("cy-app-services-" + std::to_string(::getpid()));
    TempDir() { fs::remove_all(path); fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

// The token here has the right length, 12 characters, and fails only for its capitals and hyphen;
// the rate of 3.5 is above the upper limit of 1. Whole messages are compared, which also proves
// that neither bad value is quoted.
TEST(SettingsFile, ServiceProblemsNameTheFileAndTheSettingButNotTheValue) {
    SettingsResult r = parseSettings(R"(
[attribution]
app_token = "Secret-Token"
[sandbox]
load_failure_rate = 3.5
)", "settings.toml");
    ASSERT_EQ(r.problems.size(), 2u);
    EXPECT_EQ(r.problems[0], "settings.toml: setting \"attribution.app_token\" must be 12 lower-case letters and digits; "
                             "the game goes on without attribution");
    EXPECT_EQ(r.problems[1], "settings.toml: setting \"sandbox.load_failure_rate\" must be a number from 0 to 1; "
                             "the game goes on without the sandbox ads");
    // A bad value switches off its own service and is reported, while parsing still returns a
    // result.
    EXPECT_FALSE(r.services.attributionEnabled);
    EXPECT_FALSE(r.services.adsEnabled);
}

TEST(GameServices, SettingsReachTheSandboxAndSecretsStayOutOfTheLog) {
    TempDir dir;
    // This token keeps the rule of 12 lower-case letters and digits, so attribution really starts
    // and the token has a chance to leak.
    const std::string token = "k3y9t0k3n5ab", sdk = "sdk-very-secret-key-42", unit = "inter-unit-secret-77";
    {
        // The inner block closes the stream, so the text is on disk before the Game reads it.
        std::ofstream f(dir.path / "settings.toml");
        f << "[ads]\nsdk_key = \"" << sdk << "\"\ninterstitial_unit = \"" << unit << "\"\nbanner_unit = \"b-unit-secret-88\"\n"
          << "rewarded_unit = \"r-unit-secret-99\"\n"
          << "[attribution]\napp_token = \"" << token << "\"\n[sandbox]\nlatency_min = 0\nlatency_max = 0\n";
    }
    GameOptions o;
    o.assets = CY_ADS_FIXTURES;
    o.dataDir = dir.path / "data";
    o.settingsFile = dir.path / "settings.toml";
    o.firstScene = "ads_menu";
    o.echoLog = false;
    {
        // The Game lives in its own block so that it is destroyed before the outbox file is read
        // below.
        Game g(o);
        ASSERT_TRUE(g.start());
        // Four frames of 0.25 make one second of game time; with both latencies at 0 that is
        // enough for the interstitial to be ready.
        for (int i = 0; i < 4; ++i) g.engine().frame(0.25f);
        auto* s = SandboxServices::of(g.engine());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->settings.interstitialUnit, unit);
        EXPECT_TRUE(s->attribution->started());
        EXPECT_TRUE(s->mediation->isInterstitialReady(unit));
        for (auto& l : g.engine().log().lines())
            for (auto* secret : {&token, &sdk, &unit}) EXPECT_EQ(l.find(*secret), std::string::npos) << l;
    }
    // The outbox is a file in the data folder; the app token is masked there too.
    std::ifstream in(dir.path / "data" / "outbox.jsonl");
    // A file that failed to open would give an empty string here. The search for the start record
    // rules that out, otherwise the check for the missing token would pass on nothing.
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("\"record\":\"start\""), std::string::npos);
    EXPECT_EQ(all.find(token), std::string::npos);
}

// The settings file does not exist either, so the game must also start on defaults alone.
TEST(GameServices, AMemoryDataFolderKeepsTheOutboxInMemory) {
    GameOptions o;
    o.assets = CY_ADS_FIXTURES;
    o.dataDir = ":memory:";
    o.settingsFile = "/nonexistent/settings.toml";
    o.firstScene = "ads_menu";
    o.echoLog = false;
    Game g(o);
    ASSERT_TRUE(g.start());
    g.engine().frame(0.25f);
    auto* s = SandboxServices::of(g.engine());
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->outbox().file().has_value());
}

// The texts the UI draws under the object at `root`, top to bottom.
std::vector<std::string> shownTexts(Engine& e, const std::string& root) {
    // The y position comes first in the pair, so the sort orders by height on a 1280 by 720
    // screen; labels at the same height fall back to the order of their text.
    std::vector<std::pair<float, std::string>> found;
    for (UiElement* el : uiDrawOrder(e))
        if (auto* t = dynamic_cast<TextLabel*>(el); t && !t->text.empty() && t->object().path().starts_with(root))
            found.emplace_back(t->screenRect({1280, 720}).y, t->text);
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

// The facade's debug writer on the screen: with its flag on, the line of an interstitial closed
// from a fail panel (whose level restarted under the ad, as Retry does) and then the newest three,
// oldest on top, across scene loads; nothing once the flag goes off, and nothing ever without it,
// even for lines handed to the writer.
TEST(GameServices, TheFacadesDebugLinesShowOnlyWithItsFlag) {
    // The trailing space is part of the expected line, since the label is compared for equality.
    const std::string closed = "Interstitial closed from: Sandbox -> Resume Game ";
    for (bool debug : {true, false}) {
        SCOPED_TRACE(debug ? "debug on" : "debug off");
        TempDir dir;
        fs::create_directories(dir.path / "assets" / "scenes");
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the game starts.
        std::ofstream(dir.path / "assets" / "scenes" / "fail.json")
            << R"({"scene": "fail", "objects": [{"name": "Fail", "components": [{"type": "failrevard"}]}]})";
        std::ofstream(dir.path / "settings.toml") << "[sandbox]\nlatency_min = 0\nlatency_max = 0\nad_seconds = 1\n"
                                                  << "facade_debug = " << (debug ? "true" : "false") << "\n";
        GameOptions o;
        o.assets = dir.path / "assets";
        o.dataDir = ":memory:";
        o.settingsFile = dir.path / "settings.toml";
        o.firstScene = "fail";
        o.echoLog = false;
        Game g(o);
        ASSERT_TRUE(g.start());
        Engine& e = g.engine();
        // Each frame is 0.1 seconds, so run(5) is half a second and run(30) is three, well past
        // the one-second ad set above.
        auto run = [&](int frames) { for (int i = 0; i < frames; ++i) e.frame(0.1f); };
        run(5);
        EXPECT_TRUE(shownTexts(e, "AdDebug").empty());
        std::string err;
        ASSERT_TRUE(callOperation(e, "Fail/failrevard.gecisac", "", &err)) << err;
        auto* sandbox = SandboxServices::of(e);
        ASSERT_TRUE(sandbox->overlay().shown);
        e.loadScene("fail");
        run(30);
        ASSERT_FALSE(sandbox->overlay().shown);
        EXPECT_EQ(e.log().contains(closed), debug);
        EXPECT_EQ(shownTexts(e, "AdDebug"), debug ? std::vector<std::string>{closed} : std::vector<std::string>{});
        for (int i = 1; i <= 4; ++i) sandbox->facade->screenWriter("line " + std::to_string(i));
        if (debug) {
            run(1);
            EXPECT_EQ(shownTexts(e, "AdDebug"), (std::vector<std::string>{"line 2", "line 3", "line 4"}));
            e.loadScene("fail");
            run(2);
            EXPECT_EQ(shownTexts(e, "AdDebug").size(), 3u);
            // The flag is cleared on the live settings, so the single frame after this must remove
            // lines that are already showing.
            sandbox->settings.facadeDebug = false;
        }
        run(1);
        // Every path starts with the empty root, so this looks through the texts of the whole UI
        // and not just those under AdDebug.
        for (const std::string& t : shownTexts(e, "")) {
            EXPECT_NE(t, closed);
            EXPECT_FALSE(t.starts_with("line ")) << t;
        }
    }
}

}  // namespace
}  // namespace cy
