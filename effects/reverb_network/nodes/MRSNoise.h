#pragma once

#include <cstdint>

#include "reverb_network/MRSProcessor.h"

namespace MRS
{
// Replaces its input by uniform random values in [0, 1) ("noise"), a
// modulator for "mul". One sequence runs on across channels and blocks,
// seeded from the clock, so two runs differ. Audio thread; allocates
// nothing.
class Noise : public Processor
{
public:
    Noise();

    std::uint64_t seed; // low 48 bits used

    void ProcessChannel(int channel, float* in, float* out, int samples) override;
    void ProcessMultiChannel(float** in, float** out, int samples, int channels) override;
};
} // namespace MRS
