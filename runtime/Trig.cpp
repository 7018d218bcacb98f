/*
 * Scalar trigonometric and hyperbolic blocks. Each Run reads m_dInput[0], writes m_dOutput[0] and
 * returns true. An input outside the range where the library function gives a usable finite result
 * is caught before the call. The block then posts one message built by Post, writes a finite
 * fallback (the largest double, a limiting angle or log of the smallest normal) and returns false.
 * CTrig's Initialize and Finalize do nothing, so no block carries state from one call to the next.
 */
#include "Trig.h"

#include "DFErrorHandler.h"
#include "MessageText.h"
#include "NumberText.h"

#include <cmath>

namespace Quenrix {

namespace {

const double kPi = 3.141592653589793;
const double kHalfPi = 1.5707963267948966;
const double kLn2 = 0.6931471805599453;
const double kMaxDouble = 1.7976931348623157e308;
const double kMinNormal = 2.2250738585072014e-308;
// log(kMinNormal); several blocks write it as their large negative fallback.
const double kLogMinNormal = -708.3964185322641;
const double kCothFallback = 4.49423283715579e307; // 2^1022
const double kCircularLimit = 375299968947541.1;   // beyond this a radian has no digits left
const double kHyperbolicLimit = 710.4758600739439; // largest finite sinh/cosh argument
const double kPoleMargin = 6.975736996017264e-16;  // pi * 2^-52
const double kCotFlat = 2.1073424255447017e-08;    // below this, cot(r) = pi/2 - r exactly enough
// 2^26 squared is 2^52. Beyond it, the 1 in x*x + 1 or x*x - 1 counts for next to nothing beside
// x*x, so log(x + sqrt(...)) is log(2x) = log(x) + ln 2 to double precision.
const double kTwoPow26 = 67108864.0;
const double kBelowOne = 0.9999999999999998; // 1 - 2^-52
const double kAboveOne = 1.0000000000000002; // 1 + 2^-52

// Only the error paths build text; the numbers as "%g" writes them in the C
// locale, whatever the host's locale.
inline NumberText Piece(double v) { return NumberText(v); }
inline const char* Piece(const char* text) { return text; }

// Folds every piece, left to right, into one text: doubles through Piece's NumberText, texts as
// they are.
template <class... Pieces>
void Post(DFModel* pBlock, const Pieces&... pieces)
{
    MessageText os;
    (os << ... << Piece(pieces));
    DFErrorHandler::PostError(pBlock, os.str().c_str());
}

// Reduces x into [0, pi).
double ReduceToPi(double x)
{
    // fmod keeps the sign of x, so a negative remainder is moved up by pi: x = -1 gives pi - 1 =
    // 2.1416. tan and cot have period pi, so r gives the same value as x.
    double r = std::fmod(x, kPi);
    if (r < 0.0)
        r += kPi;
    return r;
}

} // namespace

bool CTrig::Initialize() { return true; }
bool CTrig::Finalize() { return true; }
CTrig::~CTrig() {}

bool TrigSin::Run()
{
    const double x = m_dInput[0];
    if (std::fabs(x) > kCircularLimit) {
        Post(this, "Sin magnitude |", x, "| exceed ", kCircularLimit, " radians.");
        m_dOutput[0] = 0.0;
        return false;
    }
    m_dOutput[0] = std::sin(x);
    return true;
}

bool TrigCos::Run()
{
    const double x = m_dInput[0];
    if (std::fabs(x) > kCircularLimit) {
        Post(this, "Cos magnitude |", x, "| exceed ", kCircularLimit, " radians.");
        m_dOutput[0] = 1.0;
        return false;
    }
    m_dOutput[0] = std::cos(x);
    return true;
}

bool TrigTan::Run()
{
    const double x = m_dInput[0];
    if (std::fabs(x) > kCircularLimit) {
        Post(this, "Tan magnitude |", x, "| exceed ", kCircularLimit, " radians.");
        m_dOutput[0] = 0.0;
        return false;
    }
    const double r = ReduceToPi(x);
    // The sign of the fallback follows the side of pi/2 that r lies on: +max below it, -max above
    // it.
    if (std::fabs(r - kHalfPi) < kPoleMargin) {
        Post(this, "Tan argument |", x, "| radians maps to MathConstants::PI/2.");
        m_dOutput[0] = r < kHalfPi ? kMaxDouble : -kMaxDouble;
        return false;
    }
    m_dOutput[0] = std::tan(r);
    return true;
}

bool TrigCot::Run()
{
    const double x = m_dInput[0];
    if (std::fabs(x) > kCircularLimit) {
        Post(this, "Cot magnitude |", x, "| exceed ", kCircularLimit, " radians.");
        m_dOutput[0] = kMaxDouble;
        return false;
    }
    const double r = ReduceToPi(x);
    // In [0, pi) cot has its poles at 0, where r is just above and the fallback is +max, and at
    // pi, where r is just below and it is -max.
    if (std::fabs(r) < kPoleMargin) {
        Post(this, "Cot argument ", x, " radians maps to 0.");
        m_dOutput[0] = kMaxDouble;
        return false;
    }
    if (std::fabs(r - kPi) < kPoleMargin) {
        Post(this, "Cot argument ", x, " radians maps to MathConstants::PI.");
        m_dOutput[0] = -kMaxDouble;
        return false;
    }
    // Here cot(r) is pi/2 - r to double precision: r = pi/2 + 1e-9 gives -1e-9, with no division
    // by tan.
    if (std::fabs(r - kHalfPi) < kCotFlat)
        m_dOutput[0] = kHalfPi - r;
    else
        m_dOutput[0] = 1.0 / std::tan(r);
    return true;
}

bool TrigAsin::Run()
{
    const double x = m_dInput[0];
    if (std::fabs(x) > 1.0) {
        Post(this, "Asin magnitude |", x, "| exceed 1.0 .");
        // The fallback is the end of asin's range on the side where x left its domain.
        m_dOutput[0] = x < 0.0 ? -kHalfPi : kHalfPi;
        return false;
    }
    m_dOutput[0] = std::asin(x);
    return true;
}

bool TrigAcos::Run()
{
    const double x = m_dInput[0];
    if (std::fabs(x) > 1.0) {
        Post(this, "Acos magnitude |", x, "| exceed 1.0 .");
        m_dOutput[0] = x < 0.0 ? kPi : 0.0;
        return false;
    }
    m_dOutput[0] = std::acos(x);
    return true;
}

bool TrigAtan::Run()
{
    m_dOutput[0] = std::atan(m_dInput[0]);
    return true;
}

bool TrigAcot::Run()
{
    // pi/2 - atan gives the branch with range (0, pi): x = 1 gives pi/4, x = -1 gives 3pi/4.
    m_dOutput[0] = kHalfPi - std::atan(m_dInput[0]);
    return true;
}

bool TrigSinh::Run()
{
    const double x = m_dInput[0];
    if (std::fabs(x) > kHyperbolicLimit) {
        Post(this, "Sinh input magnitude |", x, "| exceed ", kHyperbolicLimit, " .");
        m_dOutput[0] = x < 0.0 ? -kMaxDouble : kMaxDouble;
        return false;
    }
    m_dOutput[0] = std::sinh(x);
    return true;
}

bool TrigCosh::Run()
{
    const double x = m_dInput[0];
    if (std::fabs(x) > kHyperbolicLimit) {
        Post(this, "Cosh input magnitude |", x, "| exceed ", kHyperbolicLimit, " .");
        m_dOutput[0] = kMaxDouble;
        return false;
    }
    m_dOutput[0] = std::cosh(x);
    return true;
}

bool TrigCoth::Run()
{
    const double x = m_dInput[0];
    const double t = std::tanh(x);
    // tanh(x) is about x for tiny x, so this catches x = 0 and any x below the smallest normal. A
    // t of -0.0 fails t < 0.0 and gets the positive fallback.
    if (std::fabs(t) < kMinNormal) {
        Post(this, "1/ |tanh(", x, ")| is below ", kMinNormal, " .");
        m_dOutput[0] = t < 0.0 ? -kCothFallback : kCothFallback;
        return false;
    }
    m_dOutput[0] = 1.0 / t;
    return true;
}

namespace {
// log(x + sqrt(x*x + 1)) for x >= 0, switching to log(x) + ln 2 where x*x
// would lose the 1.
double AsinhOfNonNegative(double x)
{
    if (x > kTwoPow26)
        return std::log(x) + kLn2;
    return std::log(x + std::sqrt(x * x + 1.0));
}
} // namespace

bool TrigAsinh::Run()
{
    const double x = m_dInput[0];
    // Only the negative side is refused; a large positive x goes through log(x) + ln 2.
    if (x < -kTwoPow26) {
        Post(this, "Asinh input ", x, " is less than ", -kTwoPow26, ". ");
        m_dOutput[0] = kLogMinNormal;
        return false;
    }
    // For negative x the formula cancels to log(0) near -2^26; asinh is odd,
    // so take it from |x|.
    m_dOutput[0] = x < 0.0 ? -AsinhOfNonNegative(-x) : AsinhOfNonNegative(x);
    return true;
}

bool TrigAcosh::Run()
{
    const double x = m_dInput[0];
    // acosh is real only from 1 up; x = 1 itself gives log(1) = 0.
    if (x < 1.0) {
        Post(this, "Acosh input ", x, " is less than 1. ");
        m_dOutput[0] = 0.0;
        return false;
    }
    if (x > kTwoPow26)
        m_dOutput[0] = std::log(x) + kLn2;
    else
        m_dOutput[0] = std::log(x + std::sqrt(std::fabs(x * x - 1.0)));
    return true;
}

bool TrigAtanh::Run()
{
    const double x = m_dInput[0];
    // Doubles just below 1 are 2^-53 apart, so besides |x| >= 1 this refuses 1 - 2^-53; the
    // largest magnitude taken is 1 - 2^-52.
    if (std::fabs(x) > kBelowOne) {
        Post(this, "Atanh input magnitude |", x, "| is greater than or equal to 1. ");
        m_dOutput[0] = x < 0.0 ? kLogMinNormal : kMaxDouble;
        return false;
    }
    // atanh(0.5) = 0.5 * log(3) = 0.5493.
    m_dOutput[0] = 0.5 * std::log((1.0 + x) / (1.0 - x));
    return true;
}

bool TrigAcoth::Run()
{
    const double x = m_dInput[0];
    // kAboveOne is the next double above 1, so this refuses exactly |x| <= 1.
    if (std::fabs(x) < kAboveOne) {
        Post(this, "Acoth input magnitude |", x, "| is less than or equal to 1. ");
        m_dOutput[0] = x < 0.0 ? kLogMinNormal : kMaxDouble;
        return false;
    }
    // acoth(2) = 0.5 * log(3) = 0.5493, and acoth(-2) is its negative.
    m_dOutput[0] = 0.5 * std::log((x + 1.0) / (x - 1.0));
    return true;
}

} // namespace Quenrix
