// The receiver's IBIS-AMI entry points and the handle object behind them.
#pragma once

#include "ThreadExceptions.h"
#include "usb3_rx.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#define VESKARO_EXPORT __declspec(dllexport)
#else
#define VESKARO_EXPORT __attribute__((visibility("default")))
#endif

// The clock times of one AMI_GetWave call. Grown through the C library,
// which reports a refusal with a null pointer: a C++ allocation reports it
// with an exception, and the first exception in a thread takes memory of
// its own for the thread's exception state, or ends the process where there
// is none. The list is written anew from its first entry on every call, so
// growing keeps nothing.
class ClockTimeStore {
public:
    ClockTimeStore() = default;
    ClockTimeStore(const ClockTimeStore&) = delete;
    ClockTimeStore& operator=(const ClockTimeStore&) = delete;
    ~ClockTimeStore() { std::free(m_pTimes); }

    // Room for n entries; false, with the room as it was, when there is no
    // memory for them.
    bool Reserve(size_t n)
    {
        if (n <= m_iCapacity)
            return true;
        if (n > SIZE_MAX / sizeof(double))
            return false;
        double* times = static_cast<double*>(std::malloc(n * sizeof(double)));
        if (!times)
            return false;
        std::free(m_pTimes);
        m_pTimes = times;
        m_iCapacity = n;
        return true;
    }
    double* data() { return m_pTimes; }

private:
    double* m_pTimes = nullptr;
    size_t m_iCapacity = 0;
};

// One model instance, created by AMI_Init and freed by AMI_Close.
struct AMIContainer : Quenrix::ThreadReadyHandle {
    usb3_rx cMarlowindModel;
    std::string sMessage;
    ClockTimeStore vClockTimes;
    int iSamplesPerBit = 0;

    // Sample memory of the model's eight external ports, in port order.
    double* m_pPortMemory[8] = {};
    // Setup and Initialize both succeeded: only then may samples run.
    bool m_bReady = false;

    AMIContainer() = default;
    AMIContainer(const AMIContainer&) = delete;
    AMIContainer& operator=(const AMIContainer&) = delete;
    ~AMIContainer()
    {
        for (double*& p : m_pPortMemory) {
            delete[] p;
            p = nullptr;
        }
    }
};

extern "C" {
VESKARO_EXPORT long AMI_Init(double* impulse_matrix, long row_size, long aggressors,
                             double sample_interval, double bit_time, char* AMI_parameters_in,
                             char** AMI_parameters_out, void** AMI_memory_handle, char** msg);
VESKARO_EXPORT long AMI_GetWave(double* wave, long wave_size, double* clock_times,
                                char** AMI_parameters_out, void* AMI_memory);
VESKARO_EXPORT long AMI_Close(void* AMI_memory);
}
