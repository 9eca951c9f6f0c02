/*
 * Provides a window for entering or reading text, and the functions that open it for a blocking,
 * callback or handler-based answer. The constructor builds one of three arrangements by mode: a
 * single line, a multi-line field, or a line with a larger Info field below it. The blocking
 * functions go through RunBlocking and write the caller's strings only after ok; the asking ones
 * go through OpenAsked and deliver the text to a callback. A window opened with a handler reports
 * through OnText, which ExecuteOnClose raises on ok. Static objects also register this window as
 * the text entry of value controls.
 */
#include "dialogs/MEditTextDialog.h"

#include "controls/MButton.h"
#include "controls/MControlValue.h"
#include "controls/MValueTextEntry.h"
#include "controls/MNormalCursor.h"
#include "controls/MPanel.h"
#include "core/MModalRun.h"
#include "core/MWindowsModule.h"
#include "dialogs/MValueTextEditors.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "core/MStyleEnums.h"
#include "text/MEdit.h"
#include "text/MKeyboardControl.h"
#include "values/MValue.h"

#include <functional>
#include <memory>

namespace MEditTextDialogParts
{
// The GUI module's root control of control; control itself outside a
// module.
MControl& RootOf(MControl& control)
{
    // Falls back to the control itself when either the module or its root is null, so the window's
    // constructor has a parent in each case.
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}

// A field's common settings: the initial text, the border, its change
// told as the window's.
void PrepareField(MEditTextDialog& window, MEdit& field, MStringT<60> const& text)
{
    // The text is set before the change handler is attached, so filling in the initial text does
    // not reach OnFieldChange.
    field.SetText(text);
    field.LayoutBorder = {5, 5};
    field.OnChange.Add(&window, &MEditTextDialog::OnFieldChange);
}

MButton* MakeButton(MEditTextDialog& window, char const* name, MModalValue::Enum value)
{
    // The same string serves as the control's name and as its visible text, so changing the label
    // also changes the name.
    auto* const button =
        new MButton(window, MStringT<60>(name), MContent(name, MSet<char>(MContent::SingleLineCentred)));
    button->ModalValue = value;
    button->MinimalClientSize.y = 24;
    return button;
}

// The value library's pickers are set up with this window's code, which
// every text entry of a value links in.
struct PickerInstaller
{
    // Runs during static initialisation, ahead of ordinary calls that open a text editor.
    PickerInstaller() { InstallValueTextEditorPickers(); }
} const Pickers;

// The value controls' text entry: the value's window (id "ValueByText")
// customised by the value and placed over the control, the maximum's
// ("EditDialog") as MShowEditText opens it, with the maximum's own handler.
class ValueTextEntry final : public MValueTextEntry
{
public:
    MControl* Make(MControlValue& control, MStringT<60> const& prompt, char second) override
    {
        // A nonzero second selects the maximum, otherwise the current value. A control that lacks
        // the chosen one gets null back instead of a window.
        MValue* const value = second ? control.MaxValue : control.Value;
        if (value == nullptr)
            return nullptr;
        // Starts with the value's present text and its own character filter, with a Cancel button,
        // unmasked and editable.
        auto* const window =
            new MEditTextDialog(control, MStringT<60>(second ? "EditDialog" : "ValueByText"), prompt, value->GetText(),
                                1, value->GetCharFilter(), 0, MEditTextDialog::SingleLine, 0);
        if (second)
        {
            // The maximum skips the value's customising and keeps the position the constructor
            // gave the window; its text goes to a separate handler.
            window->OnText.Add(&control, &MControlValue::OnEditTextMax);
            return window;
        }
        value->CustomizeTextEditor(*window);
        // Placed again after CustomizeTextEditor, because the constructor did its placing before
        // the value had changed the window.
        window->PlaceWindowOverControl(control, 1);
        window->OnText.Add(&control, &MControlValue::OnEditText);
        return window;
    }
};

// In place as soon as this layer is loaded, before a value control asks.
struct ValueTextEntryInstaller
{
    ValueTextEntryInstaller() { MValueTextEntry::Dialogs.Install(&MProcessService<ValueTextEntry>()); }
} const TextEntry;
} // namespace MEditTextDialogParts

// Creates the system window first, then the fields for the mode, then the buttons, and sets focus
// and position last. The filter goes to editable fields only after their initial text has been
// set.
MEditTextDialog::MEditTextDialog(MControl& control, MStringT<60> const& name, MStringT<60> const& caption,
                                 MStringT<60> const& text, char withCancel, MCharFilter::Interface const& filter,
                                 char masked, int mode, char readOnly)
    : MWindow(MEditTextDialogParts::RootOf(control), name)
{
    namespace P = MEditTextDialogParts;
    // A root control has no owner to offer here, so the window is then made unowned.
    MControl* const owner = control.Has(ControlFlag::Root) ? nullptr : control.Window;
    MakeWindow(owner, caption, 0, {0, 0}, {0, 0}, 0);
    // A read-only window is at least a quarter of the screen wide, 480 on a screen of 1920, and
    // keeps its size-saving setting; an editable one has size saving switched off.
    if (readOnly != 0)
        MinimalClientSize.x = GetScreenSizeDPI().x / 4;
    else
        Set(WindowFlag::SaveWindowSize, false);
    Set(WindowFlag::SaveSubControlState, false);
    if (caption.IsEmpty())
        SetCaptionType(MCaptionType::None);

    // The button row is created ahead of the other layouts but filled at the end, once the fields
    // exist.
    auto* const buttons = new MLayoutBottom(*this);
    new MLayoutOccupyBorder(*this, 0, 0, 0, 8);

    // Made in each mode, so code that receives the window can rely on the panel being there. Its
    // zero vertical ratio keeps it from claiming spare height.
    CustomArea = new MPanel(*this, MStringT<60>(), 0);
    CustomArea->LayoutRatio.y = 0;
    // Remains null for a read-only multi-line or WithInfo window, which gets no virtual keyboard.
    MKeyboardControl* keyboard = nullptr;
    if (mode == SingleLine)
    {
        Edit = new MEdit(*this, MStringT<60>("Editor"));
        P::PrepareField(*this, *Edit, text);
        Edit->SetCharFilter(filter);
        keyboard = Edit->CreateVirtualKeyboard(*this);
        // The keyboard fills the client area between the field at the top and the custom area at
        // the bottom.
        SetClientLayout(keyboard);
        (new MLayoutBottom(*this))->Add(*CustomArea);
        (new MLayoutTop(*this))->Add(*Edit);
    }
    else
    {
        auto* const column = new MLayoutVertical(*this);
        if (mode == WithInfo)
        {
            // Here Edit is the short upper line with ratio 0, and Info takes the spare height with
            // ratio 100. GetText still means Edit, so Info has to be read separately.
            Edit = new MEdit(*this, MStringT<60>("Editor"));
            P::PrepareField(*this, *Edit, text);
            Edit->MinimalClientSize = {20, 20};
            Edit->LayoutRatio.y = 0;
            column->Add(*Edit);
            Info = new MEditMultiLine(*this, MStringT<60>("Editor"));
            // Info starts empty; the functions that use this mode set its caption and text before
            // the window is run.
            P::PrepareField(*this, *Info, MStringT<60>());
            Info->SetCharFilter(filter);
            Info->MinimalClientSize = {200, 200};
            Info->LayoutRatio.y = 100;
            column->Add(*Info);
        }
        else
        {
            Edit = new MEditMultiLine(*this, MStringT<60>("Editor"));
            P::PrepareField(*this, *Edit, text);
            Edit->MinimalClientSize = {200, 200};
            Edit->LayoutRatio.y = 100;
            column->Add(*Edit);
        }
        // A read-only text needs neither a character filter nor a keyboard, so both are left out
        // together.
        if (readOnly == 0)
        {
            Edit->SetCharFilter(filter);
            keyboard = Edit->CreateVirtualKeyboard(*this);
            keyboard->LayoutRatio.y = 0;
            column->Add(*keyboard);
        }
        column->Add(*CustomArea);
    }

    // Read-only applies to Edit alone. An editable text starts fully selected, from 0 to its
    // length: "Gain" gives the selection 0 to 4, so typing replaces it.
    if (readOnly != 0)
        Edit->SetReadOnly(1);
    else
        Edit->SetSelection(0, Edit->GetText().GetLength());
    // Masks only Edit; the text of Info stays readable.
    if (masked != 0)
        Edit->MaskCharacter = MChar(u'#');

    Ok = P::MakeButton(*this, "Ok", MModalValue::Ok);
    Ok->SetDefault();
    buttons->Add(*Ok);
    // Without Cancel the row holds just Ok, as in the read-only text window.
    if (withCancel != 0)
    {
        Cancel = P::MakeButton(*this, "Cancel", MModalValue::Cancel);
        buttons->Add(*Cancel);
    }
    Edit->SetFocus();
    // A top-level or root control is not used for placement; the window then keeps the position it
    // was created with.
    if (!control.IsTopLevel() && !control.Has(ControlFlag::Root))
        PlaceWindowOverControl(control, 1);
}

MEditTextDialog::~MEditTextDialog() = default;

// The base class goes first, then ModalResult decides: any end other than ok leaves without
// raising OnText. The handlers run immediately, while the fields can still be read.
void MEditTextDialog::ExecuteOnClose()
{
    MWindow::ExecuteOnClose();
    if (ModalResult != MModalValue::Ok)
        return;
    MOnStringParams params(nullptr, this, GetText());
    OnText.ExecuteImmediately(params);
}

// The text must be in Edit before the run is ended, since ExecuteOnClose and the functions that
// opened the window read it from there.
void MEditTextDialog::Confirm(MStringT<60> const& text)
{
    Edit->SetText(text);
    EndModal(MModalValue::Ok);
}

MStringT<60> MEditTextDialog::GetText() const
{
    return Edit->GetText();
}

// Edit and Info both report here, so a listener on the window learns of a change but not which
// field it came from.
void MEditTextDialog::OnFieldChange(MOnNotifyParams&)
{
    ExecuteOnChange();
}

namespace MEditTextDialogParts
{
// Runs a blocking window with the normal cursor; true for ok.
bool RunBlocking(MEditTextDialog& window)
{
    // Lives until DoModal has returned, so it covers the whole run.
    MNormalCursor cursor(window);
    return window.DoModal() == MModalValue::Ok;
}
} // namespace MEditTextDialogParts

// text is both input and output: it fills the field and is overwritten only after ok. A return of
// 0 means the caller's string is untouched.
char MShowEditText(MControl& control, MStringT<60> const& caption, MStringT<60>& text, char withCancel,
                   MCharFilter::Interface const& filter, char masked)
{
    MEditTextDialog window(control, MStringT<60>("EditDialog"), caption, text, withCancel, filter, masked,
                           MEditTextDialog::SingleLine, 0);
    if (!MEditTextDialogParts::RunBlocking(window))
        return 0;
    text = window.GetText();
    return 1;
}

char MShowEditTextMultiLine(MControl& control, MStringT<60> const& caption, MStringT<60>& text, char withCancel,
                            MCharFilter::Interface const& filter, char masked)
{
    // Differs from MShowEditText in the mode and in the window's name, which keeps the two kinds
    // of window apart by name.
    MEditTextDialog window(control, MStringT<60>("EditDialogMultiLine"), caption, text, withCancel, filter, masked,
                           MEditTextDialog::MultiLine, 0);
    if (!MEditTextDialogParts::RunBlocking(window))
        return 0;
    text = window.GetText();
    return 1;
}

namespace MEditTextDialogParts
{
// Opens window for control as MModalRun runs it (modeless inside a host,
// blocking stand-alone) with the normal cursor; entered gets the window
// when it ended with ok.
void OpenAsked(MControl& control, std::unique_ptr<MEditTextDialog> window,
               std::function<void(MEditTextDialog&)> entered)
{
    // Must be built before the move below, after which the local pointer is null.
    MNormalCursor cursor(*window);
    MModalRun::Open(control, std::move(window),
                    [entered = std::move(entered)](MEditTextDialog& closed)
                    {
                        // A window ended otherwise is dropped without a call, so the caller gets
                        // no notice of a cancel.
                        if (closed.ModalResult == MModalValue::Ok && entered)
                            entered(closed);
                    });
}
} // namespace MEditTextDialogParts

// Opened through the asking path, so inside a host it returns at once; with no callback given,
// closing the window has no further effect here.
void MShowEditTextMultiLineReadOnly(MControl& control, MStringT<60> const& caption, MStringT<60> text)
{
    MEditTextDialogParts::OpenAsked(control,
                                    std::make_unique<MEditTextDialog>(control, MStringT<60>("EditDialogMultiLine"),
                                                                      caption, text, 0, MCharFilter::All, 0,
                                                                      MEditTextDialog::MultiLine, 1),
                                    nullptr);
}

void MAskText(MControl& control, MStringT<60> const& caption, MStringT<60> const& text, int mode,
              std::function<void(MStringT<60> const& text)> entered)
{
    // Only MultiLine gets the longer name; any other mode is named "EditDialog", like the
    // single-line windows.
    MStringT<60> const name(mode == MEditTextDialog::MultiLine ? "EditDialogMultiLine" : "EditDialog");
    MEditTextDialogParts::OpenAsked(
        control, std::make_unique<MEditTextDialog>(control, name, caption, text, 1, MCharFilter::All, 0, mode, 0),
        [entered = std::move(entered)](MEditTextDialog& closed)
        {
            // This wrapper is never empty itself, so OpenAsked's own test cannot detect an empty
            // callback from the caller; it has to be tested again here.
            if (entered)
                entered(closed.GetText());
        });
}

void MAskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                     MStringT<60> const& infoCaption, MStringT<60> const& info,
                     std::function<void(MStringT<60> const& text, MStringT<60> const& info)> entered)
{
    auto window = std::make_unique<MEditTextDialog>(control, MStringT<60>("EditDialogWithInfo"), caption, text, 1,
                                                    MCharFilter::All, 0, MEditTextDialog::WithInfo, 0);
    // Filled in before the window is moved into OpenAsked, which may run it to its end before
    // returning.
    window->Info->SetCaption(infoCaption, MCaptionType::Small);
    window->Info->SetText(info);
    MEditTextDialogParts::OpenAsked(control, std::move(window),
                                    [entered = std::move(entered)](MEditTextDialog& closed)
                                    {
                                        // Both texts are read from the closing window inside the
                                        // callback, the last point at which this code has access
                                        // to it.
                                        if (entered)
                                            entered(closed.GetText(), closed.Info->GetText());
                                    });
}

// The blocking counterpart of MAskTextAndInfo: text and info are written back together after ok,
// and neither is changed when 0 is returned.
char MShowEditTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60>& text, MStringT<60> infoCaption,
                          MStringT<60>& info, char withCancel, MCharFilter::Interface const& filter, char masked)
{
    MEditTextDialog window(control, MStringT<60>("EditDialogWithInfo"), caption, text, withCancel, filter, masked,
                           MEditTextDialog::WithInfo, 0);
    window.Info->SetCaption(infoCaption, MCaptionType::Small);
    window.Info->SetText(info);
    if (!MEditTextDialogParts::RunBlocking(window))
        return 0;
    text = window.GetText();
    info = window.Info->GetText();
    return 1;
}

MEditTextDialog* MShowEditText(MControl& control, MStringT<60> const& caption, MStringT<60> text,
                               MHandler<MOnStringParams, MEventTarget, MHandlerNoAdditionals> handler, char withCancel,
                               MCharFilter::Interface const& filter, char masked)
{
    auto* const window = new MEditTextDialog(control, MStringT<60>("EditDialog"), caption, text, withCancel, filter,
                                             masked, MEditTextDialog::SingleLine, 0);
    // Attached before the window is shown, so an early close is not missed. A handler without a
    // target is skipped, and the window then opens with nobody told of the text.
    if (handler.target != nullptr)
        window->OnText.AddHandler(handler);
    // The result of showing is not examined, and the window is not deleted here; the caller
    // receives a plain pointer to it.
    window->ShowModal();
    return window;
}
