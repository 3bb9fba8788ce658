// The measurements `make bench` prints as one table, each against its target:
// headless speed of every level scene (and with more soil in the yard), heap
// allocations per steady frame, the physics layer against plain Bullet, scene
// loads, frame times per scene and preset on 2, 4 and all llvmpipe threads (child
// runs, one per thread count), start-up to the first drawn menu frame, store
// write latency and peak resident size.
//   bench_table [--frames N] [--speed-only] [--scene NAME] [--no-render] [--start-up] [--physics]
//   bench_table --alloc-trace SCENE [N]   stacks of the next N allocations in its steady frames
//   bench_table --alloc-trace-drawn SCENE [N]   the same for its steady drawn frames
//   bench_table --frame-stages [SCENE]     where a drawn frame's time goes (set LP_NUM_THREADS)
//   bench_table --frame-stages oyun --cars N   the same with the truck level's car park filled to N
//   bench_table --frame-png SCENE PRESET FILE [WxH]   the timed frame as a PNG, to compare two builds
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include <epoxy/gl.h>

#include "app/game.h"
#include "bench/bench_game.h"
#include "app/script.h"
#include "bench/alloc_count.h"
#include "bench/physics_pile.h"
#include "platform/core/engine.h"
#include "platform/core/input.h"
#include "platform/core/scene.h"
#include "platform/render/offscreen.h"
#include "platform/render/renderer.h"
#include "platform/store/prefs_store.h"
#include "platform/ui/ui_draw.h"
#include "shell/parking.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

constexpr float kDt = 0.02f;

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Row {
    std::string what, value, target, verdict;
};
std::vector<Row> rows;

void add(std::string what, std::string value, std::string target = "", int ok = -1) {
    rows.push_back({std::move(what), std::move(value), std::move(target), ok < 0 ? "" : ok ? "ok" : "MISSED"});
}

std::string fmt(const char* f, double v) {
    char b[64];
    std::snprintf(b, sizeof b, f, v);
    return b;
}

cy::GameOptions gameOptions(const std::string& firstScene = "giris") { return cy::bench::gameOptions(firstScene); }

// A level scene reached from the menu the way a player would (bench/scenes/NAME.script
// shows a level and holds the throttle). Null, with a MISSED row, when it is not reached.
std::unique_ptr<cy::Game> reach(const std::string& name, const std::string& row) {
    std::ifstream in(std::string(CY_BENCH_SCENES) + "/" + name + ".script");
    std::stringstream ss;
    ss << in.rdbuf();
    cy::ScriptPlayer script(cy::parseScript(ss.str(), name), name);
    auto game = std::make_unique<cy::Game>(gameOptions());
    if (!game->start()) { add(row, "did not start", "", 0); return nullptr; }
    cy::Engine& e = game->engine();
    for (long frame = 0; frame < 2000 && !script.finished(); ++frame) {
        script.beforeFrame(e, frame, frame * kDt, kDt);
        e.frame(kDt);
    }
    if (script.failed() || e.sceneName() != name) {
        add(row, "not reached: " + (script.failed() ? script.failure() : e.sceneName()), "", 0);
        return nullptr;
    }
    return game;
}

bool isLevel(const std::string& name) { return name != "giris" && name != "Garage"; }

// Times `frames` frames at 20 ms, then counts the heap allocations of 100 more.
void sceneSpeed(const std::string& name, long frames) {
    std::string row = "speed " + name + " (x real time)";
    std::string target = name == "yard" ? ">= 750x" : isLevel(name) ? ">= 1000x" : "";
    auto game = reach(name, row);
    if (!game) return;
    cy::Engine& e = game->engine();
    auto t0 = Clock::now();
    for (long i = 0; i < frames; ++i) e.frame(kDt);
    double x = frames * kDt / seconds(t0, Clock::now());
    add(row, fmt("%.0fx", x), target, target.empty() ? -1 : x >= (name == "yard" ? 750 : 1000));
    long a0 = alloc_count::total();
    for (int i = 0; i < 100; ++i) e.frame(kDt);
    double per = (alloc_count::total() - a0) / 100.0;
    add("allocations per steady frame, " + name, fmt("%.1f", per), isLevel(name) ? "0" : "", isLevel(name) ? per == 0 : -1);
}

// The yard with extra soil lumps on its pile, timed like the scene row (the
// backhoe driving into the pile); or, parked, once the pile has settled.
void soilScaling(int lumps, long frames, double target, bool parked = false) {
    std::string row = "speed yard, " + std::to_string(lumps) + " soil pieces" +
                      (parked ? " settled, machines parked" : "") + " (x real time)";
    auto game = reach("yard", row);
    if (!game) return;
    cy::Engine& e = game->engine();
    if (parked) e.input().keyUp(cy::key::letter('w'));
    cy::SceneObject* pile = e.find("DirtPile");
    int have = 0;
    if (pile)
        for (auto& c : pile->children()) have += c->tag == "Dirt";
    cy::SceneLoader loader(e);
    for (int i = have; pile && i < lumps; ++i) {
        auto lump = loader.instantiate("dirt_lump", e.scene());
        if (!lump) break;
        // Stacked rings over the pile, a little apart so they settle.
        int ring = i / 12, k = i % 12;
        float a = k * 0.5236f + ring * 0.26f, r = 0.6f + (ring % 4) * 0.55f;
        lump->node().setLocalPosition({r * std::cos(a), 1.3f + (ring / 4) * 0.55f, r * std::sin(a)});
        pile->addChild(std::move(lump));
    }
    for (int i = 0; i < (parked ? 750 : 250); ++i) e.frame(kDt);  // the new lumps settle
    auto t0 = Clock::now();
    for (long i = 0; i < frames; ++i) e.frame(kDt);
    double x = frames * kDt / seconds(t0, Clock::now());
    add(row, fmt("%.0fx", x), target > 0 ? fmt(">= %.0fx", target) : "", target > 0 ? x >= target : -1);
}

// Our whole fixed step against the Bullet step inside it, on the yard's own
// bodies with the machines' wheels and joints.
void yardPhysicsRatio() {
    auto game = reach("yard", "physics layer / plain Bullet (yard)");
    if (!game) return;
    auto* world = game->engine().system<cy::PhysicsWorld>();
    if (!world) return;
    double bullet0 = world->bulletSeconds();
    auto t0 = Clock::now();
    for (int i = 0; i < 1500; ++i) world->fixedStep(kDt);
    double all = seconds(t0, Clock::now()), bullet = world->bulletSeconds() - bullet0;
    double r = all / std::max(bullet, 1e-9);
    add("physics layer / plain Bullet (yard's bodies)",
        fmt("%.2f", r) + " (" + fmt("%.1f", all * 1000) + " / " + fmt("%.1f ms)", bullet * 1000), "<= 1.15", r <= 1.15);
}

void physicsRatio() {
    std::vector<double> ours, plain;
    for (int i = 0; i < 5; ++i) {
        ours.push_back(pile::ourLayer());
        plain.push_back(pile::plainBullet());
    }
    double r = median(ours) / median(plain);
    add("physics layer / plain Bullet (" + std::to_string(pile::kSide * pile::kSide * pile::kLayers) + " boxes)",
        fmt("%.2f", r) + " (" + fmt("%.1f", median(ours) * 1000) + " / " + fmt("%.1f ms)", median(plain) * 1000),
        "<= 1.30", r <= 1.3);
    yardPhysicsRatio();
}

void sceneLoads() {
    auto store = cy::PrefsStore::inMemory();
    cy::registerAllTypes();
    cy::EngineConfig c;
    c.assets = CY_SOURCE_ASSETS;
    c.store = store.get();
    cy::Engine e(std::move(c));
    std::vector<std::string> names;
    for (auto& f : fs::directory_iterator(std::string(CY_SOURCE_ASSETS) + "/scenes"))
        names.push_back(f.path().stem().string());
    std::sort(names.begin(), names.end());
    for (auto& n : names) {
        std::vector<double> t;
        bool ok = true;
        for (int i = 0; i < 5 && ok; ++i) {
            auto t0 = Clock::now();
            ok = e.loadSceneNow(n);
            e.frame(kDt);  // set-up of every component
            t.push_back(seconds(t0, Clock::now()));
        }
        double ms = median(t) * 1000;
        add("load " + n, ok ? fmt("%.1f ms", ms) : "failed", "< 20 ms", ok && ms < 20);
    }
}

// Write latency of the file store on the real disk (every setInt a committed transaction).
void storeLatency() {
    fs::path dir = fs::absolute("bench-table-store");
    fs::remove_all(dir);
    std::vector<double> us;
    {
        auto store = cy::PrefsStore::open(dir / "prefs.db");
        for (int i = 0; i < 20000; ++i) {
            std::string key = "settings.key." + std::to_string(i % 1000);
            auto t0 = Clock::now();
            store->setInt(key, i);
            us.push_back(seconds(t0, Clock::now()) * 1e6);
        }
    }
    fs::remove_all(dir);
    std::sort(us.begin(), us.end());
    double p50 = us[us.size() / 2], p99 = us[us.size() * 99 / 100];
    add("store write median", fmt("%.1f us", p50));
    add("store write p99", fmt("%.1f us", p99), "< 100 us", p99 < 100);
}

// ---- drawn frames (child runs: llvmpipe reads LP_NUM_THREADS once) ---------------------

const char* const kScenes[] = {"giris", "oyun", "harbour", "oyun2", "vinc", "traktor", "yard", "Garage"};

// Parked cars added to the truck level until it has `total`, in rows beside the road.
void parkCars(cy::Engine& e, int total) {
    int have = static_cast<int>(e.findComponents<cy::CollisionItemCar>().size());
    cy::SceneObject& lot = e.createObject("BenchCarPark");
    cy::SceneLoader loader(e);
    for (int i = have; i < total; ++i) {
        auto car = loader.instantiate("parked_car", e.scene());
        if (!car) break;
        int k = i - have;
        float side = k % 2 ? 1.0f : -1.0f;
        car->node().setLocalPosition({side * (9.0f + (k / 2 % 5) * 3.0f), 0, -10.0f + (k / 10) * 6.0f});
        lot.addChild(std::move(car));
    }
}

// A scene and its UI drawn offscreen, at 1280 x 720 for every drawn-frame row.
struct DrawnScene {
    cy::Game game;
    cy::ColorTarget target;
    bool ok = false;
    // `settle`: frames run headless first (cheap), for loose parts to come to rest.
    DrawnScene(const std::string& scene, int preset, int cars, int settle = 0, int width = 1280, int height = 720)
        : game(gameOptions(scene)), target(width, height) {
        if (!game.start()) return;
        game.engine().setQualityLevel(preset);
        if (cars > 0) parkCars(game.engine(), cars);
        for (int i = 0; i < settle; ++i) game.engine().frame(1.0f / 60);
        game.addRenderSystems();
        game.renderer()->setTarget(target.framebuffer(), width, height);
        game.ui()->setTarget(target.framebuffer(), width, height);
        ok = true;
    }
    ~DrawnScene() {
        if (ok) game.releaseRenderSystems();
    }
    void frame() {
        game.engine().frame(1.0f / 60);
        glFinish();  // drawn, not just queued
    }
};

struct FrameFigures {
    double ms = -1;  // mean frame time
    int draws = 0;   // of the scene and the UI, one frame
};

FrameFigures frameTime(const std::string& scene, int preset, int cars) {
    DrawnScene d(scene, preset, cars);
    if (!d.ok) return {};
    for (int i = 0; i < 15; ++i) d.frame();  // level shown, machines settled
    const int n = 20;
    auto t0 = Clock::now();
    for (int i = 0; i < n; ++i) d.frame();
    return {seconds(t0, Clock::now()) * 1000 / n, d.game.renderer()->stats().drawCalls};
}

// Heap allocations per drawn frame, the game's own and the GL driver's, once the
// scene has run five seconds (its loose parts at rest, its one-off work done) and
// drawn its first frames. Untimed: each allocation is told apart by its caller.
// `trace`: the stacks of that many of the game's allocations then.
std::pair<double, double> drawnAllocs(const std::string& scene, int preset, int trace = 0) {
    DrawnScene d(scene, preset, 0, 300);
    if (!d.ok) return {-1, -1};
    for (int i = 0; i < 15; ++i) d.frame();
    const int n = 5;
    const long ours = alloc_count::ours(), driver = alloc_count::driver();
    alloc_count::splitByCaller(true);
    alloc_count::traceNext(trace);
    for (int i = 0; i < n; ++i) d.frame();
    alloc_count::traceNext(0);
    alloc_count::splitByCaller(false);
    return {static_cast<double>(alloc_count::ours() - ours) / n, static_cast<double>(alloc_count::driver() - driver) / n};
}

// With `allocs` it also prints each scene's allocations per drawn frame.
int frameChild(const std::string& only, bool allocs) {
    std::string why;
    auto ctx = cy::OffscreenContext::create(why);
    if (!ctx) { std::printf("none %s\n", why.c_str()); return 1; }
    for (const char* scene : kScenes)
        for (int preset = 0; preset < 3 && (only.empty() || only == scene); ++preset) {
            FrameFigures f = frameTime(scene, preset, 0);
            std::printf("frame %s %d %.2f %d\n", scene, preset, f.ms, f.draws);
            if (allocs) {
                auto [ours, driver] = drawnAllocs(scene, preset);
                std::printf("allocs %s %d %.2f %.2f\n", scene, preset, ours, driver);
            }
            std::fflush(stdout);
        }
    for (int cars : {10, 100}) {
        if (!only.empty()) break;
        FrameFigures f = frameTime("oyun", 2, cars);
        std::printf("cars %d 2 %.2f %d\n", cars, f.ms, f.draws);
    }
    return 0;
}

// CPU time of every thread of this process so far (the GL's rasteriser threads too).
double cpuMs() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    auto ms = [](timeval t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
    return ms(u.ru_utime) + ms(u.ru_stime);
}

// Where one frame's time goes, as the median of `n` frames with a wait for the GL
// after each stage: the rest (input, physics, game code), the renderer's set-up,
// shadow map, scene, copy to the target and mirrors, the UI's build and draw; and
// the CPU time of all threads per frame (the work, which a busy machine moves less
// than the wall time).
void stageTimes(const std::string& scene, int preset, int cars) {
    DrawnScene d(scene, preset, cars);
    if (!d.ok) return;
    cy::Renderer& r = *d.game.renderer();
    cy::UiRenderer& ui = *d.game.ui();
    r.setStageTiming(true);
    ui.setStageTiming(true);
    for (int i = 0; i < 15; ++i) d.frame();
    const int n = 30;
    std::vector<double> at[8];  // the frame, then each stage
    const double cpu0 = cpuMs();
    for (int i = 0; i < n; ++i) {
        auto t0 = Clock::now();
        d.frame();
        double frame = seconds(t0, Clock::now()) * 1000, rest = frame;
        const auto& s = r.stats();
        const auto& u = ui.stats();
        const double parts[] = {s.prepareMs, s.shadowMs, s.sceneMs, s.presentMs, u.buildMs, u.drawMs};
        for (int k = 0; k < 6; ++k) at[k + 2].push_back(parts[k]), rest -= parts[k];
        at[0].push_back(frame);
        at[1].push_back(rest);
    }
    // Medians: the machine is shared, and a busy neighbour shows as spikes.
    double total = median(at[0]), sum[7];
    for (int k = 0; k < 7; ++k) sum[k] = median(at[k + 1]);
    std::printf("%-8s %d %7.2f", scene.c_str(), preset, total);
    for (double v : sum) std::printf(" %7.2f", v);
    std::printf(" %7.2f", (cpuMs() - cpu0) / n);
    const auto& s = r.stats();
    std::printf(" %5d %5d %7d %7d\n", s.drawCalls, ui.stats().drawCalls, s.triangles, s.shadowTriangles);
    std::fflush(stdout);
}

int stageChild(const std::string& only, int cars) {
    std::string why;
    auto ctx = cy::OffscreenContext::create(why);
    if (!ctx) { std::printf("no offscreen GL: %s\n", why.c_str()); return 1; }
    std::printf("%-8s %s %7s %7s %7s %7s %7s %7s %7s %7s %7s %5s %5s %7s %7s\n", "scene", "p", "frame", "rest", "prepare", "shadow",
                "scene", "present", "uibuild", "uidraw", "cpu", "draws", "uidraw", "tris", "shadow");
    for (const char* scene : kScenes)
        for (int preset = 0; preset < 3; ++preset)
            if (only.empty() || only == scene) stageTimes(scene, preset, cars);
    return 0;
}

// The frame the stage rows time (the 16th drawn), as a PNG: to compare the pictures
// of two builds. `size` is WxH.
int framePng(const std::string& scene, int preset, const std::string& file, const std::string& size) {
    std::string why;
    auto ctx = cy::OffscreenContext::create(why);
    if (!ctx) { std::printf("no offscreen GL: %s\n", why.c_str()); return 1; }
    int w = 1280, h = 720;
    if (std::sscanf(size.c_str(), "%dx%d", &w, &h) != 2 || w < 16 || h < 16 || w > 8192 || h > 8192) {
        std::fprintf(stderr, "bench_table: size must be WxH, not %s\n", size.c_str());
        return 2;
    }
    DrawnScene d(scene, preset, 0, 0, w, h);
    if (!d.ok) return 1;
    for (int i = 0; i < 16; ++i) d.frame();
    if (!cy::writePng(file, w, h, cy::readPixels(d.target.framebuffer(), w, h))) {
        std::fprintf(stderr, "bench_table: cannot write %s\n", file.c_str());
        return 1;
    }
    return 0;
}

// The stacks of the next `n` allocations the game asks for in its steady drawn
// frames, at preset 2 (every pass: shadows, mirrors).
int drawnAllocTrace(const std::string& scene, int n) {
    std::string why;
    auto ctx = cy::OffscreenContext::create(why);
    if (!ctx) { std::printf("no offscreen GL: %s\n", why.c_str()); return 1; }
    auto [ours, driver] = drawnAllocs(scene, 2, n);
    std::printf("%s: %.1f allocations per drawn frame (and %.1f of the GL driver's)\n", scene.c_str(), ours, driver);
    return 0;
}

// Game and menu scene, context, renderer, UI and the first frame drawn (no PNG), in
// the game's order. The child prints when main() began and when each stage ended
// (ms on the system's steady clock, which the parent shares), so the parent can tell
// loading the program, each stage, and exiting apart.
const char* const kStartStages[] = {"EGL context (the game and menu scene load meanwhile)", "waiting for the game",
                                    "renderer and UI set up", "first frame drawn"};

// With `more` > 0 it then draws that many frames, printing each one's time, and
// the start-up figures from that run are not used.
int firstFrameChild(int more) {
    auto at = [](const char* what, int i) {
        std::printf("%s %d %.3f\n", what, i, std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count());
    };
    auto stage = [&](int i) { at("stage", i); };
    at("main", 0);
    cy::UiRenderer::prepareFonts();  // as the game does: fonts, and the game, load on threads
    std::unique_ptr<cy::Game> loaded;
    std::future<bool> loading = std::async(std::launch::async, [&] {
        auto t = Clock::now();
        loaded = std::make_unique<cy::Game>(gameOptions());
        bool ok = loaded->start();
        if (ok) cy::Renderer::prefetch(loaded->engine());
        std::printf("game %d %.3f\n", 0, seconds(t, Clock::now()) * 1000);
        return ok;
    });
    std::string why;
    auto ctx = cy::OffscreenContext::create(why);
    if (!ctx) return 1;
    stage(0);
    if (!loading.get()) return 1;
    cy::Game& game = *loaded;
    stage(1);
    game.addRenderSystems();
    cy::ColorTarget target(1280, 720);
    game.renderer()->setTarget(target.framebuffer(), 1280, 720);
    game.ui()->setTarget(target.framebuffer(), 1280, 720);
    stage(2);
    game.engine().frame(1.0f / 60);
    glFinish();
    stage(3);
    for (int i = 0; i < more; ++i) {
        auto t = Clock::now();
        game.engine().frame(1.0f / 60);
        glFinish();
        std::printf("next %d %.2f\n", i, seconds(t, Clock::now()) * 1000);
    }
    std::fflush(stdout);
    _exit(0);  // start-up ends at the frame; tearing down is not part of it
}

struct Child {
    Clock::time_point started;  // just before the fork
    double wall = 0;
    long maxRssKb = 0;
    int status = -1;
};

// `shaderCache`: the driver's shader cache folder for the child (empty: the user's own).
Child runProcess(std::vector<std::string> args, const char* threads = nullptr, std::string* out = nullptr,
                 const std::string& shaderCache = "") {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    int pipeFd[2] = {-1, -1};
    if (out && pipe(pipeFd) != 0) return c;
    auto t0 = Clock::now();
    c.started = t0;
    pid_t pid = fork();
    if (pid == 0) {
        if (threads) setenv("LP_NUM_THREADS", threads, 1);
        else unsetenv("LP_NUM_THREADS");
        if (!shaderCache.empty()) setenv("MESA_SHADER_CACHE_DIR", shaderCache.c_str(), 1);
        if (out) {
            dup2(pipeFd[1], 1);
            close(pipeFd[0]);
        } else if (!std::freopen("/dev/null", "w", stdout)) {
            _exit(127);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (out) {
        close(pipeFd[1]);
        char buf[4096];
        for (ssize_t n; pid > 0 && (n = read(pipeFd[0], buf, sizeof buf)) > 0;) out->append(buf, static_cast<std::size_t>(n));
        close(pipeFd[0]);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) < 0) return c;
    c.wall = seconds(t0, Clock::now());
    c.maxRssKb = ru.ru_maxrss;
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return c;
}

Child runGame(std::vector<std::string> args) {
    args.insert(args.begin(), CY_GAME_BIN);
    return runProcess(std::move(args));
}

std::string self;  // this binary, for the child runs

// Frame times per scene and preset on 2, 4 and all llvmpipe threads, and the truck
// level with more parked cars; one child process per thread count. The 2-thread run
// also gives each scene's heap allocations per drawn frame.
void frameTimes() {
    struct Run { const char* threads; const char* label; };
    const std::string all = std::to_string(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
    for (Run run : {Run{"2", "2 threads"}, Run{"4", "4 threads"}, Run{nullptr, "all threads"}}) {
        std::string out;
        const bool first = run.threads && std::string(run.threads) == "2";
        Child c = runProcess({self, "--frame-child", "all", first ? "allocs" : ""}, run.threads, &out);
        if (c.status != 0 && out.empty()) { add(std::string("frame times, ") + run.label, "failed", "", 0); continue; }
        std::istringstream lines(out);
        std::string kind, scene;
        int preset = 0, draws = 0;
        double ms = 0;
        std::string label = run.threads ? run.label : std::string("all ") + all + " threads";
        std::vector<std::pair<std::string, std::string>> perScene;  // allocations per preset, from the first run
        std::map<std::string, bool> allocsMissed;
        while (lines >> kind) {
            if (kind == "none") { add("frame times", "no offscreen GL", "", 0); return; }
            if (kind == "allocs") {
                double ours = 0, driver = 0;
                lines >> scene >> preset >> ours >> driver;
                if (perScene.empty() || perScene.back().first != scene) perScene.push_back({scene, ""});
                perScene.back().second += (preset ? " / " : "") + fmt("%.1f", ours) + fmt(" (GL %.0f)", driver);
                allocsMissed[scene] |= ours != 0;
                continue;
            }
            lines >> scene >> preset >> ms >> draws;
            // The bars: preset 0 and 1 on 2 threads, preset 2 on 4, for the game's own
            // scenes. The car-park rows show how the frame scales, with no bar of their own.
            double bar = 0;
            if (kind != "cars" && run.threads && std::string(run.threads) == "2") bar = preset == 0 ? 16.7 : preset == 1 ? 25 : 0;
            if (kind != "cars" && run.threads && std::string(run.threads) == "4" && preset == 2) bar = 16.7;
            std::string what = kind == "cars" ? "frame oyun, " + scene + " parked cars, preset 2, " + label
                                              : "frame " + scene + ", preset " + std::to_string(preset) + ", " + label;
            std::string value = ms < 0 ? "failed" : fmt("%.1f ms", ms) + " (" + std::to_string(draws) + " draws)";
            add(what, value, bar > 0 ? fmt("<= %.1f ms", bar) : "", bar > 0 ? ms >= 0 && ms <= bar : -1);
            if (kind == "cars" && scene == "100" && run.threads && std::string(run.threads) == "4")
                add("draws, truck level with 100 parked cars, preset 2", std::to_string(draws), "< 150", draws < 150);
        }
        for (auto& [name, values] : perScene)
            add("allocations per steady drawn frame, " + name + " (presets 0 / 1 / 2; the GL driver's apart)", values, "0",
                !allocsMissed[name]);
    }
}

// Five start-ups (medians): with the shader cache the runs before left (warm, what a
// player meets from the second start on), and each with an empty one of its own
// (cold, a fresh install: the driver compiles every shader the first frame needs).
// When each moment of a start-up child came, in ms after its fork: main() began
// (index 0), then the end of each stage (1 to 4); -1 where it did not print one.
std::vector<double> startMoments(const Child& c, const std::string& out) {
    std::vector<double> at(5, -1);
    const double forked = std::chrono::duration<double, std::milli>(c.started.time_since_epoch()).count();
    std::istringstream lines(out);
    std::string word;
    int k = 0;
    double ms = 0;
    while (lines >> word >> k >> ms) {
        if (word == "main") at[0] = ms - forked;
        if (word == "stage" && k >= 0 && k < 4) at[k + 1] = ms - forked;
    }
    return at;
}

// Five start-ups (medians), from the fork to the first frame drawn: with the shader
// cache the runs before left (warm, what a player meets from the second start on),
// and each with an empty one of its own (cold, a fresh install: the driver compiles
// every shader the first frame needs). Exiting is shown apart: it is the system
// freeing the process, not part of starting.
void firstFrame() {
    const fs::path fresh = fs::temp_directory_path() / ("bench-table-shader-cache-" + std::to_string(getpid()));
    runProcess({self, "--first-frame-child"}, "2");  // leaves the user's cache warm
    for (bool cold : {false, true}) {
        std::vector<double> moments[5], exits, gameLoads;
        int status = 0;
        for (int i = 0; i < 5; ++i) {
            std::string out;
            if (cold) fs::remove_all(fresh), fs::create_directories(fresh);
            Child c = runProcess({self, "--first-frame-child"}, "2", &out, cold ? fresh.string() : "");
            std::vector<double> at = startMoments(c, out);
            std::istringstream lines(out);
            std::string word;
            for (double k = 0, ms = 0; lines >> word >> k >> ms;)
                if (word == "game") gameLoads.push_back(ms);
            status |= c.status || *std::min_element(at.begin(), at.end()) < 0;
            for (int k = 0; k < 5; ++k) moments[k].push_back(at[k]);
            exits.push_back(c.wall * 1000 - at[4]);
        }
        fs::remove_all(fresh);
        double ms = median(moments[4]);
        const char* which = cold ? "cold shader cache: a fresh install" : "warm shader cache";
        add(std::string("start-up to the first drawn menu frame (offscreen, no PNG, ") + which + ")",
            status ? "failed" : fmt("%.0f ms", ms), cold ? "" : "<= 150 ms", cold ? -1 : !status && ms <= 150);
        // Each part's own share (medians of its end minus the one before).
        double before = 0;
        for (int k = 0; k < 5 && !status; ++k) {
            double end = median(moments[k]);
            add(std::string("  of which ") + (k ? kStartStages[k - 1] : "loading the program (to main)"),
                fmt("%.0f ms", end - before));
            before = end;
        }
        if (!status) {
            add("  meanwhile on a thread: game and menu scene", fmt("%.0f ms", median(gameLoads)));
            add("  then exiting (not part of it)", fmt("%.0f ms", median(exits)));
        }
        // A hitch after the first frame would spoil it: the frames that follow, in one more run.
        if (cold) fs::remove_all(fresh), fs::create_directories(fresh);
        std::string out, times;
        runProcess({self, "--first-frame-child", "5"}, "2", &out, cold ? fresh.string() : "");
        fs::remove_all(fresh);
        std::istringstream lines(out);
        std::string word;
        double a = 0, b = 0;
        while (lines >> word >> a >> b)
            if (word == "next") times += (times.empty() ? "" : " / ") + fmt("%.0f", b);
        add("  the 5 frames after it", times.empty() ? "failed" : times + " ms");
    }
}

void startupAndMemory() {
    const std::vector<std::string> base = {"--quiet", "--dt", "0.02", "--data-dir", ":memory:", "--assets",
                                           CY_SOURCE_ASSETS};
    const bool display = std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY");
    const std::string shot = (fs::temp_directory_path() / "bench-table-first-frame.png").string();
    // Windowed when a display is there; otherwise the offscreen renderer draws the frame.
    auto windowed = [&](std::vector<std::string> a) {
        if (display) a.insert(a.end(), {"--windowed", "--screensize", "1280x720"});
        else a.insert(a.end(), {"--headless", "--screenshot", shot});
        return a;
    };
    auto with = [&](std::vector<std::string> extra) {
        auto a = base;
        a.insert(a.end(), extra.begin(), extra.end());
        return a;
    };
    const char* wname = display ? "windowed" : "offscreen";
    for (int w = 0; w < 2; ++w) {
        std::vector<double> t;
        int status = 0;
        for (int i = 0; i < 5; ++i) {
            auto a = with({"--frames", "1"});
            Child c = runGame(w ? windowed(a) : (a.push_back("--headless"), a));
            status |= c.status;
            t.push_back(c.wall);
        }
        std::string label = std::string("start-up to first frame, ") + (w ? wname : "headless");
        add(label, status ? "failed" : fmt("%.0f ms", median(t) * 1000));
    }
    // Peak resident size over a minute of game time with the monkey at the controls.
    for (int w = 0; w < 2; ++w) {
        auto a = with({"--monkey", "7", "--seconds", "60"});
        Child c = runGame(w ? windowed(a) : (a.push_back("--headless"), a));
        std::string label = std::string("peak resident size, ") + (w ? wname : "headless");
        add(label, c.status ? "failed (" + std::to_string(c.status) + ")" : fmt("%.0f MB", c.maxRssKb / 1024.0));
    }
    fs::remove(shot);
}

}  // namespace

// An unknown option stops the run: a mistyped flag would otherwise run the whole table.
bool knownOptions(int argc, char** argv) {
    static const char* const known[] = {"--frame-child", "--first-frame-child", "--frame-stages", "--cars",
                                        "--alloc-trace", "--alloc-trace-drawn", "--frames", "--speed-only",
                                        "--start-up", "--physics", "--physics-yard", "--no-render", "--scene", "--frame-png"};
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a.rfind("--", 0) != 0 || std::find(std::begin(known), std::end(known), a) != std::end(known)) continue;
        std::fprintf(stderr, "bench_table: unknown option %s; options:", a.c_str());
        for (const char* k : known) std::fprintf(stderr, " %s", k);
        std::fprintf(stderr, "\n");
        return false;
    }
    return true;
}

int main(int argc, char** argv) {
    if (!knownOptions(argc, argv)) return 2;
    self = fs::canonical("/proc/self/exe").string();
    long frames = 3000;  // a minute of game time per scene
    bool speedOnly = false, render = true;
    std::string only;  // one scene's speed, for a profiler
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--frame-child") {  // --frame-child SCENE|all [allocs]
            std::string only = i + 1 < argc && std::string(argv[i + 1]) != "all" ? argv[i + 1] : "";
            return frameChild(only, i + 2 < argc && std::string(argv[i + 2]) == "allocs");
        }
        if (a == "--frame-png" && i + 3 < argc)  // --frame-png SCENE PRESET FILE [WxH]
            return framePng(argv[i + 1], std::atoi(argv[i + 2]), argv[i + 3], i + 4 < argc ? argv[i + 4] : "1280x720");
        if (a == "--first-frame-child") return firstFrameChild(i + 1 < argc ? std::atoi(argv[i + 1]) : 0);
        if (a == "--frame-stages") {
            // `--frame-stages oyun --cars 100`: the truck level with that many parked cars.
            int cars = i + 3 < argc && std::string(argv[i + 2]) == "--cars" ? std::atoi(argv[i + 3]) : 0;
            return stageChild(i + 1 < argc ? argv[i + 1] : "", cars);
        }
        if (a == "--alloc-trace" && i + 1 < argc) {
            if (auto game = reach(argv[i + 1], "trace")) {
                for (int f = 0; f < 100; ++f) game->engine().frame(kDt);
                alloc_count::traceNext(i + 2 < argc ? std::atoi(argv[i + 2]) : 40);
                for (int f = 0; f < 3; ++f) game->engine().frame(kDt);
                alloc_count::traceNext(0);
            }
            return 0;
        }
        if (a == "--alloc-trace-drawn" && i + 1 < argc) return drawnAllocTrace(argv[i + 1], i + 2 < argc ? std::atoi(argv[i + 2]) : 40);
        if (a == "--frames" && i + 1 < argc) frames = std::max(1L, std::atol(argv[i + 1]));
        if (a == "--speed-only") speedOnly = true;
        if (a == "--start-up") {  // only the start-up rows
            firstFrame();
            only = "-", speedOnly = true;
        }
        if (a == "--physics") {  // only the soil and physics-layer rows
            soilScaling(30, frames / 2, 0);
            soilScaling(300, frames / 2, 300);
            soilScaling(300, frames / 2, 0, true);
            physicsRatio();
            only = "-", speedOnly = true;
        }
        if (a == "--physics-yard") {  // only the yard's physics-layer row, for profiling
            for (int k = 0; k < 40; ++k) yardPhysicsRatio();
            only = "-", speedOnly = true;
        }
        if (a == "--no-render") render = false;
        if (a == "--scene" && i + 1 < argc) only = argv[i + 1], speedOnly = true;
    }
    for (const char* s : {"oyun", "harbour", "oyun2", "vinc", "traktor", "yard", "Garage", "giris"})
        if (only.empty() || only == s) sceneSpeed(s, frames);
    if (!speedOnly) {
        soilScaling(30, frames / 2, 0);
        soilScaling(300, frames / 2, 300);
        soilScaling(300, frames / 2, 0, true);
        physicsRatio();
        sceneLoads();
        if (render) {
            frameTimes();
            firstFrame();
        }
        startupAndMemory();
        storeLatency();
    }

    std::size_t w[3] = {11, 5, 6};
    for (auto& r : rows) {
        w[0] = std::max(w[0], r.what.size());
        w[1] = std::max(w[1], r.value.size());
        w[2] = std::max(w[2], r.target.size());
    }
    std::printf("%-*s  %*s  %-*s  %s\n", int(w[0]), "measurement", int(w[1]), "value", int(w[2]), "target", "");
    std::printf("%s\n", std::string(w[0] + w[1] + w[2] + 12, '-').c_str());
    for (auto& r : rows)
        std::printf("%-*s  %*s  %-*s  %s\n", int(w[0]), r.what.c_str(), int(w[1]), r.value.c_str(), int(w[2]),
                    r.target.c_str(), r.verdict.c_str());
    return 0;
}
