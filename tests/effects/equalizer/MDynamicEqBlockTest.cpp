// The dynamic equalizer's block routine against a model of its rules,
// written here in double from the band settings alone: the detector
// signal of every channel squared, the channel links (linked sum, separate,
// partial with its own and other weights, the link grid), the level
// follower (set to respond at once, so that it only takes the square
// root), level gain, shape and threshold, depth and its clamp, detector
// delay, and a peak section redesigned on every sample. Beside it: which
// signal a band hears (the output so far, the unprocessed input in place,
// the side chain), the cut-only paths, the audition, the display reports,
// the independence of channels and of owners, and blocks split at any
// point or longer than the work buffers.

#include "equalizer/MDynamicEqProcessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "kernels/MFilterRunners.h"
#include "runtime/MModule.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicEqBlockTestFile
{

namespace
{
using Eq = MDynamicEqProcessor;
using Type = MDynamicEqProcessorFilters::FilterType;
using Shape = MDynamicBandEqShape;
constexpr double Pi = 3.14159265358979323846;

// A signal per channel: two tones of the channel's own amplitude under a
// slow swell, so that the detector crosses thresholds both ways.
std::vector<std::vector<float>> Tones(int channels, int n, double scale = 1.0, int seed = 0)
{
    std::vector<std::vector<float>> x(static_cast<size_t>(channels), std::vector<float>(static_cast<size_t>(n)));
    for (int c = 0; c < channels; ++c)
    {
        const double amplitude = scale * (0.3 - 0.06 * ((c + seed) % 4));
        for (int i = 0; i < n; ++i)
        {
            const double t = i / 48000.0;
            const double swell = 0.55 + 0.45 * std::sin(2.0 * Pi * (7.0 + c + seed) * t);
            x[c][i] = static_cast<float>(amplitude * swell *
                                         (0.7 * std::sin(2.0 * Pi * (900.0 + 130.0 * c) * t) +
                                          0.3 * std::sin(2.0 * Pi * (3100.0 + 70.0 * seed) * t + 0.5 * c)));
        }
    }
    return x;
}

struct Pointers
{
    explicit Pointers(std::vector<std::vector<float>>& x)
    {
        for (auto& channel : x)
            p.push_back(channel.data());
    }
    float** Get() { return p.data(); }
    std::vector<float*> p;
};

// An owner of the engine's block routine, as the module's and the reverb's
// states are: it hands the routine its engine state.
struct Owner
{
    Eq::State& GetEngineState() { return engine; }
    Eq::State engine;
};

// The equalizer with its bands disabled, set up for a channel count; one
// owner attached.
class Engine
{
public:
    explicit Engine(int channels, int bands = 3, int reserve = 1024) : channels(channels)
    {
        eq.Create(module, bands, 0);
        eq.Setup(channels, 48000.0);
        eq.ReserveBlockSize(reserve);
        for (int i = 0; i < bands; ++i)
            eq.GetBandPoint(i).Enabled = false;
        eq.AttachState(owner.engine);
    }
    ~Engine() { eq.DetachState(owner.engine); }

    // A dynamic peak band whose detector hears the whole spectrum and whose
    // follower responds at once.
    MEqualizerBandPoint& Dynamic(int i, double hz, double depth, int shape = Shape::Squared)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.Enabled = true;
        b.type = Type::Peak;
        b.X = std::log10(hz);
        b.Y = 0.0;
        b.width = 0.5;
        b.dynamics.enabled = true;
        b.dynamics.depth = depth;
        b.dynamics.mode = MDynamicBandEqMode::EntireSpectrum;
        b.dynamics.shape = shape;
        b.dynamics.attack = 1e-9;
        b.dynamics.release = 1e-9;
        b.dynamics.rmsLength = 0.0;
        b.dynamics.peakHold = 0.0;
        return b;
    }
    MEqualizerBandPoint& Static(int i, double hz, double gain)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.Enabled = true;
        b.type = Type::Peak;
        b.X = std::log10(hz);
        b.Y = gain;
        b.width = 0.5;
        b.dynamics.depth = 0.0;
        return b;
    }
    const Eq::FilterList& Rebuild()
    {
        eq.TakeProcessingCopies();
        eq.Initialize();
        return *eq.GetLatestList();
    }
    // Blocks of the given lengths in turn until n samples are done; in
    // place unless out is given.
    void Run(std::vector<std::vector<float>>& x, std::vector<int> const& blocks,
             std::vector<std::vector<float>>* side = nullptr, std::vector<std::vector<float>>* out = nullptr)
    {
        const int n = static_cast<int>(x[0].size());
        for (int done = 0, k = 0; done < n; ++k)
        {
            const int length = std::min(blocks[static_cast<size_t>(k) % blocks.size()], n - done);
            std::vector<float*> in, o, s;
            for (int c = 0; c < channels; ++c)
            {
                in.push_back(x[c].data() + done);
                o.push_back(out != nullptr ? (*out)[c].data() + done : x[c].data() + done);
                if (side != nullptr)
                    s.push_back((*side)[c].data() + done);
            }
            eq.ProcessSamples(owner, in.data(), side != nullptr ? s.data() : nullptr, o.data(), length, channels);
            done += length;
        }
    }

    int channels;
    MModule module;
    Eq eq;
    Owner owner;
};

// ---- the model ------------------------------------------------------------------

// The peak biquad by the cookbook formulas, normalised.
struct Biquad
{
    double b0, b1, b2, a1, a2;
};

Biquad Peak(double A, double frequency, double rate, double q)
{
    const double w = 2.0 * Pi * frequency / rate;
    const double c = std::cos(w), al = std::sin(w) / (2.0 * q);
    const double a0 = 1 + al / A;
    return {(1 + al * A) / a0, -2 * c / a0, (1 - al * A) / a0, -2 * c / a0, (1 - al / A) / a0};
}

// One section over a channel, redesigned on every sample for the gain in
// dB of that sample (direct form I in double, the output rounded to float
// as the channel buffers hold it).
struct SectionModel
{
    double frequency = 1000.0, rate = 48000.0, q = 1.0, exponent = 0.0;
    double x1 = 0, x2 = 0, y1 = 0, y2 = 0;

    float Step(float input, double gainDb)
    {
        const Biquad k = Peak(std::exp(gainDb * exponent), frequency, rate, q);
        const double v = input;
        const double y = k.b0 * v + k.b1 * x1 + k.b2 * x2 - k.a1 * y1 - k.a2 * y2;
        x2 = x1;
        x1 = v;
        y2 = y1;
        y1 = y;
        return static_cast<float>(y);
    }
};

// The settings of one band of the model, as a user writes them.
struct BandModel
{
    double depth = -12.0;
    double staticGain = 0.0;
    int shape = Shape::Squared;
    double threshold = 0.0; // linear level
    double levelGainDb = 0.0;
    double link = 1.0;
    bool grid = false;
    float weights[2][2] = {{1, 1}, {1, 1}};
    int delay = 0; // samples
    bool left = true, right = true;
    enum Source
    {
        Output,
        Input,
        SideChain
    } source = Output;
};

// The detector threshold in detector units, from the band's linear level.
float ModelThreshold(BandModel const& b)
{
    const double t = b.threshold;
    switch (b.shape)
    {
    case Shape::Linear:
        return static_cast<float>(t * t);
    case Shape::Squared:
        return static_cast<float>(t);
    default:
        return static_cast<float>(std::log(std::clamp(t * t, 1e-10, 0.99999)));
    }
}

// The gain law of one detector signal (the power, linked or per channel)
// into the dynamic gain in dB; the delay line is the caller's.
double ModelGain(BandModel const& b, float power, std::vector<float>& line, int& at)
{
    float x = power;
    if (b.delay > 0)
    {
        const float delayed = line[static_cast<size_t>(at)];
        line[static_cast<size_t>(at)] = x;
        at = (at + 1) % b.delay;
        x = delayed;
    }
    // The follower, responding at once: the square root, never below 1e-15
    // (it keeps the logarithm of silence finite).
    x = std::sqrt(x) + 1e-15f;
    if (std::fabs(b.levelGainDb) >= 1e-10)
        x *= static_cast<float>(std::pow(10.0, b.levelGainDb / 20.0));
    const float theta = ModelThreshold(b);
    if (b.shape == Shape::Linear)
        x = theta > 1e-5f ? std::max(x - theta, 0.0f) : x;
    else if (b.shape == Shape::Squared)
    {
        x = std::sqrt(x);
        x = theta > 1e-5f ? std::max(x - theta, 0.0f) : x;
    }
    else
        x = std::min(std::max((std::log(x + 1e-15f) - theta) * (-1.0f / theta), 0.0f), 1.0f);
    const double depth = b.depth;
    double g = static_cast<double>(x) * depth;
    return depth < 0 ? std::max(g, depth) : std::min(g, depth);
}

// The model's run of one dynamic band over io (channels x n), hearing
// detector (the same signals for a band of the output, the input or the
// side chain).
void ModelBand(BandModel const& b, SectionModel section, std::vector<std::vector<float>> const& detector,
               std::vector<std::vector<float>>& io)
{
    const int channels = static_cast<int>(io.size());
    const int n = static_cast<int>(io[0].size());
    const bool enabled[2] = {b.left, b.right};
    auto on = [&](int c)
    {
        return enabled[c & 1];
    };
    const bool linked = channels < 2 || (!b.grid && std::fabs(b.link - 1.0) < 1e-10);
    const bool separate = !linked && std::fabs(b.link) < 1e-10;
    std::vector<SectionModel> sections(static_cast<size_t>(channels), section);
    std::vector<std::vector<float>> lines(static_cast<size_t>(channels),
                                          std::vector<float>(static_cast<size_t>(std::max(b.delay, 1)), 0.0f));
    std::vector<int> at(static_cast<size_t>(channels), 0);
    const double own = 2.0 * ((1.0 - b.link) + b.link / channels);
    const double other = 2.0 * (b.link / channels);
    for (int i = 0; i < n; ++i)
    {
        std::vector<float> d(static_cast<size_t>(channels));
        for (int c = 0; c < channels; ++c)
            d[c] = detector[c][i] * detector[c][i];
        if (linked)
        {
            double sum = 0.0;
            for (int c = 0; c < channels; ++c)
                sum += d[c];
            if (channels != 2)
                sum *= 2.0 / channels;
            const double g = ModelGain(b, static_cast<float>(sum), lines[0], at[0]) + b.staticGain;
            for (int c = 0; c < channels; ++c)
                if (channels != 2 || on(c))
                    io[c][i] = sections[c].Step(io[c][i], g);
            continue;
        }
        for (int c = 0; c < channels; ++c)
        {
            if (channels == 2 && !on(c))
                continue;
            double power = 0.0;
            if (separate)
                power = 2.0 * d[c];
            else
                for (int j = 0; j < channels; ++j)
                {
                    const double w = b.grid && c < 2 && j < 2 ? b.weights[c][j] * b.weights[c][j] : 1.0;
                    power += d[j] * (j == c ? own : other) * w;
                }
            const double g = ModelGain(b, static_cast<float>(power), lines[c], at[c]) + b.staticGain;
            io[c][i] = sections[c].Step(io[c][i], g);
        }
    }
}

// The settings of the model written into a band of the engine.
void Apply(MEqualizerBandPoint& band, BandModel const& b)
{
    band.Y = b.staticGain;
    band.left = b.left;
    band.right = b.right;
    band.dynamics.threshold = b.threshold;
    band.dynamics.levelGain = b.levelGainDb;
    band.dynamics.linkChannels = b.link;
    band.dynamics.linkGridEnabled = b.grid;
    band.dynamics.linkGrid.SetCount(2, 2);
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 2; ++c)
            band.dynamics.linkGrid[r][c] = b.weights[r][c];
    band.dynamics.detectorDelay = b.delay / 48000.0;
    band.dynamics.inputMeasurement = b.source == BandModel::Input;
    band.dynamics.sideChain = b.source == BandModel::SideChain;
}

// The model's section for filter index of a list: the design values of
// its one section, the gain exponent its bank uses.
SectionModel SectionOf(const Eq::FilterList& list, int index)
{
    const MFilterBank& bank = list.GetFilter(index).banks[0];
    EXPECT_EQ(bank.GetCount(), 1);
    EXPECT_EQ(bank.filters[0].type, MFilterType::Peak);
    SectionModel s;
    s.frequency = bank.filters[0].frequency;
    s.rate = bank.filters[0].sampleRate;
    s.q = bank.filters[0].q;
    const double weight = bank.weights[0];
    s.exponent = static_cast<float>(static_cast<float>(weight * 0.5) * std::log(10.0) / 20.0);
    return s;
}

double Worst(std::vector<std::vector<float>> const& a, std::vector<std::vector<float>> const& b)
{
    double worst = 0.0;
    for (size_t c = 0; c < a.size(); ++c)
        for (size_t i = 0; i < a[c].size(); ++i)
            worst = std::max(worst, std::fabs(static_cast<double>(a[c][i]) - b[c][i]));
    return worst;
}

// How far apart two renders are at most, and how far a render moved.
double Moved(std::vector<std::vector<float>> const& a, std::vector<std::vector<float>> const& b)
{
    return Worst(a, b);
}
} // namespace

// ---- the gain law and the links ---------------------------------------------------

TEST(DynamicEqBlock, DynamicBandsFollowTheModelOfTheirRules)
{
    auto with = [](auto f)
    {
        BandModel b;
        f(b);
        return b;
    };
    struct Case
    {
        const char* what;
        int channels;
        int shape;
        BandModel band;
    } const cases[] = {
        {"stereo, fully linked, squared", 2, Shape::Squared, with([](BandModel&) {})},
        {"linked, only the right channel filtered", 2, Shape::Squared, with([](BandModel& b) { b.left = false; })},
        {"separate channels, the grid ignored", 2, Shape::Squared,
         with(
             [](BandModel& b)
             {
                 b.link = 0.0;
                 b.grid = true;
                 b.weights[0][1] = 0.5f;
             })},
        {"full link through the grid", 2, Shape::Squared,
         with(
             [](BandModel& b)
             {
                 b.grid = true;
                 b.weights[0][1] = 0.5f;
                 b.weights[1][0] = 0.25f;
             })},
        {"partial link, separate left only", 2, Shape::Squared,
         with(
             [](BandModel& b)
             {
                 b.link = 0.4;
                 b.right = false;
             })},
        {"four channels at half link", 4, Shape::Squared, with([](BandModel& b) { b.link = 0.5; })},
        {"four channels linked", 4, Shape::Squared, with([](BandModel&) {})},
        {"mono, the link ignored", 1, Shape::Squared, with([](BandModel& b) { b.link = 0.3; })},
        {"linear above a threshold", 2, Shape::Linear, with([](BandModel& b) { b.threshold = 0.3; })},
        {"squared above a threshold, static gain", 2, Shape::Squared,
         with(
             [](BandModel& b)
             {
                 b.threshold = 0.3;
                 b.staticGain = 4.0;
             })},
        {"logarithmic boost", 2, Shape::Logarithmic,
         with(
             [](BandModel& b)
             {
                 b.threshold = 0.05;
                 b.depth = 9.0;
             })},
        {"boost clamped at the depth, level gain", 2, Shape::Linear,
         with(
             [](BandModel& b)
             {
                 b.depth = 6.0;
                 b.levelGainDb = 24.0;
             })},
        {"cut clamped at the depth", 2, Shape::Linear,
         with(
             [](BandModel& b)
             {
                 b.depth = -6.0;
                 b.levelGainDb = 24.0;
                 b.staticGain = -2.0;
             })},
        {"detector delay", 2, Shape::Squared,
         with(
             [](BandModel& b)
             {
                 b.delay = 96;
                 b.link = 0.0;
             })},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        BandModel band = c.band;
        band.shape = c.shape;
        Engine e(c.channels);
        Apply(e.Dynamic(0, 1000.0, band.depth, band.shape), band);
        const Eq::FilterList& list = e.Rebuild();
        ASSERT_EQ(list.GetCount(), 1);
        ASSERT_TRUE(list.GetFilter(0).dynamic);
        // The whole spectrum has no compensation.
        EXPECT_EQ(list.GetFilter(0).range, band.depth);
        EXPECT_FLOAT_EQ(list.GetFilter(0).threshold, ModelThreshold(band));
        auto x = Tones(c.channels, 4000);
        auto expected = x;
        ModelBand(band, SectionOf(list, 0), x, expected);
        e.Run(x, {512, 77, 1000});
        EXPECT_LT(Worst(x, expected), 2e-5);
        EXPECT_GT(Moved(expected, Tones(c.channels, 4000)), 1e-3) << "the band acts";
        EXPECT_TRUE(e.eq.GetRunningList()->IsProcessed());
    }
}

// The current gains: extreme plus the static gain, every channel in the
// linked form and each its own otherwise.
TEST(DynamicEqBlock, CurrentGainsAreTheBlocksExtremePlusTheStaticGain)
{
    Engine e(2);
    BandModel b;
    b.link = 0.0;
    b.staticGain = 2.0;
    Apply(e.Dynamic(0, 1000.0, -12.0), b);
    e.Rebuild();
    std::vector<std::vector<float>> x(2, std::vector<float>(256, 0.0f));
    for (int i = 0; i < 256; ++i)
        x[0][i] = i == 100 ? 0.8f : 0.0f; // one peak on the left, silence on the right
    e.Run(x, {256});
    const Eq::FilterList& list = *e.eq.GetRunningList();
    const double deepest = std::max(-12.0 * std::sqrt(std::sqrt(2.0 * 0.8f * 0.8f)), -12.0);
    EXPECT_NEAR(list.GetCurrentGain(0, 0), deepest + 2.0, 1e-5);
    EXPECT_NEAR(list.GetCurrentGain(0, 1), 2.0, 1e-6);
}

// ---- what a band hears ------------------------------------------------------------

// A band that measures the output hears the band before it; one that
// measures the input hears the unprocessed input even when the block runs
// in place; one on the side chain hears the side chain (silence when the
// owner has none).
TEST(DynamicEqBlock, BandsHearTheOutputSoFarTheInputOrTheSideChain)
{
    for (auto source : {BandModel::Output, BandModel::Input, BandModel::SideChain})
    {
        SCOPED_TRACE(static_cast<int>(source));
        Engine e(2);
        e.Static(0, 3000.0, 9.0);
        BandModel b;
        b.source = source;
        Apply(e.Dynamic(1, 1000.0, -12.0), b);
        const Eq::FilterList& list = e.Rebuild();
        ASSERT_EQ(list.GetCount(), 2);
        EXPECT_EQ(list.anyInputMeasurement, source == BandModel::Input);
        auto x = Tones(2, 3000);
        auto side = Tones(2, 3000, 1.5, 3);
        // The static band first, with its fixed coefficients.
        auto expected = x;
        SectionModel first = SectionOf(list, 0);
        const double fixedGain = list.GetFilter(0).gain;
        for (int c = 0; c < 2; ++c)
        {
            SectionModel s = first;
            for (float& v : expected[c])
                v = s.Step(v, fixedGain);
        }
        auto heard = source == BandModel::Output ? expected : source == BandModel::Input ? x : side;
        ModelBand(b, SectionOf(list, 1), heard, expected);
        e.Run(x, {300}, source == BandModel::SideChain ? &side : nullptr);
        EXPECT_LT(Worst(x, expected), 2e-5);
    }
    // No side chain at all: the detector hears silence, the band stays at
    // its static gain.
    Engine e(2);
    BandModel b;
    b.source = BandModel::SideChain;
    b.staticGain = 3.0;
    Apply(e.Dynamic(0, 1000.0, -12.0), b);
    const Eq::FilterList& list = e.Rebuild();
    auto x = Tones(2, 2000);
    auto expected = x;
    for (int c = 0; c < 2; ++c)
    {
        SectionModel s = SectionOf(list, 0);
        for (float& v : expected[c])
            v = s.Step(v, 3.0);
    }
    e.Run(x, {500});
    EXPECT_LT(Worst(x, expected), 2e-5);
}

// No band filters, or processing switched off: the cut cascades alone (or
// a copy of the input), and the list still counts as processed.
TEST(DynamicEqBlock, WithoutBandsOrProcessingOnlyTheCutsRun)
{
    for (bool bands : {false, true})
    {
        SCOPED_TRACE(bands);
        Engine e(2);
        e.eq.ActivateHP();
        e.eq.highPassCut.frequencyLog = std::log10(2000.0);
        if (bands)
        {
            e.Static(0, 1000.0, 12.0);
            e.eq.eqProcessingEnabled.store(false);
        }
        const Eq::FilterList& list = e.Rebuild();
        ASSERT_TRUE(list.cuts.highPassOn);
        auto x = Tones(2, 1500);
        auto out = x;
        e.Run(x, {1500}, nullptr, &out);
        auto expected = x;
        Eq::CutFilters& cuts = e.eq.GetRunningList()->cuts;
        for (int c = 0; c < 2; ++c)
        {
            MFilterState states[Eq::MaxCutSections] = {};
            for (int k = 0; k < cuts.highPass.count; ++k)
                MFilterProcessSamplesFloatPtr(cuts.highPass.sections[k], states[k], expected[c].data(),
                                              expected[c].data(), 1500);
        }
        EXPECT_LT(Worst(out, expected), 1e-6);
        EXPECT_GT(Worst(out, x), 0.05) << "the high-pass acts";
        EXPECT_TRUE(e.eq.GetRunningList()->IsProcessed());
    }
    Engine none(2);
    auto x = Tones(2, 700);
    auto out = Tones(2, 700, 0.1);
    none.Rebuild();
    none.Run(x, {700}, nullptr, &out);
    EXPECT_EQ(out, x);
}

// The audition replaces the band stage by the auditioned filter's detector
// signal; an index beyond the list leaves the cut signal.
TEST(DynamicEqBlock, AnAuditionBeyondTheListLeavesTheCutSignal)
{
    Engine e(2);
    e.Static(0, 1000.0, 12.0);
    e.Rebuild();
    e.eq.BeginBlock();
    e.eq.GetRunningList()->listenFilterIndex = 5;
    auto x = Tones(2, 800);
    auto out = x;
    e.Run(x, {800}, nullptr, &out);
    EXPECT_EQ(out, x);
    // At the band itself, in the whole-spectrum mode the listener hears the
    // detector's source: here the signal so far.
    Engine d(2);
    d.Dynamic(0, 1000.0, -12.0);
    d.Rebuild();
    d.eq.BeginBlock();
    d.eq.GetRunningList()->listenFilterIndex = 0;
    d.Run(x, {800}, nullptr, &out);
    EXPECT_EQ(out, x);
}

// ---- the displays -----------------------------------------------------------------

namespace
{
struct Display : MDynamicEqDisplay
{
    struct Report
    {
        int channel;
        double value;
        int count;
        bool maximum;
    };
    void ReportChannelValue(int channel, double value, int count) override
    {
        reports.push_back({channel, value, count, false});
    }
    void ReportChannelMaximum(int channel, double value, int count) override
    {
        reports.push_back({channel, value, count, true});
    }
    std::vector<Report> reports;
};
} // namespace

// A displayed static band reports zeros; display channel k is engine
// channel k + displayFirstChannel; a dynamic band reports the detector peak
// and the block's smallest and largest dynamic gain.
TEST(DynamicEqBlock, DisplaysGetZerosForAStaticBandAndTheirChannelsShifted)
{
    Engine e(2);
    e.Static(0, 1000.0, 6.0);
    e.eq.displayBand = 0;
    const Eq::FilterList& list = e.Rebuild();
    ASSERT_EQ(list.displayFilterIndex, 0);
    Display level, gain;
    e.eq.levelDisplay = &level;
    e.eq.gainDisplay = &gain;
    e.eq.displayFirstChannel = 1;
    auto x = Tones(2, 64);
    e.Run(x, {64});
    ASSERT_EQ(level.reports.size(), 1u);
    EXPECT_EQ(level.reports[0].channel, 0);
    EXPECT_EQ(level.reports[0].value, 0.0);
    EXPECT_EQ(level.reports[0].count, 64);
    ASSERT_EQ(gain.reports.size(), 2u);
    EXPECT_FALSE(gain.reports[0].maximum);
    EXPECT_TRUE(gain.reports[1].maximum);
    EXPECT_EQ(gain.reports[1].value, 0.0);

    Engine d(2);
    BandModel b;
    b.link = 0.0;
    Apply(d.Dynamic(0, 1000.0, -12.0), b);
    d.eq.displayBand = 0;
    d.Rebuild();
    Display dl, dg;
    d.eq.levelDisplay = &dl;
    d.eq.gainDisplay = &dg;
    std::vector<std::vector<float>> y(2, std::vector<float>(32, 0.0f));
    y[1][10] = 0.5f;
    d.Run(y, {32});
    ASSERT_EQ(dl.reports.size(), 2u);
    EXPECT_NEAR(dl.reports[0].value, 0.0, 1e-12);
    // The right channel's detector peak: its doubled power, after the
    // follower's square root.
    EXPECT_NEAR(dl.reports[1].value, std::sqrt(2.0 * 0.25), 1e-6);
    ASSERT_EQ(dg.reports.size(), 4u);
    EXPECT_NEAR(dg.reports[2].value, -12.0 * std::sqrt(std::sqrt(0.5)), 1e-4);
    EXPECT_FALSE(dg.reports[2].maximum);
    EXPECT_NEAR(dg.reports[3].value, 0.0, 1e-6);
    EXPECT_TRUE(dg.reports[3].maximum);
}

// ---- channels, owners and blocks --------------------------------------------------

// With separate detection every channel's detector, transient detector and
// delay line are its own: the left output does not change with what the
// right channel carries. And two owners (a module's own path and a voice)
// running the same list keep their memories apart.
TEST(DynamicEqBlock, ChannelsAndOwnersKeepTheirDetectorsApart)
{
    auto render = [](std::vector<std::vector<float>> x, bool interleaveOther)
    {
        Engine e(2);
        BandModel b;
        b.link = 0.0;
        b.delay = 48;
        MEqualizerBandPoint& band = e.Dynamic(0, 1000.0, -12.0);
        Apply(band, b);
        band.dynamics.transient = 0.7;
        e.Rebuild();
        Owner other;
        e.eq.AttachState(other.engine);
        auto noise = Tones(2, 128, 2.0, 5);
        for (int done = 0; done < static_cast<int>(x[0].size()); done += 128)
        {
            float* io[2] = {x[0].data() + done, x[1].data() + done};
            e.eq.ProcessSamples(e.owner, io, nullptr, io, 128, 2);
            if (interleaveOther)
            {
                auto y = noise;
                float* p[2] = {y[0].data(), y[1].data()};
                e.eq.ProcessSamples(other, p, nullptr, p, 128, 2);
            }
        }
        e.eq.DetachState(other.engine);
        return x;
    };
    auto x = Tones(2, 2048);
    auto alone = render(x, false);
    auto withOther = render(x, true);
    EXPECT_EQ(withOther, alone) << "another owner's blocks leave this owner's output unchanged";
    auto changed = x;
    changed[1] = Tones(2, 2048, 2.5, 7)[1];
    auto rightChanged = render(changed, false);
    EXPECT_EQ(rightChanged[0], alone[0]) << "the left channel detects alone";
    EXPECT_NE(rightChanged[1], alone[1]);
}

// However the host cuts the blocks, and for blocks longer than the work
// buffers, the output is the same.
TEST(DynamicEqBlock, BlocksSplitAnywhereGiveTheSameOutput)
{
    auto render = [](std::vector<int> const& blocks)
    {
        Engine e(2, 3, 1024);
        e.Static(0, 200.0, -4.0);
        BandModel b;
        b.link = 0.6;
        b.delay = 30;
        MEqualizerBandPoint& band = e.Dynamic(1, 1000.0, -9.0);
        Apply(band, b);
        band.dynamics.transient = 0.5;
        band.dynamics.attack = 0.002;
        band.dynamics.release = 0.05;
        band.dynamics.rmsLength = 0.002;
        e.Dynamic(2, 4000.0, 6.0).dynamics.mode = MDynamicBandEqMode::FilteredCompensated;
        e.eq.ActivateLP();
        e.eq.lowPassCut.frequencyLog = std::log10(9000.0);
        e.Rebuild();
        EXPECT_EQ(e.eq.GetBlockPieceLength(), 1024);
        auto x = Tones(2, 6000);
        e.Run(x, blocks);
        return x;
    };
    const auto whole = render({6000});
    for (auto const& blocks : std::vector<std::vector<int>>{{1}, {64}, {1023, 1, 1025}, {3000}, {17, 4096}})
        EXPECT_LT(Worst(render(blocks), whole), 1e-6) << blocks[0];
}

} // namespace MDynamicEqBlockTestFile
