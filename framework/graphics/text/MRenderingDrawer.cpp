/*
 * Breaks a stream of characters and objects into lines and hands back each element with its
 * position, for painting or for measuring. The MRenderingDrawer constructor measures the whole
 * text to get the line count, total height and widest line; InitNextLine then measures a line
 * again, places the pen and rewinds the source so that GetNext can walk the same elements.
 * Measuring and walking share one set of line counters and one read position in the source, so the
 * source must be sought again between them.
 */
#include "text/MRenderingDrawer.h"

#include "fonts/MFont.h"
#include "fonts/MFontProcessor.h"

#include <algorithm>
#include <climits>

namespace MRenderingDrawerDetail
{
bool Has(MSet<char> flags, char bit)
{
    return (static_cast<unsigned char>(flags.GetBits()) & static_cast<unsigned char>(bit)) != 0;
}

// Sums that can run past the int range in the unbounded layouts (a
// bottom-aligned text in a rectangle 2^31 pixels high) stop at its ends.
std::int32_t Saturated(long long value)
{
    return static_cast<std::int32_t>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The glyph of a character: upper case when the font asks for it.
MFontCharacter const& GlyphOf(MFont& font, MChar code)
{
    // Only the ASCII letters a to z are shifted; other letters keep their case. The caller must
    // have checked that font.Processor is not null.
    std::uint32_t glyph = static_cast<char16_t>(code);
    if (font.UpperCase && glyph >= 97 && glyph <= 122)
        glyph -= 32;
    return font.Processor->GetCharacter(glyph);
}

// Advances are in 1/64 pixel and truncated per character: 650 + 32 gives 682 / 64 = 10. Measuring
// and pen movement both use this width, so they agree.
int WidthOf(MFont const& font, MFontCharacter const& glyph)
{
    return Saturated((static_cast<long long>(glyph.AdvanceX) + font.SpaceBetweenChars) / 64);
}

// The measures of a line as the walk goes (running) or as committed at its
// last break point.
struct Measure
{
    long long width = 0;
    std::int32_t ascent = 0;
    std::int32_t box = 0;
    std::int32_t advance = 0;
    std::int32_t fontHeight = 0;

    // VerticalSpace changes the step to the next line but not the box: a LineHeight of 16 with a
    // space of 4 gives box 16 and advance 20. Mixed fonts on a line take the maximum of each
    // measure.
    void AddFont(MFont const& font, MFontProcessor const& processor)
    {
        box = std::max(box, processor.LineHeight);
        advance = std::max(advance, Saturated(static_cast<long long>(processor.LineHeight) + font.VerticalSpace));
        fontHeight = std::max(fontHeight, processor.LineHeight);
        ascent = std::max(ascent, processor.Ascent);
    }
};

// Commits measure m to the line and sets its baseline.
void Apply(MRenderingLineDrawer& line, Measure const& m)
{
    line.LineWidth = Saturated(m.width);
    line.LineBoxHeight = m.box;
    line.LineAdvance = m.advance;
    line.LineFontHeight = m.fontHeight;
    // A line without any font, such as one holding only objects, has its baseline on the last row
    // of the box.
    line.Baseline = m.fontHeight == 0 ? line.LineBoxHeight - 1 : m.ascent;
}

bool IsBlank(char16_t c)
{
    return c == 32 || c == 9;
}
} // namespace MRenderingDrawerDetail

bool MRenderingSource::IsCharacter()
{
    return true;
}

MVector2DT<int> MRenderingSource::GetNextObjectSize()
{
    return MVector2DT<int>(0, 0);
}

void MRenderingLineDrawer::ResetLine()
{
    BlankCount = 0;
    ItemCount = 0;
    ItemsLeft = 0;
    LineEnded = 0;
    SourceFinished = 0;
    ExtraPerItem = 0;
    Baseline = 0;
    LineWidth = 0;
    LineBoxHeight = 0;
    LineAdvance = 0;
    LineFontHeight = 0;
}

// Reads from the source's current position until an element does not fit, and sets how many
// elements the line consumes (ItemCount) and how many it walks (ItemsLeft). With characters 10
// wide and a width of 45, "aa bb" breaks at the blank: ItemCount is 3, ItemsLeft 2 and LineWidth
// 20. The source has then been read beyond the line, so the caller must seek.
void MRenderingLineDrawer::PreCompute(int width)
{
    namespace D = MRenderingDrawerDetail;
    ResetLine();
    D::Measure run, committed;
    bool hasBreak = false;
    int breakPosition = 0;
    int count = 0;
    // An element that no longer fits ends the line at the last break
    // point, or holds the elements that fitted when there is none.
    auto const overflow = [&]
    {
        if (hasBreak)
        {
            ItemCount = breakPosition;
            ItemsLeft = breakPosition - 1;
            --BlankCount;
            D::Apply(*this, committed);
        }
        else
        {
            // Without a break point the line is cut between elements. If not even the first
            // character fits, the count is 0, which the constructor's loop takes as the end of the
            // text.
            ItemCount = ItemsLeft = count;
            D::Apply(*this, run);
        }
    };
    for (;;)
    {
        if (Source->IsFinished())
        {
            LineEnded = SourceFinished = 1;
            ItemCount = ItemsLeft = count;
            D::Apply(*this, run);
            return;
        }
        if (!Source->IsCharacter())
        {
            MVector2DT<int> const size = Source->GetNextObjectSize();
            // An object at the start of a line is accepted whatever its size and counted at no
            // more than the full width, so an oversized object does not stop the layout.
            if (run.width + size.x > width && run.width > 0)
                return overflow();
            run.width += size.x > width ? width : size.x;
            run.box = std::max(run.box, size.y);
            ++count;
            continue;
        }
        MChar code;
        MFont* const font = Source->GetNextCharacter(&code);
        char16_t const c = code;
        MFontProcessor* const processor = font != nullptr ? font->Processor : nullptr;
        if (processor != nullptr)
            run.AddFont(*font, *processor);
        if (c <= 32)
        {
            // The break is recorded before the blank's own width is tested, so a blank may hang
            // over the edge: five characters of 10 fill a width of 50, and the blank after them
            // still belongs to that line.
            committed = run;
            hasBreak = true;
            breakPosition = count + 1;
            if (c == 10)
            {
                LineEnded = 1;
                ItemCount = count + 1;
                ItemsLeft = count;
                --BlankCount;
                D::Apply(*this, committed);
                return;
            }
            if (!D::IsBlank(c))
            {
                ++count;
                continue;
            }
            ++BlankCount;
        }
        int const w = processor != nullptr ? D::WidthOf(*font, D::GlyphOf(*font, code)) : 0;
        if (run.width + w > width)
            return overflow();
        run.width += w;
        ++count;
    }
}

// Measures up to the first newline or the end of the source, whatever the width. One break
// character at the very end is left out of the count, so "ab " gives 2 items.
void MRenderingLineDrawer::PreCompute()
{
    namespace D = MRenderingDrawerDetail;
    ResetLine();
    D::Measure run;
    int count = 0;
    bool trailingBreak = false;
    for (;;)
    {
        if (Source->IsFinished())
        {
            LineEnded = SourceFinished = 1;
            ItemCount = ItemsLeft = trailingBreak ? count - 1 : count;
            break;
        }
        if (!Source->IsCharacter())
        {
            MVector2DT<int> const size = Source->GetNextObjectSize();
            run.width += size.x;
            run.box = std::max(run.box, size.y);
            run.advance = std::max(run.advance, size.y);
            trailingBreak = false;
            ++count;
            continue;
        }
        MChar code;
        MFont* const font = Source->GetNextCharacter(&code);
        char16_t const c = code;
        MFontProcessor* const processor = font != nullptr ? font->Processor : nullptr;
        if (processor != nullptr)
            run.AddFont(*font, *processor);
        if (c == 10)
        {
            LineEnded = 1;
            ItemCount = ItemsLeft = count;
            break;
        }
        trailingBreak = c >= 1 && c <= 32;
        ++count;
        if (c < 32 && c != 9)
            continue;
        if (D::IsBlank(c))
            ++BlankCount;
        if (processor != nullptr)
            run.width += D::WidthOf(*font, D::GlyphOf(*font, code));
    }
    D::Apply(*this, run);
}

bool MRenderingLineDrawer::GetNext(MRenderingNextParams& params)
{
    namespace D = MRenderingDrawerDetail;
    // This call also moves the source into the next run, so it has to come before the element is
    // read.
    if (Source->IsFinished())
        return false;
    int advance = 0;
    int verticalAdvance = 0;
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
        MFont* const font = Source->GetNextCharacter(&code);
        char16_t const c = code;
        // Control characters other than tab use up an item but yield no output, so the loop goes
        // on to the next element.
        if (c < 32 && c != 9)
        {
            LastCharacter = nullptr;
            if (Source->IsFinished())
                return false;
            continue;
        }
        params.IsObject = 0;
        params.Mask = nullptr;
        if (font == nullptr || font->Processor == nullptr)
            break;
        MFontCharacter const& glyph = D::GlyphOf(*font, code);
        LastCharacter = &glyph;
        if (glyph.Mask != nullptr)
        {
            // Top is measured upwards from the baseline: PenY 100, Baseline 12 and Top 10 put the
            // mask at 102, and a positive VerticalShift raises it.
            params.X = D::Saturated(static_cast<long long>(PenX) + glyph.Left);
            params.Y = D::Saturated(static_cast<long long>(PenY) + Baseline - glyph.Top -
                                    static_cast<long long>(font->VerticalShift));
            params.Mask = glyph.Mask;
        }
        advance = D::WidthOf(*font, glyph);
        verticalAdvance = glyph.AdvanceY;
        if (D::IsBlank(c) && BlankCount > 0)
        {
            // Dividing by the blanks still to come uses up the whole remainder: 10 pixels over 3
            // blanks give 3, 3 and 4.
            int const share = ExtraSpace / BlankCount;
            advance += share;
            ExtraSpace -= share;
            --BlankCount;
        }
        break;
    }
    // The cell spans the full line box and takes in a blank's stretch, but not ExtraPerItem, which
    // only moves the pen.
    params.Cell = MRectT<int>(PenX, PenY, D::Saturated(static_cast<long long>(PenX) + advance - 1),
                              D::Saturated(static_cast<long long>(PenY) + LineBoxHeight - 1));
    PenX = D::Saturated(static_cast<long long>(PenX) + advance + ExtraPerItem);
    PenY = D::Saturated(static_cast<long long>(PenY) + verticalAdvance);
    return true;
}

MRenderingDrawer::MRenderingDrawer(MRectT<int> rect, MRenderingSource& source, MSet<char> flags)
{
    namespace D = MRenderingDrawerDetail;
    Source = &source;
    Rect = rect;
    Flags = flags;
    LastCharacter = nullptr;
    BlankCount = ExtraSpace = 0;
    RectWidth = D::Saturated(static_cast<long long>(rect.x2) - rect.x1 + 1);
    RectHeight = D::Saturated(static_cast<long long>(rect.y2) - rect.y1 + 1);
    if (D::Has(flags, MTextFlags::SingleLine))
    {
        LineCount = 1;
        source.SeekToCharacter(0);
        PreCompute();
        TotalHeight = LineBoxHeight;
        MaxLineWidth = LineWidth;
    }
    else
    {
        LineCount = TotalHeight = MaxLineWidth = 0;
        int position = 0;
        source.SeekToCharacter(0);
        PreCompute(RectWidth);
        long long total = 0;
        while (ItemCount > 0)
        {
            ++LineCount;
            total += LineAdvance;
            MaxLineWidth = std::max(MaxLineWidth, LineWidth);
            position += ItemCount;
            source.SeekToCharacter(position);
            int const lastBox = LineBoxHeight, lastAdvance = LineAdvance;
            PreCompute(RectWidth);
            // The last line counts with its box instead of its advance, which drops the space
            // below it: two lines of advance 20 and box 16 make 20 + 20 - 4 = 36.
            if (ItemCount == 0)
                total += lastBox - lastAdvance;
        }
        TotalHeight = D::Saturated(total);
    }
    long long offset = 0;
    if (D::Has(flags, MTextFlags::AlignVCenter))
        offset = (static_cast<long long>(RectHeight) - TotalHeight) / 2;
    else if (D::Has(flags, MTextFlags::AlignBottom))
        offset = static_cast<long long>(RectHeight) - TotalHeight;
    // Text taller than the rectangle starts at its top edge, not above it.
    NextLineTop = D::Saturated(static_cast<long long>(rect.y1) + std::max<long long>(offset, 0));
    Consumed = 0;
    CurrentLine = 0;
    InitNextLine();
}

void MRenderingDrawer::InitNextLine()
{
    namespace D = MRenderingDrawerDetail;
    Source->SeekToCharacter(Consumed);
    // A single line keeps the measure taken by the constructor; marking the source finished also
    // keeps it from being justified.
    if (!D::Has(Flags, MTextFlags::SingleLine))
        PreCompute(RectWidth);
    else
        SourceFinished = 1;
    if (ItemCount == 0)
        return;
    int const start = Consumed;
    Consumed = D::Saturated(static_cast<long long>(Consumed) + ItemCount);
    PenY = NextLineTop;
    // The remainder of a justified line belongs to that line's blanks
    // only; a line without blanks must not hand it on.
    ExtraSpace = 0;
    bool const center = D::Has(Flags, MTextFlags::AlignCenter), right = D::Has(Flags, MTextFlags::AlignRight);
    // Negative for a single line wider than the rectangle. A centred one then starts to the left
    // of it: free = -10 puts the pen at x1 - 5.
    long long const free = static_cast<long long>(RectWidth) - LineWidth;
    PenX = Rect.x1;
    // Both alignment bits together mean justified, except for a line that ends the text or was
    // ended by a newline. With 23 pixels free and ItemCount 11, n is 10: each element moves the
    // pen 2 further and the remaining 3 go to the blanks. One element is left out of n because the
    // blank at a break is consumed but not walked.
    if (center && right)
    {
        if (!SourceFinished && !LineEnded)
        {
            long long const n = static_cast<long long>(ItemCount) - 1;
            long long const perItem = ItemCount >= 2 ? free / n : 0;
            ExtraPerItem = D::Saturated(perItem);
            ExtraSpace = D::Saturated(free - n * perItem);
        }
    }
    else if (center)
        PenX = D::Saturated(Rect.x1 + ((free + 1) >> 1));
    else if (right)
        PenX = D::Saturated(Rect.x1 + free);
    // Measuring has moved the source past the line, and GetNext must read it from its first
    // element.
    Source->SeekToCharacter(start);
    NextLineTop = D::Saturated(static_cast<long long>(NextLineTop) + LineAdvance);
}

bool MRenderingDrawer::GetNext(MRenderingNextParams& params)
{
    // A line that would start below the rectangle ends the walk, while one partly inside is still
    // delivered. Lines with nothing to walk, such as an empty one, are passed over here.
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

int MRenderingDrawer::ComputeLongestWordWidth(MRenderingSource& source)
{
    namespace D = MRenderingDrawerDetail;
    source.SeekToCharacter(0);
    long long longest = 0, word = 0;
    while (!source.IsFinished())
    {
        if (!source.IsCharacter())
        {
            // An object does not end a word; its width adds to the characters around it.
            word += source.GetNextObjectSize().x;
            continue;
        }
        MChar code;
        MFont* const font = source.GetNextCharacter(&code);
        if (font == nullptr || font->Processor == nullptr)
            continue;
        if (static_cast<char16_t>(code) <= 32)
        {
            longest = std::max(longest, word);
            word = 0;
            continue;
        }
        word += D::WidthOf(*font, D::GlyphOf(*font, code));
    }
    // The last word may have no blank after it, so it is compared here.
    return D::Saturated(std::max(longest, word));
}

int MRenderingDrawer::ComputeMinimalHeight(MRenderingSource& source, int width, int* usedWidth, MSet<char> flags)
{
    // The lowest width there is lays out as the next one up instead of wrapping round.
    MRenderingDrawer const walker(MRectT<int>(0, 0, std::max(width, INT_MIN + 1) - 1, UnboundedHeight), source, flags);
    if (usedWidth != nullptr)
        *usedWidth = walker.MaxLineWidth;
    return walker.TotalHeight;
}

// Text that may wrap needs room for its longest word, a single line for its full width.
int MRenderingDrawer::ComputeTotallyMinimalWidth(MRenderingSource& source, MSet<char> flags)
{
    if (!MRenderingDrawerDetail::Has(flags, MTextFlags::SingleLine))
        return ComputeLongestWordWidth(source);
    return MRenderingDrawer(MRectT<int>(0, 0, UnboundedWidth, UnboundedWidth), source, flags).MaxLineWidth;
}

int MRenderingDrawer::ComputeMinimalWidth(MRenderingSource& source, int height, MSet<char> flags)
{
    if (MRenderingDrawerDetail::Has(flags, MTextFlags::SingleLine))
        return MRenderingDrawer(MRectT<int>(0, 0, UnboundedWidth, UnboundedWidth), source, MSet<char>()).MaxLineWidth;
    // Searches by halves between the longest word and the unwrapped text for a width whose layout
    // is no taller than height. The starting hi is not tested, so it is returned unchanged if
    // every width tried is too tall.
    int lo = ComputeLongestWordWidth(source);
    int hi = MRenderingDrawer(MRectT<int>(0, 0, UnboundedWidth, UnboundedHeight), source, MSet<char>()).MaxLineWidth;
    while (hi - lo > 1)
    {
        int const mid = static_cast<int>((static_cast<long long>(hi) + lo) / 2);
        MRenderingDrawer const walker(MRectT<int>(0, 0, mid - 1, UnboundedHeight), source, MSet<char>());
        // A layout that fits may use less than mid: with mid = 125 and a widest line of 110, hi
        // drops straight to 110, which skips the widths between.
        if (walker.TotalHeight > height)
            lo = mid;
        else
            hi = std::min(walker.MaxLineWidth, mid);
    }
    return hi;
}
