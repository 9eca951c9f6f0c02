/*
 * Numbers the choices of each LFO setting from 0 without gaps, so a value doubles as the index of
 * its name and Count bounds both the table and the search on load.
 */
#pragma once

// The keyword tables of an LFO's enumerated settings; stored and shown by
// these names.

struct MLFOMode
{
    enum Enum
    {
        Normal = 0,
        Envelope = 1,
        MIDIEnvelope = 2,
        Random = 3,
        Pitch = 4,
        Count = 5
    };
    static char const* const Names[Count];
};

struct MLFOTransientMode
{
    enum Enum
    {
        // Entry 0 of a table is also what StoreKeyword falls back to, for an unknown name on load
        // and an out-of-range value on save.
        Enhanced = 0,
        Basic = 1,
        EnhancedAttackOnly = 2,
        BasicAttackOnly = 3,
        Count = 4
    };
    static char const* const Names[Count];
};

struct MLFOFollowerMode
{
    enum Enum
    {
        Linear = 0,
        Squared = 1,
        Logarithmic = 2,
        Direct = 3,
        Count = 4
    };
    static char const* const Names[Count];
};

struct MLFOEnvelopeAction
{
    enum Enum
    {
        StartSingle = 0,
        Start = 1,
        StartForced = 2,
        StartLegato = 3,
        // A missing "ActionOff" loads this value, but an unknown name there loads StartSingle.
        StopSingle = 4,
        Stop = 5,
        Ignore = 6,
        Count = 7
    };
    static char const* const Names[Count];
};

struct MLFOEnvelopeMode
{
    enum Enum
    {
        // An unknown "Threshold" name loads MIDI, while a missing one loads Audio.
        MIDI = 0,
        Audio = 1,
        Count = 2
    };
    static char const* const Names[Count];
};

struct MLFORandomMode
{
    enum Enum
    {
        Smooth = 0,
        Steps = 1,
        ChangeOnMIDINote = 2,
        Count = 3
    };
    static char const* const Names[Count];
};

// The release-time laws of the level detectors' follower.
struct MLFOReleaseTimeMode
{
    enum Enum
    {
        Manual = 0,
        Automatic = 1,
        AutomaticFast = 2,
        Linear1 = 3,
        Linear2 = 4,
        Opto = 5,
        Count = 6
    };
    static char const* const Names[Count];
};
