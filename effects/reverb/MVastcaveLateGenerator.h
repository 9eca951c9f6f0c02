#pragma once

#include <atomic>
#include <memory>
#include <mutex>

#include "parameters/MParameterGroup.h"
#include "parameters/MParameterInt.h"
#include "parameters/MParameterText.h"
#include "reverb/MVastcaveGeneratorBase.h"
#include "reverb/MVastcaveParameters.h"
#include "reverb/late/MLateGeneratorParameterTable.h"
#include "reverb/late/MLateReverbEngine.h"
#include "reverb_network/MRSProcessor.h"
#include "values/MValuePitch.h"

// One late-reverb generator (LR 1 to 6) of the reverb module: the base state,
// the parameters of the late parameter table and the engine that turns them
// into a running network (MLateReverbEngine: compiled and generated off the
// audio thread, swapped in at block boundaries).
//
// The block processing sees a late generator only through `active` (the
// group is on and a network runs), BeginBlock, which takes over a network
// the worker finished and refreshes `active`, and ProcessNetwork.
//
// Threads: construction, SetupEngine, RefreshAlgorithm and the status
// readers on the main thread (SetupEngine inside the module's locked
// set-up); Change, BeginBlock and ProcessNetwork on the audio thread, where
// nothing allocates or waits.
class MVastcaveLateGenerator : public MVastcaveGeneratorBase, public MVastcaveGeneratorParameters
{
public:
    using IntParameter = MParameterIntT<MValueNumber<int, int, 1, 0>>;

    MVastcaveLateGenerator();
    ~MVastcaveLateGenerator();

    // The parameter object of a row of the late parameter table.
    MParameterWithGUI& GetRowParameter(int row);
    // The processing values the engine compares and builds from.
    MLateGeneratorValues CollectValues() const noexcept;

    // Copies the "Algorithm" text for the audio thread. Main thread.
    void RefreshAlgorithm();
    // Set-up at the module's rate and channel count: the engine builds for
    // the current values on the calling thread. Main thread, locked set-up.
    void SetupEngine(double sampleRate, int channels, bool synchronous);
    // The change path: hands the current values to the engine. False when
    // the algorithm text was busy and the change must be tried again.
    // Audio thread; allocates nothing, waits for nothing.
    bool Change() noexcept;
    // Before the block's generators run: takes over a finished network and
    // refreshes `active`. Audio thread.
    void BeginBlock() noexcept;

    // Runs the network from in into out (count samples, channels channels);
    // without a network out is cleared. Returns whether every sample of out
    // is known to be finite (silence, or the engine's checked samples
    // alone); a test's network is never taken for it. Audio thread; never
    // allocates.
    bool ProcessNetwork(float** in, float** out, int count, int channels) noexcept;
    // Marks the network as failed; NetworkFailed tells the change path.
    void ReportNetworkFailure() noexcept { networkFailed.store(true, std::memory_order_relaxed); }
    bool NetworkFailed() const noexcept { return networkFailed.load(std::memory_order_relaxed); }
    bool TakeNetworkFailure() noexcept { return networkFailed.exchange(false, std::memory_order_relaxed); }

    // The last published status: "Status: <cgreen>Ok" when the network
    // compiled, otherwise "Status: <cred>" and the message. Main thread.
    MStringT<60> GetStatusText() const;

    // A network set by tests in place of the engine's; with one set the
    // engine is bypassed and `active` is left to the test.
    std::unique_ptr<MRS::Processor> network;

    MParameterTab tab;
    MParameterBool early;
    MVastcaveTime4 length;
    IntParameter complexity;
    MVastcavePercents size;
    MParameterGroup dampLow;
    MParameterGainT<MValueGain> dampLowGain;
    MVastcaveRate dampLowFrequency;
    MParameterDoubleT<MValueDouble2, double> dampLowQ;
    IntParameter dampLowSparse;
    MParameterGroup dampHigh;
    MParameterGainT<MValueGain> dampHighGain;
    MVastcaveRate dampHighFrequency;
    MParameterDoubleT<MValueDouble2, double> dampHighQ;
    IntParameter dampHighSparse;
    MParameterGroup designer;
    MParameterText algorithm;
    IntParameter seed;
    MParameterDoubleT<MValueDouble2, double> userParameters[3];
    MVastcavePercents delayMin;
    MVastcavePercents delayMax;
    MParameterDoubleT<MValuePitch, double> pitchShift;
    // Delays, inputs, outputs.
    MParameterEnumT<MRS::Order> order[3];
    MParameterDoubleT<MValuePercentsCO, double> focus[3];
    MVastcavePercents width[3];
    IntParameter panic;
    MParameterBool unrelated;
    MParameterBool unrelatedSeed;

    MLateReverbEngine engine;

private:
    // The row of the generator's main group, whose switch turns it on.
    static constexpr int SwitchRow = 1;
    double RowValue(int row) const noexcept;

    std::atomic<bool> networkFailed{false};
    // The algorithm text as the audio thread reads it: written on the main
    // thread under the lock, which the audio thread only tries. Texts
    // replaced lately stay referenced here, so that a long text the audio
    // thread's copies still share is released on the main thread.
    mutable std::mutex algorithmLock;
    MStringT<60> algorithmText = "reverb";
    MStringT<60> retiredTexts[4];
    int retiredNext = 0;
    MParameterWithGUI* rows[MLateParameterTable::RowCount] = {};
};
