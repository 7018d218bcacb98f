// The test program's own tmpfile(), in place of the C library's for the
// whole program (the parser library is linked in statically): it makes a
// working temporary file, refuses to make one, or makes one that takes no
// writes, as the test sets it.
#pragma once

enum class TmpfileMode { Make, Refuse, Unwritable };

// Sets the mode and starts the count of calls afresh.
void SetTmpfileMode(TmpfileMode mode);
// Calls of tmpfile() since the last SetTmpfileMode.
int TmpfileCalls();
