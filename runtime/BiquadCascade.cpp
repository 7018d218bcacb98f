/*
 * Checks and prepares a cascade of second-order sections whose coefficient array an owner
 * supplies. Initialize checks the count, divides each section by its a0 in place, and allocates
 * zeroed delay arrays with one entry per section. Only then does it set the section count that Run
 * uses, so a failure before that point leaves the count at 0. IsFinite lets an owner reject
 * coefficients that would fill the output with NaN or infinity.
 */
#include "BiquadCascade.h"

#include "DFErrorHandler.h"
#include "MessageText.h"
#include "NumberText.h"

#include <cfloat>
#include <cmath>
#include <new>

namespace Quenrix {

BiquadCascade::BiquadCascade()
    : m_Coefficients(nullptr), m_iNumCoefficients(0), m_State1(nullptr), m_State2(nullptr),
      m_iNumBiquads(0), m_iRunBiquads(0), m_bOutOfMemory(false)
{
}

// Only the state arrays are freed here; the coefficient array stays with its owner.
BiquadCascade::~BiquadCascade()
{
    delete[] m_State1;
    delete[] m_State2;
}

bool BiquadCascade::Initialize()
{
    m_iRunBiquads = 0;
    m_bOutOfMemory = false;
    // Tested while still an int, so a negative count fails here instead of turning into a huge
    // size_t.
    if (m_iNumCoefficients < 1 || m_iNumCoefficients % 6 != 0) {
        MessageText os;
        os << "The number of parameter taps must not be zero "
           << "and must be a multiple of 6 taps. "
           << "There are currently " << NumberText(m_iNumCoefficients) << " taps.";
        DFErrorHandler::PostError(this, os.str().c_str());
        return false;
    }
    // Example: 12 taps give 2 sections.
    m_iNumBiquads = static_cast<size_t>(m_iNumCoefficients) / 6;
    if (!m_Coefficients) {
        DFErrorHandler::PostError(this, "The biquad coefficients have not been set.");
        return false;
    }

    for (size_t i = 0; i < m_iNumBiquads; ++i) {
        double* c = m_Coefficients + 6 * i;
        const double a0 = c[3];
        // Written as a negated test so that a NaN a0 is refused too, since every comparison with
        // NaN is false; a subnormal a0 is also refused.
        if (!(std::fabs(a0) >= DBL_MIN)) {
            MessageText os;
            os << "The D0 coefficient for biquad number " << NumberText(i + 1) << " cannot be zero. ";
            DFErrorHandler::PostError(this, os.str().c_str());
            return false;
        }
        // In place, so a second Initialize divides by the stored 1.0 and changes nothing. Example:
        // a0 = 2 and b0 = 4 give b0 = 2.
        c[0] /= a0;
        c[1] /= a0;
        c[2] /= a0;
        c[4] /= a0;
        c[5] /= a0;
        c[3] = 1.0;
    }

    delete[] m_State1;
    delete[] m_State2;
    // The trailing () value-initialises the arrays, so every section restarts from rest on each
    // Initialize.
    m_State1 = new (std::nothrow) double[m_iNumBiquads]();
    m_State2 = new (std::nothrow) double[m_iNumBiquads]();
    if (!m_State1 || !m_State2) {
        delete[] m_State1;
        delete[] m_State2;
        m_State1 = m_State2 = nullptr;
        m_bOutOfMemory = true;
        DFErrorHandler::PostError(this, "Not enough memory for the biquad state.");
        return false;
    }
    m_iRunBiquads = m_iNumBiquads;

    const size_t nOutputs = m_dOutput.GetSize();
    if (nOutputs > m_iNumBiquads) {
        MessageText os;
        os << "The number of outputs must be less than or equal to the "
           << "number of biquads in the cascade.  Currently, there are " << NumberText(nOutputs)
           << " outputs and " << NumberText(m_iNumBiquads) << " biquads.";
        DFErrorHandler::PostError(this, os.str().c_str());
        return false;
    }
    return true;
}

bool BiquadCascade::IsFinite() const
{
    if (!m_Coefficients)
        return false;
    // From rest, each section passes its b0 times its input on to the next,
    // so the product of the b0 is the first output for a unit sample.
    const int kPerSection = 6;
    double first = 1.0;
    for (int i = 0; i < m_iNumCoefficients; ++i) {
        if (!std::isfinite(m_Coefficients[i]))
            return false;
        if (i % kPerSection == 0)
            first *= m_Coefficients[i];
    }
    // The product can overflow even though each b0 is finite, as with three sections of b0 =
    // 1e200.
    return std::isfinite(first);
}

bool BiquadCascade::Finalize() { return true; }

} // namespace Quenrix
