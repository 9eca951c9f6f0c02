/*
 * Reduces a block of audio to the peak a source reports, and sets how the square-root waveform
 * graph is drawn.
 */
#include "meters/MMeterSqrViews.h"

void MMeters::MSourceSingleValueMaximize::ProcessBlock(float** data, int count, int channels)
{
    double highest = 0.0;
    for (int c = 0; c < channels; ++c)
        highest = std::max(highest, GetBlockValue(c, data != nullptr ? data[c] : nullptr, count));
    UpdateValue(highest, count);
}

double MMeters::MSourceSingleValueMaximize::GetBlockValue(int, float* data, int count)
{
    if (data == nullptr)
        return restValue;
    // An empty range would make max_element return its end, which must not be read.
    if (count <= 0)
        return 0.0;
    return *std::max_element(data, data + count);
}

void MMeters::MViewWaveformAbsSqr::CreateObjects(MStringT<60> meterName, MStringT<60> graphName)
{
    // Has to come first, as it creates timeGraph.
    MViewT::CreateObjects(meterName, graphName);
    timeGraph->fillAlpha = 0.8f;
    timeGraph->lineAlpha = 1.0f;
    timeGraph->lineWidth = 1;
    timeGraph->dotSize = 0;
}
