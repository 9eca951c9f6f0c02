#include "reverb_network/nodes/MRSAllPass.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <typeinfo>
#include <utility>

#include "interpolation/MInterpolation.h"
#include "reverb_network/MRSScratch.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{
// One chunk of the lattice: s holds the delayed values on entry and the
// values to store on return.
inline void Lattice(float* s, float const* x, float* y, int m, float g) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        float const d = s[i];
        float const v = x[i] - g * d;
        s[i] = v;
        y[i] = g * v + d;
    }
}
// The lattice over one stretch of a ring, which never overlaps the signal:
// the restrict promises let the loop run wide without run-time overlap
// checks (their set-up cost a short block as much as the loop itself).
// in == out is the in-place form. Fixed, where not 0, is m (the usual
// stretch of short host blocks, whose loop then runs without a remainder).
template <int Fixed>
inline void RingLatticeApart(float* __restrict d, float const* __restrict x, float* __restrict y, int m,
                             float g) noexcept
{
    int const n = Fixed > 0 ? Fixed : m;
    for (int i = 0; i < n; ++i)
    {
        float const v = x[i] - g * d[i];
        y[i] = g * v + d[i];
        d[i] = v;
    }
}

template <int Fixed>
inline void RingLatticeInPlace(float* __restrict d, float* __restrict xy, int m, float g) noexcept
{
    int const n = Fixed > 0 ? Fixed : m;
    for (int i = 0; i < n; ++i)
    {
        float const v = xy[i] - g * d[i];
        xy[i] = g * v + d[i];
        d[i] = v;
    }
}

// Any other overlap of the signal buffers: element by element, in order.
inline void RingLatticeOrdered(float* __restrict d, float const* x, float* y, int m, float g) noexcept
{
    for (int i = 0; i < m; ++i)
    {
        float const delayed = d[i];
        float const v = x[i] - g * delayed;
        y[i] = g * v + delayed;
        d[i] = v;
    }
}

template <int Fixed = 0>
inline void RingLattice(float* d, float const* x, float* y, int m, float g) noexcept
{
    if (x == y)
        RingLatticeInPlace<Fixed>(d, y, m, g);
    else if (x + m <= y || y + m <= x)
        RingLatticeApart<Fixed>(d, x, y, m, g);
    else
        RingLatticeOrdered(d, x, y, m, g);
}
} // namespace

template <class DP>
AllPassT<DP>::~AllPassT() = default;

template <class DP>
void AllPassT<DP>::LoadParameters(MStringT<60> parameters)
{
    float g = static_cast<float>(parameters.GetDouble());
    g = std::max(std::min(g, 1.0f), -1.0f);
    coefficient = g;
    fixedCoefficient = std::fabs(static_cast<double>(g)) >= 1e-10;
    if (!DropFirstValue(parameters) || parameters.IsEmpty())
        return;
    this->ReadTime(parameters);
}

template <class DP>
void AllPassT<DP>::UpdateRequirements(GeneratorSettings const& generator, Requirements& requirements)
{
    this->CountDelay(generator, requirements);
    if (!fixedCoefficient)
        ++requirements.inputCount;
}

template <class DP>
bool AllPassT<DP>::CanTakeStateFrom(Processor const& previous) const noexcept
{
    if constexpr (!std::is_same_v<DP, DelayBaseT<MDelay<float>>>)
        return false;
    else
    {
        if (typeid(*this) != typeid(AllPassT<DP>) || typeid(previous) != typeid(*this))
            return false;
        auto const& other = static_cast<AllPassT<DP> const&>(previous);
        int const count = this->lines.GetCount();
        if (other.lines.GetCount() != count)
            return false;
        for (int ch = 0; ch < count; ++ch)
        {
            auto const& mine = this->lines[ch];
            auto const& theirs = other.lines[ch];
            int const n = LineLength(mine);
            int const d = LineLength(theirs);
            if (n == d)
                continue;
            // The stretch runs in place in the longer line's storage (the
            // new one's when it grows, the old one's when it shrinks).
            if (n > stretchLimit || d > stretchLimit || d <= 0 || n <= 0)
                return false;
            if (n > d ? mine.GetSamples().GetCount() < n : theirs.GetSamples().GetCount() < d)
                return false;
        }
        return true;
    }
}

template <class DP>
void AllPassT<DP>::SwapStateWith(Processor& previous) noexcept
{
    auto& other = static_cast<AllPassT<DP>&>(previous);
    int const count = this->lines.GetCount();
    for (int ch = 0; ch < count; ++ch)
    {
        if constexpr (std::is_same_v<typename DP::Line, MDelay<float>>)
        {
            MDelay<float>& mine = this->lines[ch];
            MDelay<float>& theirs = other.lines[ch];
            int const n = mine.GetDelayLength();
            int const d = theirs.GetDelayLength();
            if (n != d)
            {
                float* const into = mine.GetSamples().GetData();
                if (n > d)
                {
                    // Oldest first into the new storage, stretched there.
                    float const* const ring = theirs.GetSamples().GetData();
                    int const at = theirs.GetPosition();
                    std::memcpy(into, ring + at, sizeof(float) * static_cast<std::size_t>(d - at));
                    std::memcpy(into + (d - at), ring, sizeof(float) * static_cast<std::size_t>(at));
                    MInterpolation::ResizeBuffer<float>(into, d, n);
                }
                else
                {
                    // Squeezed within the old storage (oldest first there),
                    // then copied over.
                    theirs.EnsureBeginning();
                    float* const ring = theirs.GetSamples().GetData();
                    MInterpolation::ResizeBuffer<float>(ring, d, n);
                    std::memcpy(into, ring, sizeof(float) * static_cast<std::size_t>(n));
                }
                mine.SetPosition(0);
                continue;
            }
        }
        std::swap(this->lines[ch], other.lines[ch]);
    }
}

template <class DP>
int AllPassT<DP>::GetDelay(int)
{
    return 0;
}

template <class DP>
void AllPassT<DP>::Initialize(int channel, Settings& settings)
{
    this->InitializeLine(channel, settings);
    stretchLimit = static_cast<int>(std::clamp(settings.sampleRate, 0.0, 1e9));
    EnsureEntry(coefficients, channel);
    float const decay = DecayGain(this->LineLengthOf(channel), settings.decayPerSample);
    float const g = fixedCoefficient ? coefficient * decay : (TakeInput(settings) * 0.6666667f) * decay;
    coefficients[channel] = g;
}

template <class DP>
void AllPassT<DP>::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    typename DP::Line& line = this->lines[channel];
    int const chunk = std::min({LineLength(line), samples, ChunkLimit});
    float const g = coefficients[channel];
    if constexpr (std::is_same_v<typename DP::Line, MDelay<float>>)
    {
        // The lattice over the ring where its samples lie, without copying
        // them out and back: the same values in the same order. A chunk
        // spans at most the ring's two stretches; a whole-length one leaves
        // the position where it was.
        float* const ring = line.GetSamples().GetData();
        int const length = line.GetDelayLength();
        int position = line.GetPosition();
        // A block of 32 samples within the ring's stretch (nearly every
        // block of that length) as the loop below would run it.
        if (samples == 32 && chunk == 32 && length - position >= 32)
        {
            RingLattice<32>(ring + position, in, out, 32, g);
            position += 32;
            line.SetPosition(position >= length ? position - length : position);
            return;
        }
        for (int done = 0; done < samples;)
        {
            int const m = std::min(chunk, samples - done);
            int const first = std::min(m, length - position);
            RingLattice(ring + position, in + done, out + done, first, g);
            if (first < m)
                RingLattice(ring, in + done + first, out + done + first, m - first, g);
            position += m;
            if (position >= length)
                position -= length;
            done += m;
        }
        line.SetPosition(position);
        return;
    }
    Scratch scratch(chunk);
    float* const s = scratch.Get();
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        ReadLine(line, s, m);
        Lattice(s, in + done, out + done, m, g);
        WriteLine(line, s, m);
        done += m;
    }
}

template <class DP>
void AllPassT<DP>::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        this->ProcessChannel(ch, in[ch], out[ch], samples);
}

int AllPassNested::GetDelay(int)
{
    return 0;
}

void AllPassNested::Initialize(int channel, Settings& settings)
{
    MultiProcessor::Initialize(channel, settings);
    tables.Reserve(std::max(channel + 1, settings.channels), 1);
}

void AllPassNested::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    MDelaySeparateRead<float>& line = lines[channel];
    int const chunk = std::min({LineLength(line), samples, ChunkLimit});
    Scratch scratch(chunk);
    float* const w = scratch.Get();
    float const g = coefficients[channel];
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        line.Read(w, m);
        for (Processor* child : processors)
            child->ProcessChannel(channel, w, w, m);
        Lattice(w, in + done, out + done, m, g);
        line.Write(w, m);
        done += m;
    }
}

void AllPassNested::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    if (!multiChannel)
    {
        for (int ch = 0; ch < channels; ++ch)
            ProcessChannel(ch, in[ch], out[ch], samples);
        return;
    }
    if (samples <= 0)
        return;
    int chunk = std::min(samples, ChunkLimit);
    for (int ch = 0; ch < channels; ++ch)
        chunk = std::min(chunk, LineLength(lines[ch]));
    Scratch scratch(chunk * channels);
    float** const w = tables.Get(0);
    for (int ch = 0; ch < channels; ++ch)
        w[ch] = scratch.Get() + chunk * ch;
    for (int done = 0; done < samples;)
    {
        int const m = std::min(chunk, samples - done);
        for (int ch = 0; ch < channels; ++ch)
            lines[ch].Read(w[ch], m);
        for (Processor* child : processors)
            child->ProcessMultiChannel(w, w, m, channels);
        for (int ch = 0; ch < channels; ++ch)
        {
            Lattice(w[ch], in[ch] + done, out[ch] + done, m, coefficients[ch]);
            lines[ch].Write(w[ch], m);
        }
        done += m;
    }
}

template class AllPassT<DelayBaseT<MDelay<float>>>;
template class AllPassT<DelayBaseT<MDelaySeparateRead<float>>>;
} // namespace MRS
