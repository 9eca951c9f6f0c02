/*
 * Paints one draggable marker line with its name tag and turns pointer events into writes of the
 * bound value. A press captures the contact and stores grabOffset, moves of that contact convert
 * pixels back to a coordinate and through the mapping into the value, and its release drops the
 * capture. Pixel is the forward conversion shared by painting, grabbing and the cursor, and it
 * relies on the scale and offset fields that Zoomed fills. PaintName leaves the tag's rectangle in
 * nameRect for the later press and cursor tests.
 */
#include "graphs/MLineGraphBase.h"

#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "geometry/MLineParams.h"
#include "geometry/MPolygon.h"
#include "graphs/MGraphEditor.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"

#include <algorithm>
#include <cmath>

namespace MLineGraphDetail
{
constexpr std::uint8_t CommandFlag = 0x10;

MRectT<int> Intersect(MRectT<int> const& a, MRectT<int> const& b)
{
    // Rectangles that don't overlap give a result with its bounds crossed, so the caller has to
    // test IsEmpty before using it.
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

bool Inside(MRectT<int> const& r, MVector2DT<int> p)
{
    // All four edges count as inside. The empty tag rectangle 0, 0, -1, -1 therefore contains no
    // point, since x can't be both at least 0 and at most -1.
    return p.x >= r.x1 && p.x <= r.x2 && p.y >= r.y1 && p.y <= r.y2;
}

int Round(double v)
{
    return int(std::lround(v));
}

// Luma of the tag colour in 16-bit fixed point; 128 or more takes black text.
MColor TextColorOn(MColor tag)
{
    // The weights add up to 65535, so a grey comes out one lower: grey 129 gives 128 and black
    // text, grey 128 gives 127 and white text.
    int const luma = (19595 * tag.R + 38469 * tag.G + 7471 * tag.B) / 65536;
    return luma >= 128 ? MColor(0, 0, 0, tag.A) : MColor(255, 255, 255, tag.A);
}
} // namespace MLineGraphDetail

MLineGraphBase::MLineGraphBase()
{
    opacity = 0.9f;
}

MLineGraphBase::~MLineGraphBase() = default;

double MLineGraphBase::Pixel(bool vertical, double coordinate) const
{
    // With offset 0, scale 200 and origin 100, coordinate 0.5 lands on pixel 200. LineEvent
    // applies the inverse, so the two have to change together.
    return vertical ? (coordinate + offsetX) * scaleX + originX : (coordinate + offsetY) * scaleY + originY;
}

int MLineGraphBase::GrabDistance(MGraphEditor& editor, bool vertical)
{
    MStyle* const style = editor.GetWindowStyle();
    // Without a style there is no conversion, and the 8 units are taken as pixels.
    if (style == nullptr)
        return 8;
    return vertical ? style->ConvertStandardX(8) : style->ConvertStandardY(8);
}

bool MLineGraphBase::Near(MGraphEditor& editor, MVector2DT<int> position, bool vertical, double coordinate) const
{
    int const line = int(std::trunc(Pixel(vertical, coordinate)));
    int const along = vertical ? position.x : position.y;
    // The comparison is strict: with a distance of 8 a pointer 7 pixels from the line grabs it and
    // one 8 pixels away doesn't.
    return std::abs(line - along) < GrabDistance(editor, vertical);
}

void MLineGraphBase::PaintLine(MGraphEditor& editor, MDrawer& drawer, bool vertical, double coordinate,
                               MStringT<60> const* valueText)
{
    namespace D = MLineGraphDetail;
    MRectT<int> const& field = editor.field;
    MRectT<int> const saved = drawer.GetClipRect();
    MRectT<int> const clip = D::Intersect(saved, field);
    // Returning before the clip is changed leaves nothing to restore.
    if (clip.IsEmpty())
        return;
    drawer.SetClipRect(clip);
    // The destructor puts the caller's clip back on leaving the method, after the line and its
    // name tag have both been painted inside the field.
    struct Restore
    {
        MDrawer& drawer;
        MRectT<int> saved;
        ~Restore() { drawer.SetClipRect(saved); }
    } const restore{drawer, saved};

    double const pixel = Pixel(vertical, coordinate);
    MLineParams params;
    params.Color = GetColorValue(editor, drawer);
    params.Width = thickLine ? (vertical ? drawer.ConvertStandardX(3) : drawer.ConvertStandardY(3)) : 1;
    params.Op = MColorOp::AlphaBlend;
    if (vertical)
        drawer.LineF(MVector2DT<double>(pixel, field.y1), MVector2DT<double>(pixel, field.y2), params);
    else
        drawer.LineF(MVector2DT<double>(field.x1, pixel), MVector2DT<double>(field.x2, pixel), params);
    if (Dragging() && showValue && valueText != nullptr)
    {
        // The text is handed to the editor's cursor text fields and not drawn here.
        editor.cursorText = *valueText;
        editor.cursorTextColor = MColor(0, 0, 0, 0);
        editor.cursorTextPos = MVector2DT<int>(0x7FFFFFFF, 0x7FFFFFFF);
    }
    int const at = D::Round(pixel);
    if (vertical)
        PaintName(editor, drawer, MRectT<int>(at, field.y1, at, field.y2), 1);
    else
        PaintName(editor, drawer, MRectT<int>(field.x1, at, field.x2, at), 0);
}

// A negative nameSide puts the tag left of a vertical line or below a horizontal one, a positive
// one on the other side, and 0 centres it across the line. A namePosition of 0 or 1 sets it flush
// with an end of the line; a value between centres it at that fraction.
void MLineGraphBase::PaintName(MGraphEditor& editor, MDrawer& drawer, MRectT<int> line, char vertical)
{
    namespace D = MLineGraphDetail;
    if (!Has(ShowName) || name.IsEmpty())
    {
        // Emptying the rectangle keeps a hidden tag from being grabbed or changing the cursor.
        nameRect = MRectT<int>(0, 0, -1, -1);
        return;
    }
    MFont& font = drawer.GetFont(MStdFont::ControlFont);
    MVector2DT<int> const size = font.GetTextSize(name);
    int const w = size.x, h = size.y;
    MColor const color = GetColorValue(editor, drawer);
    double const p = namePosition;
    MRectT<int> text;
    if (vertical)
    {
        int const x = line.x1;
        int x1 = x, x2 = x, y1 = line.y1, y2 = line.y2;
        if (nameSide < 0)
            x1 = x - (w + 2);
        else if (nameSide == 0)
        {
            // For a text 20 wide the tag runs from x - 11 to x + 10, so it straddles the line.
            x1 = x - (w + 2) / 2;
            x2 = x1 + w + 1;
        }
        else
            x2 = x + w + 2;
        if (p == 0)
            y2 = y1 + h + 7;
        else if (p == 1)
            y1 = y2 - h - 7;
        else
        {
            // With h = 12, a line from 0 to 199 and p = 0.5, y1 is 0 - 10 + 100 = 90 and y2 is
            // 109, centred on the middle of the line.
            y1 = y1 - (h + 8) / 2 + D::Round(p * (y2 - y1 + 1));
            y2 = y1 + h + 7;
        }
        drawer.FillRectangle(MRectT<int>(x1 - 2, y1 - 1, x2 + 2, y2 + 1), color, MColorOp::AlphaBlend);
        text = MRectT<int>(x1, y1, x2, y2);
    }
    else
    {
        int const y = line.y1;
        int const x1 = line.x1, x2 = line.x2;
        int y1 = y, y2 = y;
        if (nameSide < 0)
            y2 = y + h + 2;
        else if (nameSide == 0)
        {
            y1 = y - (h + 2) / 2;
            y2 = y1 + h + 1;
        }
        else
            y1 = y - (h + 2);
        // Half the tag's height is how far its slanted ends reach out; a tag 15 pixels high gets
        // ends of 7.
        int const l = (y2 - y1 + 1) / 2;
        int const mid = (y1 + y2) / 2;
        MPolygonT<MVector2DT<int>> points;
        auto add = [&points](int px, int py)
        {
            points.Add(MVector2DT<int>(px, py));
        };
        if (p == 0)
        {
            int const xr = x1 + w + 7;
            add(x1, y1);
            add(x1, y2);
            // Beside the line the longer edge is the one that touches it: y1 for a tag below, y2
            // for one above. A centred tag ends in a tip at mid height.
            if (nameSide < 0)
            {
                add(xr, y2);
                add(xr + l, y1);
            }
            else if (nameSide > 0)
            {
                add(xr + l, y2);
                add(xr, y1);
            }
            else
            {
                add(xr, y2);
                add(xr + l, mid);
                add(xr, y1);
            }
            text = MRectT<int>(x1, y1, xr, y2);
        }
        else if (p == 1)
        {
            int const xl = x2 - w - 7;
            add(x2, y1);
            add(x2, y2);
            if (nameSide < 0)
            {
                add(xl, y2);
                add(xl - l, y1);
            }
            else if (nameSide > 0)
            {
                add(xl - l, y2);
                add(xl, y1);
            }
            else
            {
                add(xl, y2);
                add(xl - l, mid);
                add(xl, y1);
            }
            text = MRectT<int>(xl, y1, x2, y2);
        }
        else
        {
            // With x from 0 to 399, w = 40 and p = 0.25, a is 0 + 100 - 24 = 76 and b is 124. The
            // slanted ends then reach l pixels beyond both.
            int const a = x1 + D::Round(p * (x2 - x1 + 1)) - (w + 8) / 2;
            int const b = a + w + 8;
            if (nameSide < 0)
            {
                add(a, y2);
                add(b, y2);
                add(b + l, y1);
                add(a - l, y1);
            }
            else if (nameSide == 0)
            {
                add(a, y2);
                add(b, y2);
                add(b + l, mid);
                add(b, y1);
                add(a, y1);
                add(a - l, mid);
            }
            else
            {
                add(a, y1);
                add(b, y1);
                add(b + l, y2);
                add(a - l, y2);
            }
            text = MRectT<int>(a, y1, b, y2);
        }
        drawer.FillPolygon(points, color, MColorOp::AlphaBlend, MVector2DT<int>(0, 0));
    }
    // Only the text's rectangle is kept, so the slanted ends and the painted margin are not part
    // of the tag's grab area.
    nameRect = text;
    drawer.AlignedTextOut(font, text, name, MSet<char>::Of({0, 3, 4}), D::TextColorOn(color), MColorOp::AlphaBlend);
}

// Returns 1 when the event was used and 0 when it is left to others.
int MLineGraphBase::LineEvent(MGraphEditor& editor, MSystemEventParams const& event, bool vertical, Mapping mapping)
{
    namespace D = MLineGraphDetail;
    using E = MSystemEventParams;
    if (value == nullptr)
        return 0;
    MVector2DT<int> const pos = event.pos;
    double const coordinate = mapping(*this, *value, false);
    switch (event.type)
    {
    case E::LeftPress:
    {
        if (!D::Inside(nameRect, pos) && !Near(editor, pos, vertical, coordinate))
            return 0;
        lastPos = pos;
        // Remembers how far the line is from the pointer, so it doesn't jump on the first move:
        // pressed at 117 with the line at 120, the offset is 3, and a move to 130 puts the line at
        // 133.
        grabOffset = D::Round(Pixel(vertical, coordinate)) - (vertical ? pos.x : pos.y);
        capturedContact = event.contact;
        return 1;
    }
    case E::MouseMove:
    {
        // While one contact drags the line, moves of the others are ignored.
        if (!Dragging() || event.contact != capturedContact)
            return 0;
        if (event.flags & D::CommandFlag)
        {
            // Right and up count as positive. Each pixel is 0.0002 of the coordinate whatever the
            // zoom, so 50 pixels change it by 0.01.
            int const moved = vertical ? pos.x - lastPos.x : lastPos.y - pos.y;
            double const fine = std::clamp(coordinate + moved * 0.0002, 0.0, 1.0);
            *value = mapping(*this, fine, true);
            // A touch contact keeps the pointer where it is.
            if (pos != lastPos)
                lastPos = editor.SetCursorPos(lastPos, pos, char(event.contact != 0));
        }
        else
        {
            // This inverts Pixel after adding the grab offset, then holds the result within the
            // range copied at the last Zoomed.
            double const plain =
                vertical ? std::clamp((pos.x + grabOffset - originX) * invScaleX - offsetX, rangeMinX, rangeMaxX)
                         : std::clamp((pos.y + grabOffset - originY) * invScaleY - offsetY, rangeMinY, rangeMaxY);
            *value = mapping(*this, plain, true);
            lastPos = pos;
        }
        editor.Invalidate();
        // The bound value is already written, so a handler reads the new one.
        MOnNotifyParams params(nullptr, &editor, 0);
        OnChange.ExecuteImmediately(params);
        return 1;
    }
    case E::LeftRelease:
        if (!Dragging() || event.contact != capturedContact)
            return 0;
        capturedContact = -1;
        return 1;
    default:
        return 0;
    }
}

int MLineGraphBase::LineCursor(MGraphEditor& editor, MVector2DT<int> position, bool vertical, double coordinate)
{
    namespace D = MLineGraphDetail;
    int const along = vertical ? MStdCursor::ArrowLR : MStdCursor::ArrowUD;
    // A drag is tested before the hit areas, because the pointer can leave the line behind once
    // the value is held at a limit.
    if (Dragging())
        return (editor.GetButtons() & D::CommandFlag) ? int(MStdCursor::Hollow) : along;
    if (D::Inside(nameRect, position) || Near(editor, position, vertical, coordinate))
        return along;
    return -1;
}
