#pragma once

// Where a note triggered by a note-off takes its velocity from: the velocity
// of the note-on it ends, full velocity, or the time the note was held.
struct MVelocityOffBy
{
    enum Enum
    {
        NoteOnVelocity = 0,
        Constant = 1,
        Length = 2,
        Count = 3
    };
    static char const* const Names[Count];
};
