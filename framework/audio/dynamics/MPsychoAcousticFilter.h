#pragma once

#include "filters/MFilter.h"

// The psychoacoustic weighting of a detector signal: four sections in
// series that follow the ear's sensitivity (less weight below 100 Hz and
// around 1.4 kHz, more above 6 kHz). Frequencies are log10 of hertz, gains
// in dB.
struct MPsychoAcousticFilter
{
    struct Definition
    {
        MFilterType::Enum type;
        double frequencyLog;
        double gain;
        double q;
    };

    static constexpr int Count = 4;
    static constexpr Definition FilterDefinitions[Count] = {
        {MFilterType::HighPass, 1.973123, 0.0, 0.273167},        // about 94.0 Hz
        {MFilterType::LowShelf, 1.347759, -17.494531, 0.457839}, // about 22.27 Hz
        {MFilterType::Peak, 3.137128, -3.0, 2.248291},           // about 1371.3 Hz
        {MFilterType::HighShelf, 3.805944, 13.152, 0.41},        // about 6396.5 Hz
    };
};
