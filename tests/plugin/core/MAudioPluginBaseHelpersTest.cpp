/*
 * Runs the plug-in core's block helpers for dry/wet, mix, gain, pan and widening on two fixed
 * stereo sets of 64 samples and compares the result with a closed formula or with the untouched
 * input. Each test first brings its parameter to rest through Steady, then calls the helper with
 * raw channel pointers that lead into the vectors it inspects afterwards. The helpers write in
 * place, so a test that needs the earlier samples copies them before the call.
 */
#include "CoreTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <vector>

#include "parameters/MParameterDouble.h"
#include "parameters/MParameterGain.h"
#include "values/MValueGain.h"
#include "values/MValuePanorama.h"
#include "values/MValuePercents.h"
#include "values/MValuePrevIn.h"

namespace
{

class BlockHelperCasesTest : public CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // No channel count goes into most helper calls; the width test switches the pair to mono
        // through this field alone.
        plugin.dspChannels = 2;
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < N; ++i)
            {
                // The phase c makes the channels differ, so a helper that swaps channels or sets
                // fails the comparison.
                a[c][i] = static_cast<float>(std::sin(0.2 * i + c));
                b[c][i] = static_cast<float>(std::cos(0.3 * i - c));
            }
    }

    // Leaves the parameter without a ramp: previous and current value are both v. The range goes
    // in before the value, so that v is set against its final limits.
    template <class P>
    static void Steady(P& p, double v, double minimum, double maximum)
    {
        p.value.SetMinimum(minimum);
        p.value.SetMaximum(maximum);
        p.value.OnRangeChanged();
        p.value.SetValue(v);
        p.InitializeByEdited();
    }

    static constexpr int N = 64;
    CorePlugin plugin;
    std::vector<std::vector<float>> a{2, std::vector<float>(N)};
    std::vector<std::vector<float>> b{2, std::vector<float>(N)};
    // Members initialise in declaration order, so the vectors must stay above these pointers. The
    // tests change samples only; resizing a or b would leave the pointers dangling.
    float* pa[2] = {a[0].data(), a[1].data()};
    float* pb[2] = {b[0].data(), b[1].data()};
};

} // namespace

TEST_F(BlockHelperCasesTest, SteadyDryWetEnds)
{
    MParameterDoubleT<MValuePercents, double> mix;
    auto const wet = b;
    Steady(mix, 1.0, 0.0, 1.0);
    plugin.ProcessDryWet(mix, pa, pb, N, 1);
    EXPECT_EQ(b, wet) << "fully wet leaves the wet set bit-identical";
    Steady(mix, 0.0, 0.0, 1.0);
    // The wet set is still intact here, so the near match with a shows that the dry samples
    // replaced it.
    plugin.ProcessDryWet(mix, pa, pb, N, 1);
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(b[1][i], a[1][i], 1e-7f);
}

TEST_F(BlockHelperCasesTest, DryWetRampsFromThePreviousValue)
{
    MParameterDoubleT<MValuePercents, double> mix;
    Steady(mix, 0.0, 0.0, 1.0);
    // Moves only the processing value; the previous value stays at 0, which gives the next block a
    // ramp from 0 to 1.
    mix.SetParameterProcessing(1.0);
    auto const wet = b;
    plugin.ProcessDryWet(mix, pa, pb, N, 0);
    for (int i = 0; i < N; ++i)
    {
        // Sample 0 is fully dry, sample 32 is half and half, and sample 63 has g = 63/64; full wet
        // is first reached by the next block.
        float const g = static_cast<float>(i / double(N));
        ASSERT_NEAR(b[0][i], wet[0][i] * g + a[0][i] * (1.0f - g), 1e-6f) << i;
    }
    EXPECT_EQ(mix.GetPreviousValue(), 1.0);
}

TEST_F(BlockHelperCasesTest, MixOfOutputIntoPrevious)
{
    MParameterDoubleT<MValuePrevOut, double> mix;
    // Without equal power the gains are min(1, x) and min(1, 2 - x): x = 1.5 gives 1 and 0.5. With
    // it, the middle x = 1 gives 0.7071 for both.
    struct
    {
        double x;
        bool equalPower;
        float output;
        float previous;
    } const cases[] = {{0.0, true, 0.0f, 1.0f},
                       {1.0, true, 0.70710677f, 0.70710677f},
                       {1.0, false, 1.0f, 1.0f},
                       {2.0, true, 1.0f, 0.0f},
                       {1.5, false, 1.0f, 0.5f}};
    for (auto const& c : cases)
    {
        // ProcessMix writes into the previous set, so every case starts from a new copy of b and
        // takes its pointers from that copy.
        auto previous = b;
        float* pp[2] = {previous[0].data(), previous[1].data()};
        Steady(mix, c.x, 0.0, 2.0);
        plugin.ProcessMix(mix, pa, pp, N, c.equalPower);
        for (int i = 0; i < N; ++i)
            ASSERT_NEAR(previous[1][i], a[1][i] * c.output + b[1][i] * c.previous, 1e-6f) << c.x;
    }
}

TEST_F(BlockHelperCasesTest, GainReplacesAddsAndCopies)
{
    MParameterGainT<MValueGainCO> gain;
    Steady(gain, 0.0, -24.0, 24.0);
    plugin.ProcessGain(gain, pa, pb, N, 1.0, 0);
    EXPECT_EQ(b, a) << "unity copies";
    auto const sum = b;
    // This is about -6.02 dB, a factor of 0.5, which the extra factor 2.0 brings back to 1; the
    // adding form therefore adds exactly one a.
    Steady(gain, 20.0 * std::log10(0.5), -24.0, 24.0);
    plugin.ProcessGain(gain, pa, pb, N, 2.0, 1);
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(b[0][i], sum[0][i] + a[0][i], 1e-6f);
    plugin.MultiplyDestination(pb, N, 0.0f);
    plugin.ProcessGain(gain, pb, N, 2.0);
    EXPECT_EQ(b[1][5], 0.0f);
}

TEST_F(BlockHelperCasesTest, WidthZeroDoesNothingAndMonoIsNeverWidened)
{
    MParameterDoubleT<MValueWidening, double> width;
    Steady(width, 0.0, -1.0, 2.0);
    auto const before = a;
    plugin.ProcessWidening(width, pa, N, 1);
    EXPECT_EQ(a, before);
    // The lowest width would make the channels equal, so an unchanged result shows that mono skips
    // the work.
    Steady(width, -1.0, -1.0, 2.0);
    plugin.dspChannels = 1;
    plugin.ProcessWidening(width, pa, N, 1);
    EXPECT_EQ(a, before);
    plugin.dspChannels = 2;
    plugin.ProcessWidening(width, pa, N, 0);
    for (int i = 0; i < N; ++i)
        ASSERT_NEAR(a[0][i], a[1][i], 1e-6f);
}

TEST_F(BlockHelperCasesTest, CentredPanPassesTheSources)
{
    MParameterDoubleT<MValuePanorama, double> pan;
    Steady(pan, 0.0, -1.0, 1.0);
    plugin.ProcessPan(pan, pa[0], pa[1], pb[0], pb[1], N, 0);
    EXPECT_EQ(b, a);
    // Fully right silences the left output and adds the left source to the right at full gain,
    // rather than only fading the left out.
    Steady(pan, 1.0, -1.0, 1.0);
    plugin.ProcessPan(pan, pa[0], pa[1], pb[0], pb[1], N, 0);
    for (int i = 0; i < N; ++i)
    {
        ASSERT_NEAR(b[0][i], 0.0f, 1e-7f);
        ASSERT_NEAR(b[1][i], a[1][i] + a[0][i], 1e-6f);
    }
}

// A stage may leave its pan and width out where the helper says they change
// nothing: there, both helpers must leave the pair's bits and the two
// parameters' previous values as they were.
TEST_F(BlockHelperCasesTest, PanAndWideningChangeNothingOnlyWhenBothLeaveThePair)
{
    // Both the previous and the current value must lie strictly within 1e-10 of 0. A row with 0.3
    // before and 0 now is false, since the block still ramps.
    struct Case
    {
        double panPrevious;
        double pan;
        double widthPrevious;
        double width;
        bool nothing;
    } const cases[] = {
        {0.0, 0.0, 0.0, 0.0, true},          {0.5e-10, 0.5e-10, -0.5e-10, -0.5e-10, true},
        {0.5e-10, -0.4e-10, 0.0, 0.0, true}, {0.0, 0.0, 0.3e-10, -0.6e-10, true},
        {1e-10, 1e-10, 0.0, 0.0, false},     {0.0, 0.0, -1e-10, -1e-10, false},
        {0.3, 0.0, 0.0, 0.0, false},         {0.0, 0.0, 0.2, 0.0, false},
        {-0.4, -0.4, 0.0, 0.0, false},       {0.0, 0.0, 0.5, 0.5, false},
        {1.0, 1.0, -1.0, -1.0, false},
    };
    for (Case const& c : cases)
    {
        MParameterDoubleT<MValuePanorama, double> pan;
        MParameterDoubleT<MValueWidening, double> width;
        Steady(pan, c.pan, -1.0, 1.0);
        // Has to follow Steady, which sets the previous value to the current one.
        pan.SetPreviousValue(c.panPrevious);
        Steady(width, c.width, -1.0, 2.0);
        width.SetPreviousValue(c.widthPrevious);
        ASSERT_EQ(pan.GetProcessingValue(), c.pan);
        ASSERT_EQ(width.GetProcessingValue(), c.width);
        EXPECT_EQ(plugin.PanAndWideningChangeNothing(pan, width), c.nothing) << c.pan << " " << c.width;
        if (!c.nothing)
            continue;
        // Without a law, and with a law of 6 dB (a factor of 1) and of 3 dB,
        // each widening as either of its callers asks.
        MParameterGainT<MValueGainCO> law;
        // Ways 0 and 1 use no law, 2 and 3 the 6 dB law, 4 and 5 the 3 dB law; the odd ways pass 1
        // to the widening.
        for (int way = 0; way < 6; ++way)
        {
            auto const before = a;
            if (way < 2)
                plugin.ProcessPan(pan, pa[0], pa[1], pa[0], pa[1], N, 0);
            else
            {
                Steady(law, way < 4 ? 6.0 : 3.0, 0.0, 6.0);
                plugin.ProcessPan(pan, law, pa[0], pa[1], pa[0], pa[1], N, 0);
            }
            plugin.ProcessWidening(width, pa, N, static_cast<char>(way % 2));
            // Bits are compared because 0.0 == -0.0 would hide a changed sign, for example at
            // a[0][0], which is sin(0).
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < N; ++i)
                    ASSERT_EQ(std::bit_cast<std::uint32_t>(a[ch][i]), std::bit_cast<std::uint32_t>(before[ch][i]))
                        << c.pan << " " << c.width << " " << way << " " << ch << " " << i;
        }
        // With 0.5e-10 before and -0.4e-10 now, the helper must not even carry the current value
        // over, as a stage that skips the call would not.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(pan.GetPreviousValue()), std::bit_cast<std::uint64_t>(c.panPrevious));
        EXPECT_EQ(std::bit_cast<std::uint64_t>(width.GetPreviousValue()),
                  std::bit_cast<std::uint64_t>(c.widthPrevious));
    }
}
