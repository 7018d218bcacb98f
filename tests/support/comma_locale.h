// A locale that writes numbers with a decimal comma, made at test time: the
// machine need not have it installed. localedef builds de_DE.UTF-8 from
// glibc's locale sources (/usr/share/i18n, Debian's package "locales", which
// `bash run_tests.sh` installs) into a fresh folder; a process finds it there
// when LOCPATH names the folder as it sets its locale.
#pragma once

#include <sys/wait.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

class CommaLocale {
public:
    static constexpr const char* kName = "de_DE.UTF-8";

    // Makes the locale; on failure error() says why, and the tests that need
    // it fail with that text.
    CommaLocale()
    {
        const char* base = getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/comma_locale_XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            m_error = "cannot make a folder for the locale from " + pattern;
            return;
        }
        m_dir = pattern;
        const std::string target = (m_dir / kName).string();
        const std::string log = (m_dir / "localedef.txt").string();
        const pid_t pid = fork();
        if (pid == 0) {
            const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (out < 0 || dup2(out, 1) < 0 || dup2(out, 2) < 0)
                _exit(126);
            execlp("localedef", "localedef", "-i", "de_DE", "-f", "UTF-8", target.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        int status = 0;
        const bool ran = pid > 0 && waitpid(pid, &status, 0) == pid;
        std::error_code ec;
        if (ran && WIFEXITED(status) && WEXITSTATUS(status) == 0 &&
            std::filesystem::exists(m_dir / kName / "LC_NUMERIC", ec))
            return;
        std::ifstream in(log);
        std::ostringstream said;
        said << in.rdbuf();
        m_error = "cannot make the locale " + std::string(kName) + " that this test needs: localedef -i de_DE -f UTF-8 " +
                  target +
                  (!ran                     ? std::string(" did not run")
                   : WIFEXITED(status)      ? " exited with status " + std::to_string(WEXITSTATUS(status))
                                            : " ended by signal " + std::to_string(WTERMSIG(status))) +
                  (WIFEXITED(status) && WEXITSTATUS(status) == 127 ? " (no localedef on the PATH)" : "") +
                  ": " + said.str() +
                  " It needs glibc's localedef and its locale sources (/usr/share/i18n/locales/de_DE, "
                  "Debian's package \"locales\"); `bash run_tests.sh` installs them.";
    }

    ~CommaLocale()
    {
        std::error_code ec;
        if (!m_dir.empty())
            std::filesystem::remove_all(m_dir, ec);
    }

    CommaLocale(const CommaLocale&) = delete;
    CommaLocale& operator=(const CommaLocale&) = delete;

    bool ok() const { return m_error.empty(); }
    const std::string& error() const { return m_error; }
    // The folder to name in LOCPATH.
    const std::filesystem::path& dir() const { return m_dir; }

private:
    std::filesystem::path m_dir;
    std::string m_error;
};
