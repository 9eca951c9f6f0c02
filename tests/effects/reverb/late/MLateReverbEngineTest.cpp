#include "reverb/late/MLateReverbEngine.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "delays/MDelay.h"
#include "reverb/late/MLateAlgorithmText.h"
#include "reverb/late/MLateGeneratorValues.h"
#include "reverb_network/MRSNetworkDriver.h"
#include "reverb_network/MRSProcessor.h"
#include "reverb_network/nodes/MRSAllPass.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLateReverbEngineTestFile
{

namespace
{
std::string Narrow(MStringT<60> const& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(s[i]));
    return out;
}

MLateGeneratorValues On()
{
    MLateGeneratorValues v;
    v.enabled = true;
    return v;
}

// Runs blocks of an impulse-free stereo signal through the engine.
struct Blocks
{
    std::vector<float> left = std::vector<float>(256, 0.0f), right = std::vector<float>(256, 0.0f);
    float* pointers[2] = {left.data(), right.data()};
    bool Run(MLateReverbEngine& engine) { return engine.Process(pointers, pointers, 256, 2); }
};

// Lets the worker finish and the next block take its network over.
void Settle(MLateReverbEngine& engine)
{
    Blocks b;
    for (int i = 0; i < 4; ++i)
    {
        engine.WaitForWorker();
        b.Run(engine);
    }
}

TEST(LateReverbEngine, DefaultsCompileOneReverbPerChannel)
{
    MLateReverbEngine engine;
    engine.Setup(48000, 2, On());
    EXPECT_TRUE(engine.IsActive());
    EXPECT_EQ(Narrow(engine.GetStatusMessage()), "");
    EXPECT_TRUE(engine.TakeStatusChanged());
    ASSERT_NE(engine.GetDriver(), nullptr);
    EXPECT_EQ(engine.GetDriver()->GetChannels(), 2);
    MRS::NetworkDriver& driver = const_cast<MRS::NetworkDriver&>(*engine.GetDriver());
    EXPECT_EQ(driver.GetSettings(0).GeneratorSettings::seed, 12345678);
    EXPECT_EQ(driver.GetSettings(0).complexity, 8);
    EXPECT_DOUBLE_EQ(driver.GetSettings(0).length, 2.0);
    EXPECT_DOUBLE_EQ(driver.GetSettings(0).delayFocus, 1.0);
    EXPECT_DOUBLE_EQ(driver.GetSettings(0).inputFocus, -4.0);
    EXPECT_TRUE(driver.GetSettings(1).dampEnabled[1]);
    EXPECT_EQ(driver.GetSettings(1).dampSparse[0], 4);
}

TEST(LateReverbEngine, GroupOffStaysInactiveAndBuildsNothing)
{
    MLateReverbEngine engine;
    engine.Setup(48000, 2, MLateGeneratorValues());
    EXPECT_FALSE(engine.IsActive());
    EXPECT_EQ(engine.GetBuildCount(), 0);
    Blocks b;
    EXPECT_FALSE(b.Run(engine));
}

TEST(LateReverbEngine, EmptyTextIsSilentWithoutError)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v = On();
    v.algorithm = " \t ";
    engine.Setup(48000, 2, v);
    EXPECT_FALSE(engine.IsActive());
    EXPECT_EQ(Narrow(engine.GetStatusMessage()), "");
}

// What a change does to the running network.
enum class Way
{
    Nothing, // the running values (below the compile's tolerance)
    InPlace, // the same network with new coefficients
    Rebuild, // a new network from the worker, the old one ringing out
    TakeOver // a new network from the worker that goes on from the old one
};

struct ChangeCase
{
    char const* what;
    void (*change)(MLateGeneratorValues&);
    Way way;
    char const* text = "reverb"; // of the running network
};

// A change of the compile inputs, of Panic or of anything that places a
// delay builds a new network on the worker (one whose all-passes alone
// change their times takes the running one's signal over); one of the coefficients alone
// (Length, dampening, input and output coefficients) gives the running
// network new settings, generated on the worker too (nothing of a network
// is generated on the audio thread); the changes below the compile's
// tolerance do nothing.
TEST(LateReverbEngine, EachChangeOfTheNetworksValuesRebuildsOrRegeneratesOnTheWorker)
{
    ChangeCase const cases[] = {
        {"Length", [](MLateGeneratorValues& v) { v.length = 3.0; }, Way::InPlace},
        {"dampening gain", [](MLateGeneratorValues& v) { v.dampGain[1] = -6.0; }, Way::InPlace},
        {"input width", [](MLateGeneratorValues& v) { v.width[1] = 0.5; }, Way::InPlace},
        {"output order", [](MLateGeneratorValues& v) { v.order[2] = 1; }, Way::InPlace},
        {"dampening switch", [](MLateGeneratorValues& v) { v.dampEnabled[0] = false; }, Way::InPlace},
        {"Param 1 below 1e-10", [](MLateGeneratorValues& v) { v.parameters[0] += 1e-11; }, Way::Nothing},
        {"text case", [](MLateGeneratorValues& v) { v.algorithm = "Reverb"; }, Way::Nothing},
        {"Seed", [](MLateGeneratorValues& v) { v.seed = 1; }, Way::Rebuild},
        {"Size", [](MLateGeneratorValues& v) { v.size = 0.9; }, Way::Rebuild},
        {"Delay max", [](MLateGeneratorValues& v) { v.delayMax = 0.9; }, Way::Rebuild},
        {"Size and Length", [](MLateGeneratorValues& v) { v.size = 0.9, v.length = 3.0; }, Way::Rebuild},
        {"Panic", [](MLateGeneratorValues& v) { v.panic = 5; }, Way::Rebuild},
        {"Param 1", [](MLateGeneratorValues& v) { v.parameters[0] = 0.5; }, Way::TakeOver, "a(0.5;{5+3*$1});rd"},
        {"Complexity", [](MLateGeneratorValues& v) { v.complexity = 4; }, Way::Rebuild},
        {"Algorithm", [](MLateGeneratorValues& v) { v.algorithm = "fdn4"; }, Way::Rebuild},
        // The nodes with tasks of their own (the noise convolution), and the
        // kinds not known to reinitialise in place, build anew.
        {"Length of convonoise", [](MLateGeneratorValues& v) { v.length = 3.0; }, Way::Rebuild, "convonoise"},
        {"Length of p[4c]", [](MLateGeneratorValues& v) { v.length = 3.0; }, Way::Rebuild, "p[4c]"},
        {"Length of a;rd", [](MLateGeneratorValues& v) { v.length = 3.0; }, Way::InPlace, "a(0.6;5);a(0.6;8.3);rd"},
    };
    for (ChangeCase const& c : cases)
    {
        MLateReverbEngine engine;
        MLateGeneratorValues v = On();
        v.algorithm = c.text;
        engine.Setup(48000, 2, v);
        ASSERT_TRUE(engine.IsActive()) << c.what;
        c.change(v);
        MRS::NetworkDriver const* before = engine.GetDriver();
        int const builds = engine.GetBuildCount();
        engine.Change(v);
        Settle(engine);
        bool const rebuilds = c.way == Way::Rebuild || c.way == Way::TakeOver;
        EXPECT_EQ(engine.GetBuildCount() - builds, rebuilds ? 1 : 0) << c.what;
        EXPECT_EQ(engine.GetDriver() != before, rebuilds) << c.what;
        EXPECT_EQ(engine.IsRingingOut(), c.way == Way::Rebuild) << c.what;
        EXPECT_TRUE(engine.IsActive()) << c.what;
        ASSERT_NE(engine.GetRunningValues(), nullptr);
        MRS::GeneratorSettings const wanted = MakeGeneratorSettings(v, 48000, 2);
        EXPECT_TRUE(const_cast<MRS::NetworkDriver*>(engine.GetDriver())->GetSettings(1).EqualsForGeneration(wanted))
            << c.what;
    }
}

// Length and dampening changes of a ringing network: the same network plays
// on with its lines' content and new coefficients, nothing rings out beside
// it, and the output is that of the network the driver itself regenerates
// and re-initialises in the block of the change, sample for sample; in real
// time and offline alike.
TEST(LateReverbEngine, ACoefficientChangeReinitializesTheRunningNetworkInPlace)
{
    struct Case
    {
        char const* text;
        int complexity;
        bool synchronous;
    };
    Case const cases[] = {{"reverb", 8, false},
                          {"reverb", 8, true},
                          {"a(0.6;5);a(0.6;8.3);rd", 12, false},
                          {"a(0.6;5);a(0.6;8.3);rd", 6, true}};
    constexpr double Rate = 48000;
    constexpr int N = 128;
    for (Case const& c : cases)
    {
        MLateGeneratorValues v = On();
        v.algorithm = c.text;
        v.complexity = c.complexity;
        MLateReverbEngine engine;
        engine.Setup(Rate, 2, v);
        engine.SetSynchronous(c.synchronous);
        MRS::NetworkDriver reference;
        ASSERT_TRUE(reference.Build(MLateAlgorithmText::Prepare(v.algorithm, v.parameters), v.complexity));
        reference.Generate(MakeGeneratorSettings(v, Rate, 2), true);
        MRS::NetworkDriver const* const driver = engine.GetDriver();
        int const builds = engine.GetBuildCount();
        std::vector<float> left(N), right(N), referenceLeft(N), referenceRight(N);
        float* io[2] = {left.data(), right.data()};
        float* referenceIo[2] = {referenceLeft.data(), referenceRight.data()};
        int mismatches = 0;
        int ringing = 0;
        double lastEnergy = 0.0;
        for (int block = 0; block < 60; ++block)
        {
            for (int i = 0; i < N; ++i)
            {
                float const x = block < 4 ? static_cast<float>(std::sin(0.37 * (block * N + i))) : 0.0f;
                left[i] = referenceLeft[i] = x;
                right[i] = referenceRight[i] = 0.5f * x;
            }
            if (block >= 10 && block % 5 == 0)
            {
                v.length = 2.0 + 0.3 * (block / 5);
                v.dampGain[1] = -3.0 - (block / 5) % 4;
                engine.Change(v);
                engine.WaitForWorker();
                reference.Generate(MakeGeneratorSettings(v, Rate, 2), false);
            }
            ASSERT_TRUE(engine.Process(io, io, N, 2)) << c.text;
            ASSERT_TRUE(reference.Process(referenceIo, referenceIo, N, 2)) << c.text;
            lastEnergy = 0.0;
            for (int i = 0; i < N; ++i)
            {
                mismatches += left[i] != referenceLeft[i] || right[i] != referenceRight[i];
                lastEnergy += double(left[i]) * left[i] + double(right[i]) * right[i];
            }
            ringing += engine.IsRingingOut();
        }
        EXPECT_EQ(mismatches, 0) << c.text << (c.synchronous ? " offline" : "");
        EXPECT_EQ(ringing, 0) << c.text;
        EXPECT_GT(lastEnergy, 1e-12) << c.text;
        EXPECT_EQ(engine.GetDriver(), driver) << c.text;
        EXPECT_EQ(engine.GetBuildCount(), builds) << c.text;
        ASSERT_NE(engine.GetRunningValues(), nullptr);
        EXPECT_DOUBLE_EQ(engine.GetRunningValues()->length, v.length);
        // The settings generated apart from the network are the driver's own.
        MRS::NetworkDriver& running = const_cast<MRS::NetworkDriver&>(*engine.GetDriver());
        for (int ch = 0; ch < 2; ++ch)
        {
            MRS::Settings const& a = running.GetSettings(ch);
            MRS::Settings const& b = reference.GetSettings(ch);
            EXPECT_EQ(a.decayPerSample, b.decayPerSample);
            EXPECT_TRUE(a.EqualsForGeneration(b));
            ASSERT_EQ(a.inputs.GetCount(), b.inputs.GetCount());
            ASSERT_EQ(a.outputs.GetCount(), b.outputs.GetCount());
            ASSERT_EQ(a.delays.GetCount(), b.delays.GetCount());
            int differing = 0;
            for (int i = 0; i < a.inputs.GetCount(); ++i)
                differing += a.inputs[i] != b.inputs[i];
            for (int i = 0; i < a.outputs.GetCount(); ++i)
                differing += a.outputs[i] != b.outputs[i];
            for (int i = 0; i < a.delays.GetCount(); ++i)
                differing += a.delays[i] != b.delays[i];
            EXPECT_EQ(differing, 0) << c.text << " channel " << ch;
        }
    }
}

TEST(LateReverbEngine, FailingTextShowsItsMessageAndWaitsForAChangedInput)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v = On();
    v.algorithm = "nonsense";
    engine.Setup(48000, 2, v);
    EXPECT_FALSE(engine.IsActive());
    EXPECT_EQ(Narrow(engine.GetStatusMessage()), "Unknown processor 'nonsense'.");
    int const builds = engine.GetBuildCount();
    // Other settings, and the group switched off and on, do not compile it again.
    v.seed = 3;
    engine.Change(v);
    v.enabled = false;
    engine.Change(v);
    v.enabled = true;
    engine.Change(v);
    Settle(engine);
    engine.Setup(48000, 2, v);
    EXPECT_EQ(engine.GetBuildCount(), builds);
    EXPECT_EQ(Narrow(engine.GetStatusMessage()), "Unknown processor 'nonsense'.");
    // A changed text compiles again.
    v.algorithm = "{1+2";
    engine.Change(v);
    Settle(engine);
    EXPECT_EQ(engine.GetBuildCount(), builds + 1);
    EXPECT_EQ(Narrow(engine.GetStatusMessage()), "Expression '' is empty.");
    v.algorithm = "reverb";
    engine.Change(v);
    Settle(engine);
    EXPECT_TRUE(engine.IsActive());
    EXPECT_EQ(Narrow(engine.GetStatusMessage()), "");
}

TEST(LateReverbEngine, StereoSecondChannelFollowsTheFirst)
{
    MLateReverbEngine engine;
    engine.Setup(44100, 2, On());
    MRS::NetworkDriver& driver = const_cast<MRS::NetworkDriver&>(*engine.GetDriver());
    // Generating channel 1 again with channel 0 as its predecessor and the
    // key 1024 gives the record the engine made.
    MRS::Settings again;
    again.Generate(*driver.GetRoot(), MakeGeneratorSettings(On(), 44100, 2), 0, nullptr);
    MRS::Settings second;
    second.Generate(*driver.GetRoot(), MakeGeneratorSettings(On(), 44100, 2), 1024, &again);
    ASSERT_EQ(second.delays.GetCount(), driver.GetSettings(1).delays.GetCount());
    for (int i = 0; i < second.delays.GetCount(); ++i)
        EXPECT_EQ(second.delays[i], driver.GetSettings(1).delays[i]);
}

TEST(LateReverbEngine, SynchronousChangesBuildAtOnce)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v = On();
    engine.Setup(48000, 1, v);
    engine.SetSynchronous(true);
    v.seed = 99;
    engine.Change(v);
    ASSERT_NE(engine.GetRunningValues(), nullptr);
    EXPECT_EQ(engine.GetRunningValues()->seed, 99);
}

TEST(LateReverbEngine, ImpulseGivesAFiniteDecayingTail)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v = On();
    v.length = 0.5;
    engine.Setup(48000, 2, v);
    Blocks b;
    b.left[0] = b.right[0] = 1.0f;
    double early = 0, late = 0;
    for (int block = 0; block < 375; ++block) // 2 s
    {
        ASSERT_TRUE(b.Run(engine));
        for (int i = 0; i < 256; ++i)
        {
            ASSERT_TRUE(std::isfinite(b.left[i]));
            (block < 94 ? early : late) += b.left[i] * b.left[i];
        }
        std::fill(b.left.begin(), b.left.end(), 0.0f);
        std::fill(b.right.begin(), b.right.end(), 0.0f);
    }
    EXPECT_GT(early, 0.0);
    // 0.5 s in, at 60 dB per 0.5 s the rest holds far less than a thousandth.
    EXPECT_LT(late, early * 1e-3);
}
} // namespace

namespace
{
TEST(LateReverbEngine, NothingIsBuiltBeforeTheFirstSetup)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v = On();
    engine.Change(v);
    EXPECT_EQ(engine.GetBuildCount(), 0);
    EXPECT_FALSE(engine.IsActive());
}

TEST(LateReverbEngine, ANetworkTooLargeForTheBudgetStaysSilentWithItsMessage)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v = On();
    v.algorithm = "100d(60000)"; // 100 lines of 60 s
    engine.Setup(192000, 8, v);
    EXPECT_FALSE(engine.IsActive());
    std::string const status = Narrow(engine.GetStatusMessage());
    EXPECT_NE(status.find("MB"), std::string::npos) << status;
}
} // namespace

namespace
{
TEST(LateReverbEngine, ABuildForValuesChangedBackIsNotTakenOver)
{
    for (int round = 0; round < 5; ++round)
    {
        MLateReverbEngine engine;
        MLateGeneratorValues v = On();
        engine.Setup(48000, 2, v);
        MRS::NetworkDriver const* original = engine.GetDriver();
        MLateGeneratorValues other = v;
        other.seed = 4242;
        engine.Change(other);
        engine.Change(v);
        Settle(engine);
        ASSERT_NE(engine.GetRunningValues(), nullptr);
        EXPECT_EQ(engine.GetRunningValues()->seed, v.seed);
        EXPECT_EQ(engine.GetDriver(), original);
        EXPECT_TRUE(engine.IsActive());
    }
}
} // namespace

namespace
{
// The left channel of an impulse's response, blocks of 128 samples, with
// change applied to the values after the given block (never: -1).
std::vector<float> Response(bool synchronous, int changeAfter, void (*change)(MLateGeneratorValues&), int blocks,
                            MLateReverbEngine* keep = nullptr)
{
    MLateReverbEngine local;
    MLateReverbEngine& engine = keep != nullptr ? *keep : local;
    MLateGeneratorValues v = On();
    v.length = 1.0;
    engine.Setup(48000, 2, v);
    engine.SetSynchronous(synchronous);
    std::vector<float> l(128), r(128), out;
    float* pointers[2] = {l.data(), r.data()};
    for (int b = 0; b < blocks; ++b)
    {
        std::fill(l.begin(), l.end(), 0.0f);
        std::fill(r.begin(), r.end(), 0.0f);
        l[0] = r[0] = b == 0 ? 1.0f : 0.0f;
        if (change != nullptr && b == changeAfter + 1)
        {
            change(v);
            engine.Change(v);
            // The build is finished before the block: the swap comes now.
            engine.WaitForWorker();
        }
        engine.Process(pointers, pointers, 128, 2);
        out.insert(out.end(), l.begin(), l.end());
    }
    return out;
}

// A rebuilt network of other delays or nodes starts from silence (one that
// keeps them all goes on from the running signal instead, see below): the
// one it replaces rings out beside it, so a change in the middle of a tail leaves the tail as it was
// (the new network hears only the silence after the swap), on the worker's
// road and on the offline one alike.
TEST(LateReverbEngine, ARebuildInTheMiddleOfATailLetsTheTailRingOut)
{
    struct Case
    {
        char const* what;
        void (*change)(MLateGeneratorValues&);
    };
    Case const cases[] = {
        {"Size",
         [](MLateGeneratorValues& v)
         {
             v.size = 0.6;
         }},
        {"Complexity",
         [](MLateGeneratorValues& v)
         {
             v.complexity = 4;
         }},
        {"Algorithm",
         [](MLateGeneratorValues& v)
         {
             v.algorithm = "fdn4";
         }},
    };
    std::vector<float> const unchanged = Response(false, -1, nullptr, 250);
    for (Case const& c : cases)
        for (bool synchronous : {false, true})
        {
            MLateReverbEngine engine;
            std::vector<float> const changed = Response(synchronous, 20, c.change, 250, &engine);
            ASSERT_EQ(changed.size(), unchanged.size());
            std::size_t differing = 0;
            for (std::size_t i = 0; i < changed.size(); ++i)
                differing += changed[i] != unchanged[i] ? 1 : 0;
            EXPECT_EQ(differing, 0u) << c.what << (synchronous ? " offline" : "");
            EXPECT_TRUE(engine.IsRingingOut()) << c.what;
            ASSERT_NE(engine.GetRunningValues(), nullptr);
            MLateGeneratorValues wanted = On();
            wanted.length = 1.0;
            c.change(wanted);
            EXPECT_TRUE(engine.GetRunningValues()->SameCompileInputs(wanted)) << c.what;
        }
}

// In real time a network is built only when it could be swapped in: while
// the replaced one rings its hold (a sixth of its 1 s length, 8000 samples)
// the changed values wait, however often they change, and once it has rung
// the newest of them is built once and plays. Values that come back to the
// running ones meanwhile build nothing.
TEST(LateReverbEngine, ChangesWhileTheReplacedNetworkHoldsAreBuiltOnceItHasRung)
{
    for (bool back : {false, true})
    {
        MLateReverbEngine engine;
        MLateGeneratorValues v = On();
        v.length = 1.0;
        engine.Setup(48000, 2, v);
        std::vector<float> l(128), r(128);
        float* pointers[2] = {l.data(), r.data()};
        auto block = [&](bool impulse)
        {
            std::fill(l.begin(), l.end(), 0.0f);
            std::fill(r.begin(), r.end(), 0.0f);
            l[0] = r[0] = impulse ? 1.0f : 0.0f;
            ASSERT_TRUE(engine.Process(pointers, pointers, 128, 2));
        };
        block(true);
        // Nothing rings yet: built and swapped in at once.
        v.size = 0.6;
        engine.Change(v);
        engine.WaitForWorker();
        block(false);
        ASSERT_TRUE(engine.IsRingingOut());
        ASSERT_DOUBLE_EQ(engine.GetRunningValues()->size, 0.6);
        MLateGeneratorValues const running = v;
        int const builds = engine.GetBuildCount();
        // 50 blocks: 6400 samples of the hold.
        for (int b = 0; b < 50; ++b)
        {
            v.parameters[0] = -0.5 + 0.01 * b;
            engine.Change(v);
            engine.WaitForWorker();
            block(false);
            EXPECT_EQ(engine.GetBuildCount(), builds) << b;
            EXPECT_DOUBLE_EQ(engine.GetRunningValues()->parameters[0], running.parameters[0]) << b;
        }
        if (back)
        {
            v = running;
            engine.Change(v);
        }
        for (int b = 0; b < 30; ++b)
        {
            engine.WaitForWorker();
            block(false);
        }
        EXPECT_EQ(engine.GetBuildCount(), builds + (back ? 0 : 1)) << back;
        EXPECT_TRUE(engine.GetRunningValues()->SameCompileInputs(v)) << back;
        EXPECT_DOUBLE_EQ(engine.GetRunningValues()->parameters[0], v.parameters[0]) << back;
        MRS::GeneratorSettings const wanted = MakeGeneratorSettings(v, 48000, 2);
        EXPECT_TRUE(const_cast<MRS::NetworkDriver*>(engine.GetDriver())->GetSettings(1).EqualsForGeneration(wanted))
            << back;
    }
}

// A new text is built at once even while the replaced network holds, so
// that its fault is told at once; the running network plays on.
TEST(LateReverbEngine, ANewTextWhileTheReplacedNetworkHoldsIsBuiltAtOnce)
{
    MLateReverbEngine engine;
    MLateGeneratorValues v = On();
    v.length = 1.0;
    engine.Setup(48000, 2, v);
    Blocks b;
    b.left[0] = b.right[0] = 1.0f;
    ASSERT_TRUE(b.Run(engine));
    v.size = 0.6;
    engine.Change(v);
    engine.WaitForWorker();
    ASSERT_TRUE(b.Run(engine));
    ASSERT_TRUE(engine.IsRingingOut());
    MRS::NetworkDriver const* running = engine.GetDriver();
    engine.TakeStatusChanged();
    int const builds = engine.GetBuildCount();
    v.algorithm = "reverb;nonsense";
    engine.Change(v);
    engine.WaitForWorker();
    ASSERT_TRUE(b.Run(engine));
    engine.WaitForWorker();
    EXPECT_EQ(engine.GetBuildCount(), builds + 1);
    EXPECT_EQ(engine.GetDriver(), running);
    EXPECT_EQ(Narrow(engine.GetStatusMessage()), "Unknown processor 'nonsense'.");
    EXPECT_TRUE(engine.TakeStatusChanged());
}

// Once it is quiet the replaced network is let go; the new one plays alone.
TEST(LateReverbEngine, AReplacedNetworkIsLetGoOnceItIsQuiet)
{
    MLateReverbEngine engine;
    // 1 s to -60 dB: below -140 dB after 2.4 s, let go a tenth later.
    Response(
        false, 20, [](MLateGeneratorValues& v) { v.size = 0.7; }, 48000 * 3 / 128, &engine);
    EXPECT_FALSE(engine.IsRingingOut());
    engine.WaitForWorker();
    Blocks b;
    b.left[0] = b.right[0] = 1.0f;
    EXPECT_TRUE(b.Run(engine));
    EXPECT_DOUBLE_EQ(engine.GetRunningValues()->size, 0.7);
}

// A block's output is known to be finite only while it holds the running
// network's samples alone, which its driver checks: a replaced network that
// rings out adds its samples to them (a sum that may overflow), and an
// inactive engine writes nothing. The answer follows the ringing through a
// rebuild, the tail's hold and its release.
TEST(LateReverbEngine, ItsOutputIsKnownFiniteOnlyWithoutANetworkRingingOut)
{
    auto finiteOfNextBlock = [](MLateReverbEngine& engine, bool& active)
    {
        Blocks b;
        b.left[0] = b.right[0] = 1.0f;
        bool finite = true;
        active = engine.Process(b.pointers, b.pointers, 256, 2, &finite);
        return finite;
    };
    bool active = false;
    MLateReverbEngine off;
    off.Setup(48000, 2, MLateGeneratorValues());
    EXPECT_FALSE(finiteOfNextBlock(off, active));
    EXPECT_FALSE(active);

    struct Case
    {
        char const* what;
        bool change; // after block 20
        int blocks;  // of 128 samples
        bool ringing;
    };
    Case const cases[] = {
        {"no change", false, 30, false},
        {"a rebuild in the tail", true, 30, true},
        {"the replaced network let go", true, 48000 * 3 / 128, false},
    };
    for (Case const& c : cases)
    {
        MLateReverbEngine engine;
        void (*const size)(MLateGeneratorValues&) = [](MLateGeneratorValues& v)
        {
            v.size = 0.7;
        };
        Response(false, 20, c.change ? size : nullptr, c.blocks, &engine);
        ASSERT_EQ(engine.IsRingingOut(), c.ringing) << c.what;
        EXPECT_EQ(finiteOfNextBlock(engine, active), !c.ringing) << c.what;
        EXPECT_TRUE(active) << c.what;
    }
}

// A build that fails while a network plays leaves that network playing,
// says why once, and is not tried again until an input changes; going back
// to the running values clears the message.
TEST(LateReverbEngine, AFailedRebuildKeepsTheRunningNetworkAndSaysWhyOnce)
{
    for (bool synchronous : {false, true})
    {
        MLateReverbEngine engine;
        MLateGeneratorValues v = On();
        engine.Setup(48000, 2, v);
        engine.SetSynchronous(synchronous);
        MRS::NetworkDriver const* running = engine.GetDriver();
        engine.TakeStatusChanged();
        int const builds = engine.GetBuildCount();
        MLateGeneratorValues broken = v;
        broken.algorithm = "reverb;nonsense";
        Blocks b;
        engine.Change(broken);
        for (int block = 0; block < 20; ++block)
        {
            engine.WaitForWorker();
            b.left[0] = b.right[0] = 1.0f;
            ASSERT_TRUE(b.Run(engine));
            engine.Change(broken);
        }
        engine.WaitForWorker();
        EXPECT_EQ(engine.GetBuildCount(), builds + 1);
        EXPECT_TRUE(engine.IsActive());
        EXPECT_EQ(engine.GetDriver(), running);
        EXPECT_NE(b.left[5], 0.0f);
        EXPECT_EQ(Narrow(engine.GetStatusMessage()), "Unknown processor 'nonsense'.");
        EXPECT_TRUE(engine.TakeStatusChanged());
        EXPECT_FALSE(engine.TakeStatusChanged());
        // The running values again: nothing is built, the message goes.
        engine.Change(v);
        Settle(engine);
        EXPECT_EQ(engine.GetBuildCount(), builds + 1);
        EXPECT_EQ(engine.GetDriver(), running);
        EXPECT_EQ(Narrow(engine.GetStatusMessage()), "");
        // The memory budget refuses the same way.
        MLateGeneratorValues huge = v;
        huge.algorithm = "100d(60000)";
        engine.Change(huge);
        Settle(engine);
        EXPECT_EQ(engine.GetDriver(), running);
        EXPECT_NE(Narrow(engine.GetStatusMessage()).find("MB"), std::string::npos) << synchronous;
    }
}

// The all-passes of a serial network, in tree order.
std::vector<MRS::AllPassT<MRS::PlainDelay>*> AllPasses(MRS::NetworkDriver const& driver)
{
    std::vector<MRS::AllPassT<MRS::PlainDelay>*> found;
    auto* serial = dynamic_cast<MRS::MultiProcessor<MRS::Processor>*>(driver.GetRoot());
    if (serial != nullptr)
        for (MRS::Processor* child : serial->processors)
            if (auto* a = dynamic_cast<MRS::AllPassT<MRS::PlainDelay>*>(child))
                found.push_back(a);
    return found;
}

// A line's samples oldest first.
std::vector<float> InTimeOrder(MDelay<float> const& line)
{
    std::vector<float> samples;
    int const length = line.GetDelayLength();
    for (int i = 0; i < length; ++i)
        samples.push_back(line.GetSamples()[(line.GetPosition() + i) % length]);
    return samples;
}

// A rebuild of the same nodes with the same delays everywhere (new all-pass
// gains from the text or from Param 1) takes over the running network's
// signal: nothing rings out, and the output is, bit for bit, that of the
// old network going on with the new network's all-pass coefficients
// patched into it by hand (the rest of the settings being the same). New
// all-pass times (Param 2) take it over as well, each line resampled onto
// its new length as MDelay::SetCount stretches it: the reference's lines
// are stretched that way by hand, and the lines then hold, bit for bit, the
// same samples. A rebuild whose FDN or nodes differ rings out as before,
// and its old network is left whole: on silence after the change the
// output is that of no change at all.
TEST(LateReverbEngine, ARebuildOfTheSameNodesAndDelaysGoesOnFromTheRunningNetwork)
{
    char const* const shipped = "a({0.5+0.2*$1};{5+3*$2});a({0.5+0.2*$1};{8.3+5*$2});rd";
    struct Case
    {
        char const* what;
        char const* text;
        void (*change)(MLateGeneratorValues&);
        bool continues;
        bool stretches; // the all-pass lines change length
    };
    Case const cases[] = {
        {"gain in the text", "a(0.5;5);rd", [](MLateGeneratorValues& v) { v.algorithm = "a(0.7;5);rd"; }, true, false},
        {"Param 1", shipped, [](MLateGeneratorValues& v) { v.parameters[0] = 0.3; }, true, false},
        {"Param 2 longer", shipped, [](MLateGeneratorValues& v) { v.parameters[1] = 0.3; }, true, true},
        {"Param 2 shorter", shipped, [](MLateGeneratorValues& v) { v.parameters[1] = -0.4; }, true, true},
        {"time in the text", "a(0.5;5);rd", [](MLateGeneratorValues& v) { v.algorithm = "a(0.5;7.5);rd"; }, true, true},
        {"Complexity", shipped, [](MLateGeneratorValues& v) { v.complexity = 4; }, false, false},
        {"another ring", "a(0.5;5);rd", [](MLateGeneratorValues& v) { v.algorithm = "a(0.7;5);r"; }, false, false},
    };
    int const changeAt = 30;
    int const blocks = 90;
    for (Case const& c : cases)
        for (bool synchronous : {false, true})
        {
            MLateGeneratorValues v = On();
            v.algorithm = c.text;
            v.length = 1.0;
            MLateReverbEngine engine, reference;
            engine.Setup(48000, 2, v);
            reference.Setup(48000, 2, v);
            engine.SetSynchronous(synchronous);
            reference.SetSynchronous(synchronous);
            std::vector<float> l(128), r(128), refL(128), refR(128);
            float* pointers[2] = {l.data(), r.data()};
            float* refPointers[2] = {refL.data(), refR.data()};
            std::size_t differing = 0;
            bool ringing = false;
            for (int b = 0; b < blocks; ++b)
            {
                for (std::vector<float>* buffer : {&l, &r, &refL, &refR})
                    std::fill(buffer->begin(), buffer->end(), 0.0f);
                l[0] = r[0] = refL[0] = refR[0] = b == 0 ? 1.0f : 0.0f;
                // A continuing network hears a second impulse through its
                // new gains; a replaced one's new network only silence.
                l[5] = refL[5] = c.continues && b == changeAt + 2 ? 0.5f : 0.0f;
                if (b == changeAt)
                {
                    c.change(v);
                    engine.Change(v);
                    engine.WaitForWorker();
                }
                engine.Process(pointers, pointers, 128, 2);
                if (b == changeAt)
                {
                    ringing = engine.IsRingingOut();
                    ASSERT_EQ(engine.GetBuildCount(), 2) << c.what;
                    ASSERT_NE(engine.GetDriver(), nullptr);
                    ASSERT_NE(reference.GetDriver(), nullptr);
                    if (c.continues)
                    {
                        // The reference network takes the new coefficients
                        // by hand; everything else generated is the same.
                        MRS::NetworkDriver& mine = const_cast<MRS::NetworkDriver&>(*engine.GetDriver());
                        MRS::NetworkDriver& theirs = const_cast<MRS::NetworkDriver&>(*reference.GetDriver());
                        std::vector<MRS::AllPassT<MRS::PlainDelay>*> const from = AllPasses(mine);
                        std::vector<MRS::AllPassT<MRS::PlainDelay>*> const into = AllPasses(theirs);
                        ASSERT_EQ(from.size(), into.size());
                        ASSERT_FALSE(from.empty());
                        for (std::size_t i = 0; i < from.size(); ++i)
                        {
                            ASSERT_EQ(from[i]->coefficients.GetCount(), into[i]->coefficients.GetCount());
                            ASSERT_EQ(from[i]->lines.GetCount(), into[i]->lines.GetCount());
                            for (int ch = 0; ch < from[i]->coefficients.GetCount(); ++ch)
                            {
                                EXPECT_NE(from[i]->coefficients[ch], into[i]->coefficients[ch]) << c.what;
                                into[i]->coefficients[ch] = from[i]->coefficients[ch];
                                MDelay<float>& line = into[i]->lines[ch];
                                int const length = from[i]->lines[ch].GetDelayLength();
                                EXPECT_EQ(line.GetDelayLength() != length, c.stretches) << c.what;
                                line.SetCount(length);
                            }
                        }
                        for (int ch = 0; ch < 2; ++ch)
                        {
                            MRS::Settings const& a = mine.GetSettings(ch);
                            MRS::Settings const& e = theirs.GetSettings(ch);
                            ASSERT_EQ(a.inputs.GetCount(), e.inputs.GetCount());
                            ASSERT_EQ(a.outputs.GetCount(), e.outputs.GetCount());
                            for (int i = 0; i < a.inputs.GetCount(); ++i)
                                EXPECT_EQ(a.inputs[i], e.inputs[i]);
                            for (int i = 0; i < a.outputs.GetCount(); ++i)
                                EXPECT_EQ(a.outputs[i], e.outputs[i]);
                        }
                    }
                }
                reference.Process(refPointers, refPointers, 128, 2);
                if (b == changeAt && c.continues)
                {
                    // Both went through the same block from the same lines.
                    std::vector<MRS::AllPassT<MRS::PlainDelay>*> const from = AllPasses(*engine.GetDriver());
                    std::vector<MRS::AllPassT<MRS::PlainDelay>*> const into = AllPasses(*reference.GetDriver());
                    for (std::size_t i = 0; i < from.size() && i < into.size(); ++i)
                        for (int ch = 0; ch < from[i]->lines.GetCount(); ++ch)
                        {
                            std::vector<float> const mine = InTimeOrder(from[i]->lines[ch]);
                            std::vector<float> const theirs = InTimeOrder(into[i]->lines[ch]);
                            ASSERT_EQ(mine.size(), theirs.size()) << c.what;
                            std::size_t unequal = 0;
                            for (std::size_t k = 0; k < mine.size(); ++k)
                                unequal +=
                                    std::bit_cast<std::uint32_t>(mine[k]) != std::bit_cast<std::uint32_t>(theirs[k]);
                            EXPECT_EQ(unequal, 0u) << c.what << " all-pass " << i << " channel " << ch;
                        }
                }
                for (int i = 0; i < 128; ++i)
                    differing += (l[i] != refL[i] ? 1 : 0) + (r[i] != refR[i] ? 1 : 0);
            }
            char const* const road = synchronous ? " offline" : " in real time";
            EXPECT_EQ(ringing, !c.continues) << c.what << road;
            EXPECT_EQ(differing, 0u) << c.what << road;
            EXPECT_TRUE(engine.GetRunningValues()->SameCompileInputs(v)) << c.what << road;
        }
}
} // namespace
} // namespace MLateReverbEngineTestFile
