/*
 * Checks how processor feature bits are turned into an instruction set level from 0 to 9. Full
 * builds a snapshot that reaches the top level, and the table damages one aspect of a fresh copy
 * per row. The remaining tests ask the real processor, where just consistency and lower bounds can
 * be expected.
 */
#include "runtime/MSystemInformation.h"

#include <gtest/gtest.h>

namespace
{
constexpr unsigned Bit(int n)
{
    return 1u << n;
}

// A processor with every feature up to the given level, with the system
// having enabled every state component.
MCpuidSnapshot Full()
{
    MCpuidSnapshot c;
    c.maxLeaf = 13;
    c.leaf1Edx = Bit(0) | Bit(15) | Bit(23) | Bit(24) | Bit(25) | Bit(26);
    c.leaf1Ecx = Bit(0) | Bit(9) | Bit(12) | Bit(19) | Bit(20) | Bit(23) | Bit(27) | Bit(28);
    c.leaf7Ebx = Bit(5);
    c.leaf13Eax = Bit(0) | Bit(1) | Bit(2) | Bit(5) | Bit(6) | Bit(7);
    // 0xE7 has bits 0, 1, 2, 5, 6 and 7 set, the same state components that leaf13Eax lists above.
    c.xcr0 = 0xE7;
    return c;
}
} // namespace

TEST(SystemInformation, InstructionSetLevelsFollowFeatureBits)
{
    struct Case
    {
        char const* what;
        void (*change)(MCpuidSnapshot&);
        int expected;
    };
    // Levels build on one another, so the first gap decides: without SSE3 the result is 2 although
    // the AVX bits are still set. Processor support alone is not enough either. With xcr0 at 0x3,
    // bit 2 is off and the level stops at 6; at 0x7 it is on but bits 5 to 7 are off, giving 8. A
    // maxLeaf of 6 makes the leaf 7 bits count for nothing.
    Case const cases[] = {
        {"everything", [](MCpuidSnapshot&) {}, 9},
        {"no leaf 1", [](MCpuidSnapshot& c) { c.maxLeaf = 0; }, 0},
        {"no CMOV", [](MCpuidSnapshot& c) { c.leaf1Edx &= ~Bit(15); }, 0},
        {"no SSE2", [](MCpuidSnapshot& c) { c.leaf1Edx &= ~Bit(26); }, 1},
        {"no SSE3", [](MCpuidSnapshot& c) { c.leaf1Ecx &= ~Bit(0); }, 2},
        {"no SSSE3", [](MCpuidSnapshot& c) { c.leaf1Ecx &= ~Bit(9); }, 3},
        {"no SSE4.1", [](MCpuidSnapshot& c) { c.leaf1Ecx &= ~Bit(19); }, 4},
        {"no POPCNT", [](MCpuidSnapshot& c) { c.leaf1Ecx &= ~Bit(23); }, 5},
        {"no OSXSAVE", [](MCpuidSnapshot& c) { c.leaf1Ecx &= ~Bit(27); }, 6},
        {"no AVX", [](MCpuidSnapshot& c) { c.leaf1Ecx &= ~Bit(28); }, 6},
        {"AVX2 but YMM state off", [](MCpuidSnapshot& c) { c.xcr0 = 0x3; }, 6},
        {"AVX without AVX2", [](MCpuidSnapshot& c) { c.leaf7Ebx = 0; }, 7},
        {"AVX2 without leaf 7", [](MCpuidSnapshot& c) { c.maxLeaf = 6; }, 7},
        {"AVX2 without FMA", [](MCpuidSnapshot& c) { c.leaf1Ecx &= ~Bit(12); }, 7},
        {"no opmask state", [](MCpuidSnapshot& c) { c.leaf13Eax &= ~Bit(5); }, 8},
        {"no ZMM state", [](MCpuidSnapshot& c) { c.leaf13Eax &= ~Bit(6); }, 8},
        {"AVX-512 states off in system", [](MCpuidSnapshot& c) { c.xcr0 = 0x7; }, 8},
        {"no leaf 13", [](MCpuidSnapshot& c) { c.maxLeaf = 12; }, 8},
    };
    for (Case const& k : cases)
    {
        MCpuidSnapshot c = Full();
        k.change(c);
        EXPECT_EQ(MSystemInformationBase::InstructionSetFrom(c), k.expected) << k.what;
    }
}

TEST(SystemInformation, RunningProcessorLevelIsCachedAndMatchesItsFeatures)
{
    int const level = MSystemInformationBase::GetInstructionSet();
    EXPECT_EQ(level, MSystemInformationBase::InstructionSetFrom(MCpuidSnapshot::Read()));
    EXPECT_EQ(MSystemInformationBase::GetInstructionSet(), level);
#if defined(__x86_64__)
    EXPECT_GE(level, 2); // every x86-64 processor has SSE2
    // Tested in one direction: by the table above, level 8 requires both AVX2 and FMA.
    if (level >= 8)
    {
        EXPECT_TRUE(__builtin_cpu_supports("avx2"));
        EXPECT_TRUE(__builtin_cpu_supports("fma"));
    }
#endif
}

TEST(SystemInformation, CpuCountIsPositive)
{
    EXPECT_GT(MSystemInformation::GetCPUCount(), 0);
}
