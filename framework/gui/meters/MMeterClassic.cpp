/*
 * Shows a source's levels as a row or stack of bar meters, with an optional name and value texts.
 * CreateMeter builds the controls and lends each bar ranges that live in this object's vectors;
 * InitializeGUI then sets visibility and layout share. Update reads the source, and UpdateMeter
 * writes levels, top marks and thresholds into those ranges, which the bars read when they paint.
 * The ranges must therefore stay at their addresses while the bars can paint. Left clicks on texts
 * reset, right clicks ask for the menu.
 */
#include "meters/MMeterClassic.h"

#include <algorithm>

#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MContainer.h"
#include "controls/MStatic.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "layouts/MLayoutClient.h"
#include "layouts/MLayoutSide.h"
#include "meters/MMeterSources.h"
#include "text/MStringFormatter.h"

namespace
{

// Classic-meter arrangement flags of the panel.
constexpr unsigned char ClassicHorizontal = 1;
constexpr unsigned char ClassicValueText = 2;
// Takes effect only with more than one bar position, and then replaces the common value text.
constexpr unsigned char ClassicChannelTexts = 4;
constexpr unsigned char ClassicWithUnit = 8;
constexpr int ClassicTextHeight = 16;

// Writes a number only when it changes.
void SetIfChanged(double& target, double value)
{
    if (target != value)
        target = value;
}

// The range's painted numbers are its own Start and Value.
void BindToSelf(MBarMeter::RangeBase& range)
{
    // The storages refer to these very members, so a range must not be moved or copied after
    // binding: the new one would still read the old one's numbers.
    range.StartStorage = MTypeStorage<double, double>(&range.Start);
    range.ValueStorage = MTypeStorage<double, double>(&range.Value);
}

} // namespace

MMeters::MMeterClassic::MMeterClassic(MStringT<60> const& name) : MMeter(name) {}

MMeters::MMeterClassic::~MMeterClassic() = default;

unsigned char MMeters::MMeterClassic::DisplayFlags() const
{
    // The fallback 2 is ClassicValueText alone: vertical bars with one common text.
    return panel != nullptr ? panel->meterDisplayFlags : 2;
}

MControl* MMeters::MMeterClassic::CreateMeter(MControl& parent)
{
    container = new MContainer(parent, name);
    container->Set(MControl::ControlFlag::UseParentHelp, true);
    CreateMeterControls(name);
    return container;
}

void MMeters::MMeterClassic::CreateMeterControls(MStringT<60> const& meterName)
{
    if (container == nullptr)
        return;
    unsigned char const flags = DisplayFlags();
    int const maximum = panel != nullptr ? panel->maximumChannels : DefaultMaximumChannels;
    MStdFont::Enum const captionFont = static_cast<MStdFont::Enum>(panel != nullptr ? panel->captionFont : 1);
    MStdFont::Enum const valueFont = static_cast<MStdFont::Enum>(panel != nullptr ? panel->valueFont : 0);
    int const valueWidth = panel != nullptr ? panel->valueWidth : 40;
    int const captionWidth = panel != nullptr ? panel->captionWidth : 80;

    // A one-channel source gets one bar. Otherwise bars are made for the panel's maximum, so a
    // change of channelCount only shows or hides them: with a maximum of 8 and a channelCount of
    // 2, eight exist and two are visible. The clamp to 0 keeps a negative maximum from becoming a
    // huge size_t below.
    int const positions = std::max(source != nullptr && source->channelCount == 1 ? 1 : maximum, 0);
    bool const horizontal = (flags & ClassicHorizontal) != 0;
    bool const channelTexts = positions > 1 && (flags & ClassicChannelTexts) != 0;

    if (!meterName.IsEmpty())
    {
        auto* const label = new MStatic(*container, MStringT<60>("name"),
                                        MContent(meterName, MSet<char>(MContent::SingleLineCentred)), 0);
        label->SetFont(captionFont);
        label->Set(MControl::ControlFlag::UseParentHelp, true);
        if (horizontal)
        {
            label->MinimalClientSize.x = captionWidth;
            label->LayoutRatio = MVector2DT<int>(0, label->LayoutRatio.y);
            (new MLayoutLeft(*container))->Add(*label);
        }
        else
            (new MLayoutTop(*container))->Add(*label);
    }

    // The common text is left out when each bar carries its own, which is why Update tests
    // valueButton for null.
    if ((flags & ClassicValueText) != 0 && !channelTexts)
    {
        valueButton = new MButton(*container, MStringT<60>("Content"),
                                  MContent(MStringT<60>(" "), MSet<char>(MContent::SingleLineCentred)));
        valueButton->SetShowBackground(0);
        valueButton->SetFont(valueFont);
        valueButton->MinimalClientSize = MVector2DT<int>(valueWidth, ClassicTextHeight);
        valueButton->Set(MControl::ControlFlag::UseParentHelp, true);
        valueButton->OnClick.Add(this, &MMeterClassic::OnValueClick);
        valueButton->OnRClick.Add(this, &MMeterClassic::OnShowMenuClick);
        if (horizontal)
            (new MLayoutRight(*container))->Add(*valueButton);
        else
        {
            valueButton->LayoutRatio = MVector2DT<int>(100, 0);
            (new MLayoutBottom(*container))->Add(*valueButton);
        }
    }

    // Horizontal bars are stacked one above the other; vertical bars stand side by side.
    MLayout* const bars =
        horizontal ? static_cast<MLayout*>(new MLayoutVertical(*container)) : new MLayoutHorizontal(*container);

    // Sized once, before any range is lent to a bar meter.
    barMeters.assign(std::size_t(positions), nullptr);
    levelRanges2.resize(std::size_t(positions));
    topRanges2.resize(std::size_t(positions));
    // Range3Colors leaves its own members unset, so a fully written template is copied into every
    // element. An override with alpha 0 has no effect.
    MBarMeter::Range3Colors defaults3;
    defaults3.ColorIndex[0] = MStdColor::Shape;
    defaults3.ColorIndex[1] = MStdColor::Shape;
    defaults3.ColorIndex[2] = MStdColor::Red;
    for (MColor& each : defaults3.OverrideColor)
        each = MColor(255, 255, 255, 0);
    defaults3.Threshold1 = 1.0 / 3.0;
    defaults3.Threshold2 = 2.0 / 3.0;
    levelRanges3.assign(std::size_t(positions), defaults3);
    topRanges3.assign(std::size_t(positions), defaults3);

    for (int i = 0; i < positions; ++i)
    {
        MStringT<60> const id = MStringFormatter("Channel{0}").arg(i).GetString();
        auto* const bar = new MBarMeter(*container, id, channelTexts ? 1 : 0, horizontal ? 1 : 0, valueFont, valueWidth,
                                        ClassicTextHeight);
        // Set explicitly, because 0 would let the bar's current shape choose the direction.
        bar->Orientation = horizontal ? 1 : 2;
        bar->Set(MControl::ControlFlag::UseParentHelp, true);
        if (channelTexts)
            bar->OnTextClick.Add(this, &MMeterClassic::OnChannelTextClick);
        bar->OnRClick.Add(this, &MMeterClassic::OnShowMenuClick);
        if (bar->Text != nullptr)
            bar->Text->OnRClick.Add(this, &MMeterClassic::OnShowMenuClick);
        bars->Add(*bar);
        bar->SetVisible(i < channelCount ? 1 : 0);
        std::size_t const k = std::size_t(i);
        // The level goes in before the top mark; painting follows the list, so the mark lies over
        // the level. With both colour flags set a bar gets four ranges.
        if (useTwoColors != 0)
        {
            BindToSelf(levelRanges2[k]);
            BindToSelf(topRanges2[k]);
            bar->Ranges.push_back(&levelRanges2[k]);
            bar->Ranges.push_back(&topRanges2[k]);
        }
        if (useThreeColors != 0)
        {
            for (MBarMeter::Range3Colors* range : {&levelRanges3[k], &topRanges3[k]})
            {
                // Colour 0 keeps the shape index, so the lowest part can take the style's
                // bar-meter colour.
                range->ColorIndex[1] = MStdColor::Green;
                range->ColorIndex[2] = MStdColor::Red;
                range->OverrideColor[1].A = 0;
                range->OverrideColor[2].A = 0;
                BindToSelf(*range);
                bar->Ranges.push_back(range);
            }
        }
        barMeters[k] = bar;
    }
}

void MMeters::MMeterClassic::InitializeGUI()
{
    if (container == nullptr)
        return;
    container->SetVisible(visible);
    int const sourceChannels = source != nullptr ? source->channelCount : 0;
    // Asks for 50 units per channel, but at least 100: one or two channels give 100, six give 300.
    // The share applies across the direction of the bars, where more channels need more room.
    int const ratio = std::max(100, 50 * std::min(sourceChannels, channelCount));
    if ((DisplayFlags() & ClassicHorizontal) != 0)
        container->LayoutRatio.y = ratio;
    else
        container->LayoutRatio.x = ratio;
    for (std::size_t i = 0; i < barMeters.size(); ++i)
        if (barMeters[i] != nullptr)
            barMeters[i]->SetVisible(int(i) < channelCount ? 1 : 0);
}

void MMeters::MMeterClassic::Update()
{
    if (source == nullptr)
        return;
    int const n = source->channelCount;
    if (n < 1)
        return;
    unsigned char const flags = DisplayFlags();
    char const withUnit = (flags & ClassicWithUnit) != 0 ? 1 : 0;
    auto convert = [this](double value)
    {
        // The source's conversion comes first, and the meter's own conversion works on its result.
        return ConvertMeterValue(source->ConvertMeterValue(value));
    };
    // A one-channel source drives bar 0 from its overall values; with more channels the bars are
    // fed one by one further down.
    if (n == 1)
        UpdateMeter(0, convert(source->GetValue()), convert(source->GetTopValue()));
    if ((flags & ClassicValueText) != 0 && valueButton != nullptr)
    {
        // Text shows the source's value as it is, not the converted one that positions the bar.
        double const v = displayMaximum != 0 ? source->GetMaxValue() : source->GetTextValue();
        valueButton->SetContentUnsafe(MContent(GetString(v, withUnit), MSet<char>(MContent::SingleLineCentred)));
    }
    if (n < 2)
        return;
    for (int i = 0; i < channelCount; ++i)
        UpdateMeter(i, convert(source->GetChannelValue(i)), convert(source->GetChannelTopValue(i)));
    if ((flags & ClassicChannelTexts) == 0)
        return;
    for (int i = 0; i < channelCount && std::size_t(i) < barMeters.size(); ++i)
    {
        MBarMeter* const bar = barMeters[std::size_t(i)];
        // A bar has a text button only if channel texts were in effect when it was created, so the
        // current flag alone is not enough.
        if (bar == nullptr || bar->Text == nullptr)
            continue;
        double const v = displayMaximum != 0 ? source->GetChannelMaxValue(i) : source->GetChannelTextValue(i);
        // Formatted by the source directly, whereas the common text goes through the meter's
        // virtual GetString; overriding that changes the common text alone.
        bar->Text->SetContentUnsafe(MContent(source->GetString(v, withUnit), MSet<char>(MContent::SingleLineCentred)));
    }
}

void MMeters::MMeterClassic::UpdateMeter(int index, double level, double top)
{
    if (index < 0)
        return;
    std::size_t const k = std::size_t(index);
    // An index without ranges is ignored, so Update can loop to channelCount without comparing it
    // with the number of bars.
    if (useTwoColors != 0 && k < levelRanges2.size() && k < topRanges2.size())
    {
        // Thresholds are written on every update, so a changed one reaches existing bars without
        // rebuilding them.
        SetIfChanged(levelRanges2[k].Threshold, upperThreshold);
        SetIfChanged(topRanges2[k].Threshold, upperThreshold);
        // The level range's Start is left at 0, so the bar is filled from 0 up to level.
        SetIfChanged(levelRanges2[k].Value, level);
        SetIfChanged(topRanges2[k].Start, top);
        // Gives the top mark a fixed length of TopSpan, since a range with equal ends would not be
        // drawn.
        SetIfChanged(topRanges2[k].Value, top + TopSpan);
    }
    if (useThreeColors != 0 && k < levelRanges3.size() && k < topRanges3.size())
    {
        for (MBarMeter::Range3Colors* range : {&levelRanges3[k], &topRanges3[k]})
        {
            // With thresholds 0.7 and 0.9, a level of 0.95 is painted in colour 0 up to 0.7, green
            // up to 0.9 and red for the rest.
            SetIfChanged(range->Threshold1, lowerThreshold);
            SetIfChanged(range->Threshold2, upperThreshold);
        }
        SetIfChanged(levelRanges3[k].Value, level);
        SetIfChanged(topRanges3[k].Start, top);
        SetIfChanged(topRanges3[k].Value, top + TopSpan);
    }
}

void MMeters::MMeterClassic::OnValueClick(MOnClickParams& params)
{
    OnResetMeters(params);
}

void MMeters::MMeterClassic::OnChannelTextClick(MOnNotifyParams& params)
{
    // The control in params is the bar meter that raised OnTextClick, so the Cmd test in
    // OnResetMeters asks that bar.
    OnResetMeters(params);
}

void MMeters::MMeterClassic::OnShowMenuClick(MOnClickParams& params)
{
    // Passes on the control that was clicked, be it a bar, its text or the common value button.
    MOnNotifyParams notify(nullptr, params.GetControl());
    showMenu.ExecuteImmediately(notify);
}
