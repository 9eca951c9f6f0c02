#pragma once

#include "presets/MPresetCommandUI.h"
#include "presets/MPresetWindow.h"

#include <memory>

// The preset window's own command interface: its file, folder and message
// windows over the window, the wait cursor, the clipboard hook and the
// window's tree. Every call first checks that the window still lives (a
// question may have let the window go). Main thread.
class MPresetManager::MPresetWindow::CommandUI : public MPresetCommandUI
{
public:
    CommandUI(MPresetWindow& window, std::shared_ptr<bool> alive) : window(window), alive(std::move(alive)) {}

    bool ChooseFile(FileRequest const& request, MStringT<60>& path, MStringT<60>& info) override;
    bool ChooseFolder(MStringT<60> const& windowName, MStringT<60> const& caption, MStringT<60> const& root,
                      MStringT<60>& path) override;
    bool AskYesNo(MStringT<60> const& text, bool yesIsDefault) override;
    AddOrReplace AskAddOrReplace(MStringT<60> const& text, MStringT<60> const& first, MStringT<60> const& second,
                                 MStringT<60> const& third, int defaultButton) override;
    void ShowInfo(MStringT<60> const& text) override;
    void ShowError(MStringT<60> const& text) override;
    void SetBusy(bool busy) override;
    bool SetClipboardText(MStringT<60> const& text) override;
    MXmlItem* GetSelectedFolder() override;
    bool HasSelectedPreset() override;
    void ReloadTree() override;

private:
    MPresetWindow& window;
    std::shared_ptr<bool> alive;
};
