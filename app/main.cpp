// craneyard: the game. With a display it opens a window on the menu; with none
// (or --headless) it runs the same scenes without one, driven by an input script.
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <sstream>

#include <CLI/CLI.hpp>

#include "app/run.h"
#include "app/signals.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_draw.h"

#ifndef CY_VERSION
#define CY_VERSION "0.1.0"
#endif

namespace fs = std::filesystem;

namespace {

// The environment variable wins and is taken unchecked. Next come two folders relative to the real
// executable, and these count only if they hold "scenes": for /opt/bin/game they are
// /opt/bin/../share/craneyard/assets, then /opt/bin/assets. The path fixed at build time is the
// last resort.
fs::path findAssets(const char* argv0) {
    // A variable that is set but empty counts as unset.
    if (const char* env = std::getenv("CRANEYARD_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = argv0;
    for (fs::path p : {exe.parent_path() / "../share/craneyard/assets", exe.parent_path() / "assets"})
        if (fs::exists(p / "scenes")) return p;
    return CY_SOURCE_ASSETS;
}

// What the command line says, before it is checked.
struct CommandLine {
    bool headless = false, windowed = false, fullscreen = false, version = false, quiet = false, scriptHelp = false, gles = false;
    std::string scene = "giris", scriptFile, dataDir, assets, settings, screensize, screenshot;
    // Negative means not given, since 0 is a real limit: --frames 0 runs no frame at all in a
    // headless run.
    long frames = -1;
    long monkeySeed = -1;
    double seconds = -1, dt = -1;
};

void addOptions(CLI::App& app, CommandLine& c) {
    app.add_flag("--headless", c.headless, "Run without a window");
    app.add_option("--scene", c.scene, "First scene to load")->capture_default_str();
    app.add_option("--frames", c.frames, "Stop after N frames");
    app.add_option("--seconds", c.seconds, "Stop after S seconds of run time");
    app.add_option("--dt", c.dt, "Fixed frame delta in seconds, more than 0 and at most 1 (reproducible runs)");
    app.add_option("--script", c.scriptFile, "Input script to play (see README, --script-help)");
    app.add_option("--data-dir", c.dataDir, "Folder for save data (\":memory:\" keeps nothing)");
    app.add_option("--assets", c.assets, "Another assets folder");
    app.add_option("--settings", c.settings, "Settings file (TOML)");
    app.add_option("--screenshot", c.screenshot, "Write the last frame to this PNG file");
    app.add_flag("--fullscreen", c.fullscreen, "Start in fullscreen");
    app.add_flag("--gles", c.gles, "Render through OpenGL ES 3.0, as a phone does");
    app.add_flag("--windowed", c.windowed, "Start in a window");
    app.add_option("--screensize", c.screensize, "Window size, WxH");
    app.add_flag("--quiet", c.quiet, "Do not echo the log to stderr");
    app.add_option("--monkey", c.monkeySeed, "Press random keys and buttons (seed), checking every transform");
    app.add_flag("--version", c.version, "Print the version");
    app.add_flag("--script-help", c.scriptHelp, "Print the input script commands");
}

// The run's options from the command line; false (with the reason printed) on a bad value.
bool runOptions(const CLI::App& app, const CommandLine& c, cy::RunOptions& run) {
    if (c.frames >= 0) run.frames = c.frames;
    if (c.seconds >= 0) run.seconds = c.seconds;
    // Asks whether the option was typed, not what it holds, so --dt -1 is refused instead of
    // passing for the default.
    if (app.count("--dt")) {
        // Written as !(a && b) so that NaN is refused too.
        if (!(c.dt > 0 && c.dt <= 1)) {
            std::fprintf(stderr, "--dt must be more than 0 and at most 1 second (got %s)\n",
                         app["--dt"]->as<std::string>().c_str());
            return false;
        }
        run.dt = c.dt;
    }
    // With both flags given, --windowed wins.
    run.fullscreen = c.fullscreen && !c.windowed;
    run.gles = c.gles;
    run.screenshot = c.screenshot;
    if (!c.screensize.empty()) {
        int w = 0, h = 0;
        char x = 0;
        std::istringstream in(c.screensize);
        // The char between the numbers must be an x: 800x600 reads as 800, 'x', 600. A side under
        // the minimum or above 16384 is refused with the same message.
        if (!(in >> w >> x >> h) || x != 'x' || w < 320 || h < 240 || w > 16384 || h > 16384) {
            std::fprintf(stderr, "--screensize must look like 1280x720\n");
            return false;
        }
        run.width = w;
        run.height = h;
    }
    if (!c.scriptFile.empty()) {
        try {
            // The whole script is parsed here, before any game exists, so a misspelt command ends
            // the program without waiting for a load.
            run.script = std::make_unique<cy::ScriptPlayer>(cy::loadScriptFile(c.scriptFile), c.scriptFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return false;
        }
    }
    if (c.monkeySeed >= 0) {
        run.monkey = std::make_unique<cy::Monkey>(static_cast<std::uint32_t>(c.monkeySeed));
        // Only a scene named on the command line becomes home; with the default scene the monkey
        // may wander off for good.
        if (app.count("--scene")) run.monkey->setHome(c.scene);
    }
    return true;
}

}  // namespace

// Exit codes: 2 for a bad option value found by runOptions, 1 when the game cannot start,
// otherwise the driver's own result unless a quit signal came.
int main(int argc, char** argv) {
    CLI::App app{"Crane Yard: drive and work construction machines through short levels."};
    CommandLine c;
    addOptions(app, c);
    // The macro returns from main by itself on a parse error or --help.
    CLI11_PARSE(app, argc, argv);

    if (c.version) {
        std::printf("craneyard %s\n", CY_VERSION);
        return 0;
    }
    if (c.scriptHelp) {
        std::fputs(cy::scriptHelp().c_str(), stdout);
        return 0;
    }
    cy::RunOptions run;
    if (!runOptions(app, c, run)) return 2;

    cy::GameOptions opts;
    // A folder given with --assets is used as it stands, with no search and no fallback.
    opts.assets = c.assets.empty() ? findAssets(argv[0]) : fs::path(c.assets);
    if (!c.dataDir.empty()) opts.dataDir = c.dataDir;
    if (!c.settings.empty()) opts.settingsFile = c.settings;
    opts.firstScene = c.scene;
    opts.echoLog = !c.quiet;

    // With --headless the display is never probed, and the notice below stays silent because
    // nothing was missing.
    bool window = !c.headless && cy::windowAvailable();
    if (!c.headless && !window) std::printf("no display found: running headless\n");
    opts.headless = !window;

    cy::installQuitSignals();
    if (window || !run.screenshot.empty()) cy::UiRenderer::prepareFonts();  // meanwhile the scene and context come up
    // Declared outside the branches so the game outlives the loading thread and the driver. In a
    // window run that thread fills it, and this one must not read it before loading.get() returns.
    std::unique_ptr<cy::Game> game;
    auto load = [&] {
        // The options are moved away, so this may run only once; the error message at the end
        // takes the scene name from the command line for the same reason.
        game = std::make_unique<cy::Game>(std::move(opts));
        return game->start();
    };
    int rc = 0;
    bool started = true;
    if (window) {
        // The game loads on a thread while the window and its GL context come up here.
        std::future<bool> loading = std::async(std::launch::async, [&] {
            // Prefetching needs a started engine, so it follows a successful load, still on the
            // loading thread.
            bool ok = load();
            if (ok) cy::Renderer::prefetch(game->engine());
            return ok;
        });
        // get() hands over the thread's result and may be called only once, so runWindowed must
        // call this function at most once. If it returns without calling it, started stays true
        // and its own code stands; the future's destructor still waits for the thread.
        rc = cy::runWindowed([&]() -> cy::Game* { return (started = loading.get()) ? game.get() : nullptr; }, run);
    } else if ((started = load())) {
        rc = cy::runHeadless(*game, run);
    }
    if (!started) {
        std::fprintf(stderr, "craneyard: cannot start: scene \"%s\" did not load (see above)\n", c.scene.c_str());
        return 1;
    }
    return cy::quitSignal() ? 0 : rc;  // asked to quit: a clean end, whatever a script had left to do
}
