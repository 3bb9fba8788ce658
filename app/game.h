// Game: the engine with the game's types, store, settings and systems, ready to
// be driven by a window or headless.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"

namespace cy {

class NoticeBoard;
class Renderer;
class UiRenderer;

// Where the store's messages go: held until the engine's log and notice board exist, then
// straight there; after detach() (the engine is going) only stderr.
class StoreMessages {
public:
    void toLog(const std::string& line);
    void toPlayer(const std::string& line);
    void attach(Log& log, NoticeBoard& notices);
    void detach();

private:
    Log* log_ = nullptr;
    NoticeBoard* notices_ = nullptr;
    bool attached_ = false;
    std::vector<std::pair<bool, std::string>> early_;  // (for the player, line)
};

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
    // Loads the first scene; false (with the reason logged) when it cannot.
    bool start();

    // The renderer and the UI drawing join the engine's systems; a GL 3.3
    // context must be current. Only a window (or a screenshot) needs them.
    void addRenderSystems();
    // Frees their GL objects before the context goes (they then draw nothing).
    void releaseRenderSystems();
    Renderer* renderer() const { return renderer_; }
    UiRenderer* ui() const { return ui_; }

private:
    GameOptions options_;
    std::filesystem::path dataDir_;
    std::shared_ptr<StoreMessages> storeMessages_;
    std::unique_ptr<PrefsStore> store_;
    std::unique_ptr<Engine> engine_;
    Renderer* renderer_ = nullptr;  // owned by the engine
    UiRenderer* ui_ = nullptr;
};

// Per-user folders (XDG): data (saves), config (settings.toml), state (logs).
std::filesystem::path userDataDir();
std::filesystem::path userConfigDir();
std::filesystem::path userStateDir();

}  // namespace cy
