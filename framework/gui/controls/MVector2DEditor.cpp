/*
 * Shows a 2D vector as a line inside a circle and lets the mouse set its direction. The code reads
 * and writes the vector through VectorVariable, which points either at the owner's variable or at
 * the editor's own copy. Definition and saved state go through SetVectorIfChanged, which
 * normalises and repaints but reports nothing to the owner; the mouse path in Event writes the
 * vector itself and fires the change event.
 */
#include "controls/MVector2DEditor.h"

#include <algorithm>
#include <cmath>

#include "controls/MControlValue.h"
#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "geometry/MLineParams.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

namespace MVector2DEditorImpl
{
constexpr double Tolerance = 1e-10;

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

double ReadDouble(MXmlItem& item, char const* name, double fallback)
{
    if (!item.HasAttribute(Key(name)))
        return fallback;
    return item.GetAttribute().GetDouble();
}
} // namespace MVector2DEditorImpl

// A bound variable must outlive the editor, since only its address is kept. A held value is copied
// to OwnVector, where VectorVariable already points. Neither is normalised here.
MVector2DEditor::MVector2DEditor(MControl& parent, MStringT<60> const& id,
                                 MTypeStorage<MVector2DT<double>, MVector2DT<double> const&> vector)
    : MControl(parent, id)
{
    if (vector.IsBound())
        VectorVariable = vector.GetVariable();
    else if (vector.HoldsValue())
        OwnVector = vector.GetValue();
    ControlType = MControlType::Display;
    Set(ControlFlag::TabStop, true);
    LayoutRatio = {0, 0};
}

MVector2DEditor::~MVector2DEditor() = default;

MVector2DT<double> MVector2DEditor::Normalised(MVector2DT<double> v)
{
    // Holds the squared length; the root is taken only for the scale. (3, 4) gives 25, scale 0.2
    // and (0.6, 0.8). The zero test avoids a division by zero.
    double const length = v.x * v.x + v.y * v.y;
    if (length == 0.0)
        return v;
    double const scale = 1.0 / std::sqrt(length);
    return MVector2DT<double>(v.x * scale, v.y * scale);
}

bool MVector2DEditor::SetVectorIfChanged(double x, double y)
{
    MVector2DT<double> const current = *VectorVariable;
    // Compares the input before normalising, so (3, 4) over (0.6, 0.8) counts as a change,
    // although it stores (0.6, 0.8) again.
    if (!(std::fabs(x - current.x) >= MVector2DEditorImpl::Tolerance ||
          std::fabs(y - current.y) >= MVector2DEditorImpl::Tolerance))
        return false;
    *VectorVariable = Normalised(MVector2DT<double>(x, y));
    Invalidate();
    return true;
}

void MVector2DEditor::LoadDefinition(MXmlItem& item)
{
    MControl::LoadDefinition(item);
    if (!item.HasAttribute(MVector2DEditorImpl::Key("value")))
        return;
    MStringT<60> const text = item.GetAttribute().GetString();
    MVector2DT<double> v = *VectorVariable;
    MStringScanner comma(MStringT<60>("{0},{1}"), text);
    comma.arg(v.x).arg(v.y);
    if (comma.GetFieldsReached() < 2)
    {
        // The comma scan may have written x before it stopped, so both components start again from
        // the current vector before the semicolon form is tried.
        v = *VectorVariable;
        MStringScanner(MStringT<60>("{0};{1}"), text).arg(v.x).arg(v.y);
    }
    SetVectorIfChanged(v.x, v.y);
}

void MVector2DEditor::GetMinimalClientAreaSize(int& width, int& height)
{
    MStyle* const style = GetWindowStyle();
    width = style != nullptr ? style->ConvertStandardX(64) : 64;
    height = style != nullptr ? style->ConvertStandardY(64) : 64;
}

MVector2DT<int> MVector2DEditor::Centre() const
{
    return MVector2DT<int>((ClientRect.x1 + ClientRect.x2) / 2, (ClientRect.y1 + ClientRect.y2) / 2);
}

void MVector2DEditor::Paint(MDrawer& drawer)
{
    MColor const shape = drawer.GetColor(MStdColor::Shape);
    MColor faint = shape;
    // An opaque shape colour gives 256 * 120 >> 8 = 120, about half strength.
    faint.A = static_cast<std::uint8_t>((((shape.A + 1) * 120) >> 8) & 0x7f);
    MVector2DT<int> const centre = Centre();
    // The rectangle's edges are inclusive, hence the + 1: 0 .. 63 is 64 pixels and gives radius
    // 32.
    int const radius = std::min(ClientRect.x2 - ClientRect.x1 + 1, ClientRect.y2 - ClientRect.y1 + 1) / 2;
    drawer.FillCircle(centre, 3, faint, MColorOp::AlphaBlend);
    drawer.Circle(centre, radius, faint, MColorOp::AlphaBlend);
    MVector2DT<double> const v = GetVector();
    MVector2DT<int> const end(static_cast<int>(std::trunc(v.x * radius + centre.x)),
                              static_cast<int>(std::trunc(v.y * radius + centre.y)));
    MLineParams line;
    line.Color = shape;
    drawer.Line(centre, end, line);
}

void MVector2DEditor::GetHelpInfo(MXmlItem& item)
{
    MControl::GetHelpInfo(item);
    MControlValue::SetHelpName(item, "Vector editor");
    MControlValue::SetHelpDescription(item, "Vector editor is a simple control used to specify a 2D vector.");
    MControlValue::AddHelpEntry(item, "<control>Click and drag using the left mouse button</control> to set the vector "
                                      "direction.");
}

int MVector2DEditor::Event(MSystemEventParams const& event)
{
    using E = MSystemEventParams;
    if (event.type != E::LeftPress && event.type != E::MouseMove)
        return MControl::Event(event);
    // Repaints for moves without the button too, before the held test returns.
    Invalidate();
    bool const held = event.type == E::LeftPress || (event.flags & E::FlagLeftButton) != 0;
    if (!held)
        return 1;
    MVector2DT<int> const centre = Centre();
    // Converts the event position to control coordinates, then measures from the same centre that
    // Paint draws. An offset of (30, 40) has length 50 and gives (0.6, 0.8).
    int const dx = event.pos.x - WindowPosition.x - centre.x;
    int const dy = event.pos.y - WindowPosition.y - centre.y;
    double const length = std::sqrt(double(dx) * dx + double(dy) * dy);
    *VectorVariable = length != 0.0 ? MVector2DT<double>(dx / length, dy / length) : MVector2DT<double>(0.0, 0.0);
    VectorSet = true;
    Invalidate();
    ExecuteOnChange();
    return 1;
}

char MVector2DEditor::SaveState(MXmlItem& item)
{
    MControl::SaveState(item);
    MVector2DT<double> const v = GetVector();
    item.SetAttribute(MVector2DEditorImpl::Key("x"), MVariant(v.x));
    item.SetAttribute(MVector2DEditorImpl::Key("y"), MVariant(v.y));
    return 1;
}

void MVector2DEditor::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    MVector2DT<double> const v = GetVector();
    double const x = MVector2DEditorImpl::ReadDouble(item, "x", v.x);
    double const y = MVector2DEditorImpl::ReadDouble(item, "y", v.y);
    // A lone attribute is combined with the other current component and then normalised: x = 0
    // over (0.6, 0.8) gives (0, 1).
    SetVectorIfChanged(x, y);
}
