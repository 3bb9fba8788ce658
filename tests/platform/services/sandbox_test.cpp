/*
 * Drives the sandbox services through a headless engine and checks the callbacks, outbox lines and
 * log lines they give back. A typical test calls a service, steps some frames and then compares
 * what arrived with an exact list, since loads are answered during a later frame and not inside
 * the call. With the default settings one frame is enough for a load, and a test ad of one second
 * ends within five frames of 0.25 s. Handlers hang on a lifetime declared after the world, so they
 * are disconnected before the world goes away.
 */
#include <unistd.h>

#include <fstream>

#include <gtest/gtest.h>

#include "tests/platform/services/sandbox_harness.h"

namespace cy {
namespace {

using test::SandboxWorld;
using test::sandboxSettings;

// Records every interstitial event of the mediation service, with the real time it came.
struct Recorder {
    // Ends the connections when the recorder is destroyed. The handlers hold its address and a
    // reference to the world, so declare it after the world and do not copy or move it once
    // attached.
    Lifetime life = makeLifetime();
    std::vector<std::string> events;
    std::vector<double> times;
    // Takes any one of the mediation service's event sets; the tests pass interstitial, rewarded
    // and banner. Each event adds one entry to both lists, so times[i] is the moment of events[i].
    void attach(SandboxWorld& w, MediationAds::Events& ev) {
        auto add = [this, &w](std::string what) {
            events.push_back(std::move(what));
            times.push_back(w.services->realtime());
        };
        ev.loaded.connect(life, [add](auto&, auto&) { add("loaded"); });
        ev.loadFailed.connect(life, [add](auto&, auto& e) { add("failed " + e.codeName); });
        ev.displayed.connect(life, [add](auto&, auto&) { add("displayed"); });
        ev.hidden.connect(life, [add](auto&, auto&) { add("hidden"); });
        ev.revenuePaid.connect(life, [add](auto&, auto&) { add("paid"); });
        // The code name goes into the text, so a test that compares events also checks why a show
        // was refused, not just that it was.
        ev.displayFailed.connect(life, [add](auto&, auto& e, auto&) { add("display failed " + e.codeName); });
        ev.rewardReceived.connect(life, [add](auto&, auto&, auto&) { add("reward"); });
    }
};

TEST(Sandbox, LatenciesAreRandomWithinTheRangeAndRepeatWithTheSeed) {
    // Builds a fresh world for each seed, so nothing but the seed can make two results differ.
    auto arrivals = [](std::uint32_t seed) {
        auto s = sandboxSettings();
        s.seed = seed;
        s.latencyMin = 0.5;
        s.latencyMax = 3;
        SandboxWorld w(s);
        Recorder r;
        r.attach(w, w.services->mediation->interstitial);
        for (int i = 0; i < 8; ++i) w.services->mediation->loadInterstitial("unit-" + std::to_string(i));
        // 32 frames of 0.125 s reach past the longest latency of 3 s, so all eight answers are in
        // before the times are returned.
        w.seconds(4, 0.125f);
        return r.times;
    };
    auto a = arrivals(11), b = arrivals(11), c = arrivals(12);
    ASSERT_EQ(a.size(), 8u);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    for (double t : a) {
        EXPECT_GE(t, 0.5);
        // An answer is noticed at the first frame at or after its due moment, so the upper bound
        // is 3 s plus one frame of 0.125 s.
        EXPECT_LE(t, 3.125);
    }
    // Were one latency drawn for the whole batch, the eight loads, all asked for at the same
    // moment, would arrive together and these two would be equal.
    EXPECT_NE(a.front(), a.back());
}

TEST(Sandbox, EveryLoadFailsAtFullFailureRate) {
    auto s = sandboxSettings();
    s.loadFailureRate = 1;
    SandboxWorld w(s);
    Recorder r;
    r.attach(w, w.services->mediation->interstitial);
    for (int i = 0; i < 20; ++i) {
        w.services->mediation->loadInterstitial("unit-a");
        // Lets the failure of this load arrive before the next one is asked for, which gives 20
        // separate answers for 20 loads.
        w.frames(1);
    }
    EXPECT_EQ(r.events, std::vector<std::string>(20, "failed NoFill"));
    EXPECT_FALSE(w.services->mediation->isInterstitialReady("unit-a"));
}

TEST(Sandbox, AnEmptyUnitIsServedAndReportedOnce) {
    SandboxWorld w;
    Recorder r;
    r.attach(w, w.services->mediation->interstitial);
    w.services->mediation->loadInterstitial("");
    w.frames(1);
    w.services->mediation->loadInterstitial("");
    w.frames(1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "loaded"}));
    // Two loads went out with the empty id and both were served, yet the warning is there once: it
    // belongs to the setting, not to the request.
    EXPECT_EQ(w.logCount("sandbox: the interstitial ad unit id is not set (setting \"ads.interstitial_unit\"); "
                         "serving test ads anyway, a real network would refuse them"), 1u);
}

TEST(Sandbox, ARewardedTestAdCountsDownRewardsAndClosesByItself) {
    SandboxWorld w;
    auto* m = w.services->mediation;
    Recorder r;
    r.attach(w, m->rewarded);
    m->loadRewardedAd("unit-r");
    w.frames(1);
    ASSERT_TRUE(m->isRewardedAdReady("unit-r"));
    m->showRewardedAd("unit-r");
    const TestAdOverlay& o = w.services->overlay();
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.title, "Test Ad");
    EXPECT_TRUE(o.rewarded);
    // No frame has run since the show, so the whole second is still left on the countdown.
    EXPECT_DOUBLE_EQ(o.remaining(w.services->realtime()), 1.0);
    // Showing uses the loaded ad up at once; the unit needs another load before it is ready again.
    EXPECT_FALSE(m->isRewardedAdReady("unit-r"));
    // Two frames make 0.5 s, half of the ad; the three after them bring it to 1.25 s, past its
    // end.
    w.frames(2);
    EXPECT_TRUE(w.services->overlay().shown);
    w.frames(3);
    EXPECT_FALSE(w.services->overlay().shown);
    // The reward has to come before the hidden event, so a game that acts on the close already
    // knows whether it was earned.
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "displayed", "paid", "reward", "hidden"}));
}

TEST(Sandbox, TheGameIsPausedAndSilentUnderATestAd) {
    SandboxWorld w;
    auto* m = w.services->mediation;
    m->loadInterstitial("unit-i");
    w.frames(1);
    w.e().setAudioVolume(0.6f);
    m->showInterstitial("unit-i");
    w.frames(2);
    // The ad works by setting the game's time scale and volume to zero. Its own countdown follows
    // real time, otherwise it would stop together with the game and never close.
    EXPECT_EQ(w.e().clock().timeScale, 0);
    EXPECT_EQ(w.e().audioVolume(), 0);
    float t = w.e().clock().time;
    w.frames(1);
    EXPECT_EQ(w.e().clock().time, t);
    // Six frames in all since the show, 1.5 s, so the ad has closed and the values from before it,
    // scale 1 and volume 0.6, must be back.
    w.frames(3);
    EXPECT_FALSE(w.services->overlay().shown);
    EXPECT_EQ(w.e().clock().timeScale, 1);
    EXPECT_FLOAT_EQ(w.e().audioVolume(), 0.6f);
    // What the game set for itself while the ad was up stays.
    m->loadInterstitial("unit-i");
    w.frames(1);
    m->showInterstitial("unit-i");
    // Replaces the zero that the ad had set. Closing must not put back the remembered 1 over it,
    // or a change the game made during the ad would be lost.
    w.e().clock().timeScale = 0.5f;
    w.frames(6);
    EXPECT_EQ(w.e().clock().timeScale, 0.5f);
}

TEST(Sandbox, ClosingARewardedAdEarlyEarnsNothing) {
    SandboxWorld w;
    auto* m = w.services->mediation;
    Recorder r;
    r.attach(w, m->rewarded);
    m->loadRewardedAd("unit-r");
    w.frames(1);
    m->showRewardedAd("unit-r");
    w.frames(1);
    EXPECT_TRUE(w.services->closeAd());
    // The first close took the ad down, so a second one finds nothing to close and says so by
    // returning false.
    EXPECT_FALSE(w.services->closeAd());
    // Two seconds, well past the ad's natural end, show that no reward arrives late from a
    // countdown that was left running.
    w.frames(8);
    // The ad still counts as paid, since that event follows the display and not the completed
    // view.
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "displayed", "paid", "hidden"}));
}

TEST(Sandbox, OneFullScreenAdAtATime) {
    SandboxWorld w;
    auto* m = w.services->mediation;
    Recorder r;
    r.attach(w, m->interstitial);
    m->loadInterstitial("a");
    m->loadInterstitial("b");
    w.frames(1);
    m->showInterstitial("a");
    m->showInterstitial("b");
    // Although another ad is on screen, this one fails as not ready: a missing ad is the reason
    // given even when the screen is also taken.
    m->showInterstitial("c");  // never loaded
    w.frames(1);
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "loaded", "displayed", "paid",
                                                  "display failed FullscreenAdAlreadyShowing", "display failed AdNotReady"}));
    // A refused show does not use the ad up, so it can be shown later without a new load.
    EXPECT_TRUE(m->isInterstitialReady("b"));
}

TEST(Sandbox, BannerIsAStripAtTheTopCentrePaidOncePerLoad) {
    SandboxWorld w;
    auto* m = w.services->mediation;
    Recorder r;
    r.attach(w, m->banner);
    m->createBanner("unit-b", BannerPosition::TopCenter);
    m->setBannerExtraParameter("unit-b", "adaptive_banner", "false");
    m->setBannerBackgroundColor("unit-b", Color(0, 0, 0, 0));
    m->showBanner("unit-b");
    w.frames(2);
    // Hiding and showing again brings no new load, so the event list below still holds a single
    // "loaded" and a single "paid".
    m->hideBanner("unit-b");
    m->showBanner("unit-b");
    w.frames(2);
    const TestBanner& b = w.services->banner();
    EXPECT_TRUE(b.created && b.loaded && b.shown);
    EXPECT_EQ(b.position, BannerPosition::TopCenter);
    EXPECT_EQ(b.extras.at("adaptive_banner"), "false");
    EXPECT_EQ(b.background.a, 0);
    EXPECT_EQ(r.events, (std::vector<std::string>{"loaded", "paid"}));
}

// One object goes through its whole life: refused before its load, shown once, then refused for
// good with another message. The shared list proves the order across the different callbacks.
TEST(Sandbox, SecondNetworkAdObjectsAreSingleUseAndDropLateCallbacks) {
    SandboxWorld w;
    Lifetime life = makeLifetime();
    std::vector<std::string> ev;
    auto ad = w.services->secondNetwork->createRewardedAd("unit");
    ad->onAdLoaded.connect(life, [&] { ev.push_back("loaded"); });
    ad->onAdOpening.connect(life, [&] { ev.push_back("opening"); });
    ad->onUserEarnedReward.connect(life, [&](auto&) { ev.push_back("earned"); });
    ad->onAdClosed.connect(life, [&] { ev.push_back("closed"); });
    ad->onPaidEvent.connect(life, [&](const AdValue& v) { ev.push_back("paid " + v.currencyCode); });
    ad->onAdFailedToShow.connect(life, [&](const AdError& e) { ev.push_back("failed to show: " + e.message); });
    ad->show();  // not loaded yet
    ad->load({});
    w.frames(1);
    ad->show();
    // 1.5 s let the ad of one second finish, so the next show is refused because the object is
    // spent and not because the ad is still up.
    w.frames(6);
    ad->show();
    w.frames(1);
    EXPECT_EQ(ev, (std::vector<std::string>{"failed to show: The ad is not ready", "loaded", "opening", "paid USD",
                                            "earned", "closed", "failed to show: The ad has already been shown"}));
    // An object dropped while its network is still answering hears nothing more.
    auto other = w.services->secondNetwork->createRewardedAd("unit");
    bool heard = false;
    other->onAdLoaded.connect(life, [&] { heard = true; });
    other->load({});
    // The load is still unanswered here and life is still held, so it must be the end of the ad
    // object that silences the handler.
    other.reset();
    w.frames(2);
    EXPECT_FALSE(heard);
}

TEST(Sandbox, AppStateFollowsPauseAndFocusWithoutRepeats) {
    SandboxWorld w;
    Lifetime life = makeLifetime();
    std::vector<std::string> states;
    w.services->secondNetwork->appStateChanged.connect(life, [&](const AppState& s) { states.push_back(appStateName(s)); });
    // Goes to the background by a pause, then also loses focus, which is no second change. The
    // calls alternate between the service's methods and the free functions on the engine; both
    // must feed the same state, so four calls give two events.
    w.services->appPaused(true);
    appFocus(w.e(), false);
    appPaused(w.e(), false);
    w.services->appFocus(true);
    EXPECT_EQ(states, (std::vector<std::string>{"Background", "Foreground"}));
    bool ran = false;
    w.services->secondNetwork->dispatchToMainThread([&] { ran = true; });
    // The work is queued even though the caller is already on the main thread; it runs in the next
    // frame.
    EXPECT_FALSE(ran);
    w.frames(1);
    EXPECT_TRUE(ran);
}

TEST(Sandbox, PushTokenReachesLateSubscribersAndMessagesArrive) {
    SandboxWorld w;
    // Lets the token arrive before anyone has subscribed, so the handler connected below can get
    // it only if the service keeps it and hands it on.
    w.frames(1);
    ASSERT_EQ(w.services->pushToken().size(), 32u);
    Lifetime life = makeLifetime();
    std::string token, from;
    w.services->push->onTokenReceived(life, [&](const std::string& t) { token = t; });
    w.services->push->onMessageReceived(life, [&](const PushMessage& m) { from = m.from; });
    w.services->deliverTestMessage("sender-1", "hello");
    w.frames(1);
    EXPECT_EQ(token, w.services->pushToken());
    EXPECT_EQ(from, "sender-1");
    // The full token must stay out of the log, here checked with the value the handler received.
    EXPECT_FALSE(w.logHas(token));
}

TEST(Sandbox, AnalyticsEventsAreCheckedAsTheServicesDo) {
    // The reason is a piece of text looked for in the joined problems, so a case holds even when
    // other problems are reported beside it.
    struct Case {
        std::string name;
        std::vector<AnalyticsParameter> params;
        const char* reason;  // nullptr: accepted
    };
    // 26 parameters with different names, one above the limit, so the count is the fault and not a
    // repeated name.
    std::vector<AnalyticsParameter> many;
    for (int i = 0; i < 26; ++i) many.emplace_back("p" + std::to_string(i), i);
    const std::string e9 = "\xC3\xA9";  // é: two bytes, one character
    // Lengths are tried on both sides of their limits: 40 and 41 for names, 100 and 101 for texts.
    // The text of 100 accented letters is 200 bytes long and still accepted, so texts are measured
    // in characters.
    const std::vector<Case> cases = {
        {"level_start", {{"level_name", 2}}, nullptr},
        {"a", {}, nullptr},
        {std::string(40, 'e'), {}, nullptr},
        {"ad_impression", {{"value", 0.01}, {"currency", "USD"}}, nullptr},
        {"", {}, "must be 1 to 40 letters"},
        {std::string(41, 'e'), {}, "must be 1 to 40 letters"},
        {"1st_level", {}, "starting with a letter"},
        {"level-up", {}, "must be 1 to 40 letters"},
        {"lev" + e9 + "l", {}, "must be 1 to 40 letters"},
        {"firebase_level", {}, "reserved prefix \"firebase_\""},
        {"google_x", {}, "reserved prefix \"google_\""},
        {"ga_x", {}, "reserved prefix \"ga_\""},
        {"first_open", {}, "\"first_open\" is reserved"},
        {"session_start", {}, "\"session_start\" is reserved"},
        {"app_remove", {}, "\"app_remove\" is reserved"},
        {"error", {}, "\"error\" is reserved"},
        {"user_engagement", {}, "\"user_engagement\" is reserved"},
        {"screen_view", {}, "\"screen_view\" is reserved"},
        {"ok", {{"ga_source", "x"}}, "parameter name \"ga_source\" uses the reserved prefix"},
        {"ok", {{"level", 1}, {"level", 2}}, "parameter \"level\" is given twice"},
        {"ok", many, "has 26 parameters; at most 25"},
        {"ok", {{"text", std::string(100, 'x')}}, nullptr},
        {"ok", {{"text", std::string(101, 'x')}}, "text of 101 characters; at most 100"},
        {"ok", {{"text", [&] { std::string t; for (int i = 0; i < 100; ++i) t += e9; return t; }()}}, nullptr},
        {"ok", {{"text", "bad \xC3 byte"}}, "not valid UTF-8"},
        {"ok", {{"text", "\xED\xA0\x80"}}, "not valid UTF-8"},        // a surrogate
        {"ok", {{"text", "\xC0\xAF"}}, "not valid UTF-8"},            // an overlong '/'
        {"ok", {{"x", std::nan("")}}, "not a finite number"},
        {"ok", {{"value", "12"}}, "\"value\" must be a number"},
        {"ok", {{"value", 1.5}, {"currency", "usd"}}, "three-letter currency code"},
        {"ok", {{"currency", 840}}, "three-letter currency code"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name.substr(0, 45) + (c.params.empty() ? "" : " / " + c.params.front().name));
        auto problems = checkAnalyticsEvent(c.name, c.params);
        if (!c.reason) {
            // The message is evaluated only when the check fails, so front() is never called on an
            // empty list.
            EXPECT_TRUE(problems.empty()) << problems.front();
            continue;
        }
        ASSERT_FALSE(problems.empty());
        std::string all;
        for (auto& p : problems) all += p + "\n";
        EXPECT_NE(all.find(c.reason), std::string::npos) << all;
    }
}

TEST(Sandbox, RejectedEventsGoToTheRejectedFileNeverTheOutbox) {
    SandboxWorld w;
    w.services->analytics->logEvent("level_up", {{"level", 3}});
    // Breaks two rules at once, a reserved name and a repeated parameter; both must be listed, not
    // just the first one found.
    w.services->analytics->logEvent("first_open", {{"a", 1}, {"a", "two"}});
    w.services->analytics->logEvent("ok", {{"name", "torn \xE2\x82"}});  // not UTF-8: must not throw
    // A network name that is not UTF-8 reaches the reports through a callback, inside the frame step.
    w.services->mainThread().post([&] { w.services->analytics->logEvent("ad_impression", {{"ad_source", "\xFF\xFE"}}); });
    // Runs the posted call. The JSON library throws by default when it writes text that is not
    // UTF-8, and such an exception would come out of the frame step here.
    EXPECT_NO_THROW(w.frames(1));
    ASSERT_EQ(w.lines("analytics").size(), 1u);
    EXPECT_NE(w.lines("analytics")[0].find("\"level_up\""), std::string::npos);
    auto& rejected = w.services->rejected().recent();
    ASSERT_EQ(rejected.size(), 3u);
    auto first = nlohmann::ordered_json::parse(rejected[0]);
    EXPECT_EQ(first["event"], "first_open");
    // Parameters are written as a list of name and value pairs, because an object could not show
    // both values of "a".
    EXPECT_EQ(first["params"].dump(), R"([{"name":"a","value":1},{"name":"a","value":"two"}])");
    ASSERT_EQ(first["reasons"].size(), 2u);
    EXPECT_EQ(first["run"], w.services->runId());
    for (auto& l : rejected) EXPECT_TRUE(nlohmann::json::accept(l)) << l;
    EXPECT_TRUE(w.logHas("analytics: rejected event \"first_open\": event name \"first_open\" is reserved for the "
                         "service's own events; parameter \"a\" is given twice"));
}

TEST(Sandbox, OutboxKeepsParametersInOrderWithTheirTypes) {
    SandboxWorld w;
    w.services->analytics->logEvent("zeta", {{"b", "text"}, {"a", 2}, {"c", 2.5}, {"d", 2.0}});
    ASSERT_EQ(w.lines("analytics").size(), 1u);
    // Neither sorted by name nor changed in type: "b" stays ahead of "a", and 2.0 keeps its
    // decimal point while the integer 2 has none.
    EXPECT_EQ(w.lines("analytics")[0],
              R"({"service":"analytics","event":"zeta","params":{"b":"text","a":2,"c":2.5,"d":2.0}})");
}

TEST(Sandbox, AttributionKeepsRecordsUntilStartedAndMasksTokens) {
    SandboxWorld w;
    auto* a = w.services->attribution;
    AdRevenueRecord r;
    r.source = "admob_sdk";
    r.revenue = 25;
    r.currency = "EUR";
    a->trackAdRevenue(r);
    EXPECT_TRUE(w.lines("attribution").empty());
    // An empty token refuses the start but must not discard the revenue record already waiting; it
    // appears after the next, accepted start.
    a->start({"", AttributionEnvironment::Production});
    EXPECT_FALSE(a->started());
    EXPECT_TRUE(w.logHas("attribution: no app token set (setting \"attribution.app_token\"); not started"));
    a->start({"abc123def456", AttributionEnvironment::Production});
    a->setPushToken("0123456789abcdef0123456789abcdef");
    auto lines = w.lines("attribution");
    // The start record comes first although the revenue was tracked before it, then the kept
    // record, then the push token.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], R"({"service":"attribution","record":"start","app_token":"****f456","environment":"production"})");
    EXPECT_EQ(lines[1], R"({"service":"attribution","record":"ad_revenue","source":"admob_sdk","revenue":25.0,"currency":"EUR"})");
    EXPECT_EQ(lines[2], R"({"service":"attribution","record":"push_token","token":"****cdef"})");
    for (auto& l : w.log().lines()) {
        EXPECT_EQ(l.find("abc123def456"), std::string::npos) << l;
        EXPECT_EQ(l.find("0123456789abcdef0123456789abcdef"), std::string::npos) << l;
    }
}

TEST(Sandbox, OutboxIsAppendedToItsFileLineByLine) {
    auto dir = std::filesystem::temp_directory_path() / ("cy-outbox-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left. The folder is not made again
    // here, so opening the outbox has to create it.
    std::filesystem::remove_all(dir);
    auto file = dir / "outbox.jsonl";
    {
        SandboxWorld w(sandboxSettings(), {}, file);
        w.services->analytics->logEvent("one", {});
    }
    {
        // The first world is gone by now and its file closed; the second must add to that file,
        // where truncating it would leave one line.
        SandboxWorld w(sandboxSettings(), {}, file);
        w.services->analytics->logEvent("two", {});
    }
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("\"one\""), std::string::npos);
    EXPECT_NE(lines[1].find("\"two\""), std::string::npos);
    std::filesystem::remove_all(dir);
}

TEST(Sandbox, RefusedSettingsLeaveTheirServiceOut) {
    auto s = sandboxSettings();
    // This one switch removes both ad networks and the facade, whose pointers are then null;
    // attribution has a switch of its own.
    s.adsEnabled = false;
    s.attributionEnabled = false;
    SandboxWorld w(s);
    EXPECT_EQ(w.services->mediation, nullptr);
    EXPECT_EQ(w.services->secondNetwork, nullptr);
    EXPECT_EQ(w.services->facade, nullptr);
    EXPECT_EQ(w.services->attribution, nullptr);
    EXPECT_NE(w.services->analytics, nullptr);
    EXPECT_NE(w.services->push, nullptr);
}

TEST(Sandbox, FacadeStoresConsentAndServesVideos) {
    SandboxWorld w;
    AdFacade* f = w.services->facade;
    EXPECT_FALSE(f->userConsentWasSet());
    f->setUserConsent(true);
    EXPECT_TRUE(f->userConsentWasSet());
    f->initialize();
    // The video asked for by initialize() arrives in this frame.
    w.frames(1);
    ASSERT_TRUE(f->isRewardVideoAvailable());
    int calls = 0;
    bool completed = false;
    std::string advertiser;
    f->showRewardedVideo([&](bool c, std::string a) { ++calls; completed = c; advertiser = a; });
    EXPECT_FALSE(f->isRewardVideoAvailable());
    // 1.5 s cover the ad itself and the load that follows it, which is why a video is available
    // again below.
    w.frames(6);
    // Exactly one call per show: a game that pays out in this callback would otherwise pay twice.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(completed);
    EXPECT_EQ(advertiser, "Sandbox");
    EXPECT_TRUE(f->isRewardVideoAvailable());  // loaded again after the show
}

}  // namespace
}  // namespace cy
