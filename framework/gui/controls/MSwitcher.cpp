#include "controls/MSwitcher.h"

#include "controls/MButton.h"
#include "core/MControlType.h"
#include "core/MWindows.h"
#include "events/MEvent.h"
#include "events/MSystemEventParams.h"
#include "layouts/MLayoutSide.h"
#include "core/MStyleEnums.h"
#include "values/MValue.h"

MSwitcher::MSwitcher(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, char withButtons)
    : MControlValue(parent, id, value, ownsValue)
{
    Set(ControlFlag::TabStop, true);
    ControlType = MControlType::Switcher;
    LayoutRatio.y = 0;
    OpacityMetric = MStyleMetrics::UnitAlphaSwitcher;
    ColorMetric = MStyleMetrics::UnitColorizeSwitcher;
    if (withButtons != 0)
    {
        // Each in its own right-side layout, the later one further left:
        // down stands left of up at the right end.
        UpButton = CreateStepButton("Right", MStdIcon::RightTriangle, &MSwitcher::OnUpButtonClick);
        DownButton = CreateStepButton("Left", MStdIcon::LeftTriangle, &MSwitcher::OnDownButtonClick);
    }
}

MRepeaterButton* MSwitcher::CreateStepButton(char const* name, MStdIcon::Enum icon,
                                             void (MSwitcher::*handler)(MOnNotifyParams&))
{
    auto* button = new MRepeaterButton(*this, MStringT<60>(name), MContent(icon, MSet<unsigned char>()));
    button->FirstInterval = 500;
    button->Interval = 500;
    button->MinimalInterval = 40;
    button->ControlType = MControlType::NoBackground;
    // A part of the switcher: its help is the switcher's and the keyboard
    // focus stays on the switcher.
    button->Set(ControlFlag::UseParentHelp, true);
    button->Set(ControlFlag::TabStop, false);
    button->OnClick.Add(this, handler);
    (new MLayoutRight(*this))->Add(*button);
    return button;
}

MSwitcher::~MSwitcher() = default;

void MSwitcher::GetHelpInfo(MXmlItem& item)
{
    MControlValue::GetHelpInfo(item);
    SetHelpName(item, "Switcher");
    SetHelpDescription(item, "Switcher is an alternative to a tracker or knob control, but it has a limited set of "
                             "values.");
    AddHelpEntry(item, "<control>Left mouse button</control> shows a menu with list of all possible values. This "
                       "function might be unavailable in certain cases when the number of possible values is too "
                       "high.");
    AddHelpEntry(item, "<control>Right mouse button</control> shows a menu with additional options. Hold "
                       "<control>ctrl/cmd</control> to select the default value.");
    AddHelpEntry(item, "<control>Up</control> and <control>Down</control> arrow keys, <control>buttons</control> in "
                       "the control and <control>mouse-wheel</control> increase or decrease the value.");
}

void MSwitcher::Step(int delta)
{
    if (Value != nullptr && Value->UpDown(delta, 0))
    {
        Actualise();
        ExecuteOnChangeImmediately();
    }
}

void MSwitcher::OnUpButtonClick(MOnNotifyParams&)
{
    Step(1);
}

void MSwitcher::OnDownButtonClick(MOnNotifyParams&)
{
    Step(-1);
}

bool MSwitcher::VisibleButtons() const
{
    return UpButton != nullptr && UpButton->Has(ControlFlag::Visible);
}

int MSwitcher::Event(MSystemEventParams const& event)
{
    using Ev = MSystemEventParams;
    MVector2DT<int> const point(event.pos.x - WindowPosition.x, event.pos.y - WindowPosition.y);
    MRectT<int> const& r = ClientRect;
    bool const inside = point.x >= r.x1 && point.x <= r.x2 && point.y >= r.y1 && point.y <= r.y2;
    bool const toBase = VisibleButtons() && Value == nullptr;
    switch (event.type)
    {
    case Ev::LeftPress:
    case Ev::LeftDoubleClick:
        if (inside && !toBase)
            return 1;
        break;
    case Ev::LeftRelease:
        if (inside && !toBase)
        {
            ShowValueSetMenu();
            return 1;
        }
        break;
    case Ev::RightRelease:
        if (!inside)
            break;
        if (Value == nullptr)
            ExecuteOnChangeImmediately();
        else if (CommandAlone(event.flags) == MWindows::RightClickDefault)
            DefaultMenu();
        else
        {
            bool const changed = Value->SetDefault();
            ExecuteOnChangeImmediately();
            if (changed)
                Actualise();
        }
        return 1;
    case Ev::Wheel:
        if ((event.flags & (Ev::FlagCommand | Ev::FlagOption | Ev::FlagShift)) != 0)
            break;
        if (int const notches = WheelNotches(event.wheel); notches != 0 && Value != nullptr)
            if (Value->Increase(notches))
            {
                Actualise();
                ExecuteOnChangeImmediately();
            }
        return 1;
    case Ev::KeyDown:
        if (event.key == Ev::KeyArrowUp || event.key == Ev::KeyArrowDown)
        {
            Step(event.key == Ev::KeyArrowUp ? 1 : -1);
            return 1;
        }
        if (event.key == Ev::KeyReturn && Value != nullptr)
        {
            ShowValueSetMenu();
            return 1;
        }
        break;
    case Ev::KeyUp:
        if (event.key == Ev::KeyArrowUp || event.key == Ev::KeyArrowDown ||
            (event.key == Ev::KeyReturn && Value != nullptr))
            return 1;
        break;
    default:
        break;
    }
    return MControlValue::Event(event);
}

int MSwitcher::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    if (Value != nullptr)
        return MStdCursor::Link;
    return MControlValue::GetCursor(position, cursor);
}
