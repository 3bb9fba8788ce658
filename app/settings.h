// The settings file: TOML in the user's config folder (or --settings FILE).
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/game_settings.h"
#include "platform/services/services.h"

namespace cy {

struct SettingsResult {
    GameSettings settings;
    std::vector<std::string> problems;  // each names the setting or the file; the game goes on
    ServiceSettings services;           // checked ad, attribution, store and sandbox settings
};

// A missing file gives the defaults with no problem.
SettingsResult loadSettings(const std::filesystem::path& file);
SettingsResult parseSettings(const std::string& text, const std::string& label);

}  // namespace cy
