// The preset manager's quick operations and the handlers through which
// buttons and menus reach them: stepping, random selection, replacing and
// adding presets, and the clipboard.
#include "presets/MPresetManager.h"

#include "MPluginServices.h"
#include "common/MRand.h"
#include "core/MPresetBase.h"
#include "runtime/MException.h"
#include "streams/MMemoryStream.h"
#include "text/MEncoding.h"
#include "text/MStringCompare.h"

namespace
{
namespace PresetQuick
{

constexpr MStringKey PresetNameKey("name");
constexpr MStringKey PackedKey("compressed");

// Modifier flags of MPresetManagerGui::GetButtons.
constexpr int CommandModifier = 0x10;
constexpr int AltModifier = 0x20;

MStringT<60> const& PresetElementName()
{
    static MStringT<60> const text("preset");
    return text;
}

int Buttons(MControl& control)
{
    MPresetManagerGui* const gui = MPresetManagerGui::Installed.Get();
    return gui != nullptr ? gui->GetButtons(control) : 0;
}

// The stored preset's attributes that a replacement keeps: all but the
// packing mark (its value, the packed content, is replaced).
void KeptAttributes(MXmlItem const& stored, MXmlItem& target)
{
    MStringAndHashT<24> const packed(PackedKey);
    for (MAttribute const* a = stored.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        if (!a->Matches(packed))
            target.SetAttribute(a->GetName(), a->GetValue());
}

// The clipboard's text as a document of any stored form; an element
// without name or content when it is none.
void ReadDocument(MStringT<60> const& text, MXmlItem& element)
{
    MBuffer bytes = MEncoding::UTF8Codec::EncodeText(text, 0);
    MMemoryStream memory;
    memory.Attach(bytes);
    try
    {
        element.Load(memory);
    }
    catch (MException const&)
    {
        element.Clear();
        element.SetName(MStringT<60>());
    }
}

// The owner's settings as the clipboard takes them: the Base64 text of the
// compressed MBX ("$" first), or text XML.
MStringT<60> ClipboardText(MXmlItem const& element, bool asBinary)
{
    if (asBinary)
        return element.SaveBASE64();
    MMemoryStream memory;
    element.SaveXML(memory, 0, 0);
    return MEncoding::UTF8Codec::DecodeText(memory.GetData(), memory.GetSize());
}

} // namespace PresetQuick
} // namespace

// ---------------------------------------------------------------------------
// Stepping and random selection

void MPresetManager::LoadAsCurrent(MPointerList<MXmlItem, 0> const& list, int index, MControl* control)
{
    MXmlItem& preset = *list[index];
    // Taken before the load: a handler of the load may read the database
    // again, which replaces its elements.
    MStringT<60> const id = GetPresetID(preset, list);
    MStringT<60> const presetName = preset.GetAttribute(PresetQuick::PresetNameKey, MStringT<60>());
    try
    {
        LoadPreset(preset, control);
    }
    catch (MException const&)
    {
        // A packed value that cannot be read is a refused load: the preset
        // still becomes the current one, so the next step goes past it.
    }
    currentPreset->currentPresetID = id;
    currentPreset->currentPresetName = presetName;
    UpdatePresetName();
}

bool MPresetManager::LoadNextPreset(MControl* control, int step)
{
    if (!IsBound())
        return false;
    LoadXML();
    MPointerList<MXmlItem, 0> list;
    GetPresetList(document, list, 1);
    long long const count = list.GetCount();
    if (count == 0)
        return false;
    long long target =
        static_cast<long long>(GetPresetIndexByID(document, list, currentPreset->currentPresetID)) + step;
    if (target < 0)
        target = target + 100 * count >= 0 ? target + 100 * count : 0;
    LoadAsCurrent(list, static_cast<int>(target % count), control);
    DestroyPresetWindow();
    return true;
}

bool MPresetManager::SelectRandomPreset(MControl* control)
{
    if (!IsBound())
        return false;
    LoadXML();
    MPointerList<MXmlItem, 0> list;
    GetPresetList(document, list, 1);
    unsigned const count = static_cast<unsigned>(list.GetCount());
    if (count == 0)
        return false;
    MStringT<60> const current = currentPreset->currentPresetID;
    int index = 0;
    for (int draw = 0; draw < 10; ++draw)
    {
        index = static_cast<int>(MRandT<MRandBase, unsigned int>::Global.Get() % count);
        if (MStringCompare::CompareStrings(GetPresetID(*list[index], list), 0, current, 0,
                                           MStringCompare::MaximumCount) != 0)
            break;
    }
    LoadAsCurrent(list, index, control);
    // The notifying control of the manager's own events is none: the
    // manager is no control.
    MOnNotifyParams notice(nullptr, nullptr, 0);
    onRandomPresetSelected.ExecuteImmediately(notice);
    DestroyPresetWindow();
    return true;
}

// ---------------------------------------------------------------------------
// Replacing and adding

bool MPresetManager::ReplaceCurrentPreset(MControl* control)
{
    if (!IsBound() || owner == nullptr)
        return false;
    LoadXML();
    MPointerList<MXmlItem, 0> list;
    GetPresetList(document, list, 0);
    if (list.GetCount() == 0)
        return false;
    MStringT<60> const id = currentPreset->currentPresetID;
    int const index = GetPresetIndexByID(document, list, id);
    if (index < 0)
        throw MException("No preset is selected.");
    MControl* const asking = control != nullptr ? control : ownerControl;
    if (asking == nullptr)
        return false;
    // The owner writes into an element of its own, so that a refusal or an
    // exception leaves the stored preset as it was.
    MXmlItem fresh(PresetQuick::PresetElementName());
    PresetQuick::KeptAttributes(*list[index], fresh);
    fresh.SetPresetMark(true);
    if (!owner->SavePreset(fresh, list.GetCount(), *asking, 1, MStringT<60>()))
        return false;
    fresh.SetPresetMark(false);
    ChangeResult const result = Change(
        [&](MXmlItem& root)
        {
            // The document may have been read again: the preset is looked up anew.
            MPointerList<MXmlItem, 0> now;
            GetPresetList(root, now, 0);
            int const at = GetPresetIndexByID(root, now, id);
            if (at < 0)
                throw MException("No preset is selected.");
            MXmlItem& stored = *now[at];
            MStringT<60> const elementName = stored.GetName();
            stored = fresh;
            stored.SetName(elementName);
            return true;
        });
    return result == ChangeResult::Saved;
}

void MPresetManager::AddOwnersPreset(MControl& control, char silent, MStringT<60> const& presetName)
{
    if (!IsBound() || owner == nullptr)
        return;
    if (silent == 0)
    {
        // The name is asked first; the owner's settings are taken and the
        // preset added when the naming window closes with ok (inside a host
        // long after this returned), nothing on cancel.
        MPresetBase::AskPresetName(0, control, presetName, MStringT<60>(),
                                   [this, &control](MStringT<60> const& given, MStringT<60> const& info)
                                   { AddOwnersNamedPreset(control, given, &info); });
        return;
    }
    AddOwnersNamedPreset(control, presetName, nullptr);
}

void MPresetManager::AddOwnersNamedPreset(MControl& control, MStringT<60> const& presetName, MStringT<60> const* info)
{
    if (!IsBound() || owner == nullptr)
        return;
    MXmlItem fresh(PresetQuick::PresetElementName());
    if (info != nullptr)
        MPresetBase::SetPresetName(fresh, presetName, *info);
    fresh.SetPresetMark(true);
    if (!owner->SavePreset(fresh, 0, control, 1, presetName))
        return;
    fresh.SetPresetMark(false);
    fresh.SetAttribute(PresetQuick::PresetNameKey, MVariant(presetName));
    Change(
        [&](MXmlItem& root)
        {
            *root.AddSubItem(PresetQuick::PresetElementName()) = fresh;
            return true;
        });
}

void MPresetManager::AddNamedPreset(MControl& control, MStringT<60> presetName)
{
    AddOwnersPreset(control, 1, presetName);
}

void MPresetManager::AddPreset(MControl& control, MStringT<60> const& presetName)
{
    AddOwnersPreset(control, 0, presetName);
}

// ---------------------------------------------------------------------------
// The clipboard

bool MPresetManager::ClipboardCopy(MControl& control)
{
    MPresetManagerGui* const gui = MPresetManagerGui::Installed.Get();
    if (!IsBound() || owner == nullptr || gui == nullptr)
        return false;
    try
    {
        MXmlItem element(name.IsEmpty() ? PresetQuick::PresetElementName() : name);
        if (!owner->SavePreset(element, 0, control, 1, MStringT<60>()))
            return false;
        bool const asBinary = (PresetQuick::Buttons(control) & PresetQuick::AltModifier) == 0;
        return gui->SetClipboardText(PresetQuick::ClipboardText(element, asBinary));
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MPresetManager::ClipboardCopy");
    }
    return false;
}

bool MPresetManager::ClipboardPaste(MControl& control)
{
    MPresetManagerGui* const gui = MPresetManagerGui::Installed.Get();
    if (!IsBound() || owner == nullptr || gui == nullptr)
        return false;
    try
    {
        MStringT<60> text;
        if (!gui->GetClipboardText(text))
            return false;
        MXmlItem element;
        PresetQuick::ReadDocument(text, element);
        if (!owner->LoadPreset(element, &control))
            return false;
        NotifyPresetLoaded();
        return true;
    }
    catch (MException const&)
    {
    }
    catch (...)
    {
        MReportUnexpectedException("MPresetManager::ClipboardPaste");
    }
    return false;
}

// ---------------------------------------------------------------------------
// Handlers

void MPresetManager::OnSelectPreset(MOnNotifyParams& params)
{
    MControl* const sender = params.GetControl();
    if (!IsBound() || sender == nullptr)
        return;
    if ((PresetQuick::Buttons(*sender) & PresetQuick::CommandModifier) != 0)
        SelectRandomPreset(sender);
    else
        ShowPresetWindow(*sender, 0);
}

void MPresetManager::OnSelectPresetSimple(MOnNotifyParams& params)
{
    MControl* const sender = params.GetControl();
    if (sender != nullptr && ShowRootMenu(*sender, 0) != 0)
        ShowPresetWindow(*sender, 0);
}

void MPresetManager::OnLoadPreviousPreset(MOnNotifyParams& params)
{
    LoadNextPreset(params.GetControl(), -1);
}

void MPresetManager::OnLoadNextPreset(MOnNotifyParams& params)
{
    LoadNextPreset(params.GetControl(), 1);
}

void MPresetManager::OnSelectRandomPreset(MOnNotifyParams& params)
{
    SelectRandomPreset(params.GetControl());
}

void MPresetManager::OnReplaceCurrentPreset(MOnNotifyParams& params)
{
    ReplaceCurrentPreset(params.GetControl());
}

void MPresetManager::OnCreatePreset(MOnNotifyParams& params)
{
    MControl* const sender = params.GetControl();
    if (!IsBound() || sender == nullptr)
        return;
    try
    {
        AddNamedPreset(*sender, GenerateRandomName());
    }
    catch (MException const& e)
    {
        if (MPluginDialogs* const dialogs = MPluginDialogs::Installed.Get())
            dialogs->ShowError(sender, e.GetMessage(), MStringT<60>());
    }
}

void MPresetManager::OnClipboardCopy(MOnNotifyParams& params)
{
    if (MControl* const sender = params.GetControl())
        ClipboardCopy(*sender);
}

void MPresetManager::OnClipboardPaste(MOnNotifyParams& params)
{
    if (MControl* const sender = params.GetControl())
        ClipboardPaste(*sender);
}

void MPresetManager::OnRandomizeHandler(MOnNotifyParams&)
{
    Randomize();
}

void MPresetManager::OnPresetButtonDestroy(MOnNotifyParams&)
{
    presetsButton = nullptr;
    captionButtons.Clear(false, true);
}
