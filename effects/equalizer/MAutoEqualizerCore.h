#pragma once

#include <atomic>
#include <cstdint>

#include "equalizer/MAutoEqualizerAnalysis.h"
#include "equalizer/MFA.h"
#include "threads/MThreadPool.h"
#include "values/MValueNumber.h"

class MDynamicEqPluginProcessor;

// The automatic equalizer of the dynamic equalizer module: starts and ends
// the source and target analyses, builds the correction curve (source
// minus target, or in separation mode the cut that makes room below the
// space-in-mix limit), fits equalizer bands to it (MFA) and writes them into
// the equalizer's band points; and a resonance remover that places narrow
// bands on the highest peaks of a curve.
//
// Equalize hands the fit to the shared thread pool: the fit (about 0.5 G
// multiply-adds per band with "Default") runs there holding no lock; the
// bands are then written under the equalizer's synchronizer (which the
// audio thread only try-locks) and a rebuild is requested, through which
// they reach the audio path. One fit at a time: a request while one runs
// is refused. A failed fit leaves the bands as they were and is reported to
// the error log (there is no control to show it on).
//
// Threads: the analyses, Equalize, Store on the main thread; Feed (from the
// base) on the audio thread; the fit on a pool worker.
class MAutoEqualizerCore : public MAutoEqualizerAnalysis
{
public:
    using Fitter = MDynamicEqFA;

    MAutoEqualizerCore();
    ~MAutoEqualizerCore() override;

    // Starts a source analysis, or ends the running one and stores its
    // spectrum as the source. A request while a target analysis runs is
    // refused (false).
    bool AnalyseAsSource(char fromSideChain);
    // The same for the target.
    bool OnAnalyse();
    // Builds the correction curve and, unless it is flat, starts the fit of
    // its bands on the shared pool. Nothing without both spectra. False when
    // nothing was started (flat curve, missing spectra, a fit still running).
    bool Equalize(char separate);
    // Waits for a fit that Equalize started (main thread); a failure's
    // message becomes the last message.
    void WaitForFit();
    // The message of the last refused request, flat curve or failed fit
    // (empty when none); main thread.
    MStringT<60> const& GetLastMessage() const { return lastMessage; }

    // Fits and writes the bands (throws the fit's MException, writing
    // nothing then). Any thread but the audio thread; holds the equalizer's
    // synchronizer only while writing.
    void PerformEqualization(float* curve, int count) override;
    // Places one narrow band (-18 dB, Q 10) on each of the highest peaks of
    // the curve above -100 dB, at most the band count, in ascending
    // frequency; the other bands are disabled.
    void PerformRemoveResonances(float* curve, int count) override;
    // The equalizer processes while no analysis runs.
    void UpdateEnableEqProcessing() override;
    void Store(MXmlStore& store) override;

    // The correction curve of the two spectra (1024 dB values) as Equalize
    // builds it.
    void BuildCurve(float* curve, char separate) const;

    // The equalizer whose bands are written (not owned; null: none).
    MDynamicEqPluginProcessor* equalizer = nullptr;
    std::uint8_t passNotchLocked = 0;
    std::uint8_t disablePassNotch = 0;
    std::uint8_t resonancePeakFilters = 0;
    Fitter fitter;
    MValueNumber<int, int, 1, 0> maxAdaptionBars;
    // "Default" (0) or "Optimized" (1), stored by name.
    int adaptionAlgorithm = MFAAlgorithm::Default;

private:
    class FitTask : public MThreadPool::Task
    {
    public:
        explicit FitTask(MAutoEqualizerCore& theCore) : core(theCore) {}
        void ProcessTask() override;

        MAutoEqualizerCore& core;
        float curve[Points];
        double sampleRate = 0.0;
        int bands = 1;
        char allowPassNotch = 0;
        int algorithm = 0;
        // The failed fit's message (written by the worker, read after the
        // wait).
        MStringT<60> error;
    };

    // The number of bands an equalization may write: maxAdaptionBars
    // limited to 1 .. the band count.
    int GetBandLimit() const;
    // The fit of a prepared curve and the band writes (throws the fit's
    // MException, writing nothing then).
    void FitAndWrite(float* curve, double rate, int bandLimit, char allowPassNotch, int algorithm);
    // Writes the results into the first band points and disables the rest,
    // under the synchronizer, then asks for the rebuild.
    template <class Write>
    void WriteBands(int count, Write&& write);

    FitTask task;
    MStringT<60> lastMessage;
};
