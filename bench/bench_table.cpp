// The measurements `make bench` prints as one table, each against its target:
// headless speed of every level scene, the physics layer against plain Bullet,
// scene loads, start-up to the first frame, store write latency and peak
// resident size (the last two from child runs of the game itself).
//   bench_table [--frames N] [--speed-only] [--scene NAME]
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/script.h"
#include "bench/physics_pile.h"
#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"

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

// A level scene reached from the menu the way a player would (bench/scenes/NAME.script
// shows a level and holds the throttle), then `frames` frames at 20 ms timed.
void sceneSpeed(const std::string& name, long frames) {
    std::ifstream in(std::string(CY_BENCH_SCENES) + "/" + name + ".script");
    std::stringstream ss;
    ss << in.rdbuf();
    cy::ScriptPlayer script(cy::parseScript(ss.str(), name), name);
    cy::GameOptions o;
    o.assets = CY_SOURCE_ASSETS;
    o.dataDir = ":memory:";
    o.echoLog = false;
    cy::Game game(std::move(o));
    if (!game.start()) { add("speed " + name, "did not start", ">= 300x", 0); return; }
    cy::Engine& e = game.engine();
    long frame = 0;
    for (; frame < 2000 && !script.finished(); ++frame) {
        script.beforeFrame(e, frame, frame * kDt);
        e.frame(kDt);
    }
    if (script.failed() || e.sceneName() != name) {
        add("speed " + name, "not reached: " + (script.failed() ? script.failure() : e.sceneName()), ">= 300x", 0);
        return;
    }
    auto t0 = Clock::now();
    for (long i = 0; i < frames; ++i) e.frame(kDt);
    double wall = seconds(t0, Clock::now());
    double x = frames * kDt / wall;
    add("speed " + name + " (x real time)", fmt("%.0fx", x), ">= 300x", x >= 300);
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

struct Child {
    double wall = 0;
    long maxRssKb = 0;
    int status = -1;
};

Child runGame(std::vector<std::string> args) {
    args.insert(args.begin(), CY_GAME_BIN);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    Child c;
    auto t0 = Clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        if (!std::freopen("/dev/null", "w", stdout)) _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    rusage ru{};
    if (pid < 0 || wait4(pid, &status, 0, &ru) < 0) return c;
    c.wall = seconds(t0, Clock::now());
    c.maxRssKb = ru.ru_maxrss;
    c.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return c;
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

int main(int argc, char** argv) {
    long frames = 3000;  // a minute of game time per scene
    bool speedOnly = false;
    std::string only;  // one scene's speed, for a profiler
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--frames" && i + 1 < argc) frames = std::max(1L, std::atol(argv[i + 1]));
        if (std::string(argv[i]) == "--speed-only") speedOnly = true;
        if (std::string(argv[i]) == "--scene" && i + 1 < argc) only = argv[i + 1], speedOnly = true;
    }
    for (const char* s : {"oyun", "harbour", "oyun2", "vinc", "traktor", "yard", "Garage", "giris"})
        if (only.empty() || only == s) sceneSpeed(s, frames);
    if (!speedOnly) {
        physicsRatio();
        sceneLoads();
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
