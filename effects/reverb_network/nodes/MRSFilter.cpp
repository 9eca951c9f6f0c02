/*
 * Runs one filter per channel over float samples, with variants that differ in where the
 * coefficients come from: parsed parameters, the node settings' dampening values, or random draws.
 * Initialize stores a channel's values and grows its lists, and ProcessChannel then reads them,
 * passing the signal through for channels not yet set up. A negative channel leaves the
 * per-channel lists untouched, though the shelf and all-pass kinds still take their random draws
 * for it. The modulated all-pass stores base values in Initialize and works out its coefficients
 * while processing.
 */
#include "reverb_network/nodes/MRSFilter.h"

#include <algorithm>
#include <cmath>

#include "kernels/MFilterRunners.h"
#include "reverb_network/MRSParameterReader.h"
#include "reverb_network/nodes/MRSNodeSupport.h"
#include "text/MKeywordResolver.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{
constexpr double Ln2 = 0.6931471805599453;
// The words a filter text may name: the first ten type names.
constexpr int TypeWordCount = 10;

// 20 x 1000^u Hz: log-uniform in [20, 20000).
double DrawnFrequency(Settings& settings) noexcept
{
    return std::exp(2.9957322735539913 + 6.907755278982137 * settings.RandomUnit());
}

// Squaring the draw favours low Q: with largest = 10, a draw of 0.5 gives 0.25 * 9.95 + 0.05 =
// 2.54, not the midpoint of about 5.
double DrawnQ(Settings& settings, double largest) noexcept
{
    double const v = settings.RandomUnit();
    return v * v * (largest - 0.05) + 0.05;
}
} // namespace

// ---------------------------------------------------------------------------

void FilterBase::EnsureChannel(int channel)
{
    EnsureObject(filters, channel, MFilter());
    EnsureEntry(filterStates, channel);
}

bool FilterBase::HasChannel(int channel) const noexcept
{
    return channel >= 0 && channel < filters.GetCount() && channel < filterStates.GetCount();
}

// Clears the signal memory only; the coefficients stay, so processing can go on without another
// Initialize.
void FilterBase::Reset()
{
    for (int i = 0; i < filterStates.GetCount(); ++i)
        filterStates[i] = MFilterState();
}

void FilterBase::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    if (enabled && HasChannel(channel))
        MFilterProcessSamplesFloatPtr(filters[channel], filterStates[channel], in, out, samples);
    else
        PassThrough(in, out, samples);
}

void FilterBase::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}

// ---------------------------------------------------------------------------

int Filter::TypeOf(MStringT<60> const& word)
{
    // Built once, on the first call, and shared by all later ones. Both an empty word and an
    // unknown one end up as Peak.
    static MKeywordResolver<TypeWordCount, 2, int> resolver(MFilterType::Names);
    if (word.IsEmpty())
        return MFilterType::Peak;
    int const type = resolver.Get(word);
    return type < 0 ? MFilterType::Peak : type;
}

// Pieces are read in a fixed order: frequency, type, Q, gain. A value whose piece is missing keeps
// what it had.
void Filter::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        frequency = std::max(piece.GetDouble(), 1.0);
    if (reader.NextPiece(piece))
        type = TypeOf(piece);
    if (reader.NextPiece(piece))
        q = std::clamp(piece.GetDouble(), 0.01, 100.0);
    if (reader.NextPiece(piece))
        gain = std::clamp(piece.GetDouble(), -100.0, 100.0);
}

void Filter::Initialize(int channel, Settings& settings)
{
    if (channel < 0)
        return;
    EnsureChannel(channel);
    double const rate = settings.sampleRate;
    // The cap keeps the frequency below half the sample rate: at 48000 Hz, a request for 30000
    // becomes 23952.
    filters[channel].Initialize(static_cast<MFilterType::Enum>(type), gain, std::min(frequency, 0.499 * rate), rate, q);
}

// ---------------------------------------------------------------------------

void FilterL::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        frequencyParameter = std::max(piece.GetDouble(), 1.0);
    if (reader.NextPiece(piece))
        qParameter = std::clamp(piece.GetDouble(), 0.01, 100.0);
}

void FilterL::InitializeShelf(int channel, Settings& settings, int side, MFilterType::Enum shelf)
{
    // Set before the early return below, so ProcessChannel turns to pass-through when this side's
    // dampening is off.
    enabled = settings.dampEnabled[side];
    double spreadF = 1.0;
    // The parameter is a spread in octaves, since exp(x * Ln2) is 2^x: with 1 and a draw of 0.5,
    // 1000 Hz becomes about 1414 Hz. A spread of zero takes no random number.
    if (std::fabs(frequencyParameter) >= 1e-10)
        spreadF = std::exp(frequencyParameter * Ln2 * settings.RandomSigned());
    double spreadQ = 1.0;
    if (std::fabs(qParameter) >= 1e-10)
        spreadQ = std::exp(qParameter * Ln2 * settings.RandomSigned());
    // Comes after the draws, so the random sequence advances equally whether or not the side is
    // enabled or the channel is valid.
    if (!enabled || channel < 0)
        return;
    EnsureChannel(channel);
    double const rate = settings.sampleRate;
    double f = std::min(0.49999 * rate, spreadF * settings.dampFrequency[side]);
    f = std::max(f, 20.0);
    filters[channel].Initialize(shelf, settings.dampGain[side], f, rate, spreadQ * settings.dampQ[side]);
}

void FilterL::Initialize(int channel, Settings& settings)
{
    InitializeShelf(channel, settings, 0, MFilterType::LowShelf);
}

void FilterH::Initialize(int channel, Settings& settings)
{
    InitializeShelf(channel, settings, 1, MFilterType::HighShelf);
}

// ---------------------------------------------------------------------------

void FilterA::UpdateRequirements(GeneratorSettings const&, Requirements& requirements)
{
    requirements.inputCount += 3;
}

double FilterA::DrawFrequency(Settings& settings) const noexcept
{
    // A parameter of practically zero means a random frequency; any other value is used as it is
    // and takes no draw.
    return std::fabs(frequencyParameter) < 1e-10 ? DrawnFrequency(settings) : frequencyParameter;
}

double FilterA::DrawQ(Settings& settings) const noexcept
{
    // Here the Q parameter is the upper end of the draw, not the Q itself, and one random number
    // is always used.
    return DrawnQ(settings, qParameter);
}

void FilterA::Initialize(int channel, Settings& settings)
{
    enabled = true;
    // Frequency is drawn before Q, and both before the channel check; changing that order would
    // give other values from the same random sequence.
    double const f = DrawFrequency(settings);
    double const q = DrawQ(settings);
    if (channel < 0)
        return;
    EnsureChannel(channel);
    double const rate = settings.sampleRate;
    filters[channel].Initialize(MFilterType::AllPass, 0.0, std::min(f, 0.499 * rate), rate, q);
}

// ---------------------------------------------------------------------------

void FilterAMod::LoadParameters(MStringT<60> parameters)
{
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        frequencyDepth = std::clamp(piece.GetDouble(), -10.0, 10.0);
    if (reader.NextPiece(piece))
        qDepth = std::clamp(piece.GetDouble(), -10.0, 10.0);
    if (reader.NextPiece(piece))
    {
        rate = piece.GetDouble();
        fixedRate = true;
    }
    // The rest, after the third separator, holds the all-pass values.
    int separators = 0;
    // In "1;0.5;0.2;800;2" the third separator is at index 9, so "800;2" is handed on. If nothing
    // follows that separator, the all-pass values stay as they are.
    for (int i = 0; i < parameters.GetLength(); ++i)
    {
        if (parameters[i] != u';' || ++separators < 3)
            continue;
        if (i + 1 < parameters.GetLength())
            FilterL::LoadParameters(parameters.GetSubString(i + 1, parameters.GetLength() - i - 1));
        break;
    }
}

void FilterAMod::Reset()
{
    FilterBase::Reset();
    for (int i = 0; i < phases.GetCount(); ++i)
        phases[i] = 0.0;
}

void FilterAMod::Initialize(int channel, Settings& settings)
{
    enabled = true;
    sampleRate = settings.sampleRate;
    double const f = DrawFrequency(settings);
    double const q = DrawQ(settings);
    double speed = rate;
    if (!fixedRate)
    {
        double const w = settings.RandomUnit();
        // Squaring favours slow rates; the result lies from 0.1 up to 1.1 cycles per second.
        speed = w * w + 0.1;
    }
    if (channel < 0)
        return;
    EnsureEntry(baseFrequencies, channel);
    baseFrequencies[channel] = f;
    EnsureEntry(baseQs, channel);
    baseQs[channel] = q;
    EnsureEntry(phases, channel);
    EnsureEntry(phaseSteps, channel);
    // Radians per sample. The filter itself gets no coefficients here, because ProcessChannel sets
    // them before each chunk.
    phaseSteps[channel] = speed * TwoPi / sampleRate;
    EnsureChannel(channel);
}

void FilterAMod::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (!HasChannel(channel) || channel >= phases.GetCount() || channel >= phaseSteps.GetCount() ||
        channel >= baseFrequencies.GetCount() || channel >= baseQs.GetCount())
    {
        if (samples > 0)
            PassThrough(in, out, samples);
        return;
    }
    MFilter& filter = filters[channel];
    MFilterState& state = filterStates[channel];
    double phase = phases[channel];
    double const step = phaseSteps[channel];
    double const base = baseFrequencies[channel];
    double const baseQ = baseQs[channel];
    while (samples > 0)
    {
        // The coefficients hold for at most 32 samples, then follow the sine again. The filter
        // state carries over between chunks, so only the coefficients change at the boundary.
        int const m = std::min(samples, 32);
        double const e = std::sin(phase) * Ln2;
        // The depth is in octaves: with depth 1 and a base of 1000 Hz, the frequency swings
        // between 500 and 2000 Hz.
        double f = std::min(0.49999 * sampleRate, std::exp(frequencyDepth * e) * base);
        // The upper limit is applied last, so it wins over the 20 Hz floor at very low sample
        // rates.
        f = std::min(0.4999999999 * sampleRate, std::max(f, 20.0));
        double const q = std::max(std::min(std::exp(qDepth * e) * baseQ, 10.0), 0.01);
        filter.Initialize(MFilterType::AllPass, 0.0, f, sampleRate, q);
        MFilterProcessSamplesFloatPtr(filter, state, in, out, m);
        // Advances by the samples actually run, so a short last chunk keeps the modulation speed
        // right.
        phase += m * step;
        in += m;
        out += m;
        samples -= m;
    }
    // Wrapping keeps the stored phase small over long runs, so adding the tiny step loses no
    // precision. fmod keeps the sign, so -0.5 is then stored as about 5.78.
    phase = std::fmod(phase, TwoPi);
    phases[channel] = phase < 0 ? phase + TwoPi : phase; // a negative rate runs backwards
}

void FilterAMod::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
