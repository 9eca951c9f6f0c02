#include "reverb/early/MEarlyTapRenderer.h"

#include "kernels/MDelayLineKernels.h"
#include "reverb/MVastcaveEnums.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace
{
constexpr double Tolerance = 1e-10;
constexpr double Ln4 = 1.3862943611198906;
constexpr double DbToNeper = 0.11512925464970228; // ln 10 / 20
constexpr int DirectPiece = 1024;
static_assert(MEarlyTapBlock::TapCount <= MDelayLines_TapLimit, "the kernels take every tap");

// Clears the ring: only its first delay-length samples are ever read, and
// whatever lies behind them is rewritten before a longer ring reads it (a
// stretch fills the new length from the old ring alone).
void Zero(MDelay<float>& line) noexcept
{
    int const d = line.GetDelayLength();
    if (d > 0)
        std::memset(line.GetSamples().GetData(), 0, sizeof(float) * static_cast<std::size_t>(d));
}

void ResizeLines(MStaticListC<MDelay<float>, 2>& lines, int channels)
{
    while (lines.GetCount() > channels)
        lines.Delete(lines.GetCount() - 1);
    while (lines.GetCount() < channels)
        lines.Add(MDelay<float>());
    for (MDelay<float>& line : lines)
        line = MDelay<float>();
}

// Energy correction of a bank of combs with feedback gains g: the sum of
// 1 / (1 - g^2) - 1, the squares in single precision.
double CombEnergy(float const* g, int taps) noexcept
{
    double s = 0.0;
    for (int k = 0; k < taps; ++k)
    {
        float const gg = g[k] * g[k];
        float const rest = 1.0f - gg;
        s += 1.0 / rest - 1.0;
    }
    return s;
}

// The same value to the bit (a signed zero or a NaN included), so that a
// cached result is exactly what the computation would give again.
bool SameBits(double a, double b) noexcept
{
    return std::memcmp(&a, &b, sizeof(double)) == 0;
}

// One all-pass or comb line over the block in pieces of at most its
// length: each sample that leaves the line is replaced in the ring by the
// value computed from it.
template <class Step>
void RunLine(MDelay<float>& line, int count, Step&& step)
{
    int const d = line.GetDelayLength();
    for (int at = 0; at < count;)
    {
        int const m = std::min(d, count - at);
        line.UpdateChunk(m, [&](int i, float v) { return step(at + i, v); });
        at += m;
    }
}

// The taps of a multi-tap line summed into out (count samples, the newest
// chunk just written): out = g0 d0 + g1 d1 + ... in that order for every
// sample. Tap k reads count samples from offset -delays[k] - count after
// the oldest (wrapping).
void SumTaps(MDelay<float> const& line, int taps, int const* delays, float const* gains, float* out, int count) noexcept
{
    MDelayLines_TapSum_FloatPtr(out, line.GetSamples().GetData(), line.GetDelayLength(), line.GetPosition(), delays,
                                gains, taps, count);
}

// "Direct" over a block: the input written into the line and its taps
// summed into y, in pieces of at most DirectPiece samples.
void RunDirect(MDelay<float>& line, int taps, int const* delays, float const* gains, float const* x, float* y,
               int n) noexcept
{
    for (int at = 0; at < n; at += DirectPiece)
    {
        int const m = std::min(DirectPiece, n - at);
        line.WriteChunk(x + at, m);
        SumTaps(line, taps, delays, gains, y + at, m);
    }
}

// A comb stage's output gain, sqrt(1 - a^2), zero where that is below the
// smallest normal float.
float CombGain(float a) noexcept
{
    float const rest = 1.0f - a * a;
    return std::fabs(rest) < 1.17549435e-38f ? 0.0f : std::sqrt(rest);
}

} // namespace

// Runs the lines of the cross-coupled modes over the block on their rings,
// in place: in pieces of at most the shortest line (and RingPiece) that
// cross no ring's end, body(at, m, rings) gets the m samples leaving each
// line next (rings[k], contiguous) and overwrites them with the values that
// take their places; then every line moves on by m. Every value read in a
// piece was written before it, and each sample's values depend on that
// sample alone, so where the pieces end changes nothing; the lines end
// where reading and writing them in chunks would leave them.
template <class Body>
void MEarlyTapRenderer::RingPieces(int taps, int n, Body&& body)
{
    if (taps == 0)
        return;
    int shortest = RingPiece;
    for (int k = 0; k < taps; ++k)
        shortest = std::min(shortest, currentLines[k]->GetDelayLength());
    // Every line has its length by now (at least one sample); a line
    // without one would hold no ring to run.
    if (shortest < 1)
        return;
    float* rings[TapCount];
    for (int at = 0; at < n;)
    {
        int m = std::min(shortest, n - at);
        for (int k = 0; k < taps; ++k)
        {
            MDelay<float>& line = *currentLines[k];
            int const position = line.GetPosition();
            rings[k] = line.GetSamples().GetData() + position;
            m = std::min(m, line.GetDelayLength() - position);
        }
        body(at, m, rings);
        for (int k = 0; k < taps; ++k)
        {
            MDelay<float>& line = *currentLines[k];
            int const position = line.GetPosition() + m;
            line.SetPosition(position >= line.GetDelayLength() ? position - line.GetDelayLength() : position);
        }
        at += m;
    }
}

void MEarlyTapRenderer::Setup(int channels, bool synchronous)
{
    channels = std::max(channels, 0);
    // The grower lets go of the lines before they change.
    grower.Bind(nullptr, 0, synchronous);
    ResizeLines(channelDelays, channels);
    for (auto& lines : tapDelays)
        ResizeLines(lines, channels);
    MStaticList<MDelay<float>*, 0> lines;
    lines.AddMultiple(channels * (TapCount + 1), nullptr);
    for (int c = 0; c < channels; ++c)
    {
        for (int k = 0; k < TapCount; ++k)
            lines[SlotOf(c, k)] = &tapDelays[k][c];
        lines[SlotOf(c, TapCount)] = &channelDelays[c];
    }
    // One sample each, so that every line runs (muted) before its storage
    // arrives.
    for (MDelay<float>* line : lines)
        line->Reserve(1);
    grower.Bind(lines.GetData(), lines.GetCount(), synchronous);
    for (FitCache& fit : fitCache)
    {
        fit.valid = false;
        fit.ringsValid = false;
        fit.positionsOwed = 0;
    }
    directWritten = false;
    tapLinesWritten = 0;
}

void MEarlyTapRenderer::Reserve(MEarlyTapBlock const& block)
{
    SettlePositions();
    int delays[TapCount];
    float g[TapCount];
    for (int c = 0; c < channelDelays.GetCount(); ++c)
    {
        int const taps = ComputeTaps(block, c, delays, g);
        for (int k = 0; k < taps; ++k)
            tapDelays[k][c].Reserve(delays[k]);
        double const interval = std::floor(block.length * block.sampleRate);
        channelDelays[c].Reserve(static_cast<int>(std::min(interval + 1025.0, 2147483647.0)));
    }
}

long long MEarlyTapRenderer::GetReservedFloats() const noexcept
{
    long long floats = 0;
    for (MDelay<float> const& line : channelDelays)
        floats += line.GetSamples().GetCapacity();
    for (auto const& lines : tapDelays)
        for (MDelay<float> const& line : lines)
            floats += line.GetSamples().GetCapacity();
    return floats;
}

int MEarlyTapRenderer::Fit(MDelay<float>& line, int slot, int length, float& gain, bool& whole) noexcept
{
    length = std::max(length, 1);
    if (grower.Ask(slot, length))
        return length;
    whole = false;
    int const held = std::max(line.GetHoldableLength(), 1);
    if (2.0 * held < length)
        gain = 0.0f;
    return std::min(held, length);
}

void MEarlyTapRenderer::SettlePositions(int channel) noexcept
{
    FitCache& fit = fitCache[channel];
    for (int k = 0; k < fit.positionsOwed; ++k)
        tapDelays[k][channel].SetPosition(fit.positions[k]);
    fit.positionsOwed = 0;
}

void MEarlyTapRenderer::SettlePositions() noexcept
{
    for (int c = 0; c < 2; ++c)
        if (fitCache[c].positionsOwed > 0)
            SettlePositions(c);
}

void MEarlyTapRenderer::Silence() noexcept
{
    SettlePositions();
    // Only the lines rendered since the last silence hold anything: the
    // others are still clear.
    if (directWritten)
        for (MDelay<float>& line : channelDelays)
            Zero(line);
    for (int k = 0; k < tapLinesWritten; ++k)
        for (MDelay<float>& line : tapDelays[k])
            Zero(line);
    directWritten = false;
    tapLinesWritten = 0;
    // Zeroing keeps every ring where it is; the kept rings are let go of
    // all the same, so that no change of a line is ever taken for none.
    for (FitCache& fit : fitCache)
        fit.ringsValid = false;
}

double MEarlyTapRenderer::BeginBlock(MEarlyTapBlock const& block) noexcept
{
    // Only a grower that was asking takes storage over (moving the rings
    // into it, from their positions): the kept rings are then no longer the
    // lines'.
    if (grower.IsAsking())
    {
        SettlePositions();
        grower.Adopt();
        for (FitCache& fit : fitCache)
            fit.ringsValid = false;
    }
    else
        grower.Adopt();
    if (block.mode != lastMode && channelDelays.GetCount() > 0)
    {
        Silence();
        lastMode = block.mode;
    }
    return 1.7e308;
}

namespace
{
// A tap's delay in samples: its shaped time over the interval, rounded, at
// least one sample.
int ShapedTapDelay(double shaped, double samples) noexcept
{
    double const d = std::nearbyint(shaped * samples);
    return d < 1.0 ? 1 : (d > 2147483647.0 ? 2147483647 : static_cast<int>(d));
}
} // namespace

int MEarlyTapRenderer::ComputeTaps(MEarlyTapBlock const& b, int channel, int* delays, float* gains,
                                   double* shaped) noexcept
{
    int const taps = static_cast<int>(std::clamp(std::ceil(b.complexity), 0.0, double(TapCount)));
    int const set = b.monophonic ? 0 : (channel & 1);
    double const samples = b.length * b.sampleRate;
    bool const deform = std::fabs(b.deform) >= Tolerance;
    double const power = std::exp(-b.deform * Ln4);
    for (int k = 0; k < taps; ++k)
    {
        // Values from a stored state are limited here as well, so that no
        // delay outgrows the interval and no gain exceeds 1.
        double t = b.times[set] != nullptr ? b.times[set][k] : 0.0;
        double level = b.levels[set] != nullptr ? b.levels[set][k] : 0.0;
        t = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.0;
        level = std::isfinite(level) ? std::clamp(level, -1.0, 1.0) : 0.0;
        if (deform)
            t = std::pow(t, power);
        delays[k] = ShapedTapDelay(t, samples);
        if (shaped != nullptr)
            shaped[k] = t;
        double const w = std::clamp(b.complexity - k, 0.0, 1.0) * level;
        double g = w;
        if (b.decay < -Tolerance)
            g = w * std::exp(t * b.decay * DbToNeper);
        else if (b.decay > Tolerance)
            g = w * std::exp((1.0 - t) * b.decay * -DbToNeper);
        gains[k] = static_cast<float>(g);
    }
    return taps;
}

int MEarlyTapRenderer::CachedTaps(MEarlyTapBlock const& b, int channel, int* delays, float* gains, bool& unchanged,
                                  bool keepWhenUnchanged) noexcept
{
    unchanged = false;
    if (channel < 0 || channel > 1)
        return ComputeTaps(b, channel, delays, gains);
    TapCache& cache = tapCache[channel];
    int const taps = static_cast<int>(std::clamp(std::ceil(b.complexity), 0.0, double(TapCount)));
    int const set = b.monophonic ? 0 : (channel & 1);
    double const* const times = b.times[set];
    double const* const levels = b.levels[set];
    // The same revision as the cache's: the same values, without reading
    // them again.
    bool const sameRevision = cache.valid && b.revision != 0 && cache.revision == b.revision;
    bool same = sameRevision || (cache.valid && cache.taps == taps && SameBits(cache.complexity, b.complexity) &&
                                 SameBits(cache.length, b.length) && SameBits(cache.decay, b.decay) &&
                                 SameBits(cache.deform, b.deform) && SameBits(cache.sampleRate, b.sampleRate) &&
                                 cache.monophonic == b.monophonic && times != nullptr && levels != nullptr);
    if (same && !sameRevision && taps > 0)
        same = std::memcmp(cache.times, times, sizeof(double) * static_cast<std::size_t>(taps)) == 0 &&
               std::memcmp(cache.levels, levels, sizeof(double) * static_cast<std::size_t>(taps)) == 0;
    unchanged = same;
    // The same values but the length or the rate (a sweep of the early
    // length): only the delays move.
    bool const rescaled = !same && cache.valid && cache.taps == taps && SameBits(cache.complexity, b.complexity) &&
                          SameBits(cache.decay, b.decay) && SameBits(cache.deform, b.deform) &&
                          cache.monophonic == b.monophonic && times != nullptr && levels != nullptr &&
                          std::memcmp(cache.times, times, sizeof(double) * static_cast<std::size_t>(taps)) == 0 &&
                          std::memcmp(cache.levels, levels, sizeof(double) * static_cast<std::size_t>(taps)) == 0;
    if (same)
        cache.revision = b.revision;
    else if (rescaled)
    {
        double const samples = b.length * b.sampleRate;
        for (int k = 0; k < taps; ++k)
            cache.delays[k] = ShapedTapDelay(cache.shaped[k], samples);
        cache.length = b.length;
        cache.sampleRate = b.sampleRate;
        cache.revision = b.revision;
    }
    else
    {
        cache.valid = false;
        cache.taps = ComputeTaps(b, channel, cache.delays, cache.gains, cache.shaped);
        if (times != nullptr && levels != nullptr)
        {
            cache.complexity = b.complexity;
            cache.length = b.length;
            cache.decay = b.decay;
            cache.deform = b.deform;
            cache.sampleRate = b.sampleRate;
            cache.monophonic = b.monophonic;
            std::copy(times, times + cache.taps, cache.times);
            std::copy(levels, levels + cache.taps, cache.levels);
            cache.revision = b.revision;
            cache.valid = true;
        }
    }
    if (!(same && keepWhenUnchanged))
    {
        std::copy(cache.delays, cache.delays + cache.taps, delays);
        std::copy(cache.gains, cache.gains + cache.taps, gains);
    }
    return cache.taps;
}

bool MEarlyTapRenderer::Render(MEarlyTapBlock const& b, int channel, float const* x, float* y, float* work, int n,
                               double& normalisation)
{
    if (n <= 0 || channel < 0 || channel >= channelDelays.GetCount())
        return false;
    if (channel < 2 && RenderKept(b, channel, x, y, n, normalisation))
        return true;
    return RenderFitting(b, channel, x, y, work, n, normalisation);
}

bool MEarlyTapRenderer::RenderKept(MEarlyTapBlock const& b, int channel, float const* x, float* y, int n,
                                   double& normalisation) noexcept
{
    // What the general path does with a block that takes the last block's
    // taps and fit over, in the two modes whose kept state it runs on as it
    // lies ("Direct", and "Ringer" on its kept rings).
    FitCache& fit = fitCache[channel];
    TapCache const& cache = tapCache[channel];
    if (!(fit.valid && fit.mode == b.mode && cache.valid && b.revision != 0 && cache.revision == b.revision))
        return false;
    int const taps = cache.taps;
    if (b.mode == MVastcaveERMode::Direct && fit.positionsOwed == 0)
    {
        directWritten = true;
        normalisation = std::min(normalisation, fit.directGain);
        RunDirect(channelDelays[channel], taps, fit.delays, fit.gains, x, y, n);
        return true;
    }
    if (b.mode == MVastcaveERMode::Ringer && fit.ringsValid)
    {
        tapLinesWritten = std::max(tapLinesWritten, taps);
        normalisation = 1.0;
        if (taps == 0)
        {
            std::fill(y, y + n, 0.0f);
            return true;
        }
        MDelayLines_CombSeries_FloatPtr(y, x, fit.rings, fit.lengths, fit.positions, fit.feedbacks, fit.combGains, taps,
                                        fit.firstGain, n);
        fit.positionsOwed = taps;
        return true;
    }
    return false;
}

bool MEarlyTapRenderer::RenderFitting(MEarlyTapBlock const& b, int channel, float const* x, float* y, float*, int n,
                                      double& normalisation)
{
    int delayStore[TapCount];
    float gainStore[TapCount];
    int* delays = delayStore;
    float* g = gainStore;
    // Whether the lines' fit from the last block can be taken over should
    // the taps be unchanged: then the taps themselves are not needed.
    FitCache* const fit = channel < 2 ? &fitCache[channel] : nullptr;
    bool const fitted = fit != nullptr && fit->valid && fit->mode == b.mode;
    bool unchanged = false;
    int taps = 0;
    // A block of the revision the channel's cache last saw, with the fit
    // taken over, needs neither the taps nor the cache's comparisons: what
    // the cache would answer, in line.
    TapCache const* const cache = channel < 2 ? &tapCache[channel] : nullptr;
    if (fitted && cache->valid && b.revision != 0 && cache->revision == b.revision)
    {
        taps = cache->taps;
        unchanged = true;
    }
    else
        taps = CachedTaps(b, channel, delays, g, unchanged, fitted);
    // The lengths the lines hold: a line that must grow plays on at what it
    // holds until its storage arrives (the grower), muted when far short.
    bool mutedStore[TapCount] = {};
    bool* muted = mutedStore;
    int directLength = 0;
    bool const reuse = fitted && unchanged;
    // Only "Ringer" on its kept rings runs without its lines' positions.
    if (fit != nullptr && fit->positionsOwed > 0 && !(reuse && b.mode == MVastcaveERMode::Ringer && fit->ringsValid))
        SettlePositions(channel);
    bool held = true;
    if (reuse)
    {
        directLength = fit->directLength;
        // Only the combs and "Canyon" change their gains in place; the
        // other modes read the fit where it lies.
        if (b.mode >= MVastcaveERMode::Reverb1 && b.mode <= MVastcaveERMode::Canyon)
        {
            std::copy(fit->delays, fit->delays + taps, delays);
            std::copy(fit->gains, fit->gains + taps, g);
            std::copy(fit->muted, fit->muted + taps, muted);
        }
        else
        {
            delays = fit->delays;
            g = fit->gains;
            muted = fit->muted;
        }
    }
    else if (b.mode <= MVastcaveERMode::Direct || b.mode > MVastcaveERMode::Ringer)
    {
        // The whole part of the interval plus 1025 samples holds the longest
        // delay behind 1024 new samples; longer blocks go through in pieces
        // of 1024, so the line never depends on the host's block length
        // (resizing it would stretch the stored signal).
        double const interval = std::floor(b.length * b.sampleRate);
        float unused = 1.0f;
        directLength = Fit(channelDelays[channel], SlotOf(channel, TapCount),
                           static_cast<int>(std::min(interval + 1025.0, 2147483647.0)), unused, held);
        int const longest = std::max(directLength - 1025, 1);
        for (int k = 0; k < taps; ++k)
            if (delays[k] > longest)
            {
                muted[k] = 2.0 * longest < delays[k];
                delays[k] = longest;
                if (muted[k])
                    g[k] = 0.0f;
            }
    }
    else
        for (int k = 0; k < taps; ++k)
        {
            float gain = 1.0f;
            delays[k] = Fit(TapLine(channel, k), SlotOf(channel, k), delays[k], gain, held);
            muted[k] = gain == 0.0f;
            if (muted[k])
                g[k] = 0.0f;
        }
    if (fit != nullptr && !reuse)
    {
        fit->valid = held;
        fit->mode = b.mode;
        fit->directLength = directLength;
        std::copy(delays, delays + taps, fit->delays);
        std::copy(g, g + taps, fit->gains);
        std::copy(muted, muted + taps, fit->muted);
    }
    if (b.mode <= MVastcaveERMode::Direct || b.mode > MVastcaveERMode::Ringer)
        directWritten = true;
    else
        tapLinesWritten = std::max(tapLinesWritten, taps);
    FittedTaps const f{channel, taps, delays, g, muted, directLength, reuse, fit};
    switch (b.mode)
    {
    case MVastcaveERMode::Diffuser:
        return RenderDiffuser(f, x, y, n, normalisation);
    case MVastcaveERMode::Room:
        return RenderRoom(f, x, y, n, normalisation);
    case MVastcaveERMode::Reverb1:
        return RenderReverb1(f, x, y, n, normalisation);
    case MVastcaveERMode::Reverb2:
        return RenderReverb2(f, x, y, n, normalisation);
    case MVastcaveERMode::Canyon:
        return RenderCanyon(f, x, y, n, normalisation);
    case MVastcaveERMode::Ringer:
        return RenderRinger(f, x, y, n, normalisation);
    default:
        return RenderDirect(f, x, y, n, normalisation);
    }
}

// "Direct": a multi-tap delay on the channel's one line.
bool MEarlyTapRenderer::RenderDirect(FittedTaps const& f, float const* x, float* y, int n, double& normalisation)
{
    int const channel = f.channel;
    int const taps = f.taps;
    int* const delays = f.delays;
    float* const g = f.g;
    int const directLength = f.directLength;
    bool const reuse = f.reuse;
    FitCache* const fit = f.fit;
    double gain = 0.0;
    if (reuse)
        gain = fit->directGain;
    else
    {
        float s = 0.0f;
        for (int k = 0; k < taps; ++k)
            s += g[k] * g[k];
        gain = 1.0 / std::sqrt(std::max(double(s), Tolerance));
        if (fit != nullptr)
            fit->directGain = gain;
    }
    normalisation = std::min(normalisation, gain);
    MDelay<float>& line = channelDelays[channel];
    SetTapLength(reuse, line, directLength);
    RunDirect(line, taps, delays, g, x, y, n);
    return true;
}

// "Diffuser": all-pass sections in series.
bool MEarlyTapRenderer::RenderDiffuser(FittedTaps const& f, float const* x, float* y, int n, double& normalisation)
{
    int const channel = f.channel;
    int const taps = f.taps;
    int* const delays = f.delays;
    float* const g = f.g;
    bool const reuse = f.reuse;
    if (y != x)
        std::copy(x, x + n, y);
    for (int k = 0; k < taps; ++k)
    {
        MDelay<float>& line = TapLine(channel, k);
        SetTapLength(reuse, line, delays[k]);
        float const a = 0.5f * g[k];
        RunLine(line, n,
                [&](int j, float d)
                {
                    float const v = y[j] - a * d;
                    y[j] = v * a + d;
                    return v;
                });
    }
    normalisation = 1.0;
    return true;
}

// "Room": all-pass sections in parallel.
bool MEarlyTapRenderer::RenderRoom(FittedTaps const& f, float const* x, float* y, int n, double& normalisation)
{
    int const channel = f.channel;
    int const taps = f.taps;
    int* const delays = f.delays;
    float* const g = f.g;
    bool const reuse = f.reuse;
    // The input may be the output buffer: keep it in the scratch.
    std::fill(y, y + n, 0.0f);
    normalisation = std::min(normalisation, taps > 0 ? 1.0 / std::sqrt(double(taps)) : 1.0);
    for (int k = 0; k < taps; ++k)
    {
        MDelay<float>& line = TapLine(channel, k);
        SetTapLength(reuse, line, delays[k]);
        float const a = 0.5f * g[k];
        RunLine(line, n,
                [&](int j, float d)
                {
                    float const v = x[j] - a * d;
                    y[j] += d + a * v;
                    return v;
                });
    }
    return true;
}

// "Reverb 1": feedback comb filters in parallel.
bool MEarlyTapRenderer::RenderReverb1(FittedTaps const& f, float const* x, float* y, int n, double& normalisation)
{
    int const channel = f.channel;
    int const taps = f.taps;
    int* const delays = f.delays;
    float* const g = f.g;
    bool const reuse = f.reuse;
    for (int k = 0; k < taps; ++k)
        g[k] *= 0.9f;
    normalisation = std::min(normalisation, 1.0 / std::sqrt(std::max(CombEnergy(g, taps), Tolerance)));
    std::fill(y, y + n, 0.0f);
    for (int k = 0; k < taps; ++k)
    {
        MDelay<float>& line = TapLine(channel, k);
        SetTapLength(reuse, line, delays[k]);
        float const gk = g[k];
        RunLine(line, n,
                [&](int j, float d)
                {
                    y[j] += gk * d;
                    return x[j] + gk * d;
                });
    }
    return true;
}

// "Reverb 2": a ring of delay lines.
bool MEarlyTapRenderer::RenderReverb2(FittedTaps const& f, float const* x, float* y, int n, double& normalisation)
{
    int const channel = f.channel;
    int const taps = f.taps;
    int* const delays = f.delays;
    float* const g = f.g;
    bool const reuse = f.reuse;
    for (int k = 0; k < taps; ++k)
    {
        g[k] *= 0.9f;
        SetTapLength(reuse, TapLine(channel, k), delays[k]);
    }
    normalisation = std::min(normalisation, 1.0 / std::sqrt(std::max(CombEnergy(g, taps), Tolerance)));
    for (int k = 0; k < taps; ++k)
        currentLines[k] = &TapLine(channel, k);
    // Each line is read and written once per piece instead of once per
    // sample. Line k + 1 takes tap k's value (line 0 the last tap's): the
    // sums read every line first, then the taps write from the last one
    // down, each into a line whose samples were read already, line 0's kept
    // aside for tap 0.
    RingPieces(taps, n,
               [&](int at, int m, float* const* d)
               {
                   float first[RingPiece];
                   std::copy(d[0], d[0] + m, first);
                   // Tap by tap across the piece: every sample still sums
                   // its taps in order.
                   float out[RingPiece] = {};
                   for (int k = 0; k < taps; ++k)
                   {
                       float const gk = g[k];
                       float const* const from = d[k];
                       for (int i = 0; i < m; ++i)
                           out[i] += gk * from[i];
                   }
                   for (int k = taps - 1; k >= 0; --k)
                   {
                       float const gk = g[k];
                       float const* const from = k == 0 ? first : d[k];
                       float* const to = d[k == taps - 1 ? 0 : k + 1];
                       for (int i = 0; i < m; ++i)
                           to[i] = x[at + i] + gk * from[i];
                   }
                   std::copy(out, out + m, y + at);
               });
    // Without taps no piece ran: out is untouched.
    if (taps == 0)
        return false;
    return true;
}

// "Canyon": a cross-wired all-pass chain.
bool MEarlyTapRenderer::RenderCanyon(FittedTaps const& f, float const* x, float* y, int n, double& normalisation)
{
    int const channel = f.channel;
    int const taps = f.taps;
    int* const delays = f.delays;
    float* const g = f.g;
    bool const* const muted = f.muted;
    bool const reuse = f.reuse;
    for (int k = 0; k < taps; ++k)
    {
        g[k] = muted[k] ? 0.0f : (g[k] < 0.0f ? -0.5f : 0.5f);
        SetTapLength(reuse, TapLine(channel, k), delays[k]);
    }
    normalisation = 1.0;
    // Where stage k's value goes: line 0 stage 0, line T-1 stage 1,
    // line k stage k+1 (two taps or fewer: every line its own).
    int target[TapCount];
    for (int k = 0; k < taps; ++k)
        target[k] = taps <= 2 ? k : (k == 0 ? 0 : (k == 1 ? taps - 1 : k - 1));
    for (int k = 0; k < taps; ++k)
        currentLines[k] = &TapLine(channel, k);
    // Stage 0 writes its own line, stage 1 the last one (kept aside for
    // the last stage, which reads it after), every later stage the line the
    // stage before it read: each sample is read before it is written.
    bool const crossed = taps > 2;
    RingPieces(taps, n,
               [&](int at, int m, float* const* d)
               {
                   float last[RingPiece];
                   if (crossed)
                       std::copy(d[taps - 1], d[taps - 1] + m, last);
                   float v[RingPiece];
                   std::copy(x + at, x + at + m, v);
                   for (int k = 0; k < taps; ++k)
                   {
                       float const gk = g[k];
                       float const* const from = crossed && k == taps - 1 ? last : d[k];
                       float* const to = d[target[k]];
                       for (int i = 0; i < m; ++i)
                       {
                           float const delayed = from[i];
                           float const u = v[i] - gk * delayed;
                           to[i] = u;
                           v[i] = u * gk + delayed;
                       }
                   }
                   std::copy(v, v + m, y + at);
               });
    if (taps == 0)
        return false;
    return true;
}

// "Ringer": comb filters in series on the output.
bool MEarlyTapRenderer::RenderRinger(FittedTaps const& f, float const* x, float* y, int n, double& normalisation)
{
    int const channel = f.channel;
    int const taps = f.taps;
    int* const delays = f.delays;
    float* const g = f.g;
    bool const reuse = f.reuse;
    FitCache* const fit = f.fit;
    normalisation = 1.0;
    if (taps == 0)
    {
        std::fill(y, y + n, 0.0f);
        return true;
    }
    // The lines take their lengths first.
    // The combs' gains follow from the taps' gains alone: a block that
    // takes over the last block's fit takes them over too.
    float* ownRings[TapCount];
    int ownLengths[TapCount];
    int ownPositions[TapCount];
    float ownFeedbacks[TapCount];
    float ownGains[TapCount];
    float* const feedbacks = fit != nullptr ? fit->feedbacks : ownFeedbacks;
    float* const gains = fit != nullptr ? fit->combGains : ownGains;
    float** const rings = fit != nullptr ? fit->rings : ownRings;
    int* const lengths = fit != nullptr ? fit->lengths : ownLengths;
    int* const positions = fit != nullptr ? fit->positions : ownPositions;
    // A block that takes the fit over sets no length; with nothing else
    // having changed a line since the last block, the rings that block
    // left are the lines' own.
    if (!(reuse && fit->ringsValid))
    {
        for (int k = 0; k < taps; ++k)
        {
            MDelay<float>& line = TapLine(channel, k);
            SetTapLength(reuse, line, delays[k]);
            rings[k] = line.GetSamples().GetData();
            lengths[k] = line.GetDelayLength();
            positions[k] = line.GetPosition();
        }
        if (fit != nullptr)
            fit->ringsValid = true;
    }
    float c0 = reuse ? fit->firstGain : 0.0f;
    if (!reuse)
    {
        for (int k = 0; k < taps; ++k)
        {
            feedbacks[k] = 0.5f * g[k];
            gains[k] = CombGain(feedbacks[k]);
        }
        float const a0 = feedbacks[0];
        float const rest0 = 1.0f - a0 * a0;
        c0 = static_cast<float>(1.0 / std::max(std::sqrt(1.0 / rest0 - 1.0), Tolerance));
        if (fit != nullptr)
            fit->firstGain = c0;
    }
    // The kernel runs the series tile by tile, or stage after stage
    // while a line is shorter than a tile (its storage growing).
    MDelayLines_CombSeries_FloatPtr(y, x, rings, lengths, positions, feedbacks, gains, taps, c0, n);
    // The kept rings' positions stay in the fit until a line is needed
    // otherwise; the other channels' lines take theirs at once.
    if (fit != nullptr)
        fit->positionsOwed = taps;
    else
        for (int k = 0; k < taps; ++k)
            TapLine(channel, k).SetPosition(positions[k]);
    return true;
}
