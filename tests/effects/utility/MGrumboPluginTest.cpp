#include "utility/MGrumboPlugin.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "GrumboTestSupport.h"
#include "MAccelerate.h"
#include "kernels/MArrayKernels.h"
#include "core/MVoiceInfo.h"
#include "dynamics/MPluginBasic.h"
#include "events/MDeferredNotification.h"
#include "events/MRealTimeScope.h"
#include "kernel/text/MStringTestSupport.h"
#include "support/plugin/NumberValueRange.h"
#include "support/threads/MAwait.h"
#include "values/MValueNumber.h"

// The generated impulse-response library's folder, where the build makes one.
#if __has_include("DriftBuildPaths.h")
#include "DriftBuildPaths.h"
#endif

// This file's helpers, apart from its neighbours' in a unity build.
namespace MGrumboPluginTestFile
{

using namespace GrumboTest;

namespace MGrumboPluginTestLocal
{

#include "MGrumboFixtures.inc"

constexpr double Pi = 3.141592653589793;
using Signal = std::vector<std::vector<float>>;

Signal Constant(int channels, int n, float value)
{
    return Signal(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(n), value));
}

Signal Sine(int channels, int n, double amplitude, double frequency, double rate = 48000.0)
{
    Signal s = Constant(channels, n, 0.0f);
    for (auto& channel : s)
        for (int i = 0; i < n; ++i)
            channel[i] = static_cast<float>(amplitude * std::sin(2.0 * Pi * frequency * i / rate));
    return s;
}

// Runs the module over main (and the side chain, silent when absent) in
// blocks; the output.
Signal Render(MGrumboPlugin& p, Signal main, Signal const* side = nullptr, int block = 256)
{
    int const channels = p.dspChannels;
    int const slots = p.channelSlots;
    int const n = static_cast<int>(main[0].size());
    Signal out = Constant(channels, n, 0.0f);
    Signal sideCopy = side != nullptr ? *side : Constant(channels, n, 0.0f);
    std::vector<float*> in(static_cast<std::size_t>(2 * slots), nullptr);
    std::vector<float*> o(static_cast<std::size_t>(slots), nullptr);
    for (int offset = 0; offset < n; offset += block)
    {
        int const m = std::min(block, n - offset);
        for (int c = 0; c < channels; ++c)
        {
            in[c] = main[c].data() + offset;
            in[slots + c] = sideCopy[c].data() + offset;
            o[c] = out[c].data() + offset;
        }
        p.ProcessBasicPlugin(in.data(), o.data(), m);
    }
    return out;
}

double Rms(std::vector<float> const& v, int from, int to)
{
    double sum = 0.0;
    for (int i = from; i < to; ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / std::max(to - from, 1));
}

double Db(double ratio)
{
    return 20.0 * std::log10(ratio);
}

// A module whose every stage but the convolution is off and whose
// restoring gain is 1 (Dynamics 0), fully wet, on the file.
void ConvolutionOnly(Grumbo& g, std::string const& file)
{
    g.Stages(false, true, false);
    SetValue(g.p.dynamics, 0.0);
    SetValue(g.p.convolutionDryWet, 1.0);
    g.SetFile(file);
}

// The index of the largest magnitude.
int Peak(std::vector<float> const& v)
{
    int best = 0;
    for (int i = 1; i < static_cast<int>(v.size()); ++i)
        if (std::fabs(v[i]) > std::fabs(v[best]))
            best = i;
    return best;
}

// A module whose generation gets a gain report of its own.
class Capturing : public MGrumboPlugin
{
public:
    using MGrumboPlugin::MGrumboPlugin;
    void ProcessGainReport(MAudioPlugin&, float** samples, int count, int channels) override
    {
        for (int i = 0; i < count; ++i)
        {
            highest = std::max(highest, samples[0][i]);
            lowest = std::min(lowest, samples[0][i]);
        }
        sameCurve = sameCurve && (channels < 2 || samples[1] == samples[0]);
    }
    float highest = -1.0f;
    float lowest = 1e30f;
    bool sameCurve = true;
};

MAudioPlugin& MakeCapturing()
{
    Configure();
    auto* made = new Capturing(GridParams());
    MMarkPluginBasic(*made);
    return *made;
}

} // namespace MGrumboPluginTestLocal

using namespace MGrumboPluginTestLocal;

TEST(GrumboModule, IdentityBusesAndVoiceSize)
{
    ScratchFolder library;
    Grumbo g(library.folder.string());
    MGrumboPlugin& p = g.p;
    EXPECT_NE(dynamic_cast<MGrumboPluginBasic*>(&p), nullptr);
    EXPECT_TRUE(p.basic);
    EXPECT_EQ(Text(p.GetPluginID()), "MGrumbo");
    EXPECT_EQ(Text(p.GetPluginCategory()), "Dynamics");
    EXPECT_EQ(p.inputBusCount, 2);
    EXPECT_EQ(p.inputBusesInUse, 2);
    EXPECT_EQ(p.multiParameterCount, 0);
    EXPECT_TRUE(p.reportsGainReduction);
    // A null call constructs nothing and tells the size.
    EXPECT_EQ(p.AllocateVoice(nullptr), static_cast<int>(sizeof(MGrumboPlugin::MVoice)));
    EXPECT_EQ(Text(MStringT<60>(MGrumboPlugin::MGrumboMode::Names[0])), "Matching");
    EXPECT_EQ(Text(MStringT<60>(MGrumboPlugin::MGrumboMode::Names[1])), "Matching (no boost)");
    EXPECT_EQ(Text(MStringT<60>(MGrumboPlugin::MGrumboMode::Names[2])), "Ducking");
}

TEST(GrumboModule, ThirtyOneParametersInTableOrderWithoutModulation)
{
    ScratchFolder library;
    Grumbo g(library.folder.string());
    MGrumboPlugin& p = g.p;
    constexpr double N = NAN;
    struct Row
    {
        MParameterWithGUI* parameter;
        char const* name;
        char const* storedAs;
        int type;
        double minimum, maximum, defaultValue; // NAN: not a number parameter
        int version;
        char const* hostName;
    } const rows[] = {
        {&p.globals, "Globals", "#Globals", MParameter::TypeGroup, N, N, N, 0, nullptr},
        {&p.sideChain, "Side-chain", "#SideChain", MParameter::TypeBoolean, N, N, N, 0, "Globals - Side-chain"},
        {&p.dryWet, "Dry/Wet", "#DryWet", MParameter::TypeContinuous, 0, 1, 1, 0, "Globals - Dry/Wet"},
        {&p.dynamics, "Dynamics", "#Dynamics", MParameter::TypeContinuous, 0, 1, 1, 0, "Globals - Dynamics"},
        {&p.mode, "Mode", "#Mode", MParameter::TypeEnumeration, N, N, N, 0, "Globals - Mode"},
        {&p.gainIn, "Drive", "#GainIn", MParameter::TypeContinuous, -24, 24, 0, 0, "Globals - Drive"},
        {&p.range, "Range", "#Range", MParameter::TypeContinuous, 0, 60, 40, 0, "Globals - Range"},
        {&p.gainOut, "Gain Out", "#GainOut", MParameter::TypeContinuous, -24, 24, 0, 0, "Globals - Gain Out"},
        {&p.speed, "Speed", "#Speed", MParameter::TypeContinuous, 0.001, 1, 0.04, 0, "Globals - Speed"},
        {&p.attack, "Attack", "#Attack", MParameter::TypeContinuous, -1, 1, 0, 0, "Globals - Attack"},
        {&p.sustain, "Sustain", "#Sustain", MParameter::TypeContinuous, -1, 1, 0, 0, "Globals - Sustain"},
        {&p.psychoAcousticPrefiltering, "Psycho-acoustic prefiltering", "#PsychoAcousticPrefiltering",
         MParameter::TypeBoolean, N, N, N, 92300, "Globals - Psycho-acoustic prefiltering"},
        {&p.ampGroup, "Amp", "#EnableAmp", MParameter::TypeGroup, N, N, N, 0, "Amp"},
        {&p.ampType, "Type", "#AmpType", MParameter::TypeEnumeration, N, N, N, 0, "Amp - Type"},
        {&p.ampDrive, "Drive", "#AmpDrive", MParameter::TypeContinuous, 0, 1, 0.5, 0, "Amp - Drive"},
        {&p.ampCharacter, "Character", "#AmpCharacter", MParameter::TypeContinuous, 0, 1, 0.5, 0, "Amp - Character"},
        {&p.compGroup, "Compressor", "#EnableComp", MParameter::TypeGroup, N, N, N, 0, "Compressor"},
        {&p.compDryWet, "Dry/Wet", "#CompDryWet", MParameter::TypeContinuous, 0, 1, 0.5, 0, "Compressor - Dry/Wet"},
        {&p.compGainOut, "Gain Out", "#CompGainOut", MParameter::TypeContinuous, 0, 40, 12, 0, "Compressor - Gain Out"},
        {&p.compThreshold, "Threshold", "#CompThreshold", MParameter::TypeContinuous, 0.01, 1, 0.1, 0,
         "Compressor - Threshold"},
        {&p.compRatio, "Ratio", "#CompRatio", MParameter::TypeContinuous, 1, 20, 20, 0, "Compressor - Ratio"},
        {&p.compAttack, "Attack", "#CompAttack", MParameter::TypeContinuous, 0, 1, 0.01, 0, "Compressor - Attack"},
        {&p.compRelease, "Release", "#CompRelease", MParameter::TypeContinuous, 0.001, 10, 0.1, 0,
         "Compressor - Release"},
        {&p.compMeasureInput, "Measure input", "#CompMeasureInput", MParameter::TypeBoolean, N, N, N, 92300,
         "Compressor - Measure input"},
        {&p.convolutionGroup, "Convolution", "#EnableConvolution", MParameter::TypeGroup, N, N, N, 0, "Convolution"},
        {&p.convolutionDryWet, "Dry/Wet", "#ConvolutionDryWet", MParameter::TypeContinuous, 0, 1, 0.5, 0,
         "Convolution - Dry/Wet"},
        {&p.convolutionWidth, "Widening", "#ConvolutionWidth", MParameter::TypeContinuous, -1, 2, 0, 0,
         "Convolution - Widening"},
        {&p.highPass, "High-pass", "#HP", MParameter::TypeContinuous, 20, 20000, 20, 100500, "Convolution - High-pass"},
        {&p.lowPass, "Low-pass", "#LP", MParameter::TypeContinuous, 20, 20000, 20000, 100500, "Convolution - Low-pass"},
        {&p.convolutionFile, "File", "#ConvolutionFile", MParameter::TypeText, N, N, N, 0, "Convolution - File"},
        {&p.convolutionResampling, "Resampling", "#ConvolutionResampling", MParameter::TypeBoolean, N, N, N, 0,
         "Convolution - Resampling"},
    };
    p.AddParameters();
    auto hostName = [&](MParameter& parameter) -> std::string
    {
        for (int i = 0; i < p.GetAutomationCount(); ++i)
            if (p.GetAutomaton(i).parameter == &parameter)
                return p.GetAutomaton(i).hostName;
        return "(none)";
    };
    ASSERT_EQ(p.GetParameterListCount(), 31);
    for (int i = 0; i < 31; ++i)
    {
        Row const& row = rows[i];
        SCOPED_TRACE(row.storedAs);
        ASSERT_EQ(&p.GetParameterListItem(i), row.parameter);
        EXPECT_EQ(Text(row.parameter->GetName()), row.name);
        EXPECT_EQ(Text(row.parameter->GetStorageIdentifier(1, 0)), row.storedAs);
        EXPECT_EQ(row.parameter->GetParameterType(), row.type);
        EXPECT_EQ(row.parameter->GetModulationProcessor(), nullptr);
        EXPECT_EQ(row.parameter->GetHostNumber(), row.version);
        if (row.hostName != nullptr && row.type != MParameter::TypeGroup)
        {
            EXPECT_EQ(hostName(*row.parameter), row.hostName);
        }
        if (!std::isnan(row.minimum))
        {
            NumberValueRange const range = RangeOfNumberValue(*row.parameter->GetValue());
            EXPECT_EQ(range.minimum, row.minimum);
            EXPECT_EQ(range.maximum, row.maximum);
            EXPECT_EQ(range.defaultValue, row.defaultValue);
            EXPECT_EQ(range.value, row.defaultValue);
        }
    }
    // The switches and lists as declared.
    EXPECT_EQ(p.mode.GetIndex(), 1);
    EXPECT_EQ(p.mode.GetParameterValueCount(), 3);
    EXPECT_EQ(Text(p.ampType.GetParameterValueText()), "Vintage 1");
    EXPECT_EQ(p.ampType.GetParameterValueCount(), 3);
    EXPECT_FALSE(p.globals.HasSwitch());
    for (MParameterGroup* group : {&p.ampGroup, &p.compGroup, &p.convolutionGroup})
    {
        EXPECT_TRUE(group->HasSwitch());
        EXPECT_TRUE(group->IsOn());
    }
    EXPECT_NE(p.compGroup.groupFlags & MParameterGroup::GroupOption, 0);
    EXPECT_EQ(p.ampGroup.groupFlags & MParameterGroup::GroupOption, 0);
    EXPECT_EQ(p.convolutionGroup.groupFlags & MParameterGroup::GroupOption, 0);
    EXPECT_EQ(p.ampGroup.displayColor, 0xff00007fu);
    EXPECT_EQ(p.compGroup.displayColor, 0xff005d7fu);
    EXPECT_EQ(p.convolutionGroup.displayColor, 0xff007f72u);
    EXPECT_EQ(p.sideChain.GetButtonType(), MParameterButtonType::Push);
    EXPECT_EQ(p.compMeasureInput.GetButtonType(), MParameterButtonType::Switch);
    EXPECT_EQ(Text(p.gainOut.GetShortName()), "Output");
    EXPECT_EQ(Text(p.compGainOut.GetShortName()), "Output");
    EXPECT_EQ(Text(p.convolutionFile.GetText()), "Plate/Medium 01.flac");
    EXPECT_TRUE(p.convolutionFile.IsFileKind());
    EXPECT_FALSE(p.convolutionFile.HasCustomPath());
    // Attack and Sustain always show their sign.
    struct Shown
    {
        double value;
        char const* text;
    } const shown[] = {{0.25, "+25.0%"}, {-0.005, "-0.50%"}, {0.0, "0.00%"}, {1.0, "+100.0%"}};
    for (Shown const& s : shown)
    {
        p.attack.value.SetValue(s.value);
        EXPECT_EQ(Text(p.attack.GetParameterValueText()), s.text);
    }
    EXPECT_DOUBLE_EQ(p.attack.value.GetOriginPosition(), 0.5);
}

// The stored state: "#" + identifier attributes of what differs from the
// defaults, enumerations by name, and the side-chain pre-filter in its own
// child element; a load gives both back.
TEST(GrumboModule, TheStateHoldsTheParametersAndThePreprocessorElement)
{
    ScratchFolder library;
    Grumbo g(library.folder.string());
    SetValue(g.p.range, 30.0);
    g.p.mode.SetIndex(MGrumboPlugin::MGrumboMode::Ducking);
    g.p.sideChain.SetParameterEdited(1.0);
    g.p.preprocessor.sideChainEnabled = true;
    g.p.preprocessor.threePhaseFiltering = true;
    std::string const text = State(g.p);
    EXPECT_NE(text.find("#Range=\"30\""), std::string::npos) << text;
    EXPECT_NE(text.find("#Mode=\"Ducking\""), std::string::npos) << text;
    EXPECT_NE(text.find("#SideChain=\"1\""), std::string::npos) << text;
    EXPECT_NE(text.find("<Preprocessor "), std::string::npos) << text;
    EXPECT_NE(text.find("ThreePhaseFiltering=\"1\""), std::string::npos) << text;
    EXPECT_EQ(text.find("Version"), std::string::npos) << "a Basic module writes no version";

    Grumbo h(library.folder.string());
    MXmlItem state(MStringT<60>("S"));
    {
        MXmlStore save(state, true);
        g.p.Store(save);
    }
    MXmlStore load(state, false);
    h.p.Store(load);
    EXPECT_EQ(h.p.range.GetEditedValue(), 30.0);
    EXPECT_EQ(h.p.mode.GetIndex(), MGrumboPlugin::MGrumboMode::Ducking);
    EXPECT_TRUE(h.p.sideChain.IsOn());
    EXPECT_TRUE(h.p.preprocessor.sideChainEnabled);
    EXPECT_TRUE(h.p.preprocessor.threePhaseFiltering);
}

// A change of the compressor's attack tells the host at once that the
// latency is moving (the value 1 of a change still in progress).
TEST(GrumboModule, TheCompressorsAttackReportsALatencyChangeInProgress)
{
    struct Counter : MEventTarget
    {
        int calls = 0;
        long long value = -1;
        void On(MOnNotifyParams& record)
        {
            ++calls;
            value = record.Value;
        }
    } counter;
    ScratchFolder library;
    Grumbo g(library.folder.string());
    g.p.latencyChangeEvent.Add(&counter, &Counter::On);
    SetValue(g.p.compAttack, 0.02);
    // The change event, as the main thread serves it.
    g.p.compAttack.NotifyChanged(1, 0, 1);
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_GE(counter.calls, 1);
    EXPECT_EQ(counter.value, 1);
    counter.Clear();
}

// Speed feeds both followers; Attack and Sustain skew the reference's:
// Speed 10^-Attack and Speed 20^Sustain. The compressor takes the threshold
// squared and an infinite ratio at exactly 20.
TEST(GrumboModule, TheFollowersAndTheCompressorAreDerivedFromTheParameters)
{
    ScratchFolder library;
    Grumbo g(library.folder.string());
    MGrumboPlugin& p = g.p;
    p.SetupBasicPlugin();
    struct Case
    {
        double speed, attack, sustain, inputAttack, inputRelease;
    } const cases[] = {
        {0.04, 1.0, -1.0, 0.004, 0.002},
        {0.04, -1.0, 1.0, 0.4, 0.8},
        {0.04, 0.0, 0.0, 0.04, 0.04},
        {0.5, 0.5, 0.5, 0.5 * std::pow(10.0, -0.5), 0.5 * std::sqrt(20.0)},
    };
    for (Case const& c : cases)
    {
        SetValue(p.speed, c.speed);
        SetValue(p.attack, c.attack);
        SetValue(p.sustain, c.sustain);
        p.AnyChangeNotify();
        EXPECT_NEAR(p.inputFollowerSettings.Attack, c.inputAttack, 1e-12 * c.inputAttack);
        EXPECT_NEAR(p.inputFollowerSettings.Release, c.inputRelease, 1e-12 * c.inputRelease);
        EXPECT_EQ(p.processedFollowerSettings.Attack, c.speed);
        EXPECT_EQ(p.processedFollowerSettings.Release, c.speed);
        for (auto const* s : {&p.inputFollowerSettings, &p.processedFollowerSettings})
        {
            EXPECT_EQ(s->ReleaseTimeMode, MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Opto);
            EXPECT_EQ(s->AttackMode, MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode::Fast);
            EXPECT_EQ(s->ReleaseMode, MDynamicsProcessorFollower::MAttackReleaseProcessor::Mode::Fast);
            EXPECT_TRUE(s->TrueRMS);
            EXPECT_TRUE(s->TrueHold);
            EXPECT_EQ(s->SampleRate, 48000.0);
        }
    }

    MGrumboPlugin::CompressorValues v;
    v.sampleRate = 48000.0;
    MDynamicsProcessor::Settings settings;
    MDynamicsProcessor::ItemSettings item;
    MGrumboPlugin::FillCompressorSettings(v, settings, item);
    EXPECT_EQ(item.ratio, 1.7e308);
    EXPECT_NEAR(settings.Threshold, 0.01, 1e-17);
    EXPECT_NEAR(item.threshold, 0.01, 1e-17);
    EXPECT_NEAR(settings.OutputGain, std::pow(10.0, 12.0 / 20.0), 1e-12);
    EXPECT_EQ(settings.Mix, 0.5);
    EXPECT_EQ(settings.ShapeMode, MDynamicsProcessor::MShapeProcessor::Mode::Logarithmic);
    EXPECT_EQ(settings.ReleaseTimeMode, MDynamicsProcessorFollower::MReleaseTimeProcessor::Mode::Manual);
    v.ratio = 19.99;
    MGrumboPlugin::FillCompressorSettings(v, settings, item);
    EXPECT_EQ(item.ratio, 19.99);

    // The module asks for a record with its parameters' values.
    SetValue(p.compRatio, 19.99);
    SetValue(p.compThreshold, 0.2);
    p.AnyChangeNotify();
    EXPECT_EQ(p.GetRequestedCompressorValues().ratio, 19.99);
    EXPECT_EQ(p.GetRequestedCompressorValues().threshold, 0.2);
    int const taken = p.GetCompressorRecordsTaken();
    Render(p, Constant(2, 64, 0.0f));
    EXPECT_EQ(p.GetCompressorRecordsTaken(), taken + 1) << "the next block takes the record";
}

TEST(GrumboModule, TheGainLawMatchesTheModel)
{
    for (GrumboGainCase const& c : GrumboGainCases)
    {
        float levels = c.processed;
        MGrumboPlugin::ComputeGains(c.mode, c.range, c.dynamics, &c.reference, &levels, 1);
        EXPECT_NEAR(levels, c.gain, 1e-6f * c.gain) << "mode " << c.mode << " range " << c.range << " dynamics "
                                                    << c.dynamics << " r " << c.reference << " p " << c.processed;
    }
}

// The kept bounds of a range are those computed afresh for it, bit for bit,
// through a range that holds, changes, comes back and takes a zero of
// either sign, a NaN and the ends of its span.
TEST(GrumboModule, TheKeptRangeBoundsAreThoseOfEachRange)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const ranges[] = {40.0, 40.0, 30.0, 40.0, 0.0, -0.0, 0.0, nan, nan, 60.0, 1e-300, 60.0, 40.0};
    MGrumboPlugin::RangeBounds kept;
    auto bits = [](float x)
    {
        std::uint32_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (double const range : ranges)
    {
        float floor = 0.0f;
        float ceiling = 0.0f;
        kept.Of(range, floor, ceiling);
        MGrumboPlugin::RangeBounds fresh;
        float freshFloor = 1.0f;
        float freshCeiling = 1.0f;
        fresh.Of(range, freshFloor, freshCeiling);
        EXPECT_EQ(bits(freshFloor), bits(floor)) << "range " << range;
        EXPECT_EQ(bits(freshCeiling), bits(ceiling)) << "range " << range;
    }
    float floor = 0.0f;
    float ceiling = 0.0f;
    kept.Of(30.0, floor, ceiling);
    EXPECT_NEAR(floor, std::pow(10.0, -1.5), 1e-7);
    EXPECT_NEAR(ceiling, std::pow(10.0, 1.5), 1e-4);
}

// The one-pass mean square gives the bits of the array steps it stands for
// (each present channel squared into or added onto the sum, then the mean),
// for one to four channels with silent ones among them, over samples that
// reach overflow, subnormals, signed zeros and NaNs.
TEST(GrumboModule, TheMeanSquareIsThatOfTheArraySteps)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    std::mt19937 random(7);
    std::uniform_real_distribution<float> uniform(-1.5f, 1.5f);
    std::vector<std::vector<float>> data(4, std::vector<float>(101));
    for (auto& channel : data)
        for (float& x : channel)
            x = uniform(random);
    float const special[] = {0.0f, -0.0f, 1e-30f, -1e-40f, 3e19f, -2e38f, nan, 1.0f};
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < 8; ++i)
            data[size_t(k)][size_t(i * 3 + k)] = special[i];
    struct Case
    {
        char const* present; // '1': the channel holds data, '0': silence
    };
    Case const cases[] = {{"1"}, {"0"}, {"11"}, {"10"}, {"01"}, {"00"}, {"111"}, {"101"}, {"011"}, {"1111"}, {"0100"}};
    auto bits = [](float x)
    {
        std::uint32_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (Case const& c : cases)
        for (int count : {1, 7, 32, 101})
        {
            int const channelCount = static_cast<int>(std::strlen(c.present));
            std::vector<float const*> channels;
            for (int k = 0; k < channelCount; ++k)
                channels.push_back(c.present[k] == '1' ? data[size_t(k)].data() : nullptr);
            std::vector<float> expected(size_t(count), 5.0f);
            vDSP_Length const n = static_cast<vDSP_Length>(count);
            bool any = false;
            for (float const* source : channels)
            {
                if (source == nullptr)
                    continue;
                if (!any)
                    vDSP_vsq(source, 1, expected.data(), 1, n);
                else
                    vDSP_vma(source, 1, source, 1, expected.data(), 1, expected.data(), 1, n);
                any = true;
            }
            if (!any)
                vDSP_vclr(expected.data(), 1, n);
            if (channelCount >= 2)
                MArray_Multiply_FloatPtr(expected.data(), expected.data(), count,
                                         static_cast<float>(1.0 / channelCount));
            std::vector<float> level(size_t(count), 5.0f);
            MGrumboPlugin::MeanSquare(channels.data(), channelCount, count, level.data());
            for (int i = 0; i < count; ++i)
                ASSERT_EQ(bits(expected[size_t(i)]), bits(level[size_t(i)]))
                    << "channels " << c.present << ", count " << count << ", sample " << i;
        }
}

// The gain law's one-pass bound and blend gives the bits of the array steps
// it stands for (the limit to the bounds, the product by the amount, the sum
// with the rest) in every mode, for gains that fall outside the bounds,
// reach them exactly, or are not numbers.
TEST(GrumboModule, TheGainBoundAndBlendAreThoseOfTheArraySteps)
{
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const inf = std::numeric_limits<float>::infinity();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> decades(-6.0f, 2.0f);
    int const count = 67;
    std::vector<float> reference(static_cast<size_t>(count));
    std::vector<float> processed(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
    {
        reference[size_t(i)] = std::pow(10.0f, decades(random));
        processed[size_t(i)] = std::pow(10.0f, decades(random));
    }
    float const specialReference[] = {1e-10f, 1e-10f, 1.0f, inf, 1.0f, 0.5f, nan, 1e-10f};
    float const specialProcessed[] = {1e-10f, 1.0f, 1e-10f, 1.0f, nan, 0.5f, 1.0f, inf};
    for (int i = 0; i < 8; ++i)
    {
        reference[size_t(i)] = specialReference[i];
        processed[size_t(i)] = specialProcessed[i];
    }
    auto bits = [](float x)
    {
        std::uint32_t b = 0;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    for (int mode = 0; mode < MGrumboPlugin::MGrumboMode::Count; ++mode)
        for (double range : {0.0, 12.0, 40.0})
            for (double amount : {0.0, 0.35, 1.0})
            {
                float floor = 0.0f;
                float ceiling = 0.0f;
                MGrumboPlugin::RangeBounds().Of(range, floor, ceiling);
                // The law's first step, then the array steps.
                std::vector<float> expected = processed;
                vDSP_Length const n = static_cast<vDSP_Length>(count);
                if (mode == MGrumboPlugin::MGrumboMode::Ducking)
                    for (int i = 0; i < count; ++i)
                        expected[size_t(i)] = std::max(std::min(floor / reference[size_t(i)], 1.0f), floor);
                else
                {
                    vDSP_vdiv(expected.data(), 1, reference.data(), 1, expected.data(), 1, n);
                    if (mode == MGrumboPlugin::MGrumboMode::MatchingNoBoost)
                        for (float& x : expected)
                            x = std::min(x, 1.0f);
                }
                MArray_Limit_FloatPtr(expected.data(), expected.data(), count, floor, ceiling);
                auto const d = static_cast<float>(amount);
                float const rest = 1.0f - d;
                MArray_Multiply_FloatPtr(expected.data(), expected.data(), count, d);
                vDSP_vsadd(expected.data(), 1, &rest, expected.data(), 1, n);

                std::vector<float> levels = processed;
                MGrumboPlugin::ComputeGainsWithin(mode, floor, ceiling, amount, reference.data(), levels.data(), count);
                for (int i = 0; i < count; ++i)
                    ASSERT_EQ(bits(expected[size_t(i)]), bits(levels[size_t(i)]))
                        << "mode " << mode << ", range " << range << ", amount " << amount << ", sample " << i;
            }
}

TEST(GrumboModule, IsFinishedReadyAtOnceWithTheCompressorOff)
{
    ScratchFolder library;
    Grumbo g(library.folder.string());
    g.Stages(false, false, true);
    g.p.SetupBasicPlugin();
    Render(g.p, Sine(2, 4096, 0.8, 440.0));
    EXPECT_FALSE(g.p.IsFinishedReady()) << "the compressor's level moved";
    g.Stages(false, false, false);
    EXPECT_TRUE(g.p.IsFinishedReady());
}

TEST(GrumboModule, TheSideChainSwitchSetsTheInputBusesInUse)
{
    ScratchFolder library;
    Grumbo g(library.folder.string());
    g.p.SetupBasicPlugin();
    g.p.sideChain.SetParameterEdited(1.0);
    Render(g.p, Constant(2, 64, 0.0f));
    EXPECT_EQ(g.p.inputBusesInUse, 2);
    g.p.sideChain.SetParameterEdited(0.0);
    Render(g.p, Constant(2, 64, 0.0f));
    EXPECT_EQ(g.p.inputBusesInUse, 1);
}

// A steady main signal under a side-chain burst at -6 dBFS (a square wave,
// so the level is exactly 0.5): at Range 30 the main signal is lowered to
// 10^(-30/20) / 0.5 and, after the burst, the reference falls as the
// follower's logarithmic release with the time constant Speed.
TEST(GrumboModule, DuckingLowersTheMainSignalUnderTheSideChainAndReleasesWithSpeed)
{
    ScratchFolder library;
    Grumbo g(library.folder.string());
    MGrumboPlugin& p = g.p;
    g.Stages(false, false, false);
    p.mode.SetIndex(MGrumboPlugin::MGrumboMode::Ducking);
    SetValue(p.range, 30.0);
    constexpr double Speed = 0.2;
    SetValue(p.speed, Speed);
    p.sideChain.SetParameterEdited(1.0);
    p.SetupBasicPlugin();
    int const n = 96000;
    int const burstStart = 4800;
    int const burstEnd = 67200;
    Signal main = Constant(2, n, 0.25f);
    Signal side = Constant(2, n, 0.0f);
    for (auto& channel : side)
        for (int i = burstStart; i < burstEnd; ++i)
            channel[i] = ((i / 120) % 2 == 0) ? 0.5f : -0.5f;
    Signal const out = Render(p, main, &side);

    double const h = std::pow(10.0, -30.0 / 20.0);
    auto gainAt = [&](int i)
    {
        return static_cast<double>(out[0][i]) / 0.25;
    };
    EXPECT_NEAR(gainAt(burstStart - 1), 1.0, 1e-6) << "nothing to duck before the burst";
    EXPECT_NEAR(Db(gainAt(burstEnd - 1)), Db(h / 0.5), 0.5);
    EXPECT_NEAR(Db(gainAt(burstEnd - 1)), Db(h / 0.5), 0.05) << "settled after six time constants";
    EXPECT_NEAR(out[1][burstEnd - 1], out[0][burstEnd - 1], 1e-7f) << "one gain for every channel";

    // The release: ln r - ln(1e-15) falls by exp(-t / Speed), read back from
    // the gain (r = h / g) while the main signal is still ducked.
    double const floorLog = std::log(1e-15);
    auto distance = [&](int i)
    {
        return std::log(h / gainAt(i)) - floorLog;
    };
    int const a = burstEnd + 48;
    int const b = burstEnd + 48 + 480;
    ASSERT_LT(gainAt(b), 0.99) << "still ducked";
    EXPECT_NEAR(distance(b) / distance(a), std::exp(-480.0 / (Speed * 48000.0)), 1e-3);
    EXPECT_NEAR(gainAt(n - 1), 1.0, 1e-6) << "released";
}

// Matching gives the compressed signal the input's level back; the gain
// never raises the level in "Matching (no boost)"; every channel gets the
// same curve.
TEST(GrumboModule, MatchingRestoresTheLevelAndNoBoostNeverRaisesIt)
{
    ScratchFolder library;
    Signal const tone = Sine(2, 48000, 0.5, 300.0);
    {
        Grumbo g(library.folder.string());
        g.Stages(false, false, true);
        SetValue(g.p.compDryWet, 1.0);
        SetValue(g.p.compGainOut, 0.0);
        g.p.mode.SetIndex(MGrumboPlugin::MGrumboMode::Matching);
        g.p.SetupBasicPlugin();
        Signal const out = Render(g.p, tone);
        EXPECT_NEAR(Db(Rms(out[0], 24000, 48000) / Rms(tone[0], 24000, 48000)), 0.0, 1.0);

        Grumbo plain(library.folder.string());
        plain.Stages(false, false, true);
        SetValue(plain.p.compDryWet, 1.0);
        SetValue(plain.p.compGainOut, 0.0);
        SetValue(plain.p.dynamics, 0.0);
        plain.p.SetupBasicPlugin();
        Signal const compressed = Render(plain.p, tone);
        EXPECT_LT(Db(Rms(compressed[0], 24000, 48000) / Rms(tone[0], 24000, 48000)), -10.0)
            << "without the restoration the compressor lowers the tone";
    }
    {
        Grumbo g(library.folder.string(), 2, &MakeCapturing());
        auto& capture = static_cast<Capturing&>(g.p);
        g.Stages(true, false, true);
        g.p.SetupBasicPlugin();
        Signal burst = Sine(2, 48000, 0.05, 300.0);
        for (int i = 12000; i < 24000; ++i)
            burst[0][i] = burst[1][i] = static_cast<float>(0.9 * std::sin(0.3 * i));
        Render(g.p, burst);
        EXPECT_LE(capture.highest, 1.0f);
        EXPECT_LT(capture.lowest, 0.5f) << "the compressor's make-up gain was taken back";
        EXPECT_TRUE(capture.sameCurve);
    }
}

// With "Measure input" the compressor detects the input before Drive: Drive
// moves the output by its own gain; detecting its own input it compresses
// the change.
TEST(GrumboModule, MeasureInputDetectsOnTheUntouchedInput)
{
    ScratchFolder library;
    Signal const tone = Sine(2, 24000, 0.1, 500.0);
    auto level = [&](bool measureInput, double driveDb)
    {
        Grumbo g(library.folder.string());
        g.Stages(false, false, true);
        SetValue(g.p.compDryWet, 1.0);
        SetValue(g.p.compGainOut, 0.0);
        SetValue(g.p.dynamics, 0.0);
        SetValue(g.p.gainIn, driveDb);
        g.p.compMeasureInput.SetParameterEdited(measureInput ? 1.0 : 0.0);
        g.p.SetupBasicPlugin();
        return Rms(Render(g.p, tone)[0], 12000, 24000);
    };
    EXPECT_NEAR(Db(level(true, 12.0) / level(true, 0.0)), 12.0, 0.05);
    EXPECT_LT(Db(level(false, 12.0) / level(false, 0.0)), 2.0);
}

// The stage order amp -> convolution -> compressor: the output is the
// convolution (measured as the module's own impulse response) of a separate
// amp's output, not the amp of the convolved input; and the compressor sees
// the convolution's output, so a response that raises the tone by G is
// compressed away rather than applied after the compressor.
TEST(GrumboModule, TheStagesRunAmpThenConvolutionThenCompressor)
{
    ScratchFolder library;
    library.Write("short.flac", {Taps(32, {{0, 0.5f}, {5, 0.25f}, {17, -0.125f}})});
    Grumbo measure(library.folder.string());
    ConvolutionOnly(measure, "short.flac");
    measure.p.SetupBasicPlugin();
    ASSERT_EQ(measure.p.GetImpulseResponseStatus(), MGrumboPlugin::ImpulseResponseStatus::Loaded);
    Signal impulse = Constant(2, 256, 0.0f);
    impulse[0][0] = impulse[1][0] = 1.0f;
    std::vector<float> const response = Render(measure.p, impulse)[0];

    int const n = 2048;
    Signal x = Constant(2, n, 0.0f);
    for (int i = 0; i < n; ++i)
        x[0][i] = x[1][i] = static_cast<float>(0.5 * std::sin(2.0 * Pi * 220.0 * i / 48000.0) +
                                               0.2 * std::sin(2.0 * Pi * 3170.0 * i / 48000.0));
    Grumbo g(library.folder.string());
    ConvolutionOnly(g, "short.flac");
    g.p.ampGroup.SetParameterEdited(1.0);
    g.p.ampType.SetIndex(MAudioAmp::Type::Vintage2);
    SetValue(g.p.ampDrive, 0.8);
    SetValue(g.p.ampCharacter, 0.6);
    g.p.SetupBasicPlugin();
    std::vector<float> const out = Render(g.p, x)[0];

    auto amp = [](std::vector<float> v)
    {
        MAudioAmp a;
        a.Initialize(48000.0);
        a.SetParameters(MAudioAmp::Type::Vintage2, 0.8, 0.6, 0);
        MAudioAmp::State state;
        for (std::size_t k = 0; k < v.size(); k += 256)
            a.ProcessSamples(state, v.data() + k, v.data() + k,
                             static_cast<int>(std::min<std::size_t>(256, v.size() - k)));
        return v;
    };
    auto convolve = [&](std::vector<float> const& v)
    {
        std::vector<float> y(v.size(), 0.0f);
        for (std::size_t i = 0; i < v.size(); ++i)
        {
            double sum = 0.0;
            for (std::size_t k = 0; k < 32 && k <= i; ++k)
                sum += static_cast<double>(response[k]) * v[i - k];
            y[i] = static_cast<float>(sum);
        }
        return y;
    };
    std::vector<float> const ampFirst = convolve(amp(x[0]));
    std::vector<float> const convolutionFirst = amp(convolve(x[0]));
    double worstAmpFirst = 0.0;
    double worstConvolutionFirst = 0.0;
    for (int i = 0; i < n; ++i)
    {
        worstAmpFirst = std::max(worstAmpFirst, static_cast<double>(std::fabs(out[i] - ampFirst[i])));
        worstConvolutionFirst =
            std::max(worstConvolutionFirst, static_cast<double>(std::fabs(out[i] - convolutionFirst[i])));
    }
    EXPECT_LT(worstAmpFirst, 1e-4);
    EXPECT_GT(worstConvolutionFirst, 1e-2);

    // A comb that raises a 1 kHz tone, ahead of a limiting compressor.
    library.Write("comb.flac", {Taps(49, {{0, 0.5f}, {48, 0.5f}})});
    Signal const tone = Sine(2, 48000, 0.5, 1000.0);
    auto level = [&](bool convolutionOn, bool compressorOn)
    {
        Grumbo m(library.folder.string());
        ConvolutionOnly(m, "comb.flac");
        m.Stages(false, convolutionOn, compressorOn);
        SetValue(m.p.compDryWet, 1.0);
        SetValue(m.p.compGainOut, 0.0);
        SetValue(m.p.compAttack, 0.001);
        m.p.SetupBasicPlugin();
        return Rms(Render(m.p, tone)[0], 36000, 48000);
    };
    double const combGain = Db(level(true, false) / level(false, false));
    ASSERT_GT(combGain, 2.0);
    EXPECT_NEAR(Db(level(true, true) / level(false, true)), 0.0, 0.5);
}

// The convolution's output filters run only below 0.499 of the rate (and
// above 20 Hz, below 19999 Hz): a tone at a running filter's corner comes
// out 3 dB down, one at a skipped filter's corner unchanged.
TEST(GrumboModule, TheOutputFiltersRunOnlyWithinTheirLimits)
{
    ScratchFolder library;
    library.Write("unit.flac", {Taps(1, {{0, 1.0f}})});
    struct Case
    {
        double rate, highPass, lowPass, frequency, expectedDb;
    } const cases[] = {
        {44100.0, 20.0, 19000.0, 19000.0, -3.0103}, // limit 22005.9 Hz: the low-pass runs
        {32000.0, 20.0, 16000.0, 15000.0, 0.0},     // limit 15968 Hz: skipped
        {44100.0, 21.0, 20000.0, 21.0, -3.0103},    // the high-pass runs from 21 Hz
        {48000.0, 20.0, 20000.0, 21.0, 0.0},        // "Off" at 20 Hz
        {48000.0, 20.0, 19999.5, 19000.0, 0.0},     // "Off" above 19999 Hz
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, HP " << c.highPass << ", LP " << c.lowPass);
        Grumbo g(library.folder.string());
        ConvolutionOnly(g, "unit.flac");
        g.p.sampleRate = c.rate;
        SetValue(g.p.highPass, c.highPass);
        SetValue(g.p.lowPass, c.lowPass);
        g.p.SetupBasicPlugin();
        int const n = static_cast<int>(c.rate);
        Signal const tone = Sine(2, n, 0.25, c.frequency, c.rate);
        Signal const out = Render(g.p, tone);
        EXPECT_NEAR(Db(Rms(out[0], n / 2, n) / Rms(tone[0], n / 2, n)), c.expectedDb, 0.1);
    }
}

// Channel c of the instance takes file channel c mod the file's channels.
TEST(GrumboModule, ResponseChannelsRepeatTheFilesChannels)
{
    ScratchFolder library;
    library.Write("mono.flac", {Taps(32, {{10, 1.0f}})});
    library.Write("stereo.flac", {Taps(32, {{10, 1.0f}}), Taps(32, {{20, 1.0f}})});
    struct Case
    {
        char const* file;
        int channels;
        std::vector<int> delays;
    } const cases[] = {{"mono.flac", 2, {10, 10}}, {"stereo.flac", 1, {10}}, {"stereo.flac", 2, {10, 20}}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.file);
        Grumbo g(library.folder.string(), c.channels);
        ConvolutionOnly(g, c.file);
        g.p.SetupBasicPlugin();
        Signal impulse = Constant(c.channels, 256, 0.0f);
        for (auto& channel : impulse)
            channel[0] = 1.0f;
        Signal const out = Render(g.p, impulse);
        for (int k = 0; k < c.channels; ++k)
            EXPECT_EQ(Peak(out[k]), c.delays[k]) << "channel " << k;
    }
}

#ifdef DRIFT_IMPULSE_RESPONSE_DIR
// The build generates the library: plates and rooms of decaying noise, the
// default file among them, and the module finds its default there.
TEST(GrumboModule, TheGeneratedLibraryHoldsDecayingResponsesAndTheDefault)
{
    std::string const folder = DRIFT_IMPULSE_RESPONSE_DIR;
    struct Case
    {
        char const* file;
        double decay;
    } const cases[] = {{"Plate/Small 01.flac", 1.2}, {"Plate/Medium 01.flac", 2.0}, {"Plate/Large 01.flac", 3.2},
                       {"Room/Small 01.flac", 0.45}, {"Room/Medium 01.flac", 0.8},  {"Room/Large 01.flac", 1.3}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.file);
        MAudioBuffer response;
        response.Load(Text60(folder + "/" + c.file));
        ASSERT_EQ(response.GetChannelCount(), 2);
        EXPECT_EQ(response.GetSampleRate(), 48000.0);
        int const length = response.GetLength();
        EXPECT_EQ(length, static_cast<int>(std::lround(1.1 * c.decay * 48000.0)));
        std::vector<float> const left(response.GetChannel(0), response.GetChannel(0) + length);
        std::vector<float> const right(response.GetChannel(1), response.GetChannel(1) + length);
        // From the first tenth of the decay to the tenth around the decay time
        // the level falls by about 60 dB.
        int const tenth = static_cast<int>(0.1 * c.decay * 48000.0);
        int const at = static_cast<int>(c.decay * 48000.0);
        double const fall = Db(Rms(left, at - tenth / 2, at + tenth / 2) / Rms(left, tenth / 2, tenth + tenth / 2));
        EXPECT_NEAR(fall, -57.0, 4.0);
        // The two channels are decorrelated.
        double dot = 0.0;
        for (int i = 0; i < length; ++i)
            dot += static_cast<double>(left[i]) * right[i];
        EXPECT_LT(std::fabs(dot) / (Rms(left, 0, length) * Rms(right, 0, length) * length), 0.1);
    }
    Grumbo g(folder);
    g.p.SetupBasicPlugin();
    EXPECT_EQ(g.p.GetImpulseResponseStatus(), MGrumboPlugin::ImpulseResponseStatus::Loaded);
    std::string const path = Text(g.p.GetImpulseResponsePath());
    EXPECT_EQ(path.substr(path.size() - std::string("/Plate/Medium 01.flac").size()), "/Plate/Medium 01.flac");
}
#endif

// A stored path stays inside the library: ".." and absolute texts are
// refused, an absolute path only counts as the user's choice in the editor;
// a missing file fails. None of these opens the file outside.
TEST(GrumboModule, StoredPathsStayInsideTheLibrary)
{
    ScratchFolder library;
    ScratchFolder elsewhere;
    library.Write("Plate/Inside.flac", {Taps(8, {{0, 1.0f}})});
    std::string const outside = elsewhere.Write("outside.flac", {Taps(8, {{3, 1.0f}})});
    using S = MGrumboPlugin::ImpulseResponseStatus;
    struct Case
    {
        std::string text;
        char const* customPath; // the stored "CustomPath" attribute, or null
        S expected;
    } const cases[] = {
        {"Plate/Inside.flac", nullptr, S::Loaded},
        {"../x.flac", nullptr, S::Rejected},
        {"Plate/../../x.flac", nullptr, S::Rejected},
        {"Plate\\..\\..\\x.flac", nullptr, S::Rejected},
        {outside, nullptr, S::Rejected},
        {outside, "1", S::Rejected},
        {"~/x.flac", nullptr, S::Rejected},
        {"C:/x.flac", nullptr, S::Rejected},
        {"Plate/Missing.flac", nullptr, S::Failed},
        {"", nullptr, S::None},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.text);
        Grumbo g(library.folder.string());
        std::string attributes = "#=\"1\" #ConvolutionFile=\"" + c.text + "\"";
        if (c.customPath != nullptr)
            attributes += std::string(" #ConvolutionFileCustomPath=\"") + c.customPath + "\"";
        Load(g.p, attributes);
        g.p.SetupBasicPlugin();
        EXPECT_EQ(g.p.GetImpulseResponseStatus(), c.expected);
        std::string const used = Text(g.p.GetImpulseResponsePath());
        EXPECT_TRUE(used.empty() || used.rfind(library.folder.string() + "/", 0) == 0) << used;
    }

    // The user's own choice in the editor opens an absolute path.
    Grumbo g(library.folder.string());
    int editor = 0;
    g.p.convolutionFile.SetEditor(reinterpret_cast<MControl*>(&editor));
    g.p.convolutionFile.SetCustomPath(true);
    g.p.convolutionFile.SetText(Text60(outside));
    g.p.convolutionFile.NotifyChanged(1, 0, 0);
    g.p.convolutionFile.SetEditor(nullptr);
    g.p.SetupBasicPlugin();
    EXPECT_EQ(g.p.GetImpulseResponseStatus(), S::Loaded);
    EXPECT_EQ(Text(g.p.GetImpulseResponsePath()), outside);
    // A change the editor did not report (a state, a link) is not a choice.
    Grumbo h(library.folder.string());
    h.p.convolutionFile.SetCustomPath(true);
    h.p.convolutionFile.SetText(Text60(outside));
    h.p.convolutionFile.NotifyChanged(1, 0, 0);
    h.p.SetupBasicPlugin();
    EXPECT_EQ(h.p.GetImpulseResponseStatus(), S::Rejected);
}

// Stored states with mangled paths and custom-path flags: whatever the
// blob says, the module opens nothing but the library's files.
TEST(GrumboModule, FuzzedStateBlobsNeverOpenAFileOutsideTheLibrary)
{
    ScratchFolder library;
    ScratchFolder elsewhere;
    library.Write("Plate/Inside.flac", {Taps(8, {{0, 1.0f}})});
    std::string const outside = elsewhere.Write("outside.flac", {Taps(8, {{3, 1.0f}})});
    std::vector<std::string> const pieces = {"..",
                                             ".",
                                             "/",
                                             "\\",
                                             "~",
                                             "C:",
                                             "Plate",
                                             "Inside.flac",
                                             "outside.flac",
                                             outside,
                                             elsewhere.folder.string(),
                                             library.folder.string(),
                                             "%2e%2e",
                                             "//",
                                             " ",
                                             "&amp;",
                                             "&lt;",
                                             "\xc3\xa9",
                                             "x"};
    std::vector<char const*> const flags = {nullptr, "1", "0", "2", "-1", "x", ""};
    std::mt19937 random(110);
    int statuses[4] = {};
    Grumbo g(library.folder.string());
    for (int round = 0; round < 300; ++round)
    {
        std::string text;
        int const count = 1 + static_cast<int>(random() % 6);
        for (int k = 0; k < count; ++k)
            text += pieces[random() % pieces.size()];
        char const* flag = flags[random() % flags.size()];
        std::string attributes = "#=\"1\" #ConvolutionFile=\"" + text + "\"";
        if (flag != nullptr)
            attributes += std::string(" #ConvolutionFileCustomPath=\"") + flag + "\"";
        if (random() % 2 == 0)
            attributes += " #ConvolutionResampling=\"1\"";
        Load(g.p, attributes);
        g.p.SetupBasicPlugin();
        std::string const used = Text(g.p.GetImpulseResponsePath());
        ASSERT_TRUE(used.empty() || used.rfind(library.folder.string() + "/", 0) == 0)
            << "state text " << text << " opened " << used;
        statuses[static_cast<int>(g.p.GetImpulseResponseStatus())] += 1;
    }
    // The blobs reached the module: some texts were refused, some read.
    EXPECT_GT(statuses[static_cast<int>(MGrumboPlugin::ImpulseResponseStatus::Rejected)], 0);
    EXPECT_GT(statuses[static_cast<int>(MGrumboPlugin::ImpulseResponseStatus::Failed)], 0);
}

// A file that cannot be read keeps the response in use, reports the
// failure and is read again at the next set-up; before any response the
// stage passes the signal dry.
TEST(GrumboModule, AFailedLoadKeepsTheResponseAndRetriesAtTheNextSetUp)
{
    ScratchFolder library;
    library.Write("first.flac", {Taps(32, {{10, 1.0f}})});
    Signal impulse = Constant(2, 256, 0.0f);
    impulse[0][0] = impulse[1][0] = 1.0f;
    using S = MGrumboPlugin::ImpulseResponseStatus;

    Grumbo g(library.folder.string());
    ConvolutionOnly(g, "first.flac");
    g.p.SetupBasicPlugin();
    ASSERT_EQ(g.p.GetImpulseResponseStatus(), S::Loaded);
    EXPECT_EQ(Peak(Render(g.p, impulse)[0]), 10);

    g.SetFile("later.flac");
    g.p.SetupBasicPlugin();
    EXPECT_EQ(g.p.GetImpulseResponseStatus(), S::Failed);
    EXPECT_EQ(Peak(Render(g.p, impulse)[0]), 10) << "the previous response stays";

    library.Write("later.flac", {Taps(32, {{20, 1.0f}})});
    g.p.SetupBasicPlugin();
    EXPECT_EQ(g.p.GetImpulseResponseStatus(), S::Loaded);
    EXPECT_EQ(Peak(Render(g.p, impulse)[0]), 20);

    // Never any response: the input passes dry, at the mix of 50 %.
    Grumbo none(library.folder.string());
    none.Stages(false, true, false);
    SetValue(none.p.dynamics, 0.0);
    none.SetFile("absent.flac");
    none.p.SetupBasicPlugin();
    EXPECT_EQ(none.p.GetImpulseResponseStatus(), S::Failed);
    Signal const tone = Sine(2, 1024, 0.5, 440.0);
    Signal const out = Render(none.p, tone);
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(out[0][i], tone[0][i]) << i;
}

// A file change loads on the pool and fades over 50 ms (2400 samples at
// 48 kHz) from the old response to the new one; a change during the fade
// starts after it has ended.
TEST(GrumboModule, AFileChangeCrossFadesOverFiftyMillisecondsAndWaitsForARunningFade)
{
    ScratchFolder library;
    library.Write("plus.flac", {Taps(1, {{0, 1.0f}})});
    library.Write("minus.flac", {Taps(1, {{0, -1.0f}})});
    library.Write("half.flac", {Taps(1, {{0, 0.5f}})});
    Grumbo g(library.folder.string());
    MGrumboPlugin& p = g.p;
    ConvolutionOnly(g, "plus.flac");
    p.SetupBasicPlugin();
    constexpr int Block = 64;
    Signal main = Constant(2, Block, 0.5f);
    Signal out = Constant(2, Block, 0.0f);
    Signal side = Constant(2, Block, 0.0f);
    std::vector<float*> in = {main[0].data(), main[1].data(), side[0].data(), side[1].data()};
    std::vector<float*> o = {out[0].data(), out[1].data()};
    std::vector<float> history;
    auto block = [&]
    {
        p.ProcessBasicPlugin(in.data(), o.data(), Block);
        history.insert(history.end(), out[0].begin(), out[0].end());
    };
    // Blocks, with time for the pool between them, until a fade starts: the
    // sample of history where its block began, -1 for none.
    auto fadeStart = [&]
    {
        int start = -1;
        MAwait(
            [&]
            {
                int const before = static_cast<int>(history.size());
                block();
                if (p.convolution.IsFading())
                    start = before;
                return start >= 0;
            });
        return start;
    };
    for (int k = 0; k < 8; ++k)
        block();
    float const level = history.back();
    ASSERT_NEAR(level, 0.5f, 0.01f);

    g.SetFile("minus.flac");
    int const start = fadeStart();
    ASSERT_GE(start, 0) << "the pool generated the response";
    // A request during the fade waits for its end.
    g.SetFile("half.flac");
    while (static_cast<int>(history.size()) < start + 2400 + 4 * Block)
        block();
    for (int i = 0; i < start; ++i)
        ASSERT_EQ(history[i], level) << i;
    EXPECT_NEAR(history[start + 1200], 0.0f, 0.01f * level);
    EXPECT_NEAR(history[start + 600], 0.5f * level, 0.01f * level);
    for (int i = start + 2400; i < static_cast<int>(history.size()); ++i)
        ASSERT_NEAR(history[i], -level, 1e-5f) << "the first fade ran to its end at " << i - start;

    int const second = fadeStart();
    ASSERT_GE(second, start + 2400) << "the waiting change faded in after the first";
    while (static_cast<int>(history.size()) < second + 2400 + Block)
        block();
    EXPECT_NEAR(history.back(), level, 0.01f * level) << "the new response is in use";
    EXPECT_EQ(p.GetImpulseResponseStatus(), MGrumboPlugin::ImpulseResponseStatus::Loaded);
}

// A state loaded while the module runs (no set-up follows) brings its
// response in through the pool and a fade; it is no choice of the user's.
TEST(GrumboModule, AStateLoadedWhileRunningChangesTheResponse)
{
    ScratchFolder library;
    library.Write("plus.flac", {Taps(1, {{0, 1.0f}})});
    library.Write("minus.flac", {Taps(1, {{0, -1.0f}})});
    Grumbo g(library.folder.string());
    MGrumboPlugin& p = g.p;
    ConvolutionOnly(g, "plus.flac");
    p.SetupBasicPlugin();
    Signal main = Constant(2, 64, 0.5f);
    Signal out = Constant(2, 64, 0.0f);
    Signal side = Constant(2, 64, 0.0f);
    std::vector<float*> in = {main[0].data(), main[1].data(), side[0].data(), side[1].data()};
    std::vector<float*> o = {out[0].data(), out[1].data()};
    p.ProcessBasicPlugin(in.data(), o.data(), 64);
    ASSERT_NEAR(out[0][63], 0.5f, 0.01f);
    Load(p,
         "#=\"1\" #EnableAmp=\"0\" #EnableConvolution=\"1\" #EnableComp=\"0\" #Dynamics=\"0\" #ConvolutionDryWet=\"1\" "
         "#ConvolutionFile=\"minus.flac\"");
    // Blocks, with time for the pool between them, until the new response
    // has faded in.
    MAwait(
        [&]
        {
            p.ProcessBasicPlugin(in.data(), o.data(), 64);
            return out[0][63] < -0.49f;
        });
    EXPECT_NEAR(out[0][63], -0.5f, 0.01f) << "the loaded file is in use";
    EXPECT_EQ(p.GetImpulseResponseStatus(), MGrumboPlugin::ImpulseResponseStatus::Loaded);
}

// A voice the host makes plays what the block plays.
TEST(GrumboModule, AVoicePlaysLikeTheBlock)
{
    ScratchFolder library;
    library.Write("short.flac", {Taps(64, {{0, 0.7f}, {9, 0.3f}, {40, -0.2f}})});
    Grumbo a(library.folder.string());
    Grumbo b(library.folder.string());
    for (Grumbo* g : {&a, &b})
    {
        g->SetFile("short.flac");
        SetValue(g->p.speed, 0.01);
        g->p.SetupBasicPlugin();
    }
    Signal const tone = Sine(2, 256, 0.6, 700.0);
    Signal blockOut = Constant(2, 256, 0.0f);
    Signal voiceOut = Constant(2, 256, 0.0f);
    Signal main = tone;
    Signal side = Constant(2, 256, 0.0f);
    std::vector<float*> in = {main[0].data(), main[1].data(), side[0].data(), side[1].data()};
    std::vector<float*> ob = {blockOut[0].data(), blockOut[1].data()};
    std::vector<float*> ov = {voiceOut[0].data(), voiceOut[1].data()};
    std::vector<unsigned char> memory(static_cast<std::size_t>(b.p.AllocateVoice(nullptr)) + 64);
    void* aligned = memory.data() + (64 - reinterpret_cast<std::uintptr_t>(memory.data()) % 64) % 64;
    auto* voice = reinterpret_cast<MVoiceData*>(aligned);
    ASSERT_EQ(b.p.AllocateVoice(voice), static_cast<int>(sizeof(MGrumboPlugin::MVoice)));
    MVoiceInfo info;
    ASSERT_TRUE(b.p.CreateVoice(info, voice));
    for (int k = 0; k < 8; ++k)
    {
        a.p.ProcessBasicPlugin(in.data(), ob.data(), 256);
        b.p.ProcessVoicesBefore(256);
        EXPECT_EQ(b.p.ProcessVoice(info, voice, in.data(), ov.data(), 256, 1), 0);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR(voiceOut[c][i], blockOut[c][i], 1e-5f) << "block " << k << " sample " << i;
    }
    voice->~MVoiceData();
}

// The audio thread runs blocks while the main thread changes the file every
// 20 blocks; the pool loads and hands the responses over (the sanitizer
// builds check the hand-over).
TEST(GrumboThreads, FileChangesEveryTwentyBlocksWhileAudioRuns)
{
    ScratchFolder library;
    library.Write("a.flac", {Taps(300, {{0, 0.8f}, {120, 0.3f}, {299, 0.1f}})});
    library.Write("b.flac", {Taps(600, {{5, -0.6f}, {400, 0.2f}})});
    Grumbo g(library.folder.string());
    MGrumboPlugin& p = g.p;
    g.Stages(true, true, true);
    g.SetFile("a.flac");
    p.SetupBasicPlugin();
    std::atomic<int> blocks{0};
    std::atomic<bool> finite{true};
    std::atomic<int> fadingBlocks{0};
    std::atomic<bool> audioDone{false};
    int const total = 600;
    // A slow machine (a sanitizer build) may need more blocks before a
    // response and a record reach them: the blocks go on until both have,
    // or 20 s have passed.
    auto const deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::thread audio(
        [&]
        {
            MRealTimeScope scope;
            Signal main = Sine(2, 128, 0.4, 330.0);
            Signal side = Constant(2, 128, 0.0f);
            Signal out = Constant(2, 128, 0.0f);
            std::vector<float*> in = {main[0].data(), main[1].data(), side[0].data(), side[1].data()};
            std::vector<float*> o = {out[0].data(), out[1].data()};
            for (int k = 0;; ++k)
            {
                if (k >= total && ((fadingBlocks.load() > 0 && p.GetCompressorRecordsTaken() > 1) ||
                                   std::chrono::steady_clock::now() > deadline))
                    break;
                // The compressor's values move: its records are built by
                // the main thread's services below.
                MoveValue(p.compThreshold, 0.05 + 0.001 * (k % 200));
                p.SetUpdateNeeded();
                if (p.TakeUpdateNeeded())
                    p.AnyChangeNotify();
                p.ProcessBasicPlugin(in.data(), o.data(), 128);
                if (!std::isfinite(out[0][127]))
                    finite = false;
                if (p.convolution.IsFading())
                    fadingBlocks.fetch_add(1);
                blocks.store(k + 1, std::memory_order_release);
                // Some time for the pool and the main thread, as between
                // a host's blocks.
                std::this_thread::sleep_for(std::chrono::microseconds(100));
            }
            audioDone.store(true, std::memory_order_release);
        });
    int changed = 0;
    while (!audioDone.load(std::memory_order_acquire))
    {
        int const now = blocks.load(std::memory_order_acquire);
        if (now / 20 > changed)
        {
            changed = now / 20;
            g.SetFile(changed % 2 == 0 ? "a.flac" : "b.flac");
        }
        MDeferredNotification::ServicePending();
        MEventProcessor::Global.ExecuteEvents();
        std::this_thread::yield();
    }
    audio.join();
    EXPECT_TRUE(finite.load());
    EXPECT_GT(changed, 10);
    EXPECT_GT(fadingBlocks.load(), 0) << "a response reached the running blocks";
    EXPECT_GT(p.GetCompressorRecordsTaken(), 1) << "records reached the running blocks";
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

} // namespace MGrumboPluginTestFile
