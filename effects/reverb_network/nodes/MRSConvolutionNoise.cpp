/*
 * Builds a decaying noise response for each channel and convolves the channel with it.
 * LoadParameters stores the overrides, Initialize merges them with the settings into a Response
 * and either generates at once or raises a request, and GenerateIR synthesises from a copy and
 * loads the engine that ProcessChannel runs. Forget marks the stored response as missing, which
 * makes the next Initialize generate again. The parameters are shared under a mutex, the generated
 * rate and the request flag through atomics.
 */
#include "reverb_network/nodes/MRSConvolutionNoise.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "convolution/MDeconvolution.h"
#include "filters/MFilter.h"
#include "kernels/MFilterRunners.h"
#include "reverb_network/MRSParameterReader.h"
#include "reverb_network/MRSScratch.h"
#include "reverb_network/nodes/MRSNodeSupport.h"
#include "runtime/MGlobals.h"

namespace MRS
{
using namespace NodeSupport;

namespace
{
constexpr double Ln20000 = 9.903487552536127;
constexpr double Ln20 = 2.995732273553991;
constexpr int GlideStep = 256;

bool Differs(double a, double b)
{
    // An absolute tolerance, so that rounding noise in a recomputed setting does not cause a new
    // response.
    return std::fabs(a - b) >= 1e-10;
}

// Filters buffer in pieces of 256 samples, each with the section designed
// for the piece's start by design(off).
template <class Design>
void Glide(float* buffer, int n, MFilterType::Enum type, double q, double rate, Design design)
{
    MFilter filter;
    // One state serves all pieces: the filter memory carries over each redesign, so the signal
    // runs on across the borders. With n = 1000 the pieces start at 0, 256, 512 and 768, the last
    // being 232 samples long.
    MFilterState state;
    for (int off = 0; off < n; off += GlideStep)
    {
        filter.Initialize(type, 0.0, design(off), rate, q);
        MFilterProcessSamplesFloatPtr(filter, state, buffer + off, buffer + off, std::min(GlideStep, n - off));
    }
}
} // namespace

void ConvolutionNoise::Synthesize(Response const& r, float* b)
{
    int const n = std::max(r.lengthSamples, 1);
    double const fs = r.sampleRate;
    // Shape 0 gives k = 1, an even fall in decibels. Shape 1 gives k = 4, which holds the level
    // longer and drops late; shape -1 gives 0.25, which drops early.
    float const k = static_cast<float>(std::pow(2.0, 2.0 * r.shape));
    double const inv = 1.0 / n;
    b[0] = 0.0f;
    // The draws advance a local copy of the seed, so equal parameters reproduce the same noise.
    std::uint64_t state = r.seed;
    if (k >= 1e-8f)
    {
        for (int i = 1; i < n; ++i)
        {
            double const x = Settings::SignedOf(Settings::Draw(state));
            b[i] = static_cast<float>(std::exp(Db60 * std::pow(i * inv, static_cast<double>(k))) * x);
        }
    }
    else
    {
        // For k below 1e-8, that is a shape below about -13.3, the gain falls by a constant ratio
        // per sample, the same curve as k = 1.
        double const h = std::exp(Db60 / n);
        double gain = 1.0;
        for (int i = 1; i < n; ++i)
        {
            gain *= h;
            b[i] = static_cast<float>(Settings::SignedOf(Settings::Draw(state)) * gain);
        }
    }
    float const* channels[1] = {b};
    // The level is measured on the plain noise, before the glides, so what the filters remove is
    // not made up for.
    float const g = static_cast<float>(2.0 * MDeconvolution::GetAdjustLevelGain(channels, n, 1));
    for (int i = 0; i < n; ++i)
        b[i] *= g;

    // Initialize passes 100000 when the high dampening is off, which skips this filter.
    if (r.highFrequency < 19999.9999)
    {
        // From the top of the band, just below half the rate at low rates.
        double const start = std::log(std::min(20000.0, 0.499 * fs));
        float const p2 = static_cast<float>(std::pow(10.0, r.highCurve));
        double const d = start - std::log(r.highFrequency);
        // The cutoff moves evenly in the logarithm when the curve is 0 (p2 = 1): from 20000 Hz
        // down to 2000 Hz it is at about 6325 Hz halfway. A larger p2 delays the movement.
        Glide(b, n, MFilterType::LowPass, r.highQ, fs,
              [&](int off) { return std::exp(start - std::pow(off * inv, static_cast<double>(p2)) * d); });
    }
    // A disabled low dampening arrives as 0 and stops here, before its logarithm is taken.
    if (r.lowFrequency > 20.0001)
    {
        float const p3 = static_cast<float>(std::pow(10.0, r.lowCurve));
        double const d = std::log(r.lowFrequency) - Ln20;
        Glide(b, n, MFilterType::HighPass, r.lowQ, fs,
              [&](int off) { return std::exp(std::pow(off * inv, static_cast<double>(p3)) * d + Ln20); });
    }
}

// ---------------------------------------------------------------------------

bool ConvolutionNoise::ConvolutionProcessorType::Update(Response const& next)
{
    // Comparison and store share one lock, so a task that is starting copies either the old set or
    // the new one.
    std::lock_guard<std::mutex> hold(parametersLock);
    Response& p = parameters;
    bool const changed = p.lengthSamples != next.lengthSamples || p.seed != next.seed || Differs(p.shape, next.shape) ||
                         Differs(p.sampleRate, next.sampleRate) || Differs(p.highFrequency, next.highFrequency) ||
                         Differs(p.highQ, next.highQ) || Differs(p.highCurve, next.highCurve) ||
                         Differs(p.lowFrequency, next.lowFrequency) || Differs(p.lowQ, next.lowQ) ||
                         Differs(p.lowCurve, next.lowCurve);
    p = next;
    return changed;
}

ConvolutionNoise::Response ConvolutionNoise::ConvolutionProcessorType::GetParameters()
{
    std::lock_guard<std::mutex> hold(parametersLock);
    return parameters;
}

void ConvolutionNoise::ConvolutionProcessorType::GenerateIR(Processor& processor)
{
    // Works on a copy, so the lock is not held during the long synthesis and Initialize can store
    // new values meanwhile.
    Response const r = GetParameters();
    try
    {
        std::vector<float> buffer(static_cast<std::size_t>(std::max(r.lengthSamples, 1)));
        Synthesize(r, buffer.data());
        if (processor.engines.GetCount() > 0)
            processor.engines[0]->Initialize(buffer.data(), static_cast<int>(buffer.size()), true);
        // Stored only after the engine is loaded. If an exception skips it, the old rate stays; on
        // a first attempt that is 0, so the next Initialize sees a difference and generates again.
        generatedRate.store(r.sampleRate, std::memory_order_release);
    }
    catch (...)
    {
        // Out of memory: the engine keeps passing its input through.
    }
}

void ConvolutionNoise::ConvolutionProcessorType::Forget()
{
    // Must come first: a task still running could otherwise fill an engine while it is being
    // cleared below.
    MGlobalsInstance.GetThreadPool().CancelTask(*this, INT_MAX);
    for (Processor* p : {&processorA, &processorB})
    {
        for (auto* s : p->states)
            s->Clear();
        for (auto* e : p->engines)
            e->Clear();
    }
    generationQueued = 0;
    fading = 0;
    fadeSamplesLeft = 0;
    spareReady.store(0, std::memory_order_relaxed);
    regenerationRequest.store(0, std::memory_order_relaxed);
    std::lock_guard<std::mutex> hold(parametersLock);
    // The value -1 is what Initialize tests to generate on its own thread, even if the rate has
    // not changed.
    parameters.lengthSamples = -1;
}

// ---------------------------------------------------------------------------

void ConvolutionNoise::LoadParameters(MStringT<60> parameters)
{
    // The pieces are positional. A missing one leaves its value and flag as they were; a length, Q
    // or frequency of 0 hands the choice back to the settings, while a curve of 0 counts as given.
    ParameterReader reader(parameters);
    MStringT<60> piece;
    if (reader.NextPiece(piece))
        shape = piece.GetDouble();
    if (reader.NextPiece(piece))
    {
        length = std::clamp(piece.GetDouble(), 0.0, 60.0);
        fixedLength = length > 0;
    }
    if (reader.NextPiece(piece))
    {
        highCurve = piece.GetDouble();
        fixedHighCurve = true;
    }
    if (reader.NextPiece(piece))
    {
        highQ = piece.GetDouble();
        fixedHighQ = highQ > 0;
    }
    if (reader.NextPiece(piece))
    {
        highFrequency = piece.GetDouble();
        fixedHighFrequency = highFrequency > 0;
    }
    if (reader.NextPiece(piece))
    {
        lowCurve = piece.GetDouble();
        fixedLowCurve = true;
    }
    if (reader.NextPiece(piece))
    {
        lowQ = piece.GetDouble();
        fixedLowQ = lowQ > 0;
    }
    if (reader.NextPiece(piece))
    {
        lowFrequency = piece.GetDouble();
        fixedLowFrequency = lowFrequency > 0;
    }
}

void ConvolutionNoise::Reset()
{
    for (ConvolutionProcessorType* p : processors)
        p->Forget();
}

void ConvolutionNoise::Initialize(int channel, Settings& settings)
{
    double const fs = settings.sampleRate;
    double const exact = std::nearbyint(fs * (fixedLength ? length : settings.length));
    // A response always has a sample, whatever the rate or length.
    lengthSamples = exact >= 1 ? static_cast<int>(std::min(exact, 1e9)) : 1;
    // Drawn before the early return, so a call with a negative channel advances the shared seed
    // like any other call.
    std::uint32_t const x = Settings::Draw(settings.seed);
    if (channel < 0)
        return;
    while (processors.GetCount() <= channel)
        processors.Add(new ConvolutionProcessorType());
    ConvolutionProcessorType& p = *processors[channel];
    // Has to be read before Update overwrites the stored parameters, or a missing response would
    // go unnoticed.
    Response const before = p.GetParameters();
    bool const now = before.lengthSamples <= 0 || Differs(p.GetGeneratedRate(), fs);

    Response next;
    next.lengthSamples = lengthSamples;
    // Gives the channels different noise from one draw; the product wraps modulo 2^32, so x =
    // 3000000000 on channel 1 becomes 1705032704.
    next.seed = x * static_cast<std::uint32_t>(channel + 1);
    next.shape = shape;
    next.sampleRate = fs;
    bool const high = settings.dampEnabled[1], low = settings.dampEnabled[0];
    // Fixed constants stand in while a dampening is off, so moving its frequency or Q then does
    // not count as a change.
    next.highFrequency = high ? (fixedHighFrequency ? highFrequency : settings.dampFrequency[1]) : 100000.0;
    next.highQ = high ? (fixedHighQ ? highQ : settings.dampQ[1]) : 100000.0;
    next.highCurve = fixedHighCurve ? highCurve : 0.0;
    next.lowFrequency = low ? (fixedLowFrequency ? lowFrequency : settings.dampFrequency[0]) : 0.0;
    next.lowQ = low ? (fixedLowQ ? lowQ : settings.dampQ[0]) : 0.0;
    next.lowCurve = fixedLowCurve ? lowCurve : 0.0;
    // Stores the new set before either branch below, because GenerateIR takes its parameters from
    // there.
    bool const changed = p.Update(next);
    if (now)
        p.MProcessorCrossFaded::Initialize(1, fs);
    else if (changed)
        p.regenerationRequest.store(1, std::memory_order_release);
}

void ConvolutionNoise::ProcessChannel(int channel, float* in, float* out, int samples)
{
    if (samples <= 0)
        return;
    if (channel < 0 || channel >= processors.GetCount())
    {
        // A channel that Initialize has not prepared has no processor and stays dry.
        PassThrough(in, out, samples);
        return;
    }
    ConvolutionProcessorType& p = *processors[channel];
    // Both responses read the input during a fade: it is kept apart.
    ProcessApart(in, out, samples,
                 [&](float* from, float* to, int n)
                 {
                     float const* inputs[1] = {from};
                     float* outputs[1] = {to};
                     p.ProcessSamples(inputs, outputs, n);
                 });
}

void ConvolutionNoise::ProcessMultiChannel(float** in, float** out, int samples, int channels)
{
    for (int ch = 0; ch < channels; ++ch)
        ProcessChannel(ch, in[ch], out[ch], samples);
}
} // namespace MRS
