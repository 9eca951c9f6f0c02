#pragma once

#include "containers/MArray.h"
#include "containers/MList.h"
#include "drawer/MDrawer.h"
#include "mask/MAlphaMask.h"
#include "runtime/MServiceSlot.h"

#include <climits>
#include <cstdint>

class MOpenGLTexture;

// What the OpenGL drawer needs of the window it paints. The GUI's window
// implements it (the drawer lies below the GUI and knows no control); a
// drawer without a window repaints fully and draws no inactive cover.
class MOpenGLWindow
{
public:
    virtual ~MOpenGLWindow() = default;
    // Sets or clears the window's full-repaint flag: with it, the paint
    // pass repaints the whole window instead of its dirty region.
    virtual void SetFullRepaint(bool full) = 0;
    // Whether the window takes input: active (or a plug-in window while
    // plug-in keyboard input is off) and without a visible modal child.
    virtual bool TakesInput() = 0;
    // The colour the window's style covers an inactive window with; alpha
    // 0 draws nothing.
    virtual MColor GetInactiveColor() = 0;
};

// The window system's process-wide shared GL context, released with the
// drawer's globals (MDrawerOpenGL::ReleaseGlobals): the window system
// installs it while its display is open; empty, there is none. Main thread.
class MSharedContextRelease
{
public:
    // Makes the shared context current, calls ReleaseTextures and releases
    // the context.
    virtual void Release() = 0;

    static constinit inline MServiceSlot<MSharedContextRelease> Installed;

protected:
    ~MSharedContextRelease() = default;
};

// The MDrawer that paints a window through the fixed-function OpenGL
// pipeline. The window system keeps one per window and calls StartPainting
// and FinishPainting around the window's paint pass with the window's GL
// context current; between them every control paints through the slots
// below. Bitmaps and masks become textures of the texture cache
// (MOpenGLTexture); every GL call goes through the active function table
// (MOpenGL()).
//
// Each colour operation is mapped onto one blend function (MSetGLOp):
// Modulate, Copy, Invert, Add and Subtract have their own, every other
// value, None and values outside 1..26 included, draws as plain alpha
// blending. Differences from the software drawer that stay as they are:
// operation 0 draws (as alpha blending); PolyLine and PolyLineF need 3
// points, FillPolygon and FillPolygonF 4, and a polygon is drawn as convex;
// RoundRectangle keeps the radius it is given, however large.
//
// Coordinates are drawing units, (0, 0) the window's top-left corner; the
// model-view translation of (0.5, 0.5) puts integer coordinates on pixel
// centres. The clip is the GL scissor box, set by the next drawing
// operation after SetClipRect changed it.
//
// Every drawing slot is an exception boundary: an MException ends it
// quietly, anything else goes to MFATALEXCEPTION with the place
// "MDrawerOpenGL::<slot>". Painting thread only, inside a frame; the
// scratch lists and mask caches belong to the drawer and only grow.
class MDrawerOpenGL : public MDrawer
{
public:
    // Every size, name and count 0, Scale (1, 1), no window, the empty clip.
    MDrawerOpenGL();
    // Clear, then the masks (their texture names are queued) and lists.
    ~MDrawerOpenGL() override;

    // Begins a frame of size drawing units at scale pixels per unit: queued
    // texture names deleted, viewport, projection, scissor, the frame's
    // fixed GL state; the window's full-repaint flag set unless an
    // offscreen frame kept its storage.
    void StartPainting(MVector2DT<int> size, MVector2DT<double> scale);
    // Ends the frame: shows the offscreen frame when there is one, then
    // covers a window that takes no input with its style's inactive colour.
    void FinishPainting();
    // Forgets the window's GL objects and sizes (no GL call): the view that
    // owned them is gone.
    void Clear();
    // 0 without an offscreen frame, 1 when its texture has the right size, 2
    // when new storage was made and the framebuffer is complete (an
    // incomplete one is given up for good).
    int UpdateFrameBuffer();
    // Applies a changed clip rectangle as the scissor box; every drawing
    // operation calls it first.
    void UpdateBeforeDrawing();

    int GetWidth() override;
    int GetHeight() override;
    MRectT<int> GetClipRect() const override;
    // Stores rect and marks it changed when any corner differs.
    void SetClipRect(MRectT<int> const& rect) override;

    void PatBltFromRect(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                        MColorOp::Enum op) override;
    void BitBlt(MRectT<int> dest, MBitmap& source, MVector2DT<int> point, unsigned char opacity,
                MColorOp::Enum op) override;
    void AlphaMask(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color, MColorOp::Enum op) override;
    void StretchBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                    MColorOp::Enum op) override;
    void StretchBltF(MRectT<double> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                     MColorOp::Enum op) override;
    using MDrawer::BitBltImage;
    void StretchBltH(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                     MColorOp::Enum op) override;
    void StretchBltV(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                     MColorOp::Enum op) override;
    void RotatedBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, float angle, unsigned char opacity,
                    MColorOp::Enum op) override;
    void StretchBltArc(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, double angle1, double angle2,
                       unsigned char opacity, MColorOp::Enum op) override;
    // Lays the text out with the layout walker and paints each glyph mask
    // with AlphaMask (each glyph a texture of its own, cached with it).
    void AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags, MColor color,
                            MColorOp::Enum op) override;

    // Lines, shapes and graphs (MDrawerOpenGLShapes.cpp). A LineTo chain
    // keeps one GL line strip open until LineFinish; nothing else may be
    // drawn in between.
    void LineTo(MVector2DT<int> const& point, MLineParams const& params) override;
    void Line(MVector2DT<int> const& from, MVector2DT<int> const& to, MLineParams const& params) override;
    void LineToF(MVector2DT<double> const& point, MLineParams const& params) override;
    void LineF(MVector2DT<double> const& from, MVector2DT<double> const& to, MLineParams const& params) override;
    void LineFinish() override;
    void Rectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override;
    void FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op) override;
    void FillRectangleGradient(MRectT<int> rect, MColor from, MColor to, MOrientation::Enum orientation,
                               MColorOp::Enum op) override;
    void RoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op) override;
    void FillRoundRectangle(MRectT<int> rect, int radius, MColor color, MColorOp::Enum op) override;
    void Circle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op) override;
    void FillCircle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op) override;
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
    void PaintHorizontalGraph(MPolygonT<MVector2DT<double>>& points, int baseline, MColor color1, MColor color2,
                              MColorOp::Enum op, MVector2DT<int> const& offset) override;
    // Pairs the points of both curves up to the shorter one's count.
    void PaintHorizontalIntervalGraph(MPolygonT<MVector2DT<double>>& upper, MPolygonT<MVector2DT<double>>& lower,
                                      MColor color, MColorOp::Enum op, MVector2DT<int> const& offset) override;
    // One blended, smoothed point, whatever operation was in use.
    void SetPixel(MVector2DT<int> const& point, MColor color) override;

    // Draws the source rectangle of a texture into dest as one textured
    // quad in the current colour (the caller sets it), its edges half a
    // unit outside dest's corner pixels; nothing for a null texture. The
    // wrap mode is set from repeat at every bind, so a texture at its own
    // size serves tiling and clamped draws alike. The real form compares
    // dest's extents without the added pixel when it picks the filter.
    void PaintGLTexture(MRectT<int> const& dest, MRectT<int> const& source, MOpenGLTexture* texture, MColorOp::Enum op,
                        char repeat = 0);
    void PaintGLTexture(MRectT<double> const& dest, MRectT<int> const& source, MOpenGLTexture* texture,
                        MColorOp::Enum op, char repeat = 0);

    // The quarter-circle tables: for the angles (i + 1) * (pi / 2) /
    // (count + 1), i < count, TempA = r sin and TempB = r cos; with
    // complement 1, TempA = r - r cos and TempB = r - r sin.
    void ComputeTempSinCos(double radius, int count, char complement);

    // Deletes the queued texture names (GL context current).
    static void ReleaseTextures();
    // Drops every texture the process holds (repository bitmaps first,
    // then every live record's owner), then releases the window system's
    // shared context through ReleaseSharedContext.
    static void ReleaseGlobals();

    // Textures of any size may be made; cleared by the texture cache when
    // such an upload fails, set again when a window initialises GL.
    static bool NPOTTexturesSupported;
    // The largest texture side the GL accepts; read from
    // GL_MAX_TEXTURE_SIZE when a window initialises GL. Bitmaps larger than
    // this are drawn in tiles.
    static int MaxTextureSize;

    std::int32_t PixelWidth = 0;
    std::int32_t PixelHeight = 0;
    MVector2DT<int> LogicalSize;
    MVector2DT<double> Scale = MVector2DT<double>(1.0, 1.0);
    char Scaled = 0;
    // The window being painted (borrowed), or null.
    MOpenGLWindow* Window = nullptr;
    MRectT<int> ClipRect;
    char ClipChanged = 0;
    std::int32_t LinePointCount = 0;
    // The offscreen frame and its colour texture, set by their owner; 0
    // draws straight into the window's buffer.
    unsigned int FrameBuffer = 0;
    unsigned int FrameTexture = 0;
    MVector2DT<int> FrameTextureSize;
    MStaticList<double, 0> TempA;
    MStaticList<double, 0> TempB;
    MStaticList<MVector2DT<double>, 0> LineShift;
    MStaticList<MVector2DT<float>, 0> Vertices;
    MStaticList<MVector2DT<float>, 0> FringeVertices;
    MStaticList<unsigned int, 0> Colors;
    // Entry r - 1: the corner mask (2r x 2r) of FillRoundRectangle and the
    // disc mask ((2r + 1) x (2r + 1)) of FillCircle of radius r, built on
    // first use.
    MArray<MAlphaMask, 64, 0> CornerMasks;
    MArray<MAlphaMask, 64, 0> CircleMasks;

private:
    void PaintTextureQuad(MRectT<double> const& dest, MRectT<int> const& source, MOpenGLTexture* texture,
                          MColorOp::Enum op, char repeat, bool nearest);
    // The prologue of the shapes: UpdateBeforeDrawing, the colour, the
    // blend function.
    void Prologue(MColor color, MColorOp::Enum op);
    // The prologue of the line slots, then their width and a Begin of mode.
    void BeginLines(MLineParams const& params, unsigned int mode);
    // A LineTo chain's next point: the first opens the line strip, later
    // ones only change the colour.
    void ChainPoint(MLineParams const& params);
    // Draws the part source (inside the bitmap) of a bitmap too large for
    // one texture: the tiles it meets, each as the part of the convex
    // polygons (corner pairs of destination and source coordinates) that
    // falls on it.
    struct Corner
    {
        double x, y;   // destination
        double sx, sy; // source pixels
    };
    void PaintTiles(MBitmap& bitmap, MRectT<int> const& source, Corner const* polygons, int polygonCount,
                    int cornersEach, bool nearest);
    // A tiling blit whose area is too large for one texture, as copies of
    // the area drawn one by one; stretch along x (H), along y (V) or none.
    void PaintRepeats(MRectT<int> const& dest, MBitmap& bitmap, MRectT<int> const& source, int stretch,
                      MColorOp::Enum op);
    // The tiling blits (PatBlt, StretchBltH, StretchBltV by stretch 0, 1,
    // 2): sourceRect cut to the bitmap, repeated over dest as one texture in
    // repeat mode, or as copies when the area is too large for one; the
    // slot's exception boundary is place.
    void RepeatBlt(char const* place, MRectT<int> const& dest, MBitmap& source, MRectT<int> const& sourceRect,
                   unsigned char opacity, MColorOp::Enum op, int stretch);
    // The part source of a bitmap drawn into dest (integer or real) without
    // repeat: one texture when the bitmap or the part fits one, otherwise
    // its tiles.
    template <class Rect>
    void BlitPart(Rect const& dest, MBitmap& bitmap, MRectT<int> source, MColorOp::Enum op);
    // The tiles of an unrotated blit of source into dest.
    void PaintQuadTiles(MRectT<double> const& dest, MBitmap& bitmap, MRectT<int> const& source, MColorOp::Enum op,
                        bool nearest);
};

// Sets the blend function of a colour operation (the table above).
void MSetGLOp(MColorOp::Enum op);

// The shift vectors of a poly-line: per point the unit normal (the
// bisector of the two segment normals at inner points, the incoming normal
// where the line turns back), times length.
template <class Polygon>
void MDrawerOpenGLGenerateLineShift(MStaticList<MVector2DT<double>, 0>& shifts, Polygon& points, double length);
