/*
 * Builds the framework's message and question windows, runs them, and registers them as the
 * services through which other layers show messages. The message and question functions describe
 * their buttons as ButtonSpec entries and pass them to Run, which blocks and returns the modal
 * value, or to Open, which hands the window to MModalRun and reports through a callback; both get
 * the window from Make. A click goes through OnButtonClick into clicked, which is read once the
 * window has ended. The native box takes a separate path through ShowBox. Static initialisers do
 * the registering, so it happens without an explicit call.
 */
#include "dialogs/MDialogs.h"

#include "MPluginServices.h"
#include "MX11MessageBox.h"
#include "content/MContent.h"
#include "text/MEncoding.h"
#include "text/MStringFormatter.h"
#include "controls/MButton.h"
#include "controls/MNormalCursor.h"
#include "controls/MStatic.h"
#include "dialogs/MEditTextDialog.h"
#include "core/MMeasuringDrawer.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "layouts/MLayoutSide.h"
#include "core/MStyle.h"

#include <algorithm>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace MDialogsDetail
{
// The GUI module's root control of control; control itself outside a
// module.
MControl& RootOf(MControl& control)
{
    // Either link can be null, so both are tested before the root is dereferenced. The result
    // serves as the new window's parent; its owner is worked out separately from control.Window.
    MWindowsModule* const module = control.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : control;
}

// The root control of the first GUI module that has a registered window;
// null when there is none.
MControl* AnyGuiRoot()
{
    // Can be called before the window registry exists, which counts as having no root.
    MWindows* const registry = MWindows::Instance;
    if (registry == nullptr)
        return nullptr;
    // Windows are tried in registry order, and one without a module or whose module has no root
    // yet is passed over rather than ending the search.
    for (int i = 0; i < registry->Windows.GetCount(); ++i)
        if (MWindowsModule* const module = registry->Windows[i]->Module;
            module != nullptr && module->RootControl != nullptr)
            return module->RootControl;
    return nullptr;
}

// Cleared one by one at the end of the window's constructor; a further help flag that message
// windows must not carry belongs in this list.
constexpr MControl::ControlFlag::Enum HelpFlags[] = {
    MControl::ControlFlag::HelpKeys,           MControl::ControlFlag::UseParentHelp,
    MControl::ControlFlag::SubControlHelpItem, MControl::ControlFlag::DocumentSubControls,
    MControl::ControlFlag::HelpRoot,           MControl::ControlFlag::ShowSubControlHelp};
// A single bit, 1 << 3 = 8, in CaptionButtons; the constructor masks it out and leaves the other
// caption buttons as they were.
constexpr std::uint8_t HelpCaptionButton = 1u << 3;

// Returns by value, because the fallback string is a temporary that a returned reference would
// outlive.
MStringT<60> CaptionOr(MStringT<60> const& caption, char const* fallback)
{
    return caption.IsEmpty() ? MStringT<60>(fallback) : caption;
}

// One button of the table: its content and the value it ends the run with.
struct ButtonSpec
{
    MContent content;
    MModalValue::Enum value;
};

// A message window built and given its buttons; ran tells whether it
// could be shown at all.
std::unique_ptr<MMessageDialogWindow> Make(MControl& control, MStringT<60> const& caption, MContent const& message,
                                           MStdBitmap::Enum picture, ButtonSpec const* buttons, int count,
                                           int defaultButton, bool closeOnEscape, bool* ran)
{
    // count must lie within 1 to MaxButtons and buttons must hold that many entries: the
    // constructor clamps its own copy of the count, while the loop below indexes Buttons with the
    // value given here.
    auto window = std::make_unique<MMessageDialogWindow>(
        control, caption, message, MContent(picture, MSet<unsigned char>()), count, defaultButton);
    for (int i = 0; i < count; ++i)
    {
        // Replaces the empty content and the ok value that the constructor gave the button.
        window->Buttons[i]->SetContent(buttons[i].content);
        window->Buttons[i]->ModalValue = buttons[i].value;
    }
    // Only ever switches the flag off; with closeOnEscape true the window keeps the setting it was
    // made with.
    if (!closeOnEscape)
        window->Set(MControl::ControlFlag::CloseOnEscape, false);
    // Read before the run, while the window is certain to exist; after Open has passed it on, the
    // caller has no window left to ask.
    if (ran != nullptr)
        *ran = window->Has(MControl::ControlFlag::HasSystemWindow);
    return window;
}

// Runs a message window modally (blocking) with the normal cursor and
// destroys it on every way out. The modal value, and the clicked button's
// index (-1 for none) through clicked.
int Run(MControl& control, MStringT<60> const& caption, MContent const& message, MStdBitmap::Enum picture,
        ButtonSpec const* buttons, int count, int defaultButton, bool closeOnEscape, int* clicked, bool* ran)
{
    // Declared before the cursor, so on leaving the function the cursor object is destroyed first,
    // while the window it was built on still exists.
    std::unique_ptr<MMessageDialogWindow> const window =
        Make(control, caption, message, picture, buttons, count, defaultButton, closeOnEscape, ran);
    MNormalCursor cursor(*window);
    int const result = window->DoModal();
    // The index must be fetched here, after the run and before the window is destroyed. It tells
    // apart outcomes that share a modal value.
    if (clicked != nullptr)
        *clicked = window->GetClickedButton();
    return result;
}

// Opens a message window for control as MModalRun runs it: modeless inside
// a host, blocking (with the normal cursor) stand-alone; answered gets the
// modal value and the clicked button's index (-1 for none) at the close.
void Open(MControl& control, MStringT<60> const& caption, MContent const& message, MStdBitmap::Enum picture,
          ButtonSpec const* buttons, int count, int defaultButton, bool closeOnEscape, bool* ran,
          std::function<void(int result, int clicked)> answered)
{
    std::unique_ptr<MMessageDialogWindow> window =
        Make(control, caption, message, picture, buttons, count, defaultButton, closeOnEscape, ran);
    // Built from *window ahead of the move below, which leaves the local pointer null. The window
    // object itself stays at the same address.
    MNormalCursor cursor(*window);
    MModalRun::Open(control, std::move(window),
                    [answered = std::move(answered)](MMessageDialogWindow& closed)
                    {
                        // Calling an empty std::function throws, and callers such as MShowError
                        // pass nullptr when they need no answer.
                        if (answered)
                            answered(closed.ModalResult, closed.GetClickedButton());
                    });
}

// The error window's button: text with the close icon on its right side. The information window
// uses PlainText instead.
MContent CloseWithIcon()
{
    return MContent("Close", MStdIcon::Close, MSide::Right);
}

MContent PlainText(char const* text)
{
    return MContent(text, MSet<char>(MContent::SingleLineCentred));
}
} // namespace MDialogsDetail

// Works in a fixed order: the system window is made first, then the message is measured with this
// window's drawer, and only then are the controls created. The caller's caption goes to
// MakeWindow, while the base class gets an empty name.
MMessageDialogWindow::MMessageDialogWindow(MControl& control, MStringT<60> const& caption, MContent message,
                                           MContent picture, int buttonCount, int defaultButton)
    : MWindow(MDialogsDetail::RootOf(control), MStringT<60>())
{
    (void)picture;
    // A root control gives no owner window, so the message window is then made unowned.
    MControl* const owner = control.Has(ControlFlag::Root) ? nullptr : control.Window;
    MakeWindow(owner, caption, 0, {0, 0}, {0, 0}, 0);

    // Stays 0 if the drawer callback is not run, and the width below is then 0 as well.
    int measured = 0;
    MMeasureWithDrawer(*this, MWithoutStyle::Skip,
                       [&](MDrawer& drawer)
                       {
                           int height = 0;
                           message.GetSize(drawer, measured, height);
                       });
    // The width follows the message up to 800 standard units converted by the style. If that
    // conversion gives 1000, a message measuring 1400 gets 1000 and one measuring 300 keeps 300.
    // Without a style the cap equals the measured width and limits nothing.
    int cap = measured;
    if (MStyle* const style = GetWindowStyle())
        cap = style->ConvertStandardX(800);
    Size.x = std::min(measured, cap);

    Set(WindowFlag::ResizableX, false);
    Set(WindowFlag::ResizableY, false);
    Set(WindowFlag::AutoDetectResizability, false);
    Set(WindowFlag::CloseOnDeactivation, false);
    Set(WindowFlag::AutoSaveState, false);

    // Alignment and flags are changed after measuring, so the width above comes from the message
    // as the caller passed it, and before Info is created, which receives the adjusted content.
    MContentData& text = message.Edit();
    text.Alignment = MAlignment::Center;
    // Replaced only when the flags are exactly the single-line centred set; a message with other
    // flags keeps them.
    if (message.GetTextFlags() == MContent::SingleLineCentred)
        text.TextFlags = MSet<char>(8);

    Info = new MStatic(*this, MStringT<60>("Info"), message, 0);
    Info->Set(ControlFlag::TabStop, false);
    Info->Set(ControlFlag::AdaptPlasticSize, true);
    Info->LayoutRatio = {100, 100};
    Info->LayoutBorder = {10, 10};
    Info->MinimalClientSize.x = 150;
    SetClientLayout(Info);

    // Keeps the index inside Buttons and guarantees at least one button: a request for 0 makes 1,
    // a request for 12 makes 8. Entries past the count stay null.
    int const count = std::clamp(buttonCount, 1, MaxButtons);
    auto* const row = new MLayoutBottom(*this);
    for (int i = 0; i < count; ++i)
    {
        // The index is part of the control's name, so three buttons are called Button0, Button1
        // and Button2.
        MStringT<60> const name = MStringFormatter(MStringT<60>("Button{0}")).arg(i).GetString();
        auto* const button = new MButton(*this, name, MContent("", MSet<char>(MContent::SingleLineCentred)));
        button->ModalValue = MModalValue::Ok;
        button->MinimalClientSize.y = 24;
        // Connects each button to the same handler, which finds out by itself which one was
        // clicked.
        button->OnClick.Add(this, &MMessageDialogWindow::OnButtonClick);
        Buttons[i] = button;
        row->Add(*button);
    }
    // An index outside the made buttons is ignored: with three buttons, 2 selects the last, while
    // -1 or 3 leaves the window without a default button and without focus set here.
    if (defaultButton >= 0 && defaultButton < count)
    {
        Buttons[defaultButton]->SetDefault();
        Buttons[defaultButton]->SetFocus();
    }

    for (MControl::ControlFlag::Enum flag : MDialogsDetail::HelpFlags)
        Set(flag, false);
    // The complement is computed as an int, so the cast brings it back to the 8-bit mask 0xF7,
    // which clears only that bit.
    CaptionButtons &= std::uint8_t(~MDialogsDetail::HelpCaptionButton);
}

// Deletes nothing itself; Info and Buttons are plain pointers to controls created with this window
// as their parent.
MMessageDialogWindow::~MMessageDialogWindow() = default;

// Identifies the button by comparing addresses, both sides as MControl pointers. Null entries are
// skipped, a control that is not in Buttons leaves clicked unchanged, and a later click overwrites
// an earlier one.
void MMessageDialogWindow::OnButtonClick(MOnClickParams& params)
{
    for (int i = 0; i < MaxButtons; ++i)
        if (Buttons[i] != nullptr && static_cast<MControl*>(Buttons[i]) == params.Control)
            clicked = i;
}

void MShowError(MControl& control, MContent const& message, MStringT<60> const& caption)
{
    MDialogsDetail::ButtonSpec const buttons[] = {{MDialogsDetail::CloseWithIcon(), MModalValue::Ok}};
    // Make fills this in before the window is run, so it is valid once Open returns, even when the
    // window is still open in a host.
    bool ran = false;
    MDialogsDetail::Open(control, MDialogsDetail::CaptionOr(caption, "Error"), message, MStdBitmap::Exclamation,
                         buttons, 1, 0, true, &ran, nullptr);
    // An error nobody could see still reaches the user through the
    // plug-in's message path.
    if (!ran)
        MPluginShowMessage(message.GetText());
}

// Passes no ran pointer, so unlike MShowError it has no second route when the window cannot be
// shown.
void MShowInfo(MControl& control, MContent const& message, MStringT<60> const& caption)
{
    MDialogsDetail::ButtonSpec const buttons[] = {{MDialogsDetail::PlainText("Close"), MModalValue::Ok}};
    MDialogsDetail::Open(control, MDialogsDetail::CaptionOr(caption, "Information"), message, MStdBitmap::Notice,
                         buttons, 1, 0, true, nullptr, nullptr);
}

namespace MDialogsDetail
{
// The order matters: the functions below choose the default button by index, 0 for "Yes" and 1 for
// "No".
ButtonSpec const YesNoButtons[] = {{PlainText("Yes"), MModalValue::Yes}, {PlainText("No"), MModalValue::No}};
} // namespace MDialogsDetail

char MShowYesNo(MControl& control, MContent const& message, char yesIsDefault, MStringT<60> const& caption)
{
    int const result =
        MDialogsDetail::Run(control, MDialogsDetail::CaptionOr(caption, "Question"), message, MStdBitmap::Question,
                            MDialogsDetail::YesNoButtons, 2, yesIsDefault != 0 ? 0 : 1, false, nullptr, nullptr);
    // Any other end of the run, such as cancel from a window that could not be shown, counts as
    // no.
    return result == MModalValue::Yes ? 1 : 0;
}

void MAskYesNo(MControl& control, MContent const& message, char yesIsDefault, MStringT<60> const& caption,
               std::function<void(bool yes)> answered)
{
    MDialogsDetail::Open(control, MDialogsDetail::CaptionOr(caption, "Question"), message, MStdBitmap::Question,
                         MDialogsDetail::YesNoButtons, 2, yesIsDefault != 0 ? 0 : 1, false, nullptr,
                         [answered = std::move(answered)](int result, int)
                         {
                             // The modal value is reduced to a bool here, so the caller cannot
                             // tell "No" from a window closed in another way.
                             if (answered)
                                 answered(result == MModalValue::Yes);
                         });
}

int MShowWindowWith3Buttons(MControl& control, MContent const& message, MContent const& first, MContent const& second,
                            MContent const& third, int defaultButton, MStringT<60> const& caption, int& clickedButton)
{
    // The values are tied to position, not to what the contents say: the second button ends with
    // cancel just as Escape does, so a caller that must separate the two needs clickedButton.
    MDialogsDetail::ButtonSpec const buttons[] = {
        {first, MModalValue::Ok}, {second, MModalValue::Cancel}, {third, MModalValue::Yes}};
    return MDialogsDetail::Run(control, MDialogsDetail::CaptionOr(caption, "Question"), message, MStdBitmap::Question,
                               buttons, 3, defaultButton, true, &clickedButton, nullptr);
}

void MAskWith3Buttons(MControl& control, MContent const& message, MContent const& first, MContent const& second,
                      MContent const& third, int defaultButton, MStringT<60> const& caption,
                      std::function<void(int clicked)> answered)
{
    MDialogsDetail::ButtonSpec const buttons[] = {
        {first, MModalValue::Ok}, {second, MModalValue::Cancel}, {third, MModalValue::Yes}};
    // Passes on the index and drops the modal value, because the index alone already separates the
    // second button (1) from a closed window (-1).
    MDialogsDetail::Open(control, MDialogsDetail::CaptionOr(caption, "Question"), message, MStdBitmap::Question,
                         buttons, 3, defaultButton, true, nullptr,
                         [answered = std::move(answered)](int, int clicked)
                         {
                             if (answered)
                                 answered(clicked);
                         });
}

int MShowWindowWith3Buttons(MControl& control, MContent const& message, MContent const& first, MContent const& second,
                            MContent const& third, int defaultButton, MStringT<60> const& caption)
{
    // Satisfies the longer overload; the index is discarded, and only the modal value is returned.
    int clicked = -1;
    return MShowWindowWith3Buttons(control, message, first, second, third, defaultButton, caption, clicked);
}

namespace MDialogsDetail
{
// The framework's windows as the default presenter: over the given control,
// else over the GUI module's root control; an error without either goes to
// the plug-in's message path.
class Windows final : public MDialogPresenter
{
public:
    void ShowInfo(MControl* window, MContent& content, MStringT<60> const& title) override
    {
        // With neither a given control nor a GUI root the information is dropped silently, whereas
        // ShowError below still delivers its text.
        if (MControl* const control = window != nullptr ? window : AnyGuiRoot())
            MShowInfo(*control, content, title);
    }
    void ShowError(MControl* control, MContent& content, MStringT<60> const& caption) override
    {
        if (MControl* const over = control != nullptr ? control : AnyGuiRoot())
            MShowError(*over, content, caption);
        else
            MPluginShowMessage(content.GetText());
    }
};

// In place as soon as this layer is loaded, before any control can fail.
struct WindowsInstaller
{
    // Runs during static initialisation. MProcessService supplies the object whose address is
    // installed, so nothing here owns or deletes it.
    WindowsInstaller() { MDialogPresenter::Windows.Install(&MProcessService<Windows>()); }
} const Installer;
} // namespace MDialogsDetail

namespace MDialogsDetail
{
// The native box, else standard error.
void ShowBox(char const* kind, MStringT<60> const& text, MStringT<60> const& title)
{
    // A true result means the native box took the message, and nothing is then written to standard
    // error.
    if (MX11MessageBox::Show(text, title))
        return;
    std::u16string units;
    for (int i = 0; i < text.GetLength(); ++i)
        units.push_back(char16_t(text[i]));
    // Three bytes per UTF-16 unit is the upper bound: a single unit needs at most 3, and a
    // surrogate pair needs 4 for its 2 units. Two units, "a" and "é", reserve 6 bytes, encode to 1
    // + 2 = 3, and the resize cuts the string to 3.
    std::string bytes(units.size() * 3, '\0');
    bytes.resize(std::size_t(MEncoding::EncodeUTF8(units.data(), std::int64_t(units.size()),
                                                   reinterpret_cast<std::uint8_t*>(bytes.data()))));
    std::fprintf(stderr, "%s: %s\n", kind, bytes.c_str());
    // Pushes the line out at once, so it is not left in a buffer if the process ends right after a
    // fatal error.
    std::fflush(stderr);
}
} // namespace MDialogsDetail

void MShowMessageBox(MStringT<60> const& text)
{
    MDialogsDetail::ShowBox("message", text, MStringT<60>("Message"));
}

void MShowFatalError(MStringT<60> const& text)
{
    MDialogsDetail::ShowBox("error", text, MStringT<60>("Error"));
}

namespace MDialogsServices
{
// The plug-in core reaches the message and text windows through its dialogs
// from the moment the GUI is linked in.
struct Dialogs final : MPluginDialogs
{
    void ShowError(MControl* parent, MStringT<60> const& text, MStringT<60> const& name) override
    {
        // Passes a pointer, so this picks the presenter's form of MShowError, which also accepts a
        // null parent.
        MShowError(parent, text, name);
    }
    void ShowTextWindow(MControl& parent, MStringT<60> const& title, MStringT<60> const& text) override
    {
        MShowEditTextMultiLineReadOnly(parent, title, text);
    }
    void AskTextAndInfo(MControl& control, MStringT<60> const& caption, MStringT<60> const& text,
                        MStringT<60> const& infoCaption, MStringT<60> const& info,
                        std::function<void(MStringT<60> const& text, MStringT<60> const& info)> entered) override
    {
        MAskTextAndInfo(control, caption, text, infoCaption, info, std::move(entered));
    }
};

// The variable exists for its initialiser, which performs the installation at load time; nothing
// else in this file reads it.
[[maybe_unused]] MPluginDialogs* const Installed = MPluginDialogs::Installed.Install(&MProcessService<Dialogs>());

// The message box and the fatal error's box; they always show something.
struct Messages final : MPluginMessages
{
    bool ShowMessageBox(MStringT<60> const& text) override
    {
        MShowMessageBox(text);
        // Reports success unconditionally, because ShowBox writes to standard error when the
        // native box fails.
        return true;
    }
    bool ShowFatalError(MStringT<60> const& text) override
    {
        MShowFatalError(text);
        return true;
    }
};

[[maybe_unused]] MPluginMessages* const InstalledMessages =
    MWindowsModule::MessageWindows.Install(&MProcessService<Messages>());
} // namespace MDialogsServices
