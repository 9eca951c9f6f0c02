/*
 * Defines the texts under which an LFO's enumerated settings are stored. A name's position is the
 * enum value it stands for, so the order must follow the enumerators. Loading compares the whole
 * text, so a renamed entry no longer matches states saved under its old name.
 */
#include "modulators/MLFOTypes.h"

char const* const MLFOMode::Names[Count] = {"Normal", "Envelope", "MIDI Envelope", "Random", "Pitch"};
char const* const MLFOTransientMode::Names[Count] = {"Enhanced", "Basic", "Enhanced (attack only)",
                                                     "Basic (attack only)"};
char const* const MLFOFollowerMode::Names[Count] = {"Linear", "Squared", "Logarithmic", "Direct"};
char const* const MLFOEnvelopeAction::Names[Count] = {"Start single", "Start", "Start forced", "Start legato",
                                                      "Stop single",  "Stop",  "Ignore"};
char const* const MLFOEnvelopeMode::Names[Count] = {"MIDI", "Audio"};
char const* const MLFORandomMode::Names[Count] = {"Smooth", "Steps", "Change on MIDI note"};
char const* const MLFOReleaseTimeMode::Names[Count] = {"Manual",   "Automatic", "Automatic fast",
                                                       "Linear 1", "Linear 2",  "Opto"};
