// Feeds arbitrary text to the number reader and compares it with a reference
// (the fuzzer runs in the C locale): both must give the same double, to the
// bit, and read the same number of characters.  The reference is the C
// library's strtod, but for the value of a hexadecimal number, which is
// worked out exactly (some C libraries misround hexadecimal subnormals).  The
// same text goes to the IBIS value reader, whose scale letters must give the
// double nearest the exact scaled value, against its own reference.
#include "../support/hex_reference.h"
#include "../support/value_reference.h"
#include "cmn.h"

#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool inC = std::strcmp(std::setlocale(LC_ALL, nullptr), "C") == 0;
    if (!inC)
        std::abort();
    const std::string text(reinterpret_cast<const char*>(data), size);
    char* wantEnd = nullptr;
    char* gotEnd = nullptr;
    double want = std::strtod(text.c_str(), &wantEnd);
    const std::string read(text.c_str()); // as far as a C string goes
    bool negative = false;
    const size_t hex = hexreference::HexStart(read, &negative);
    if (hex != std::string::npos)
        want = hexreference::HexValue(read, hex, negative);
    const double got = CMN_StrtodC(text.c_str(), &gotEnd);
    if (std::memcmp(&want, &got, sizeof want) != 0 || wantEnd != gotEnd)
        std::abort();

    double wantValue = 0.0, gotValue = 0.0;
    const int wantResult = valuereference::Read(read, &wantValue);
    const int gotResult = CMN_Get_Value(read.c_str(), &gotValue);
    if (gotResult != wantResult || std::memcmp(&wantValue, &gotValue, sizeof wantValue) != 0)
        std::abort();
    return 0;
}
