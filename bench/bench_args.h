// The values given to the benchmarks' own options. A value is taken only when
// the whole word is one the option allows; anything else ends the program
// before it measures or writes anything, with one line on standard error
// naming the option, the value and what it allows, and exit status 2, as the
// host program refuses its bad values. --help and -h, in every benchmark,
// ask for its usage instead.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "bench_session.h"
#include "number_arg.h"

namespace bench {

// Whether word asks for the usage.
inline bool AsksForHelp(const char* word)
{
    return std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0;
}

// The answer to --help: usage on standard output, written through the
// checked output as the table is (after Start), and status 0; a usage that
// cannot be written stops the program as a table would.
inline int Help(const std::string& usage)
{
    std::fputs(usage.c_str(), stdout);
    return Done(0);
}

[[noreturn]] inline void BadValue(const char* program, const std::string& option,
                                  const char* value, const char* allowed)
{
    std::fprintf(stderr, "%s: bad value for %s: '%s' (%s)\n", program, option.c_str(), value,
                 allowed);
    std::exit(2);
}

// A whole number from least to most.
inline long WholeValue(const char* program, const std::string& option, const char* value,
                       long least, long most, const char* allowed)
{
    long n = 0;
    if (!cli::ParseWhole(value, n) || n < least || n > most)
        BadValue(program, option, value, allowed);
    return n;
}

// A finite number above 0.
inline double PositiveValue(const char* program, const std::string& option, const char* value,
                            const char* allowed)
{
    double v = 0;
    if (!cli::ParseFinite(value, v) || !(v > 0))
        BadValue(program, option, value, allowed);
    return v;
}

// A name or a path: any word but the empty one.
inline const char* WordValue(const char* program, const std::string& option, const char* value,
                             const char* allowed)
{
    if (value == nullptr || *value == '\0')
        BadValue(program, option, value == nullptr ? "" : value, allowed);
    return value;
}

} // namespace bench
