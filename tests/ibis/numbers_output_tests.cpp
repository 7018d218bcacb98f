// Numbers that the reader cannot hold: counts past 32 bits and values that
// are not finite.  Each is put in place of one value of a clean file and must
// give the field's message for a value that is not a number, and fail the
// file, on every platform (the Windows comparison runs the same fixtures).
// And counts read from a number with text after it, which are checked as the
// count read.
#include <gtest/gtest.h>

#include <ctype.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "checker_run.h"

namespace {

std::string ReadFixture(const std::string& name)
{
    std::ifstream in(std::string(IBIS_FIXTURES) + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReplaceAll(std::string s, const std::string& from, const std::string& to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
    return s;
}

// The three clean files, one value of one of them written anew.
class NumberFiles : public CheckerTempDir {
protected:
    void WriteFiles(const std::string& file = "", const std::string& from = "",
                    const std::string& to = "")
    {
        for (const char* name : {"numbers.ibs", "numbers.ebd", "pkgclean.pkg"}) {
            std::string text = ReadFixture(name);
            ASSERT_FALSE(text.empty()) << name;
            if (file == name) {
                size_t at = text.find(from);
                ASSERT_NE(at, std::string::npos) << from;
                text.replace(at, from.size(), to);
            }
            Write(name, text);
        }
    }
};

TEST_F(NumberFiles, CleanFilesPass)
{
    WriteFiles();
    // The board's check reads and checks numbers.ibs too.
    for (const char* name : {"numbers.ibs", "numbers.ebd", "pkgclean.pkg"}) {
        CheckerRun r = RunChecker(dir_, std::string("-n -c ") + name);
        EXPECT_EQ(r.status, 0) << name << "\n" << r.out;
        EXPECT_NE(r.out.find("\nErrors  : 0\n"), std::string::npos) << name << "\n" << r.out;
        EXPECT_EQ(r.out.find("File Failed"), std::string::npos) << name << "\n" << r.out;
    }
}

// One place of a value: the text found in the clean file, the text put in
// its stead with %V for the value, the message line that names it, and the
// word the reader takes the value from (which messages quote).
struct Field {
    const char* name;
    const char* file;
    const char* from;
    const char* to;
    const char* message;
    const char* word;
};

struct ValueCase {
    Field field;
    const char* value;
};

void PrintTo(const ValueCase& c, std::ostream* os) { *os << c.field.name << " " << c.value; }


class BadNumber : public NumberFiles, public ::testing::WithParamInterface<ValueCase> {
protected:
    // The whole output with the field's value replaced: the value itself, or
    // a plain word for the reference run.
    CheckerRun RunWith(const std::string& value)
    {
        const Field& f = GetParam().field;
        WriteFiles(f.file, f.from, ReplaceAll(f.to, "%V", value));
        return RunChecker(dir_, std::string("-n -c ") + f.file);
    }
};

// The value gives the field's message and fails the file, and the whole
// output is that of a word that is no number at all, the value's own text
// aside where a message quotes it.
TEST_P(BadNumber, IsNoNumber)
{
    const ValueCase& c = GetParam();
    const std::string word = "bad";
    CheckerRun reference = RunWith(word);
    CheckerRun run = RunWith(c.value);
    std::string quotedWord = ReplaceAll(c.field.word, "%V", word);
    std::string quotedValue = ReplaceAll(c.field.word, "%V", c.value);
    std::string expected = ReplaceAll(reference.out, "\"" + quotedWord + "\"", "\"" + quotedValue + "\"");
    expected = ReplaceAll(expected, "'" + quotedWord + "'", "'" + quotedValue + "'");
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 1);
    std::string message = ReplaceAll(c.field.message, "%V", c.value);
    EXPECT_NE(run.out.find("\n" + message + "\n"), std::string::npos) << message << "\n" << run.out;
    EXPECT_NE(run.out.find("\nFile Failed\n"), std::string::npos) << run.out;
}

// A typ value just past the tie between 56990587802768096 and the next double
// up, 56990587802768104 (its min), by a digit after 800 zeros: it reads as
// the min and lies between min and max; just below the tie it reads as the
// double below the min.  (Lines that long and values that large have their
// own messages.)
TEST_F(NumberFiles, TypPastATieIsReadByItsLastDigit)
{
    const std::string zeros(800, '0');
    const std::string head = "\nChecking numbers.ibs for IBIS 5.0 Compatibility...\n\n"
                             "E0905 (line   10) - Exceeds 120 chararacters.\n";
    const std::string range = "W1710 - CMPT 'chip': Rpkg TYP value 5.69906e+16 Ohms not within expected range "
                              "(0 Ohms, 50 Ohms)\n"
                              "W1710 - CMPT 'chip': Rpkg MIN value 5.69906e+16 Ohms not within expected range "
                              "(0 Ohms, 50 Ohms)\n"
                              "W1710 - CMPT 'chip': Rpkg MAX value 6e+16 Ohms not within expected range "
                              "(0 Ohms, 50 Ohms)\n";
    const struct {
        std::string typ;
        std::string expected;
    } cases[] = {
        {"56990587802768100." + zeros + "1", head + range + "\nErrors  : 1\nWarnings: 3\n\nFile Failed\n"},
        {"56990587802768099." + std::string(800, '9'),
         head + "W3903 (line   10) - Typ value is not in between Min and Max \n" + range +
             "\nErrors  : 1\nWarnings: 4\n\nFile Failed\n"},
    };
    for (const auto& c : cases) {
        WriteFiles("numbers.ibs", "R_pkg 0.2 0.1 0.3", "R_pkg " + c.typ + " 56990587802768104 6e16");
        CheckerRun r = RunChecker(dir_, "-n -c numbers.ibs");
        EXPECT_EQ(r.out, c.expected) << c.typ.substr(0, 20);
        EXPECT_EQ(r.status, 1);
    }
}

// Fields of the three files that take a value with scale and unit: table
// rows, sub-parameters, [Package], pins, ramps, matrix rows and the R/L/C
// sections of packages and boards.
const Field kValueFields[] = {
    {"IvRow", "numbers.ibs", "3.3 0.1 0.1 0.1", "3.3 %V 0.1 0.1",
     "E1909 (line   28) - Invalid Typical Value (\"%V\")", "%V"},
    {"WaveformRow", "numbers.ibs", "1n 1.988 1.807 2.169", "1n 1.988 %V 2.169",
     "E1909 (line   44) - Invalid Minimum Value (\"%V\")", "%V"},
    {"CComp", "numbers.ibs", "C_comp 2pF", "C_comp %VpF",
     "E1909 (line   18) - Invalid Typical Value (\"%VpF\")", "%VpF"},
    {"Package", "numbers.ibs", "L_pkg 2nH 1nH 3nH", "L_pkg 2nH 1nH %V",
     "E1909 (line   11) - Invalid Maximum Value (\"%V\")", "%V"},
    {"VoltageRange", "numbers.ibs", "[Voltage Range] 3.3V", "[Voltage Range] %VV",
     "E1909 (line   23) - Invalid Typical Value (\"%VV\")", "%VV"},
    {"PinColumn", "numbers.ibs", "1 out drv 0.1 1nH", "1 out drv 0.1 %V",
     "E1909 (line   14) - Invalid L_pin Value (\"%V\")", "%V"},
    {"SubParameter", "numbers.ibs", "Vmeas = 1.65V", "Vmeas = %V",
     "E0149 (line   19) - Invalid Vmeas Value (\"%V\")", "%V"},
    {"Ramp", "numbers.ibs", "dV/dt_f 1.2/0.5n", "dV/dt_f 1.2/%V",
     "E1312 (line   37) - Invalid dV/dt_f Typical Value (\"1.2/%V\")", "1.2/%V"},
    {"MatrixRow", "pkgclean.pkg", "[Row] A2\n0.1 0.01", "[Row] A2\n0.1 %V",
     "E3103 (line   19) - Unable to convert row data.", "%V"},
    {"PackageSection", "pkgclean.pkg", "C=0.5p", "C=%V",
     "E1922 (line   48) - Illegal number found '%V'", "%V"},
    {"BoardSection", "numbers.ebd", "L=2n", "L=%V", "E1922 (line   12) - Illegal number found '%V'", "%V"},
};

// strtod reads each of these whole, as a value that is not finite; the last
// two are finite numbers whose scale letter takes them past the largest
// double.
const char* const kNotFinite[] = {"nan", "inf", "-infinity", "1e999", "NAN(123)", "1e300T",
                                  "-1.7e308k"};

// Every value in every field.
template <size_t F, size_t V>
std::vector<ValueCase> Cases(const Field (&fields)[F], const char* const (&values)[V])
{
    std::vector<ValueCase> cases;
    for (const Field& f : fields)
        for (const char* v : values) cases.push_back({f, v});
    return cases;
}

// The field's name and the value, with '_' for what a test name cannot hold.
std::string CaseName(const ::testing::TestParamInfo<ValueCase>& i)
{
    std::string id = std::string(i.param.field.name) + "_";
    for (const char* p = i.param.value; *p; p++) id += isalnum((unsigned char)*p) ? *p : '_';
    return id;
}

INSTANTIATE_TEST_SUITE_P(NotFinite, BadNumber, ::testing::ValuesIn(Cases(kValueFields, kNotFinite)),
                         CaseName);

// Counts: a value past 2^32 - 1, as a 32-bit and as a 64-bit unsigned long
// would read it.
const Field kCountFields[] = {
    {"PkgPins", "pkgclean.pkg", "[Number Of Pins] 3", "[Number Of Pins] %V",
     "E3423 (line    8) - Bad Number_of_Pins value.", "%V"},
    {"PkgSections", "pkgclean.pkg", "[Number Of Sections] 4", "[Number Of Sections] %V",
     "E3429 (line   43) - Bad Number_of_Sections value.", "%V"},
    {"Bandwidth", "pkgclean.pkg", "[Bandwidth] 1", "[Bandwidth] %V",
     "E3704 (line   15) - Bad Bandwidth value.", "%V"},
    {"BoardPins", "numbers.ebd", "[Number Of Pins] 2", "[Number Of Pins] %V",
     "E4313 (line    7) - Bad Number_of_Pins value.", "%V"},
};

// 2^32, 2^32 + 1 and + 3 (which a 32-bit count reads as 0, 1 and 3), 2^64
// and 2^64 + 3 (past a 64-bit unsigned long too), a count of twenty digits,
// and one with a unit after it.
const char* const kWide[] = {"4294967296", "4294967297", "4294967299", "18446744073709551616",
                             "18446744073709551619", "99999999999999999999", "4294967300pins"};

INSTANTIATE_TEST_SUITE_P(WideCount, BadNumber, ::testing::ValuesIn(Cases(kCountFields, kWide)),
                         CaseName);

// 2^32 - 1 fits, and is read as it is written.
TEST_F(NumberFiles, LargestCountIsRead)
{
    struct {
        const char* file;
        const char* from;
        const char* to;
        const char* message;
    } const cases[] = {
        {"pkgclean.pkg", "[Bandwidth] 1", "[Bandwidth] 4294967295",
         "E3706 (line   15) -\n    Bandwidth <4294967295> must be less than Number_of_Pins <3>."},
        {"pkgclean.pkg", "[Number Of Pins] 3", "[Number Of Pins] 4294967295",
         "E3454 - Number of Pins <4294967295> not the same as count of Pin Numbers names found "
         "<3> for Package Model 'QFP3'."},
        {"numbers.ebd", "[Number Of Pins] 2", "[Number Of Pins] 4294967295",
         "E4331 - Number of Pins <4294967295> not the same as count of Pin Numbers names found "
         "<2>."},
    };
    for (const auto& c : cases) {
        WriteFiles(c.file, c.from, c.to);
        CheckerRun r = RunChecker(dir_, std::string("-n -c ") + c.file);
        EXPECT_NE(r.out.find("\n" + std::string(c.message) + "\n"), std::string::npos)
            << c.to << "\n" << r.out;
        EXPECT_EQ(r.out.find("Bad Number_of"), std::string::npos) << r.out;
        EXPECT_EQ(r.out.find("Bad Bandwidth"), std::string::npos) << r.out;
    }
}

// A count with text after its number: the field's warning, then every check
// of the count read, 0 or 1.  Each expected text was worked out from the
// keyword rules for the clean file with that count; the lines of a pin that
// is dropped (its continuation lines, Fork and Endfork) go with it.
struct CountField {
    const char* name;
    const char* file;
    const char* from;
    const char* to;      // %V for the value
    const char* warning; // the field's warning line
    const char* zero;    // the whole output when the count reads 0
    const char* one;     // the whole output when it reads 1
};

const CountField kSuspiciousCounts[] = {
    {"PkgPins", "pkgclean.pkg", "[Number Of Pins] 2", "[Number Of Pins] %V",
     "W3422 (line   44) - Suspicious Number_of_Pins value.\n",
     R"(
Checking pkgclean.pkg for IBIS 5.0 Compatibility...

W3422 (line   44) - Suspicious Number_of_Pins value.
E3424 (line   44) - Number_of_Pins = 0.
E3433 (line   46) - Number of Pins is zero, unable to add Pin Number.
E3433 (line   51) - Number of Pins is zero, unable to add Pin Number.
E3431 -
    Number_of_Pins keyword not found or value bad for Package Model 'SECT2'.

Errors  : 4
Warnings: 1

File Failed
)",
     R"(
Checking pkgclean.pkg for IBIS 5.0 Compatibility...

W3422 (line   44) - Suspicious Number_of_Pins value.
E3435 (line   51) - More Pin Numbers names than Number of pins.

Errors  : 1
Warnings: 1

File Failed
)"},
    // Pin B1 has four sections, one of them inside its Fork.
    {"PkgSections", "pkgclean.pkg", "[Number Of Sections] 4", "[Number Of Sections] %V",
     "W3428 (line   43) - Suspicious Number_of_Sections value.\n",
     R"(
Checking pkgclean.pkg for IBIS 5.0 Compatibility...

W3428 (line   43) - Suspicious Number_of_Sections value.
E3430 (line   43) - Number_of_Sections = 0.

Errors  : 1
Warnings: 1

File Failed
)",
     R"(
Checking pkgclean.pkg for IBIS 5.0 Compatibility...

W3428 (line   43) - Suspicious Number_of_Sections value.
E3451 - Pin 'B1' has 4 sections. This is greater than the Number of Sections 1 specified

Errors  : 1
Warnings: 1

File Failed
)"},
    // The board's check reads numbers.ibs, which passes, for node U1.1.
    {"BoardPins", "numbers.ebd", "[Number Of Pins] 2", "[Number Of Pins] %V",
     "W4312 (line    7) - Suspicious Number_of_Pins value.\n",
     R"(
Checking numbers.ebd for IBIS 4.2 Compatibility...

W4312 (line    7) - Suspicious Number_of_Pins value.
E4314 (line    7) - Number_of_Pins = 0.
E4318 (line    9) - Number of Pins is zero, unable to add Pin Number.
E4318 (line   10) - Number of Pins is zero, unable to add Pin Number.
E4315 - Number_of_Pins keyword not found or value bad for Ebd Model 'board'.
E4358 - Pin 'A1' used in Path 'p1' not defined

Checking numbers.ibs for IBIS 5.0 Compatibility...

Errors  : 0

File Passed

Errors  : 5
Warnings: 1

File Failed
)",
     R"(
Checking numbers.ebd for IBIS 4.2 Compatibility...

W4312 (line    7) - Suspicious Number_of_Pins value.
E4320 (line   10) - More Pin Numbers names than Number of pins.

Checking numbers.ibs for IBIS 5.0 Compatibility...

Errors  : 0

File Passed

Errors  : 1
Warnings: 1

File Failed
)"},
};

struct CountCase {
    const CountField* field;
    const char* value;  // read as the count 'clean' with text after it
    const char* clean;
};

void PrintTo(const CountCase& c, std::ostream* os) { *os << c.field->name << " " << c.value; }

std::vector<CountCase> CountCases()
{
    std::vector<CountCase> cases;
    for (const CountField& f : kSuspiciousCounts)
        for (const CountCase& v : {CountCase{&f, "0.9", "0"}, CountCase{&f, "0e5", "0"},
                                   CountCase{&f, "1.9", "1"}})
            cases.push_back(v);
    return cases;
}

class SuspiciousCount : public NumberFiles, public ::testing::WithParamInterface<CountCase> {
protected:
    CheckerRun RunWith(const std::string& value)
    {
        const CountField& f = *GetParam().field;
        WriteFiles(f.file, f.from, ReplaceAll(f.to, "%V", value));
        return RunChecker(dir_, std::string("-n -c ") + f.file);
    }
};

// The warning, then the messages and the verdict of the clean count: the
// clean count's own run is the same output without the warning.
TEST_P(SuspiciousCount, IsCheckedAsTheCountRead)
{
    const CountCase& c = GetParam();
    const CountField& f = *c.field;
    const std::string expected = c.clean[0] == '0' ? f.zero : f.one;
    CheckerRun run = RunWith(c.value);
    EXPECT_EQ(run.out, expected);
    EXPECT_EQ(run.status, 1);

    std::string withoutWarning = ReplaceAll(ReplaceAll(expected, f.warning, ""), "Warnings: 1\n", "");
    CheckerRun clean = RunWith(c.clean);
    EXPECT_EQ(clean.out, withoutWarning);
    EXPECT_EQ(clean.status, 1);
}

std::string CountCaseName(const ::testing::TestParamInfo<CountCase>& i)
{
    std::string id = std::string(i.param.field->name) + "_";
    for (const char* p = i.param.value; *p; p++) id += isalnum((unsigned char)*p) ? *p : '_';
    return id;
}

INSTANTIATE_TEST_SUITE_P(TextAfterTheNumber, SuspiciousCount, ::testing::ValuesIn(CountCases()),
                         CountCaseName);

}  // namespace
