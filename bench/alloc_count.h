// Counts every heap allocation of the process (malloc, and so operator new and
// Bullet's aligned allocator, which sit on it) by standing in for glibc's
// malloc family. Optionally prints the call stack of the next few allocations.
#pragma once

#include <cstddef>

namespace alloc_count {

// Allocations since the process started.
long total();
// Prints the stack of each of the next `n` allocations to stderr (with the split
// on: of the next `n` the game asked for).
void traceNext(int n);

// While on, each allocation is told apart by who asked: the GL driver (its own
// buffers and threads, out of the game's hands) or the game and the libraries it
// calls. A stack walk each: for counting a few frames, not for timed ones.
void splitByCaller(bool on);
long ours();    // allocations the game asked for while split
long driver();  // and the driver's

}  // namespace alloc_count
