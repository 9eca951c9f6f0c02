#include "controls/MControlValue.h"

#include <ctime>

#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "styles/MStyle.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"

MControlValue::MControlValue(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue,
                             char ownsMaxValue)
    : MControl(parent, id), Value(value), MaxValue(maxValue), OwnsValue(ownsValue), OwnsMaxValue(ownsMaxValue)
{
}

MControlValue::~MControlValue()
{
    if (OwnsValue)
        delete Value;
    if (OwnsMaxValue)
        delete MaxValue;
}

void MControlValue::Actualise()
{
    {
        MLockerT<1> lock(ContentLock);
        ActualiseContent();
    }
    MControl::Actualise();
}

void MControlValue::ActualiseContent()
{
    Content = Value != nullptr ? Value->GetContent() : MContent();
}

void MControlValue::GetMinimalClientAreaSize(int& width, int& height)
{
    width = height = 0;
    MStyle* const style = GetWindowStyle();
    if (style == nullptr)
        return;
    MLockerT<1> lock(ContentLock);
    MVector2DT<int> const size =
        MeasureContent(GetContentRef(), style->GetFont(MStdFont::ControlFont, this, GetControlState()), *style);
    width = size.x;
    height = size.y;
}

MVector2DT<int> MControlValue::MeasureContent(MContent const& content, MFont& font, MStyle& style)
{
    MVector2DT<int> const text = font.GetTextSize(content.GetText());
    return MVector2DT<int>(text.x + 2 * style.GetMetrics(MStyleMetrics::XBorderInMContent),
                           text.y + 2 * style.GetMetrics(MStyleMetrics::YBorderInMContent));
}

void MControlValue::ShowValueSetMenu() {}

void MControlValue::ShowEditText(char) {}

void MControlValue::DefaultMenu() {}

void MControlValue::AfterValueOperation(bool changed)
{
    if (changed)
        Actualise();
    ExecuteOnChangeImmediately();
}

std::int64_t MControlValue::RealTimeMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::int64_t (*MControlValue::TempoTapClock)() = &MControlValue::RealTimeMilliseconds;

void MControlValue::ProcessTempoTap(char release, char second)
{
    // The time of the last tap press, 0 while none is pending; shared by
    // every control so that a release elsewhere consumes it.
    static std::int64_t TempoTapLast = 0;
    MValue* const target = second ? MaxValue : Value;
    if (!release)
    {
        if (target != nullptr)
            TempoTapLast = TempoTapClock();
        return;
    }
    if (TempoTapLast <= 0)
        return;
    double const seconds = double(TempoTapClock() - TempoTapLast) * 0.001;
    TempoTapLast = 0;
    if (target != nullptr)
        AfterValueOperation(target->SetTime(seconds));
}

int MControlValue::WheelNotches(int wheel)
{
    if (wheel >= 120 || wheel <= -120)
        return wheel / 120;
    return wheel > 0 ? 1 : wheel < 0 ? -1 : 0;
}

bool MControlValue::ProcessValueKey(MValue* target, int key, bool command)
{
    using Ev = MSystemEventParams;
    switch (key)
    {
    case Ev::KeyHome:
    case Ev::KeyEnd:
        if (target != nullptr)
            AfterValueOperation(target->SetRatio(key == Ev::KeyHome ? 0.0 : 1.0));
        return true;
    case Ev::KeyArrowLeft:
    case Ev::KeyArrowDown:
    case Ev::KeyArrowRight:
    case Ev::KeyArrowUp:
    {
        int const sign = key == Ev::KeyArrowLeft || key == Ev::KeyArrowDown ? -1 : 1;
        if (target != nullptr)
            AfterValueOperation(target->Increase(sign * (command ? 1 : 10)));
        return true;
    }
    default:
        return false;
    }
}

bool MControlValue::ProcessValueWheel(MValue* target, int wheel, bool modified)
{
    if (modified)
        return false;
    if (int const notches = WheelNotches(wheel); notches != 0 && target != nullptr)
        AfterValueOperation(target->Increase(4 * notches));
    return true;
}

bool MControlValue::CommandAlone(std::uint8_t flags)
{
    constexpr std::uint8_t modifiers =
        MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption | MSystemEventParams::FlagShift;
    return (flags & modifiers) == MSystemEventParams::FlagCommand;
}

void MControlValue::SetHelpDescription(MXmlItem& page, char const* text)
{
    page.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlAttribute)), MVariant(MStringT<60>(text)));
}

void MControlValue::SetHelpName(MXmlItem& page, char const* text)
{
    page.SetAttribute(MStringAndHashT<24>(MStringT<60>(HelpInfoControlName)), MVariant(MStringT<60>(text)));
}

void MControlValue::AddHelpEntry(MXmlItem& page, char const* text)
{
    page.AddSubItem(MStringT<60>(HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(text)));
}
