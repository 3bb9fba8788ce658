#include "shell/progress.h"

#include <cmath>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/text.h"
#include "platform/store/prefs_store.h"

namespace cy {

void addTo(PrefsStore& store, const char* key, int amount) { store.setInt(key, store.getInt(key) + amount); }
void addOne(PrefsStore& store, const char* key) { addTo(store, key, 1); }

void recordWin(PrefsStore& s, const LevelFamily& f) {
    int won = s.getInt(f.indexKey) + 1;
    if (won > s.getInt(f.wonKey)) s.setInt(f.wonKey, won);
}

void recordFastestTime(PrefsStore& s, const LevelFamily& f, float seconds) {
    int level = s.getInt(f.indexKey);
    std::string mk = familyKey("TruckMinutes", f, level), sk = familyKey("TruckSeconds", f, level);
    float kept = s.getFloat(mk) * 60 + s.getFloat(sk);
    if (!(seconds > 0) || (kept > 0 && kept <= seconds)) return;
    float minutes = std::floor(seconds / 60);
    s.setFloat(mk, minutes);
    s.setFloat(sk, seconds - minutes * 60);
}

bool lastLevelWon(PrefsStore& s, const LevelFamily& f, int levels) {
    return levels > 0 && s.getInt(f.wonKey) >= levels;
}

void resumePlay(Engine& e) {
    e.clock().timeScale = 1;
    e.setAudioVolume(1);
}

void pausePlay(Engine& e) {
    e.clock().timeScale = 0;
    e.setAudioVolume(0);
}

namespace {

// The first run's saved defaults, written in this order (the coins follow them). "FirstRun"
// itself is written last: a game killed half-way through leaves no mark, so the next start
// writes the defaults again instead of playing on with half of them missing.
constexpr std::pair<const char*, int> kFirstRunKeys[] = {
    {"CarLevelNum", 1}, {"BusLevelNum", 1}, {"TruckLevelNumforklift", 1}, {"TruckLevelNum", 1},
    {"TruckColor0", 0}, {"TruckColor1", 1}, {"AmbientSound", 3},          {"Sea", 3},
    {"Car0", 3},        {"Bus0", 3},        {"Truck0", 3},
};

}  // namespace

bool runFirstRunInitialiser(PrefsStore& s, int startingCoins) {
    if (s.getInt("FirstRun") == 3) return false;
    for (auto [key, value] : kFirstRunKeys) s.setInt(key, value);
    s.setInt("Coins", startingCoins);
    s.setInt("LevelXP", 1);
    // The garage's accessory defaults: the number comes first (0Ring0 ... 9Roof0).
    for (int n = 0; n <= 9; ++n)
        for (const char* part : {"Ring0", "Exhaust0", "Guard0", "Horn0", "Roof0"})
            s.setInt(std::to_string(n) + part, 3);
    s.setInt("FirstRun", 3);
    return true;
}

std::string bestTimeText(float minutes, float seconds) {
    std::string m = floatText(minutes);
    if (minutes < 10) m = "0" + m;
    std::string sec = floatText(std::floor(seconds));
    if (seconds < 10) sec = "0" + sec;
    return m + ":" + sec;
}

}  // namespace cy
