#include "modulation/MMultiParameter.h"

#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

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

bool MAudioPlugin::MMultiParameter::MValueParameter::SetParameterEdited(double ratio)
{
    bool const changed = ratio != owner.value;
    owner.value = ratio;
    return changed;
}

bool MAudioPlugin::MMultiParameter::MValueParameter::SetParameterProcessing(double ratio)
{
    owner.processingValue = ratio;
    return true;
}

namespace
{
MStringAndHashT<24> IndexKey(int index)
{
    return MStringAndHashT<24>(MStringT<60>(index + 1));
}
} // namespace

void MAudioPlugin::MMultiParameter::SaveValue(MXmlItem& item, char preset)
{
    if (!(preset ? storableInPresets : storable))
        return;
    // Fixed 10 decimals, whatever the locale.
    char text[32];
    auto const written = std::to_chars(text, text + sizeof(text) - 1, value, std::chars_format::fixed, 10);
    *written.ptr = 0;
    MStringT<60> copied;
    copied << text;
    item.SetAttribute(IndexKey(index), MVariant(copied));
}

void MAudioPlugin::MMultiParameter::LoadValue(MXmlItem& item, MStaticList<double, 0>* list, char preset)
{
    if (!(preset ? storableInPresets : storable))
        return;
    MStringAndHashT<24> const key = IndexKey(index);
    double const v = item.HasAttribute(key) ? item.GetAttribute().GetDouble() : 0.0;
    SetLoadedValue(std::isfinite(v) ? v : 0.0);
    if (list != nullptr && index >= 0)
    {
        if (list->GetCount() <= index)
            list->SetCountZeroIfChanged(index + 1);
        (*list)[index] = value;
    }
    if (!trigger)
        Process(0, 1);
}

void MAudioPlugin::MMultiParameter::Randomize(char smart)
{
    double const r = std::rand() / (RAND_MAX + 1.0);
    SetLoadedValue(smart ? value + (r - 0.5) * 0.2 : r);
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
