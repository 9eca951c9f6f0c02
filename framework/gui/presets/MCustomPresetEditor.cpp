/*
 * Lets the user browse the presets stored for one preset ID and load, create, replace or delete
 * them on disk. The constructor finds the root folder, builds the list boxes and fills them by
 * scanning directories; FolderNames and PresetNames run parallel to the rows, so a handler can
 * turn the selected row back into a name. The current folder and preset name are kept in the
 * plug-in, and the lists take their selection from there. Questions are answered through callbacks
 * that may run after the handler has returned, so these capture what they need by value. Changes
 * end in a refresh that reads the disk again.
 */
#include "presets/MCustomPresetEditor.h"
#include "controls/MControlBuilding.h"

#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MAudioPlugin.h"
#include "core/MCustomPluginData.h"
#include "core/MWindowsModule.h"
#include "dialogs/MDialogs.h"
#include "dialogs/MEditTextDialog.h"
#include "files/MFile.h"
#include "files/MFileFilter.h"
#include "files/MPathFormat.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutSide.h"
#include "lists/MListBox.h"
#include "runtime/MException.h"
#include "core/MStyleEnums.h"
#include "text/MCharFilter.h"
#include "text/MStringCompare.h"
#include "text/MStringFormatter.h"

namespace MCustomPresetEditorParts
{
using Path = MPathFormat<0>;

// The caption button bit of the help button ("showhelp").
constexpr std::uint8_t HelpCaptionButton = 1u << 3;

// The GUI module's root control of control; control itself outside a
// module.
MControl& RootOf(MControl& control)
{
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}

// Checks the ID before anything is made for it.
MAudioPlugin::MCustomPluginData& DataOf(MAudioPlugin& plugin, MStringT<60> const& id)
{
    if (plugin.customPluginData == nullptr)
        throw MException(MStringT<60>("Unknown preset ID."));
    // Called for its check of the ID; the index it returns is dropped.
    plugin.customPluginData->GetPresetIDIndex(id);
    return *plugin.customPluginData;
}

MListBox* MakeList(MControl& parent, char const* name)
{
    auto* const list = new MListBox(parent, MStringT<60>(name));
    list->Items = new MListBox::List;
    // The rows are created with new and never deleted by this code, so the list has to own them.
    list->SetOption(MListBoxCore::Option::OwnsItems, true);
    // Clears the one bit and keeps the others: 0x0f becomes 0x07. The cast is needed because ~
    // widens its operand to int.
    list->CaptionButtons &= std::uint8_t(~HelpCaptionButton);
    return list;
}

// The name serves both as the control's name and as the label on the button.
MButton* MakeButton(MControl& parent, char const* name)
{
    return new MButton(parent, MStringT<60>(name), MContent(name, MSet<char>(MContent::SingleLineCentred)));
}

// A listed name relative to its folder, without the separators around it.
MStringT<60> Trimmed(MStringT<60> name)
{
    // The length is tested before the unit is read, so a name made of separators alone ends up
    // empty. "/Bass/" becomes "Bass", while separators inside a name stay.
    while (name.GetLength() > 0 && name[0] == u'/')
        name.Delete(0, 1);
    while (name.GetLength() > 0 && name[name.GetLength() - 1] == u'/')
        name.Delete(name.GetLength() - 1, 1);
    return name;
}

// Makes row the list's current and anchor row without an event.
void SelectQuietly(MListBox& list, int row)
{
    if (row == list.Current)
        return;
    // The fields are set directly because a change event from the folder list would lead through
    // OnChangeFolder into another refresh while the lists are still being filled.
    list.Current = row;
    list.Anchor = row;
    list.Invalidate();
    list.EnsureVisible(row);
}

// Empties a list box (its items deleted) and starts it at row 0.
void ClearList(MListBox& list)
{
    list.Items->Clear();
    // Row 0 is set even though the list is empty now, so code that reads Current must compare it
    // with the number of names, as GetCurrentPreset does.
    list.Current = 0;
    list.Anchor = 0;
    list.Actualise();
}
} // namespace MCustomPresetEditorParts

MCustomPresetEditor::MCustomPresetEditor(MControl& control, MAudioPlugin& plugin_, MStringT<60> const& id_)
    : MWindow(MCustomPresetEditorParts::RootOf(control), MStringT<60>("Presets")), plugin(plugin_), id(id_)
{
    namespace P = MCustomPresetEditorParts;
    // Throws when the plug-in has no custom preset data, before MakeWindow and any list or folder
    // creation.
    MAudioPlugin::MCustomPluginData& data = P::DataOf(plugin, id);

    // A root control has no window above it to act as owner, so the owner is null in that case.
    MControl* const owner = control.Has(ControlFlag::Root) ? nullptr : control.Window;
    MakeWindow(owner, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    MinimalClientSize = {300, 300};
    Set(WindowFlag::SaveSubControlState, false);
    MStringT<60> caption("Presets");
    if (!id.IsEmpty())
    {
        // Works on a copy, because id itself is still needed unchanged for the lookups. The ID
        // "eq" gives the caption "Presets for EQ", an empty one plain "Presets".
        MStringT<60> upper(id);
        upper.UpperCase();
        caption << " for " << upper;
    }
    SetCaption(caption, MCaptionType::Large);

    root = plugin.GetCustomPresetsPath(id, 0);
    // Made up front, so that the scans below and later saves find the root folder even before the
    // first preset exists.
    MFile::CreatePath(root);
    foldersEnabled = data.IsEnablePresetFolders() != 0;

    if (foldersEnabled)
    {
        FolderList = P::MakeList(*this, "Folders");
        FolderList->SetCaption(MStringT<60>("Folders"), MCaptionType::Normal);
        FolderList->OnSelectionChange.Add(this, &MCustomPresetEditor::OnChangeFolder);
        MButton* const newFolder = P::MakeButton(*FolderList, "New");
        newFolder->OnClick.Add(this, &MCustomPresetEditor::OnNewFolderClick);
        (new MLayoutBottom(*FolderList))->Add(*newFolder);
    }

    PresetList = P::MakeList(*this, "Presets");
    if (foldersEnabled)
        PresetList->SetCaption(MStringT<60>("Presets"), MCaptionType::Normal);
    // A double click on a preset runs the same handler as the "Load" button.
    PresetList->OnDblClick.Add(this, &MCustomPresetEditor::OnLoadClick);
    auto* const buttons = new MLayoutBottom(*PresetList);
    // Each entry pairs a label with its handler; the buttons are added to the row in this order.
    struct ButtonSpec
    {
        char const* name;
        void (MCustomPresetEditor::*handler)(MOnClickParams&);
    } const specs[] = {{"Load", &MCustomPresetEditor::OnLoadClick},
                       {"New", &MCustomPresetEditor::OnNewPresetClick},
                       {"Replace", &MCustomPresetEditor::OnReplaceClick},
                       {"Delete", &MCustomPresetEditor::OnDeleteClick}};
    for (ButtonSpec const& spec : specs)
    {
        MButton* const button = P::MakeButton(*PresetList, spec.name);
        button->OnClick.Add(this, spec.handler);
        buttons->Add(*button);
    }

    MControlBuilding::CreateCloseButton(*this, MContent());

    if (foldersEnabled)
    {
        auto* const row = new MLayoutHorizontal(*this);
        row->Add(*FolderList);
        row->Add(*PresetList);
        // The folder list has to be filled first: ActualisePresetList scans the folder that is
        // selected in it.
        ActualiseFolderList();
    }
    else
        SetClientLayout(PresetList);
    ActualisePresetList();
}

MCustomPresetEditor::~MCustomPresetEditor() = default;

// Accepts a name that can stand as a single path component. "." and ".." are refused because they
// would lead to the folder itself or its parent.
bool MCustomPresetEditor::IsAcceptableName(MStringT<60> const& name, bool folder)
{
    int const length = name.GetLength();
    if (length == 0 || MSameUnits(name, MStringT<60>(".")) || MSameUnits(name, MStringT<60>("..")))
        return false;
    // A leading "@" marks the folders of other preset IDs, which the folder list skips. A leading
    // "~" is refused for folders alone: "~Soft" can name a preset but not a folder.
    if (name[0] == u'@' || (folder && name[0] == u'~'))
        return false;
    for (int i = 0; i < length; ++i)
    {
        auto const unit = static_cast<char16_t>(name[i]);
        // Both kinds of separator are refused, since "A/B" would point into a folder "A". The
        // control units are refused too; the space, 0x20, is the lowest unit that passes.
        if (unit < 0x20 || unit == 0x7f || unit == u'/' || unit == u'\\')
            return false;
    }
    return true;
}

// Returns the empty name for the root folder. Row 0 is "Root", so rows run one ahead of
// FolderNames: with "Bass" and "Keys" listed, row 2 gives "Keys", while row 0, row -1 and a
// missing folder list give the empty name.
MStringT<60> MCustomPresetEditor::GetSelectedFolder() const
{
    if (FolderList == nullptr || FolderList->Current <= 0 || FolderList->Current > FolderNames.GetCount())
        return MStringT<60>();
    return FolderNames[FolderList->Current - 1];
}

// Returns a reference into the plug-in's own data, so assigning to it changes the current folder.
// There are two sets of folders, and any slot other than 0 uses the second. Throws when the chosen
// set has no entry for this preset ID.
MStringT<60>& MCustomPresetEditor::CurrentFolder()
{
    MAudioPlugin::MCustomPluginData& data = MCustomPresetEditorParts::DataOf(plugin, id);
    int const index = data.GetPresetIDIndex(id);
    MStringList& folders = data.presetFolders[data.selectedSlot != 0 ? 1 : 0];
    if (index >= folders.GetCount())
        throw MException(MStringT<60>("Internal preset system failure."));
    return folders[index];
}

bool MCustomPresetEditor::GetCurrentPreset(MStringT<60>& name) const
{
    int const current = PresetList->Current;
    // An empty list still has Current at 0, which the comparison with the count catches. On false,
    // name is left as it was.
    if (current < 0 || current >= PresetNames.GetCount())
        return false;
    name = PresetNames[current];
    return true;
}

void MCustomPresetEditor::ShowFailure(MStringT<60> const& text)
{
    MShowError(this, text, MStringT<60>());
}

// Passes on a name only after IsAcceptableName has agreed; a refused one ends with an error
// message and is not asked for again. The callback is moved into the closure because the answer
// may come after this call has returned. The closure holds this, so the editor has to exist until
// then.
void MCustomPresetEditor::AskName(MStringT<60> const& caption, bool folder,
                                  std::function<void(MStringT<60> const& name)> named)
{
    MAskText(*this, caption, MStringT<60>(), MEditTextDialog::SingleLine,
             [this, folder, named = std::move(named)](MStringT<60> const& name)
             {
                 if (IsAcceptableName(name, folder))
                     named(name);
                 else
                     ShowFailure(MStringT<60>(folder ? "Invalid folder name." : "Invalid preset name."));
             });
}

// Puts name in place of "{0}" in the message. The callback receives the answer as a flag, so it
// has to handle "no" as well.
void MCustomPresetEditor::Confirm(char const* message, MStringT<60> const& name, std::function<void(bool yes)> answered)
{
    MStringT<60> const text = MStringFormatter(MStringT<60>(message)).arg(name).GetString();
    MAskYesNo(*this, MContent(text, MSet<char>(0x18)), 1, MStringT<60>(), std::move(answered));
}

void MCustomPresetEditor::ActualiseFolderList()
{
    namespace P = MCustomPresetEditorParts;
    if (FolderList == nullptr)
        return;
    // The names are collected first and the rows are then made from them, which keeps row i + 1
    // and FolderNames[i] in step.
    FolderNames.Clear();
    MStringList found;
    MFile::GetFileList(1, 0, root, root, 0, found);
    found.SortAlphaNum();
    for (int i = 0; i < found.GetCount(); ++i)
    {
        MStringT<60> const name = P::Trimmed(found[i]);
        // "@" folders hold the presets of other preset IDs.
        if (name.IsEmpty() || name[0] == u'@')
            continue;
        FolderNames.Add(name);
    }

    P::ClearList(*FolderList);
    FolderList->Items->Add(new MListBoxItem(MStringT<60>("Root")));
    for (int i = 0; i < FolderNames.GetCount(); ++i)
        FolderList->Items->Add(new MListBoxItem(FolderNames[i]));
    FolderList->Actualise();

    MStringT<60> const& current = CurrentFolder();
    int row = 0;
    // An empty current folder, or one that is no longer on disk, matches nothing and leaves row 0,
    // the root. With "Bass" and "Keys" listed, a current folder "Keys" is found at i = 1 and
    // selects row 2.
    for (int i = 0; i < FolderNames.GetCount() && !current.IsEmpty(); ++i)
        if (MSameUnits(FolderNames[i], current))
        {
            row = i + 1;
            break;
        }
    P::SelectQuietly(*FolderList, row);
}

void MCustomPresetEditor::ActualisePresetList()
{
    namespace P = MCustomPresetEditorParts;
    MStringT<60> const folder = P::Path::AppendPath(root, GetSelectedFolder());
    PresetNames.Clear();
    MStringList found;
    MFileFilter filter;
    filter.Add(MStringT<60>(), MStringT<60>("preset"));
    // The folder may have vanished since it was listed; the preset list then simply stays empty.
    if (MFile::IsDirectory(folder))
        MFile::GetFileList(0, 1, folder, folder, 0, found, &filter);
    found.SortAlphaNum();

    P::ClearList(*PresetList);
    for (int i = 0; i < found.GetCount(); ++i)
    {
        // The row shows the bare name, "Warm" for "/Warm.preset", which is also the form in which
        // names go back to the plug-in for loading and saving.
        MStringT<60> const name = P::Path::ExtractFileNameNoExt(P::Trimmed(found[i]));
        PresetNames.Add(name);
        PresetList->Items->Add(new MListBoxItem(name));
    }

    // This list has no extra first row, so the index of the name is the row. Without a match row 0
    // stays selected from ClearList, which does not make that preset the plug-in's current one.
    MStringT<60> const& current = plugin.GetCustomPresetName(id);
    for (int i = 0; i < PresetNames.GetCount(); ++i)
        if (MSameUnits(PresetNames[i], current))
        {
            P::SelectQuietly(*PresetList, i);
            break;
        }
    PresetList->Actualise();
}

void MCustomPresetEditor::OnChangeFolder(MOnNotifyParams&)
{
    // The folder list is not rebuilt here: that would move the selection back to the plug-in's
    // current folder and undo the user's click.
    Refresh(false);
}

// Rescans the presets and, when folders is true, the folder list before them, as the preset scan
// depends on its selection. An MException is shown to the user; other exceptions pass on to the
// caller.
void MCustomPresetEditor::Refresh(bool folders)
{
    try
    {
        if (folders)
            ActualiseFolderList();
        ActualisePresetList();
    }
    catch (MException const& e)
    {
        ShowFailure(e.GetMessage());
    }
}

// Runs step at once and reports its MException. The presets are rescanned even after a failure, so
// the list shows what is really on disk.
void MCustomPresetEditor::Refreshing(std::function<void()> const& step)
{
    try
    {
        step();
    }
    catch (MException const& e)
    {
        ShowFailure(e.GetMessage());
    }
    Refresh(false);
}

void MCustomPresetEditor::OnNewFolder(MOnNotifyParams&)
{
    AskName(MStringT<60>("Create new preset folder"), true,
            [this](MStringT<60> const& name)
            {
                namespace P = MCustomPresetEditorParts;
                try
                {
                    // New folders are made directly under the root, whichever folder is selected.
                    MFile::CreatePath(P::Path::AppendPath(root, name));
                }
                catch (MException const& e)
                {
                    ShowFailure(e.GetMessage());
                }
                // Rebuilding the list selects the plug-in's current folder again, so the new
                // folder appears in the list without being selected.
                Refresh(true);
            });
}

void MCustomPresetEditor::OnLoadPreset(MOnNotifyParams&)
{
    MStringT<60> name;
    if (!GetCurrentPreset(name))
        return;
    try
    {
        MStringT<60> const folder = GetSelectedFolder();
        MStringT<60>& currentFolder = CurrentFolder();
        MStringT<60>& currentName = plugin.GetCustomPresetName(id);
        // Copies, not references: the next two assignments overwrite the originals, and the copies
        // are what a failed load is rolled back to.
        MStringT<60> const previousFolder = currentFolder;
        MStringT<60> const previousName = currentName;
        currentFolder = folder;
        currentName = name;
        try
        {
            // The call is given just the ID, so the folder and name must already be in the
            // plug-in's data at this point.
            plugin.CustomLoadPreset(id);
        }
        catch (...)
        {
            // A preset that did not load does not become the current one.
            CurrentFolder() = previousFolder;
            // Both places are looked up again instead of through the references taken earlier, so
            // the rollback does not rely on those surviving the load.
            plugin.GetCustomPresetName(id) = previousName;
            // An MException goes on to the outer handler, which shows it; anything else is rolled
            // back too but leaves this method.
            throw;
        }
    }
    catch (MException const& e)
    {
        ShowFailure(e.GetMessage());
    }
    Refresh(false);
}

void MCustomPresetEditor::OnNewPreset(MOnNotifyParams&)
{
    AskName(MStringT<60>("Create new preset"), false,
            [this](MStringT<60> const& name)
            {
                MStringT<60> const folder = GetSelectedFolder();
                bool exists = false;
                try
                {
                    // If the path cannot be worked out or tested, nothing is saved: the error is
                    // shown and the handler ends.
                    exists = MFile::Exists(plugin.GetCustomPresetFileName(folder, name, id)) != 0;
                }
                catch (MException const& e)
                {
                    ShowFailure(e.GetMessage());
                    Refresh(false);
                    return;
                }
                // Captures folder and name by value, because the question may be answered after
                // this callback has returned. The inner closure can capture by reference, since
                // Refreshing runs it before returning.
                auto const save = [this, folder, name](bool yes)
                {
                    Refreshing(
                        [&]
                        {
                            if (yes)
                                plugin.CustomSavePreset(folder, name, id);
                        });
                };
                // An existing preset is replaced only when the user agrees,
                // as with "Replace".
                if (exists)
                    Confirm("Are you sure you want to replace preset '{0}'?", name, save);
                else
                    save(true);
            });
}

// Does nothing when no preset is selected. Otherwise act runs after a "yes" with the folder and
// name fixed at the time of the question; a "no" still refreshes the list.
void MCustomPresetEditor::ConfirmForSelected(
    char const* message, std::function<void(MStringT<60> const& folder, MStringT<60> const& name)> act)
{
    MStringT<60> name;
    if (!GetCurrentPreset(name))
        return;
    // The folder of the preset asked about, whatever is selected when the
    // answer comes.
    MStringT<60> const folder = GetSelectedFolder();
    Confirm(message, name,
            [this, folder, name, act = std::move(act)](bool yes)
            {
                Refreshing(
                    [&]
                    {
                        if (yes)
                            act(folder, name);
                    });
            });
}

void MCustomPresetEditor::OnReplacePreset(MOnNotifyParams&)
{
    // The folder and name come in as arguments and are not read from the lists again, so a changed
    // selection cannot redirect the save to another preset.
    ConfirmForSelected("Are you sure you want to replace preset '{0}'?",
                       [this](MStringT<60> const& folder, MStringT<60> const& name)
                       { plugin.CustomSavePreset(folder, name, id); });
}

void MCustomPresetEditor::OnDeletePreset(MOnNotifyParams&)
{
    // The path comes from the same call that OnNewPreset uses to test for an existing file. The
    // plug-in's current preset name is not touched; once that preset's file is gone, the refresh
    // finds no match and leaves row 0 selected.
    ConfirmForSelected("Are you sure you want to delete preset '{0}'?",
                       [this](MStringT<60> const& folder, MStringT<60> const& name)
                       { MFile::DeleteFile(plugin.GetCustomPresetFileName(folder, name, id)); });
}
