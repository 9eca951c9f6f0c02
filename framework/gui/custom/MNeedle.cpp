/*
 * Two small controls for skinned panels: one draws a line that follows a value, the other draws
 * nothing and writes a value when clicked. The needle keeps its points relative to itself and
 * scales them at each paint, where EndPoint turns the value's ratio into the line's free end. The
 * click area resolves its target ratio at the moment of the press, so its parameter can be
 * assigned after loading.
 */
#include "custom/MNeedle.h"

#include <algorithm>
#include <cmath>

#include "core/MControlType.h"
#include "core/MStyleEnums.h"
#include "custom/MCustomControlsPrivate.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "parameters/MParameter.h"
#include "text/MStringAndHash.h"
#include "values/MValue.h"
#include "xml/MXmlItem.h"

namespace MNeedleDetail
{
constexpr MStringKey Size("size");
constexpr MStringKey Center("center");
constexpr MStringKey Min("min");
constexpr MStringKey Max("max");
constexpr MStringKey Color("color");
constexpr MStringKey LineWidth("linewidth");
constexpr MStringKey Value("value");
constexpr MStringKey Ratio("ratio");

// A required "x,y" or "x;y" pair, less offset.
MVector2DT<int> RequiredPair(MXmlItem& item, MStringKey const& key, MVector2DT<int> offset = MVector2DT<int>())
{
    // Called for its throw on a missing key, since the read below has a default and would hide the
    // gap.
    item.GetExistingAttribute(key);
    MVector2DT<int> const pair = item.GetAttributeAsString(key, MVector2DT<int>());
    return MVector2DT<int>(pair.x - offset.x, pair.y - offset.y);
}
} // namespace MNeedleDetail

MNeedle::MNeedle(MControl& parent, MStringT<60> const& name, MValue& value) : MControl(parent, name), Value(value)
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::MouseTransparent, true);
}

MNeedle::~MNeedle() = default;

void MNeedle::LoadCustomDefinition(MXmlItem& item, MBitmapRepository*)
{
    using namespace MNeedleDetail;
    Size = RequiredPair(item, MNeedleDetail::Size);
    // Turns the parent's coordinates into the control's own: a centre of 120,80 in a control at
    // 100,50 becomes 20,30.
    MVector2DT<int> const p = Position;
    Center = RequiredPair(item, MNeedleDetail::Center, p);
    MinPoint = RequiredPair(item, Min, p);
    MaxPoint = RequiredPair(item, Max, p);
    Color.ParseString(item.GetAttribute(MNeedleDetail::Color, MStringT<60>("000000FF")));
    LineWidth = item.HasAttribute(MNeedleDetail::LineWidth) ? item.GetAttribute().GetInt32() : 4;
    DisabledAlpha = MLoadDisabledAlpha(item);
}

// Blends the two directions linearly and stretches the result to the length of the "min" arm. With
// arms (-10,0) and (0,-10), ratio 0.5 gives (-5,-5), of length 7.07, stretched by 1.41 to
// (-7.07,-7.07). The angle does not grow evenly with the ratio.
MVector2DT<double> MNeedle::EndPoint(double r) const
{
    MVector2DT<double> const c(Center.x * ScalePair.x, Center.y * ScalePair.y);
    MVector2DT<double> const a(MinPoint.x * ScalePair.x - c.x, MinPoint.y * ScalePair.y - c.y);
    MVector2DT<double> const b(MaxPoint.x * ScalePair.x - c.x, MaxPoint.y * ScalePair.y - c.y);
    MVector2DT<double> const p(a.x * (1.0 - r) + b.x * r, a.y * (1.0 - r) + b.y * r);
    // If the arms point in opposite directions, the blend can reach the centre itself; the lower
    // bound prevents a division by zero there.
    double const k = std::hypot(a.x, a.y) / std::max(std::hypot(p.x, p.y), 1e-10);
    return MVector2DT<double>(c.x + p.x * k, c.y + p.y * k);
}

bool MNeedle::PaintBackground(MDrawer& drawer)
{
    MVector2DT<double> const c(Center.x * ScalePair.x, Center.y * ScalePair.y);
    MLineParams params;
    params.Color = Color;
    if (!IsEnabled())
        params.Color.A = static_cast<std::uint8_t>(((Color.A + 1) * DisabledAlpha) >> 8);
    // Follows the horizontal scale and stays at least one pixel, so a small scale cannot make the
    // needle vanish.
    params.Width = std::max(1, static_cast<int>(std::nearbyint(LineWidth * ScalePair.x)));
    params.Op = MColorOp::AlphaBlend;
    drawer.LineF(c, EndPoint(Value.GetRatio()), params);
    return false;
}

MCustomSet::~MCustomSet() = default;

bool MCustomSet::PaintBackground(MDrawer&)
{
    return false;
}

void MCustomSet::LoadCustomDefinition(MXmlItem& item, MBitmapRepository*)
{
    using namespace MNeedleDetail;
    ValueText = item.GetExistingAttribute(MNeedleDetail::Value).GetString();
    // Negative stands for no ratio, so TargetRatio turns to the text. The "value" text is required
    // even when a ratio is given.
    Ratio = item.HasAttribute(MNeedleDetail::Ratio) ? item.GetAttribute().GetDouble() : -1.0;
    Size = RequiredPair(item, MNeedleDetail::Size);
}

double MCustomSet::TargetRatio() const
{
    // Without a parameter this can return -1; Event checks the parameter first and never passes
    // that on.
    if (Ratio >= 0.0 || Parameter == nullptr)
        return Ratio;
    return Parameter->ParseParameterValueText(ValueText);
}

int MCustomSet::Event(MSystemEventParams const& event)
{
    if (event.type != MSystemEventParams::LeftPress)
        return MControl::Event(event);
    if (Parameter != nullptr)
    {
        Parameter->SetParameterEdited(TargetRatio());
        Parameter->InitializeByEdited();
        Parameter->NotifyChanged(1, 0, 1);
    }
    // The press counts as handled even when no parameter is set.
    return 1;
}

int MCustomSet::GetCursor(MVector2DT<int>, MCursor**)
{
    return MStdCursor::Link;
}
