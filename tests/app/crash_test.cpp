// A writer process wins level after level and is ended at random moments: SIGKILL (a crash, the
// OS killing the app) or SIGTERM (a logout). Every write it had acknowledged must be in the store
// afterwards, the store must open cleanly, and every report in the outbox must parse. A SIGTERM
// must end it with exit code 0, its store closed.
#include "platform/store/prefs_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "app/signals.h"
#include "platform/core/reflect.h"
#include "platform/services/sandbox.h"
#include "tests/platform/store/temp_dir.h"

namespace cy {
namespace {

constexpr int kKills = 200;
constexpr int kTerms = 50;
constexpr int kLevels = 6;
constexpr int kWritesPerWin = 5;
constexpr std::uint32_t kWarned = 0xffffffffu;

// Operation i of the writer's endless run: a win is five writes, as a completion screen's continue
// with the level's stars and time left, the last one followed by a report to the outbox.
struct Op {
    std::string key;
    enum { Int, Float, Erase } kind = Int;
    int ival = 0;
    float fval = 0;
    bool endsWin = false;
};
Op op(std::uint32_t i) {
    int w = int(i / kWritesPerWin);
    std::string level = std::to_string(w % kLevels);
    switch (i % kWritesPerWin) {
        case 0: return {"TruckLevelID", Op::Int, w + 1};
        case 1: return {"TruckLevelNum", Op::Int, w + 2};
        case 2: return w % 7 == 3 ? Op{"Star" + level, Op::Erase} : Op{"Star" + level, Op::Int, 1 + w % 3};
        case 3: return {"TruckSeconds" + level, Op::Float, 0, 0.5f * float(w) + 0.25f};
        default: return {"Coins", Op::Int, 1400 + 1000 * (w + 1), 0, true};
    }
}
std::string report(std::uint32_t i) { return R"({"event":"level_up","level":)" + std::to_string(i / kWritesPerWin) + "}"; }

using Model = std::map<std::string, std::variant<int, float>>;

void perform(Model& m, const Op& o) {
    if (o.kind == Op::Erase) m.erase(o.key);
    else if (o.kind == Op::Float) m[o.key] = o.fval;
    else m[o.key] = o.ival;
}

void perform(PrefsStore& s, const Op& o) {
    if (o.kind == Op::Erase) s.deleteKey(o.key);
    else if (o.kind == Op::Float) s.setFloat(o.key, o.fval);
    else s.setInt(o.key, o.ival);
}

bool matches(const PrefsStore& s, const Model& m) {
    if (s.size() != m.size()) return false;
    for (const auto& [key, v] : m) {
        const int* i = std::get_if<int>(&v);
        if (!s.hasKey(key) || (i ? s.getInt(key) != *i : s.getFloat(key) != std::get<float>(v))) return false;
    }
    return true;
}

// Acknowledges each operation once it returned, and its report once that was appended.
[[noreturn]] void writer(const std::filesystem::path& dir, std::uint32_t from, int ack) {
    installQuitSignals();
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_UNBLOCK, &term, nullptr);
    {
        auto store = PrefsStore::open(dir / "prefs.db", [ack](const std::string&) {
            std::uint32_t w = kWarned;
            (void)!write(ack, &w, sizeof w);
            _exit(3);
        });
        Outbox outbox(dir / "outbox.jsonl");
        for (std::uint32_t i = from; !quitSignal(); ++i) {
            Op o = op(i);
            perform(*store, o);
            if (o.endsWin) outbox.append(report(i));
            if (write(ack, &i, sizeof i) != sizeof i) _exit(4);
        }
    }  // the store and the outbox close here
    _exit(0);
}

// Every line parses, reports come in order without repeats, and every acknowledged one is there.
void checkOutbox(const std::filesystem::path& file, const std::set<int>& acked) {
    { Outbox reopened(file); }  // as the next run would open it
    std::ifstream in(file);
    std::string line;
    int last = -1, n = 0;
    std::set<int> seen;
    while (std::getline(in, line)) {
        ++n;
        Json j = Json::parse(line, nullptr, false);
        ASSERT_FALSE(j.is_discarded()) << "line " << n << " does not parse: " << line;
        int level = j.value("level", -1);
        ASSERT_GT(level, last) << "line " << n << " repeats or goes back: " << line;
        last = level;
        seen.insert(level);
    }
    for (int w : acked) ASSERT_TRUE(seen.count(w)) << "the report of acknowledged win " << w << " is missing";
}

TEST(PrefsStoreCrash, AcknowledgedWritesSurviveKillsAndTerms) {
    test::TempDir dir;
    const auto file = dir.path() / "prefs.db";
    const char* fixed = std::getenv("CY_CRASH_SEED");
    const unsigned seed = fixed ? unsigned(std::strtoul(fixed, nullptr, 10)) : std::random_device{}();
    SCOPED_TRACE("CY_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    std::vector<int> signals(kKills, SIGKILL);
    signals.insert(signals.end(), kTerms, SIGTERM);
    std::shuffle(signals.begin(), signals.end(), rng);

    // The writer sees SIGTERM only once its handler is in place.
    sigset_t term, old;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, &old);

    Model model;  // what the store holds after `done` operations
    std::uint32_t done = 0;
    std::set<int> ackedWins;
    int inFlightLanded = 0;
    for (std::size_t round = 0; round < signals.size(); ++round) {
        const int sig = signals[round];
        SCOPED_TRACE("round " + std::to_string(round) + (sig == SIGTERM ? " (SIGTERM)" : " (SIGKILL)"));
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            writer(dir.path(), done, fds[1]);
        }
        close(fds[1]);
        // Mostly short lives (ended while opening or early on), sometimes long enough for checkpoints.
        int maxUs = round % 10 == 9 ? 60000 : 4000;
        std::this_thread::sleep_for(std::chrono::microseconds(std::uniform_int_distribution<>(0, maxUs)(rng)));
        kill(pid, sig);
        int status = 0;
        waitpid(pid, &status, 0);

        std::vector<std::uint32_t> acks;
        std::uint32_t a;
        while (read(fds[0], &a, sizeof a) == sizeof a) acks.push_back(a);
        close(fds[0]);
        bool warned = !acks.empty() && acks.back() == kWarned;
        if (sig == SIGKILL)
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                << "writer ended on its own (status " << status << (warned ? ", it warned)" : ")");
        else
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
                << "SIGTERM did not end it cleanly (status " << status << (warned ? ", it warned)" : ")");
        for (std::size_t k = 0; k < acks.size(); ++k) ASSERT_EQ(acks[k], done + k);

        Model acked = model;
        for (std::uint32_t k = 0; k < acks.size(); ++k) {
            Op o = op(done + k);
            perform(acked, o);
            if (o.endsWin) ackedWins.insert(int((done + k) / kWritesPerWin));
        }
        Model landed = acked;  // the write in progress at a SIGKILL may or may not have landed
        perform(landed, op(done + std::uint32_t(acks.size())));

        if (sig == SIGTERM) {
            EXPECT_FALSE(std::filesystem::exists(dir.path() / "prefs.db-wal")) << "the store was not closed";
        }
        checkOutbox(dir.path() / "outbox.jsonl", ackedWins);
        std::vector<std::string> warnings;
        auto store = PrefsStore::open(file, [&](const std::string& m) { warnings.push_back(m); });
        ASSERT_TRUE(warnings.empty()) << warnings[0];
        if (matches(*store, acked)) {
            model = std::move(acked);
            done += std::uint32_t(acks.size());
        } else {
            ASSERT_EQ(sig, SIGKILL) << "after a SIGTERM the store holds exactly what was acknowledged";
            ASSERT_TRUE(matches(*store, landed)) << "lost or wrong data after " << acks.size() << " acknowledged writes";
            model = std::move(landed);
            done += std::uint32_t(acks.size()) + 1;
            ++inFlightLanded;
        }
    }
    sigprocmask(SIG_SETMASK, &old, nullptr);
    RecordProperty("operations", int(done));
    RecordProperty("inFlightLanded", inFlightLanded);
}

}  // namespace
}  // namespace cy
