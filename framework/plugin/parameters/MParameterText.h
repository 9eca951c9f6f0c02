#pragma once

#include "runtime/MServiceSlot.h"
#include "parameters/MParameter.h"
#include "text/MStringList.h"
#include "threads/MLock.h"

#include <atomic>
#include <cstdint>

class MFileFilter;
class MXmlStore;

// A parameter whose value is a text: a free text, the path of a folder, or
// the path of a file. A path is relative to baseFolder unless customPath is
// set, which makes it absolute (the user's explicit choice in the file
// editor). A file parameter is also automatable: the host's ratio selects
// one of the files of the folder that holds the current file, in natural
// order, so a host can step through a folder.
//
// Threads: the folder is listed on the main thread only (declaration, load,
// text change, and main-thread ratio requests), under lock. Host automation
// on the audio thread (inside an MRealTimeScope) uses the published list
// with a try-lock, records the chosen entry and queues OnChange; the text of
// the new file is composed on the main thread by the next reader. Files are
// only ever listed, never opened.
class MParameterText : public MParameterWithGUI
{
public:
    // Bits of kindFlags.
    enum : std::uint8_t
    {
        KindFolder = 0x1,
        KindFile = 0x2,
        KindMultiLine = 0x4,
    };
    // The declaration's type argument.
    enum : int
    {
        TypeFreeText = 0,
        TypeFolderPath = 1,
        TypeFilePath = 2,
    };

    MParameterText();
    ~MParameterText() override;

    // Declares the parameter: the stepped flag, not following the editor's
    // generic change handler, kept out of the host list unless it is a file
    // parameter; the text (also what a load without the attribute gives),
    // the kind, no custom path, the filter (borrowed, may be null).
    void SetT(MPlugin* plugin, MStringT<4> const& name, MStringT<4> const& id, MStringT<4> const& help,
              MStringT<60> const& text, int type, MFileFilter const* filter);

    int GetParameterType() override { return TypeText; }
    // The file name of the text without folder and extension.
    MStringT<60> GetParameterValueText() override;
    // File kind: selects entry nearest((count - 1) r) of the folder's list
    // (r limited to 0..1); true when it changed. OnChange is queued in
    // every case. Other kinds: false and nothing else.
    bool SetParameterEdited(double ratio) override;
    // File kind: index / (count - 1), 0 for fewer than two files. Others: 0.
    double GetParameterEdited() override;
    double GetParameterProcessing() override { return GetParameterEdited(); }
    // File kind: the name without extension of the entry a ratio selects,
    // "Undefined" for an empty list. Others: empty.
    MStringT<60> GetParameterValueTextFrom01(double ratio) override;
    // The text under the storage name, always (an empty one too); a file's
    // custom path as storage name + "CustomPath" = "1".
    void Store(MXmlStore& store, char trimmed) override;
    MControl* CreateParameterEditorNoLabel(MControl& parent, MPtr<MControl, false>& editor,
                                           MParameterControlType::Enum* type) override;

    // Lists the folder of the current path when the path changed since the
    // last listing. Main thread; a file parameter only.
    void UpdateFileList();

    // The text (with an automation change taken over). Main thread.
    MStringT<60> GetText();
    // Sets the text (as an editor does) and lists its folder. Main thread.
    void SetText(MStringT<60> const& text);
    // The full path of the current file or folder, or empty when the text
    // names none (a path from outside that leaves the base folder).
    MStringT<60> GetFullPath();

    // Editor handlers: take the control's text, then report the change as
    // an edit (processing step and OnChangeEdited; OnChange is not queued).
    void OnChangeFilePath(MOnNotifyParams& params);
    void OnChangeDirectoryPath(MOnNotifyParams& params);
    void OnChangeNormal(MOnNotifyParams& params);
    // Shows the text on the editor control, while there is one.
    void OnChangeUpdateEditorHandler(MOnNotifyParams& params);

    bool IsFileKind() const { return (kindFlags & KindFile) != 0; }
    bool IsFolderKind() const { return (kindFlags & KindFolder) != 0; }
    MStringT<60> const& GetBaseFolder() const { return baseFolder; }
    void SetBaseFolder(MStringT<60> const& folder) { baseFolder = folder; }
    bool HasCustomPath() const { return customPath != 0; }
    void SetCustomPath(bool on);
    // The custom-path flag itself, for an editor's check box to bind to
    // (GUI thread; the next text change lists the folder again).
    char* GetCustomPathStorage() { return &customPath; }
    MFileFilter const* GetFileFilter() const { return fileFilter; }
    int GetFileCount();
    // The lock of the text and the file list.
    MLock& GetLock() { return lock; }

    std::uint8_t kindFlags = 0;
    int minVisibleRows = 8;

private:
    // The full path of base and text; empty when the text may not name a
    // file (outside input that is absolute or climbs out of the base).
    MStringT<60> ResolvePath() const;
    // Under lock: composes the text of an entry the audio thread chose.
    void TakeOverAutomation();
    // Under lock: the entry a ratio selects in a list of count entries.
    static int EntryOf(double ratio, int count);
    void ReportEditorText(MStringT<60> const& text);

    MStringT<60> text;
    MLock lock;
    MStringT<60> resolvedPath;
    MStringList fileList;
    int fileIndex = -1;
    MStringT<60> baseFolder;
    MStringT<60> declaredText;
    char customPath = 0;
    MFileFilter const* fileFilter = nullptr;
    // The entry chosen by automation on the audio thread, -1 for none.
    std::atomic<int> automatedIndex{-1};
};

// What the GUI library does for a text parameter's editor controls; while
// none is installed there is no editor and the handlers read nothing.
class MParameterTextEditors
{
public:
    // Creates the kind's editor control (file selector, folder edit or text
    // edit) and subscribes the parameter's handlers; the control or null.
    virtual MControl* CreateEditor(MParameterText& parameter, MControl& parent, MPtr<MControl, false>& editor,
                                   MParameterControlType::Enum* type) = 0;
    // The text the editor control now shows (the selected file or folder
    // relative to the base, or the edit's text).
    virtual MStringT<60> ReadEditor(MParameterText& parameter, MControl& editor) = 0;
    // Shows the parameter's current text on its editor control.
    virtual void RefreshEditor(MParameterText& parameter, MControl& editor) = 0;

    static MServiceSlot<MParameterTextEditors> Installed;

protected:
    // Not destroyed through the interface (MProcessService).
    ~MParameterTextEditors() = default;
};
