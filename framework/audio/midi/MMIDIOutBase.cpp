#include "midi/MMIDIOutBase.h"

#include <cmath>

void MMIDIOutBase::GenerateNote(int sampleOffset, char channel, char note, double velocity, char on)
{
    // A velocity a little above 1 must not turn the data byte into a status byte.
    double v = std::rint(velocity * 127.0);
    v = v < 0.0 ? 0.0 : (v > 127.0 ? 127.0 : v);
    char message[4] = {static_cast<char>((on != 0 ? 0x90 : 0x80) | (channel & 0x0F)), note, static_cast<char>(v), 1};
    GenerateMIDIEvent(sampleOffset, message);
}

void MMIDIOutBase::GenerateMIDIEvent(int, char*) {}
