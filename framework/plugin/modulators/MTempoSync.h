#pragma once

#include "text/MString.h"

// The note lengths to which a tremolo (or any rate in cycles) locks to the
// host tempo: "Off", then each plain length followed by its triplet (" T")
// form. Values holds, per plain length, the cycles per whole note; the " T"
// form runs 1.5 times as fast. Stored by name.
struct MTempoSync
{
    static constexpr int Count = 25;
    static constexpr int LengthCount = 12;
    static char const* const Names[Count];
    static double const Values[LengthCount];

    // Cycles per whole note of a sync index (1 .. Count - 1); 0 for "Off"
    // and for an index outside the table.
    static double CyclesPerWholeNote(int index);
    // The index named text (case and diacritics ignored); 0 ("Off") for an unknown or empty
    // text.
    static int Parse(MStringT<60> const& text);
};

// The note lengths of the tempo-sync pickers, shortest first: "Off", then
// for each length from 1/128 to 32 its triplet (" T"), straight and dotted
// (" D") names. Values holds, per group of three names, the number of such
// straight notes in a whole note.
struct MTempoSyncFromShortest
{
    static constexpr int Count = 40;
    static constexpr int LengthCount = 13;
    static char const* const Names[Count];
    static double const Values[LengthCount];
};

// How an envelope's stage times lock to the host tempo. Stored by name.
struct MADSRTempoSync
{
    enum Enum : int
    {
        Off,
        Straight,
        StraightTriplets4,
        StraightTriplets8,
        StraightTriplets16,
        Sixteenth,
        Eighth,
        Quarter
    };
    static constexpr int Count = 8;
    static char const* const Names[Count];

    // The index named text; 0 ("Off") for an unknown or empty text.
    static int Parse(MStringT<60> const& text);
    // A time in seconds locked to the tempo (beats per minute) by the sync
    // mode: to a power-of-two multiple or fraction of the beat, to a triplet
    // near the beat, or up to a grid of sixteenths, eighths or quarters.
    // "Off" (and an unknown mode) gives the time itself; a time of 0 or less
    // gives 0 in the power-of-two modes.
    static double Quantize(int mode, double seconds, double tempo);
};
