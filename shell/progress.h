// Saved progress: the preference keys of the four level families, the
// first-run defaults and the best-time text the menus and the parking levels share.
#pragma once

#include <string>

namespace cy {

class PrefsStore;
class Engine;

// Each family keeps how many levels are open (count) and which one to play (index).
// The won key holds the number (from 1) of the furthest level ever won: the counts also
// grow on replays, so only it tells whether the family's last level has been won.
struct LevelFamily {
    const char* countKey;
    const char* indexKey;
    const char* wonKey;
    const char* keySuffix = "";  // after "Star", "TruckMinutes", "TruckSeconds" (all but the truck's)
};
inline constexpr LevelFamily kTruckFamily{"TruckLevelNum", "TruckLevelID", "TruckLevelWon"};
inline constexpr LevelFamily kForkliftFamily{"TruckLevelNumforklift", "TruckLevelIDforklift",
                                             "TruckLevelWonforklift"};
inline constexpr LevelFamily kCraneFamily{"TruckLevelNumvinc", "TruckLevelIDvinc", "TruckLevelWonvinc", "vinc"};
inline constexpr LevelFamily kTractorFamily{"TruckLevelNumTraktor", "TruckLevelIDTraktor", "TruckLevelWonTraktor",
                                            "Traktor"};
// The harbour map, bought in the shop: truck levels with progress of their own.
inline constexpr LevelFamily kHarbourFamily{"TruckLevelNumiki", "TruckLevelIDiki", "TruckLevelWoniki", "iki"};

// "Star" + 4 -> "Star4".
inline std::string indexedKey(const char* prefix, int index) { return prefix + std::to_string(index); }
// A level's record key of the family: "Star" of the crane's level 4 -> "Starvinc4".
inline std::string familyKey(const char* prefix, const LevelFamily& f, int index) {
    return indexedKey((std::string(prefix) + f.keySuffix).c_str(), index);
}

// Reads the integer key and writes it back plus 1.
void addOne(PrefsStore& store, const char* key);
void addTo(PrefsStore& store, const char* key, int amount);

// Notes that the family's level at its index key has been won.
void recordWin(PrefsStore& store, const LevelFamily& family);
// Keeps the time the level at the family's index took, when it beats the kept one
// (none kept reads 00:00): whole minutes and the seconds below 60.
void recordFastestTime(PrefsStore& store, const LevelFamily& family, float seconds);
// Whether the family's last level (of `levels`) has ever been won.
bool lastLevelWon(PrefsStore& store, const LevelFamily& family, int levels);

// Time scale and sound back to normal: every way out of a pause or a level runs it first.
void resumePlay(Engine& e);
void pausePlay(Engine& e);

// Writes the defaults of a fresh install unless "FirstRun" is already 3.
// Returns true when it wrote them.
bool runFirstRunInitialiser(PrefsStore& store, int startingCoins);

// "02:07" for 2 minutes 7.9 seconds: minutes as default float text, seconds
// rounded down, each with a "0" in front when below 10.
std::string bestTimeText(float minutes, float seconds);

}  // namespace cy
