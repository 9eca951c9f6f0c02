#pragma once

#include "containers/MSet.h"
#include "geometry/MRect.h"
#include "text/MRenderingSource.h"

#include <cstdint>

class MAlphaMask;
struct MFontCharacter;

// The text flags of every text drawing and layout call (MSet<char> bit
// values): no horizontal bit is left, no vertical bit is top. AlignCenter
// and AlignRight together justify; AlignVCenter is tested before
// AlignBottom; SingleLine lays out only the first line, up to the first
// line feed, without width limit.
namespace MTextFlags
{
constexpr char AlignCenter = 1;
constexpr char AlignRight = 2;
constexpr char AlignBottom = 4;
constexpr char AlignVCenter = 8;
constexpr char SingleLine = 16;
} // namespace MTextFlags

// One element yielded by the walker. X and Y (the glyph mask's top-left
// pixel) are set only when the glyph has a mask; Mask is borrowed from the
// font processor's cache (null for objects and glyphs without pixels).
// Cell is inclusive: the pen x to pen x + advance - 1, the line's top to
// its top + line height - 1; an object is painted into its cell.
struct MRenderingNextParams
{
    char IsObject = 0;
    std::int32_t X = 0;
    std::int32_t Y = 0;
    MAlphaMask* Mask = nullptr;
    MRectT<int> Cell;
};

// The state of the line being laid out: its measures (PreCompute) and the
// pen that GetNext moves while it yields the line's elements. Character
// widths are (advance + the font's SpaceBetweenChars) / 64 truncated
// toward zero; a character whose font has no processor has no width and no
// metrics; codes below 32 other than tab are never yielded, a line feed
// ends a line, and every code of 32 or below is a break point. Nothing
// allocates (the glyphs come from the font processors' caches).
class MRenderingLineDrawer
{
public:
    // Measures one line from the source's current position, wrapping at
    // width: at the last break point (the break character is consumed and
    // not yielded, LineWidth excludes it), or before the character that no
    // longer fits when the line has none. A first character wider than
    // width gives a line without elements, which ends the layout.
    void PreCompute(int width);
    // The same without width limit (single-line layout): up to the first
    // line feed, objects raising the line's advance too, and a last
    // element of code 1..32 not yielded though its width counts.
    void PreCompute();
    // The next element of the current line; false when the line or the
    // source is exhausted.
    bool GetNext(MRenderingNextParams& params);

    std::int32_t PenX = 0;
    std::int32_t PenY = 0;
    std::int32_t Baseline = 0;
    std::int32_t LineWidth = 0;
    std::int32_t LineBoxHeight = 0;
    std::int32_t LineAdvance = 0;
    std::int32_t LineFontHeight = 0;
    std::int32_t ItemsLeft = 0;
    std::int32_t ItemCount = 0;
    char LineEnded = 0;
    MFontCharacter const* LastCharacter = nullptr;
    char SourceFinished = 0;
    MRenderingSource* Source = nullptr;
    std::int32_t BlankCount = 0;
    std::int32_t ExtraSpace = 0;
    std::int32_t ExtraPerItem = 0;

protected:
    // The measures before the walk of a line: everything 0.
    void ResetLine();
};

// The text layout walker: breaks a source's elements into lines that fit
// a rectangle's width, aligns each line (left, centre, right, justified)
// and the block of lines (top, centre, bottom), and yields the elements
// one by one (GetNext). The construction measures the whole text (every
// line is measured twice: once when counted, once when started); lines are
// never cut, but a line whose top lies below the rectangle is not yielded,
// and glyphs are not clipped (painters clip). A value object on the stack
// for one pass; it borrows the source and allocates nothing. One thread.
class MRenderingDrawer : public MRenderingLineDrawer
{
public:
    MRenderingDrawer(MRectT<int> rect, MRenderingSource& source, MSet<char> flags);

    // The next element; false when the text or the rectangle is exhausted.
    bool GetNext(MRenderingNextParams& params);
    // Measures and places the next line (GetNext calls it; painters that
    // drive the lines themselves may too).
    void InitNextLine();

    // The widest unbreakable run of elements (objects count in words).
    static int ComputeLongestWordWidth(MRenderingSource& source);
    // The text's height at width; the widest line goes to usedWidth when
    // it is not null.
    static int ComputeMinimalHeight(MRenderingSource& source, int width, int* usedWidth, MSet<char> flags);
    // The smallest width the text can take: the first line with
    // SingleLine, otherwise the longest word.
    static int ComputeTotallyMinimalWidth(MRenderingSource& source, MSet<char> flags);
    // The smallest width (within one pixel) at which the wrapped text is
    // no taller than height, found by halving (about log2(width)
    // walkers); the unwrapped width when even that is taller.
    static int ComputeMinimalWidth(MRenderingSource& source, int height, MSet<char> flags);

    // The rectangle limits of the unbounded layouts: beyond any text.
    static constexpr int UnboundedWidth = 0x7ffffffd;
    static constexpr int UnboundedHeight = 0x7ffffffe;

    MRectT<int> Rect;
    std::int32_t NextLineTop = 0;
    std::int32_t RectWidth = 0;
    std::int32_t RectHeight = 0;
    std::int32_t Consumed = 0;
    std::int32_t TotalHeight = 0;
    std::int32_t MaxLineWidth = 0;
    std::int32_t LineCount = 0;
    std::int32_t CurrentLine = 0;
    MSet<char> Flags;
};
