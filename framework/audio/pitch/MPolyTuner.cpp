/*
 * Matches the spectral peaks of each frame against the harmonic series of the configured strings
 * and hands the outcome to a reader on another thread. ProcessFFT fills the transformer's
 * magnitudes, true frequencies and peaks; AnalyzePeaks turns them into candidates, lets the
 * strings claim peaks in index order through TryAnchor and passes each estimate to
 * UpdateDeviation. Publish then copies the plain arrays into the atomics that GetResults reads.
 * UpdateFrequencies must run again after a change of pitches or reference, since the analysis
 * reads only the derived frequencies.
 */
#include "pitch/MPolyTuner.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <limits>

#include "pitch/MTuner.h"
#include "spectrum/MSpectralUtils.h"

namespace
{

// One equal-tempered semitone below and above.
constexpr double PolyTunerSemitoneDown = 0.943874313;
constexpr double PolyTunerSemitoneUp = 1.059463094;

} // namespace

MPolyTuner::MPolyTuner()
{
    overlap = 0.875;
    UpdateFrequencies();
    Publish();
}

// Pitch 69 lands on the reference: at 440 Hz, pitch 45 gives 440 * 2^(-24/12) = 110 Hz. The -1 of
// an unused string fails the f > 0 test in AnalyzePeaks, which skips it.
void MPolyTuner::UpdateFrequencies()
{
    for (int s = 0; s < StringCount; ++s)
        stringFrequencies[s] =
            stringPitches[s] < 0 ? -1.0 : referenceFrequency * std::exp2((stringPitches[s] - 69) / 12.0);
}

void MPolyTuner::Initialize(double newRate)
{
    sampleRate = newRate;
    // 44100 gives 15053, which goes up to 16384; 96000 gives 32768. Values below 3 come back
    // unchanged, hence the test for at least 2 before anything is prepared.
    const int n = int(MTuner::NearestPowerOfTwo(std::llround(newRate * 0.3413333333333333)));
    if (n != frameSize)
        frameSize = n;
    if (frameSize < 2)
        return;
    Actualise();
    Reset();
    transformer.lowestFrequency = 20;
    transformer.highestFrequency = 20000;
    transformer.Initialize(overlap, newRate, frameSize);
}

void MPolyTuner::ProcessFFT(int size, float* frame)
{
    MFrequencyTransformer& t = transformer;
    if (t.frameSize != size || size < 2)
        return;
    t.ProcessFFTBinAnalysis(frame, 1, INT_MAX);
    t.peakCount = MSpectralUtils::DetectPeaks<float>(t.magnitudes.GetData(), size / 2, t.peakBins.GetData(),
                                                     t.peakBounds.GetData(), INT_MAX);
    MSpectralUtils::GenerateSpectralEnvelope<float>(t.envelope.GetData(), t.magnitudes.GetData(), size / 2,
                                                    t.sampleRate);
    AnalyzePeaks();
}

void MPolyTuner::ClearDetected()
{
    // Only the flags are cleared; both deviations survive, so a string that returns is compared
    // with its estimate from before the gap.
    std::fill(std::begin(stringDetected), std::end(stringDetected), std::uint8_t(0));
    Publish();
}

void MPolyTuner::AnalyzePeaks()
{
    MFrequencyTransformer& t = transformer;
    const int H = std::clamp(harmonicCount, 1, MaxHarmonics);
    const float* magnitude = t.magnitudes.GetData();
    double loudest = 0;
    for (int p = 0; p < t.peakCount; ++p)
        loudest = std::max(loudest, double(magnitude[t.peakBins[p]]));
    if (t.peakCount <= 0 || loudest < 10.0)
    {
        ClearDetected();
        return;
    }
    candidateCount = 0;
    for (int p = 0; p < t.peakCount && candidateCount < MaxCandidates; ++p)
    {
        const int bin = t.peakBins[p];
        const double m = magnitude[bin];
        // The default threshold admits peaks down to 50 dB under the loudest. Candidates keep the
        // order of peakBins, and the early breaks on frequency further down need that order to
        // ascend.
        if (m >= peakThreshold * loudest)
            candidates[size_t(candidateCount++)] = {t.trueFrequencies[bin], std::max(m / loudest, 1e-10), 0};
    }
    if (candidateCount < H)
    {
        ClearDetected();
        return;
    }
    int match[MaxHarmonics] = {};
    int bestMatch[MaxHarmonics] = {};
    for (int s = 0; s < StringCount; ++s)
    {
        const double f = stringFrequencies[s];
        if (!(f > 0))
        {
            stringDetected[s] = 0;
            continue;
        }
        // The anchor is the fundamental for strings 0 to 2 and harmonic H for the others. Pitch 55
        // (196 Hz) with H = 8 searches around 1568 Hz, from about 1480 to 1661.
        const int k = s < 3 ? 1 : H;
        const double low = f * k * PolyTunerSemitoneDown;
        const double high = f * k * PolyTunerSemitoneUp;
        bool found = false;
        double bestError = std::numeric_limits<double>::infinity();
        // The first pass tries anchors no earlier string has claimed; claimed ones get a chance
        // only if that pass finds nothing. Within a pass the smallest error wins.
        for (int pass = 0; pass < 2 && !found; ++pass)
            for (int a = 0; a < candidateCount; ++a)
            {
                const Candidate& c = candidates[size_t(a)];
                if (pass == 0 && c.used)
                    continue;
                if (c.frequency < low)
                    continue;
                if (c.frequency >= high)
                    break;
                double error = 0, weight = 0;
                if (TryAnchor(a, k, match, error, weight) && weight >= H * harmonicWeightMinimum && error < bestError)
                {
                    found = true;
                    bestError = error;
                    // Each TryAnchor call overwrites match, even when it fails, so the best set
                    // needs its own copy.
                    std::copy(match, match + H, bestMatch);
                }
            }
        if (!found)
        {
            stringDetected[s] = 0;
            continue;
        }
        stringDetected[s] = 1;
        // Each harmonic votes on the detuning in semitones: a second harmonic at 222 Hz for a 110
        // Hz string gives 12 * log2(111 / 110), about 0.157.
        for (int h = 1; h <= H; ++h)
            estimates[size_t(h - 1)] = 12 * std::log2(candidates[size_t(bestMatch[h - 1])].frequency / h / f);
        std::sort(estimates.begin(), estimates.begin() + H);
        // With H = 8 this takes index 4, the upper of the two middle values, so a single stray
        // harmonic cannot drag the estimate far. With H = 1 it falls back to index 0.
        UpdateDeviation(s, estimates[size_t((H + 1) / 2 < H ? (H + 1) / 2 : H - 1)]);
        for (int h = 0; h < H; ++h)
            candidates[size_t(bestMatch[h])].used = 1;
    }
    Publish();
}

bool MPolyTuner::TryAnchor(int a, int k, int* match, double& error, double& weight) const
{
    const int H = std::clamp(harmonicCount, 1, MaxHarmonics);
    const double fa = candidates[size_t(a)].frequency;
    match[k - 1] = a;
    weight = candidates[size_t(a)].weight;
    error = 0;
    for (int h = 1; h <= H; ++h)
    {
        if (h == k)
            continue;
        const double e = h * fa / k;
        int nearest = -1;
        double nearestDistance = std::numeric_limits<double>::infinity();
        for (int j = 0; j < candidateCount; ++j)
        {
            const Candidate& c = candidates[size_t(j)];
            // Claimed peaks count as twice as far away: one 2 Hz off loses to a free one 3 Hz off.
            // The tolerance test below uses the real distance again.
            double d = std::fabs(c.frequency - e);
            if (c.used)
                d *= 2;
            if (d < nearestDistance)
            {
                nearestDistance = d;
                nearest = j;
            }
            if (c.frequency > e)
                break;
        }
        if (nearest < 0)
            return false;
        const double distance = std::fabs(candidates[size_t(nearest)].frequency - e);
        if (distance >= harmonicTolerance * e)
            return false;
        match[h - 1] = nearest;
        error += distance / e;
        weight += candidates[size_t(nearest)].weight;
    }
    return true;
}

void MPolyTuner::UpdateDeviation(int s, double semitones)
{
    if (s < 0 || s >= StringCount)
        return;
    // A jump shows only once two estimates agree: after 0.30, an estimate of 0.90 is held back,
    // and a following 0.92 is shown.
    if (std::fabs(semitones - lastDeviation[s]) <= 0.1)
        deviationShown[s] = semitones;
    lastDeviation[s] = semitones;
}

void MPolyTuner::Publish()
{
    // A sequence lock with one writer: odd while the copy is written.
    const std::uint32_t start = sequence.load(std::memory_order_relaxed);
    sequence.store(start + 1, std::memory_order_relaxed);
    // Keeps the odd count ahead of the data stores. Together with the acquire fence in GetResults,
    // a reader that picked up a new value also sees the count changed and retries.
    std::atomic_thread_fence(std::memory_order_release);
    for (int s = 0; s < StringCount; ++s)
    {
        publishedDetected[size_t(s)].store(stringDetected[s], std::memory_order_relaxed);
        publishedDeviation[size_t(s)].store(deviationShown[s], std::memory_order_relaxed);
    }
    sequence.store(start + 2, std::memory_order_release);
}

void MPolyTuner::GetResults(Results& results) const
{
    // The writer finishes a copy within a few stores; a reader that keeps
    // meeting writes takes what it read last rather than wait.
    for (int attempt = 0; attempt < 64; ++attempt)
    {
        const std::uint32_t before = sequence.load(std::memory_order_acquire);
        for (int s = 0; s < StringCount; ++s)
        {
            results.detected[s] = publishedDetected[size_t(s)].load(std::memory_order_relaxed);
            results.deviation[s] = publishedDeviation[size_t(s)].load(std::memory_order_relaxed);
        }
        std::atomic_thread_fence(std::memory_order_acquire);
        if ((before & 1) == 0 && sequence.load(std::memory_order_relaxed) == before)
            return;
    }
}
