// The dynamic equalizer module and its plug-in processor: identity, bands,
// buses, latency and tail; the six global parameters (order, identifiers,
// ranges, flags, the suffix of another owner), what they ask of the
// rebuilds (dry/wet, shift) and of the block (gains, soft saturation,
// analog); the stored panel states, the kept automatic-equalizer settings
// and the buttons that are never stored; the band parameters as the host
// sees them; the cut slopes; the side-chain bus; and the voice path.

#include "equalizer/MDynamicEqPlugin.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "BandParameterDump.h"
#include "core/MVoiceInfo.h"
#include "EqualizerXmlSupport.h"
#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "equalizer/MEqualizerCutParameters.h"
#include "kernel/text/MStringTestSupport.h"
#include "events/MDeferredNotification.h"
#include "kernel/events/MEventTestSupport.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicEqPluginTestFile
{

namespace
{
using DynamicsModuleTest::Channels;
using DynamicsModuleTest::Configured;
using DynamicsModuleTest::GridParams;
using DynamicsModuleTest::MoveValue;
using DynamicsModuleTest::SetValue;
using Type = MDynamicEqProcessorFilters::FilterType;
constexpr double Pi = 3.14159265358979323846;

// What the GUI timer runs: the hand-off of real-time requests, then the
// global processor's queue.
void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

// The module as the grid makes it (Basic), as a plug-in of its own (Full,
// with a host parameter list) or the plain 5-band variant, set up the way
// the core sets up a module.
struct Module : Configured
{
    enum class Kind
    {
        Basic,
        Full,
        Plain
    };
    explicit Module(Kind kind = Kind::Basic, int channels = 2, int block = 512)
        : plugin(kind == Kind::Basic  ? static_cast<MDynamicEqPlugin&>(MAutoDynamicEqPluginBasicInterface(GridParams()))
                 : kind == Kind::Full ? *new MAutoDynamicEqPlugin(GridParams())
                                      : *new MDynamicEqPlugin(GridParams()))
    {
        plugin.InitializePlugin();
        plugin.sampleRate = 48000.0;
        plugin.dspChannels = channels;
        plugin.processingChannels = channels;
        plugin.channelSlots = std::max(2, channels);
        plugin.maxBlockSize = block;
        plugin.SetupBasicPlugin();
    }
    ~Module()
    {
        plugin.DestroyPlugin();
        delete &plugin;
    }
    MDynamicEqPlugin::Processor& Eq() { return plugin.processor; }
    MEqualizerBandPoint& Band(int i, double hz, double gain, double depth = 0.0)
    {
        MEqualizerBandPoint& b = Eq().GetBandPoint(i);
        b.Enabled = true;
        b.type = Type::Peak;
        b.X = std::log10(hz);
        b.Y = gain;
        b.dynamics.depth = depth;
        return b;
    }
    void Rebuild()
    {
        Eq().TakeProcessingCopies();
        Eq().Initialize();
    }
    // The input table of a block: the main bus, then the side chain (when
    // given) in the bus after it.
    std::vector<float*> Inputs(Channels& io, Channels* side = nullptr)
    {
        std::vector<float*> in(static_cast<size_t>(2 * plugin.channelSlots), nullptr);
        for (int c = 0; c < plugin.dspChannels; ++c)
        {
            in[static_cast<size_t>(c)] = io.Get()[c];
            in[static_cast<size_t>(plugin.channelSlots + c)] = side != nullptr ? side->Get()[c] : nullptr;
        }
        return in;
    }
    // One block through the module, in place.
    void Process(Channels& io, Channels* side = nullptr)
    {
        std::vector<float*> in = Inputs(io, side);
        plugin.ProcessBasicPlugin(in.data(), io.Get(), static_cast<int>(io[0].size()));
    }
    MDynamicEqPlugin& plugin;
};

Channels Tones(int channels, int n, double amplitude = 0.3, double hz = 1000.0)
{
    Channels x(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            x[c][i] = static_cast<float>(amplitude * std::sin(2.0 * Pi * hz * (1.0 + 0.1 * c) * i / 48000.0));
    return x;
}

// A copy with pointers of its own.
Channels Copy(Channels const& x)
{
    Channels y(static_cast<int>(x.data.size()), static_cast<int>(x.data[0].size()));
    for (size_t c = 0; c < x.data.size(); ++c)
        std::copy(x.data[c].begin(), x.data[c].end(), y.data[c].begin());
    return y;
}

double Worst(Channels& a, Channels& b)
{
    double worst = 0.0;
    for (size_t c = 0; c < a.data.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(a[c][i]) - b[c][i]));
    return worst;
}

std::string StateText(MAudioPlugin& plugin)
{
    return DynamicsModuleTest::XmlText(*EqualizerXml::Save(plugin, "S"));
}

// Another owner of the processor, as the reverb's equalizer slots are: its
// own suffix, only some of the globals.
class SuffixOwner : public MAudioPlugin
{
public:
    SuffixOwner() : MAudioPlugin(GridParams()) {}
    // As every owner does: the pool's rebuilds end before the owner goes.
    ~SuffixOwner() override { processor.StopRebuilds(); }
    void InitializePluginFeatures() override
    {
        MAudioPlugin::InitializePluginFeatures();
        processor.idSuffix = MStringT<60>("B");
        processor.Create(*this, 3);
        processor.CreateParameterGain();
        processor.CreateParameterPitchShift();
    }
    MDynamicEqPluginProcessorT<SuffixOwner> processor;
};
} // namespace

// ---- identity ---------------------------------------------------------------------

TEST(DynamicEqModule, IdentityBandsBusesLatencyAndTail)
{
    Module basic;
    EXPECT_NE(dynamic_cast<MAutoDynamicEqPluginBasic*>(&basic.plugin), nullptr);
    EXPECT_TRUE(basic.plugin.basic);
    EXPECT_EQ(Text(basic.plugin.GetPluginID()), "MAutoDynamicEq");
    EXPECT_EQ(basic.plugin.autoEqualizerMode, 1);
    EXPECT_EQ(basic.Eq().GetBandPointCount(), 7);
    EXPECT_EQ(basic.plugin.inputBusCount, 2);
    EXPECT_EQ(basic.Eq().plugin, &basic.plugin);
    EXPECT_EQ(basic.plugin.GetLatency(), 0);
    basic.Rebuild();
    EXPECT_EQ(basic.Eq().GetFilterCount(), 0);
    EXPECT_EQ(basic.plugin.GetTailSamples(), 1024);
    for (int i = 0; i < 3; ++i)
        basic.Band(i, 200.0 * (i + 1), 3.0);
    basic.Rebuild();
    EXPECT_EQ(basic.Eq().GetFilterCount(), 3);
    EXPECT_EQ(basic.plugin.GetTailSamples(), 4096);

    Module plain(Module::Kind::Plain);
    EXPECT_EQ(Text(plain.plugin.GetPluginID()), "MDynamicEq");
    EXPECT_FALSE(plain.plugin.basic);
    EXPECT_EQ(plain.plugin.autoEqualizerMode, 0);
    EXPECT_EQ(plain.Eq().GetBandPointCount(), 5);
}

// ---- the global parameters --------------------------------------------------------

// A module with no editor open keeps its analyzer's buffers unmade (a
// quarter megabyte of every instance): the display that attaches, or a
// reader that asks, makes them on the main thread, and a set-up finds them
// made once something has read (or runs hidden).
TEST(DynamicEqModule, TheAnalyzersBuffersWaitForTheirFirstReader)
{
    int dummy = 0;
    MControl& display = *reinterpret_cast<MControl*>(&dummy);
    {
        Module m;
        MSpectralAnalyzerAdvancedT<float, 1024>& a = m.plugin.analyzer;
        EXPECT_FALSE(a.IsPrepared());
        EXPECT_EQ(a.GetFFTSize(), 0);
        EXPECT_TRUE(a.AttachDisplay(display));
        EXPECT_TRUE(a.IsPrepared());
        EXPECT_GT(a.GetFFTSize(), 0);
        a.DetachDisplay(display);
        m.plugin.SetupBasicPlugin();
        EXPECT_TRUE(a.IsPrepared()) << "read before: made again at the set-up";
    }
    {
        Module m;
        MSpectralAnalyzerAdvancedT<float, 1024>& a = m.plugin.analyzer;
        a.enableWhenHidden = 1;
        m.plugin.SetupBasicPlugin();
        EXPECT_TRUE(a.IsPrepared()) << "running hidden";
    }
}

TEST(DynamicEqModule, GlobalParametersAreDeclaredInOrderWithTheirSettings)
{
    Module m(Module::Kind::Full);
    MDynamicEqPlugin::Processor& p = m.Eq();
    struct Row
    {
        MParameterWithGUI& parameter;
        const char* name;
        const char* id;
        const char* shortName;
        double minimum, maximum, initial;
        std::uint32_t color;
        bool shownToHost;
        bool marksUpdate;
    };
    auto range = [](auto& parameter)
    {
        return std::pair(parameter.value.GetMinimum(), parameter.value.GetMaximum());
    };
    const Row rows[] = {
        {p.dryWetParameter, "Dry/Wet", "Depth", "", 0.0, 1.0, 1.0, 0, true, true},
        {p.shiftParameter, "Shift", "Shift", "", -24.0, 24.0, 0.0, 0, true, true},
        {p.inputGainParameter, "Input gain", "Gain", "Input", -24.0, 24.0, 0.0, 0, true, false},
        {p.outputGainParameter, "Output gain", "GainOut", "Output", -24.0, 24.0, 0.0, 0, true, false},
        {p.softSaturationParameter, "Soft saturation", "SoftSaturation", "Saturation", 0.0, 1.0, 0.0, 0xFF00007Fu, true,
         true},
        {p.analogParameter, "Analog", "Analog", "", 0.0, 1.0, 0.0, 0xFF00007Fu, false, true},
    };
    const std::pair<double, double> ranges[] = {range(p.dryWetParameter),         range(p.shiftParameter),
                                                range(p.inputGainParameter),      range(p.outputGainParameter),
                                                range(p.softSaturationParameter), range(p.analogParameter)};
    for (size_t i = 0; i < std::size(rows); ++i)
    {
        const Row& r = rows[i];
        SCOPED_TRACE(r.name);
        EXPECT_EQ(Text(r.parameter.GetName()), r.name);
        EXPECT_EQ(Text(r.parameter.GetIdentifier()), r.id);
        EXPECT_EQ(Text(r.parameter.GetAlternativeName()), r.shortName);
        EXPECT_EQ(ranges[i].first, r.minimum);
        EXPECT_EQ(ranges[i].second, r.maximum);
        EXPECT_EQ(r.parameter.GetParameterDefaultValue(), r.parameter.GetParameterEdited());
        EXPECT_EQ(r.parameter.displayColor, r.color);
        EXPECT_EQ(r.parameter.HasFlag(MParameter::FlagShownToHost), r.shownToHost);
        EXPECT_EQ(r.parameter.HasFlag(MParameter::FlagMarksUpdate), r.marksUpdate);
        EXPECT_TRUE(r.parameter.IsStored());
    }
    EXPECT_EQ(p.dryWetParameter.value.GetValue(), 1.0);
    EXPECT_EQ(p.shiftParameter.GetHostNumber(), MDynamicEqPluginProcessor::ShiftHostNumber);
    // The host lists them first, in declaration order, the cut parameters
    // after them; analog without the host-list flag comes later.
    const char* const first[] = {"Dry/Wet",   "Shift",          "Input gain", "Output gain",  "Soft saturation",
                                 "High-pass", "High-pass type", "Low-pass",   "Low-pass type"};
    for (int i = 0; i < static_cast<int>(std::size(first)); ++i)
        EXPECT_EQ(m.plugin.GetAutomaton(i).hostName, std::string(first[i])) << i;
    int analog = -1;
    for (int i = 0; i < m.plugin.GetAutomationCount(); ++i)
        if (m.plugin.GetAutomaton(i).parameter == &p.analogParameter)
            analog = i;
    EXPECT_GT(analog, 9 + 7 * 17);
}

// Another owner with a suffix and only the gain and shift declared: the
// identifiers end in the suffix, dry/wet is the wet level alone, shift
// moves every band by its factor.
TEST(DynamicEqPluginProcessor, AnotherOwnersSuffixWetLevelAndShift)
{
    Configured configured;
    SuffixOwner owner;
    owner.InitializePlugin();
    MDynamicEqPluginProcessorT<SuffixOwner>& p = owner.processor;
    // The band parameters' first values asked the pool for rebuilds; the
    // counts below are this test's own calls only once those have ended.
    p.StopRebuilds();
    EXPECT_EQ(p.plugin, &owner);
    EXPECT_EQ(Text(p.inputGainParameter.GetIdentifier()), "GainB");
    EXPECT_EQ(Text(p.shiftParameter.GetIdentifier()), "ShiftB");
    EXPECT_FALSE(MDynamicEqPluginProcessor::IsDeclared(p.dryWetParameter));
    p.wetLevel = 0.5;
    p.Setup(2, 48000.0);
    p.Initialize();
    EXPECT_EQ(p.dryWet, 0.5f);
    struct
    {
        double semitones, factor;
    } const shifts[] = {{12.0, 2.0}, {-24.0, 0.25}, {0.0, 1.0}};
    for (auto const& s : shifts)
    {
        SetValue(p.shiftParameter, s.semitones);
        p.Initialize();
        EXPECT_EQ(p.frequencyFactor, s.factor) << s.semitones;
    }
    // Without channels a rebuild changes nothing.
    const int builds = p.GetBuildCount();
    const int count = p.initializeCount.load();
    p.Setup(0, 48000.0);
    p.Initialize();
    EXPECT_EQ(p.GetBuildCount(), builds);
    EXPECT_EQ(p.initializeCount.load(), count);
    owner.DestroyPlugin();
}

// Dry/wet, shift and both gains raise the request; saturation and analog,
// read by every block, do not. Only dry/wet and shift change the filters,
// so only they rebuild.
TEST(DynamicEqPluginProcessor, TheRebuildRequestComesFromDryWetShiftAndTheGains)
{
    Module m;
    MDynamicEqPlugin::Processor& p = m.Eq();
    m.Band(0, 1000.0, 6.0);
    m.Rebuild();
    struct Case
    {
        const char* what;
        std::function<void()> move;
        bool requests, rebuilds;
    } const cases[] = {
        {"dry/wet", [&] { MoveValue(p.dryWetParameter, 0.5); }, true, true},
        {"shift", [&] { MoveValue(p.shiftParameter, 3.0); }, true, true},
        {"input gain", [&] { MoveValue(p.inputGainParameter, 6.0); }, true, false},
        {"output gain", [&] { MoveValue(p.outputGainParameter, -3.0); }, true, false},
        {"soft saturation", [&] { MoveValue(p.softSaturationParameter, 0.5); }, false, false},
        {"analog", [&] { MoveValue(p.analogParameter, 0.5); }, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        p.needsInitialize = 0;
        const int builds = p.GetBuildCount();
        const int count = p.initializeCount.load();
        c.move();
        EXPECT_EQ(p.needsInitialize.load() != 0, c.requests);
        p.InitializeIfRequested();
        EXPECT_EQ(p.needsInitialize.load(), 0);
        EXPECT_EQ(p.GetBuildCount() - builds, c.rebuilds ? 1 : 0);
        EXPECT_EQ(p.initializeCount.load() - count, c.rebuilds ? 1 : 0);
    }
    EXPECT_EQ(p.dryWet, 0.5f);
    EXPECT_EQ(p.GetLatestList()->GetFilter(0).gain, 3.0) << "the band gain scaled by dry/wet";
    EXPECT_EQ(p.frequencyFactor, static_cast<float>(std::exp(3.0 * std::log(2.0) / 12.0)));
    MoveValue(p.dryWetParameter, 0.0);
    p.InitializeIfRequested();
    EXPECT_EQ(p.dryWet, 0.0f);
}

TEST(DynamicEqPluginProcessor, ResettingAStateKeepsItsStorageAndZeroesIt)
{
    Module m;
    MDynamicEqState& s = m.Eq().ownState;
    ASSERT_EQ(s.GetChannelCount(), 2);
    const MSaturationState* storage = &s.saturationStates[0];
    s.saturationStates[1].previousOutput = 0.5;
    s.previousInputGain = 3.0;
    s.Reset(m.Eq(), 2);
    EXPECT_EQ(&s.saturationStates[0], storage);
    EXPECT_EQ(s.saturationStates[1].previousOutput, 0.0);
    EXPECT_TRUE(std::isnan(s.previousInputGain));
    s.Reset(m.Eq(), 1);
    EXPECT_EQ(s.GetChannelCount(), 1);
}

// ---- the block wrapper ------------------------------------------------------------

// The input gain before the equalizer, the output gain after it raised to
// the dry/wet ratio (in dB: times the ratio).
TEST(DynamicEqModule, OutputGainFollowsTheDryWetRatioAndInputGainDoesNot)
{
    Module m;
    SetValue(m.Eq().inputGainParameter, 6.0);
    SetValue(m.Eq().outputGainParameter, 6.0);
    SetValue(m.Eq().dryWetParameter, 0.5);
    m.Eq().needsInitialize = 1;
    Channels x = Tones(2, 256);
    Channels y = Copy(x);
    m.Process(y);
    const double gain = std::pow(10.0, (6.0 + 0.5 * 6.0) / 20.0);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            ASSERT_NEAR(y[c][i], x[c][i] * gain, 1e-6) << c << " " << i;
}

// The output gain raised to the dry/wet ratio follows every change of
// either, alone or both, back to an earlier pair too, and holds over the
// blocks between them.
TEST(DynamicEqModule, OutputGainFollowsEachChangeOfTheGainAndTheRatio)
{
    struct Step
    {
        double gain;
        double dryWet;
    } const steps[] = {{6.0, 0.5}, {6.0, 1.0}, {-6.0, 1.0}, {-6.0, 0.25},
                       {6.0, 0.5}, {0.0, 0.5}, {6.0, 0.5},  {12.0, 0.0}};
    Module m;
    for (Step const& step : steps)
    {
        SetValue(m.Eq().outputGainParameter, step.gain);
        SetValue(m.Eq().dryWetParameter, step.dryWet);
        m.Eq().needsInitialize = 1;
        const double gain = std::pow(10.0, step.gain * step.dryWet / 20.0);
        for (int block = 0; block < 3; ++block)
        {
            Channels x = Tones(2, 128);
            Channels y = Copy(x);
            m.Process(y);
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < 128; ++i)
                    ASSERT_NEAR(y[c][i], x[c][i] * gain, 1e-6)
                        << "gain " << step.gain << " dry/wet " << step.dryWet << " block " << block << " channel " << c
                        << " sample " << i;
        }
    }
}

// Analog a gives the filters a nonlinearity of a^6: at 0.5 the saturating
// kernel runs; at 0.04 (4.1e-9, below 1e-8) the plain one.
TEST(DynamicEqModule, AnalogDrivesTheFilterNonlinearityAboveItsFloor)
{
    auto render = [](double analog, double* saturation)
    {
        Module m;
        m.Band(0, 1000.0, 12.0);
        m.Rebuild();
        SetValue(m.Eq().analogParameter, analog);
        Channels x = Tones(2, 2048, 0.9);
        m.Process(x);
        *saturation = m.Eq().saturation;
        return x;
    };
    double s = 0.0;
    Channels linear = render(0.0, &s);
    EXPECT_EQ(s, 0.0);
    Channels half = render(0.5, &s);
    EXPECT_EQ(s, 0.015625);
    EXPECT_GT(Worst(half, linear), 1e-4);
    Channels tiny = render(0.04, &s);
    EXPECT_NEAR(s, 4.096e-9, 1e-15);
    EXPECT_EQ(tiny.data, linear.data);
}

// Soft saturation moved from 0.5 to 0 between blocks: the next block still
// saturates, fading out; the one after it passes the equalizer's output.
TEST(DynamicEqModule, SoftSaturationFadesOutOverOneBlockThenStops)
{
    Module saturated, clean;
    SetValue(saturated.Eq().softSaturationParameter, 0.5);
    std::vector<Channels> outputs[2];
    for (int block = 0; block < 3; ++block)
    {
        if (block == 1)
            MoveValue(saturated.Eq().softSaturationParameter, 0.0);
        for (int k = 0; k < 2; ++k)
        {
            Channels x = Tones(2, 512, 0.9);
            (k == 0 ? saturated : clean).Process(x);
            outputs[k].push_back(x);
        }
    }
    EXPECT_GT(Worst(outputs[0][0], outputs[1][0]), 1e-3);
    // The fade: large differences early in the block, none at its end.
    double early = 0.0, late = 0.0;
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 512; ++i)
        {
            const double d = std::fabs(outputs[0][1][c][i] - outputs[1][1][c][i]);
            if (i < 128)
                early = std::max(early, d);
            else if (i >= 448)
                late = std::max(late, d);
        }
    EXPECT_GT(early, 1e-3);
    EXPECT_GT(early, 10.0 * late);
    EXPECT_EQ(outputs[0][2].data, outputs[1][2].data);
}

// ---- storage ----------------------------------------------------------------------

TEST(DynamicEqModule, PanelStatesAreStoredOnlyAwayFromTheirDefaults)
{
    Module m;
    EXPECT_EQ(m.plugin.bandsPanelCollapsed, 1);
    EXPECT_EQ(m.plugin.autoEqPanelCollapsed, 1);
    std::string text = StateText(m.plugin);
    EXPECT_EQ(text.find("CollapsedBandsPanel"), std::string::npos);
    EXPECT_NE(text.find("CollapsedAutoEqPanel=\"1\""), std::string::npos);
    m.plugin.bandsPanelCollapsed = 0;
    m.plugin.autoEqPanelCollapsed = 0;
    text = StateText(m.plugin);
    EXPECT_NE(text.find("CollapsedBandsPanel=\"0\""), std::string::npos);
    EXPECT_EQ(text.find("CollapsedAutoEqPanel"), std::string::npos);
    // Missing keys: the bands panel collapsed, the auto-EQ panel expanded.
    m.plugin.autoEqPanelCollapsed = 1;
    EqualizerXml::Load(m.plugin, std::string("<S/>"));
    EXPECT_EQ(m.plugin.bandsPanelCollapsed, 1);
    EXPECT_EQ(m.plugin.autoEqPanelCollapsed, 0);
    EqualizerXml::Load(m.plugin, std::string("<S CollapsedBandsPanel=\"0\" CollapsedAutoEqPanel=\"1\"/>"));
    EXPECT_EQ(m.plugin.bandsPanelCollapsed, 0);
    EXPECT_EQ(m.plugin.autoEqPanelCollapsed, 1);
}

// The automatic equalizer's element is read and written by it: a stored
// document comes back with the same settings, "DisablePassNotch" is never
// written (the module never fits pass or notch bands) and "MaxAdaptionBars"
// is held to the module's seven bands.
TEST(DynamicEqModule, TheAutomaticEqualizerSettingsRoundTrip)
{
    Module m;
    EqualizerXml::Load(m.plugin, std::string("<S><AutoEqualizer MaxAdaptionBars=\"9\" DisablePassNotch=\"0\" "
                                             "AdaptionAlgorithm=\"Optimized\" NeverAmplify=\"1\">"
                                             "<SpaceInMixLimit value=\"-20\"/></AutoEqualizer></S>"));
    auto& core = m.plugin.autoEqualizer;
    EXPECT_EQ(core.maxAdaptionBars.GetValue(), 7);
    EXPECT_EQ(core.disablePassNotch, 1);
    EXPECT_EQ(core.adaptionAlgorithm, 1);
    EXPECT_EQ(core.neverAmplify, 1);
    EXPECT_DOUBLE_EQ(core.spaceInMixLimit.GetValue(), -20.0);
    const std::string text = StateText(m.plugin);
    EXPECT_NE(text.find("<AutoEqualizer MaxAdaptionBars=\"7\" AdaptionAlgorithm=\"Optimized\" "
                        "TargetAnalysisDefined=\"0\" SourceAnalysisDefined=\"0\" NeverAmplify=\"1\">"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("DisablePassNotch"), std::string::npos) << text;
    Module back;
    EqualizerXml::Load(back.plugin, *EqualizerXml::Save(m.plugin, "S"));
    EXPECT_EQ(StateText(back.plugin), text);
}

// The analyse buttons drive the analyses through the module's blocks: the
// target button on and off measures the main input, a source button
// pressed meanwhile is refused, and the equalizer rests while measured.
TEST(DynamicEqModule, AnalyseButtonsMeasureTheBlocks)
{
    Module m(Module::Kind::Full);
    m.plugin.analyseTargetButton.SetParameterEdited(1.0);
    ServiceEvents();
    EXPECT_TRUE(m.plugin.autoEqualizer.IsAnalysing());
    EXPECT_FALSE(m.Eq().eqProcessingEnabled.load());
    m.plugin.analyseSourceButton.SetParameterEdited(1.0);
    ServiceEvents();
    for (int i = 0; i < 20; ++i)
    {
        Channels x = Tones(2, 512, 0.3, 2000.0);
        m.Process(x);
    }
    m.plugin.analyseTargetButton.SetParameterEdited(0.0);
    ServiceEvents();
    EXPECT_FALSE(m.plugin.autoEqualizer.IsAnalysing());
    EXPECT_TRUE(m.Eq().eqProcessingEnabled.load());
    EXPECT_EQ(m.plugin.autoEqualizer.targetDefined, 1);
    EXPECT_EQ(m.plugin.autoEqualizer.sourceDefined, 0);
    const int k = int(std::lround((std::log10(2000.0) - std::log10(20.0)) * 1023.0 / 3.0));
    // Channel 0 holds 2 kHz at 0.3, channel 1 2.2 kHz: their mean 0.15 at 2 kHz,
    // read as half its amplitude.
    EXPECT_NEAR(m.plugin.autoEqualizer.targetSpectrum[k], 0.075f / 2.0f, 0.01f);
}

TEST(DynamicEqModule, ThePlainModuleHasNeitherButtonsNorAutomaticEqualizerSettings)
{
    Module plain(Module::Kind::Plain);
    EXPECT_FALSE(MDynamicEqPluginProcessor::IsDeclared(plain.plugin.analyseSourceButton));
    EXPECT_FALSE(MDynamicEqPluginProcessor::IsDeclared(plain.plugin.equalizeButton));
    EqualizerXml::Load(plain.plugin, std::string("<S CollapsedAutoEqPanel=\"1\"><AutoEqualizer a=\"1\"/></S>"));
    const std::string text = StateText(plain.plugin);
    EXPECT_EQ(text.find("AutoEqualizer"), std::string::npos) << text;
    EXPECT_EQ(text.find("CollapsedAutoEqPanel"), std::string::npos) << text;
    EXPECT_NE(text.find("<Analyzer13"), std::string::npos) << text;
}

// The four buttons: declared with the automatic variant, never stored,
// each handler acting only on a value it has not seen.
TEST(DynamicEqModule, ButtonsAreNeverStoredAndActOnlyOnANewValue)
{
    Module m(Module::Kind::Full);
    MParameterBool* buttons[] = {&m.plugin.analyseSourceButton, &m.plugin.analyseSourceFromSideChainButton,
                                 &m.plugin.analyseTargetButton, &m.plugin.equalizeButton};
    const char* names[] = {"Perform analyse source", "Perform analyse source from sidechain", "Perform analyse target",
                           "Perform equalize"};
    for (int i = 0; i < 4; ++i)
    {
        SCOPED_TRACE(names[i]);
        MParameterBool& b = *buttons[i];
        EXPECT_EQ(Text(b.GetName()), names[i]);
        EXPECT_FALSE(b.IsStored());
        EXPECT_FALSE(b.HasFlag(MParameter::FlagShownToHost));
        EXPECT_EQ(b.GetEditorFlags() & 1u, 1u);
        b.SetParameterEdited(1.0);
        ServiceEvents();
        EXPECT_EQ(m.plugin.lastButtonStates[i], 1);
    }
    const std::string text = StateText(m.plugin);
    for (const char* name : {"Perform", "~"})
        EXPECT_EQ(text.find(name), std::string::npos) << text;
    // A repeated value leaves the record; switching off records the off.
    MOnNotifyParams params;
    m.plugin.OnPerformEqualizeHandler(params);
    EXPECT_EQ(m.plugin.lastButtonStates[3], 1);
    m.plugin.equalizeButton.SetParameterEdited(0.0);
    ServiceEvents();
    EXPECT_EQ(m.plugin.lastButtonStates[3], 0);
    // A reloaded module starts with every button off.
    Module fresh(Module::Kind::Full);
    EqualizerXml::Load(fresh.plugin, *EqualizerXml::Save(m.plugin, "S"));
    for (MParameterBool* b : {&fresh.plugin.analyseSourceButton, &fresh.plugin.equalizeButton})
        EXPECT_FALSE(b->IsOn());
}

// A module's bands and globals come back from its stored form.
TEST(DynamicEqModule, StoredBandsAndGlobalsRoundTrip)
{
    Module m;
    m.Band(2, 700.0, -4.5, -6.0).dynamics.linkChannels = 0.25;
    SetValue(m.Eq().dryWetParameter, 0.75);
    SetValue(m.Eq().outputGainParameter, -2.0);
    m.plugin.bandsPanelCollapsed = 0;
    const auto saved = EqualizerXml::Save(m.plugin, "S");
    const std::string text = DynamicsModuleTest::XmlText(*saved);
    for (const char* key : {"#Depth=", "#GainOut=", "HighPassType=", "LowPassType="})
        EXPECT_NE(text.find(key), std::string::npos) << key << " in " << text;
    Module loaded;
    EqualizerXml::Load(loaded.plugin, *saved);
    EXPECT_EQ(StateText(loaded.plugin), text);
    EXPECT_EQ(loaded.Eq().GetBandPoint(2).Y, -4.5);
    EXPECT_EQ(loaded.Eq().dryWetParameter.value.GetValue(), 0.75);
}

// Every band parameter of the 7 bands is the defined one, listed for the
// host with the primary parameters.
TEST(DynamicEqModule, BandParametersAreTheDefinedOnesShownToTheHost)
{
    Module m(Module::Kind::Full);
    // The globals and the cut parameters come first.
    std::string const bands = BandParameterDump::Dump(m.plugin, 9, 7 * 17);
    std::string expected = BandParameterDump::ReadFile("equalizer/fixtures/band_parameters_dynamic_7.tsv");
    ASSERT_FALSE(expected.empty());
    // The fixture lists the extension as it comes, without the host flag.
    std::string shown;
    for (size_t at = 0, next; at < expected.size(); at = next + 1)
    {
        next = expected.find('\n', at);
        std::string line = expected.substr(at, next - at);
        if (at > 0 && line.size() > 1 && line.back() == '0')
            line.back() = '1';
        shown += line + "\n";
    }
    EXPECT_EQ(bands, shown);
}

// ---- the independent model ------------------------------------------------------

// One case of the block's model (make_dynamic_eq_block_fixtures.py): a
// dynamic peak band at 1 kHz hearing the whole spectrum, the globals, and
// every BlockFixtureStride-th output sample of each channel.
struct BlockFixture
{
    const char* name;
    int channels;
    int shape;
    double threshold, depth, levelGain, staticGain, link;
    bool grid;
    float weights[2][2];
    bool left, right;
    double inputGain, outputGain, dryWet;
    double saturation[2];
    double q;
    std::vector<float> samples;
};

#include "MDynamicEqBlockFixtures.inc"

// The model's input: an integer generator under a triangular swell.
std::vector<float> FixtureSignal(int c, int n)
{
    const double amplitude[] = {0.4, 0.3, 0.25, 0.2};
    std::uint64_t state = 12345 + 977 * static_cast<std::uint64_t>(c);
    std::vector<float> x(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
    {
        state = (state * 1103515245u + 12345u) % (std::uint64_t(1) << 31);
        const double noise = static_cast<double>(state) / static_cast<double>(1 << 30) - 1.0;
        const double swell = 0.25 + 0.75 * std::abs((i % 512) - 256) / 256.0;
        x[static_cast<size_t>(i)] = static_cast<float>(amplitude[c] * swell * noise);
    }
    return x;
}

TEST(DynamicEqModule, RendersMatchTheIndependentModelOfTheBlock)
{
    for (const BlockFixture& f : BlockFixtures)
    {
        SCOPED_TRACE(f.name);
        Module m(Module::Kind::Basic, f.channels, BlockFixtureBlock);
        MDynamicEqPlugin::Processor& eq = m.Eq();
        for (int i = 0; i < eq.GetBandPointCount(); ++i)
            eq.GetBandPoint(i).Enabled = false;
        MEqualizerBandPoint& b = m.Band(0, 1000.0, f.staticGain, f.depth);
        b.width = 0.5;
        b.left = f.left;
        b.right = f.right;
        MEqualizerBandPointDynamicSettings& d = b.dynamics;
        d.mode = MDynamicBandEqMode::EntireSpectrum;
        d.shape = f.shape;
        d.threshold = f.threshold;
        d.levelGain = f.levelGain;
        d.linkChannels = f.link;
        d.linkGridEnabled = f.grid;
        d.linkGrid.SetCount(2, 2);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 2; ++c)
                d.linkGrid[r][c] = f.weights[r][c];
        d.attack = 1e-9;
        d.release = 1e-9;
        d.rmsLength = 0.0;
        d.peakHold = 0.0;
        SetValue(eq.inputGainParameter, f.inputGain);
        SetValue(eq.outputGainParameter, f.outputGain);
        SetValue(eq.dryWetParameter, f.dryWet);
        SetValue(eq.softSaturationParameter, f.saturation[0]);
        m.Rebuild();
        const MDynamicEqProcessor::FilterList& list = *eq.GetLatestList();
        ASSERT_EQ(list.GetCount(), 1);
        const MFilterBank& bank = list.GetFilter(0).banks[0];
        ASSERT_EQ(bank.GetCount(), 1);
        EXPECT_NEAR(bank.filters[0].q, f.q, 1e-12) << "the model's section";
        EXPECT_EQ(bank.weights[0], 1.0);

        const int n = BlockFixtureBlock * BlockFixtureBlocks;
        Channels x(f.channels, n);
        for (int c = 0; c < f.channels; ++c)
            x[c] = FixtureSignal(c, n);
        for (int block = 0; block < BlockFixtureBlocks; ++block)
        {
            if (block > 0)
                MoveValue(eq.softSaturationParameter, f.saturation[1]);
            Channels piece(f.channels, BlockFixtureBlock);
            for (int c = 0; c < f.channels; ++c)
                std::copy(x[c].begin() + block * BlockFixtureBlock, x[c].begin() + (block + 1) * BlockFixtureBlock,
                          piece[c].begin());
            m.Process(piece);
            for (int c = 0; c < f.channels; ++c)
                std::copy(piece[c].begin(), piece[c].end(), x[c].begin() + block * BlockFixtureBlock);
        }
        const int per = n / BlockFixtureStride;
        ASSERT_EQ(f.samples.size(), static_cast<size_t>(per * f.channels));
        double worst = 0.0;
        for (int c = 0; c < f.channels; ++c)
            for (int k = 0; k < per; ++k)
                worst = std::max(worst, std::fabs(static_cast<double>(x[c][k * BlockFixtureStride]) -
                                                  f.samples[static_cast<size_t>(c * per + k)]));
        EXPECT_LT(worst, 1e-6);
        double moved = 0.0;
        for (int c = 0; c < f.channels; ++c)
        {
            const std::vector<float> in = FixtureSignal(c, n);
            for (int i = 0; i < n; ++i)
                moved = std::max(moved, std::fabs(static_cast<double>(x[c][i]) - in[static_cast<size_t>(i)]));
        }
        EXPECT_GT(moved, 0.05) << "the band acts";
    }
}

// ---- processing -------------------------------------------------------------------

// The cut host parameters at 12 dB per octave: two octaves beyond the
// corner the level is 24 dB down (a second-order Butterworth: 24.1 dB).
TEST(DynamicEqModule, CutParametersFilterAtTwelveDecibelsPerOctave)
{
    struct Case
    {
        bool highPass;
        double corner, tone;
    } const cases[] = {{true, 1000.0, 250.0}, {false, 1000.0, 4000.0}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.highPass);
        Module m;
        MEqualizerCutParameters& cuts = *m.Eq().GetCutParameters();
        if (c.highPass)
            SetValue(*cuts.highPassFrequency, std::log10(c.corner));
        else
            SetValue(*cuts.lowPassFrequency, std::log10(c.corner));
        m.Rebuild();
        Channels x = Tones(2, 48000, 0.5, c.tone);
        Channels y = Copy(x);
        m.Process(y);
        double in = 0.0, out = 0.0;
        for (int i = 24000; i < 48000; ++i)
        {
            in += x[0][i] * x[0][i];
            out += y[0][i] * y[0][i];
        }
        const double expected = -10.0 * std::log10(1.0 + std::pow(4.0, 4.0));
        EXPECT_NEAR(10.0 * std::log10(out / in), expected, 0.5);
    }
}

// The detectors of a side-chain band hear the bus after the main one.
TEST(DynamicEqModule, SideChainBandsHearTheSecondBus)
{
    auto render = [](bool sideChain, bool loudSide)
    {
        Module m;
        MEqualizerBandPoint& b = m.Band(0, 1000.0, 0.0, -12.0);
        b.dynamics.sideChain = sideChain;
        m.Rebuild();
        Channels x = Tones(2, 4096, 0.05);
        Channels side = loudSide ? Tones(2, 4096, 0.9, 1000.0) : Tones(2, 4096, 0.05);
        m.Process(x, &side);
        return x;
    };
    Channels own = render(false, false);
    Channels sameSide = render(true, false);
    Channels loud = render(true, true);
    EXPECT_LT(Worst(sameSide, own), 1e-6) << "a side chain equal to the input acts as the input";
    EXPECT_GT(Worst(loud, own), 1e-3) << "a loud side chain cuts more";
}

// A voice renders what the module's own path renders, rebuilds its state
// on its first block and once after every re-initialisation.
TEST(DynamicEqModule, AVoiceRendersLikeTheOwnPathAndFollowsReinitialisations)
{
    Module m;
    m.Band(1, 1200.0, 3.0, -9.0);
    m.Rebuild();
    const int size = m.plugin.AllocateVoice(nullptr);
    ASSERT_EQ(size, static_cast<int>(sizeof(MDynamicEqPlugin::MVoice)));
    auto memory =
        std::make_unique<std::aligned_storage_t<sizeof(MDynamicEqPlugin::MVoice), alignof(MDynamicEqPlugin::MVoice)>>();
    auto* data = reinterpret_cast<MVoiceData*>(memory.get());
    EXPECT_EQ(m.plugin.AllocateVoice(data), size);
    auto& voice = static_cast<MDynamicEqPlugin::MVoice&>(*data);
    EXPECT_EQ(voice.processorInitializeCount, -1);
    MVoiceInfo info;
    ASSERT_TRUE(m.plugin.CreateVoice(info, data));
    EXPECT_EQ(voice.voiceState.GetChannelCount(), 2);

    Channels own = Tones(2, 2048, 0.4);
    Channels voiced = Copy(own);
    m.Process(own);
    m.plugin.ProcessVoicesBefore(2048);
    std::vector<float*> in = m.Inputs(voiced);
    EXPECT_EQ(m.plugin.ProcessVoice(info, data, in.data(), voiced.Get(), 2048, 1), 0);
    EXPECT_EQ(voiced.data, own.data);
    EXPECT_EQ(voice.processorInitializeCount, m.Eq().initializeCount.load());

    SetValue(m.Eq().dryWetParameter, 0.5);
    m.Eq().needsInitialize = 1;
    const int before = m.Eq().initializeCount.load();
    m.plugin.ProcessVoicesBefore(64);
    EXPECT_EQ(m.Eq().initializeCount.load(), before + 1);
    Channels next = Tones(2, 64);
    in = m.Inputs(next);
    m.plugin.ProcessVoice(info, data, in.data(), next.Get(), 64, 0);
    EXPECT_EQ(voice.processorInitializeCount, before + 1);
    data->~MVoiceData();
}

} // namespace MDynamicEqPluginTestFile
