#pragma once

#include <cstdint>

#include "controls/MPanel.h"
#include "events/MEvent.h"
#include "text/MString.h"

class MButton;
class MDirectoryTreeControl;
class MFileFilter;
class MFileListBox;
class MStringList;
class MXmlItem;
struct MOnClickParams;

// A folder tree beside the list of the selected folder's files, in a
// splitter, optionally with Previous, Random and Next above the list. It
// keeps the list in step with the tree, steps through the files, takes
// dropped files and tells its owner of folder changes, clicks and chosen
// files. The filter is borrowed. Main thread.
class MFileSelector : public MPanel
{
public:
    // Bits of the options.
    struct Option
    {
        enum Enum : std::uint16_t
        {
            Captions = 1,
            TreeButtons = 2,
            ListButtons = 4,
            TreeIcons = 8,
            FileIcons = 16,
            NoIconsForOneExtension = 32,
            ListOnly = 64,
            StepButtons = 128
        };
    };
    // The options of the definition loader and the file window.
    static constexpr std::uint16_t DefaultOptions = 62;

    MFileSelector(MControl& parent, MStringT<60> const& id, MStringT<60> const& rootPath, MFileFilter const* filter,
                  std::uint16_t options);
    ~MFileSelector() override;

    int DetectResizability() override;
    void InitializeControl() override;
    void GetHelpInfo(MXmlItem& page) override;
    bool HasHelpInfo() const override;
    bool AcceptFiles(MStringList& files) override;
    // The state in two passes: the tree's folder first, then, once that
    // folder is listed, the list's file.
    void LoadState(MXmlItem& item) override;

    // The folder of the tree's selection (the root without one).
    MStringT<60> GetFolder() const;
    // Lists the folder into the file list and selects name there.
    void ReloadFileList(MStringT<60> const& name);
    void SetRootPath(MStringT<60> const& path, char showPath);
    void SetSubPath(MStringT<60> const& sub, MStringT<60> const& name);
    void SetFilePath(MStringT<60> const& path);
    void SetFileSubPath(MStringT<60> const& path);
    void SetFilter(MFileFilter const* filter);
    void SetMinVisibleRows(int rows);
    void GetFilePathMultiSelect(MStringList& paths) const;
    bool Has(Option::Enum option) const { return (Options & option) != 0; }
    using MControl::Has;

    void OnTreeSelChange(MOnNotifyParams& params);
    void OnFileDblClickHandler(MOnNotifyParams& params);
    void OnNextFile(MOnNotifyParams& params);
    void OnRandomFile(MOnNotifyParams& params);

    MFileFilter const* Filter = nullptr;
    std::uint16_t Options = 0;
    char WholeFileSystem = 0;
    MDirectoryTreeControl* DirectoryTree = nullptr;
    MFileListBox* FileList = nullptr;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnPathChange;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnFileClick;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnFileDblClick;

private:
    void OnTreePathChange(MOnNotifyParams& params);
    void OnListClick(MOnClickParams& params);
    void SelectByName(MStringT<60> const& name);
    void RaiseFileChosen();
};
