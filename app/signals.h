// SIGTERM (a desktop logout, a phone's OS ending the app), SIGHUP and SIGINT ask the game
// to quit: the frame loop ends after the current frame and the store is closed, exit code 0.
#pragma once

namespace cy {

void installQuitSignals();
// The signal that asked the game to quit, or 0.
int quitSignal();

}  // namespace cy
