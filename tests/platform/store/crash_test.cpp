// A writer process is killed with SIGKILL at random moments; every write it had
// acknowledged must be in the store afterwards, and the store must open cleanly.
#include "platform/store/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "tests/platform/store/temp_dir.h"

namespace cy {
namespace {

constexpr int kKills = 150;
constexpr int kKeys = 61;
constexpr std::uint32_t kWarned = 0xffffffffu;

// Operation i of the writer's endless sequence: sets, type changes and deletes over a few keys.
struct Op {
    std::string key;
    enum { Int, Float, Erase } kind;
    std::uint32_t i;
};
Op op(std::uint32_t i) {
    Op o{"k" + std::to_string(i * 7 % kKeys), Op::Int, i};
    if (i % 23 == 0)
        o.kind = Op::Erase;
    else if (i % 3 == 0)
        o.kind = Op::Float;
    return o;
}

using Model = std::map<std::string, std::variant<int, float>>;

void perform(Model& m, const Op& o) {
    if (o.kind == Op::Erase)
        m.erase(o.key);
    else if (o.kind == Op::Float)
        m[o.key] = float(o.i) * 0.5f;
    else
        m[o.key] = int(o.i);
}

void perform(PrefsStore& s, const Op& o) {
    if (o.kind == Op::Erase)
        s.deleteKey(o.key);
    else if (o.kind == Op::Float)
        s.setFloat(o.key, float(o.i) * 0.5f);
    else
        s.setInt(o.key, int(o.i));
}

// No written value is 0, so a zero read means "absent or the other type".
bool matches(const PrefsStore& s, const Model& m) {
    if (s.size() != m.size()) return false;
    for (int k = 0; k < kKeys; ++k) {
        std::string key = "k" + std::to_string(k);
        auto it = m.find(key);
        int i = 0;
        float f = 0.0f;
        if (it != m.end()) {
            if (const int* p = std::get_if<int>(&it->second))
                i = *p;
            else
                f = std::get<float>(it->second);
        }
        if (s.hasKey(key) != (it != m.end()) || s.getInt(key) != i || s.getFloat(key) != f) return false;
    }
    return true;
}

[[noreturn]] void writer(const std::filesystem::path& file, std::uint32_t from, int ack) {
    auto store = PrefsStore::open(file, [ack](const std::string&) {
        std::uint32_t w = kWarned;
        (void)!write(ack, &w, sizeof w);
        _exit(3);
    });
    for (std::uint32_t i = from;; ++i) {
        perform(*store, op(i));
        if (write(ack, &i, sizeof i) != sizeof i) _exit(4);
    }
}

TEST(PrefsStoreCrash, AcknowledgedWritesSurviveSigkill) {
    test::TempDir dir;
    const auto file = dir.path() / "prefs.db";
    const char* fixed = std::getenv("CY_CRASH_SEED");
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("CY_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);

    Model model;             // what the store holds after `done` operations
    std::uint32_t done = 0;
    std::uint32_t inFlightLanded = 0;
    for (int round = 0; round < kKills; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writer(file, done, fds[1]);
        }
        close(fds[1]);
        // Mostly short lives (killed while opening or early on), sometimes long enough for checkpoints.
        int maxUs = round % 10 == 9 ? 60000 : 4000;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<>(0, maxUs)(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);

        std::vector<std::uint32_t> acks;
        std::uint32_t a;
        while (read(fds[0], &a, sizeof a) == sizeof a) acks.push_back(a);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended on its own (status " << status << (acks.empty() || acks.back() != kWarned ? ")" : ", it warned)");
        for (std::size_t k = 0; k < acks.size(); ++k) ASSERT_EQ(acks[k], done + k);

        Model acked = model;
        for (std::uint32_t k = 0; k < acks.size(); ++k) perform(acked, op(done + k));
        Model landed = acked;  // the write in progress at the kill may or may not have landed
        perform(landed, op(done + std::uint32_t(acks.size())));

        std::vector<std::string> warnings;
        auto store = PrefsStore::open(file, [&](const std::string& m) { warnings.push_back(m); });
        ASSERT_TRUE(warnings.empty()) << warnings[0];
        if (matches(*store, acked)) {
            model = std::move(acked);
            done += std::uint32_t(acks.size());
        } else {
            ASSERT_TRUE(matches(*store, landed)) << "lost or wrong data after " << acks.size() << " acknowledged writes";
            model = std::move(landed);
            done += std::uint32_t(acks.size()) + 1;
            ++inFlightLanded;
        }
    }
    RecordProperty("operations", int(done));
    RecordProperty("inFlightLanded", int(inFlightLanded));
}

}  // namespace
}  // namespace cy
