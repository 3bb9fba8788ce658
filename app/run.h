// Driving a game: the run options shared by the headless and the window drivers.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/game.h"
#include "app/monkey.h"
#include "app/script.h"

namespace cy {

struct RunOptions {
    std::optional<long> frames;     // stop after this many frames
    std::optional<double> seconds;  // stop after this much run time
    std::optional<double> dt;       // fixed frame delta (reproducible runs)
    std::unique_ptr<ScriptPlayer> script;
    std::unique_ptr<Monkey> monkey;  // random input (soak runs)
    std::string screenshot;         // write the last frame here (PNG)
    // Window runs: called each frame before the events are read (with the run's
    // time and the drawable size), so a test can push the events a player would make.
    std::function<void(double time, Vec2 screen)> beforeEvents;
    bool fullscreen = false;
    bool gles = false;  // render through OpenGL ES 3.0 (window and screenshots)
    int width = 1280, height = 720;
};

// Both return the process exit code: 0 when the run (and its script) passed.
int runHeadless(Game& game, RunOptions& run);
int runWindowed(Game& game, RunOptions& run);  // app/window.cpp
// The same, opening the window and its context while the game still loads:
// `ready` waits for it and gives it, or null when it did not start (exit code 1).
int runWindowed(const std::function<Game*()>& ready, RunOptions& run);
bool windowAvailable();                        // a display to open a window on

// The verdict of a finished run, printed the same way by both drivers.
int finishRun(Game& game, RunOptions& run, long frames);

}  // namespace cy
