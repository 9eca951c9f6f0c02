#include "modulation/MModulationProcessor.h"

#include "xml/MXmlStore.h"

MModulationProcessor::MModulationProcessor(MModulationManager& manager, MParameterWithGUI& parameter, MPlugin* plugin)
    : manager(&manager), parameter(&parameter), plugin(plugin)
{
}

MModulationProcessor::~MModulationProcessor() = default;

void MModulationProcessor::AddParametersToPlugin(MAudioPluginBase&, MStringT<60> const&) {}

double MModulationProcessor::GetModulationValue(MVoiceInfo const&, int)
{
    return 0.0;
}

void MModulationProcessor::GenerateModulation(MVoiceInfo const&, float*, int, int) {}

void MModulationProcessor::Store(MXmlStore& store)
{
    store.Store("Enabled", enabled, true);
    store.Store("Circular", circular, false);
}
