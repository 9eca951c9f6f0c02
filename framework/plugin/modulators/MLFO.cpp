#include "modulators/MLFO.h"

MAudioPlugin::MLFO::MLFO(MAudioPlugin& plugin) : owner(&plugin) {}

MAudioPlugin::MLFO::~MLFO() = default;

void MAudioPlugin::MLFO::InitializeSubSystem() {}

void MAudioPlugin::MLFO::AddAutomation() {}

char MAudioPlugin::MLFO::UpdateParameterSet()
{
    return 0;
}
