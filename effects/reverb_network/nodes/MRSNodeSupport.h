#pragma once

// Helpers the node kinds share: taking values from a channel's settings,
// loop gains, the settings' random sign steps, per-channel list sizing,
// chunk access to both kinds of delay line and the one-section filter
// runner. Internal to the node sources.

#include <numbers>

#include "containers/MList.h"
#include "delays/MDelay.h"
#include "delays/MDelaySeparateRead.h"
#include "filters/MFilter.h"
#include "reverb_network/MRSScratch.h"
#include "reverb_network/MRSSettings.h"
#include "text/MString.h"

namespace MRS
{
namespace NodeSupport
{
// The longest piece a node hands to its own arithmetic at once, whatever its
// caller passes: it bounds every scratch block a node takes.
constexpr int ChunkLimit = 1024;

// A full turn in radians.
inline constexpr double TwoPi = 2 * std::numbers::pi;

// The next generated delay, input or output coefficient; a network whose
// settings hold fewer values than it counted reads 1 sample and 0.
int TakeDelay(Settings& settings) noexcept;
float TakeInput(Settings& settings) noexcept;
float TakeOutput(Settings& settings) noexcept;

// A fixed time in seconds as whole samples at the settings' rate (48000
// with fixed48kHz), rounded to the nearest integer with halves to even.
int TimeToSamples(float time, GeneratorSettings const& generator) noexcept;
// The floats of storage a line of that many samples occupies.
long long StorageFloats(long long samples) noexcept;

// exp(delay x decayPerSample) in double, as float, at most 1.
float DecayGain(long long delay, double decayPerSample) noexcept;

// One step of the channel's random draw; true when bit 16 of the new state
// is set (the sign steps of the combs).
bool DrawSign(Settings& settings) noexcept;
// One step of the draw returning bits 47..16 as they are (0xFFFFFFFF kept).
std::uint32_t DrawRaw(Settings& settings) noexcept;

// Grows a per-channel list of plain values to hold index channel.
template <class List>
void EnsureEntry(List& list, int channel)
{
    if (list.GetCount() <= channel)
        list.SetCountZeroIfChanged(channel + 1);
}

// Grows a per-channel list of objects to hold index channel; new entries
// are default-made.
template <class List, class T>
void EnsureObject(List& list, int channel, T const& empty)
{
    while (list.GetCount() <= channel)
        list.Add(empty);
}

inline int LineLength(MDelay<float> const& line) noexcept
{
    return line.GetDelayLength();
}
inline int LineLength(MDelaySeparateRead<float> const& line) noexcept
{
    return line.GetLength();
}
// The next count delayed samples; an MDelay's position waits for the write.
inline void ReadLine(MDelay<float>& line, float* out, int count) noexcept
{
    line.ReadChunk(out, count);
}
inline void ReadLine(MDelaySeparateRead<float>& line, float* out, int count) noexcept
{
    line.Read(out, count);
}
inline void WriteLine(MDelay<float>& line, float const* in, int count) noexcept
{
    line.WriteChunk(in, count);
}
inline void WriteLine(MDelaySeparateRead<float>& line, float const* in, int count) noexcept
{
    line.Write(in, count);
}
// No length, no storage.
inline void EmptyLine(MDelay<float>& line)
{
    line = MDelay<float>();
}
inline void EmptyLine(MDelaySeparateRead<float>& line) noexcept
{
    line.Clear();
}

// The index of the first ";" in text, or -1.
int FindSeparator(MStringBase const& text) noexcept;
// Takes the first value of a parameter text away with the ";" after it;
// false, with text as it was, when there is no ";".
bool DropFirstValue(MStringT<60>& text);
// Whether text starts with a lowercase "c" that stands alone or is followed
// by ";" (the option of the weighted nodes to take weights from inputs).
bool StartsWithInputsOption(MStringBase const& text) noexcept;

// Copies count floats (count > 0).
void CopyFloats(float const* from, float* to, int count) noexcept;
// dst = src x factor.
void ScaleFloats(float const* src, float* dst, int count, float factor) noexcept;
// dst += src x factor.
void MultiplyAdd(float* dst, float const* src, int count, float factor) noexcept;
// dst += src.
void AddFloats(float* dst, float const* src, int count) noexcept;
void ClearFloats(float* dst, int count) noexcept;

// Runs process(from, to, count) over a block for an engine whose output
// must not be its input: at once when in and out differ, otherwise piece
// by piece from a scratch copy of the input.
template <class Process>
void ProcessApart(float* in, float* out, int samples, Process&& process)
{
    if (in != out)
    {
        process(in, out, samples);
        return;
    }
    int const chunk = samples < ChunkLimit ? samples : ChunkLimit;
    Scratch scratch(chunk);
    for (int done = 0; done < samples; done += chunk)
    {
        int const size = samples - done < chunk ? samples - done : chunk;
        CopyFloats(in + done, scratch.Get(), size);
        process(scratch.Get(), out + done, size);
    }
}
} // namespace NodeSupport
} // namespace MRS

namespace MRS
{
namespace NodeSupport
{
// Arrays of channel pointers for a node's all-channel path: tables tables
// of channels pointers each. Sized in Initialize, so processing allocates
// nothing. Owned by one node; one thread.
class ChannelTables
{
public:
    // Makes room for the given channel count (never shrinks).
    void Reserve(int channels, int tables);
    // Table t: room for the reserved channel count.
    float** Get(int table) noexcept { return pointers.GetData() + static_cast<long long>(table) * reserved; }
    int GetReserved() const noexcept { return reserved; }

private:
    MStaticList<float*, 0> pointers;
    int reserved = 0;
    int tableCount = 0;
};
} // namespace NodeSupport
} // namespace MRS
