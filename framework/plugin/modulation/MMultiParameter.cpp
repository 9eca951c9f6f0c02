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

void MAudioPlugin::MMultiParameter::Initialize() {}

bool MAudioPlugin::MMultiParameter::RequiresInterpolatedProcessing() const
{
    return false;
}

int MAudioPlugin::MMultiParameter::GetMode() const
{
    return 0;
}

void MAudioPlugin::MMultiParameter::ProcessMetersBeforeAudioProcessing(int) {}

void MAudioPlugin::MMultiParameter::ProcessBeforeAudioProcessing(int) {}

void MAudioPlugin::MMultiParameter::UpdateParameterAssociation() {}

bool MAudioPlugin::MMultiParameter::IsAttachedTo(MParameter&) const
{
    return false;
}
