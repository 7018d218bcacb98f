// The checker where the system fails it: an open, a look at a file's kind,
// the listing of a folder or a read that fails with a given errno (a library
// preloaded into the run makes the call fail, as a failing disk or a machine
// out of memory would).  A failure of the machine stops the run with the
// report so far, one line naming the file and the system's reason, and
// status 2; a failure that is the file's own state (not there, no
// permission, ...) stays the finding it is without the fault.
#include <gtest/gtest.h>

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>

#include "checker_run.h"

namespace {

struct Fault {
    const char* call;  // open, read, fstat, opendir, readdir, fstatat
    const char* name;  // the file or folder
    int error;
    long after;        // read: bytes given first; readdir: entries
};

struct FaultedRun {
    std::string out, err;
    int status;
};

// Runs the checker in dir with the fault preloaded; -n -c before args.
FaultedRun RunFaulted(const std::string& dir, const Fault& f, const std::string& args)
{
    char errName[] = "/tmp/ibislint_fault_err_XXXXXX";
    const int errFd = mkstemp(errName);
    if (errFd >= 0) close(errFd);
    const std::string cmd = "cd '" + dir + "' && LD_PRELOAD='" FAULT_PRELOAD "' IBIS_FAULT_CALL=" +
                            f.call + " IBIS_FAULT_NAME='" + f.name + "' IBIS_FAULT_ERRNO=" +
                            std::to_string(f.error) + " IBIS_FAULT_AFTER=" +
                            std::to_string(f.after) + " '" IBISLINT "' -n -c " + args + " 2>" +
                            errName;
    FaultedRun r{"", "", -1};
    FILE* p = popen(cmd.c_str(), "r");
    if (p != nullptr) {
        char buf[4096];
        size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, n);
        const int st = pclose(p);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    std::ifstream in(errName, std::ios::binary);
    r.err.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    unlink(errName);
    return r;
}

std::string Banner(const std::string& file)
{
    return "\nChecking " + file + " for IBIS 5.0 Compatibility...\n\n";
}

std::string Stop(const std::string& file, int error)
{
    return "ibislint: " + file + ": " + strerror(error) + "\n";
}

// A component whose package model lies in p.pkg beside it, and a model
// whose [Algorithmic Model] names code.so and p2.ami: every kind of file the
// checks open, list or read besides the file named.
const char* const kIbs =
    "[IBIS Ver] 5.0\n[File Name] t.ibs\n[File Rev] 1.0\n[Component] chip\n"
    "[Manufacturer]\tM\n[Package]\nR_pkg 1 NA NA\nL_pkg 1n NA NA\nC_pkg 1p NA NA\n"
    "[Package Model] pm\n[Pin] signal_name model_name\n1 a GND\n2 b rx\n[Model] rx\n"
    "Model_type Input\nC_comp 1pF NA NA\nVinl = 0.8\nVinh = 2.0\n[Voltage Range] 3.3 NA NA\n"
    "[GND Clamp]\n-3.3 -100mA NA NA\n0.0 0.0 NA NA\n[Algorithmic Model]\n"
    "Executable Linux_gcc_64 code.so p2.ami\n[End Algorithmic Model]\n[End]\n";
const char* const kPkg =
    "[IBIS Ver] 5.0\n[File Name] p.pkg\n[File Rev] 1.0\n[Define Package Model] pm\n"
    "[Manufacturer] Acme\n[OEM] Acme\n[Description] Two pins\n[Number Of Pins] 2\n"
    "[Pin Numbers]\n1\n2\n[Model Data]\n[Inductance Matrix] Sparse_matrix\n[Row] 1\n1 1n\n"
    "[Row] 2\n2 1n\n[Capacitance Matrix] Sparse_matrix\n[Row] 1\n1 1p\n[Row] 2\n2 1p\n"
    "[End Model Data]\n[End Package Model]\n[End]\n";
const char* const kAmi =
    "(p2\n (Reserved_Parameters\n"
    "  (Init_Returns_Impulse (Usage Info) (Type Boolean) (Default True) (Description \"d\"))\n"
    "  (GetWave_Exists (Usage Info) (Type Boolean) (Default False) (Description \"d\")))\n)\n";

// The tab of line 5 is the one message of the file itself.
const std::string kTab = "W0921 (line    5) - IBIS files should not contain tab characters.\n";
const std::string kUpToPackage = Banner("t.ibs") + kTab + Banner("p2.ami");

class SystemFailure : public CheckerTempDir {
protected:
    void SetUp() override
    {
        CheckerTempDir::SetUp();
        Write("t.ibs", kIbs);
        Write("p.pkg", kPkg);
        Write("code.so", "x");
        Write("p2.ami", kAmi);
    }
};

struct StopCase {
    const char* label;
    Fault fault;
    std::string out;  // the report so far
    const char* file; // as standard error names it
};

// Each failure of the machine ends the run where it happens, never as a
// missing file (E0516, E4616, E4618) or a verdict on the part read.
TEST_F(SystemFailure, FailuresOfTheMachineStopTheRun)
{
    // Cut inside the line "[Model] rx", and at its start.
    const long model = (long)std::string(kIbs).find("[Model] rx");
    const StopCase cases[] = {
        {"ENOMEM at the open of the .pkg file", {"open", "p.pkg", ENOMEM, 0}, kUpToPackage,
         "p.pkg"},
        {"ENOMEM at the listing of its folder", {"opendir", ".", ENOMEM, 0}, kUpToPackage, "."},
        {"EIO from the listing's first read", {"readdir", ".", EIO, 0}, kUpToPackage, "."},
        {"ENOMEM from the listing after two names", {"readdir", ".", ENOMEM, 2}, kUpToPackage,
         "."},
        {"EIO at the look at a listed file's kind", {"fstatat", "p.pkg", EIO, 0}, kUpToPackage,
         "p.pkg"},
        {"EIO at a read of the .pkg file", {"read", "p.pkg", EIO, 100}, kUpToPackage, "p.pkg"},
        {"ENOMEM at the open of the code file", {"open", "code.so", ENOMEM, 0},
         Banner("t.ibs") + kTab, "code.so"},
        {"ENOMEM at the open of the .ami file", {"open", "p2.ami", ENOMEM, 0},
         Banner("t.ibs") + kTab, "p2.ami"},
        {"EIO at a read of the .ami file", {"read", "p2.ami", EIO, 30}, kUpToPackage, "p2.ami"},
        {"EIO at a read of the input, in a line", {"read", "t.ibs", EIO, model + 4},
         Banner("t.ibs") + kTab, "t.ibs"},
        {"EIO at a read of the input, at a line's start", {"read", "t.ibs", EIO, model},
         Banner("t.ibs") + kTab, "t.ibs"},
        {"EIO at the read of the input's version", {"read", "t.ibs", EIO, 0}, "", "t.ibs"},
        {"ENOMEM at the look at the input's kind", {"fstat", "t.ibs", ENOMEM, 0}, "", "t.ibs"},
        {"ENFILE at the open of the input", {"open", "t.ibs", ENFILE, 0}, "", "t.ibs"},
    };
    for (const StopCase& c : cases) {
        const FaultedRun r = RunFaulted(dir_, c.fault, "t.ibs");
        EXPECT_EQ(r.out, c.out) << c.label;
        EXPECT_EQ(r.err, Stop(c.file, c.fault.error)) << c.label;
        EXPECT_EQ(r.status, 2) << c.label;
    }
}

// Whether an errno is the file's own state decides between the finding it
// has always been and the stop.  At the code file's open, the .ami file's
// and the folder listing's.
TEST_F(SystemFailure, TheFilesOwnStateStaysAFinding)
{
    const std::string totals = "\nErrors  : 1\nWarnings: 1\n\nFile Failed\n";
    const std::string noCode =
        Banner("t.ibs") + kTab +
        "E4616 - Code file code.so not found. It was defined in [Algorithmic Model] for Model rx\n" +
        Banner("p2.ami") + Banner("p.pkg") + totals;
    const std::string noAmi =
        Banner("t.ibs") + kTab +
        "E4618 - AMI parameter file p2.ami not found. It was defined in [Algorithmic Model] for "
        "Model rx\n" +
        Banner("p.pkg") + totals;
    const std::string noPackage =
        kUpToPackage + "E0516 - Unable to find Package Model 'pm' for Component 'chip'\n" + totals;
    struct Site {
        const char* call;
        const char* name;
        const std::string& finding;
        std::string stopOut;
    } sites[] = {
        {"open", "code.so", noCode, Banner("t.ibs") + kTab},
        {"open", "p2.ami", noAmi, Banner("t.ibs") + kTab},
        {"opendir", ".", noPackage, kUpToPackage},
    };
    const int own[] = {ENOENT, ENOTDIR, EACCES,    EPERM,     ELOOP, ENAMETOOLONG,
                       EISDIR, ENXIO,   ENODEV,    EINVAL,    EOVERFLOW, EFBIG};
    const int machine[] = {ENOMEM, EIO, EMFILE, ENFILE, EAGAIN, EBUSY, ESTALE, ENOSPC};
    for (const Site& s : sites) {
        for (int e : own) {
            const FaultedRun r = RunFaulted(dir_, {s.call, s.name, e, 0}, "t.ibs");
            EXPECT_EQ(r.out, s.finding) << s.name << " " << strerror(e);
            EXPECT_EQ(r.err, "") << s.name << " " << strerror(e);
            EXPECT_EQ(r.status, 1) << s.name << " " << strerror(e);
        }
        for (int e : machine) {
            const FaultedRun r = RunFaulted(dir_, {s.call, s.name, e, 0}, "t.ibs");
            EXPECT_EQ(r.out, s.stopOut) << s.name << " " << strerror(e);
            EXPECT_EQ(r.err, Stop(s.name, e)) << s.name << " " << strerror(e);
            EXPECT_EQ(r.status, 2) << s.name << " " << strerror(e);
        }
    }
}

// The file named on the command line: its own state is reported as it
// always was, with the reason on standard error and status 1.
TEST_F(SystemFailure, TheNamedFilesOwnStateStaysAFinding)
{
    const struct {
        int error;
        const char* out;
    } cases[] = {
        {ENOENT,
         "E1905 - Unable To Open File 't.ibs'\nE0900 - Could not determine Version for file "
         "t.ibs\n\nErrors  : 2\n\nFile Failed\n"},
        {EACCES,
         "E1905 - Unable To Open File 't.ibs'\nE0900 - Could not determine Version for file "
         "t.ibs\n\nErrors  : 2\n\nFile Failed\n"},
    };
    for (const auto& c : cases) {
        const FaultedRun r = RunFaulted(dir_, {"open", "t.ibs", c.error, 0}, "t.ibs");
        EXPECT_EQ(r.out, c.out) << strerror(c.error);
        EXPECT_EQ(r.err, Stop("t.ibs", c.error)) << strerror(c.error);
        EXPECT_EQ(r.status, 1) << strerror(c.error);
    }
}

// Without a fault the preloaded library changes nothing: the clean run.
TEST_F(SystemFailure, WithoutAFaultTheRunIsClean)
{
    const FaultedRun r = RunFaulted(dir_, {"none", "", 0, 0}, "t.ibs");
    EXPECT_EQ(r.out, kUpToPackage + Banner("p.pkg") + "\nErrors  : 0\nWarnings: 1\n\nFile Passed\n");
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
}

}  // namespace
