#pragma once

#include "bitmap/MBitmap.h"
#include "mask/MAlphaOp.h"

class MFont;
class MStream;

// A single-channel 8-bit image: one coverage byte per pixel, 0 transparent
// and 255 opaque, with no colour of its own. Masks hold rendered glyphs,
// the icons and shapes of styles and controls, and the shapes the OpenGL
// drawer uploads; drawers paint a mask in a colour with a colour
// operation, and GetBitmap turns it into a coloured bitmap.
//
// Coverage holds exactly Width x Height bytes, row-major, top row first,
// each row exactly Width bytes (the byte of pixel (x, y) is at
// y * Width + x), or is null when the mask is empty; every member that
// allocates it sets ClipRect to the whole mask, and the drawing members
// clip to ClipRect. The mask owns Coverage and CachedBitmap. It is read
// from the "MASK" stream: the bytes "MASK", the signed 32-bit little-endian
// width and height, two reserved 32-bit fields (ignored), then the
// coverage bytes; raw, or the whole stream as one zlib stream.
//
// Not copyable. No lock: one thread at a time, and a mask must not change
// while a drawer or the OpenGL texture cache reads it.
class MAlphaMask : public MBaseBitmap
{
public:
    // The empty mask (flags {StandardSize}, no cached bitmap, CachedColor
    // 0xFFFFFFFF).
    MAlphaMask();
    // Clears the mask; the base part then deletes its tags and texture.
    ~MAlphaMask() override;

    // Sets the empty state (0 x 0, empty ClipRect, no coverage, no cached
    // bitmap) without freeing anything.
    void Init();
    // Frees Coverage, CachedBitmap and the texture: the empty mask.
    // CachedColor and Flags stay.
    void Clear();
    // Clear, then size.x x size.y coverage bytes (callers Fill them next;
    // this mask starts them at 0). A side of 0 or less leaves the mask
    // empty; more than 2^26 pixels throw MException and leave it empty.
    void Create(MVector2DT<int> const& size);
    // Sets every coverage byte to value and frees CachedBitmap; Texture and
    // Flags are left alone.
    void Fill(unsigned char value);

    // Reads one mask in the "MASK" format from the stream's position and
    // leaves the stream just behind its coverage bytes. Throws MException:
    // "Could not read the required data from stream." when the header is
    // cut short; "Alphamask stream content is invalid." for another magic,
    // a negative side, more than 2^26 pixels or coverage bytes that end
    // early. On any failure the mask keeps its old content (the coverage
    // is read into a new block that replaces the old one only when
    // complete). A side of 0 gives the empty mask.
    void Load(MStream& stream);
    // Reads one mask from size bytes at data. With compressed non-zero the
    // bytes are first read as a zlib stream; every MException of that
    // attempt is dropped and the raw form is tried, so both forms load and
    // only the raw attempt's failure reaches the caller. With compressed 0
    // only the raw form loads.
    void Load(void const* data, int size, char compressed);

    // This mask becomes source resampled to size: an exact copy when the
    // size is the source's, otherwise the Set stretch at Value 255 over the
    // whole mask from the whole source at quality (at least 1 when the
    // width grows, so a mask is never widened by nearest sampling). Sets
    // Modified. A size with a side of 0 or less gives the empty mask; more
    // than 2^26 pixels throw MException and leave the mask as it was.
    void CreateSized(MAlphaMask const& source, MVector2DT<int> const& size, int quality);
    // Resamples this mask in place as CreateSized does; nothing (and
    // Modified unchanged) at the current size.
    void ChangeSize(MVector2DT<int> const& size, int quality);

    // Write into destination this mask turned a quarter turn counter-
    // clockwise (L: source pixel (x, y) goes to (y, Width - 1 - x)) or
    // clockwise (R: to (Height - 1 - y, x)); destination gets the size
    // (Height, Width), the full ClipRect and, having been cleared, no
    // cached bitmap. destination may be this mask.
    void GetRotatedL(MAlphaMask& destination) const;
    void GetRotatedR(MAlphaMask& destination) const;

    // The mask painted in colour: a Width x Height bitmap whose pixels are
    // colour's R, G, B with alpha ((colour A + 1) * coverage) >> 8. The
    // mask owns it (CachedBitmap) and returns the same object while colour
    // (all 32 bits) stays the same; it stays valid until GetBitmap with
    // another colour, Fill, Clear (and every member that clears) or the
    // mask's destruction. The drawing members do not drop it, so a bitmap
    // taken before drawing shows the old content. A failure leaves the old
    // cache as it was.
    MBitmap& GetBitmap(MColor colour);

    // The drawing members, templates over the alpha operation (MAlphaOp).
    // They clip to ClipRect, write only Coverage, report nothing and draw
    // nothing for an empty rectangle, a radius of 0 or less or an empty
    // clip. The instances that exist are listed with each.

    // Adds the block of source starting at sourcePoint into rect, clipped
    // as ClipBlockTransfer does (a negative source point moves the start of
    // rect); with invert non-zero each source byte c counts as 255 - c.
    // Instance: MAlphaOp::Add.
    template <class Op>
    void AlphaMask(MRectT<int> rect, MAlphaMask& source, MVector2DT<int> sourcePoint, Op op, int invert);
    // The source rectangle (x1, y1)-(x2, y2), in source pixels, resampled
    // onto rect: quality 0 nearest (rounded, ties to even), 1 and 2
    // bilinear (0 for a source narrower or lower than 2 pixels), any other
    // value writes nothing. The amount written for a sample c is
    // ((c + 1) * Value) >> 8, the stretch's own scaling (c at Value 255).
    // Single precision throughout. Instance: MAlphaOp::Set over MAlphaMask.
    template <class Op, class Source>
    void StretchBlt(MRectT<int> rect, Source const& source, float x1, float y1, float x2, float y2, Op op, int quality);
    // An anti-aliased filled rectangle with rounded corners; the radius is
    // cut to half the width and half the height, and a negative radius
    // counts as 0. Instance: MAlphaOp::Set.
    template <class Op>
    void FillRoundRectangle(MRectT<int> rect, int radius, Op op);
    // An anti-aliased filled circle. Instances: MAlphaOp::Add, MAlphaOp::Set.
    template <class Op>
    void FillCircle(MVector2DT<int> const& centre, int radius, Op op);

    // Text and lines (mask/MAlphaMaskText.cpp). The glyphs of text laid
    // out in rect by MRenderingDrawer with the text flags, each added like
    // AlphaMask from its mask's pixel (0, 0); overlapping glyphs add up.
    // Nothing without a font processor. Instance: MAlphaOp::Add.
    template <class Op>
    void AlignedTextOut(MRectT<int> rect, MStringT<60> const& text, MFont& font, MSet<char> alignment, Op op);
    // The anti-aliased one-pixel line between real points, walked as the
    // bitmap's LineF (raster/MLineWalk.h: unit samples spread over 2 x 2
    // pixels), each weight combined at the operation's strength.
    // Instance: MAlphaOp::Add.
    template <class Op>
    void LineF(MVector2DT<double> a, MVector2DT<double> b, Op op);

    // The coverage byte of pixel (x, y); checks nothing: callers clip first.
    unsigned char& At(int x, int y) { return Coverage[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
    unsigned char At(int x, int y) const { return Coverage[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }

    // Owned; null when the mask is empty.
    unsigned char* Coverage = nullptr;
    // Owned; the bitmap GetBitmap made last, or null.
    MBitmap* CachedBitmap = nullptr;
    // The colour CachedBitmap was made with.
    MColor CachedColor = MColor::FromWord(0xFFFFFFFFu);

private:
    // Clear, then takes over block as the coverage of a width x height
    // mask (block null for the empty mask).
    void Adopt(unsigned char* block, int width, int height);
};
