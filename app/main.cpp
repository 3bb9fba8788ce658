// craneyard: the game. With a display it opens a window on the menu; with none
// (or --headless) it runs the same scenes without one, driven by an input script.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include <CLI/CLI.hpp>

#include "app/run.h"

#ifndef CY_VERSION
#define CY_VERSION "0.1.0"
#endif

namespace fs = std::filesystem;

namespace {

fs::path findAssets(const char* argv0) {
    if (const char* env = std::getenv("CRANEYARD_ASSETS"); env && *env) return env;
    std::error_code ec;
    fs::path exe = fs::canonical("/proc/self/exe", ec);
    if (ec) exe = argv0;
    for (fs::path p : {exe.parent_path() / "../share/craneyard/assets", exe.parent_path() / "assets"})
        if (fs::exists(p / "scenes")) return p;
    return CY_SOURCE_ASSETS;
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Crane Yard: drive and work construction machines through short levels."};
    bool headless = false, windowed = false, fullscreen = false, version = false, quiet = false;
    std::string scene = "giris", scriptFile, dataDir, assets, settings, screensize, screenshot;
    long frames = -1;
    long monkeySeed = -1;
    double seconds = -1, dt = -1;
    app.add_flag("--headless", headless, "Run without a window");
    app.add_option("--scene", scene, "First scene to load")->capture_default_str();
    app.add_option("--frames", frames, "Stop after N frames");
    app.add_option("--seconds", seconds, "Stop after S seconds of run time");
    app.add_option("--dt", dt, "Fixed frame delta in seconds (reproducible runs)");
    app.add_option("--script", scriptFile, "Input script to play (see README)");
    app.add_option("--data-dir", dataDir, "Folder for save data (\":memory:\" keeps nothing)");
    app.add_option("--assets", assets, "Another assets folder");
    app.add_option("--settings", settings, "Settings file (TOML)");
    app.add_option("--screenshot", screenshot, "Write the last frame to this PNG file");
    app.add_flag("--fullscreen", fullscreen, "Start in fullscreen");
    app.add_flag("--windowed", windowed, "Start in a window");
    app.add_option("--screensize", screensize, "Window size, WxH");
    app.add_flag("--quiet", quiet, "Do not echo the log to stderr");
    app.add_option("--monkey", monkeySeed, "Press random keys and buttons (seed), checking every transform");
    app.add_flag("--version", version, "Print the version");
    CLI11_PARSE(app, argc, argv);

    if (version) {
        std::printf("craneyard %s\n", CY_VERSION);
        return 0;
    }

    cy::RunOptions run;
    if (frames >= 0) run.frames = frames;
    if (seconds >= 0) run.seconds = seconds;
    if (dt > 0) {
        if (dt > 1) { std::fprintf(stderr, "--dt must be at most 1 second\n"); return 2; }
        run.dt = dt;
    }
    run.fullscreen = fullscreen && !windowed;
    run.screenshot = screenshot;
    if (!screensize.empty()) {
        int w = 0, h = 0;
        char x = 0;
        std::istringstream in(screensize);
        if (!(in >> w >> x >> h) || x != 'x' || w < 320 || h < 240 || w > 16384 || h > 16384) {
            std::fprintf(stderr, "--screensize must look like 1280x720\n");
            return 2;
        }
        run.width = w;
        run.height = h;
    }
    if (!scriptFile.empty()) {
        std::ifstream in(scriptFile);
        if (!in) { std::fprintf(stderr, "%s: cannot be read\n", scriptFile.c_str()); return 2; }
        std::stringstream ss;
        ss << in.rdbuf();
        try {
            run.script = std::make_unique<cy::ScriptPlayer>(cy::parseScript(ss.str(), scriptFile), scriptFile);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 2;
        }
    }

    if (monkeySeed >= 0) {
        run.monkey = std::make_unique<cy::Monkey>(static_cast<std::uint32_t>(monkeySeed));
        if (app.count("--scene")) run.monkey->setHome(scene);
    }

    cy::GameOptions opts;
    opts.assets = assets.empty() ? findAssets(argv[0]) : fs::path(assets);
    if (!dataDir.empty()) opts.dataDir = dataDir;
    if (!settings.empty()) opts.settingsFile = settings;
    opts.firstScene = scene;
    opts.echoLog = !quiet;

    bool window = !headless && cy::windowAvailable();
    if (!headless && !window) std::printf("no display found: running headless\n");
    opts.headless = !window;

    cy::Game game(std::move(opts));
    if (!game.start()) {
        std::fprintf(stderr, "craneyard: cannot start: scene \"%s\" did not load (see above)\n", scene.c_str());
        return 1;
    }
    return window ? cy::runWindowed(game, run) : cy::runHeadless(game, run);
}
