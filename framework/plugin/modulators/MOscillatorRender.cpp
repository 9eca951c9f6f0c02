// Rendering the settings of a signal generator into its table.
#include "modulators/MOscillator.h"

#include "events/MRealTimeScope.h"
#include "interpolation/MInterpolation.h"
#include "kernels/MArrayKernels.h"
#include "memory/MTemp.h"
#include "threads/MSynchronizer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

namespace
{
// Turns the oscillator's settings into one period of 8192 samples, either by mixing, warping and
// levelling shapes or by an inverse transform of harmonics. Initialize renders the processing
// settings into the live table under the render lock, then sets the guard points and the
// interpolator. RenderEdited renders the edited settings into a caller's buffer. Both paths run
// the same stages and differ only in the RenderContext, which names the scratch memory, transform,
// smoother and envelope evaluators to use. The order of the stages is part of the sound, because
// each one works on the result of the one before.
constexpr int RenderTableSize = MOscillator::TableSize;

// B[j] + (B[j + 1] - B[j]) (x - j), j = floor(x) taken modulo N; x >= 0.
inline float Lerp(float const* b, double x)
{
    // The negated test also sends NaN to 0, so the index below is always valid.
    if (!(x > 0.0))
        x = 0.0;
    double const fl = std::floor(x);
    // The period wraps: x = 8192 reads sample 0, and 8191.5 lies midway between the last sample
    // and the first.
    int const j = static_cast<int>(static_cast<long long>(fl) % RenderTableSize);
    int const j1 = (j + 1) % RenderTableSize;
    return static_cast<float>(b[j] + (double(b[j1]) - b[j]) * (x - fl));
}

// Below this depth a stage is skipped altogether; at IsFull and above it replaces what came
// before, so the earlier stages need not be computed.
inline bool IsOff(double depth)
{
    return depth < 0.00001;
}

inline bool IsFull(double depth)
{
    return depth >= 0.99999;
}

float PeakAbs(float const* x, int n)
{
    float peak = 0.0f;
    for (int i = 0; i < n; ++i)
        peak = std::max(peak, std::fabs(x[i]));
    return peak;
}
} // namespace

// What one render works with. The audio render takes everything from the
// oscillator (no locks beyond the render lock, no allocation); the editors'
// renders take pooled scratch, the editors' smoother under its lock, the
// shared FFT under its lock and envelope evaluators of their own.
struct MOscillator::RenderContext
{
    // Stays null for an editor's harmonic render, which needs only the FFT block.
    float* work = nullptr; // W, B, C: 3 x 8192
    float* fftBlock = nullptr;
    MFFT<float>* fft = nullptr;
    // Null in the live render, which has processingFFT to itself; the editors share FFT and must
    // lock it. The smoother and its lock follow the same rule.
    MSynchronizer* fftLock = nullptr;
    MInterpolation::SmoothGauss<float>* smoother = nullptr;
    MSynchronizer* smootherLock = nullptr;
    MEnvelopeComputer* customShape = nullptr;
    MEnvelopeComputer* transform = nullptr;
    MEnvelopeComputer* amplitudeTransform = nullptr;
};

namespace
{
// The editors' context, alive for one render.
struct EditorContext
{
    // The size of temp is in bytes and covers exactly the three tables that RenderNormal takes
    // from it. The evaluators are separate from the oscillator's own, so an editor's render does
    // not disturb the live ones.
    explicit EditorContext(MOscillator& oscillator)
        : temp(3 * RenderTableSize * static_cast<int>(sizeof(float))),
          customShape(oscillator.settingsNormal.customShape), transform(oscillator.settingsNormal.transform),
          amplitudeTransform(oscillator.settingsNormal.amplitudeTransform)
    {
    }
    MTemp temp;
    MOscillatorFFTTemp fftTemp;
    MEnvelopeComputer customShape;
    MEnvelopeComputer transform;
    MEnvelopeComputer amplitudeTransform;
};
} // namespace

// Returns false only when the lock cannot be entered, and the table then keeps its previous
// contents. The caller has to call again for the new settings to be heard.
bool MOscillator::Initialize()
{
    MSynchronizer* const lock = synchronizer;
    bool const realTime = MRealTimeScope::IsActive();
    if (lock != nullptr && !lock->Enter(!realTime, 1, false))
        return false;
    try
    {
        RenderContext context;
        context.work = processingScratch.get();
        context.fftBlock = processingFFTBlock.get();
        context.fft = &processingFFT;
        context.smoother = &processingSmoother;
        context.customShape = &customShapeComputer;
        context.transform = &transformComputer;
        context.amplitudeTransform = &amplitudeTransformComputer;
        if (mode == MOscillatorMode::Harmonics)
        {
            // The flag is cleared before the work, so a request that arrives during generation
            // survives for the next call.
            if (regenerateHarmonics.exchange(0) != 0)
                HarmonicGeneratorLocked(processingHarmonics);
            RenderHarmonicsIn(GetTable(), processingHarmonics, context);
        }
        else if (mode == MOscillatorMode::Normal)
        {
            regenerateHarmonics = 0;
            RenderNormalIn(GetTable(), processingNormal, context);
        }
        // Must follow the render, since the guard points are copies of the finished table's ends.
        ApplyGuardPoints();
        // Two ratio doubles, both 1: ratio r2 / r1 and length 8192 r1 / r2.
        double const r1 = 1.0, r2 = 1.0;
        interpolator.ratio = r2 / r1;
        interpolator.length = TableSize * r1 / r2;
        initialized.QueueOnce();
    }
    catch (...)
    {
        // The lock was entered by hand, so it has to be released here before the exception goes
        // on.
        if (lock != nullptr)
            lock->Exit(1);
        throw;
    }
    if (lock != nullptr)
        lock->Exit(1);
    return true;
}

// The table needs one writable sample before its start and two after its end, so that
// interpolation can read past both ends without a check. With interpolate10 they continue the
// period; otherwise they repeat the edge samples.
void MOscillator::ApplyGuardPoints()
{
    float* t = GetTable();
    if (interpolate10)
    {
        t[-1] = t[RenderTableSize - 1];
        t[RenderTableSize] = t[0];
        t[RenderTableSize + 1] = t[1];
    }
    else
    {
        t[-1] = t[0];
        t[RenderTableSize] = t[RenderTableSize - 1];
        t[RenderTableSize + 1] = t[RenderTableSize - 1];
    }
}

// The buffer must hold 8192 floats; no guard points are written to it. HarmonicGenerator draws
// from the same seed as the live render, so equal settings give equal harmonics.
void MOscillator::RenderEdited(float* buffer)
{
    if (mode == MOscillatorMode::Harmonics)
    {
        // The flag stays: the processing render regenerates its own set.
        if (regenerateHarmonics.load() != 0)
            HarmonicGenerator(editedHarmonics);
        RenderHarmonics(buffer, editedHarmonics, false);
    }
    else if (mode == MOscillatorMode::Normal)
        RenderNormal(buffer, editedNormal, false);
}

// Does not take the render lock; only the shared smoother is locked, for the time it is used.
void MOscillator::RenderNormal(float* out, ParameterSetNormal& set, char processing)
{
    (void)processing;
    EditorContext editor(*this);
    RenderContext context;
    context.work = editor.temp.Take<float>(3 * RenderTableSize);
    context.fftBlock = editor.fftTemp.GetBuffer();
    context.fft = &FFT;
    context.fftLock = &FFTLock;
    context.smoother = &smoother;
    context.smootherLock = &smootherLock;
    context.customShape = &editor.customShape;
    context.transform = &editor.transform;
    context.amplitudeTransform = &editor.amplitudeTransform;
    RenderNormalIn(out, set, context);
}

void MOscillator::RenderHarmonics(float* out, ParameterSetHarmonics& set, char processing)
{
    (void)processing;
    MOscillatorFFTTemp fftTemp;
    RenderContext context;
    context.fftBlock = fftTemp.GetBuffer();
    context.fft = &FFT;
    context.fftLock = &FFTLock;
    RenderHarmonicsIn(out, set, context);
}

void MOscillator::RenderStepSequencer(ParameterSetNormal const& set, float* out, double depth) const
{
    // The step arrays hold 32 entries and there are 37 step shapes, whatever
    // a caller or a loaded file put into the settings.
    int const n = std::min(settingsNormal.stepCount, static_cast<int>(MaxStepCount));
    if (n <= 0)
        return;
    int begin = 0;
    for (int i = 0; i < n; ++i)
    {
        // Multiplying before dividing spreads the remainder without gaps: three steps end at 2730,
        // 5461 and 8192.
        int const end = static_cast<int>((static_cast<long long>(i) + 1) * RenderTableSize / n);
        int const length = end - begin;
        // The depth scales the value here and MixShapes weights the stage by it again, so a flat
        // step of 1 at depth 0.5 adds 0.25.
        float const v = static_cast<float>(set.stepValues[i] * depth);
        int const type = std::clamp(settingsNormal.stepTypes[i], 0, StepShapeCount - 1);
        float* o = out + begin;
        if (type == 0)
            std::fill(o, o + length, v);
        else
        {
            float const* shape = StepSequencerShapes[type];
            for (int k = 0; k < length; ++k)
            {
                float const s = shape[static_cast<long long>(k) * StepShapeSize / length];
                // Decides where a shape value of 0 lies: at -1 with stepBaseLowest, otherwise at
                // 0. For v = 0.5 and s = 0.5 the results are -0.25 and 0.25; s = 1 gives v in both
                // cases.
                o[k] = settingsNormal.stepBaseLowest ? -1.0f + (v + 1.0f) * s : v * s;
            }
        }
        begin = end;
    }
}

// The work memory is split into three tables: w carries the shape from stage to stage, b holds the
// copy a stage reads while it overwrites w, and c holds a second curve or shape. Their contents
// are not kept between stages.
void MOscillator::RenderNormalIn(float* out, ParameterSetNormal& set, RenderContext& context)
{
    float* const w = context.work;
    float* const b = w + RenderTableSize;
    float* const c = w + 2 * RenderTableSize;

    MixShapes(w, c, set, context);
    WarpTime(w, b, set);
    AddShapeCopies(w, b, set);
    TransformAndSmooth(w, b, c, set, context);

    // Normalise to peak 1 (raising by at most 10 times).
    if (normalize)
    {
        float const peak = std::max(PeakAbs(w, RenderTableSize), 0.1f);
        for (int i = 0; i < RenderTableSize; ++i)
            out[i] = w[i] / peak;
    }
    else if (out != w)
        std::memcpy(out, w, sizeof(float) * RenderTableSize);

    // Runs after normalising, so the level curve, scaling and clipping see a known peak when
    // normalize is on.
    ShapeLevels(out, c, set, context);
}

void MOscillator::MixShapes(float* w, float* c, ParameterSetNormal& set, RenderContext& context)
{
    // The two built-in shapes on either side of the shape position.
    double const position = std::clamp(std::isnan(set.shapePosition) ? 0.0 : set.shapePosition, 0.0, 15.0);
    // The limited position is written back into the caller's set, as is the zeroed custom sample
    // depth below.
    set.shapePosition = position;
    int index = static_cast<int>(std::floor(position));
    double f = position - index;
    // Position 15 has no right neighbour, so it is expressed as shape 14 with a full step to shape
    // 15. Position 3.25 mixes 0.75 of shape 3 with 0.25 of shape 4.
    if (index >= 15)
    {
        index = 14;
        f = 1.0;
    }
    morphFraction.store(f, std::memory_order_relaxed);
    auto essential = [this](int i) -> float const*
    {
        return highFrequencyUse && i == static_cast<int>(Rectangle) ? EssentialsRectangleHFO : Essentials[i];
    };
    float const* cur = essential(index);
    float const* next = essential(index + 1);

    // The crossfade chain (shapes, envelope shape, step sequencer, custom
    // sample); the last stage at full depth replaces all before it.
    double const e = set.envelopeDepth;
    double const s = set.stepDepth;
    // Without a loaded sample the depth is forced to 0, so leftover sample data cannot reach the
    // mix.
    if (!settingsNormal.customSamplePresent)
        set.customSampleDepth = 0.0;
    double const cs = set.customSampleDepth;
    float const* custom = settingsNormal.customSample.begin();
    auto customShape = [&](float* dst)
    {
        context.customShape->Initialize(settingsNormal.customShape, 0, 0);
        context.customShape->GetIncreasing<float>(dst, 0.0, 1.0 / RenderTableSize, RenderTableSize);
    };
    if (IsFull(cs))
        std::memcpy(w, custom, sizeof(float) * RenderTableSize);
    else
    {
        // Finds the last stage at full depth and begins there. With the envelope at 1 and the
        // steps at 0.5, start is 1: the built-in shapes are skipped, the envelope is copied and
        // the steps are mixed in by half.
        int start = 0;
        if (!IsOff(s) && IsFull(s))
            start = 2;
        else if (!IsOff(e) && IsFull(e))
            start = 1;
        if (start == 0)
            MArray_Combine_FloatPtr(w, cur, next, RenderTableSize, static_cast<float>(1.0 - f), static_cast<float>(f));
        if (start <= 1 && !IsOff(e))
        {
            customShape(c);
            if (start == 1)
                std::memcpy(w, c, sizeof(float) * RenderTableSize);
            else
                MArray_Combine_FloatPtr(w, w, c, RenderTableSize, static_cast<float>(1.0 - e), static_cast<float>(e));
        }
        if (!IsOff(s))
        {
            RenderStepSequencer(set, c, s);
            if (start == 2)
                std::memcpy(w, c, sizeof(float) * RenderTableSize);
            else
                MArray_Combine_FloatPtr(w, w, c, RenderTableSize, static_cast<float>(1.0 - s), static_cast<float>(s));
        }
        if (!IsOff(cs))
            MArray_Combine_FloatPtr(w, w, custom, RenderTableSize, static_cast<float>(1.0 - cs),
                                    static_cast<float>(cs));
    }
}

void MOscillator::WarpTime(float* w, float* b, ParameterSetNormal const& set)
{
    // Phase (a positive phase delays the shape).
    if (set.phase != 0.0 && std::isfinite(set.phase))
    {
        // Phase 0.25 is a shift of 2048, so the old first sample lands at index 2048. Phase -0.25
        // becomes 6144, the same delay modulo the period.
        long long n = static_cast<long long>(std::nearbyint(set.phase * RenderTableSize));
        if (n < 0)
            n += RenderTableSize;
        if (n >= 1 && n <= RenderTableSize - 1)
        {
            std::memcpy(b, w, sizeof(float) * RenderTableSize);
            for (int i = 0; i < RenderTableSize; ++i)
                w[i] = b[((i - n) % RenderTableSize + RenderTableSize) % RenderTableSize];
        }
    }

    // Skew, a cubic time warp with slope 3^skew at both ends.
    double const skew = std::clamp(set.skew, -1.0, 1.0);
    if (skew != 0.0)
    {
        // The warp keeps both ends and the middle in place. At skew 1 the slope is 3 and y = 4u^3
        // - 6u^2 + 3u, so u = 0.25 reads the shape at 0.4375. That curve is just flat at the
        // middle; a steeper start would make time run backwards there.
        double const k = std::pow(3.0, skew);
        MInterpolation::Cubic cubic;
        cubic.InitializeByDerivatives(MVector2DT<double>(0.0, 0.0), k, MVector2DT<double>(1.0, 1.0), k);
        std::memcpy(b, w, sizeof(float) * RenderTableSize);
        for (int i = 0; i < RenderTableSize; ++i)
        {
            double const u = i / double(RenderTableSize - 1);
            double const y = ((cubic.c3 * u + cubic.c2) * u + cubic.c1) * u + cubic.c0;
            w[i] = Lerp(b, y * (RenderTableSize - 1));
        }
    }

    // Full skew, a power time warp.
    double const fullSkew = std::clamp(set.fullSkew, -1.0, 1.0);
    if (fullSkew != 0.0)
    {
        std::memcpy(b, w, sizeof(float) * RenderTableSize);
        // The exponent grows from 1 to 10. At full skew 1 the middle of the table reads the shape
        // at 0.5^10, about 0.001, so nearly all of it is squeezed into the end; negative values
        // mirror this towards the start.
        double const ex = std::pow(10.0, std::fabs(fullSkew));
        for (int i = 0; i < RenderTableSize; ++i)
        {
            double const u = i / double(RenderTableSize - 1);
            double const x = fullSkew > 0.0 ? std::pow(u, ex) * (RenderTableSize - 1)
                                            : (RenderTableSize - 1) - std::pow(1.0 - u, ex) * (RenderTableSize - 1);
            w[i] = Lerp(b, x);
        }
    }

    // Halve moves the boundary between the half periods.
    double const halve = std::clamp(set.halve, -1.0, 1.0);
    // The limit of 4094 leaves at least two samples for each half, which keeps the divisors below
    // at 1 or more. Halve 0.5 gives 2047, and the first half then fills indices 0 to 6142.
    int const off = static_cast<int>(std::trunc(halve * 4094.0));
    if (off != 0)
    {
        std::memcpy(b, w, sizeof(float) * RenderTableSize);
        constexpr int H = RenderTableSize / 2;
        auto half = [](float const* h, double x)
        {
            int const j = static_cast<int>(x);
            // Stops at the end of the half, so interpolation never blends across the boundary and
            // a jump there stays sharp.
            int const j1 = std::min(j + 1, H - 1);
            return static_cast<float>(h[j] + (double(h[j1]) - h[j]) * (x - j));
        };
        w[0] = b[0];
        for (int k = 1; k <= H - 2 + off; ++k)
            w[k] = half(b, k * double(H - 1) / (H - 1 + off));
        w[H - 1 + off] = b[H - 1];
        float const* second = b + H;
        w[H + off] = second[0];
        for (int k = 1; H + off + k < RenderTableSize - 1; ++k)
            w[H + off + k] = half(second, k * double(H - 1) / (H - 1 - off));
        w[RenderTableSize - 1] = b[RenderTableSize - 1];
    }
}

void MOscillator::AddShapeCopies(float* w, float* b, ParameterSetNormal const& set)
{
    bool anyCopy = false;
    for (int i = 0; i < HarmonicCopyCount; ++i)
        anyCopy = anyCopy || set.harmonicLevels[i] != 0.0;
    if (anyCopy)
    {
        // All copies are read from this snapshot, so one copy never becomes part of the next. The
        // fundamental level applies only when at least one copy is on.
        std::memcpy(b, w, sizeof(float) * RenderTableSize);
        if (std::fabs(settingsNormal.fundamental - 1.0) >= 1e-10)
            for (int i = 0; i < RenderTableSize; ++i)
                w[i] = static_cast<float>(w[i] * settingsNormal.fundamental);
        for (int h = 0; h < HarmonicCopyCount; ++h)
        {
            double const a = set.harmonicLevels[h];
            if (a == 0.0)
                continue;
            long long const copies = FirstHarmonicCopy + h;
            double const ph = std::isfinite(set.harmonicPhases[h]) ? std::fmod(set.harmonicPhases[h], 1.0) : 0.0;
            if (ph != 0.0)
            {
                double const x0 = ph * RenderTableSize;
                long long const j0 = static_cast<long long>(std::trunc(x0));
                // The step between samples is a whole number, so a single fraction serves the
                // entire loop.
                double const r = x0 - j0;
                for (int i = 0; i < RenderTableSize; ++i)
                {
                    // Adding the table size before the second modulo brings a negative phase
                    // offset back into range. For two copies at phase 0.25, samples 0 and 4096
                    // both read index 2048.
                    int const m =
                        static_cast<int>(((j0 + i * copies) % RenderTableSize + RenderTableSize) % RenderTableSize);
                    int const m1 = (m + 1) % RenderTableSize;
                    w[i] = static_cast<float>(w[i] + a * (b[m] + (double(b[m1]) - b[m]) * r));
                }
            }
            else
                for (int i = 0; i < RenderTableSize; ++i)
                    w[i] = static_cast<float>(w[i] + a * b[(i * copies) % RenderTableSize]);
        }
    }
}

void MOscillator::TransformAndSmooth(float* w, float* b, float* c, ParameterSetNormal const& set,
                                     RenderContext& context)
{
    // Transform, a drawn time warp.
    if (settingsNormal.transformEnable)
    {
        context.transform->Initialize(settingsNormal.transform, 0, 0);
        // Here the step is 1/8191, so the last sample reaches the very end of the drawn curve,
        // whereas the custom shape uses 1/8192 and stops one step short.
        context.transform->GetIncreasing<float>(c, 0.0, 1.0 / (RenderTableSize - 1), RenderTableSize);
        std::memcpy(b, w, sizeof(float) * RenderTableSize);
        // A curve value of 1 maps to 8192, which Lerp wraps to the first sample.
        for (int i = 0; i < RenderTableSize; ++i)
            w[i] = Lerp(b, std::clamp(double(c[i]), 0.0, 1.0) * RenderTableSize);
    }

    // Gaussian smoothing.
    if (set.smoothness > 1e-10)
    {
        MLockerT<1> lock(context.smootherLock);
        // Smoothness 0.5 gives a width of 128; anything above zero but under 1/256 is raised to 1.
        double const width = std::clamp(set.smoothness * 256.0, 1.0, 256.0);
        context.smoother->Initialize(width, 0.0);
        context.smoother->ProcessWrapped(w, w, RenderTableSize, true);
    }
}

void MOscillator::ShapeLevels(float* out, float* c, ParameterSetNormal const& set, RenderContext& context)
{
    // Amplitude transform, a drawn level curve.
    if (settingsNormal.amplitudeTransformEnable)
    {
        context.amplitudeTransform->Initialize(settingsNormal.amplitudeTransform, 0, 0);
        // The curve reads levels from c and writes to out, so the input is copied first.
        std::memcpy(c, out, sizeof(float) * RenderTableSize);
        context.amplitudeTransform->GetByIndices<float>(out, c, RenderTableSize);
    }

    // Post scale and offset, then fold or clip.
    if (set.postEnable)
    {
        // The offset grows with the scale: at scale 1 an offset setting of 0.5 adds 1, at scale 0
        // it adds 0.5.
        MArray_MultiplyThenAdd_FloatPtr(out, out, RenderTableSize, static_cast<float>(set.postScale),
                                        static_cast<float>((set.postScale + 1.0) * set.postAdd));
        // Wrapping subtracts the nearest multiple of 2, so 1.3 becomes -0.7: the level reappears
        // at the opposite limit instead of being reflected.
        if (set.postWrap)
            for (int i = 0; i < RenderTableSize; ++i)
                out[i] -= 2.0f * std::nearbyint(out[i] / 2.0f);
        else
            MArray_Limit_FloatPtr(out, out, RenderTableSize, -1.0f, 1.0f);
    }

    // Comes last, so clipping or wrapping has already happened and only the sign changes.
    if (invert)
        MArray_NegI_FloatPtr(out, RenderTableSize);
}

void MOscillator::RenderHarmonicsIn(float* out, ParameterSetHarmonics& set, RenderContext& context)
{
    float* const x = context.fftBlock;
    // Clearing the block keeps pair 0 and the harmonics above harmonicCount silent.
    std::fill(x, x + RenderTableSize, 0.0f);
    int const count = std::clamp(harmonicCount, 0, static_cast<int>(HarmonicCount));
    for (int k = 0; k < count; ++k)
    {
        float const a = set.magnitudes[k] * set.magnitudes[k];
        float const phi = 6.2831855f * set.phases[k];
        // Phase 0 gives a sine and 0.25 a cosine. ConvertBufferToHarmonics inverts this pairing
        // and the squaring, so the two must change together.
        x[2 * (k + 1)] = a * std::sin(phi);
        x[2 * (k + 1) + 1] = -a * std::cos(phi);
    }
    {
        MLockerT<1> lock(context.fftLock);
        context.fft->Inverse(x);
    }
    float const peak = PeakAbs(x, RenderTableSize);
    // Normalising brings the peak to 1 and leaves silence alone. Otherwise a fixed gain of 4096
    // applies, matching the divisor in ConvertBufferToHarmonics, unless it would exceed 1: a peak
    // of 0.0001 becomes 0.41, while 0.001 would reach 4.1 and is scaled to 1 instead.
    if (normalize)
    {
        if (peak > 1e-10f)
            for (int i = 0; i < RenderTableSize; ++i)
                x[i] /= peak;
    }
    else if (peak * 4096.0f > 1.0f)
        for (int i = 0; i < RenderTableSize; ++i)
            x[i] /= peak;
    else
        for (int i = 0; i < RenderTableSize; ++i)
            x[i] *= 4096.0f;
    if (invert)
        MArray_NegI_FloatPtr(x, RenderTableSize);
    // The output is written only now, in a single copy, so it never holds the spectrum or an
    // unscaled period.
    std::memcpy(out, x, sizeof(float) * RenderTableSize);
}
