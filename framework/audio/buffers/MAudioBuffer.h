#pragma once

#include "containers/MList.h"
#include "text/MString.h"

class MStream;
class MWAVCustomChunks;
class MEnvelopeComputer;
class MWaveformCanvas;
struct MAudioColor;

// A piece of multichannel audio in memory: one float array per channel, all
// of one length, with the sample rate and the bit depth of the file it came
// from. Owned channels are heap blocks of length + 4 floats whose sample 0
// is the block's second float, so interpolating readers may read one sample
// before the start and three past the end (the guard floats are 0). An
// attached buffer borrows its channels and never frees them.
//
// The buffer reads audio files (Load and the Load... readers), writes FLAC
// (SaveFLAC), resamples and stretches (Resample, ResampleToLength,
// TransferStretch) and computes waveform pictures (CreateBitmap). It has no
// lock: one thread at a time builds and changes it; the spectrogram tasks
// read it while the thread that started them waits. Nothing here is for the
// audio thread except TransferStretch, which allocates nothing.
class MAudioBuffer
{
public:
    // The value transformation of the waveform picture; values outside 1..4
    // draw like None.
    struct BitmapTransformation
    {
        enum Enum
        {
            None = 0,
            Abs = 1,
            Sqr = 2,
            dBLR1 = 3,
            dBLR0 = 4
        };
    };

    MAudioBuffer();
    ~MAudioBuffer();
    MAudioBuffer(MAudioBuffer const&) = delete;
    MAudioBuffer& operator=(MAudioBuffer const&) = delete;

    // Frees owned channels and the custom chunks; keeps the channel count,
    // sample rate, source bit depth and name.
    void Clear();
    // Exchanges everything with other: the channels (owned or borrowed),
    // shape, rate, source bit depth, custom chunks and name. Copies no
    // sample and allocates nothing.
    void Swap(MAudioBuffer& other) noexcept;
    // Nothing when channels and length are the current ones and the channels
    // are there; otherwise Clear and new owned channels (samples not
    // cleared). Throws "Out of memory.".
    void Allocate(int channels, int length);
    void AllocateChannel(int channel, int length);
    // A borrowing view of external arrays: channel i starts at arrays[i] +
    // offset. The caller keeps them valid while the view is used.
    void Attach(float** arrays, int channels, int length, int offset);
    // A borrowing view of another buffer from offset on, at most maxLength
    // samples long (the length is not reduced by offset).
    void Attach(MAudioBuffer& other, int maxLength, int offset);
    // Forgets borrowed channels without freeing them.
    void Detach();
    // Reallocates when the shape or the rate differ; zero clears the samples.
    void Create(int channels, double sampleRate, int length, char zero);
    // Scales samples from .. to (clamped into the buffer) of every channel.
    void Gain(float gain, int from, int to);
    // Converts interleaved little-endian samples of bitsPerSample bits (8, 16,
    // 24, 32 or 64; floats for 32 and 64 with isFloat) into the channels;
    // each frame has skipChannels further samples that are ignored. With
    // offset 0 the buffer is first sized to the frames; a positive offset
    // writes into the existing storage from that sample on (frames that do
    // not fit are left out). Data shorter than one frame writes nothing.
    // Throws "Invalid source bitrate.".
    void Convert(void const* data, int byteCount, int bitsPerSample, int channels, char isFloat, int skipChannels,
                 int offset);

    // Audio files. Load chooses the reader by the extension and falls back
    // to trying every reader; the path readers open the file, read it and
    // close it on every way out. Damaged files raise MException texts that
    // begin "Invalid file contents. " (code 256).
    void Load(MStringT<60> const& path);
    void LoadWAV(MStringT<60> const& path);
    void LoadAIFF(MStringT<60> const& path);
    void LoadMAF(MStringT<60> const& path);
    void LoadFLAC(MStringT<60> const& path, int maxSamples);
    void LoadMP3(MStringT<60> const& path);
    // The platform's audio file service; this platform has none, so it
    // always throws and Load goes on with its own readers.
    void LoadOSX(MStringT<60> const& path);
    void LoadWAV(MStream& stream);
    void LoadAIFF(MStream& stream);
    void LoadMAF(MStream& stream);
    void LoadFLAC(MStream& stream, int maxSamples);
    void LoadMP3(MStream& stream);
    // Writes the buffer as FLAC (16 bits for a source depth below 24, else
    // 24) at the stream's position; samples beyond +-1 are clipped.
    void SaveFLAC(MStream& stream);

    // Converts to another rate (nothing when both round to the same integer).
    void Resample(double sampleRate, char highQuality, char scaleGain);
    // Stretches every channel to length samples.
    void ResampleToLength(int length, char highQuality, char scaleGain);
    // Writes count samples from start on, read from source at position +
    // k x step by cubic interpolation, with gain, panorama and width; returns
    // the source position after the last sample read. Allocates nothing.
    // Envelope values need the envelope computer, which this build does not
    // have yet: envelope must be null.
    double TransferStretch(int start, int count, MAudioBuffer& source, double position, double step, float gain,
                           float pan, float width, MEnvelopeComputer* envelope, char add);

    // Draws the waveform of samples from .. to on a canvas (see
    // MWaveformCanvas), channel i in evenColor or oddColor.
    void CreateBitmap(MWaveformCanvas& canvas, char vertical, int from, int to, double minimum, double maximum,
                      MAudioColor evenColor, MAudioColor oddColor, BitmapTransformation::Enum transformation);
    static double AudioSampleTransformNone(double x);
    static double AudioSampleTransformAbs(double x);
    static double AudioSampleTransformSqr(double x);
    static double AudioSampleTransformdBLR1(double x);
    static double AudioSampleTransformdBLR0(double x);

    float* GetChannel(int channel) const { return channelStarts[channel]; }
    float** GetChannels() { return channelStarts.GetData(); }
    int GetChannelCount() const { return channels; }
    int GetLength() const { return length; }
    double GetSampleRate() const { return sampleRate; }
    void SetSampleRate(double rate) { sampleRate = rate; }
    int GetSourceBitDepth() const { return sourceBitDepth; }
    void SetSourceBitDepth(int bits) { sourceBitDepth = bits; }
    bool IsAttached() const { return attached; }
    // The extra chunks of the last WAV file loaded by path, or null.
    MWAVCustomChunks* GetCustomChunks() const { return customChunks; }

    MStringT<60> name;

private:
    // Makes this buffer own the channels of working, which forgets them.
    void AdoptChannels(MAudioBuffer& working);
    void ResampleChannelSinc(float const* in, int inLength, float* out, int outLength, double step, double stretch);
    void ReadCustomChunks(MStream& stream);

    MStaticList<float*, 2> channelStarts;
    MStaticList<float*, 2> channelBlocks;
    int length = 0;
    double sampleRate = 48000;
    int channels = 0;
    MWAVCustomChunks* customChunks = nullptr;
    int sourceBitDepth = 32;
    bool attached = false;
};
