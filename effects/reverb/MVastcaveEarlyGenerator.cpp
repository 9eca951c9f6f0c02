#include "reverb/MVastcaveEarlyGenerator.h"

#include <algorithm>

MVastcaveEarlyGenerator::MVastcaveEarlyGenerator()
{
    // The ranges and defaults of the parameter table, so that an undeclared
    // generator already processes as a declared one would.
    MVastcaveDeclareOutputStages(*this);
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
