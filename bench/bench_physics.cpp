// Physics costs. LayerVsBullet: the same pile of boxes dropped on the ground,
// stepped 150 times through our layer (components, sync, callbacks) and through
// plain Bullet set up alike; "ratio" is ours / plain (target: at most 1.3).
// YardRealtime: the test yard headless, as a multiple of real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include "app/game.h"
#include "bench/bench_game.h"
#include "bench/physics_pile.h"

namespace {

using pile::ourLayer;
using pile::plainBullet;
using pile::kSide;
using pile::kLayers;

void LayerVsBullet(benchmark::State& state) {
    double ours = 0, plain = 0;
    int n = 0;
    for (auto _ : state) {
        ours += ourLayer();
        plain += plainBullet();
        ++n;
    }
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["bullet_ms"] = plain / n * 1000;
    state.counters["ratio"] = ours / plain;
    state.counters["bodies"] = kSide * kSide * kLayers;
}
BENCHMARK(LayerVsBullet)->Unit(benchmark::kMillisecond)->Iterations(5);

void YardRealtime(benchmark::State& state) {
    cy::Game game(cy::bench::gameOptions("yard_test"));
    if (!game.start()) { state.SkipWithError("yard_test did not load"); return; }
    cy::Engine& e = game.engine();
    e.input().keyDown(cy::key::letter('w'));
    double wall = 0, simulated = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        for (int i = 0; i < 60; ++i) e.frame(1.0f / 60);
        wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        simulated += 1.0;
    }
    state.counters["x_realtime"] = simulated / wall;
}
BENCHMARK(YardRealtime)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
