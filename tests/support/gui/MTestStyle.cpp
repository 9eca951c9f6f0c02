#include "support/gui/MTestStyle.h"

#include "controls/MKnob.h"
#include "controls/MScrollBar.h"

#include "core/MControl.h"
#include "xml/MXmlItem.h"

#include <charconv>

namespace MTestStyleRules
{
template <class E>
int Index(E value, int count)
{
    int const i = int(value);
    return i >= 0 && i < count ? i : 0;
}
} // namespace MTestStyleRules

MTestStyle::MTestStyle() = default;
MTestStyle::~MTestStyle() = default;

MStyle::Info MTestStyle::GetInfo() const
{
    Info info;
    info.ID = "MTestStyle";
    info.Description = "Fixed answers for tests";
    return info;
}

void MTestStyle::Load(MStream&) {}

MStyle& MTestStyle::GetStyleForWindow(MControl&)
{
    return WindowVariant != nullptr ? *WindowVariant : *this;
}

void MTestStyle::SetResourceLibrary(MResourceLibrary&) {}
void MTestStyle::Save(MStream&) {}

namespace MTestStyleRules
{
std::string Text(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += char(text[i]);
    return out;
}
} // namespace MTestStyleRules

void MTestStyle::LoadConfiguration(MXmlItem& configuration)
{
    MStringAndHashT<24> const resize("Resize"), name("Style"), colors("SetDefaultColors");
    if (configuration.HasAttribute(resize))
        ResizeFactor = configuration.GetAttribute().GetDouble();
    if (configuration.HasAttribute(name))
        Name = MTestStyleRules::Text(configuration.GetAttribute().GetString());
    if (configuration.HasAttribute(colors))
        DefaultColors = MTestStyleRules::Text(configuration.GetAttribute().GetString());
    char factor[32];
    auto const end = std::to_chars(factor, factor + sizeof factor, ResizeFactor, std::chars_format::fixed, 2).ptr;
    Loaded.push_back(std::string(factor, end) + " " + Name + " " + DefaultColors);
}

void MTestStyle::SaveConfiguration(MXmlItem& configuration)
{
    configuration.SetAttribute(MStringAndHashT<24>("Resize"), MVariant(ResizeFactor));
    if (!Name.empty())
        configuration.SetAttribute(MStringAndHashT<24>("Style"), MVariant(Name.c_str()));
    if (!DefaultColors.empty())
        configuration.SetAttribute(MStringAndHashT<24>("SetDefaultColors"), MVariant(DefaultColors.c_str()));
}

MStyle* MTestStyle::Duplicate()
{
    auto* copy = new MTestStyle;
    copy->Border = Border;
    copy->CaptionHeight = CaptionHeight;
    copy->MinimalClient = MinimalClient;
    copy->DefaultLayoutBorder = DefaultLayoutBorder;
    copy->CollapsedSize = CollapsedSize;
    copy->StandardScale = StandardScale;
    for (int i = 0; i < MStyleMetrics::Count; ++i)
        copy->Metrics[i] = Metrics[i];
    copy->BackgroundAnswer = BackgroundAnswer;
    copy->EventHook = EventHook;
    copy->ResizeFactor = ResizeFactor;
    copy->Name = Name;
    copy->DefaultColors = DefaultColors;
    return copy;
}

double MTestStyle::GetResizeFactor()
{
    return ResizeFactor;
}

MAlphaMask& MTestStyle::GetIcon(MStdIcon::Enum icon, MControl*, MControlState::Set)
{
    return Icons[MTestStyleRules::Index(icon, MStdIcon::Count)];
}

MBitmap& MTestStyle::GetBitmap(MStdBitmap::Enum bitmap, MControl*, MControlState::Set)
{
    return Bitmaps[MTestStyleRules::Index(bitmap, MStdBitmap::Count)];
}

MFont& MTestStyle::GetFont(MStdFont::Enum font, MControl* control, MControlState::Set state)
{
    FontControl = control;
    FontState = state;
    return Fonts[MTestStyleRules::Index(font, MStdFont::Count)];
}

MCursor& MTestStyle::GetCursor(MStdCursor::Enum cursor, MControl*, MControlState::Set)
{
    return Cursors[MTestStyleRules::Index(cursor, MStdCursor::Count)];
}

MColor MTestStyle::GetColor(MStdColor::Enum color, MControl* control, MControlState::Set state)
{
    if (ColorAnswer)
        return ColorAnswer(color, control, state);
    return MColor(std::uint8_t(control != nullptr ? control->ControlType : 0), std::uint8_t(color), state, 255);
}

int MTestStyle::GetMetrics(MStyleMetrics::Enum metric)
{
    return Metrics[MTestStyleRules::Index(metric, MStyleMetrics::Count)];
}

int MTestStyle::CaptionOf(MControl const& control) const
{
    return control.CaptionType != 0 ? CaptionHeight : 0;
}

void MTestStyle::FinishClientRectangle(MControl&, MRectT<int>&) {}

int MTestStyle::GetSizeFromClientSize(MControl& control, char vertical, int size)
{
    return vertical ? size + 2 * Border.y + CaptionOf(control) : size + 2 * Border.x;
}

int MTestStyle::GetClientSizeFromSize(MControl& control, char vertical, int size)
{
    return vertical ? size - 2 * Border.y - CaptionOf(control) : size - 2 * Border.x;
}

void MTestStyle::SetupControlClientArea(MControl& control, MRectT<int>& client, MRectT<int>& inner)
{
    MVector2DT<int> const size = control.GetEffectiveSize();
    client = MRectT<int>(Border.x, Border.y + CaptionOf(control), size.x - 1 - Border.x, size.y - 1 - Border.y);
    inner = client;
}

bool MTestStyle::IsInsideControlCaption(MControl& control, MVector2DT<int> const& point)
{
    int const caption = CaptionOf(control);
    return caption > 0 && point.y >= Border.y && point.y < Border.y + caption;
}

MVector2DT<int> MTestStyle::GetMinimalClientSize(MControl&)
{
    return MinimalClient;
}

MVector2DT<int> MTestStyle::GetDefaultLayoutBorder(MControl&)
{
    return DefaultLayoutBorder;
}

MVector2DT<int> MTestStyle::GetCollapsedControlSize(MControl&)
{
    return CollapsedSize;
}

void MTestStyle::SetMinimalSizeAfterCollapse(MControl&) {}

MControl* MTestStyle::GetCaptionButtonControl(MControl&, MCaptionButton&)
{
    return nullptr;
}

int MTestStyle::ConvertStandardX(int x)
{
    return x * StandardScale;
}

int MTestStyle::ConvertStandardY(int y)
{
    return y * StandardScale;
}

MVector2DT<int> MTestStyle::ClientAreaSizeToSize(MControl& control, MVector2DT<int> client, int)
{
    return {client.x + 2 * Border.x, client.y + 2 * Border.y + CaptionOf(control)};
}

void MTestStyle::InitControl(MControl& control)
{
    Initialized.push_back(&control);
}

int MTestStyle::Event(MControl& control, MSystemEventParams const& event)
{
    return EventHook ? EventHook(control, event) : 0;
}

bool MTestStyle::PaintBackground(MControl&, MDrawer&)
{
    return BackgroundAnswer;
}

void MTestStyle::DestroyControl(MControl& control)
{
    Destroyed.push_back(&control);
}

MColor MTestStyle::GetValueButtonColor(MControlValue&)
{
    return ValueButtonColor;
}

MColor MTestStyle::GetSelectorColor(MSelector&)
{
    return SelectorColor;
}

double MTestStyle::GetTrackerRatio(MTracker&, int position)
{
    return TrackerRatioAnswer ? TrackerRatioAnswer(position) : 0.0;
}

MRectT<int> MTestStyle::GetTrackerButtonArea(MTracker&)
{
    return TrackerButton;
}

MRectT<int> MTestStyle::GetKnobFaceRect(MKnob& knob)
{
    return GetHeightSquare(knob);
}

MRectT<int> MTestStyle::GetVTrackerButtonArea(MVTracker&)
{
    return VTrackerButton;
}

int MTestStyle::ProcessScrollBarMouseEvent(MScrollBar& scrollBar, MSystemEventParams const& event)
{
    return ScrollBarArrow > 0 ? scrollBar.DefaultProcessScrollBarMouseEvent(ScrollBarArrow, event) : 0;
}

bool MTestStyle::GetScrollBarCursor(MScrollBar& scrollBar, MVector2DT<int> const& position, MCursor** cursor)
{
    return ScrollBarArrow > 0 ? scrollBar.DefaultGetScrollBarCursor(ScrollBarArrow, position, cursor) : false;
}

void MTestStyle::PaintControlCheck(MControl&, MDrawer&, MListItemState::Set, MRectT<int> const&) {}
void MTestStyle::PaintControlItem(MControl&, MDrawer&, MRectT<int> const&, MListItemState::Set, char) {}
void MTestStyle::PaintTreeControlParentCross(MControl&, MDrawer&, MRectT<int> const&, int, int, char) {}
void MTestStyle::PaintTreeControlLine(MControl&, MDrawer&, int, int, int, int) {}
void MTestStyle::PaintTabSetButton(MControl&, MDrawer&, MRectT<int>, char) {}
void MTestStyle::PaintMenuBarItem(MControl&, MDrawer&, MRectT<int>, char, char) {}
void MTestStyle::PaintSplitter(MControl&, MDrawer&, MRectT<int>, MOrientation::Enum, char) {}
