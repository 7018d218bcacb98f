#include "bench_session.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <stdexcept>
#include <vector>

#include "file_reason.h"

namespace bench {

namespace {

const char* g_program = "benchmark";
pid_t g_owner = 0; // the benchmark's own process, not a child of it

// The signals whose dispositions the benchmark changes, and how it was given
// them, for its children.
const int kChanged[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ, SIGPIPE};
const int kChangedCount = sizeof kChanged / sizeof kChanged[0];
struct sigaction g_given[kChangedCount];

// The folder removed at every stop ("" when none), and the children ended:
// read by the signal handler, so in plain memory.
char g_folder[PATH_MAX];
volatile sig_atomic_t g_folderSet = 0;
const int kMostChildren = 8;
volatile sig_atomic_t g_children[kMostChildren];

// Descriptors held from the start and given back at the cleanup, so that a
// stop for want of descriptors can still open the folder and the folders in
// it to remove them.
const int kReserved = 3;
volatile sig_atomic_t g_reserve[kReserved] = {-1, -1, -1};

sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    return set;
}

// Holds the stop signals off while the folder or the children are being
// recorded, so that a stop never misses one.
class StopsHeld {
public:
    StopsHeld()
    {
        const sigset_t stops = StopSignals();
        sigprocmask(SIG_BLOCK, &stops, &m_before);
    }
    ~StopsHeld() { sigprocmask(SIG_SETMASK, &m_before, nullptr); }
    const sigset_t& before() const { return m_before; }

private:
    sigset_t m_before;
};

// Each child with all its group; waited for, so that none outlives the
// benchmark. Safe in a signal handler.
void EndChildren()
{
    for (int i = 0; i < kMostChildren; ++i) {
        const pid_t pid = g_children[i];
        if (pid <= 0)
            continue;
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
        while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
        }
        g_children[i] = 0;
    }
}

void CleanUp()
{
    if (getpid() != g_owner)
        return;
    EndChildren();
    for (int i = 0; i < kReserved; ++i)
        if (g_reserve[i] >= 0) {
            close(g_reserve[i]);
            g_reserve[i] = -1;
        }
    if (g_folderSet) {
        RemoveTree(g_folder);
        g_folderSet = 0;
    }
}

void AtExit()
{
    StopsHeld held;
    CleanUp();
}

// SIGINT, SIGTERM, SIGHUP: the folder and the children go, and the signal
// then ends the benchmark as it ends any program, so that a shell or a
// script sees it.
void OnStopSignal(int sig)
{
    const int saved = errno;
    CleanUp();
    signal(sig, SIG_DFL);
    raise(sig);
    sigset_t just;
    sigemptyset(&just);
    sigaddset(&just, sig);
    sigprocmask(SIG_UNBLOCK, &just, nullptr);
    errno = saved;
}

// Empties the folder open at dir, no link followed. A pass that removed
// anything is followed by another, as entries removed while a folder is read
// may hide others from that read.
void EmptyFolder(int dir, int depth)
{
    alignas(8) char buf[2048];
    for (bool removed = true; removed;) {
        removed = false;
        if (lseek(dir, 0, SEEK_SET) < 0)
            return;
        long n;
        while ((n = syscall(SYS_getdents64, dir, buf, sizeof buf)) > 0) {
            // struct linux_dirent64: inode (8 bytes), offset (8), record
            // length (2), type (1), name.
            for (long at = 0; at < n;) {
                unsigned short length;
                std::memcpy(&length, buf + at + 16, sizeof length);
                unsigned char type = static_cast<unsigned char>(buf[at + 18]);
                const char* name = buf + at + 19;
                at += length;
                if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0')))
                    continue;
                if (type == DT_UNKNOWN) {
                    struct stat st;
                    if (fstatat(dir, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode))
                        type = DT_DIR;
                }
                if (type == DT_DIR && depth < 64) {
                    const int sub = openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                    if (sub >= 0) {
                        EmptyFolder(sub, depth + 1);
                        close(sub);
                    }
                    removed |= unlinkat(dir, name, AT_REMOVEDIR) == 0;
                } else {
                    removed |= unlinkat(dir, name, 0) == 0;
                }
            }
        }
    }
}

// An exception that nothing caught: one line and status 2, as every other
// stop, where abort would leave the folder and the children behind.
void OnTerminate()
{
    Stop(std::current_exception() ? CaughtReason() : "an exception that nothing caught");
}

int Millis(double seconds)
{
    return seconds < 1e6 ? static_cast<int>(seconds * 1000) + 1 : 1000000000;
}

void Forget(pid_t pid)
{
    for (int i = 0; i < kMostChildren; ++i)
        if (g_children[i] == pid)
            g_children[i] = 0;
}

} // namespace

void Start(const char* program)
{
    g_program = program;
    g_owner = getpid();
    cli::StartReport();
    // After the standard streams are opened: none of these takes their place.
    for (int i = 0; i < kReserved; ++i)
        g_reserve[i] = open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    for (int i = 0; i < kChangedCount; ++i)
        sigaction(kChanged[i], nullptr, &g_given[i]);
    // A write past a file size limit or to a pipe whose reader has gone
    // fails as one to a full disk does, and is reported.
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGXFSZ, &ignore, nullptr);
    sigaction(SIGPIPE, &ignore, nullptr);
    struct sigaction stop {};
    stop.sa_handler = OnStopSignal;
    stop.sa_mask = StopSignals();
    for (int i = 0; i < kChangedCount; ++i) {
        const int sig = kChanged[i];
        // One started with a stop ignored (nohup, a background job of a
        // script) keeps it ignored.
        if ((sig == SIGINT || sig == SIGTERM || sig == SIGHUP) && g_given[i].sa_handler != SIG_IGN)
            sigaction(sig, &stop, nullptr);
    }
    std::atexit(AtExit);
    std::set_terminate(OnTerminate);
}

double Now()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

std::string CaughtReason()
{
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::length_error&) {
        // A size beyond any memory.
        return "out of memory";
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "an exception that nothing caught";
    }
}

void Stop(const std::string& why)
{
    std::fflush(stdout);
    std::fprintf(stderr, "%s: stopped: %s\n", g_program, why.c_str());
    std::exit(2);
}

void FlushTable()
{
    const int reason = cli::ReportFailure();
    if (reason != 0)
        Stop(std::string("cannot write the standard output: ") + std::strerror(reason));
}

int Done(int status)
{
    FlushTable();
    return status;
}

std::string MakeTempFolder(const char* stem, bool keep)
{
    const char* tmp = std::getenv("TMPDIR");
    const std::string base = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
    std::string path = base + "/" + stem + "_XXXXXX";
    StopsHeld held;
    if (mkdtemp(&path[0]) == nullptr)
        Stop("cannot make a folder in " + base + ": " + std::strerror(errno));
    if (!keep) {
        if (path.size() >= sizeof g_folder) {
            rmdir(path.c_str());
            Stop("cannot make a folder in " + base + ": " + std::strerror(ENAMETOOLONG));
        }
        std::memcpy(g_folder, path.c_str(), path.size() + 1);
        g_folderSet = 1;
    }
    return path;
}

std::string NewFolder(const std::string& path)
{
    if (mkdir(path.c_str(), 0755) == 0)
        return "";
    return std::strerror(errno);
}

bool RemoveTree(const char* path)
{
    const int dir = open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir >= 0) {
        EmptyFolder(dir, 0);
        close(dir);
        rmdir(path);
    } else if (errno == ENOTDIR || errno == ELOOP) {
        unlink(path);
    }
    struct stat left;
    return lstat(path, &left) != 0 && errno == ENOENT;
}

NewFile::NewFile(const std::string& path, bool replace) : path_(path)
{
    const int fd = replace
                       ? open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666)
                       : open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        record_.reason = errno;
        return;
    }
    record_.fd = fd;
    stream_ = cli::RecordingStream(record_);
    if (stream_ == nullptr) {
        record_.reason = errno != 0 ? errno : ENOMEM;
        close(fd);
        record_.fd = -1;
    }
}

NewFile::~NewFile()
{
    if (stream_ != nullptr)
        std::fclose(stream_);
}

bool NewFile::Failed() const
{
    return record_.reason != 0 || (stream_ != nullptr && std::ferror(stream_));
}

std::string NewFile::Close()
{
    if (stream_ != nullptr) {
        cli::KeepWriteFailure(stream_, record_);
        cli::CloseRecorded(stream_, record_);
        stream_ = nullptr;
    }
    return Error();
}

std::string NewFile::Error() const
{
    if (!Failed())
        return "";
    return path_ + ": " + std::strerror(record_.reason != 0 ? record_.reason : EIO);
}

std::string WhyCannotRun(const std::string& program)
{
    struct stat st;
    if (stat(program.c_str(), &st) != 0)
        return std::strerror(errno);
    if (S_ISDIR(st.st_mode))
        return std::strerror(EISDIR);
    if (!S_ISREG(st.st_mode))
        return cli::NotRegularFile();
    if (access(program.c_str(), X_OK) != 0)
        return std::strerror(errno);
    return "";
}

pid_t Spawn(const std::function<void()>& inChild)
{
    // Nothing the table holds is written twice, should a child flush it.
    std::fflush(stdout);
    StopsHeld held;
    int slot = 0;
    while (slot < kMostChildren && g_children[slot] != 0)
        ++slot;
    if (slot == kMostChildren) {
        errno = EAGAIN;
        return -1;
    }
    const pid_t pid = fork();
    if (pid == 0) {
        setpgid(0, 0);
        for (int i = 0; i < kChangedCount; ++i)
            sigaction(kChanged[i], &g_given[i], nullptr);
        sigprocmask(SIG_SETMASK, &held.before(), nullptr);
        inChild();
        _exit(127);
    }
    if (pid > 0) {
        // Also here, so that the group is there before anything ends it.
        setpgid(pid, pid);
        g_children[slot] = pid;
    }
    return pid;
}

ChildEnd Await(pid_t pid, int fd, double seconds,
               const std::function<bool(const char*, size_t)>& take)
{
    ChildEnd end;
    double deadline = Now() + seconds;
    std::vector<char> buf(fd >= 0 ? 65536 : 0);
    while (fd >= 0) {
        const double left = deadline - Now();
        if (left <= 0) {
            end.timedOut = true;
            break;
        }
        pollfd p{fd, POLLIN, 0};
        const int k = poll(&p, 1, Millis(left));
        if (k < 0 && errno != EINTR)
            break;
        if (k <= 0)
            continue;
        const ssize_t got = read(fd, buf.data(), buf.size());
        if (got < 0 && (errno == EINTR || errno == EAGAIN))
            continue;
        if (got <= 0)
            break;
        if (take && take(buf.data(), static_cast<size_t>(got)))
            deadline = Now() + seconds;
    }
    // Its output has ended; the child has or is about to. Waited for through
    // a descriptor of the process where the system has them, so that the
    // time of its end is exact; else looked at every millisecond.
    int pidfd = end.timedOut ? -1 : static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    while (!end.timedOut) {
        const double left = deadline - Now();
        if (left <= 0) {
            end.timedOut = true;
            break;
        }
        if (pidfd >= 0) {
            pollfd p{pidfd, POLLIN, 0};
            const int k = poll(&p, 1, Millis(left));
            if (k > 0)
                break;
            if (k < 0 && errno != EINTR) {
                close(pidfd);
                pidfd = -1;
            }
            continue;
        }
        siginfo_t info;
        info.si_pid = 0;
        if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == pid)
            break;
        usleep(1000);
    }
    if (pidfd >= 0)
        close(pidfd);
    if (end.timedOut) {
        kill(-pid, SIGKILL);
        kill(pid, SIGKILL);
    }
    StopsHeld held;
    while (wait4(pid, &end.status, 0, &end.usage) < 0 && errno == EINTR) {
    }
    end.endedAt = Now();
    Forget(pid);
    return end;
}

std::string EndText(int status)
{
    if (WIFEXITED(status))
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        const int sig = WTERMSIG(status);
#if defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 32)
        if (const char* abbrev = sigabbrev_np(sig))
            return std::string("killed by SIG") + abbrev;
#endif
        return "killed by signal " + std::to_string(sig);
    }
    return "ended with wait status " + std::to_string(status);
}

} // namespace bench
