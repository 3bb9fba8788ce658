// Routine: a stepped routine written as a C++ coroutine. It waits with
//   co_await WaitSeconds{1.5f};   // scaled game time
//   co_await WaitFrame{};         // until the next frame's routine step
//   co_await WaitEndOfFrame{};    // until this frame has been drawn
// Components start and stop them by name (Component::startRoutine).
#pragma once

#include <coroutine>
#include <exception>
#include <utility>

namespace cy {

struct WaitSeconds { float seconds; };
struct WaitFrame {};
struct WaitEndOfFrame {};

class Routine {
public:
    enum class Wait { None, Frame, Seconds, EndOfFrame };

    struct promise_type {
        Wait wait = Wait::None;
        float seconds = 0;
        std::exception_ptr error;

        Routine get_return_object() { return Routine{Handle::from_promise(*this)}; }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
        std::suspend_always await_transform(WaitSeconds w) {
            wait = Wait::Seconds;
            seconds = w.seconds;
            return {};
        }
        std::suspend_always await_transform(WaitFrame) { wait = Wait::Frame; return {}; }
        std::suspend_always await_transform(WaitEndOfFrame) { wait = Wait::EndOfFrame; return {}; }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) { reset(); h_ = std::exchange(o.h_, {}); }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { reset(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    // Runs until the next wait; returns false once the routine has finished.
    bool resume() {
        if (done()) return false;
        h_.promise().wait = Wait::None;
        h_.resume();
        if (h_.promise().error) std::rethrow_exception(std::exchange(h_.promise().error, nullptr));
        return !h_.done();
    }
    Wait wait() const { return h_ ? h_.promise().wait : Wait::None; }
    float waitSeconds() const { return h_ ? h_.promise().seconds : 0; }

private:
    void reset() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_;
};

}  // namespace cy
