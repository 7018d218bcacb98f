// The object behind the transmitter's memory handle.
#pragma once

#include "usb3_tx.h"

#include <cstddef>
#include <cstdlib>
#include <string>

class AMIContainer {
public:
    // The container's own memory comes from the C library, which reports a
    // refusal with a null pointer rather than an exception: the first
    // exception in a thread takes memory of its own for the thread's
    // exception state, or ends the process where there is none. So a
    // thread's first AMI_Init finds out whether there is memory before
    // anything may throw.
    static void* operator new(std::size_t size) noexcept { return std::malloc(size); }
    static void operator delete(void* p) noexcept { std::free(p); }

    usb3_tx cMarlowindModel;
    std::string sMessage; // handed to the host through msg
};
