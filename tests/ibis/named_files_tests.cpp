// Files that a checked file names (the code and parameter files of an
// [Algorithmic Model], the part files of a board) and the .pkg files beside
// it, through the checker: only regular files are read, links followed, and
// an absolute name is found however the checked file itself was named.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

#include "checker_run.h"

namespace {

// Long enough for a run that would block or read without end to be caught,
// and far beyond what a run that reads small files takes.
const int kSeconds = 20;

// An .ibs file whose one model names files in its [Algorithmic Model].
std::string AlgmodIbs(const std::string& name, const std::vector<std::string>& executables)
{
    std::string text =
        "[IBIS Ver] 5.0\n[File Name] " + name + "\n[File Rev] 1.0\n[Component] chip\n"
        "[Manufacturer] Quenrix\n[Package]\nR_pkg 0.1 0.05 0.2\nL_pkg 1nH 0.5nH 2nH\n"
        "C_pkg 1pF 0.5pF 2pF\n[Pin] signal_name model_name R_pin L_pin C_pin\n1 rx clean\n"
        "2 gnd GND\n[Model] clean\nModel_type Input\nC_comp 1pF 0.8pF 1.2pF\nVinl = 0.8\n"
        "Vinh = 2.0\n[Voltage Range] 3.3 3.0 3.6\n[GND Clamp]\n-3.3 -100mA -90mA -110mA\n"
        "0.0 0.0 0.0 0.0\n3.3 0.0 0.0 0.0\n[Algorithmic Model]\n";
    for (const std::string& e : executables) text += "Executable " + e + "\n";
    return text + "[End Algorithmic Model]\n[End]\n";
}

const char kCleanAmi[] =
    "(clean (Reserved_Parameters\n"
    "  (Init_Returns_Impulse (Usage Info) (Type Boolean) (Default True) (Description \"d\"))\n"
    "  (GetWave_Exists (Usage Info) (Type Boolean) (Default True) (Description \"d\"))))\n";

// A board whose one path ends on pin 1 of the component in part.ibs.
const char kBoard[] =
    "[IBIS Ver] 4.2\n[File Name] board.ebd\n[File Rev] 1.0\n[Begin Board Description] b1\n"
    "[Manufacturer] Acme\n[Number Of Pins] 1\n[Pin List] signal_name\nA1 sig1\n"
    "[Path Description] p1\nPin A1 Len=0 R=1 / Node U1.1\n[Reference Designator Map]\n"
    "U1 part.ibs chip\n[End Board Description]\n[End]\n";

const char kPart[] =
    "[IBIS Ver] 4.2\n[File Name] part.ibs\n[File Rev] 1.0\n[Component] chip\n"
    "[Manufacturer] Acme\n[Package]\nR_pkg 0.1 0.05 0.2\nL_pkg 1nH 0.5nH 2nH\n"
    "C_pkg 1pF 0.5pF 2pF\n[Pin] signal_name model_name R_pin L_pin C_pin\n1 rx clean\n"
    "2 gnd GND\n[Model] clean\nModel_type Input\nC_comp 1pF 0.8pF 1.2pF\nVinl = 0.8\n"
    "Vinh = 2.0\n[Voltage Range] 3.3 3.0 3.6\n[GND Clamp]\n-3.3 -100mA -90mA -110mA\n"
    "0.0 0.0 0.0 0.0\n3.3 0.0 0.0 0.0\n[End]\n";

// A role: the file checked, the files beside it, the one file that each
// kind replaces, that file's regular content, and the message that a
// missing one gives.
struct Role {
    const char* name;
    const char* checked;
    const char* named;
    std::string namedText;
    std::vector<std::pair<std::string, std::string>> others;
    const char* missing;
};

const Role kRoles[] = {
    {"CodeFile", "am.ibs", "p.so", "\x7f" "ELF",
     {{"am.ibs", AlgmodIbs("am.ibs", {"Linux_gcc_64 p.so am.ami"})}, {"am.ami", kCleanAmi}},
     "E4616 - Code file p.so not found. It was defined in [Algorithmic Model] for Model clean\n"},
    {"ParameterFile", "am.ibs", "p.ami", kCleanAmi,
     {{"am.ibs", AlgmodIbs("am.ibs", {"Linux_gcc_64 code.so p.ami"})}, {"code.so", "\x7f" "ELF"}},
     "E4618 - AMI parameter file p.ami not found. It was defined in [Algorithmic Model] for "
     "Model clean\n"},
    {"BoardPartFile", "board.ebd", "part.ibs", kPart, {{"board.ebd", kBoard}},
     "E1905 - Unable To Open File 'part.ibs'\n"},
};

void PrintTo(const Role& r, std::ostream* os) { *os << r.name; }

// What stands under the named file's name; a kind that is a regular file
// behind a link reads as the file itself.
enum Made { kNotRegular, kRegular };

struct Kind {
    const char* name;
    Made made;
};

const Kind kKinds[] = {
    {"Fifo", kNotRegular},          {"LinkToDevZero", kNotRegular},
    {"LinkToDevUrandom", kNotRegular}, {"Folder", kNotRegular},
    {"Socket", kNotRegular},        {"LinkToFifo", kNotRegular},
    {"LinkToRegularFile", kRegular},
};

void PrintTo(const Kind& k, std::ostream* os) { *os << k.name; }

class NamedFileKinds : public CheckerTempDir,
                       public ::testing::WithParamInterface<std::tuple<Role, Kind>> {
protected:
    void TearDown() override
    {
        if (socket_ >= 0) close(socket_);
        CheckerTempDir::TearDown();
    }
    // Puts the kind under path; text is the named file's regular content.
    void Make(const Kind& kind, const std::string& path, const std::string& text)
    {
        const std::string k = kind.name;
        if (k == "Fifo") {
            ASSERT_EQ(mkfifo(path.c_str(), 0644), 0);
        } else if (k == "LinkToDevZero") {
            ASSERT_EQ(symlink("/dev/zero", path.c_str()), 0);
        } else if (k == "LinkToDevUrandom") {
            ASSERT_EQ(symlink("/dev/urandom", path.c_str()), 0);
        } else if (k == "Folder") {
            ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
        } else if (k == "Socket") {
            socket_ = socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(socket_, 0);
            sockaddr_un addr = {};
            addr.sun_family = AF_UNIX;
            ASSERT_LT(path.size(), sizeof addr.sun_path);
            strcpy(addr.sun_path, path.c_str());
            ASSERT_EQ(bind(socket_, (const sockaddr*)&addr, sizeof addr), 0);
        } else if (k == "LinkToFifo") {
            ASSERT_EQ(mkfifo((dir_ + "/target").c_str(), 0644), 0);
            ASSERT_EQ(symlink("target", path.c_str()), 0);
        } else {
            Write("target", text);
            ASSERT_EQ(symlink("target", path.c_str()), 0);
        }
    }
    int socket_ = -1;
};

// Each kind against the same files with the named one a regular file, and
// with it missing: a regular file behind a link reads as the file itself,
// anything else as the missing file, and no run blocks or reads without end.
TEST_P(NamedFileKinds, ReadOnlyWhenRegular)
{
    const Role& role = std::get<0>(GetParam());
    const Kind& kind = std::get<1>(GetParam());
    for (const auto& f : role.others) Write(f.first, f.second);
    const std::string args = std::string("-n -c ") + role.checked;
    const std::string named = dir_ + "/" + role.named;

    CheckerRun missing = RunChecker(dir_, args, nullptr, kSeconds);
    EXPECT_EQ(missing.status, 1);
    EXPECT_NE(missing.out.find(role.missing), std::string::npos) << missing.out;

    Write(role.named, role.namedText);
    CheckerRun regular = RunChecker(dir_, args, nullptr, kSeconds);
    EXPECT_EQ(regular.status, 0) << regular.out;
    EXPECT_EQ(regular.out.find(role.missing), std::string::npos) << regular.out;
    ASSERT_EQ(unlink(named.c_str()), 0);

    Make(kind, named, role.namedText);
    CheckerRun r = RunChecker(dir_, args, nullptr, kSeconds);
    EXPECT_NE(r.status, kCheckerTimedOut) << "the run did not end";
    const CheckerRun& same = kind.made == kRegular ? regular : missing;
    EXPECT_EQ(r.status, same.status);
    EXPECT_EQ(r.out, same.out);
}

INSTANTIATE_TEST_SUITE_P(
    RolesByKinds, NamedFileKinds, ::testing::Combine(::testing::ValuesIn(kRoles), ::testing::ValuesIn(kKinds)),
    [](const ::testing::TestParamInfo<std::tuple<Role, Kind>>& i) {
        return std::string(std::get<0>(i.param).name) + "_" + std::get<1>(i.param).name;
    });

// ---------------------------------------------------------------------------
// The .pkg files found beside the .ibs file: one that is a regular file once
// links are followed is searched and read as a regular file is, under its own
// name; anything else under a .pkg name is passed over, never waited on.

const char kTopIbs[] =
    "[IBIS Ver] 5.0\n[File Name] top.ibs\n[File Rev] 1.0\n[Component] chip\n"
    "[Manufacturer] Quenrix\n[Package]\nR_pkg 0.1 0.05 0.2\nL_pkg 1nH 0.5nH 2nH\n"
    "C_pkg 1pF 0.5pF 2pF\n[Package Model] QFP1\n[Pin] signal_name model_name\n1 a GND\n[End]\n";

const char kQfpPkg[] =
    "[IBIS Ver] 5.0\n[File Name] qfp.pkg\n[File Rev] 1.0\n[Define Package Model] QFP1\n"
    "[Manufacturer] Acme\n[OEM] Acme\n[Description] One pin\n[Number Of Pins] 1\n"
    "[Pin Numbers]\n1\n[Model Data]\n[Inductance Matrix] Full_matrix\n[Row] 1\n3n\n"
    "[Capacitance Matrix] Full_matrix\n[Row] 1\n1p\n[End Model Data]\n[End Package Model]\n"
    "[End]\n";

// The package file is found and read under the name it has beside the .ibs
// file.
const char kPackageFound[] =
    "\nChecking top.ibs for IBIS 5.0 Compatibility...\n\n"
    "\nChecking qfp.pkg for IBIS 5.0 Compatibility...\n\n"
    "Errors  : 0\n\nFile Passed\n";

// Nothing under the .pkg name is read: the model is missing.
const char kPackageMissing[] =
    "\nChecking top.ibs for IBIS 5.0 Compatibility...\n\n"
    "E0516 - Unable to find Package Model 'QFP1' for Component 'chip'\n"
    "\nErrors  : 1\n\nFile Failed\n";

// What top/qfp.pkg is; store/ beside top/ holds the shared files.
struct BesideCase {
    const char* name;
    void (*make)(const std::string& dir);
    const char* output;
    int status;
};

void PrintTo(const BesideCase& c, std::ostream* os) { *os << c.name; }

void WriteText(const std::string& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

void Link(const std::string& target, const std::string& path)
{
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

const BesideCase kBesideCases[] = {
    {"RegularFile", [](const std::string& d) { WriteText(d + "/top/qfp.pkg", kQfpPkg); },
     kPackageFound, 0},
    {"Link",
     [](const std::string& d) {
         WriteText(d + "/store/qfp.pkg", kQfpPkg);
         Link("../store/qfp.pkg", d + "/top/qfp.pkg");
     },
     kPackageFound, 0},
    {"ChainOfTwoLinks",
     [](const std::string& d) {
         WriteText(d + "/store/qfp-1.0.pkg", kQfpPkg);
         Link("qfp-1.0.pkg", d + "/store/current");
         Link("../store/current", d + "/top/qfp.pkg");
     },
     kPackageFound, 0},
    {"AbsoluteLink",
     [](const std::string& d) {
         WriteText(d + "/store/qfp.pkg", kQfpPkg);
         Link(d + "/store/qfp.pkg", d + "/top/qfp.pkg");
     },
     kPackageFound, 0},
    {"DanglingLink", [](const std::string& d) { Link("../store/qfp.pkg", d + "/top/qfp.pkg"); },
     kPackageMissing, 1},
    {"LinkToItself", [](const std::string& d) { Link("qfp.pkg", d + "/top/qfp.pkg"); },
     kPackageMissing, 1},
    {"LinkToFifo",
     [](const std::string& d) {
         ASSERT_EQ(mkfifo((d + "/store/qfp.pkg").c_str(), 0644), 0);
         Link("../store/qfp.pkg", d + "/top/qfp.pkg");
     },
     kPackageMissing, 1},
    {"ChainEndingInFifo",
     [](const std::string& d) {
         ASSERT_EQ(mkfifo((d + "/store/fifo").c_str(), 0644), 0);
         Link("fifo", d + "/store/current");
         Link("../store/current", d + "/top/qfp.pkg");
     },
     kPackageMissing, 1},
    {"Fifo", [](const std::string& d) { ASSERT_EQ(mkfifo((d + "/top/qfp.pkg").c_str(), 0644), 0); },
     kPackageMissing, 1},
    {"LinkToFolder",
     [](const std::string& d) {
         ASSERT_EQ(mkdir((d + "/store/qfp.pkg").c_str(), 0755), 0);
         Link("../store/qfp.pkg", d + "/top/qfp.pkg");
     },
     kPackageMissing, 1},
    {"LinkToDevZero", [](const std::string& d) { Link("/dev/zero", d + "/top/qfp.pkg"); },
     kPackageMissing, 1},
};

class PackageFileBeside : public CheckerTempDir, public ::testing::WithParamInterface<BesideCase> {};

TEST_P(PackageFileBeside, ReadWhenRegularOnceLinksAreFollowed)
{
    const BesideCase& c = GetParam();
    ASSERT_EQ(mkdir((dir_ + "/top").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/store").c_str(), 0755), 0);
    Write("top/top.ibs", kTopIbs);
    c.make(dir_);
    CheckerRun r = RunChecker(dir_ + "/top", "-n -c top.ibs", nullptr, kSeconds);
    EXPECT_NE(r.status, kCheckerTimedOut) << "the run did not end";
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.status, c.status);
}

INSTANTIATE_TEST_SUITE_P(Kinds, PackageFileBeside, ::testing::ValuesIn(kBesideCases),
                         [](const ::testing::TestParamInfo<BesideCase>& i) {
                             return std::string(i.param.name);
                         });

// ---------------------------------------------------------------------------
// One file under several names beside the .ibs file is looked into and read
// once: under the name where the file itself lies in the folder, else under
// the first of its names in byte order.  Copies are files of their own.

// The package file of kQfpPkg with its [File Name] line naming fileName.
std::string QfpPkg(const std::string& fileName)
{
    std::string text = kQfpPkg;
    const std::string line = "[File Name] qfp.pkg\n";
    text.replace(text.find(line), line.size(), "[File Name] " + fileName + "\n");
    return text;
}

void HardLink(const std::string& target, const std::string& path)
{
    ASSERT_EQ(link(target.c_str(), path.c_str()), 0) << path;
}

const BesideCase kNamesCases[] = {
    // A "current version" link sorts before the file it names.
    {"VersionLink",
     [](const std::string& d) {
         WriteText(d + "/top/qfp_v10.pkg", QfpPkg("qfp_v10.pkg"));
         Link("qfp_v10.pkg", d + "/top/qfp.pkg");
     },
     "\nChecking top.ibs for IBIS 5.0 Compatibility...\n\n"
     "\nChecking qfp_v10.pkg for IBIS 5.0 Compatibility...\n\n"
     "Errors  : 0\n\nFile Passed\n",
     0},
    {"ChainOfLinksInTheFolder",
     [](const std::string& d) {
         WriteText(d + "/top/qfp_v10.pkg", QfpPkg("qfp_v10.pkg"));
         Link("qfp_v10.pkg", d + "/top/current.pkg");
         Link("current.pkg", d + "/top/qfp.pkg");
     },
     "\nChecking top.ibs for IBIS 5.0 Compatibility...\n\n"
     "\nChecking qfp_v10.pkg for IBIS 5.0 Compatibility...\n\n"
     "Errors  : 0\n\nFile Passed\n",
     0},
    {"LinkSortedAfterTheFile",
     [](const std::string& d) {
         WriteText(d + "/top/qfp.pkg", kQfpPkg);
         Link("qfp.pkg", d + "/top/qfp_latest.pkg");
     },
     kPackageFound, 0},
    {"TwoLinksToOneSharedFile",
     [](const std::string& d) {
         WriteText(d + "/store/qfp.pkg", kQfpPkg);
         Link("../store/qfp.pkg", d + "/top/qfp.pkg");
         Link(d + "/store/qfp.pkg", d + "/top/qfp_current.pkg");
     },
     kPackageFound, 0},
    // Read once under the first name, whose [File Name] differs.
    {"TwoLinksReadUnderTheFirst",
     [](const std::string& d) {
         WriteText(d + "/store/qfp.pkg", kQfpPkg);
         Link("../store/qfp.pkg", d + "/top/qfp.pkg");
         Link("../store/qfp.pkg", d + "/top/a.pkg");
     },
     "\nChecking top.ibs for IBIS 5.0 Compatibility...\n\n"
     "\nChecking a.pkg for IBIS 5.0 Compatibility...\n\n"
     "E1014 (line    2) -\n    File name opened 'a.pkg' not the same as File_name 'qfp.pkg'.\n"
     "\nErrors  : 1\n\nFile Failed\n",
     1},
    // Each name of a hard link is the file itself: the first is read.
    {"HardLinks",
     [](const std::string& d) {
         WriteText(d + "/top/qfp.pkg", kQfpPkg);
         HardLink(d + "/top/qfp.pkg", d + "/top/a.pkg");
     },
     "\nChecking top.ibs for IBIS 5.0 Compatibility...\n\n"
     "\nChecking a.pkg for IBIS 5.0 Compatibility...\n\n"
     "E1014 (line    2) -\n    File name opened 'a.pkg' not the same as File_name 'qfp.pkg'.\n"
     "\nErrors  : 1\n\nFile Failed\n",
     1},
    // Two files with the same bytes are both read, the model twice.
    {"TwoCopies",
     [](const std::string& d) {
         WriteText(d + "/top/qfp.pkg", kQfpPkg);
         WriteText(d + "/top/qfp_copy.pkg", kQfpPkg);
     },
     "\nChecking top.ibs for IBIS 5.0 Compatibility...\n\n"
     "\nChecking qfp.pkg for IBIS 5.0 Compatibility...\n\n"
     "\nChecking qfp_copy.pkg for IBIS 5.0 Compatibility...\n\n"
     "E1014 (line    2) -\n"
     "    File name opened 'qfp_copy.pkg' not the same as File_name 'qfp.pkg'.\n"
     "E3410 - Define_Package_Model 'QFP1' is duplicated within the .ibs file.\n"
     "\nErrors  : 2\n\nFile Failed\n",
     1},
};

INSTANTIATE_TEST_SUITE_P(NamesOfOneFile, PackageFileBeside, ::testing::ValuesIn(kNamesCases),
                         [](const ::testing::TestParamInfo<BesideCase>& i) {
                             return std::string(i.param.name);
                         });

// ---------------------------------------------------------------------------
// Files under /proc say they are regular and empty; some never end when read
// (/proc/self/pagemap) or wait for data (/proc/kmsg).  Each file is read no
// further than the size it had when opened, so such a file reads as an empty
// one, wherever it is named, and the run ends at once.

// Far beyond a run that reads small files; a run that reads on stops here.
const int kProcSeconds = 60;
// A run that reads nothing of such a file ends at once; one that read all of
// /proc/self/pagemap (some 256 GB of page entries) took 40 s where this was
// written, under the kill timer, and must not pass for one that ended.
const double kEndsWithinSeconds = 10;

// The run with its wall time in seconds.
CheckerRun RunTimed(const std::string& dir, const std::string& args, std::string* err,
                    double* seconds)
{
    const auto start = std::chrono::steady_clock::now();
    CheckerRun r = RunChecker(dir, args, err, kProcSeconds);
    *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return r;
}

struct ProcCase {
    const char* name;
    void (*make)(const std::string& dir, const std::string& target);
    const char* args;
    const char* output;
};

void PrintTo(const ProcCase& c, std::ostream* os) { *os << c.name; }

const char kEmptyIbs[] =
    "E0900 - Could not determine Version for file p.ibs\n\nErrors  : 1\n\nFile Failed\n";

const ProcCase kProcCases[] = {
    {"PkgBesideTheIbs",
     [](const std::string& d, const std::string& target) {
         WriteText(d + "/top.ibs", kTopIbs);
         Link(target, d + "/qfp.pkg");
     },
     "-n -c top.ibs", kPackageMissing},
    {"ParameterFile",
     [](const std::string& d, const std::string& target) {
         WriteText(d + "/am.ibs", AlgmodIbs("am.ibs", {"Linux_gcc_64 code.so p.ami"}));
         WriteText(d + "/code.so", "\x7f" "ELF");
         Link(target, d + "/p.ami");
     },
     "-n -c am.ibs",
     "\nChecking am.ibs for IBIS 5.0 Compatibility...\n\n"
     "\nChecking p.ami for IBIS 5.0 Compatibility...\n\n"
     "E4620 - The AMI parameter file should start with a parenthesis\n"
     "\nErrors  : 1\n\nFile Failed\n"},
    {"OnTheCommandLine",
     [](const std::string& d, const std::string& target) { Link(target, d + "/p.ibs"); },
     "-n -c p.ibs", kEmptyIbs},
    // The part file's own pass gives its totals, then the board's.
    {"BoardPartFile",
     [](const std::string& d, const std::string& target) {
         WriteText(d + "/board.ebd", kBoard);
         Link(target, d + "/part.ibs");
     },
     "-n -c board.ebd",
     "\nChecking board.ebd for IBIS 4.2 Compatibility...\n\n"
     "E0900 - Could not determine Version for file part.ibs\n"
     "\nErrors  : 1\n\nFile Failed\n"
     "\nErrors  : 1\n\nFile Failed\n"},
};

class ProcFiles : public CheckerTempDir, public ::testing::WithParamInterface<ProcCase> {};

// The same files with the linked one an empty regular file give the same
// verdict; both end.
TEST_P(ProcFiles, ReadAsEmptyAndEnd)
{
    const ProcCase& c = GetParam();
    c.make(dir_, "empty");
    Write("empty", "");
    std::string err;
    CheckerRun empty = RunChecker(dir_, c.args, &err, kProcSeconds);
    EXPECT_EQ(empty.out, c.output);
    EXPECT_EQ(empty.status, 1);
    EXPECT_EQ(err, "");

    (void)system(("rm -rf '" + dir_ + "'/*").c_str());
    c.make(dir_, "/proc/self/pagemap");
    double seconds = 0;
    CheckerRun r = RunTimed(dir_, c.args, &err, &seconds);
    EXPECT_NE(r.status, kCheckerTimedOut) << "the run did not end";
    EXPECT_LT(seconds, kEndsWithinSeconds) << "the run read on";
    EXPECT_EQ(r.out, c.output);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(err, "");
}

INSTANTIATE_TEST_SUITE_P(Pagemap, ProcFiles, ::testing::ValuesIn(kProcCases),
                         [](const ::testing::TestParamInfo<ProcCase>& i) {
                             return std::string(i.param.name);
                         });

// /proc/kmsg waits for the kernel's next message when read, and a read takes
// the messages away from the system's log.  It opens only with the right to
// read the kernel log; where it does not open, it is a file that cannot be
// opened.
TEST_F(CheckerTempDir, KernelLogReadAsEmptyOrUnopened)
{
    struct stat st;
    if (stat("/proc/kmsg", &st) != 0) GTEST_SKIP() << "no /proc/kmsg";
    const int fd = open("/proc/kmsg", O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    const bool opens = fd >= 0;
    if (fd >= 0) close(fd);

    for (const ProcCase& c : kProcCases) {
        SCOPED_TRACE(c.name);
        (void)system(("rm -rf '" + dir_ + "'/*").c_str());
        c.make(dir_, "/proc/kmsg");
        std::string err;
        double seconds = 0;
        CheckerRun r = RunTimed(dir_, c.args, &err, &seconds);
        EXPECT_NE(r.status, kCheckerTimedOut) << "the run did not end";
        EXPECT_LT(seconds, kEndsWithinSeconds) << "the run waited";
        EXPECT_EQ(r.status, 1);
        if (opens || std::string(c.name) == "PkgBesideTheIbs") {
            // A .pkg that does not open is passed over as one without the
            // model is.
            EXPECT_EQ(r.out, c.output);
        } else if (std::string(c.name) == "BoardPartFile") {
            EXPECT_EQ(r.out,
                      "\nChecking board.ebd for IBIS 4.2 Compatibility...\n\n"
                      "E1905 - Unable To Open File 'part.ibs'\n"
                      "E0900 - Could not determine Version for file part.ibs\n"
                      "\nErrors  : 2\n\nFile Failed\n"
                      "\nErrors  : 2\n\nFile Failed\n");
        } else if (std::string(c.name) == "ParameterFile") {
            EXPECT_EQ(r.out,
                      "\nChecking am.ibs for IBIS 5.0 Compatibility...\n\n"
                      "E4618 - AMI parameter file p.ami not found. It was defined in "
                      "[Algorithmic Model] for Model clean\n"
                      "\nErrors  : 1\n\nFile Failed\n");
        } else {
            EXPECT_EQ(r.out,
                      "E1905 - Unable To Open File 'p.ibs'\n"
                      "E0900 - Could not determine Version for file p.ibs\n"
                      "\nErrors  : 2\n\nFile Failed\n");
        }
    }
}

// ---------------------------------------------------------------------------
// Absolute names.

// An [Algorithmic Model] whose lines name files by absolute paths ('@'
// stands for the folder abs/ of the test directory); the checker's whole
// output without its banners, and how many banners it printed (the .ibs
// file's and one per parameter file read).
struct AbsoluteCase {
    const char* name;
    std::vector<std::string> executables;
    std::string output;
    int banners;
    int status;
};

// The totals of a run without messages follow the last banner directly.
const std::string kPassed = "Errors  : 0\n\nFile Passed\n";

const AbsoluteCase kAbsoluteCases[] = {
    {"ParameterFile", {"Linux_gcc_64 code.so @/p.ami"}, kPassed, 2, 0},
    {"CodeFile", {"Linux_gcc_64 @/code.so rel.ami"}, kPassed, 2, 0},
    // The newest line is checked first: after the read of the absolute
    // parameter file, the relative names are still looked for beside the
    // .ibs file.
    {"AbsoluteThenRelative",
     {"Windows_VisualStudio_32 code.so rel.ami", "Linux_gcc_64 @/code.so @/p.ami"}, kPassed, 3, 0},
    {"Missing",
     {"Linux_gcc_64 @/none.so @/none.ami"},
     "E4616 - Code file @/none.so not found. It was defined in [Algorithmic Model] for Model clean\n"
     "E4618 - AMI parameter file @/none.ami not found. It was defined in [Algorithmic Model] for "
     "Model clean\n"
     "\nErrors  : 2\n\nFile Failed\n",
     1, 1},
};

void PrintTo(const AbsoluteCase& c, std::ostream* os) { *os << c.name; }

std::string Expand(std::string text, const std::string& abs)
{
    for (size_t at = text.find('@'); at != std::string::npos; at = text.find('@', at + abs.size()))
        text.replace(at, 1, abs);
    return text;
}

// The output without the reader's banners, and their number.
std::string WithoutBanners(const std::string& out, int* banners)
{
    const std::string start = "\nChecking ", end = " Compatibility...\n\n";
    std::string rest;
    *banners = 0;
    size_t from = 0;
    for (size_t at; (at = out.find(start, from)) != std::string::npos;) {
        size_t stop = out.find(end, at);
        if (stop == std::string::npos) break;
        rest += out.substr(from, at - from);
        from = stop + end.size();
        ++*banners;
    }
    return rest + out.substr(from);
}

class AbsoluteNames : public CheckerTempDir, public ::testing::WithParamInterface<AbsoluteCase> {};

// The .ibs file named bare, with "./", by its absolute path, and with its
// folder from the parent folder: one verdict and one set of messages.
TEST_P(AbsoluteNames, OneVerdictHoweverTheIbsFileIsNamed)
{
    const AbsoluteCase& c = GetParam();
    const std::string abs = dir_ + "/abs";
    ASSERT_LE(abs.size() + strlen("/none.ami"), 44u) << "the names must fit their fields";
    ASSERT_EQ(mkdir(abs.c_str(), 0755), 0);
    ASSERT_EQ(mkdir((dir_ + "/sub").c_str(), 0755), 0);
    Write("abs/code.so", "\x7f" "ELF");
    Write("abs/p.ami", kCleanAmi);
    Write("sub/code.so", "\x7f" "ELF");
    Write("sub/rel.ami", kCleanAmi);
    std::vector<std::string> lines;
    for (const std::string& e : c.executables) lines.push_back(Expand(e, abs));
    Write("sub/amabs.ibs", AlgmodIbs("amabs.ibs", lines));
    const std::string sub = dir_ + "/sub";
    const struct {
        std::string dir, name;
    } spellings[] = {
        {sub, "amabs.ibs"}, {sub, "./amabs.ibs"}, {sub, sub + "/amabs.ibs"}, {dir_, "sub/amabs.ibs"},
    };
    for (const auto& s : spellings) {
        SCOPED_TRACE(s.name);
        CheckerRun r = RunChecker(s.dir, "-n -c " + s.name, nullptr, kSeconds);
        int banners = 0;
        EXPECT_EQ(WithoutBanners(r.out, &banners), Expand(c.output, abs));
        EXPECT_EQ(banners, c.banners) << r.out;
        EXPECT_EQ(r.status, c.status);
    }
}

INSTANTIATE_TEST_SUITE_P(Names, AbsoluteNames, ::testing::ValuesIn(kAbsoluteCases),
                         [](const ::testing::TestParamInfo<AbsoluteCase>& i) {
                             return std::string(i.param.name);
                         });

}  // namespace
