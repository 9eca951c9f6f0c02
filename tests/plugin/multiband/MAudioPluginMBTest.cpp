// The multiband base: default bands, crossover selection and sizes, the
// latency, silence and tail reports against their closed forms, the host
// parameter list, used parameters, band linking and the pending rebuild.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <fstream>
#include <sstream>
#include <thread>

#include "MultibandTestSupport.h"
#include "threads/MLock.h"

namespace
{
using Type = MAudioPluginMB::MCrossoverType;

TEST(MultibandBase, ANewInstanceHasThreeNeutralBands)
{
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    EXPECT_EQ(mb.activeBandCount, 3);
    // Band limits are stored as the base-10 logarithm of the frequency: 200 Hz is about 2.301. The
    // first limit is read through its edited value and the second through its processing value, so
    // both sides must have been set.
    EXPECT_NEAR(std::pow(10.0, mb.bandLimits[0]->GetEditedValue()), 200.0, 1e-9);
    EXPECT_NEAR(std::pow(10.0, mb.bandLimits[1]->GetProcessingValue()), 2000.0, 1e-9);
    // Goes over all six bands although three are active. The others exist from the start, are
    // neutral too and already know their parent and their index.
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(mb.bandGains[i]->GetEditedValue(), 0.0);
        EXPECT_EQ(mb.bandPans[i]->GetEditedValue(), 0.0);
        EXPECT_FALSE(mb.bandMutes[i]->IsOn());
        EXPECT_FALSE(mb.bandBypasses[i]->IsOn());
        EXPECT_EQ(mb.GetBandPlugin(i).parent, &mb);
        EXPECT_TRUE(mb.GetBandPlugin(i).IsSubPlugin());
        EXPECT_EQ(mb.GetBandPlugin(i).subPluginIndex, i);
    }
    EXPECT_EQ(mb.crossoverType.GetIndex(), Type::Analog);
    EXPECT_EQ(mb.crossoverAnalogMode.GetIndex(), MCrossoverGeneralizedType::Order24);
}

// A layout of n bands has n - 1 edges, so one band has none. One instance runs through all rows,
// so each layout replaces the one before it.
TEST(MultibandBase, DefaultBandsFollowTheirTable)
{
    struct Row
    {
        int bands;
        std::vector<double> edges;
    };
    Row const rows[] = {{1, {}},
                        {2, {1000}},
                        {3, {200, 2000}},
                        {4, {200, 1000, 5000}},
                        {5, {100, 500, 2000, 8000}},
                        {6, {100, 300, 1000, 3000, 8000}}};
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    for (Row const& row : rows)
    {
        // A gain of 6 is planted before each call, because the check for 0 below would otherwise
        // hold even if CreateDefaultBands left the gains alone.
        mb.bandGains[0]->value.SetValue(6.0);
        EXPECT_EQ(mb.CreateDefaultBands(row.bands, 0), row.bands);
        EXPECT_EQ(mb.activeBandCount, row.bands);
        EXPECT_EQ(mb.bandGains[0]->GetEditedValue(), 0.0);
        for (std::size_t j = 0; j < row.edges.size(); ++j)
            EXPECT_NEAR(mb.bandLimits[j]->GetEditedValue(), std::log10(row.edges[j]), 1e-12) << row.bands;
    }
}

// The edges lie half a decade apart starting from 20 Hz: about 63.2, 200, 632, 2000 and 6325 Hz.
// With this flag a new instance has six active bands instead of three.
TEST(MultibandBase, TheFixedLayoutSpreadsFiveEdgesOverTheDecades)
{
    MultibandRig rig(0x4168 | MAudioPluginMB::FlagFixedLayout);
    TestMultiband& mb = *rig.plugin;
    EXPECT_EQ(mb.activeBandCount, 6);
    for (int j = 1; j <= 5; ++j)
        EXPECT_NEAR(std::pow(10.0, mb.bandLimits[j - 1]->GetEditedValue()), 20.0 * std::pow(10.0, j / 2.0), 1e-6);
}

// Pins the rounding that the expected latencies further down rest on.
TEST(MultibandBase, NearestPowersOfTwoAndTapCounts)
{
    // A value halfway between two powers goes to the lower one: 3 gives 2, 6 gives 4 and 6144
    // gives 4096, while 6145 already gives 8192. Zero stays zero.
    int const powers[][2] = {{0, 0}, {1, 1},       {2, 2},       {3, 2},       {5, 4},       {6, 4},
                             {7, 8}, {1882, 2048}, {3072, 2048}, {6144, 4096}, {6145, 8192}, {4095, 4096}};
    for (auto const& p : powers)
        EXPECT_EQ(MAudioPluginMB::NearestPowerOfTwo(p[0]), p[1]) << p[0];
    // "Analog LP" at 48 kHz by slope: 2048 up to 48 dB/oct, 4096 at 72 and
    // 96 (6144 is a tie), 8192 at 120.
    int const lp[] = {2048, 2048, 2048, 2048, 2048, 4096, 4096, 8192};
    for (int m = 0; m < 8; ++m)
        EXPECT_EQ(MAudioPluginMB::FIRTapCount(Type::AnalogLP, m, 48000.0), lp[m]) << m;
    EXPECT_EQ(MAudioPluginMB::FIRTapCount(Type::LinearPhase, 3, 44100.0), 2048);
    EXPECT_EQ(MAudioPluginMB::FIRTapCount(Type::LinearPhase, 3, 96000.0), 4096);
    // Spectral FFT sizes from 512 to 8192 at 48 kHz.
    double const r[] = {0.0, 0.25, 0.5, 0.75, 1.0};
    // Each quarter of the resolution range doubles the size, so 0.5 gives 512 * 4 = 2048.
    int const sizes[] = {512, 1024, 2048, 4096, 8192};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(MAudioPluginMB::SpectralFFTSize(48000.0, r[i]), sizes[i]);
}

// The crossover latency of a type at 44.1, 48 and 96 kHz with the default
// settings (24 dB/oct, spectral resolution 50 %): FIRs of 2048, 2048 and
// 4096 taps delay by 1.5 taps, the spectral split by its FFT size.
int ExpectedCrossoverLatency(int type, int bands, int rateIndex)
{
    // A single band needs no split, so no type adds a delay there.
    if (bands < 2)
        return 0;
    // Indexed in the order 44.1, 48 and 96 kHz, the same order as the rates array in the latency
    // test. The two must be kept in step.
    int const taps[] = {2048, 2048, 4096};
    switch (type)
    {
    case Type::AnalogLP:
    case Type::LinearPhase:
    case Type::Hybrid:
        // 2048 taps give 3072 samples and 4096 taps give 6144.
        return taps[rateIndex] * 3 / 2;
    case Type::Spectrum:
    case Type::TonalTransient:
        // The spectral types use the same table, because at the default resolution their FFT size
        // equals the tap count: 2048 at 48 kHz.
        return taps[rateIndex];
    default:
        return 0;
    }
}

// Recomputes the three reports from per-band figures and compares them for each type and band
// count. No block is rendered, so the delay lines that TestBand sizes in Setup_Locked need not
// match the latencies set here.
TEST(MultibandBase, LatencySilenceAndTailFollowTheirFormulas)
{
    // The largest value of each list sits in a different band, and for latency and tail not in the
    // first one. A report that looked at band 0 alone, or took the wrong list, would not match.
    int const latencies[] = {10, 40, 25, 7, 3, 64};
    int const tails[] = {100, 50, 400, 10, 20, 30};
    int const silences[] = {5, 9, 2, 30, 1, 4};
    double const rates[] = {44100.0, 48000.0, 96000.0};
    for (int rateIndex = 0; rateIndex < 3; ++rateIndex)
    {
        MultibandRig rig(0x4168, 2, rates[rateIndex], 64);
        TestMultiband& mb = *rig.plugin;
        for (int i = 0; i < 6; ++i)
        {
            mb.Band(i).latency = latencies[i];
            mb.Band(i).tail = tails[i];
            mb.Band(i).silence = silences[i];
        }
        for (int type = 0; type < Type::Count; ++type)
            for (int bands : {1, 2, 4, 6})
            {
                if ((type == Type::Spectrum || type == Type::TonalTransient) && bands == 4)
                    continue; // the spectral designs are slow; 2 and 6 bands cover them
                mb.CreateDefaultBands(bands, 0);
                mb.crossoverType.SetIndex(type);
                mb.ReInitializeCrossover(0, 1);
                // Types numbered above Serial run as Serial, so the expectation is built from the
                // type in use and not from the chosen one.
                int const run = type > Type::Serial ? Type::Serial : type;
                bool const serial = run == Type::Serial && bands >= 1;
                int l = 0, s = 0, t = 0;
                // In series the bands add up, side by side the largest counts. For four bands the
                // latency is 10 + 40 + 25 + 7 = 82 in series and 40 otherwise; the tail is 560 or
                // 400.
                for (int b = 0; b < bands; ++b)
                {
                    l = serial ? l + latencies[b] : std::max(l, latencies[b]);
                    s = serial ? s + silences[b] : std::max(s, silences[b]);
                    t = serial ? t + tails[b] : std::max(t, tails[b]);
                }
                int const x = ExpectedCrossoverLatency(run, bands, rateIndex);
                // The Analog split has no latency but still rings, so it adds a fixed 4096 samples
                // to the tail. The delaying splits add twice their latency, for example 2 * 3072 =
                // 6144. The remaining types add nothing.
                if (bands >= 2 && run == Type::Analog)
                    t += 4096;
                else if (bands >= 2 && x > 0)
                    t += 2 * x;
                SCOPED_TRACE(std::string(Type::Names[type]) + " bands " + std::to_string(bands) + " rate " +
                             std::to_string(rates[rateIndex]));
                EXPECT_EQ(mb.crossoverInUse, run);
                EXPECT_EQ(mb.crossoverLatency, x);
                EXPECT_EQ(mb.GetLatency(), l + x);
                EXPECT_EQ(mb.GetSilenceDetectionSamples(), s + x);
                EXPECT_EQ(mb.GetTailSamples(), t);
            }
        // An endless tail anywhere among the active bands.
        mb.CreateDefaultBands(3, 0);
        // A negative tail stands for endless and has to be handled apart: summing 100, 50 and -1
        // would give 149 and their maximum 100, but the report must be -1.
        mb.Band(2).tail = -1;
        EXPECT_EQ(mb.GetTailSamples(), -1);
        mb.Band(2).tail = tails[2];
    }
}

// The bands have no latency here, so the whole 3072 is the crossover's: 1.5 times 2048 taps.
// AnalogLP with the FirstOrderB slope is run as Analog, so crossoverInUse differs from the chosen
// type and the latency drops back to 0.
TEST(MultibandBase, LinearPhaseAt44100ReportsItsLatencyAndAnalogLPFallsBack)
{
    MultibandRig rig(0x4168, 2, 44100.0, 64);
    TestMultiband& mb = *rig.plugin;
    mb.crossoverType.SetIndex(Type::LinearPhase);
    mb.ReInitializeCrossover(0, 1);
    EXPECT_EQ(mb.GetLatency(), 3072);
    mb.crossoverType.SetIndex(Type::AnalogLP);
    mb.crossoverAnalogMode.SetIndex(MCrossoverGeneralizedType::FirstOrderB);
    mb.ReInitializeCrossover(0, 1);
    EXPECT_EQ(mb.crossoverInUse, Type::Analog);
    EXPECT_EQ(mb.GetLatency(), 0);
}

TEST(MultibandBase, LimitTextsFollowTheType)
{
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    struct Row
    {
        int type;
        MValue* text;
    };
    // Null means that the limits carry no text value of their own. Hybrid comes last, after types
    // that set one, so the pointer must also be cleared again and not just set.
    Row const rows[] = {{Type::Analog, nullptr},
                        {Type::Level, &mb.limitVolumeText},
                        {Type::Panorama, &mb.limitPanoramaText},
                        {Type::MidSide, &mb.limitPercentText},
                        {Type::Parallel, &mb.limitPercentText},
                        {Type::Serial, &mb.limitPercentText},
                        {Type::Hybrid, nullptr}};
    for (Row const& row : rows)
    {
        mb.crossoverType.SetIndex(row.type);
        mb.ReInitializeCrossover(0, 1);
        // Covers the limits of inactive bands as well, since a band added later has to show the
        // right unit at once.
        for (auto& limit : mb.bandLimits)
            EXPECT_EQ(limit->GetTextValue(), row.text) << row.type;
    }
}

// ---------------------------------------------------------------------------
// parameters

std::string DumpHostList(TestMultiband& mb)
{
    // Writes one line per automation entry: index, ID, name, alternative name, host number and
    // flags. The name stays empty when the parameter is not an MParameterWithGUI. The flags are
    // masked to four bits, so a change in another flag leaves the dump as it was, and they are
    // written in hex, which is why the stream is set back to decimal before the next index.
    std::ostringstream out;
    for (int i = 0; i < mb.GetAutomationCount(); ++i)
    {
        MParameter& p = *mb.GetAutomaton(i).parameter;
        auto* named = dynamic_cast<MParameterWithGUI*>(&p);
        out << i << '|' << Ascii(mb.GetParameterID(i)) << '|' << (named ? Ascii(named->GetName()) : "") << '|'
            << Ascii(p.GetAlternativeName()) << '|' << p.GetHostNumber() << '|' << std::hex
            << (p.GetFlags() & (MParameter::FlagImmediateAutomation | MParameter::FlagShownToHost |
                                MParameter::FlagBit7 | MParameter::FlagStored))
            << std::dec << '\n';
    }
    return out.str();
}

// The path is relative, so the tests must run from the folder that contains multiband. A file that
// can't be opened yields an empty string, which then fails the comparison with a dump that has
// entries.
std::string GoldenText(char const* name)
{
    std::ifstream in(std::string("multiband/fixtures/") + name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// With DRIFT_UPDATE_FIXTURES set the dump overwrites the fixture and nothing is compared, so such
// a run proves nothing about the list. Read the changes in the fixture before keeping them: they
// show what a host would see differently.
void CheckGolden(std::string const& actual, char const* name)
{
    if (std::getenv("DRIFT_UPDATE_FIXTURES") != nullptr)
    {
        std::ofstream(std::string("multiband/fixtures/") + name) << actual;
        return;
    }
    EXPECT_EQ(actual, GoldenText(name)) << name;
}

TEST(MultibandParameters, TheHostListMatchesItsGoldenDump)
{
    // The mode is static and shared by all plug-ins in the process, so its old value is kept and
    // put back at the end. A failed EXPECT does not leave the function, so the restore still runs.
    // The mode is set before the rig is built, because the list is made during its construction.
    signed char const mode = MAudioPluginBase::AutomationCompatibilityMode;
    for (int compatible = 0; compatible < 2; ++compatible)
    {
        MAudioPluginBase::AutomationCompatibilityMode = static_cast<signed char>(compatible);
        MultibandRig rig(0x4168 | MAudioPluginMB::FlagDryWet | MAudioPluginMB::FlagSeparateDry |
                         MAudioPluginMB::FlagTempGain);
        CheckGolden(DumpHostList(*rig.plugin), compatible ? "host_list_compat.txt" : "host_list.txt");
    }
    MAudioPluginBase::AutomationCompatibilityMode = mode;
}

// With a separate dry control the two parameters are named Wet and Dry, and Dry starts at 1. The
// help texts are compared in full, tags included.
TEST(MultibandParameters, DeclarationsCarryTheirRangesDefaultsAndHelp)
{
    MultibandRig rig(0x4168 | MAudioPluginMB::FlagDryWet | MAudioPluginMB::FlagSeparateDry |
                     MAudioPluginMB::FlagTempGain);
    TestMultiband& mb = *rig.plugin;
    EXPECT_EQ(Ascii(mb.dryWet.GetName()), "Wet");
    EXPECT_EQ(Ascii(mb.dryWet2.GetName()), "Dry");
    EXPECT_EQ(mb.dryWet2.GetEditedValue(), 1.0);
    EXPECT_EQ(mb.inputGain.value.GetMinimum(), -24.0);
    EXPECT_EQ(mb.crossoverTone.value.GetMaximum(), 12.0);
    EXPECT_EQ(mb.crossoverTransientResolution.value.GetMaximum(), 0.2);
    EXPECT_EQ(mb.crossoverTransientRelease.GetEditedValue(), 0.05);
    EXPECT_EQ(mb.bandLimits[4]->value.GetDefault(), MAudioPluginMB::DefaultLimit);
    EXPECT_EQ(Ascii(mb.inputGain.GetHelpText()), "<name>Input gain</name> defines the power modification applied to "
                                                 "the incoming signal, before it is split into bands.");
    EXPECT_EQ(Ascii(mb.outputGain.GetHelpText()),
              "<name>Output gain</name> defines the power modification applied to the output signal, right after "
              "it is summed from the bands.");
    EXPECT_EQ(Ascii(mb.tempGain.GetHelpText()),
              "<name>Temp gain</name> defines a temporary power modification applied to the input signal and then "
              "reversed on the output. You can achieve the same effect by setting <reference>Input "
              "gain</reference> to a value <value>G</value> and <reference>Output gain</reference> to value "
              "<value>-G</value>.");
    // Without flags 3..7 there are neither dry/wet nor gain parameters.
    MultibandRig bare(0);
    for (int i = 0; i < bare.plugin->GetAutomationCount(); ++i)
    {
        std::string const id = Ascii(bare.plugin->GetParameterID(i));
        // An ID that contains "gain" is accepted only if it begins with "Band", so the gains of
        // the bands remain while input, output and temp gain must be gone.
        EXPECT_EQ(id.find("gain") == std::string::npos || id.rfind("Band", 0) == 0, true) << id;
        EXPECT_NE(id, "Dry/Wet");
    }
}

TEST(MultibandParameters, BandParametersAreUsedUpToTheActiveCount)
{
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    int used = 0, unused = 0;
    for (int i = 0; i < mb.GetAutomationCount(); ++i)
    {
        std::string const id = Ascii(mb.GetParameterID(i));
        // "Band " and a number: used up to the active count; "Band gain 4"
        // has no number there and counts as used.
        bool const numbered = id.rfind("Band ", 0) == 0 && id[5] >= '0' && id[5] <= '9';
        // The number in the ID counts from 1, so with three active bands '3' is the last one in
        // use. Comparing a single character is enough, as there are at most six bands.
        bool const expected = !numbered || id[5] <= '3';
        EXPECT_EQ(mb.IsParameterUsed(i), expected) << id;
        (expected ? used : unused)++;
    }
    // Both kinds must occur. Otherwise a change in the ID format would turn all entries into one
    // kind and the loop would no longer test the limit.
    EXPECT_GT(unused, 0);
    EXPECT_GT(used, 0);
}

TEST(MultibandParameters, LinkingCopiesABandChangeToTheOtherActiveBandsOnce)
{
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    mb.CreateDefaultBands(4, 0);
    mb.linkBands = true;
    int index = -1;
    // Looks the entry up by ID, since its position depends on the parameters declared before it.
    // IDs count bands from 1, so "Band 2" is Band(1) in the code.
    for (int i = 0; i < mb.GetAutomationCount(); ++i)
        if (Ascii(mb.GetParameterID(i)) == "Band 2 - Drive")
            index = i;
    ASSERT_GE(index, 0);
    // Sets the value on the band itself first; SendAutomation then reports the change, and it is
    // this report that triggers the copy.
    mb.Band(1).drive.SetParameterEdited(0.75);
    rig.adapter->ClearLog();
    mb.SendAutomation(index, 0.75);
    for (int b : {0, 2, 3})
        EXPECT_DOUBLE_EQ(mb.Band(b).drive.GetEditedValue(), 0.75) << b;
    // Bands 4 and 5 exist but are not active with a count of four, so linking leaves them at 0.
    for (int b : {4, 5})
        EXPECT_DOUBLE_EQ(mb.Band(b).drive.GetEditedValue(), 0.0) << b;
    // Without the link nothing is copied.
    mb.linkBands = false;
    mb.Band(1).drive.SetParameterEdited(0.25);
    mb.SendAutomation(index, 0.25);
    // Band 0 still holds the 0.75 of the linked step, while band 1 has moved on to 0.25.
    EXPECT_DOUBLE_EQ(mb.Band(0).drive.GetEditedValue(), 0.75);
}

// ---------------------------------------------------------------------------
// the pending rebuild

TEST(MultibandBase, ATypeChangeIsRebuiltOffTheAudioThreadAndReportedLater)
{
    // The change goes through three stages: the processing notification marks it pending, the next
    // block leaves it pending because designing the filters is too slow for the audio thread, and
    // servicing the events builds it.
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.0f));
    rig.Render(in);
    // A host change: the value, then the processing notification.
    double const ratio = double(Type::LinearPhase) / double(Type::Count - 1);
    mb.crossoverType.SetParameterEdited(ratio);
    mb.crossoverType.SetParameterProcessing(ratio);
    EXPECT_TRUE(mb.crossoverPending.load());
    EXPECT_GT(mb.latencyReportCountdown.load(), 0);
    rig.Render(in);
    // The block did not design the FIRs.
    EXPECT_EQ(mb.crossoverInUse, Type::Analog);
    ServiceEvents();
    ServiceEvents();
    EXPECT_EQ(mb.crossoverInUse, Type::LinearPhase);
    EXPECT_FALSE(mb.crossoverPending.load());
    // 3072 is the latency of 2048 taps at the rig's default rate of 48 kHz.
    EXPECT_EQ(mb.GetLatency(), 3072);
}

// The audio thread may rebuild a pending crossover itself, but it must not wait for the automation
// lock. If the lock is taken, the block runs with the old crossover and the flag stays set for a
// later block.
TEST(MultibandBase, AnEdgeChangeIsAppliedAtTheNextBlockUnlessTheLockIsBusy)
{
    MultibandRig rig;
    TestMultiband& mb = *rig.plugin;
    std::vector<std::vector<float>> in(2, std::vector<float>(64, 0.0f));
    int const before = mb.crossoverRebuilds.load();
    std::atomic<bool> held{false}, release{false};
    // The lock is held on a second thread, so the blocks on this one meet it as taken by somebody
    // else. The two flags fix the order: no block runs before the lock is held, and it is kept
    // until release is set.
    std::thread holder(
        [&]
        {
            MLockerT<1> lock(mb.GetAutomationLock(), true, 1);
            held = true;
            while (!release)
                std::this_thread::yield();
        });
    while (!held)
        std::this_thread::yield();
    mb.crossoverPending = true;
    // An empty block with null buffers must cope as well and must not use up the pending change.
    // The checks below cover both this call and the full block.
    rig.plugin->ProcessBasicPlugin(nullptr, nullptr, 0);
    float a[64] = {}, b[64] = {}, c[64] = {}, d[64] = {};
    float* ins[2] = {a, b};
    float* outs[2] = {c, d};
    mb.ProcessBasicPlugin(ins, outs, 64);
    // The busy lock left the change pending.
    EXPECT_TRUE(mb.crossoverPending.load());
    EXPECT_EQ(mb.crossoverRebuilds.load(), before);
    release = true;
    // Joining first makes sure the lock has been given up, so the next block is certain to get it.
    holder.join();
    mb.ProcessBasicPlugin(ins, outs, 64);
    EXPECT_FALSE(mb.crossoverPending.load());
    // Exactly one rebuild is expected, counted from before the thread started: the blocks that met
    // the busy lock must not have added any.
    EXPECT_EQ(mb.crossoverRebuilds.load(), before + 1);
}

// Changes the type on one thread while the other renders, to bring out races between the rebuild
// and the running block. Which type a block meets depends on timing, so the samples are checked
// for being finite and not for exact values.
TEST(MultibandBase, TypeChangesFromASecondThreadWhileBlocksRun)
{
    MultibandRig rig(0x4168, 2, 48000.0, 128);
    TestMultiband& mb = *rig.plugin;
    std::atomic<bool> stop{false};
    std::thread editor(
        [&]
        {
            // None of these types adds latency, and by leaving out the FIR and spectral designs
            // the changes follow each other quickly.
            int const types[] = {Type::Analog, Type::Parallel, Type::Level, Type::Panorama, Type::Serial, Type::Analog};
            for (int round = 0; round < 30 && !stop; ++round)
            {
                // A parameter takes a ratio from 0 to 1, so the index is divided by the highest
                // one, Count - 1.
                double const ratio = types[round % 6] / double(Type::Count - 1);
                mb.crossoverType.SetParameterEdited(ratio);
                mb.crossoverType.SetParameterProcessing(ratio);
                ServiceEvents();
            }
        });
    std::vector<std::vector<float>> in(2, std::vector<float>(128, 0.25f));
    for (int block = 0; block < 200; ++block)
    {
        auto out = rig.Render(in);
        for (float v : out[0])
            ASSERT_TRUE(std::isfinite(v));
    }
    // Ends the editor early if it still has rounds left, and the join keeps the plug-in alive
    // until the thread has stopped using it.
    stop = true;
    editor.join();
}
} // namespace
