#include "DFErrorHandler.h"

#include <cstdio>

namespace Quenrix {

namespace {
// A null text prints an empty line. Through stdio rather than std::cerr:
// <iostream> would start the C++ runtime's streams, and with them its locale,
// when a model library is loaded. What the host has put in its standard
// output's buffer goes out first, as std::cerr, tied to std::cout, would do:
// hosts send both streams to one log, and a message must stand after the
// lines written before the call, never inside one of them.
void Emit(const char* pText)
{
    std::fflush(stdout);
    if (pText)
        std::fputs(pText, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}
} // namespace

void DFErrorHandler::PostError(DFModel*, const char* pText) { Emit(pText); }
void DFErrorHandler::PostWarning(DFModel*, const char* pText) { Emit(pText); }
void DFErrorHandler::PostInfo(DFModel*, const char* pText) { Emit(pText); }
void DFErrorHandler::PostLog(DFModel*, const char* pText) { Emit(pText); }
void DFErrorHandler::PostProgress(DFModel*, const char* pText) { Emit(pText); }
void DFErrorHandler::ClearProgress(DFModel*) {}
bool DFErrorHandler::StopRequested() { return false; }

} // namespace Quenrix
