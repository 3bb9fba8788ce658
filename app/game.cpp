#include "app/game.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "app/settings.h"
#include "app/signals.h"
#include "platform/audio/audio_system.h"
#include "platform/physics/physics.h"
#include "platform/render/renderer.h"
#include "platform/services/sandbox.h"
#include "platform/ui/debug_lines.h"
#include "platform/ui/notice.h"
#include "platform/ui/ui_draw.h"

namespace cy {

namespace fs = std::filesystem;

namespace {

fs::path xdg(const char* var, const char* fallback) {
    if (const char* v = std::getenv(var); v && *v && fs::path(v).is_absolute()) return fs::path(v) / "craneyard";
    const char* home = std::getenv("HOME");
    return fs::path(home && *home ? home : "/tmp") / fallback / "craneyard";
}

// Every frame: the store's waiting changes get another chance, and a quit signal ends the run.
class Housekeeping : public EngineSystem {
public:
    Housekeeping(Engine& e, PrefsStore& s) : engine_(e), store_(s) {}
    void frameStep() override {
        store_.retryPending();
        if (int sig = quitSignal(); sig && !engine_.quitRequested()) {
            engine_.log().info("signal " + std::to_string(sig) + ": closing the game");
            engine_.quit();
        }
    }

private:
    Engine& engine_;
    PrefsStore& store_;
};

}  // namespace

void StoreMessages::toLog(const std::string& line) {
    if (log_) log_->warning(line);
    else if (attached_) std::fprintf(stderr, "warning: %s\n", line.c_str());
    else early_.push_back({false, line});
}

void StoreMessages::toPlayer(const std::string& line) {
    if (notices_) notices_->post(line);
    else if (!attached_) early_.push_back({true, line});
}

void StoreMessages::attach(Log& log, NoticeBoard& notices) {
    log_ = &log;
    notices_ = &notices;
    attached_ = true;
    for (auto& [player, line] : early_) player ? toPlayer(line) : toLog(line);
    early_.clear();
}

void StoreMessages::detach() {
    log_ = nullptr;
    notices_ = nullptr;
}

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

    // The store outlives the engine, so its messages hold only this shared relay, never the Game.
    storeMessages_ = std::make_shared<StoreMessages>();
    if (options_.dataDir && options_.dataDir->string() == ":memory:") {
        store_ = PrefsStore::inMemory();
    } else {
        dataDir_ = options_.dataDir ? *options_.dataDir : userDataDir();
        auto relay = storeMessages_;
        store_ = PrefsStore::open(
            dataDir_ / "prefs.db", [relay](const std::string& w) { relay->toLog(w); },
            [relay](const std::string& w) { relay->toPlayer(w); });
    }
    config.store = store_.get();
    engine_ = std::make_unique<Engine>(std::move(config));

    Log& log = engine_->log();
    if (options_.echoLog)
        log.addSink([](LogLevel level, const std::string& line) {
            const char* tag = level == LogLevel::Error ? "error: " : (level == LogLevel::Warning ? "warning: " : "");
            std::fprintf(stderr, "%s%s\n", tag, line.c_str());
        });
    // The last run's log, for bug reports: the state folder, or beside the data given on the command line.
    if (!(options_.dataDir && options_.dataDir->string() == ":memory:")) {
        fs::path logFile = (options_.dataDir ? *options_.dataDir : userStateDir()) / "craneyard.log";
        std::error_code ec;
        fs::create_directories(logFile.parent_path(), ec);
        auto out = std::make_shared<std::ofstream>(logFile, std::ios::trunc);
        if (*out)
            log.addSink([out](LogLevel level, const std::string& line) {
                *out << (level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "") << line
                     << '\n';
                out->flush();
            });
    }
    for (auto& p : settings.problems) log.warning(p);
    storeMessages_->attach(log, *engine_->addSystem(std::make_unique<NoticeBoard>(*engine_)));
    engine_->addSystem(std::make_unique<Housekeeping>(*engine_, *store_));
    // Engine systems. The outside services are the local sandbox; a ":memory:" data dir keeps the outbox in memory.
    installSandboxServices(*engine_, settings.services,
                           dataDir_.empty() ? std::nullopt : std::optional<fs::path>(dataDir_ / "outbox.jsonl"));
    // The facade's debug lines on the screen, only while its debug flag is on.
    Engine* e = engine_.get();
    engine_->addSystem(std::make_unique<DebugLinesView>(*e, [e]() -> const std::deque<std::string>* {
        SandboxServices* s = SandboxServices::of(*e);
        return s && s->facade && s->facade->debug() ? &s->debugLines() : nullptr;
    }));
    engine_->addSystem(std::make_unique<PhysicsWorld>(*engine_));
    TouchRouter::of(*engine_);  // fingers from the window and from scripts
    // Sound: a device only with a window; headless runs keep the silent mirror.
    engine_->addSystem(std::make_unique<AudioSystem>(*engine_, !options_.headless));
}

void Game::addRenderSystems() {
    if (renderer_) return;
    renderer_ = engine_->addSystem(std::make_unique<Renderer>(*engine_));
    renderer_->setWarmUp(true);  // a fresh install's first frame, on a second core too
    Renderer* r = renderer_;
    ui_ = engine_->addSystem(std::make_unique<UiRenderer>(*engine_, [r](const std::string& n) { return r->texture(n); }));
    Engine* e = engine_.get();
    ui_->setAdView([e] {
        AdView v;
        SandboxServices* s = SandboxServices::of(*e);
        if (!s) return v;
        const TestAdOverlay& o = s->overlay();
        v.overlay = o.shown;
        v.title = o.title;
        v.kind = o.kind;
        v.rewarded = o.rewarded;
        v.remaining = o.remaining(e->clock().realtime);
        v.banner = s->banner().shown || s->facadeBannerShown();
        return v;
    });
}

void Game::releaseRenderSystems() {
    if (ui_) ui_->releaseGL();
    if (renderer_) renderer_->releaseGL();
}

Game::~Game() {
    // From here on the store's last words go to stderr: the log and the screen go with the engine.
    storeMessages_->detach();
    engine_.reset();
}

bool Game::start() { return engine_->loadSceneNow(options_.firstScene); }

}  // namespace cy
