#pragma once

#include "presets/MPresetCommandUI.h"
#include "presets/MPresetWindow.h"

#include <functional>
#include <memory>

// The preset window's own command interface: its file, folder and message
// windows over the window, the wait cursor, the clipboard (through the
// installed MPresetManagerGui) and the window's tree. Every call first checks
// that the window still lives (a question may have let the window go). The
// file, folder and question windows run as MModalRun runs windows (modeless
// inside a host, blocking stand-alone); an answer reaches the command only
// while the window lives and still shows the document it showed when it asked
// (otherwise the tree is rebuilt and the stale message shown), and a failure of
// the command's next step is shown as the window's own commands show theirs.
// Main thread.
class MPresetManager::MPresetWindow::CommandUI : public MPresetCommandUI, public std::enable_shared_from_this<CommandUI>
{
public:
    CommandUI(MPresetWindow& window, std::shared_ptr<bool> alive) : window(window), alive(std::move(alive)) {}

    void ChooseFile(FileRequest const& request, FileChosen done) override;
    void ChooseFolder(MStringT<60> const& windowName, MStringT<60> const& caption, MStringT<60> const& root,
                      FolderChosen done) override;
    void AskYesNo(MStringT<60> const& text, bool yesIsDefault, Answered done) override;
    void AskAddOrReplace(MStringT<60> const& text, MStringT<60> const& first, MStringT<60> const& second,
                         MStringT<60> const& third, int defaultButton, Chosen done) override;
    void ShowInfo(MStringT<60> const& text) override;
    void ShowError(MStringT<60> const& text) override;
    void SetBusy(bool busy) override;
    bool SetClipboardText(MStringT<60> const& text) override;
    MXmlItem* GetSelectedFolder() override;
    bool HasSelectedPreset() override;
    void ReloadTree() override;

private:
    // Runs answer while the window lives and its manager's document is
    // still the one of generation asked. An open window keeps this
    // interface (the command's answers refer to it) even when the window
    // was given another meanwhile.
    void Deliver(unsigned long long asked, std::function<void()> const& answer);

    MPresetWindow& window;
    std::shared_ptr<bool> alive;
};
