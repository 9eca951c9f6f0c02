/*
 * Paints a filled, optionally rounded rectangle and, when there is something to show, the
 * inherited content over it. The same content test decides the minimal size and the painting, so
 * an empty box costs neither a measurement nor a content paint.
 */
#include "controls/MColorBox.h"

#include "core/MControlType.h"
#include "drawer/MDrawer.h"
#include "core/MStyleEnums.h"

MColorBox::MColorBox(MControl& parent, MStringT<60> const& id)
    : MControlContent(parent, id, MContent("", MSet<char>(24)))
{
    ControlType = MControlType::NoBackground;
    Set(ControlFlag::TabStop, false);
    Set(ControlFlag::Passive, true);
}

MColorBox::~MColorBox() = default;

bool MColorBox::ShowsContent()
{
    // Asked through the virtual GetContent, so a derived class's content counts too; the null
    // drawer marks a query without painting.
    MContent const content = GetContent(nullptr, {0, 0});
    MContentData const* const data = content.GetData();
    if (data == nullptr)
        return false;
    if (data->Has(MContentData::HasImage) || data->Has(MContentData::HasPainter) || data->Has(MContentData::HasSTML))
        return true;
    return !content.GetText().IsEmpty();
}

void MColorBox::GetMinimalClientAreaSize(int& width, int& height)
{
    width = 1;
    height = 1;
    if (ShowsContent())
        MControlContent::GetMinimalClientAreaSize(width, height);
}

unsigned char MColorBox::FillAlpha(unsigned char opacity, unsigned char alpha, unsigned char shape)
{
    // The + 1 lets 255 act as a factor of one: 255, 255, 255 gives 255, while opacity 128 with the
    // others at 255 gives b = 128 and then 129 x 255 >> 8 = 128.
    int const b = (int(opacity) * (int(alpha) + 1)) >> 8;
    return static_cast<unsigned char>(((b + 1) * int(shape)) >> 8);
}

void MColorBox::Paint(MDrawer& drawer)
{
    Set(ControlFlag::Inverted, false);
    MRectT<int> const rect(ClientRect.x1 + Inset, ClientRect.y1 + Inset, ClientRect.x2 - Inset, ClientRect.y2 - Inset);
    // Alpha 0 in OwnColor means "not set", so a fully transparent own colour can't be chosen this
    // way.
    MColor color = OwnColor.A != 0 ? OwnColor : drawer.GetColor(StdColor);
    color.A = FillAlpha(FillOpacity, color.A, drawer.GetColor(MStdColor::Shape).A);
    if (CornerRadius != 0)
        drawer.FillRoundRectangle(rect, CornerRadius, color, MColorOp::AlphaBlend);
    else
        drawer.FillRectangle(rect, color, MColorOp::AlphaBlend);
    if (ShowsContent())
        MControlContent::Paint(drawer);
}

int MColorBox::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    if (BoxFlags & LinkCursor)
        return MStdCursor::Link;
    return MControl::GetCursor(position, cursor);
}
