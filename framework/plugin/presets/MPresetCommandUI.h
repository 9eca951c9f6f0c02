#pragma once

#include "text/MString.h"

#include <functional>

class MXmlItem;

// What the preset window's backup, restore, export, import and report
// commands need of their window: the file, folder and message windows, the
// busy cursor, the clipboard, the folder tree. The GUI library gives the
// preset window's implementation; tests give a scripted one. Main thread.
//
// The file, folder and question windows hand their answer to a done
// callback when they close: before the call returns where the window runs
// blocking (stand-alone), later where it runs modeless (inside a plug-in
// host, whose loop keeps running meanwhile), and never when the window
// that asked is gone by then. A command goes on from its callbacks only.
class MPresetCommandUI
{
public:
    // A file window: its stored state's name, caption, one file type, the
    // root folder and the option set; saving or loading. With infoField set
    // the window's custom area holds the multi-line field "Info" (caption
    // "Add text to information", minclientsizey 100, layoutratioy 100),
    // whose text comes back in info.
    struct FileRequest
    {
        bool save = false;
        MStringT<60> windowName;
        MStringT<60> caption;
        MStringT<60> typeName;
        MStringT<60> typeExtension;
        MStringT<60> root;
        int options = 0;
        bool infoField = false;
    };

    // The answer of the add-or-replace question: a button, or a closing
    // without one (Escape, the close box).
    enum class AddOrReplace : char
    {
        Add,
        Replace,
        Cancel,
        Closed
    };

    virtual ~MPresetCommandUI() = default;

    using FileChosen = std::function<void(bool ok, MStringT<60> const& path, MStringT<60> const& info)>;
    using FolderChosen = std::function<void(bool ok, MStringT<60> const& path)>;
    using Answered = std::function<void(bool yes)>;
    using Chosen = std::function<void(AddOrReplace answer)>;

    // ok on Ok, with the chosen path (the window's folder joined with the
    // file name, the type's extension added when saving) and, with the
    // field, its text.
    virtual void ChooseFile(FileRequest const& request, FileChosen done) = 0;
    // The folder window with its Ok and Cancel buttons; ok on Ok.
    virtual void ChooseFolder(MStringT<60> const& windowName, MStringT<60> const& caption, MStringT<60> const& root,
                              FolderChosen done) = 0;
    // A yes/no question; yes for "Yes".
    virtual void AskYesNo(MStringT<60> const& text, bool yesIsDefault, Answered done) = 0;
    // A question with three buttons in this order; defaultButton 0 to 2.
    virtual void AskAddOrReplace(MStringT<60> const& text, MStringT<60> const& first, MStringT<60> const& second,
                                 MStringT<60> const& third, int defaultButton, Chosen done) = 0;
    // Messages as plain text with the standard caption.
    virtual void ShowInfo(MStringT<60> const& text) = 0;
    virtual void ShowError(MStringT<60> const& text) = 0;
    // The busy cursor on or off.
    virtual void SetBusy(bool busy) = 0;
    // Puts the text on the clipboard; false when there is none.
    virtual bool SetClipboardText(MStringT<60> const& text) = 0;
    // The folder tree's selected folder, null when none is selected (the
    // commands then use the root).
    virtual MXmlItem* GetSelectedFolder() = 0;
    // Whether the preset list has a selected row that holds a preset.
    virtual bool HasSelectedPreset() = 0;
    // Rebuilds the folder tree from the database document.
    virtual void ReloadTree() = 0;
};
