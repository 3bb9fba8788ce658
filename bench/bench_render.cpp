// Frame time of every scene at 1280 x 720 on the offscreen context (Mesa's
// software renderer here), per quality preset, and the time from nothing to
// the first drawn frame; and what reading each model costs.
#include <benchmark/benchmark.h>

#include <epoxy/gl.h>

#include "app/game.h"
#include "bench/bench_game.h"
#include "platform/render/offscreen.h"
#include "platform/render/renderer.h"
#include "platform/ui/ui_draw.h"

namespace {

cy::GameOptions options(const std::string& scene = "render_test") { return cy::bench::gameOptions(scene); }

void BM_Frame(benchmark::State& state, const std::string& scene, bool boxes) {
    std::string why;
    auto ctx = cy::OffscreenContext::create(why);
    if (!ctx) {
        state.SkipWithError(("no offscreen GL: " + why).c_str());
        return;
    }
    {
        cy::Game game(options(scene));
        if (!game.start()) {
            state.SkipWithError("the scene did not load");
            return;
        }
        game.engine().setQualityLevel(static_cast<int>(state.range(0)));
        game.addRenderSystems();
        game.renderer()->setModelsAsBoxes(boxes);
        cy::ColorTarget target(1280, 720);
        game.renderer()->setTarget(target.framebuffer(), 1280, 720);
        game.ui()->setTarget(target.framebuffer(), 1280, 720);
        for (int i = 0; i < 30; ++i) game.engine().frame(1.0f / 60);  // level shown, machines settled
        glFinish();
        for (auto _ : state) {
            game.engine().frame(1.0f / 60);
            glFinish();  // the frame is drawn, not just queued
        }
        state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
        state.counters["drawCalls"] = game.renderer()->stats().drawCalls;
        game.releaseRenderSystems();
    }
}
void registerFrames() {
    for (const char* scene : {"render_test", "giris", "oyun", "harbour", "oyun2", "vinc", "traktor", "yard", "Garage"}) {
        benchmark::RegisterBenchmark((std::string("Frame/") + scene).c_str(),
                                     [s = std::string(scene)](benchmark::State& st) { BM_Frame(st, s, false); })
            ->Arg(0)
            ->Arg(1)
            ->Arg(2)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
        // The same scene with every model drawn as its bounding box: what the models cost.
        benchmark::RegisterBenchmark((std::string("FrameBoxes/") + scene).c_str(),
                                     [s = std::string(scene)](benchmark::State& st) { BM_Frame(st, s, true); })
            ->Arg(1)
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime();
    }
}

// Context, game, scene, renderer, UI fonts and one frame read back.
void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        std::string why;
        auto ctx = cy::OffscreenContext::create(why);
        if (!ctx) {
            state.SkipWithError(("no offscreen GL: " + why).c_str());
            return;
        }
        cy::Game game(options());
        game.start();
        game.addRenderSystems();
        cy::ColorTarget target(1280, 720);
        game.renderer()->setTarget(target.framebuffer(), 1280, 720);
        game.ui()->setTarget(target.framebuffer(), 1280, 720);
        game.engine().frame(1.0f / 60);
        benchmark::DoNotOptimize(cy::readPixels(target.framebuffer(), 1280, 720));
        game.releaseRenderSystems();
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

// Reading one committed model, its images decoded: what a scene's first frame pays
// once per model (the renderer keeps it for every later scene).
void BM_ModelLoad(benchmark::State& state, const std::string& name) {
    std::filesystem::path file = std::filesystem::path(CY_SOURCE_ASSETS) / "models" / (name + ".glb");
    for (auto _ : state) benchmark::DoNotOptimize(cy::loadModel(file, name));
    state.counters["images"] = static_cast<double>(cy::loadModel(file, name).images.size());
}
void registerModelLoads() {
    for (const auto& f : std::filesystem::directory_iterator(std::filesystem::path(CY_SOURCE_ASSETS) / "models")) {
        if (f.path().extension() != ".glb") continue;
        std::string name = f.path().stem().string();
        benchmark::RegisterBenchmark(("ModelLoad/" + name).c_str(), [name](benchmark::State& s) { BM_ModelLoad(s, name); })
            ->Unit(benchmark::kMillisecond);
    }
}

}  // namespace

int main(int argc, char** argv) {
    registerFrames();
    registerModelLoads();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
