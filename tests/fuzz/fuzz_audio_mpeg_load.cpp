// Feeds arbitrary bytes to the MPEG audio reader (MP3, MP2, MP1 through
// libmad): it must end in a loaded buffer, possibly empty, or a clean
// MException, never a crash, hang or runaway allocation.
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
        buffer.LoadMP3(input.stream);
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
