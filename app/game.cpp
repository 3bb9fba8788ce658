#include "app/game.h"

#include <cstdio>
#include <cstdlib>

#include "app/settings.h"
#include "platform/physics/physics.h"

namespace cy {

namespace fs = std::filesystem;

namespace {

fs::path xdg(const char* var, const char* fallback) {
    if (const char* v = std::getenv(var); v && *v && fs::path(v).is_absolute()) return fs::path(v) / "craneyard";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / fallback / "craneyard";
}

}  // namespace

fs::path userDataDir() { return xdg("XDG_DATA_HOME", ".local/share"); }
fs::path userConfigDir() { return xdg("XDG_CONFIG_HOME", ".config"); }
fs::path userStateDir() { return xdg("XDG_STATE_HOME", ".local/state"); }

Game::Game(GameOptions options) : options_(std::move(options)) {
    registerAllTypes();

    EngineConfig config;
    config.assets = options_.assets;
    fs::path settingsFile = options_.settingsFile ? *options_.settingsFile : userConfigDir() / "settings.toml";
    SettingsResult settings = loadSettings(settingsFile);
    if (options_.settingsFile && !fs::exists(*options_.settingsFile))
        settings.problems.push_back(settingsFile.string() + ": no such settings file (using the defaults)");
    config.settings = settings.settings;

    std::vector<std::string> storeWarnings;
    if (options_.dataDir && options_.dataDir->string() == ":memory:") {
        store_ = PrefsStore::inMemory();
    } else {
        dataDir_ = options_.dataDir ? *options_.dataDir : userDataDir();
        store_ = PrefsStore::open(dataDir_ / "prefs.db", [&](const std::string& w) { storeWarnings.push_back(w); });
    }
    config.store = store_.get();
    engine_ = std::make_unique<Engine>(std::move(config));

    Log& log = engine_->log();
    if (options_.echoLog)
        log.addSink([](LogLevel level, const std::string& line) {
            const char* tag = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
            std::fprintf(stderr, "%s%s\n", tag, line.c_str());
        });
    for (auto& p : settings.problems) log.warning(p);
    for (auto& w : storeWarnings) log.warning(w);
    // Engine systems (physics, audio, renderer) are added here as they land.
    engine_->addSystem(std::make_unique<PhysicsWorld>(*engine_));
}

Game::~Game() = default;

bool Game::start() { return engine_->loadSceneNow(options_.firstScene); }

}  // namespace cy
