#include "saturation/MAudioAmp.h"

#include <cmath>
#include <cstring>
#include <optional>

#include "MAccelerate.h"
#include "memory/MTemp.h"
#include "text/MKeywordResolver.h"

const char* const MAudioAmp::Type::Names[3] = {"Vintage 1", "Vintage 2", "Modern"};
MKEYWORD_PARSESTRING(MAudioAmp::Type, 3, MAudioAmp::Type::Vintage1)

namespace
{

// Stands in for the Butterworth section tables (MHigherOrderFilterDefinitions):
// Q of section i (1-based) of a cascade of `count` sections, order 2 * count.
double ButterworthQ(int i, int count)
{
    return 1.0 / (2.0 * std::sin((2 * i - 1) * 3.141592653589793 / (4.0 * count)));
}

// Stands in for MFilter::Initialize with the "LowPass" and "HighPass" types
// (gain 0): the cookbook biquads, normalised by a0, feedback negated.
MAudioAmp::Section DesignSection(bool highPass, double frequency, double sampleRate, double q)
{
    const double w = frequency * 6.283185307179586 / sampleRate;
    const double c = std::cos(w);
    const double alpha = std::sin(w) / (2.0 * q);
    const double a0 = 1.0 + alpha;
    MAudioAmp::Section s;
    const double edge = highPass ? (1.0 + c) / 2.0 : (1.0 - c) / 2.0;
    s.b0 = edge / a0;
    s.b1 = (highPass ? -(1.0 + c) : 1.0 - c) / a0;
    s.b2 = edge / a0;
    s.f1 = 2.0 * c / a0;
    s.f2 = -(1.0 - alpha) / a0;
    return s;
}

// Stands in for MFilterMultiProcessSamples: the sections as a cascade, one
// state each, in double.
void RunCascade(const MAudioAmp::Section* sections, MAudioAmp::SectionState* states, int count, float* data, int n)
{
    for (int i = 0; i < n; ++i)
    {
        double x = data[i];
        for (int k = 0; k < count; ++k)
        {
            const MAudioAmp::Section& s = sections[k];
            MAudioAmp::SectionState& m = states[k];
            const double y = s.b0 * x + s.b1 * m.x1 + s.b2 * m.x2 + s.f1 * m.y1 + s.f2 * m.y2;
            m.x2 = m.x1;
            m.x1 = x;
            m.y2 = m.y1;
            m.y1 = y;
            x = y;
        }
        data[i] = static_cast<float>(x);
    }
}

// Stands in for MArray_Limit_Float.
void Limit(float* data, int n, float low, float high)
{
    for (int i = 0; i < n; ++i)
        data[i] = data[i] > high ? high : (data[i] < low ? low : data[i]);
}

constexpr int StackSamples = 128;

} // namespace

void MAudioAmp::Initialize(double rate)
{
    sampleRate = rate;
    dcBlockerCount = 2;
    for (int i = 0; i < 2; ++i)
        dcBlocker[i] = DesignSection(true, 20.0, rate, ButterworthQ(i + 1, 2));
    antiAliasCount = 8;
    const double cutoff = 0.5 * rate < 20000.0 ? 0.5 * rate : 20000.0;
    for (int i = 0; i < 8; ++i)
        antiAlias[i] = DesignSection(false, cutoff, Oversampling * rate, ButterworthQ(i + 1, 8));
}

void MAudioAmp::SetParameters(Type::Enum newType, double drive, double character, char newOversample)
{
    const double v = drive * drive;
    type = newType;
    oversample = newOversample != 0;
    saturation.Initialize(newType == Type::Vintage1 ? MSaturationMode::Clip2 : MSaturationMode::Clip3, 0.0, 1, 1);
    saturation.amount = static_cast<float>(v);
    saturation.evenHarmonics = static_cast<float>(2.0 * character + 1.0);
    harmonics.weights[2] = -character * v;
    harmonics.weights[4] = newType == Type::Modern ? 1.2 * v : v;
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
        if (source != nullptr)
            for (int i = 0; i < n; ++i)
                scratch[Oversampling * i] = source[i] * static_cast<float>(Oversampling);
        RunCascade(antiAlias, state.up, antiAliasCount, scratch, m);
        work = scratch;
    }
    else if (source == nullptr)
        std::memset(destination, 0, sizeof(float) * static_cast<size_t>(n));
    else if (source != destination)
        std::memmove(destination, source, sizeof(float) * static_cast<size_t>(n));

    saturation.ProcessSamples(state.saturation, work, work, m, saturation.amount, 0.0);
    MHarmonicGenerator<5>::Process(harmonics, work, m);
    if (type == Type::Modern)
        Limit(work, m, -1.0f, 1.0f);

    if (oversample)
    {
        RunCascade(antiAlias, state.down, antiAliasCount, scratch, m);
        for (int i = 0; i < n; ++i)
            destination[i] = scratch[Oversampling * i];
    }
    vDSP_vsmul(destination, 1, &makeUpGain, destination, 1, static_cast<vDSP_Length>(n));
    RunCascade(dcBlocker, state.dcBlocker, dcBlockerCount, destination, n);
}
