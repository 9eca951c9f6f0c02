/*
 * Synthesizes stereo plate and room impulse responses from a fixed table of designs and saves each
 * as a FLAC file. WriteAll() goes through the table; Render() sizes the buffer, has
 * RenderChannel() fill each channel with decaying filtered noise, and scales both to a common
 * peak. All randomness comes from a generator seeded by design and channel, so a design's noise
 * repeats from run to run.
 */
#include "MImpulseResponseLibrary.h"

#include <algorithm>
#include <cmath>

#include "buffers/MAudioBuffer.h"
#include "files/MFile.h"
#include "files/MPathFormat.h"
#include "streams/MFileStream.h"

namespace MImpulseResponseLibrary
{
namespace
{
constexpr double Pi = 3.141592653589793;
// ln(1000): -60 dB.
constexpr double SixtyDecibels = 6.907755278982137;

// Plates from small to large, then rooms: dense bright plates, darker rooms
// with their first reflections.
Design const Designs[] = {
    {"Plate/Small 01.flac", false, 1.2, 12000.0, 3000.0, 0.0, 0, 0.0, 0x5eed0001u},
    {"Plate/Medium 01.flac", false, 2.0, 11000.0, 2500.0, 0.0, 0, 0.0, 0x5eed0002u},
    {"Plate/Large 01.flac", false, 3.2, 10000.0, 2000.0, 0.0, 0, 0.0, 0x5eed0003u},
    {"Room/Small 01.flac", true, 0.45, 7000.0, 2000.0, 0.004, 6, 0.025, 0x5eed0004u},
    {"Room/Medium 01.flac", true, 0.8, 6000.0, 1500.0, 0.008, 8, 0.045, 0x5eed0005u},
    {"Room/Large 01.flac", true, 1.3, 5000.0, 1200.0, 0.012, 10, 0.07, 0x5eed0006u},
};

// xorshift64*: the same numbers everywhere.
struct Noise
{
    // The added 1 turns a seed of 0 into state 1; a state of 0 would stay 0 through every shift.
    explicit Noise(std::uint64_t seed) : state(seed * 0x9e3779b97f4a7c15ull + 1) {}
    // Uniform in [-1, 1).
    double Next()
    {
        state ^= state >> 12;
        state ^= state << 25;
        state ^= state >> 27;
        // Keeps the top 53 bits, as many as a double represents exactly.
        std::uint64_t const bits = (state * 0x2545f4914f6cdd1dull) >> 11;
        // The divisor is 2^53: bits of 0 give -1, 2^52 gives 0, and the largest value stays just
        // below 1.
        return bits * (2.0 / 9007199254740992.0) - 1.0;
    }
    std::uint64_t state;
};

// Fills all length samples of out. The reflections draw from the same generator after the tail, so
// a different length also moves them.
void RenderChannel(Design const& d, int channel, float* out, int length)
{
    // Doubling the seed leaves room for the channel number, so neighbouring seeds do not share a
    // noise sequence.
    Noise noise(d.seed * 2 + static_cast<std::uint64_t>(channel));
    double const rate = SampleRate;
    int const start = static_cast<int>(std::lround(d.predelay * rate));
    double lowPass = 0.0;
    double highPass = 0.0;
    // A one-pole high-pass at 60 Hz keeps rumble and offset out.
    double const highPassPole = std::exp(-2.0 * Pi * 60.0 / rate);
    for (int i = 0; i < length; ++i)
    {
        double const t = static_cast<double>(i) / rate;
        // Reaches 1 at 1.1 times the decay, the length Render() allocates; the two factors belong
        // together.
        double const progress = t / (1.1 * d.decay);
        // Glides by equal ratios: from 12000 to 3000 Hz the corner is at 6000 halfway.
        double const corner = d.brightStart * std::pow(d.brightEnd / d.brightStart, progress);
        double const pole = std::exp(-2.0 * Pi * corner / rate);
        double const x = noise.Next();
        lowPass = (1.0 - pole) * x + pole * lowPass;
        highPass = (1.0 - highPassPole) * lowPass + highPassPole * highPass;
        // highPass holds the part below 60 Hz, so subtracting it leaves what lies above.
        double const shaped = lowPass - highPass;
        double envelope = 0.0;
        if (i >= start)
        {
            double const since = static_cast<double>(i - start) / rate;
            // After one decay time this is exp(-ln 1000) = 0.001, or -60 dB.
            envelope = std::exp(-SixtyDecibels * since / d.decay);
            // Plates are dense at once (a 1 ms fade-in against a click);
            // rooms build their diffuse tail up over 15 ms.
            envelope *= d.room ? 1.0 - std::exp(-since / 0.015) : std::min(since / 0.001, 1.0);
        }
        out[i] = static_cast<float>(shaped * envelope);
    }
    if (!d.room)
        return;
    // Early reflections: alternating signs, falling from 0.9 to 0.4 of the
    // tail's start, at times of their own on every channel.
    int const span = static_cast<int>(d.earlySpan * rate);
    for (int k = 0; k < d.earlyReflections; ++k)
    {
        // The jitter stays within 0.4 of a slot's middle, so reflections keep their order: of six,
        // the first falls between 0.1/6 and 0.9/6 of the span.
        double const place = (k + 0.5 + 0.4 * noise.Next()) / d.earlyReflections;
        int const at = start + static_cast<int>(place * span);
        // Runs from 0.27 for the first to 0.12 for the last; the max avoids dividing by zero for a
        // single reflection.
        double const amplitude = (0.9 - 0.5 * k / std::max(d.earlyReflections - 1, 1)) * 0.3;
        if (at >= 0 && at < length)
            out[at] += static_cast<float>((k % 2 == 0 ? amplitude : -amplitude));
    }
}
} // namespace

int GetDesignCount()
{
    return static_cast<int>(sizeof(Designs) / sizeof(Designs[0]));
}

Design const& GetDesign(int index)
{
    // The index must be from 0 to GetDesignCount() - 1; it is not checked.
    return Designs[index];
}

void Render(Design const& design, MAudioBuffer& response)
{
    int const length = static_cast<int>(std::lround(1.1 * design.decay * SampleRate));
    response.Create(2, SampleRate, length, 1);
    response.SetSourceBitDepth(24);
    // One peak for both channels, so a single gain keeps their balance.
    float peak = 0.0f;
    for (int c = 0; c < 2; ++c)
    {
        float* const samples = response.GetChannel(c);
        RenderChannel(design, c, samples, length);
        for (int i = 0; i < length; ++i)
            peak = std::max(peak, std::fabs(samples[i]));
    }
    // A silent response is left alone, as the gain would divide by zero.
    if (peak > 0.0f)
        response.Gain(0.5f / peak, 0, length);
}

void WriteAll(MStringT<60> const& folder)
{
    for (int k = 0; k < GetDesignCount(); ++k)
    {
        Design const& d = GetDesign(k);
        MStringT<60> const path = MPathFormat<0>::AppendPath(folder, MStringT<60>(d.path));
        // Design paths contain a subfolder such as Plate, which has to exist before the stream
        // opens the file.
        MFile::CreatePath(MPathFormat<0>::ExtractPath(path));
        MAudioBuffer response;
        Render(d, response);
        MFileStream stream(path, MOpenModes(MStream::OpenWrite, MStream::OpenCreate));
        response.SaveFLAC(stream);
        stream.Close();
    }
}
} // namespace MImpulseResponseLibrary
