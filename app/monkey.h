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

private:
    std::mt19937 rng_;
    long actions_ = 0;
};

}  // namespace cy
