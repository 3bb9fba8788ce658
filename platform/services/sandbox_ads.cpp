// The sandbox's ad networks: the mediation service, the second network and the
// ad facade, in their test modes.
#include <map>

#include "platform/services/sandbox.h"
#include "platform/services/sandbox_providers.h"
#include "platform/store/prefs_store.h"

namespace cy {

namespace {

// noFill answers a load; the other three answer a show and reach the game through displayFailed.
AdErrorInfo noFill() { return {204, "NoFill", "No fill (sandbox)"}; }
AdErrorInfo notReady() { return {-24, "AdNotReady", "The ad is not ready (sandbox)"}; }
AdErrorInfo busy() { return {-23, "FullscreenAdAlreadyShowing", "Another ad is showing (sandbox)"}; }
AdErrorInfo displayError() { return {-4205, "AdDisplayFailed", "The ad failed to display (sandbox)"}; }

// A real network refuses an empty unit; the sandbox serves its test ads anyway, so
// the game can be played without settings, and says so once.
std::string emptyUnitWarning(const char* what, const char* key) {
    // `what` is the wording for people and `key` the setting to fill in, so "app-open" goes with
    // "ads.second_network.app_open_unit". Saying it once is left to warnOnce, under a key the
    // caller picks.
    return std::string("sandbox: the ") + what + " ad unit id is not set (setting \"" + key +
           "\"); serving test ads anyway, a real network would refuse them";
}

}  // namespace

// Plays the mediation service. Calls change state at once but queue their load answers and display
// reports through SandboxServices::later, so the game hears them from the main-thread queue and
// not from inside its own call. Interstitial and rewarded ads share load, ready and show, told
// apart by a format string and the Events they report to; the one banner lives in SandboxServices,
// where the UI can draw it. Queued answers hold a raw `this`, so the object must outlive them.
class SandboxMediation : public MediationAds {
public:
    explicit SandboxMediation(SandboxServices& s) : s_(s) {}

    void setSdkKey(const std::string& key) override { sdkKey_ = key; }
    void initialize() override {
        // A second call does nothing, so `initialized` is emitted once however often the game
        // asks.
        if (initRequested_) return;
        initRequested_ = true;
        if (sdkKey_.empty()) s_.warnOnce("sdk", "sandbox mediation: no SDK key set (setting \"ads.sdk_key\"); running in test mode");
        s_.later([this] {
            // The key is read when the answer runs, so one set shortly after initialize() still
            // shows here, masked.
            s_.engine().log().info("sandbox mediation: initialised (SDK key " + maskSecret(sdkKey_) + ")");
            initialized.emit();
        }, s_.latency());
    }

    void createBanner(const std::string& unit, BannerPosition pos) override {
        TestBanner& b = s_.banner_;
        b.created = true;
        // `shown` is left alone: a banner that was visible stays so through a new create and earns
        // its impression when the load answers.
        b.loaded = false;
        b.unit = unit;
        b.position = pos;
        if (unit.empty()) s_.warnOnce("unit-BANNER", emptyUnitWarning("banner", "ads.banner_unit"));
        // The outcome is drawn at the request and carried to the answer, so changing the failure
        // rate in between does not touch a load already on its way.
        bool fails = s_.nextLoadFails(unit);
        s_.later([this, unit, fails] {
            if (fails) { banner.loadFailed.emit(unit, noFill()); return; }
            s_.banner_.loaded = true;
            info_[unit] = makeInfo(unit, "BANNER");
            banner.loaded.emit(unit, info_[unit]);
            // Needed for a banner shown before it had loaded; showBanner covers the other order.
            bannerImpression();
        }, s_.latency());
    }
    void setBannerExtraParameter(const std::string&, const std::string& key, const std::string& value) override {
        s_.banner_.extras[key] = value;
    }
    void setBannerBackgroundColor(const std::string&, Color c) override { s_.banner_.background = c; }
    void showBanner(const std::string& unit) override {
        // Only the unit last created can be shown; a call for another one is ignored without an
        // event.
        if (!s_.banner_.created || s_.banner_.unit != unit) return;
        s_.banner_.shown = true;
        bannerImpression();
    }
    void hideBanner(const std::string& unit) override {
        // The banner stays loaded, so showing it again needs no new load.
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
        // A unit that never loaded gets an info holding just its id, so show() can report a
        // failure for it too.
        auto it = info_.find(unit);
        if (it != info_.end()) return it->second;
        AdImpressionInfo i;
        i.adUnitIdentifier = unit;
        return i;
    }

private:
    // `loading` lasts from the request to its answer, `ready` from a good answer until the ad is
    // shown or fails to display. Both can be true, as a ready ad may be loaded again.
    struct Slot { bool loading = false, ready = false; };

    AdImpressionInfo makeInfo(const std::string& unit, const std::string& format) {
        AdImpressionInfo i;
        i.adUnitIdentifier = unit;
        i.adFormat = format;
        i.networkName = "Sandbox Network";
        // Drawn once per load, so the loaded and revenuePaid reports of one ad carry the same
        // revenue.
        i.revenue = s_.randomRevenue();
        return i;
    }
    // Reports revenue once the banner is both loaded and shown, whichever comes last. bannerPaid_
    // keeps the unit and load count of the last payment, such as "top#2", so hiding and showing
    // the banner again pays nothing while that mark still matches.
    void bannerImpression() {
        TestBanner& b = s_.banner_;
        if (!b.loaded || !b.shown || bannerPaid_ == b.unit + "#" + std::to_string(loads_)) return;
        bannerPaid_ = b.unit + "#" + std::to_string(loads_);
        // Copied, because banner_ may describe another unit by the time the report runs.
        std::string unit = b.unit;
        AdImpressionInfo info = info_[unit];
        s_.later([this, unit, info] { banner.revenuePaid.emit(unit, info); });
    }
    bool ready(const std::string& unit, const std::string& format) const {
        // find() rather than [], so asking about an unknown unit adds no slot.
        auto it = slots_.find(format + "/" + unit);
        return it != slots_.end() && it->second.ready;
    }
    // Starts a load for one format and unit. `ev` is one of this object's own event sets, so the
    // queued answer may hold it by reference. A failed reload leaves an ad that was already ready
    // as it is.
    void load(const std::string& unit, const std::string& format, Events& ev) {
        Slot& slot = slots_[format + "/" + unit];
        if (slot.loading) return;  // one request in flight per unit
        slot.loading = true;
        if (unit.empty())
            s_.warnOnce("unit-" + format, format == "INTER" ? emptyUnitWarning("interstitial", "ads.interstitial_unit")
                                                            : emptyUnitWarning("rewarded", "ads.rewarded_unit"));
        bool fails = s_.nextLoadFails(unit);
        AdErrorInfo err = noFill();
        s_.later([this, unit, format, &ev, fails, err] {
            Slot& sl = slots_[format + "/" + unit];
            // Cleared before any event goes out, so a loadFailed handler can call load again
            // straight away.
            sl.loading = false;
            if (fails) { ev.loadFailed.emit(unit, err); return; }
            // Set before the event, so a loaded handler already finds the ad ready and may show
            // it.
            sl.ready = true;
            ++loads_;
            info_[unit] = makeInfo(unit, format);
            ev.loaded.emit(unit, info_[unit]);
        }, s_.latency());
    }
    // Checks in turn that the ad is ready, that the show failure rate lets it pass and that no
    // other ad is up. Each refusal ends in displayFailed; a shown ad uses up its slot, and the
    // game must load again.
    void show(const std::string& unit, const std::string& placement, const std::string& format, Events& ev,
              bool isRewarded) {
        Slot& slot = slots_[format + "/" + unit];
        AdImpressionInfo info = adInfo(unit);
        info.placement = placement;
        // Queued like the other answers. The inner callback copies what it needs, since the locals
        // of show() are gone when it runs.
        auto failed = [&](AdErrorInfo why) { s_.later([&ev, unit, info, why] { ev.displayFailed.emit(unit, why, info); }); };
        if (!slot.ready) return failed(notReady());
        if (s_.nextShowFails()) {
            slot.ready = false;  // as on a device: a failed display needs a new load
            return failed(displayError());
        }
        // Looks the info up at closing time, so it carries the placement stored further down.
        auto hidden = [this, &ev, unit] { ev.hidden.emit(unit, adInfo(unit)); };
        bool up = isRewarded
            ? s_.showRewarded("Rewarded", "Mediation sandbox",
                              [this, &ev, unit] { ev.rewardReceived.emit(unit, {"coins", 1}, adInfo(unit)); }, hidden)
            : s_.showOverlay("Interstitial", "Mediation sandbox", false, {}, [this, hidden](bool) { s_.later(hidden); });
        // The slot stays ready here, so the same ad can be shown once the other one is gone.
        if (!up) return failed(busy());
        slot.ready = false;
        // Stored with its placement for the reward and hidden reports, which read it through
        // adInfo.
        info_[unit] = info;
        bool displayed = s_.settings.displayedEvent;
        // One callback for both reports keeps `displayed` ahead of `revenuePaid`. With the setting
        // off only the revenue is reported, which lets a game be tested against a lost display
        // event.
        s_.later([&ev, unit, info, displayed] {
            if (displayed) ev.displayed.emit(unit, info);
            ev.revenuePaid.emit(unit, info);
        });
    }

    SandboxServices& s_;
    std::string sdkKey_;
    bool initRequested_ = false;
    // Keyed by format and unit, such as "INTER/abc", while info_ is keyed by the unit alone.
    std::map<std::string, Slot> slots_;
    std::map<std::string, AdImpressionInfo> info_;
    std::string bannerPaid_;
    int loads_ = 0;
};

// One rewarded ad object of the second network, good for one showing. It must be owned by a
// shared_ptr, because load() and show() call shared_from_this().
class SandboxRewardedAd : public SecondNetworkRewardedAd, public std::enable_shared_from_this<SandboxRewardedAd> {
public:
    SandboxRewardedAd(SandboxServices& s, std::string unit) : s_(s), unit_(std::move(unit)) {}

    void load(const AdRequest&) override {
        // loaded_ is never cleared, so a used ad cannot be loaded again and the game needs a new
        // object. After a failed load both flags are false and another try is allowed.
        if (loading_ || loaded_) return;
        loading_ = true;
        bool fails = s_.nextLoadFails(unit_);
        // Held weakly, so a pending load does not keep alive an ad the game has dropped.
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
    // A shown ad reports to its end even when the game has let go of it, as the
    // network keeps its ads alive while they are on screen.
    void show() override {
        std::shared_ptr<SandboxRewardedAd> self = shared_from_this();
        auto fail = [&](const char* why) { s_.later([self, why] { self->onAdFailedToShow.emit(AdError{0, why}); }); };
        // loaded_ stays true after a show, so a second show gets past this test and is told that
        // the ad has already been shown.
        if (!loaded_) return fail("The ad is not ready");
        if (shown_) return fail("The ad has already been shown");
        if (s_.nextShowFails()) {
            // A failed display uses the ad up, just as a real show does.
            shown_ = true;
            return fail("The ad failed to show (sandbox)");
        }
        bool up = s_.showRewarded("Rewarded", "Second network sandbox",
                                  [self] { self->onUserEarnedReward.emit(NetworkReward{"Reward", 1}); },
                                  [self] { self->onAdClosed.emit(); });
        // shown_ is still false, so the game may try this ad again later.
        if (!up) return fail("Another ad is showing");
        shown_ = true;
        // Revenue in millionths of a dollar, fractions cut off: 0.25 USD becomes 250000.
        AdValue v{"USD", static_cast<std::int64_t>(s_.randomRevenue() * 1e6)};
        s_.later([self, v] {
            self->onAdOpening.emit();
            self->onPaidEvent.emit(v);
        });
    }

private:
    SandboxServices& s_;
    std::string unit_;
    bool loading_ = false, loaded_ = false, shown_ = false;
};

// An app-open ad, created only after its load succeeded, so it has no loading state. Unlike the
// rewarded ad it is held weakly by its callbacks: once the game lets go of it, no more events
// arrive. It must be owned by a shared_ptr.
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
        // The close callback may run after this ad is gone, so it takes the services pointer
        // itself instead of reaching s_ through the ad.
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

// Hands out ad objects that carry their own events and state; the network itself keeps no list of
// them, so the game must hold on to what it gets.
class SandboxSecondNetwork : public SecondNetworkAds {
public:
    explicit SandboxSecondNetwork(SandboxServices& s) : s_(s) {}
    void initialize(std::function<void()> done) override {
        // Without a callback nothing is queued and no latency is drawn.
        if (done) s_.later(std::move(done), s_.latency());
    }
    std::shared_ptr<SecondNetworkRewardedAd> createRewardedAd(const std::string& unit) override {
        if (unit.empty()) s_.warnOnce("second-rewarded", emptyUnitWarning("second network's rewarded", "ads.second_network.rewarded_unit"));
        return std::make_shared<SandboxRewardedAd>(s_, unit);
    }
    // Orientation and request are ignored. `done` gets either a null ad with an error or an ad
    // with no error.
    void loadAppOpenAd(const std::string& unit, ScreenOrientation, const AdRequest&, AppOpenLoaded done) override {
        if (unit.empty()) s_.warnOnce("app-open", emptyUnitWarning("app-open", "ads.second_network.app_open_unit"));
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

// Keeps one interstitial and one rewarded video in stock by itself: initialize() starts both
// loads, each show starts the next, and a failed load is tried again. The game only asks what is
// available and shows it.
class SandboxFacade : public AdFacade {
public:
    explicit SandboxFacade(SandboxServices& s) : s_(s) {}
    static constexpr const char* kConsentKey = "AdFacadeConsent";  // 1 accepted, 2 refused

    void initialize() override {
        loadIfNeeded(interstitialLoaded_, interstitialLoading_);
        loadIfNeeded(rewardedLoaded_, rewardedLoading_);
    }
    // A refusal is stored as 2, so it counts as an answer too; 0 means the player has not chosen.
    bool userConsentWasSet() const override { return s_.engine().prefs().getInt(kConsentKey) != 0; }
    void setUserConsent(bool accepted) override { s_.engine().prefs().setInt(kConsentKey, accepted ? 1 : 2); }
    bool isInterstitialAvailable() const override { return interstitialLoaded_; }
    void showInterstitial(std::function<void(std::string)> closed) override {
        // With no ad in stock, or another one on screen, `closed` is never called, so callers
        // should check isInterstitialAvailable() and not wait for it.
        if (!interstitialLoaded_) return;
        bool up = s_.showOverlay("Interstitial", kAdvertiser, false, {}, [this, closed](bool) {
            s_.later([closed] { if (closed) closed(kAdvertiser); });
        });
        if (!up) return;
        interstitialLoaded_ = false;
        // The flag must be cleared first, or loadIfNeeded would return without loading the next
        // ad.
        loadIfNeeded(interstitialLoaded_, interstitialLoading_);
    }
    bool isRewardVideoAvailable() const override { return rewardedLoaded_; }
    void showRewardedVideo(std::function<void(bool, std::string)> closed) override {
        if (!rewardedLoaded_) return;
        // The reward travels with the close report as `watched`. This goes through showOverlay and
        // not showRewarded, so the settings for reward order, delay and repeats have no part in
        // it.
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
        // Keeps the newest 20 lines; the 21st pushes out the oldest.
        if (s_.debugLines_.size() > 20) s_.debugLines_.pop_front();
    }

private:
    static constexpr const char* kAdvertiser = "Sandbox";
    // The flags are members of this facade passed by reference, so the queued answer updates the
    // right pair for either kind of ad.
    void loadIfNeeded(bool& loaded, bool& loading) {
        if (loaded || loading) return;
        loading = true;
        bool fails = s_.nextLoadFails();
        s_.later([this, &loaded, &loading, fails] {
            // Cleared before the retry is queued, or the retry would stop at the check above. If
            // initialize() starts a load during the 5 s wait, the retry finds it loading or loaded
            // and does nothing.
            loading = false;
            if (!fails) loaded = true;
            else s_.later([this, &loaded, &loading] { loadIfNeeded(loaded, loading); }, 5);  // the facade retries itself
        }, s_.latency());
    }
    SandboxServices& s_;
    bool interstitialLoaded_ = false, interstitialLoading_ = false;
    bool rewardedLoaded_ = false, rewardedLoading_ = false;
};

// The factories are the way in from outside: the classes stay local to this source and callers see
// just the interfaces.
std::unique_ptr<MediationAds> makeSandboxMediation(SandboxServices& s) { return std::make_unique<SandboxMediation>(s); }
std::unique_ptr<SecondNetworkAds> makeSandboxSecondNetwork(SandboxServices& s) {
    return std::make_unique<SandboxSecondNetwork>(s);
}
std::unique_ptr<AdFacade> makeSandboxFacade(SandboxServices& s) { return std::make_unique<SandboxFacade>(s); }

}  // namespace cy
