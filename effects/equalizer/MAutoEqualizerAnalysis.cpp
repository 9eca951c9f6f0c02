/*
 * Measures long-term spectra and turns a correction curve into something a fit can use. Audio
 * blocks enter through Feed, which passes them to the accumulator; every full frame is windowed,
 * transformed and added to the power sums. StartAnalysis prepares the buffers, requests a reset
 * and only then raises the analysing flag; FinishAnalysis lowers it, waits for a running Feed and
 * collects the averaged points. The analysing and feeding flags are what keeps the main thread and
 * the audio thread apart, so their order matters. PreprocessTarget and Store work on the settings
 * and results between analyses.
 */
#include "equalizer/MAutoEqualizerAnalysis.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "envelopes/MEnvelopeComputer.h"
#include "files/MFile.h"
#include "xml/MXmlStore.h"

namespace MAutoEqualizerAnalysisPrivate
{
constexpr double Pi = 3.14159265358979323846;
constexpr MStringKey TargetAnalysisDefinedKey("TargetAnalysisDefined");
constexpr MStringKey SourceAnalysisDefinedKey("SourceAnalysisDefined");
constexpr MStringKey NeverAmplifyKey("NeverAmplify");
constexpr int SpectrumBytes = MAutoEqualizerAnalysis::Points * int(sizeof(float));

// A spectrum as its blob of little-endian floats (the in-memory form on the
// little-endian machines this builds for).
void StoreSpectrum(MXmlStore& store, char const* name, float* spectrum)
{
    static_assert(sizeof(float) == 4);
    MXmlStore child(store, MStringT<60>(name));
    const int read = child.StoreBinary(spectrum, SpectrumBytes, 0);
    // A short blob keeps its whole floats and the rest becomes silence: 2048 bytes read leave 512
    // points and zero the other 512. Dividing by 4 drops a float that was read only in part.
    if (store.IsLoading() && read < SpectrumBytes)
        std::fill(spectrum + read / 4, spectrum + MAutoEqualizerAnalysis::Points, 0.0f);
}
} // namespace MAutoEqualizerAnalysisPrivate

void MAutoEqualizerAccumulator::Prepare(double rate)
{
    sampleRate = rate;
    fft.SetSize(FFTSize);
    window.SetCountZeroIfChanged(FFTSize);
    // Divided by FFTSize and not FFTSize - 1, which makes the window periodic: two copies shifted
    // by Hop add up to 1, so samples in the overlap weigh the same.
    for (int i = 0; i < FFTSize; ++i)
        window[i] = float(0.5 - 0.5 * std::cos(2.0 * MAutoEqualizerAnalysisPrivate::Pi * i / FFTSize));
    fifo.SetCountZeroIfChanged(FFTSize);
    frame.SetCountZeroIfChanged(FFTSize);
    power.SetCountZeroIfChanged(FFTSize / 2);
    bins.SetCountZeroIfChanged(FFTSize / 2);
    // The upper end is held to half the sample rate: 44100 Hz gives 20000, 32000 Hz gives 16000.
    convertor.Initialize(FFTSize, Points, rate, 20.0, std::min(20000.0, double(int(rate) / 2)));
    Clear();
}

// The fifo keeps its old samples; with filled at 0 they are overwritten before the next frame is
// taken.
void MAutoEqualizerAccumulator::Clear() noexcept
{
    std::fill(power.GetData(), power.GetData() + power.GetCount(), 0.0);
    filled = 0;
    frames = 0;
}

// Works on a copy, because the transform overwrites its input while the second half of the fifo is
// needed again. The first frame takes 4096 samples and each later one 2048 more, so 10240 samples
// make 4 frames.
void MAutoEqualizerAccumulator::TakeFrame() noexcept
{
    float* f = frame.GetData();
    const float* x = fifo.GetData();
    const float* w = window.GetData();
    for (int i = 0; i < FFTSize; ++i)
        f[i] = x[i] * w[i];
    fft.Forward(f);
    // Twice the spectrum: DC and Nyquist in the first pair.
    double* p = power.GetData();
    // The factor 0.25 undoes the doubled amplitude in the power. Only DC goes into bin 0; the
    // Nyquist value in f[1] is not summed.
    p[0] += 0.25 * double(f[0]) * double(f[0]);
    for (int k = 1; k < FFTSize / 2; ++k)
        p[k] += 0.25 * (double(f[2 * k]) * f[2 * k] + double(f[2 * k + 1]) * f[2 * k + 1]);
    ++frames;
    std::memmove(fifo.GetData(), fifo.GetData() + Hop, sizeof(float) * (FFTSize - Hop));
    filled = FFTSize - Hop;
}

void MAutoEqualizerAccumulator::Add(float const* const* channels, int count, int channelCount, int mode) noexcept
{
    // Read plainly first: the block that finds no request needs no locked
    // exchange.
    if (resetRequested.load(std::memory_order_acquire) && resetRequested.exchange(false, std::memory_order_acq_rel))
        Clear();
    // The reset above comes first, so it is carried out even when the block itself is rejected.
    // The fifo has another size until Prepare has run.
    if (channels == nullptr || channelCount <= 0 || fifo.GetCount() != FFTSize)
        return;
    // A bus without buffers (an unconnected side chain) adds nothing.
    for (int c = 0; c < channelCount; ++c)
        if (channels[c] == nullptr)
            return;
    float* x = fifo.GetData();
    for (int i = 0; i < count; ++i)
    {
        float v;
        // A mode the block cannot serve falls through to the first channel: the second channel or
        // the mean of a mono block both read channel 0.
        if (mode == SecondChannel && channelCount > 1)
            v = channels[1][i];
        else if (mode == MeanOfChannels && channelCount == 2)
            v = channels[0][i] * 0.5f + channels[1][i] * 0.5f;
        else if (mode == MeanOfChannels && channelCount > 2)
        {
            float sum = 0.0f;
            for (int c = 0; c < channelCount; ++c)
                sum += channels[c][i];
            v = sum * (1.0f / float(channelCount));
        }
        else
            v = channels[0][i];
        x[filled++] = v;
        if (filled == FFTSize)
            TakeFrame();
    }
}

void MAutoEqualizerAccumulator::Collect(float* points)
{
    // A request still pending here means no Add has run since it was made, so the sums belong to
    // an earlier analysis and must not be reported.
    if (resetRequested.exchange(false, std::memory_order_acq_rel))
        Clear();
    if (frames == 0 || bins.GetCount() != FFTSize / 2)
    {
        std::fill(points, points + Points, 0.0f);
        return;
    }
    // The window's power gain, so that a sine of amplitude a reads a / 2 in
    // its bin whatever the frame count.
    const double norm = 2.0 / FFTSize;
    // For a sine of amplitude 1 centred on a bin, the root mean power is 1024, and 1024 * 2 / 4096
    // gives 0.5.
    for (int k = 0; k < FFTSize / 2; ++k)
        bins[k] = float(std::sqrt(power[k] / frames) * norm);
    convertor.ConvertMagnitudes(bins.GetData(), points, 0, 0);
}

MAutoEqualizerAnalysis::MAutoEqualizerAnalysis()
    : adaptionFrequencyMin(20.0, 20.0, 20000.0), adaptionFrequencyMax(20000.0, 20.0, 20000.0),
      spaceInMixLimit(-40.0, -100.0, 0.0)
{
    std::fill(targetSpectrum, targetSpectrum + Points, 0.0f);
    std::fill(sourceSpectrum, sourceSpectrum + Points, 0.0f);
    autoEqEnvelope.AddEnvelopePoints(0.0, 1.0);
    frequencies.Initialize(Points, 20.0, 20000.0);
}

MAutoEqualizerAnalysis::~MAutoEqualizerAnalysis() = default;

// The spectra themselves are left as they are; the defined flags decide whether they count.
void MAutoEqualizerAnalysis::Initialize()
{
    neverAmplify = 0;
    targetDefined = 0;
    sourceDefined = 0;
    analysing.store(false);
    analysingSource = 0;
    sideChain = 0;
    blocked = 0;
}

void MAutoEqualizerAnalysis::ActualiseGUI()
{
    const bool a = IsAnalysing();
    const bool s = analysingSource != 0;
    const bool c = blocked != 0;
    guiState.liveGraph = a;
    guiState.targetGraph = !a && targetDefined;
    guiState.sourceGraph = !a && sourceDefined && !c;
    guiState.sourceCurveGraph = c;
    // The button of the running analysis stays enabled, since the same button ends it.
    guiState.targetButtonEnabled = !(a && s) && !c;
    guiState.sourceButtonEnabled = !a || s || c;
    guiState.sourceButtonSwitched = a && s;
    guiState.equalizeButtonsEnabled = !a && targetDefined && sourceDefined && !c;
}

MStringT<60> MAutoEqualizerAnalysis::GetComparisonFolder()
{
    return MFile::GetDataPath_User(MStringT<60>("Comparisons"), 0);
}

void MAutoEqualizerAnalysis::Actualise(double rate, char)
{
    sampleRate = rate;
    if (rate >= 1.0 && !IsAnalysing())
        dueRate = rate;
}

bool MAutoEqualizerAnalysis::StartAnalysis(bool source, bool fromSideChain)
{
    if (IsAnalysing())
        return false;
    // Made as the last Actualise asked for (or, never asked, for the rate
    // at hand); the reset that a preparation includes is the one the
    // request below carries out again.
    if (dueRate >= 1.0)
    {
        accumulator.Prepare(dueRate);
        dueRate = 0.0;
    }
    else if (accumulator.GetSampleRate() < 1.0 && sampleRate >= 1.0)
        accumulator.Prepare(sampleRate);
    // The source flags and the reset request are written before the analysing flag. A Feed that
    // sees the flag set therefore also sees which input to read and that it must start from
    // nothing.
    analysingSource = source ? 1 : 0;
    sideChain = fromSideChain ? 1 : 0;
    accumulator.RequestReset();
    analysing.store(true);
    return true;
}

void MAutoEqualizerAnalysis::FinishAnalysis(float* out)
{
    analysing.store(false);
    // A block that saw the flag set may still be adding: wait for it (the
    // audio thread never waits for this one).
    while (feeding.load())
        std::this_thread::yield();
    accumulator.Collect(out);
}

void MAutoEqualizerAnalysis::Feed(float const* const* main, float const* const* side, int count,
                                  int channelCount) noexcept
{
    // Feed raises feeding and then reads analysing, while FinishAnalysis lowers analysing and then
    // reads feeding. With the default sequentially consistent order at least one side sees the
    // other's write. Weaker ordering or swapped lines could let Collect run during an Add.
    feeding.store(true);
    if (analysing.load())
        accumulator.Add(sideChain ? side : main, count, channelCount, channelMode);
    feeding.store(false);
}

// The curve must hold 1024 values: the count is not used. First j and l become the first and last
// points inside the adaption range, then the outside is filled, and the later steps build on that.
void MAutoEqualizerAnalysis::PreprocessTarget(float* curve, int, float fill)
{
    const int n = Points;
    float const* f = frequencies.GetFrequencies();
    const double minimum = adaptionFrequencyMin.GetValue();
    const double maximum = adaptionFrequencyMax.GetValue();
    int j = n - 1;
    for (int k = 0; k < n; ++k)
        if (!(double(f[k]) < minimum - 1e-10))
        {
            j = k;
            break;
        }
    int l = 0;
    for (int k = n - 1; k >= 0; --k)
        if (!(double(f[k]) - 1e-10 > maximum))
        {
            l = k;
            break;
        }
    const float low = fill == NoFill ? curve[j] : fill;
    const float high = fill == NoFill ? curve[l] : fill;
    for (int k = 0; k < j; ++k)
        curve[k] = low;
    for (int k = l; k < n; ++k)
        curve[k] = high;
    if (neverAmplify)
    {
        // The maximum is taken over the filled points too, and they move with the rest. A curve
        // from -2 to +5 dB becomes -7 to 0.
        const float top = *std::max_element(curve, curve + n);
        for (int k = 0; k < n; ++k)
            curve[k] -= top;
    }
    if (j >= l)
        return;
    const float mn = *std::min_element(curve + j, curve + l);
    const float mx = *std::max_element(curve + j, curve + l);
    // A flat range is left unshaped. Past this test mn and mx differ, so a is above zero and can
    // divide.
    if (!(mx > mn))
        return;
    const double a = std::max(std::fabs(double(mx)), std::fabs(double(mn)));
    MEnvelopeComputer transfer(autoEqEnvelope);
    for (int m = j; m <= l && m < n; ++m)
    {
        const double v = curve[m];
        // The transfer curve works on magnitudes relative to the largest, and the sign is put back
        // afterwards. With a = 12 a point of -6 asks for the curve at 0.5; an answer of 0.25 makes
        // it -3.
        const double shaped = a * transfer.Get(std::fabs(v) / a);
        curve[m] = float(v < 0.0 ? -shaped : (v > 0.0 ? shaped : 0.0 * shaped));
    }
}

void MAutoEqualizerAnalysis::Store(MXmlStore& store)
{
    using namespace MAutoEqualizerAnalysisPrivate;
    // The flag goes first because, when loading, its value decides whether a spectrum is read at
    // all.
    store.Store(TargetAnalysisDefinedKey, targetDefined);
    if (targetDefined)
        StoreSpectrum(store, "TargetAnalysis", targetSpectrum);
    store.Store(SourceAnalysisDefinedKey, sourceDefined);
    if (sourceDefined)
        StoreSpectrum(store, "SourceAnalysis", sourceSpectrum);
    if (store.IsSaving())
    {
        if (neverAmplify)
            store.Store(NeverAmplifyKey, neverAmplify);
    }
    else
    {
        // The key is written only when set, so its absence must mean off; without this line a load
        // would keep the previous setting.
        neverAmplify = 0;
        store.Store(NeverAmplifyKey, neverAmplify);
    }
    {
        MXmlStore child(store, MStringT<60>("AdaptionFrequencyMin"));
        adaptionFrequencyMin.Store(child);
    }
    {
        MXmlStore child(store, MStringT<60>("AdaptionFrequencyMax"));
        adaptionFrequencyMax.Store(child);
    }
    {
        MXmlStore child(store, MStringT<60>("SpaceInMixLimit"));
        spaceInMixLimit.Store(child);
    }
    {
        MXmlStore child(store, MStringT<60>("AutoEqEnvelope"));
        autoEqEnvelope.Store(child, 1);
        // An envelope loaded without points gets the same starting points as in the constructor,
        // so PreprocessTarget has a curve to evaluate.
        if (store.IsLoading() && autoEqEnvelope.items.GetCount() == 0)
            autoEqEnvelope.AddEnvelopePoints(0.0, 1.0);
    }
    if (store.IsSaving() || store.HasChild(MStringT<60>("SourceAnalysisEnvelope")))
    {
        MXmlStore child(store, MStringT<60>("SourceAnalysisEnvelope"));
        sourceAnalysisEnvelope.Store(child, 1);
    }
    // Marks the accumulator to be made anew at the next analysis; it does nothing while one runs.
    if (store.IsLoading())
        Actualise(sampleRate, 1);
}
