// Time steps at the far ends of the double range, as a host sees them: a bit
// time and sample interval for which the receiver's filters would not be
// finite are refused by AMI_Init with the reason, and the handle then runs
// nothing; the time steps a host program allows at its limits run finite.
#include "rx_library.h"

#include <cfloat>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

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

std::string Banner(const Corner& c)
{
    return "\nUSB3 Rx, Version: 20170113\nRx settings:  xrx_process = " +
           std::to_string(c.process) + ", xboost = " + std::to_string(c.boost) + " :\n";
}

const char* const kNotRun =
    "The IBIS-AMI model, usb3_rx, was not initialized; AMI_GetWave has nothing to run. ";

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
