/*
 * Checks how MRS::Settings turns generator settings and the needs of a network into delays, input
 * values and output values, channel by channel. NeedsNode supplies known counts, Typical the
 * starting settings, and GenerateChannels runs Generate in ascending order, because a later
 * channel is handed the one before it. The first tests take the parts alone: the random draw, the
 * prime snap and the ordering. Later ones cover change detection, width, focus and the range of
 * delays. The last test reads cases from a text fixture through ReadGolden and compares seeds,
 * decay and lists exactly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "reverb_network/MPrimeTable.h"
#include "reverb_network/MRSProcessor.h"
#include "reverb_network/MRSSettings.h"

namespace
{
// A network that needs a fixed number of values and counts its own
// requirement passes.
class NeedsNode : public MRS::MultiProcessor<MRS::Processor>
{
public:
    // Any count may be 0, which leaves that list empty and lets a test look at one kind of value
    // alone.
    NeedsNode(int delays, int inputs, int outputs) : delayCount(delays), inputCount(inputs), outputCount(outputs) {}

    void UpdateRequirements(MRS::GeneratorSettings const& g, MRS::Requirements& r) override
    {
        ++passes;
        r.delayCount += delayCount;
        r.inputCount += inputCount;
        r.outputCount += outputCount;
        // The own counts are added to r, not assigned, and the base call then lets children add
        // theirs.
        MultiProcessor::UpdateRequirements(g, r);
    }

    int delayCount, inputCount, outputCount;
    int passes = 0;
};

// Copies the list into a vector, which EXPECT_EQ can compare and print as a whole.
std::vector<int> Delays(MRS::Settings const& s)
{
    return std::vector<int>(s.delays.begin(), s.delays.end());
}

std::vector<float> Floats(MStaticList<float, 0> const& list)
{
    return std::vector<float>(list.begin(), list.end());
}

// The widths of 0.5 lie between a copy of the previous channel and full independence. The change
// test alters one field at a time, so each value it sets has to differ from the one here.
MRS::GeneratorSettings Typical()
{
    MRS::GeneratorSettings g;
    g.sampleRate = 44100;
    g.length = 2.0;
    g.seed = 4242;
    g.delayMin = 0.05;
    g.delayMax = 0.5;
    g.delayWidth = 0.5;
    g.inputWidth = 0.5;
    g.outputWidth = 0.5;
    return g;
}

// Channels 0 .. count-1 generated in the driving order.
std::vector<MRS::Settings> GenerateChannels(MRS::Processor& root, MRS::GeneratorSettings const& g, int count)
{
    // Sized once before the loop, so the pointer to the previous channel stays valid while the
    // next is generated.
    std::vector<MRS::Settings> channels(static_cast<std::size_t>(count));
    // Channel 0 has no previous channel and therefore counts the requirements; the others take
    // them over. The offset grows by 1024 per channel, so channel 2 gets 2048.
    for (int ch = 0; ch < count; ++ch)
        channels[ch].Generate(root, g, 1024 * ch, ch > 0 ? &channels[ch - 1] : nullptr);
    return channels;
}

// The modular inverse of the generator's multiplier, for building states.
std::uint64_t InverseMultiplier()
{
    std::uint64_t const a = 0x5DEECE66Dull;
    std::uint64_t x = 1;
    // Since a is odd, x = 1 is right in at least the lowest bit. Seven doublings go past the 64
    // bits of the type, and unsigned overflow only drops bits that do not matter.
    for (int i = 0; i < 7; ++i)
        x *= 2 - a * x; // Newton's step doubles the correct low bits
    // An inverse modulo 2^64 is also one modulo 2^48, so cutting off the upper bits is enough.
    return x & ((std::uint64_t(1) << 48) - 1);
}

TEST(SettingsDraw, StepsTheFortyEightBitGenerator)
{
    std::uint64_t const mask = (std::uint64_t(1) << 48) - 1;
    struct
    {
        // Zero and the mask are the smallest and largest states. From 0 the next state is 11,
        // whose upper bits are all zero, so the draw is 0 too.
        std::uint64_t state;
    } const cases[] = {{0}, {1}, {0x123456789ABCull}, {mask}, {0x0AAAAAAAull ^ 12345}};
    for (auto const& c : cases)
    {
        // The product can need more than 64 bits. Working in 128 bits and taking the remainder
        // gives an expected value that does not lean on the wrap-around of the smaller type.
        unsigned __int128 const product = static_cast<unsigned __int128>(c.state) * 0x5DEECE66Dull + 11;
        std::uint64_t const expected = static_cast<std::uint64_t>(product % (static_cast<unsigned __int128>(1) << 48));
        MRS::Settings s;
        s.seed = c.state;
        double const unit = s.RandomUnit();
        EXPECT_EQ(s.seed, expected);
        // The draw uses the upper 32 of the 48 state bits.
        std::uint32_t const x = static_cast<std::uint32_t>(expected >> 16);
        // The factor is 1 / (2^32 - 1), not 1 / 2^32, so an x of all ones would come out as 1.
        // That value lies outside the range checked below and has a test of its own.
        EXPECT_EQ(unit, x * 2.3283064370807974e-10);
        // The first object's seed has already moved on, so the signed draw needs a fresh one in
        // the same state.
        MRS::Settings t;
        t.seed = c.state;
        EXPECT_EQ(t.RandomSigned(), x * 4.656612874161595e-10 - 1.0);
        EXPECT_GE(unit, 0.0);
        EXPECT_LT(unit, 1.0);
    }
}

TEST(SettingsDraw, AllOnesReadsAsZeroAndEqualSeedsRepeat)
{
    std::uint64_t const mask = (std::uint64_t(1) << 48) - 1;
    // The state whose successor has bits 47..16 all set.
    std::uint64_t const target = 0xFFFFFFFF0000ull + 0x1234;
    // Undoes one step of state * a + 11: take off 11, then multiply by the inverse of a. The mask
    // brings the result back to 48 bits.
    std::uint64_t const before = ((target - 11) * InverseMultiplier()) & mask;
    MRS::Settings s;
    s.seed = before;
    EXPECT_EQ(s.RandomUnit(), 0.0);
    EXPECT_EQ(s.seed, target);
    s.seed = before;
    // The signed draw follows the same rule: zero in place of all ones gives 0 * 2 - 1 = -1, not
    // +1.
    EXPECT_EQ(s.RandomSigned(), -1.0);

    MRS::Settings a, b;
    a.seed = b.seed = 987654321;
    for (int i = 0; i < 100; ++i)
        ASSERT_EQ(a.RandomSigned(), b.RandomSigned());
}

TEST(Settings, PrimeSnapTakesTheNextPrimeUpToTenThousandAndSix)
{
    // Up to 10006 the result is the first prime not below h, so 9974 and 10006 both become 10007,
    // and negative values and zero become 2. Above that h comes back unchanged: 10008 and 50000
    // stay although they are not prime.
    struct
    {
        long long h;
        int expected;
    } const cases[] = {{-5, 2},        {0, 2},         {2, 2},         {3, 3},          {4, 5},
                       {90, 97},       {9972, 9973},   {9973, 9973},   {9974, 10007},   {10006, 10007},
                       {10007, 10007}, {10008, 10008}, {50000, 50000}, {104730, 104730}};
    for (auto const& c : cases)
        EXPECT_EQ(MRS::Settings::PrimeSnap(c.h), c.expected) << c.h;
}

TEST(Settings, OrdersSortAndDealIntoSets)
{
    // Ten values with different magnitudes and mixed signs. Sorting goes by magnitude and keeps
    // the sign, so -0.3 stands between 0.2 and 0.4 in the upward order. Ten also leaves a
    // remainder for three and four sets.
    MStaticList<float, 0> values;
    for (float v : {0.5f, -0.9f, 0.1f, 0.7f, -0.3f, 0.2f, -0.8f, 0.6f, 0.4f, -1.0f})
        values.Add(v);
    struct
    {
        int order;
        std::vector<float> expected;
    } const cases[] = {
        {MRS::Order::Random, {0.5f, -0.9f, 0.1f, 0.7f, -0.3f, 0.2f, -0.8f, 0.6f, 0.4f, -1.0f}},
        {MRS::Order::Up, {0.1f, 0.2f, -0.3f, 0.4f, 0.5f, 0.6f, 0.7f, -0.8f, -0.9f, -1.0f}},
        {MRS::Order::Down, {-1.0f, -0.9f, -0.8f, 0.7f, 0.6f, 0.5f, 0.4f, -0.3f, 0.2f, 0.1f}},
        // Up (2 sets): y0 y2 y4 y6 y8, y1 y3 y5 y7 y9.
        {MRS::Order::Up2Sets, {0.1f, -0.3f, 0.5f, 0.7f, -0.9f, 0.2f, 0.4f, 0.6f, -0.8f, -1.0f}},
        // Down (3 sets): sets of entries (0,3,6), (1,4,7), (2,5,8), the tenth last.
        {MRS::Order::Down3Sets, {-1.0f, 0.7f, 0.4f, -0.9f, 0.6f, -0.3f, -0.8f, 0.5f, 0.2f, 0.1f}},
        // Up (4 sets): two per set, y8 and y9 keep their places.
        {MRS::Order::Up4Sets, {0.1f, 0.5f, 0.2f, 0.6f, -0.3f, 0.7f, 0.4f, -0.8f, -0.9f, -1.0f}},
    };
    for (auto const& c : cases)
    {
        // ApplyOrder works in place, so each case starts from its own copy of the unsorted list.
        MStaticList<float, 0> list(values);
        MRS::Settings::ApplyOrder(list, c.order);
        EXPECT_EQ(Floats(list), c.expected) << MRS::Order::Names[c.order];
    }

    MStaticList<int, 0> delays;
    for (int d : {7, 3, 11, 5, 2, 13, 17, 19})
        delays.Add(d);
    MRS::Settings::ApplyOrder(delays, MRS::Order::Down2Sets);
    // Sorted downwards the delays are 19, 17, 13, 11, 7, 5, 3, 2. Every second entry from the
    // first makes set one, the rest set two.
    EXPECT_EQ(std::vector<int>(delays.begin(), delays.end()), (std::vector<int>{19, 13, 7, 3, 17, 11, 5, 2}));
    // Fewer than two entries per set: sorted only.
    MStaticList<int, 0> few;
    for (int d : {5, 3, 7})
        few.Add(d);
    MRS::Settings::ApplyOrder(few, MRS::Order::Up2Sets);
    EXPECT_EQ(std::vector<int>(few.begin(), few.end()), (std::vector<int>{3, 5, 7}));
}

TEST(Settings, MagnitudesWithinTheDeadBandKeepTheirOrder)
{
    MStaticList<float, 0> list;
    // The three tiny values count as equal, so they keep the order they came in even though 0.0 is
    // the smallest.
    for (float v : {0.3f, 5e-11f, -2e-11f, 0.0f, 0.1f})
        list.Add(v);
    MRS::Settings::ApplyOrder(list, MRS::Order::Up);
    EXPECT_EQ(Floats(list), (std::vector<float>{5e-11f, -2e-11f, 0.0f, 0.1f, 0.3f}));
    // Starts from the list sorted above. The tiny values move to the end as a group but are not
    // reversed among themselves, so downward order is not simply upward order read backwards.
    MRS::Settings::ApplyOrder(list, MRS::Order::Down);
    EXPECT_EQ(Floats(list), (std::vector<float>{0.3f, 0.1f, 5e-11f, -2e-11f, 0.0f}));
    EXPECT_STREQ(MRS::Order::Names[7], "Down (3 sets)");
}

TEST(Settings, OnlyTheFirstChannelCountsRequirements)
{
    NeedsNode root(5, 3, 2);
    std::vector<MRS::Settings> const channels = GenerateChannels(root, Typical(), 4);
    // Four channels but one pass: the later channels must get their counts from the channel before
    // them, as the loop below checks.
    EXPECT_EQ(root.passes, 1);
    for (MRS::Settings const& s : channels)
    {
        EXPECT_EQ(s.requirements.delayCount, 5);
        EXPECT_EQ(s.requirements.inputCount, 3);
        EXPECT_EQ(s.requirements.outputCount, 2);
        EXPECT_EQ(s.delays.GetCount(), 5);
        EXPECT_EQ(s.inputs.GetCount(), 3);
        EXPECT_EQ(s.outputs.GetCount(), 2);
    }
}

TEST(Settings, EqualSettingsKeepTheValuesButResetSeedAndCursors)
{
    NeedsNode root(6, 4, 4);
    MRS::GeneratorSettings const g = Typical();
    MRS::Settings s;
    ASSERT_TRUE(s.Generate(root, g, 0, nullptr));
    std::vector<int> const delays = Delays(s);
    std::vector<float> const inputs = Floats(s.inputs);
    std::uint64_t const seed = s.seed;
    // Moves the seed, and the lines after it the cursors, so that the reset in the second Generate
    // call can be seen.
    s.RandomUnit();
    s.delayIndex = 3;
    s.inputIndex = 2;
    s.outputIndex = 1;
    s.delays[0] = 1; // what a false return keeps
    EXPECT_FALSE(s.Generate(root, g, 0, nullptr));
    // The seed has to return to its value after the first call, so that whatever draws from it
    // later gets the same numbers again.
    EXPECT_EQ(s.seed, seed);
    EXPECT_EQ(s.delayIndex, 0);
    EXPECT_EQ(s.inputIndex, 0);
    EXPECT_EQ(s.outputIndex, 0);
    EXPECT_EQ(s.delays[0], 1);
    EXPECT_EQ(Floats(s.inputs), inputs);
    // The first delay was overwritten above, so the comparison starts at the second.
    EXPECT_EQ(std::vector<int>(delays.begin() + 1, delays.end()),
              std::vector<int>(s.delays.begin() + 1, s.delays.end()));
    // A changed network is a change even with equal settings.
    NeedsNode larger(7, 4, 4);
    // The settings are the same and only the delay count goes from 6 to 7, so Generate has to ask
    // the network again before it can decide that nothing changed.
    EXPECT_TRUE(s.Generate(larger, g, 0, nullptr));
    EXPECT_EQ(s.delays.GetCount(), 7);
}

TEST(Settings, EveryFieldButChannelsCountsAsAChange)
{
    using Change = std::function<void(MRS::GeneratorSettings&)>;
    // The two length cases stand on either side of the tolerance: adding 5e-11 is no change,
    // adding 2e-10 is one. The number of channels alone does not make a channel's values stale.
    struct
    {
        char const* field;
        Change change;
        bool changes;
    } const cases[] = {
        {"channels", [](auto& g) { g.channels = 6; }, false},
        {"length within 1e-10", [](auto& g) { g.length += 5e-11; }, false},
        {"channelsUnrelated", [](auto& g) { g.channelsUnrelated = true; }, true},
        {"channelSeedsUnrelated", [](auto& g) { g.channelSeedsUnrelated = true; }, true},
        {"fixed48kHz", [](auto& g) { g.fixed48kHz = true; }, true},
        {"complexity", [](auto& g) { g.complexity = 5; }, true},
        {"length", [](auto& g) { g.length += 2e-10; }, true},
        {"sampleRate", [](auto& g) { g.sampleRate = 48000; }, true},
        {"size", [](auto& g) { g.size = 0.6; }, true},
        {"seed", [](auto& g) { g.seed = 1; }, true},
        {"delayFocus", [](auto& g) { g.delayFocus = 0.5; }, true},
        {"inputFocus", [](auto& g) { g.inputFocus = 0.5; }, true},
        {"outputFocus", [](auto& g) { g.outputFocus = 0.5; }, true},
        {"delayWidth", [](auto& g) { g.delayWidth = 0.1; }, true},
        {"inputWidth", [](auto& g) { g.inputWidth = 0.1; }, true},
        {"outputWidth", [](auto& g) { g.outputWidth = 0.1; }, true},
        {"delayMin", [](auto& g) { g.delayMin = 0.1; }, true},
        {"delayMax", [](auto& g) { g.delayMax = 0.4; }, true},
        {"delayOrder", [](auto& g) { g.delayOrder = 1; }, true},
        {"inputOrder", [](auto& g) { g.inputOrder = 1; }, true},
        {"outputOrder", [](auto& g) { g.outputOrder = 1; }, true},
        {"dampEnabled low", [](auto& g) { g.dampEnabled[0] = true; }, true},
        {"dampEnabled high", [](auto& g) { g.dampEnabled[1] = true; }, true},
        {"dampFrequency", [](auto& g) { g.dampFrequency[1] = 8000; }, true},
        {"dampQ", [](auto& g) { g.dampQ[0] = 0.7; }, true},
        {"dampGain", [](auto& g) { g.dampGain[1] = -3; }, true},
        {"dampSparse", [](auto& g) { g.dampSparse[0] = 2; }, true},
        {"pitchShift", [](auto& g) { g.pitchShift = 7; }, true},
    };
    NeedsNode root(3, 2, 2);
    for (auto const& c : cases)
    {
        // Both objects are new for each case, so changes do not add up and a failure points to one
        // field.
        MRS::GeneratorSettings g = Typical();
        MRS::Settings s;
        ASSERT_TRUE(s.Generate(root, g, 0, nullptr));
        c.change(g);
        // The second call compares g with what the first call stored.
        EXPECT_EQ(s.Generate(root, g, 0, nullptr), c.changes) << c.field;
    }
}

TEST(Settings, ZeroWidthCopiesTheFirstChannel)
{
    MRS::GeneratorSettings g = Typical();
    g.delayWidth = 0;
    g.inputWidth = 0;
    g.outputWidth = 0;
    // One rate at which the delays are table primes as they stand, one that rescales them, and one
    // that makes them long enough to escape the prime snap. A copied channel must match in all
    // three.
    for (double rate : {48000.0, 44100.0, 192000.0})
    {
        g.sampleRate = rate;
        g.size = rate == 192000.0 ? 1.0 : 0.475; // delays above 10006 samples too
        NeedsNode root(30, 8, 8);
        std::vector<MRS::Settings> const channels = GenerateChannels(root, g, 4);
        for (int ch = 1; ch < 4; ++ch)
        {
            EXPECT_EQ(Delays(channels[ch]), Delays(channels[0])) << rate;
            EXPECT_EQ(Floats(channels[ch].inputs), Floats(channels[0].inputs));
            EXPECT_EQ(Floats(channels[ch].outputs), Floats(channels[0].outputs));
        }
    }
}

TEST(Settings, FullWidthMakesEveryChannelIndependent)
{
    MRS::GeneratorSettings g = Typical();
    g.delayWidth = 1;
    g.inputWidth = 1;
    // A width above 1 has to act like full width, which the comparison of the outputs shows.
    g.outputWidth = 1.5;
    NeedsNode root(12, 6, 6);
    std::vector<MRS::Settings> const channels = GenerateChannels(root, g, 3);
    for (int ch = 1; ch < 3; ++ch)
    {
        MRS::Settings alone;
        // The same offset but no previous channel: if the previous one had any influence at full
        // width, the lists would differ.
        alone.Generate(root, g, 1024 * ch, nullptr);
        EXPECT_EQ(Delays(channels[ch]), Delays(alone));
        EXPECT_EQ(Floats(channels[ch].inputs), Floats(alone.inputs));
        EXPECT_EQ(Floats(channels[ch].outputs), Floats(alone.outputs));
        // Without this, channels that all came out alike would pass the checks above.
        EXPECT_NE(Delays(channels[ch]), Delays(channels[0]));
    }
}

TEST(Settings, FocusRaisesMagnitudesToAPowerOfTwo)
{
    NeedsNode root(0, 2000, 0);
    MRS::GeneratorSettings g = Typical();
    MRS::Settings uniform;
    uniform.Generate(root, g, 0, nullptr);
    double meanMagnitude = 0;
    for (float c : uniform.inputs)
        meanMagnitude += std::fabs(c) / 2000.0;
    // The magnitude of a uniform value in [-1, 1) averages one half. The seed is fixed, so the
    // mean is the same on every run.
    EXPECT_NEAR(meanMagnitude, 0.5, 0.02); // uniform in [-1, 1)

    // The same draws: field -1 takes square roots, +1 squares.
    for (double focus : {-1.0, 1.0})
    {
        g.inputFocus = focus;
        MRS::Settings focused;
        focused.Generate(root, g, 0, nullptr);
        // Focus -1 gives the exponent 0.5 and focus +1 gives 2.
        double const e = std::pow(2.0, focus);
        for (int i = 0; i < 2000; ++i)
        {
            double const v = uniform.inputs[i];
            // The power applies to the magnitude and the sign is put back, since pow of a negative
            // base with a broken exponent is NaN. At focus -1, -0.25 becomes -0.5.
            double const expected = v > 0 ? std::pow(v, e) : -std::pow(-v, e);
            ASSERT_NEAR(focused.inputs[i], expected, 1e-6) << i;
        }
    }
}

TEST(Settings, FreshDelaysAtScaleOneAreDistinctTablePrimes)
{
    MRS::GeneratorSettings g = Typical();
    g.sampleRate = 48000;
    g.size = 0.475;
    g.delayMin = 0.3;
    g.delayMax = 0.31; // 13 primes in range, so the walk runs far past it
    // 400 different delays cannot come from 13 primes, so most of them have to move on to entries
    // that are still free.
    NeedsNode root(400, 0, 0);
    MRS::Settings s;
    s.Generate(root, g, 0, nullptr);
    std::vector<int> const delays = Delays(s);
    std::set<int> const distinct(delays.begin(), delays.end());
    EXPECT_EQ(distinct.size(), delays.size());
    // The lower bound as a table index: 0.3 * 1229 = 368.7, cut to 368. The upper one gives 380,
    // hence the 13 primes.
    int const lowest = MPrimeTable::Values[static_cast<int>(0.3 * 1229)];
    for (int d : delays)
    {
        EXPECT_TRUE(std::binary_search(MPrimeTable::Values, MPrimeTable::Values + MPrimeTable::Count, d)) << d;
        EXPECT_GE(d, lowest);
    }
}

TEST(Settings, LongRescaledDelaysAreNotMovedToAPrime)
{
    MRS::GeneratorSettings g = Typical();
    g.sampleRate = 192000;
    g.size = 1.0;
    g.delayMin = g.delayMax = 0.5; // every draw lands on index 614
    NeedsNode root(1, 0, 0);
    MRS::Settings s;
    s.Generate(root, g, 0, nullptr);
    // The rate gives 192000 / 48000 = 4 and the size adds a factor of 2.05, so the scale is 8.2.
    double const scale = 192000 * 2.0833333333333333e-05 * 2.05;
    // The expected delay is the scaled prime rounded to the nearest integer, with no step to a
    // prime after it.
    EXPECT_EQ(s.delays[0], static_cast<int>(std::nearbyint(MPrimeTable::Values[614] * scale)));
    // Guards the premise of the test: at 10006 or below the prime snap would apply.
    EXPECT_GT(s.delays[0], 10006);
}

TEST(Settings, DecayPerSampleDividesByAtLeastOne)
{
    NeedsNode root(1, 1, 1);
    struct
    {
        double sampleRate, length, expected;
    } const cases[] = {
        {48000, 2, -6.907755278982137 / 96000}, {1000, 0.0005, -6.907755278982137}, {0, 1, -6.907755278982137}};
    // The divisor is rate times length: 48000 * 2 = 96000 in the first case. The other two give
    // 0.5 and 0, which are raised to 1, so a rate of zero does not divide by zero.
    for (auto const& c : cases)
    {
        MRS::GeneratorSettings g = Typical();
        g.sampleRate = c.sampleRate;
        g.length = c.length;
        MRS::Settings s;
        s.Generate(root, g, 0, nullptr);
        EXPECT_DOUBLE_EQ(s.decayPerSample, c.expected);
    }
}

TEST(Settings, OutOfRangeDelayBoundsStayInsideThePrimeTable)
{
    // The reverb module keeps these in [0, 1]; host state could carry
    // anything, and the draw must still index inside the table.
    NeedsNode root(50, 0, 0);
    // The pairs reach past both ends, lie wholly above the range, and carry a NaN, for which every
    // ordered comparison is false, so a simple clamp can let it through.
    for (auto bounds : {std::pair{-5.0, 20.0}, std::pair{9.0, 9.5}, std::pair{std::nan(""), 1.0}})
    {
        MRS::GeneratorSettings g = Typical();
        g.delayMin = bounds.first;
        g.delayMax = bounds.second;
        MRS::Settings s;
        s.Generate(root, g, 0, nullptr);
        for (int d : s.delays)
            EXPECT_GE(d, 2);
    }
}

// ---- Golden values written by generator_oracle.py --------------------------

struct GoldenChannel
{
    std::uint64_t seed = 0;
    double decay = 0;
    std::vector<int> delays;
    // The floats are kept as their 32-bit patterns, so nothing is lost to decimal text and the
    // comparison is exact.
    std::vector<std::uint32_t> inputs, outputs;
};

struct GoldenCase
{
    std::string name;
    MRS::GeneratorSettings settings;
    // These counts go to NeedsNode. How many channels to generate follows from the size of the
    // list below.
    int delays = 0, inputs = 0, outputs = 0;
    std::vector<GoldenChannel> channels;
};

double ParseDouble(std::string const& text)
{
    double value = 0;
    // from_chars ignores the locale, so a decimal point is read the same on every machine. Text
    // that is not a number leaves value at 0.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

void SetField(MRS::GeneratorSettings& g, std::string const& key, std::string const& value)
{
    // Flags and integers go through double as well. It holds every int exactly, so the casts below
    // lose nothing for whole numbers.
    double const x = ParseDouble(value);
    // The map is built anew on each call because its functions refer to this call's g and x. They
    // must not be kept after the return.
    std::map<std::string, std::function<void()>> const setters = {
        {"channelsUnrelated",
         [&]
         {
             g.channelsUnrelated = x != 0;
         }},
        {"channelSeedsUnrelated",
         [&]
         {
             g.channelSeedsUnrelated = x != 0;
         }},
        {"fixed48kHz",
         [&]
         {
             g.fixed48kHz = x != 0;
         }},
        {"complexity",
         [&]
         {
             g.complexity = static_cast<int>(x);
         }},
        {"length",
         [&]
         {
             g.length = x;
         }},
        {"sampleRate",
         [&]
         {
             g.sampleRate = x;
         }},
        {"channels",
         [&]
         {
             g.channels = static_cast<int>(x);
         }},
        {"size",
         [&]
         {
             g.size = x;
         }},
        {"seed",
         [&]
         {
             g.seed = static_cast<int>(x);
         }},
        {"delayFocus",
         [&]
         {
             g.delayFocus = x;
         }},
        {"inputFocus",
         [&]
         {
             g.inputFocus = x;
         }},
        {"outputFocus",
         [&]
         {
             g.outputFocus = x;
         }},
        {"delayWidth",
         [&]
         {
             g.delayWidth = x;
         }},
        {"inputWidth",
         [&]
         {
             g.inputWidth = x;
         }},
        {"outputWidth",
         [&]
         {
             g.outputWidth = x;
         }},
        {"delayMin",
         [&]
         {
             g.delayMin = x;
         }},
        {"delayMax",
         [&]
         {
             g.delayMax = x;
         }},
        {"delayOrder",
         [&]
         {
             g.delayOrder = static_cast<int>(x);
         }},
        {"inputOrder",
         [&]
         {
             g.inputOrder = static_cast<int>(x);
         }},
        {"outputOrder",
         [&]
         {
             g.outputOrder = static_cast<int>(x);
         }},
    };
    auto const found = setters.find(key);
    // ASSERT_NE returns from the function it stands in, which has to be void, so the settings are
    // filled through a reference. A key without an entry, such as pitchShift, fails the test and
    // leaves g as it was.
    ASSERT_NE(found, setters.end()) << key;
    found->second();
}

std::vector<GoldenCase> ReadGolden()
{
    // Tests run in tests/effects.
    std::ifstream file("reverb_network/fixtures/generator_golden.txt");
    // A function that returns a value cannot use ASSERT here. If the file is missing, the list
    // stays empty and the caller stops at its count of cases.
    EXPECT_TRUE(file.good()) << "reverb_network/fixtures/generator_golden.txt";
    std::vector<GoldenCase> cases;
    std::string line;
    while (std::getline(file, line))
    {
        // The first word decides what a line holds, and a line with any other first word is
        // skipped. A "case" line must come before all lines that belong to it, and a "channel"
        // line before its lists, since those go to the last entry made.
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "case")
        {
            cases.emplace_back();
            // The name is the rest of the line after "case" and one space, so it may contain
            // spaces.
            cases.back().name = line.substr(5);
        }
        else if (word == "settings")
            for (std::string pair; in >> pair;)
            {
                // Splits at the first equals sign: "size=0.6" gives the key "size" and the value
                // "0.6".
                std::size_t const equals = pair.find('=');
                SetField(cases.back().settings, pair.substr(0, equals), pair.substr(equals + 1));
            }
        else if (word == "counts")
            in >> cases.back().delays >> cases.back().inputs >> cases.back().outputs;
        else if (word == "channel")
        {
            GoldenChannel channel;
            // label takes the words between the numbers and is dropped. The decay is read as text
            // so that ParseDouble converts it. The index is not used either: a channel's number is
            // its place in the list.
            std::string label, decay;
            int index = 0;
            in >> index >> label >> channel.seed >> label >> decay;
            channel.decay = ParseDouble(decay);
            cases.back().channels.push_back(channel);
        }
        else if (word == "delays")
            for (int d; in >> d;)
                cases.back().channels.back().delays.push_back(d);
        else if (word == "inputs" || word == "outputs")
        {
            auto& list = word == "inputs" ? cases.back().channels.back().inputs : cases.back().channels.back().outputs;
            // Each word is a bit pattern in base 16: 3f800000 stands for 1.0f.
            for (std::string hex; in >> hex;)
                list.push_back(static_cast<std::uint32_t>(std::stoul(hex, nullptr, 16)));
        }
    }
    return cases;
}

std::vector<std::uint32_t> Bits(MStaticList<float, 0> const& list)
{
    std::vector<std::uint32_t> bits;
    for (float v : list)
    {
        std::uint32_t b;
        // Copying the bytes is the defined way to see a float's bits. Comparing bits also tells -0
        // from 0, which == would accept as equal.
        std::memcpy(&b, &v, sizeof b);
        bits.push_back(b);
    }
    return bits;
}

TEST(Settings, GeneratesExactlyWhatTheIndependentModelComputes)
{
    std::vector<GoldenCase> const cases = ReadGolden();
    // Stops at once on a missing or shortened fixture. With no cases the loop would compare
    // nothing and the test would pass.
    ASSERT_EQ(cases.size(), 15u);
    for (GoldenCase const& c : cases)
    {
        NeedsNode root(c.delays, c.inputs, c.outputs);
        std::vector<MRS::Settings> const channels =
            GenerateChannels(root, c.settings, static_cast<int>(c.channels.size()));
        for (std::size_t ch = 0; ch < c.channels.size(); ++ch)
        {
            SCOPED_TRACE(c.name + ", channel " + std::to_string(ch));
            GoldenChannel const& expected = c.channels[ch];
            EXPECT_EQ(channels[ch].seed, expected.seed);
            // No tolerance here: the decay has to match to the last bit, so even a different order
            // of the arithmetic can fail this line.
            EXPECT_EQ(channels[ch].decayPerSample, expected.decay);
            EXPECT_EQ(Delays(channels[ch]), expected.delays);
            EXPECT_EQ(Bits(channels[ch].inputs), expected.inputs);
            EXPECT_EQ(Bits(channels[ch].outputs), expected.outputs);
        }
    }
}
} // namespace
