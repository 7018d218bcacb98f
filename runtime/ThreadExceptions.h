// The C++ runtime linked into a model keeps its exception state per thread,
// in thread-local data to which the system's loader gives memory at the
// first use in each thread of a library it loaded later, ending the process
// when it cannot (on Windows the runtime's emulated thread-local data does
// the same). A call that can throw inside the library (memory that runs
// out) uses that data first, while there is memory to give it, so that
// running out later is caught and reported, never an abort: AMI_Init, once
// the C library has given it its container (ThreadReadyHandle). AMI_GetWave
// and AMI_Close throw nothing and never touch it.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <exception>

namespace Quenrix {

// The count is kept, not dropped: the call is declared pure, and a pure
// call whose result goes unused is left out.
inline void ReadyThreadExceptions()
{
    volatile int inFlight = std::uncaught_exceptions();
    (void)inFlight;
}

// Base of a model's handle. Its memory comes from the C library, which
// reports a refusal with a null pointer (new then gives null), not with an
// exception; its construction readies the thread's exception state before
// any member can allocate and throw. So a thread whose first AMI_Init finds
// no memory is told so instead of ending the process.
struct ThreadReadyHandle {
    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* p) noexcept { std::free(p); }
    ThreadReadyHandle() { ReadyThreadExceptions(); }
};

} // namespace Quenrix
