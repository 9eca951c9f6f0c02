#include "core/MPresetBase.h"

#include "MPluginHooks.h"
#include "content/MContent.h"
#include "text/MCharFilter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{

constexpr MStringKey BaseNameKey("name");
constexpr MStringKey BaseInfoKey("info");

// The text flags of a plain text content made without others: centred
// vertically.
constexpr unsigned char DefaultTextFlags = 8;

} // namespace

MPresetBase::~MPresetBase() = default;

bool MPresetBase::IsPresetContentNeedData()
{
    return false;
}

bool MPresetBase::GetPresetContent(MXmlItem& preset, MContent& content, MControl&)
{
    if (!preset.HasAttribute(BaseNameKey))
        return false;
    MStringT<60> const name = preset.GetAttribute().GetString();
    content = name.IsEmpty() ? MContent("Unnamed preset", DefaultTextFlags) : MContent(name, DefaultTextFlags);
    return true;
}

bool MPresetBase::SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name)
{
    if (silent != 0)
        return true;
    MStringT<60> text = name;
    if (text.IsEmpty())
    {
        MStringT<60> digits;
        digits.InitializeInt(static_cast<long long>(number) + 1, 10, 0, MChar(u'0'));
        text = "Preset ";
        text << digits;
    }
    MStringT<60> info = preset.GetAttribute(BaseInfoKey, MStringT<60>());
    // An empty name is no answer: the window comes again with the texts as
    // they were left, until a name is given or it is cancelled.
    do
    {
        if (MPluginHooks::EditTextAndInfo == nullptr ||
            !MPluginHooks::EditTextAndInfo(control, MStringT<60>("Enter the name of the new preset"), text,
                                           MStringT<60>("Information"), info, 1, MCharFilter::All, 0))
            return false;
    } while (text.IsEmpty());
    preset.SetAttribute(BaseNameKey, MVariant(text));
    preset.SetAttribute(BaseInfoKey, MVariant(info));
    return true;
}

bool MPresetBase::LoadPreset(MXmlItem&, MControl*)
{
    return false;
}

void MPresetBase::RandomizeUsingPresets() {}

bool MPresetBaseWithStore::SavePreset(MXmlItem& preset, int number, MControl& control, char silent,
                                      MStringT<60> const& name)
{
    if (!MPresetBase::SavePreset(preset, number, control, silent, name))
        return false;
    MXmlStore store(preset, true);
    Store(store);
    return true;
}

bool MPresetBaseWithStore::LoadPreset(MXmlItem& preset, MControl*)
{
    MXmlStore store(preset, false);
    Store(store);
    return true;
}

void MPresetBaseWithStore::Store(MXmlStore&) {}
