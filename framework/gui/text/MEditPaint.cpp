// Painting the field: the text of its lines, the selection and the caret
// inverted over it.
#include "text/MEdit.h"

#include <algorithm>

#include "controls/MScrollBar.h"
#include "drawer/MDrawer.h"
#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"
#include "geometry/MLineParams.h"

namespace MEditPaintDetail
{
constexpr char OneLineTop = 0x10;
constexpr char OneLineCentred = 0x18;
constexpr char Centred = 1;

MColor const InvertWhite(255, 255, 255, 255);

MLineParams CaretLine()
{
    MLineParams params;
    params.Color = InvertWhite;
    params.Width = 1;
    params.Op = MColorOp::Invert;
    return params;
}
} // namespace MEditPaintDetail

void MEdit::ScrollSingleLine(MFont& font, MStringT<60> const& displayed, int width)
{
    int first = HorizontalScroll;
    int const length = displayed.GetLength();
    if (font.GetTextWidth(displayed) < width)
        first = 0;
    else if (Caret < first)
        first = Caret;
    else
    {
        // Widening from the left one character at a time, with the width of
        // the shown part kept up to date instead of measured again.
        int shown = font.GetTextWidth(displayed, first, Caret - first);
        while (shown > width && first < length)
        {
            shown -= font.GetTextWidth(displayed, first, 1);
            ++first;
        }
    }
    if (first != HorizontalScroll)
    {
        HorizontalScroll = first;
        ActualiseScrollBars();
    }
}

void MEdit::Paint(MDrawer& drawer)
{
    namespace D = MEditPaintDetail;
    MStringT<60> const displayed = GetDisplayedText();
    if (displayed.IsEmpty())
        SelectionEnd = NoSelection;
    MFont& font = drawer.GetFont(Font);
    MColor const color = drawer.GetColor(Colour);
    MRectT<int> const field = GetFieldRect(ClientRect);
    MRectT<int> const savedClip = drawer.GetClipRect();
    MRectT<int> const clip(std::max(savedClip.x1, field.x1), std::max(savedClip.y1, field.y1),
                           std::min(savedClip.x2, field.x2), std::min(savedClip.y2, field.y2));
    if (clip.x1 > clip.x2 || clip.y1 > clip.y2)
        return;
    if (Text.IsEmpty() && (Window == nullptr || Window->FocusControl != this))
        return;
    drawer.SetClipRect(clip);
    bool const centred = (Options & CenterText) != 0;
    bool const caretShown = CaretPhase == 1 && (Options & ReadOnly) == 0;
    int const height = font.Processor != nullptr ? std::max(1, int(font.Processor->LineHeight)) : 1;
    int first = 0;
    int last = -1;
    bool const selection = HasSelection();
    if (selection)
    {
        first = std::clamp(std::min(SelectionAnchor, SelectionEnd), 0, displayed.GetLength());
        last = std::clamp(std::max(SelectionAnchor, SelectionEnd), 0, displayed.GetLength());
    }
    if ((Options & MultiLine) != 0)
    {
        int const x0 = field.x1 - HorizontalScroll;
        int y = field.y1;
        int const count = int(Lines.size());
        for (int i = std::max(FirstVisibleLine, 0); i < count && y <= field.y2; ++i)
        {
            Line const& line = Lines[std::size_t(i)];
            drawer.AlignedTextOut(
                font, MRectT<int>(x0, y, field.x2, field.y2), displayed.GetSubString(line.Start, line.Length),
                MSet<char>(char(D::OneLineTop | (centred ? D::Centred : 0))), color, MColorOp::AlphaBlend);
            int const from = std::max(first, line.Start);
            int const to = std::min(last, line.Start + line.Length);
            if (selection && to > from)
            {
                int const left = x0 + font.GetTextWidth(displayed, line.Start, from - line.Start);
                int const w = font.GetTextWidth(displayed, from, to - from);
                drawer.FillRectangle(MRectT<int>(left, y, left + w - 1, y + height - 1), D::InvertWhite,
                                     MColorOp::Invert);
            }
            int const offset = Caret - line.Start;
            if (caretShown && ((offset >= 0 && offset <= line.Length) || i == count - 1))
            {
                int const x = x0 + font.GetTextWidth(displayed, line.Start, std::max(offset, 0));
                drawer.Line({x, y}, {x, y + height - 1}, D::CaretLine());
            }
            y += height;
        }
    }
    else
    {
        int const width = field.x2 - field.x1;
        ScrollSingleLine(font, displayed, width);
        int const start = HorizontalScroll;
        // Only what can show is laid out: the characters that fit and the
        // one cut by the right edge (all of them for centred text).
        int count = displayed.GetLength() - start;
        if (!centred)
            count = std::min(count, font.GetTextLengthToFitNWA(displayed, start, width + 1, nullptr) + 1);
        drawer.AlignedTextOut(font, field, displayed.GetSubString(start, count),
                              MSet<char>(char(D::OneLineCentred | (centred ? D::Centred : 0))), color,
                              MColorOp::AlphaBlend);
        int const from = std::max(first - start, 0);
        int const to = std::max(last - start, 0);
        if (selection && to > from)
        {
            int const left = field.x1 + font.GetTextWidth(displayed, start, from);
            int const w = font.GetTextWidth(displayed, start + from, to - from);
            drawer.FillRectangle(MRectT<int>(left, field.y1, left + w - 1, field.y2), D::InvertWhite, MColorOp::Invert);
        }
        if (caretShown && Caret >= start)
        {
            int const x = field.x1 + font.GetTextWidth(displayed, start, Caret - start);
            drawer.Line({x, field.y1}, {x, field.y2}, D::CaretLine());
        }
    }
    drawer.SetClipRect(savedClip);
}
