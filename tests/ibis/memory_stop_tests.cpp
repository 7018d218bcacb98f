// Memory that runs out in the checks' own tables and indexes (everything
// the reader does not allocate itself) is said as such. For every
// allocation of a check, in turn, the allocation and all after it fail, as
// when memory is gone: the check then either stops with std::bad_alloc,
// which the program turns into "out of memory", after a report that is the
// start of the full one; or it reports exactly what the full check reports
// (a table that falls back to a walk); or it names the memory it could not
// get. It never goes on with a message lost, gained or changed, such as a
// repeat left unreported or a package model reported as missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <new>
#include <string>

#include "cmn.h"
#include "counting_new.h"
#include "ibis.h"
#include "parse.h"

namespace {

std::string Slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const char kStopped[] = "<out of memory>\n";

struct Outcome {
    std::string report; // standard output, then kStopped when the check stopped
    long allocations = -1; // of a check that ran to its end
    bool exited = false;
};

// One read and check of file (of type) in dir, in a child process, with
// every allocation from the failFrom-th of the check on refused (none when
// failFrom is negative).
Outcome Check(const std::string& dir, const std::string& file, int type, long failFrom)
{
    const std::string out = dir + "/.report", count = dir + "/.count";
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        const int fd = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || dup2(fd, 1) < 0 || chdir(dir.c_str()) != 0)
            _exit(120);
        const long start = quenrix_test::AllocationCount();
        if (failFrom >= 0)
            quenrix_test::FailAllocationsFrom(start + failFrom);
        try {
            if (INIT()) {
                if (PARSE(file.c_str(), type))
                    (TEST)(type, 0);
            }
            FINI();
        } catch (const std::bad_alloc&) {
            std::fflush(stdout);
            if (write(1, kStopped, sizeof kStopped - 1) < 0)
                _exit(121);
            _exit(0);
        }
        std::fflush(stdout);
        const long made = quenrix_test::AllocationCount() - start;
        quenrix_test::FailAllocationsFrom(-1);
        std::FILE* c = std::fopen(count.c_str(), "w");
        if (c == nullptr || std::fprintf(c, "%ld\n", made) < 0 || std::fclose(c) != 0)
            _exit(122);
        _exit(0);
    }
    Outcome o;
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) != pid)
        return o;
    o.exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    o.report = Slurp(out);
    const std::string made = Slurp(count);
    if (!made.empty())
        o.allocations = std::atol(made.c_str());
    unlink(out.c_str());
    unlink(count.c_str());
    return o;
}

bool StartsWith(const std::string& s, const std::string& head)
{
    return s.size() >= head.size() && s.compare(0, head.size(), head) == 0;
}

bool NamesMemory(const std::string& report)
{
    return report.find("Unable to allocate") != std::string::npos ||
           report.find("Memory allocation failed") != std::string::npos;
}

// Checks file under every point at which memory can run out (every
// allocation, up to about 1,500 points spread over the check).
void EveryFailureIsSaid(const std::string& dir, const std::string& file, int type,
                        const char* mustHold)
{
    const Outcome full = Check(dir, file, type, -1);
    ASSERT_TRUE(full.exited);
    ASSERT_GT(full.allocations, 0);
    ASSERT_NE(full.report.find(mustHold), std::string::npos) << full.report;
    const long step = full.allocations / 1500 + 1;
    for (long n = 0; n < full.allocations; n += step) {
        const Outcome o = Check(dir, file, type, n);
        ASSERT_TRUE(o.exited) << "allocation " << n << ": the check did not end in order";
        if (o.report == full.report || NamesMemory(o.report))
            continue;
        const size_t stop = o.report.size() - (sizeof kStopped - 1);
        ASSERT_TRUE(o.report.size() >= sizeof kStopped - 1 &&
                    o.report.compare(stop, std::string::npos, kStopped) == 0)
            << "allocation " << n << " of " << full.allocations
            << " failed, and the check went on to another report:\n"
            << o.report << "\ninstead of:\n"
            << full.report;
        ASSERT_TRUE(StartsWith(full.report, o.report.substr(0, stop)))
            << "allocation " << n << " of " << full.allocations
            << " failed, and the report so far is not the full report's start:\n"
            << o.report << "\nfull:\n"
            << full.report;
    }
}

// Each file holds what one table or index of the checks finds: a repeat it
// reports, or a package model it looks for.
TEST(CheckerMemoryStop, EveryFailureStopsTheCheckOrIsSaid)
{
    const struct {
        const char* file;
        int type;
        const char* mustHold; // what the table or index finds
    } cases[] = {
        {"pkgpins.pkg", FILE_PKG, "Duplicate Pin"},            // the package pins' index
        {"pkgmtx.pkg", FILE_PKG, "Repeated ROW"},              // the matrix rows' names
        {"rows_curves.ibs", FILE_IBS, "repeated in the First Column"}, // x in a table
        {"mdl_drvsh.ibs", FILE_IBS, "previously used in this Driver Schedule"},
        {"ebd_repeat.ebd", FILE_EBD, "Duplicate Pin"},         // a board's pin names
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EveryFailureIsSaid(IBIS_FIXTURES, c.file, c.type, c.mustHold);
    }
}

// The package search, through a folder where one .pkg file has many names:
// memory that runs out while it scans the folder or merges the names is not
// a package model that cannot be found.
TEST(CheckerMemoryStop, PackageSearchStopsInsteadOfMissingTheModel)
{
    char tmpl[] = "/tmp/ibis_memstop_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    const std::string dir = tmpl;
    {
        std::ofstream ibs(dir + "/chip.ibs", std::ios::binary);
        ibs << "[IBIS Ver] 5.0\n[File Name] chip.ibs\n[File Rev] 1.0\n[Component] chip\n"
               "[Manufacturer] Nobody\n[Package Model] QFP1\n"
               "[Pin] signal_name model_name\n1 a in\n"
               "[Model] in\nModel_type Input\nC_comp 1p NA NA\nVinl = 0.8\nVinh = 2.0\n"
               "[Voltage Range] 3.3 NA NA\n[End]\n";
        std::ofstream pkg(dir + "/qfp1.pkg", std::ios::binary);
        pkg << "[IBIS Ver] 5.0\n[File Name] qfp1.pkg\n[File Rev] 1.0\n"
               "[Define Package Model] QFP1\n[Manufacturer] Nobody\n[OEM] Nobody\n"
               "[Description] one pin\n[Number Of Sections] 1\n[Number Of Pins] 1\n"
               "[Pin Numbers]\n1\n[Model Data]\n[Resistance Matrix] Diagonal_matrix\n"
               "[Row] 1\n0.1\n[Inductance Matrix] Diagonal_matrix\n[Row] 1\n1n\n"
               "[Capacitance Matrix] Diagonal_matrix\n[Row] 1\n1p\n[End Model Data]\n"
               "[End Package Model]\n[End]\n";
    }
    for (int i = 0; i < 40; i++) {
        const std::string link = dir + "/qfp1_" + std::to_string(i) + ".pkg";
        ASSERT_EQ(symlink("qfp1.pkg", link.c_str()), 0);
    }
    const Outcome full = Check(dir, "chip.ibs", FILE_IBS, -1);
    EXPECT_EQ(full.report.find("Unable to find Package Model"), std::string::npos) << full.report;
    EveryFailureIsSaid(dir, "chip.ibs", FILE_IBS, "Errors");
    std::string rm = "rm -rf '" + dir + "'";
    EXPECT_EQ(std::system(rm.c_str()), 0);
}

} // namespace
