// The shipped game played headless from the source assets, from one scene:
// saves kept in memory, the log not echoed.
#pragma once

#include <string>

#include "app/game.h"

namespace cy::test {

inline GameOptions shippedGame(std::string firstScene) {
    GameOptions o;
    o.assets = CY_SOURCE_ASSETS;
    o.dataDir = ":memory:";
    o.firstScene = std::move(firstScene);
    o.echoLog = false;
    return o;
}

}  // namespace cy::test
