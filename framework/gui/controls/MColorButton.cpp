/*
 * Shows and stores one colour through ColorVariable, which points at the button's own field or at
 * a caller's variable. The definition and the saved state both end in SetColor, which writes and
 * repaints only on a real change. Saving and loading share one text form, so a colour survives the
 * round trip with its alpha.
 */
#include "controls/MColorButton.h"

#include "drawer/MDrawer.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "xml/MXmlItem.h"

namespace MColorButtonImpl
{
MStringAndHashT<24> ColorAttribute()
{
    return MStringAndHashT<24>(MStringT<24>("color"));
}
} // namespace MColorButtonImpl

MColorButton::MColorButton(MControl& parent, MStringT<60> const& id, MTypeStorage<MColor, MColor const&> color)
    : MButton(parent, id, MContent(MStringT<60>(), MSet<char>(24)))
{
    // A bound variable is used in place and must outlive the button. With neither a variable nor a
    // value, OwnColor keeps its initial white.
    if (color.IsBound())
        ColorVariable = color.GetVariable();
    else if (color.HoldsValue())
        OwnColor = color.GetValue();
}

MColorButton::~MColorButton() = default;

MStringT<60> MColorButton::ColorText(MColor color)
{
    MStringT<60> text = color.GetString();
    text.LowerCase();
    return text;
}

bool MColorButton::SetColor(MColor color)
{
    // Compares the whole packed colour, so a change of alpha alone counts although the swatch
    // looks the same.
    if (color.GetWord() == ColorVariable->GetWord())
        return false;
    *ColorVariable = color;
    Invalidate();
    return true;
}

void MColorButton::LoadDefinition(MXmlItem& item)
{
    MButton::LoadDefinition(item);
    if (!item.HasAttribute(MColorButtonImpl::ColorAttribute()))
        return;
    MColor color;
    color.ParseString(item.GetAttribute().GetString());
    SetColor(color);
}

void MColorButton::GetMinimalClientAreaSize(int& width, int& height)
{
    MStyle* const style = GetWindowStyle();
    width = style != nullptr ? style->ConvertStandardX(32) : 32;
    height = style != nullptr ? style->ConvertStandardY(16) : 16;
}

void MColorButton::Paint(MDrawer& drawer)
{
    MColor const shape = drawer.GetColor(MStdColor::Shape);
    MRectT<int> const& c = ClientRect;
    drawer.Rectangle(MRectT<int>(c.x1 + 4, c.y1 + 4, c.x2 - 4, c.y2 - 4), shape, MColorOp::AlphaBlend);
    MColor const color = GetColor();
    // Only red, green and blue come from the colour; a stored alpha of 0 still gives a visible
    // swatch as long as the shape colour is visible.
    drawer.FillRectangle(MRectT<int>(c.x1 + 5, c.y1 + 5, c.x2 - 5, c.y2 - 5),
                         MColor(color.R, color.G, color.B, shape.A), MColorOp::AlphaBlend);
}

char MColorButton::SaveState(MXmlItem& item)
{
    MControl::SaveState(item);
    item.SetAttribute(MColorButtonImpl::ColorAttribute(), MVariant(ColorText(GetColor())));
    return 1;
}

void MColorButton::LoadState(MXmlItem& item)
{
    MControl::LoadState(item);
    MColor color;
    // Without the attribute the current colour's own text is parsed back, so SetColor finds no
    // difference and nothing is repainted.
    color.ParseString(item.GetAttribute(MColorButtonImpl::ColorAttribute(), ColorText(GetColor())));
    SetColor(color);
}
