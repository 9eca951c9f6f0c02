/*
 * Breaks a stream of characters and objects into lines and hands them out with pen positions. The
 * constructor first walks the text to learn the line count and total height, which vertical
 * alignment needs. InitNextLine then measures each line again, unless SingleLine is set, and
 * places the pen; GetNext yields from that line and calls InitNextLine when it runs out. Measuring
 * and yielding advance the same Source, so it has to be moved back to the line's start in between.
 */
#include "fonts/MRenderingDrawer.h"

#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"

#include <algorithm>

namespace MRenderingDrawerDetail
{
// The glyph of a character in a font with a processor (upper-cased when the
// font asks for it) and its width: (advance + letter spacing) / 64,
// truncated toward zero.
MFontCharacter const& Glyph(MFont& font, MChar code)
{
    unsigned c = char16_t(code);
    if (font.UpperCase != 0 && c >= 97 && c <= 122)
        c -= 32;
    return font.Processor->GetCharacter(c);
}

int Width(MFont& font, MFontCharacter const& glyph)
{
    // The sum is divided, not the parts: 620 + 40 gives 10 pixels, whereas dividing each first
    // would give 9.
    return (glyph.AdvanceX + font.SpaceBetweenChars) / 64;
}

bool IsBlank(unsigned code)
{
    return code == 32 || code == 9;
}

// The heights of a line as they grow with its fonts.
struct Heights
{
    int ascent = 0, box = 0, advance = 0, font = 0;
    void Add(MFont& f, MFontProcessor& p)
    {
        box = std::max(box, p.LineHeight);
        advance = std::max(advance, p.LineHeight + f.VerticalSpace);
        font = std::max(font, p.LineHeight);
        ascent = std::max(ascent, p.Ascent);
    }
};
} // namespace MRenderingDrawerDetail

// Walks until the width is exceeded, then falls back to the last break point; running covers
// everything seen, committed the state at that point. With 10-pixel characters, "ab cd" in 35
// pixels overflows at the c and gives ItemCount 3, ItemsLeft 2 and LineWidth 20: the blank is
// consumed but neither yielded nor measured. An ItemCount of 0 tells the callers that no further
// line follows.
void MRenderingLineDrawer::PreCompute(int width)
{
    namespace D = MRenderingDrawerDetail;
    BlankCount = ItemCount = ExtraPerItem = Baseline = 0;
    LineWidth = LineBoxHeight = LineAdvance = LineFontHeight = 0;
    LineEnded = SourceFinished = 0;
    D::Heights running, committed;
    int w = 0, committedWidth = 0, count = 0, breakAt = -1;
    auto take = [&](D::Heights const& h, int lineWidth)
    {
        LineWidth = lineWidth;
        LineBoxHeight = h.box;
        LineAdvance = h.advance;
        LineFontHeight = h.font;
        Baseline = h.ascent;
    };
    bool overflow = false;
    while (!Source->IsFinished())
    {
        if (Source->IsCharacter())
        {
            MChar code;
            MFont* font = Source->GetNextCharacter(&code);
            unsigned const c = char16_t(code);
            MFontProcessor* processor = font != nullptr ? font->Processor : nullptr;
            if (processor != nullptr)
                running.Add(*font, *processor);
            int charWidth = 0;
            if (processor != nullptr && (c >= 32 || c == 9))
                charWidth = D::Width(*font, D::Glyph(*font, code));
            if (c <= 32)
            {
                // Taken before the blank's own width is added, so a blank that no longer fits
                // still ends the line right after the word.
                committed = running;
                committedWidth = w;
                breakAt = count + 1;
                if (c == 10)
                {
                    LineEnded = 1;
                    // The line feed counts in ItemCount, so that the next line starts behind it,
                    // but not in ItemsLeft.
                    ItemCount = count + 1;
                    ItemsLeft = count;
                    --BlankCount;
                    take(committed, committedWidth);
                    break;
                }
                if (D::IsBlank(c))
                    ++BlankCount;
                else
                    charWidth = 0;
            }
            if (w + charWidth > width)
            {
                overflow = true;
                break;
            }
            w += charWidth;
        }
        else
        {
            MVector2DT<int> const size = Source->GetNextObjectSize();
            // An object wider than the line is accepted when nothing before it takes up width, and
            // is then measured as the full width; otherwise no line could hold it.
            if (w + size.x > width && w > 0)
            {
                overflow = true;
                break;
            }
            w += size.x > width ? width : size.x;
            running.box = std::max(running.box, size.y);
        }
        ++count;
    }
    if (overflow)
    {
        if (breakAt >= 0)
        {
            ItemCount = breakAt;
            ItemsLeft = ItemCount - 1;
            --BlankCount;
            take(committed, committedWidth);
        }
        else
        {
            ItemCount = ItemsLeft = count;
            take(running, w);
        }
    }
    else if (LineEnded == 0)
    {
        LineEnded = SourceFinished = 1;
        ItemCount = ItemsLeft = count;
        take(running, w);
    }
    // Without a font there is no ascent, so the baseline becomes the bottom pixel row: a box
    // height of 16 gives 15.
    if (LineFontHeight == 0)
        Baseline = LineBoxHeight - 1;
}

// Nothing is wrapped here, so no break point is remembered. A line feed ends the walk uncounted,
// and the text behind it is not laid out.
void MRenderingLineDrawer::PreCompute()
{
    namespace D = MRenderingDrawerDetail;
    BlankCount = ItemCount = ExtraPerItem = 0;
    LineEnded = SourceFinished = 0;
    D::Heights heights;
    int w = 0, count = 0;
    unsigned last = 0;
    bool lastIsCharacter = false;
    while (!Source->IsFinished())
    {
        if (Source->IsCharacter())
        {
            MChar code;
            MFont* font = Source->GetNextCharacter(&code);
            unsigned const c = char16_t(code);
            if (c == 10)
            {
                LineEnded = 1;
                break;
            }
            MFontProcessor* processor = font != nullptr ? font->Processor : nullptr;
            if (processor != nullptr)
            {
                heights.Add(*font, *processor);
                if (c >= 32 || c == 9)
                    w += D::Width(*font, D::Glyph(*font, code));
            }
            if (D::IsBlank(c))
                ++BlankCount;
            last = c;
            lastIsCharacter = true;
        }
        else
        {
            MVector2DT<int> const size = Source->GetNextObjectSize();
            w += size.x;
            heights.box = std::max(heights.box, size.y);
            heights.advance = std::max(heights.advance, size.y);
            lastIsCharacter = false;
        }
        ++count;
    }
    ItemCount = ItemsLeft = count;
    if (LineEnded == 0)
    {
        LineEnded = SourceFinished = 1;
        // A trailing blank or control character is measured, not yielded.
        if (lastIsCharacter && last >= 1 && last <= 32)
            ItemCount = ItemsLeft = count - 1;
    }
    LineWidth = w;
    LineBoxHeight = heights.box;
    LineAdvance = heights.advance;
    LineFontHeight = heights.font;
    Baseline = LineFontHeight == 0 ? LineBoxHeight - 1 : heights.ascent;
}

bool MRenderingLineDrawer::GetNext(MRenderingNextParams& params)
{
    namespace D = MRenderingDrawerDetail;
    if (Source->IsFinished())
        return false;
    int advance = 0, verticalAdvance = 0;
    for (;;)
    {
        if (ItemsLeft <= 0)
            return false;
        --ItemsLeft;
        if (!Source->IsCharacter())
        {
            MVector2DT<int> const size = Source->GetNextObjectSize();
            params.IsObject = 1;
            params.Mask = nullptr;
            LastCharacter = nullptr;
            advance = size.x;
            break;
        }
        MChar code;
        MFont* font = Source->GetNextCharacter(&code);
        unsigned const c = char16_t(code);
        if (c < 32 && c != 9)
        {
            LastCharacter = nullptr;
            if (Source->IsFinished())
                return false;
            continue;
        }
        params.IsObject = 0;
        params.Mask = nullptr;
        // A character without processor is still yielded, with no mask and an advance of 0, so its
        // cell is empty.
        if (font == nullptr || font->Processor == nullptr)
            break;
        MFontCharacter const& glyph = D::Glyph(*font, code);
        LastCharacter = &glyph;
        if (glyph.Mask != nullptr)
        {
            // PenY is the top of the line. Top counts upward from the baseline and is therefore
            // subtracted, and a positive VerticalShift raises the glyph.
            params.X = PenX + glyph.Left;
            params.Y = PenY + Baseline - glyph.Top - font->VerticalShift;
        }
        params.Mask = glyph.Mask;
        advance = D::Width(*font, glyph);
        verticalAdvance = glyph.AdvanceY;
        if (D::IsBlank(c) && BlankCount > 0)
        {
            // Dividing by the blanks still to come leaves no remainder behind: 7 pixels over 3
            // blanks are handed out as 2, 2 and 3.
            int const share = ExtraSpace / BlankCount;
            advance += share;
            ExtraSpace -= share;
            --BlankCount;
        }
        break;
    }
    // The edges are inclusive: at pen 5 an advance of 10 gives 5 to 14. ExtraPerItem moves the pen
    // but does not widen the cell.
    params.Cell = MRectT<int>(PenX, PenY, PenX + advance - 1, PenY + LineBoxHeight - 1);
    PenX += advance + ExtraPerItem;
    PenY += verticalAdvance;
    return true;
}

MRenderingDrawer::MRenderingDrawer(MRectT<int> rect, MRenderingSource& source, MSet<char> flags)
    : Rect(rect), Flags(flags)
{
    Source = &source;
    LastCharacter = nullptr;
    BlankCount = ExtraSpace = 0;
    RectWidth = rect.x2 - rect.x1 + 1;
    RectHeight = rect.y2 - rect.y1 + 1;
    source.SeekToCharacter(0);
    if (Has(SingleLine))
    {
        LineCount = 1;
        PreCompute();
        TotalHeight = LineBoxHeight;
        MaxLineWidth = LineWidth;
    }
    else
    {
        LineCount = TotalHeight = MaxLineWidth = 0;
        int position = 0;
        PreCompute(RectWidth);
        while (ItemCount > 0)
        {
            ++LineCount;
            TotalHeight += LineAdvance;
            MaxLineWidth = std::max(MaxLineWidth, LineWidth);
            position += ItemCount;
            source.SeekToCharacter(position);
            int const lastBox = LineBoxHeight, lastAdvance = LineAdvance;
            PreCompute(RectWidth);
            // The last line counts with its box instead of its advance: three lines of box 16 and
            // advance 20 take 56 pixels, not 60.
            if (ItemCount <= 0)
                TotalHeight += lastBox - lastAdvance;
        }
    }
    int offset = 0;
    if (Has(AlignVCenter))
        offset = (RectHeight - TotalHeight) / 2;
    else if (Has(AlignBottom))
        offset = RectHeight - TotalHeight;
    // Text taller than the rectangle starts at its top instead of above it.
    NextLineTop = rect.y1 + std::max(offset, 0);
    Consumed = 0;
    CurrentLine = 0;
    InitNextLine();
}

void MRenderingDrawer::InitNextLine()
{
    Source->SeekToCharacter(Consumed);
    // A single line keeps the constructor's measure; marking it as ended also exempts it from
    // justification.
    if (!Has(SingleLine))
        PreCompute(RectWidth);
    else
        LineEnded = SourceFinished = 1;
    if (ItemCount == 0)
        return;
    int const start = Consumed;
    Consumed += ItemCount;
    PenY = NextLineTop;
    PenX = Rect.x1;
    bool const center = Has(AlignCenter), right = Has(AlignRight);
    if (center && right)
    {
        // A line closed by a line feed or by the end of the text keeps its natural spacing.
        if (SourceFinished == 0 && LineEnded == 0)
        {
            int const free = RectWidth - LineWidth;
            int const n = ItemCount - 1;
            // With 23 pixels free and 6 items, n is 5, ExtraPerItem is 4 and the remaining 3 go to
            // the blanks through ExtraSpace. A single item would make n 0, hence the test before
            // the division.
            ExtraPerItem = ItemCount >= 2 ? free / n : 0;
            ExtraSpace = free - n * ExtraPerItem;
        }
    }
    else if (center)
        PenX = Rect.x1 + ((RectWidth - LineWidth + 1) >> 1);
    else if (right)
        PenX = Rect.x1 + RectWidth - LineWidth;
    Source->SeekToCharacter(start);
    NextLineTop += LineAdvance;
}

bool MRenderingDrawer::GetNext(MRenderingNextParams& params)
{
    while (CurrentLine < LineCount)
    {
        if (MRenderingLineDrawer::GetNext(params))
            return true;
        if (NextLineTop > Rect.y2)
            return false;
        InitNextLine();
        ++CurrentLine;
    }
    return false;
}
