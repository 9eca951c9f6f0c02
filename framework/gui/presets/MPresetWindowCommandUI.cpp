// The preset window's command interface: the file, folder and message
// windows the backup, restore, export, import and report commands ask
// through.
#include "presets/MPresetWindowCommandUI.h"

#include "core/MModalRun.h"
#include "core/MModalValue.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "files/MDirectoryDialog.h"
#include "files/MFileDialog.h"
#include "files/MFileFilter.h"
#include "layouts/MLayoutSide.h"
#include "presets/MPresetCommands.h"
#include "presets/MPresetWindowParts.h"
#include "runtime/MException.h"
#include "text/MEdit.h"

#include <memory>

// Turns the questions and messages of the preset commands into windows over the preset window.
// Each question notes the document's generation as it opens and captures a shared pointer to this
// interface, so the interface outlasts the open window. When that window closes, its handler
// copies out the result and passes through Deliver, which drops the answer, refuses it or runs the
// command's next step. The shared alive flag guards the window reference, which dangles once the
// window is gone, so the flag is read before the reference is used.
void MPresetManager::MPresetWindow::CommandUI::Deliver(unsigned long long asked, std::function<void()> const& answer)
{
    if (!*alive)
        return;
    if (window.manager.GetGeneration() != asked)
    {
        // The elements the command would work on went with the document.
        if (window.RebuildIfReplaced())
            window.Actualise();
        // Goes through the window's own error path, so the message is held back while a drop is
        // running.
        window.ShowCommandError(MStringT<60>(MPresetCommands::StaleMessage));
        // The answer is not run at all here: the command gets neither a result nor a cancel.
        return;
    }
    try
    {
        answer();
    }
    catch (MException const& e)
    {
        // Read again because the answer itself may have let the window go; the exception's message
        // is then dropped.
        if (*alive)
            window.CommandFailed(e.GetMessage());
    }
}

void MPresetManager::MPresetWindow::CommandUI::ChooseFile(FileRequest const& request, FileChosen done)
{
    if (!*alive)
        return;
    // The window borrows its filter: the run keeps it as long as the window.
    auto const filter = std::make_shared<MFileFilter>();
    filter->Add(request.typeName, request.typeExtension);
    auto dialog = std::make_unique<MFileDialog>(window, request.windowName, request.save ? 1 : 0, request.caption,
                                                *filter, request.root, std::uint16_t(request.options));
    MEditMultiLine* field = nullptr;
    if (request.infoField)
    {
        // The raw pointer stays good after the dialog is moved into Open, since moving a
        // unique_ptr leaves the dialog object where it is.
        field = new MEditMultiLine(*dialog, MStringT<60>("Info"));
        field->SetCaption(MStringT<60>("Add text to information"), MCaptionType::Small);
        field->MinimalClientSize.y = 100;
        field->LayoutRatio.y = 100;
        (new MLayoutBottom(*dialog))->Add(*field);
    }
    // The generation is taken at opening, not at closing: opened at 7 and closed at 8, the answer
    // is refused.
    MModalRun::Open(window, std::move(dialog),
                    [self = shared_from_this(), asked = window.manager.GetGeneration(), filter, field,
                     done = std::move(done)](MFileDialog& closed)
                    {
                        // Any result but Ok still reaches the command, as false with an empty path
                        // and empty information, so it can tell a cancel from a choice.
                        bool const ok = closed.ModalResult == MModalValue::Ok;
                        MStringT<60> const path = ok ? closed.GetFilePath() : MStringT<60>();
                        MStringT<60> const info = ok && field != nullptr ? field->GetText() : MStringT<60>();
                        // Capturing the locals by reference is enough because Deliver runs the
                        // answer before it returns.
                        self->Deliver(asked, [&] { done(ok, path, info); });
                    });
}

void MPresetManager::MPresetWindow::CommandUI::ChooseFolder(MStringT<60> const& windowName, MStringT<60> const& caption,
                                                            MStringT<60> const& root, FolderChosen done)
{
    if (!*alive)
        return;
    MModalRun::Open(window, std::make_unique<MDirectoryDialog>(window, windowName, caption, root, 1),
                    [self = shared_from_this(), asked = window.manager.GetGeneration(),
                     done = std::move(done)](MDirectoryDialog& closed)
                    {
                        bool const ok = closed.ModalResult == MModalValue::Ok;
                        MStringT<60> const path = ok ? closed.GetPath() : MStringT<60>();
                        self->Deliver(asked, [&] { done(ok, path); });
                    });
}

void MPresetManager::MPresetWindow::CommandUI::AskYesNo(MStringT<60> const& text, bool yesIsDefault, Answered done)
{
    if (!*alive)
        return;
    MAskYesNo(window, MContent(text, MSet<char>(PresetWindowParts::TextFlags)), yesIsDefault ? 1 : 0, MStringT<60>(),
              [self = shared_from_this(), asked = window.manager.GetGeneration(), done = std::move(done)](bool yes)
              { self->Deliver(asked, [&] { done(yes); }); });
}

void MPresetManager::MPresetWindow::CommandUI::AskAddOrReplace(MStringT<60> const& text, MStringT<60> const& first,
                                                               MStringT<60> const& second, MStringT<60> const& third,
                                                               int defaultButton, Chosen done)
{
    if (!*alive)
        return;
    MSet<char> const flags(PresetWindowParts::TextFlags);
    MAskWith3Buttons(
        window, MContent(text, flags), MContent(first, flags), MContent(second, flags), MContent(third, flags),
        defaultButton, MStringT<60>(),
        [self = shared_from_this(), asked = window.manager.GetGeneration(), done = std::move(done)](int clicked)
        {
            // Buttons count from 0 in the order first, second, third. Any other value, such as -1,
            // becomes Closed, so an unexpected result never counts as Add or Replace.
            AddOrReplace const answer = clicked == 0   ? AddOrReplace::Add
                                        : clicked == 1 ? AddOrReplace::Replace
                                        : clicked == 2 ? AddOrReplace::Cancel
                                                       : AddOrReplace::Closed;
            self->Deliver(asked, [&] { done(answer); });
        });
}

void MPresetManager::MPresetWindow::CommandUI::ShowInfo(MStringT<60> const& text)
{
    if (*alive)
        MShowInfo(window, MContent(text, MSet<char>(PresetWindowParts::TextFlags)), MStringT<60>());
}

void MPresetManager::MPresetWindow::CommandUI::ShowError(MStringT<60> const& text)
{
    if (*alive)
        MShowError(window, MContent(text, MSet<char>(PresetWindowParts::TextFlags)), MStringT<60>());
}

void MPresetManager::MPresetWindow::CommandUI::SetBusy(bool busy)
{
    // Needs no alive check as it does not use the window, so a command can still restore the
    // cursor after the window went.
    if (busy)
        MWaitCursor::SetWait();
    else
        MWaitCursor::SetNormal();
}

bool MPresetManager::MPresetWindow::CommandUI::SetClipboardText(MStringT<60> const& text)
{
    // Without an installed GUI the text goes nowhere and the result is false.
    MPresetManagerGui* const gui = MPresetManagerGui::Installed.Get();
    return gui != nullptr && gui->SetClipboardText(text);
}

MXmlItem* MPresetManager::MPresetWindow::CommandUI::GetSelectedFolder()
{
    if (!*alive)
        return nullptr;
    // Null without a tree or a selection. The element is borrowed from the document, so it must
    // not be kept across a change of generation.
    MPresetTree* const node = window.Tree != nullptr ? window.Tree->GetSelectedItem() : nullptr;
    return node != nullptr ? node->Element : nullptr;
}

bool MPresetManager::MPresetWindow::CommandUI::HasSelectedPreset()
{
    // The order matters: the short circuit keeps the window from being asked once it is gone.
    return *alive && window.GetSelectedPresetElement() != nullptr;
}

void MPresetManager::MPresetWindow::CommandUI::ReloadTree()
{
    if (*alive)
        window.ReloadTree();
}
