#include "kernels/MKernelDispatch.h"

#include "kernels/MArrayDoubleKernels.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MArrayStretchKernels.h"
#include "kernels/MConvolutionDirect.h"
#include "kernels/MDelayLineKernels.h"
#include "kernels/MEnvelopeKernels.h"
#include "kernels/MInterpolationKernels.h"
#include "kernels/MModulationKernels.h"
#include "kernels/MOscillatorKernels.h"
#include "kernels/MStereoKernels.h"
#include "kernels/MWaveformTransformKernels.h"

#include "kernels/KernelGolden.h"
#include "kernels/KernelTables.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <string>
#include <thread>
#include <vector>

// Two families of this test alone, declared and defined like every other,
// so that their pointers are certainly unbound when a test starts.
// clang-format off
#define TEST_KERNELS(X)                                                                                                \
    X(TestKernel_Scale, int, (int value, int factor), (value, factor))                                                 \
    X(TestKernel_Offset, int, (int value, int& calls), (value, calls))
// clang-format on
TEST_KERNELS(DRIFT_KERNEL_DECLARE)
TEST_KERNELS(DRIFT_KERNEL_DEFINE)

int TestKernel_Scale_Default(int value, int factor)
{
    return value * factor;
}

int TestKernel_Offset_Default(int value, int& calls)
{
    ++calls;
    return value + 7;
}

namespace
{
int Portable(int)
{
    return 1;
}
int Wide(int)
{
    return 2;
}
int Widest(int)
{
    return 3;
}
} // namespace

// Below AVX2 the portable build, at AVX2 the AVX2 build, above it the
// AVX-512 build; a missing wide build falls back to the next narrower one.
TEST(KernelDispatch, LevelChoosesTheBuild)
{
    using F = int (*)(int);
    const MKernelBuilds<F> all{&Portable, &Wide, &Widest};
    const MKernelBuilds<F> portableOnly{&Portable};
    const MKernelBuilds<F> noWidest{&Portable, &Wide};
    for (int level = 0; level <= 9; ++level)
    {
        const int expected = level < 8 ? 1 : level == 8 ? 2 : 3;
        EXPECT_EQ(MKernelChooseBuild(all, level)(0), expected) << level;
        EXPECT_EQ(MKernelChooseBuild(portableOnly, level)(0), 1) << level;
        EXPECT_EQ(MKernelChooseBuild(noWidest, level)(0), level < 8 ? 1 : 2) << level;
    }
}

// The first call goes through the dispatcher, returns the build's result and
// leaves the build in the pointer; later calls reach it directly.
TEST(KernelDispatch, FirstCallBindsAndForwards)
{
    EXPECT_EQ(TestKernel_ScalePtr.Get(), &TestKernel_Scale_Dispatch);
    EXPECT_EQ(TestKernel_ScalePtr(6, 7), 42);
    EXPECT_EQ(TestKernel_ScalePtr.Get(), &TestKernel_Scale_Default);
    EXPECT_EQ(TestKernel_ScalePtr(-3, 5), -15);
    EXPECT_EQ(TestKernel_ScalePtr.Get(), &TestKernel_Scale_Default);
}

// Many threads make a family's first call at once: every call is forwarded
// exactly once with its own arguments, and the pointer ends bound.
TEST(KernelDispatch, ConcurrentFirstCallsFromThreadsAllBind)
{
    constexpr int threads = 8;
    std::latch start(threads);
    std::vector<int> results(threads), calls(threads);
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                results[t] = TestKernel_OffsetPtr(t, calls[t]);
            });
    for (std::thread& thread : pool)
        thread.join();
    for (int t = 0; t < threads; ++t)
    {
        EXPECT_EQ(results[t], t + 7);
        EXPECT_EQ(calls[t], 1);
    }
    EXPECT_EQ(TestKernel_OffsetPtr.Get(), &TestKernel_Offset_Default);
}

// Real families called from several threads at once while they may still be
// unbound give the same results as a single thread.
TEST(KernelDispatch, RealFamiliesCalledFromThreadsAgree)
{
    constexpr int threads = 6;
    constexpr int n = 37;
    std::vector<float> in(n + 15);
    for (std::size_t i = 0; i < in.size(); ++i)
        in[i] = 0.25f * static_cast<float>(i % 11) - 1.0f;
    std::vector<float> kernel(16, 0.125f);
    std::latch start(threads);
    std::vector<std::vector<float>> outs(threads, std::vector<float>(n, 0.0f));
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t)
        pool.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                MArray_MultiplyAdd_FloatPtr(outs[t].data(), in.data() + 15, n, 0.5f);
                MConvolutionDirectPtr(in.data() + 15, outs[t].data(), n, kernel.data(), 16);
            });
    for (std::thread& thread : pool)
        thread.join();
    for (int t = 1; t < threads; ++t)
        EXPECT_EQ(outs[t], outs[0]);
    // Every thread bound the build of the kernel level.
    const MKernelBuilds<decltype(&MConvolutionDirect_Default)> builds{
        &MConvolutionDirect_Default, &MConvolutionDirect_AVX2, &MConvolutionDirect_AVX512};
    EXPECT_EQ(MConvolutionDirectPtr.Get(), MKernelChooseBuild(builds, MKernelLevel()));
}

namespace
{
struct Family
{
    std::string name;
    bool (*boundToItsLevel)();
};

// Whether the family's pointer holds the build its table gives for the
// kernel level: the portable one below AVX2 and for a family without wide
// builds, else the wide build of the level.
#define TEST_FAMILY_ENTRY(name, result, parameters, arguments)                                                         \
    Family{#name, []                                                                                                   \
           {                                                                                                           \
               const MKernelBuilds<result(*) parameters> builds{&name##_Default, &name##_AVX2, &name##_AVX512};        \
               return name##Ptr.Get() == MKernelChooseBuild(builds, MKernelLevel());                                   \
           }},

const std::vector<Family>& AllFamilies()
{
    static const std::vector<Family> families = {
        DRIFT_ARRAY_FLOAT_KERNELS(TEST_FAMILY_ENTRY) DRIFT_ARRAY_DOUBLE_KERNELS(TEST_FAMILY_ENTRY)
            DRIFT_STEREO_KERNELS(TEST_FAMILY_ENTRY) DRIFT_MODULATION_KERNELS(TEST_FAMILY_ENTRY)
                DRIFT_ENVELOPE_KERNELS(TEST_FAMILY_ENTRY) DRIFT_INTERPOLATION_KERNELS(TEST_FAMILY_ENTRY)
                    DRIFT_ARRAY_STRETCH_KERNELS(TEST_FAMILY_ENTRY) DRIFT_CONVOLUTION_KERNELS(TEST_FAMILY_ENTRY)
                        DRIFT_OSCILLATOR_KERNELS(TEST_FAMILY_ENTRY) DRIFT_WAVEFORM_TRANSFORM_KERNELS(TEST_FAMILY_ENTRY)
                            DRIFT_DELAY_LINE_KERNELS(TEST_FAMILY_ENTRY)};
    return families;
}
} // namespace

// Every family has a runner in its test file and golden cases, and a call
// through its pointer (here with a count of 0) binds the build of the
// kernel level: the portable one where the family has no wide build yet.
TEST(KernelDispatch, EveryFamilyBindsTheBuildOfItsLevel)
{
    std::map<std::string, const KernelRunner*> runners;
    for (const KernelRunners* table :
         {&ArrayKernelRunners(), &ArrayDoubleKernelRunners(), &StereoKernelRunners(), &ModulationKernelRunners(),
          &EnvelopeKernelRunners(), &InterpolationKernelRunners(), &ArrayStretchKernelRunners(),
          &ConvolutionKernelRunners(), &OscillatorKernelRunners(), &WaveformTransformKernelRunners(),
          &DelayLineKernelRunners()})
        for (const auto& [name, runner] : *table)
            runners[name] = &runner;
    std::set<std::string> names;
    for (const Family& family : AllFamilies())
    {
        names.insert(family.name);
        const auto runner = runners.find(family.name);
        ASSERT_NE(runner, runners.end()) << family.name << " has no runner";
        const GoldenCase* golden = nullptr;
        for (const GoldenCase& c : GoldenCases())
            if (c.family == family.name)
                golden = &c;
        ASSERT_NE(golden, nullptr) << family.name << " has no golden case";
        KernelCall call(*golden, 0);
        (*runner->second)(call);
        EXPECT_TRUE(family.boundToItsLevel()) << family.name;
    }
    EXPECT_EQ(names.size(), AllFamilies().size());
    EXPECT_EQ(names.size(), 164u);
    EXPECT_EQ(runners.size(), names.size()) << "a runner for a family that is not declared";
}
