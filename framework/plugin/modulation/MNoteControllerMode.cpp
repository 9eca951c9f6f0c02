/*
 * Holds the stored names of the note controller modes, in the order of the enumeration values that
 * index them, and the parser for them.
 */
#include "modulation/MNoteControllerMode.h"

#include "text/MKeywordResolver.h"

char const* const MNoteControllerMode::Names[Count] = {
    "Key",      "Linear",        "Logarithmic",   "On/Off", "On/Off (all octaves)", "Switch", "Switch (all octaves)",
    "Velocity", "Velocity (on)", "Velocity (off)"};

MKEYWORD_PARSESTRING(MNoteControllerMode, MNoteControllerMode::Count, MNoteControllerMode::Key)
