#pragma once

#include <atomic>
#include <memory>

#include "reverb/MVastcaveGeneratorBase.h"
#include "reverb/MVastcaveParameters.h"
#include "reverb_network/MRSProcessor.h"

// One late-reverb generator (LR 1 to 6) of the reverb module: the base state,
// the network it runs and the parameters that its output stages and the
// module's mixing read.
//
// The block processing sees a late generator only through this interface:
// `active` (the group is on and a network exists), ProcessNetwork, which runs
// the network over a block, and ReportNetworkFailure, which the processing
// calls when the network put out a sample that is not finite; the generator's
// change path (AnyChangeNotify on the audio thread) then rebuilds it.
//
// Constructed with the module (parameters undeclared: the module's
// InitializeLR declares them); ProcessNetwork and ReportNetworkFailure run on
// the audio thread and never allocate.
class MVastcaveLateGenerator : public MVastcaveGeneratorBase, public MVastcaveGeneratorParameters
{
public:
    MVastcaveLateGenerator();
    ~MVastcaveLateGenerator();

    // Runs the network from in into out (count samples, channels channels):
    // all channels together when the network mixes channels, otherwise
    // channel by channel; without a network out is cleared.
    void ProcessNetwork(float** in, float** out, int count, int channels) noexcept;
    // Marks the network as failed; NetworkFailed tells the change path.
    void ReportNetworkFailure() noexcept { networkFailed.store(true, std::memory_order_relaxed); }
    bool NetworkFailed() const noexcept { return networkFailed.load(std::memory_order_relaxed); }
    // Takes the failure mark (the change path, before it rebuilds).
    bool TakeNetworkFailure() noexcept { return networkFailed.exchange(false, std::memory_order_relaxed); }

    // The running network; null while none is built.
    std::unique_ptr<MRS::Processor> network;

    MParameterBool early;

private:
    std::atomic<bool> networkFailed{false};
};
