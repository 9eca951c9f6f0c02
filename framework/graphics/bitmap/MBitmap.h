#pragma once

#include "color/MColor.h"
#include "containers/MList.h"
#include "containers/MSet.h"
#include "containers/MTagSet.h"
#include "containers/MVector2D.h"
#include "geometry/MRect.h"

#include <cstddef>
#include <cstdint>

class MAlphaMask;
class MFont;
class MOpenGLTexture;
class MStream;
struct MColorizationSettings;

// The part of an image shared by bitmaps and coverage masks: the size in
// pixels (0 x 0 when empty), the clip rectangle (inclusive corners; the
// empty (0, 0, -1, -1) for an empty image) to which every drawing operation
// cuts what it draws, the flags, the objects other components attach, and
// the OpenGL texture cached from the image. Not copyable: the derived image
// copies what it owns and starts with fresh flags, tags and no texture.
// One thread at a time.
class MBaseBitmap
{
public:
    // The values of Flags (value n is bit n).
    enum Flag
    {
        // The pixels changed since the OpenGL texture cache last built a
        // texture from them (the cache clears it). Set by every whole-image
        // operation; the per-operation drawing families do not set it, so
        // code that draws into an image later shown through OpenGL does.
        Modified = 0,
        // OpenGL samples the image with nearest filtering when it draws it
        // enlarged in both directions.
        NearestWhenEnlarged = 1,
        // The size is in standard units, which content painting converts
        // through the drawer (divided by ScaleDivisor).
        StandardSize = 2
    };

    // Empty, flags {StandardSize}, ScaleDivisor 1, no tags, no texture.
    MBaseBitmap() = default;
    MBaseBitmap(MBaseBitmap const&) = delete;
    MBaseBitmap& operator=(MBaseBitmap const&) = delete;
    // Deletes the texture (its GL name is queued); the tag slots delete the
    // objects they own.
    virtual ~MBaseBitmap();

    // ClipRect = rect cut to the image: (max(0, x1), max(0, y1),
    // min(x2, Width - 1), min(y2, Height - 1)), stored as it comes out, empty
    // or not.
    void SetClipRect(MRectT<int> const& rect);
    // Cuts rect in place to ClipRect (an inverted rect stays inverted and so
    // empty); true when nothing remains.
    bool ClipRectangle(MRectT<int>& rect) const;
    // Fits a block transfer of source pixels starting at point into dest of
    // this image, adjusting both in place; true when nothing remains. Dest is
    // cut to ClipRect (the point moving with its left and top), a negative
    // point moves dest instead, and dest is cut to the part the source has
    // pixels for; the source's own clip rectangle plays no part.
    bool ClipBlockTransfer(MRectT<int>& dest, MBaseBitmap const& source, MVector2DT<int>& point) const;

    // Deletes the cached texture, if any: done whenever the pixel store is
    // replaced or freed.
    void DeleteTexture();

    // The pixel count of an image of the size, 0 when a side is below 1.
    // Every store of an image is sized through it: more than MaximumPixels
    // (256 MiB of 32-bit pixels) throw MException ("Image of {0} x {1}
    // pixels is too large.").
    static std::size_t PixelCount(MVector2DT<int> size);
    // The one bound of every image store, 2^26 pixels; readers of outside
    // data check their headers against it.
    static constexpr long long MaximumPixels = 1ll << 26;

    bool IsModified() const { return Flags.Contains(Modified); }
    void SetModified() { Flags.Include(Modified); }

    std::int32_t Width = 0;
    std::int32_t Height = 0;
    MRectT<int> ClipRect;
    MSet<unsigned char> Flags = MSet<unsigned char>(1 << StandardSize);
    // With StandardSize, content measures the image as its converted size
    // divided by this. Set to 1 by every constructor and never copied.
    signed char ScaleDivisor = 1;
    // Objects attached by other components; never copied.
    MTagSet<8> Tags;
    // Owned; null when none.
    MOpenGLTexture* Texture = nullptr;
};

// The 256 colours of a palettised bitmap (1024 bytes).
struct MPalette
{
    MColor Colors[256];
};

// The framework's image. It owns its pixel store outright (a copy copies
// it) in one of two forms:
// - 32-bit (Palletized 0): Width x Height colours (bytes R, G, B, A),
//   row-major, top row first, the row stride exactly Width pixels: pixel
//   (x, y) is the 4 bytes at (y * Width + x) * 4, so OpenGL takes the store
//   as it is. Every drawing, sampling and blitting operation works on it.
// - palettised (Palletized 1): one block of the 1024 palette bytes, the
//   pointer IndexPlane to the index bytes behind it, then Width x Height
//   index bytes with stride Width. Creation, copying, Fill, Invert,
//   SetAlpha, the colour adjustments, CreateHalfSized, CreateSized,
//   RotateRight and MakeNonpalletized handle it; the other operations
//   leave a palettised image (as source or target) alone.
// Sizes are computed in 64 bits and no store holds more than 2^26 pixels:
// Create and CreatePalletized throw MException above that, so every reader
// and resize inherits one bound.
//
// The drawing families of the rasteriser are member templates over the
// operand type of a colour operation (MColorOp::CopyOp ...), declared here
// and instantiated in .cpp files under raster/, so this header stays light. Drawn into by one thread at a time.
class MBitmap : public MBaseBitmap
{
public:
    // The empty bitmap.
    MBitmap();
    // Create(size): opaque white.
    explicit MBitmap(MVector2DT<int> size);
    // A deep copy of other's size, form, palette and pixels, with fresh
    // flags plus Modified, no tags and no texture.
    MBitmap(MBitmap const& other);
    // Clear, then Duplicate(other); this bitmap's NearestWhenEnlarged and
    // StandardSize flags, its ScaleDivisor and its tags stay. Assigning a
    // bitmap to itself changes nothing.
    MBitmap& operator=(MBitmap const& other);
    ~MBitmap() override;

    // Makes this bitmap a copy of other's size, form, palette and pixels
    // (a new store), ClipRect the whole image, Modified set. What this
    // bitmap held before is released first.
    virtual void Duplicate(MBitmap const& other);

    // Sets the empty state (no store, no texture, 0 x 0, empty ClipRect)
    // without freeing anything.
    void Init();
    // Deletes the texture and frees the store: the empty bitmap. Modified
    // stays as it is.
    void Clear();

    // A 32-bit store of opaque white pixels of the size. At the size the
    // bitmap already has (32-bit) the pixels stay as they are and only
    // Modified is set. Otherwise the old store is freed first; a side of 0
    // or less leaves the bitmap empty (Modified unchanged), more than 2^26
    // pixels throw MException and leave it empty.
    void Create(MVector2DT<int> const& size);
    // The same for the palettised form (palette and indices 0); with a
    // palette, its 1024 bytes are copied in.
    void CreatePalletized(MVector2DT<int> const& size);
    void CreatePalletized(MVector2DT<int> const& size, MPalette const& palette);
    // A palettised bitmap becomes a 32-bit one, each pixel the palette entry
    // of its index. The new store is built beside the old one, so a failure
    // leaves the bitmap as it was. Nothing for a 32-bit or empty bitmap.
    void MakeNonpalletized();

    // The palette and the index bytes of the palettised form.
    MPalette& GetPalette() { return *reinterpret_cast<MPalette*>(Pixels); }
    MPalette const& GetPalette() const { return *reinterpret_cast<MPalette const*>(Pixels); }
    unsigned char* IndexPlane() const;

    // Copies the block of source pixels starting at point into dest, all
    // four bytes, clipped as ClipBlockTransfer does; sets Modified after a
    // copy. The source may be this bitmap: overlapping blocks come out as a
    // copy of the pixels as they were.
    void BitBltFast(MRectT<int> dest, MBitmap& source, MVector2DT<int> point);
    // Sets every pixel of rect cut to ClipRect to color, all four bytes;
    // sets Modified after a fill.
    void FillRectangleFast(MRectT<int> rect, MColor color);
    // Sets every pixel, or for the palettised form every palette entry, to
    // color; sets Modified.
    void Fill(MColor color);

    // The bilinear sample at (x, y): 8-bit weights 255 * the fraction
    // (rounded to nearest, ties to even, modulo 256) between the pixel pair
    // at and after x truncated (clamped to the image), mixed as
    // (b * w + a * (255 - w)) >> 8, exact at w = 0 and 255. Positions beyond
    // the last pixel pair wrap their weight; callers stay inside
    // [0, Width - 1] x [0, Height - 1]. Transparent black for an empty or
    // palettised bitmap.
    MColor GetItemf(float x, float y) const;
    // The bicubic (Catmull-Rom) sample at (x, y) in single precision over
    // the 4 x 4 pixels around it (clamped to the image), each pass clamped
    // to 0..255 and truncated; NaN gives 0. Transparent black for an empty
    // or palettised bitmap.
    MColor GetItemfCubic(float x, float y) const;

    // The stretched, one-axis, rotated and arc blits
    // (raster/MBitmapStretchBlits.h, all 26 operations, Copy included; the
    // drawer's slots and resizing call them). Each maps the destination's
    // first and last column and row onto the source rectangle's corners
    // (inclusive), clips to ClipRect, keeps every sample inside the source
    // and combines it through op's blit rule with the opacity in
    // op.Color.A; positions in single precision.
    //
    // The source rectangle (sx1, sy1)-(sx2, sy2) scaled onto dest, cut to
    // ClipRect and to the source's pixels; quality 0 nearest, 1 bilinear, 2
    // bicubic (0 for a source narrower or lower than 2 pixels), any other
    // value draws nothing.
    template <class Op, class Source>
    void StretchBlt(MRectT<int> dest, Source const& source, float sx1, float sy1, float sx2, float sy2, Op op,
                    int quality);
    // Columns sx1..sx2 stretched across dest's width, bilinearly along the
    // row (nearest for a source below 2 pixels), and the band of rows
    // sy1..sy2 (cut to the source) repeated down it from dest's unclipped
    // top; an empty band draws nothing.
    template <class Op, class Source>
    void StretchBltH(MRectT<int> dest, Source const& source, float sx1, int sy1, float sx2, int sy2, Op op);
    // The transpose: rows sy1..sy2 stretched down dest, the band of
    // columns sx1..sx2 repeated across it from dest's unclipped left.
    template <class Op, class Source>
    void StretchBltV(MRectT<int> dest, Source const& source, int sx1, float sy1, int sx2, float sy2, Op op);
    // The source rectangle turned by angle (radians, counter-clockwise on
    // screen) about its centre and scaled onto dest, sampled bilinearly
    // (nearest below 2 pixels); only points inside the source rectangle cut
    // to the source's pixels are drawn, the others stay as they are.
    template <class Op, class Source>
    void RotatedBlt(MRectT<int> dest, Source& source, float sx1, float sy1, float sx2, float sy2, float angle, Op op);
    // The nearest-pixel (truncating) stretch, drawing only the pixels whose
    // direction from the centre of the unclipped dest lies in [min, max] of
    // the two angles: radians from straight down (2 pi, never 0) growing
    // clockwise on screen.
    template <class Op, class Source>
    void StretchBltArc(MRectT<int> dest, Source& source, float sx1, float sy1, float sx2, float sy2, double angle1,
                       double angle2, Op op);

    // The per-operation drawing families of the software drawer. Each
    // member is a template over the operand type (MColorOp::AlphaBlendOp
    // ...), instantiated for the operations listed with it in a .cpp file
    // under raster/ (its definition in the header of the same name), so
    // that the operation's rule is compiled into the pixel loop. All clip
    // to ClipRect, write pixel bytes only (never Modified or another
    // member), draw nothing on an empty or palettised bitmap (target or
    // source) and report nothing. A colour primitive combines op.Color at
    // the weight ((Color A + 1) * coverage) >> 8; a blit combines each
    // source pixel at ((source A + 1) * op.Color.A) >> 8 (op.Color is white
    // with the opacity as A).
    //
    // (raster/MBitmapRectangles.h, all 26 operations.) One row: the columns
    // min(x1, x2)..max(x1, x2) of row y cut to ClipRect, left to right, at
    // coverage 255; nothing when y lies outside the clip rows.
    template <class Op>
    void HLine(int x1, int y, int x2, Op op);
    // One column, the transpose of HLine: rows min(y1, y2)..max(y1, y2),
    // top to bottom.
    template <class Op>
    void VLine(int x, int y1, int y2, Op op);
    // The one-pixel outline of rect (taken in normalised order) as four
    // runs, each clipped on its own: the top row x1..x2, the bottom row
    // x1..x2 (the same row again when y1 = y2), then the left and the right
    // column over the rows strictly between (the same column twice when
    // x1 = x2). All operations but Average, Difference, DecContrast and
    // DarkenByContrast, whose outline the drawer draws from HLine and VLine.
    template <class Op>
    void Rectangle(MRectT<int> const& rect, Op op);
    // Every pixel of rect cut to ClipRect (an inverted rect draws nothing),
    // rows top to bottom, columns left to right, at coverage 255.
    template <class Op>
    void FillRectangle(MRectT<int> rect, Op op);

    // (raster/MBitmapRoundRects.h, all 26 operations.) The corners of rect
    // are taken in order. The anti-aliased one-pixel outline with corners
    // of radius t = min(radius, (x2 - x1) / 2, (y2 - y1) / 2), 0 when that
    // is negative: the two rows and the two columns between the corner
    // centres at coverage 255, their four end pixels, then the corner arcs
    // (MRasterArcs::Walk), each step a pixel pair whose coverages add up to
    // 255. Pixels are tested one by one against ClipRect. A pixel that two
    // parts reach is drawn twice: the four corners at t = 0, and the whole
    // outline of a rectangle one pixel wide or high.
    template <class Op>
    void RoundRectangle(MRectT<int> const& rect, int radius, Op op);
    // The anti-aliased filled rectangle with quarter-disc corners of radius
    // r = min(radius, (x2 - x1) / 2, (y2 - y1) / 2): for r <= 0 the
    // rectangle; otherwise three full bands, then the corner rows, whose
    // edge pixels take the coverage of their distance from the corner
    // centre. Each pixel is drawn at most once, with a coverage that does
    // not depend on ClipRect.
    template <class Op>
    void FillRoundRectangle(MRectT<int> rect, int radius, Op op);

    // (raster/MBitmapCircles.h, all 26 operations.) The anti-aliased
    // one-pixel circle about centre: the four axis pixels at radius at
    // coverage 255, (cx, cy + r), (cx, cy - r), (cx + r, cy), (cx - r, cy)
    // (so a negative radius lands them mirrored), then the arc walk of
    // |radius| (MRasterArcs::Walk) about the centre. Nothing when the
    // bounding square of |radius| misses ClipRect; otherwise each pixel is
    // tested on its own. Radius 0 plots the centre four times.
    template <class Op>
    void Circle(MVector2DT<int> const& centre, int radius, Op op);
    // The anti-aliased disc about centre, row by row from the top: the
    // half-width of row i is sqrt(r * r - (|i| - 0.5)^2) rounded; the top
    // and bottom rows take each pixel's coverage of its distance from the
    // centre, the other rows their two ends and 255 between. Each pixel is
    // drawn once, with a coverage that does not depend on ClipRect; a
    // radius of 0 or below draws nothing.
    template <class Op>
    void FillCircle(MVector2DT<int> const& centre, int radius, Op op);

    // (raster/MBitmapBlits.h.) The pixels of source from point on into
    // dest, clipped as ClipBlockTransfer does; rows top to bottom, columns
    // left to right. When source is this bitmap the rows, or within one row
    // the columns, are walked so that every pixel is read before it is
    // written: each operation sees the source as it was. All operations but
    // Copy, whose blit is BitBltFast.
    template <class Op, class Source>
    void BitBlt(MRectT<int> dest, Source const& source, MVector2DT<int> point, Op op);
    // Tiles dest cut to ClipRect with sourceRect of source, the tiling's
    // phase anchored at (originX, originY): destination pixel (x, y) takes
    // the source pixel (sx1 + (x - originX) mod w, sy1 + (y - originY) mod
    // h). sourceRect is first cut to the source's pixels, and an empty one
    // draws nothing (skins may name a rectangle that reaches outside or is
    // inverted). All 26 operations; the Copy member writes (source R, G, B,
    // k), an alpha of 0 included.
    template <class Op, class Source>
    void PatBltFromRect(MRectT<int> dest, Source const& source, MRectT<int> sourceRect, Op op, int originX,
                        int originY);

    // (raster/MBitmapMaskBlits.h, all 26 operations.) Paints op.Color
    // through mask: dest and the mask point are clipped as ClipBlockTransfer
    // does (the mask's size bounds the block, its clip rectangle plays no
    // part) and every pixel of what remains is combined at the coverage of
    // its mask byte, also where that is 0. The last argument is read by no
    // member (callers pass 0).
    template <class Op>
    void AlphaMask(MRectT<int> dest, MAlphaMask const& mask, MVector2DT<int> maskPoint, Op op, int);

    // (raster/MBitmapText.h, all 26 operations.) Text laid out in rect by
    // MRenderingDrawer over the string in font with the text flags; every
    // glyph mask the walker yields is blitted with this operation's
    // AlphaMask member at the glyph's position, in the walker's order, so
    // overlapping glyphs combine one over the other; only ClipRect cuts
    // glyphs. Copy, which replaces pixels, writes the union of the glyph
    // boxes once with the largest coverage of the glyphs over each pixel
    // (so an overlapping glyph does not erase its neighbour). Nothing
    // without a font processor.
    template <class Op>
    void AlignedTextOut(MRectT<int> rect, MStringT<60> const& text, MFont& font, MSet<char> flags, Op op);

    // (raster/MBitmapLines.h, all 26 operations.) One-pixel anti-aliased
    // lines from `from` to `to`, clipped to ClipRect by MGeometry2D::ClipLine
    // and walked as raster/MLineWalk.h states: Line between integer points
    // (the coverage split between the pixel nearest the ideal line and its
    // neighbour, both end points at 255), LineF between real points (unit
    // samples spread over 2 x 2 pixels; a ClipRect one pixel wide or high
    // draws none). Each painted pixel goes through op's shape rule at its
    // coverage. Neither reads nor sets PenPoint or PenPointF.
    template <class Op>
    void Line(MVector2DT<int> from, MVector2DT<int> to, Op op);
    template <class Op>
    void LineF(MVector2DT<double> from, MVector2DT<double> to, Op op);

    // (raster/MBitmapPolygons.h, all 26 operations.) Filled polygons in
    // whole pixels by the non-zero winding rule, without anti-aliasing.
    // One edge of the scan fill, oriented from its upper end (x1, y1) to
    // its lower end (x2, y2), both lines its own; x is its x on the current
    // line in 16.16 fixed point (x1 << 16 when built), direction +1 when the
    // polygon runs down it, -1 when up. Horizontal edges are never listed.
    struct PolygonEdge
    {
        std::int32_t x, x1, y1, x2, y2, direction;
    };
    // An edge of the active list: the same fields, only x changes.
    struct PolygonEdgeWorking
    {
        std::int32_t x, x1, y1, x2, y2, direction;
    };
    // The scan fill: sorts edges in place (by y1, x, x2, x1, stably) and
    // combines every pixel of the polygon's spans once at coverage 255,
    // lines from the top, clipped to ClipRect. A span runs from the edge
    // where the winding sum leaves 0 to the one where it returns (an edge
    // counts its direction once on its end lines, twice between), from the
    // ceiling of the one's x to the floor of the other's, at least one
    // pixel from its start. Lines above ClipRect are not stepped: the fill
    // starts at the first visible line with each edge's x in closed form,
    // ordered as the line-by-line walk would have left them.
    template <class Op>
    void FillPolygonProcessing(MStaticList<PolygonEdge, 0>& edges, Op op);
    // The edge builders: the polygon through points (for the second form
    // each moved by origin; real points truncated toward zero after adding
    // the origin, -0.5 giving 0) becomes the edge list, closing edge first
    // (last point to first), and goes through FillPolygonProcessing. The
    // first form takes the three points of a triangle. Positions that 16.16
    // cannot hold (|x| of 32768 and more, |y| beyond 2^29, infinities) are
    // first cut off in double along the border of that range, which keeps
    // the polygon's visible part; a NaN coordinate draws nothing.
    template <class Op, class Points>
    void FillPolygon(Points const& triangle, Op op);
    template <class Op, class Point, class Points>
    void FillPolygon(Points const& points, Point const& origin, Op op);

    // This bitmap becomes source reduced to (Width / 2, Height / 2): each
    // pixel from its 2 x 2 block (palettised: the block's top-left index).
    void CreateHalfSized(MBitmap const& source);
    // This bitmap becomes source resampled to size: an exact copy at the
    // same size, CreateHalfSized at the integer halves, otherwise the Copy
    // stretch at quality (at least 1 when the width grows).
    void CreateSized(MBitmap const& source, MVector2DT<int> const& size, int quality);
    // Resamples this bitmap in place as CreateSized does; nothing at the
    // current size. A failure leaves the bitmap as it was.
    void ChangeSize(MVector2DT<int> const& size, int quality);
    // A quarter turn clockwise (width and height swap); new pixel (x, y) is
    // old pixel (y, Height - 1 - x). The palettised form keeps its palette.
    // A failure leaves the bitmap as it was.
    void RotateRight();

    // The whole-image adjustments, on every pixel or, palettised, on every
    // palette entry; each sets Modified. A stays unless the name says so.
    // Invert: R, G, B become 255 minus themselves.
    void Invert();
    // A becomes alpha.
    void SetAlpha(unsigned char alpha);
    // Gives fully transparent pixels the colour of their nearest visible
    // neighbours, so that filtering does not pull black into visible edges:
    // each transparent pixel next to a visible one takes the colour of its
    // most opaque neighbour, and that colour spreads diagonally; pixels no
    // spread reaches become (255, 0, 0, 0). Visible pixels never change.
    // Nothing for a palettised bitmap; Modified is not set.
    void FixZeroAlpha();
    // Linear contrast about 127 and a brightness offset, both in units of
    // 255 (1, 0 changes nothing).
    void AdjustContrastBrightness(double contrast, double brightness);
    // Hue rotation, saturation scaling and value offset in byte HSV, in
    // units of 255 (0, 0, 0 changes nothing).
    void AdjustHSV(double hue, double saturation, double value);
    // The byte HSV saturation s becomes offset + s * factor, clamped.
    void ChangeSaturation(int offset, float factor);
    // The value (largest channel) v becomes 255 - v, hue and saturation
    // kept; black becomes white.
    void InvertBrightness();
    // Recolours every pixel (a palette bitmap: its 256 entries), then the
    // contrast and brightness, then hue and saturation; nothing when the
    // settings have no effect. Alpha never changes.
    void Colorize(MColorizationSettings const& settings);

    // Pixel (x, y) of the 32-bit form; checks nothing: callers clip first.
    // Image files. Every reader empties the bitmap first and fails with an
    // MException; a failed read leaves the bitmap empty or partly filled.
    // Grey and palette PNGs load as palette bitmaps, all others as RGBA.
    void LoadPNG(MStream& stream);
    void LoadPNG(MStringT<60> const& path);
    // Palette bitmaps as colour type 3 (tRNS only when an alpha is not 255),
    // others as type 6. The file form writes a new file beside the old one
    // and replaces it only once every byte is written.
    void SavePNG(MStream& stream) const;
    void SavePNG(MStringT<60> const& path) const;
    // JPEG, decoded to RGB whatever the file's colour space; pixels opaque.
    void LoadJPG(MStream& stream);
    void LoadJPG(MStringT<60> const& path);
    // With expandPalette set a colour-mapped TGA becomes RGBA, otherwise a
    // palette bitmap.
    void LoadTGA(MStream& stream, char expandPalette);
    void LoadTGA(MStringT<60> const& path, char expandPalette);
    // MIMG records: a 36-byte header, then zlib B, G, R, A pixels (type 0),
    // a JPEG (type 1) or a JPEG and a zlib alpha plane (type 2).
    void LoadMIMG(MStream& stream);
    void LoadMIMG(MStringT<60> const& path);
    // Only the header: Width and Height, no pixels; the type is not checked.
    void LoadMIMGSize(MStream& stream);
    void LoadMIMGSize(MStringT<60> const& path);
    // By extension: png, mimg, jpg or jpeg, with TGA as the fallback for
    // other extensions and for a reader that failed.
    void Load(MStringT<60> const& path);

    MColor& PixelAt(int x, int y) { return Colors()[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }
    MColor const& PixelAt(int x, int y) const { return Colors()[std::size_t(y) * std::size_t(Width) + std::size_t(x)]; }

    // 1 when the store is in the palettised form.
    char Palletized = 0;
    // The pixel store; null when empty.
    unsigned char* Pixels = nullptr;
    // The pen points of the integer and real-valued line chains.
    MVector2DT<int> PenPoint;
    MVector2DT<double> PenPointF;

private:
    MColor* Colors() { return reinterpret_cast<MColor*>(Pixels); }
    MColor const* Colors() const { return reinterpret_cast<MColor const*>(Pixels); }

    // Frees this bitmap's texture and store and takes over other's size,
    // form and store (other is left empty); ClipRect the whole image,
    // Modified set.
    void TakeStore(MBitmap& other);
};
