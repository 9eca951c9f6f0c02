#include "dialogs/MEditTextDialog.h"

#include "core/MWindowsModule.h"

namespace MEditTextDialogParts
{
// The GUI module's root control of owner; owner itself outside a module.
MControl& RootOf(MControl& owner)
{
    MWindowsModule* const module = owner.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : owner;
}
} // namespace MEditTextDialogParts

MEditTextDialog::MEditTextDialog(MControl& owner, MStringT<60> const& id, MStringT<60> const& prompt,
                                 MStringT<60> const& text, char cancelButton, MCharFilter::Interface const& filter,
                                 char option, int fieldKind, char readOnly)
    : MWindow(MEditTextDialogParts::RootOf(owner), id), Prompt(prompt), Text(text), CancelButton(cancelButton),
      Filter(&filter), Option(option), FieldKind(fieldKind), ReadOnly(readOnly)
{
    MControl* const ownerWindow = owner.Has(ControlFlag::Root) ? nullptr : owner.Window;
    MakeWindow(ownerWindow, prompt, 0, {0, 0}, {1, 1}, 0);
    Set(WindowFlag::AutoSaveState, false);
}

MEditTextDialog::~MEditTextDialog() = default;

void MEditTextDialog::Confirm(MStringT<60> const& text)
{
    Text = text;
    MOnStringParams params(nullptr, this, text);
    OnText.ExecuteImmediately(params);
    EndModal(MModalValue::Ok);
}

MEditTextDialog* MShowEditText(MControl& owner, MStringT<60> const& prompt, MStringT<60> text,
                               MHandler<MOnStringParams, MEventTarget, MHandlerNoAdditionals> handler,
                               char cancelButton, MCharFilter::Interface const& filter, char readOnly)
{
    auto* const dialog =
        new MEditTextDialog(owner, MStringT<60>("ValueByText"), prompt, text, cancelButton, filter, 0, 0, readOnly);
    if (handler.target != nullptr)
        dialog->OnText.AddHandler(handler);
    dialog->PlaceWindowOverControl(owner, 1);
    dialog->ShowModal();
    return dialog;
}
