// The modulation matrix's audio path allocates nothing once the manager and
// the voices are set up: every source kind, both forms, curves, drift and
// the parameter's per-sample reading in parts.

#include <gtest/gtest.h>

#include <vector>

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
