#include "reverb/MVastcaveEarlyGenerator.h"

#include <algorithm>

MVastcaveEarlyGenerator::MVastcaveEarlyGenerator()
{
}

MVastcaveEarlyGenerator::~MVastcaveEarlyGenerator() = default;

void MVastcaveEarlyGenerator::Setup(MVastcavePlugin& module, MRandT<MRandBase, unsigned int>& random)
{
    MVastcaveGeneratorBase::Setup(module, random);
}

void MVastcaveEarlyGenerator::EmptyDelayLines() {}

void MVastcaveEarlyGenerator::RenderTaps(int channel, float const* in, float* out, float* work, int count,
                                         double& normalisation)
{
    if (tapRenderer != nullptr)
    {
        tapRenderer(*this, channel, in, out, work, count, normalisation);
        return;
    }
    std::fill_n(out, count, 0.0f);
}
