/*
 * Runs a linear-feedback shift register. Helper functions turn the FeedbackTaps and InitialState
 * matrices into bit masks, and LfsrRegister holds the masked taps, the initial value and the
 * running state. LFSR checks its parameters in Initialize; Run then writes the register bits to
 * its output ports and steps the register. Tap position p maps to register bit (length - p), so
 * position 1 is the most significant bit and position length is bit 0. ResetMode 1 resets on a
 * countdown of InternalResetPeriod samples, and ResetMode 0 resets when the reset port is set.
 */
#include "LFSR.h"

#include "DFErrorHandler.h"
#include "MessageText.h"
#include "NumberText.h"

#include <climits>
#include <string>

namespace Quenrix {

namespace {

uint64_t LowBits(int iLength)
{
    // Shifting a 64-bit value by 64 is undefined, so the full width is handled on its own.
    // Example: 10 gives 0x3FF.
    return iLength >= 64 ? ~uint64_t(0) : ((uint64_t(1) << iLength) - 1);
}

bool IsVector(const Matrix<int>& m)
{
    return m.NumDimensions() <= 2 && (m.Size(0) == 1 || m.Size(1) == 1);
}

// Reads a polynomial or a state vector. Position form (some element above
// 1): the elements are tap positions and the largest is the length. Bit form
// (all 0 or 1): the elements are the bits, first most significant, trailing
// zeros dropped. Returns 0, or the 1-based number of the offending element.
size_t ReadBits(const Matrix<int>& m, uint64_t& uMask, int& iLength)
{
    const size_t n = m.NumElements();
    uMask = 0;
    iLength = 0;
    int largest = 0;
    // First pass: any element outside 0..64 rejects the matrix, and the largest element decides
    // which form is read.
    for (size_t i = 0; i < n; ++i) {
        const int e = m(i);
        if (e < 0 || e > 64)
            return i + 1;
        if (e > largest)
            largest = e;
    }
    if (largest > 1) {
        for (size_t i = 0; i < n; ++i) {
            const int e = m(i);
            // In position form a zero may only be the last element, and a repeated position is
            // refused.
            if (e == 0 && i + 1 < n)
                return i + 1;
            for (size_t j = 0; j < i; ++j)
                if (m(j) == e)
                    return i + 1;
        }
        iLength = largest;
        // Example: taps [10 3] give length 10 and bits 0 and 7, mask 0x81.
        for (size_t i = 0; i < n; ++i) {
            const int bit = largest - m(i);
            if (bit < 64) // a trailing 0 names bit "length", outside the register
                uMask |= uint64_t(1) << bit;
        }
        return 0;
    }
    // Bit form example: [1 0 1 0 0] drops two trailing zeros, giving length 3 and mask 5 (binary
    // 101).
    size_t used = n;
    while (used > 0 && m(used - 1) == 0)
        --used;
    iLength = used > static_cast<size_t>(INT_MAX) ? INT_MAX : static_cast<int>(used);
    for (size_t i = 0; i < used; ++i)
        uMask = (uMask << 1) | static_cast<uint64_t>(m(i));
    return 0;
}

} // namespace

// A length outside 1..64 is refused without touching the register. Otherwise taps and initial
// value are cut to the register width, and the state starts at the initial value.
bool LfsrRegister::Init(int iLength, uint64_t uTaps, uint64_t uInitial)
{
    if (iLength < 1 || iLength > 64)
        return false;
    length = iLength;
    taps = uTaps & LowBits(iLength);
    initial = uInitial & LowBits(iLength);
    state = initial;
    return true;
}

bool LfsrRegister::TestTap(int p) const
{
    // Positions outside 1..length read as false.
    const int bit = length - p;
    if (length < 1 || bit < 0 || bit >= 64)
        return false;
    return ((state >> bit) & 1u) != 0;
}

void LfsrRegister::Step()
{
    if (length < 1)
        return;
    // The feedback bit is the parity of the tapped state bits; each pass clears the lowest set
    // bit, so the loop runs once per set bit.
    uint64_t v = taps & state & LowBits(length);
    unsigned parity = 0;
    while (v) {
        parity ^= 1u;
        v &= v - 1;
    }
    // Example: length 3, state 101 and taps 101 have parity 0, so the new state is 010.
    state = (state >> 1) | (uint64_t(parity) << (length - 1));
}

LFSR::LFSR()
    : FeedbackTaps(1, 2), InitialState(1, 2), ResetMode(0), InternalResetPeriod(127)
{
    FeedbackTaps(0) = 10;
    FeedbackTaps(1) = 3;
    InitialState(0) = 9;
    InitialState(1) = 5;
}

// A period below 1 is an error only in ResetMode 1; with bRepair it becomes a warning and the
// period is set to 1. In every mode the countdown is loaded from the period.
bool LFSR::ValidateResetPeriod(bool bRepair)
{
    if (ResetMode == 1 && InternalResetPeriod < 1) {
        if (!bRepair) {
            DFErrorHandler::PostError(this, "InternalResetPeriod must be [1,inf)");
            return false;
        }
        DFErrorHandler::PostWarning(this, "InternalResetPeriod has been set to 1.");
        InternalResetPeriod = 1;
    }
    m_Register.counter = InternalResetPeriod;
    return true;
}

bool LFSR::ValidateResetParameters(bool bRepair)
{
    // A mode out of range is clamped to 0 or 1 with a warning before the period is checked.
    if (ResetMode < 0) {
        ResetMode = 0;
        DFErrorHandler::PostWarning(this, " reset to NO");
    } else if (ResetMode > 1) {
        ResetMode = 1;
        DFErrorHandler::PostWarning(this, " reset to YES");
    }
    return ValidateResetPeriod(bRepair);
}

bool LFSR::Initialize()
{
    m_Register.Clear();
    bool ok = true;
    // FeedbackTaps checks only clear ok, so its errors are reported alongside those of
    // InitialState. InitialState checks return at once.
    if (FeedbackTaps.NumElements() == 0) {
        DFErrorHandler::PostError(this, "FeedbackTaps array is empty.");
        ok = false;
    }
    if (InitialState.NumElements() == 0) {
        DFErrorHandler::PostError(this, "InitialState array is empty.");
        return false;
    }
    if (!IsVector(FeedbackTaps)) {
        DFErrorHandler::PostError(this, "FeedbackTaps must be a vector or a 2 dimensional matrix "
                                        "with size of one dimension equal to '1'.");
        ok = false;
    }
    if (!IsVector(InitialState)) {
        DFErrorHandler::PostError(this, "InitialState must be a vector or a 2 dimensional matrix "
                                        "with size of one dimension equal to '1'.");
        return false;
    }
    if (!ok)
        return false;

    uint64_t tapMask = 0;
    int tapLength = 0;
    bool tapsRead = false;
    // ReadBits returns a nonzero element number on error, so the declaration in the condition both
    // tests the result and keeps it for the message.
    if (size_t bad = ReadBits(FeedbackTaps, tapMask, tapLength)) {
        MessageText os;
        os << "FeedbackTaps specification error detected at element number " << NumberText(bad) << ".";
        DFErrorHandler::PostError(this, os.str().c_str());
        ok = false;
    } else if (tapMask == 0) {
        DFErrorHandler::PostError(this, "FeedbackTaps must have at least one non-zero element.");
        ok = false;
    } else {
        tapsRead = true;
    }

    uint64_t stateMask = 0;
    int stateLength = 0;
    if (size_t bad = ReadBits(InitialState, stateMask, stateLength)) {
        MessageText os;
        os << "InitialState specification error detected at element number " << NumberText(bad) << ".";
        DFErrorHandler::PostError(this, os.str().c_str());
        ok = false;
    } else if (stateMask == 0) {
        DFErrorHandler::PostError(this, "InitialState must have at least one non-zero element.");
        ok = false;
    } else if (tapsRead && stateLength > tapLength) {
        MessageText os;
        os << "InitialState length (" << NumberText(stateLength) << ") must be "
           << "less than or equal to the LFSR length (" << NumberText(tapLength) << ").";
        DFErrorHandler::PostError(this, os.str().c_str());
        ok = false;
    }
    if (!ok)
        return false;

    // Align the state vector with the register's most significant end.
    const int shift = tapLength - stateLength;
    // The range test short-circuits, so the shift is evaluated only when it is below 64; a
    // bit-form FeedbackTaps can give a length above 64. With the defaults, the state [9 5] has
    // length 9 and mask 0x11, which shifts by 1 to 0x22.
    if (tapLength < 1 || tapLength > 64 ||
        !m_Register.Init(tapLength, tapMask, stateMask << shift)) {
        DFErrorHandler::PostError(this, "LFSR could not be initialized.");
        return false;
    }

    // In every mode the counter is loaded with the period.
    if (ResetMode == 1 && InternalResetPeriod < 1) {
        DFErrorHandler::PostError(this, "InternalResetPeriod must be [1,inf)");
        m_Register.Clear();
        return false;
    }
    m_Register.counter = InternalResetPeriod;

    const size_t nOutputs = output.GetSize();
    // Each output port shows one register bit, so there can be no more ports than bits.
    if (nOutputs > static_cast<size_t>(m_Register.length)) {
        MessageText os;
        os << "The number of outputs must be less than or equal to the number of bits in the "
              "LFSR.  Currently, there are "
           << NumberText(nOutputs) << " outputs and " << NumberText(m_Register.length) << " bits.";
        DFErrorHandler::PostError(this, os.str().c_str());
        m_Register.Clear();
        return false;
    }
    return true;
}

bool LFSR::Run()
{
    const size_t nOutputs = output.GetSize();
    // Not initialised, or the last Initialize failed.
    if (m_Register.length < 1) {
        // Zeros are written to every port, so downstream blocks still read defined values.
        for (size_t k = nOutputs; k-- > 0;)
            output[k][0] = 0;
        return false;
    }

    bool bReset = false;
    if (ResetMode == 1) {
        // The counter is decremented before the test, so with period 3 the reset falls on every
        // third call, counting from Initialize.
        if (--m_Register.counter == 0) {
            m_Register.counter = InternalResetPeriod;
            m_Register.Reset();
            bReset = true;
        }
    } else if (ResetMode == 0) {
        // Mode 0 resets only when the reset port is connected, has memory and holds a nonzero
        // sample; any mode other than 0 or 1 never resets.
        if (reset.IsConnected() && reset.GetBufferMemory() && reset[0] != 0) {
            m_Register.Reset();
            bReset = true;
        }
    }

    // Port k shows state bit k, so port 0 is tap position length. The ports are written before the
    // step, so they show the state at this sample, after any reset.
    for (size_t k = nOutputs; k-- > 0;)
        output[k][0] = k < 64 ? static_cast<int>((m_Register.state >> k) & 1u) : 0;

    // On a reset sample the register is not stepped, whatever the enable port holds.
    if (!bReset) {
        // Stepping is on unless the enable port is connected, has memory and holds 0.
        const bool bEnabled =
            !enable.IsConnected() || !enable.GetBufferMemory() || enable[0] != 0;
        if (bEnabled)
            m_Register.Step();
    }
    return true;
}

bool LFSR::Finalize() { return true; }

} // namespace Quenrix
