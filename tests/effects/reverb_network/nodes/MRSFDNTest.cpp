#include <gtest/gtest.h>

#include <cmath>

#include "NodeTestSupport.h"
#include "reverb_network/nodes/MRSCircularComb.h"
#include "reverb_network/nodes/MRSFDN.h"
#include "reverb_network/nodes/MRSFDN4.h"
#include "reverb_network/nodes/MRSFDNSparse.h"
#include "support/SanitizedBuild.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSFDNTestFile
{

namespace
{
using namespace NodeTest;

// Hand-made settings: the given delays, inputs and outputs, 48 kHz, a decay
// time of one second.
MRS::Settings Made(std::vector<int> const& delays, std::vector<float> const& inputs, std::vector<float> const& outputs)
{
    MRS::Settings s;
    s.sampleRate = 48000;
    s.channels = 1;
    s.decayPerSample = std::log(0.001) / 48000;
    for (int d : delays)
        s.delays.Add(d);
    for (float v : inputs)
        s.inputs.Add(v);
    for (float v : outputs)
        s.outputs.Add(v);
    s.seed = 77;
    return s;
}

Signal Process(MRS::Processor& node, Signal const& input, int block)
{
    Signal work = input, out(input.size());
    for (std::size_t at = 0; at < input.size(); at += static_cast<std::size_t>(block))
    {
        int const n = static_cast<int>(std::min<std::size_t>(block, input.size() - at));
        node.ProcessChannel(0, work.data() + at, out.data() + at, n);
    }
    return out;
}

struct FourLines
{
    int length[4];
    float a[4], o[4], g[4];
};

template <int K>
bool TryRead(MRS::Processor& node, FourLines& f)
{
    auto* fdn = dynamic_cast<MRS::FDN4T<K>*>(&node);
    if (fdn == nullptr)
        return false;
    for (int j = 0; j < 4; ++j)
    {
        f.length[j] = fdn->lines[0][j].GetLength();
        f.a[j] = fdn->inputGains[0][j];
        f.o[j] = fdn->outputGains[0][j];
        f.g[j] = fdn->feedbackGains[0][j];
    }
    return true;
}

FourLines Read(MRS::Processor& node)
{
    FourLines f{};
    EXPECT_TRUE(TryRead<0>(node, f) || TryRead<1>(node, f));
    return f;
}

TEST(FourLineNetworks, TheFirstEchoIsTheShortestLinesCoefficients)
{
    for (char const* text : {"fdn4", "fdn4d", "xfdn4", "xfdn4d"})
    {
        Rig rig(text);
        FourLines const f = Read(rig.Root());
        int const first = *std::min_element(f.length, f.length + 4);
        Signal const y = rig.Run(Impulse(first + 10), 4096, false);
        double echo = 0;
        for (int j = 0; j < 4; ++j)
            if (f.length[j] == first)
                echo += f.a[j] * f.o[j];
        for (int i = 0; i < first; ++i)
            ASSERT_EQ(y[i], 0.0f) << text << " at " << i;
        EXPECT_NEAR(y[first], echo, 1e-6) << text;
    }
}

TEST(FourLineNetworks, CoefficientsAreNormalisedAndScaledByTheirLaw)
{
    std::vector<float> const inputs = {0.5f, -0.25f, 0.75f, 0.1f};
    std::vector<float> const outputs = {-0.3f, 0.6f, 0.2f, -0.9f};
    MRS::FDN4T<0> power;
    MRS::FDN4T<1> amplitude;
    MRS::FDN4DenseT<0> dense;
    MRS::Settings s1 = Made({100, 101, 102, 104}, inputs, outputs);
    MRS::Settings s2 = Made({100, 101, 102, 104}, inputs, outputs);
    MRS::Settings s3 = Made({100, 101, 102, 104}, inputs, outputs);
    power.Initialize(0, s1);
    amplitude.Initialize(0, s2);
    dense.Initialize(0, s3);
    EXPECT_EQ(power.GetDelay(0), 101);
    EXPECT_EQ(power.blockLengths[0], 100);
    double sa = 0, so = 0;
    for (int j = 0; j < 4; ++j)
    {
        sa += inputs[j] * inputs[j];
        so += outputs[j] * outputs[j];
    }
    int const lengths[4] = {100, 101, 102, 104};
    for (int j = 0; j < 4; ++j)
    {
        double const g = std::exp(lengths[j] * s1.decayPerSample);
        EXPECT_NEAR(power.inputGains[0][j], inputs[j] / std::sqrt(sa), 1e-6);
        EXPECT_NEAR(power.outputGains[0][j], outputs[j] * std::sqrt(1 - g * g) * 2 / std::sqrt(so), 1e-6);
        EXPECT_NEAR(amplitude.outputGains[0][j], outputs[j] * (1 - g) * 2 / std::sqrt(so), 1e-6);
        EXPECT_NEAR(power.feedbackGains[0][j], g * 0.70710677, 1e-6);
        EXPECT_NEAR(dense.feedbackGains[0][j], g * 0.5, 1e-6);
        EXPECT_EQ(dense.inputGains[0][j], power.inputGains[0][j]);
        EXPECT_EQ(dense.outputGains[0][j], power.outputGains[0][j]);
    }
    // Steps of at most the shortest line: a 250-sample block equals 250 single samples.
    Signal const noise = Noise(250, 3);
    MRS::FDN4T<0> again;
    MRS::Settings s4 = Made({100, 101, 102, 104}, inputs, outputs);
    again.Initialize(0, s4);
    EXPECT_EQ(Process(power, noise, 250), Process(again, noise, 1));

    MRS::FDN4T<0> silent;
    MRS::Settings zero = Made({100, 101, 102, 104}, {0, 0, 0, 0}, outputs);
    silent.Initialize(0, zero);
    EXPECT_EQ(Process(silent, Noise(1000, 1), 333), Signal(1000, 0.0f));
}

TEST(FourLineNetworks, BothMatricesAreOrthogonal)
{
    // With every loop gain 1 (an endless decay) and the input switched off
    // after the first sample, the energy in the lines never changes.
    for (char const* text : {"fdn4", "fdn4d"})
    {
        MRS::GeneratorSettings g = Generator();
        g.length = 1e12;
        Rig rig(text, g);
        MRS::Processor& node = rig.Root();
        auto energy = [&node]()
        {
            double e = 0;
            auto* fdn = dynamic_cast<MRS::FDN4T<0>*>(&node);
            for (auto& line : fdn->lines[0])
                for (int i = 0; i < line.GetLength(); ++i)
                    e += static_cast<double>(line.GetBuffer()[i]) * line.GetBuffer()[i];
            return e;
        };
        rig.Run(Impulse(1), 1, false);
        double const before = energy();
        rig.Run(Signal(5000, 0.0f), 512, false);
        EXPECT_NEAR(energy() / before, 1.0, 1e-4) << text;
    }
}

TEST(SparseReverbRings, OneBlockWithoutDampeningIsTheFourLineNetwork)
{
    Signal const input = Noise(20000, 5);
    struct Case
    {
        char const* ring;
        char const* block;
    };
    for (Case const test : {Case{"r", "fdn4"}, Case{"rd", "fdn4d"}})
    {
        MRS::GeneratorSettings g = Generator(48000, 1, 1.0, 1);
        Rig ring(test.ring, g), block(test.block, g);
        EXPECT_EQ(ring.Run(input, 999, true), block.Run(input, 999, false)) << test.ring;
    }
}

TEST(SparseReverbRings, FeedbackFlushesAtTheShortestLineWhateverTheHostBlock)
{
    MRS::GeneratorSettings g = Generator(48000, 1, 2.0, 4);
    g.delayMin = 0.32; // primes from about 3000
    g.delayMax = 0.9;  // to about 9000
    Signal const input = Noise(30000, 8);
    Rig small("r", g), large("r", g);
    auto& ring = small.As<MRS::FDNSparseWithFilterT<MRS::FDN4T<0>, MRS::Processor>>();
    MRS::Settings& s = small.SettingsOf(0);
    int shortest = s.delays[0];
    for (int i = 0; i < 16; ++i)
        shortest = std::min(shortest, s.delays[i]);
    EXPECT_EQ(ring.flushLengths[0], shortest);
    EXPECT_GE(shortest, 2700);
    Signal const a = small.Run(input, 64, false);
    EXPECT_EQ(a, large.Run(input, 4096, false));
    EXPECT_EQ(ring.pendingCounts[0], 30000 % shortest);
    // Every block hears the input spread by 1/sqrt(4), on top of its own
    // unit-energy normalisation.
    for (int b = 0; b < 4; ++b)
    {
        double sa = 0;
        for (int j = 0; j < 4; ++j)
            sa += static_cast<double>(s.inputs[4 * b + j]) * s.inputs[4 * b + j];
        for (int j = 0; j < 4; ++j)
            EXPECT_NEAR(ring.blocks[b]->inputGains[0][j], s.inputs[4 * b + j] / std::sqrt(sa) * 0.5, 1e-6);
    }
}

// Counts the samples it processes and passes them on.
class CountingNode : public MRS::Processor
{
public:
    void ProcessChannel(int, float* in, float* out, int samples) override
    {
        processed += samples;
        PassThrough(in, out, samples);
    }
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override
    {
        processed += samples * channels;
        PassThrough(in, out, samples, channels);
    }
    long long processed = 0;
};

MRS::Processor* MakeCounter()
{
    return new CountingNode();
}

TEST(SparseReverbRings, ChildrenRunOnTheirLinesOnlyAndFiltersOnEverySparseLine)
{
    OverrideMaker const maker("mono", &MakeCounter);
    MRS::GeneratorSettings g = Generator(48000, 1, 1.0, 2);
    Rig rig("rp[9mono]", g, &maker);
    auto& ring = rig.As<MRS::FDNSparseWithProcessorsT<MRS::FDN4T<0>>>();
    rig.Run(Noise(8000, 2), 256, false);
    for (int i = 0; i < 9; ++i)
    {
        long long const processed = dynamic_cast<CountingNode*>(ring.processors[i])->processed;
        if (i < 8)
            EXPECT_GT(processed, 0) << i;
        else
            EXPECT_EQ(processed, 0) << "a child beyond the 8 lines never runs";
    }

    MRS::GeneratorSettings damped = Generator(48000, 1, 1.0, 2);
    damped.dampEnabled[1] = true;
    damped.dampFrequency[1] = 4000;
    damped.dampGain[1] = -6;
    damped.dampQ[1] = 0.7;
    damped.dampSparse[1] = 2;
    Rig filtered("r", damped);
    filtered.Run(Noise(8000, 2), 256, false);
    auto& r = filtered.As<MRS::FDNSparseWithFilterT<MRS::FDN4T<0>, MRS::Processor>>();
    EXPECT_FALSE(r.dampEnabled[0]);
    for (int line = 0; line < 8; ++line)
    {
        bool const ran = r.dampStates[1][0][line].x1 != 0.0 || r.dampStates[1][0][line].y1 != 0.0;
        EXPECT_EQ(ran, line % 2 == 0) << line;
    }
}

TEST(SparseReverbRings, LinesFedStraightIntoTheirReceiversSoundAsThroughTheAccumulator)
{
    // Channel by channel, the lines that pass unchanged or through filters
    // alone feed the receiving lines' rings directly (the filtered ones
    // where their pending samples do not wrap there); a network that
    // processes all channels at once takes every line through its
    // accumulator region. With one channel both flush at the same samples,
    // so they must agree to the bit, with short lines that wrap within host
    // blocks of every size. Where a flush passes a ring's end, the short
    // lines run through it in one run (the ring's start mirrored past its
    // end); the long ones hold fewer samples past their ends than some of
    // their flushes pass them by, and those go the other ways: a chunk of up
    // to 64 samples that passes a ring's end steps through copies of its two
    // pieces, a longer one in pieces; with 6 blocks, more of a chunk's
    // blocks pass a ring's end than the ring step takes through copies, and
    // the rest run in pieces.
    OverrideMaker const maker("mono", &MakeCounter);
    struct Case
    {
        char const* text;
        int sparse[2]; // 0: that filter off
    };
    for (Case const test : {Case{"r", {0, 0}}, Case{"r", {3, 2}}, Case{"r", {1, 1}}, Case{"rd", {0, 2}},
                            Case{"rp[3mono]", {2, 0}}, Case{"rpd[5mono]", {1, 3}}})
        for (int const complexity : {1, 4, 6})
            for (int const block : {1, 37, 64, 65, 1000, 4096})
                for (bool const longLines : {false, true})
                {
                    // Six blocks at the host blocks whose chunks step through copies.
                    if (complexity == 6 && block != 37 && block != 64)
                        continue;
                    MRS::GeneratorSettings g = Generator(48000, 1, 1.0, complexity);
                    g.delayMin = longLines ? 0.16 : 0.002; // lines of about 100 (long: 1200)
                    g.delayMax = longLines ? 0.3 : 0.012;  // to 600 samples (long: 2500)
                    for (int k = 0; k < 2; ++k)
                        if (test.sparse[k] > 0)
                        {
                            g.dampEnabled[k] = true;
                            g.dampFrequency[k] = k == 0 ? 300 : 5000;
                            g.dampGain[k] = -4;
                            g.dampQ[k] = 0.7;
                            g.dampSparse[k] = test.sparse[k];
                        }
                    Rig direct(test.text, g, &maker), accumulated(test.text, g, &maker);
                    ASSERT_TRUE(direct.ok && accumulated.ok) << test.text;
                    accumulated.Root().multiChannel = true;
                    Signal const input = Noise(12000, 3);
                    Signal const a = direct.Run(input, block, block == 37);
                    Signal const b = accumulated.RunAll({input}, block, block == 37)[0];
                    EXPECT_EQ(a, b) << test.text << " sparse " << test.sparse[0] << "," << test.sparse[1]
                                    << " complexity " << complexity << " block " << block << (longLines ? " long" : "");
                }
}

// A flush cut short (the settings taken again between two host blocks, in
// the middle of a flush) and the flushes after it agree too, channel by
// channel and all channels at once: the short lines run through their ends
// at every phase of the flushes, so that a cut flush ends before, at and past
// a ring's end, with its start still past the end from the run before.
TEST(SparseReverbRings, FlushesCutByNewSettingsSoundAsThroughTheAccumulator)
{
    struct Case
    {
        char const* text;
        int sparse; // the low filter's spacing, 0: off
    };
    for (Case const test : {Case{"r", 0}, Case{"rd", 2}})
        for (int const complexity : {1, 4})
            for (int const block : {1, 37, 64, 1000})
            {
                MRS::GeneratorSettings g = Generator(48000, 1, 1.0, complexity);
                g.delayMin = 0.002; // lines of about 100
                g.delayMax = 0.012; // to 600 samples
                if (test.sparse > 0)
                {
                    g.dampEnabled[0] = true;
                    g.dampFrequency[0] = 300;
                    g.dampGain[0] = -4;
                    g.dampQ[0] = 0.7;
                    g.dampSparse[0] = test.sparse;
                }
                Rig direct(test.text, g), accumulated(test.text, g);
                ASSERT_TRUE(direct.ok && accumulated.ok) << test.text;
                accumulated.Root().multiChannel = true;
                Signal const input = Noise(12000, 5);
                Signal a, b;
                std::size_t at = 0;
                // Pieces of whole host blocks, mostly not whole flushes.
                std::size_t const step = static_cast<std::size_t>(block);
                for (std::size_t const piece : {1111, 2222, 3333, 12000})
                {
                    std::size_t const end = std::min(input.size(), at + std::max(step, piece - piece % step));
                    Signal const part(input.begin() + static_cast<std::ptrdiff_t>(at),
                                      input.begin() + static_cast<std::ptrdiff_t>(end));
                    Signal const x = direct.Run(part, block, false);
                    Signal const y = accumulated.RunAll({part}, block, false)[0];
                    a.insert(a.end(), x.begin(), x.end());
                    b.insert(b.end(), y.begin(), y.end());
                    direct.Reinitialize();
                    accumulated.Reinitialize();
                    at = end;
                }
                EXPECT_EQ(a.size(), b.size());
                EXPECT_EQ(a, b) << test.text << " complexity " << complexity << " block " << block;
            }
}

TEST(CircularCombs, OneStageIsACombOrALatticeThroughItsProcessors)
{
    struct Case
    {
        char const* text;
        bool lattice;
    };
    for (Case const test : {Case{"cc[s;s]", false}, Case{"xc[s;s]", false}, Case{"ca[s;s]", true}})
    {
        Rig rig(test.text);
        MRS::Processor& root = rig.Root();
        float a, o, g;
        int length;
        auto read = [&](auto* node)
        {
            if (node == nullptr)
                return false;
            a = node->inputGains[0][0];
            o = node->outputGains[0][0];
            g = node->feedbackGains[0][0];
            length = node->lines[0][0]->GetLength();
            return true;
        };
        ASSERT_TRUE(read(dynamic_cast<MRS::CircularCombT<0, 0>*>(&root)) ||
                    read(dynamic_cast<MRS::CircularCombT<1, 0>*>(&root)) ||
                    read(dynamic_cast<MRS::CircularCombT<0, 1>*>(&root)));
        EXPECT_EQ(root.GetDelay(0), length);
        Signal const y = rig.Run(Impulse(length * 4 + 1), 4096, false);
        for (int i = 0; i <= length * 4; ++i)
        {
            double expected = 0;
            int const k = i / length;
            if (i % length == 0)
            {
                if (!test.lattice)
                    expected = o * a * std::pow(g, k);
                else
                    expected = k == 0 ? a * o * g : a * o * (1 - g * g) * std::pow(-g, k - 1);
            }
            ASSERT_NEAR(y[i], expected, 1e-6) << test.text << " at " << i;
        }
    }
}

TEST(CircularCombs, StagesComeFromPairsOfChildren)
{
    Signal const input = Noise(500, 1);
    for (char const* text : {"cc", "cc[d(1)]", "ca[a]"})
    {
        Rig rig(text);
        EXPECT_EQ(rig.Run(input, 100, false), input) << text;
        EXPECT_EQ(rig.SettingsOf(0).requirements.delayCount, text[2] == '[' && text[3] == 'a' ? 1 : 0) << text;
    }
    OverrideMaker const maker("mono", &MakeCounter);
    Rig odd("cc[s;s;mono]", Generator(), &maker);
    odd.Run(input, 100, false);
    EXPECT_EQ(dynamic_cast<CountingNode*>(odd.As<MRS::CircularCombT<0, 0>>().processors[2])->processed, 0);
    EXPECT_EQ(odd.SettingsOf(0).requirements.delayCount, 1);

    MRS::CircularCombT<0, 0> ring;
    for (int i = 0; i < 4; ++i)
        ring.Add(*new MRS::MultiProcessor<MRS::Processor>());
    MRS::Settings s = Made({100, 201}, {0.5f, 0.5f}, {0.5f, 0.5f});
    ring.Initialize(0, s);
    EXPECT_EQ(ring.GetDelay(0), 150);
}

TEST(DenseNetworks, TheLineCountComesFromTheParameterOrTheComplexity)
{
    struct Case
    {
        char const* text;
        int lines;
    };
    Case const cases[] = {{"fdn(0)", 1},   {"fdn(-3)", 1},  {"fdn(x7)", 1}, {"fdn(300)", 256},
                          {"fdn(12)", 12}, {"fdn(7.9)", 7}, {"fdn", 6},     {"xfdn(3)", 3}};
    for (Case const& test : cases)
    {
        Rig rig(test.text, Generator(48000, 1, 1.0, 6));
        EXPECT_EQ(rig.SettingsOf(0).requirements.delayCount, test.lines) << test.text;
        EXPECT_EQ(rig.SettingsOf(0).delayIndex, test.lines) << test.text;
    }
    MRS::GeneratorSettings huge = Generator(48000, 1, 1.0, 100000);
    Rig capped("fdn", huge);
    EXPECT_EQ(capped.SettingsOf(0).requirements.delayCount, 256);
}

// The matrix of an N-line network initialised from a settings state.
std::vector<float> MatrixFor(int n, std::uint64_t state)
{
    MRS::FDNT<0> node;
    node.LoadParameters(MStringT<60>(std::to_string(n).c_str()));
    MRS::Settings s = Made(std::vector<int>(n, 100), std::vector<float>(n, 0.5f), std::vector<float>(n, 0.5f));
    s.seed = state;
    node.Initialize(0, s);
    return std::vector<float>(node.matrix.GetData(), node.matrix.GetData() + n * n);
}

double OrthogonalityError(std::vector<float> const& m, int n)
{
    double worst = 0;
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
        {
            double dot = 0;
            for (int k = 0; k < n; ++k)
                dot += static_cast<double>(m[i * n + k]) * m[j * n + k];
            worst = std::max(worst, std::fabs(dot - (i == j ? 1.0 : 0.0)));
        }
    return worst;
}

TEST(DenseNetworks, EveryDrawnMatrixIsOrthogonal)
{
    // Instrumented builds check every tenth seed: since 10 and 61 share no
    // factor, that still meets every line count from 4 to 64.
    int const stride = DRIFT_SANITIZED_BUILD ? 10 : 1;
    for (int seed = 0; seed < 10000; seed += stride)
    {
        int const n = 4 + seed % 61;
        std::uint64_t const state = (static_cast<std::uint64_t>(seed) * 0x9E3779B97F4A7C15ull) & 0xFFFFFFFFFFFFull;
        ASSERT_LT(OrthogonalityError(MatrixFor(n, state), n), 1e-4) << "seed " << seed << " lines " << n;
    }
    EXPECT_EQ(MatrixFor(16, 1234), MatrixFor(16, 1234));
    EXPECT_NE(MatrixFor(16, 1234), MatrixFor(16, 1235));
}

TEST(DenseNetworks, ARotationStepEqualToThePrimeStillPermutes)
{
    // Finds a state whose draws give one rotation matrix for 4 lines (prime
    // 5) with a row step drawn as the table's entry 5: without care every
    // pair would land in one row.
    auto draw = [](std::uint64_t& s)
    {
        s = (s * 0x5DEECE66Dull + 11) & 0xFFFFFFFFFFFFull;
        return static_cast<std::uint32_t>(s >> 16);
    };
    std::uint64_t found = 0;
    for (std::uint64_t candidate = 1; candidate < 10000000 && found == 0; ++candidate)
    {
        std::uint64_t s = candidate;
        if (draw(s) % 3 != 0 || (draw(s) & 1u) == 0)
            continue;
        draw(s);                  // row
        if (draw(s) % 10000 == 2) // entry 2 is the prime 5
            found = candidate;
    }
    ASSERT_NE(found, 0u);
    std::vector<float> const m = MatrixFor(4, found);
    EXPECT_LT(OrthogonalityError(m, 4), 1e-5);
    for (int i = 0; i < 4; ++i)
    {
        int nonzero = 0;
        for (int j = 0; j < 4; ++j)
            nonzero += m[i * 4 + j] != 0.0f;
        EXPECT_EQ(nonzero, 2) << "row " << i;
    }
}

TEST(DenseNetworks, OneLineHasAUnitMatrixAndTheMeanDelay)
{
    for (std::uint64_t state : {1ull, 2ull, 3ull, 99ull, 12345ull})
    {
        std::vector<float> const m = MatrixFor(1, state);
        EXPECT_NEAR(std::fabs(m[0]), 1.0f, 1e-6);
    }
    MRS::FDNT<0> node;
    node.LoadParameters(MStringT<60>("3"));
    MRS::Settings s = Made({101, 103, 107}, {0.1f, 0.2f, 0.3f}, {0.3f, 0.2f, 0.1f});
    node.Initialize(0, s);
    EXPECT_EQ(node.GetDelay(0), 103);
    double sa = 0.01 + 0.04 + 0.09;
    EXPECT_NEAR(node.inputGains[0][2], 0.3 / std::sqrt(sa), 1e-6);
    double const g = std::exp(107 * s.decayPerSample);
    EXPECT_NEAR(node.outputGains[0][2], 0.1 * std::sqrt(1 - g * g) * std::sqrt(3 / sa), 1e-6);
}
} // namespace

namespace
{
TEST(FeedbackNetworks, ValuesOutsideTheirDomainAreClampedSoBlocksFinish)
{
    // complexity 0 (an endless ring loop), a dampening spacing of 0 (modulo
    // by zero), delays of 0 samples (steps that never finish).
    MRS::GeneratorSettings g = Generator(48000, 1, 1.0, 0);
    g.dampEnabled[0] = g.dampEnabled[1] = true;
    g.dampFrequency[0] = 200;
    g.dampFrequency[1] = 5000;
    g.dampQ[0] = g.dampQ[1] = 0.7;
    g.dampSparse[0] = 0;
    g.dampSparse[1] = -3;
    for (char const* text : {"r", "rpd[a]", "fdn", "cc[s;s]"})
    {
        Rig rig(text, g);
        Signal const y = rig.Run(Noise(3000, 1), 1024, false);
        for (float v : y)
            ASSERT_TRUE(std::isfinite(v)) << text;
    }
    using Ring = MRS::FDNSparseWithFilterT<MRS::FDN4T<0>, MRS::Processor>;
    Rig ring("r", g);
    EXPECT_EQ(ring.As<Ring>().blocks.GetCount(), 1);
    EXPECT_EQ(ring.As<Ring>().dampSparse[0], 1);
    EXPECT_EQ(ring.As<Ring>().dampSparse[1], 1);

    MRS::FDN4T<0> four;
    MRS::Settings s = Made({0, 5, 6, 7}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f});
    four.Initialize(0, s);
    EXPECT_EQ(four.blockLengths[0], 1);
    Signal const out = Process(four, Impulse(50), 50);
    EXPECT_EQ(out[1], 0.0f); // the zero delay became a one-sample line of loop gain 1: no output
    EXPECT_NE(out[5], 0.0f);

    MRS::CircularCombT<0, 0> ring2;
    ring2.Add(*new MRS::MultiProcessor<MRS::Processor>());
    ring2.Add(*new MRS::MultiProcessor<MRS::Processor>());
    MRS::Settings s2 = Made({0}, {0.5f}, {0.5f});
    ring2.Initialize(0, s2);
    EXPECT_EQ(ring2.blockLengths[0], 1);
    EXPECT_EQ(Process(ring2, Impulse(20), 20).size(), 20u);
}
} // namespace

} // namespace MRSFDNTestFile
