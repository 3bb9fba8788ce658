/*
 * Plays the analytics, attribution and push services inside the game, writing records to files
 * instead of sending them, and shows test ads. The constructor builds the service objects and
 * points the Services members at them; those defined here hold a reference back and use the
 * sandbox's log, files and delayed calls. Records are stamped with time and run and appended to
 * the outbox, refused analytics events to a second file. Ads share one overlay that freezes the
 * clock and the sound, from showOverlay through finishCountdown to closeAd. frameStep has to keep
 * running, as it ends countdowns and ticks both files.
 */
#include "platform/services/sandbox.h"

#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>

#include "platform/services/sandbox_providers.h"

namespace cy {

using OJson = nlohmann::ordered_json;

// ---- analytics, attribution, push ------------------------------------------------------------

class SandboxAnalytics : public AnalyticsService {
public:
    explicit SandboxAnalytics(SandboxServices& s) : s_(s) {}
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        // Read now, so a status changed during the delay does not alter the answer.
        DependencyStatus st = s_.dependencyStatus_;
        if (done) s_.later([done, st] { done(st); }, s_.latency());
    }
    void defaultApp() override {
        if (!ready_) s_.engine().log().info("sandbox analytics: ready");
        ready_ = true;
    }
    // An event the backend would refuse never reaches the outbox: it goes, with the
    // reasons, to the rejected file, and the log says so.
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override {
        auto problems = checkAnalyticsEvent(name, params);
        if (problems.empty()) return s_.writeRecord(analyticsRecord(name, params));
        std::string why;
        for (auto& p : problems) why += (why.empty() ? "" : "; ") + p;
        s_.engine().log().warning("analytics: rejected event \"" + printable(name) + "\": " + why);
        s_.writeRejected(rejectedRecord(name, params, problems));
    }

private:
    SandboxServices& s_;
    bool ready_ = false;
};

class SandboxAttribution : public AttributionService {
public:
    explicit SandboxAttribution(SandboxServices& s) : s_(s) {}
    void start(const AttributionConfig& c) override {
        if (started_) return;
        // An empty token leaves started_ false, so a later start with a token still works and
        // finds the early records.
        if (c.appToken.empty()) {
            s_.warnOnce("token", "attribution: no app token set (setting \"attribution.app_token\"); not started");
            return;
        }
        // Set before the replay below: with it still false, trackAdRevenue would push onto early_
        // while the loop walks it, and setPushToken would return without a record.
        started_ = true;
        const char* env = c.environment == AttributionEnvironment::Production ? "production" : "sandbox";
        s_.engine().log().info(std::string("attribution: started (app token ") + maskSecret(c.appToken) + ", " + env + ")");
        s_.writeRecord(OJson{{"service", "attribution"}, {"record", "start"}, {"app_token", maskSecret(c.appToken)},
                             {"environment", env}});
        for (auto& r : early_) trackAdRevenue(r);
        early_.clear();
        if (!pushToken_.empty()) setPushToken(pushToken_);
    }
    bool started() const override { return started_; }
    void trackAdRevenue(const AdRevenueRecord& r) override {
        if (!started_) {  // the SDK keeps what comes before its start
            // The first 100 are held and later ones dropped.
            if (early_.size() < 100) early_.push_back(r);
            return;
        }
        OJson j{{"service", "attribution"}, {"record", "ad_revenue"}, {"source", r.source}, {"revenue", r.revenue},
                {"currency", r.currency}};
        if (r.network) j["network"] = *r.network;
        if (r.adUnit) j["ad_unit"] = *r.adUnit;
        if (r.placement) j["placement"] = *r.placement;
        s_.writeRecord(j);
    }
    void setPushToken(const std::string& token) override {
        pushToken_ = token;
        if (!started_) return;
        s_.writeRecord(OJson{{"service", "attribution"}, {"record", "push_token"}, {"token", maskSecret(token)}});
    }

private:
    SandboxServices& s_;
    bool started_ = false;
    std::vector<AdRevenueRecord> early_;
    std::string pushToken_;
};

class SandboxPush : public PushMessaging {
public:
    explicit SandboxPush(SandboxServices& s) : s_(s) {}
    void onTokenReceived(const Lifetime& life, std::function<void(const std::string&)> fn) override {
        tokens_.connect(life, fn);
        // A listener that connects after the token was issued is handed it through later. The weak
        // pointer skips the call if the listener's lifetime has ended by then.
        if (!s_.pushToken_.empty()) {
            std::weak_ptr<const void> w = life;
            std::string t = s_.pushToken_;
            s_.later([w, fn, t] { if (auto l = w.lock()) fn(t); });
        }
    }
    void onMessageReceived(const Lifetime& life, std::function<void(const PushMessage&)> fn) override {
        messages_.connect(life, std::move(fn));
    }
    void issue(std::string token) {
        s_.pushToken_ = std::move(token);
        tokens_.emit(s_.pushToken_);
    }
    Signal<std::string> tokens_;
    Signal<PushMessage> messages_;

private:
    SandboxServices& s_;
};

// ---- the sandbox itself ----------------------------------------------------------------------------

namespace {

// Unique across runs whatever the sandbox's seed: the seed repeats runs, not ids.
std::string newRunId() {
    std::random_device device;
    // The two device draws fill the upper and lower 32 bits, and the clock is mixed in over them.
    std::mt19937_64 mix((static_cast<std::uint64_t>(device()) << 32) ^ device() ^
                        static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count()));
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(mix()));
    return buf;
}

std::string utcText(std::chrono::system_clock::time_point t) {
    using namespace std::chrono;
    // 1700 ms after the epoch split into second 1 and 700 ms, written 1970-01-01T00:00:01.700Z.
    auto ms = duration_cast<milliseconds>(t.time_since_epoch()).count();
    std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    gmtime_r(&secs, &tm);
    char buf[80];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                  tm.tm_hour, tm.tm_min, tm.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

}  // namespace

SandboxServices::SandboxServices(Engine& e, const ServiceSettings& cfg, std::optional<std::filesystem::path> outboxFile)
    : Services(e), runId_(newRunId()), rng_(cfg.seed) {
    settings = cfg;
    Log* log = &e.log();
    auto warn = [log](const std::string& w) { log->warning(w); };
    std::optional<std::filesystem::path> rejectedFile;
    // Taken before outboxFile is moved from. Without an outbox file the rejected events stay in
    // memory too.
    if (outboxFile) rejectedFile = outboxFile->parent_path() / "rejected.jsonl";
    outbox_ = std::make_unique<Outbox>(std::move(outboxFile), cfg.outboxMaxBytes, warn);
    rejected_ = std::make_unique<Outbox>(std::move(rejectedFile), cfg.outboxMaxBytes, warn);
    ownedAnalytics_ = std::make_unique<SandboxAnalytics>(*this);
    ownedPush_ = std::make_unique<SandboxPush>(*this);
    analytics = ownedAnalytics_.get();
    push = ownedPush_.get();
    // A service switched off is not built, and its pointer keeps the value the base class gave it.
    if (cfg.attributionEnabled) {
        ownedAttribution_ = std::make_unique<SandboxAttribution>(*this);
        attribution = ownedAttribution_.get();
    }
    if (cfg.adsEnabled) {
        ownedMediation_ = makeSandboxMediation(*this);
        ownedSecond_ = makeSandboxSecondNetwork(*this);
        ownedFacade_ = makeSandboxFacade(*this);
        mediation = ownedMediation_.get();
        secondNetwork = ownedSecond_.get();
        facade = ownedFacade_.get();
    }
    // The push service hands out a device token a moment after start.
    std::uniform_int_distribution<int> hex(0, 15);
    std::string token;
    // The digits come from rng_, so they depend on the seed and on the draws made before.
    for (int i = 0; i < 32; ++i) token += "0123456789abcdef"[hex(rng_)];
    later([this, token] { static_cast<SandboxPush*>(ownedPush_.get())->issue(token); }, latency());
}

SandboxServices::~SandboxServices() = default;

double SandboxServices::latency() {
    // A maximum below the minimum is raised to it, as the distribution needs lo <= hi: 0.5 and 0.2
    // give a flat 0.5. Equal bounds draw nothing from rng_.
    double lo = settings.latencyMin, hi = std::max(settings.latencyMin, settings.latencyMax);
    return lo == hi ? lo : std::uniform_real_distribution<double>(lo, hi)(rng_);
}

bool SandboxServices::nextLoadFails(const std::string& unit) {
    // Drawn even when the unit is certain to fail, so each call takes the same step in the random
    // sequence. The number is at least 0 and below 1: a rate of 0 never fails and a rate of 1
    // always does.
    double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    if (!settings.noFillUnit.empty() && unit == settings.noFillUnit) return true;
    auto it = unitFailureRate_.find(unit);
    return r < (it != unitFailureRate_.end() ? it->second : settings.loadFailureRate);
}

double SandboxServices::randomRevenue() { return std::uniform_real_distribution<double>(0.0005, 0.02)(rng_); }

bool SandboxServices::showOverlay(std::string kind, std::string network, bool rewarded, std::function<void()> watched,
                                  std::function<void(bool)> closed) {
    // One ad at a time: a refusal leaves the running ad and its callbacks untouched, and neither
    // new callback will run.
    if (overlay_.shown) return false;
    overlay_ = {};
    overlay_.shown = true;
    overlay_.kind = std::move(kind);
    overlay_.network = std::move(network);
    overlay_.rewarded = rewarded;
    // Timed with realtime(), because timeScale goes to 0 below and a time scaled by it would never
    // reach endsAt.
    overlay_.startedAt = realtime();
    overlay_.endsAt = realtime() + settings.adSeconds;
    onWatched_ = std::move(watched);
    onClosed_ = std::move(closed);
    // A full-screen ad takes the device over: the game stands still and falls silent.
    pausedTimeScale_ = engine().clock().timeScale;
    pausedVolume_ = engine().audioVolume();
    engine().clock().timeScale = 0;
    engine().setAudioVolume(0);
    engine().log().info("sandbox: showing a test ad (" + overlay_.kind + ")");
    return true;
}

bool SandboxServices::showRewarded(std::string kind, std::string network, std::function<void()> earned,
                                   std::function<void()> closed) {
    auto reportEarned = [this, earned] {
        for (int i = 0; i < std::max(1, settings.rewardRepeats); ++i) later(earned, settings.rewardDelay);
    };
    // With ClosedFirst the reward is queued after `closed`, when the ad closes, and only if it was
    // watched; otherwise it is queued when the countdown ends. Closing before that end earns
    // nothing in either order. A rewardRepeats of 3 reports the same reward three times, and 0 or
    // less still reports it once.
    bool closedFirst = settings.rewardOrder == ServiceSettings::RewardOrder::ClosedFirst;
    return showOverlay(std::move(kind), std::move(network), true,
        [reportEarned, closedFirst] { if (!closedFirst) reportEarned(); },
        [this, reportEarned, closed, closedFirst](bool watched) {
            later(closed);
            if (closedFirst && watched) reportEarned();
        });
}

bool SandboxServices::nextShowFails() {
    // At a rate of 0 the test stops before drawing, so the random sequence does not move.
    return settings.showFailureRate > 0 && std::uniform_real_distribution<double>(0, 1)(rng_) < settings.showFailureRate;
}

void SandboxServices::finishCountdown() {
    // frameStep comes here in each frame after the end while the ad stays open; the flag lets only
    // the first of them report the reward.
    if (overlay_.countdownDone) return;
    overlay_.countdownDone = true;
    if (overlay_.rewarded && onWatched_) onWatched_();
}

bool SandboxServices::closeAd() {
    if (!overlay_.shown) return false;
    bool watched = overlay_.countdownDone;
    overlay_.shown = false;
    // Give back what the ad took, unless the game has set it itself meanwhile.
    if (engine().clock().timeScale == 0) engine().clock().timeScale = pausedTimeScale_;
    if (engine().audioVolume() == 0) engine().setAudioVolume(pausedVolume_);
    // The callbacks are taken out and cleared before the call, and `shown` is already false, so
    // `closed` may open the next ad without this function wiping its callbacks.
    auto closed = std::move(onClosed_);
    onWatched_ = {};
    onClosed_ = {};
    if (closed) closed(watched);
    return true;
}

void SandboxServices::frameStep() {
    // With autoClose off the ad stays up past its end until closeAd is called.
    if (overlay_.shown && realtime() >= overlay_.endsAt) {
        finishCountdown();
        if (autoClose) closeAd();
    }
    Services::frameStep();
    outbox_->tick();
    rejected_->tick();
}

void SandboxServices::deliverTestMessage(const std::string& from, const std::string& data) {
    auto* p = static_cast<SandboxPush*>(ownedPush_.get());
    later([p, m = PushMessage{from, data}] { p->messages_.emit(m); });
}

OJson SandboxServices::stamped(const OJson& record) const {
    OJson line{{"time", utcText(utcNow())}, {"run", runId_}};
    // Added after time and run, so those two lead each line; a record key with either name would
    // replace the value in its place.
    for (auto& [k, v] : record.items()) line[k] = v;
    return line;
}

void SandboxServices::writeRecord(const OJson& record) { outbox_->append(jsonLine(stamped(record))); }

void SandboxServices::writeRejected(const OJson& record) { rejected_->append(jsonLine(stamped(record))); }

void SandboxServices::warnOnce(const std::string& key, const std::string& text) {
    // Compared by key, not text, so one key warns once per sandbox even if the wording differs.
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    engine().log().warning(text);
}

SandboxServices& installSandboxServices(Engine& e, const ServiceSettings& settings,
                                        std::optional<std::filesystem::path> outboxFile) {
    auto s = std::make_unique<SandboxServices>(e, settings, std::move(outboxFile));
    // Taken before the pointer is moved into the engine; the object stays where it is on the heap,
    // so the reference holds for as long as the engine keeps it.
    SandboxServices& ref = *s;
    e.addSystem<Services>(std::move(s));
    return ref;
}

}  // namespace cy
