/*
 * Plays a loaded game with no window. Each pass of the loop lets the script and then the monkey
 * feed input, and runs one engine frame with a constant delta, until a limit, a quit request or
 * the script ends it. Screenshots, the script's own and the final one, go through one offscreen
 * shooter that lives as long as the run. The script's state then decides the exit code.
 */
#include <chrono>
#include <cstdio>

#include "app/run.h"
#include "app/shot.h"

namespace cy {

// A failure is tested before an unfinished script, so a script that stopped on a failed line
// reports that line rather than running out of time.
int finishRun(Game& game, RunOptions& run, long frames) {
    Engine& e = game.engine();
    std::printf("ran %ld frames, %.2f s of game time, ending in scene \"%s\"\n", frames, e.clock().time,
                e.sceneName().c_str());
    if (run.script) {
        if (run.script->failed()) {
            std::fprintf(stderr, "script failed: %s\n", run.script->failure().c_str());
            return 1;
        }
        if (!run.script->finished()) {
            std::fprintf(stderr, "script did not finish before the run ended\n");
            return 1;
        }
        std::printf("script passed\n");
    }
    return 0;
}

int runHeadless(Game& game, RunOptions& run) {
    Engine& e = game.engine();
    // The script clock adds the delta as given: a float 0.02 would drift a frame late by 2.4 s.
    const double dt = run.dt.value_or(1.0 / 60);
    long frame = 0;
    double time = 0;
    // Without a script or a limit, a headless run plays ten seconds.
    if (!run.script && !run.frames && !run.seconds) run.seconds = 10;
    OffscreenShooter shooter(e, run.width, run.height, run.gles);
    // Script lines turn layout pixels into screen pixels with this size, so it must be set before
    // the first beforeFrame.
    if (run.script) run.script->screen = {static_cast<float>(run.width), static_cast<float>(run.height)};
    if (run.script)
        run.script->screenshot = [&](const std::string& file) {
            std::string why;
            if (shooter.shoot(file, why)) return true;
            e.log().error("screenshot: " + why);
            return false;
        };
    // An explicit limit outlasts the script: with 120 frames asked for and a script done at frame
    // 30, the other 90 still run.
    auto more = [&] {
        if (e.quitRequested()) return false;
        if (run.frames && frame >= *run.frames) return false;
        if (run.seconds && time >= *run.seconds) return false;
        if (run.script && run.script->finished() && !run.frames && !run.seconds) return false;
        return true;
    };
    while (more()) {
        if (run.script) {
            run.script->beforeFrame(e, frame, time, dt);
            if (run.script->failed()) break;
            // The script may have finished in the call just above; leaving here saves a frame
            // nobody asked for.
            if (run.script->finished() && !run.frames && !run.seconds) break;
        }
        if (run.monkey) run.monkey->beforeFrame(e);
        e.frame(static_cast<float>(dt));
        ++frame;
        time += dt;
        // Tested after the increment, so the first check comes at frame 30, half a second in at
        // 1/60.
        if (run.monkey && frame % 30 == 0) {
            std::string problem;
            if (!run.monkey->check(e, problem)) {
                std::fprintf(stderr, "monkey: %s (frame %ld)\n", problem.c_str(), frame);
                return 1;
            }
        }
    }
    if (run.monkey) std::printf("monkey: %ld random actions\n", run.monkey->actions());
    if (run.script) run.script->screenshot = nullptr;  // the shooter goes with this call
    if (!run.screenshot.empty()) {
        std::string why;
        if (!shooter.shoot(run.screenshot, why)) {
            std::fprintf(stderr, "screenshot failed: %s\n", why.c_str());
            // Called for its printed report only; a missing screenshot gives 1 even when the
            // script passed.
            finishRun(game, run, frame);
            return 1;
        }
        std::printf("screenshot written to %s\n", run.screenshot.c_str());
    }
    return finishRun(game, run, frame);
}

}  // namespace cy
