#include "Veskaro.h"

#include "AmiParamParser.h"
#include "MessageText.h"
#include "NumberText.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>

// The check for samples that are not finite relies on std::isfinite, which
// these options let the compiler fold to true.
#if defined(__FAST_MATH__) || (defined(__FINITE_MATH_ONLY__) && __FINITE_MATH_ONLY__)
#error "Veskaro.cpp must be compiled without -ffast-math / -ffinite-math-only"
#endif

namespace {

// Room kept behind the message text handed out by AMI_Init, so that the
// failure lines of later calls can be added without moving that text: the
// pointer the host holds then stays valid until AMI_Close.
const size_t kMessageReserve = 512;

// Parameter strings nested deeper than this are not handed to the parser
// (whose lookup descends one level per branch); they are treated as carrying
// no parameters, so the defaults and their warnings apply.
const int kMaxParameterDepth = 256;

char kNoHandleText[] = "The IBIS-AMI model, usb3_rx, cannot initialize: AMI_Init was given no "
                       "memory handle pointer. ";
char kNoMemoryText[] = "The IBIS-AMI model, usb3_rx, cannot initialize: out of memory. ";

int NestingDepth(const char* text)
{
    int depth = 0, deepest = 0;
    bool quoted = false;
    for (const char* p = text; *p; ++p) {
        if (*p == '"')
            quoted = !quoted;
        else if (!quoted && *p == '(' && ++depth > deepest)
            deepest = depth;
        else if (!quoted && *p == ')' && depth > 0)
            --depth;
    }
    return deepest;
}

// Adds a line after AMI_Init has handed out the text, but only within the
// reserved room, and not twice in a row. It allocates nothing, so that it
// can say memory ran out.
void AppendLater(AMIContainer* c, const char* line)
{
    const std::string& s = c->sMessage;
    const size_t n = std::strlen(line);
    if (s.size() >= n && s.compare(s.size() - n, n, line, n) == 0)
        return;
    Quenrix::AppendWithinCapacity(c->sMessage, line);
}

void Terminate(double* clock_times)
{
    if (clock_times)
        clock_times[0] = -1.0;
}

// The index of the block's first sample that is not finite, or -1. One such
// sample would stay in the filters' state and turn every later block to NaN.
long FirstNotFinite(const double* wave, long wave_size)
{
    for (long i = 0; i < wave_size; ++i)
        if (!std::isfinite(wave[i]))
            return i;
    return -1;
}

// Spelled here rather than by the C library, whose printf names NaN
// differently on each platform ("nan", "-nan", "nan(ind)").
const char* NotFiniteText(double v)
{
    return std::isnan(v) ? "nan" : v > 0 ? "inf" : "-inf";
}

// Adds AMI_GetWave's line on a value that is not finite ("was given" or
// "computed" it; "sample" or "clock time", its index in the block and the
// value), made in a fixed buffer: the call allocates nothing. The longest
// line, a clock time's with a 19-digit index, takes some 140 characters.
// Out of line and marked cold, so that AMI_GetWave's per-sample loop stays
// as compact as it was.
__attribute__((noinline, cold)) void AppendNotFinite(AMIContainer* c, const char* how,
                                                     const char* what, long index, double v)
{
    Quenrix::FixedText<256> line;
    line << "The IBIS-AMI model, usb3_rx, " << how
         << " a value that is not finite in AMI_GetWave: " << what << " "
         << Quenrix::NumberText(index) << " of the block is " << NotFiniteText(v) << ". ";
    AppendLater(c, line.c_str());
}

// Which part of the model, set up for this bit time and sample interval, is not
// finite, or null when none is. Far below any real link's time steps (about
// 2e-154 s) the 2/T terms of the CTLE's bilinear transform overflow and its
// coefficients become NaN; far above (about 3e307 s) the VCO's phase step per
// unit of control input overflows, and its first output, for a control of 0,
// is NaN. Either would put NaN on every sample after it, so such a setup is
// refused instead of run.
const char* NotFinitePart(const usb3_rx& model)
{
    if (!model.AFE.CTLE.IsFinite())
        return "the CTLE filter";

    // The loop's first control value is 0: the phase detector gives no error
    // on its first sample. A copy takes that first step, so the VCO itself is
    // left as Initialize left it.
    Quenrix::VCO vco = model.CDR.VCO;
    const Quenrix::VCO::Outputs o = vco.Step(0.0);
    if (!std::isfinite(o.vout) || !std::isfinite(o.voutq))
        return "the VCO's phase step";
    return nullptr;
}

// The part of AMI_Init that needs a container; returns the result.
long InitContainer(AMIContainer* c, double sample_interval, double bit_time,
                   const char* AMI_parameters_in)
{
    usb3_rx& model = c->cMarlowindModel;

    if (!(sample_interval > 0.0) || !std::isfinite(sample_interval)) {
        Quenrix::MessageText s;
        s << "The IBIS-AMI model, usb3_rx, needs a positive sample interval; AMI_Init was given "
          << Quenrix::NumberText(sample_interval) << ". ";
        c->sMessage += s.str();
        return 0;
    }
    const double ratio = bit_time / sample_interval + 0.5;
    if (!(ratio >= 1.0) || !(ratio < 2147483648.0)) {
        Quenrix::MessageText s;
        s << "The IBIS-AMI model, usb3_rx, cannot use a bit time of " << Quenrix::NumberText(bit_time)
          << " with a sample interval of " << Quenrix::NumberText(sample_interval)
          << (ratio >= 1.0 ? ": that gives too many samples per bit. "
                           : ": it needs at least one sample per bit. ");
        c->sMessage += s.str();
        return 0;
    }
    if (!AMI_parameters_in) {
        c->sMessage += "The IBIS-AMI model, usb3_rx, cannot initialize: AMI_Init was given no "
                       "parameter string. ";
        return 0;
    }

    const bool tooDeep = NestingDepth(AMI_parameters_in) > kMaxParameterDepth;
    Quenrix::AMI::ParamParser parser(tooDeep ? "" : AMI_parameters_in);

    c->iSamplesPerBit = static_cast<int>(ratio);
    model.BitTime = bit_time;
    model.SamplesPerBit = static_cast<double>(c->iSamplesPerBit);

    if (!parser.GetValue(model.xrx_process, "usb3_rx.xrx_process"))
        c->sMessage += "The IBIS-AMI model, usb3_rx, is unable to initialize the parameter "
                       "xrx_process from the AMI_Init arguments.  The model will use the "
                       "default setting. ";
    if (!parser.GetValue(model.xboost, "usb3_rx.xboost"))
        c->sMessage += "The IBIS-AMI model, usb3_rx, is unable to initialize the parameter "
                       "xboost from the AMI_Init arguments.  The model will use the default "
                       "setting. ";

    Quenrix::CircularBufferBase* ports[8] = {&model.input, &model.clock,      &model.clock_times,
                                             &model.pd,    &model.integ,      &model.vco,
                                             &model.afe_out_nl, &model.afe_out_lin};
    for (int k = 0; k < 8; ++k) {
        c->m_pPortMemory[k] = new double[1]();
        ports[k]->SetBuffer(c->m_pPortMemory[k], 1, 1, 0);
    }

    long result = 0;
    if (!model.Setup()) {
        c->sMessage += "Error occurred in usb3_rx::Setup(). ";
    } else if (!model.Initialize()) {
        c->sMessage += "Error occurred in usb3_rx::Initialize(). ";
    } else if (const char* part = NotFinitePart(model)) {
        Quenrix::MessageText s;
        s << "The IBIS-AMI model, usb3_rx, cannot use a bit time of " << Quenrix::NumberText(bit_time)
          << " with a sample interval of " << Quenrix::NumberText(sample_interval)
          << ": at that time step " << part
          << " is not finite. ";
        c->sMessage += s.str();
    } else {
        result = 1;
    }
    c->m_bReady = result == 1;
    c->sMessage += model.AFE.MsgStream.str();
    return result;
}

} // namespace

extern "C" {

VESKARO_EXPORT long AMI_Init(double* impulse_matrix, long row_size, long aggressors,
                             double sample_interval, double bit_time, char* AMI_parameters_in,
                             char** AMI_parameters_out, void** AMI_memory_handle, char** msg)
{
    // The impulse response passes through unchanged; nothing is handed back
    // in AMI_parameters_out.
    (void)impulse_matrix;
    (void)row_size;
    (void)aggressors;
    (void)AMI_parameters_out;

    if (!AMI_memory_handle) {
        if (msg)
            *msg = kNoHandleText;
        return 0;
    }
    *AMI_memory_handle = nullptr;

    AMIContainer* c = nullptr;
    long result = 0;
    bool noMemory = false;
    try {
        // Null, without an exception, where the C library has no memory.
        c = new AMIContainer;
        if (!c)
            noMemory = true;
        else if (!msg)
            c->sMessage += "The IBIS-AMI model, usb3_rx, cannot initialize: AMI_Init was given "
                           "no msg pointer. ";
        else
            result = InitContainer(c, sample_interval, bit_time, AMI_parameters_in);
        // A block that ran short of memory says so on standard error only.
        if (c)
            noMemory = result == 0 && c->cMarlowindModel.OutOfMemory();
        if (!noMemory)
            c->sMessage.reserve(c->sMessage.size() + kMessageReserve);
    } catch (...) {
        noMemory = true;
    }
    if (noMemory) {
        delete c;
        if (msg)
            *msg = kNoMemoryText;
        return 0;
    }

    // The handle is handed out whatever the result, for AMI_Close.
    *AMI_memory_handle = c;
    if (msg && !c->sMessage.empty())
        *msg = &c->sMessage[0];
    return result;
}

// Nothing in AMI_GetWave may throw or, on its steady path (a block no larger
// than the last), allocate: its first call in a thread the host started
// once memory was gone must run as any other, and the first exception in a
// thread would need memory for the thread's exception state.
VESKARO_EXPORT long AMI_GetWave(double* wave, long wave_size, double* clock_times,
                                char** AMI_parameters_out, void* AMI_memory)
{
    (void)AMI_parameters_out;
    AMIContainer* c = static_cast<AMIContainer*>(AMI_memory);
    if (!c) {
        Terminate(clock_times);
        return 0;
    }
    if (!c->m_bReady) {
        AppendLater(c, "The IBIS-AMI model, usb3_rx, was not initialized; AMI_GetWave has "
                       "nothing to run. ");
        Terminate(clock_times);
        return 0;
    }
    if (wave_size < 0) {
        AppendLater(c, "The IBIS-AMI model, usb3_rx, was given a negative wave_size in "
                       "AMI_GetWave. ");
        Terminate(clock_times);
        return 0;
    }
    if (!wave && wave_size > 0) {
        AppendLater(c, "The IBIS-AMI model, usb3_rx, was given no wave in AMI_GetWave. ");
        Terminate(clock_times);
        return 0;
    }
    // Refused before anything runs or is resized: the block and the model's
    // state stay as they were, so the next finite block continues the run.
    const long bad = FirstNotFinite(wave, wave_size);
    if (bad >= 0) {
        AppendNotFinite(c, "was given", "sample", bad, wave[bad]);
        Terminate(clock_times);
        return 0;
    }

    if (!c->vClockTimes.Reserve(static_cast<size_t>(wave_size) + 1)) {
        AppendLater(c, "The IBIS-AMI model, usb3_rx, has no memory for the clock times of "
                       "AMI_GetWave. ");
        Terminate(clock_times);
        return 0;
    }

    usb3_rx& model = c->cMarlowindModel;
    double* times = c->vClockTimes.data();
    long result = 1;
    size_t k = 0;
    // Run once per sample, in its two parts: the input port and the copies
    // between connections are read by nothing until the next sample's Step,
    // so they are written once, after the last sample that ran, and leave the
    // model as Run would.
    double x = 0.0;
    for (long i = 0; i < wave_size; ++i) {
        x = wave[i];
        double nl, t;
        const bool ok = model.Step(x, nl, t);
        if (!ok) {
            AppendLater(c, "Error occurred in usb3_rx::Run(). ");
            result = 0;
            break;
        }
        wave[i] = nl;
        if (t >= 0.0)
            times[k++] = t;
    }
    if (wave_size > 0) {
        model.input[0] = x;
        model.StoreConnections();
    }
    times[k] = -1.0;
    const size_t n = k + 1;

    const int64_t limit =
        static_cast<int64_t>(std::floor(static_cast<double>(wave_size) / c->iSamplesPerBit)) + 3;
    const size_t first = static_cast<uint64_t>(limit) >= n ? 0 : n - static_cast<size_t>(limit);

    // Finite input can still give output that is not finite: a clock time is
    // a sample count times the sample interval, which passes DBL_MAX on a long
    // enough run at a huge interval, and a sustained input near DBL_MAX
    // overflows the CTLE's state, whose NaN then reaches every later sample.
    // Such a call is a failure. The wave keeps what the model computed (every
    // sample ran; the state has moved past the block), the clock array only
    // the terminator, so a host that ignores the 0 sees no clock time that
    // is not finite. Only the clock times that would be copied are looked at.
    const long badSample = FirstNotFinite(wave, wave_size);
    const long badTime = badSample < 0 && clock_times
                             ? FirstNotFinite(times + first, static_cast<long>(n - first))
                             : -1;
    if (badSample >= 0 || badTime >= 0) {
        if (badSample >= 0)
            AppendNotFinite(c, "computed", "sample", badSample, wave[badSample]);
        else
            AppendNotFinite(c, "computed", "clock time", badTime, times[first + badTime]);
        Terminate(clock_times);
        return 0;
    }

    if (clock_times)
        for (size_t j = first; j < n; ++j)
            clock_times[j - first] = times[j];
    return result;
}

VESKARO_EXPORT long AMI_Close(void* AMI_memory)
{
    AMIContainer* c = static_cast<AMIContainer*>(AMI_memory);
    if (!c)
        return 0;
    long result = 1;
    if (!c->cMarlowindModel.Finalize()) {
        AppendLater(c, "Error occurred in usb3_rx::Finalize(). ");
        result = 0;
    }
    delete c;
    return result;
}

} // extern "C"
