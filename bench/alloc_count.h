// Counts every heap allocation of the process (malloc, and so operator new and
// Bullet's aligned allocator, which sit on it) by standing in for glibc's
// malloc family. Optionally prints the call stack of the next few allocations.
#pragma once

#include <cstddef>

namespace alloc_count {

// Allocations since the process started.
long total();
// Prints the stack of each of the next `n` allocations to stderr.
void traceNext(int n);

}  // namespace alloc_count
