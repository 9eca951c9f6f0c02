/*
 * Applies saturation, harmonics and level compensation to one channel at a time. Initialize
 * designs the filters for the rate, SetParameters derives the amounts and the make-up gain, and
 * ProcessSamples uses both while keeping signal history in the caller's State, so one object can
 * serve several channels.
 */
#include "saturation/MAudioAmp.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "MAccelerate.h"
#include "crossovers/MHigherOrderFilterDefinitions.h"
#include "kernels/MArrayKernels.h"
#include "kernels/MFilterRunners.h"
#include "memory/MTemp.h"
#include "text/MKeywordResolver.h"

const char* const MAudioAmp::Type::Names[3] = {"Vintage 1", "Vintage 2", "Modern"};
MKEYWORD_PARSESTRING(MAudioAmp::Type, 3, MAudioAmp::Type::Vintage1)

namespace
{

constexpr int StackSamples = 128;

} // namespace

void MAudioAmp::Initialize(double rate)
{
    sampleRate = rate;
    const MHigherOrderFilterDefinition& dc = MHigherOrderFilterDefinitions[1];
    dcBlockerCount = dc.count;
    for (int i = 0; i < dcBlockerCount; ++i)
        dcBlocker[i].Initialize(MFilterType::HighPass, 0.0, 20.0, rate, dc.q[i]);
    const MHigherOrderFilterDefinition& lowPass = MHigherOrderFilterDefinitions[7];
    antiAliasCount = lowPass.count;
    // The cutoff never passes half the base rate: 32000 Hz gives 16000, 44100 Hz gives 20000. The
    // filter itself is designed for the eightfold rate at which it runs.
    const double cutoff = 0.5 * rate < 20000.0 ? 0.5 * rate : 20000.0;
    for (int i = 0; i < antiAliasCount; ++i)
        antiAlias[i].Initialize(MFilterType::LowPass, 0.0, cutoff, Oversampling * rate, lowPass.q[i]);
}

void MAudioAmp::SetParameters(Type::Enum newType, double drive, double character, char newOversample)
{
    const double v = drive * drive;
    type = newType;
    oversample = newOversample != 0;
    saturation.Initialize(newType == Type::Vintage1 ? MSaturationMode::Clip2 : MSaturationMode::Clip3, 0.0, 1, 1);
    saturation.amount = static_cast<float>(v);
    saturation.evenHarmonics = static_cast<float>(2.0 * character + 1.0);
    // The index is the order minus one, so these are harmonics 3 and 5.
    harmonics.weights[2] = -character * v;
    harmonics.weights[4] = newType == Type::Modern ? 1.2 * v : v;
    // The polynomials estimate the level gain g in decibels, and the exponential is 10^(-g / 20).
    // With character 0 and drive 1, g is about 18.02 and the make-up gain about 0.126.
    const double p = ((17.5264136643 * v - 46.6135516388) * v + 47.040933354) * v + 0.0649834137338;
    const double q = (-0.00296672684567 * v + 0.036371507976) * v + 1.07280905924;
    const double g = p * (character * q + 1.0 - character);
    makeUpGain = static_cast<float>(std::exp(-0.11512925464970228 * g));
}

void MAudioAmp::ProcessSamples(State& state, float* source, float* destination, int n)
{
    if (n <= 0 || destination == nullptr)
        return;
    const int m = oversample ? Oversampling * n : n;
    alignas(16) float stack[Oversampling * StackSamples];
    std::optional<MTemp> pooled;
    float* scratch = stack;
    if (oversample && n > StackSamples)
    {
        pooled.emplace(Oversampling * n * static_cast<int>(sizeof(float)));
        scratch = pooled->Take<float>(Oversampling * n);
    }

    float* work = destination;
    if (oversample)
    {
        std::memset(scratch, 0, sizeof(float) * static_cast<size_t>(m));
        // Seven zeros between samples cut the level after the low-pass to an eighth, which the
        // factor 8 restores. A null source leaves the zeros, so the filters still run and ring
        // out.
        if (source != nullptr)
            for (int i = 0; i < n; ++i)
                scratch[Oversampling * i] = source[i] * static_cast<float>(Oversampling);
        MFilterMultiProcessSamplesPtr(antiAlias, state.up, antiAliasCount, scratch, scratch, m, 1);
        work = scratch;
    }
    else if (source == nullptr)
        std::memset(destination, 0, sizeof(float) * static_cast<size_t>(n));
    else if (source != destination)
        std::memmove(destination, source, sizeof(float) * static_cast<size_t>(n));

    saturation.ProcessSamples(state.saturation, work, work, m, saturation.amount, 0.0);
    // The harmonics follow the saturation in place, so they are generated from the already shaped
    // signal.
    MHarmonicGenerator<5>::Process(harmonics, work, m);
    if (type == Type::Modern)
        MArray_Limit_FloatPtr(work, work, m, -1.0f, 1.0f);

    if (oversample)
    {
        // Removes what lies above the cutoff before seven of eight samples are dropped, where it
        // would fold back as aliasing. It has its own state because the same filters also ran on
        // the way up.
        MFilterMultiProcessSamplesPtr(antiAlias, state.down, antiAliasCount, scratch, scratch, m, 1);
        for (int i = 0; i < n; ++i)
            destination[i] = scratch[Oversampling * i];
    }
    vDSP_vsmul(destination, 1, &makeUpGain, destination, 1, static_cast<vDSP_Length>(n));
    MFilterMultiProcessSamplesPtr(dcBlocker, state.dcBlocker, dcBlockerCount, destination, destination, n, 1);
}
