// The field's on-screen keyboard: the "Keyboard" window that the "Key"
// button opens over the field, and the keyboard embedded by other windows.
#include "text/MEdit.h"

#include "controls/MButton.h"
#include "core/MControlType.h"
#include "core/MWindowsModule.h"
#include "layouts/MLayout.h"
#include "core/MStyleEnums.h"
#include "text/MKeyboardControl.h"

namespace MEditKeyboardDetail
{
// The GUI module's root control of the field; the field itself outside a
// module.
MControl& RootOf(MControl& field)
{
    MWindowsModule* const module = field.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : field;
}
} // namespace MEditKeyboardDetail

MKeyboardControl* MEdit::CreateVirtualKeyboard(MControl& parent)
{
    auto* const keyboard =
        new MKeyboardControl(parent, MStringT<60>("Keyboard"), Filter, (Options & MultiLine) != 0 ? 1 : 0);
    keyboard->TargetEdit = this;
    return keyboard;
}

void MEdit::DeleteKeyboardWindow()
{
    if (KeyboardWindow == nullptr)
        return;
    // Closed without a word to this field: the copy is not taken back.
    KeyboardWindow->OnClose.Delete(this);
    KeyboardWindow->Hide();
    KeyboardEdit = nullptr;
    KeyboardWindow.reset();
}

void MEdit::OnShowKeyboard(MOnClickParams&)
{
    KeyboardEdit = nullptr;
    bool const multiLine = (Options & MultiLine) != 0;
    std::unique_ptr<MKeyboardControl> keyboard(
        new MKeyboardControl(MEditKeyboardDetail::RootOf(*this), MStringT<60>("Keyboard"), Filter, multiLine ? 1 : 0));
    DeleteKeyboardWindow();
    KeyboardWindow = std::move(keyboard);
    MKeyboardControl& window = *KeyboardWindow;
    window.ControlType = MControlType::Window;

    auto* const copy = new MEdit(window, MStringT<60>("Edit"), Text, 0);
    copy->SetFont(MStdFont::Large1);
    CloneEditState(*copy);
    copy->LayoutRatio.y = multiLine ? 100 : 0;
    window.EditLayout->Add(*copy);
    window.TargetEdit = copy;
    KeyboardEdit = copy;

    auto* const close = new MButton(window, MStringT<60>("Close"), MButton::Preset::Close);
    close->Set(ControlFlag::TabStop, false);
    window.ButtonLayout->Add(*close);

    window.MakeWindow(this, MStringT<60>("Keyboard"), 0, {0, 0}, {1, 1}, 0);
    window.CaptionType = MCaptionType::None;
    // No window state: the copy starts from the field every time, and a
    // secret typed into it never goes to a state file.
    window.Set(WindowFlag::AutoSaveState, false);
    if (window.Has(ControlFlag::Initialized))
        window.FirstInitialize();
    window.PlaceWindowOverControl(*this, 0);
    window.OnClose.Add(this, &MEdit::OnShowKeyboardClose);
    copy->SetFocus();
    window.ShowModal();
}

void MEdit::OnShowKeyboardClose(MOnNotifyParams&)
{
    if (KeyboardEdit == nullptr)
        return;
    KeyboardEdit->CloneEditState(*this);
    ExecuteOnChange();
    if (OnEnter.GetHandlerCount() > 0)
        OnEnter.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this));
}
