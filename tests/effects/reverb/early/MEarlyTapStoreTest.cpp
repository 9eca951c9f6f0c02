/*
 * Checks how the times and levels of early taps are named, drawn, encoded and stored, for two
 * channels of 64 taps. One Store function works in both directions: an MXmlStore opened with true
 * writes four blocks of raw doubles, and one opened with false reads them back over the caller's
 * arrays. Loading goes channel by channel and limits what it reads, so two of the tests fill the
 * target with other numbers first, to tell a loaded value from an untouched one.
 */
#include "reverb/early/MEarlyTapStore.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEarlyTapStoreTestFile
{

namespace
{
// Keeps the low byte of each UTF-16 unit, which is enough for the ASCII texts compared here; a
// character above 255 would lose its high part.
std::string Narrow(MStringT<60> const& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(s[i]));
    return out;
}

using Taps = double[2][64];

// With base 0.3 the times run from 0.3 to 0.463 and the levels from -0.3 to 0.33, inside the
// limits of a load, so they come back unchanged. Base 0.9 moves each entry by 0.6, so none matches
// by chance.
void Fill(Taps& times, Taps& levels, double base)
{
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 64; ++t)
        {
            times[c][t] = base + 0.001 * t + 0.1 * c;
            levels[c][t] = -base + 0.01 * t;
        }
}

TEST(EarlyTapStore, NamesAndIdentifiers)
{
    EXPECT_EQ(Narrow(MEarlyTapStore::TapName(3, 1, 63, "Time")), "Early 3 Channel 1 Tap 63 Time");
    // The identifier is the name without its spaces. Channel and tap are printed as passed, so 63
    // is the last of 64 taps counted from zero.
    EXPECT_EQ(Narrow(MEarlyTapStore::TapIdentifier(3, 1, 63, "Time")), "Early3Channel1Tap63Time");
    EXPECT_EQ(Narrow(MEarlyTapStore::TapIdentifier(0, 1, 5, "Level")), "Early0Channel1Tap5Level");
}

TEST(EarlyTapStore, StartValuesAlternateTimeAndLevel)
{
    MRandT<MRandBase, unsigned int> random;
    random.SetSeed(0x27659335);
    Taps times, levels;
    MEarlyTapStore::DrawStartValues(random, times, levels);
    // The independent step, for the first tap and the first of channel 1.
    std::uint64_t s = 0x27659335;
    // Steps a 48-bit state and takes its upper 32 bits. The all-ones result becomes 0, since
    // dividing it by 4294967295 would give exactly 1, outside the half-open range checked below.
    auto next = [&s]
    {
        s = (s * 25214903917ull + 11) & ((1ull << 48) - 1);
        std::uint32_t const r = static_cast<std::uint32_t>(s >> 16);
        return (r == 0xFFFFFFFFu ? 0u : r) / 4294967295.0;
    };
    double const t0 = next();
    double const x0 = next() * 2 - 1;
    EXPECT_EQ(times[0][0], t0);
    // std::pow gives NaN for a negative base with exponent 0.4, so the power is taken of the
    // magnitude and the sign put back: -0.5 becomes about -0.758.
    EXPECT_DOUBLE_EQ(levels[0][0], x0 > 0 ? std::pow(x0, 0.4) : -std::pow(-x0, 0.4));
    // Each tap draws twice, so 2 + 126 draws come before channel 1, whose first time is the 129th.
    for (int k = 0; k < 63 * 2; ++k) // the other 63 taps of channel 0
        next();
    EXPECT_EQ(times[1][0], next());
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 64; ++t)
        {
            EXPECT_GE(times[c][t], 0.0);
            EXPECT_LT(times[c][t], 1.0);
            EXPECT_GE(levels[c][t], -1.0);
            EXPECT_LT(levels[c][t], 1.0);
        }
}

TEST(EarlyTapStore, BlockIsSixtyFourLittleEndianDoubles)
{
    // Hand-built: 1.0 is 3FF0000000000000, -0.5 is BFE0000000000000.
    unsigned char fixture[512] = {};
    unsigned char const one[8] = {0, 0, 0, 0, 0, 0, 0xF0, 0x3F};
    unsigned char const minusHalf[8] = {0, 0, 0, 0, 0, 0, 0xE0, 0xBF};
    std::copy(one, one + 8, fixture);
    // Byte 504 starts the last of the 64 doubles; the zero bytes in between decode to 0.0.
    std::copy(minusHalf, minusHalf + 8, fixture + 8 * 63);
    double values[64];
    ASSERT_TRUE(MEarlyTapStore::Decode(fixture, 512, -1.0, 1.0, values));
    EXPECT_EQ(values[0], 1.0);
    EXPECT_EQ(values[1], 0.0);
    EXPECT_EQ(values[63], -0.5);
    unsigned char encoded[512];
    MEarlyTapStore::Encode(values, encoded);
    EXPECT_EQ(std::vector<unsigned char>(encoded, encoded + 512), std::vector<unsigned char>(fixture, fixture + 512));
    // 504 bytes hold 63 doubles, one too few, so the block is refused.
    EXPECT_FALSE(MEarlyTapStore::Decode(fixture, 504, -1.0, 1.0, values));
}

TEST(EarlyTapStore, SavesAndLoadsEveryTapBitForBit)
{
    Taps times, levels;
    Fill(times, levels, 0.3);
    MXmlItem item("ERTaps0");
    MXmlStore save(item, true);
    MEarlyTapStore::Store(save, times, levels);
    char const* const order[] = {"c0Time", "c0Level", "c1Time", "c1Level"};
    // Four items in all and four different names found leave no room for an extra one.
    ASSERT_EQ(item.GetSubItemCount(), 4);
    for (char const* name : order)
        ASSERT_NE(item.GetExistingSubItem(name), nullptr) << name;
    Taps loadedTimes, loadedLevels;
    Fill(loadedTimes, loadedLevels, 0.9);
    MXmlStore load(item, false);
    MEarlyTapStore::Store(load, loadedTimes, loadedLevels);
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < 64; ++t)
        {
            // Exact equality can be asked because the blocks carry the doubles' bytes, with no
            // rounding through decimal text.
            EXPECT_EQ(loadedTimes[c][t], times[c][t]);
            EXPECT_EQ(loadedLevels[c][t], levels[c][t]);
        }
}

TEST(EarlyTapStore, ABadBlockKeepsThatChannelAndTheLoadGoesOn)
{
    Taps times, levels;
    Fill(times, levels, 0.3);
    MXmlItem item("ERTaps1");
    MXmlStore save(item, true);
    MEarlyTapStore::Store(save, times, levels);
    // A short channel 0 time block.
    unsigned char shortBlock[504] = {};
    item.GetExistingSubItem("c0Time")->SetValue(shortBlock, 504, 0);
    Taps before, beforeLevels;
    Fill(before, beforeLevels, 0.9);
    Taps t = {}, l = {};
    std::copy(&before[0][0], &before[0][0] + 128, &t[0][0]);
    std::copy(&beforeLevels[0][0], &beforeLevels[0][0] + 128, &l[0][0]);
    MXmlStore load(item, false);
    MEarlyTapStore::Store(load, t, l);
    EXPECT_EQ(t[0][5], before[0][5]);
    // The c0Level block is intact, yet channel 0 keeps its old levels too: a channel's times and
    // levels are taken together or not at all.
    EXPECT_EQ(l[0][5], beforeLevels[0][5]);
    EXPECT_EQ(t[1][5], times[1][5]);
    EXPECT_EQ(l[1][5], levels[1][5]);

    // No items at all: nothing changes.
    MXmlItem missing("ERTaps2");
    MXmlStore loadMissing(missing, false);
    MEarlyTapStore::Store(loadMissing, t, l);
    // Channel 0 still has its first values and channel 1 those of the previous load.
    EXPECT_EQ(t[0][5], before[0][5]);
    EXPECT_EQ(t[1][5], times[1][5]);
}

TEST(EarlyTapStore, LoadedValuesAreLimited)
{
    Taps times, levels;
    Fill(times, levels, 0.3);
    times[0][0] = 7.0;
    times[0][1] = -1.0;
    levels[0][0] = -3.0;
    levels[0][1] = std::nan("");
    times[1][2] = INFINITY;
    MXmlItem item("ERTaps3");
    MXmlStore save(item, true);
    MEarlyTapStore::Store(save, times, levels);
    Taps t, l;
    MXmlStore load(item, false);
    MEarlyTapStore::Store(load, t, l);
    EXPECT_EQ(t[0][0], 1.0);
    EXPECT_EQ(t[0][1], 0.0);
    EXPECT_EQ(l[0][0], -1.0);
    EXPECT_EQ(l[0][1], 0.0);
    // Infinity ends at 0, not at the upper limit 1 as 7.0 does: a value that is not finite is
    // replaced, while a finite one is clamped.
    EXPECT_EQ(t[1][2], 0.0);
}
} // namespace

} // namespace MEarlyTapStoreTestFile
