#include "shell/progress.h"

#include <cmath>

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

bool runFirstRunInitialiser(PrefsStore& s, int startingCoins) {
    if (s.getInt("FirstRun") == 3) return false;
    s.setInt("FirstRun", 3);
    s.setInt("CarLevelNum", 1);
    s.setInt("BusLevelNum", 1);
    s.setInt("TruckLevelNumforklift", 1);
    s.setInt("TruckLevelNum", 1);
    s.setInt("TruckColor0", 0);
    s.setInt("TruckColor1", 1);
    s.setInt("AmbientSound", 3);
    s.setInt("Sea", 3);
    s.setInt("Car0", 3);
    s.setInt("Bus0", 3);
    s.setInt("Truck0", 3);
    s.setInt("Coins", startingCoins);
    s.setInt("LevelXP", 1);
    // The garage's accessory defaults: the number comes first (0Ring0 ... 9Roof0).
    for (int n = 0; n <= 9; ++n)
        for (const char* part : {"Ring0", "Exhaust0", "Guard0", "Horn0", "Roof0"})
            s.setInt(std::to_string(n) + part, 3);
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
