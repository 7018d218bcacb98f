// Time steps at the far ends of the double range, as a host sees them: a bit
// time and sample interval for which the receiver's filters would not be
// finite are refused by AMI_Init with the reason, and the handle then runs
// nothing; the time steps a host program allows at its limits run finite;
// and at a huge interval the call whose clock times would pass DBL_MAX is
// refused by AMI_GetWave.
#include "rx_library.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using rxtest::kComputedNotFinite;
using rxtest::kNotRun;
using rxtest::Library;
using rxtest::Session;
using rxtest::Text;

namespace {

struct Corner {
    const char* params;
    int process, boost;
};
const Corner kCorners[] = {{"(usb3_rx (xrx_process 0) (xboost 5))", 0, 5},
                           {"(usb3_rx (xrx_process 1) (xboost 0))", 1, 0},
                           {"(usb3_rx (xrx_process -1) (xboost 7))", -1, 7}};

std::string Banner(const Corner& c) { return rxtest::Banner(c.process, c.boost); }

// +-0.4, each PRBS-7 bit held for 16 samples: finite data with transitions
// whatever the samples per bit.
std::vector<double> Data(size_t n)
{
    const std::vector<int> bits = rxtest::Prbs7(n / 16 + 1);
    std::vector<double> w(n);
    for (size_t i = 0; i < n; ++i)
        w[i] = bits[i / 16] ? 0.4 : -0.4;
    return w;
}

struct RefusedCase {
    const char* name;
    double bitTime, sampleInterval;
    // The rest of the line after "The IBIS-AMI model, usb3_rx, cannot use ".
    const char* says;
};

void PrintTo(const RefusedCase& c, std::ostream* os) { *os << c.name; }

class RefusedTimeStep : public ::testing::TestWithParam<RefusedCase> {};

} // namespace

// Refused in every corner, with the line in the place of a failure line
// (before the front end's banner), and the handle behaves as after any
// failed AMI_Init: AMI_GetWave runs nothing and AMI_Close closes it.
TEST_P(RefusedTimeStep, IsRefusedWithTheReason)
{
    const RefusedCase& c = GetParam();
    for (const Corner& corner : kCorners) {
        SCOPED_TRACE(corner.params);
        Session s(corner.params, c.bitTime, c.sampleInterval);
        EXPECT_EQ(s.initResult, 0);
        ASSERT_NE(s.handle, nullptr);
        ASSERT_NE(s.msg, nullptr);
        const std::string line = std::string("The IBIS-AMI model, usb3_rx, cannot use ") + c.says;
        EXPECT_EQ(s.Message(), line + Banner(corner));
        const char* const text = s.msg;

        const std::vector<double> given = Data(256);
        std::vector<double> wave = given;
        std::vector<double> clock(256 + 2, -7.0);
        EXPECT_EQ(s.lib.getWave(wave.data(), 256, clock.data(), nullptr, s.handle), 0);
        EXPECT_EQ(wave, given);
        EXPECT_EQ(clock[0], -1.0);
        EXPECT_EQ(clock[1], -7.0);
        EXPECT_EQ(s.msg, text);
        EXPECT_EQ(s.Message(), line + Banner(corner) + kNotRun);

        EXPECT_EQ(s.lib.close(s.handle), 1);
        s.handle = nullptr;
    }
}

// The bilinear transform's 2/T terms: a section with two real poles p1, p2
// has a1 = -(c - p2)(c + p1) - (c - p1)(c + p2), about -2c^2 with c = 2/T,
// and that passes DBL_MAX (1.797e308) once T < sqrt(8 / DBL_MAX) = 2.11e-154 s.
// The VCO's phase step per unit of control input, 2 pi T, passes it once
// T > DBL_MAX / (2 pi) = 2.86e307 s, and its first output (control 0) is
// then inf * 0 = NaN.
INSTANTIATE_TEST_SUITE_P(
    RxTimeStep, RefusedTimeStep,
    ::testing::Values(
        RefusedCase{"BitTime1e160", 1e-160, 1e-160 / 32,
                    "a bit time of 1e-160 with a sample interval of 3.125e-162: at that time "
                    "step the CTLE filter is not finite. "},
        RefusedCase{"BitTime1e300", 1e-300, 1e-300 / 32,
                    "a bit time of 1e-300 with a sample interval of 3.125e-302: at that time "
                    "step the CTLE filter is not finite. "},
        RefusedCase{"OneSamplePerBitBelowTheOverflow", 1e-154, 1e-154,
                    "a bit time of 1e-154 with a sample interval of 1e-154: at that time step "
                    "the CTLE filter is not finite. "},
        RefusedCase{"SmallestDouble", 4.9406564584124654e-324, 4.9406564584124654e-324,
                    "a bit time of 4.94066e-324 with a sample interval of 4.94066e-324: at that "
                    "time step the CTLE filter is not finite. "},
        RefusedCase{"VcoStepOverflows", 1e308, 1e308,
                    "a bit time of 1e+308 with a sample interval of 1e+308: at that time step "
                    "the VCO's phase step is not finite. "},
        RefusedCase{"VcoStepOverflowsAtTwoSamplesPerBit", 1e308, 5e307,
                    "a bit time of 1e+308 with a sample interval of 5e+307: at that time step "
                    "the VCO's phase step is not finite. "},
        RefusedCase{"LargestDouble", DBL_MAX, DBL_MAX,
                    "a bit time of 1.79769e+308 with a sample interval of 1.79769e+308: at that "
                    "time step the VCO's phase step is not finite. "}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return info.param.name; });

// The corners of what a host program allows (bit times 1e-15 s to 1 s, 1 to
// 1e6 samples per bit), and a time step on the finite side of the CTLE's
// overflow above, run: result 1, the banner alone, and every sample and clock
// time finite, call after call.
TEST(RxTimeStep, AllowedExtremesRunFinite)
{
    struct Case {
        double bitTime, sampleInterval;
    } cases[] = {
        {1e-15, 1e-15}, {1e-15, 1e-21}, {1.0, 1.0}, {1.0, 1e-6},
        // T = 4e-154 s: 2c^2 = 5e307, below DBL_MAX.
        {32 * 4e-154, 4e-154},
    };
    for (const Case& c : cases) {
        for (const Corner& corner : kCorners) {
            std::ostringstream trace;
            trace << corner.params << " at " << c.bitTime << " / " << c.sampleInterval;
            SCOPED_TRACE(trace.str());
            Session s(corner.params, c.bitTime, c.sampleInterval);
            ASSERT_EQ(s.initResult, 1) << s.Message();
            EXPECT_EQ(s.Message(), Banner(corner));
            const size_t n = 4096;
            const std::vector<double> given = Data(3 * n);
            std::vector<double> wave = given;
            for (size_t off = 0; off < wave.size(); off += n) {
                long result = -1;
                const std::vector<double> times = s.Run(wave, off, n, &result);
                EXPECT_EQ(result, 1);
                ASSERT_FALSE(times.empty());
                EXPECT_EQ(times.back(), -1.0);
                for (double t : times)
                    EXPECT_TRUE(std::isfinite(t)) << t;
            }
            size_t changed = 0;
            for (size_t i = 0; i < wave.size(); ++i) {
                ASSERT_TRUE(std::isfinite(wave[i])) << "sample " << i;
                changed += wave[i] != given[i];
            }
            EXPECT_GT(changed, 0u) << "nothing ran";
            EXPECT_EQ(s.Message(), Banner(corner));
        }
    }
}

// Refused handles leave nothing behind: under the sanitizer build the leak
// checker fails this program at exit otherwise.
TEST(RxTimeStep, RefusedHandlesCloseWithoutLeaks)
{
    Library& lib = Library::Get();
    for (int k = 0; k < 200; ++k) {
        std::vector<char> p = Text(kCorners[k % 3].params);
        void* h = nullptr;
        char* msg = nullptr;
        const double bitTime = k % 2 ? 1e-160 : 1e308;
        ASSERT_EQ(lib.init(nullptr, 0, 0, bitTime, bitTime, p.data(), nullptr, &h, &msg), 0);
        ASSERT_NE(h, nullptr);
        ASSERT_EQ(lib.close(h), 1);
    }
}

namespace {

// One AMI_GetWave call of a run and what it must give: result 1 with every
// clock time finite, or result 0 naming the first clock time that is not.
struct Call {
    size_t size;
    long refusedAt; // entry of the call's clock list named on the 0, or -1
    size_t times;   // for a call that runs: the number of clock times
    double last;    // and the last of them
};

struct OverflowCase {
    const char* name;
    double bitTime, sampleInterval;
    std::vector<Call> calls;
};

void PrintTo(const OverflowCase& c, std::ostream* os) { *os << c.name; }

class ClockTimeOverflow : public ::testing::TestWithParam<OverflowCase> {};

} // namespace

// At a huge sample interval the clock times, n Ts for an edge at sample n,
// pass DBL_MAX within a few thousand samples. The call that would hand out
// such a time returns 0 with the line naming it, and the clock array holds
// only the terminator. The wave is what the model computed: the same, to the
// bit, as on a twin handle given no clock array, for which nothing that is not
// finite is handed out and every call returns 1.
TEST_P(ClockTimeOverflow, IsRefusedWithTheFirstTimeNamed)
{
    const OverflowCase& c = GetParam();
    for (const Corner& corner : kCorners) {
        SCOPED_TRACE(corner.params);
        Session s(corner.params, c.bitTime, c.sampleInterval);
        Session twin(corner.params, c.bitTime, c.sampleInterval);
        ASSERT_EQ(s.initResult, 1) << s.Message();
        ASSERT_EQ(twin.initResult, 1) << twin.Message();
        const char* const text = s.msg;
        std::string expected = s.Message();

        size_t total = 0;
        for (const Call& call : c.calls)
            total += call.size;
        const std::vector<double> given = Data(total);
        size_t off = 0;
        for (size_t k = 0; k < c.calls.size(); ++k) {
            const Call& call = c.calls[k];
            SCOPED_TRACE("call " + std::to_string(k));
            std::vector<double> wave(given.begin() + off, given.begin() + off + call.size);
            std::vector<double> twinWave = wave;
            std::vector<double> clock(call.size + 2, -7.0);
            const long result =
                s.lib.getWave(wave.data(), static_cast<long>(call.size), clock.data(), nullptr,
                              s.handle);
            EXPECT_EQ(twin.lib.getWave(twinWave.data(), static_cast<long>(call.size), nullptr,
                                       nullptr, twin.handle),
                      1);
            EXPECT_EQ(wave, twinWave);
            for (size_t i = 0; i < wave.size(); ++i)
                ASSERT_TRUE(std::isfinite(wave[i])) << "sample " << i;

            if (call.refusedAt >= 0) {
                EXPECT_EQ(result, 0);
                EXPECT_EQ(clock[0], -1.0);
                EXPECT_EQ(std::count(clock.begin() + 1, clock.end(), -7.0),
                          static_cast<long>(clock.size()) - 1)
                    << "more than the terminator was written";
                expected += std::string(kComputedNotFinite) + "clock time " +
                            std::to_string(call.refusedAt) + " of the block is inf. ";
            } else {
                EXPECT_EQ(result, 1);
                const auto end = std::find(clock.begin(), clock.end(), -1.0);
                ASSERT_NE(end, clock.end()) << "no terminator";
                EXPECT_EQ(static_cast<size_t>(end - clock.begin()), call.times);
                for (auto t = clock.begin(); t != end; ++t)
                    EXPECT_TRUE(std::isfinite(*t)) << *t;
                if (end != clock.begin()) {
                    EXPECT_DOUBLE_EQ(end[-1], call.last);
                }
            }
            EXPECT_EQ(s.msg, text);
            EXPECT_EQ(s.Message(), expected);
            off += call.size;
        }
    }
}

// At these steps the CTLE passes nothing of +-0.4 data that the phase
// detector could see, so the VCO runs free: its phase advances 2 pi Ts /
// bit time per sample, pi at two samples per bit, so its output is +1 on
// even samples and -1 on odd ones, and the timer records a rising edge at
// every even sample n >= 2, at time (n - 1) Ts + Ts = n Ts. At three samples
// per bit the output is 1, -0.5, -0.5, ... and the edges fall on multiples
// of 3. Each list fits under the copy limit floor(size / samples per bit) + 3,
// so entry j of the call's list is clock_times[j].
//
// n Ts <= DBL_MAX = 1.7976931e308 holds up to n = 3595 for Ts = 5e304
// (DBL_MAX / Ts = 3595.39), so the first edge past it is at n = 3596 at two
// samples per bit (3596 Ts = 1.798e308 exceeds DBL_MAX by 2.3e304, far more
// than the half unit in the last place, about 1e292, that would round it
// back) and at n = 3597 at three; for Ts = 1e305 the bound is n = 1797
// (DBL_MAX / Ts = 1797.69) and the first edge past it n = 1798.
INSTANTIATE_TEST_SUITE_P(
    RxTimeStep, ClockTimeOverflow,
    ::testing::Values(
        // Edges n = 2, 4, ..., 8190: entry j at n = 2 (j + 1); n = 3596 is
        // entry 1797. The next call's first edge (n = 8192) is past already.
        OverflowCase{"TwoSamplesPerBit", 1e305, 5e304, {{8192, 1797, 0, 0}, {8192, 0, 0, 0}}},
        // The first call's edges n = 2 .. 2046 are all finite: 1023 of them,
        // the last 2046 Ts = 1.023e308. The second call's edges start at
        // n = 2048, entry j at n = 2048 + 2 j, so n = 3596 is entry 774.
        OverflowCase{"PastDblMaxInTheSecondCall",
                     1e305,
                     5e304,
                     {{2048, -1, 1023, 2046 * 5e304}, {2048, 774, 0, 0}, {2048, 0, 0, 0}}},
        // Edges n = 3, 6, ..., entry j at n = 3 (j + 1): n = 3597 is entry 1198.
        OverflowCase{"ThreeSamplesPerBit", 1.5e305, 5e304, {{8192, 1198, 0, 0}}},
        // Ts = 1e305: entry j at n = 2 (j + 1), n = 1798 is entry 898.
        OverflowCase{"LargerInterval", 2e305, 1e305, {{4096, 898, 0, 0}}}),
    [](const ::testing::TestParamInfo<OverflowCase>& info) { return info.param.name; });
