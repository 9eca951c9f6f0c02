#include "modulation/MMultiParameter.h"

#include "xml/MXmlStore.h"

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

void MAudioPlugin::MMultiParameter::SetUndefined()
{
    defined = false;
}

void MAudioPlugin::MMultiParameter::StoreSettings(MXmlStore& store)
{
    if (store.IsLoading())
        defined = true;
}

void MAudioPlugin::MMultiParameter::StoreParameters(MXmlStore&) {}

void MAudioPlugin::MMultiParameter::ClearParameters() {}

bool MAudioPlugin::MMultiParameter::IsLoadedFromValues(bool preset) const
{
    return !trigger && (preset ? storableInPresets : storable);
}

void MAudioPlugin::MMultiParameter::SetLoadedValue(double v)
{
    double const low = minimum < maximum ? minimum : maximum;
    double const high = minimum < maximum ? maximum : minimum;
    v = v < low ? low : (v > high ? high : v);
    value = v;
    processingValue = v;
}

void MAudioPlugin::MMultiParameter::UpdateAfterLoading() {}

void MAudioPlugin::MMultiParameter::NotifyValueChange() {}

void MAudioPlugin::MMultiParameter::Process(char, char) {}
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
