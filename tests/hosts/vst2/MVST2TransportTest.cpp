/*
 * Checks how MVST2FillTransport turns a host's VstTimeInfo into the plugin's MMIDIState. A null
 * pointer stands for a host that gave no time, and the last argument says whether rendering is
 * offline. Fields that are not valid end up at -1, or at 4/4 for the time signature, instead of
 * keeping the values of an earlier block.
 */
#include "vst2/MVST2Transport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MVST2TransportTestFile
{

using namespace Vst2;

namespace
{
// Builds a host answer whose fields hold plausible values whatever the flags say, so a test can
// show that the flags decide what is taken. The cycle positions stay 0, which makes the cycle
// empty unless a test sets them.
VstTimeInfo Playing(std::int32_t flags)
{
    VstTimeInfo ti{};
    ti.samplePos = 44100.4;
    ti.ppqPos = 8.25;
    ti.tempo = 120.0;
    ti.barStartPos = 8.0;
    ti.timeSigNumerator = 3;
    ti.timeSigDenominator = 4;
    ti.flags = flags;
    return ti;
}

// CyclePosValid is not in this set, yet the "a real cycle" case below expects its start to be
// taken, so there the positions themselves decide.
constexpr std::int32_t All = TimeFlag::TransportPlaying | TimeFlag::PpqPosValid | TimeFlag::TempoValid |
                             TimeFlag::BarsValid | TimeFlag::TimeSigValid;
} // namespace

TEST(Vst2Transport, AskedMaskNamesTheTenFields)
{
    EXPECT_EQ(TimeFlag::TransportChanged | TimeFlag::TransportPlaying | TimeFlag::TransportCycleActive |
                  TimeFlag::AutomationWriting | TimeFlag::AutomationReading | TimeFlag::PpqPosValid |
                  TimeFlag::TempoValid | TimeFlag::BarsValid | TimeFlag::CyclePosValid | TimeFlag::TimeSigValid,
              MVST2TimeInfoMask);
}

TEST(Vst2Transport, NoHostAnswerResetsEverything)
{
    // Every field starts with a stale value, so a field that the call left alone would show up
    // below.
    MMIDIState state;
    state.tempo = 99;
    state.position = 3;
    state.samplePosition = 7;
    state.timeSignatureNumerator = 7;
    state.flags = 0xFF;
    // Offline is true here, but without a host answer the playing bit is still cleared: 0xFF
    // becomes 0xF8.
    MVST2FillTransport(state, nullptr, true);
    EXPECT_EQ(-1.0, state.tempo);
    EXPECT_EQ(-1.0, state.position);
    EXPECT_EQ(-1.0, state.barStart);
    EXPECT_EQ(-1, state.samplePosition);
    EXPECT_EQ(4, state.timeSignatureNumerator);
    EXPECT_EQ(4, state.timeSignatureDenominator);
    EXPECT_EQ(-1.0, state.cycleStart);
    EXPECT_EQ(-1.0, state.cycleEnd);
    EXPECT_EQ(0xF8, state.flags); // bits 0 to 2 cleared, the others kept
}

TEST(Vst2Transport, ValidFieldsAreTaken)
{
    MMIDIState state;
    VstTimeInfo ti = Playing(All);
    MVST2FillTransport(state, &ti, false);
    EXPECT_EQ(44100, state.samplePosition);
    EXPECT_EQ(120.0, state.tempo);
    EXPECT_EQ(8.25, state.position);
    EXPECT_EQ(8.0, state.barStart);
    EXPECT_EQ(3, state.timeSignatureNumerator);
    EXPECT_EQ(MMIDIState::Playing, state.flags & 7);

    // The same state is filled again on purpose. Values from the first fill must be replaced by
    // the defaults, not left standing.
    ti = Playing(0);
    MVST2FillTransport(state, &ti, false);
    EXPECT_EQ(44100, state.samplePosition); // always taken
    EXPECT_EQ(-1.0, state.tempo);
    EXPECT_EQ(-1.0, state.position);
    EXPECT_EQ(-1.0, state.barStart);
    EXPECT_EQ(4, state.timeSignatureNumerator);
    EXPECT_EQ(0, state.flags & 7);
}

TEST(Vst2Transport, TransportCases)
{
    struct Case
    {
        char const* what;
        int numerator, denominator;
        double barStart, tempo, cycleStart, cycleEnd;
        double expectedBar, expectedTempo, expectedCycleStart;
    } cases[] = {
        {"6/8 snaps to halves", 6, 8, 2.9999, 120, 0, 0, 3.0, 120, -1},
        {"7/16 snaps to quarters", 7, 16, 2.13, 120, 0, 0, 2.25, 120, -1},
        {"3/2 snaps to whole quarters", 3, 2, 2.4, 120, 0, 0, 2.0, 120, -1},
        {"4/4 snaps to whole quarters", 4, 4, 2.6, 120, 0, 0, 3.0, 120, -1},
        {"tempo 1.0 is not given", 4, 4, 0, 1.0, 0, 0, 0.0, -1, -1},
        {"tempo just above 1", 4, 4, 0, 1.0001, 0, 0, 0.0, 1.0001, -1},
        {"an equal cycle is not taken", 4, 4, 0, 120, 8.0, 8.0, 0.0, 120, -1},
        {"a real cycle", 4, 4, 0, 120, 8.0, 16.0, 0.0, 120, 8.0},
        {"numerator 0 keeps 4/4", 0, 8, 2.9, 120, 0, 0, 3.0, 120, -1},
    };
    for (Case const& c : cases)
    {
        VstTimeInfo ti = Playing(All);
        ti.timeSigNumerator = c.numerator;
        ti.timeSigDenominator = c.denominator;
        ti.barStartPos = c.barStart;
        ti.tempo = c.tempo;
        ti.cycleStartPos = c.cycleStart;
        ti.cycleEndPos = c.cycleEnd;
        MMIDIState state;
        MVST2FillTransport(state, &ti, false);
        EXPECT_DOUBLE_EQ(c.expectedBar, state.barStart) << c.what;
        EXPECT_EQ(c.expectedTempo, state.tempo) << c.what;
        EXPECT_EQ(c.expectedCycleStart, state.cycleStart) << c.what;
    }
}

TEST(Vst2Transport, OfflineAtTheSongStartLeavesPositionsToThePlugin)
{
    // The position is flagged valid, so the -1 expected below comes from offline rendering at zero
    // and not from a missing flag.
    VstTimeInfo ti = Playing(TimeFlag::PpqPosValid); // not playing
    ti.samplePos = 0.0;
    ti.ppqPos = 0.0;
    MMIDIState state;
    MVST2FillTransport(state, &ti, true);
    EXPECT_EQ(-1, state.samplePosition);
    EXPECT_EQ(-1.0, state.position);
    EXPECT_EQ(MMIDIState::Playing, state.flags & 7); // offline always plays
    // Real time at the start takes the zeros.
    MVST2FillTransport(state, &ti, false);
    EXPECT_EQ(0, state.samplePosition);
    EXPECT_EQ(0.0, state.position);
    EXPECT_EQ(0, state.flags & 7);
}

// The value 10.5 must give 11, which rules out rounding halves to even, and -0.6 must give -1,
// which rules out cutting off the fraction. The last case is beyond 32 bits, so the position needs
// a 64-bit integer.
TEST(Vst2Transport, SamplePositionRoundsToNearest)
{
    struct Case
    {
        double in;
        long long out;
    } cases[] = {{10.49, 10}, {10.5, 11}, {-0.6, -1}, {1e12 + 0.7, 1000000000001LL}};
    for (Case const& c : cases)
    {
        VstTimeInfo ti = Playing(0);
        ti.samplePos = c.in;
        MMIDIState state;
        MVST2FillTransport(state, &ti, false);
        EXPECT_EQ(c.out, state.samplePosition) << c.in;
    }
}

TEST(Vst2Transport, NumbersThatAreNotFiniteAreNotTaken)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    VstTimeInfo ti = Playing(All);
    ti.samplePos = inf;
    ti.ppqPos = nan;
    ti.tempo = inf;
    ti.barStartPos = nan;
    // Start and end differ, so a test for unequal ends alone would accept this cycle; the infinite
    // end has to be rejected separately.
    ti.cycleStartPos = 0;
    ti.cycleEndPos = inf;
    MMIDIState state;
    MVST2FillTransport(state, &ti, false);
    EXPECT_EQ(-1, state.samplePosition);
    EXPECT_EQ(-1.0, state.position);
    EXPECT_EQ(-1.0, state.tempo);
    EXPECT_EQ(-1.0, state.barStart);
    EXPECT_EQ(-1.0, state.cycleEnd);
}

} // namespace MVST2TransportTestFile
