#pragma once

#include <vector>

namespace ChannelTest
{

using Channels = std::vector<std::vector<float>>;

// Channel c, sample k: ((37 k + 11 c + 5) mod 101) / 50 - 1, the closed form
// the block-helper script uses too.
inline Channels Source(int channels, int count)
{
    Channels out(static_cast<std::size_t>(channels), std::vector<float>(static_cast<std::size_t>(count)));
    for (int c = 0; c < channels; ++c)
        for (int k = 0; k < count; ++k)
            out[c][k] = static_cast<float>(((37 * k + 11 * c + 5) % 101) / 50.0 - 1.0);
    return out;
}

inline std::vector<float*> Pointers(Channels& x)
{
    std::vector<float*> p;
    for (auto& channel : x)
        p.push_back(channel.data());
    return p;
}

} // namespace ChannelTest
