// The reverb module's two dynamic-equalizer slots: their parameters, the
// rendered block against an independent model (make_vastcave_eq_fixtures.py),
// mid/side on channels 0 and 1 only, neutral slots, dry/wet, shift, listen,
// input measurement, the analyzer and the slot's place in the chain.
#include "VastcaveTestSupport.h"

#include <cmath>
#include <cstdint>

#include "equalizer/MEqualizerCutParameters.h"
#include "equalizer/MParameterExtEQ.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVastcaveEQTestFile
{
namespace
{
using Type = MDynamicEqProcessorFilters::FilterType;
constexpr double Pi = 3.141592653589793;

// One case of the slots' model: a dynamic peak band at 1 kHz hearing the
// whole spectrum, and every EqFixtureStride-th output sample of each
// channel.
struct EqFixture
{
    const char* name;
    int slot;
    int channels;
    int shape;
    double threshold, depth, staticGain, link, shift, dryWet;
    double saturation[2];
    double q;
    std::vector<float> samples;
};

#include "MVastcaveEQFixtures.inc"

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

// A module with every band of both slots off and the given slot on.
struct Slot
{
    explicit Slot(int slot = 0, int channels = 2, int block = 512) : module(48000, channels, block), index(slot)
    {
        for (auto& e : module.plugin.eq)
            for (int i = 0; i < e.processor.GetBandPointCount(); ++i)
                e.processor.GetBandPoint(i).Enabled = false;
        SetSwitch(Data().group, true);
        Rebuild();
    }
    MVastcaveEQData& Data() { return module.plugin.eq[index]; }
    MVastcaveEQData::Processor& Eq() { return Data().processor; }
    MEqualizerBandPoint& Band(int i, double hz, double gain, double depth = 0.0)
    {
        MEqualizerBandPoint& b = Eq().GetBandPoint(i);
        b.Enabled = true;
        b.type = Type::Peak;
        b.X = std::log10(hz);
        b.Y = gain;
        b.width = 0.5;
        b.dynamics.depth = depth;
        b.dynamics.mode = MDynamicBandEqMode::EntireSpectrum;
        b.dynamics.attack = 1e-9;
        b.dynamics.release = 1e-9;
        b.dynamics.rmsLength = 0.0;
        b.dynamics.peakHold = 0.0;
        return b;
    }
    void Rebuild()
    {
        Eq().TakeProcessingCopies();
        Eq().Initialize();
    }
    void Process(Channels& io, Channels* side = nullptr)
    {
        module.plugin.ProcessEQ(index, io.Get(), side != nullptr ? side->Get() : nullptr,
                                static_cast<int>(io[0].size()));
    }
    VastcaveModule module;
    int index;
};

Channels Tones(int channels, int n, double amplitude, double hz)
{
    Channels x(channels, n);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < n; ++i)
            x[c][i] = static_cast<float>(amplitude * std::sin(2.0 * Pi * hz * (1.0 + 0.1 * c) * i / 48000.0 + c));
    return x;
}

// RMS of channel c over the second half.
double Level(Channels& x, int c)
{
    std::vector<float> const& v = x[c];
    double sum = 0.0;
    for (size_t i = v.size() / 2; i < v.size(); ++i)
        sum += static_cast<double>(v[i]) * v[i];
    return std::sqrt(sum / static_cast<double>(v.size() - v.size() / 2));
}

} // namespace
} // namespace MVastcaveEQTestFile

using namespace MVastcaveEQTestFile;

TEST(VastcaveEQ, SlotParametersAsDeclared)
{
    VastcaveModule module;
    struct Row
    {
        int slot;
        MParameterWithGUI* parameter;
        char const* id;
        char const* name;
    };
    MVastcavePlugin& p = module.plugin;
    Row const rows[] = {
        {0, &p.eq[0].group, "Eq", "Equalizer"},
        {1, &p.eq[1].group, "EqMS", "Equalizer M/S"},
        {0, &p.eq[0].location, "EqLocation", "Location"},
        {1, &p.eq[1].location, "EqLocationMS", "Location"},
        {0, &p.eq[0].processor.dryWetParameter, "EQDepth", "Dry/Wet"},
        {1, &p.eq[1].processor.dryWetParameter, "EQMSDepth", "Dry/Wet"},
        {0, &p.eq[0].processor.shiftParameter, "EQShift", "Shift"},
        {1, &p.eq[1].processor.shiftParameter, "EQMSShift", "Shift"},
        {0, &p.eq[0].processor.softSaturationParameter, "EQSoftSaturation", "Soft saturation"},
        {1, &p.eq[1].processor.softSaturationParameter, "EQMSSoftSaturation", "Soft saturation"},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.id);
        EXPECT_EQ(Utf8(r.parameter->GetIdentifier()), r.id);
        EXPECT_EQ(Utf8(r.parameter->GetName()), r.name);
    }
    for (int slot = 0; slot < 2; ++slot)
    {
        MVastcaveEQData& e = p.eq[slot];
        EXPECT_FALSE(e.group.IsOn()) << "both slots start off";
        EXPECT_EQ(e.location.GetIndex(), MVastcaveEQLocation::Reverb);
        EXPECT_EQ(Utf8(e.location.GetParameterValueText()), "Reverb");
        EXPECT_EQ(Utf8(e.tab.GetName()), slot == 0 ? "EQ" : "EQ M/S");
        EXPECT_EQ(e.processor.shiftParameter.GetHostNumber(), 150200);
        EXPECT_EQ(Utf8(e.processor.softSaturationParameter.GetAlternativeName()), "Saturation");
        EXPECT_EQ(e.processor.GetBandCount(), 5);
        EXPECT_EQ(Utf8(e.processor.GetParameterExtension().GetSectionPrefix()),
                  slot == 0 ? "Equalizer" : "Equalizer M/S");
        ASSERT_NE(e.processor.GetCutParameters(), nullptr) << "the slot's high-pass and low-pass";
        EXPECT_EQ(e.processor.dryWetParameter.GetProcessingValue(), 1.0);
        EXPECT_EQ(e.processor.shiftParameter.GetProcessingValue(), 0.0);
        EXPECT_EQ(e.processor.softSaturationParameter.GetProcessingValue(), 0.0);
        EXPECT_FALSE(MDynamicEqPluginProcessor::IsDeclared(e.processor.inputGainParameter));
        EXPECT_FALSE(MDynamicEqPluginProcessor::IsDeclared(e.processor.outputGainParameter));
        EXPECT_FALSE(MDynamicEqPluginProcessor::IsDeclared(e.processor.analogParameter));
        EXPECT_EQ(e.analyzer.source.load(), 2);
    }
    // The two slots' cut parameters differ by their identifiers.
    EXPECT_NE(Utf8(p.eq[0].processor.GetCutParameters()->highPassFrequency->GetIdentifier()),
              Utf8(p.eq[1].processor.GetCutParameters()->highPassFrequency->GetIdentifier()));
}

// The slots' blocks against the model: links, four channels, the
// logarithmic shape, dry/wet, shift, soft saturation, mid/side and a mono
// slot 1.
TEST(VastcaveEQ, RendersMatchTheIndependentModelOfTheSlots)
{
    for (const EqFixture& f : EqFixtures)
    {
        SCOPED_TRACE(f.name);
        Slot s(f.slot, f.channels, EqFixtureBlock);
        MVastcaveEQData::Processor& eq = s.Eq();
        MEqualizerBandPoint& b = s.Band(0, 1000.0, f.staticGain, f.depth);
        MEqualizerBandPointDynamicSettings& d = b.dynamics;
        d.shape = f.shape;
        d.threshold = f.threshold;
        d.linkChannels = f.link;
        SetValue(eq.dryWetParameter, f.dryWet);
        SetValue(eq.shiftParameter, f.shift);
        SetValue(eq.softSaturationParameter, f.saturation[0]);
        s.Rebuild();
        const MDynamicEqProcessor::FilterList& list = *eq.GetLatestList();
        ASSERT_EQ(list.GetCount(), 1);
        EXPECT_NEAR(list.GetFilter(0).banks[0].filters[0].q, f.q, 1e-12) << "the model's section";
        EXPECT_NEAR(list.GetInfo(0).frequency, 1000.0 * std::exp2(f.shift / 12.0), 1e-6);
        EXPECT_EQ(eq.GetBandPoint(0).X, 3.0) << "the band keeps its frequency";

        const int n = EqFixtureBlock * EqFixtureBlocks;
        Channels x(f.channels, n);
        for (int c = 0; c < f.channels; ++c)
            x[c] = FixtureSignal(c, n);
        for (int block = 0; block < EqFixtureBlocks; ++block)
        {
            if (block > 0)
                MoveValue(eq.softSaturationParameter, f.saturation[1]);
            Channels piece(f.channels, EqFixtureBlock);
            for (int c = 0; c < f.channels; ++c)
                std::copy(x[c].begin() + block * EqFixtureBlock, x[c].begin() + (block + 1) * EqFixtureBlock,
                          piece[c].begin());
            s.Process(piece);
            for (int c = 0; c < f.channels; ++c)
                std::copy(piece[c].begin(), piece[c].end(), x[c].begin() + block * EqFixtureBlock);
        }
        const int per = n / EqFixtureStride;
        ASSERT_EQ(f.samples.size(), static_cast<size_t>(per * f.channels));
        double worst = 0.0;
        for (int c = 0; c < f.channels; ++c)
            for (int k = 0; k < per; ++k)
                worst = std::max(worst, std::fabs(static_cast<double>(x[c][k * EqFixtureStride]) -
                                                  f.samples[static_cast<size_t>(c * per + k)]));
        EXPECT_LT(worst, 1e-6);
    }
}

// Enabled slots without bands, cuts or saturation return the block: slot 0
// exactly, slot 1 up to the rounding of mid/side and back; slot 1 never
// touches channels past the second.
TEST(VastcaveEQ, NeutralSlotsReturnTheBlock)
{
    struct Case
    {
        int slot, channels;
        double tolerance;
    } const cases[] = {{0, 1, 0.0}, {0, 2, 0.0}, {0, 4, 0.0}, {1, 1, 0.0}, {1, 2, 1e-7}, {1, 4, 1e-7}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "slot " << c.slot << ", " << c.channels << " channels");
        Slot s(c.slot, c.channels, 256);
        Channels x = Tones(c.channels, 256, 0.5, 700.0);
        Channels const before = x;
        s.Process(x);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < 256; ++i)
                ASSERT_NEAR(x[ch][i], before.data[ch][i], c.tolerance) << ch << " " << i;
    }
}

// Slot 1 on four channels: channels 0 and 1 as in a stereo module's slot 1,
// channels 2 and 3 untouched although the band is on.
TEST(VastcaveEQ, MidSideSlotOnFourChannelsWorksOnTheFirstPairOnly)
{
    Slot four(1, 4, 256);
    Slot two(1, 2, 256);
    for (Slot* s : {&four, &two})
    {
        s->Band(0, 1000.0, 9.0, -6.0).dynamics.linkChannels = 0.0;
        s->Rebuild();
    }
    Channels x = Tones(4, 256, 0.4, 900.0);
    Channels const before = x;
    Channels y = Tones(2, 256, 0.4, 900.0);
    four.Process(x);
    two.Process(y);
    EXPECT_EQ(x.data[2], before.data[2]);
    EXPECT_EQ(x.data[3], before.data[3]);
    EXPECT_EQ(x.data[0], y.data[0]);
    EXPECT_EQ(x.data[1], y.data[1]);
    EXPECT_NE(x.data[0], before.data[0]) << "the band acts on the first pair";
}

// Dry/wet 0 builds no band filter from the next block on, while the
// high-pass still filters.
TEST(VastcaveEQ, DryWetZeroRemovesTheBandsButNotTheCuts)
{
    Slot s(0, 2, 4800);
    s.Band(0, 5000.0, 12.0);
    SetValue(*s.Eq().GetCutParameters()->highPassFrequency, 3.0);
    SetValue(s.Eq().dryWetParameter, 0.0);
    s.Rebuild();
    EXPECT_EQ(s.Eq().GetLatestList()->GetCount(), 0);
    Channels high = Tones(2, 4800, 0.3, 5000.0);
    Channels low = Tones(2, 4800, 0.3, 100.0);
    s.Process(high);
    s.Process(low);
    EXPECT_NEAR(Level(high, 0), 0.3 / std::sqrt(2.0), 0.01) << "no +12 dB at 5 kHz";
    EXPECT_LT(Level(low, 0), 0.3 / std::sqrt(2.0) * 0.02) << "the high-pass at 1 kHz";
}

// Shift moves the bands' effective frequencies, clamped below half the rate.
TEST(VastcaveEQ, ShiftMovesTheBandsAnOctaveAndClampsAtNyquist)
{
    Slot s(0, 2, 256);
    s.Band(0, 1000.0, 6.0);
    s.Band(1, 15000.0, 6.0);
    SetValue(s.Eq().shiftParameter, 12.0);
    s.Rebuild();
    const MDynamicEqProcessor::FilterList& list = *s.Eq().GetLatestList();
    ASSERT_EQ(list.GetCount(), 2);
    EXPECT_NEAR(list.GetInfo(0).frequency, 2000.0, 1e-9);
    EXPECT_NEAR(list.GetInfo(1).frequency, 23999.0, 1e-9);
    EXPECT_NEAR(s.Eq().GetBandPoint(1).X, std::log10(15000.0), 1e-12);
}

// While a band is soloed, the output is its detector signal (the whole
// spectrum: the input) and no band filters.
TEST(VastcaveEQ, ListeningToABandRunsNoBandFilter)
{
    Slot s(0, 2, 256);
    s.Band(0, 1000.0, 0.0, -12.0);
    s.Band(1, 700.0, 12.0);
    s.Eq().listenBand = 0;
    s.Rebuild();
    Channels x = Tones(2, 256, 0.4, 700.0);
    Channels const before = x;
    s.Process(x);
    EXPECT_EQ(x.data, before.data);
}

// A band that measures the input hears the block before every band: its gain
// is the same whether the band before it is on or off; measuring the
// running signal it differs.
TEST(VastcaveEQ, InputMeasurementHearsTheBlockBeforeTheOtherBands)
{
    auto gain = [](bool before, bool input)
    {
        Slot s(0, 2, 256);
        MEqualizerBandPoint& first = s.Band(0, 600.0, 12.0);
        first.Enabled = before;
        MEqualizerBandPoint& b = s.Band(1, 2000.0, 0.0, -12.0);
        b.dynamics.inputMeasurement = input;
        s.Rebuild();
        Channels x = Tones(2, 256, 0.3, 600.0);
        s.Process(x);
        const MDynamicEqProcessor::FilterList& list = *s.Eq().GetRunningList();
        return list.GetCurrentGain(list.GetCount() - 1, 0);
    };
    EXPECT_EQ(gain(true, true), gain(false, true));
    EXPECT_NE(gain(true, false), gain(false, false));
    EXPECT_LT(gain(true, true), -1.0) << "the band acts";
}

// The analyzer is fed only while the editor is shown or it runs hidden.
TEST(VastcaveEQ, TheAnalyzerIsFedOnlyWhenShownOrEnabledWhenHidden)
{
    Slot s(0, 2, 64);
    Channels x = Tones(2, 64, 0.2, 500.0);
    s.Process(x);
    EXPECT_EQ(s.Data().analyzerFeeds, 0);
    s.Data().analyzer.enableWhenHidden = true;
    s.Process(x);
    EXPECT_EQ(s.Data().analyzerFeeds, 1);
}

// A change of dry/wet while the slot is off is served before the first block
// after it is switched on.
TEST(VastcaveEQ, ARequestWhileOffIsServedWhenSwitchedOn)
{
    Slot s(0, 2, 256);
    s.Band(0, 1000.0, 6.0);
    s.Rebuild();
    SetSwitch(s.Data().group, false);
    MoveValue(s.Eq().dryWetParameter, 0.0);
    MOnNotifyParams record(nullptr, nullptr, 0);
    s.Eq().OnParameterChange(record);
    int const builds = s.Eq().GetBuildCount();
    Channels x = Tones(2, 256, 0.3, 1000.0);
    s.Process(x);
    EXPECT_EQ(s.Eq().GetBuildCount(), builds) << "an off slot does nothing";
    SetSwitch(s.Data().group, true);
    Channels const before = x;
    s.Process(x);
    EXPECT_GT(s.Eq().GetBuildCount(), builds);
    EXPECT_EQ(x.data, before.data) << "dry/wet 0: no band";
}

// A 1 kHz high-pass slot at "Output" filters the dry signal; at "Reverb" it
// does not.
TEST(VastcaveEQ, AnOutputSlotFiltersTheDrySignalAReverbSlotDoesNot)
{
    for (int location : {MVastcaveEQLocation::Output, MVastcaveEQLocation::Reverb})
    {
        SCOPED_TRACE(location);
        Slot s(0, 2, 4800);
        MVastcavePlugin& p = s.module.plugin;
        for (auto& g : p.early)
            SetSwitch(g.group, false);
        for (auto& g : p.late)
            SetSwitch(g.group, false);
        SetValue(p.dryWet, 0.0);
        s.Data().location.SetIndex(location);
        SetValue(*s.Eq().GetCutParameters()->highPassFrequency, 3.0);
        s.Rebuild();
        Channels in(4, 4800);
        Channels tone = Tones(2, 4800, 0.3, 100.0);
        in.data[0] = tone.data[0];
        in.data[1] = tone.data[1];
        Channels out(2, 4800);
        p.ProcessBasicPlugin(in.Get(), out.Get(), 4800);
        double const dry = Level(tone, 0);
        if (location == MVastcaveEQLocation::Output)
            EXPECT_LT(Level(out, 0), 0.02 * dry);
        else
            EXPECT_NEAR(Level(out, 0), dry, 1e-6);
    }
}

// The module's state keeps each slot's bands and cuts under "Eq" and "EqMS"
// and the slots' and the section's parameters beside the others; a fresh
// module loaded from it sounds the same.
TEST(VastcaveEQ, TheModuleStateKeepsBothSlotsAndTheSection)
{
    Slot a(0, 2, 256);
    MVastcavePlugin& p = a.module.plugin;
    for (int slot = 0; slot < 2; ++slot)
    {
        MVastcaveEQData& e = p.eq[slot];
        SetSwitch(e.group, true);
        MEqualizerBandPoint& b = e.processor.GetBandPoint(slot + 1);
        b.Enabled = true;
        b.type = Type::Peak;
        b.X = std::log10(slot == 0 ? 800.0 : 3000.0);
        b.Y = slot == 0 ? 5.0 : -4.0;
        b.dynamics.depth = -3.0;
        e.processor.TakeProcessingCopies();
        SetValue(e.processor.shiftParameter, slot == 0 ? 2.0 : -3.0);
        e.location.SetIndex(slot == 0 ? MVastcaveEQLocation::Output : MVastcaveEQLocation::InputAfterDynamics);
    }
    SetValue(*p.eq[1].processor.GetCutParameters()->highPassFrequency, 2.5);
    SetSwitch(p.dynamics.group, true);
    SetValue(p.dynamics.lookAhead, 0.003);
    MXmlItem root;
    root.SetName("PluginSettings");
    {
        MXmlStore store(root, true);
        p.Store(store);
    }
    ASSERT_NE(root.GetExistingSubItem("Eq"), nullptr);
    ASSERT_NE(root.GetExistingSubItem("EqMS"), nullptr);

    VastcaveModule fresh;
    MVastcavePlugin& q = fresh.plugin;
    {
        MXmlStore store(root, false);
        q.Store(store);
    }
    q.AnyChangeNotify();
    for (int slot = 0; slot < 2; ++slot)
    {
        SCOPED_TRACE(slot);
        MEqualizerBandPoint const& b = q.eq[slot].processor.GetBandPoint(slot + 1);
        EXPECT_TRUE(b.Enabled);
        EXPECT_NEAR(b.X, p.eq[slot].processor.GetBandPoint(slot + 1).X, 1e-9);
        EXPECT_NEAR(b.Y, slot == 0 ? 5.0 : -4.0, 1e-9);
        EXPECT_NEAR(b.dynamics.depth, -3.0, 1e-9);
        EXPECT_TRUE(q.eq[slot].group.IsOn());
        EXPECT_EQ(q.eq[slot].location.GetIndex(), p.eq[slot].location.GetIndex());
        EXPECT_NEAR(q.eq[slot].processor.shiftParameter.GetProcessingValue(), slot == 0 ? 2.0 : -3.0, 1e-9);
    }
    EXPECT_NEAR(q.eq[1].processor.GetCutParameters()->highPassFrequency->GetProcessingValue(),
                p.eq[1].processor.GetCutParameters()->highPassFrequency->GetProcessingValue(), 1e-9);
    EXPECT_TRUE(q.dynamics.group.IsOn());
    EXPECT_NEAR(q.dynamics.lookAhead.GetProcessingValue(), 0.003, 1e-12);

    // Both slots sound the same.
    for (MVastcavePlugin* m : {&p, &q})
    {
        m->dynamics.TakeRecord();
        for (auto& e : m->eq)
        {
            e.processor.TakeProcessingCopies();
            e.processor.Initialize();
        }
    }
    for (int slot = 0; slot < 2; ++slot)
    {
        Channels x = Tones(2, 256, 0.3, 900.0);
        Channels y = x;
        y.pointers = {y.data[0].data(), y.data[1].data()};
        p.ProcessEQ(slot, x.Get(), nullptr, 256);
        q.ProcessEQ(slot, y.Get(), nullptr, 256);
        EXPECT_EQ(x.data, y.data) << slot;
        EXPECT_NE(x.data, Tones(2, 256, 0.3, 900.0).data) << "the slot acts";
    }
}

// A band on channel 1 only: on two channels channel 0 stays untouched in the
// static and the dynamic form; on four channels a static band applies the
// enables of channels 0 and 1 to channels 2 and 3, a dynamic one filters all
// four.
TEST(VastcaveEQ, ChannelEnablesOfStaticAndDynamicBands)
{
    struct Case
    {
        int channels;
        double depth;
        bool touched[4];
    } const cases[] = {{2, 0.0, {false, true}},
                       {2, -12.0, {false, true}},
                       {4, 0.0, {false, true, false, true}},
                       {4, -12.0, {true, true, true, true}}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.channels << " channels, depth " << c.depth);
        Slot s(0, c.channels, 256);
        MEqualizerBandPoint& b = s.Band(0, 1000.0, 9.0, c.depth);
        b.left = false;
        s.Rebuild();
        Channels x = Tones(c.channels, 256, 0.4, 1000.0);
        Channels const before = x;
        s.Process(x);
        for (int ch = 0; ch < c.channels; ++ch)
            EXPECT_EQ(x.data[ch] != before.data[ch], c.touched[ch]) << ch;
    }
}
