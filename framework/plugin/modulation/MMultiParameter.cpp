#include "modulation/MMultiParameter.h"

MAudioPlugin::MMultiParameter::MMultiParameter(MAudioPlugin& plugin) : owner(&plugin) {}

MAudioPlugin::MMultiParameter::~MMultiParameter() = default;

void MAudioPlugin::MMultiParameter::AddAutomation()
{
    owner->AddParameter(parameter, MStringT<60>());
}

char MAudioPlugin::MMultiParameter::UpdateParameterSet()
{
    return 0;
}
