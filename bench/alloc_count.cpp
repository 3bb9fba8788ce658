#include "bench/alloc_count.h"

#include <dlfcn.h>
#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long> count{0}, oursCount{0}, driverCount{0};
std::atomic<int> tracing{0};
std::atomic<bool> split{false};
thread_local bool inTrace = false;

bool named(const char* file, const char* const* parts) {
    for (; *parts; ++parts)
        if (std::strstr(file, *parts)) return true;
    return false;
}

// The innermost caller outside the C and C++ runtimes decides: a GL library, or
// anything else (the game, ImGui, Bullet).
bool fromDriver(void* const* frames, int n) {
    static const char* const runtime[] = {"libc.so", "libstdc++", "libgcc_s", "libm.so", nullptr};
    static const char* const gl[] = {"_dri.so", "libgallium", "libGL", "libEGL", "libepoxy", "libglapi", "libLLVM", "libOpenGL", nullptr};
    // Frames 0 and 1 are noted() and the malloc that called it.
    for (int i = 2; i < n; ++i) {
        Dl_info info{};
        if (!dladdr(frames[i], &info) || !info.dli_fname) continue;
        if (named(info.dli_fname, runtime)) continue;
        return named(info.dli_fname, gl);
    }
    return true;  // a driver thread's stack holds none of the game's frames
}

void trace(void* const* frames, int n) {
    static const char line[] = "-- allocation in a steady frame:\n";
    (void)!write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames, n, 2);
}

__attribute__((noinline)) void noted() {
    count.fetch_add(1, std::memory_order_relaxed);
    bool splitting = split.load(std::memory_order_relaxed);
    if ((!splitting && tracing.load(std::memory_order_relaxed) <= 0) || inTrace) return;
    inTrace = true;  // backtrace() and dladdr() may allocate on their first call
    void* frames[32];
    int n = backtrace(frames, 32);
    bool ours = true;
    if (splitting) {
        ours = !fromDriver(frames, n);
        (ours ? oursCount : driverCount).fetch_add(1, std::memory_order_relaxed);
    }
    if (ours && tracing.load(std::memory_order_relaxed) > 0 && tracing.fetch_sub(1) > 0) trace(frames, n);
    inTrace = false;
}

}  // namespace

extern "C" {
void* malloc(std::size_t n) {
    noted();
    return __libc_malloc(n);
}
void* calloc(std::size_t a, std::size_t b) {
    noted();
    return __libc_calloc(a, b);
}
void* realloc(void* p, std::size_t n) {
    noted();
    return __libc_realloc(p, n);
}
void free(void* p) { __libc_free(p); }
}

namespace alloc_count {

long total() { return count.load(); }
void traceNext(int n) { tracing.store(n); }
void splitByCaller(bool on) { split.store(on); }
long ours() { return oursCount.load(); }
long driver() { return driverCount.load(); }

}  // namespace alloc_count
