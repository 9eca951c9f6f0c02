#include "equalizer/MEqualizerSideChain.h"

#include "xml/MXmlStore.h"

struct MEqualizerSideChain::ChannelState : MSideChainEqualizer::State
{
    MEqualizerProcessor<0>::State memories;
};

MEqualizerSideChain::MEqualizerSideChain(MModule& module)
{
    equalizer.Create(module, BandCount, 0);
}

MEqualizerSideChain::~MEqualizerSideChain() = default;

void MEqualizerSideChain::Setup(double sampleRate)
{
    equalizer.Setup(1, sampleRate);
}

bool MEqualizerSideChain::IsChanged() const
{
    return equalizer.IsChanged();
}

void MEqualizerSideChain::ClearChanged()
{
    equalizer.ClearChanged();
}

void MEqualizerSideChain::Initialize()
{
    // Also called inside a block: never wait for the owner's lock.
    equalizer.TryInitialize();
}

void MEqualizerSideChain::SetSynchronizer(MSynchronizer* synchronizer)
{
    equalizer.SetSynchronizer(synchronizer);
}

std::unique_ptr<MSideChainEqualizer::State> MEqualizerSideChain::CreateState()
{
    auto state = std::make_unique<ChannelState>();
    equalizer.InitializeState(state->memories);
    return state;
}

void MEqualizerSideChain::ResetState(State& state)
{
    equalizer.ResetState(static_cast<ChannelState&>(state).memories);
}

void MEqualizerSideChain::ProcessSamples(State& state, const float* in, float* out, int count)
{
    // The detector is one signal: every channel follows the left switches.
    equalizer.ProcessSamples(0, static_cast<ChannelState&>(state).memories, in, out, count);
}

void MEqualizerSideChain::Store(MXmlStore& store)
{
    equalizer.Store(store);
}

std::unique_ptr<MSideChainEqualizer> MEqualizerSideChain::Make(MModule& module)
{
    return std::make_unique<MEqualizerSideChain>(module);
}

// The build links this object into every program that uses the effects
// library (the linker keeps it by this symbol), so the maker is installed
// before any preprocessor asks for it.
extern "C" const char DriftSideChainEqualizerRegistration = 1;

namespace MEqualizerSideChainRegistration
{
struct Maker final : MSideChainEqualizerMaker
{
    std::unique_ptr<MSideChainEqualizer> Create(MModule& module) override { return MEqualizerSideChain::Make(module); }
};

struct Registration
{
    Registration() { MSideChainEqualizerMaker::Installed.Install(&MEqualizerSideChain::Maker()); }
} Registered;
} // namespace MEqualizerSideChainRegistration

MSideChainEqualizerMaker& MEqualizerSideChain::Maker()
{
    return MProcessService<MEqualizerSideChainRegistration::Maker>();
}
