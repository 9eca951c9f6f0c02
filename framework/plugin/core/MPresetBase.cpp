#include "core/MPresetBase.h"

#include "MPluginServices.h"
#include "content/MContent.h"
#include "text/MCharFilter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <memory>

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

namespace MPresetBaseParts
{
using Named = std::function<void(MStringT<60> const& name, MStringT<60> const& info)>;

// An empty name is no answer: the window comes again with the texts as
// they were left, until a name is given or it is cancelled. The window
// answers only while control lives, so asking again over it is safe.
void AskName(MControl& control, MStringT<60> const& text, MStringT<60> const& info, Named named)
{
    MPluginDialogs* const dialogs = MPluginDialogs::Installed.Get();
    if (dialogs == nullptr)
        return;
    MControl* const over = &control;
    dialogs->AskTextAndInfo(
        control, MStringT<60>("Enter the name of the new preset"), text, MStringT<60>("Information"), info,
        [over, named = std::move(named)](MStringT<60> const& given, MStringT<60> const& givenInfo) mutable
        {
            if (given.IsEmpty())
                AskName(*over, given, givenInfo, std::move(named));
            else if (named)
                named(given, givenInfo);
        });
}
} // namespace MPresetBaseParts

void MPresetBase::AskPresetName(int number, MControl& control, MStringT<60> const& name, MStringT<60> const& info,
                                std::function<void(MStringT<60> const& name, MStringT<60> const& info)> named)
{
    MStringT<60> text = name;
    if (text.IsEmpty())
    {
        MStringT<60> digits;
        digits.InitializeInt(static_cast<long long>(number) + 1, 10, 0, MChar(u'0'));
        text = "Preset ";
        text << digits;
    }
    MPresetBaseParts::AskName(control, text, info, std::move(named));
}

void MPresetBase::SetPresetName(MXmlItem& preset, MStringT<60> const& name, MStringT<60> const& info)
{
    preset.SetAttribute(BaseNameKey, MVariant(name));
    preset.SetAttribute(BaseInfoKey, MVariant(info));
}

bool MPresetBase::SavePreset(MXmlItem& preset, int number, MControl& control, char silent, MStringT<60> const& name)
{
    if (silent != 0)
        return true;
    // Only an answer given before the window returns (stand-alone) names
    // the preset here; inside a host the caller names first with
    // AskPresetName and saves silently when it answers.
    struct Answer
    {
        bool given = false;
        MStringT<60> name;
        MStringT<60> info;
    };
    auto const answer = std::make_shared<Answer>();
    AskPresetName(number, control, name, preset.GetAttribute(BaseInfoKey, MStringT<60>()),
                  [answer](MStringT<60> const& given, MStringT<60> const& givenInfo)
                  {
                      answer->given = true;
                      answer->name = given;
                      answer->info = givenInfo;
                  });
    if (!answer->given)
        return false;
    SetPresetName(preset, answer->name, answer->info);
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
