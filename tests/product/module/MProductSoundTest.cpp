// What the shipped product sounds like through its hosts' faces: the built
// bundle (VST 3) and module file (VST 2) in the project's test hosts, driven
// block by block with parameter changes at chosen moments. Every control at
// every value, set before processing or in the middle of a sound, leaves a
// reverb that keeps sounding and stays finite; a change while the product
// sleeps on silence lets the next impulse ring as if it had been made
// beforehand; a control's default plays what setting that value plays, and
// a nudge of a hundredth moves the decay only a little; a loaded state
// plays what the same values set by the host play.
//
// Every instance plays the same at the same values: the patch carries the
// reverbs' early taps (the process-wide, clock-seeded generator would give
// each instance its own, and the serial blend would carry them into the
// whole tail), so renders that should agree do so from the first sample.
// The runs stay short: every instance costs a fifth of a second of set-up.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "MProductVST3Session.h"
#include "ProductTestEngines.h"
#include "Vst2Abi.h"
#include "hosts/HostTestSupport.h"
#include "MVst2TestHost.h"
#include "DriftBuildPaths.h"

namespace
{
constexpr double Rate = 48000.0;
constexpr int Block = 128;
constexpr int Published = 26;
// The identifiers of the published controls are their positions.
constexpr int Out = 5, Mode = 9, X = 10, Y = 11, Size = 13, EarlyLate = 15, ParSer = 16, Resonate = 21, Inertia = 22;
// The early part: the longest predelay and early reflections the defaults
// give (16 ms and 100 ms), with room; decays are measured after it.
constexpr double EarlyPart = 0.2;

using Stereo = ProductTest::Stereo;

// One product instance behind one host face.
class Instance
{
public:
    virtual ~Instance() = default;
    virtual bool Open(bool offline) = 0;
    // A host parameter change, heard from the next block on.
    virtual void Set(int id, double value) = 0;
    // The value the host reads back.
    virtual double Get(int id) = 0;
    virtual void Run(float const* const in[2], float* const out[2]) = 0;
    // Stopped and started again as around a host's set-up change.
    virtual bool Restart() = 0;
};

class VST3Instance : public Instance
{
public:
    bool Open(bool offline) override
    {
        std::string error;
        bool const opened = session.Open(DRIFT_PRODUCT_BUNDLE, Rate, Block, offline, error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }
    void Set(int id, double value) override { session.SetParameter(static_cast<Steinberg::Vst::ParamID>(id), value); }
    bool Restart() override { return session.Restart(); }
    std::vector<char> GetState() { return session.GetState(); }
    bool SetState(std::vector<char> const& blob) { return session.SetState(blob); }
    double Get(int id) override { return session.GetParameter(static_cast<Steinberg::Vst::ParamID>(id)); }
    void Run(float const* const in[2], float* const out[2]) override
    {
        for (int c = 0; c < 2; ++c)
            std::copy_n(in[c], Block, session.Input(c));
        EXPECT_EQ(Steinberg::kResultOk, session.Process());
        for (int c = 0; c < 2; ++c)
            std::copy_n(session.Output(c), Block, out[c]);
    }

private:
    MProductVST3Session session;
};

class VST2Instance : public Instance
{
public:
    ~VST2Instance() override { host.Unload(); }
    bool Open(bool offline) override
    {
        if (!host.Load(DRIFT_PRODUCT_VST2_MODULE))
        {
            ADD_FAILURE() << host.GetError();
            return false;
        }
        host.processLevel = offline ? Vst2::ProcessLevel::Offline : Vst2::ProcessLevel::Realtime;
        Vst2::AEffect* const effect = host.Create();
        if (effect == nullptr)
        {
            ADD_FAILURE() << "no effect";
            return false;
        }
        inputs = effect->numInputs;
        host.Dispatch(Vst2::Eff::Open);
        host.Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, static_cast<float>(Rate));
        host.Dispatch(Vst2::Eff::SetBlockSize, 0, Block);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        return true;
    }
    void Set(int id, double value) override { host.SetParameter(id, static_cast<float>(value)); }
    bool Restart() override
    {
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 0);
        host.Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        return true;
    }
    double Get(int id) override { return host.GetParameter(id); }
    void Run(float const* const in[2], float* const out[2]) override
    {
        // A side-chain input, where there is one, hears silence.
        std::vector<float*> pins(static_cast<std::size_t>(std::max(inputs, 2)), silence.data());
        for (int c = 0; c < 2; ++c)
        {
            std::copy_n(in[c], Block, copies[c].data());
            pins[static_cast<std::size_t>(c)] = copies[c].data();
        }
        host.ProcessReplacing(pins.data(), const_cast<float**>(out), Block);
    }

private:
    MVst2TestHost host;
    int inputs = 2;
    std::array<std::vector<float>, 2> copies{std::vector<float>(Block), std::vector<float>(Block)};
    std::vector<float> silence = std::vector<float>(Block, 0.0f);
};

enum class Face
{
    VST3,
    VST2
};

std::unique_ptr<Instance> Make(Face face)
{
    if (face == Face::VST3)
        return std::make_unique<VST3Instance>();
    return std::make_unique<VST2Instance>();
}

// A render: optional noise, an impulse, parameter changes at
// block boundaries (block -1: before processing starts), optionally paced.
struct Script
{
    struct Change
    {
        int block;
        int id;
        double value;
    };
    double noiseFrom = 0.0;
    double noiseTo = 0.0;
    double impulseAt = 0.0;
    double seconds = 1.0;
    std::vector<Change> changes;
    // Sleeps this long after each block of the given span, so that work
    // handed to other threads can finish as it would in a host.
    int pacedFromBlock = 0;
    int pacedToBlock = 0;
    std::chrono::microseconds pace{0};
    // Called before each block (after its changes), as a host's main
    // thread acts between two blocks.
    std::function<void(int block)> beforeBlock;
};

std::size_t At(double seconds)
{
    return static_cast<std::size_t>(std::llround(seconds * Rate));
}

int BlockOf(double seconds)
{
    return static_cast<int>(seconds * Rate) / Block;
}

// Plays a script on an open instance.
Stereo Play(Instance& instance, Script const& script)
{
    Stereo out;
    int const blocks = static_cast<int>(std::ceil(script.seconds * Rate / Block));
    std::size_t const impulse = At(script.impulseAt);
    std::size_t const noiseFrom = At(script.noiseFrom);
    std::size_t const noiseTo = At(script.noiseTo);
    for (auto& channel : out)
        channel.assign(static_cast<std::size_t>(blocks) * Block, 0.0f);
    for (Script::Change const& c : script.changes)
        if (c.block < 0)
            instance.Set(c.id, c.value);
    std::array<std::vector<float>, 2> in{std::vector<float>(Block), std::vector<float>(Block)};
    std::uint32_t state = 12345u;
    for (int b = 0; b < blocks; ++b)
    {
        for (Script::Change const& c : script.changes)
            if (c.block == b)
                instance.Set(c.id, c.value);
        if (script.beforeBlock)
            script.beforeBlock(b);
        for (int i = 0; i < Block; ++i)
        {
            std::size_t const n = static_cast<std::size_t>(b) * Block + static_cast<std::size_t>(i);
            for (int c = 0; c < 2; ++c)
            {
                float x = 0.0f;
                if (n >= noiseFrom && n < noiseTo)
                {
                    state = state * 1664525u + 1013904223u;
                    x = 0.25f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
                }
                if (n == impulse)
                    x += 1.0f;
                in[static_cast<std::size_t>(c)][static_cast<std::size_t>(i)] = x;
            }
        }
        float const* const ins[2] = {in[0].data(), in[1].data()};
        float* const outs[2] = {out[0].data() + static_cast<std::size_t>(b) * Block,
                                out[1].data() + static_cast<std::size_t>(b) * Block};
        instance.Run(ins, outs);
        if (b >= script.pacedFromBlock && b < script.pacedToBlock)
            std::this_thread::sleep_for(script.pace);
    }
    return out;
}

// A fresh instance playing a script.
Stereo Render(Face face, Script const& script, bool offline)
{
    std::unique_ptr<Instance> instance = Make(face);
    if (!instance->Open(offline))
        return {};
    return Play(*instance, script);
}

bool AllFinite(Stereo const& s)
{
    return ProductTest::AllFinite(s);
}

float Peak(Stereo const& s, double from, double to)
{
    return ProductTest::Peak(s, At(from), At(to));
}

double Rms(Stereo const& s, double from, double to)
{
    std::size_t count = 0;
    double const sum = ProductTest::SumOfSquares(s, At(from), At(to), count);
    return count > 0 ? std::sqrt(sum / static_cast<double>(count)) : 0.0;
}

// The first sample, counted from `from`, at which the two renders differ;
// -1 when none does.
long FirstDifference(Stereo const& a, Stereo const& b, double from)
{
    return ProductTest::FirstDifference(a, b, At(from));
}

// The largest level distance, in dB, of two renders' decay curves
// (Schroeder's backward-integrated energy of both channels) from `from`,
// both measured against the first's energy there, down to `floorDb` of it:
// a changed decay rate, level or delay all show.
double DecayDistance(Stereo const& a, Stereo const& b, double from, double floorDb)
{
    return ProductTest::DecayDistance(a, b, At(from), floorDb);
}

std::string Describe(int id, double value, char const* when)
{
    return "control " + std::to_string(id) + " = " + std::to_string(value) + " " + when;
}

// ---------------------------------------------------------------------------
// every control, every value, every moment

void PrintTo(Face face, std::ostream* os)
{
    *os << (face == Face::VST3 ? "VST3" : "VST2");
}

class EveryControl : public HostTest, public ::testing::WithParamInterface<std::tuple<Face, int>>
{
};

TEST_P(EveryControl, KeepsTheReverbSoundingAtEveryValueAndMoment)
{
    auto const [face, id] = GetParam();
    // Noise from 0.05 s to 0.25 s, an impulse at 0.3 s. The change comes
    // before processing starts (after a restart, as around a host's set-up
    // change) or mid-stream with the impulse's block, from the other end of
    // the control's range. Real-time processing: a rebuilt network arrives
    // from the worker while the noise's tail and the impulse already ring.
    struct Moment
    {
        char const* name;
        int block;
    } const moments[] = {{"before processing", -1}, {"mid-stream", BlockOf(0.3)}};
    std::unique_ptr<Instance> instance = Make(face);
    ASSERT_TRUE(instance->Open(false));
    for (double value : {0.0, 0.25, 0.5, 0.75, 1.0})
        for (Moment const& m : moments)
        {
            Script script;
            script.noiseFrom = 0.05;
            script.noiseTo = 0.25;
            script.impulseAt = 0.3;
            script.seconds = 0.8;
            if (m.block >= 0)
                script.changes.push_back({-1, id, value < 0.5 ? 1.0 : 0.0});
            script.changes.push_back({m.block, id, value});
            ASSERT_TRUE(instance->Restart());
            Stereo const out = Play(*instance, script);
            std::string const what = Describe(id, value, m.name);
            EXPECT_TRUE(AllFinite(out)) << what;
            // "Wet" at 0 is the one setting that silences the reverb (the
            // dry signal, coupled to it, has ended by then).
            if (id == 0 && value == 0.0)
                EXPECT_LT(Peak(out, script.impulseAt + 0.45, script.impulseAt + 0.5), 1e-6f)
                    << what << ": no wet signal at Wet 0";
            else
                EXPECT_GT(Peak(out, script.impulseAt + 0.45, script.impulseAt + 0.5), 1e-9f)
                    << what << ": the tail ends within 0.5 s of the impulse";
        }
}

INSTANTIATE_TEST_SUITE_P(ProductSound, EveryControl,
                         ::testing::Combine(::testing::Values(Face::VST3, Face::VST2), ::testing::Range(0, Published)),
                         [](::testing::TestParamInfo<std::tuple<Face, int>> const& info)
                         {
                             return std::string(std::get<0>(info.param) == Face::VST3 ? "VST3" : "VST2") + "_Control" +
                                    std::to_string(std::get<1>(info.param));
                         });

// ---------------------------------------------------------------------------
// a change while the product sleeps on silence

struct SleepCase
{
    char const* name;
    int id;
    double value;
    bool paced;
};

void PrintTo(SleepCase const& c, std::ostream* os)
{
    *os << c.name;
}

class AChangeWhileAsleep : public HostTest, public ::testing::WithParamInterface<SleepCase>
{
};

// A fresh instance with the value set before processing, rendered offline:
// what a change while asleep must ring like. A paced case and an unpaced one
// share it, so it is rendered once for both in a process (every instance
// plays the same at the same values).
Stereo const& SetBeforehandRender(int id, double value)
{
    static std::map<std::pair<int, double>, Stereo> renders;
    auto const key = std::make_pair(id, value);
    auto found = renders.find(key);
    if (found == renders.end())
    {
        Script reference;
        reference.impulseAt = 0.1;
        reference.seconds = 1.3;
        reference.changes = {{-1, id, value}};
        found = renders.emplace(key, Render(Face::VST3, reference, true)).first;
    }
    return found->second;
}

TEST_P(AChangeWhileAsleep, LetsTheNextImpulseRingAsIfSetBeforehand)
{
    SleepCase const c = GetParam();
    // The product starts asleep on silence: one change, a second of
    // silence, an impulse. Unpaced, the rebuilt network arrives while the
    // impulse already rings; paced, before it.
    Script script;
    script.impulseAt = 1.1;
    script.seconds = 2.3;
    script.changes = {{BlockOf(0.1), c.id, c.value}};
    if (c.paced)
    {
        script.pacedFromBlock = BlockOf(0.1);
        script.pacedToBlock = BlockOf(1.1);
        script.pace = std::chrono::microseconds(1500);
    }
    Stereo const out = Render(Face::VST3, script, false);
    ASSERT_FALSE(out[0].empty());
    // The same value set before processing, rendered offline.
    Stereo const& expected = SetBeforehandRender(c.id, c.value);
    ASSERT_FALSE(expected[0].empty());
    EXPECT_TRUE(AllFinite(out));
    double const late = Rms(out, 1.1 + 0.3, 1.1 + 0.8);
    double const wanted = Rms(expected, 0.1 + 0.3, 0.1 + 0.8);
    ASSERT_GT(wanted, 0.0);
    double const db = 20.0 * std::log10(std::max(late, 1e-30) / wanted);
    EXPECT_LT(std::fabs(db), 3.0) << c.name << ": the late tail is " << db << " dB from the one set beforehand";
    EXPECT_GT(Peak(out, 1.1 + 1.0, 1.1 + 1.2), 1e-7f) << c.name << ": the tail has ended within a second";
}

INSTANTIATE_TEST_SUITE_P(ProductSound, AChangeWhileAsleep,
                         ::testing::Values(SleepCase{"Size06", Size, 0.6, false}, SleepCase{"X0", X, 0.0, false},
                                           SleepCase{"Y0", Y, 0.0, false}, SleepCase{"Mode0", Mode, 0.0, false},
                                           SleepCase{"Size06Paced", Size, 0.6, true},
                                           SleepCase{"X0Paced", X, 0.0, true}, SleepCase{"Y0Paced", Y, 0.0, true},
                                           SleepCase{"Mode0Paced", Mode, 0.0, true}),
                         [](::testing::TestParamInfo<SleepCase> const& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// defaults play what they say

class EveryDefault : public HostTest, public ::testing::WithParamInterface<int>
{
};

// An impulse and a second and a half of its tail, offline.
Script ImpulseScript()
{
    Script script;
    script.impulseAt = 0.0;
    script.seconds = 1.5;
    return script;
}

// A fresh instance as it starts, playing the impulse: what every control's
// default must play. Every instance plays the same at the same values, so
// the render is made once in a process (a run of the whole suite in one
// process renders it once, not once per control), and every later case
// holds its own fresh instances against the first one's.
Stereo const& FreshImpulseRender()
{
    static Stereo const fresh = Render(Face::VST3, ImpulseScript(), true);
    return fresh;
}

TEST_P(EveryDefault, PlaysWhatSettingItPlaysAndANudgeMovesTheSoundALittle)
{
    int const id = GetParam();
    Script const script = ImpulseScript();
    // A fresh instance as it starts.
    Stereo const& fresh = FreshImpulseRender();
    ASSERT_FALSE(fresh[0].empty());
    // A fresh instance with the control set to the value it shows.
    VST3Instance instance;
    ASSERT_TRUE(instance.Open(true));
    double const value = instance.Get(id);
    ASSERT_GE(value, 0.0);
    Script set = script;
    set.changes = {{-1, id, value}};
    Stereo const explicitly = Play(instance, set);
    EXPECT_EQ(-1, FirstDifference(fresh, explicitly, 0.0))
        << "control " << id << " at its value " << value << " plays something else once set";
    // A hundredth either way moves the energy decay only a little.
    for (double nudge : {-0.01, 0.01})
    {
        double const near = std::clamp(value + nudge, 0.0, 1.0);
        // A nudge past an end of the range sets the value itself: a fresh
        // instance set to it is the render made above.
        Stereo moving;
        if (near != value)
        {
            Script moved = script;
            moved.changes = {{-1, id, near}};
            moving = Render(Face::VST3, moved, true);
        }
        Stereo const& out = near != value ? moving : explicitly;
        double const distance = DecayDistance(fresh, out, script.impulseAt + EarlyPart, -30.0);
        // A different decay time, level or delay shows as more (a tenth of a
        // second of delay, or a tenth more decay time, as several dB).
        EXPECT_LT(distance, 1.5) << "control " << id << " from " << value << " to " << near << " moves the decay by "
                                 << distance << " dB";
    }
}

INSTANTIATE_TEST_SUITE_P(ProductSound, EveryDefault, ::testing::Range(0, Published),
                         [](::testing::TestParamInfo<int> const& info)
                         { return "Control" + std::to_string(info.param); });

// ---------------------------------------------------------------------------
// a state load

class ProductSound : public HostTest
{
};

TEST_F(ProductSound, EveryInstancePlaysTheSameFromTheFirstSample)
{
    // The default, the reverbs in series, the third reverb and the ringing
    // early stage on: every reverb and early stage the controls reach.
    struct Setting
    {
        char const* name;
        std::vector<Script::Change> changes;
    } const settings[] = {{"default", {}},
                          {"in series", {{-1, ParSer, 0.0}}},
                          {"third reverb", {{-1, Inertia, 1.0}}},
                          {"ringing", {{-1, Resonate, 1.0}, {-1, Inertia, 0.5}}}};
    for (Setting const& setting : settings)
    {
        Script script;
        script.impulseAt = 0.0;
        script.seconds = 1.0;
        script.changes = setting.changes;
        Stereo const first = Render(Face::VST3, script, true);
        Stereo const second = Render(Face::VST3, script, true);
        EXPECT_EQ(-1, FirstDifference(first, second, 0.0)) << setting.name;
        EXPECT_GT(Rms(first, 0.5, 0.6), 0.0) << setting.name;
    }
}

TEST_F(ProductSound, AStateLoadPlaysWhatTheSameValuesSetByTheHostPlay)
{
    // The reverbs' controls, and the blends and the output gain, whose
    // modules ramp from the value of their previous block: a value set
    // before the first block plays at once, as a loaded one does.
    std::vector<Script::Change> const values = {{-1, 12, 0.3},        {-1, 14, 0.8}, {-1, Size, 0.7}, {-1, 17, 0.2},
                                                {-1, X, 0.2},         {-1, Y, 0.9},  {-1, 18, 0.9},   {-1, ParSer, 0.3},
                                                {-1, EarlyLate, 0.8}, {-1, Out, 0.7}};
    std::vector<char> state;
    {
        VST3Instance source;
        ASSERT_TRUE(source.Open(true));
        Script one;
        one.seconds = Block / Rate;
        one.changes = values;
        Play(source, one);
        state = source.GetState();
    }
    ASSERT_FALSE(state.empty());
    Script script;
    script.impulseAt = 0.0;
    script.seconds = 1.2;
    VST3Instance loaded;
    ASSERT_TRUE(loaded.Open(true));
    ASSERT_TRUE(loaded.SetState(state));
    Stereo const fromState = Play(loaded, script);
    script.changes = values;
    Stereo const fromHost = Render(Face::VST3, script, true);
    EXPECT_EQ(-1, FirstDifference(fromState, fromHost, 0.0));
    EXPECT_GT(Rms(fromState, 0.5, 0.6), 0.0);
}

// The deepest fall, in dB, of a render's 10 ms energy below its running
// level (the mean of the ten windows before) from `from` to `to`.
double DeepestFall(Stereo const& s, double from, double to)
{
    std::size_t const window = At(0.01);
    std::vector<double> energy;
    for (std::size_t start = At(from) - 10 * window; start + window <= std::min(At(to), s[0].size()); start += window)
    {
        double sum = 1e-30;
        for (auto const& channel : s)
            for (std::size_t i = start; i < start + window; ++i)
                sum += static_cast<double>(channel[i]) * channel[i];
        energy.push_back(sum);
    }
    double deepest = 0.0;
    for (std::size_t k = 10; k < energy.size(); ++k)
    {
        double running = 0.0;
        for (std::size_t j = k - 10; j < k; ++j)
            running += energy[j] / 10.0;
        deepest = std::max(deepest, 10.0 * std::log10(running / energy[k]));
    }
    return deepest;
}

// A state of chosen values, made by a host on an instance of its own.
std::vector<char> StateOf(std::vector<Script::Change> const& values)
{
    VST3Instance source;
    if (!source.Open(true))
        return {};
    Script one;
    one.seconds = Block / Rate;
    one.changes = values;
    Play(source, one);
    return source.GetState();
}

TEST_F(ProductSound, AStateLoadWhileTheHostPlaysKeepsTheSoundGoing)
{
    // Steady noise; the same state loaded again changes nothing at all, a
    // new one takes over at a block boundary with nothing but its controls'
    // own glides: no silent gap, no fall of the sound.
    // The wet sound alone: the link of dry to wet off, the dry at 0.
    std::vector<Script::Change> const wetOnly = {{-1, 1, 0.0}, {-1, 2, 0.0}};
    Script script;
    script.noiseTo = 2.0;
    script.seconds = 2.0;
    script.changes = wetOnly;
    Stereo const plain = Render(Face::VST3, script, true);

    VST3Instance same;
    ASSERT_TRUE(same.Open(true));
    int loads = 0;
    script.beforeBlock = [&](int b)
    {
        if (b % BlockOf(0.25) == BlockOf(0.25) - 1)
        {
            ASSERT_TRUE(same.SetState(same.GetState()));
            ++loads;
        }
    };
    Stereo const sameOut = Play(same, script);
    EXPECT_EQ(-1, FirstDifference(sameOut, plain, 0.0)) << "after the same state, loaded " << loads << " times";

    std::vector<char> const other =
        StateOf({{-1, 1, 0.0}, {-1, 2, 0.0}, {-1, 12, 0.4}, {-1, 14, 0.7}, {-1, Size, 0.6}, {-1, X, 0.3}});
    ASSERT_FALSE(other.empty());
    VST3Instance changed;
    ASSERT_TRUE(changed.Open(false));
    script.beforeBlock = [&](int b)
    {
        if (b == BlockOf(1.0))
        {
            ASSERT_TRUE(changed.SetState(other));
        }
    };
    script.pacedFromBlock = 0;
    script.pacedToBlock = BlockOf(2.0);
    script.pace = std::chrono::microseconds(300);
    Stereo const loaded = Play(changed, script);
    EXPECT_LT(DeepestFall(loaded, 0.9, 2.0), 6.0);
    EXPECT_NEAR(0.4, changed.Get(12), 1e-9);
    EXPECT_NEAR(0.3, changed.Get(X), 1e-9);
}

// ---------------------------------------------------------------------------
// what the controls of the reverbs and the triggers do

TEST_F(ProductSound, EveryControlOfTheReverbsChangesTheirSound)
{
    // Mode, X, Y, Time, Size, Damp, Predelay, Modulation, Resonate, Inertia.
    Script script;
    script.seconds = 0.8;
    for (int id : {Mode, X, Y, 12, Size, 14, 17, 18, 21, 22})
    {
        Script low = script;
        low.changes = {{-1, id, 0.0}};
        Script high = script;
        high.changes = {{-1, id, 1.0}};
        EXPECT_NE(-1, FirstDifference(Render(Face::VST3, low, true), Render(Face::VST3, high, true), EarlyPart))
            << "control " << id << " plays the same at 0 and 1";
    }
}

TEST_F(ProductSound, APressOfARandomisingTriggerMovesTheControlsItNames)
{
    struct Trigger
    {
        int id;
        int first, last; // the controls it draws
    } const triggers[] = {{6, X, Y}, {7, Mode, 20}, {8, Mode, 24}};
    for (Trigger const& t : triggers)
    {
        VST3Instance instance;
        ASSERT_TRUE(instance.Open(false));
        std::vector<double> before(Published);
        for (int id = 0; id < Published; ++id)
            before[static_cast<std::size_t>(id)] = instance.Get(id);
        Script press;
        press.seconds = 0.05;
        press.changes = {{0, t.id, 1.0}};
        Play(instance, press);
        EXPECT_EQ(0.0, instance.Get(t.id)) << "trigger " << t.id << " springs back";
        for (int id = Mode; id <= 24; ++id)
        {
            bool const drawn = id >= t.first && id <= t.last;
            double const now = instance.Get(id);
            // "Mode" has three banks: a draw may land on the one it had.
            if (drawn && id == Mode)
                EXPECT_TRUE(now == 0.0 || now == 0.5 || now == 1.0) << "trigger " << t.id << ": " << now;
            else if (drawn)
                EXPECT_NE(before[static_cast<std::size_t>(id)], now) << "trigger " << t.id << ", control " << id;
            else
                EXPECT_EQ(before[static_cast<std::size_t>(id)], now) << "trigger " << t.id << ", control " << id;
        }
    }
}

} // namespace
