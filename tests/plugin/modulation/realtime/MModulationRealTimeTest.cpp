// The modulation matrix's audio path allocates nothing once the manager and
// the voices are set up: every source kind, both forms, curves, drift and
// the parameter's per-sample reading in parts.

#include <gtest/gtest.h>

#include <vector>

#include "parameters/MParameterDouble.h"
#include "values/MValuePercents.h"

#include "plugin/modulation/ModulationTestSupport.h"
#include "support/realtime/MAllocationTrap.h"

using namespace ModulationTest;

namespace
{
class ModulationRealTime : public CoreTest
{
};
} // namespace

TEST_F(ModulationRealTime, GenerationAllocatesNothingAfterSetUp)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    int const n = 256;
    Rig rig(n);
    using Op = MModulationProcessorOp;
    Build(rig.Processor(),
          {{{{Rig::Ramp, Op::Mul, 0.5}, {Rig::Velocity, Op::Max, 0.5, true}, {Rig::Const60, Op::Add, 0.25}}, true},
           {{{Rig::Dependent}, {Rig::Off, Op::Add}, {Rig::Ramp, Op::Min, 0.5}}},
           {{{Rig::Const20}, {Rig::Velocity, Op::Sub, 0.5}}}});
    Build(rig.OtherProcessor(), {{{{Rig::Velocity}, {Rig::Const10, Op::Mul, 0.5}}}});
    rig.Processor().GetItem(0, 1).CreateTransformation();
    rig.Processor().GetItem(0, 1).transformationEnabled = true;
    rig.Processor().SetTransformationEnabled(true);
    rig.Drift(0.5, 0.5, 0.5);
    std::vector<std::unique_ptr<MVoiceInfo>> voices;
    for (int k = 0; k < 4; ++k)
        voices.push_back(rig.Voice(k, 1000 + k, n));

    std::vector<float> values(n);
    double sum = 0.0;
    long allocations = 0;
    {
        MAllocationTrap trap;
        for (int block = 0; block < 8; ++block)
        {
            *rig.gain.GetProcessingValuePtr() = 0.1 * block;
            rig.gain.PrepareVoicedValues();
            rig.other.PrepareVoicedValues();
            for (auto& voice : voices)
            {
                voice->modulation.BeginBlock();
                for (int first = 0; first < n; first += 64)
                    rig.gain.GetDVoicedModulated(*voice, n, first, 64, values.data() + first);
                rig.other.GetDVoicedModulated(*voice, n, values.data());
                sum += values[0] + rig.gain.GetVoicedBlockValue(*voice, n);
                sum += rig.Processor().GetModulationValue(0.5, *voice, n);
            }
        }
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_TRUE(std::isfinite(sum));
}

// Voices read a parameter's voice state, which only the parameters voices
// read have: a modulated one gets it with its processor and one readied for
// voices at that call, both at set-up, so that blocks prepare and read it
// without allocating. A parameter without one makes none in a block: its
// voiced values are its processing value.
TEST_F(ModulationRealTime, TheVoiceStateIsMadeAtSetUpAndBlocksOnlyReadIt)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "the sanitizer owns the allocator";
    int const n = 64;
    Rig rig(n);
    EXPECT_TRUE(rig.gain.HasVoiceState()) << "made with the modulation processor";
    MParameterDoubleT<MValuePercents, double> plain;
    MParameterDoubleT<MValuePercents, double> readied;
    plain.SetD(nullptr, "Plain", "", "");
    readied.SetD(nullptr, "Readied", "", "");
    EXPECT_FALSE(plain.HasVoiceState());
    readied.EnableVoicedValues();
    std::unique_ptr<MVoiceInfo> const voice = rig.Voice(0, 1000, n);
    std::vector<float> ramp(n);
    std::vector<float> held(n);
    long allocations = 0;
    {
        MAllocationTrap trap;
        for (double v : {0.0, 0.5})
        {
            *plain.GetProcessingValuePtr() = v;
            *readied.GetProcessingValuePtr() = v;
            plain.PrepareVoicedValues();
            readied.PrepareVoicedValues();
        }
        readied.GetDVoicedModulated(*voice, n, ramp.data());
        plain.GetDVoicedModulated(*voice, n, held.data());
        allocations = trap.GetCount();
    }
    EXPECT_EQ(allocations, 0);
    EXPECT_FALSE(plain.HasVoiceState()) << "a block makes none";
    EXPECT_EQ(readied.GetVoiceState().voiceRampStart, 0.0) << "the value the previous block ended on";
    EXPECT_EQ(readied.GetVoiceState().voiceRampEnd, 0.5);
    for (int k = 0; k < n; ++k)
    {
        EXPECT_NEAR(ramp[k], 0.5 * k / n, 1e-6) << k;
        EXPECT_EQ(held[k], 0.5f) << k;
    }
}
