// The graph editor's paint pass and the text services graphs use while
// they paint.
#include "graphs/MGraphEditor.h"

#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "graphs/axes/MAxisRenderer.h"
#include "runtime/MException.h"
#include "core/MStyle.h"
#include "text/MRenderingDrawer.h"
#include "threads/MLock.h"

#include <algorithm>
#include <cmath>

// Paints one frame of the graph field from back to front and places text for the graphs. Paint
// raises OnPaint, derives one PaintColors from the style, then draws the field edges, the axes
// with their grids, the diagonals, the graphs, the crosshair, at most one text box and the zoom
// rectangle. Grid lines taken from an axis renderer's result also leave their values in snapX and
// snapY, which the snapping uses between paints. A graph calls PaintCursorText during its own
// Paint; the text is kept and drawn once all graphs are done.
struct MGraphEditor::PaintColors
{
    MColor units, major, minor;
    MFont* font;
    // labelSpacingX and labelSpacingY after the window style's conversion, or as they are without
    // a style. The fallback axes divide by them, so they are tested for > 0 first.
    int sx, sy;
    MRectT<int> client;
};

namespace MGraphEditorPainting
{
constexpr MColorOp::Enum Blend = MColorOp::AlphaBlend;
// No horizontal flag means left; the other two add theirs to this base.
constexpr char Left = MTextFlags::SingleLine | MTextFlags::AlignVCenter;
constexpr char Right = Left | MTextFlags::AlignRight;
constexpr char Centre = Left | MTextFlags::AlignCenter;

// Clamps first because a plain cast to eight bits would wrap: 256 would become 0, fully
// transparent.
MColor WithAlpha(MColor color, int alpha)
{
    color.A = std::uint8_t(std::clamp(alpha, 0, 255));
    return color;
}

// The alpha a style metric gives on a colour of alpha a.
int Scaled(int a, int metric)
{
    // The + 1 lets full alpha give the metric itself: 255 with 80 gives 256 * 80 / 256 = 80, and
    // 127 with 80 gives 40.
    return ((a + 1) * metric) / 256;
}

void Column(MDrawer& drawer, int x, int y1, int y2, MColor color)
{
    // Rectangle bounds are inclusive, so equal x values give a line one pixel wide.
    drawer.FillRectangle(MRectT<int>(x, y1, x, y2), color, Blend);
}

void Row(MDrawer& drawer, int y, int x1, int x2, MColor color)
{
    drawer.FillRectangle(MRectT<int>(x1, y, x2, y), color, Blend);
}

MRectT<int> Intersect(MRectT<int> const& a, MRectT<int> const& b)
{
    // Areas that don't meet give an inverted rectangle, for example x 0..10 and 20..30 give x1 =
    // 20, x2 = 10. Callers test IsEmpty before they clip with the result.
    return {std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2)};
}

// Puts the drawer's clip back however the block ends.
struct ClipScope
{
    // The old clip is read before the body replaces it. Callers pass a clip already intersected
    // with the current one, so painting never reaches beyond what the caller of Paint allowed.
    ClipScope(MDrawer& theDrawer, MRectT<int> const& clip) : drawer(theDrawer), saved(theDrawer.GetClipRect())
    {
        drawer.SetClipRect(clip);
    }
    ~ClipScope() { drawer.SetClipRect(saved); }
    // A copy would restore the clip a second time, at the end of its own life.
    ClipScope(ClipScope const&) = delete;
    ClipScope& operator=(ClipScope const&) = delete;
    MDrawer& drawer;
    MRectT<int> saved;
};

// A pixel as an int, held where an int can hold it.
int Pixel(double p)
{
    // Converting a double outside the int range is undefined in C++. Deep zoom gets there: with a
    // view 1e-9 wide on a field of 1000 pixels, the far end of a diagonal lies near 1e12 and is
    // held at 1e9. The cast truncates toward zero.
    return int(std::clamp(p, -1e9, 1e9));
}

// Paints the labelled items of a renderer's result in the units colour.
void Labels(MDrawer& drawer, MAxisRenderer::Result const& result, MColor units, MAlignment::Set const* alignment,
            bool ownFont, MStdFont::Enum font)
{
    for (MAxisRenderer::Item const* label : result.labels)
    {
        if (label->content.GetData() == nullptr)
            continue;
        // The colour and font are set on a local content object, obtained through Edit, rather
        // than through the renderer's label.
        MContent content = label->content;
        MContentData& data = content.Edit();
        data.TextColor = MStdColor::Enum(-1);
        data.Color = units;
        if (ownFont)
            data.Font = font;
        data.Paint(content, drawer, label->extent, alignment, 255);
    }
}

// The grid lines of a renderer's result across the field (columns for X,
// rows for Y), their values appended to snap.
void Grid(MDrawer& drawer, MAxisRenderer::Result const& result, bool vertical, bool edges, int subdivisions,
          MRectT<int> const& field, MColor major, MColor minor, MStaticList<double, 0>& snap)
{
    auto line = [&](double pixel, MColor color)
    {
        if (vertical)
            Column(drawer, Pixel(pixel), field.y1, field.y2, color);
        else
            Row(drawer, Pixel(pixel), field.x1, field.x2, color);
    };
    int const n = result.labels.GetCount();
    for (int i = 0; i < n; ++i)
    {
        // With field edges drawn, the first and last label get no grid line, since a line there
        // would blend over the edge. Their values are left out of snap too.
        if (edges && (i == 0 || i == n - 1))
            continue;
        line(result.labels[i]->pixel, major);
        snap.Add(result.labels[i]->value);
    }
    // The renderer's own ticks take precedence; even one of them turns off the even subdivision
    // below.
    for (MAxisRenderer::Tick const& tick : result.ticks)
    {
        line(tick.pixel, minor);
        snap.Add(tick.value);
    }
    if (result.ticks.GetCount() != 0 || n < 2 || subdivisions < 2)
        return;
    // Splits each gap between neighbouring labels evenly, in pixels and in value. Labels at pixels
    // 100 and 200 with 4 subdivisions give minor lines at 125, 150 and 175. The gaps next to
    // skipped edge labels are split as well.
    for (int i = 0; i + 1 < n; ++i)
    {
        int const p = Pixel(result.labels[i]->pixel), q = Pixel(result.labels[i + 1]->pixel);
        double const a = result.labels[i]->value, b = result.labels[i + 1]->value;
        for (int j = 1; j < subdivisions; ++j)
        {
            line(p + j * (q - p) / subdivisions, minor);
            snap.Add(a + j * (b - a) / subdivisions);
        }
    }
}
} // namespace MGraphEditorPainting

MColor MGraphEditor::Contrast(MColor color)
{
    int const m = std::max({int(color.R), int(color.G), int(color.B)});
    // Black is handled apart because the scaling below divides by the brightest channel.
    if (m == 0)
        return MColor(255, 255, 255, color.A);
    if (m >= 128)
        return MColor(0, 0, 0, color.A);
    // Scaling by the brightest channel keeps the hue: (64, 32, 0) becomes (255, 127, 0).
    return MColor(std::uint8_t(color.R * 255 / m), std::uint8_t(color.G * 255 / m), std::uint8_t(color.B * 255 / m),
                  color.A);
}

double MGraphEditor::ColumnOf(double fx) const
{
    // An empty view would divide by zero; every fraction then maps to the left edge.
    double const view = viewMaxX - viewMinX;
    // With a field of 100..300 and a view of 0.25..0.75, fraction 0.5 gives 100 + 0.25 * 200 / 0.5
    // = 200. Fractions outside the view give pixels outside the field (0 gives pixel 0), so
    // callers clip or accept the overhang.
    return field.x1 + (view != 0 ? (fx - viewMinX) * (field.x2 - field.x1) / view : 0.0);
}

double MGraphEditor::RowOf(double fy) const
{
    double const view = viewMaxY - viewMinY;
    // Y fractions grow upward while pixels grow downward, hence the start at y2 and the reversed
    // difference: viewMinY lands on y2 and viewMaxY on y1.
    return field.y2 + (view != 0 ? (viewMinY - fy) * (field.y2 - field.y1) / view : 0.0);
}

void MGraphEditor::PaintAxes(MDrawer& drawer, PaintColors const& colors)
{
    namespace P = MGraphEditorPainting;
    MRectT<int> const& c = colors.client;
    MFont& font = *colors.font;
    auto text = [&](MRectT<int> const& box, MStringT<60> const& label, char flags)
    {
        drawer.AlignedTextOut(font, box, label, MSet<char>(flags), colors.units, P::Blend);
    };

    // X axis below the field.
    {
        // An override wins over the editor's own renderer. Without a renderer, or when Process
        // returns false, done stays false and the plain labels and grid below are used.
        MAxisRenderer* const renderer = xAxisOverride != nullptr ? xAxisOverride : xAxis;
        bool done = false;
        if (renderer != nullptr)
        {
            MAxisRenderer::Result result;
            MAxisRenderer::Params params;
            params.showLabels = char(HasFlag(AxisX));
            if (renderer->Process(drawer, MRectT<int>(field.x1, field.y2 + 1, field.x2, c.y2), MOrientation::Horizontal,
                                  result, params, viewMinX, viewMaxX, MStdFont::Small))
            {
                done = true;
                // Spans the field and the strip below it, because the grid and the labels are
                // drawn under the same clip.
                MRectT<int> const clip =
                    P::Intersect(drawer.GetClipRect(), MRectT<int>(field.x1, field.y1, field.x2, c.y2));
                if (!clip.IsEmpty())
                {
                    P::ClipScope scope(drawer, clip);
                    if (HasFlag(AxisX))
                        P::Labels(drawer, result, colors.units, nullptr, false, MStdFont::Small);
                    if (HasFlag(GridX))
                        P::Grid(drawer, result, true, HasFlag(FieldEdges), subdivisionsX, field, colors.major,
                                colors.minor, snapX);
                }
            }
        }
        int const w = field.x2 - field.x1 + 1;
        if (!done && HasFlag(AxisX))
        {
            MRectT<int> const box(field.x1, field.y2 + 1, field.x2, c.y2);
            // The view holds fractions of the whole range, so the end labels are range values: a
            // range of 0..200 with a view from 0.25 starts at 50.
            double const a = rangeMinX + (rangeMaxX - rangeMinX) * viewMinX;
            double const b = rangeMinX + (rangeMaxX - rangeMinX) * viewMaxX;
            text(box, xUnitCallback(this, a), P::Left);
            text(box, xUnitCallback(this, b), P::Right);
            // The end labels are already drawn, so only the n - 1 inner ones follow. A width of
            // 400 with a spacing of 60 gives n = 6 and labels at offsets 66, 133, 200, 266 and
            // 333.
            int const n = colors.sx > 0 ? w / colors.sx : 0;
            for (int i = 1; n >= 2 && i < n; ++i)
            {
                int const x = field.x1 + i * w / n;
                text(MRectT<int>(x - labelSpacingX, box.y1, x + labelSpacingX, box.y2),
                     xUnitCallback(this, a + i * (b - a) / n), P::Centre);
            }
        }
        // The fallback grid adds nothing to snapX; only grid lines from a renderer can be snapped
        // to.
        if (!done && HasFlag(GridX) && colors.sx > 0 && colors.sy > 0)
        {
            int const k = std::max(1, colors.sx / colors.sy);
            int const cells = k * subdivisionsX * (w / colors.sx);
            for (int j = 1; cells >= 2 && j < cells; ++j)
                P::Column(drawer, field.x1 + j * w / cells, field.y1, field.y2,
                          subdivisionsX > 0 && j % subdivisionsX == 0 ? colors.major : colors.minor);
        }
    }

    // The Y axis left of the field and the second one right of it.
    for (int second = 0; second < 2; ++second)
    {
        MAxisRenderer* const renderer = second ? (y2AxisOverride != nullptr ? y2AxisOverride : y2Axis)
                                               : (yAxisOverride != nullptr ? yAxisOverride : yAxis);
        bool const labels = HasFlag(second ? AxisY2 : AxisY);
        bool const zoomed = HasFlag(second ? AxisY2Zoomed : AxisYZoomed);
        // Leaves a gap of 4 pixels between the labels and the field.
        MRectT<int> const box = second ? MRectT<int>(field.x2 + 4, field.y1, c.x2, field.y2)
                                       : MRectT<int>(c.x1, field.y1, field.x1 - 4, field.y2);
        bool done = false;
        if (renderer != nullptr)
        {
            MAxisRenderer::Result result;
            MAxisRenderer::Params params;
            params.showLabels = char(second ? 1 : labels);
            // An axis without its zoomed flag gets the full 0..1 and so keeps showing the whole
            // range while the view zooms.
            if (renderer->Process(drawer, box, MOrientation::Vertical, result, params, zoomed ? viewMinY : 0.0,
                                  zoomed ? viewMaxY : 1.0, second ? MStdFont::ControlFont : MStdFont::Small))
            {
                done = true;
                // Only the left axis draws grid rows, so only its clip reaches across the field;
                // the second one starts at the field's right edge.
                MRectT<int> const wide = second ? MRectT<int>(field.x2, field.y1, c.x2, field.y2)
                                                : MRectT<int>(c.x1, field.y1, field.x2, field.y2);
                MRectT<int> const clip = P::Intersect(drawer.GetClipRect(), wide);
                if (!clip.IsEmpty())
                {
                    P::ClipScope scope(drawer, clip);
                    // Both axes align their labels toward the field.
                    MAlignment::Set const alignment = second ? MAlignment::Left : MAlignment::Right;
                    if (labels)
                        P::Labels(drawer, result, colors.units, &alignment, second != 0, MStdFont::Small);
                    if (!second && HasFlag(GridY))
                        P::Grid(drawer, result, false, HasFlag(FieldEdges), subdivisionsY, field, colors.major,
                                colors.minor, snapY);
                }
            }
        }
        int const h = field.y2 - field.y1 + 1;
        if (!done && labels)
        {
            UnitCallback const callback = second ? y2UnitCallback : yUnitCallback;
            double const low = second ? range2MinY : rangeMinY, high = second ? range2MaxY : rangeMaxY;
            double const a = zoomed ? low + (high - low) * viewMinY : low;
            double const b = zoomed ? low + (high - low) * viewMaxY : high;
            char const side = second ? 0 : MTextFlags::AlignRight;
            // The low value sits at the bottom of the box and the high one at the top, as Y grows
            // upward.
            text(box, callback(this, a), char(MTextFlags::SingleLine | MTextFlags::AlignBottom | side));
            text(box, callback(this, b), char(MTextFlags::SingleLine | side));
            int const n = colors.sy > 0 ? h / colors.sy : 0;
            for (int i = 1; n >= 2 && i < n; ++i)
            {
                // Counted up from the bottom edge: with h = 300 and n = 10, label 1 is 30 pixels
                // above y2.
                int const y = field.y2 - i * h / n;
                text(MRectT<int>(box.x1, y - 10, box.x2, y + 10), callback(this, a + i * (b - a) / n),
                     second ? P::Left : P::Right);
            }
        }
        if (!done && !second && HasFlag(GridY) && colors.sx > 0 && colors.sy > 0)
        {
            // The X grid's rule with the spacings swapped: 30 / 60 is 0, so k becomes 1, and a
            // height of 300 gives 1 * 4 * 10 = 40 rows.
            int const k = std::max(1, colors.sy / colors.sx);
            int const cells = k * subdivisionsY * (h / colors.sy);
            for (int j = 1; cells >= 2 && j < cells; ++j)
                P::Row(drawer, field.y2 - j * h / cells, field.x1, field.x2,
                       subdivisionsY > 0 && j % subdivisionsY == 0 ? colors.major : colors.minor);
        }
    }
}

void MGraphEditor::PaintDiagonals(MDrawer& drawer, PaintColors const& colors)
{
    namespace P = MGraphEditorPainting;
    if (!(flags & (DiagonalUp | DiagonalDown)))
        return;
    // The end points may lie far outside the field when zoomed in, so the clip is what keeps the
    // lines inside it.
    MRectT<int> const clip = P::Intersect(drawer.GetClipRect(), field);
    if (clip.IsEmpty())
        return;
    P::ClipScope scope(drawer, clip);
    MLineParams line;
    line.Color = colors.major;
    line.Width = 1;
    line.Op = P::Blend;
    // The diagonals of the whole range: its fractions 0 and 1, whatever the
    // range's units.
    auto point = [&](double fx, double fy)
    {
        return MVector2DT<int>(P::Pixel(ColumnOf(fx)), P::Pixel(RowOf(fy)));
    };
    if (HasFlag(DiagonalUp))
        drawer.Line(point(0, 0), point(1, 1), line);
    if (HasFlag(DiagonalDown))
        drawer.Line(point(0, 1), point(1, 0), line);
}

void MGraphEditor::Paint(MDrawer& drawer)
{
    namespace P = MGraphEditorPainting;
    if (field.IsEmpty())
        return;
    // Raised before any colour, flag or range is read, so what a handler changes still counts in
    // this paint. An empty field raises nothing.
    MOnNotifyParams params(nullptr, this, 0);
    OnPaint.ExecuteImmediately(params);

    MColor const shape = GetColor(MStdColor::Shape);
    MColor const contrast = Contrast(shape);
    PaintColors colors;
    colors.units = P::WithAlpha(shape, P::Scaled(shape.A, drawer.GetMetrics(MStyleMetrics::GraphUnitsAlpha)));
    colors.major = P::WithAlpha(contrast, P::Scaled(shape.A, drawer.GetMetrics(MStyleMetrics::GraphGridAlpha)));
    colors.minor = P::WithAlpha(contrast, P::Scaled(shape.A, drawer.GetMetrics(MStyleMetrics::GraphGridSmallAlpha)));
    colors.font = &drawer.GetFont(MStdFont::Small);
    MStyle* const style = GetWindowStyle();
    colors.sx = style != nullptr ? style->ConvertStandardX(labelSpacingX) : labelSpacingX;
    colors.sy = style != nullptr ? style->ConvertStandardY(labelSpacingY) : labelSpacingY;
    colors.client = ClientRect;

    if (HasFlag(FieldEdges))
    {
        P::Row(drawer, field.y2, field.x1, field.x2, colors.units);
        P::Column(drawer, field.x1, field.y1, field.y2, colors.units);
    }
    // Grid only appends, so the lists must be emptied before PaintAxes; otherwise the lines of
    // earlier paints would stay in them. The ready flags drop along with the old contents.
    snapX.Clear(false, false);
    snapY.Clear(false, false);
    snapXReady = 0;
    snapYReady = 0;
    // The synchronizer guards the renderers while they lay out; a failure
    // here leaves the graphs still painted.
    bool const axes = MCatchAll("MGraphEditor::Paint axes",
                                [&]
                                {
                                    // Held for PaintAxes alone; the graphs paint after it is
                                    // released.
                                    MLockerT<1> held(paintSynchronizer);
                                    PaintAxes(drawer, colors);
                                });
    if (axes)
        PaintDiagonals(drawer, colors);

    // Cleared before the graphs run, so text from an earlier paint can't linger. The cursor
    // position is also taken here, once, for the graphs, the crosshair and the text box alike.
    cursorText = MStringT<60>();
    cursorPos = GetLocalCursorPos();
    // Last to first, then the graphs that paint last; a graph with its own
    // layer is painted by its overlay painter. A graph removed on the way
    // is not touched.
    bool anyLast = false;
    // With graphs 0 to 3 and PaintLast on graph 2, the order is 3, 1, 0, 2. The second pass runs
    // only if the first one met a visible PaintLast graph without an overlay painter.
    for (int pass = 0; pass < 2; ++pass)
    {
        if (pass == 1 && !anyLast)
            break;
        for (int i = graphs.GetCount() - 1; i >= 0; --i)
        {
            // A graph's Paint may shorten the list, so the index is checked again before each
            // access.
            if (i >= graphs.GetCount())
                continue;
            MGraph* const graph = graphs[i];
            if (!graph->Has(MGraph::Visible) || graph->overlayPainter != nullptr)
                continue;
            if (graph->Has(MGraph::PaintLast) != (pass == 1))
            {
                anyLast = anyLast || graph->Has(MGraph::PaintLast);
                continue;
            }
            graph->Paint(*this, drawer);
        }
    }

    bool const inField = InField(cursorPos);
    // Drawn after the graphs so that they can't cover the crosshair.
    if ((flags & (CursorLineX | CursorLineY)) && inField)
    {
        MColor const s = drawer.GetColor(MStdColor::Shape);
        MColor const line = P::WithAlpha(s, P::Scaled(s.A, 80));
        if (HasFlag(CursorLineY))
            P::Row(drawer, cursorPos.y, field.x1, field.x2, line);
        if (HasFlag(CursorLineX))
            P::Column(drawer, cursorPos.x, field.y1, field.y2, line);
    }
    // Text from a graph replaces the position text and, unlike it, is shown even with the cursor
    // outside the field.
    if (!cursorText.IsEmpty())
    {
        MStringT<60> text = cursorText;
        MVector2DT<int> const position = cursorTextPos;
        PaintCursorTextImmediately(drawer, text, cursorTextColor, position);
    }
    else if (HasFlag(PositionText) && inField)
    {
        double const fx = FractionX(cursorPos.x), fy = FractionY(cursorPos.y);
        MVector2DT<double> const value(rangeMinX + (rangeMaxX - rangeMinX) * fx,
                                       rangeMinY + (rangeMaxY - rangeMinY) * fy);
        MStringT<60> text = positionCallback(this, value);
        // Alpha 0 asks PaintCursorTextImmediately to choose the colour.
        MColor unset(0, 0, 0, 0);
        PaintCursorTextImmediately(drawer, text, unset, MVector2DT<int>(0x7FFFFFFF, 0x7FFFFFFF));
    }
    if (HasFlag(ZoomRectDrag))
    {
        // The drag is kept in view fractions, so its pixels are worked out anew from the current
        // view at each paint.
        int const x1 = P::Pixel(std::round(ColumnOf(dragStartX))), x2 = P::Pixel(std::round(ColumnOf(dragEndX)));
        int const y1 = P::Pixel(std::round(RowOf(dragStartY))), y2 = P::Pixel(std::round(RowOf(dragEndY)));
        // A drag may run in either direction, so the corners are sorted; unsorted ones would make
        // an inverted rectangle.
        MRectT<int> const box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        MColor const blue = drawer.GetColor(MStdColor::Blue);
        drawer.FillRectangle(box, P::WithAlpha(blue, P::Scaled(blue.A, 50)), P::Blend);
        drawer.Rectangle(box, MColor(4, 0, 0, 255), P::Blend);
    }
}

void MGraphEditor::PaintCursorText(MDrawer&, MStringT<60>& text, MColor color)
{
    cursorText = text;
    cursorTextColor = color;
    // The marker value makes the text follow the mouse and discards any position set earlier.
    cursorTextPos = MVector2DT<int>(0x7FFFFFFF, 0x7FFFFFFF);
}

void MGraphEditor::PaintCursorTextImmediately(MDrawer& drawer, MStringT<60>& text, MColor& color,
                                              MVector2DT<int> const& position)
{
    MFont* const font = GetFontObject();
    if (font == nullptr)
        return;
    MVector2DT<int> const measured = font->GetTextSize(text);
    // Makes room for the inset of 2 pixels per side that PaintText uses: text of 50 by 12 needs a
    // box of 54 by 16. Change both together.
    MVector2DT<int> const size(measured.x + 4, measured.y + 4);
    MRectT<int> const box =
        position.x == 0x7FFFFFFF ? GetRectInField(cursorPos, size, 1, 1) : GetRectInField(position, size, 0, 0);
    // Must come before the box colour is derived, as that takes its alpha from this colour and
    // would otherwise be invisible.
    if (color.A == 0)
        color = Contrast(drawer.GetColor(MStdColor::Shape));
    MColor const c = Contrast(color);
    // Weighted brightness of the text's contrast colour, in 65536ths. White text gives a grey of
    // 0, black text one of 254, because the weights add up to 65535.
    auto const grey = std::uint8_t((19595 * c.R + 38469 * c.G + 7471 * c.B) / 65536);
    MColor boxColor(grey, grey, grey, color.A);
    PaintText(drawer, text, color, boxColor, *font, box);
}

void MGraphEditor::PaintText(MDrawer& drawer, MStringT<60>& text, MColor& textColor, MColor& boxColor, MFont& font,
                             MRectT<int> rect)
{
    namespace P = MGraphEditorPainting;
    if (textColor.A == 0)
        textColor = Contrast(drawer.GetColor(MStdColor::Shape));
    drawer.Rectangle(rect, boxColor, P::Blend);
    // Inset by one pixel so the translucent fill doesn't blend over the frame. A box alpha of 255
    // gives a fill alpha of 100.
    drawer.FillRectangle(MRectT<int>(rect.x1 + 1, rect.y1 + 1, rect.x2 - 1, rect.y2 - 1),
                         P::WithAlpha(boxColor, P::Scaled(boxColor.A, 100)), P::Blend);
    // SingleLine is left out because position texts can hold line feeds.
    drawer.AlignedTextOut(font, MRectT<int>(rect.x1 + 2, rect.y1 + 2, rect.x2 - 2, rect.y2 - 2), text, MSet<char>(0),
                          textColor, P::Blend);
}

MRectT<int> MGraphEditor::GetRectInField(MVector2DT<int> const& point, MVector2DT<int> const& size, char shiftX,
                                         char shiftY)
{
    MStyle* const style = GetWindowStyle();
    int const dx = shiftX ? (style != nullptr ? style->ConvertStandardX(20) : 20) : 0;
    int const dy = shiftY ? (style != nullptr ? style->ConvertStandardY(20) : 20) : 0;
    // A point above the field is first moved to its top edge, then shifted.
    int top = std::max(point.y, field.y1) + dy;
    // With a field of 0..99, a point at 90, a shift of 20 and a height of 16, 110 + 16 passes 99,
    // so the box flips to 90 - 20 - 16 - 1 = 53. A box taller than the field starts at the top
    // edge and runs over the bottom.
    if (top + size.y > field.y2)
        top = std::max(std::min(field.y2, point.y) - dy - size.y - 1, field.y1);
    int left = std::max(point.x, field.x1) + dx;
    if (left + size.x > field.x2)
        left = std::max(std::min(field.x2, point.x) - dx - size.x - 1, field.x1);
    // The - 1 turns a size into an inclusive last pixel: top 53 with height 16 ends at 68.
    return {left, top, left + size.x - 1, top + size.y - 1};
}
