// The multiband block path against closed forms: the edge cases of the band
// loop, the gain ramps, dry/wet with latency-compensated dry signals, and an
// impulse that arrives at the reported latency for every split type.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "MultibandTestSupport.h"
#include "crossovers/MCrossoverGeneralized.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginMBProcessTestFile
{

namespace
{
using Type = MAudioPluginMB::MCrossoverType;

std::vector<std::vector<float>> Constant(int channels, int n, float value)
{
    return std::vector<std::vector<float>>(static_cast<std::size_t>(channels),
                                           std::vector<float>(static_cast<std::size_t>(n), value));
}

// The impulse sits at sample 0, so the index at which it leaves the plugin is the delay in
// samples.
std::vector<std::vector<float>> Impulse(int channels, int n)
{
    auto x = Constant(channels, n, 0.0f);
    for (auto& c : x)
        c[0] = 1.0f;
    return x;
}

// Repeatable noise: the same seed gives the same samples, and the unsigned arithmetic wraps by
// definition. Sixteen bits of the state map 0 to -1 and 65535 to just below 1.
std::vector<float> Noise(int n, unsigned seed)
{
    std::vector<float> x(static_cast<std::size_t>(n));
    for (float& v : x)
    {
        seed = seed * 1664525u + 1013904223u;
        v = static_cast<float>((seed >> 8) & 0xffff) / 32768.0f - 1.0f;
    }
    return x;
}

// Setup comes last so that it sees the new band count and type. Settings made on the bands
// beforehand, such as a latency, are taken up by it as well.
void SelectType(MultibandRig& rig, int type, int bands)
{
    rig.plugin->CreateDefaultBands(bands, 0);
    rig.plugin->crossoverType.SetIndex(type);
    rig.Setup();
}

// One row of the edge-case table: a set-up and the output it must give for
// a constant input of 1 (after the first block, which may ramp).
struct Case
{
    char const* name;
    int type;
    int bands;
    int channels;
    // The test writes three factors whatever the band count, so a row with fewer bands leaves the
    // rest at 1 and they play no part.
    float factors[3];  // of bands 1..3
    int muted;         // band index, or -1
    int bypassed;      // band index, or -1
    float pan;         // of band 1
    float expected[2]; // per channel
};

TEST(MultibandProcess, EdgeCasesGiveTheirClosedForms)
{
    // Parallel bands add up and serial bands multiply. In series a bypassed band counts as 1, so 2
    // * 5 = 10, while a mute changes nothing and 2 * 3 * 5 = 30 remains. In parallel a muted band
    // adds 0 and a bypassed one passes its input: 2 + 1 + 0 = 3. Panning band 1 hard right takes
    // its left side to 0 and its right side to 2, and band 2 adds 1 to both.
    Case const cases[] = {
        {"Parallel x3", Type::Parallel, 3, 2, {1, 1, 1}, -1, -1, 0.0f, {3.0f, 3.0f}},
        {"mono Panorama", Type::Panorama, 3, 1, {1, 1, 1}, -1, -1, 0.0f, {3.0f, 3.0f}},
        {"Serial, band 2 bypassed", Type::Serial, 3, 2, {2, 3, 5}, -1, 1, 0.0f, {10.0f, 10.0f}},
        {"Serial, band 2 muted", Type::Serial, 3, 2, {2, 3, 5}, 1, -1, 0.0f, {30.0f, 30.0f}},
        {"one band muted", Type::Analog, 1, 2, {1, 1, 1}, 0, -1, 0.0f, {0.0f, 0.0f}},
        {"one band bypassed", Type::Analog, 1, 2, {4, 1, 1}, -1, 0, 0.0f, {1.0f, 1.0f}},
        {"Parallel, band 3 muted, band 2 bypassed", Type::Parallel, 3, 2, {2, 7, 1}, 2, 1, 0.0f, {3.0f, 3.0f}},
        {"Parallel, band pan hard right", Type::Parallel, 2, 2, {1, 1, 1}, -1, -1, 1.0f, {1.0f, 3.0f}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MultibandRig rig(0x4168, c.channels, 48000.0, 64);
        TestMultiband& mb = *rig.plugin;
        SelectType(rig, c.type, c.bands);
        for (int b = 0; b < 3; ++b)
            mb.Band(b).factor = c.factors[b];
        if (c.muted >= 0)
            mb.bandMutes[c.muted]->SetParameterEdited(1.0);
        if (c.bypassed >= 0)
            mb.bandBypasses[c.bypassed]->SetParameterEdited(1.0);
        // The edited, processing and previous values are made equal, so the pan starts settled
        // instead of ramping from its old position.
        mb.bandPans[0]->value.SetValue(c.pan);
        *mb.bandPans[0]->GetProcessingValuePtr() = c.pan;
        mb.bandPans[0]->SetPreviousValue(c.pan);
        rig.Setup();
        // This output is discarded, so a ramp in the first block cannot reach the comparison.
        rig.Render(Constant(c.channels, 64, 1.0f));
        auto out = rig.Render(Constant(c.channels, 64, 1.0f));
        for (int ch = 0; ch < c.channels; ++ch)
            for (float v : out[static_cast<std::size_t>(ch)])
                ASSERT_NEAR(v, c.expected[ch], 1e-5f) << ch;
    }
}

TEST(MultibandProcess, AnalogSumsToTheCrossoverAllPassAndBypassKeepsItsPhase)
{
    int const n = 512;
    std::vector<float> x = Noise(n, 7);
    MultibandRig rig(0x4168, 1, 48000.0, n);
    SelectType(rig, Type::Analog, 3);
    auto out = rig.Render({x});

    // The all-pass chain of the same design, run on its own.
    MCrossoverGeneralized reference;
    // Three bands have two edges, and these must equal the ones CreateDefaultBands sets up;
    // otherwise the reference would have a different phase.
    double const f[] = {200.0, 2000.0};
    reference.Initialize(3, f, 48000.0, MCrossoverGeneralizedType::Order24);
    MCrossoverGeneralized::State state;
    // The state needs its storage before ProcessBypassed runs. The samples are then filtered in
    // place, with input and output the same array.
    reference.Reserve(state);
    std::vector<float> expected(x);
    reference.ProcessBypassed<float>(state, 0, expected.data(), expected.data(), n);
    // Split and summed, the bands must equal the input passed through the all-pass chain, not the
    // input itself. The tolerance is wider than for the bypass below, as the sum collects the
    // rounding of several band filters.
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(out[0][static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 2e-4f) << i;

    // The bypass path of a fresh instance gives the same signal.
    MultibandRig bypassed(0x4168, 1, 48000.0, n);
    SelectType(bypassed, Type::Analog, 3);
    std::vector<float> y(x);
    bypassed.plugin->ProcessBypassed(y.data(), n, 0);
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(y[static_cast<std::size_t>(i)], expected[static_cast<std::size_t>(i)], 1e-5f) << i;
    // A channel beyond the band count uses band 0 and stays in range.
    std::vector<float> z(x);
    bypassed.plugin->ProcessBypassed(z.data(), n, 5);
}

TEST(MultibandProcess, AnInputGainStepRampsOnceThenHolds)
{
    int const n = 100;
    MultibandRig rig(0x4168, 1, 48000.0, n);
    SelectType(rig, Type::Parallel, 1);
    // Renders one block at unity gain, so the ramp that follows starts from a settled 1.
    rig.Render(Constant(1, n, 1.0f));
    *rig.plugin->inputGain.GetProcessingValuePtr() = 6.0;
    // Just the processing value changed, so the previous value still stands at 0 dB and this block
    // moves from there to 6 dB. The next block finds both equal and holds.
    auto ramp = rig.Render(Constant(1, n, 1.0f));
    auto hold = rig.Render(Constant(1, n, 1.0f));
    // The constant is ln(10) / 20, which turns decibels into an exponent: 6 dB gives about 1.9953.
    double const g = std::exp(6.0 * 0.11512925464970228);
    for (int k = 0; k < n; ++k)
    {
        // The ramp divides by n, not n - 1. It starts at exactly 1, reaches about 1.9853 at sample
        // 99, and arrives at the full gain with the next block's first sample.
        ASSERT_NEAR(ramp[0][static_cast<std::size_t>(k)], 1.0 + k * (g - 1.0) / n, 1e-5) << k;
        ASSERT_NEAR(hold[0][static_cast<std::size_t>(k)], g, 1e-5) << k;
    }
}

TEST(MultibandProcess, HalfWetAlignsADelayedBandWithItsDrySignalAndTheOthers)
{
    int const n = 256;
    MultibandRig rig(0x4168 | MAudioPluginMB::FlagDryWet | MAudioPluginMB::FlagLatencyCompensation, 1, 48000.0, n);
    // Delays the first band alone. The other band and the dry signals then have to be held back by
    // 64 samples to stay in line.
    rig.plugin->Band(0).latency = 64;
    rig.plugin->dryWet.value.SetValue(0.5);
    *rig.plugin->dryWet.GetProcessingValuePtr() = 0.5;
    // With the previous value equal to the new one the mix is 0.5 from the first sample, which
    // matters because the impulse is in the first block.
    rig.plugin->dryWet.SetPreviousValue(0.5);
    SelectType(rig, Type::Parallel, 2);
    EXPECT_EQ(rig.plugin->GetLatency(), 64);
    // Wet and dry halves add up to 1 per band, and two bands make 2, all at sample 64. A path left
    // undelayed would show up as a part of the impulse at sample 0.
    auto out = rig.Render(Impulse(1, n));
    // Both bands: half the wet, half the (delayed) dry signal, all at 64.
    for (int k = 0; k < n; ++k)
        ASSERT_NEAR(out[0][static_cast<std::size_t>(k)], k == 64 ? 2.0f : 0.0f, 1e-6f) << k;
}

TEST(MultibandProcess, AConstantLevelValueGivesItsLevelForEverySample)
{
    int const n = 64;
    MultibandRig rig(0x4168, 1, 48000.0, n);
    TestMultiband& mb = *rig.plugin;
    mb.levelCrossoverValue.value.SetValue(0.5);
    *mb.levelCrossoverValue.GetProcessingValuePtr() = 0.5;
    mb.levelCrossoverValue.SetPreviousValue(0.5);
    SelectType(rig, Type::Level, 2);
    // Silences the upper band, so the output is the gain of the lower band alone.
    mb.bandMutes[1]->SetParameterEdited(1.0);
    rig.Render(Constant(1, n, 1.0f));
    auto low = rig.Render(Constant(1, n, 1.0f));
    // Level 20 log10(0.25) = -12.04 dB; one edge at 1 kHz; slope 50 %.
    double const level = 20.0 * std::log10(0.25);
    double const p = 3.0 / 3.0 - 0.4336766652213271;
    // In numbers, t is about -9.88 dB and s is 1.35, which puts the lower edge of the transition
    // near -14.32 dB. The level lies about 2.28 dB above it, so the gain is -2.28 * 1.35 = -3.08
    // dB, or about 0.70. The minimum with 0 keeps the band at unity for levels below that edge.
    double const t = 20.0 * std::log10(p * p);
    double const s = 10.0 * 0.125 + 0.1;
    double const lower = t - 6.0 / s;
    double const gain0 = std::pow(10.0, std::min((lower - level) * s, 0.0) / 20.0);
    for (float v : low[0])
        ASSERT_NEAR(v, gain0, 1e-4);
    EXPECT_NEAR(level, -12.0412, 1e-4);
}

TEST(MultibandProcess, AnImpulseArrivesAtTheReportedLatency)
{
    // Unequal values in no particular order, so a mix-up between bands changes the result. The
    // expected delay comes from GetLatency, as it depends on how a type combines its bands.
    int const latencies[] = {0, 17, 5, 64, 3, 9};
    int const types[] = {Type::LinearPhase, Type::Parallel, Type::Serial, Type::Panorama, Type::MidSide, Type::Level};
    for (int type : types)
        for (int bands = 1; bands <= 6; ++bands)
        {
            if (type == Type::LinearPhase && bands % 2 == 0 && bands > 2)
                continue; // FIR designs are slow; 1, 2, 3 and 5 bands cover them
            bool const slow = type == Type::AnalogLP || type == Type::Hybrid || type == Type::Spectrum;
            if (slow && bands != 2 && bands != 4)
                continue;
            SCOPED_TRACE(std::string(Type::Names[type]) + " " + std::to_string(bands));
            MultibandRig rig(0x4168 | MAudioPluginMB::FlagLatencyCompensation, 2, 48000.0, 512);
            // Set before SelectType, whose Setup takes the latencies into account.
            for (int b = 0; b < 6; ++b)
                rig.plugin->Band(b).latency = latencies[b];
            SelectType(rig, type, bands);
            int const latency = rig.plugin->GetLatency();
            // The extra 64 samples leave room for an impulse that comes too late to be found at
            // its wrong place.
            int const total = latency + 64;
            std::vector<std::vector<float>> in = Constant(2, total, 0.0f);
            in[0][0] = in[1][0] = 1.0f;
            std::vector<float> out;
            // The rig was made for blocks of 512, so the signal is fed in pieces and the last may
            // be shorter: a total of 1064 would run as 512, 512 and 40. This also carries the
            // impulse across block borders.
            for (int start = 0; start < total; start += 512)
            {
                int const piece = std::min(512, total - start);
                std::vector<std::vector<float>> block(2);
                for (int c = 0; c < 2; ++c)
                    block[c].assign(in[c].begin() + start, in[c].begin() + start + piece);
                auto y = rig.Render(block);
                out.insert(out.end(), y[0].begin(), y[0].end());
            }
            int peak = 0;
            // The strict comparison keeps the first of several equal peaks.
            for (int k = 1; k < static_cast<int>(out.size()); ++k)
                if (std::fabs(out[static_cast<std::size_t>(k)]) > std::fabs(out[static_cast<std::size_t>(peak)]))
                    peak = k;
            EXPECT_EQ(peak, latency);
        }
}

TEST(MultibandMeters, MeterGainsUseTheEditedValues)
{
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    mb.inputGain.value.SetValue(6.0);
    mb.outputGain.value.SetValue(-6.0);
    mb.outputFactor = 2.0f;
    EXPECT_NEAR(mb.GetMeterInputGain(), std::exp(6.0 * 0.11512925464970228), 1e-6);
    // -6 dB is a factor of about 0.5012; times the output factor of 2 this gives about 1.0024.
    EXPECT_NEAR(mb.GetMeterOutputGain(), 2.0 * std::exp(-6.0 * 0.11512925464970228), 1e-6);
}

TEST(MultibandMeters, TheGainReportIsTheMinimumOverActiveUnmutedBands)
{
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    mb.gainMeteringEnabled = true;
    float g0[4] = {1.0f, 0.5f, 0.9f, 0.2f}, g1[4] = {0.8f, 0.7f, 0.1f, 0.9f}, g2[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    // Both channels point to the same gains, so one expected row serves for both.
    float* r0[2] = {g0, g0};
    float* r1[2] = {g1, g1};
    float* r2[2] = {g2, g2};
    mb.bandMutes[2]->SetParameterEdited(1.0);
    mb.ProcessGainReport(mb.GetBandPlugin(0), r0, 4, 2);
    mb.ProcessGainReport(mb.GetBandPlugin(1), r1, 4, 2);
    // The zeros would pull the whole minimum down to 0 if the muted or the inactive band were
    // counted.
    mb.ProcessGainReport(mb.GetBandPlugin(2), r2, 4, 2); // muted
    mb.ProcessGainReport(mb.GetBandPlugin(4), r2, 4, 2); // inactive
    // The smaller of the first two reports at each sample: 0.8 from band 2, 0.5 from band 1, 0.1
    // from band 2 and 0.2 from band 1.
    float const expected[4] = {0.8f, 0.5f, 0.1f, 0.2f};
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(mb.gainReport[c][i], expected[i]);
}
} // namespace

namespace
{
// A new FIR size meets fresh states: no block is lost and the impulse
// arrives at the new latency.
TEST(MultibandProcess, ANewFIRSizeStartsFromFreshStates)
{
    MultibandRig rig(0x4168, 1, 48000.0, 512);
    TestMultiband& mb = *rig.plugin;
    mb.CreateDefaultBands(2, 0);
    mb.crossoverType.SetIndex(Type::AnalogLP);
    rig.Setup();
    EXPECT_EQ(mb.GetLatency(), 3072);
    // A steady 0.5 for four blocks is 2048 samples, fewer than the latency of 3072. Signal is
    // therefore still inside the filters when the size changes, and old state carried over would
    // disturb the impulse.
    std::vector<std::vector<float>> noise(1, std::vector<float>(512, 0.5f));
    for (int i = 0; i < 4; ++i)
        rig.Render(noise);
    // 120 dB/oct: 8192 taps.
    double const ratio = double(MCrossoverGeneralizedType::Order120) / double(MCrossoverGeneralizedType::Count - 1);
    mb.crossoverAnalogMode.SetParameterEdited(ratio);
    mb.crossoverAnalogMode.SetParameterProcessing(ratio);
    ServiceEvents();
    ServiceEvents();
    // Stops the test on a mismatch, because the lengths and the index 12288 used below depend on
    // this latency.
    ASSERT_EQ(mb.GetLatency(), 12288);
    std::vector<float> out;
    // 25 blocks of 512 samples. The impulse is due at the first sample of the last one.
    for (int start = 0; start < 12288 + 512; start += 512)
    {
        std::vector<std::vector<float>> block(1, std::vector<float>(512, 0.0f));
        if (start == 0)
            block[0][0] = 1.0f;
        auto y = rig.Render(block);
        out.insert(out.end(), y[0].begin(), y[0].end());
    }
    int peak = 0;
    for (int k = 1; k < static_cast<int>(out.size()); ++k)
        if (std::fabs(out[static_cast<std::size_t>(k)]) > std::fabs(out[static_cast<std::size_t>(peak)]))
            peak = k;
    EXPECT_EQ(peak, 12288);
    // The height is checked as well as the position: the bands must add up to nearly 1, with
    // nothing left of the earlier signal.
    EXPECT_NEAR(out[12288], 1.0f, 0.02f);
}
} // namespace

namespace
{
TEST(MultibandProcess, ABlockLongerThanTheBuffersRunsInPieces)
{
    // The buffers are made for 64 samples, so a block of 200 has to run as three pieces of 64 and
    // one of 8.
    MultibandRig rig(0x4168, 2, 48000.0, 64);
    TestMultiband& mb = *rig.plugin;
    SelectType(rig, Type::Parallel, 3);
    std::vector<float> a(200, 1.0f), b(200, 1.0f), c(200, 0.0f), d(200, 0.0f);
    // The plugin receives one pointer per channel slot. Slots without a signal stay null, and the
    // two in use are filled in below.
    std::vector<float*> in(static_cast<std::size_t>(mb.channelSlots), nullptr);
    std::vector<float*> out(static_cast<std::size_t>(mb.channelSlots), nullptr);
    in[0] = a.data();
    in[1] = b.data();
    out[0] = c.data();
    out[1] = d.data();
    mb.ProcessBasicPlugin(in.data(), out.data(), 200);
    // Three parallel bands of 1 add up to 3. The output began at 0, so a skipped piece would stand
    // out.
    for (int k = 0; k < 200; ++k)
        ASSERT_NEAR(c[static_cast<std::size_t>(k)], 3.0f, 1e-6f) << k;
}
} // namespace

} // namespace MAudioPluginMBProcessTestFile
