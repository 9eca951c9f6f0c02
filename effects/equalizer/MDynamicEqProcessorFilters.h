#pragma once

#include "text/MString.h"

// The band filters of the dynamic equalizer: the vocabulary of its bands
// (the filter types, their stored names and the filter-bank set-up each type
// is built with) and Filter, the run-time form of one band
// (MDynamicEqProcessorFilter.h).
struct MDynamicEqProcessorFilters
{
    // One band section of the dynamic equalizer (MDynamicEqProcessorFilter.h).
    class Filter;

    // The type of a dynamic band, stored by name ("type" of a band point).
    struct FilterType
    {
        enum Enum : int
        {
            Peak = 0,
            PeakAnalog = 1,
            BandShelfHO = 2,
            BandShelfOrderHO = 3,
            LowShelfHO = 4,
            HighShelfHO = 5,
            LowShelf = 6,
            HighShelf = 7,
            LowSlope = 8,
            HighSlope = 9,
            BandPass = 10,
            Notch = 11,
            LowPass = 12,
            HighPass = 13,
            AllPass = 14
        };

        static constexpr int Count = 15;
        static constexpr const char* Names[Count] = {"Peak",       "PeakAnalog",  "BandShelfHO", "BandShelfOrderHO",
                                                     "LowShelfHO", "HighShelfHO", "LowShelf",    "HighShelf",
                                                     "LowSlope",   "HighSlope",   "BandPass",    "Notch",
                                                     "LowPass",    "HighPass",    "AllPass"};
        // The filter-bank set-up of each type (the values of the filter
        // bank's set-up enumeration).
        static constexpr int Filters[Count] = {0, 1, 2, 3, 4, 5, 11, 12, 6, 7, 15, 16, 13, 14, 17};

        // The type whose name the text is, letter case and diacritics
        // ignored, or -1 (also for an empty text). Any thread.
        static int ParseString(MStringT<60> const& text);
        // Whether the band's width is shown as a percentage instead of a Q:
        // the high-order shelves, whose bank set-ups are 2 to 5.
        static constexpr bool IsQPercentual(int type)
        {
            return type >= 0 && type < Count && Filters[type] >= 2 && Filters[type] <= 5;
        }
    };
};
