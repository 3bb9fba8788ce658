#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "app/game.h"
#include "app/settings.h"
#include "platform/services/sandbox.h"

namespace cy {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path = fs::temp_directory_path() / ("cy-app-services-" + std::to_string(::getpid()));
    TempDir() { fs::remove_all(path); fs::create_directories(path); }
    ~TempDir() { fs::remove_all(path); }
};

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
    EXPECT_FALSE(r.services.attributionEnabled);
    EXPECT_FALSE(r.services.adsEnabled);
}

TEST(GameServices, SettingsReachTheSandboxAndSecretsStayOutOfTheLog) {
    TempDir dir;
    const std::string token = "k3y9t0k3n5ab", sdk = "sdk-very-secret-key-42", unit = "inter-unit-secret-77";
    {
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
        Game g(o);
        ASSERT_TRUE(g.start());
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
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(all.find("\"record\":\"start\""), std::string::npos);
    EXPECT_EQ(all.find(token), std::string::npos);
}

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

}  // namespace
}  // namespace cy
