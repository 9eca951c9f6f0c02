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
        Main16 = 150,
        Count = 151,
        // A stored source outside the table: matches nothing.
        None = -1
    };
    static char const* const Names[Count];
    // What the main controllers 1..16 stand for in a new plug-in: the
    // modulation wheel, the breath controller, expression, then "Main 1"
    // (which matches nothing).
    static int const MainControllerDefaults[16];

    // The source an identifier stands for: a main controller (135..150)
    // through the table, one level only; anything outside 0..150 (also in
    // the table) is None.
    static int Resolve(int id, int const* mainTable)
    {
        if (id >= Main1 && id <= Main16)
            id = mainTable[id - Main1];
        return id >= 0 && id < Count ? id : None;
    }
};
