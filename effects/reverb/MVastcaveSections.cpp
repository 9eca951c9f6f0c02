#include "reverb/MVastcaveSections.h"

#include <algorithm>

MVastcaveDynamicsData::MVastcaveDynamicsData(MModule*)
{
    MVastcaveDeclare(lookAhead, nullptr, "Look-ahead", "", "", 0.0, 1.0, 0.0);
}

MVastcaveDynamicsData::~MVastcaveDynamicsData() = default;

void MVastcaveDynamicsData::Setup(double sampleRate, int channels)
{
    meters.Initialize(channels, sampleRate);
}

void MVastcaveDynamicsData::Update()
{
    enabled = MVastcaveIsOn(group);
}

void MVastcaveDynamicsData::Process(float** key, float** source, float** side, float** destination, int count,
                                    int channels)
{
    if (standIn != nullptr)
    {
        standIn(key, source, side, destination, count, channels);
        return;
    }
    // A channel processed in place already holds its result, and std::copy_n must not be given a
    // destination that starts inside its source range.
    for (int c = 0; c < channels; ++c)
        if (source[c] != destination[c])
            std::copy_n(source[c], count, destination[c]);
}

MVastcaveEQData::MVastcaveEQData()
{
    location.SetE(nullptr, "Location", "", "", MVastcaveEQLocation::Reverb);
}

MVastcaveEQData::~MVastcaveEQData() = default;

void MVastcaveEQData::Setup(int channels, double rate, bool midSideSlot)
{
    channelCount = channels;
    sampleRate = rate;
    midSide = midSideSlot;
}

void MVastcaveEQData::Process(int slot, float** channels, float** side, int count)
{
    if (standIn != nullptr)
        standIn(slot, channels, side, count, channelCount);
}
