/*
 * Checks the main thread queue, the signals and the masking of secrets by themselves, without an
 * engine; the queue's clock is just the number given to drain().
 */
#include <thread>

#include <gtest/gtest.h>

#include "platform/services/services.h"

namespace cy {
namespace {

TEST(MainThreadQueue, RunsDueItemsByMomentThenPostingOrder) {
    MainThreadQueue q;
    std::vector<int> ran;
    q.post([&] { ran.push_back(3); }, 2.0);
    q.post([&] { ran.push_back(1); }, 1.0);
    q.post([&] { ran.push_back(2); }, 1.0);
    q.post([&] { ran.push_back(9); }, 5.0);
    // An item due exactly at the given moment runs too; the one due at 5.0 stays queued.
    EXPECT_EQ(q.drain(2.0), 3u);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(q.pending(), 1u);
}

TEST(MainThreadQueue, WorkPostedWhileDrainingWaitsForTheNextDrain) {
    MainThreadQueue q;
    int ran = 0;
    q.post([&] {
        ++ran;
        // Already due, yet held for the next drain; otherwise work that posts itself again would
        // keep one drain going forever.
        q.post([&] { ++ran; });
    });
    q.drain(0);
    EXPECT_EQ(ran, 1);
    q.drain(0);
    EXPECT_EQ(ran, 2);
}

TEST(MainThreadQueue, TakesWorkFromOtherThreads) {
    MainThreadQueue q;
    std::thread::id ranOn;
    std::thread t([&] { q.post([&] { ranOn = std::this_thread::get_id(); }); });
    t.join();
    q.drain(0);
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(Signal, SubscriptionsEndWithTheirLifetime) {
    Signal<int> s;
    int a = 0, b = 0;
    Lifetime la = makeLifetime(), lb = makeLifetime();
    s.connect(la, [&](const int& v) { a += v; });
    s.connect(lb, [&](const int& v) {
        b += v;
        // The first handler has already run in this emission, so a ends at 1, and the second
        // emission reaches nobody.
        la.reset();  // a handler may end another subscriber mid-emission
    });
    s.emit(1);
    lb.reset();
    s.emit(10);
    EXPECT_EQ(a, 1);
    EXPECT_EQ(b, 1);
    EXPECT_EQ(s.size(), 0u);
}

TEST(MaskSecret, NeverShowsMoreThanTheLastFour) {
    EXPECT_EQ(maskSecret(""), "(none)");
    EXPECT_EQ(maskSecret("short"), "****");
    EXPECT_EQ(maskSecret("abc123def456"), "****f456");
}

}  // namespace
}  // namespace cy
