// Run of every block allocates nothing: the program counts its allocations
// while blocks run on valid input. A block whose Initialize is refused memory
// says so where its owner can ask.
#include "BlindFFE.h"
#include "BlockTestUtil.h"
#include "ClockTimes.h"
#include "LFSR.h"
#include "PhaseDetector.h"
#include "SDomainIIR.h"
#include "Trig.h"
#include "VCO.h"

#include "counting_new.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace Quenrix;

namespace {

// Counts the allocations made by n calls of fn.
template <class F>
long AllocationsDuring(int n, F fn)
{
    const long before = quenrix_test::AllocationCount();
    for (int i = 0; i < n; ++i)
        fn(i);
    return quenrix_test::AllocationCount() - before;
}

TEST(RunAllocatesNothing, CountingWorks)
{
    // Direct calls, which unlike new-expressions may not be elided.
    EXPECT_EQ(AllocationsDuring(3, [](int) { ::operator delete(::operator new(8)); }), 3);
}

TEST(RunAllocatesNothing, Filter)
{
    SDomainIIR f;
    double in = 0.0, out = 0.0;
    f.m_dInput.SetBuffer(&in, 1, 1, 0);
    f.m_dOutput[0].SetBuffer(&out, 1, 1, 0);
    ASSERT_TRUE(f.Initialize());
    EXPECT_EQ(AllocationsDuring(1000, [&](int n) { in = std::sin(0.1 * n); f.Run(); }), 0);
}

TEST(RunAllocatesNothing, ClockBlocks)
{
    double sig = 0.0, err = 0.0, vin = 0.0, vout = 0.0, voutq = 0.0, t = 0.0;
    int clk = 0, clkq = 0;
    PhaseDetector pd;
    VCO vco;
    ClockTimes ct;
    pd.signal.SetBuffer(&sig, 1, 1, 0);
    pd.clock.SetBuffer(&clk, 1, 1, 0);
    pd.phaseError.SetBuffer(&err, 1, 1, 0);
    vco.vin.SetBuffer(&vin, 1, 1, 0);
    vco.vout.SetBuffer(&vout, 1, 1, 0);
    vco.clock.SetBuffer(&clk, 1, 1, 0);
    vco.voutq.SetBuffer(&voutq, 1, 1, 0);
    vco.clockq.SetBuffer(&clkq, 1, 1, 0);
    ct.clock.SetBuffer(&vout, 1, 1, 0);
    ct.time.SetBuffer(&t, 1, 1, 0);
    ct.m_TimingMethod = eLinearInterp;
    ASSERT_TRUE(pd.Initialize() && vco.Initialize() && ct.Initialize());
    EXPECT_EQ(AllocationsDuring(2000,
                                [&](int n) {
                                    sig = (n / 7) % 2 ? 0.4 : -0.4;
                                    pd.Run();
                                    vin = 1e7 * err;
                                    vco.Run();
                                    ct.Run();
                                }),
              0);
}

TEST(RunAllocatesNothing, TrigBlocksInTheirDomain)
{
    std::vector<std::unique_ptr<CTrig>> blocks;
    blocks.emplace_back(new TrigSin);
    blocks.emplace_back(new TrigCos);
    blocks.emplace_back(new TrigTan);
    blocks.emplace_back(new TrigCot);
    blocks.emplace_back(new TrigAsin);
    blocks.emplace_back(new TrigAcos);
    blocks.emplace_back(new TrigAtan);
    blocks.emplace_back(new TrigAcot);
    blocks.emplace_back(new TrigSinh);
    blocks.emplace_back(new TrigCosh);
    blocks.emplace_back(new TrigTanh);
    blocks.emplace_back(new TrigCoth);
    blocks.emplace_back(new TrigAsinh);
    blocks.emplace_back(new TrigAcosh);
    blocks.emplace_back(new TrigAtanh);
    blocks.emplace_back(new TrigAcoth);
    double in = 0.0, out = 0.0;
    for (auto& b : blocks) {
        b->m_dInput.SetBuffer(&in, 1, 1, 0);
        b->m_dOutput.SetBuffer(&out, 1, 1, 0);
    }
    // Inputs in every member's domain: |x| in (0.1, 0.9) and above 1.
    const double inputs[] = {0.3, -0.7, 0.55};
    EXPECT_EQ(AllocationsDuring(300,
                                [&](int n) {
                                    for (size_t k = 0; k < blocks.size(); ++k) {
                                        in = inputs[n % 3];
                                        if (k == 13 || k == 15) // Acosh, Acoth
                                            in = 1.0 + std::fabs(in) * 3;
                                        EXPECT_TRUE(blocks[k]->Run()) << k;
                                    }
                                }),
              0);
}

TEST(RunAllocatesNothing, FirAndLfsr)
{
    BlindFFE ffe;
    double in = 0.0, out = 0.0;
    ffe.input.SetBuffer(&in, 1, 1, 0);
    ffe.output.SetBuffer(&out, 1, 1, 0);
    ASSERT_TRUE(ffe.Initialize());
    LFSR lfsr;
    int en = 1, rst = 0;
    int bits[10] = {};
    lfsr.enable.SetBuffer(&en, 1, 1, 0);
    lfsr.reset.SetBuffer(&rst, 1, 1, 0);
    lfsr.output.Initialize(10);
    for (int k = 0; k < 10; ++k)
        lfsr.output[k].SetBuffer(&bits[k], 1, 1, 0);
    lfsr.ResetMode = 1;
    lfsr.InternalResetPeriod = 50;
    ASSERT_TRUE(lfsr.Initialize());
    EXPECT_EQ(AllocationsDuring(1000,
                                [&](int n) {
                                    in = n % 5;
                                    ffe.Run();
                                    lfsr.Run();
                                }),
              0);
}

// Initialize with the block's own allocations refused from its k-th (from
// 0) on, as when memory runs out part way.
bool InitializeRefusingFrom(DFModel& block, long k)
{
    quenrix_test::FailAllocationsFrom(quenrix_test::AllocationCount() + k);
    const bool ok = block.Initialize();
    quenrix_test::FailAllocationsFrom(-1);
    return ok;
}

// The blocks that catch their own allocation failure post it on standard
// error only; their owner asks OutOfMemory() to tell it from a failure of
// their parameters, which it must not be taken for, nor the other way round.
TEST(OutOfMemory, BlocksTellRefusedMemoryFromOtherFailures)
{
    double in = 0.0, out = 0.0;
    BlindFFE ffe;
    ffe.input.SetBuffer(&in, 1, 1, 0);
    ffe.output.SetBuffer(&out, 1, 1, 0);
    SDomainIIR iir;
    iir.m_dInput.SetBuffer(&in, 1, 1, 0);
    iir.m_dOutput[0].SetBuffer(&out, 1, 1, 0);
    // Two sections of the owner's own, already normalised.
    double sections[12] = {1.0, 0.5, 0.25, 1.0, -0.5, 0.125, 2.0, 1.0, 0.0, 1.0, 0.25, 0.0};
    BiquadCascade cascade;
    cascade.m_dInput.SetBuffer(&in, 1, 1, 0);
    cascade.m_Coefficients = sections;
    cascade.m_iNumCoefficients = 12;

    struct Row {
        const char* name;
        DFModel* block;
        std::function<bool()> outOfMemory;
        long allocations; // in one Initialize
        std::function<void(bool)> spoil; // parameters Initialize refuses, or good ones
    } rows[] = {
        {"BlindFFE (delay line)", &ffe, [&] { return ffe.OutOfMemory(); }, 1,
         [&](bool bad) { ffe.SamplesPerBit = bad ? 0 : 16; }},
        {"SDomainIIR (coefficients, then the two state arrays)", &iir,
         [&] { return iir.OutOfMemory(); }, 3, [&](bool bad) { iir.SampleRate = bad ? 0.0 : 1e6; }},
        {"BiquadCascade (the two state arrays)", &cascade, [&] { return cascade.OutOfMemory(); }, 2,
         [&](bool bad) { cascade.m_iNumCoefficients = bad ? 7 : 12; }},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        blocktest::StderrCapture err;
        for (long k = 0; k < r.allocations; ++k) {
            EXPECT_FALSE(InitializeRefusingFrom(*r.block, k)) << k;
            EXPECT_TRUE(r.outOfMemory()) << k;
        }
        EXPECT_NE(err.Take().find("memory"), std::string::npos);
        blocktest::StderrCapture quiet;
        r.spoil(true);
        EXPECT_FALSE(r.block->Initialize());
        EXPECT_FALSE(r.outOfMemory());
        r.spoil(false);
        EXPECT_TRUE(r.block->Initialize());
        EXPECT_FALSE(r.outOfMemory());
    }
}

// A port that owns its ring and is refused the memory for a new one is
// left empty, never a ring of the asked size over no memory.
TEST(OutOfMemory, PortRefusedANewRingIsLeftEmpty)
{
    CircularBuffer<double> port;
    port.ResizeMemory(4);
    ASSERT_EQ(port.GetSize(), 4u);
    quenrix_test::FailAllocationsFrom(quenrix_test::AllocationCount());
    port.ResizeMemory(8);
    quenrix_test::FailAllocationsFrom(-1);
    EXPECT_EQ(port.GetSize(), 0u);
    EXPECT_EQ(port.GetBufferMemory(), nullptr);
    port.ResizeMemory(2);
    EXPECT_EQ(port.GetSize(), 2u);
    EXPECT_EQ(port[1], 0.0);
    port.DeallocateMemory(nullptr);
}

} // namespace
