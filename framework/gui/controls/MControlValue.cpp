/*
 * Binds a control to one value, or to two that form an interval, and turns user steps into changes
 * of them. A step changes the value, runs the change event at once and refreshes through
 * Actualise, which reorders a reversed interval and then rebuilds the shown content. Painting and
 * measuring go straight to the rebuilding step, so they skip the reordering and its event. The
 * rebuilt content is shared state written under ContentLock. Definitions create new owned values,
 * while saved states are read into the values already bound.
 */
#include "controls/MControlValue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "controls/MNormalCursor.h"
#include "controls/MValueDefinitions.h"
#include "controls/MValueSetPlan.h"
#include "controls/MValueTextEntry.h"
#include "core/MPopupMenuPresenter.h"
#include "core/MModalRun.h"
#include "core/MOnStringParams.h"
#include "core/MWindows.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "core/MStyle.h"
#include "text/MRenderingDrawer.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MControlValueParts
{
using Locker = MLockerT<1>;

// The text flags of the shown content: one line, centred both ways.
constexpr char ShownTextFlags = 25;
// The flags of an empty or label text: one line, centred vertically.
constexpr char EmptyTextFlags = 24;

// Names of the children in a saved state. LoadDefinition reads "value" and "maxvalue", which are
// spelled differently and describe how to create a value. Changing a name here would leave values
// in already saved states unread.
MStringT<60> const ValueChild("Value");
MStringT<60> const MaxValueChild("MaxValue");

// Stores value into a new child name of item; the child goes again when the
// value wrote nothing. True when it stayed.
bool SaveInto(MXmlItem& item, MStringT<60> const& name, MValue& value)
{
    // The child has to exist before the value can write, so emptiness is judged afterwards by
    // counting what arrived in it.
    MXmlItem* const child = item.AddSubItem(name);
    MXmlStore store(*child, true);
    value.Store(store);
    if (child->GetAttributeCount() == 0 && child->GetSubItemCount() == 0)
    {
        item.DeleteSubItem(*child);
        return false;
    }
    return true;
}

void LoadFrom(MXmlItem& element, MValue& value)
{
    // The same Store call serves both directions; false makes the store read from the element,
    // where SaveInto passes true to write.
    MXmlStore store(element, false);
    value.Store(store);
}

} // namespace MControlValueParts

// The base starts with empty content, which stays when there is no value. During construction the
// virtual ActualiseContent resolves to this class's version, and the default options are in force,
// so a reversed interval is swapped here before a derived class can set KeepOrder.
MControlValue::MControlValue(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, MValue* maxValue,
                             char ownsMaxValue)
    : MControlContent(parent, id, MContent()), Value(value), MaxValue(maxValue), OwnsValue(ownsValue),
      OwnsMaxValue(ownsMaxValue)
{
    if (Value != nullptr)
    {
        Invalidate();
        ActualiseContent();
    }
}

MControlValue::~MControlValue()
{
    if (OwnsValue)
        delete Value;
    Value = nullptr;
    if (OwnsMaxValue)
        delete MaxValue;
    MaxValue = nullptr;
    delete EditTextDialog;
    EditTextDialog = nullptr;
    delete ValueSetMenu;
    ValueSetMenu = nullptr;
}

void MControlValue::SetValue(MValue* value, char owns)
{
    // Passing the value already bound must not delete it; then just the ownership flag changes. A
    // borrowed old value is left to its owner, and MaxValue is not touched.
    if (value != Value && OwnsValue)
        delete Value;
    Value = value;
    OwnsValue = owns;
    Actualise();
}

MContent MControlValue::GetLabelContent()
{
    return MContent(MStringT<60>(), MSet<char>(MControlValueParts::EmptyTextFlags));
}

MStringT<60> MControlValue::GetValueName(char)
{
    if (auto* const label = dynamic_cast<MControlContent*>(LabelControl))
    {
        // A null drawer and zero size ask for the full text; with a real size a label of this
        // class could answer a text shortened with an ellipsis.
        MStringT<60> const text = label->GetContent(nullptr, {0, 0}).GetText();
        if (!text.IsEmpty())
            return text;
    }
    return GetLabelContent().GetText();
}

void MControlValue::LoadDefinition(MXmlItem& item)
{
    MControlContent::LoadDefinition(item);
    if (OwnsValue)
        delete Value;
    // Cleared before the new definition is read, so a missing child leaves no value instead of a
    // deleted one.
    Value = nullptr;
    if (OwnsMaxValue)
        delete MaxValue;
    MaxValue = nullptr;
    // Both flags are set even if a child turns out to be missing; that is harmless because
    // deleting null does nothing.
    OwnsValue = OwnsMaxValue = 1;
    if (MXmlItem* const element = item.GetExistingSubItem(MStringT<60>("value")))
        Value = MCreateValueFromDefinition(*element);
    if (MXmlItem* const element = item.GetExistingSubItem(MStringT<60>("maxvalue")))
        MaxValue = MCreateValueFromDefinition(*element);
    Actualise();
}

void MControlValue::GetMinimalClientAreaSize(int& width, int& height)
{
    ShowValueContent();
    MControlContent::GetMinimalClientAreaSize(width, height);
}

void MControlValue::InitializeControl()
{
    MControl::InitializeControl();
    Actualise();
}

void MControlValue::Actualise()
{
    Invalidate();
    ActualiseContent();
}

bool MControlValue::NormaliseInterval()
{
    if (Value == nullptr || MaxValue == nullptr || HasOption(Option::KeepOrder))
        return false;
    double const low = Value->GetRatio();
    double const high = MaxValue->GetRatio();
    // Written as a negated comparison so that equal ends, and a ratio that is not a number, count
    // as not reversed.
    if (!(high < low))
        return false;
    // The ratios are exchanged, not the pointers, so each object keeps its role and its ownership
    // flag. With ratios 0.8 and 0.3 the value ends at 0.3 and the maximum at 0.8; both were read
    // beforehand because the first write would otherwise lose one.
    Value->SetRatio(high);
    MaxValue->SetRatio(low);
    ExecuteOnChangeImmediately();
    return true;
}

void MControlValue::ActualiseContent()
{
    // The swap and its event come first, so the text built next shows the ordered ends and
    // whatever a handler changed.
    NormaliseInterval();
    ShowValueContent();
}

MColor MControlValue::MixValueColor(MColor shape, MColor button, int mix)
{
    mix = std::clamp(mix, 0, 255);
    // The two ends are answered without blending because the weights sum to 255 while the shift
    // divides by 256: a channel of 255 would come out as 65025 >> 8 = 254.
    if (mix == 0)
        return shape;
    if (mix == 255)
        return MColor(button.R, button.G, button.B, shape.A);
    auto const blend = [mix](unsigned char b, unsigned char s)
    {
        // With mix 128, button 200 and shape 100 this is (25600 + 12700) >> 8 = 149, the fraction
        // dropped.
        return static_cast<unsigned char>((int(b) * mix + int(s) * (255 - mix)) >> 8);
    };
    return MColor(blend(button.R, shape.R), blend(button.G, shape.G), blend(button.B, shape.B), shape.A);
}

void MControlValue::ShowValueContent()
{
    using namespace MControlValueParts;
    // Held until the function returns, so a reader taking ContentLock does not see content that is
    // assigned but not yet styled.
    Locker lock(ContentLock);
    if (Value == nullptr)
    {
        Content = MContent(MStringT<60>(), MSet<char>(EmptyTextFlags));
        return;
    }
    if (MaxValue != nullptr)
    {
        MStringT<60> text = Value->GetText();
        text << " .. " << MaxValue->GetText();
        Content = MContent(text, MSet<char>(EmptyTextFlags));
    }
    else
        Content = Value->GetContent();
    MContentData& data = Content.Edit();
    if (HasOption(Option::StyledContent))
    {
        MStyle* const style = GetWindowStyle();
        std::uint8_t opacity = ContentOpacity;
        // Clamped before narrowing to eight bits: a metric of 300 gives 255, where a bare cast
        // would wrap to 44.
        if (OpacityMetric >= 0 && style != nullptr)
            opacity = static_cast<std::uint8_t>(
                std::clamp(style->GetMetrics(static_cast<MStyleMetrics::Enum>(OpacityMetric)), 0, 255));
        data.TextAlpha = opacity;
        data.ImageAlpha = opacity;
        if (ColorMetric >= 0 && style != nullptr)
        {
            MColor const shape = style->GetColor(MStdColor::Shape, this, GetControlState());
            MColor const button = style->GetValueButtonColor(*this);
            int const metric = style->GetMetrics(static_cast<MStyleMetrics::Enum>(ColorMetric));
            // The button colour's alpha scales the mix. Adding 1 makes full alpha neutral: metric
            // 200 with alpha 255 stays 200, with alpha 127 it becomes 200 * 128 >> 8 = 100. The
            // product is formed in 64 bits because the metric is not clamped until MixValueColor.
            int const mix = int((static_cast<long long>(metric) * (int(button.A) + 1)) >> 8);
            data.Color = MixValueColor(shape, button, mix);
            data.TextColor = static_cast<MStdColor::Enum>(-1);
        }
    }
    // Replaces the flags that came with the value's own content or the interval text, whether or
    // not styling is on; the early return above keeps the flags of an empty text.
    data.TextFlags = MSet<char>(ShownTextFlags);
}

void MControlValue::Paint(MDrawer& drawer)
{
    ShowValueContent();
    if (Value != nullptr && HasOption(Option::ValueBar))
    {
        MRectT<int> const& r = ClientRect;
        double const origin = Value->GetOrigin();
        double const ratio = Value->GetRatioVisual();
        MRectT<int> bar;
        bool paint = false;
        if (HasOption(Option::HorizontalBar))
        {
            int const width = r.x2 - r.x1;
            auto const at = [&](double v)
            {
                // Edges are rounded to whole pixels and held inside the client area. From x1 = 10
                // to x2 = 110, origin 0.5 lies at 60 and ratio 0.25 at 35, so the bar covers 35 to
                // 60.
                return std::clamp(r.x1 + int(std::rint(v * width)), r.x1, r.x2);
            };
            int const a = at(origin);
            int const b = at(ratio);
            bar = MRectT<int>(std::min(a, b), r.y1, std::max(a, b), r.y2);
            paint = a != b;
        }
        else
        {
            int const height = r.y2 - r.y1;
            auto const at = [&](double v)
            {
                // The y axis points down, so the distance is taken from the bottom edge: in a
                // height of 100 starting at 0, ratio 0.75 gives 25 and origin 0 gives 100. The
                // inner max stops a negative ratio from going below the bottom, the outer one
                // stops a ratio above 1 at the top.
                return std::max(r.y1, r.y2 - std::max(0, int(std::rint(v * height))));
            };
            int const a = at(origin);
            int const b = at(ratio);
            bar = MRectT<int>(r.x1, std::min(a, b), r.x2, std::max(a, b));
            paint = a != b;
        }
        if (paint)
            if (MStyle* const style = GetWindowStyle())
                drawer.FillRectangle(bar, style->GetValueButtonColor(*this), MColorOp::AlphaBlend);
    }
    bool const upperCase = Has(ControlFlag::AllowUpperCase);
    Set(ControlFlag::AllowUpperCase, false);
    // Puts the flag back when Paint is left, also by an exception, so the permission is off just
    // for the base class's drawing.
    struct Restore
    {
        MControl& control;
        bool upperCase;
        ~Restore() { control.Set(ControlFlag::AllowUpperCase, upperCase); }
    } const restore{*this, upperCase};
    MControlContent::Paint(drawer);
}

MContent MControlValue::GetContent(MDrawer* drawer, MVector2DT<int> const& size)
{
    MContent content = MControlContent::GetContent(drawer, size);
    // Without a drawer nothing can be measured, and without a positive width there is nothing to
    // fit into, so the full content is answered.
    if (drawer == nullptr || size.x <= 0 || (content.GetTextFlags() & MTextFlags::SingleLine) == 0)
        return content;
    int width = 0, height = 0;
    content.GetSize(*drawer, width, height);
    MStringT<60> const text = content.GetText();
    if (width <= size.x || text.GetLength() == 0)
        return content;
    // The longest start of the text that fits with the ellipsis; the
    // ellipsis alone when none does.
    MContent fitted = content;
    // Drops one more character per pass and measures again. At 8 pixels a character and a width of
    // 40, "12345.67" needs 64; the passes give 64, 56, 48 and then 40 for "1234…", which fits. The
    // pass n = 0 leaves the ellipsis, which is kept even if it is too wide.
    for (int n = text.GetLength() - 1; n >= 0; --n)
    {
        MStringT<60> shortened = text.GetSubString(0, n);
        shortened << MChar(char16_t(0x2026));
        fitted.SetTextValue(shortened);
        fitted.GetSize(*drawer, width, height);
        if (width <= size.x)
            break;
    }
    return fitted;
}

char MControlValue::SaveState(MXmlItem& item)
{
    char written = MControl::SaveState(item);
    // The flag from the base state is raised but not cleared, so an empty value does not hide that
    // something else was written.
    if (Value != nullptr && MControlValueParts::SaveInto(item, MControlValueParts::ValueChild, *Value))
        written = 1;
    if (MaxValue != nullptr && MControlValueParts::SaveInto(item, MControlValueParts::MaxValueChild, *MaxValue))
        written = 1;
    return written;
}

void MControlValue::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    static MStringAndHashT<24> const selected(MStringT<60>("selected"));
    if (item.HasAttribute(selected))
    {
        // A state file is outside input: an index the value does not have
        // selects nothing.
        int const index = item.GetAttribute().GetInt32();
        // With four available values, 0 to 3 are accepted. This form concerns the value alone; the
        // maximum keeps what it had.
        if (Value != nullptr && index >= 0 && index < Value->GetAvailableValueCount())
            Value->SetAvailableValue(index);
    }
    else
    {
        if (Value != nullptr)
        {
            MXmlItem* const child = item.GetExistingSubItem(MControlValueParts::ValueChild);
            // Without its own child the value reads from the control's element itself. The maximum
            // has no such fallback and stays unchanged when its child is missing.
            MControlValueParts::LoadFrom(child != nullptr ? *child : item, *Value);
        }
        if (MaxValue != nullptr)
            if (MXmlItem* const child = item.GetExistingSubItem(MControlValueParts::MaxValueChild))
                MControlValueParts::LoadFrom(*child, *MaxValue);
    }
    // Refreshing comes before the notification, so its handlers find ordered ends and current
    // content. If the loaded interval was reversed, the change event runs before OnStateRestored.
    Actualise();
    MOnNotifyParams params(nullptr, this);
    OnStateRestored.ExecuteImmediately(params);
}

void MControlValue::SetDefaultState()
{
    MControl::SetDefaultState();
    if (Value != nullptr)
        Value->SetDefault();
    if (MaxValue != nullptr)
        MaxValue->SetDefault();
    // No change event is raised for the defaults themselves, unlike ResetToDefaults; it runs here
    // just when the refresh has to swap a reversed interval.
    Actualise();
    MOnNotifyParams params(nullptr, this);
    OnStateRestored.ExecuteImmediately(params);
}

bool MControlValue::Default(MSystemEventParams const* params)
{
    // When RightClickDefault is true, a click with Command alone opens the menu and a plain click
    // resets; when it is false, the two are the other way round. The answer true means that the
    // menu was opened, not that something was chosen.
    if (params != nullptr && Value != nullptr && CommandAlone(params->flags) == MWindows::RightClickDefault)
    {
        DefaultMenu();
        return true;
    }
    return ResetToDefaults();
}

bool MControlValue::ResetToDefaults()
{
    bool changed = false;
    if (Value != nullptr)
        changed = Value->SetDefault();
    if (MaxValue != nullptr)
        changed = MaxValue->SetDefault() || changed;
    ExecuteOnChangeImmediately();
    if (changed)
        Actualise();
    return changed;
}

bool MControlValue::DefaultMenu()
{
    // Left empty without a help text, which is what tells MRunDefaultValueMenu to leave out the
    // Help item.
    std::function<void()> help;
    if (!Help.IsEmpty())
        help = [this]
        {
            DoHelp(0, this);
        };
    // The callbacks hold this and may run after the call has returned, so the control has to be
    // alive when a choice is applied.
    return MRunDefaultValueMenu(
        *this, MStringT<60>(), [this] { ResetToDefaults(); }, help);
}

bool MRunDefaultValueMenu(MControl& owner, MStringT<60> const& id, std::function<void()> reset,
                          std::function<void()> help)
{
    // The last number of an item is the value that the callback receives. Help has to stay last,
    // because it is left out by passing a count of 1.
    MPopupMenuPresenter::Item const items[] = {
        {"Default value", "Resets the parameter to its default value.", MStdIcon::Reset, 1},
        {"Help", "Displays information about the parameter.", MStdIcon::Help, 2}};
    bool const withHelp = bool(help);
    // The choice is applied when the menu closes; a modeless run closes
    // after this call has answered.
    auto const chosen = std::make_shared<bool>(false);
    MOpenPopupMenu(owner, id, items, withHelp ? 2 : 1,
                   [chosen, reset = std::move(reset), help = std::move(help)](long long value)
                   {
                       if (value == 1 && reset)
                           reset();
                       else if (value == 2 && help)
                           help();
                       *chosen = value == 1 || value == 2;
                   });
    return *chosen;
}

void MControlValue::ReinitializeAfterChoice()
{
    if (Window == nullptr || !Window->Has(ControlFlag::Initialized))
        return;
    if (Window == this)
    {
        FirstInitialize();
        return;
    }
    if (!Has(ControlFlag::Visible))
        return;
    Invalidate();
    InitializeAllControls();
}

void MControlValue::SelectAvailableValue(int index)
{
    if (Value == nullptr)
        return;
    // The index is taken as given, without the range check LoadState makes, so callers pass one
    // from 0 to the count minus 1. The event runs before the controls are initialised again, so
    // they pick up what its handlers changed.
    Value->SetAvailableValue(index);
    ExecuteOnChangeImmediately();
    ReinitializeAfterChoice();
}

void MControlValue::CycleValue(int step)
{
    if (Value == nullptr || MaxValue != nullptr || !Value->IsDiscrete())
        return;
    int const count = Value->GetAvailableValueCount();
    if (count <= 0)
        return;
    // No index is stored; the current one is worked out from the ratio on each call. With four
    // values, a step of 1 from index 3 wraps to 0.
    int const current = MValueSetPlan::CurrentIndex(count, Value->GetRatio());
    SelectAvailableValue(MValueSetPlan::CycleIndex(count, current, step));
}

void MControlValue::ReplaceEditTextDialog(MControl* dialog)
{
    MControl* const old = EditTextDialog;
    // The member takes the new window before the old one is deleted, so it does not point at a
    // destroyed window while that destructor runs.
    EditTextDialog = dialog;
    delete old;
}

void MControlValue::ShowEditText(char second)
{
    MNormalCursor const normal(*this);
    MStringT<60> const name = GetValueName(second);
    MStringT<60> suffix;
    // A value named Gain is asked for as "Enter new value : Gain"; without a name the suffix stays
    // empty and no colon appears.
    if (!name.IsEmpty())
        suffix << " : " << name;
    if ((second ? MaxValue : Value) == nullptr)
        return;
    MStringT<60> prompt(second ? "Enter new maximum value" : "Enter new value");
    prompt << suffix;
    MValueTextEntry* const entry = MValueTextEntry::Dialogs.Get();
    if (entry == nullptr)
        return;
    MControl* const window = entry->Make(*this, prompt, second);
    // When no window could be made, the previous one is kept rather than replaced by null.
    if (window == nullptr)
        return;
    // Ownership is taken before the window is shown, so the control holds it during the run.
    // Closing does not clear the pointer here; the next request or the destructor deletes the
    // window.
    ReplaceEditTextDialog(window);
    window->ShowModal();
}

void MControlValue::OnEditText(MOnStringParams& params)
{
    if (Value == nullptr)
        return;
    Value->SetText_(params.Text);
    // The typed text is applied first and then brought into the value's range, so change handlers
    // do not see an out-of-range entry.
    Value->EnsureRange();
    ExecuteOnChangeImmediately();
    // An entry beyond the maximum is put in order here: typing 70 into 20 .. 50 runs the event
    // with the ends reversed, then swaps them to 50 .. 70 and runs it a second time.
    Actualise();
}

void MControlValue::OnEditTextMax(MOnStringParams& params)
{
    if (MaxValue == nullptr)
        return;
    MaxValue->SetText_(params.Text);
    MaxValue->EnsureRange();
    ExecuteOnChangeImmediately();
    Actualise();
}

MVector2DT<int> MControlValue::MeasureContent(MContent const& content, MFont& font, MStyle& style)
{
    MVector2DT<int> const text = font.GetTextSize(content.GetText());
    return MVector2DT<int>(text.x + 2 * style.GetMetrics(MStyleMetrics::XBorderInMContent),
                           text.y + 2 * style.GetMetrics(MStyleMetrics::YBorderInMContent));
}

void MControlValue::AfterValueOperation(bool changed)
{
    // The refresh comes before the event here, so handlers already find the new content and an
    // ordered interval.
    if (changed)
        Actualise();
    ExecuteOnChangeImmediately();
}

std::int64_t MControlValue::RealTimeMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Seconds are widened to 64 bits before multiplying so the product cannot overflow a narrower
    // time type. 5 s and 999999999 ns give 5999.
    return std::int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

std::int64_t MControlValue::TempoTapNow()
{
    MTempoTapClock* const clock = MTempoTapClock::Installed.Get();
    return clock != nullptr ? clock->Milliseconds() : RealTimeMilliseconds();
}

void MControlValue::ProcessTempoTap(char release, char second)
{
    // The time of the last tap press, 0 while none is pending; shared by
    // every control so that a release elsewhere consumes it.
    static std::int64_t TempoTapLast = 0;
    MValue* const target = second ? MaxValue : Value;
    if (!release)
    {
        // A press without a target leaves an earlier pending press as it was.
        if (target != nullptr)
            TempoTapLast = TempoTapNow();
        return;
    }
    if (TempoTapLast <= 0)
        return;
    double const seconds = double(TempoTapNow() - TempoTapLast) * 0.001;
    // Cleared before the target is checked, so a release on a control without that value still
    // uses up the press. A press at 10000 and a release at 10500 hand over 0.5 seconds.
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
        // The left and down arrows give -10, or -1 with Command for fine steps.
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
    // A field of 240 is 2 notches and so 8 increments. A field of 0 is answered as handled but
    // changes nothing and runs no event.
    if (int const notches = WheelNotches(wheel); notches != 0 && target != nullptr)
        AfterValueOperation(target->Increase(4 * notches));
    return true;
}

bool MControlValue::CommandAlone(std::uint8_t flags)
{
    constexpr std::uint8_t modifiers =
        MSystemEventParams::FlagCommand | MSystemEventParams::FlagOption | MSystemEventParams::FlagShift;
    // Bits outside the three modifiers are masked off and do not matter; Command together with
    // Shift fails the comparison.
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
    // An entry is a child element, not an attribute, so a page can hold several of them.
    page.AddSubItem(MStringT<60>(HelpInfoControlItemElement))->SetValue(MVariant(MStringT<60>(text)));
}
