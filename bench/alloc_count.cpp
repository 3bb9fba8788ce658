#include "bench/alloc_count.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void __libc_free(void*);
}

namespace {

std::atomic<long> count{0};
std::atomic<int> tracing{0};
thread_local bool inTrace = false;

void noted() {
    count.fetch_add(1, std::memory_order_relaxed);
    if (tracing.load(std::memory_order_relaxed) <= 0 || inTrace) return;
    if (tracing.fetch_sub(1) <= 0) return;
    inTrace = true;  // backtrace() may allocate on its first call
    void* frames[24];
    int n = backtrace(frames, 24);
    static const char line[] = "-- allocation in a steady frame:\n";
    (void)!write(2, line, sizeof line - 1);
    backtrace_symbols_fd(frames, n, 2);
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

}  // namespace alloc_count
