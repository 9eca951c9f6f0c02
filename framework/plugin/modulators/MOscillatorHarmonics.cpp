// The harmonic generator, the conversion of shapes and samples into
// harmonics, and the custom sample.
#include "modulators/MOscillator.h"

#include "common/MRand.h"
#include "events/MRealTimeScope.h"
#include "interpolation/MInterpolation.h"
#include "kernels/MArrayKernels.h"
#include "pitch/MPitchDetectorFFT.h"
#include "runtime/MException.h"
#include "text/MLocale.h"
#include "text/MStringFormatter.h"
#include "threads/MSynchronizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// Builds the levels and phases of a set of harmonics, either from a seeded random stream shaped by
// the generator settings or from the spectrum of a table, and stores the custom sample for the
// normal render. Sample analysis averages detected periods into one table and sends it through the
// same conversion as a rendered shape; the generator can then blend the result with its own
// harmonics. Generator, conversion and analysis all take the oscillator's synchronizer, and the
// analysis still holds it when the conversion enters it again. Converted levels are stored as
// square roots because the render squares them.
constexpr int N = MOscillator::TableSize;
constexpr int H = MOscillator::HarmonicCount;

// The generator's own stream, reproducible from the seed.
struct Stream
{
    explicit Stream(std::uint64_t seed) : s(0xABCDEF12ULL * seed * (seed + 1)) {}
    std::uint64_t Next()
    {
        s = s * 214013ULL + 2531011ULL;
        return s;
    }
    double Uniform()
    {
        // Values close to 2^64 round up in the conversion to double, so the result can be exactly
        // 1.0 as well as 0.0.
        std::uint64_t const v = Next();
        return v == ~0ULL ? 0.0 : static_cast<double>(v) * 0x1p-64;
    }
    std::uint64_t s;
};

// The program-wide generator: out, u in [0, 1], v in [-1, 1].
std::uint32_t GlobalOut()
{
    // The all-ones value becomes 0, so GlobalU stays just below 1 and GlobalV runs from -1 to just
    // below 1.
    std::uint32_t const out = MRandT<MRandBase, unsigned int>::Global.Get();
    return out == 0xFFFFFFFFu ? 0u : out;
}
double GlobalU()
{
    return GlobalOut() / 4294967295.0;
}
double GlobalV()
{
    return 2.0 * GlobalOut() / 4294967295.0 - 1.0;
}

// Holds the render lock; on the audio thread only tried.
class RenderLocker
{
public:
    // A null lock counts as held, so an oscillator without a synchronizer still renders; the
    // destructor exits only what was really entered.
    explicit RenderLocker(MSynchronizer* lock)
        : lock(lock), held(lock == nullptr || lock->Enter(!MRealTimeScope::IsActive(), 1, false))
    {
    }
    ~RenderLocker()
    {
        if (held && lock != nullptr)
            lock->Exit(1);
    }
    RenderLocker(RenderLocker const&) = delete;
    RenderLocker& operator=(RenderLocker const&) = delete;
    bool Held() const { return held; }

private:
    MSynchronizer* lock;
    bool held;
};
} // namespace

// If the lock is busy, the set stays as it was and only the flag records the request. Initialize
// takes the lock itself and therefore calls HarmonicGeneratorLocked directly.
void MOscillator::HarmonicGenerator(ParameterSetHarmonics& set)
{
    RenderLocker lock(synchronizer);
    if (!lock.Held())
    {
        // Busy on the audio thread: the next Initialize regenerates.
        regenerateHarmonics = 1;
        return;
    }
    HarmonicGeneratorLocked(set);
}

// The caller must hold the render lock. Each draw advances one stream, so adding, removing or
// reordering draws changes the harmonics that a stored seed produces.
void MOscillator::HarmonicGeneratorLocked(ParameterSetHarmonics& set)
{
    static double const SemitoneHarmonicity[12] = {1.0, 0.1, 0.6, 0.3, 0.3, 0.5, 0.15, 0.8, 0.15, 0.4, 0.45, 0.2};
    float* const m = set.magnitudes.begin();
    float* const p = set.phases.begin();
    double w = 1.0;
    if (sampleAvailable)
    {
        std::copy(sampleMagnitudes.begin(), sampleMagnitudes.end(), m);
        std::copy(samplePhases.begin(), samplePhases.end(), p);
        // w is the share of generated harmonics. With a sample ratio of 1 it is 0, the generator
        // block is skipped and the noise stage below gets the first draws of the stream.
        w = 1.0 - set.sampleRatio;
    }
    Stream stream(seed);
    if (std::fabs(w) >= 1e-10)
    {
        float g[H];
        double const q = std::pow(1.0 - set.fullness, 10.0);
        auto gate = [q](double u)
        {
            // Fullness decides how many harmonics survive. At 1, q is 0 and the gate returns u
            // itself; at 0, q is 1 and the gate is 1201u - 1000, which is zero up to about u =
            // 0.833, so roughly one harmonic in six remains.
            return std::clamp(u * (1.0 + 1200.0 * q) - 1000.0 * q, 0.0, 1.0);
        };
        double const slopeExponent = 10.0 * set.slope * set.slope;
        double const hm = set.harmonicity;
        g[0] = static_cast<float>(set.fundamentalMinimum + (1.0 - set.fundamentalMinimum) * stream.Uniform());
        p[0] = static_cast<float>(p[0] * (1.0 - w));
        for (int k = 1; k < H; ++k)
        {
            p[k] = static_cast<float>(p[k] * (1.0 - w) + stream.Uniform() * w);
            double const x = k + 1;
            // Distance from the fundamental in semitones, 12 log2(x). Harmonic 3 gives 19.02, so n
            // is 19, the table entry is number 7 (0.8) and the small detuning d lowers h only to
            // about 0.798. Harmonic 7 lies 0.31 semitones off and drops from 0.45 to about 0.06.
            double const s = std::log(x) * 17.31234049066756;
            double const n = std::round(s);
            double const d = 2.0 * (s - n);
            double const h = std::max(SemitoneHarmonicity[static_cast<int>(n) % 12] - d * d, 0.0);
            double z;
            // At 0 every harmonic keeps weight 1. Up to 0.5 the weight blends linearly towards h,
            // beyond that it becomes a power of h, reaching h^5 at 1. Negative values do the same
            // with 1 - h, and the pieces meet at both 0.5 and -0.5.
            if (hm >= 0.0)
                z = hm < 0.5 ? 2.0 * hm * h + (1.0 - 2.0 * hm) : std::pow(h, 8.0 * hm - 3.0);
            else
                z = hm > -0.5 ? 2.0 * hm * h + 1.0 : std::pow(1.0 - h, -3.0 - 8.0 * hm);
            double const G = gate(stream.Uniform());
            double const t = k / 256.0;
            // Slope 0 gives exponent 0 and a flat spectrum. A positive slope favours high
            // harmonics, a negative one low harmonics: at -1 the exponent is 10 and k = 128 is
            // scaled by 0.5^10, about 0.001.
            double const level = set.slope >= 0.0 ? std::pow(t, slopeExponent) : std::pow(1.0 - t, slopeExponent);
            g[k] = static_cast<float>(level * G * z);
        }
        if (std::fabs(w - 1.0) >= 1e-10)
        {
            float const keep = static_cast<float>(1.0 - w);
            for (int k = 0; k < H; ++k)
                m[k] *= keep;
            MArray_MultiplyAdd_FloatPtr(m, g, H, static_cast<float>(w));
        }
        else
            std::copy(g, g + H, m);
    }
    // The later stages use absolute thresholds, so the loudest harmonic is first brought to 1. A
    // silent set is left alone to avoid dividing by zero.
    float const peak = *std::max_element(m, m + H);
    if (peak > 1e-10f)
        for (int k = 0; k < H; ++k)
            m[k] /= peak;
    bool post = false;
    if (std::fabs(set.sharpen) >= 1e-10)
    {
        // The exponent runs from 0.25 at -1, which lifts weak harmonics, to 4 at 1, which
        // suppresses them. Negative levels are cut to 0 first, as a fractional power of them would
        // be NaN.
        double const e = std::pow(4.0, set.sharpen);
        for (int k = 0; k < H; ++k)
            m[k] = static_cast<float>(std::pow(std::max(double(m[k]), 0.0), e));
        post = true;
    }
    if (set.noise > 0.00001)
    {
        // Starts at 1, so noise never touches the fundamental.
        for (int k = 1; k < H; ++k)
        {
            double const r = static_cast<double>(stream.Next()) * 0x1p-63 - 1.0;
            m[k] = static_cast<float>(std::clamp(m[k] + r * set.noise, 0.0, 1.0));
        }
        post = true;
    }
    if (set.clean > 0.00001)
    {
        // Levels under 90% of the threshold vanish and the last 10% is stretched so that there is
        // no jump. With clean at 0.5, 0.45 becomes 0, 0.475 becomes 0.25 and 0.5 stays about 0.5.
        double const lo = 0.9 * set.clean;
        for (int k = 0; k < H; ++k)
        {
            if (m[k] < lo)
                m[k] = 0.0f;
            else if (m[k] <= set.clean)
                m[k] = static_cast<float>((m[k] - lo) * 9.999998);
        }
        post = true;
    }
    if (set.compress > 0.00001)
    {
        // Two straight lines meeting at (v, 1 - v), with 0 and 1 fixed. At full compression v is
        // 0.001, so a level of 0.001 is raised to 0.999.
        double const v = 0.5 - 0.499 * set.compress;
        for (int k = 0; k < H; ++k)
            m[k] = static_cast<float>(m[k] < v ? m[k] * (1.0 - v) / v : (m[k] - v) * v / (1.0 - v) + (1.0 - v));
        post = true;
    }
    if (set.harmonize > 0.00001)
    {
        // Adds a decaying echo of each harmonic to its octaves: level 1 at the fundamental with
        // harmonize 0.5 adds 0.5 to harmonic 2, 0.25 to 4 and 0.125 to 8. Going downwards means
        // each level is read before lower harmonics add to it. The check on u ends the chain at
        // index 255 at the latest, even when harmonize is 1 and t never decays.
        for (int i = 127; i >= 0; --i)
        {
            double t = m[i];
            if (t < 0.00001)
                continue;
            for (int u = 2 * i + 2;; u *= 2)
            {
                t *= set.harmonize;
                m[u - 1] = static_cast<float>(m[u - 1] + t);
                if (t < 0.00001 || u > 128)
                    break;
            }
        }
        post = true;
    }
    if (post)
        for (int k = 0; k < H; ++k)
            m[k] = std::clamp(m[k], 0.0f, 1.0f);
}

// Changes only the edited settings, and on the full path the seed; nothing is regenerated here. A
// partial amount keeps the seed, so the same random pattern is reshaped rather than replaced.
void MOscillator::RandomizeHarmonicGenerator(double amount)
{
    ParameterSetHarmonics& set = editedHarmonics;
    if (amount >= 0.9999999999)
    {
        // The square root favours positive harmonicity: u = 0.25 already gives 0, so about three
        // draws in four lie above it.
        set.harmonicity = 2.0 * std::sqrt(GlobalU()) - 1.0;
        double const out = GlobalOut();
        // Equals 2u^2 - 1, which favours falling spectra; u = 0.5 gives -0.5.
        set.slope = out * out * 1.0842021729903754e-19 - 1.0;
        set.fullness = GlobalU();
        set.fundamentalMinimum = std::sqrt(GlobalU());
        seed = GlobalOut();
        set.sharpen = GlobalU() > 0.5 ? -1.0 : GlobalV();
        for (double* value : {&set.noise, &set.clean, &set.compress, &set.harmonize, &set.sampleRatio})
            *value = GlobalU() > 0.5 ? 0.0 : GlobalU();
        return;
    }
    struct Field
    {
        double* value;
        double low;
    } const fields[] = {
        {&set.harmonicity, -1.0}, {&set.slope, -1.0},     {&set.fullness, 0.0}, {&set.fundamentalMinimum, 0.0},
        {&set.sharpen, -1.0},     {&set.noise, 0.0},      {&set.clean, 0.0},    {&set.compress, 0.0},
        {&set.harmonize, 0.0},    {&set.sampleRatio, 0.0}};
    // Moves each setting by up to the amount in either direction, then clamps it to its own lower
    // limit and 1.
    for (Field const& f : fields)
        *f.value = std::clamp(*f.value + GlobalV() * amount, f.low, 1.0);
}

void MOscillator::ConvertBufferToHarmonics(float* buffer, MArray<float, HarmonicCount>& magnitudes,
                                           MArray<float, HarmonicCount>& phases)
{
    // The transform works in place, so it runs on a copy and the caller's buffer, which may be the
    // live table, stays intact.
    std::vector<float> x(buffer, buffer + N);
    {
        MLockerT<1> lock(synchronizer);
        MLockerT<1> fftLock(FFTLock);
        FFT.Forward(x.data());
    }
    for (float& v : x)
        v *= 0.5f;
    double mag[H], ph[H];
    for (int k = 0; k < H; ++k)
    {
        // Harmonic k + 1 occupies pair k + 1; pair 0 is skipped because it holds no harmonic.
        double const re = x[2 * (k + 1)], im = x[2 * (k + 1) + 1];
        mag[k] = std::sqrt(re * re + im * im);
        ph[k] = std::atan2(im, re);
    }
    double const lo = *std::min_element(mag, mag + H), hi = *std::max_element(mag, mag + H);
    for (int k = 0; k < H; ++k)
    {
        double v = mag[k];
        if (normalize)
        {
            if (hi - lo >= 1e-10)
                v = (v - lo) / (hi - lo);
        }
        else
            v = std::clamp(v / 4096.0, 0.0, 1.0);
        // RenderHarmonicsIn squares the stored level, so 0.25 is kept as 0.5.
        v = std::sqrt(v);
        // Turns the angle into a fraction of a turn, a quarter turn ahead to match the sine and
        // negative cosine written by the render. Angle 0 is stored as 0.25. The extra full turn
        // keeps the fmod argument positive, and a phase near 1 or of a negligible level becomes 0.
        double phase = std::fmod(ph[k] + 2.5 * M_PI, 2.0 * M_PI) / (2.0 * M_PI);
        if (phase >= 0.99999 || v <= 0.001)
            phase = 0.0;
        magnitudes[k] = static_cast<float>(v);
        phases[k] = static_cast<float>(phase);
    }
    // The mode must change before Initialize, which picks the render by it.
    SetMode(MOscillatorMode::Harmonics);
    harmonicCount = HarmonicCount;
    InitializeByEdited();
    Initialize();
}

void MOscillator::ConvertShapeToHarmonics()
{
    if (mode != MOscillatorMode::Normal)
        return;
    ConvertBufferToHarmonics(GetTable(), editedHarmonics.magnitudes, editedHarmonics.phases);
    InitializeByEdited();
    SetMode(MOscillatorMode::Harmonics);
    InitializeByEdited();
    Initialize();
}

void MOscillator::LoadCustomSample(MAudioBuffer& buffer)
{
    if (buffer.GetLength() < 1 || buffer.GetChannelCount() < 1)
        throw MException("The specified sample is empty.");
    // Resamples the caller's buffer itself; only its first channel is used.
    buffer.ResampleToLength(N, true, false);
    float const* src = buffer.GetChannel(0);
    int const n = std::min(buffer.GetLength(), N);
    float* dst = settingsNormal.customSample.begin();
    std::copy(src, src + n, dst);
    std::fill(dst + n, dst + N, 0.0f);
    float peak = 0.0f;
    for (int i = 0; i < N; ++i)
        peak = std::max(peak, std::fabs(dst[i]));
    // Only samples that are too loud are scaled, quiet ones keep their level.
    if (peak > 1.0f)
        for (int i = 0; i < N; ++i)
            dst[i] /= peak;
    settingsNormal.customSamplePresent = 1;
    SetChanged();
}

void MOscillator::ClearCustomSample()
{
    // The samples stay in memory; with the flag at 0, MixShapes forces the custom sample depth to
    // 0.
    settingsNormal.customSamplePresent = 0;
    SetChanged();
}

void MOscillator::HarmonicGeneratorAnalyzeSample()
{
    MLockerT<1> lock(synchronizer);
    int const len = loadedSample.GetChannelCount() > 0 ? loadedSample.GetLength() : 0;
    if (len < N)
    {
        analysisStatus = "Sample was not loaded or is too short.";
        sampleAvailable = 0;
        return;
    }
    int start = static_cast<int>(std::trunc(len * samplePosition));
    // Keeps 16384 samples after the start where the sample is long enough. With 48000 samples and
    // position 0.9, 43200 is pulled back to 31616; a sample shorter than 16384 starts at 0.
    start = std::max(0, std::min(start, len - 16384));
    float const* data = loadedSample.GetChannel(0) + start;
    int const remaining = len - start;
    double const rate = loadedSample.GetSampleRate();

    MPitchDetectorFFT detector;
    detector.overlap = 0.5;
    detector.pitch.lowestFrequency = 20.0;
    detector.pitch.sampleRate = rate;
    if (rate >= 1.0)
    {
        // About 85 ms of sound: 4096 samples at 48000 Hz. At 44100 Hz the target 3763 is nearer to
        // 4096 than to 2048.
        double const target = std::rint(0.08533333333333333 * rate);
        int size = 1;
        while (size * 2 <= target)
            size *= 2;
        // The nearer of the two powers around the target, the lower on a tie.
        if (size * 2 - target < target - size)
            size *= 2;
        detector.frameSize = size;
        detector.Actualise();
        detector.pitch.InitializePitchDetector(0.5, rate, size);
        detector.Reset();
    }
    int const feed = std::max(N, std::min(static_cast<int>(std::rint(rate)), remaining));
    detector.Process(data, std::min(feed, remaining));
    double const pitch = detector.pitch.currentPitch;
    // Written as a negation so that a NaN pitch is rejected too.
    if (!(pitch > 10.0))
    {
        analysisStatus = "Unable to detect the sample pitch.";
        sampleAvailable = 0;
        return;
    }
    double const period = rate / pitch;
    int const P = static_cast<int>(std::min(std::trunc(period), double(N)));

    // Periods are cut from the first rising zero crossing; without one, o stays at remaining and
    // the loop is skipped.
    int o = remaining;
    for (int i = 1; i < remaining; ++i)
        if (data[i - 1] < 0.0f && data[i] >= 0.0f)
        {
            o = i;
            break;
        }
    float const level = o < remaining ? data[o] : 0.0f;
    std::vector<float> S(N, 0.0f), T(N, 0.0f);
    // The number of periods to add, with a fractional last one: 2.5 gives weights 1, 1 and 0.5. A
    // rest of 0.1 or less is ignored.
    double a = sampleAveraging;
    int count = 0, last = 0;
    while (o < remaining && a > 0.1)
    {
        if (o + P - 1 >= remaining)
        {
            last = P - 2;
            break;
        }
        int L = -1;
        // Looks for the next rise through the starting level. Beginning near the detected period
        // skips the earlier crossings that overtones cause within one period.
        for (int l = std::max(P - 2, 1); l <= remaining - o - 2; ++l)
            if (data[o + l - 1] < level && level <= data[o + l])
            {
                L = l;
                break;
            }
        if (L < 0)
        {
            last = remaining - o - 1;
            break;
        }
        last = L;
        if (detectionMode == MHarmonicDetectionMode::Quick)
        {
            // A period longer than the table is squeezed in place.
            if (static_cast<int>(T.size()) < L)
                T.resize(static_cast<std::size_t>(L));
            std::copy(data + o, data + o + L, T.begin());
            MInterpolation::ResizeBuffer<float>(T.data(), L);
        }
        else
        {
            double const step = detectionMode == MHarmonicDetectionMode::AccurateByDetection
                                    ? (L + level - 1.0) / 8191.0
                                    : period / 8191.0;
            MInterpolation::ResizeBufferPeriodic<float>(data + o, L, T.data(), step);
        }
        float const weight = static_cast<float>(std::min(a, 1.0));
        MArray_MultiplyAdd_FloatPtr(S.data(), T.data(), N, weight);
        o += L;
        ++count;
        a -= 1.0;
    }
    float peak = 0.0f;
    for (float v : S)
        peak = std::max(peak, std::fabs(v));
    if (peak > 0.0001f)
        for (float& v : S)
            v /= peak;
    analysedPeriod.Create(1, rate, N, false);
    std::copy(S.begin(), S.end(), analysedPeriod.GetChannel(0));
    ConvertBufferToHarmonics(S.data(), sampleMagnitudes, samplePhases);
    analysisStatus = "Sample was analyzed successfully.\n";
    analysisStatus << MStringFormatter(
                          "Detected pitch {0} Hz ({4}), length of a period {1} samples ({2}), analyzed {3}")
                          .arg(pitch)
                          .arg(last)
                          .arg(Locale.TimeToStringMS(last / rate))
                          .arg(Locale.TimeToStringMS(last * double(count) / rate))
                          .arg(MFREQUENCYTOSTRINGASNOTEWITHCENTS(pitch))
                          .GetString();
    // Set after the sample arrays are filled, since HarmonicGeneratorLocked copies them whenever
    // this is nonzero.
    sampleAvailable = 1;
}
