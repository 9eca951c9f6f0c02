#pragma once

#include <algorithm>
#include <cmath>

#include "meters/MMeterBase.h"
#include "meters/MMeterSources.h"
#include "meters/MMeterViews.h"
#include "meters/MMeters.h"
#include "text/MString.h"

// One value per block: the largest block value of the channels, starting
// from 0. A channel's block value is its largest sample (signed, not the
// magnitude); a channel without samples gives the source's rest value.
// Audio thread; allocates nothing.
class MMeters::MSourceSingleValueMaximize : public MSourceSingleValue
{
public:
    MSourceSingleValueMaximize() : MSourceSingleValue(0, 0.0f) {}
    MSourceSingleValueMaximize(int valueCount, float restValue) : MSourceSingleValue(valueCount, restValue) {}

    void ProcessBlock(float** data, int count, int channels) override;
    virtual double GetBlockValue(int channel, float* data, int count);
};

// Meter and time-graph values on a square-root scale, for levels kept as
// squares or shown on the square-root amplitude axis. A negative value
// (a signed maximum below zero) shows as 0.
template <class Base>
class MMeters::MSourceTransformSqr : public Base
{
public:
    using Base::Base;
    double ConvertMeterValue(double value) override { return std::sqrt(std::max(value, 0.0)); }
    double ConvertTimeGraphValue(double value) override { return std::sqrt(std::max(value, 0.0)); }
};

// The absolute waveform's interval on the square-root scale.
class MMeters::MViewWaveformAbsSqr : public MViewT<MSourceTransformSqr<MSourceWaveformAbs>, MTimeGraphInterval>
{
public:
    void CreateObjects(MStringT<60> meterName, MStringT<60> graphName) override;
};
