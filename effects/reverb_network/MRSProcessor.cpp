/*
 * Supplies defaults for a node without children, parameters or state: Add refuses, the gain is 1
 * and the delay 0. Both capability questions answer no, so a node kind has to opt in by overriding
 * them.
 */
#include "reverb_network/MRSProcessor.h"

#include <cstring>

namespace MRS
{
Processor::~Processor() = default;

bool Processor::Add(Processor&)
{
    return false;
}

void Processor::LoadParameters(MStringT<60>) {}

void Processor::UpdateRequirements(GeneratorSettings const&, Requirements&) {}

void Processor::Reset() {}

double Processor::GetLevelSqr()
{
    return 1.0;
}

int Processor::GetDelay(int)
{
    return 0;
}

void Processor::Initialize(int, Settings&) {}

bool Processor::ReinitializesInPlace() const noexcept
{
    return false;
}

bool Processor::CanTakeStateFrom(Processor const&) const noexcept
{
    return false;
}

// A kind that accepts in CanTakeStateFrom must override this as well, or TakeStateFrom reports
// success with nothing exchanged.
void Processor::SwapStateWith(Processor&) noexcept {}

void Processor::PassThrough(float const* in, float* out, int samples) noexcept
{
    if (in != out && samples > 0)
        std::memmove(out, in, static_cast<std::size_t>(samples) * sizeof(float));
}

void Processor::PassThrough(float** in, float** out, int samples, int channels) noexcept
{
    if (in == out || samples <= 0)
        return;
    for (int ch = 0; ch < channels; ++ch)
        PassThrough(in[ch], out[ch], samples);
}

// The one instantiation behind the header's extern template declaration.
template class MultiProcessor<Processor>;
} // namespace MRS
