// The control's caption: its text and type, the user caption buttons and
// the handlers of the caption's buttons and text.
#include "core/MControl.h"

#include "core/MCaptionButton.h"
#include "core/MWindows.h"
#include "events/MSystemEventParams.h"
#include "windowsystem/MWindowSystem.h"
#include "text/MStringCompare.h"

// Stores the caption's text and type and answers the caption buttons. Both setters write the
// fields first and then call Initialize. The collapse, minimize, maximize and close handlers act
// on the control or its window, and a click on a user button goes from the clicked control through
// its tag to that button's own OnClick. Minimizing and maximizing need a window system and a
// window that has a system window; without them they do nothing.
void MControl::SetCaptionType(MCaptionType::Enum type)
{
    CaptionType = type;
    Initialize();
}

void MControl::SetCaption(MStringT<60> const& text, MCaptionType::Enum type)
{
    // An unchanged text and type pair ends here, so repeated calls cost no Initialize.
    if (CaptionType == type && MSameUnits(Caption, text))
        return;
    Caption = text;
    CaptionType = type;
    // The call passes the control and no text, so Caption has to be stored before it.
    if (IsTopLevel() && Has(ControlFlag::HasSystemWindow))
        if (MWindowSystem* system = MWindows::GetWindowSystem())
            system->SetCaption(*this);
    Initialize();
}

MContent MControl::GetCaptionContent() const
{
    return MContent(Caption, MContent::SingleLineCentred);
}

void MControl::AddUserCaptionButton(MCaptionButton* button)
{
    if (button == nullptr)
        return;
    // From here the control owns the button: its destructor deletes the buttons in this list.
    UserCaptionButtons.Add(button);
    button->Owner = this;
    // Zero alpha counts as no colour chosen, so the button takes the control's Colorize value.
    if (button->Color.A == 0)
        button->Color = MColor::FromWord(static_cast<std::uint32_t>(Colorize));
}

void MControl::OnCollapseHandler(MOnNotifyParams&)
{
    SetCollapsed(MTypeStorage<char, char>(char(IsCollapsed() ? 0 : 1)));
}

void MControl::OnMinimizeHandler(MOnNotifyParams&)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    MControl& window = *Window;
    if (system == nullptr || !window.Has(ControlFlag::HasSystemWindow) || !IsMinimizable())
        return;
    // A modal window goes down with the windows it blocks.
    for (MControl* w = &window; w != nullptr; w = w->Has(ControlFlag::Modal) ? w->OwnerWindow : nullptr)
    {
        system->SetMouseCapture(*w, 0);
        system->Minimize(*w);
    }
    ResizeEdges = 0;
    Set(WindowFlag::MoveRunning, false);
}

void MControl::OnMaximizeHandler(MOnNotifyParams&)
{
    MWindowSystem* const system = MWindows::GetWindowSystem();
    MControl& window = *Window;
    if (system == nullptr || !window.Has(ControlFlag::HasSystemWindow))
        return;
    bool const maximized = system->IsMaximized(window) != 0;
    // One resizable axis is enough to allow maximizing.
    if (!window.Has(ControlFlag::HasSystemWindow) || (!Has(WindowFlag::ResizableX) && !Has(WindowFlag::ResizableY)))
        return;
    system->SetMouseCapture(window, 0);
    if (maximized)
        system->UnMaximize(window);
    else
        system->Maximize(window);
    ResizeEdges = 0;
    Set(WindowFlag::MoveRunning, false);
}

void MControl::OnCloseHandler(MOnNotifyParams&)
{
    if (CanClose())
        Close();
}

void MControl::OnCaptionButtonClickHandler(MOnNotifyParams& params)
{
    MControl* const clicked = params.Control;
    if (clicked == nullptr)
        return;
    auto* const button = dynamic_cast<MCaptionButton*>(clicked->GetTagSet().Get(MCaptionButton::ControlTag));
    if (button == nullptr)
        return;
    // The new switched state is copied before OnClick runs, so its handlers already see it.
    button->SetSwitched(clicked->IsSwitched());
    MOnItemParams<MCaptionButton*> record(nullptr, this, 0, button);
    button->OnClick.ExecuteImmediately(record);
}

void MControl::OnControlCaptionRHandler(MOnNotifyParams&)
{
    if (!Window->Has(ControlFlag::HasSystemWindow))
        return;
    int const buttons = GetButtons();
    // Command and Shift are both required; Option on top selects the control structure instead of
    // the screenshot.
    if ((buttons & MSystemEventParams::FlagCommand) == 0 || (buttons & MSystemEventParams::FlagShift) == 0)
        return;
    if ((buttons & MSystemEventParams::FlagOption) != 0)
        GenerateControlStructure();
    else
        GenerateScreenshot();
}
