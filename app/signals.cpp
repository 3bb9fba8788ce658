#include "app/signals.h"

#include <signal.h>

#include <initializer_list>

namespace cy {

namespace {

volatile sig_atomic_t received = 0;

// Only the flag: the frame loop does the rest outside the handler.
void onQuitSignal(int sig) { received = sig; }

}  // namespace

void installQuitSignals() {
    struct sigaction sa = {};
    sa.sa_handler = onQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART | SA_RESETHAND;  // a second one ends a game that hangs on the way out
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) sigaction(sig, &sa, nullptr);
}

int quitSignal() { return received; }

}  // namespace cy
