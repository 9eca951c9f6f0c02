#pragma once

#include "delays/MDelay.h"

#include <cstddef>
#include <vector>

namespace MDelayTest
{
// The oldest-first content of the ring, read without changing the line.
inline std::vector<float> Content(const MDelay<float>& line)
{
    std::vector<float> out(static_cast<std::size_t>(line.GetDelayLength()));
    line.GetSamplesAndMultiply(0, out.data(), line.GetDelayLength(), 1.0f, 0);
    return out;
}
} // namespace MDelayTest
