// GameSettings: what the settings file says (see app/settings.cpp for the file).
#pragma once

#include <map>
#include <string>

namespace cy {

struct GameSettings {
    // The menu's erase-everything (H) and +14000 coins (E) keys.
    bool developerShortcuts = false;
    // Every other setting by its dotted name ("store.rate_app_id", "ads.sdk_key", ...).
    std::map<std::string, std::string> values;

    std::string get(const std::string& key, const std::string& fallback = "") const {
        auto it = values.find(key);
        return it == values.end() ? fallback : it->second;
    }
};

}  // namespace cy
