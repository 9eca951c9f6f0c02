#pragma once

#include "core/MWindow.h"
#include "events/MEvent.h"
#include "text/MString.h"
#include "text/MStringList.h"

#include <functional>

class MAudioPlugin;
class MListBox;

// The small preset browser of a product editor: the preset files of one
// preset ID (the empty ID for the product's own presets), optionally sorted
// into folders, with buttons to load, create, replace and delete presets
// and to create folders. Reading, writing and naming the files is the
// plug-in's custom preset service; the current folder and preset name of
// the ID live in the plug-in's custom data (active A/B slot) and change
// only by Load, New and Replace. A separate window owned by the window of
// the control that asked for it. Main thread.
class MCustomPresetEditor : public MWindow
{
public:
    // Builds the window and fills the lists; MException "Unknown preset
    // ID." for an ID the plug-in does not know (nothing is created then).
    MCustomPresetEditor(MControl& control, MAudioPlugin& plugin, MStringT<60> const& id);
    ~MCustomPresetEditor() override;

    void OnChangeFolder(MOnNotifyParams& params);
    void OnNewFolder(MOnNotifyParams& params);
    void OnLoadPreset(MOnNotifyParams& params);
    void OnNewPreset(MOnNotifyParams& params);
    void OnReplacePreset(MOnNotifyParams& params);
    void OnDeletePreset(MOnNotifyParams& params);

    // Refill the lists from the disk. The folder list: "Root", then the
    // sub-folders of the root (natural order, "@" folders of other IDs
    // left out), the current folder selected; the preset list: the
    // ".preset" files of the selected folder without extension, the
    // current preset selected. Selecting here raises no event; names are
    // matched exactly, so two names differing only in case stay apart.
    void ActualiseFolderList();
    void ActualisePresetList();

    // Whether a name typed for a folder or a preset may become a file or
    // folder name inside the root: not empty, not "." or "..", no "/" or
    // "\", no control character and no leading "@" (the hidden folders of
    // other preset IDs); a folder also not with a leading "~".
    static bool IsAcceptableName(MStringT<60> const& name, bool folder);

    // The folder behind the folder list's current row; empty for the root.
    MStringT<60> GetSelectedFolder() const;

    MListBox* FolderList = nullptr; // null without preset folders
    MListBox* PresetList = nullptr;
    // The texts behind the lists, in list order (the folder list has "Root"
    // before them).
    MStringList FolderNames;
    MStringList PresetNames;

private:
    void OnLoadClick(MOnClickParams& params) { OnLoadPreset(params); }
    void OnNewPresetClick(MOnClickParams& params) { OnNewPreset(params); }
    void OnReplaceClick(MOnClickParams& params) { OnReplacePreset(params); }
    void OnDeleteClick(MOnClickParams& params) { OnDeletePreset(params); }
    void OnNewFolderClick(MOnClickParams& params) { OnNewFolder(params); }

    // The current folder entry of the ID in the active slot.
    MStringT<60>& CurrentFolder();
    // The name behind the preset list's current row; false without presets.
    bool GetCurrentPreset(MStringT<60>& name) const;
    // Asks for a name; named gets it when the window closes with an
    // acceptable one (a refusal is shown), nothing comes when it was
    // cancelled. The name and question windows run as MModalRun runs
    // windows: modeless inside a host, blocking stand-alone; their answers
    // never come once this window is gone.
    void AskName(MStringT<60> const& caption, bool folder, std::function<void(MStringT<60> const& name)> named);
    // The yes/no question with name put into message; answered at the close.
    void Confirm(char const* message, MStringT<60> const& name, std::function<void(bool yes)> answered);
    void ShowFailure(MStringT<60> const& text);
    // The lists read again (the folders too when asked), a failure shown.
    void Refresh(bool folders);
    // Runs step, a failure shown, then reads the preset list again.
    void Refreshing(std::function<void()> const& step);
    // Asks message about the selected preset (none selected: nothing);
    // after "Yes" act runs for it in the folder it was in when asked; after
    // either answer the list is read again.
    void ConfirmForSelected(char const* message,
                            std::function<void(MStringT<60> const& folder, MStringT<60> const& name)> act);

    MAudioPlugin& plugin;
    MStringT<60> id;
    MStringT<60> root;
    bool foldersEnabled = false;
};
