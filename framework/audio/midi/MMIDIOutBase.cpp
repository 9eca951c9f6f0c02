#include "midi/MMIDIOutBase.h"

void MMIDIOutBase::GenerateMIDIEvent(int, char*) {}
