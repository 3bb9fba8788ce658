// Game: the engine with the game's types, store, settings and systems, ready to
// be driven by a window or headless.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"

namespace cy {

struct GameOptions {
    std::filesystem::path assets;               // the assets folder
    std::optional<std::filesystem::path> dataDir;  // save data and outbox; default: the user's data folder
    std::optional<std::filesystem::path> settingsFile;
    std::string firstScene = "giris";
    bool headless = true;
    bool echoLog = true;  // log lines to stderr
};

// Registers every component type of the game once.
void registerAllTypes();

class Game {
public:
    explicit Game(GameOptions options);
    ~Game();

    Engine& engine() { return *engine_; }
    const GameOptions& options() const { return options_; }
    const std::filesystem::path& dataDir() const { return dataDir_; }
    // Loads the first scene; false (with the reason logged) when it cannot.
    bool start();

private:
    GameOptions options_;
    std::filesystem::path dataDir_;
    std::unique_ptr<PrefsStore> store_;
    std::unique_ptr<Engine> engine_;
};

// Per-user folders (XDG): data (saves), config (settings.toml), state (logs).
std::filesystem::path userDataDir();
std::filesystem::path userConfigDir();
std::filesystem::path userStateDir();

}  // namespace cy
