#pragma once

#include "text/MString.h"

// The texts of values shown all over the plug-in: times, percentages, gains,
// frequencies, note names, pan positions and phases. Every number is written
// with a point as decimal separator (unless a form says otherwise) whatever
// the C locale is. Stateless: any thread.

// The formatters of times and percentages. Its operations read no state of
// the object; callers use the process-wide Locale.
class MLocale
{
public:
    // Milliseconds with " ms": 0.0005 gives "0.50 ms", 0.25 gives "250 ms".
    MStringT<60> TimeToStringMS(double seconds) const;
    // A whole number of milliseconds: "2 s", "1,5" (comma as separator, no
    // unit), or with millisecondForm set "1500ms".
    MStringT<60> TimeToStringMSInt(int milliseconds, char millisecondForm) const;
    // A ratio as percent: 0.5 gives "50.0%", 0.001 gives "0.10%".
    MStringT<60> PercentsToString(double ratio) const;
    // The same with a plus sign before positive values.
    MStringT<60> PercentsToStringPlus(double ratio) const;
};

extern MLocale Locale;
extern MLocale LocaleC;

// The names of the twelve pitch classes from C.
extern const char* const MNoteNames[12];

// A MIDI note as name and octave: 60 gives "C4", 0 gives "C-1".
MStringT<60> MNoteToString(int note);
// A linear gain in decibels with " dB" ("0.00 dB", "-20.0 dB"), or "silence"
// below 1e-10.
MStringT<60> MVOLUMETOSTRING(double gain);
// The same number without the unit, or "-inf".
MStringT<60> MVOLUMETOSTRING_NODB(double gain);
// A frequency in Hz or kHz ("440.0 Hz", "12.3 kHz").
MStringT<60> MFREQUENCYTOSTRING(double hz);
// The frequency of a text: its number, times 1000 when it holds "kHz".
double MSTRINGTOFREQUENCY(MStringT<60> const& text);
// The nearest note of a frequency ("A4"); empty for no positive frequency.
MStringT<60> MFREQUENCYTOSTRINGASNOTE(double hz);
// The nearest note with its offset: "A4 (+23 cents)".
MStringT<60> MFREQUENCYTOSTRINGASNOTEWITHCENTS(double hz);
// "center", or a percentage to one side: "25% left", "50% right".
MStringT<60> MPANTOSTRING(double pan);
// A phase in cycles as degrees and percent: 0.25 gives "90° (25.0%)".
MStringT<60> MPHASETOSTRING(double cycles);
