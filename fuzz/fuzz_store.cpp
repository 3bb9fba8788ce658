// Fuzzes opening the store on damaged files: the bytes are the store file (and, after a
// marker, its WAL). Any file gives a store that works, and once a store has saved a key the
// next open finds it without complaint: a salvaged file never salvages twice.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "platform/store/prefs_store.h"

namespace {

namespace fs = std::filesystem;

const fs::path& folder() {
    static const fs::path dir = [] {
        // In memory where there is a tmpfs: every run syncs the store to disk.
        std::error_code ec;
        fs::path base = fs::is_directory("/dev/shm", ec) ? fs::path("/dev/shm") : fs::temp_directory_path();
        std::string tmpl = (base / "cy-fuzz-store-XXXXXX").string();
        if (!mkdtemp(tmpl.data())) std::abort();
        return fs::path(tmpl);
    }();
    return dir;
}

void put(const fs::path& p, std::string_view bytes) {
    if (bytes.empty()) return;
    std::ofstream(p, std::ios::binary | std::ios::trunc).write(bytes.data(), std::streamsize(bytes.size()));
}

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Seeds a corpus folder with real stores: closed, with a WAL still beside it, and damaged.
void writeSeeds(const fs::path& out) {
    fs::create_directories(out);
    const fs::path file = folder() / "seed" / "prefs.db";
    for (int kind = 0; kind < 3; ++kind) {
        std::error_code ec;
        fs::remove_all(file.parent_path(), ec);
        auto store = cy::PrefsStore::open(file);
        for (int i = 0; i < 40; ++i) store->setInt("TruckLevel" + std::to_string(i), i * 3);
        store->setFloat("TruckSeconds0", 31.5f);
        std::string seed;
        if (kind == 1) {
            seed = bytesOf(file) + "=WAL=" + bytesOf(fs::path(file) += "-wal");
        } else {
            store.reset();
            seed = bytesOf(file);
            if (kind == 2 && seed.size() > 4200)
                for (std::size_t i = 4096 + 8; i < 4200; ++i) seed[i] = char(0xff);  // a scribbled page
        }
        put(out / ("store-" + std::to_string(kind)), seed);
    }
}

}  // namespace

// CY_FUZZ_STORE_SEEDS=DIR writes the seeds and exits.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (const char* dir = std::getenv("CY_FUZZ_STORE_SEEDS")) {
        writeSeeds(dir);
        std::error_code ec;
        fs::remove_all(folder(), ec);
        std::exit(0);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const fs::path dir = folder() / "run";
    std::error_code ec;
    fs::remove_all(dir, ec);
    fs::create_directories(dir);
    const fs::path file = dir / "prefs.db";

    std::string_view in(reinterpret_cast<const char*>(data), size);
    constexpr std::string_view kWal = "=WAL=";
    std::size_t cut = in.find(kWal);
    put(file, in.substr(0, cut));
    if (cut != std::string_view::npos) put(fs::path(file) += "-wal", in.substr(cut + kWal.size()));

    bool saving = false;
    {
        auto store = cy::PrefsStore::open(file, [](const std::string&) {});
        store->getInt("Coins");
        store->setInt("fuzz", 7);
        store->setFloat("fuzzf", 0.5f);
        saving = store->saving() && store->unsavedChanges() == 0;
    }
    if (saving) {
        int complaints = 0;
        auto again = cy::PrefsStore::open(file, [&](const std::string& m) {
            std::fprintf(stderr, "second open: %s\n", m.c_str());
            ++complaints;
        });
        if (complaints || again->getInt("fuzz") != 7 || again->getFloat("fuzzf") != 0.5f) std::abort();
    }
    fs::remove_all(folder(), ec);  // made again by the next run: libFuzzer may end without exit handlers
    return 0;
}
