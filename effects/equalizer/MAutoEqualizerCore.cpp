/*
 * Turns two measured spectra into equalizer bands. AnalyseAsSource and OnAnalyse each start or end
 * a measurement; once both spectra are defined, Equalize builds the correction curve, copies the
 * settings into the task and queues it. The worker then runs FitAndWrite, which fits filters and
 * hands them to WriteBands. WaitForFit must be called to learn of a failure, as it moves the
 * task's error into lastMessage. PerformEqualization and PerformRemoveResonances do their work
 * directly on the calling thread.
 */
#include "equalizer/MAutoEqualizerCore.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "MPluginServices.h"
#include "equalizer/MDynamicEqPluginProcessor.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "text/MKeywordResolver.h"
#include "threads/MLock.h"
#include "xml/MXmlStore.h"

namespace MAutoEqualizerCorePrivate
{
constexpr MStringKey MaxAdaptionBarsKey("MaxAdaptionBars");
constexpr MStringKey DisablePassNotchKey("DisablePassNotch");
constexpr MStringKey ResonancePeakFiltersKey("ResonancePeakFilters");
constexpr MStringKey AdaptionAlgorithmKey("AdaptionAlgorithm");
constexpr const char* NothingToEqualize =
    "There is nothing to equalize, because the analysis shows it is already perfect.";
constexpr const char* SeparationHint = "Since you are trying to separate, you may want to use Settings/Space in mix "
                                       "limit controller to increase the requested separation limit.";
constexpr const char* FitRunning = "An equalization is still being computed.";
constexpr const char* InvalidSource = "Invalid source data. Please perform analysis.";
// The width ratio of Q 10, the resonance bands' width.
constexpr double ResonanceWidth = 0.06312892586704236;

// Maps Q to the band's width setting, falling from 1 at Q 0.05 to 0 at Q 20. Q 10 gives about
// (-0.501)^4 = 0.063, the constant above. Beyond Q 20 the even power makes the result rise again.
double WidthRatio(double q)
{
    const double r = 0.050125313283208024 * q - 1.0025062656641606;
    return (r * r) * (r * r);
}

// A spectrum made ready for the correction curve: normalised to its
// largest value and in dB (floor -200).
void PrepareSpectrum(float const* spectrum, float* out)
{
    const int n = MAutoEqualizerAnalysis::Points;
    std::copy(spectrum, spectrum + n, out);
    const float top = *std::max_element(out, out + n);
    // Skips the division for near silence, where every point then ends at the -200 floor.
    // Otherwise only the shape counts, not the level: with a peak of 0.5, a point of 0.05 becomes
    // 0.1 and so -20 dB.
    if (std::fabs(top) >= 1e-10f)
        for (int k = 0; k < n; ++k)
            out[k] /= top;
    for (int k = 0; k < n; ++k)
    {
        const double v = out[k] > 0.0f ? 20.0 * std::log10(double(out[k])) : -200.0;
        out[k] = float(std::max(v, -200.0));
    }
}

// The algorithm of a stored name (the keyword resolver's matching); anything else
// (an empty text too) is "Default".
int AlgorithmOfName(MStringT<60> const& text)
{
    static MKeywordResolver<MFAAlgorithm::Count, 2, int> resolver(MFAAlgorithm::Names);
    const int found = text.IsEmpty() ? -1 : resolver.Get(text);
    return found >= 0 && found < MFAAlgorithm::Count ? found : int(MFAAlgorithm::Default);
}
} // namespace MAutoEqualizerCorePrivate

MAutoEqualizerCore::MAutoEqualizerCore() : maxAdaptionBars(4, 1, 32), task(*this)
{
    autoEqEnvelope.AddEnvelopePoints(0.0, 1.0);
}

MAutoEqualizerCore::~MAutoEqualizerCore()
{
    // The worker uses this object's fitter, equalizer and task, so none of them may go before it
    // has finished.
    WaitForFit();
}

void MAutoEqualizerCore::UpdateEnableEqProcessing()
{
    if (equalizer != nullptr)
        equalizer->eqProcessingEnabled.store(!IsAnalysing(), std::memory_order_release);
}

// Acts as a switch: the first call starts the source analysis, the next one ends it and keeps the
// result. It refuses while a target analysis runs.
bool MAutoEqualizerCore::AnalyseAsSource(char fromSideChain)
{
    if (IsAnalysing() && !analysingSource)
        return false;
    if (IsAnalysing())
    {
        FinishAnalysis(sourceSpectrum);
        sourceDefined = 1;
        analysingSource = 0;
    }
    else
    {
        // From the start until the end of the analysis Equalize refuses, so it cannot use the
        // previous spectrum by mistake.
        sourceDefined = 0;
        StartAnalysis(true, fromSideChain != 0);
    }
    // Must follow the start or finish above, because it reads the analysing flag they change.
    UpdateEnableEqProcessing();
    ActualiseGUI();
    return true;
}

bool MAutoEqualizerCore::OnAnalyse()
{
    if (IsAnalysing() && analysingSource)
        return false;
    if (IsAnalysing())
    {
        FinishAnalysis(targetSpectrum);
        targetDefined = 1;
    }
    else
    {
        targetDefined = 0;
        StartAnalysis(false, false);
    }
    analysingSource = 0;
    UpdateEnableEqProcessing();
    ActualiseGUI();
    return true;
}

void MAutoEqualizerCore::BuildCurve(float* curve, char separate) const
{
    float t[Points];
    float s[Points];
    MAutoEqualizerCorePrivate::PrepareSpectrum(targetSpectrum, t);
    MAutoEqualizerCorePrivate::PrepareSpectrum(sourceSpectrum, s);
    const float limit = float(spaceInMixLimit.GetValue());
    // Plain matching takes the difference: source -10 and target -16 give +6 dB. Separating only
    // cuts, where the source is above the limit. With a limit of -40, source -10 and target -5 the
    // target may reach -40 + 10 = -30, so the curve is -25. A source of -60 allows 0, which leaves
    // the target unchanged.
    for (int k = 0; k < Points; ++k)
        curve[k] = separate ? std::min(t[k], limit - std::max(s[k], limit)) - t[k] : s[k] - t[k];
}

// True means the fit was queued, not that it succeeded.
bool MAutoEqualizerCore::Equalize(char separate)
{
    using namespace MAutoEqualizerCorePrivate;
    if (!sourceDefined || !targetDefined)
        return false;
    // The worker reads the task's curve and settings without a lock, so they may be filled only
    // while the task is idle.
    if (task.GetState() != MThreadPool::Task::Idle)
    {
        lastMessage = MStringT<60>(FitRunning);
        return false;
    }
    lastMessage = MStringT<60>();
    task.error = MStringT<60>();
    BuildCurve(task.curve, separate);
    float largest = 0.0f;
    for (float v : task.curve)
        largest = std::max(largest, std::fabs(v));
    // Judged on the raw curve, before the range, never amplify and the transfer curve change it: a
    // largest deviation below 0.01 dB counts as equal.
    if (!(largest >= 0.01f))
    {
        lastMessage = MStringT<60>(NothingToEqualize);
        if (separate)
            lastMessage << MStringT<60>("\n\n") << MStringT<60>(SeparationHint);
        return false;
    }
    // The settings are read here, on the thread that changes them; the
    // worker only fits and writes.
    PreprocessTarget(task.curve, Points, 0.0f);
    task.sampleRate = sampleRate;
    task.bands = GetBandLimit();
    task.allowPassNotch = disablePassNotch == 0 ? 1 : 0;
    task.algorithm = adaptionAlgorithm;
    MThreadPool& pool = MGlobalsInstance.GetThreadPool();
    pool.Initialize(-1);
    pool.AddTask(task, 2, 0);
    return true;
}

void MAutoEqualizerCore::WaitForFit()
{
    // The worker writes task.error, so it may be read only after this wait.
    task.TaskWait(false);
    if (!task.error.IsEmpty())
    {
        lastMessage = task.error;
        task.error = MStringT<60>();
    }
    else if (lastMessage == MStringT<60>(MAutoEqualizerCorePrivate::FitRunning))
        lastMessage = MStringT<60>();
}

void MAutoEqualizerCore::FitTask::ProcessTask()
{
    // An MException must end here, since the worker thread has no caller that could show it; the
    // text travels back through error.
    try
    {
        core.FitAndWrite(curve, sampleRate, bands, allowPassNotch, algorithm);
    }
    catch (MException const& e)
    {
        // Nothing was written; without a control the error log tells.
        error = e.GetMessage();
        MPluginShowMessage(e.GetMessage());
    }
}

int MAutoEqualizerCore::GetBandLimit() const
{
    const int bands = equalizer != nullptr ? equalizer->GetBandPointCount() : 0;
    // The inner max keeps the upper bound at 1 or more, as std::clamp needs it no lower than the
    // lower bound. A setting of 32 on 8 bands gives 8; without an equalizer the limit is 1.
    return std::clamp(maxAdaptionBars.GetValue(), 1, std::max(bands, 1));
}

// Replaces the equalizer's whole band set: the first count bands start from fresh defaults, and
// write fills in what differs. Bands beyond count are only switched off and keep their other
// values. A count above the number of bands is harmless, as the loop runs over the bands.
template <class Write>
void MAutoEqualizerCore::WriteBands(int count, Write&& write)
{
    if (equalizer == nullptr)
        return;
    equalizer->InitEqualizerGraph(0);
    {
        MLockerT<1> lock(equalizer->GetSynchronizer(), true, 1);
        const MDynamicEqualizerBase::BandPoint fresh;
        const int bands = equalizer->bands.GetCount();
        for (int i = 0; i < bands; ++i)
        {
            auto& band = equalizer->bands[i];
            if (i < count)
            {
                band = fresh;
                band.Enabled = 1;
                write(i, band);
                band.order = 5;
                // Comes after write and the order, so that the copies are taken from the finished
                // band.
                band.TakeProcessingCopies();
            }
            else
                band.Enabled = 0;
        }
    }
    // The bands reach the audio path through a rebuild.
    equalizer->RequestInitialize();
    equalizer->needsInitialize.store(1, std::memory_order_release);
}

void MAutoEqualizerCore::PerformEqualization(float* curve, int count)
{
    PreprocessTarget(curve, count, 0.0f);
    FitAndWrite(curve, sampleRate, GetBandLimit(), disablePassNotch == 0 ? 1 : 0, adaptionAlgorithm);
}

void MAutoEqualizerCore::FitAndWrite(float* curve, double rate, int bandLimit, char allowPassNotch, int algorithm)
{
    // Written as a negation so that NaN is refused too. The throw comes before any band is
    // touched. ProcessTask catches it, while PerformEqualization passes it on to its caller.
    if (!(rate >= 1.0))
        throw MException(MStringT<60>(MAutoEqualizerCorePrivate::InvalidSource));
    MStaticList<Fitter::Result, 0> results;
    fitter.Process(curve, rate, results, bandLimit, allowPassNotch, static_cast<MFAAlgorithm::Enum>(algorithm), 20.0);
    const int n = std::min(results.GetCount(), equalizer != nullptr ? equalizer->bands.GetCount() : 0);
    WriteBands(n,
               [&](int i, MEqualizerBandPoint& band)
               {
                   const auto& r = results[i];
                   band.type = r.type;
                   band.Y = r.gain;
                   // Bands hold their frequency as log10 Hz: 1000 Hz is stored as 3.
                   band.X = std::log10(r.frequency);
                   band.width = MAutoEqualizerCorePrivate::WidthRatio(r.q);
               });
}

void MAutoEqualizerCore::PerformRemoveResonances(float* curve, int count)
{
    // The value -1000 marks points that are not to be picked: those outside the adaption range
    // here, and later each hill already handled.
    PreprocessTarget(curve, count, -1000.0f);
    count = std::min(count, int(Points));
    MLogScaleFrequencyConvertor<float> grid;
    grid.Initialize(Points, 20.0, 20000.0);
    float const* f = grid.GetFrequencies();
    curve[0] = -1000.0f;
    const int bands = equalizer != nullptr ? equalizer->bands.GetCount() : 0;
    std::vector<double> peaks;
    // With fewer than 3 points there is no inner point to test, so no peak is found and WriteBands
    // switches every band off.
    if (count >= 3)
        for (int round = 0; round < bands; ++round)
        {
            int p = 1;
            // The search runs from 1 to count - 2, so a peak has a neighbour on both sides.
            for (int k = 2; k <= count - 2; ++k)
                if (curve[k] > curve[p])
                    p = k;
            const double v = curve[p];
            // Nothing but marked or very low points is left, so the remaining bands stay unused.
            if (v < -100.0)
                break;
            const double a = curve[p - 1];
            const double c = curve[p + 1];
            const double d = c - 2.0 * v + a;
            // Offset of the top of a parabola through the three points, in steps towards the right
            // neighbour. For 4, 6, 5 the bend d is -3 and o is (4 - 6 + 1.5) / -3, about 0.17. A
            // nearly straight triple gives 0 and avoids dividing by almost nothing.
            const double o = std::fabs(d / 2.0) >= 1e-10 ? (a - v - d / 2.0) / d : 0.0;
            const double here = std::log10(double(f[p]));
            const double x = o >= 0.0 ? here + o * (std::log10(double(f[p + 1])) - here)
                                      : here + (-o) * (std::log10(double(f[p - 1])) - here);
            // Walks down both slopes until the curve rises again, then marks the whole hill so
            // that its flanks are not taken as further peaks. In 2, 5, 9, 7, 3, 4 the peak 9
            // clears 2 to 3, and 4 stays for a later round.
            int left = p;
            while (left > 0 && curve[left - 1] - 1e-10 <= curve[left])
                --left;
            int right = p;
            while (right < count - 1 && curve[right + 1] - 1e-10 <= curve[right])
                ++right;
            std::fill(curve + left, curve + right + 1, -1000.0f);
            peaks.push_back(x);
        }
    // Peaks were found by height; sorting puts the bands in rising frequency.
    std::stable_sort(peaks.begin(), peaks.end(), [](double a, double b) { return a < b - 1e-10; });
    const int type = resonancePeakFilters ? MDynamicEqProcessorFilters::FilterType::Peak
                                          : MDynamicEqProcessorFilters::FilterType::Notch;
    WriteBands(int(peaks.size()),
               [&](int i, MEqualizerBandPoint& band)
               {
                   band.type = type;
                   band.Y = -18.0;
                   band.X = peaks[std::size_t(i)];
                   band.width = MAutoEqualizerCorePrivate::ResonanceWidth;
               });
}

void MAutoEqualizerCore::Store(MXmlStore& store)
{
    using namespace MAutoEqualizerCorePrivate;
    if (store.IsSaving())
    {
        int bars = maxAdaptionBars.GetValue();
        store.Store(MaxAdaptionBarsKey, bars);
        if (!passNotchLocked)
            store.Store(DisablePassNotchKey, disablePassNotch);
        if (resonancePeakFilters)
            store.Store(ResonancePeakFiltersKey, resonancePeakFilters);
        // The clamp keeps an algorithm number outside the table from reading past the names.
        MStringT<60> name(MFAAlgorithm::Names[std::clamp(adaptionAlgorithm, 0, MFAAlgorithm::Count - 1)]);
        store.Store(AdaptionAlgorithmKey, name);
    }
    else
    {
        int bars = 4;
        store.Store(MaxAdaptionBarsKey, bars);
        // A stored count is held to the equalizer's bands (1 .. count).
        const int bands = equalizer != nullptr ? std::max(equalizer->GetBandPointCount(), 1) : 32;
        maxAdaptionBars.SetValue(std::clamp(bars, 1, bands));
        // While locked, the setting is neither written nor read, so a load cannot change it.
        if (!passNotchLocked)
            store.Store(DisablePassNotchKey, disablePassNotch);
        // Written only when set, so a missing key has to read as off.
        resonancePeakFilters = 0;
        store.Store(ResonancePeakFiltersKey, resonancePeakFilters);
        // A missing key keeps the current algorithm, while a name that is present but unknown
        // selects the default.
        if (store->HasAttribute(MStringAndHashT<24>(AdaptionAlgorithmKey)))
        {
            MStringT<60> name;
            store.Store(AdaptionAlgorithmKey, name);
            adaptionAlgorithm = AlgorithmOfName(name);
        }
    }
    MAutoEqualizerAnalysis::Store(store);
}
