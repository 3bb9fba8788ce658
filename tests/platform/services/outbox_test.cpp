#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <random>
#include <sstream>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/services/outbox.h"
#include "tests/platform/services/sandbox_harness.h"
#include "tests/platform/store/small_disk.h"

namespace cy {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        static int n = 0;
        path = fs::temp_directory_path() / ("cy-outbox-" + std::to_string(::getpid()) + "-" + std::to_string(n++));
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

void spit(const fs::path& p, const std::string& s) { std::ofstream(p, std::ios::binary) << s; }

std::vector<std::string> linesOf(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
}

struct Warnings {
    std::vector<std::string> all;
    Outbox::Warn sink() { return [this](const std::string& w) { all.push_back(w); }; }
};

TEST(Outbox, ATornLastLineIsRepairedOnOpen) {
    struct Case {
        const char* name;
        std::string before, after;  // file content before the open, and after one more line
        bool warned;
    };
    const std::vector<Case> cases = {
        {"empty", "", "{\"n\":9}\n", false},
        {"whole lines", "{\"a\":1}\n", "{\"a\":1}\n{\"n\":9}\n", false},
        {"torn record", "{\"a\":1}\n{\"b\":", "{\"a\":1}\n{\"n\":9}\n", true},
        {"torn first record", "{\"b\":2,\"c\"", "{\"n\":9}\n", true},
        {"whole record without its newline", "{\"a\":1}\n{\"b\":2}", "{\"a\":1}\n{\"b\":2}\n{\"n\":9}\n", false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path file = dir.path / "outbox.jsonl";
        spit(file, c.before);
        Warnings w;
        {
            Outbox box(file, Outbox::kDefaultMaxBytes, w.sink());
            box.append("{\"n\":9}");
        }
        EXPECT_EQ(slurp(file), c.after);
        EXPECT_EQ(!w.all.empty(), c.warned);
        if (c.warned) {
            EXPECT_NE(w.all[0].find("dropped a torn last line"), std::string::npos) << w.all[0];
        }
    }
}

// Where the outbox cannot be written, that is said once; the reports are held
// (and counted when they cannot be) and written once it can be again.
TEST(Outbox, AnUnwritableFileIsReportedOnceAndTheReportsHeld) {
    struct Case {
        const char* name;
        std::function<fs::path(const fs::path&)> make;  // the outbox path inside a temp folder
    };
    const std::vector<Case> cases = {
        {"a folder in its place", [](const fs::path& d) { fs::create_directories(d / "outbox.jsonl"); return d / "outbox.jsonl"; }},
        {"a file in place of its folder", [](const fs::path& d) { spit(d / "data", "x"); return d / "data" / "outbox.jsonl"; }},
        {"a device", [](const fs::path&) { return fs::path("/dev/full"); }},
        {"a link to a device", [](const fs::path& d) { fs::create_symlink("/dev/full", d / "outbox.jsonl"); return d / "outbox.jsonl"; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        fs::path file = c.make(dir.path);
        Warnings w;
        double now = 0;
        {
            Outbox box(file, Outbox::kDefaultMaxBytes, w.sink(), [&] { return now; });
            for (int i = 0; i < 5; ++i) box.append("{}");
            now = 10;
            box.tick();
            EXPECT_FALSE(box.writable());
            EXPECT_EQ(box.total(), 5u);
            ASSERT_EQ(w.all.size(), 1u);
            EXPECT_NE(w.all[0].find("cannot write " + file.string()), std::string::npos) << w.all[0];
        }
        ASSERT_EQ(w.all.size(), 2u);  // and how many were lost, at the end
        EXPECT_NE(w.all[1].find("5 reports of this run could not be written"), std::string::npos) << w.all[1];
    }
    // Held reports reach the file once it can be written, in order, and beyond the
    // holding limit they are counted as lost.
    TempDir dir;
    fs::path file = dir.path / "outbox.jsonl";
    fs::create_directories(file);
    Warnings w;
    double now = 0;
    Outbox box(file, Outbox::kDefaultMaxBytes, w.sink(), [&] { return now; });
    for (std::size_t i = 0; i < Outbox::kPendingLines + 7; ++i) box.append("{\"i\":" + std::to_string(i) + "}");
    EXPECT_EQ(box.lost(), 7u);
    fs::remove(file);
    now = 2;
    box.tick();
    EXPECT_FALSE(box.writable());  // not retried before its time
    now = 6;
    box.tick();
    EXPECT_TRUE(box.writable());
    auto lines = linesOf(slurp(file));
    ASSERT_EQ(lines.size(), Outbox::kPendingLines);
    EXPECT_EQ(lines.front(), "{\"i\":0}");
    EXPECT_NE(w.all.back().find("is written again"), std::string::npos);
}

// A full disk: the line that did not fit is cut off again, the reports are held,
// and once space is free they are written, whole and in order.
TEST(Outbox, AFullDiskHoldsTheReportsUntilThereIsRoom) {
    test::SmallDisk disk(256 << 10);
    if (!disk.ok()) GTEST_SKIP() << "no tmpfs can be mounted here (needs root or user namespaces)";
    fs::path file = disk.path() / "outbox.jsonl";
    Warnings w;
    double now = 0;
    std::vector<std::string> written;
    auto line = [&](int i) { return "{\"i\":" + std::to_string(i) + ",\"pad\":\"" + std::string(900, 'x') + "\"}"; };
    {
        Outbox box(file, Outbox::kDefaultMaxBytes, w.sink(), [&] { return now; });
        for (int i = 0; i < 20; ++i) box.append(written.emplace_back(line(i)));
        disk.fill();
        for (int i = 20; i < 40; ++i) box.append(written.emplace_back(line(i)));
        EXPECT_FALSE(box.writable());
        ASSERT_EQ(w.all.size(), 1u);
        EXPECT_NE(w.all[0].find("No space left on device"), std::string::npos) << w.all[0];
        disk.unfill();
        now = 6;
        box.tick();
        EXPECT_TRUE(box.writable());
        EXPECT_EQ(box.lost(), 0u);
    }
    EXPECT_EQ(linesOf(slurp(file)), written);
    // A read-only disk is reported the same way.
    ASSERT_TRUE(disk.setReadOnly(true));
    Warnings ro;
    Outbox box(disk.path() / "other.jsonl", Outbox::kDefaultMaxBytes, ro.sink());
    box.append("{}");
    ASSERT_EQ(ro.all.size(), 1u);
    EXPECT_NE(ro.all[0].find("Read-only file system"), std::string::npos) << ro.all[0];
    disk.setReadOnly(false);
}

TEST(Outbox, RotatesPastItsSizeAndKeepsFourOlderFiles) {
    TempDir dir;
    fs::path file = dir.path / "outbox.jsonl";
    const std::uint64_t limit = 100;
    std::vector<std::string> written;
    {
        Outbox box(file, limit);
        for (int i = 0; i < 12; ++i) {
            written.push_back("{\"line\":" + std::to_string(i) + ",\"pad\":\"xxxxxxxxxxxxxxxxxxxx\"}");
            box.append(written.back());
        }
        EXPECT_EQ(box.rotations(), 5u);
    }
    // Newest last: the oldest files fall away, every kept line is whole and in order.
    std::vector<std::string> kept;
    for (int i = Outbox::kRotatedFiles; i >= 1; --i) {
        fs::path p = file.string() + "." + std::to_string(i);
        ASSERT_TRUE(fs::exists(p)) << p;
        EXPECT_LE(fs::file_size(p), limit);
        for (auto& l : linesOf(slurp(p))) kept.push_back(l);
    }
    EXPECT_FALSE(fs::exists(file.string() + "." + std::to_string(Outbox::kRotatedFiles + 1)));
    for (auto& l : linesOf(slurp(file))) kept.push_back(l);
    ASSERT_EQ(kept.size(), 10u);
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), written.end() - 10));
}

TEST(Outbox, SyncsWithinASecondOfEachWriteNotPerLine) {
    TempDir dir;
    double now = 0;
    Outbox box(dir.path / "outbox.jsonl", Outbox::kDefaultMaxBytes, {}, [&] { return now; });
    box.append("{}");  // nothing written for a second: at once
    EXPECT_EQ(box.syncs(), 1u);
    for (int i = 0; i < 50; ++i) box.append("{}");
    now = 0.6;
    box.tick();
    EXPECT_EQ(box.syncs(), 1u);  // a burst is synced once a second, not per line
    now = 1.0;
    box.tick();
    EXPECT_EQ(box.syncs(), 2u);
    now = 3;
    box.tick();
    EXPECT_EQ(box.syncs(), 2u);  // nothing new
}

TEST(Outbox, KeepsOnlyTheLatestLinesInMemory) {
    Outbox box(std::nullopt);
    for (int i = 0; i < 5000; ++i) box.append("{\"i\":" + std::to_string(i) + "}");
    EXPECT_EQ(box.total(), 5000u);
    EXPECT_EQ(box.recent().size(), Outbox::kRecentLines);
    EXPECT_EQ(box.find(0, "{\"i\":10}"), std::nullopt);  // long gone
    EXPECT_EQ(box.find(0, "{\"i\":4600}"), std::optional<std::size_t>(4600));
    EXPECT_EQ(box.find(4601, "{\"i\":4600}"), std::nullopt);
}

// A run killed at any moment leaves only whole lines behind.
TEST(Outbox, EveryLineStaysWholeThroughKills) {
    TempDir dir;
    fs::path file = dir.path / "outbox.jsonl";
    std::mt19937 rng(3);
    for (int run = 0; run < 200; ++run) {
        int started[2];
        ASSERT_EQ(::pipe(started), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            Outbox box(file);
            for (long i = 0;; ++i) {
                box.append("{\"run\":" + std::to_string(run) + ",\"i\":" + std::to_string(i) + ",\"pad\":\"" +
                           std::string(i % 300, 'x') + "\"}");
                // The kill's moment counts from the first whole line, however late a busy
                // machine schedules the child.
                if (i == 0 && ::write(started[1], "1", 1) != 1) ::_exit(1);
            }
        }
        char byte = 0;
        ::close(started[1]);
        ASSERT_EQ(::read(started[0], &byte, 1), 1);
        ::close(started[0]);
        ::usleep(std::uniform_int_distribution<int>(200, 3000)(rng));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }
    Outbox reopened(file);
    reopened.append("{\"after\":true}");
    // A fast machine fills the file past its limit, so the lines go on in the rotated files.
    std::vector<std::string> lines = linesOf(slurp(file));
    for (int i = 1; i <= Outbox::kRotatedFiles; ++i) {
        fs::path older = file.string() + "." + std::to_string(i);
        if (!fs::exists(older)) continue;
        auto more = linesOf(slurp(older));
        lines.insert(lines.end(), more.begin(), more.end());
    }
    ASSERT_GT(lines.size(), 200u);
    for (auto& l : lines) ASSERT_TRUE(nlohmann::json::accept(l)) << l.substr(0, 80);
}

TEST(Outbox, EachRecordCarriesItsTimeAndTheRunId) {
    test::SandboxWorld a, b;
    a.services->utcNow = [] { return std::chrono::system_clock::time_point(std::chrono::milliseconds(1798075510123)); };
    a.services->analytics->logEvent("level_up", {{"level", 3}});
    auto line = nlohmann::ordered_json::parse(a.services->outbox().recent().back());
    EXPECT_EQ(line["time"], "2026-12-24T01:25:10.123Z");
    EXPECT_EQ(line["run"], a.services->runId());
    EXPECT_EQ(line.begin().key(), "time");
    EXPECT_EQ(a.services->runId().size(), 16u);
    EXPECT_NE(a.services->runId(), b.services->runId());  // same seed, another run
}

}  // namespace
}  // namespace cy
