// What every benchmark program does around its measurements, so that a run
// that stops, however it stops, leaves nothing behind and never passes for a
// whole one:
//   - its table goes to standard output through the programs' checked
//     output (report_output.h); a table that cannot be written (a full disk,
//     a closed standard output, a pipe whose reader has gone) stops the
//     benchmark with one line naming standard output and the system's
//     reason, and exit status 2;
//   - its files go to a folder made new, every folder and file in it made
//     new (an existing name is an error: nothing is written through a link
//     or into what was there), every write checked; a write past a file
//     size limit fails as one to a full disk does;
//   - each child it starts is in a process group of its own, ended with all
//     it started when the benchmark stops or when its time limit passes;
//   - at every stop (the end, an error, SIGINT, SIGTERM, SIGHUP, a pipe
//     closed early, an exception that nothing caught, memory that ran out
//     among them) its folder is removed and its children ended; after a
//     signal it ends as that signal ends a program.
#pragma once

#include <sys/resource.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>

#include "report_output.h"

namespace bench {

// First thing in main: closed standard streams are opened on the null
// device (a closed standard output is still reported), standard output is
// checked, SIGXFSZ and SIGPIPE are ignored (a write past a file size limit
// or to a pipe closed early fails and is reported), and SIGINT, SIGTERM and
// SIGHUP, unless given ignored, clean up before they end the program. An
// exception that nothing catches stops it as Stop does ("out of memory" for
// memory that ran out), where it would abort it and leave its folder and
// children. program names the benchmark in its lines.
void Start(const char* program);

// Seconds of a clock that only goes forward.
double Now();

// Ends the benchmark: the table as far as it goes, one line on standard
// error, "<program>: stopped: <why>", exit status 2; the folder removed and
// the children ended.
[[noreturn]] void Stop(const std::string& why);

// The words a stop gives for the exception being handled: "out of memory"
// for memory that ran out, else the exception's own text. Called only
// inside a catch.
std::string CaughtReason();

// After each row of the table: one that cannot be written stops the
// benchmark.
void FlushTable();

// The end of main: status, or the stop of FlushTable.
int Done(int status);

// ---------------------------------------------------------------------------
// Files.

// A folder made new in TMPDIR (else /tmp), named stem_XXXXXX; removed with
// all in it at every stop unless kept. Its path; a folder that cannot be
// made stops the benchmark.
std::string MakeTempFolder(const char* stem, bool keep = false);

// Makes the folder path new: "" when it did, else the system's reason (an
// existing name, a link among them, is "File exists").
std::string NewFolder(const std::string& path);

// Removes path and all in it, no link followed (a link is removed, never
// what it names); true when it is gone. Safe in a signal handler.
bool RemoveTree(const char* path);

// A file made new for writing: an existing name, a link among them, is an
// error, and every write to it is checked. With replace, a file the user
// named for the output, as any program's output file is: an existing one
// (through a link too) is emptied and written over.
class NewFile {
public:
    explicit NewFile(const std::string& path, bool replace = false);
    ~NewFile();
    NewFile(const NewFile&) = delete;
    NewFile& operator=(const NewFile&) = delete;

    // Null when the file could not be made.
    std::FILE* stream() const { return stream_; }
    // True once the file could not be made or a write to it failed.
    bool Failed() const;
    // Flushes and closes it: "" when all written reached the file, else
    // "path: reason".
    std::string Close();
    // "path: reason" of its first failure, "" while there is none.
    std::string Error() const;
    const std::string& path() const { return path_; }

private:
    std::string path_;
    cli::WriteRecord record_;
    std::FILE* stream_ = nullptr;
};

// ---------------------------------------------------------------------------
// Children.

// Why program cannot be run ("No such file or directory", "Is a
// directory", "not a regular file", "Permission denied"), or "" when it may
// be.
std::string WhyCannotRun(const std::string& program);

// Starts a child in a process group of its own, with the signal
// dispositions the benchmark was given, and runs inChild in it (which
// execs or ends with _exit). The child's pid, or -1 with errno set.
pid_t Spawn(const std::function<void()>& inChild);

// How a child ended.
struct ChildEnd {
    int status = 0;        // as wait gives it
    bool timedOut = false; // still running at its time limit, and ended
    rusage usage{};        // its resources, from wait4
    double endedAt = 0;    // Now() once it was reaped
};

// Reads fd (unless negative) to its end, handing each piece to take, and
// waits for the child pid. A child still running seconds after the call is
// ended with all in its group; where take returns true, the time starts
// again from that piece.
ChildEnd Await(pid_t pid, int fd, double seconds,
               const std::function<bool(const char*, size_t)>& take = {});

// A child's end in words: "exited with status 3", "killed by SIGSEGV".
std::string EndText(int status);

} // namespace bench
