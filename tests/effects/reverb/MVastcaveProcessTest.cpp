#include "VastcaveTestSupport.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <string>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVastcaveProcessTestFile
{

namespace
{

constexpr float SqrtHalf = 0.70710677f;

// The stages that ran in one block, in order.
std::vector<std::string> Log;

// An early generator whose taps pass the signal and report a known
// normalisation.
double TapNormalisation = 1.0;
void PassTaps(MVastcaveEarlyGenerator&, int channel, float const* in, float* out, float*, int count,
              double& normalisation)
{
    if (channel == 0)
        Log.push_back("er");
    std::copy_n(in, count, out);
    normalisation = std::min(normalisation, TapNormalisation);
}

// An equalizer that tags the signal: slot s adds 1000 x (s + 1).
void TagEQ(int slot, float** channels, float**, int count, int channelCount)
{
    Log.push_back("eq" + std::to_string(slot));
    for (int c = 0; c < channelCount; ++c)
        for (int i = 0; i < count; ++i)
            channels[c][i] += 1000.0f * (slot + 1);
}

void LogDynamics(float**, float** source, float**, float** destination, int count, int channels)
{
    Log.push_back("dyn");
    for (int c = 0; c < channels; ++c)
        std::copy_n(source[c], count, destination[c]);
}

// Late networks: pass-through, silent, or one that puts out a fixed value.
class ConstantNetwork : public MRS::Processor
{
public:
    explicit ConstantNetwork(float value_, bool pass_ = false) : value(value_), pass(pass_) {}
    void ProcessChannel(int, float* in, float* out, int samples) override
    {
        for (int i = 0; i < samples; ++i)
            out[i] = pass ? in[i] : value;
    }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        for (int c = 0; c < channels; ++c)
            ProcessChannel(c, in[c], out[c], samples);
    }
    float value;
    bool pass;
};

// A module with every generator off, wet only, and the stand-ins installed.
struct Rig
{
    explicit Rig(int channels = 2, double rate = 48000, int samples = 64)
        : module(rate, channels, 1024), in(2 * channels, samples), out(channels, samples), n(samples)
    {
        Log.clear();
        TapNormalisation = 1.0;
        MVastcavePlugin& p = module.plugin;
        for (auto& g : p.early)
        {
            g.tapRenderer = &PassTaps;
            SetSwitch(g.group, false);
        }
        for (auto& g : p.late)
            SetSwitch(g.group, false);
        for (auto& eq : p.eq)
            eq.standIn = &TagEQ;
        SetSwitch(p.dynamics.pre, true);
        p.dynamics.standIn = &LogDynamics;
        p.dynamics.enabled = false;
        p.eq[0].location.SetIndex(MVastcaveEQLocation::Reverb);
        p.eq[1].location.SetIndex(MVastcaveEQLocation::Reverb);
        p.eq[0].standIn = nullptr;
        p.eq[1].standIn = nullptr;
        SetValue(p.dryWet, 1.0);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < samples; ++i)
                in[c][i] = static_cast<float>(std::sin(0.3 * (i + 1) + c));
    }

    MVastcavePlugin& Plugin() { return module.plugin; }
    void Late(int index, float value, bool pass = false)
    {
        Plugin().late[index].network = std::make_unique<ConstantNetwork>(value, pass);
        Plugin().late[index].active = 1;
        SetSwitch(Plugin().late[index].group, true);
    }
    void Run() { Plugin().ProcessBasicPlugin(in.Get(), out.Get(), n); }

    VastcaveModule module;
    Channels in;
    Channels out;
    int n;
};

} // namespace

// The edge cases of the generator mixing, as factors of the input on the
// output (wet only).
TEST(VastcaveProcess, GeneratorMixing)
{
    float const equal = std::cos(0.5f * 1.57079637f);
    struct
    {
        char const* name;
        bool parallel;
        bool compensation;
        double earlyLate;
        std::vector<int> early;
        std::vector<int> late; // silent late generators with "Early" off
        double normalisation;
        float factor;
        std::vector<std::pair<int, double>> inputs = {};  // early generator, "Input"
        std::vector<std::pair<int, double>> outputs = {}; // early generator, "Output"
    } const cases[] = {
        {"serial single ER", false, true, 0.5, {0}, {}, 0.5, 0.5f * equal},
        {"norm above 10000 counts as 1", false, true, 0.5, {0}, {}, 1e6, equal},
        {"early scaled once across two LR", false, false, 0.5, {0}, {0, 1}, 1.0, equal},
        {"ER 1 off, ER 2 on", false, true, 0.0, {1}, {}, 1.0, SqrtHalf},
        {"ER 2 without compensation", false, false, 0.0, {1}, {}, 1.0, 1.0f},
        {"parallel three", true, true, 0.0, {0, 1, 2}, {}, 1.0, 3.0f / std::sqrt(3.0f)},
        {"parallel three uncompensated", true, false, 0.0, {0, 1, 2}, {}, 1.0, 3.0f},
        {"parallel Input and Output inert",
         true,
         true,
         0.0,
         {0, 1, 2},
         {},
         1.0,
         3.0f / std::sqrt(3.0f),
         {{1, 2.0}, {2, 1.0}},
         {{1, 0.0}, {2, 2.0}}},
        {"parallel early factor", true, false, 0.5, {0}, {}, 1.0, equal},
    };
    for (auto const& c : cases)
    {
        Rig rig;
        MVastcavePlugin& p = rig.Plugin();
        TapNormalisation = c.normalisation;
        SetSwitch(p.parallel, c.parallel);
        SetSwitch(p.gainCompensation, c.compensation);
        SetValue(p.earlyLate, c.earlyLate);
        for (int g : c.early)
            SetSwitch(p.early[g].group, true);
        for (int g : c.late)
            rig.Late(g, 0.0f);
        for (auto const& [g, v] : c.inputs)
            SetValue(p.early[g].input, v);
        for (auto const& [g, v] : c.outputs)
            SetValue(p.early[g].output, v);
        rig.Run();
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < rig.n; ++i)
                ASSERT_NEAR(rig.out[ch][i], rig.in[ch][i] * c.factor, 2e-6f) << c.name << " " << ch << " " << i;
    }
}

// A late generator with "Early" on mixes with the early factor and leaves
// the early sum unscaled; with "Early" off it scales it once.
// The kept early and late factors are the cosine and sine of each angle,
// bit for bit, through an angle that holds, changes, comes back, and takes
// a zero of either sign and the ends of the early/late range.
TEST(VastcaveProcess, TheKeptMixFactorsAreThoseOfEachAngle)
{
    float const halfPi = 1.57079637f;
    float const angles[] = {0.25f * halfPi, 0.25f * halfPi, 0.5f * halfPi, 0.25f * halfPi, 0.0f,          -0.0f,
                            0.0f,           halfPi,         halfPi,        0.3f * halfPi,  0.25f * halfPi};
    MVastcavePlugin::MixFactors kept;
    for (float const theta : angles)
    {
        float early = 2.0f;
        float late = 2.0f;
        kept.Of(theta, early, late);
        EXPECT_EQ(std::bit_cast<std::uint32_t>(std::cos(theta)), std::bit_cast<std::uint32_t>(early)) << theta;
        EXPECT_EQ(std::bit_cast<std::uint32_t>(std::sin(theta)), std::bit_cast<std::uint32_t>(late)) << theta;
    }
}

TEST(VastcaveProcess, LateGeneratorsMixIntoTheChain)
{
    float const theta = 0.25f * 1.57079637f;
    for (bool earlyShare : {false, true})
    {
        Rig rig;
        MVastcavePlugin& p = rig.Plugin();
        SetValue(p.earlyLate, 0.25);
        SetSwitch(p.gainCompensation, false);
        rig.Late(0, 0.0f, true);
        SetSwitch(p.late[0].early, earlyShare);
        SetValue(p.late[0].input, 0.0);
        rig.Run();
        float const factor = earlyShare ? std::cos(theta) * std::cos(theta) : std::sin(theta);
        // Serial: the late generator replaces nothing ("Output" 1 adds it);
        // with "Early" on the balance scales the whole chain once more.
        for (int i = 0; i < rig.n; ++i)
            ASSERT_NEAR(rig.out[0][i], rig.in[0][i] * factor, 2e-6f) << earlyShare << " " << i;
    }
}

TEST(VastcaveProcess, EqualizerAndDynamicsLocations)
{
    using L = MVastcaveEQLocation;
    struct
    {
        bool pre;
        bool dynamics;
        int location0;
        int location1;
        std::vector<std::string> order;
    } const cases[] = {
        {false, true, L::InputAfterDynamics, L::Reverb, {"eq0", "er", "eq1", "dyn"}},
        {true, false, L::InputAfterDynamics, L::Input, {"eq0", "eq1", "er"}},
        {true, true, L::InputAfterDynamics, L::Input, {"eq1", "dyn", "eq0", "er"}},
        {true, true, L::ReverbAfterDynamics, L::Reverb, {"dyn", "er", "eq1", "eq0"}},
        {false, true, L::ReverbAfterDynamics, L::Reverb, {"er", "eq1", "dyn", "eq0"}},
        {false, false, L::Output, L::ReverbAfterDynamics, {"er", "eq1", "eq0"}},
        {false, false, L::Output, L::Output, {"er", "eq0", "eq1"}},
    };
    for (auto const& c : cases)
    {
        Rig rig;
        MVastcavePlugin& p = rig.Plugin();
        SetSwitch(p.early[0].group, true);
        SetSwitch(p.dynamics.pre, c.pre);
        p.dynamics.enabled = c.dynamics;
        p.eq[0].location.SetIndex(c.location0);
        p.eq[1].location.SetIndex(c.location1);
        p.eq[0].standIn = &TagEQ;
        p.eq[1].standIn = &TagEQ;
        rig.Run();
        EXPECT_EQ(Log, c.order) << c.pre << c.dynamics << c.location0 << c.location1;
    }
}

// The dry signal of the dry/wet is the caller's input, not the equalised one.
TEST(VastcaveProcess, DryIsTheUnprocessedInput)
{
    Rig rig;
    MVastcavePlugin& p = rig.Plugin();
    SetSwitch(p.early[0].group, true);
    p.eq[0].standIn = &TagEQ;
    p.eq[0].location.SetIndex(MVastcaveEQLocation::Input);
    SetValue(p.dryWet, 0.0);
    Channels const before = rig.in;
    rig.Run();
    EXPECT_EQ(rig.out.data, std::vector<std::vector<float>>(before.data.begin(), before.data.begin() + 2));
    EXPECT_EQ(rig.in.data, before.data) << "the input is never written";
}

TEST(VastcaveProcess, AuditionMidWinsAndClearsTheOtherChannels)
{
    Rig rig(4);
    MVastcavePlugin& p = rig.Plugin();
    SetSwitch(p.early[0].group, true);
    SetValue(p.earlyLate, 0.0);
    // Both on, set behind the exclusion's back (host state can hold both).
    *p.mid.GetVariable() = 1;
    *p.side.GetVariable() = 1;
    rig.Run();
    for (int i = 0; i < rig.n; ++i)
    {
        float const m = (rig.in[0][i] + rig.in[1][i]) * 0.5f;
        ASSERT_NEAR(rig.out[0][i], m, 1e-6f);
        ASSERT_NEAR(rig.out[1][i], m, 1e-6f);
        ASSERT_EQ(rig.out[2][i], 0.0f);
        ASSERT_EQ(rig.out[3][i], 0.0f);
    }
}

TEST(VastcaveProcess, RightDelayDelaysOneChannelAndClearsOnAChangeOfSide)
{
    Rig rig(2, 48000, 1024);
    MVastcavePlugin& p = rig.Plugin();
    SetSwitch(p.early[0].group, true);
    SetValue(p.earlyLate, 0.0);
    SetValue(p.rightDelay, -0.01);
    std::fill(rig.in[0].begin(), rig.in[0].end(), 0.0f);
    std::fill(rig.in[1].begin(), rig.in[1].end(), 0.0f);
    rig.in[0][0] = 1.0f;
    rig.in[1][0] = 1.0f;
    rig.Run();
    EXPECT_EQ(rig.out[0][480], 1.0f);
    EXPECT_EQ(rig.out[0][0], 0.0f);
    EXPECT_EQ(rig.out[1][0], 1.0f);

    // Right channel delayed: the line fills with the right channel's past.
    SetValue(p.rightDelay, 0.001);
    std::fill(rig.in[1].begin(), rig.in[1].end(), 0.5f);
    rig.Run();
    // Back to the left: none of the right channel's samples may come out
    // on the left.
    SetValue(p.rightDelay, -0.001);
    std::fill(rig.in[1].begin(), rig.in[1].end(), 0.0f);
    std::fill(rig.in[0].begin(), rig.in[0].end(), 0.0f);
    rig.Run();
    for (int i = 0; i < rig.n; ++i)
        ASSERT_EQ(rig.out[0][i], 0.0f) << i;

    // 0.00001 s at 44.1 kHz rounds to no delay.
    Rig small(2, 44100, 64);
    SetSwitch(small.Plugin().early[0].group, true);
    SetValue(small.Plugin().earlyLate, 0.0);
    SetValue(small.Plugin().rightDelay, 0.00001);
    small.Run();
    for (int i = 0; i < small.n; ++i)
        ASSERT_EQ(small.out[1][i], small.in[1][i]);
}

TEST(VastcaveProcess, TheLongestRightDelayAtTheHighestRateDelaysByExactlyItsLength)
{
    // 0.1 s either way at 192 kHz: the line grows within the storage set up
    // for it to the whole delay, and the delayed channel carries the other
    // one's impulse that many samples late, the other one passing at once.
    constexpr double Rate = 192000;
    constexpr int Block = 1024;
    int const longest = static_cast<int>(std::lround(MVastcavePlugin::MaximumRightDelay * Rate));
    for (double delay : {MVastcavePlugin::MaximumRightDelay, -MVastcavePlugin::MaximumRightDelay})
    {
        SCOPED_TRACE(delay);
        Rig rig(2, Rate, Block);
        MVastcavePlugin& p = rig.Plugin();
        SetSwitch(p.early[0].group, true);
        SetValue(p.earlyLate, 0.0);
        SetValue(p.rightDelay, delay);
        int const late = delay > 0 ? 1 : 0;
        std::vector<int> impulses[2];
        for (int block = 0; block * Block <= longest; ++block)
        {
            for (int c = 0; c < 2; ++c)
                std::fill(rig.in[c].begin(), rig.in[c].end(), 0.0f);
            if (block == 0)
                rig.in[0][0] = rig.in[1][0] = 1.0f;
            rig.Run();
            for (int c = 0; c < 2; ++c)
                for (int i = 0; i < Block; ++i)
                    if (rig.out[c][i] != 0.0f)
                    {
                        EXPECT_EQ(rig.out[c][i], 1.0f);
                        impulses[c].push_back(block * Block + i);
                    }
        }
        EXPECT_EQ(impulses[late], std::vector<int>{longest});
        EXPECT_EQ(impulses[1 - late], std::vector<int>{0});
        EXPECT_EQ(p.rightDelayLine.GetDelayLength(), longest);
    }
}

// A runaway network is held to [-100, 100]; a sample that is not a number
// leaves as 0 and the generator is reported for rebuilding.
TEST(VastcaveProcess, LateNetworkOutputIsContained)
{
    struct
    {
        float value;
        float expected;
        bool failed;
    } const cases[] = {{1e6f, 100.0f, false},
                       {-500.0f, -100.0f, false},
                       {std::numeric_limits<float>::quiet_NaN(), 0.0f, true},
                       {std::numeric_limits<float>::infinity(), 0.0f, true}};
    for (auto const& c : cases)
    {
        Rig rig;
        MVastcavePlugin& p = rig.Plugin();
        SetValue(p.earlyLate, 1.0);
        SetSwitch(p.gainCompensation, false);
        rig.Late(0, c.value);
        p.TakeUpdateNeeded();
        rig.Run();
        // Serial, no early generator: the late share of the clamped value.
        float const late = std::sin(1.57079637f);
        for (int i = 0; i < rig.n; ++i)
            ASSERT_NEAR(rig.out[0][i], c.expected * late, 1e-4f) << c.value;
        EXPECT_EQ(p.late[0].NetworkFailed(), c.failed);
        EXPECT_EQ(p.IsUpdateNeeded(), c.failed);
    }
}

TEST(VastcaveProcess, AllGeneratorsOffIsSilentWetAndTheInputDry)
{
    for (double mix : {1.0, 0.0})
    {
        Rig rig;
        SetValue(rig.Plugin().dryWet, mix);
        rig.Run();
        for (int i = 0; i < rig.n; ++i)
            ASSERT_EQ(rig.out[1][i], mix == 1.0 ? 0.0f : rig.in[1][i]);
    }
}

TEST(VastcaveProcess, HostProcessingInPlaceKeepsTheDrySignal)
{
    Rig rig;
    MVastcavePlugin& p = rig.Plugin();
    SetSwitch(p.early[0].group, true);
    SetValue(p.earlyLate, 0.0);
    SetValue(p.dryWet, 0.5);
    Channels expected = rig.in;
    rig.Run();
    expected.data.resize(2);
    std::vector<float*> pointers = {rig.in[0].data(), rig.in[1].data(), rig.in[2].data(), rig.in[3].data()};
    rig.Plugin().ProcessBasicPlugin(pointers.data(), pointers.data(), rig.n);
    for (int i = 0; i < rig.n; ++i)
        ASSERT_NEAR(rig.in[0][i], rig.out[0][i], 1e-6f);
}

// With the first early generator on, the output is not cleared first: that
// generator writes every sample before anything reads it. Whatever the host
// leaves in its output buffer (silence, negative values whose products with a
// weight of 0 would be -0, not-a-number, or the input itself in place), the
// result is the same to the bit, signed zeros of the input included.
TEST(VastcaveProcess, TheFirstEarlyGeneratorOverwritesAnUnclearedOutput)
{
    struct Case
    {
        int channels;
        bool parallel;
        double cross;
        std::vector<int> early;
        bool late;
    };
    Case const cases[] = {{2, false, 0.0, {0}, false},  {2, false, 0.5, {0}, false},    {2, false, 1.0, {0, 1}, true},
                          {2, true, 0.7, {0, 2}, true}, {1, false, 0.5, {0, 1}, false}, {2, true, 0.0, {0}, false}};
    auto run = [](Case const& c, float fill, bool inPlace)
    {
        Rig rig(c.channels);
        MVastcavePlugin& p = rig.Plugin();
        SetSwitch(p.parallel, c.parallel);
        SetValue(p.earlyLate, 0.3);
        for (int g : c.early)
        {
            SetSwitch(p.early[g].group, true);
            SetValue(p.early[g].cross, c.cross);
            SetValue(p.early[g].input, 0.6);
        }
        if (c.late)
            rig.Late(0, 0.0f, true);
        for (int ch = 0; ch < c.channels; ++ch)
            for (int i = 0; i < rig.n; i += 3)
                rig.in[ch][i] = i % 2 == 0 ? -0.0f : 0.0f;
        for (int ch = 0; ch < c.channels; ++ch)
            std::fill(rig.out[ch].begin(), rig.out[ch].end(), fill);
        if (!inPlace)
        {
            rig.Run();
            return rig.out.data;
        }
        for (int ch = 0; ch < c.channels; ++ch)
            rig.in.pointers[ch] = rig.out.pointers[ch];
        for (int ch = 0; ch < c.channels; ++ch)
            rig.out[ch] = rig.in[ch];
        rig.Plugin().ProcessBasicPlugin(rig.in.Get(), rig.out.Get(), rig.n);
        return rig.out.data;
    };
    auto bits = [](std::vector<std::vector<float>> const& channels)
    {
        std::vector<std::uint32_t> all;
        for (std::vector<float> const& channel : channels)
            for (float v : channel)
                all.push_back(std::bit_cast<std::uint32_t>(v));
        return all;
    };
    for (Case const& c : cases)
    {
        auto const expected = bits(run(c, 0.0f, false));
        for (float const fill : {-1.0f, std::numeric_limits<float>::quiet_NaN()})
            EXPECT_EQ(bits(run(c, fill, false)), expected) << c.channels << " " << c.parallel << " " << c.cross;
        EXPECT_EQ(bits(run(c, 0.0f, true)), expected)
            << c.channels << " " << c.parallel << " " << c.cross << " in place";
    }
}

// Every block starts the generators' output as silence, however the first
// generator to run fills it: what the buffer held before the block (here
// NaN or a pattern) never reaches the output, for every tap mode, with and
// without a late generator after it, and with none at all.
TEST(VastcaveProcess, TheGeneratorsOutputStartsEveryBlockSilent)
{
    using Mode = MVastcaveERMode;
    struct Case
    {
        int channels;
        bool parallel;
        std::vector<std::pair<int, int>> early; // generator, mode
        bool late;
    };
    Case const cases[] = {
        {2, false, {{0, Mode::Direct}}, false},
        {2, false, {{0, Mode::Diffuser}}, false},
        {2, false, {{0, Mode::Room}}, false},
        {2, false, {{0, Mode::Reverb1}}, false},
        {2, false, {{0, Mode::Reverb2}}, false},
        {2, false, {{0, Mode::Canyon}}, false},
        {2, false, {{0, Mode::Ringer}}, false},
        {1, false, {{0, Mode::Direct}}, false},
        {1, false, {{0, Mode::Reverb2}}, true},
        {2, false, {{1, Mode::Room}}, false},
        {2, true, {{2, Mode::Canyon}, {3, Mode::Reverb1}}, true},
        {2, false, {{0, Mode::Ringer}, {1, Mode::Diffuser}}, true},
        {2, false, {}, true},
        {2, true, {}, true},
        {2, false, {}, false},
    };
    constexpr int Blocks = 4;
    auto run = [](Case const& c, MVastcavePlugin& taps, bool poison, float fill)
    {
        Rig rig(c.channels);
        MVastcavePlugin& p = rig.Plugin();
        // Offline a block waits for the lines' storage: every run the same.
        p.processingFlags = 1;
        rig.module.Setup(48000, c.channels);
        CopyTaps(taps, p);
        SetSwitch(p.parallel, c.parallel);
        SetValue(p.earlyLate, 0.3);
        for (auto const& [g, mode] : c.early)
        {
            p.early[g].tapRenderer = nullptr;
            p.early[g].mode.SetIndex(mode);
            SetValue(p.early[g].length, 0.002);
            SetSwitch(p.early[g].group, true);
        }
        if (c.late)
            rig.Late(0, 0.25f, true);
        std::vector<std::uint32_t> all;
        for (int b = 0; b < Blocks; ++b)
        {
            if (poison)
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < rig.n; ++i)
                        p.GetGeneratorOutput()[ch][i] = std::isnan(fill) ? fill : fill * static_cast<float>(i + ch);
            rig.Run();
            for (int ch = 0; ch < c.channels; ++ch)
                for (float v : rig.out[ch])
                    all.push_back(std::bit_cast<std::uint32_t>(v));
        }
        return all;
    };
    for (Case const& c : cases)
    {
        // Every run with the same start taps.
        Rig taps(c.channels);
        auto const expected = run(c, taps.Plugin(), false, 0.0f);
        for (float const fill : {std::numeric_limits<float>::quiet_NaN(), 0.375f})
            EXPECT_EQ(run(c, taps.Plugin(), true, fill), expected)
                << (&c - cases) << " " << c.channels << " channels, " << c.early.size() << " early, late " << c.late
                << ", fill " << fill;
    }
}

} // namespace MVastcaveProcessTestFile
