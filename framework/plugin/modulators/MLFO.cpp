#include "modulators/MLFO.h"

MAudioPlugin::MLFO::MLFO(MAudioPlugin& plugin) : owner(&plugin) {}

MAudioPlugin::MLFO::~MLFO() = default;

void MAudioPlugin::MLFO::InitializeSubSystem() {}

void MAudioPlugin::MLFO::AddAutomation() {}

char MAudioPlugin::MLFO::UpdateParameterSet()
{
    return 0;
}

bool MAudioPlugin::MLFO::HasEnabledParameterLink() const
{
    return false;
}

void MAudioPlugin::MLFO::SetUndefined() {}

void MAudioPlugin::MLFO::StoreSettings(MXmlStore&) {}

void MAudioPlugin::MLFO::StoreParameters(MXmlStore&) {}

void MAudioPlugin::MLFO::ClearParameters() {}
void MAudioPlugin::MLFO::Initialize() {}

void MAudioPlugin::MLFO::Process(float**, int, int) {}

void MAudioPlugin::MLFO::ProcessUpdate() {}

bool MAudioPlugin::MLFO::QualifiesForProcessing() const
{
    return false;
}

void MAudioPlugin::MLFO::UpdateParameterAssociation() {}

bool MAudioPlugin::MLFO::IsAttachedTo(MParameter&) const
{
    return false;
}

void MAudioPlugin::MLFO::MIDIReset() {}
