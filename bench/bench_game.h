// The options every bench starts the shipped game with: the source assets, no saved
// data on disk, no log echo.
#pragma once

#include <string>

#include "app/game.h"

namespace cy::bench {

inline GameOptions gameOptions(const std::string& firstScene) {
    GameOptions o;
    o.assets = CY_SOURCE_ASSETS;
    o.dataDir = ":memory:";
    o.echoLog = false;
    o.firstScene = firstScene;
    return o;
}

}  // namespace cy::bench
