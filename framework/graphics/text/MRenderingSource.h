#pragma once

#include "containers/MVector2D.h"
#include "text/MString.h"

#include <cstdint>

class MFont;

// A sequence of elements for the text layout walker (MRenderingDrawer):
// characters, each with the font it is drawn in, and inline objects of a
// given size. Positions count characters and objects alike from 0, and the
// walker moves back and forth between lines with SeekToCharacter, so a
// source must support random repositioning. Sources live on the stack of
// one layout pass, used by the thread that lays out; the walker borrows
// the source, which must outlive it. No virtual destructor: sources are
// never deleted through this interface.
class MRenderingSource
{
public:
    // No element is left.
    virtual bool IsFinished() = 0;
    // The next element is a character (else an object).
    virtual bool IsCharacter();
    // Stores the next character's code, moves past it and returns its font
    // (possibly a font without processor, which lays out without width).
    virtual MFont* GetNextCharacter(MChar* code) = 0;
    // The next object's width and height, moving past it.
    virtual MVector2DT<int> GetNextObjectSize();
    // Makes the element at position the next one.
    virtual void SeekToCharacter(int position) = 0;

protected:
    MRenderingSource() = default;
    MRenderingSource(MRenderingSource const&) = default;
    MRenderingSource& operator=(MRenderingSource const&) = default;
    ~MRenderingSource() = default;
};

// The source of one string in one font: the text is a shared copy (no
// characters are duplicated, nothing is allocated), the font is borrowed.
// A position outside the text reads as the character 0.
class MRenderingStringSource final : public MRenderingSource
{
public:
    MRenderingStringSource(MStringT<60> const& text, MFont* font, int position = 0) noexcept
        : Text(text), Font(font), Position(position)
    {
    }

    bool IsFinished() override { return Position >= Text.GetLength(); }
    MFont* GetNextCharacter(MChar* code) override
    {
        *code = Position >= 0 && Position < Text.GetLength() ? Text[Position] : MChar(u'\0');
        ++Position;
        return Font;
    }
    void SeekToCharacter(int position) override { Position = position; }

    MStringT<60> Text;
    MFont* Font = nullptr;
    std::int32_t Position = 0;
};
