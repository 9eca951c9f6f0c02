#include "reverb/MVastcaveLateGenerator.h"

#include <algorithm>

MVastcaveLateGenerator::MVastcaveLateGenerator()
{
}

MVastcaveLateGenerator::~MVastcaveLateGenerator() = default;

void MVastcaveLateGenerator::ProcessNetwork(float** in, float** out, int count, int channels) noexcept
{
    MRS::Processor* const root = network.get();
    if (root == nullptr)
    {
        for (int c = 0; c < channels; ++c)
            std::fill_n(out[c], count, 0.0f);
        return;
    }
    if (root->multiChannel)
        root->ProcessMultiChannel(in, out, count, channels);
    else
        for (int c = 0; c < channels; ++c)
            root->ProcessChannel(c, in[c], out[c], count);
}
