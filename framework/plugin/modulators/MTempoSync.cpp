/*
 * Turns stored note-length names into indices and rates, and snaps envelope times to the host
 * tempo. A saved name goes through Parse to an index, which then selects a rate in
 * CyclesPerWholeNote or a rounding mode in Quantize. Names and Values are joined by index
 * arithmetic, so an entry added, removed or moved in one has to be matched in the other.
 */
#include "modulators/MTempoSync.h"

#include <cmath>

#include "text/MKeywordResolver.h"

char const* const MTempoSync::Names[Count] = {
    "Off", "32",    "32 T", "16",    "16 T", "8",     "8 T",  "4",      "4 T",  "2",      "2 T",  "1",     "1 T",
    "1/2", "1/2 T", "1/4",  "1/4 T", "1/8",  "1/8 T", "1/16", "1/16 T", "1/32", "1/32 T", "1/64", "1/64 T"};

double const MTempoSync::Values[LengthCount] = {0.03125, 0.0625, 0.125, 0.25, 0.5,  1.0,
                                                2.0,     4.0,    8.0,   16.0, 32.0, 64.0};

char const* const MTempoSyncFromShortest::Names[Count] = {
    "Off",    "1/128 T", "1/128",  "1/128 D", "1/64 T", "1/64",  "1/64 D", "1/32 T", "1/32",  "1/32 D",
    "1/16 T", "1/16",    "1/16 D", "1/8 T",   "1/8",    "1/8 D", "1/4 T",  "1/4",    "1/4 D", "1/2 T",
    "1/2",    "1/2 D",   "1 T",    "1",       "1 D",    "2 T",   "2",      "2 D",    "4 T",   "4",
    "4 D",    "8 T",     "8",      "8 D",     "16 T",   "16",    "16 D",   "32 T",   "32",    "32 D"};

double const MTempoSyncFromShortest::Values[LengthCount] = {128.0, 64.0, 32.0, 16.0,  8.0,    4.0,    2.0,
                                                            1.0,   0.5,  0.25, 0.125, 0.0625, 0.03125};

namespace
{

// The power-of-two multiple or fraction of unit that seconds reaches within
// 1e-10: halved while above the time, then doubled while below it.
double PowerOfTwo(double seconds, double unit)
{
    // The negated test also catches a NaN. A negative time would keep the halving loop running for
    // ever, since m stops at 0.
    if (!(seconds > 0.0))
        return 0.0;
    double m = unit;
    // With a unit of 0.5 s, 0.3 s halves m to 0.25 and then doubles it back to 0.5, so a time
    // between two steps goes up; 0.25 s stays 0.25.
    while (seconds < m)
        m *= 0.5;
    while (seconds - 1e-10 > m)
        m *= 2.0;
    return m;
}

} // namespace

double MTempoSync::CyclesPerWholeNote(int index)
{
    if (index < 1 || index >= Count)
        return 0.0;
    // Two names share one value: "1/2" (13) and "1/2 T" (14) both read Values[6], giving 2 and 3
    // cycles.
    double const v = Values[(index - 1) / 2];
    return (index - 1) % 2 != 0 ? v * 1.5 : v;
}

int MTempoSync::Parse(MStringT<60> const& text)
{
    static MKeywordResolver<Count, 2, int> resolver(Names);
    return MKeywordParse<int, Count>(resolver, text, 0);
}

char const* const MADSRTempoSync::Names[Count] = {
    "Off", "Straight", "Straight & Triplets (4)", "Straight & Triplets (8)", "Straight & Triplets (16)", "1/16",
    "1/8", "1/4"};

int MADSRTempoSync::Parse(MStringT<60> const& text)
{
    static MKeywordResolver<Count, 2, int> resolver(Names);
    return MKeywordParse<int, Count>(resolver, text, 0);
}

double MADSRTempoSync::Quantize(int mode, double seconds, double tempo)
{
    if (mode == Off || mode < 0 || mode >= Count || !(tempo > 0.0))
        return seconds;
    double const beat = 60.0 / tempo;
    switch (mode)
    {
    case Straight:
        return PowerOfTwo(seconds, beat);
    case StraightTriplets4:
    case StraightTriplets8:
    case StraightTriplets16:
    {
        double const triplet = beat * 4.0 / 3.0 / static_cast<double>(1 << (mode - StraightTriplets4));
        // At 120 BPM with StraightTriplets8 the triplet is 0.333 s: 0.4 s goes to the straight
        // 0.5, 0.3 s to 0.333, and 0.1 s to 0.167 on the halved triplet.
        if (seconds > triplet + 1e-10)
            return PowerOfTwo(seconds, beat);
        if (seconds - 1e-10 > triplet / 2.0)
            return triplet;
        return PowerOfTwo(seconds, triplet / 2.0);
    }
    default:
    {
        double const grid = mode == Sixteenth ? beat / 4.0 : mode == Eighth ? beat / 2.0 : beat;
        return std::ceil(seconds / grid) * grid;
    }
    }
}
