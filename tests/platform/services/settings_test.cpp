/*
 * Checks how readServiceSettings turns a map of setting strings into typed service settings plus a
 * list of problems. The tests hand it a GameSettings, either empty or built by settingsOf, and
 * then look at both results. Between them they pin down the defaults, the accepted spellings, and
 * what a refused value does: it adds one message, leaves the default in place and, for some
 * settings, switches a whole service off. The problems list is filled through a reference, so a
 * test that calls the function twice sees the messages of both calls.
 */
#include <gtest/gtest.h>

#include "platform/services/services.h"

namespace cy {
namespace {

// Takes the map by value so that a braced list at the call can build it and be moved into place.
GameSettings settingsOf(std::map<std::string, std::string> v) {
    GameSettings s;
    s.values = std::move(v);
    return s;
}

TEST(ServiceSettings, NoBuiltInIdsKeysOrTokens) {
    std::vector<std::string> problems;
    ServiceSettings s = readServiceSettings(GameSettings{}, problems);
    EXPECT_TRUE(problems.empty());
    // The list of fields is written by hand, so a new string setting is covered only once its
    // address is added here.
    for (auto* v : {&s.sdkKey, &s.bannerUnit, &s.interstitialUnit, &s.rewardedUnit, &s.secondRewardedUnit,
                    &s.appOpenUnit, &s.appToken, &s.storePage})
        EXPECT_TRUE(v->empty());
    // A missing value is not a refused one: with nothing configured both services stay on, while a
    // malformed token switches attribution off.
    EXPECT_TRUE(s.adsEnabled);
    EXPECT_TRUE(s.attributionEnabled);
}

TEST(ServiceSettings, GoodValuesAreTaken) {
    std::vector<std::string> problems;
    ServiceSettings s = readServiceSettings(settingsOf({
        {"ads.sdk_key", "Key_abc-123"},
        {"ads.interstitial_unit", "inter/unit-1"},
        {"ads.second_network.app_open_unit", "ca-app-pub-1~2/3"},
        {"attribution.app_token", "a1b2c3d4e5f6"},
        {"store.rate_page", "https://store.example/details?id=com.example.game"},
        {"store.rate_app_id", "com.example.game"},
        {"store.more_games_id", "com.example_2.more"},
        {"sandbox.load_failure_rate", "0.25"},
        {"sandbox.latency_min", "0.5"},
        {"sandbox.latency_max", "2"},
        {"sandbox.seed", "42"},
        {"sandbox.facade_debug", "true"},
        {"ads.interstitial_interval", "45"},
        {"outbox.max_size_mb", "0.5"},
        {"sandbox.reward_order", "closed_first"},
        {"sandbox.reward_delay", "1.5"},
        {"sandbox.reward_repeats", "3"},
        {"sandbox.displayed_event", "false"},
        {"sandbox.show_failure_rate", "0.25"},
        {"sandbox.no_fill_unit", "e2e-rewarded"},
    }), problems);
    // The streamed front() is evaluated only when the expectation fails, so it never touches an
    // empty list.
    EXPECT_TRUE(problems.empty()) << problems.front();
    EXPECT_EQ(s.sdkKey, "Key_abc-123");
    EXPECT_EQ(s.interstitialUnit, "inter/unit-1");
    EXPECT_EQ(s.appOpenUnit, "ca-app-pub-1~2/3");
    EXPECT_EQ(s.appToken, "a1b2c3d4e5f6");
    EXPECT_EQ(s.rateAppId, "com.example.game");
    EXPECT_EQ(s.moreGamesId, "com.example_2.more");
    EXPECT_DOUBLE_EQ(s.loadFailureRate, 0.25);
    EXPECT_EQ(s.noFillUnit, "e2e-rewarded");
    EXPECT_DOUBLE_EQ(s.latencyMax, 2);
    EXPECT_EQ(s.seed, 42u);
    EXPECT_TRUE(s.facadeDebug);
    EXPECT_DOUBLE_EQ(s.interstitialInterval, 45);
    // Megabytes are binary and may be fractional: 0.5 * 1024 * 1024 = 524288 bytes, which is 512 *
    // 1024.
    EXPECT_EQ(s.outboxMaxBytes, 512u * 1024);
    EXPECT_EQ(s.rewardOrder, ServiceSettings::RewardOrder::ClosedFirst);
    EXPECT_DOUBLE_EQ(s.rewardDelay, 1.5);
    EXPECT_EQ(s.rewardRepeats, 3);
    EXPECT_FALSE(s.displayedEvent);
    EXPECT_DOUBLE_EQ(s.showFailureRate, 0.25);
}

TEST(ServiceSettings, DefaultsOfTheIntervalTheOutboxAndTheRewardReports) {
    std::vector<std::string> problems;
    ServiceSettings s = readServiceSettings(GameSettings{}, problems);
    EXPECT_DOUBLE_EQ(s.interstitialInterval, 90);
    EXPECT_EQ(s.outboxMaxBytes, 10u * 1024 * 1024);
    EXPECT_EQ(s.rewardOrder, ServiceSettings::RewardOrder::EarnedFirst);
    EXPECT_EQ(s.rewardRepeats, 1);
    EXPECT_TRUE(s.displayedEvent);
    // A bad interval or size keeps its default and leaves the ads on.
    s = readServiceSettings(settingsOf({{"ads.interstitial_interval", "-5"}, {"outbox.max_size_mb", "huge"}}), problems);
    // The same list went through both calls, so a count of 2 also shows that reading the defaults
    // reported nothing.
    EXPECT_EQ(problems.size(), 2u);
    EXPECT_DOUBLE_EQ(s.interstitialInterval, 90);
    EXPECT_EQ(s.outboxMaxBytes, 10u * 1024 * 1024);
    EXPECT_TRUE(s.adsEnabled);
}

// A refused value: the message names the setting, never repeats the value, and
// the service it concerns stays off while the rest goes on.
TEST(ServiceSettings, BadValuesAreNamedAndTheirServiceStaysOff) {
    // One setting with one bad value, and the service flags expected after reading it alone.
    struct Case {
        const char* key;
        const char* value;
        bool adsOn, attributionOn;
    };
    // The rows fall into three groups. A bad token stops attribution only, a bad sandbox value
    // stops the ads only, and a bad interval, outbox size, ad unit or store value costs just
    // itself.
    const Case cases[] = {
        {"attribution.app_token", "ABCDEF123456", true, false},   // upper case
        {"attribution.app_token", "abc123def45", true, false},    // 11 characters
        {"attribution.app_token", "abc123def4567", true, false},  // 13 characters
        {"attribution.app_token", "abc123-ef456", true, false},
        {"sandbox.load_failure_rate", "1.5", false, true},
        {"sandbox.load_failure_rate", "-0.1", false, true},
        {"sandbox.load_failure_rate", "often", false, true},
        {"sandbox.latency_max", "100", false, true},
        {"sandbox.seed", "-3", false, true},
        {"sandbox.reward_order", "random", false, true},
        {"sandbox.reward_repeats", "2.5", false, true},
        {"sandbox.reward_repeats", "9", false, true},
        {"sandbox.reward_delay", "-1", false, true},
        {"sandbox.show_failure_rate", "2", false, true},
        {"sandbox.no_fill_unit", "no fill", false, true},
        {"ads.interstitial_interval", "-5", true, true},
        {"outbox.max_size_mb", "-2", true, true},
        {"ads.rewarded_unit", "unit with spaces", true, true},
        {"store.rate_page", "javascript:alert(1)?id=x", true, true},
        {"store.rate_page", "https://store.example/details?id=x y", true, true},
        {"store.rate_app_id", "com.example.game&x=1", true, true},
        {"store.rate_app_id", "solo", true, true},
        {"store.more_games_id", "com..game", true, true},
        {"store.more_games_id", "1com.game", true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        std::vector<std::string> problems;
        ServiceSettings s = readServiceSettings(settingsOf({{c.key, c.value}}), problems);
        // The lines below index problems[0], so this must be an ASSERT; a failure ends the test
        // and leaves the remaining rows unchecked.
        ASSERT_EQ(problems.size(), 1u);
        EXPECT_NE(problems[0].find(std::string("\"") + c.key + "\""), std::string::npos) << problems[0];
        // This is a plain substring search, so short values are strict: for sandbox.reward_repeats
        // = 9 the message may not contain the digit 9 anywhere, not even in a stated limit.
        EXPECT_EQ(problems[0].find(c.value), std::string::npos) << problems[0];
        EXPECT_EQ(s.adsEnabled, c.adsOn);
        EXPECT_EQ(s.attributionEnabled, c.attributionOn);
        // These fields must be empty in each row, either because the row does not set them or
        // because its value was refused.
        EXPECT_TRUE(s.appToken.empty());
        EXPECT_TRUE(s.rewardedUnit.empty());
        EXPECT_TRUE(s.storePage.empty());
        EXPECT_TRUE(s.rateAppId.empty() && s.moreGamesId.empty());
    }
}

TEST(ServiceSettings, LatencyRangeMustBeOrdered) {
    std::vector<std::string> problems;
    // The minimum of 3 exceeds the maximum of 1. The pair gives a single problem, reported under
    // the maximum, and the ads go off.
    ServiceSettings s = readServiceSettings(settingsOf({{"sandbox.latency_min", "3"}, {"sandbox.latency_max", "1"}}), problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("sandbox.latency_max"), std::string::npos);
    EXPECT_FALSE(s.adsEnabled);
}

}  // namespace
}  // namespace cy
