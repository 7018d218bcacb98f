// The test program's own tmpfile(), in place of the C library's for the
// whole program (the parser library is linked in statically): it makes a
// working temporary file, refuses to make one, or makes one that takes no
// writes, as the test sets it; or a working one whose size and closing are
// watched, and such a one that cannot grow past a size (a disk that fills
// part way) or whose reads fail past a count of bytes.
#pragma once

#include <stddef.h>

enum class TmpfileMode { Make, Refuse, Unwritable, Watched, Fills, ReadFails };

// Sets the mode and starts the counts afresh; bytes is the size a file of
// Fills cannot grow past, or the bytes a file of ReadFails reads before its
// reads fail.
void SetTmpfileMode(TmpfileMode mode, size_t bytes = 0);
// Calls of tmpfile() since the last SetTmpfileMode.
int TmpfileCalls();
// Watched temporary files (Watched, Fills, ReadFails) not closed yet.
int TmpfilesOpen();
// The largest size a watched temporary file reached since the last
// SetTmpfileMode.
size_t TmpfileMostBytes();
