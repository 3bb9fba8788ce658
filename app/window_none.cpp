// Builds without a window layer: everything runs headless.
#include "app/run.h"

namespace cy {

bool windowAvailable() { return false; }
int runWindowed(Game& game, RunOptions& run) { return runHeadless(game, run); }

}  // namespace cy
