// The benchmarks run as a user runs them, each in a child process with a
// folder of its own: what they wrote, how they ended, what they left.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../support/child_result.h"

namespace benchtest {

namespace fs = std::filesystem;

// A folder of its own for each test: the child's working folder and its
// TMPDIR, where the benchmarks write their files.
class BenchRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "bench_cli_XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::create_directory(m_dir / "work");
        fs::create_directory(m_dir / "tmp");
    }
    void TearDown() override
    {
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    // Starts program with args; its output goes to files beside the folders.
    // It starts in m_cwd (the work folder unless set) with TMPDIR m_tmpdir
    // (the tmp folder unless set), and the signals as a shell leaves them:
    // SIGXFSZ at its default, which kills a process that writes past a file
    // size limit, unless m_ignoreXfsz; SIGPIPE, SIGINT, SIGTERM and SIGHUP
    // at theirs. Its standard output goes to outFd when that is given, else
    // to m_out when set (and is not read back); it starts with it closed
    // when m_closeOut.
    pid_t Launch(const std::string& program, const std::vector<std::string>& args, int outFd = -1)
    {
        std::vector<char*> argv{const_cast<char*>(program.c_str())};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const std::string out = (m_out.empty() ? m_dir / "stdout.txt" : m_out).string();
        const std::string err = (m_dir / "stderr.txt").string();
        const std::string tmp = (m_tmpdir.empty() ? m_dir / "tmp" : m_tmpdir).string();
        const std::string cwd = (m_cwd.empty() ? m_dir / "work" : m_cwd).string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int o = outFd >= 0 ? outFd : open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            const int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (o < 0 || e < 0 || dup2(o, 1) < 0 || dup2(e, 2) < 0 || chdir(cwd.c_str()) != 0 ||
                setenv("TMPDIR", tmp.c_str(), 1) != 0)
                _exit(126);
            for (int sig : {SIGXFSZ, SIGPIPE, SIGINT, SIGTERM, SIGHUP})
                signal(sig, SIG_DFL);
            sigset_t none;
            sigemptyset(&none);
            sigprocmask(SIG_SETMASK, &none, nullptr);
            if (m_ignoreXfsz && signal(SIGXFSZ, SIG_IGN) == SIG_ERR)
                _exit(126);
            if (m_closeOut)
                close(1);
            execvp(argv[0], argv.data());
            _exit(127);
        }
        return pid;
    }

    // Waits for a program that Launch started: how it ended and what it
    // wrote.
    Result Finish(pid_t pid)
    {
        Result r;
        int wstatus = 0;
        if (pid < 0 || waitpid(pid, &wstatus, 0) != pid)
            return r;
        r.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : 128 + WTERMSIG(wstatus);
        r.out = m_out.empty() && !m_closeOut ? ReadFile(m_dir / "stdout.txt") : "";
        r.err = ReadFile(m_dir / "stderr.txt");
        return r;
    }

    Result Run(const std::string& program, const std::vector<std::string>& args)
    {
        return Finish(Launch(program, args));
    }

    // Why no small file system can be made over dir here, empty when one
    // can: a tmpfs mounted in a mount namespace of its own, which needs the
    // right to make namespaces and mounts (refused to an ordinary user, in
    // a chroot, in many containers).
    std::string WhyNoSmallDisk(const fs::path& dir)
    {
        const Result made = Run("unshare", {"-rm", "sh", "-c",
                                            "mount -t tmpfs -o size=8k none \"$0\" && touch \"$0/x\"",
                                            dir.string()});
        if (made.status == 0)
            return "";
        return made.err.empty() ? "unshare ended with status " + std::to_string(made.status)
                                : made.err.substr(0, 200);
    }

    // Whether the benchmark left its folders as it found them: empty.
    bool LeftNothing() const
    {
        return fs::is_empty(m_dir / "work") && fs::is_empty(m_dir / "tmp");
    }

    // A program in the test's folder that stands in for the checker.
    std::string Script(const std::string& name, const std::string& body, unsigned mode = 0755)
    {
        const fs::path path = m_dir / name;
        std::ofstream(path) << "#!/bin/sh\n" << body;
        chmod(path.c_str(), mode);
        return path.string();
    }

    fs::path m_dir;
    fs::path m_cwd, m_tmpdir, m_out;
    bool m_ignoreXfsz = false;
    bool m_closeOut = false;
};

// The arguments of sh that run program under a file size limit set as a
// user sets it, by a shell's ulimit -f (blocks of 512 bytes or 1 KB,
// whichever the shell's), with the shell's signal dispositions.
inline std::vector<std::string> UnderFileSizeLimit(const std::string& program,
                                                   const std::vector<std::string>& args,
                                                   int blocks = 20)
{
    std::vector<std::string> all = {
        "-c", "ulimit -f " + std::to_string(blocks) + " || exit 125\nexec \"$0\" \"$@\"\n", program};
    all.insert(all.end(), args.begin(), args.end());
    return all;
}

} // namespace benchtest
