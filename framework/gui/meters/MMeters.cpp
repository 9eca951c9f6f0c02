#include "meters/MMeters.h"

void MMeters::Initialize(int channelCount, double rate)
{
    channels = channelCount > 0 ? channelCount : 0;
    sampleRate = rate > 0.0 ? rate : 0.0;
}

void MMeters::Reset() {}

void MMeters::Update() {}

void MMeters::LoadUpdateGUI() {}

void MMeters::Store(MXmlStore&) {}
