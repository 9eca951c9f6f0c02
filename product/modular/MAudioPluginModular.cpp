#include "modular/MAudioPluginModular.h"

MAudioPluginModular::MAudioPluginModular(MPluginCreateParams& params)
    : MAudioPluginModularBase(params), clock(&MPluginMilliseconds)
{
    laneCount = 6;
    subPluginFlags = SubPluginsHidden;
    // The grid's own sequence, so that the audio thread never draws from the
    // shared generator that other threads use.
    random.SetSeed(MRandT<MRandBase, unsigned int>::Global.Get());
}

MAudioPluginModular::~MAudioPluginModular() = default;

void MAudioPluginModular::SetupGUI()
{
    MAudioPlugin::SetupGUI();
}

void MAudioPluginModular::OnProcessGridAndUpdate(MOnNotifyParams&)
{
    int const before = gridLatency;
    ProcessGrid(1);
    if (gridLatency != before)
    {
        MOnNotifyParams record;
        latencyChangeEvent.ExecuteImmediately(record);
    }
}

void MAudioPluginModular::ProcessGrid(char) {}

double MAudioPluginModular::DrawUniform()
{
    unsigned int const bits = random.Get();
    return (bits == 0xFFFFFFFFu ? 0u : bits) * 2.3283064370807974e-10;
}
