// The numbered message log: exact output in both styles, wrapping windows,
// unknown codes, suppression, counters and the totals report.
#include "log_capture.h"
#include "tmpfile_switch.h"

#include <cmath>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using Log = LogCapture;


struct EntryCase {
    const char* label;
    void (*raise)(int, ...);
    const char* unnumbered;   // expected output, line 12
    const char* numbered;
    unsigned long* counter;   // null: not counted
};

const EntryCase kEntries[] = {
    {"Bug", ERRLOG_BugNew, "PROGRAM BUG - Unexpected '=' found\n", "B1918 - Unexpected '=' found\n", &gulBug_cnt},
    {"LineBug", ERRLOG_LineBugNew, "PROGRAM BUG (line   12) - Unexpected '=' found\n",
     "B1918 (line   12) - Unexpected '=' found\n", &gulBug_cnt},
    {"Error", ERRLOG_ErrorNew, "ERROR - Unexpected '=' found\n", "E1918 - Unexpected '=' found\n", &gulError_cnt},
    {"LineError", ERRLOG_LineErrorNew, "ERROR (line   12) - Unexpected '=' found\n",
     "E1918 (line   12) - Unexpected '=' found\n", &gulError_cnt},
    {"Warn", ERRLOG_WarnNew, "WARNING - Unexpected '=' found\n", "W1918 - Unexpected '=' found\n", &gulWarn_cnt},
    {"LineWarn", ERRLOG_LineWarnNew, "WARNING (line   12) - Unexpected '=' found\n",
     "W1918 (line   12) - Unexpected '=' found\n", &gulWarn_cnt},
    {"Caution", ERRLOG_CautionNew, "CAUTION - Unexpected '=' found\n", "C1918 - Unexpected '=' found\n",
     &gulCaution_cnt},
    {"Note", ERRLOG_NoteNew, "NOTE - Unexpected '=' found\n", "N1918 - Unexpected '=' found\n", nullptr},
    {"LineNote", ERRLOG_LineNoteNew, "NOTE (line   12) - Unexpected '=' found\n",
     "N1918 (line   12) - Unexpected '=' found\n", nullptr},
};

unsigned long Total() { return gulBug_cnt + gulError_cnt + gulWarn_cnt + gulCaution_cnt; }

} // namespace

TEST_F(Log, LineErrorDefaultStyleHasNoCodeAndFourColumnLine)
{
    PARSE_SetPosition("a.ibs", 7);
    ERRLOG_LineErrorNew(1909, "Vinl", "x");
    EXPECT_EQ(Take(), "ERROR (line    7) - Invalid Vinl Value (\"x\")\n");
    gbOldStyleErrors = 0;
    ERRLOG_LineErrorNew(1909, "Vinl", "x");
    EXPECT_EQ(Take(), "E1909 (line    7) - Invalid Vinl Value (\"x\")\n");
    EXPECT_EQ(gulError_cnt, 2u);
}

TEST_F(Log, LineNumberWiderThanFourColumnsIsNotCut)
{
    PARSE_SetPosition(nullptr, 123456);
    ERRLOG_LineWarnNew(1918);
    EXPECT_EQ(Take(), "WARNING (line 123456) - Unexpected '=' found\n");
    PARSE_SetPosition(nullptr, 0);
    ERRLOG_LineNoteNew(1918);
    EXPECT_EQ(Take(), "NOTE (line    0) - Unexpected '=' found\n");
}

TEST_F(Log, EveryNumberedEntryInBothStylesAndItsCounter)
{
    gbSuppressCautions = 0;
    PARSE_SetPosition(nullptr, 12);
    for (const EntryCase& c : kEntries) {
        SCOPED_TRACE(c.label);
        for (int numbered = 0; numbered < 2; ++numbered) {
            gbOldStyleErrors = !numbered;
            unsigned long before = c.counter ? *c.counter : 0;
            unsigned long total = Total();
            c.raise(1918);
            EXPECT_EQ(Take(), numbered ? c.numbered : c.unnumbered);
            if (c.counter) {
                EXPECT_EQ(*c.counter, before + 1);
                EXPECT_EQ(Total(), total + 1);
            } else {
                EXPECT_EQ(Total(), total);
            }
        }
    }
}

TEST_F(Log, UnnumberedEntriesPrintWithoutCodeInEitherStyle)
{
    struct Case {
        void (*raise)(const char*, ...);
        const char* expected;
    };
    const Case cases[] = {
        {ERRLOG_Bugx, "PROGRAM BUG - v=3\n"},
        {ERRLOG_LineBugx, "PROGRAM BUG (line   42) - v=3\n"},
        {ERRLOG_Errorx, "ERROR - v=3\n"},
        {ERRLOG_LineErrorx, "ERROR (line   42) - v=3\n"},
        {ERRLOG_Warnx, "WARNING - v=3\n"},
        {ERRLOG_LineWarnx, "WARNING (line   42) - v=3\n"},
        {ERRLOG_Cautionx, "CAUTION - v=3\n"},
        {ERRLOG_LineCautionx, "CAUTION (line   42) - v=3\n"},
        {ERRLOG_Notex, "NOTE - v=3\n"},
        {ERRLOG_LineNotex, "NOTE (line   42) - v=3\n"},
    };
    gbSuppressCautions = 0;
    gbOldStyleErrors = 0;
    PARSE_SetPosition(nullptr, 42);
    for (const Case& c : cases) {
        c.raise("v=%d", 3);
        EXPECT_EQ(Take(), c.expected);
    }
    // Two of each counted group; notes are never counted.
    EXPECT_EQ(gulBug_cnt, 2u);
    EXPECT_EQ(gulError_cnt, 2u);
    EXPECT_EQ(gulWarn_cnt, 2u);
    EXPECT_EQ(gulCaution_cnt, 2u);
}

// Each window, probed just outside and on both of its edges; the expected
// line is built from the prefix by hand.
TEST_F(Log, WrapWindowsPerSeverity)
{
    struct Case {
        const char* label;
        void (*raise)(const char*, ...);
        const char* prefix;  // text before " - "
        int lo, hi;          // window; lo 0 means never wrapped
    };
    const Case cases[] = {
        {"Error", ERRLOG_Errorx, "ERROR", 72, 75},
        {"LineError", ERRLOG_LineErrorx, "ERROR (line    5)", 60, 75},
        {"Warn", ERRLOG_Warnx, "WARNING", 70, 75},
        {"LineWarn", ERRLOG_LineWarnx, "WARNING (line    5)", 58, 75},
        {"Caution", ERRLOG_Cautionx, "CAUTION", 70, 75},
        {"LineCaution", ERRLOG_LineCautionx, "CAUTION (line    5)", 58, 75},
        {"Note", ERRLOG_Notex, "NOTE", 73, 75},
        {"LineNote", ERRLOG_LineNotex, "NOTE (line    5)", 61, 75},
        {"Bug", ERRLOG_Bugx, "PROGRAM BUG", 0, 0},
        {"LineBug", ERRLOG_LineBugx, "PROGRAM BUG (line    5)", 0, 0},
    };
    gbSuppressCautions = 0;
    PARSE_SetPosition(nullptr, 5);
    for (const Case& c : cases) {
        std::set<int> lengths = {40, 57, 58, 59, 60, 61, 69, 70, 71, 72, 73, 74, 75, 76, 77, 120};
        for (int len : lengths) {
            SCOPED_TRACE(std::string(c.label) + " length " + std::to_string(len));
            std::string text(len, 'x');
            bool wraps = c.lo != 0 && len >= c.lo && len <= c.hi;
            std::string expected = std::string(c.prefix) + (wraps ? " -\n    " : " - ") + text + "\n";
            c.raise("%s", text.c_str());
            EXPECT_EQ(Take(), expected);
        }
    }
}

TEST_F(Log, NumberedStyleWrapsAtTheSameWindow)
{
    gbOldStyleErrors = 0;
    // "Illegal number found '" + arg + "'" is 23 characters plus the argument.
    std::string arg49(49, 'd');  // 72 characters
    std::string arg48(48, 'd');  // 71 characters
    ERRLOG_ErrorNew(1922, arg49.c_str());
    EXPECT_EQ(Take(), "E1922 -\n    Illegal number found '" + arg49 + "'\n");
    ERRLOG_ErrorNew(1922, arg48.c_str());
    EXPECT_EQ(Take(), "E1922 - Illegal number found '" + arg48 + "'\n");
    PARSE_SetPosition(nullptr, 9);
    std::string arg37(37, 'd');  // 60 characters
    ERRLOG_LineErrorNew(1922, arg37.c_str());
    EXPECT_EQ(Take(), "E1922 (line    9) -\n    Illegal number found '" + arg37 + "'\n");
}

TEST_F(Log, UnknownCodeIsInfoWithCodeZeroAndCountsNothing)
{
    ERRLOG_ErrorNew(4242, "ignored");
    ERRLOG_LineWarnNew(-1);
    EXPECT_EQ(Take(), "");
    gbOldStyleErrors = 0;
    // Printed whatever the suppression switches say.
    gbSuppressErrors = 1;
    ERRLOG_ErrorNew(4242, "ignored");
    EXPECT_EQ(Take(), "I0000 - Error code doesn't exist.\n");
    // A line entry's unknown code carries no line part.
    PARSE_SetPosition(nullptr, 31);
    ERRLOG_LineWarnNew(-1);
    EXPECT_EQ(Take(), "I0000 - Error code doesn't exist.\n");
    EXPECT_EQ(Total(), 0u);
}

TEST_F(Log, SuppressionSilencesAndStopsCounting)
{
    struct Case {
        const char* label;
        void (*suppress)(int);
        int* flag;
        void (*raise)(int, ...);
        unsigned long* counter;
    };
    const Case cases[] = {
        {"bugs", ERRLOG_SuppressBugs, &gbSuppressBugs, ERRLOG_LineBugNew, &gulBug_cnt},
        {"errors", ERRLOG_SuppressErrors, &gbSuppressErrors, ERRLOG_LineErrorNew, &gulError_cnt},
        {"warns", ERRLOG_SuppressWarns, &gbSuppressWarns, ERRLOG_WarnNew, &gulWarn_cnt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.suppress(1);
        EXPECT_EQ(*c.flag, 1);
        c.raise(1918);
        EXPECT_EQ(Take(), "");
        EXPECT_EQ(*c.counter, 0u);
        c.suppress(0);
        c.raise(1918);
        EXPECT_NE(Take(), "");
        EXPECT_EQ(*c.counter, 1u);
    }
}

TEST_F(Log, CautionsSilentByDefaultNotesNeverCounted)
{
    ERRLOG_CautionNew(1918);
    ERRLOG_Cautionx("x");
    ERRLOG_LineCautionx("x");
    EXPECT_EQ(Take(), "");
    EXPECT_EQ(gulCaution_cnt, 0u);
    ERRLOG_NoteNew(1918);
    ERRLOG_Notex("x");
    EXPECT_EQ(Take(), "NOTE - Unexpected '=' found\nNOTE - x\n");
    EXPECT_EQ(Total(), 0u);
}

TEST_F(Log, OverlongMessageIsCutToTheBuffer)
{
    std::string huge(3 * ERRLOG_MESSAGE_SIZE, 'y');
    ERRLOG_Errorx("%s%s", huge.c_str(), "TAIL");
    std::string expected = "ERROR - " + std::string(ERRLOG_MESSAGE_SIZE - 1, 'y') + "\n";
    EXPECT_EQ(Take(), expected);
    // The cut applies to table formats too: 1912 quotes its source text.
    ERRLOG_LineErrorNew(1912, "Model", huge.c_str(), 20u);
    std::string line = Take();
    EXPECT_EQ(line.size(), std::strlen("ERROR (line    0) - ") + ERRLOG_MESSAGE_SIZE - 1 + 1);
    EXPECT_EQ(line.rfind("ERROR (line    0) - Model string 'yyy", 0), 0u);
}

// A NaN prints without its sign (one C library shows the sign bit, another
// does not), whatever the conversion and width, and the other conversions
// of the text stay as they were.
TEST_F(Log, NaNPrintsWithoutItsSign)
{
    const double negativeNaN = std::copysign(std::nan(""), -1.0);
    ERRLOG_Errorx("%5.2f|%g|%e|%s|%lu|%*lu|%d%%|%c|%.1f", negativeNaN, negativeNaN, std::nan(""),
                  "banana", 7ul, 4, 12ul, -3, 'x', -0.25);
    EXPECT_EQ(Take(), "ERROR -   nan|nan|nan|banana|7|  12|-3%|x|-0.2\n");
    ERRLOG_Errorx("%s", "a nan in a name");
    EXPECT_EQ(Take(), "ERROR - a nan in a name\n");
}

TEST_F(Log, TotalsWithNoMessage)
{
    ERRLOG_Totals();
    EXPECT_EQ(Take(), "Errors  : 0\n\nFile Passed\n");
}

TEST_F(Log, TotalsAfterOneWarning)
{
    ERRLOG_WarnNew(1918);
    Take();
    ERRLOG_Totals();
    EXPECT_EQ(Take(), "\nErrors  : 0\nWarnings: 1\n\nFile Passed\n");
}

TEST_F(Log, TotalsWithBugsErrorsAndCautionsFailAndDoNotReset)
{
    gbSuppressCautions = 0;
    ERRLOG_BugNew(1918);
    ERRLOG_ErrorNew(1918);
    ERRLOG_LineErrorNew(1918);
    ERRLOG_CautionNew(1918);
    Take();
    const char* expected = "\nBugs    : 1\nErrors  : 2\nCautions: 1\n\nFile Failed\n";
    ERRLOG_Totals();
    EXPECT_EQ(Take(), expected);
    ERRLOG_Totals();
    EXPECT_EQ(Take(), expected);
}

TEST_F(Log, TotalsWithCautionsOnlyPass)
{
    gulCaution_cnt = 3;
    ERRLOG_Totals();
    EXPECT_EQ(Take(), "Errors  : 0\nCautions: 3\n\nFile Passed\n");
}

TEST_F(Log, GetCountsFillsOnlyGivenPointers)
{
    gulBug_cnt = 1;
    gulError_cnt = 2;
    gulWarn_cnt = 3;
    unsigned long b = 9, e = 9, w = 9;
    ERRLOG_GetCounts(&b, &e, &w);
    EXPECT_EQ(b, 1u);
    EXPECT_EQ(e, 2u);
    EXPECT_EQ(w, 3u);
    ERRLOG_GetCounts(nullptr, &e, nullptr);
    EXPECT_EQ(e, 2u);
}

TEST(LogStream, NullStreamMeansStandardOutput)
{
    ResetLogState();
    ERRLOG_SetOutputFile(nullptr);
    ::testing::internal::CaptureStdout();
    ERRLOG_Errorx("to stdout");
    std::fflush(stdout);
    std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "ERROR - to stdout\n");
    EXPECT_EQ(gpLogFile, stdout);
    ERRLOG_SetOutputFile(nullptr);
    ResetLogState();
}

TEST(LogTable, OrderedUniqueCodesEachFoundByCode)
{
    ASSERT_GT(errorLogTableCount, 0);
    EXPECT_EQ(errorLogTable[0].iCode, 0);
    EXPECT_STREQ(errorLogTable[0].sFormat, "Error code doesn't exist.");
    for (int i = 0; i < errorLogTableCount; ++i) {
        if (i > 0) {
            EXPECT_LT(errorLogTable[i - 1].iCode, errorLogTable[i].iCode) << "row " << i;
        }
        ASSERT_NE(errorLogTable[i].sFormat, nullptr);
        EXPECT_EQ(BSearchErrorLogTable(errorLogTable[i].iCode), i);
    }
    for (int code : {-1, 1, 99, 1899, 1925, 99999})
        EXPECT_EQ(BSearchErrorLogTable(code), -1) << code;
}

TEST(LogTable, CommonServicesBlockIsComplete)
{
    // Every code of the common services' block has a row.
    for (int code = 1900; code <= 1924; ++code)
        EXPECT_GE(BSearchErrorLogTable(code), 0) << code;
    EXPECT_STREQ(errorLogTable[BSearchErrorLogTable(1906)].sFormat,
                 "Memory allocation failed.  This request %u.\n");
    EXPECT_STREQ(errorLogTable[BSearchErrorLogTable(1910)].sFormat,
                 "Suspicious %s %s Value (\"%s\"); Numeric in Scale");
    EXPECT_STREQ(errorLogTable[BSearchErrorLogTable(1924)].sFormat, "File Name Requires '.ami' Extension.");
}

// The common services' texts, byte for byte (hosts and scripts match them).
TEST(LogTable, CommonServicesTextsExact)
{
    struct Row {
        int code;
        const char* text;
    };
    const Row rows[] = {
        {1900, "File Name Requires '.ibs' Extension."},
        {1901, "Unable to append filename extension."},
        {1902, "File Name Requires '.ebd' Extension."},
        {1903, "File Name Requires '.pkg' Extension."},
        {1904, "Unable to assemble filename."},
        {1905, "Unable To Open File '%s%s'"},
        {1906, "Memory allocation failed.  This request %u.\n"},
        {1907, "Memory reallocation failed.  This request %u.\n"},
        {1908, "Unable to Allocate Memory: %s %d"},
        {1909, "Invalid %s Value (\"%s\")"},
        {1910, "Suspicious %s %s Value (\"%s\"); Numeric in Scale"},
        {1911, "Duplicate '%s' keyword."},
        {1912, "%s string '%s' is too long, truncating to %u characters."},
        {1913, "Zero length value for keyword '%s'."},
        {1914, "%s string '%s' is too long, maximum length %u allowed."},
        {1915, "Required keyword '%s' not found in file '%s'."},
        {1916, "Illegal use of Reserved Word '%s'."},
        {1917, "Found illegal %s character (code %x).%s"},
        {1918, "Unexpected '=' found"},
        {1919, "Unexpected token '%s' found in R/L/C section"},
        {1920, "Premature end of R/L/C section"},
        {1921, "Error parsing R/L/C section. Missing '='"},
        {1922, "Illegal number found '%s'"},
        {1923, "Numerical value expected"},
        {1924, "File Name Requires '.ami' Extension."},
    };
    for (const Row& r : rows) {
        int i = BSearchErrorLogTable(r.code);
        ASSERT_GE(i, 0) << r.code;
        EXPECT_STREQ(errorLogTable[i].sFormat, r.text) << r.code;
    }
}

// A copy of what the log prints is kept up to its limit and whole, or not at
// all: once the text passes the limit the copy is given up, even if later
// texts are short, while the log itself prints everything.
struct CaptureCase {
    const char* label;
    size_t most;
    std::vector<std::string> texts; // printed one after the other
    bool kept;
    bool message = false;           // then a numbered message of the reader
};

TEST_F(Log, CaptureKeepsUpToItsLimitOrNothing)
{
    const std::string ten(10, 'a'), big(70000, 'b');
    const CaptureCase cases[] = {
        {"nothing printed", 0, {}, true},
        {"10 bytes, limit 9", 9, {ten}, false},
        {"10 bytes, limit 10", 10, {ten}, true},
        {"two of 10 bytes, limit 19", 19, {ten, ten}, false},
        {"two of 10 bytes, limit 20", 20, {ten, ten}, true},
        {"over, then one that would fit", 15, {ten + ten, "c"}, false},
        {"1000 of 10 bytes, limit 10000", 10000, std::vector<std::string>(1000, ten), true},
        {"1000 of 10 bytes, limit 9999", 9999, std::vector<std::string>(1000, ten), false},
        {"70,000 bytes at once, limit 70,000", 70000, {big}, true},
        {"70,000 bytes at once, limit 69,999", 69999, {big}, false},
        {"a message", 100, {ten}, true, true},
    };
    for (const CaptureCase& c : cases) {
        std::string printed;
        for (const std::string& t : c.texts)
            printed += t;
        ERRLOG_BeginCapture(c.most);
        for (const std::string& t : c.texts)
            ERRLOG_PrintText(t.c_str());
        if (c.message) {
            // A message of the reader is kept as it is printed.
            PARSE_SetPosition("f.ami", 3);
            ERRLOG_LineErrorNew(1909, "Vinl", "x");
            printed += "ERROR (line    3) - Invalid Vinl Value (\"x\")\n";
        }
        char* copy = ERRLOG_EndCapture();
        if (c.kept) {
            ASSERT_NE(copy, nullptr) << c.label;
            EXPECT_EQ(std::string(copy), printed) << c.label;
        } else {
            EXPECT_EQ(copy, nullptr) << c.label;
        }
        free(copy);
        EXPECT_EQ(Take(), printed) << c.label;
        // Nothing is kept outside a capture, and the next one starts afresh.
        ERRLOG_PrintText("between\n");
        ERRLOG_BeginCapture(100);
        ERRLOG_PrintText("again\n");
        copy = ERRLOG_EndCapture();
        ASSERT_NE(copy, nullptr) << c.label;
        EXPECT_STREQ(copy, "again\n") << c.label;
        free(copy);
        EXPECT_EQ(Take(), "between\nagain\n") << c.label;
    }
}

// A spilling copy stays in memory up to its limit; past it the whole copy
// goes on in the temporary file, which prints back exactly what the log
// printed.  Without a temporary file, with one that takes no writes, or
// with one that cannot take the whole copy (a disk that fills part way, or
// on the very last byte, which only the final flush meets), the copy is
// given up, never kept short.
struct SpillCase {
    const char* label;
    size_t most;
    std::vector<std::string> texts;
    TmpfileMode mode;
    size_t bytes;   // of the mode
    enum { MEMORY, FILED, LOST } kept;
};

TEST_F(Log, SpillKeepsInMemoryThenInATemporaryFile)
{
    const std::string ten(10, 'a'), big(70000, 'b');
    const std::vector<std::string> thousand(1000, ten);
    const SpillCase cases[] = {
        {"nothing printed", 0, {}, TmpfileMode::Make, 0, SpillCase::MEMORY},
        {"10 bytes, limit 10", 10, {ten}, TmpfileMode::Make, 0, SpillCase::MEMORY},
        {"10 bytes, limit 9", 9, {ten}, TmpfileMode::Make, 0, SpillCase::FILED},
        {"10 bytes, limit 0", 0, {ten}, TmpfileMode::Make, 0, SpillCase::FILED},
        {"two of 10 bytes, limit 19", 19, {ten, ten}, TmpfileMode::Make, 0, SpillCase::FILED},
        {"over, then one that would fit", 15, {ten + ten, "c"}, TmpfileMode::Make, 0,
         SpillCase::FILED},
        {"1000 of 10 bytes, limit 9999", 9999, thousand, TmpfileMode::Make, 0, SpillCase::FILED},
        {"70,000 bytes at once, limit 69,999", 69999, {big}, TmpfileMode::Make, 0,
         SpillCase::FILED},
        {"70,000 bytes, watched", 0, {big}, TmpfileMode::Watched, 0, SpillCase::FILED},
        {"within, no file to be had", 10, {ten}, TmpfileMode::Refuse, 0, SpillCase::MEMORY},
        {"past, no file to be had", 19, {ten, ten}, TmpfileMode::Refuse, 0, SpillCase::LOST},
        {"past, a file that takes no writes", 19, {ten, ten}, TmpfileMode::Unwritable, 0,
         SpillCase::LOST},
        {"past, a disk that fills part way", 0, {big}, TmpfileMode::Fills, 40000,
         SpillCase::LOST},
        {"past, a disk that fills on the last byte", 19, {ten, ten}, TmpfileMode::Fills, 19,
         SpillCase::LOST},
        {"past, a disk with room for all of it", 0, {big}, TmpfileMode::Fills, 70000,
         SpillCase::FILED},
    };
    for (const SpillCase& c : cases) {
        std::string printed;
        for (const std::string& t : c.texts) printed += t;
        SetTmpfileMode(c.mode, c.bytes);
        ERRLOG_BeginSpill(c.most);
        for (const std::string& t : c.texts) ERRLOG_PrintText(t.c_str());
        ERRLOG_Spilled* spilled = reinterpret_cast<ERRLOG_Spilled*>(1);
        char* copy = ERRLOG_EndSpill(&spilled);
        EXPECT_EQ(TmpfileCalls(), c.kept == SpillCase::MEMORY ? 0 : 1) << c.label;
        EXPECT_EQ(Take(), printed) << c.label;
        switch (c.kept) {
        case SpillCase::MEMORY:
            EXPECT_EQ(spilled, nullptr) << c.label;
            ASSERT_NE(copy, nullptr) << c.label;
            EXPECT_EQ(std::string(copy), printed) << c.label;
            break;
        case SpillCase::FILED:
            EXPECT_EQ(copy, nullptr) << c.label;
            ASSERT_NE(spilled, nullptr) << c.label;
            // Twice: each print starts from the copy's beginning.
            for (int i = 0; i < 2; i++) {
                uint64_t n = 0;
                EXPECT_EQ(ERRLOG_PrintSpilled(spilled, &n), 1) << c.label;
                EXPECT_EQ(n, printed.size()) << c.label;
                EXPECT_EQ(Take(), printed) << c.label;
            }
            ERRLOG_FreeSpilled(spilled);
            break;
        case SpillCase::LOST:
            EXPECT_EQ(copy, nullptr) << c.label;
            EXPECT_EQ(spilled, nullptr) << c.label;
            break;
        }
        // No copy held: no temporary file left open.
        EXPECT_EQ(TmpfilesOpen(), 0) << c.label;
        SetTmpfileMode(TmpfileMode::Make);
        free(copy);
        // The plain capture that follows keeps nothing of it.
        ERRLOG_BeginCapture(5);
        ERRLOG_PrintText("again\n");
        copy = ERRLOG_EndCapture();
        EXPECT_EQ(copy, nullptr) << c.label;
        EXPECT_EQ(Take(), "again\n") << c.label;
    }
}

// A text of n bytes that differs from any other of the same tag and from
// any of its own shifts: numbered lines.
std::string Lines(char tag, size_t n)
{
    std::string text;
    for (size_t i = 0; text.size() < n; i++) text += tag + std::to_string(i) + "\n";
    text.resize(n);
    return text;
}

// Keeps text through a spill of limit 0, so that all of it goes to the
// temporary file.
ERRLOG_Spilled* Spill(const std::string& text)
{
    ERRLOG_BeginSpill(0);
    ERRLOG_PrintText(text.c_str());
    ERRLOG_Spilled* spilled = nullptr;
    free(ERRLOG_EndSpill(&spilled));
    return spilled;
}

class Spills : public Log {
protected:
    std::string Back(ERRLOG_Spilled* spilled)
    {
        Take();
        uint64_t n = 0;
        if (ERRLOG_PrintSpilled(spilled, &n) != 1) return "(failed at " + std::to_string(n) + ")";
        return Take();
    }
};

// Every copy held at once lies in one temporary file and prints back its
// own text in any order; the file goes when the last copy is freed, and the
// next copy makes a new one.
TEST_F(Spills, CopiesHeldAtOnceShareOneTemporaryFile)
{
    SetTmpfileMode(TmpfileMode::Watched);
    const std::string a = Lines('a', 100000), b = Lines('b', 70001), c = Lines('c', 5);
    std::vector<ERRLOG_Spilled*> held;
    for (const std::string* t : {&a, &b, &c}) {
        held.push_back(Spill(*t));
        ASSERT_NE(held.back(), nullptr);
    }
    Take();
    EXPECT_EQ(TmpfileCalls(), 1);
    EXPECT_EQ(TmpfilesOpen(), 1);
    EXPECT_EQ(Back(held[1]), b);
    EXPECT_EQ(Back(held[0]), a);
    EXPECT_EQ(Back(held[2]), c);
    // A copy made after prints keeps its own text and leaves the others'.
    held.push_back(Spill(a + b));
    Take();
    EXPECT_EQ(Back(held[3]), a + b);
    EXPECT_EQ(Back(held[1]), b);
    for (ERRLOG_Spilled* s : held) ERRLOG_FreeSpilled(s);
    EXPECT_EQ(TmpfilesOpen(), 0);
    ERRLOG_Spilled* again = Spill(c);
    Take();
    EXPECT_EQ(TmpfileCalls(), 2);
    EXPECT_EQ(Back(again), c);
    ERRLOG_FreeSpilled(again);
    EXPECT_EQ(TmpfilesOpen(), 0);
    SetTmpfileMode(TmpfileMode::Make);
}

// Copies made and freed one after the other, three held at a time, never
// all freed at once: the file holds no more than three copies (and a part
// block each), since each new copy takes the room a freed one gave back;
// 42 copies of 100,000 bytes went through it.
TEST_F(Spills, FreedCopiesGiveTheirRoomToTheNext)
{
    SetTmpfileMode(TmpfileMode::Watched);
    ERRLOG_Spilled* older = Spill(Lines('x', 100000));
    ERRLOG_Spilled* newer = Spill(Lines('y', 100000));
    for (int i = 0; i < 40; i++) {
        const std::string text = Lines((char)('A' + i % 26), 100000 - i);
        ERRLOG_Spilled* next = Spill(text);
        ASSERT_NE(next, nullptr) << i;
        ERRLOG_FreeSpilled(older);
        older = newer;
        newer = next;
        Take();
        EXPECT_EQ(Back(newer), text) << i;
    }
    EXPECT_EQ(TmpfileCalls(), 1);
    EXPECT_GE(TmpfileMostBytes(), 3u * 100000 - 2);
    EXPECT_LE(TmpfileMostBytes(), 3u * (100000 + 65536));
    ERRLOG_FreeSpilled(older);
    ERRLOG_FreeSpilled(newer);
    EXPECT_EQ(TmpfilesOpen(), 0);
    SetTmpfileMode(TmpfileMode::Make);
}

// A disk that fills while a copy is written: that copy is given up, those
// written before it still print back whole, and no further copy goes to
// the file until it has gone with the last copy held.
TEST_F(Spills, ADiskThatFillsLosesOnlyTheCopyItCannotHold)
{
    SetTmpfileMode(TmpfileMode::Fills, 150000);
    const std::string a = Lines('a', 100000), b = Lines('b', 100000);
    ERRLOG_Spilled* first = Spill(a);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(Spill(b), nullptr);
    EXPECT_EQ(Spill(Lines('c', 10)), nullptr);
    Take();
    EXPECT_EQ(Back(first), a);
    EXPECT_EQ(TmpfileCalls(), 1);
    ERRLOG_FreeSpilled(first);
    EXPECT_EQ(TmpfilesOpen(), 0);
    // A new file, with its own room.
    ERRLOG_Spilled* second = Spill(b);
    ASSERT_NE(second, nullptr);
    Take();
    EXPECT_EQ(Back(second), b);
    EXPECT_EQ(TmpfileCalls(), 2);
    ERRLOG_FreeSpilled(second);
    SetTmpfileMode(TmpfileMode::Make);
}

// A copy that cannot be read back prints what it read before the failure
// and says how much that was.
TEST_F(Spills, AFailedReadSaysHowMuchWasPrinted)
{
    const std::string text = Lines('r', 300000);
    for (size_t readable : {(size_t)0, (size_t)100000, (size_t)299999}) {
        SetTmpfileMode(TmpfileMode::ReadFails, readable);
        ERRLOG_Spilled* spilled = Spill(text);
        ASSERT_NE(spilled, nullptr) << readable;
        Take();
        uint64_t n = 12345;
        EXPECT_EQ(ERRLOG_PrintSpilled(spilled, &n), 0) << readable;
        const std::string out = Take();
        EXPECT_EQ(out.size(), n) << readable;
        EXPECT_LE(n, readable) << readable;
        EXPECT_EQ(out, text.substr(0, out.size())) << readable;
        if (readable == 0) {
            EXPECT_EQ(n, 0u);
        }
        ERRLOG_FreeSpilled(spilled);
        EXPECT_EQ(TmpfilesOpen(), 0) << readable;
    }
    SetTmpfileMode(TmpfileMode::Make);
}

// The bytes to leave out are left out of the output and of a copy being
// kept, across texts, and no more.
TEST_F(Log, SkipOutputLeavesOutTheFirstBytes)
{
    ERRLOG_BeginCapture(100);
    ERRLOG_SkipOutput(15);
    ERRLOG_PrintText("0123456789");
    ERRLOG_PrintText("abcdefghij");
    ERRLOG_PrintText("klm");
    char* copy = ERRLOG_EndCapture();
    ASSERT_NE(copy, nullptr);
    EXPECT_STREQ(copy, "fghijklm");
    free(copy);
    EXPECT_EQ(Take(), "fghijklm");
    // 0 ends what is left.
    ERRLOG_SkipOutput(5);
    ERRLOG_PrintText("ab");
    ERRLOG_SkipOutput(0);
    ERRLOG_PrintText("cd");
    EXPECT_EQ(Take(), "cd");
}
