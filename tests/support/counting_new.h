// The global allocation functions of a program linked with this library are
// replaced by counting ones: a test reads the count before and after the code
// it watches.
#pragma once

namespace quenrix_test {

// Number of allocations made through operator new in this program so far.
long AllocationCount();

// Every allocation through operator new from the one that makes the count
// reach first on fails, as when memory has run out: the throwing forms
// throw std::bad_alloc, the nothrow forms return null. A negative first
// lets every allocation succeed again.
void FailAllocationsFrom(long first);

} // namespace quenrix_test
