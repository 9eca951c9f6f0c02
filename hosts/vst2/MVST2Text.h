#pragma once

#include "text/MString.h"

namespace Vst2
{
// Writes text into a host buffer as 8-bit characters without diacritics:
// at most maxChars characters, then a terminating zero (maxChars + 1 bytes
// at most). Returns the characters written. Any thread; never allocates.
int MVST2WriteText(MStringT<60> const& text, char* destination, int maxChars);

// Copies 8-bit text unchanged: at most maxChars bytes, then a zero.
int MVST2WriteBytes(char const* text, char* destination, int maxChars);

// The program name hosts see for a preset name: the text after the last
// "~" (preset identifiers are paths joined by "~"), at most 23 characters.
MStringT<60> MVST2ProgramName(MStringT<60> const& presetName);

// The answer to the host's capability query: 1 yes, -1 no, 0 not known.
// Exact, case-sensitive comparison.
int MVST2CanDo(char const* text, bool receivesMIDI, bool sendsMIDI);
} // namespace Vst2
