// The preset window's command interface: the file, folder and message
// windows the backup, restore, export, import and report commands ask
// through.
#include "presets/MPresetWindowCommandUI.h"

#include "core/MModalValue.h"
#include "core/MWindows.h"
#include "dialogs/MDialogs.h"
#include "files/MDirectoryDialog.h"
#include "files/MFileDialog.h"
#include "files/MFileFilter.h"
#include "layouts/MLayoutSide.h"
#include "presets/MPresetWindowParts.h"
#include "text/MEdit.h"

#include <memory>

bool MPresetManager::MPresetWindow::CommandUI::ChooseFile(FileRequest const& request, MStringT<60>& path,
                                                          MStringT<60>& info)
{
    if (!*alive)
        return false;
    MFileFilter filter;
    filter.Add(request.typeName, request.typeExtension);
    auto dialog = std::make_unique<MFileDialog>(window, request.windowName, request.save ? 1 : 0, request.caption,
                                                filter, request.root, std::uint16_t(request.options));
    MEditMultiLine* field = nullptr;
    if (request.infoField)
    {
        field = new MEditMultiLine(*dialog, MStringT<60>("Info"));
        field->SetCaption(MStringT<60>("Add text to information"), MCaptionType::Small);
        field->MinimalClientSize.y = 100;
        field->LayoutRatio.y = 100;
        (new MLayoutBottom(*dialog))->Add(*field);
    }
    bool const ok = dialog->DoModal() == MModalValue::Ok && *alive;
    if (ok)
    {
        path = dialog->GetFilePath();
        if (field != nullptr)
            info = field->GetText();
    }
    return ok;
}

bool MPresetManager::MPresetWindow::CommandUI::ChooseFolder(MStringT<60> const& windowName, MStringT<60> const& caption,
                                                            MStringT<60> const& root, MStringT<60>& path)
{
    if (!*alive)
        return false;
    auto dialog = std::make_unique<MDirectoryDialog>(window, windowName, caption, root, 1);
    bool const ok = dialog->DoModal() == MModalValue::Ok && *alive;
    if (ok)
        path = dialog->GetPath();
    return ok;
}

bool MPresetManager::MPresetWindow::CommandUI::AskYesNo(MStringT<60> const& text, bool yesIsDefault)
{
    if (!*alive)
        return false;
    bool const yes = MShowYesNo(window, MContent(text, MSet<char>(PresetWindowParts::TextFlags)), yesIsDefault ? 1 : 0,
                                MStringT<60>()) != 0;
    return yes && *alive;
}

MPresetCommandUI::AddOrReplace MPresetManager::MPresetWindow::CommandUI::AskAddOrReplace(MStringT<60> const& text,
                                                                                         MStringT<60> const& first,
                                                                                         MStringT<60> const& second,
                                                                                         MStringT<60> const& third,
                                                                                         int defaultButton)
{
    if (!*alive)
        return AddOrReplace::Closed;
    MSet<char> const flags(PresetWindowParts::TextFlags);
    int clicked = -1;
    MShowWindowWith3Buttons(window, MContent(text, flags), MContent(first, flags), MContent(second, flags),
                            MContent(third, flags), defaultButton, MStringT<60>(), clicked);
    if (!*alive)
        return AddOrReplace::Closed;
    switch (clicked)
    {
    case 0:
        return AddOrReplace::Add;
    case 1:
        return AddOrReplace::Replace;
    case 2:
        return AddOrReplace::Cancel;
    default:
        return AddOrReplace::Closed;
    }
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
    if (busy)
        MWaitCursor::SetWait();
    else
        MWaitCursor::SetNormal();
}

bool MPresetManager::MPresetWindow::CommandUI::SetClipboardText(MStringT<60> const& text)
{
    return MPresetManagerHooks::SetClipboardText != nullptr && MPresetManagerHooks::SetClipboardText(text);
}

MXmlItem* MPresetManager::MPresetWindow::CommandUI::GetSelectedFolder()
{
    if (!*alive)
        return nullptr;
    MPresetTree* const node = window.Tree != nullptr ? window.Tree->GetSelectedItem() : nullptr;
    return node != nullptr ? node->Element : nullptr;
}

bool MPresetManager::MPresetWindow::CommandUI::HasSelectedPreset()
{
    return *alive && window.GetSelectedPresetElement() != nullptr;
}

void MPresetManager::MPresetWindow::CommandUI::ReloadTree()
{
    if (*alive)
        window.ReloadTree();
}
