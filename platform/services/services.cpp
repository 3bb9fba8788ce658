/*
 * Runs work posted for the main thread, tells the second ad network when the app is paused or
 * resumed, and turns the game's settings into a checked ServiceSettings. Callbacks enter the queue
 * under a lock with a due time; drain takes the due ones out and runs them in order after
 * releasing it. For settings, readServiceSettings sends one SettingsReader through its steps,
 * which fill a shared result and collect a text for each refused value. A refused value leaves its
 * field as it was, and some also switch the sandbox ads or attribution off.
 */
#include "platform/services/services.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>

#include "platform/core/text.h"

namespace cy {

// ---- main-thread queue --------------------------------------------------------------

void MainThreadQueue::post(std::function<void()> fn, double atRealtime) {
    std::lock_guard lock(mutex_);
    // The sequence number is taken under the lock, so callbacks due at the same time keep the
    // order they were posted in.
    items_.push_back({atRealtime, seq_++, std::move(fn)});
}

// Runs what is due at `now` and returns how many callbacks that was.
std::size_t MainThreadQueue::drain(double now) {
    std::vector<Item> due;
    {
        std::lock_guard lock(mutex_);
        // Most frames nothing is due: no partition (and no buffer for it) then.
        if (std::none_of(items_.begin(), items_.end(), [&](const Item& i) { return i.at <= now; })) return 0;
        // Moves what is due to the tail and keeps the rest in order: with now 5, items due at 3, 8
        // and 4 become 8 | 3, 4, and the tail is then moved out.
        auto split = std::stable_partition(items_.begin(), items_.end(), [&](const Item& i) { return i.at > now; });
        due.assign(std::make_move_iterator(split), std::make_move_iterator(items_.end()));
        items_.erase(split, items_.end());
    }
    // By due time, then by posting order, which std::sort would not keep for equal times. Items
    // due at 4, 3 and 3 run as second, third, first.
    std::sort(due.begin(), due.end(), [](const Item& a, const Item& b) {
        return a.at != b.at ? a.at < b.at : a.seq < b.seq;
    });
    // The lock is already released, so a callback may post more work. What it posts waits for the
    // next drain, even with a due time in the past.
    for (auto& i : due) i.fn();
    return due.size();
}

std::size_t MainThreadQueue::pending() const {
    std::lock_guard lock(mutex_);
    // Counts waiting items, due or not; those a running drain has taken out are no longer
    // included.
    return items_.size();
}

// ---- names -----------------------------------------------------------------------------

const char* appStateName(AppState s) { return s == AppState::Foreground ? "Foreground" : "Background"; }

// With no default case, compilers can warn when a new status is not handled; the last return
// covers values outside the enum.
const char* dependencyStatusName(DependencyStatus s) {
    switch (s) {
        case DependencyStatus::Available: return "Available";
        case DependencyStatus::UnavailableDisabled: return "UnavailableDisabled";
        case DependencyStatus::UnavailableInvalid: return "UnavailableInvalid";
        case DependencyStatus::UnavailableMissing: return "UnavailableMissing";
        case DependencyStatus::UnavailableOther: return "UnavailableOther";
    }
    return "UnavailableOther";
}

void Services::appPaused(bool paused) {
    // Repeated reports of the same state are dropped, so backgrounded_ counts real changes to the
    // background.
    if (paused == paused_) return;
    // Set before the event, so its handlers already see the new state.
    paused_ = paused;
    if (paused) ++backgrounded_;
    if (secondNetwork) secondNetwork->appStateChanged.emit(paused ? AppState::Background : AppState::Foreground);
}

// ---- settings ----------------------------------------------------------------------------

namespace {

bool plainId(const std::string& v) {
    if (v.empty() || v.size() > 200) return false;
    // Read as unsigned char, since std::isalnum is undefined for negative values.
    for (unsigned char c : v)
        if (!(std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '/' || c == '~' || c == ':')) return false;
    return true;
}

bool appToken(const std::string& v) {
    if (v.size() != 12) return false;
    for (unsigned char c : v)
        if (!(std::isdigit(c) || (c >= 'a' && c <= 'z'))) return false;
    return true;
}

bool storePage(const std::string& v) {
    // rfind from position 0 is a prefix test. The loop below then allows only visible ASCII
    // without quotes, backslash or backtick.
    if (v.rfind("https://", 0) != 0 || v.size() > 300 || v.find("?id=") == std::string::npos) return false;
    for (unsigned char c : v)
        if (c < 0x21 || c >= 0x7f || c == '"' || c == '\'' || c == '\\' || c == '`') return false;
    return true;
}

// "com.example.game": dot-separated words of letters, digits and '_', each starting with a letter.
bool applicationId(const std::string& v) {
    if (v.size() > 150) return false;
    int parts = 0;
    // True while the next character must begin a word. A dot met in that state is a leading or
    // doubled one and is refused.
    bool start = true;
    for (unsigned char c : v) {
        if (c == '.') {
            if (start) return false;
            start = true;
            continue;
        }
        if (start) {
            if (!std::isalpha(c)) return false;
            ++parts;
            start = false;
        } else if (!(std::isalnum(c) || c == '_')) {
            return false;
        }
    }
    // An empty text or a trailing dot leaves `start` true. "com.example.game" has 3 parts and
    // passes; "game" has 1 and is refused.
    return !start && parts >= 2;
}

// Goes through float, so the double holds float precision. `out` is untouched when the text is no
// number.
bool number(const std::string& v, double& out) {
    float f = 0;
    if (!parseFloat(v, f)) return false;
    out = f;
    return true;
}

constexpr const char* kNoSandbox = "the game goes on without the sandbox ads";

// Each problem names the setting and never repeats its value.
struct SettingsReader {
    // Both references belong to the caller; problems are added to the list and earlier entries
    // stay.
    const GameSettings& s;
    std::vector<std::string>& problems;
    ServiceSettings out;

    void refuse(const std::string& key, const std::string& what, const char* consequence) {
        problems.push_back("setting \"" + key + "\" " + what + "; " + consequence);
    }
    // A number in a range; false when set and refused.
    bool numberIn(const char* key, double& field, double lo, double hi, const char* range, const char* consequence) {
        std::string v = s.get(key);
        // An unset value is no error: the field keeps its default and the caller goes on.
        if (v.empty()) return true;
        double d = 0;
        // Written as a negated range test so that NaN, which fails every comparison, is refused as
        // well.
        if (!number(v, d) || !(d >= lo && d <= hi)) {
            refuse(key, std::string("must be a number ") + range, consequence);
            return false;
        }
        field = d;
        return true;
    }
    void flag(const char* key, bool& field, const char* consequence) {
        std::string v = s.get(key);
        if (v.empty()) return;
        // Only these exact lower-case words count; "True" or "1" is refused and the field keeps
        // its value.
        if (v == "true" || v == "false") field = v == "true";
        else refuse(key, "must be true or false", consequence);
    }
    // The sandbox: a bad value switches the local ad providers off.
    void sandboxOff(const char* key, const std::string& what) {
        refuse(key, what, kNoSandbox);
        // Nothing here turns it back on, so one bad value is enough. Reading goes on, so later
        // problems are still reported.
        out.adsEnabled = false;
    }
    void rate(const char* key, double& field, double lo, double hi, const char* range) {
        if (!numberIn(key, field, lo, hi, range, kNoSandbox)) out.adsEnabled = false;
    }

    void ids();
    void links();
    void limits();
    void sandbox();
    void rewardReports();
};

// Ids and keys: a bad one is left empty, so the ads of that unit stay off.
void SettingsReader::ids() {
    struct Id { const char* key; std::string ServiceSettings::*field; };
    // Pairs each setting with the field it fills, so a new id needs just one more row.
    const Id ids[] = {
        {"ads.sdk_key", &ServiceSettings::sdkKey},
        {"ads.banner_unit", &ServiceSettings::bannerUnit},
        {"ads.interstitial_unit", &ServiceSettings::interstitialUnit},
        {"ads.rewarded_unit", &ServiceSettings::rewardedUnit},
        {"ads.second_network.rewarded_unit", &ServiceSettings::secondRewardedUnit},
        {"ads.second_network.app_open_unit", &ServiceSettings::appOpenUnit},
    };
    for (auto& id : ids) {
        std::string v = s.get(id.key);
        if (v.empty()) continue;
        if (!plainId(v)) refuse(id.key, "must be up to 200 letters, digits and - _ . / ~ :", "that ad unit stays off");
        else out.*id.field = v;
    }
    if (std::string v = s.get("attribution.app_token"); !v.empty()) {
        if (!appToken(v)) {
            refuse("attribution.app_token", "must be 12 lower-case letters and digits",
                   "the game goes on without attribution");
            // Only a malformed token switches attribution off here; an unset one leaves the flag
            // as it was.
            out.attributionEnabled = false;
        } else {
            out.appToken = v;
        }
    }
}

void SettingsReader::links() {
    if (std::string v = s.get("store.rate_page"); !v.empty()) {
        if (!storePage(v)) refuse("store.rate_page", "must be an https:// store address with ?id= and no spaces",
                                  "the rating button opens nothing");
        else out.storePage = v;
    }
    // Both ids pass the same check, each with its own field, so one bad id does not affect the
    // other button.
    for (auto [key, field] : {std::pair{"store.rate_app_id", &ServiceSettings::rateAppId},
                              std::pair{"store.more_games_id", &ServiceSettings::moreGamesId}}) {
        std::string v = s.get(key);
        if (v.empty()) continue;
        if (!applicationId(v)) refuse(key, "must be an application id such as com.example.game", "that store button opens nothing");
        else out.*field = v;
    }
}

// These fall back to their defaults and leave the ads on. The messages spell those defaults out,
// so the two must change together.
void SettingsReader::limits() {
    numberIn("ads.interstitial_interval", out.interstitialInterval, 0, 3600, "of seconds from 0 to 3600",
             "interstitials keep the default interval of 90 s");
    // Converted to megabytes for the check and back to bytes after it: 0.5 becomes 524288. When
    // the setting is unset the default makes the same trip unchanged.
    double outboxMb = static_cast<double>(out.outboxMaxBytes) / (1024 * 1024);
    if (numberIn("outbox.max_size_mb", outboxMb, 0.001, 1024, "of megabytes from 0.001 to 1024",
                 "the outbox is rotated at the default 10 MB"))
        out.outboxMaxBytes = static_cast<std::uint64_t>(outboxMb * 1024 * 1024);
}

void SettingsReader::sandbox() {
    rate("sandbox.load_failure_rate", out.loadFailureRate, 0, 1, "from 0 to 1");
    rate("sandbox.show_failure_rate", out.showFailureRate, 0, 1, "from 0 to 1");
    rate("sandbox.latency_min", out.latencyMin, 0, 60, "of seconds from 0 to 60");
    rate("sandbox.latency_max", out.latencyMax, 0, 60, "of seconds from 0 to 60");
    rate("sandbox.ad_seconds", out.adSeconds, 0, 120, "of seconds from 0 to 120");
    // Compared after both are read, so setting just one of them is checked against the other's
    // default. Skipped once the ads are off, since a refused latency would make the comparison
    // pointless.
    if (out.adsEnabled && out.latencyMax < out.latencyMin)
        sandboxOff("sandbox.latency_max", "must not be below \"sandbox.latency_min\"");
    if (std::string v = s.get("sandbox.seed"); !v.empty()) {
        std::uint32_t seed = 0;
        auto r = std::from_chars(v.data(), v.data() + v.size(), seed);
        // from_chars stops at the first character that does not fit, so the end must be checked
        // too: "42x" parses as 42 but is refused. Signs, spaces and values above the range fail as
        // well.
        if (r.ec != std::errc() || r.ptr != v.data() + v.size())
            sandboxOff("sandbox.seed", "must be a whole number from 0 to 4294967295");
        else
            out.seed = seed;
    }
    flag("sandbox.facade_debug", out.facadeDebug, "the debug lines stay off");
    if (std::string v = s.get("sandbox.no_fill_unit"); !v.empty()) {
        if (!plainId(v)) sandboxOff("sandbox.no_fill_unit", "must be up to 200 letters, digits and - _ . / ~ :");
        else out.noFillUnit = v;
    }
    rewardReports();
}

void SettingsReader::rewardReports() {
    rate("sandbox.reward_delay", out.rewardDelay, 0, 60, "of seconds from 0 to 60");
    // A double copy, because rate() works on doubles and the field is an int. A value such as 2.5
    // passes the range and is stopped by the whole-number test.
    double repeats = out.rewardRepeats;
    rate("sandbox.reward_repeats", repeats, 1, 5, "from 1 to 5");
    if (repeats != std::floor(repeats)) sandboxOff("sandbox.reward_repeats", "must be a whole number from 1 to 5");
    else out.rewardRepeats = static_cast<int>(repeats);
    if (std::string v = s.get("sandbox.reward_order"); !v.empty()) {
        if (v == "earned_first") out.rewardOrder = ServiceSettings::RewardOrder::EarnedFirst;
        else if (v == "closed_first") out.rewardOrder = ServiceSettings::RewardOrder::ClosedFirst;
        else sandboxOff("sandbox.reward_order", "must be \"earned_first\" or \"closed_first\"");
    }
    flag("sandbox.displayed_event", out.displayedEvent, "the displayed report is sent");
}

}  // namespace

ServiceSettings readServiceSettings(const GameSettings& s, std::vector<std::string>& problems) {
    // The result starts from the defaults of ServiceSettings. The order of the steps is the order
    // in which problems are listed.
    SettingsReader r{s, problems, {}};
    r.ids();
    r.links();
    r.limits();
    r.sandbox();
    return r.out;
}

}  // namespace cy
