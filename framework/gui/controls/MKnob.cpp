#include "controls/MKnob.h"

#include "core/MControlType.h"
#include "core/MStyle.h"
#include "xml/MXmlItem.h"

MKnob::MKnob(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue)
    : MControlValueVerticalDragging(parent, id, value, ownsValue)
{
    ControlType = MControlType::Knob;
    LayoutRatio = MVector2DT<int>(100, 0);
    SetOption(Option::ValueText, true);
}

MKnob::~MKnob() = default;

void MKnob::LoadDefinition(MXmlItem& item)
{
    MControlValueVerticalDragging::LoadDefinition(item);
    if (item.HasAttribute(MStringAndHashT<24>("label")))
        SetLabelContent(MContent(item.GetAttribute(), MSet<char>(24)));
}

void MKnob::SetLabelContent(MContent const& content)
{
    // The content lock is taken before the painting lock, as SetContent
    // takes them.
    MLockerT<1> lock(ContentLock);
    Label = content;
    InitContent(Label);
    // Text layout flags, not an alignment: one line, centred both ways; on
    // the knob's own copy (a handle without data gets default data).
    Label.Edit().TextFlags = MSet<char>(25);
    Invalidate();
}

void MKnob::Paint(MDrawer&) {}

void MKnob::GetHelpInfo(MXmlItem& item)
{
    MControlValueVerticalDragging::GetHelpInfo(item);
    SetHelpDescription(item, "Knob simulates physical knobs used to edit various values.");
    SetHelpName(item, "Knob");
}

bool MKnob::IsTextArea(MVector2DT<int> const& point)
{
    MRectT<int> const& r = ClientRect;
    if (point.x < r.x1 || point.x > r.x2 || point.y < r.y1 || point.y > r.y2)
        return false;
    // Where the face is painted a press drags, whichever way the style lays
    // the knob out (face centred with the texts over it, or beside them).
    MStyle* const style = GetWindowStyle();
    int const side = IsCollapsed() ? CollapsedSize.y : Size.y;
    MRectT<int> const face = style != nullptr ? style->GetKnobFaceRect(*this) : MRectT<int>(0, 0, side, side);
    return point.x < face.x1 || point.x > face.x2 || point.y < face.y1 || point.y > face.y2;
}

void MKnob::GetMinimalClientAreaSize(int& width, int& height)
{
    width = height = 0;
    if (MStyle* const style = GetWindowStyle())
        style->GetKnobMinimalClientAreaSize(*this, width, height);
}

MRotator::MRotator(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue)
    : MKnob(parent, id, value, ownsValue)
{
    ControlType = MControlType::Rotator;
    SetFont(MStdFont::Large1);
}

MRotator::~MRotator() = default;

MValueButton::MValueButton(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue)
    : MControlValueVerticalDragging(parent, id, value, ownsValue)
{
    ControlType = MControlType::Value;
    LayoutRatio.y = 0;
    SetOption(Option::ValueBar, true);
    OpacityMetric = MStyleMetrics::UnitAlphaValueButton;
    ColorMetric = MStyleMetrics::UnitColorizeValueButton;
    Opacity = 180;
}

MValueButton::~MValueButton() = default;

void MValueButton::GetHelpInfo(MXmlItem& item)
{
    MControlValueVerticalDragging::GetHelpInfo(item);
    SetHelpDescription(item, "Value button is an alternative to the knobs and its main advantage is that it is very "
                             "small. In some cases the button simply serves as a clickable item and a menu is shown "
                             "when clicked. However the mouse wheel and other controls still do work.");
    SetHelpName(item, "Value button");
}
