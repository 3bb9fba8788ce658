// Saved progress: the preference keys of the four level families, the
// first-run defaults and the best-time text the menus and the parking levels share.
#pragma once

#include <string>

namespace cy {

class PrefsStore;

// Each family keeps how many levels are open (count) and which one to play (index).
struct LevelFamily {
    const char* countKey;
    const char* indexKey;
};
inline constexpr LevelFamily kTruckFamily{"TruckLevelNum", "TruckLevelID"};
inline constexpr LevelFamily kForkliftFamily{"TruckLevelNumforklift", "TruckLevelIDforklift"};
inline constexpr LevelFamily kCraneFamily{"TruckLevelNumvinc", "TruckLevelIDvinc"};
inline constexpr LevelFamily kTractorFamily{"TruckLevelNumTraktor", "TruckLevelIDTraktor"};

// "Star" + 4 -> "Star4".
inline std::string indexedKey(const char* prefix, int index) { return prefix + std::to_string(index); }

// Reads the integer key and writes it back plus 1.
void addOne(PrefsStore& store, const char* key);
void addTo(PrefsStore& store, const char* key, int amount);

// Writes the defaults of a fresh install unless "FirstRun" is already 3.
// Returns true when it wrote them.
bool runFirstRunInitialiser(PrefsStore& store, int startingScore);

// "02:07" for 2 minutes 7.9 seconds: minutes as default float text, seconds
// rounded down, each with a "0" in front when below 10.
std::string bestTimeText(float minutes, float seconds);

}  // namespace cy
