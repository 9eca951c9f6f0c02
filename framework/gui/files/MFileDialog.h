#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "core/MModalValue.h"
#include "core/MWindow.h"
#include "events/MEvent.h"
#include "runtime/MServiceSlot.h"
#include "text/MString.h"

class MAudioBuffer;
class MButton;
class MControl;
class MEdit;
class MFileFilter;
class MFilePanel;
class MFileSelector;
class MMenu;
class MXmlItem;
struct MOnClickParams;

// The framework's own file window: a path row, a file selector (folder tree
// and file list), in save mode a file-name row, a filter button when the
// caller offers several file types, an area "custom" for the caller's
// controls, and "Ok" and "Cancel". It remembers its folder, file name and
// filter under its control name "File_" + name. The filter is borrowed
// and must outlive the window. Main thread.
//
// ShowSystemFileDialog is the panel callers ask for: there is no system
// panel on this platform that a plug-in inside a host may start, so Run
// shows this window over the requesting control.
//
// The window and its questions run as MModalRun runs windows: inside a
// host modeless (the call returns at once, the answer comes when the
// window closes), stand-alone blocking.
class MFileDialog : public MWindow
{
public:
    // Bits of the flags.
    struct Flag
    {
        enum Enum : std::uint8_t
        {
            Save = 1,
            AskOverwrite = 2
        };
    };
    // The option of the path row; the others are the file selector's.
    static constexpr std::uint16_t HidePathRow = 64;

    MFileDialog(MControl& owner, MStringT<60> const& name, char save, MStringT<60> const& caption,
                MFileFilter const& filter, MStringT<60> const& rootPath, std::uint16_t options);
    ~MFileDialog() override;

    // Builds the contents; a filter without types shows every file.
    void Init(char save, MStringT<60> const& rootPath, MFileFilter const* filter, std::uint16_t options);

    // The chosen name without folder: in save mode the typed name, with the
    // single extension of the current type added unless it ends with it;
    // in load mode the selected file's name.
    MStringT<60> GetFileName() const;
    // The folder shown (the tree's selection, else its root).
    MStringT<60> GetFolder() const;
    // The folder joined with GetFileName.
    MStringT<60> GetFilePath() const;
    void SetFileName(MStringT<60> name, char keep);
    void SetSubPath(MStringT<60> const& path, char keep);
    // "{0} ({1})" of the type's name and its extensions joined by ";", the
    // name alone without extensions; empty without a filter.
    MStringT<60> GetFilterString(int index) const;
    // The STML question before path is replaced (several: the files marked
    // in a multiple-selection list), the path shown as plain text.
    static MStringT<60> OverwriteQuestion(MStringT<60> const& path, bool several);
    // Ends the run; in save mode asks before an existing file is replaced
    // (the run ends when the question is answered "Yes", inside a host
    // after the call has returned).
    void EndModal(MModalValue::Enum value);
    char SaveState(MXmlItem& item) override;
    void LoadState(MXmlItem& item) override;

    // Loads an audio file chosen in a load window into buffer, named by its
    // path (stored through path when given); 0 for a cancel or a failed
    // load (shown). Always blocking.
    static char BrowseForAudioFile(MControl& control, MAudioBuffer& buffer, MStringT<60> const& caption,
                                   MStringT<60> const& name, MStringT<60>* path, MStringT<60> const& rootPath);
    // The same load window run as MModalRun runs it: loaded gets a buffer
    // of its own, named by the file's path, once the chosen file has
    // loaded; a failed load is shown, a cancel does nothing, and nothing
    // runs once control is gone.
    static void AskAudioFile(MControl& control, MStringT<60> const& caption, MStringT<60> const& name,
                             MStringT<60> const& rootPath, std::function<void(MAudioBuffer& loaded)> loaded);

    // What a panel hands over when it closes with a file: its path.
    using Chosen = std::function<void(MStringT<60> const& path)>;
    // The panel (save false: one file, never a folder) or the save panel,
    // titled title, through the installed MFilePanel; chosen gets the chosen
    // path when it closes with one, never for a cancel, an empty answer,
    // while no panel is installed or once control is gone. The filter is
    // copied.
    static void ShowSystemFileDialog(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter,
                                     Chosen chosen);
    // The built-in window as a panel, which hands the path over at its close
    // (with an empty name the empty text); the panel installed by default.
    static void RunBuiltIn(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter, Chosen chosen);
    static MFilePanel& BuiltInPanel();

    MEdit* PathEdit = nullptr;
    MFileSelector* Selector = nullptr;
    MEdit* FileNameEdit = nullptr;
    MButton* FilterButton = nullptr;
    MControl* CustomArea = nullptr;
    std::unique_ptr<MMenu> FilterMenu;
    MFileFilter const* Filter = nullptr;
    int FilterIndex = 0;
    std::unique_ptr<MFileFilter> CurrentFilter;
    std::uint8_t Flags = 0;
    MButton* Ok = nullptr;
    MButton* Cancel = nullptr;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnNotify;

private:
    bool IsSave() const { return (Flags & Flag::Save) != 0; }
    // The single extension of the current type; empty unless it has
    // exactly one.
    MStringT<60> SingleExtension() const;
    MStringT<60> WithoutSingleExtension(MStringT<60> name) const;
    void SetupFilter();
    void FillFileName();
    void FillPathField();
    void OnPathEnter(MOnNotifyParams& params);
    void OnPathChange(MOnNotifyParams& params);
    void OnFileClick(MOnNotifyParams& params);
    void OnFileDblClick(MOnNotifyParams& params);
    void OnLocateClick(MOnClickParams& params);
    void OnOkClick(MOnClickParams& params);
    void OnFilterClick(MOnClickParams& params);
    void OnFilterMenu(MOnNotifyParams& params);
};

// Runs the file panel of ShowSystemFileDialog. This file's static
// initialisation installs the built-in window (MFileDialog::BuiltInPanel); a
// test installs its own answers, or empties the slot (no panel opens). Main
// thread.
class MFilePanel
{
public:
    virtual void Run(MControl& control, char save, MStringT<60> const& title, MFileFilter* filter,
                     MFileDialog::Chosen chosen) = 0;

    static constinit inline MServiceSlot<MFilePanel> Installed;

protected:
    ~MFilePanel() = default;
};
