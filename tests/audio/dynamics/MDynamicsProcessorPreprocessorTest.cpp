// The side-chain preprocessor's stages against independent designs (the
// fixture of make_preprocessor_fixtures.py), the rules that switch stages on
// and off, and the seam through which it drives a side-chain equalizer.

#include "dynamics/MDynamicsProcessorPreprocessor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>
#include <string>
#include <vector>

#include <xmmintrin.h>

#include "AudioTestSupport.h"
#include "containers/MList.h"
#include "runtime/MModule.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{
using Preprocessor = MDynamicsProcessorPreprocessor;

std::vector<float> Process(Preprocessor& p, Preprocessor::State& state, const std::vector<float>& in,
                           const std::vector<int>& blocks, char allow = 1)
{
    std::vector<float> out(in.size(), 12345.0f);
    size_t at = 0;
    for (int n : blocks)
    {
        p.ProcessSamples(state, in.data() + at, out.data() + at, n, allow);
        at += static_cast<size_t>(n);
    }
    return out;
}

std::vector<float> Process(Preprocessor& p, const std::vector<float>& in, char allow = 1)
{
    Preprocessor::State state;
    p.ResetState(state);
    return Process(p, state, in, {static_cast<int>(in.size())}, allow);
}
} // namespace

// Each case of the fixture sets the stages up, feeds the signal in blocks of
// 1, 63, 1050 (past the stack scratch of the three-phase stage) and 86
// samples and compares with the reference within single precision.
TEST(PreprocessorStages, MatchIndependentDesigns)
{
    const auto lines = AudioTest::ReadNumberLines("dynamics/fixtures/preprocessor_stages.txt");
    ASSERT_GE(lines.size(), 4u);
    ASSERT_EQ(0u, (lines.size() - 2) % 2);
    std::vector<int> blocks;
    for (double b : lines[0])
        blocks.push_back(static_cast<int>(b));
    const std::vector<float> in(lines[1].begin(), lines[1].end());

    for (size_t c = 2; c < lines.size(); c += 2)
    {
        const std::vector<double>& s = lines[c];
        const std::vector<double>& expected = lines[c + 1];
        ASSERT_EQ(11u, s.size());
        ASSERT_EQ(in.size(), expected.size());
        SCOPED_TRACE("case " + std::to_string(c / 2));

        Preprocessor p;
        p.sideChainEnabled = s[1] != 0;
        p.minimumFrequency = s[2];
        p.maximumFrequency = s[3];
        p.lowPassQ = s[4];
        p.highPassQ = s[5];
        p.gain = s[6];
        p.psychoAcousticPrefiltering = s[7] != 0;
        p.kWeighting = s[8] != 0;
        p.threePhaseFiltering = s[9] != 0;
        p.Reset(s[0]);
        Preprocessor::State state;
        p.ResetState(state);
        const std::vector<float> out = Process(p, state, in, blocks, static_cast<char>(s[10]));

        double peak = 0.0;
        for (double v : expected)
            peak = std::max(peak, std::fabs(v));
        const double tolerance = 1e-6 * std::max(1.0, peak);
        double worst = 0.0;
        size_t where = 0;
        for (size_t i = 0; i < in.size(); ++i)
            if (std::fabs(out[i] - expected[i]) > worst)
            {
                worst = std::fabs(out[i] - expected[i]);
                where = i;
            }
        EXPECT_LE(worst, tolerance) << "at sample " << where;
    }
}

TEST(Preprocessor, DefaultsCopyInToOutAndAreEnabled)
{
    const std::vector<float> in = AudioTest::Noise(300, 3);
    Preprocessor fresh; // before any set-up
    EXPECT_TRUE(fresh.IsEnabled());
    EXPECT_EQ(in, Process(fresh, in));

    Preprocessor p;
    p.Reset(44100.0);
    EXPECT_FALSE(p.lowPassActive);
    EXPECT_FALSE(p.highPassActive);
    EXPECT_TRUE(p.IsEnabled());
    EXPECT_EQ(in, Process(p, in));

    // In place as well.
    std::vector<float> buffer = in;
    Preprocessor::State state;
    p.ProcessSamples(state, buffer.data(), buffer.data(), static_cast<int>(buffer.size()), 1);
    EXPECT_EQ(in, buffer);
}

// With the gain at 0 only an active stage routes the detector through the
// preprocessor.
TEST(Preprocessor, IsEnabledByAnyActiveStageOrANonZeroGain)
{
    struct Case
    {
        const char* what;
        void (*set)(Preprocessor&);
        bool enabled;
    };
    const Case cases[] = {
        {"every stage off", [](Preprocessor&) {}, false},
        {"side chain on, limits at their defaults", [](Preprocessor& p) { p.sideChainEnabled = true; }, false},
        {"low-pass active",
         [](Preprocessor& p)
         {
             p.sideChainEnabled = true;
             p.maximumFrequency = 5000.0;
         },
         true},
        {"high-pass active",
         [](Preprocessor& p)
         {
             p.sideChainEnabled = true;
             p.minimumFrequency = 100.0;
         },
         true},
        {"psychoacoustic", [](Preprocessor& p) { p.psychoAcousticPrefiltering = true; }, true},
        {"K-weighting", [](Preprocessor& p) { p.kWeighting = true; }, true},
        {"three-phase", [](Preprocessor& p) { p.threePhaseFiltering = true; }, true},
        {"side-chain equalizer", [](Preprocessor& p) { p.sideChainEqEnabled = true; }, true},
        {"gain 1e-10", [](Preprocessor& p) { p.gain = 1e-10; }, true},
        {"gain 5e-11", [](Preprocessor& p) { p.gain = 5e-11; }, false},
        {"gain -0.5", [](Preprocessor& p) { p.gain = -0.5; }, true},
    };
    for (const Case& c : cases)
    {
        Preprocessor p;
        p.gain = 0.0;
        c.set(p);
        p.Reset(44100.0);
        EXPECT_EQ(c.enabled, p.IsEnabled()) << c.what;
    }
}

TEST(Preprocessor, FrequencyLimitsActivateOnlyAwayFromTheirDefaultsAndBelowTheLimit)
{
    struct Case
    {
        double rate;
        bool enabled;
        double minimum;
        double maximum;
        bool lowPass;
        bool highPass;
    };
    const Case cases[] = {
        {44100.0, true, 20.0, 20000.5, false, false},    {44100.0, true, 20.0, 19999.5, false, false},
        {44100.0, true, 20.0, 19999.0, true, false},     {44100.0, true, 20.0, 22000.0, true, false},
        {32000.0, true, 20.0, 22000.0, false, false},    {44100.0, true, 20.5, 20000.0, false, false},
        {44100.0, true, 19.5, 20000.0, false, false},    {44100.0, true, 21.0, 20000.0, false, true},
        {44100.0, true, 30000.0, 20000.0, false, false}, {44100.0, false, 100.0, 1000.0, false, false},
        {44100.0, true, 100.0, 1000.0, true, true},
    };
    for (const Case& c : cases)
    {
        Preprocessor p;
        p.sideChainEnabled = c.enabled;
        p.minimumFrequency = c.minimum;
        p.maximumFrequency = c.maximum;
        p.Reset(c.rate);
        EXPECT_EQ(c.lowPass, p.lowPassActive) << c.rate << " " << c.minimum << " " << c.maximum;
        EXPECT_EQ(c.highPass, p.highPassActive) << c.rate << " " << c.minimum << " " << c.maximum;
    }
}

// Owners change the limits and call Initialize alone; the result is what a
// full Reset with those limits gives.
TEST(Preprocessor, InitializeRedesignsTheLimitsAsResetDoes)
{
    const std::vector<float> in = AudioTest::Noise(700, 5);
    Preprocessor p;
    p.psychoAcousticPrefiltering = true;
    p.Reset(48000.0);
    p.sideChainEnabled = true;
    p.minimumFrequency = 150.0;
    p.maximumFrequency = 4000.0;
    p.lowPassQ = 1.5;
    p.highPassQ = 0.9;
    p.Initialize(48000.0);
    EXPECT_TRUE(p.lowPassActive);
    EXPECT_TRUE(p.highPassActive);

    Preprocessor q;
    q.psychoAcousticPrefiltering = true;
    q.sideChainEnabled = true;
    q.minimumFrequency = 150.0;
    q.maximumFrequency = 4000.0;
    q.lowPassQ = 1.5;
    q.highPassQ = 0.9;
    q.Reset(48000.0);
    EXPECT_EQ(Process(q, in), Process(p, in));

    p.sideChainEnabled = false;
    p.Initialize(48000.0);
    EXPECT_FALSE(p.lowPassActive);
    EXPECT_FALSE(p.highPassActive);
}

TEST(Preprocessor, ThreePhaseIsSkippedWhenTheCallerDoesNotAllowIt)
{
    const std::vector<float> in = AudioTest::Noise(400, 7);
    Preprocessor p;
    p.threePhaseFiltering = true;
    p.Reset(44100.0);
    EXPECT_EQ(in, Process(p, in, 0));
    const std::vector<float> allowed = Process(p, in, 1);
    EXPECT_NE(in, allowed);
    for (float v : allowed)
        EXPECT_GE(v, 0.0f);
}

// Blocks past the stack scratch take pooled memory and give what short
// blocks give; the three-phase magnitude of a steady sine follows its
// amplitude within the estimate's ripple.
TEST(Preprocessor, ThreePhaseBlocksBeyondTheStackScratchMatchShortBlocks)
{
    const int n = 5000;
    std::vector<float> in(n);
    for (int i = 0; i < n; ++i)
        in[static_cast<size_t>(i)] = static_cast<float>(0.6 * std::sin(2.0 * M_PI * 1000.0 * i / 44100.0));
    Preprocessor p;
    p.threePhaseFiltering = true;
    p.Reset(44100.0);

    Preprocessor::State one;
    p.ResetState(one);
    const std::vector<float> whole = Process(p, one, in, {n});
    Preprocessor::State many;
    p.ResetState(many);
    const std::vector<float> parts = Process(p, many, in, {1000, 1024, 1025, 1951});
    for (int i = 0; i < n; ++i)
        ASSERT_NEAR(whole[static_cast<size_t>(i)], parts[static_cast<size_t>(i)], 1e-6f) << i;
    // For a quadrature pair A = a cos, B = a sin the estimate stays between
    // a (2 + sqrt 2) / 4 and a cos(pi / 8); the network is within a
    // few degrees of 90 at 1 kHz.
    for (int i = n / 2; i < n; ++i)
    {
        ASSERT_GE(whole[static_cast<size_t>(i)], 0.6 * 0.8535534 * 0.99) << i;
        ASSERT_LE(whole[static_cast<size_t>(i)], 0.6 * 0.9238795 * 1.01) << i;
    }
}

TEST(Preprocessor, ResetStateClearsEveryMemory)
{
    const std::vector<float> in = AudioTest::Noise(512, 9);
    Preprocessor p;
    p.sideChainEnabled = true;
    p.minimumFrequency = 80.0;
    p.maximumFrequency = 6000.0;
    p.psychoAcousticPrefiltering = true;
    p.kWeighting = true;
    p.threePhaseFiltering = true;
    p.Reset(48000.0);
    Preprocessor::State state;
    p.ResetState(state);
    const std::vector<float> first = Process(p, state, in, {512});
    Process(p, state, AudioTest::Noise(512, 10), {512});
    p.ResetState(state);
    EXPECT_EQ(first, Process(p, state, in, {512}));
}

// The K-weighting pair's passband gain: the high shelf's +4 dB times the
// high-pass trim of 1.0049859725991726, at a sine of 10 kHz (where the shelf
// is within 0.01 dB of its full gain).
TEST(Preprocessor, KWeightingCarriesTheHighPassTrim)
{
    const double rate = 96000.0;
    Preprocessor p;
    p.kWeighting = true;
    p.Reset(rate);
    const double expected = std::pow(10.0, 4.0 / 20.0) * 1.0049859725991726;
    const std::complex<double> z = std::polar(1.0, -2.0 * M_PI * 10000.0 / rate);
    std::complex<double> response = 1.0;
    for (const MFilter& f : p.kWeightingFilters)
        response *= (f.b0 + f.b1 * z + f.b2 * z * z) / (1.0 - f.f1 * z - f.f2 * z * z);
    EXPECT_NEAR(expected, std::abs(response), expected * 0.0015);
    const MFilter& hp = p.kWeightingFilters[1];
    // The trimmed high-pass's numerator sums to zero and its Nyquist gain is the trim.
    EXPECT_NEAR(0.0, hp.b0 + hp.b1 + hp.b2, 1e-12);
    EXPECT_NEAR(1.0049859725991726, std::fabs((hp.b0 - hp.b1 + hp.b2) / (1.0 + hp.f1 - hp.f2)), 1e-9);
}

// ----------------------------------------------------------------------------
// The side-chain equalizer seam

namespace
{
int LiveEqualizerStates = 0;

// An equalizer that doubles the signal and records how it is driven.
class FakeEqualizer : public MSideChainEqualizer
{
public:
    struct FakeState : State
    {
        FakeState() { ++LiveEqualizerStates; }
        ~FakeState() override { --LiveEqualizerStates; }
        int resets = 0;
        int blocks = 0;
    };

    void Setup(double rate) override
    {
        setupRate = rate;
        changed = true;
    }
    bool IsChanged() const override { return changed; }
    void ClearChanged() override { changed = false; }
    void Initialize() override
    {
        ++initializations;
        changedAtInitialize = changed;
    }
    void SetSynchronizer(MSynchronizer* s) override { lock = s; }
    std::unique_ptr<State> CreateState() override
    {
        ++statesCreated;
        return std::make_unique<FakeState>();
    }
    void ResetState(State& state) override { ++static_cast<FakeState&>(state).resets; }
    void ProcessSamples(State& state, const float* in, float* out, int count) override
    {
        ++static_cast<FakeState&>(state).blocks;
        for (int i = 0; i < count; ++i)
            out[i] = 2.0f * in[i];
    }
    void Store(MXmlStore& store) override { store.Store("Bands", bands, 6); }

    double setupRate = 0.0;
    bool changed = true;
    bool changedAtInitialize = false;
    int initializations = 0;
    int statesCreated = 0;
    int bands = 6;
    MSynchronizer* lock = nullptr;
};

FakeEqualizer* LastEqualizer = nullptr;

std::unique_ptr<MSideChainEqualizer> MakeFakeEqualizer(MModule&)
{
    auto equalizer = std::make_unique<FakeEqualizer>();
    LastEqualizer = equalizer.get();
    return equalizer;
}

// Installs a maker of fake equalizers for one test and puts back the one
// before afterwards.
class WithEqualizerLibrary : public MSideChainEqualizerMaker
{
public:
    std::unique_ptr<MSideChainEqualizer> Create(MModule& module) override { return MakeFakeEqualizer(module); }

private:
    MScopedService<MSideChainEqualizerMaker> scope{MSideChainEqualizerMaker::Installed, *this};
};

class RecordingLock : public MSynchronizer
{
public:
    bool Enter(bool, int, bool) override { return true; }
    void Exit(int) override {}
};

// A module sets flush-to-zero and denormals-are-zero on the thread that
// makes it, as a host's loading thread gets them; the tests that run after
// these in the same process (the wide kernels against their portable
// builds on subnormal values) expect the thread's own modes back.
class FloatModes
{
public:
    FloatModes() : saved(_mm_getcsr()) {}
    ~FloatModes() { _mm_setcsr(saved); }

private:
    unsigned saved;
};

class SideChainEqualizerSeam : public ::testing::Test
{
protected:
    FloatModes modes; // before the module: restored after it is gone
    MModule module;
};
} // namespace

TEST_F(SideChainEqualizerSeam, WithoutTheEqualizerLibraryTheStagePassesTheSignal)
{
    ASSERT_EQ(nullptr, MSideChainEqualizerMaker::Installed.Get());
    const std::vector<float> in = AudioTest::Noise(256, 11);
    Preprocessor p(module);
    EXPECT_EQ(nullptr, p.GetSideChainEqualizer());
    p.gain = 0.0;
    p.sideChainEqEnabled = true;
    p.Reset(44100.0);
    EXPECT_TRUE(p.IsEnabled());
    Preprocessor::State state;
    p.ResetState(state);
    EXPECT_EQ(nullptr, state.equalizer);
    p.gain = 1.0;
    EXPECT_EQ(in, Process(p, state, in, {256}));
    p.InitializeSideChainEq(); // nothing to rebuild
}

TEST_F(SideChainEqualizerSeam, TheEqualizerIsSetUpRebuiltWhenChangedAndRun)
{
    WithEqualizerLibrary library;
    RecordingLock lock;
    Preprocessor p;
    p.SetSynchronizer(&lock);
    EXPECT_EQ(nullptr, p.GetSideChainEqualizer()); // no module, no equalizer
    p.Create(module);
    ASSERT_NE(nullptr, p.GetSideChainEqualizer());
    FakeEqualizer& eq = *LastEqualizer;
    EXPECT_EQ(&lock, eq.lock);
    p.Create(module); // created once
    EXPECT_EQ(&eq, p.GetSideChainEqualizer());

    eq.changed = false;
    p.Reset(48000.0);
    EXPECT_EQ(48000.0, eq.setupRate);
    EXPECT_TRUE(eq.changed);

    const std::vector<float> in = AudioTest::Noise(128, 13);
    Preprocessor::State state;
    EXPECT_EQ(in, Process(p, state, in, {128})); // equalizer off: not run, no state
    EXPECT_EQ(nullptr, state.equalizer);
    EXPECT_EQ(0, eq.initializations);

    p.sideChainEqEnabled = true;
    const std::vector<float> out = Process(p, state, in, {100, 28});
    for (size_t i = 0; i < in.size(); ++i)
        ASSERT_EQ(2.0f * in[i], out[i]);
    ASSERT_NE(nullptr, state.equalizer);
    EXPECT_EQ(1, eq.statesCreated); // on first use
    EXPECT_EQ(2, static_cast<FakeEqualizer::FakeState&>(*state.equalizer).blocks);
    EXPECT_EQ(1, eq.initializations); // once, with the flag already cleared
    EXPECT_FALSE(eq.changedAtInitialize);
    EXPECT_FALSE(eq.changed);

    p.ResetState(state);
    EXPECT_EQ(1, static_cast<FakeEqualizer::FakeState&>(*state.equalizer).resets);
    EXPECT_EQ(1, eq.statesCreated);

    p.InitializeSideChainEq();
    EXPECT_EQ(2, eq.initializations);
    RecordingLock other;
    p.SetSynchronizer(&other);
    EXPECT_EQ(&other, eq.lock);
    EXPECT_EQ(&other, p.GetSynchronizer());
}

// The owners keep their States in lists that grow, relocate and shrink; each
// equalizer state is deleted exactly once, with its State.
TEST_F(SideChainEqualizerSeam, StatesOwnTheirEqualizerStateThroughGrowthMovesAndShrinking)
{
    WithEqualizerLibrary library;
    ASSERT_EQ(0, LiveEqualizerStates);
    {
        Preprocessor p(module);
        p.sideChainEqEnabled = true;
        p.Reset(44100.0);
        const std::vector<float> in = AudioTest::Noise(64, 17);
        std::vector<float> out(64);

        MListT<Preprocessor::State, MItemType::Object, 0, 2> states;
        states.Add(Preprocessor::State());
        states.Add(Preprocessor::State());
        for (Preprocessor::State& s : states) // made on first use
            p.ProcessSamples(s, in.data(), out.data(), 64, 1);
        EXPECT_EQ(2, LiveEqualizerStates);
        for (int c = 0; c < 7; ++c) // past the inline room, through several reallocations
        {
            states.Add(Preprocessor::State());
            p.ResetState(states[states.GetCount() - 1]);
        }
        EXPECT_EQ(9, LiveEqualizerStates);
        for (Preprocessor::State& s : states)
        {
            ASSERT_NE(nullptr, s.equalizer);
            p.ProcessSamples(s, in.data(), out.data(), 64, 1);
        }

        states.DeleteAllFrom(3);
        EXPECT_EQ(3, LiveEqualizerStates);
        MListT<Preprocessor::State, MItemType::Object, 0, 2> moved(std::move(states));
        EXPECT_EQ(3, LiveEqualizerStates);
        moved.Delete(0);
        EXPECT_EQ(2, LiveEqualizerStates);

        std::vector<Preprocessor::State> vector;
        vector.resize(4);
        for (Preprocessor::State& s : vector)
            p.ResetState(s);
        vector.resize(1);
        EXPECT_EQ(3, LiveEqualizerStates);
    }
    EXPECT_EQ(0, LiveEqualizerStates);
}

TEST_F(SideChainEqualizerSeam, StorageGoesThroughTheEqualizer)
{
    WithEqualizerLibrary library;
    Preprocessor p(module);
    p.sideChainEqEnabled = true;
    LastEqualizer->bands = 3;
    MXmlItem root("Preprocessor");
    {
        MXmlStore store(root, true);
        p.Store(store, 1);
    }
    MXmlItem* child = root.GetExistingSubItem(MStringT<60>("SideChainEq"));
    ASSERT_NE(nullptr, child);
    EXPECT_TRUE(child->HasAttribute(MStringAndHashT<24>("Bands")));

    Preprocessor q(module);
    {
        MXmlStore store(root, false);
        q.Store(store, 1);
    }
    EXPECT_TRUE(q.sideChainEqEnabled);
    EXPECT_EQ(3, LastEqualizer->bands);
}
