// Write latency of the file store: every setInt is a committed WAL transaction.
#include "platform/store/prefs_store.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// On the real disk by default (a tmpfs would hide the cost); CY_BENCH_DIR overrides.
fs::path benchDir() {
    const char* d = std::getenv("CY_BENCH_DIR");
    return fs::absolute(d ? fs::path(d) : fs::current_path() / "bench-store-data");
}

// Gives n distinct keys, settings.key.0 up to settings.key.(n-1).
std::vector<std::string> makeKeys(int n) {
    std::vector<std::string> keys;
    for (int i = 0; i < n; ++i) keys.push_back("settings.key." + std::to_string(i));
    return keys;
}

// Times each write with its own pair of clock readings, because the library reports an average per
// iteration and the tail percentiles need the single samples.
void BM_SetIntFile(benchmark::State& state) {
    const fs::path dir = benchDir();
    // Deletes whatever the folder holds, so the first pass over the keys inserts into an empty
    // database.
    fs::remove_all(dir);
    auto store = cy::PrefsStore::open(dir / "prefs.db");
    const auto keys = makeKeys(int(state.range(0)));
    std::vector<double> us;
    // Room for 1,048,576 samples, so the vector does not reallocate inside the loop before that
    // many.
    us.reserve(1 << 20);
    int i = 0;
    for (auto _ : state) {
        auto t0 = std::chrono::steady_clock::now();
        store->setInt(keys[std::size_t(i) % keys.size()], i);
        auto t1 = std::chrono::steady_clock::now();
        us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        ++i;
    }
    std::sort(us.begin(), us.end());
    // The index is q times the sample count, rounded down: 1000 samples at 0.50 read us[500]. The
    // clamp keeps it within the last element; us must not be empty.
    auto at = [&](double q) { return us[std::min(us.size() - 1, std::size_t(q * double(us.size())))]; };
    state.counters["p50_us"] = at(0.50);
    state.counters["p99_us"] = at(0.99);
    state.counters["p999_us"] = at(0.999);
    state.counters["max_us"] = us.back();
    // The store is closed before its folder is deleted.
    store.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_SetIntFile)->Arg(16)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_GetInt(benchmark::State& state) {
    auto store = cy::PrefsStore::inMemory();
    const auto keys = makeKeys(1000);
    // Every key is written first, so each timed read finds a value.
    for (std::size_t k = 0; k < keys.size(); ++k) store->setInt(keys[k], int(k));
    std::size_t i = 0;
    for (auto _ : state) benchmark::DoNotOptimize(store->getInt(keys[i++ % keys.size()]));
}
BENCHMARK(BM_GetInt);

// What a save point costs: a few writes then flush to disk.
void BM_WritesThenFlush(benchmark::State& state) {
    const fs::path dir = benchDir();
    fs::remove_all(dir);
    auto store = cy::PrefsStore::open(dir / "prefs.db");
    const auto keys = makeKeys(16);
    int i = 0;
    for (auto _ : state) {
        // One iteration is 16 writes and one flush; ++i makes each written value new.
        for (const auto& k : keys) store->setInt(k, ++i);
        store->flush();
    }
    store.reset();
    fs::remove_all(dir);
}
BENCHMARK(BM_WritesThenFlush)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
