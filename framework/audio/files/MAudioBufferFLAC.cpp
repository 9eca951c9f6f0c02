/*
 * Loads and saves the audio buffer as FLAC through libFLAC, whose callbacks forward to an MStream.
 * Loading decodes into one memory stream per channel, held by a context that all decoder callbacks
 * share, and converts to the float channels after decoding has ended. The stream information has
 * to arrive before the first audio frame, because it creates the channel streams and sets the
 * scale factor. Saving clips, scales and interleaves the channels block by block for the encoder.
 * The callbacks catch what the stream throws, so that no exception passes through the library's C
 * code.
 */
#include "buffers/MAudioBuffer.h"

#include <FLAC/stream_decoder.h>
#include <FLAC/stream_encoder.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"

namespace
{
// What decoding collects: every channel's samples as 32-bit integers, scaled
// to full 32-bit range, in a memory stream of its own.
struct MFLACDecodingContext
{
    // The caller's stream; the context neither owns nor closes it.
    MStream* stream = nullptr;
    // Sized by MFLAC_meta to the channel count in the stream information.
    MList<MMemoryStream, 2> channelStreams;
    int sampleRate = 0;
    int channels = 0;
    int bitsPerSample = 0;
    // Multiplier that lifts a sample to 32-bit range, for example 65536 for 16-bit audio.
    int scaleFactor = 1;
    int maxSamples = 0;
};

// On entry *bytes is the room in the buffer, on return the number of bytes delivered. A stream may
// deliver fewer than asked for; only a result of zero or less is taken as the end of the stream.
FLAC__StreamDecoderReadStatus MFLAC_read(const FLAC__StreamDecoder*, FLAC__byte buffer[], size_t* bytes, void* data)
{
    auto& context = *static_cast<MFLACDecodingContext*>(data);
    if (*bytes == 0)
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    try
    {
        const long long got = context.stream->Read(buffer, (long long)*bytes);
        *bytes = got > 0 ? size_t(got) : 0;
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_READ_STATUS_ABORT;
    }
    return *bytes == 0 ? FLAC__STREAM_DECODER_READ_STATUS_END_OF_STREAM : FLAC__STREAM_DECODER_READ_STATUS_CONTINUE;
}

// libFLAC passes absolute byte offsets, hence the seek from the start of the stream.
FLAC__StreamDecoderSeekStatus MFLAC_seek(const FLAC__StreamDecoder*, FLAC__uint64 offset, void* data)
{
    auto& context = *static_cast<MFLACDecodingContext*>(data);
    try
    {
        context.stream->Seek((long long)offset, MStream::FromStart);
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_SEEK_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_SEEK_STATUS_OK;
}

FLAC__StreamDecoderTellStatus MFLAC_tell(const FLAC__StreamDecoder*, FLAC__uint64* offset, void* data)
{
    auto& context = *static_cast<MFLACDecodingContext*>(data);
    try
    {
        *offset = FLAC__uint64(context.stream->GetPosition());
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_TELL_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_TELL_STATUS_OK;
}

FLAC__StreamDecoderLengthStatus MFLAC_length(const FLAC__StreamDecoder*, FLAC__uint64* length, void* data)
{
    auto& context = *static_cast<MFLACDecodingContext*>(data);
    try
    {
        *length = FLAC__uint64(context.stream->GetSize());
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_LENGTH_STATUS_ERROR;
    }
    return FLAC__STREAM_DECODER_LENGTH_STATUS_OK;
}

FLAC__bool MFLAC_eof(const FLAC__StreamDecoder*, void* data)
{
    auto& context = *static_cast<MFLACDecodingContext*>(data);
    try
    {
        return context.stream->Eof();
    }
    catch (...)
    {
        // Reporting the end after an exception makes the decoder stop instead of asking for more
        // data.
        return true;
    }
}

// Appends one decoded frame to the channel streams. The buffer holds a separate array of blocksize
// integers for each channel, in the bit depth of the file.
FLAC__StreamDecoderWriteStatus MFLAC_writeoutput(const FLAC__StreamDecoder*, const FLAC__Frame* frame,
                                                 const FLAC__int32* const buffer[], void* data)
{
    auto& context = *static_cast<MFLACDecodingContext*>(data);
    const int blockSize = int(frame->header.blocksize);
    int channelCount = int(frame->header.channels);
    // Each frame header states its own channel count. Channels beyond the prepared streams are
    // dropped, which keeps the indexing below within the list; with no stream prepared at all,
    // decoding is aborted.
    if (channelCount > context.channelStreams.GetCount())
        channelCount = context.channelStreams.GetCount();
    if (channelCount < 1)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    // The buffer's length is an int: a stream that decodes to more samples
    // than that (a small file can claim very many) is refused, not grown.
    const long long collected = context.channelStreams.ElementAt(0).GetSize() / 4;
    if (collected + blockSize > 0x7fffffffLL)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    try
    {
        for (int c = 0; c < channelCount; ++c)
        {
            MMemoryStream& out = context.channelStreams.ElementAt(c);
            // Samples already at full range are stored straight from the decoder's buffer.
            if (context.scaleFactor == 1)
                out.Write(buffer[c], (long long)blockSize * 4);
            else
            {
                // The decoder's buffers are const, so scaled samples pass through a small block on
                // the stack. A blocksize of 4608 is written as four pieces of 1024 and one of 512.
                std::int32_t block[1024];
                for (int i = 0; i < blockSize; i += 1024)
                {
                    const int n = blockSize - i < 1024 ? blockSize - i : 1024;
                    // Unsigned multiplication is defined modulo 2^32, so no sample value can cause
                    // signed overflow. A 16-bit -32768 times 65536 gives 0x80000000, which is
                    // -2147483648 as a signed integer.
                    for (int k = 0; k < n; ++k)
                        block[k] = std::int32_t(std::uint32_t(buffer[c][i + k]) * std::uint32_t(context.scaleFactor));
                    out.Write(block, (long long)n * 4);
                }
            }
        }
    }
    catch (...)
    {
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    }
    if (context.channelStreams.ElementAt(0).GetSize() / 4 >= context.maxSamples)
        return FLAC__STREAM_DECODER_WRITE_STATUS_ABORT;
    return FLAC__STREAM_DECODER_WRITE_STATUS_CONTINUE;
}

void MFLAC_meta(const FLAC__StreamDecoder*, const FLAC__StreamMetadata* metadata, void* data)
{
    if (metadata->type != FLAC__METADATA_TYPE_STREAMINFO)
        return;
    auto& context = *static_cast<MFLACDecodingContext*>(data);
    const auto& info = metadata->data.stream_info;
    // A field of zero means unknown and leaves the context's value alone. One that stays 0 is
    // refused by the range checks in LoadFLAC.
    if (info.sample_rate)
        context.sampleRate = int(info.sample_rate);
    if (info.channels)
        context.channels = int(info.channels);
    if (info.bits_per_sample)
        context.bitsPerSample = int(info.bits_per_sample);
    // This callback has no status to return, so a failed allocation is swallowed here. LoadFLAC
    // notices it by comparing the number of channel streams with the channel count.
    try
    {
        context.channelStreams.SetCount(context.channels, true);
    }
    catch (...)
    {
    }
    // Every depth is brought to the full 32-bit range (20-bit samples too).
    const int bits = context.bitsPerSample;
    // 16 bits give 1 << 16 = 65536, 24 bits give 256, and 32 bits stay at 1.
    context.scaleFactor = bits >= 1 && bits < 32 ? 1 << (32 - bits) : 1;
}

// libFLAC refuses to initialise a decoder without an error callback, so one has to exist even
// though it does nothing.
void MFLAC_error(const FLAC__StreamDecoder*, FLAC__StreamDecoderErrorStatus, void*) {}

// For the encoder callbacks the user data is the MStream itself, not a context as in the decoder
// callbacks.
FLAC__StreamEncoderWriteStatus MFLAC_write(const FLAC__StreamEncoder*, const FLAC__byte buffer[], size_t bytes,
                                           uint32_t, uint32_t, void* data)
{
    if (bytes == 0)
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    try
    {
        static_cast<MStream*>(data)->Write(buffer, (long long)bytes);
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_WRITE_STATUS_FATAL_ERROR;
    }
    return FLAC__STREAM_ENCODER_WRITE_STATUS_OK;
}

// The encoder seeks back when finishing, to complete the stream information it wrote at the start.
// Answering "unsupported" rather than "error" lets it finish on a stream that cannot seek, with
// that header left as first written.
FLAC__StreamEncoderSeekStatus MFLAC_writeseek(const FLAC__StreamEncoder*, FLAC__uint64 offset, void* data)
{
    try
    {
        static_cast<MStream*>(data)->Seek((long long)offset, MStream::FromStart);
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_SEEK_STATUS_UNSUPPORTED;
    }
    return FLAC__STREAM_ENCODER_SEEK_STATUS_OK;
}

FLAC__StreamEncoderTellStatus MFLAC_writetell(const FLAC__StreamEncoder*, FLAC__uint64* offset, void* data)
{
    try
    {
        *offset = FLAC__uint64(static_cast<MStream*>(data)->GetPosition());
    }
    catch (...)
    {
        return FLAC__STREAM_ENCODER_TELL_STATUS_UNSUPPORTED;
    }
    return FLAC__STREAM_ENCODER_TELL_STATUS_OK;
}

void MFLAC_writemetadata(const FLAC__StreamEncoder*, const FLAC__StreamMetadata*, void*) {}

// Takes over the encoder: it is deleted here, so callers must not touch it afterwards. The state
// has to be read before the deletion.
[[noreturn]] void ThrowWithState(char const* text, FLAC__StreamEncoder* encoder)
{
    const FLAC__StreamEncoderState state = FLAC__stream_encoder_get_state(encoder);
    FLAC__stream_encoder_delete(encoder);
    MStringT<60> message(text);
    message << FLAC__StreamEncoderStateString[state];
    throw MException(message);
}
} // namespace

void MAudioBuffer::LoadFLAC(MStream& stream, int maxSamples)
{
    FLAC__StreamDecoder* decoder = FLAC__stream_decoder_new();
    if (!decoder)
        throw MException("Error allocating FLAC decoder.");
    FLAC__stream_decoder_set_md5_checking(decoder, true);
    // Has to outlive the decoding, as the decoder keeps only a pointer to it.
    MFLACDecodingContext context;
    context.stream = &stream;
    context.maxSamples = maxSamples;
    if (FLAC__stream_decoder_init_stream(decoder, MFLAC_read, MFLAC_seek, MFLAC_tell, MFLAC_length, MFLAC_eof,
                                         MFLAC_writeoutput, MFLAC_meta, MFLAC_error,
                                         &context) != FLAC__STREAM_DECODER_INIT_STATUS_OK)
    {
        FLAC__stream_decoder_delete(decoder);
        throw MException("Error initializing FLAC decoder.");
    }
    const bool decoded = FLAC__stream_decoder_process_until_end_of_stream(decoder);
    // Deleted before the checks, so the decoder is released whether or not the load succeeds.
    FLAC__stream_decoder_delete(decoder);
    // The buffer has not been changed up to this point, so a refused file leaves its previous
    // content in place. A rate of 8000 Hz, for example, lies below the accepted range.
    if (!decoded || context.bitsPerSample < 8 || context.bitsPerSample > 64 || context.sampleRate < 11000 ||
        context.sampleRate > 9999999 || context.channels < 1 || context.channels > 8 ||
        context.channelStreams.GetCount() != context.channels)
        throw MException("Could not load FLAC file.");
    // SaveFLAC later chooses its output depth from this value.
    sourceBitDepth = context.bitsPerSample;
    // Channel 0 receives samples from every accepted frame, so its length, at four bytes a sample,
    // is the frame count of the whole file.
    const long long frames = context.channelStreams.ElementAt(0).GetSize() / 4;
    if (context.channels != channels || frames != length || double(context.sampleRate) != sampleRate)
    {
        // The rate is assigned after Clear, so that the new value is the one that remains.
        Clear();
        sampleRate = context.sampleRate;
    }
    // Also for the shape the buffer reports: its channels may be gone.
    Allocate(context.channels, int(frames));
    for (int c = 0; c < context.channels; ++c)
    {
        MMemoryStream& in = context.channelStreams.ElementAt(c);
        long long n = in.GetSize() / 4;
        if (n > length)
            n = length;
        unsigned char const* bytes = in.GetData();
        float* out = channelStarts[c];
        for (long long i = 0; i < n; ++i)
        {
            std::int32_t v;
            // Copied bytewise because a byte pointer promises no alignment for a 32-bit read.
            std::memcpy(&v, bytes + 4 * i, 4);
            // Full positive range gives 1.0. The lowest integer, -2147483648, lands just beyond -1
            // in double and rounds to -1.0 as a float.
            out[i] = float(double(v) * (1.0 / 2147483647.0));
        }
        // Frames of fewer channels than the stream information names leave
        // the later channels short: silent where they carried nothing.
        if (n < length)
            std::memset(out + n, 0, std::size_t(length - n) * sizeof(float));
    }
}

void MAudioBuffer::SaveFLAC(MStream& stream)
{
    FLAC__StreamEncoder* encoder = FLAC__stream_encoder_new();
    if (!encoder)
        throw MException("Error allocating FLAC encoder.");
    // Sources of 24 bits and more, including 32-bit ones, are written with 24 bits, all others
    // with 16.
    const bool wide = sourceBitDepth >= 24;
    // The encoder accepts settings only before it is initialised. Verification makes it decode its
    // own output and compare it with the input.
    const bool set = FLAC__stream_encoder_set_verify(encoder, true) &&
                     FLAC__stream_encoder_set_compression_level(encoder, 8) &&
                     FLAC__stream_encoder_set_channels(encoder, unsigned(channels)) &&
                     FLAC__stream_encoder_set_bits_per_sample(encoder, wide ? 24 : 16) &&
                     FLAC__stream_encoder_set_sample_rate(encoder, unsigned(std::lround(sampleRate))) &&
                     FLAC__stream_encoder_set_total_samples_estimate(encoder, FLAC__uint64(length));
    if (!set)
    {
        FLAC__stream_encoder_delete(encoder);
        throw MException("Error initializing FLAC encoder.");
    }
    const FLAC__StreamEncoderInitStatus status = FLAC__stream_encoder_init_stream(
        encoder, MFLAC_write, MFLAC_writeseek, MFLAC_writetell, MFLAC_writemetadata, &stream);
    if (status != FLAC__STREAM_ENCODER_INIT_STATUS_OK)
    {
        FLAC__stream_encoder_delete(encoder);
        MStringT<60> message("Error initializing FLAC encoder.");
        message << FLAC__StreamEncoderInitStatusString[status];
        throw MException(message);
    }
    FLAC__int32 block[4096];
    // The block holds whole frames only: six channels give 682 frames, which use 4092 of the 4096
    // entries.
    const int framesPerBlock = 4096 / channels;
    for (int start = 0; start < length; start += framesPerBlock)
    {
        const int n = length - start < framesPerBlock ? length - start : framesPerBlock;
        for (int c = 0; c < channels; ++c)
        {
            float const* in = channelStarts[c] + start;
            // Writes every channels-th entry, starting at c, which interleaves the channels. A NaN
            // sample becomes 1, since fmin returns its other operand then.
            for (int k = 0; k < n; ++k)
            {
                // Beyond full scale the samples are clipped; scaled as they
                // are they would wrap around in the chosen depth.
                const float x = std::fmax(std::fmin(in[k], 1.0f), -1.0f);
                block[k * channels + c] = wide ? FLAC__int32(double(x) * 8388605.0) : FLAC__int32(x * 32765.0f);
            }
        }
        if (!FLAC__stream_encoder_process_interleaved(encoder, block, unsigned(n)))
            ThrowWithState("Error encoding FLAC stream.", encoder);
    }
    // Finishing encodes the samples still held back and completes the header, so errors can first
    // show up here; the encoder must still exist for its state to be read.
    if (!FLAC__stream_encoder_finish(encoder))
        ThrowWithState("Error finishing FLAC stream.", encoder);
    FLAC__stream_encoder_delete(encoder);
}
