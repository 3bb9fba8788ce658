// Advertising and rewards: the ad manager, the reward components, app-open ads
// and the fail and bonus-time ad screens.
#pragma once

#include <string_view>

namespace cy {

class PrefsStore;
class Engine;

// Reads the stored integer (0 when missing), adds `n`, writes it back; returns the sum.
int addToKey(PrefsStore& prefs, std::string_view key, int n);
// Seconds before the next load after `attempt` failures in a row: 2, 4, ... 64.
float retryDelay(int attempt);
// Skips to the next truck level: both keys + 1, the active scene again, "levelsuan" N.
void skipTruckLevel(Engine& e);

void registerAdsTypes();

}  // namespace cy
