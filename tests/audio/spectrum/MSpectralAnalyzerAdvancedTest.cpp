// The advanced analyzer's intake (sources, channel modes, gates, silence)
// and its settings archive. Which signal reaches which state is told by
// distinct tones: each set carries its own frequency, and the peak of a
// state's average shows which one it analysed.

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <string>
#include <vector>

#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "streams/MMemoryStream.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MSpectralAnalyzerAdvancedTest
{
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;
using Kind = MSpectralAnalyzerBlockProcessorType;

constexpr double Rate = 48000.0;
// Twice the 1024-sample FFT that the tests set up, so one block is enough to complete a frame.
constexpr int Block = 2048;

// Tones of the three sets, and where they fall on the display axis
// (1023 · log10(f / 20) / 3).
enum Tone
{
    // The other values index ToneHz and Signals::sets, so None must stay outside 0..2.
    None = -1,
    P = 0,
    Q = 1,
    R = 2
};
constexpr double ToneHz[3] = {200.0, 1000.0, 5000.0};

// The axis has 1023 steps over the three decades from 20 Hz to 20 kHz. The tones fall on points
// 341, 579 and 818, far enough apart for the tolerance in Heard.
int PointOf(double hz)
{
    return int(std::lround(1023.0 * std::log10(hz / 20.0) / 3.0));
}

struct Signals
{
    // Two channels per set, both carrying the set's tone.
    std::vector<float> data[3][2];
    // Pointers into data, in the array-of-channels form that Process takes. They hold only while
    // the vectors keep their storage, so use the object in place and don't copy it.
    float* sets[3][2] = {};

    Signals()
    {
        for (int s = 0; s < 3; ++s)
            for (int c = 0; c < 2; ++c)
            {
                data[s][c].resize(Block);
                for (int i = 0; i < Block; ++i)
                    data[s][c][std::size_t(i)] = float(0.5 * std::sin(2.0 * M_PI * ToneHz[s] * i / Rate));
                // Taken after the resize, which may move the samples.
                sets[s][c] = data[s][c].data();
            }
    }
};

// The tone whose point is nearest the state's peak, or None for a state
// that holds nothing.
Tone Heard(Analyzer& a, Analyzer::State& s)
{
    Analyzer::Spectrum r;
    a.GetResults(s, r, Kind::Average, 0);
    int best = 0;
    for (int i = 1; i < 1024; ++i)
        if (r[i] > r[best])
            best = i;
    // Written as a negated comparison so that a NaN peak counts as nothing heard too.
    if (!(r[best] > 1e-6f))
        return None;
    // 25 points are about 18 % in frequency. This leaves room for the coarse bins: at 48 kHz they
    // are 46.9 Hz apart, so the 200 Hz tone may peak at 187.5 Hz, some 10 points low.
    for (int t = 0; t < 3; ++t)
        if (std::abs(best - PointOf(ToneHz[t])) < 25)
            return Tone(t);
    // A peak away from all three tones gives None as well, so None doesn't by itself mean silence.
    return None;
}

// A small analyzer that runs without a display.
void Prepare(Analyzer& a, std::uint8_t offered, int source, int mode)
{
    // Replaces just bits 2 and 4 and keeps the other options. By the tables below, 4 offers the
    // input set and 2 the side chain; the output needs no bit.
    a.options = std::uint8_t((a.options & ~6) | offered);
    a.source = source;
    a.channelMode = mode;
    // A 1024-point FFT. The size and the flags have to be set before Initialize, which builds the
    // analyzer from them.
    a.fftSizePow = 10;
    // No display is attached, so without this flag the intake would analyse nothing and Heard
    // would return None.
    a.enableWhenHidden = 1;
    a.Initialize(Rate, 1);
}

TEST(SpectralAnalyzerAdvanced, EverySourceFeedsTheSignalsItsTableNames)
{
    // Per "Source" 0..7, the tones that reach the main and the second state.
    struct Row
    {
        std::uint8_t offered;
        Tone a[8];
        Tone b[8];
    };
    // The same source number means different signals as the offer changes. Source 2 is the side
    // chain alone with 6, input and output with 4, output and side chain with 2, and the plain
    // output with 0. Sources 6 and 7 analyse nothing unless nothing is offered, when the setting
    // has no effect.
    Row const rows[] = {
        {6, {P, R, Q, P, P, R, None, None}, {None, None, None, R, Q, Q, None, None}},
        {4, {P, R, P, P, P, P, None, None}, {None, None, R, R, R, R, None, None}},
        {2, {R, Q, R, R, R, R, None, None}, {None, None, Q, None, None, None, None, None}},
        {0, {R, R, R, R, R, R, R, R}, {None, None, None, None, None, None, None, None}},
    };
    Signals sig;
    for (Row const& row : rows)
        for (int source = 0; source < 8; ++source)
        {
            // A new analyzer for each case, so no average is carried over from the one before.
            Analyzer a;
            Prepare(a, row.offered, source, MSpectralAnalyzerChannelMode::Mix);
            a.Process(sig.sets[P], sig.sets[Q], sig.sets[R], Block, 2);
            SCOPED_TRACE(testing::Message() << "offered " << int(row.offered) << " source " << source);
            EXPECT_EQ(Heard(a, a.stateA), row.a[source]);
            EXPECT_EQ(Heard(a, a.stateB), row.b[source]);
        }
}

TEST(SpectralAnalyzerAdvanced, GetRealSourceNeverReadsPastItsTables)
{
    struct Case
    {
        std::uint8_t offered;
        int source;
        int code;
    };
    // The codes agree with the numbering of the full offer, 6. With 4 offered, source 2 gives code
    // 3, the input and output pair that source 3 selects under 6. A source outside the table gives
    // -1, except that with nothing offered even source 9 gives code 1, the output.
    Case const cases[] = {{4, 2, 3}, {4, 6, -1}, {4, 7, -1}, {4, -1, -1}, {2, 0, 1},
                          {2, 2, 5}, {2, 9, -1}, {6, 5, 5},  {6, 6, -1},  {0, 9, 1}};
    for (Case const& c : cases)
    {
        // Initialize isn't needed: the code follows from the options and the source alone.
        Analyzer a;
        a.options = std::uint8_t((a.options & ~6) | c.offered);
        a.source = c.source;
        EXPECT_EQ(a.GetRealSource(), c.code) << int(c.offered) << " " << c.source;
    }
}

TEST(SpectralAnalyzerAdvanced, ChannelModesPickMixOrSplitTheChannels)
{
    // Left carries the tone of p, right the tone of r.
    Signals sig;
    // The two channels differ here, unlike in Signals, so the tone that is heard tells which
    // channel was read.
    float* lr[2] = {sig.sets[P][0], sig.sets[R][0]};
    float* side[2] = {sig.sets[Q][0], sig.sets[Q][1]};
    // Holds a single channel pointer, so reading a second channel would run past the array.
    float* mono[1] = {sig.sets[Q][0]};
    struct Case
    {
        int mode;
        std::uint8_t offered;
        int source;
        int channels;
        // For source 4 the value of a is not used; the mixed state is checked by its two levels
        // instead.
        Tone a, b;
    };
    Case const cases[] = {
        {MSpectralAnalyzerChannelMode::Left, 6, 0, 2, P, None},
        {MSpectralAnalyzerChannelMode::Right, 6, 0, 2, R, None},
        // "Left and right" without a fixed target splits the channels.
        {MSpectralAnalyzerChannelMode::LeftAndRight, 6, 0, 2, P, R},
        // With code 4 the targets are fixed: input mixed into A, side chain into B.
        {MSpectralAnalyzerChannelMode::LeftAndRight, 6, 4, 2, None, Q},
        // One channel is taken as it is, even in "Right".
        {MSpectralAnalyzerChannelMode::Right, 6, 2, 1, Q, None},
    };
    for (Case const& c : cases)
    {
        Analyzer a;
        Prepare(a, c.offered, c.source, c.mode);
        if (c.channels == 1)
            a.Process(mono, mono, mono, Block, 1);
        else
            a.Process(lr, side, lr, Block, 2);
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " source " << c.source);
        EXPECT_EQ(Heard(a, a.stateB), c.b);
        if (c.source == 4)
        {
            // The mean of two tones: both show, neither alone at the peak.
            Analyzer::Spectrum r;
            a.GetResults(a.stateA, r, Kind::Average, 0);
            // Each tone must reach a fifth of the other's level. This allows for uneven peaks but
            // fails if one channel was dropped.
            EXPECT_GT(r[PointOf(ToneHz[P])], 0.2f * r[PointOf(ToneHz[R])]);
            EXPECT_GT(r[PointOf(ToneHz[R])], 0.2f * r[PointOf(ToneHz[P])]);
        }
        else
        {
            EXPECT_EQ(Heard(a, a.stateA), c.a);
        }
    }
}

TEST(SpectralAnalyzerAdvanced, SplitIntakeTakesTheSameRoad)
{
    Signals sig;
    Analyzer a;
    // Source 5 sends the output to the first state and the side chain to the second. The test
    // therefore needs both calls: ProcessInput brings the side chain and ProcessOutput the output.
    // The expected tones are those of Process for the same source.
    Prepare(a, 6, 5, MSpectralAnalyzerChannelMode::Mix);
    a.ProcessInput(sig.sets[P], sig.sets[Q], Block, 2);
    a.ProcessOutput(sig.sets[R], Block, 2);
    EXPECT_EQ(Heard(a, a.stateA), R);
    EXPECT_EQ(Heard(a, a.stateB), Q);
}

struct FrameCounter : Analyzer::Listener
{
    // Relaxed order is enough, as the tests read the count alone and no other data depends on it.
    std::atomic<int> frames{0};
    void BlockProcessed(Analyzer::State&) override { frames.fetch_add(1, std::memory_order_relaxed); }
    // Takes the listener off its states before it goes, so none of them can call a destroyed
    // object. The tests declare counters after the analyzer, so they are destroyed while its
    // states still exist.
    ~FrameCounter() override { RemoveFromAllStates(); }
};

TEST(SpectralAnalyzerAdvanced, GatesOfTheBlockAndTheSilenceIntake)
{
    struct Case
    {
        const char* name;
        bool initialize;
        char enabled;
        char hidden;
        bool display;
        char freeze;
        bool blockAnalysed;
        bool silenceAnalysed;
    };
    // Being enabled is not enough without a display. enableWhenHidden lets a block through with no
    // display, even when frozen or not enabled, while freeze stops an analyzer that is seen.
    // Silence differs from a block in one row: it also needs enabled to be set. Before the first
    // set-up both intakes must do nothing.
    Case const cases[] = {
        {"no display", true, 1, 0, false, 0, false, false},
        {"display", true, 1, 0, true, 0, true, true},
        {"frozen display", true, 1, 0, true, 1, false, false},
        {"hidden and frozen", true, 1, 1, false, 1, true, true},
        {"hidden alone, nothing active", true, 0, 1, false, 0, true, false},
        {"before the first set-up", false, 1, 1, false, 0, false, false},
    };
    Signals sig;
    int dummy = 0;
    // The dummy's address merely stands for a control. There is no control behind it, so the
    // reference may be passed and compared but not used.
    MControl& display = *reinterpret_cast<MControl*>(&dummy);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        for (bool silence : {false, true})
        {
            Analyzer a;
            a.fftSizePow = 10;
            a.enabled = c.enabled;
            a.enableWhenHidden = c.hidden;
            a.freeze = c.freeze;
            if (c.display)
            {
                // Attached before Initialize, so a display must be accepted by an analyzer that
                // isn't set up yet.
                EXPECT_TRUE(a.AttachDisplay(display));
            }
            if (c.initialize)
                a.Initialize(Rate, 1);
            FrameCounter counter;
            a.stateA.RegisterListener(counter);
            if (silence)
                a.ProcessSilence(Block);
            else
                a.Process(sig.sets[P], sig.sets[Q], sig.sets[R], Block, 2);
            // The gate is seen from whether the first state completed a frame, not from how many
            // it completed.
            EXPECT_EQ(counter.frames.load() > 0, silence ? c.silenceAnalysed : c.blockAnalysed) << silence;
        }
    }
}

// A set-up for readers makes the buffers only when something reads the
// analyzer; otherwise the first display (or reader) makes them, at the rate
// that set-up gave, and only then does the intake analyse.
TEST(SpectralAnalyzerAdvanced, SetUpForReadersLeavesTheBuffersToTheFirstReader)
{
    enum Reader
    {
        Nobody,
        Display,
        Hidden,
        Always,
        ReaderCall
    };
    struct Case
    {
        const char* name;
        Reader reader;
        // Whether InitializeForReaders itself must make the buffers, or leave them to a later
        // reader.
        bool preparedAtSetUp;
    };
    Case const cases[] = {
        {"nobody reads", Nobody, false}, {"a display attached before", Display, true}, {"running hidden", Hidden, true},
        {"always", Always, true},        {"a reader asks later", ReaderCall, false},
    };
    Signals sig;
    int dummy = 0;
    MControl& display = *reinterpret_cast<MControl*>(&dummy);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Analyzer a;
        a.fftSizePow = 10;
        a.enableWhenHidden = c.reader == Hidden;
        if (c.reader == Display)
        {
            EXPECT_TRUE(a.AttachDisplay(display));
        }
        // The last argument asks for the buffers even though nothing reads the analyzer yet.
        a.InitializeForReaders(Rate, 1, c.reader == Always);
        EXPECT_EQ(a.IsPrepared(), c.preparedAtSetUp);
        // The rate is kept even when no buffers are made, since the later preparation needs it. An
        // FFT size of 0 marks the unprepared state.
        EXPECT_EQ(a.GetSampleRate(), Rate);
        EXPECT_EQ(a.GetFFTSize(), c.preparedAtSetUp ? 1024 : 0);
        FrameCounter counter;
        a.stateA.RegisterListener(counter);
        // Opens the gate for all cases, so missing buffers are the one reason left for no frames.
        // It must come after the set-up, where the flag would have counted as a reader.
        a.enableWhenHidden = 1;
        a.Process(sig.sets[P], sig.sets[Q], sig.sets[R], Block, 2);
        a.ProcessSilence(Block);
        EXPECT_EQ(counter.frames.load() > 0, c.preparedAtSetUp) << "the intake waits for the buffers";
        // The two late ways to get the buffers: an explicit call, or the first display. The other
        // cases have them already.
        if (c.reader == ReaderCall)
            a.PrepareForReader();
        else if (c.reader == Nobody)
        {
            EXPECT_TRUE(a.AttachDisplay(display));
        }
        EXPECT_TRUE(a.IsPrepared());
        EXPECT_EQ(a.GetFFTSize(), 1024);
        // Cases prepared at set-up have counted frames by now, so the check is for growth and not
        // for a count above zero.
        int const before = counter.frames.load();
        a.Process(sig.sets[P], sig.sets[Q], sig.sets[R], Block, 2);
        EXPECT_GT(counter.frames.load(), before);
        // A later set-up finds the buffers made and makes them again.
        a.DetachDisplay(display);
        // Now nothing reads the analyzer: no display, not hidden and no request. The buffers exist
        // already, so the set-up must still remake them, and the size of 2048 (2^11) shows that it
        // took the new setting.
        a.enableWhenHidden = 0;
        a.fftSizePow = 11;
        a.InitializeForReaders(Rate, 1, false);
        EXPECT_EQ(a.GetFFTSize(), 2048);
    }
}

// The displays' smoothing room (tens of kilobytes per analyzer, and every
// equalizer slot of every instance has one) is made by the first display,
// not by the analyzer's making or any set-up without one.
TEST(SpectralAnalyzerAdvanced, TheSmoothingRoomComesWithTheFirstDisplay)
{
    int dummy = 0;
    MControl& display = *reinterpret_cast<MControl*>(&dummy);
    Analyzer a;
    a.fftSizePow = 10;
    EXPECT_FALSE(a.smoother.IsReserved(1024));
    // Even a set-up that is told to make the analysis buffers leaves the smoothing room unmade.
    a.InitializeForReaders(Rate, 1, true);
    a.PrepareForReader();
    EXPECT_FALSE(a.smoother.IsReserved(1024)) << "a set-up without a display";
    EXPECT_TRUE(a.AttachDisplay(display));
    EXPECT_TRUE(a.smoother.IsReserved(1024));
    // The room has to be there after a detach and a second attach too, not just the first time.
    a.DetachDisplay(display);
    EXPECT_TRUE(a.AttachDisplay(display));
    EXPECT_TRUE(a.smoother.IsReserved(1024));
}

TEST(SpectralAnalyzerAdvanced, SilenceReachesTheSecondStateOnlyWhenItIsInUse)
{
    struct Case
    {
        int mode;
        std::uint8_t offered;
        int source;
        bool second;
    };
    // The second state is in use when the channels are split, even with the output as the sole
    // signal, or when the source names two signals. The last case asks for source 3 with nothing
    // offered, which falls back to the output alone and leaves the second state idle.
    Case const cases[] = {{MSpectralAnalyzerChannelMode::LeftAndRight, 0, 1, true},
                          {MSpectralAnalyzerChannelMode::Mix, 6, 3, true},
                          {MSpectralAnalyzerChannelMode::Mix, 6, 2, false},
                          {MSpectralAnalyzerChannelMode::Mix, 0, 3, false}};
    for (Case const& c : cases)
    {
        Analyzer a;
        Prepare(a, c.offered, c.source, c.mode);
        FrameCounter first, second;
        a.stateA.RegisterListener(first);
        a.stateB.RegisterListener(second);
        // Zero samples complete no frame, yet both states must be initialized, including a second
        // one that the source doesn't use.
        a.ProcessSilence(0);
        EXPECT_EQ(first.frames.load(), 0);
        EXPECT_TRUE(a.stateA.IsInitialized());
        EXPECT_TRUE(a.stateB.IsInitialized());
        a.ProcessSilence(Block);
        EXPECT_GT(first.frames.load(), 0);
        EXPECT_EQ(second.frames.load() > 0, c.second) << c.mode << " " << c.source;
    }
}

TEST(SpectralAnalyzerAdvanced, ConstructionDefaultsAndSmoothness)
{
    Analyzer a;
    // The constructor's values are not the load defaults: an empty element, tested below, loads
    // source 3 and smoothness 0.01.
    EXPECT_EQ(a.source.load(), 1);
    // Bits 2 and 4 are clear, so a new analyzer offers neither the side chain nor the input.
    EXPECT_EQ(a.options, 8 | 16 | 64);
    EXPECT_EQ(a.alpha, 0.75f);
    EXPECT_EQ(a.defaultAlpha, 0.75f);
    EXPECT_EQ(a.smoothingWidth, 51);
    EXPECT_EQ(a.curveEnabled[0], 1);
    EXPECT_EQ(a.curveEnabled[1], 0);
    EXPECT_EQ(a.comparisonAppearance.fill, 0.3f);
    EXPECT_EQ(a.appearances[2].color1, (Analyzer::Color{191, 0, 0, 255}));
    EXPECT_TRUE(a.prefilter.IsUndefined(0.0));
    // The curve's horizontal axis is in log10 of the frequency, so its ends are 20 Hz and 20 kHz.
    EXPECT_DOUBLE_EQ(a.prefilter.minX, std::log10(20.0));
    EXPECT_DOUBLE_EQ(a.prefilter.maxX, std::log10(20000.0));
    struct Case
    {
        double smoothness;
        int width;
    };
    // The width is the smoothness as a share of 1024 points, in whole points: 0.05 gives 51.2, so
    // 51. At 0.002 the share is about 2 points and the width drops to 1, and 2.0 is held at 1024.
    for (Case c : {Case{0.002, 1}, Case{0.003, 3}, Case{0.05, 51}, Case{2.0, 1024}})
    {
        a.smoothness = c.smoothness;
        // smoothingWidth is derived, so it has to be refreshed after the setting changes.
        a.UpdateSmoothness();
        EXPECT_EQ(a.smoothingWidth, c.width) << c.smoothness;
    }
}

TEST(SpectralAnalyzerAdvanced, PrefilterTakesItsCurveAwayFromTheResults)
{
    Analyzer a;
    a.fftSizePow = 10;
    a.Initialize(Rate, 1);
    // An undefined curve switches the prefilter off.
    EXPECT_EQ(a.prefilterActive, 0);
    // A line from 0 dB at 20 Hz to 20 dB at 20 kHz: the last point loses 20
    // dB (a factor 10) at depth 1, 10 dB at depth 0.5.
    a.prefilter.AddEnvelopePoints(0.0, 20.0);
    a.depth = 0.5;
    // The gains are worked out during set-up, so the new curve and depth need a second Initialize.
    a.Initialize(Rate, 1);
    ASSERT_EQ(a.prefilterActive, 1);
    EXPECT_NEAR(a.prefilterGains[0], 1.0f, 1e-6);
    EXPECT_NEAR(a.prefilterGains[1023], std::pow(10.0, -0.5), 1e-5);
    // Point 511 lies at 9.99 dB on the line. Half depth takes away about 5 dB, a factor of 0.563.
    EXPECT_NEAR(a.prefilterGains[511], std::pow(10.0, -0.5 * 20.0 * 511.0 / 1023.0 / 20.0), 1e-5);
    Analyzer::Spectrum s;
    for (int i = 0; i < 1024; ++i)
        s[i] = 2.0f;
    // The results are linear magnitudes here, so the curve is applied as a factor: 2 · 0.316 =
    // 0.632 at the last point.
    a.PostProcessResults(s);
    EXPECT_NEAR(s[1023], 2.0 * std::pow(10.0, -0.5), 1e-5);
}

// --- settings archive

std::string Xml(MXmlItem const& item)
{
    MMemoryStream stream;
    item.SaveXML(stream, 0, 0);
    // The length is passed along, so the stream's data needn't end in a zero byte.
    return std::string(reinterpret_cast<const char*>(stream.GetData()), std::size_t(stream.GetSize()));
}

void Load(Analyzer& a, MXmlItem& item)
{
    // Loading and saving share Analyzer::Store. false makes the store read from the item, and
    // true, in Save, makes it write.
    MXmlStore store(item, false);
    a.Store(store);
}

void Save(Analyzer& a, MXmlItem& item)
{
    MXmlStore store(item, true);
    a.Store(store);
}

MStringT<60> Attribute(MXmlItem const& item, const char* name)
{
    // The fallback text tells a missing attribute from one that is present but empty.
    return item.GetAttribute(MStringAndHashT<24>(MStringT<60>(name)), MStringT<60>("<none>"));
}

TEST(SpectralAnalyzerAdvanced, LoadingAnEmptyElementSetsEveryDefault)
{
    Analyzer a;
    a.options = std::uint8_t(a.options | 4);
    // Values set away from the load defaults, so a field that the load passes over keeps its old
    // value and fails below.
    a.smoothness = 0.5;
    a.channelMode = 0;
    a.curveEnabled[0] = 0;
    a.colors[2] = Analyzer::Color{1, 2, 3, 4};
    a.prefilter.items.Clear();
    a.defaultAlpha = 0.4f;
    MXmlItem empty("Analyzer");
    Load(a, empty);
    // The default for alpha comes from defaultAlpha, set to 0.4 above, and not from a constant.
    EXPECT_EQ(a.alpha, 0.4f);
    EXPECT_EQ(a.source.load(), 3);
    EXPECT_EQ(a.smoothness, 0.01);
    // Loading also refreshes the derived width: 0.01 · 1024 = 10.24, so 10.
    EXPECT_EQ(a.smoothingWidth, 10);
    EXPECT_EQ(a.channelMode.load(), MSpectralAnalyzerChannelMode::Mix);
    EXPECT_EQ(a.windowTypeSetting, int(MSignalWindowType::Hann));
    EXPECT_EQ(a.fftSizePow, 12);
    EXPECT_EQ(a.overlapPow, 2);
    EXPECT_EQ(a.resolutiondB, -60);
    EXPECT_EQ(a.curveEnabled[0], 1);
    EXPECT_EQ(a.colors[2], Analyzer::DefaultColor(2));
    // The cleared curve gets points again, but they still count as an undefined curve.
    EXPECT_TRUE(a.prefilter.IsUndefined(0.0));
    EXPECT_GT(a.prefilter.items.GetCount(), 0);

    // With nothing offered the setting is kept (the output is analysed
    // whatever it holds), so that a preset value survives save and load.
    Analyzer plain;
    plain.source = 2;
    MXmlItem first("Analyzer");
    Save(plain, first);
    Analyzer loaded;
    Load(loaded, first);
    EXPECT_EQ(loaded.source.load(), 2);
    // The stored 2 survives although the analysis uses code 1, so the setting must not be replaced
    // by the real source.
    EXPECT_EQ(loaded.GetRealSource(), 1);
    MXmlItem second("Analyzer");
    Save(loaded, second);
    EXPECT_EQ(Xml(first), Xml(second));
}

TEST(SpectralAnalyzerAdvanced, OlderFormsWinOverTheirCurrentOnes)
{
    struct Case
    {
        const char* pow;
        const char* size;
        int expected;
    };
    // The older FFTSize holds the size itself, and the load takes the power of two at or below it:
    // 1000 gives 9, since 512 fits and 1024 doesn't. When both forms are present the size wins, so
    // 4096 gives 12 despite a power of 10.
    Case const cases[] = {{nullptr, "1000", 9}, {nullptr, "1", 0}, {"10", "4096", 12}, {"10", nullptr, 10}};
    for (Case const& c : cases)
    {
        MXmlItem item("Analyzer");
        if (c.pow != nullptr)
            item.SetAttribute(MStringAndHashT<24>(MStringT<60>("FFTSizePow")), MVariant(MStringT<60>(c.pow)));
        if (c.size != nullptr)
            item.SetAttribute(MStringAndHashT<24>(MStringT<60>("FFTSize")), MVariant(MStringT<60>(c.size)));
        Analyzer a;
        Load(a, item);
        EXPECT_EQ(a.fftSizePow, c.expected) << (c.pow ? c.pow : "-") << " " << (c.size ? c.size : "-");
    }

    MXmlItem item("Analyzer");
    // The current name says off and the older one below says on; the older one must win.
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("ComparisonEnable")), MVariant(MStringT<60>("0")));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("ShowComparison")), MVariant(MStringT<60>("1")));
    // The older form holds the factor itself: 8 = 2^3, so overlapPow becomes 3.
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("Overlap")), MVariant(MStringT<60>("8")));
    // GetSubItem makes the child when it is absent, whereas GetExistingSubItem, used by the save
    // checks, returns null.
    MXmlItem* comparison = item.GetSubItem(MStringT<60>("Comparison"));
    comparison->SetAttribute(MStringAndHashT<24>(MStringT<60>("Fill")), MVariant(MStringT<60>("0.5")));
    Analyzer a;
    Load(a, item);
    EXPECT_EQ(a.comparisonEnable, 1);
    EXPECT_EQ(a.comparisonAppearance.fill, 0.5f);
    EXPECT_EQ(a.overlapPow, 3);
}

TEST(SpectralAnalyzerAdvanced, KeywordsAndColoursLoadByName)
{
    MXmlItem item("Analyzer");
    // Spelled in odd case to show that keywords are matched without regard to it. The save at the
    // end writes the regular spelling.
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("AnalyzerChannelMode")),
                      MVariant(MStringT<60>("left AND right")));
    item.SetAttribute(MStringAndHashT<24>(MStringT<60>("WindowType")), MVariant(MStringT<60>("Sinc")));
    MXmlItem* colors = item.GetSubItem(MStringT<60>("Colors"));
    colors->SetAttribute(MStringAndHashT<24>(MStringT<60>("Color2")), MVariant(MStringT<60>("0a0b0c0d")));
    Analyzer a;
    // Set to something other than Hann, so the check shows that Sinc leads to Hann and doesn't
    // leave the old window in place.
    a.windowTypeSetting = MSignalWindowType::Kaiser;
    Load(a, item);
    EXPECT_EQ(a.channelMode.load(), MSpectralAnalyzerChannelMode::LeftAndRight);
    EXPECT_EQ(a.windowTypeSetting, int(MSignalWindowType::Hann));
    // Two hexadecimal digits per component, in the order of the Color fields: 0a0b0c0d is 10, 11,
    // 12, 13.
    EXPECT_EQ(a.colors[2], (Analyzer::Color{10, 11, 12, 13}));
    for (int i : {0, 1, 3, 4})
        EXPECT_EQ(a.colors[i], Analyzer::DefaultColor(i)) << i;

    // Saved: all five colours, once any differs.
    MXmlItem saved("Analyzer");
    Save(a, saved);
    MXmlItem* out = saved.GetExistingSubItem(MStringT<60>("Colors"));
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(Attribute(*out, "Color2"), MStringT<60>("0a0b0c0d"));
    // Color4 still has its default, but it is written along with the changed Color2.
    EXPECT_EQ(Attribute(*out, "Color4"), MStringT<60>("ffffffff"));
    EXPECT_EQ(Attribute(saved, "AnalyzerChannelMode"), MStringT<60>("Left and right"));
}

TEST(SpectralAnalyzerAdvanced, AFreshSaveWritesOnlyWhatDiffersFromTheLoadDefaults)
{
    Analyzer a;
    MXmlItem saved("Analyzer");
    Save(a, saved);
    // The element's own attributes, without its children.
    MXmlItem own("Analyzer");
    // Copies the listed attributes into an element without children, so the text can be compared
    // exactly. An attribute outside the list would not show there, which is why the total of 3 is
    // checked as well.
    for (const char* name : {"Source", "Smoothness", "WindowType", "Enabled", "AnalyzerChannelMode", "Alpha"})
        if (saved.HasAttribute(MStringAndHashT<24>(MStringT<60>(name))))
            own.SetAttribute(MStringAndHashT<24>(MStringT<60>(name)), MVariant(Attribute(saved, name)));
    EXPECT_EQ(saved.GetAttributeCount(), 3);
    EXPECT_EQ(Xml(own), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                        "<Analyzer Source=\"1\" Smoothness=\"0.05\" WindowType=\"Hann\"/>\n");
    EXPECT_EQ(saved.GetExistingSubItem(MStringT<60>("Colors")), nullptr);
    EXPECT_EQ(saved.GetExistingSubItem(MStringT<60>("Sonogram")), nullptr);
    EXPECT_EQ(saved.GetExistingSubItem(MStringT<60>("AP1")), nullptr);
    // These two children are written even by a fresh save.
    EXPECT_NE(saved.GetExistingSubItem(MStringT<60>("AP0")), nullptr);
    EXPECT_NE(saved.GetExistingSubItem(MStringT<60>("Prefiltering")), nullptr);

    // Save, load, save: the same text.
    a.slope = 4.5;
    // Changes settings of several kinds, in attributes and in children, so that the round trip has
    // more than the defaults to carry.
    a.channelMode = MSpectralAnalyzerChannelMode::Right;
    a.curveEnabled[3] = 1;
    a.sonogramEnabled = 1;
    a.colors[1] = Analyzer::Color{9, 8, 7, 6};
    a.comparisonEnable = 1;
    a.comparison[5] = 0.25f;
    MXmlItem first("Analyzer");
    Save(a, first);
    Analyzer b;
    Load(b, first);
    MXmlItem second("Analyzer");
    Save(b, second);
    EXPECT_EQ(Xml(first), Xml(second));
    // Checked directly as well, because equal texts would not reveal a value that neither save
    // wrote.
    EXPECT_EQ(b.comparison[5], 0.25f);
}
// Stands in for the GUI library's display half: records what it is asked.
struct DisplayHalf final : MSpectralAnalyzerDisplayServices
{
    MControl* CreatePlainEditor(Analyzer& analyzer, MControl& p) override
    {
        created = &analyzer;
        // Returns the parent itself, so the test can recognise the result by its address.
        return &p;
    }
    void StoreZoom(Analyzer&, MXmlStore& store) override
    {
        // Counts just the calls whose store stands on an element named Zoom, which also checks
        // that the analyzer opened the right child.
        if (store.GetItem().GetName() == MStringT<60>("Zoom"))
            ++zoomStores;
    }
    Analyzer* created = nullptr;
    int zoomStores = 0;
};

TEST(SpectralAnalyzerAdvanced, TheDisplayHalfIsReachedThroughItsInterface)
{
    int dummy = 0;
    MControl& parent = *reinterpret_cast<MControl*>(&dummy);
    Analyzer a;
    // With no display services installed there is no editor, and the call gives null.
    EXPECT_EQ(a.CreatePlainEditor(parent), nullptr);
    DisplayHalf half;
    // Declared after half, so it is destroyed first and doesn't outlive the object it refers to.
    MScopedService<MSpectralAnalyzerDisplayServices> installed(MSpectralAnalyzerDisplayServices::Installed, half);
    EXPECT_EQ(a.CreatePlainEditor(parent), &parent);
    EXPECT_EQ(half.created, &a);
    MXmlItem item("Analyzer");
    Save(a, item);
    EXPECT_EQ(half.zoomStores, 1);
    // A zoom state that writes nothing leaves no element.
    EXPECT_EQ(item.GetExistingSubItem(MStringT<60>("Zoom")), nullptr);
}
} // namespace MSpectralAnalyzerAdvancedTest
