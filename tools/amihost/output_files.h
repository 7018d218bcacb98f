// The files the host writes, checked before anything is loaded or run: that
// each can be made, and which file it will be, so that no output overwrites
// a library the host loads, a file the process has mapped, or another
// output.
#pragma once

#include "report_output.h"

#include <cstdio>
#include <string>
#include <vector>

namespace amihost {

// Which file a path names, whatever way it is spelled (through a symbolic
// link, a hard link, "sub/../x"): the file itself where it exists, the
// folder it will be made in and its name where it does not yet.
struct FileKey {
    bool known = false; // false: a file nothing else can name (none, or a device)
    unsigned long long volume = 0, index = 0;
    std::string name; // empty for a file that exists

    bool operator==(const FileKey& other) const
    {
        return known && other.known && volume == other.volume && index == other.index &&
               name == other.name;
    }
};

// The key of a file that exists; not known when it does not.
FileKey ExistingFile(const std::string& path);

// The file a standard stream (1 or 2) writes to, when it is a regular file,
// which an output must not write over; not known for a pipe, a terminal or
// a device, which take what each writer sends in turn.
FileKey StandardStreamFile(int fd);

// Why path cannot be written as an output, in the system's words ("No such
// file or directory", "Is a directory", "Permission denied", "Text file
// busy", "Read-only file system"), or empty when it can; key says which file
// it will be. A file that is there is opened for writing, as the output
// will be, but not cut short: nothing is made or changed.
std::string CheckOutput(const std::string& path, FileKey& key);

// An output, opened for writing once every check has passed and before any
// model runs, so that one the system refuses (whatever the permission bits
// said) ends the run before anything is done. A file that is there is not
// cut short until the run writes it; one that is made here is removed again
// when the run ends without writing it. Either way a run that stops first
// leaves every file as it was.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;
    ~OutputFile();

    // Empty, or why path cannot be opened for writing, in the system's words.
    std::string Open(const std::string& path);

    // Cuts the file short and hands it over as a stream, which End closes;
    // null, with errno set, when that fails.
    FILE* Begin();

    // The stream of Begin until End; null before and after.
    FILE* Stream() const { return m_stream; }

    // Straight after a batch of writes to the stream of Begin, where the C
    // library does not let each write be recorded: keeps the reason of a
    // failed write among them for End.
    void Wrote();

    // Closes the stream of Begin: 0 when everything written to it reached
    // the file, else why not, from the write that failed first ("No space
    // left on device" on a full disk).
    int End();

private:
    int m_fd = -1;                // open, not yet handed over
    bool m_made = false;          // made by this run
    std::string m_madeAs;         // the name it was made under (after its links)
    FILE* m_stream = nullptr;     // from Begin to End
    cli::WriteRecord m_written;   // the stream's descriptor and its first failure
};

// A file the process has mapped: the program itself and every library the
// loader has loaded (those the models need included), as the loader names
// it.
struct LoadedFile {
    std::string path;
    FileKey key;
};

// The files mapped into this process now; ones whose key cannot be found
// (no file behind them) are left out.
std::vector<LoadedFile> LoadedFiles();

} // namespace amihost
