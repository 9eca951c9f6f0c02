// The control's look: the style it is drawn with, style changes, its font,
// colours and colorize colour, its state for painting and the kind of
// container it sits in.
#include "core/MControl.h"

#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystem.h"

MStyle* MControl::GetMainStyle() const
{
    MControl const* const window = Window != nullptr ? Window : this;
    if (window->Style != nullptr)
        return window->Style;
    return Module != nullptr ? Module->DefaultStyle : nullptr;
}

MStyle* MControl::GetWindowStyle() const
{
    MStyle* const style = GetMainStyle();
    return style != nullptr ? &style->GetStyleForWindow(Window != nullptr ? *Window : const_cast<MControl&>(*this))
                            : nullptr;
}

void MControl::AdoptStyle(MStyle* style)
{
    DeInitializeStyle();
    Style = style;
    GetWindowStyle();
    ReInitialize();
}

void MControl::SetStyle(MStyle* style)
{
    if (style == GetMainStyle())
        return;
    AdoptStyle(style);
}

void MControl::SetStyle(MControl* other)
{
    if (other == nullptr || other->Window->Style == Window->Style)
        return;
    AdoptStyle(other->Window->Style);
}

void MControl::DeInitializeStyle()
{
    if (!Has(ControlFlag::StyleInitialized))
        return;
    Set(ControlFlag::StyleInitialized, false);
    if (Window->Renderer != nullptr)
        Window->Renderer->DestroyControl(*this);
    if (MStyle* style = GetWindowStyle())
        style->DestroyControl(*this);
    for (int i = 0; i < SubControls.GetCount(); ++i)
        SubControls[i]->DeInitializeStyle();
}

void MControl::PrepareChangeStyle()
{
    // The pointer leaves with the hover path.
    LetMouseLeave();
    HoverChild = FocusControl = FocusChild = nullptr;
    if (MWindowSystem* system = MWindows::GetWindowSystem(); system != nullptr && Has(ControlFlag::HasSystemWindow))
        system->PrepareChangeStyle(*this);
    DeInitializeStyle();
    SetupDefaultSize();
    Set(ControlFlag::MinimalSizeDetected, false);
}

MFont* MControl::GetFontObject()
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr ? &style->GetFont(Font, this, GetControlState()) : nullptr;
}

MColor MControl::GetColor(MStdColor::Enum color)
{
    MStyle* const style = GetWindowStyle();
    return style != nullptr ? style->GetColor(color, this, GetControlState()) : MColor();
}

MColor MControl::GetColorizeValue() const
{
    MColor color = MColor::FromWord(static_cast<std::uint32_t>(Colorize));
    bool const enabled = ControlType > 6 ? MWindows::EnableColorize : MWindows::EnableColorizePanels;
    if (!enabled)
        color.A = 0;
    return color;
}

MControlState::Set MControl::GetControlState()
{
    MControlState::Set state = 0;
    if (IsEnabled())
        state |= MControlState::Enabled;
    if (Window != nullptr && Window->FocusControl == this)
        state |= MControlState::Focused;
    if (Has(WindowFlag::MouseInside) && Has(ControlFlag::HoverHighlight))
        state |= MControlState::Highlighted;
    if (Has(ControlFlag::ShowPressed) && Has(ControlFlag::LeftPressed))
        state |= MControlState::Pressed;
    return state;
}

int MControl::GetContainerType() const
{
    for (MControl const* c = Parent; c != nullptr; c = c->Parent)
        switch (c->ControlType)
        {
        case MControlType::Window:
        case MControlType::Panel:
        case MControlType::Control:
        case MControlType::Display:
        case MControlType::Edit:
        case MControlType::Menu:
            return c->ControlType;
        default:
            break;
        }
    return MControlType::Window;
}
