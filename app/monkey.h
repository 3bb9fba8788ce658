// The monkey: presses random keys, buttons and axes, as a very impatient player
// would, and checks that nothing breaks (soak runs, CI's short version).
#pragma once

#include <cstdint>
#include <random>
#include <string>

namespace cy {

class Engine;

class Monkey {
public:
    explicit Monkey(std::uint32_t seed) : rng_(seed) {}
    // Before a frame: a few random inputs.
    void beforeFrame(Engine& e);
    // After a frame: false (with the reason) when a transform holds a NaN.
    bool check(Engine& e, std::string& problem);
    long actions() const { return actions_; }
    // A soak of one scene: after 500 frames anywhere else (10 s at 20 ms), the monkey goes back to it.
    void setHome(std::string scene) { home_ = std::move(scene); }

private:
    std::mt19937 rng_;
    long actions_ = 0;
    std::string home_;
    int framesAway_ = 0;
};

}  // namespace cy
