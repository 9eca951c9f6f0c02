#pragma once

#include "color/MColor.h"
#include "color/MColorOp.h"
#include "containers/MSet.h"
#include "containers/MVector2D.h"
#include "drawer/MDrawerEnums.h"
#include "drawer/MStyleEnums.h"
#include "geometry/MLineParams.h"
#include "geometry/MOrientation.h"
#include "geometry/MRect.h"

class MAlphaMask;
class MBitmap;
class MFont;
template <class Point>
class MPolygonT;
struct MRectangleDrawParams;

// The painting interface of the whole GUI: every Paint(MDrawer&) draws
// through its virtual slots. The bottom drawers (the software drawer over a
// bitmap, the OpenGL drawer) override the geometry slots and the
// primitives; drawers that carry a style answer the style slots.
//
// MDrawer itself is a view onto another drawer, its Parent, shifted by
// Origin: each primitive called on a view is passed to the same slot of the
// parent with Origin added to its destination coordinates (x to x, y to y;
// real coordinates get it as a double). Source rectangles and points,
// radii, angles, colours, opacities and operations pass unchanged, and so
// do polygons: only their offset argument moves, and a view never copies or
// changes the points. A view has no clip rectangle of its own: GetClipRect
// gives the parent's in view coordinates and SetClipRect sets the parent's,
// so it changes the clipping of everything drawn through that parent
// afterwards. Views nest; each level adds its Origin.
//
// Rectangles are inclusive (MRectT<int>); an opacity is 0..255 (255
// opaque); op is a colour operation (MColorOp). A view without a parent
// draws nothing, reports its own Width and Height and an empty clip
// rectangle, and its style slots throw MException ("The drawer has no
// style.").
//
// A drawer does not own its parent; a view lives on the stack of the
// painter that makes it, for one paint pass, and must not outlive the
// parent. A drawer and its views are used by the one thread that paints.
// The slots are declared in their fixed order; a derived drawer that
// overrides one BitBltImage brings the other in with a using-declaration.
class MDrawer
{
public:
    // The elements of AlignedBlt's placement set (value n is bit n). With
    // none of Left, Right, FillWidth the image is centred horizontally, with
    // none of Top, Bottom, FillHeight vertically; left wins over right and
    // fill over both.
    enum Placement : int
    {
        PlaceLeft = 0,
        PlaceRight = 1,
        PlaceFillWidth = 2,
        PlaceTop = 3,
        PlaceBottom = 4,
        PlaceFillHeight = 5
    };

    MDrawer() = default;
    // A view onto parent at origin; a width or height of 0 follows the
    // parent.
    MDrawer(MDrawer* parent, MVector2DT<int> origin, int width = 0, int height = 0)
        : Parent(parent), Origin(origin), Width(width), Height(height)
    {
    }
    MDrawer(MDrawer const&) = delete;
    MDrawer& operator=(MDrawer const&) = delete;

    // Slots 0 and 1. Does nothing: the parent is not owned.
    virtual ~MDrawer();

    // Geometry (slots 2, 3): Width (Height) when not 0, else the parent's
    // minus Origin.x (Origin.y).
    virtual int GetWidth();
    virtual int GetHeight();

    // The style (slots 4 to 13), answered for the control being painted and
    // its state; a view asks its parent.
    virtual MAlphaMask& GetIcon(MStdIcon::Enum icon);
    virtual MBitmap& GetBitmap(MStdBitmap::Enum bitmap);
    virtual MFont& GetFont(MStdFont::Enum font);
    virtual MColor GetColor(MStdColor::Enum color);
    // The style's adjustment of a colour for the current control state.
    virtual MColor AdjustColor(MColor color);
    virtual int GetMetrics(MStyleMetrics::Enum metric);
    // A length in standard units in pixels.
    virtual int ConvertStandardX(int x);
    virtual int ConvertStandardY(int y);
    virtual MControlState::Set GetControlState() const;
    virtual void SetControlState(MControlState::Set state);

    // The clip rectangle (slots 14, 15).
    virtual MRectT<int> GetClipRect() const;
    virtual void SetClipRect(MRectT<int> const& rect);

    // Blits (slots 16 to 26).
    // Fills dest by tiling sourceRect of source.
    virtual void PatBltFromRect(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                MColorOp::Enum op);
    // Copies source from point into dest.
    virtual void BitBlt(MRectT<int> dest, MBitmap& source, MVector2DT<int> point, unsigned char opacity,
                        MColorOp::Enum op);
    // Paints color through mask from point into dest.
    virtual void AlphaMask(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color, MColorOp::Enum op);
    // Scales sourceRect onto dest.
    virtual void StretchBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                            MColorOp::Enum op);
    virtual void StretchBltF(MRectT<double> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                             MColorOp::Enum op);
    // An image and a mask image: the view bodies call this drawer's own
    // BitBlt and AlphaMask (not the parent's), so a view routes them
    // through its own shifting slots.
    virtual void BitBltImage(MRectT<int> dest, MBitmap& source, MVector2DT<int> point, unsigned char opacity,
                             MColorOp::Enum op);
    virtual void BitBltImage(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color,
                             MColorOp::Enum op);
    // Stretches horizontally and tiles vertically (H), or the transpose (V).
    virtual void StretchBltH(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                             MColorOp::Enum op);
    virtual void StretchBltV(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                             MColorOp::Enum op);
    // Scales sourceRect onto dest, turned by angle (radians) about its
    // centre.
    virtual void RotatedBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, float angle,
                            unsigned char opacity, MColorOp::Enum op);
    // Stretches, drawing only the sector between the two angles.
    virtual void StretchBltArc(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, double angle1, double angle2,
                               unsigned char opacity, MColorOp::Enum op);

    // Lays out and draws text in rect (slot 27). Every argument passes
    // unchanged: AlignedTextOut has already added the origin of the drawer
    // it was called on.
    virtual void AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags,
                                    MColor color, MColorOp::Enum op);

    // Lines (slots 28 to 32): a chain continued from the pen point, one
    // line, the same with real coordinates, and the end of a chain.
    virtual void LineTo(MVector2DT<int> const& point, MLineParams const& params);
    virtual void Line(MVector2DT<int> const& from, MVector2DT<int> const& to, MLineParams const& params);
    virtual void LineToF(MVector2DT<double> const& point, MLineParams const& params);
    virtual void LineF(MVector2DT<double> const& from, MVector2DT<double> const& to, MLineParams const& params);
    virtual void LineFinish();

    // Shapes (slots 33 to 40).
    // A one-pixel outline.
    virtual void Rectangle(MRectT<int> rect, MColor color, MColorOp::Enum op);
    virtual void FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op);
    // A two-colour linear gradient.
    virtual void FillRectangleGradient(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                                       MColorOp::Enum op);
    virtual void RoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op);
    virtual void FillRoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op);
    virtual void Circle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op);
    virtual void FillCircle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op);
    virtual void FillTriangle(MVector2DT<int> a, MVector2DT<int> b, MVector2DT<int> c, MColor color, MColorOp::Enum op);

    // Polygons (slots 41 to 47), each point shifted by offset; the points
    // are never changed.
    virtual void PolyLine(MPolygonT<MVector2DT<int>>& points, MLineParams const& params, MVector2DT<int> const& offset);
    virtual void PolyLineF(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                           MVector2DT<int> const& offset);
    virtual void FillPolygon(MPolygonT<MVector2DT<int>>& points, MColor color, MColorOp::Enum op,
                             MVector2DT<int> const& offset);
    virtual void FillPolygonF(MPolygonT<MVector2DT<double>>& points, MColor color, MColorOp::Enum op,
                              MVector2DT<int> const& offset);
    // A curve given left to right.
    virtual void PaintHorizontalPolyLine(MPolygonT<MVector2DT<double>>& points, MLineParams const& params,
                                         MVector2DT<int> const& offset);
    // The area between a curve and a baseline.
    virtual void PaintHorizontalGraph(MPolygonT<MVector2DT<double>>& points, int baseline, MColor color1, MColor color2,
                                      MColorOp::Enum op, MVector2DT<int> const& offset);
    // The area between two curves.
    virtual void PaintHorizontalIntervalGraph(MPolygonT<MVector2DT<double>>& upper,
                                              MPolygonT<MVector2DT<double>>& lower, MColor color, MColorOp::Enum op,
                                              MVector2DT<int> const& offset);

    // Writes one pixel (slot 48).
    virtual void SetPixel(MVector2DT<int> const& point, MColor color);

    // The two-colour gradient of drawers without one of their own, painted
    // through this drawer's virtual slots: nothing when rect is inverted;
    // otherwise one-pixel strips, columns for orientation 1 (Horizontal)
    // and rows for any other value, over the part of rect's gradient axis
    // inside GetClipRect() (the other axis is left to FillRectangle). The
    // strip at offset i of span = the extent minus one (at least 1) is
    // filled by FillRectangle with op in the colour of
    // t = (255 * i) / span: each byte (to * t + from * (255 - t) + 127) / 255,
    // so the ends are exactly from and to and two opaque colours give
    // opaque strips throughout.
    void FillRectangleGradientDefault(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                                      MColorOp::Enum op);

    // Draws the part sourceRect of an image inside dest, placed by the
    // placement set (Placement) and fitted: a bitmap (Image MBitmap, Param
    // unsigned char, the opacity) or a mask painted in a colour (MAlphaMask,
    // MColor). size is the image's nominal size in pixels, or with a
    // negative x the size of sourceRect. With extents measured as corner
    // differences (width - 1), an image or a dest less than 1 wide or high
    // draws nothing; an image larger than dest is scaled down keeping its
    // aspect (truncating division) and never enlarged; a fill bit sets that
    // extent to dest's; the rest places it at an edge or centres it.
    // When the extents come out as sourceRect's it is drawn unscaled with
    // this drawer's BitBltImage from sourceRect's corner, otherwise scaled
    // with its StretchBlt (a mask through its bitmap in the colour,
    // MAlphaMask::GetBitmap, at opacity 255).
    template <class Image, class Param>
    void AlignedBlt(MRectT<int> const& dest, Image& image, MRectT<int> const& sourceRect, MSet<unsigned char> placement,
                    Param param, MColorOp::Enum op, MVector2DT<int> size);

    // Text (text/MTextOut.cpp): the entry through which painting code
    // draws a string, laid out in rect by the text flags (MTextFlags).
    // Nothing for a colour of alpha 0 or a font without processor.
    // Otherwise rect is moved by the origins of this drawer and of every
    // drawer under it (views pass the core slot on unchanged); when the
    // processor's LineHeight is at least 11 and
    // s = ((color A + 1) * TextShadowAlpha) >> 8 is not 0, the text is first
    // drawn one pixel right and down in the RGB complement of color with
    // alpha s; then the text through AlignedTextOutCore. An exception ends
    // the call as in the drawing slots ("MDrawer::AlignedTextOut").
    void AlignedTextOut(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags, MColor color,
                        MColorOp::Enum op);

    // ---- Composite operations (drawer/MDrawerComposite.cpp) ----------------
    // Built only on the virtual slots above, so they work on every drawer.
    // Each passes its opacity and operation to the primitives it calls.
    //
    // The whole bitmap stretched to size, centred on centre (an odd size
    // puts the extra pixel right and below).
    void StretchBltCenter(MVector2DT<int> centre, MBitmap& bitmap, MVector2DT<int> size, unsigned char opacity,
                          MColorOp::Enum op);
    // A background scaled to dest's width keeping its aspect, from dest's
    // top. What is left below gets, with stretchRows n > 0, the bitmap's
    // last n rows stretched over it (the image part ending earlier to keep
    // them), else color (alpha scaled by opacity; nothing at alpha 0). An
    // empty bitmap draws nothing.
    void StretchBltBottomStretch(MRectT<int> dest, MBitmap& bitmap, int stretchRows, MColor color,
                                 unsigned char opacity, MColorOp::Enum op);
    // sourceRect laid into dest by an MBitmapFill value: 0 stretched, 1
    // stretched vertically and repeated across, 2 stretched horizontally
    // and repeated down, 3 repeated both ways. Nothing for an empty bitmap,
    // for a layout with bit 2 ("Disabled") and for any other value, which
    // MBitmapFill::CheckLayout refuses where a definition is read.
    void FillBlt(MRectT<int> const& dest, MBitmap& bitmap, MRectT<int> const& sourceRect, MSet<char> layout,
                 unsigned char opacity, MColorOp::Enum op);
    // A nine-piece skin: corners of corner pixels (clamped to
    // (bitmap side - 1) / 2) copied 1:1 when dest has room for them and
    // cornerScale is 1, otherwise stretched by a scale no larger than
    // cornerScale that lets two corners fit each side; edges and centre laid
    // out by their fills. Returns the scale used (1 when the bitmap is empty
    // or the call is a single blit).
    double StretchBltWithCorners(MRectT<int> const& dest, MBitmap& bitmap, MRectT<int> const& sourceRect,
                                 MVector2DT<int> corner, MSet<char> centreFill, MSet<char> edgeFillH,
                                 MSet<char> edgeFillV, unsigned char opacity, MColorOp::Enum op, double cornerScale);
    // The gradient of an MGradientType through the virtual
    // FillRectangleGradient: plain, inverted, or doubled (from -> to up to
    // the middle row or column (x1 + x2) / 2, then back); other types
    // draw nothing.
    void FillRectangleGradientFull(MRectT<int> rect, MColor from, MColor to, MGradientType::Enum type,
                                   MColorOp::Enum op);
    // The doubled gradient along the orientation: rows split for Vertical,
    // columns for any other value.
    void FillRectangleGradientDouble(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                                     MColorOp::Enum op);
    // A rectangle with border, fill and corner shape (MRectangleDrawParams).
    // Negative border widths and corner sizes count as 0.
    void PaintRectangle(MRectangleDrawParams const& params);
    // ------------------------------------------------------------------------

    // The drawer the view bodies pass on to; null in bottom drawers.
    MDrawer* Parent = nullptr;
    // Added to every coordinate passed to Parent; (0, 0) in bottom drawers.
    MVector2DT<int> Origin;
    // The view's own size; 0 follows the parent.
    std::int32_t Width = 0;
    std::int32_t Height = 0;
    // The opacity of the text shadow that AlignedTextOut draws; 0 draws
    // none. Set per control by the window's renderer from its style.
    unsigned char TextShadowAlpha = 0;
};
