// Headless engine costs: a menu frame, and loading each shipped scene.
// Targets: a menu frame under 20 us; a scene load under 20 ms.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "app/game.h"
#include "platform/core/engine.h"
#include "platform/store/prefs_store.h"

namespace {

// Both benchmarks get their engine here, with the types registered before it is built. The config
// holds only a pointer to the store, so callers declare the store first and it outlives the
// engine.
std::unique_ptr<cy::Engine> makeEngine(cy::PrefsStore& store) {
    cy::registerAllTypes();
    cy::EngineConfig c;
    c.assets = CY_SOURCE_ASSETS;
    c.store = &store;
    return std::make_unique<cy::Engine>(std::move(c));
}

void MenuFrame(benchmark::State& state) {
    auto store = cy::PrefsStore::inMemory();
    auto e = makeEngine(*store);
    e->loadSceneNow("giris");
    // Ten untimed frames get component set-up out of the way, so the loop times steady frames
    // only.
    for (int i = 0; i < 10; ++i) e->frame(1.0f / 60);
    for (auto _ : state) e->frame(1.0f / 60);
    state.counters["components"] = static_cast<double>(e->liveComponents().size());
}
BENCHMARK(MenuFrame);

void SceneLoad(benchmark::State& state, const std::string& name) {
    auto store = cy::PrefsStore::inMemory();
    auto e = makeEngine(*store);
    for (auto _ : state) {
        // SkipWithError marks the run as failed without leaving the function, so the frame below
        // still runs.
        if (!e->loadSceneNow(name)) state.SkipWithError("scene did not load");
        e->frame(1.0f / 60);  // set-up of every component
    }
    state.SetLabel(name);
}

void registerSceneLoads() {
    for (auto& f : std::filesystem::directory_iterator(std::string(CY_SOURCE_ASSETS) + "/scenes")) {
        std::string name = f.path().stem().string();
        // The name is captured by value because the lambda runs later, from
        // RunSpecifiedBenchmarks, when this loop's string is gone.
        benchmark::RegisterBenchmark(("SceneLoad/" + name).c_str(),
                                     [name](benchmark::State& s) { SceneLoad(s, name); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerSceneLoads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
