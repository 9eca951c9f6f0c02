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

    // The stretched, one-axis, rotated and arc blits
    // (MDrawerToMBitmapStretchBlits.cpp): sourceRect's corners as floats
    // (H keeps its rows, V its columns, as integers), the operand white
    // carrying the opacity, every operation its own MBitmap member (Copy
    // included: no block-copy shortcut, the same size still samples);
    // StretchBlt always bilinear. All but StretchBlt draw nothing for a
    // source without pixels before the operation is looked at; StretchBlt
    // leaves that to its member.
    void StretchBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                    MColorOp::Enum op) override;
    void StretchBltH(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                     MColorOp::Enum op) override;
    void StretchBltV(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                     MColorOp::Enum op) override;
    void RotatedBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, float angle, unsigned char opacity,
                    MColorOp::Enum op) override;
    void StretchBltArc(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, double angle1, double angle2,
                       unsigned char opacity, MColorOp::Enum op) override;

    // Both take rect in normalised order (an inverted rect draws as its
    // normalised form). The outline draws its four runs as
    // MBitmap::Rectangle states; the fill is the block fill for Copy and
    // for an opaque AlphaBlend colour (all four bytes written), otherwise
    // the FillRectangle member.
    void Rectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override;
    void FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override;

    // Text (MDrawerToMBitmapText.cpp): the MBitmap::AlignedTextOut member
    // of the operation; nothing for a font without processor.
    void AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags, MColor color,
                            MColorOp::Enum op) override;

    // Lines (MDrawerToMBitmapLines.cpp): the Line and LineF members of the
    // operation of params (its Color; Width plays no part). A chain's pen
    // points live in the bitmap (PenPoint for LineTo, PenPointF for
    // LineToF), and both count in LinePointCount: at a count of 0 or less a
    // LineTo or LineToF only places its pen point; afterwards each draws
    // from its pen point to the point and moves the pen there. An
    // operation outside 1..26 draws nothing and leaves the pen; a point at
    // the pen itself (LineToF: closer than 1e-10 on both axes) draws
    // nothing; both still count. An exception while drawing leaves the pen
    // and the count as they were. LineFinish sets the count to 0.
    void LineTo(MVector2DT<int> const& point, MLineParams const& params) override;
    void Line(MVector2DT<int> const& from, MVector2DT<int> const& to, MLineParams const& params) override;
    void LineToF(MVector2DT<double> const& point, MLineParams const& params) override;
    void LineF(MVector2DT<double> const& from, MVector2DT<double> const& to, MLineParams const& params) override;
    void LineFinish() override;

    // Triangles, polygons, poly-lines, graphs and pixels
    // (MDrawerToMBitmapPolygons.cpp). The fills build the polygon's edges
    // (each point moved by offset; real points truncated toward zero) and
    // scan-fill them by the non-zero winding rule, each pixel once at full
    // coverage (MBitmap::FillPolygon). The poly-lines draw the open path
    // through the points (moved by offset) segment by segment with the
    // Line or LineF member of the operation, skipping a point equal to the
    // last drawn vertex (PolyLineF: not 1e-10 away on either axis), and
    // leave PenPoint or PenPointF at the last drawn vertex (the first one
    // when none was drawn); an invalid operation or fewer than 2 points
    // touch nothing. PaintHorizontalPolyLine is this
    // drawer's own PolyLineF.
    void FillTriangle(MVector2DT<int> a, MVector2DT<int> b, MVector2DT<int> c, MColor color,
                      MColorOp::Enum op) override;
    void PolyLine(MPolygonT<MVector2DT<int>>& points, MLineParams const& params,
                  MVector2DT<int> const& offset) override;
    void PolyLineF(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                   MVector2DT<int> const& offset) override;
    void FillPolygon(MPolygonT<MVector2DT<int>>& points, MColor color, MColorOp::Enum op,
                     MVector2DT<int> const& offset) override;
    void FillPolygonF(MPolygonT<MVector2DT<double>>& points, MColor color, MColorOp::Enum op,
                      MVector2DT<int> const& offset) override;
    void PaintHorizontalPolyLine(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                                 MVector2DT<int> const& offset) override;
    // The graphs close the caller's curve in place and fill it through this
    // drawer's own FillPolygonF: down to the baseline under the last point
    // and back under the first (color2 plays no part here), or along the
    // lower curve walked backwards. The curve gets exactly its own points
    // back on every exit, exceptions included; its storage follows the
    // list's rule (a curve of 31 points in its own room goes to the heap for
    // the fill and comes back). Fewer than 2 points touch nothing.
    void PaintHorizontalGraph(MPolygonT<MVector2DT<double>>& points, int baseline, MColor color1, MColor color2,
                              MColorOp::Enum op, MVector2DT<int> const& offset) override;
    void PaintHorizontalIntervalGraph(MPolygonT<MVector2DT<double>>& upper, MPolygonT<MVector2DT<double>>& lower,
                                      MColor color, MColorOp::Enum op, MVector2DT<int> const& offset) override;
    // Stores the colour's four bytes at point when it lies in the clip
    // rectangle: no operation, no blending.
    void SetPixel(MVector2DT<int> const& point, MColor color) override;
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
