#include "buffers/MAudioBuffer.h"

#include <mad.h>

#include <cstring>
#include <vector>

#include "streams/MMemoryStream.h"
#include "streams/MStream.h"

namespace
{
// The whole file for the decoder and the samples it has produced.
struct MMPEGContext
{
    unsigned char const* data = nullptr;
    int remaining = 0;
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> channelSamples[2];
};

enum mad_flow mp3input(void* data, struct mad_stream* stream)
{
    auto& context = *static_cast<MMPEGContext*>(data);
    if (context.remaining <= 0)
        return MAD_FLOW_STOP;
    mad_stream_buffer(stream, context.data, (unsigned long)context.remaining);
    context.remaining = 0;
    return MAD_FLOW_CONTINUE;
}

enum mad_flow mp3output(void* data, struct mad_header const*, struct mad_pcm* pcm)
{
    auto& context = *static_cast<MMPEGContext*>(data);
    context.sampleRate = int(pcm->samplerate);
    context.channels = pcm->channels > 2 ? 2 : int(pcm->channels);
    const std::size_t at = context.channelSamples[0].size();
    // The buffer's length is an int: decoding stops before a longer one.
    if (at + pcm->length > 0x7fffffffu)
        return MAD_FLOW_STOP;
    try
    {
        for (int c = 0; c < context.channels; ++c)
        {
            std::vector<float>& out = context.channelSamples[c];
            out.resize(at + pcm->length);
            for (unsigned i = 0; i < pcm->length; ++i)
            {
                const float v = float(double(pcm->samples[c][i]) * (1.0 / double(1L << MAD_F_FRACBITS)));
                out[at + i] = v > 1.0f ? 1.0f : v < -1.0f ? -1.0f : v;
            }
        }
    }
    catch (...)
    {
        return MAD_FLOW_BREAK;
    }
    return MAD_FLOW_CONTINUE;
}

enum mad_flow mp3error(void*, struct mad_stream*, struct mad_frame*)
{
    return MAD_FLOW_CONTINUE;
}
} // namespace

void MAudioBuffer::LoadMP3(MStream& stream)
{
    Clear();
    MMemoryStream file;
    stream.CopyTo(file, 0x7fffffff);
    // libmad decodes a frame only when the bytes after it can be read: the
    // last frame needs a few zero bytes behind it.
    const unsigned char guard[MAD_BUFFER_GUARD] = {};
    file.Write(guard, MAD_BUFFER_GUARD);
    MMPEGContext context;
    context.data = file.GetData();
    context.remaining = int(file.GetSize());
    struct mad_decoder decoder;
    mad_decoder_init(&decoder, &context, mp3input, nullptr, nullptr, mp3output, mp3error, nullptr);
    mad_decoder_run(&decoder, MAD_DECODER_MODE_SYNC);
    mad_decoder_finish(&decoder);
    const int frames = int(context.channelSamples[0].size());
    if (context.channels != channels || frames != length || double(context.sampleRate) != sampleRate)
    {
        Clear();
        // Without a decoded frame there is no rate to take.
        if (context.sampleRate > 0)
            sampleRate = context.sampleRate;
    }
    // Also for the shape the buffer reports: its channels may be gone.
    Allocate(context.channels, frames);
    for (int c = 0; c < context.channels; ++c)
    {
        const std::vector<float>& in = context.channelSamples[c];
        const std::size_t n = in.size() < std::size_t(frames) ? in.size() : std::size_t(frames);
        if (n > 0)
            std::memcpy(channelStarts[c], in.data(), n * sizeof(float));
        // A channel that fewer frames carried is silent where it has none.
        std::memset(channelStarts[c] + n, 0, (std::size_t(frames) - n) * sizeof(float));
    }
}
