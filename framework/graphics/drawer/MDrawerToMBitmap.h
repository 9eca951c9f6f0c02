#pragma once

#include "drawer/MDrawer.h"

#include <cstdint>

// The software drawer: the bottom MDrawer that paints into one MBitmap, the
// window's back buffer or any bitmap a painter renders into. It has no
// parent and origin (0, 0): coordinates are the bitmap's pixels, and its
// clip rectangle is the bitmap's ClipRect (SetClipRect cuts it to the
// image).
//
// Every drawing slot follows one scheme: check and order its arguments,
// switch once on the colour operation (MColorOpDispatch::WithOperand; an
// operation outside 1..26 draws nothing), build the operand (white carrying
// the opacity for bitmap blits, the caller's colour for colour
// primitives), and call the MBitmap family member of that operation. The
// call runs in a guard: an MException ends it quietly, anything else is
// handed to MFATALEXCEPTION as "SYSTEM EXCEPTION! " and the slot's place
// name ("MDrawerToMBitmap::BitBlt" ...); pixels already written stay. Only
// the Copy fast paths (and the opaque AlphaBlend fill, which is the same
// fill) set the bitmap's Modified flag. No slot allocates.
//
// The style slots keep MDrawer's bodies: a bare drawer has no style, so
// they throw MException; code that needs a style paints through
// MDrawerUsingStyle<MDrawerToMBitmap> or a style-aware view onto this
// drawer. The slots not overridden here keep MDrawer's bodies too, which
// draw nothing without a parent; the other primitives' overrides live in
// .cpp files of their own beside this one.
//
// The bitmap is borrowed: it must outlive the drawer, which never frees,
// resizes or replaces it. With no bitmap the sizes are 0, the clip
// rectangle is empty and every slot draws nothing. A drawer and its bitmap
// are used by one thread at a time (a window's painting, or a worker that
// renders into a bitmap it owns); there is no lock and no shared state.
class MDrawerToMBitmap : public MDrawer
{
public:
    MDrawerToMBitmap() = default;
    explicit MDrawerToMBitmap(MBitmap* bitmap) : Bitmap(bitmap) {}
    // Does nothing: the bitmap is not owned.
    ~MDrawerToMBitmap() override;

    // The bitmap's Width and Height (0 without one); the clip rectangle and
    // the view fields play no part.
    int GetWidth() override;
    int GetHeight() override;

    // The bitmap's ClipRect (empty without one); SetClipRect stores rect
    // cut to the image.
    MRectT<int> GetClipRect() const override;
    void SetClipRect(MRectT<int> const& rect) override;

    // Tiles dest with sourceRect of source, the tiling anchored at dest's
    // own top-left corner; nothing for a source without pixels.
    void PatBltFromRect(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                        MColorOp::Enum op) override;
    // Copy is BitBltFast (all four bytes, the opacity not used, Modified
    // set); every other operation its BitBlt member.
    void BitBlt(MRectT<int> dest, MBitmap& source, MVector2DT<int> point, unsigned char opacity,
                MColorOp::Enum op) override;
    void AlphaMask(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color, MColorOp::Enum op) override;
    // Rounds each coordinate of dest to the nearest integer, halves to even
    // (beyond the int range to its ends, NaN to the lowest), and calls this
    // drawer's virtual StretchBlt with the rest unchanged, so a derived
    // drawer that overrides StretchBlt receives these calls too.
    void StretchBltF(MRectT<double> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                     MColorOp::Enum op) override;

    // Both take rect in normalised order (an inverted rect draws as its
    // normalised form). The outline draws its four runs as
    // MBitmap::Rectangle states; the fill is the block fill for Copy and
    // for an opaque AlphaBlend colour (all four bytes written), otherwise
    // the FillRectangle member.
    void Rectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override;
    void FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override;

    // Rounded rectangles and gradients (MDrawerToMBitmapRoundRects.cpp),
    // each taking rect in normalised order. The outline passes the radius
    // as given (MBitmap::RoundRectangle limits it); the fill passes
    // min(radius, (min(width, height) - 1) / 2), a negative radius as it
    // is. The gradient is MDrawer::FillRectangleGradientDefault on this
    // drawer, strip by strip through FillRectangle, in the slot's guard.
    void FillRectangleGradient(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                               MColorOp::Enum op) override;
    void RoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op) override;
    void FillRoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op) override;

    // Circles (MDrawerToMBitmapCircles.cpp): the outline and the disc about
    // centre, centre and radius passed to MBitmap::Circle and FillCircle as
    // given.
    void Circle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op) override;
    void FillCircle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op) override;

    // The target; borrowed, may be changed between uses.
    MBitmap* Bitmap = nullptr;
    // The LineTo / LineToF calls since construction or the last
    // LineFinish.
    std::int32_t LinePointCount = 0;
};
