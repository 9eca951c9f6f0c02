#pragma once

// A scripted preset command window for the headless preset commands: every
// call lands in `calls` as one line with its texts verbatim, and the file,
// folder and question windows answer from `script` in order (an answer
// missing from the script records "<unscripted>" and cancels). The answer
// comes before the call returns, as a blocking window gives it; with
// deferAnswers set it waits until AnswerNext delivers it, as a window
// running modeless inside a host gives it when it closes.
//
// Lines:
//   file save|load|<window>|<caption>|<type>|<extension>|<root>|<options>[|info field]
//   folder|<window>|<caption>|<root>
//   yesno|<text>|default yes|default no
//   question|<text>|<b1>|<b2>|<b3>|default <n>
//   info|<text>        error|<text>
//   busy on            busy off
//   clipboard|<text>   reload

#include "presets/MPresetCommandUI.h"

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace ScriptedPresetUI
{

struct Answer
{
    bool ok = false;  // file, folder and yes/no windows
    std::string path; // the chosen file or folder
    std::string info; // the "Info" field's text
    MPresetCommandUI::AddOrReplace choice = MPresetCommandUI::AddOrReplace::Closed;
};

class ScriptedPresetCommandUI : public MPresetCommandUI
{
public:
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
    MXmlItem* GetSelectedFolder() override { return selectedFolder; }
    bool HasSelectedPreset() override { return presetSelected; }
    // Throws MException "reload failed" while reloadFailures is above 0
    // (counting down); the line is recorded either way.
    void ReloadTree() override;

    std::vector<std::string> calls;
    std::deque<Answer> script;
    MXmlItem* selectedFolder = nullptr;
    bool presetSelected = false;
    int reloadFailures = 0;
    std::string clipboard;
    bool deferAnswers = false;

    // Delivers the oldest waiting answer; false when none waits.
    bool AnswerNext();
    std::size_t Waiting() const { return pending.size(); }

private:
    Answer Next();
    void Deliver(std::function<void()> answer);

    std::deque<std::function<void()>> pending;
};

} // namespace ScriptedPresetUI
