#pragma once

// The sources a controller assignment can follow: MIDI controller numbers
// 0 to 127 (each named by its group, its number in three digits and, for
// some, the controller's name), then the special sources (aftertouch, pitch
// bend, velocities and notes) and the 16 main controllers. The index is the
// enumeration value; the names are the stored form.
struct MMIDIControllerID
{
    enum Enum : int
    {
        Aftertouch = 128,
        PitchBend = 129,
        Velocity = 130,
        VelocityOn = 131,
        NoteOnOff = 132,
        NoteIndex = 133,
        NoteIndexOn = 134,
        Main1 = 135,
        Count = 151
    };
    static char const* const Names[Count];
};
