#pragma once

#include <memory>

#include "dynamics/MSideChainEqualizer.h"
#include "equalizer/MEqualizerProcessor.h"

class MModule;

// The side-chain equalizer of the dynamics engine: a six-band static
// equalizer, the preprocessor's MSideChainEqualizer, set up for one
// channel. The equalizer library installs Maker() as the side-chain
// equalizer maker from its static initialisation, so every preprocessor
// created for a module gets one; its stored form is the equalizer's own
// ("Graph", "Areas", "AutoListenEnabled"), kept in the preprocessor's
// "SideChainEq".
//
// Threads as for the preprocessor: Setup, Store and the states on the main
// thread; Initialize never waits (a busy lock leaves the rebuild to a later
// block) and ProcessSamples allocates nothing, on the audio thread.
class MEqualizerSideChain final : public MSideChainEqualizer
{
public:
    static constexpr int BandCount = 6;

    explicit MEqualizerSideChain(MModule& module);
    ~MEqualizerSideChain() override;

    void Setup(double sampleRate) override;
    bool IsChanged() const override;
    void ClearChanged() override;
    void Initialize() override;
    void SetSynchronizer(MSynchronizer* synchronizer) override;
    std::unique_ptr<State> CreateState() override;
    void ResetState(State& state) override;
    void ProcessSamples(State& state, const float* in, float* out, int count) override;
    void Store(MXmlStore& store) override;

    MEqualizerProcessor<0>& GetEqualizer() { return equalizer; }

    // The maker's work: a new side-chain equalizer for the module.
    static std::unique_ptr<MSideChainEqualizer> Make(MModule& module);
    // The maker the equalizer library installs (Create calls Make).
    static MSideChainEqualizerMaker& Maker();

private:
    struct ChannelState;

    MEqualizerProcessor<0> equalizer;
};
