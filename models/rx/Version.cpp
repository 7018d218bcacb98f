#include "Version.h"

#include <cstdio>

namespace QuenrixCodeGen {

const char* const FileDescription = "$Id: File Description  Marlowind 2013.08 IBIS-AMI Model $";
const char* const FileVersion = "$Id: File Version      2013.08 $";
const char* const ProductName = "$Id: Product Name      Marlowind $";
const char* const ProductVersion = "$Id: Product Version   2013.08 $";
const char* const CompanyName = "$Id: Company Name       $";
const char* const LegalCopyright = "$Id: Legal Copyright    $";

#ifndef _WIN32
namespace {
// Through stdio rather than std::cout: <iostream> would start the C++
// runtime's streams, and with them its locale, when the library is loaded.
void Line(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}
} // namespace

void version()
{
    Line(FileDescription);
    Line(FileVersion);
    Line(ProductName);
    Line(ProductVersion);
    Line(CompanyName);
    Line(LegalCopyright);
}
#endif

} // namespace QuenrixCodeGen
