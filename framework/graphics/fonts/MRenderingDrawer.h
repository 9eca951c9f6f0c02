#pragma once

#include "containers/MSet.h"
#include "containers/MVector2D.h"
#include "geometry/MRect.h"
#include "text/MString.h"

#include <cstdint>

class MAlphaMask;
class MFont;
struct MFontCharacter;

// Text layout: a character source delivers elements (characters, each with
// the font it is drawn in, and inline objects of a size); the layout walker
// MRenderingDrawer breaks them into lines that fit a rectangle, aligns each
// line and the block of lines, and yields the elements one by one with the
// position of their glyph mask and their cell. Text flags (bit values): 1
// AlignCenter, 2 AlignRight (both: justified), 4 AlignBottom, 8
// AlignVCenter, 16 SingleLine. Codes below 32 other than tab are control
// characters (never painted; the line feed ends a line); a blank is the
// space or the tab; a break point is any code of 32 or below.
//
// The walker is a value object made on the stack for one pass; it borrows
// the source, which must outlive it, and allocates nothing. One thread.

// A source of elements. Element positions count characters and objects
// alike, from 0.
class MRenderingSource
{
public:
    // No element is left.
    virtual bool IsFinished() = 0;
    // The next element is a character (else an object).
    virtual bool IsCharacter() { return true; }
    // The next character's code, moving past it; the font it is drawn in
    // (possibly one without processor).
    virtual MFont* GetNextCharacter(MChar* code) = 0;
    // The next object's size, moving past it.
    virtual MVector2DT<int> GetNextObjectSize() { return MVector2DT<int>(); }
    // Makes the element at position the next one.
    virtual void SeekToCharacter(int position) = 0;

protected:
    ~MRenderingSource() = default;
};

// One string in one font; it keeps a shared copy of the text.
class MRenderingStringSource final : public MRenderingSource
{
public:
    MRenderingStringSource(MStringT<60> const& text, MFont* font) : Text(text), Font(font) {}

    bool IsFinished() override { return Position >= Text.GetLength(); }
    MFont* GetNextCharacter(MChar* code) override
    {
        *code = Text[Position++];
        return Font;
    }
    void SeekToCharacter(int position) override { Position = position; }

    MStringT<60> Text;
    MFont* Font = nullptr;
    int Position = 0;
};

// One yielded element.
struct MRenderingNextParams
{
    char IsObject = 0;
    // The glyph mask's top-left corner (set only when Mask is set).
    std::int32_t X = 0;
    std::int32_t Y = 0;
    // Borrowed from the font processor's cache; null for objects and
    // glyphs without pixels.
    MAlphaMask* Mask = nullptr;
    // The element's cell: pen x to pen x + advance - 1, the line's top to
    // its top + line height - 1.
    MRectT<int> Cell;
};

// The measure and state of the current line.
class MRenderingLineDrawer
{
public:
    // Measures one line from the source's position within width (wrapping
    // after the last break point that fits), or without limit (up to the
    // first line feed).
    void PreCompute(int width);
    void PreCompute();
    // The next element of the current line; false when it is exhausted.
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
};

// The layout walker over a rectangle (inclusive).
class MRenderingDrawer : public MRenderingLineDrawer
{
public:
    // Measures the whole text and prepares the first line.
    MRenderingDrawer(MRectT<int> rect, MRenderingSource& source, MSet<char> flags);

    // The next element; false when the text is exhausted or the next line
    // would start below the rectangle (lines are never cut: the last line
    // that starts inside is yielded whole).
    bool GetNext(MRenderingNextParams& params);
    // Measures and places the next line.
    void InitNextLine();

    // The flag bit values.
    static constexpr char AlignCenter = 1;
    static constexpr char AlignRight = 2;
    static constexpr char AlignBottom = 4;
    static constexpr char AlignVCenter = 8;
    static constexpr char SingleLine = 16;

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

private:
    bool Has(char bit) const { return (Flags.GetBits() & bit) != 0; }
};
