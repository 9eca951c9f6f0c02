// Which build the dispatchers bind: the level, its cap by DRIFT_KERNEL_LEVEL,
// and the test families' pointers. CTest runs these tests also under each
// forced level (WideBinding.UnderForcedLevel_*).

#include "kernels/MKernelDispatch.h"

#include "kernels/wide/WideProbe.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace
{
struct CapCase
{
    const char* text;
    int detected;
    int expected;
    bool known;
};
} // namespace

// The variable only lowers the processor's level: "avx512" on a level-8
// processor stays at 8, and an unknown text leaves the level alone.
TEST(WideBinding, LevelTextOnlyLowersTheDetectedLevel)
{
    const CapCase cases[] = {
        {nullptr, 9, 9, true},  {"portable", 9, 7, true}, {"portable", 5, 5, true}, {"avx2", 9, 8, true},
        {"AVX2", 9, 8, true},   {"avx2", 7, 7, true},     {"avx512", 9, 9, true},   {"avx512", 8, 8, true},
        {"0", 9, 0, true},      {"8", 9, 8, true},        {"9", 6, 6, true},        {"fast", 9, 9, false},
        {"", 9, 9, false},      {"10", 9, 9, false},      {"-1", 9, 9, false},      {"8x", 9, 9, false},
        {"avx2 ", 9, 9, false},
    };
    for (const CapCase& c : cases)
    {
        bool known = !c.known;
        EXPECT_EQ(MKernelLevelFrom(c.text, c.detected, &known), c.expected) << (c.text ? c.text : "(unset)");
        EXPECT_EQ(known, c.known) << (c.text ? c.text : "(unset)");
    }
}

TEST(WideBinding, BuildNamesFollowTheLevel)
{
    EXPECT_STREQ(MKernelBuildName(9), "AVX512 (256-bit)");
    EXPECT_STREQ(MKernelBuildName(8), "AVX2");
    EXPECT_STREQ(MKernelBuildName(7), "portable");
    EXPECT_STREQ(MKernelBuildName(0), "portable");
    EXPECT_STREQ(MKernelBuildName(), MKernelBuildName(MKernelLevel()));
}

// A test family's table under forced levels: level 8 forced on a level-9
// processor chooses _AVX2, "portable" _Default, "avx512" on a level-8
// processor _AVX2.
TEST(WideBinding, ForcedLevelsChooseTheTestFamilyBuilds)
{
    using F = decltype(&WideProbe_Record1to1_Default);
    const MKernelBuilds<F> builds{&WideProbe_Record1to1_Default, &WideProbe_Record1to1_AVX2,
                                  &WideProbe_Record1to1_AVX512};
    ASSERT_NE(builds.avx2, nullptr);
    ASSERT_NE(builds.avx512, nullptr);
    EXPECT_EQ(MKernelChooseBuild(builds, MKernelLevelFrom("avx2", 9)), builds.avx2);
    EXPECT_EQ(MKernelChooseBuild(builds, MKernelLevelFrom("8", 9)), builds.avx2);
    EXPECT_EQ(MKernelChooseBuild(builds, MKernelLevelFrom("portable", 9)), builds.portable);
    EXPECT_EQ(MKernelChooseBuild(builds, MKernelLevelFrom("portable", 8)), builds.portable);
    EXPECT_EQ(MKernelChooseBuild(builds, MKernelLevelFrom("avx512", 8)), builds.avx2);
    EXPECT_EQ(MKernelChooseBuild(builds, MKernelLevelFrom("avx512", 9)), builds.avx512);
    EXPECT_EQ(MKernelChooseBuild(builds, MKernelLevelFrom("avx512", 6)), builds.portable);
}

// The dispatchers bind by the processor's level lowered by the variable,
// read once per process.
TEST(WideBinding, KernelLevelIsTheProcessorsCappedByTheVariable)
{
    const int detected = MSystemInformationBase::GetInstructionSet();
    EXPECT_EQ(MKernelLevel(), MKernelLevelFrom(std::getenv("DRIFT_KERNEL_LEVEL"), detected));
    EXPECT_LE(MKernelLevel(), detected);
    std::printf("kernel builds: %s (processor at level %d)\n", MKernelBuildName(), detected);
}

namespace
{
template <typename Function>
Function Expected(Function portable, Function avx2, Function avx512)
{
    const int level = MKernelLevel();
    return level > MSystemInformationBase::LevelAVX2    ? avx512
           : level == MSystemInformationBase::LevelAVX2 ? avx2
                                                        : portable;
}
} // namespace

// The first call through a test family's pointer binds the build of the
// kernel level, and later calls find the same address.
TEST(WideBinding, FirstCallBindsTheBuildOfTheLevelOnce)
{
    float x[8] = {};
    float y[8] = {};
    WideProbe_Record2to1Ptr(y, x, x, 8);
    const auto bound = WideProbe_Record2to1Ptr.Get();
    EXPECT_EQ(bound, Expected(&WideProbe_Record2to1_Default, &WideProbe_Record2to1_AVX2, &WideProbe_Record2to1_AVX512));
    WideProbe_Record2to1Ptr(y, x, x, 3);
    EXPECT_EQ(WideProbe_Record2to1Ptr.Get(), bound);
    // Every build follows the walk: 3 elements are single ones, 8 one block.
    EXPECT_EQ(y[0], 3000.0f);
    WideProbe_Record2to1Ptr(y, x, x, 8);
    EXPECT_EQ(y[0], 1000.0f);
}

// At level 9, unforced or forced to avx512, the third build is bound.
TEST(WideBinding, ThirdBuildIsBoundAtLevelNine)
{
    DRIFT_WIDE_REQUIRE_AVX512_STATE();
    if (MKernelLevel() < MSystemInformationBase::LevelAVX512)
        GTEST_SKIP() << "the level is forced to " << MKernelLevel() << " by DRIFT_KERNEL_LEVEL";
    double x[4] = {1, 2, 3, 4};
    WideProbe_RecordDoublePtr(x, x, 4);
    EXPECT_EQ(WideProbe_RecordDoublePtr.Get(), &WideProbe_RecordDouble_AVX512);
    EXPECT_EQ(x[3], 1004.0);
}
