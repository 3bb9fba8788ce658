#include "platform/services/sandbox.h"

#include <cctype>
#include <cstdio>

#include "platform/store/prefs_store.h"

namespace cy {

using OJson = nlohmann::ordered_json;

// ---- outbox -------------------------------------------------------------------------------

Outbox::Outbox(std::optional<std::filesystem::path> file) : file_(std::move(file)) {
    if (!file_) return;
    std::error_code ec;
    std::filesystem::create_directories(file_->parent_path(), ec);
    out_.open(*file_, std::ios::app | std::ios::binary);
}

void Outbox::append(const std::string& line) {
    lines_.push_back(line);
    if (out_) {
        out_ << line << '\n';
        out_.flush();  // each report is whole on disk as soon as it is made
    }
}

// ---- event checks ------------------------------------------------------------------------------

std::vector<std::string> checkAnalyticsEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) {
    std::vector<std::string> out;
    auto checkName = [&](const std::string& n, const char* what) {
        bool ok = !n.empty() && n.size() <= 40 && std::isalpha(static_cast<unsigned char>(n[0]));
        for (unsigned char c : n) ok = ok && (std::isalnum(c) || c == '_');
        if (!ok) out.push_back(std::string(what) + " \"" + n.substr(0, 60) +
                               "\" must be 1 to 40 letters, digits and underscores, starting with a letter");
        for (const char* prefix : {"firebase_", "google_", "ga_"})
            if (n.rfind(prefix, 0) == 0)
                out.push_back(std::string(what) + " \"" + n.substr(0, 60) + "\" uses the reserved prefix \"" + prefix + "\"");
    };
    checkName(name, "event name");
    if (params.size() > 25) out.push_back("event \"" + name.substr(0, 60) + "\" has " + std::to_string(params.size()) +
                                          " parameters; at most 25 are kept");
    for (auto& p : params) {
        checkName(p.name, "parameter name");
        if (auto* s = std::get_if<std::string>(&p.value); s && s->size() > 100)
            out.push_back("parameter \"" + p.name.substr(0, 60) + "\" has a text of " + std::to_string(s->size()) +
                          " characters; at most 100 are kept");
    }
    return out;
}

// ---- providers ------------------------------------------------------------------------------------

namespace {

AdErrorInfo noFill() { return {204, "NoFill", "No fill (sandbox)"}; }
AdErrorInfo notReady() { return {-24, "AdNotReady", "The ad is not ready (sandbox)"}; }
AdErrorInfo busy() { return {-23, "FullscreenAdAlreadyShowing", "Another ad is showing (sandbox)"}; }

// A real network refuses an empty unit; the sandbox serves its test ads anyway, so
// the game can be played without settings, and says so once.
std::string kEmptyUnit(const char* what, const char* key) {
    return std::string("sandbox: the ") + what + " ad unit id is not set (setting \"" + key +
           "\"); serving test ads anyway, a real network would refuse them";
}

}  // namespace

class SandboxMediation : public MediationAds {
public:
    explicit SandboxMediation(SandboxServices& s) : s_(s) {}

    void setSdkKey(const std::string& key) override { sdkKey_ = key; }
    void initialize() override {
        if (initRequested_) return;
        initRequested_ = true;
        if (sdkKey_.empty()) s_.warnOnce("sdk", "sandbox mediation: no SDK key set (setting \"ads.sdk_key\"); running in test mode");
        s_.later([this] {
            initialized_ = true;
            s_.engine().log().info("sandbox mediation: initialised (SDK key " + maskSecret(sdkKey_) + ")");
            initialized.emit();
        }, s_.latency());
    }
    bool isInitialized() const override { return initialized_; }

    void createBanner(const std::string& unit, BannerPosition pos) override {
        TestBanner& b = s_.banner_;
        b.created = true;
        b.loaded = false;
        b.unit = unit;
        b.position = pos;
        if (unit.empty()) s_.warnOnce("unit-BANNER", kEmptyUnit("banner", "ads.banner_unit"));
        bool fails = s_.nextLoadFails(unit);
        s_.later([this, unit, fails] {
            if (fails) { banner.loadFailed.emit(unit, noFill()); return; }
            s_.banner_.loaded = true;
            info_[unit] = makeInfo(unit, "BANNER");
            banner.loaded.emit(unit, info_[unit]);
            bannerImpression();
        }, s_.latency());
    }
    void setBannerExtraParameter(const std::string&, const std::string& key, const std::string& value) override {
        s_.banner_.extras[key] = value;
    }
    void setBannerBackgroundColor(const std::string&, Color c) override { s_.banner_.background = c; }
    void showBanner(const std::string& unit) override {
        if (!s_.banner_.created || s_.banner_.unit != unit) return;
        s_.banner_.shown = true;
        bannerImpression();
    }
    void hideBanner(const std::string& unit) override {
        if (s_.banner_.unit == unit) s_.banner_.shown = false;
    }

    void loadInterstitial(const std::string& unit) override { load(unit, "INTER", interstitial); }
    bool isInterstitialReady(const std::string& unit) const override { return ready(unit, "INTER"); }
    void showInterstitial(const std::string& unit, const std::string& placement, const std::string&) override {
        show(unit, placement, "INTER", interstitial, false);
    }
    void loadRewardedAd(const std::string& unit) override { load(unit, "REWARDED", rewarded); }
    bool isRewardedAdReady(const std::string& unit) const override { return ready(unit, "REWARDED"); }
    void showRewardedAd(const std::string& unit, const std::string& placement, const std::string&) override {
        show(unit, placement, "REWARDED", rewarded, true);
    }

    AdImpressionInfo adInfo(const std::string& unit) const override {
        auto it = info_.find(unit);
        if (it != info_.end()) return it->second;
        AdImpressionInfo i;
        i.adUnitIdentifier = unit;
        return i;
    }

private:
    struct Slot { bool loading = false, ready = false; };

    AdImpressionInfo makeInfo(const std::string& unit, const std::string& format) {
        AdImpressionInfo i;
        i.adUnitIdentifier = unit;
        i.adFormat = format;
        i.networkName = "Sandbox Network";
        i.revenue = s_.randomRevenue();
        return i;
    }
    void bannerImpression() {
        TestBanner& b = s_.banner_;
        if (!b.loaded || !b.shown || bannerPaid_ == b.unit + "#" + std::to_string(loads_)) return;
        bannerPaid_ = b.unit + "#" + std::to_string(loads_);
        std::string unit = b.unit;
        AdImpressionInfo info = info_[unit];
        s_.later([this, unit, info] { banner.revenuePaid.emit(unit, info); });
    }
    bool ready(const std::string& unit, const std::string& format) const {
        auto it = slots_.find(format + "/" + unit);
        return it != slots_.end() && it->second.ready;
    }
    void load(const std::string& unit, const std::string& format, Events& ev) {
        Slot& slot = slots_[format + "/" + unit];
        if (slot.loading) return;  // one request in flight per unit
        slot.loading = true;
        if (unit.empty())
            s_.warnOnce("unit-" + format, format == "INTER" ? kEmptyUnit("interstitial", "ads.interstitial_unit")
                                                            : kEmptyUnit("rewarded", "ads.rewarded_unit"));
        bool fails = s_.nextLoadFails(unit);
        AdErrorInfo err = noFill();
        s_.later([this, unit, format, &ev, fails, err] {
            Slot& sl = slots_[format + "/" + unit];
            sl.loading = false;
            if (fails) { ev.loadFailed.emit(unit, err); return; }
            sl.ready = true;
            ++loads_;
            info_[unit] = makeInfo(unit, format);
            ev.loaded.emit(unit, info_[unit]);
        }, s_.latency());
    }
    void show(const std::string& unit, const std::string& placement, const std::string& format, Events& ev,
              bool isRewarded) {
        Slot& slot = slots_[format + "/" + unit];
        AdImpressionInfo info = adInfo(unit);
        info.placement = placement;
        if (!slot.ready) {
            s_.later([&ev, unit, info] { ev.displayFailed.emit(unit, notReady(), info); });
            return;
        }
        bool up = s_.showOverlay(isRewarded ? "Rewarded" : "Interstitial", "Mediation sandbox", isRewarded,
            [this, &ev, unit] { s_.later([this, &ev, unit] { ev.rewardReceived.emit(unit, {"coins", 1}, adInfo(unit)); }); },
            [this, &ev, unit](bool) { s_.later([this, &ev, unit] { ev.hidden.emit(unit, adInfo(unit)); }); });
        if (!up) {
            s_.later([&ev, unit, info] { ev.displayFailed.emit(unit, busy(), info); });
            return;
        }
        slot.ready = false;
        info_[unit] = info;
        s_.later([&ev, unit, info] {
            ev.displayed.emit(unit, info);
            ev.revenuePaid.emit(unit, info);
        });
    }

    SandboxServices& s_;
    std::string sdkKey_;
    bool initRequested_ = false, initialized_ = false;
    std::map<std::string, Slot> slots_;
    std::map<std::string, AdImpressionInfo> info_;
    std::string bannerPaid_;
    int loads_ = 0;
};

class SandboxRewardedAd : public SecondNetworkRewardedAd, public std::enable_shared_from_this<SandboxRewardedAd> {
public:
    SandboxRewardedAd(SandboxServices& s, std::string unit) : s_(s), unit_(std::move(unit)) {}

    void load(const AdRequest&) override {
        if (loading_ || loaded_) return;
        loading_ = true;
        bool fails = s_.nextLoadFails(unit_);
        std::weak_ptr<SandboxRewardedAd> self = shared_from_this();
        s_.later([self, fails] {
            auto ad = self.lock();
            if (!ad) return;  // dropped before the network answered
            ad->loading_ = false;
            if (fails) { ad->onAdFailedToLoad.emit(AdError{3, "No fill"}); return; }
            ad->loaded_ = true;
            ad->onAdLoaded.emit();
        }, s_.latency());
    }
    bool isLoaded() const override { return loaded_; }
    void show() override {
        std::weak_ptr<SandboxRewardedAd> self = shared_from_this();
        auto fail = [&](const char* why) {
            s_.later([self, why] { if (auto ad = self.lock()) ad->onAdFailedToShow.emit(AdError{0, why}); });
        };
        if (!loaded_) return fail("The ad is not ready");
        if (shown_) return fail("The ad has already been shown");
        // The overlay may outlive the ad object: its callbacks hold the sandbox, never the ad.
        SandboxServices* s = &s_;
        bool up = s_.showOverlay("Rewarded", "Second network sandbox", true,
            [s, self] { s->later([self] { if (auto ad = self.lock()) ad->onUserEarnedReward.emit(NetworkReward{"Reward", 1}); }); },
            [s, self](bool) { s->later([self] { if (auto ad = self.lock()) ad->onAdClosed.emit(); }); });
        if (!up) return fail("Another ad is showing");
        shown_ = true;
        AdValue v{"USD", static_cast<std::int64_t>(s_.randomRevenue() * 1e6)};
        s_.later([self, v] {
            if (auto ad = self.lock()) {
                ad->onAdOpening.emit();
                ad->onPaidEvent.emit(v);
            }
        });
    }

private:
    SandboxServices& s_;
    std::string unit_;
    bool loading_ = false, loaded_ = false, shown_ = false;
};

class SandboxAppOpenAd : public AppOpenAd, public std::enable_shared_from_this<SandboxAppOpenAd> {
public:
    explicit SandboxAppOpenAd(SandboxServices& s) : s_(s) {}
    void show() override {
        std::weak_ptr<SandboxAppOpenAd> self = shared_from_this();
        auto fail = [&](const char* why) {
            s_.later([self, why] {
                if (auto ad = self.lock()) ad->onAdFailedToPresentFullScreenContent.emit(AdError{0, why});
            });
        };
        if (shown_) return fail("The ad has already been shown");
        SandboxServices* s = &s_;
        bool up = s_.showOverlay("App open", "Second network sandbox", false, {},
            [s, self](bool) { s->later([self] { if (auto ad = self.lock()) ad->onAdDidDismissFullScreenContent.emit(); }); });
        if (!up) return fail("Another ad is showing");
        shown_ = true;
        AdValue v{"USD", static_cast<std::int64_t>(s_.randomRevenue() * 1e6)};
        s_.later([self, v] {
            if (auto ad = self.lock()) {
                ad->onAdDidPresentFullScreenContent.emit();
                ad->onAdDidRecordImpression.emit();
                ad->onPaidEvent.emit(v);
            }
        });
    }

private:
    SandboxServices& s_;
    bool shown_ = false;
};

class SandboxSecondNetwork : public SecondNetworkAds {
public:
    explicit SandboxSecondNetwork(SandboxServices& s) : s_(s) {}
    void initialize(std::function<void()> done) override {
        if (done) s_.later(std::move(done), s_.latency());
    }
    std::shared_ptr<SecondNetworkRewardedAd> createRewardedAd(const std::string& unit) override {
        if (unit.empty()) s_.warnOnce("second-rewarded", kEmptyUnit("second network's rewarded", "ads.second_network.rewarded_unit"));
        return std::make_shared<SandboxRewardedAd>(s_, unit);
    }
    void loadAppOpenAd(const std::string& unit, ScreenOrientation, const AdRequest&, AppOpenLoaded done) override {
        if (unit.empty()) s_.warnOnce("app-open", kEmptyUnit("app-open", "ads.second_network.app_open_unit"));
        bool fails = s_.nextLoadFails(unit);
        s_.later([this, done = std::move(done), fails] {
            if (!done) return;
            if (fails) done(nullptr, AdError{3, "No fill"});
            else done(std::make_shared<SandboxAppOpenAd>(s_), std::nullopt);
        }, s_.latency());
    }
    void dispatchToMainThread(std::function<void()> fn) override { s_.later(std::move(fn)); }

private:
    SandboxServices& s_;
};

class SandboxFacade : public AdFacade {
public:
    explicit SandboxFacade(SandboxServices& s) : s_(s) {}
    static constexpr const char* kConsentKey = "AdFacadeConsent";  // 1 accepted, 2 refused

    void initialize() override {
        loadIfNeeded(interstitialLoaded_, interstitialLoading_);
        loadIfNeeded(rewardedLoaded_, rewardedLoading_);
    }
    bool userConsentWasSet() const override { return s_.engine().prefs().getInt(kConsentKey) != 0; }
    void setUserConsent(bool accepted) override { s_.engine().prefs().setInt(kConsentKey, accepted ? 1 : 2); }
    bool isInterstitialAvailable() const override { return interstitialLoaded_; }
    void showInterstitial(std::function<void(std::string)> closed) override {
        if (!interstitialLoaded_) return;
        bool up = s_.showOverlay("Interstitial", kAdvertiser, false, {}, [this, closed](bool) {
            s_.later([closed] { if (closed) closed(kAdvertiser); });
        });
        if (!up) return;
        interstitialLoaded_ = false;
        loadIfNeeded(interstitialLoaded_, interstitialLoading_);
    }
    bool isRewardVideoAvailable() const override { return rewardedLoaded_; }
    void showRewardedVideo(std::function<void(bool, std::string)> closed) override {
        if (!rewardedLoaded_) return;
        bool up = s_.showOverlay("Rewarded video", kAdvertiser, true, {}, [this, closed](bool watched) {
            s_.later([closed, watched] { if (closed) closed(watched, kAdvertiser); });
        });
        if (!up) return;
        rewardedLoaded_ = false;
        loadIfNeeded(rewardedLoaded_, rewardedLoading_);
    }
    void hideBanner() override { s_.facadeBannerShown_ = false; }
    bool debug() const override { return s_.settings.facadeDebug; }
    void screenWriter(const std::string& line) override {
        s_.debugLines_.push_back(line);
        if (s_.debugLines_.size() > 20) s_.debugLines_.pop_front();
    }

private:
    static constexpr const char* kAdvertiser = "Sandbox";
    void loadIfNeeded(bool& loaded, bool& loading) {
        if (loaded || loading) return;
        loading = true;
        bool fails = s_.nextLoadFails();
        s_.later([this, &loaded, &loading, fails] {
            loading = false;
            if (!fails) loaded = true;
            else s_.later([this, &loaded, &loading] { loadIfNeeded(loaded, loading); }, 5);  // the facade retries itself
        }, s_.latency());
    }
    SandboxServices& s_;
    bool interstitialLoaded_ = false, interstitialLoading_ = false;
    bool rewardedLoaded_ = false, rewardedLoading_ = false;
};

class SandboxAnalytics : public AnalyticsService {
public:
    explicit SandboxAnalytics(SandboxServices& s) : s_(s) {}
    void checkAndFixDependencies(std::function<void(DependencyStatus)> done) override {
        DependencyStatus st = s_.dependencyStatus_;
        if (done) s_.later([done, st] { done(st); }, s_.latency());
    }
    void defaultApp() override {
        if (!ready_) s_.engine().log().info("sandbox analytics: ready");
        ready_ = true;
    }
    void logEvent(const std::string& name, const std::vector<AnalyticsParameter>& params) override {
        for (auto& problem : checkAnalyticsEvent(name, params))
            s_.engine().log().warning("analytics: the service would reject this: " + problem);
        OJson p = OJson::object();
        for (auto& a : params)
            std::visit([&](auto& v) { p[a.name] = v; }, a.value);
        s_.writeRecord(OJson{{"service", "analytics"}, {"event", name}, {"params", p}});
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
        if (c.appToken.empty()) {
            s_.warnOnce("token", "attribution: no app token set (setting \"attribution.app_token\"); not started");
            return;
        }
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

SandboxServices::SandboxServices(Engine& e, const ServiceSettings& cfg, std::optional<std::filesystem::path> outboxFile)
    : Services(e), outbox_(std::move(outboxFile)), rng_(cfg.seed) {
    settings = cfg;
    ownedAnalytics_ = std::make_unique<SandboxAnalytics>(*this);
    ownedPush_ = std::make_unique<SandboxPush>(*this);
    analytics = ownedAnalytics_.get();
    push = ownedPush_.get();
    if (cfg.attributionEnabled) {
        ownedAttribution_ = std::make_unique<SandboxAttribution>(*this);
        attribution = ownedAttribution_.get();
    }
    if (cfg.adsEnabled) {
        ownedMediation_ = std::make_unique<SandboxMediation>(*this);
        ownedSecond_ = std::make_unique<SandboxSecondNetwork>(*this);
        ownedFacade_ = std::make_unique<SandboxFacade>(*this);
        mediation = ownedMediation_.get();
        secondNetwork = ownedSecond_.get();
        facade = ownedFacade_.get();
    }
    // The push service hands out a device token a moment after start.
    std::uniform_int_distribution<int> hex(0, 15);
    std::string token;
    for (int i = 0; i < 32; ++i) token += "0123456789abcdef"[hex(rng_)];
    later([this, token] { static_cast<SandboxPush*>(ownedPush_.get())->issue(token); }, latency());
}

SandboxServices::~SandboxServices() = default;

double SandboxServices::latency() {
    double lo = settings.latencyMin, hi = std::max(settings.latencyMin, settings.latencyMax);
    return lo == hi ? lo : std::uniform_real_distribution<double>(lo, hi)(rng_);
}

bool SandboxServices::nextLoadFails(const std::string& unit) {
    double r = std::uniform_real_distribution<double>(0, 1)(rng_);
    auto it = unitFailureRate_.find(unit);
    return r < (it != unitFailureRate_.end() ? it->second : settings.loadFailureRate);
}

double SandboxServices::randomRevenue() { return std::uniform_real_distribution<double>(0.0005, 0.02)(rng_); }

bool SandboxServices::showOverlay(std::string kind, std::string network, bool rewarded, std::function<void()> watched,
                                  std::function<void(bool)> closed) {
    if (overlay_.shown) return false;
    overlay_ = {};
    overlay_.shown = true;
    overlay_.kind = std::move(kind);
    overlay_.network = std::move(network);
    overlay_.rewarded = rewarded;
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

void SandboxServices::finishCountdown() {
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
    auto closed = std::move(onClosed_);
    onWatched_ = {};
    onClosed_ = {};
    if (closed) closed(watched);
    return true;
}

void SandboxServices::frameStep() {
    if (overlay_.shown && realtime() >= overlay_.endsAt) {
        finishCountdown();
        if (autoClose) closeAd();
    }
    Services::frameStep();
}

void SandboxServices::deliverTestMessage(const std::string& from, const std::string& data) {
    auto* p = static_cast<SandboxPush*>(ownedPush_.get());
    later([p, m = PushMessage{from, data}] { p->messages_.emit(m); });
}

void SandboxServices::writeRecord(const nlohmann::ordered_json& line) { outbox_.append(line.dump()); }

void SandboxServices::warnOnce(const std::string& key, const std::string& text) {
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(key);
    engine().log().warning(text);
}

SandboxServices& installSandboxServices(Engine& e, const ServiceSettings& settings,
                                        std::optional<std::filesystem::path> outboxFile) {
    auto s = std::make_unique<SandboxServices>(e, settings, std::move(outboxFile));
    SandboxServices& ref = *s;
    e.addSystem<Services>(std::move(s));
    return ref;
}

}  // namespace cy
