// Feeds arbitrary bytes to the FLAC reader: it must end in a clean
// MException or a loaded buffer, never a crash, hang or runaway allocation.
// A few bytes of FLAC can claim a million samples a frame: decoding stops
// at a quarter of a million samples a channel, as the reader's own limit
// lets a caller ask.
#include <cstddef>
#include <cstdint>

#include "FuzzInput.h"
#include "buffers/MAudioBuffer.h"
#include "runtime/MException.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    FuzzInput::Input input(data, size);
    MAudioBuffer buffer;
    try
    {
        buffer.LoadFLAC(input.stream, 1 << 18);
    }
    catch (MException const&)
    {
        return 0;
    }
    // Every channel the buffer reports is there, to its last sample.
    [[maybe_unused]] static volatile float sink;
    for (int c = 0; c < buffer.GetChannelCount(); ++c)
        if (buffer.GetLength() > 0)
            sink = buffer.GetChannel(c)[0] + buffer.GetChannel(c)[buffer.GetLength() - 1];
    return 0;
}
