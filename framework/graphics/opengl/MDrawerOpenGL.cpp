/*
 * Draws bitmaps, alpha masks, text and points with fixed-function OpenGL, either straight into the
 * window or into an offscreen frame texture. StartPainting chooses the target and sets the GL
 * state for the frame, the drawing members follow, and FinishPainting puts the offscreen picture
 * on the window. A blit sets the current colour, gets a texture and ends in PaintTextureQuad; a
 * part too large for one texture goes through PaintTiles instead. SetClipRect only records the
 * rectangle, and UpdateBeforeDrawing turns it into the scissor box just before something is drawn.
 * Texture names given up elsewhere wait in a global queue that ReleaseTextures empties at the
 * start of a frame.
 */
#include "opengl/MDrawerOpenGL.h"

#include "bitmap/MBitmapRepository.h"
#include "fonts/MFont.h"
#include "text/MRenderingDrawer.h"
#include "opengl/MOpenGLFunctions.h"
#include "opengl/MOpenGLTexture.h"
#include "runtime/MException.h"
#include "runtime/MGlobals.h"
#include "threads/MLock.h"

#include <algorithm>
#include <cmath>

// While this is true the frame texture takes the logical size as it is; when false,
// UpdateFrameBuffer rounds each side up to a power of two of at least 64.
bool MDrawerOpenGL::NPOTTexturesSupported = true;
int MDrawerOpenGL::MaxTextureSize = INT_MAX;

namespace MDrawerOpenGLDetail
{
// Halves round away from zero: a logical 101 at scale 1.5 is 151.5 and becomes 152.
long long RoundedPixels(double v)
{
    return std::llround(v);
}

// Doubles p until it reaches side, so 800 gives 1024 and 512 stays 512. A side of 30 stops at 32
// and is then raised to least, here 64.
int PowerOfTwoAtLeast(int side, int least)
{
    long long p = 1;
    while (p < side)
        p <<= 1;
    return int(std::max<long long>(p, least));
}

// Acts on the texture bound at the moment, so callers bind first. Neither filter uses mipmaps; the
// GL's default minifying filter does, and a texture with only its base level would then count as
// incomplete.
void SetFilter(bool nearest)
{
    MOpenGLFunctions& gl = MOpenGL();
    GLint const filter = nearest ? GL_NEAREST : GL_LINEAR;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
}

// The wrap mode of the bound texture, set at every bind from what the draw
// asks for: a texture at its own size serves both.
void SetWrap(char repeat)
{
    MOpenGLFunctions& gl = MOpenGL();
    // Repeating lets coordinates above 1 start the image again. Clamping keeps linear filtering at
    // a border from blending in the opposite edge.
    GLint const wrap = repeat != 0 ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    gl.TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Nearest filtering only for a flagged image enlarged in both directions.
bool Nearest(bool flagged, MRectT<int> const& source, MRectT<int> const& dest)
{
    // Both directions must grow: a flagged 10 x 10 part drawn at 20 x 10 is still filtered
    // linearly.
    return flagged && source.GetWidth() < dest.GetWidth() && source.GetHeight() < dest.GetHeight();
}
bool Nearest(bool flagged, MRectT<int> const& source, MRectT<double> const& dest)
{
    return flagged && dest.x2 - dest.x1 > source.GetWidth() && dest.y2 - dest.y1 > source.GetHeight();
}

// The source rectangle cut to the bitmap's pixels (a tiling blit of a
// rectangle reaching outside tiles only what the bitmap has).
MRectT<int> CutToBitmap(MRectT<int> r, MBitmap const& bitmap)
{
    // A rectangle wholly outside comes back inverted, not clamped to an edge: columns 120..150 of
    // a bitmap 100 wide give x1 = 120 and x2 = 99. Callers therefore test the result with IsEmpty.
    r.x1 = std::max(r.x1, 0);
    r.y1 = std::max(r.y1, 0);
    r.x2 = std::min(r.x2, bitmap.Width - 1);
    r.y2 = std::min(r.y2, bitmap.Height - 1);
    return r;
}

// A blit's block from point: dest's right and bottom cut to what the image
// has from the point on. A negative point moves dest's corner instead (as
// the software drawer does); false when nothing remains.
bool FitBlock(MRectT<int>& dest, MVector2DT<int>& point, int width, int height)
{
    if (point.x < 0)
    {
        // A point of -5 moves a left edge of 10 to 15 and becomes 0, so the image keeps its place
        // on the screen and only the missing columns are dropped.
        dest.x1 -= point.x;
        point.x = 0;
    }
    if (point.y < 0)
    {
        dest.y1 -= point.y;
        point.y = 0;
    }
    // With dest columns 10..109, point 20 and an image 50 wide, the right edge becomes 10 + 50 -
    // 20 - 1 = 39: thirty columns for source columns 20..49. The sum is made in 64 bits so that a
    // far dest does not overflow.
    dest.x2 = int(std::min<long long>(dest.x2, (long long)dest.x1 + width - point.x - 1));
    dest.y2 = int(std::min<long long>(dest.y2, (long long)dest.y1 + height - point.y - 1));
    return !dest.IsEmpty();
}

bool Meets(MRectT<int> const& a, MRectT<int> const& b)
{
    // Corners are inclusive, so two rectangles that share a single row or column of pixels count
    // as meeting.
    return !(a.x2 < b.x1 || a.x1 > b.x2 || a.y2 < b.y1 || a.y1 > b.y2);
}

// The corner tables of the arc blit: the points that end octants 0 to 7,
// pushed half a pixel outward.
constexpr double ArcVX[8] = {0, 0, 0, 0.5, 1, 1, 1, 0.5};
// Fractions of dest with y growing downward. Read with ArcVX, entry 0 is the bottom left corner, 1
// the middle of the left side, 2 the top left corner, and so on clockwise to entry 7, the middle
// of the bottom side, where angle 0 lies.
constexpr double ArcVY[8] = {1, 0.5, 0, 0, 0, 0.5, 1, 1};
constexpr float ArcAddX[8] = {-0.5f, -0.5f, -0.5f, 0, 0.5f, 0.5f, 0.5f, 0};
constexpr float ArcAddY[8] = {0.5f, 0, -0.5f, -0.5f, -0.5f, 0, 0.5f, 0.5f};

// One corner of the fan: its place on the screen and the matching place in the image.
// StretchBltArc asks for u and v in texture coordinates for a single texture and in source pixels
// for tiles.
struct ArcPoint
{
    double x, y;
    float u, v;
};

// The fan of an arc blit: centre, the edge point of a1, the corners of the
// octants between, the edge point of a2; texture coordinates in whatever
// units uL, uR, vT, vB are given. Returns the number of points (0 for
// angles closer than 1e-10).
int ArcFan(MRectT<int> const& dest, double angle1, double angle2, float uL, float uR, float vT, float vB, ArcPoint* fan)
{
    // Sorting makes the order of the two angles irrelevant: the same sector is drawn either way.
    double const a1 = std::min(angle1, angle2), a2 = std::max(angle1, angle2);
    // The comparison is negated so that a NaN angle, for which it is false, also gives no fan.
    if (!(std::fabs(a1 - a2) >= 1e-10))
        return 0;
    float const du = uR - uL, dv = vB - vT;
    double const w = double(dest.x2) - dest.x1, h = double(dest.y2) - dest.y1;
    // Numbers the eighths of a turn from 0. Negative and NaN angles count as octant 0, and a full
    // turn or more as octant 7, so the result can index the corner tables.
    auto octant = [](double a)
    {
        double const o = std::floor(a * 1.2732395447351628);
        return !(o >= 0) ? 0 : o > 7 ? 7 : int(o);
    };
    auto edge = [&](double a) -> ArcPoint
    {
        double s = std::sin(a), c = std::cos(a);
        // On a diagonal both parts are set to exactly 1 or -1, so the point lands on the corner
        // itself and rounding cannot leave it slightly off.
        if (std::fabs(std::fabs(s) - std::fabs(c)) < 1e-8)
        {
            s = double((s > 0) - (s < 0));
            c = double((c > 0) - (c < 0));
        }
        else if (std::fabs(s) < std::fabs(c))
            s /= std::max(std::fabs(c), 1e-10);
        else
            c /= std::max(std::fabs(s), 1e-10);
        double const t = 0.5 - s / 2, k = 0.5 + c / 2;
        // The octant names the side the direction leaves through: 7 and 0 the bottom, 1 and 2 the
        // left, 3 and 4 the top, 5 and 6 the right. Only the coordinate along that side varies.
        switch (octant(a))
        {
        case 0:
        case 7:
            return {dest.x1 + t * w + 0.5, dest.y2 + 0.5, float(uL + t * du), vB};
        case 1:
        case 2:
            return {dest.x1 - 0.5, dest.y1 + k * h + 0.5, uL, float(vT + k * dv)};
        case 3:
        case 4:
            return {dest.x1 + t * w - 0.5, dest.y1 - 0.5, float(uL + t * du), vT};
        default:
            return {dest.x2 + 0.5, dest.y1 + k * h - 0.5, uR, float(vT + k * dv)};
        }
    };
    int n = 0;
    fan[n++] = {(double(dest.x1) + dest.x2) / 2, (double(dest.y1) + dest.y2) / 2, uL + du / 2, vT + dv / 2};
    fan[n++] = edge(a1);
    // Adds the end point of each octant passed on the way: from 30 to 100 degrees these are
    // octants 0 and 1, which makes five points with the centre and the two edge points. At most
    // seven are added, so a fan never has more than ten points.
    for (int i = octant(a1); i < octant(a2); ++i)
        fan[n++] = {dest.x1 + ArcVX[i] * w + ArcAddX[i], dest.y1 + ArcVY[i] * h + ArcAddY[i], float(uL + ArcVX[i] * du),
                    float(vT + ArcVY[i] * dv)};
    fan[n++] = edge(a2);
    return n;
}
} // namespace MDrawerOpenGLDetail

// Sets the blend function for the draws that follow. Only Add and the default use the source
// alpha, so with the other operations an opacity passed through the current colour's alpha does
// not weaken what is drawn.
void MSetGLOp(MColorOp::Enum op)
{
    MOpenGLFunctions& gl = MOpenGL();
    switch (op)
    {
    case MColorOp::Modulate:
        gl.BlendFunc(GL_ZERO, GL_SRC_COLOR);
        break;
    case MColorOp::Copy:
        gl.BlendFunc(GL_ONE, GL_ZERO);
        break;
    case MColorOp::Invert:
        // The result is source * (1 - destination), so a white source gives the exact inverse and
        // a black one gives black.
        gl.BlendFunc(GL_ONE_MINUS_DST_COLOR, GL_ZERO);
        break;
    case MColorOp::Add:
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE);
        break;
    case MColorOp::Subtract:
        // The destination is scaled by 1 - source instead of having the source taken from it: a
        // mid-grey source leaves about half of any destination, and white leaves black.
        gl.BlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_COLOR);
        break;
    default:
        gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        break;
    }
}

MDrawerOpenGL::MDrawerOpenGL() = default;

MDrawerOpenGL::~MDrawerOpenGL()
{
    Clear();
}

// --- frame and state --------------------------------------------------------

void MDrawerOpenGL::StartPainting(MVector2DT<int> size, MVector2DT<double> scale)
{
    namespace D = MDrawerOpenGLDetail;
    MOpenGLFunctions& gl = MOpenGL();
    // Deleting texture names needs a current GL context, which the calls below need as well, so
    // the names queued since the last frame are deleted here.
    ReleaseTextures();
    LogicalSize = size;
    Scale = scale;
    // Scales within 1e-10 of 1 count as unscaled. The flag decides the conversion and the extra
    // pixel of the scissor box, and the filter of the final copy.
    Scaled = std::fabs(scale.x - 1.0) >= 1e-10 || std::fabs(scale.y - 1.0) >= 1e-10;
    PixelWidth = std::int32_t(D::RoundedPixels(size.x * scale.x));
    PixelHeight = std::int32_t(D::RoundedPixels(size.y * scale.y));
    int const frame = UpdateFrameBuffer();
    // Only result 1 means that the frame texture still holds the last picture. Drawing straight to
    // the window, or into storage made anew, needs everything painted again.
    if (Window != nullptr)
        Window->SetFullRepaint(frame != 1);
    ClipRect = MRectT<int>(0, 0, size.x - 1, size.y - 1);
    ClipChanged = 1;
    UpdateBeforeDrawing();
    // The offscreen texture is drawn at logical size and scaled only when FinishPainting copies
    // it; the window is drawn at physical size at once.
    int const w = FrameBuffer != 0 ? LogicalSize.x : PixelWidth;
    int const h = FrameBuffer != 0 ? LogicalSize.y : PixelHeight;
    gl.Viewport(0, 0, w, h);
    // Clearing obeys the scissor box, so the box is opened to the whole target before the clear
    // below.
    gl.Scissor(0, 0, w, h);
    // The offscreen target is not cleared, because a kept frame texture still holds the picture
    // that a partial repaint builds on.
    if (FrameBuffer == 0)
    {
        gl.ClearColor(0, 0, 0, 1);
        gl.Clear(GL_COLOR_BUFFER_BIT);
    }
    gl.MatrixMode(GL_PROJECTION);
    gl.LoadIdentity();
    // Puts the origin at the top left with y growing downward, in logical units. With a physical
    // viewport this projection alone does the scaling.
    gl.Ortho(0, size.x, size.y, 0, 0, 1);
    gl.MatrixMode(GL_MODELVIEW);
    gl.LoadIdentity();
    // Shifts whole coordinates onto pixel centres. Quads reach half a unit beyond their corner
    // pixels to match: columns 10..19 are drawn from 9.5 to 19.5 and land on 10 to 20, exactly ten
    // pixels when unscaled.
    gl.Translatef(0.5f, 0.5f, 0);
    gl.Disable(GL_DEPTH_TEST);
    gl.Disable(GL_STENCIL_TEST);
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    gl.Enable(GL_POINT_SMOOTH);
    gl.Enable(GL_LINE_SMOOTH);
    gl.Disable(GL_POLYGON_SMOOTH);
    gl.Hint(GL_LINE_SMOOTH_HINT, GL_NICEST);
    gl.Hint(GL_POLYGON_SMOOTH_HINT, GL_NICEST);
    gl.Enable(GL_TEXTURE_2D);
    // Texels are multiplied by the current colour. White with an alpha therefore gives a bitmap
    // its opacity, and a blit must set the colour before its quad.
    gl.TexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.EnableClientState(GL_VERTEX_ARRAY);
    gl.DisableClientState(GL_COLOR_ARRAY);
    ClipChanged = 0;
}

// Binds the offscreen target and fits its texture to the logical size. Returns 0 when the window
// is drawn directly, 1 when the texture and its picture were kept, and 2 when its storage was made
// anew.
int MDrawerOpenGL::UpdateFrameBuffer()
{
    namespace D = MDrawerOpenGLDetail;
    if (FrameBuffer == 0)
        return 0;
    MOpenGLFunctions& gl = MOpenGL();
    // A context whose maker did not load the framebuffer entries cannot
    // draw offscreen: the window is drawn directly.
    if (gl.BindFramebuffer == nullptr || gl.FramebufferTexture2D == nullptr || gl.DrawBuffers == nullptr ||
        gl.CheckFramebufferStatus == nullptr)
    {
        FrameBuffer = FrameTexture = 0;
        return 0;
    }
    gl.BindFramebuffer(GL_FRAMEBUFFER, FrameBuffer);
    // Without support for other sizes each side is rounded up by itself: 800 x 600 asks for a
    // texture of 1024 x 1024, and FinishPainting shows only the part in use.
    MVector2DT<int> const wanted = NPOTTexturesSupported ? LogicalSize
                                                         : MVector2DT<int>(D::PowerOfTwoAtLeast(LogicalSize.x, 64),
                                                                           D::PowerOfTwoAtLeast(LogicalSize.y, 64));
    if (FrameTextureSize == wanted)
        return 1;
    FrameTextureSize = wanted;
    gl.BindTexture(GL_TEXTURE_2D, FrameTexture);
    // The null pointer reserves storage without filling it, so the old picture is gone; result 2
    // makes StartPainting ask for a full repaint.
    gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGB, wanted.x, wanted.y, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    gl.BindTexture(GL_TEXTURE_2D, 0);
    gl.FramebufferTexture2D(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, FrameTexture, 0);
    GLenum const buffer = GL_COLOR_ATTACHMENT0;
    gl.DrawBuffers(1, &buffer);
    if (gl.CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
        return 2;
    // With the names at 0 this frame and the following ones go straight to the window. Framebuffer
    // 0 must be bound again, or drawing would still go to the incomplete one.
    FrameBuffer = FrameTexture = 0;
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    return 0;
}

void MDrawerOpenGL::UpdateBeforeDrawing()
{
    namespace D = MDrawerOpenGLDetail;
    if (ClipChanged == 0)
        return;
    ClipChanged = 0;
    MOpenGLFunctions& gl = MOpenGL();
    // An empty clip lets nothing through (the box rule below would keep a
    // pixel of it, and a more inverted one would be refused by the GL and
    // leave the previous box standing).
    if (ClipRect.IsEmpty())
    {
        gl.Scissor(0, 0, 0, 0);
        return;
    }
    long long x1 = ClipRect.x1, y1 = ClipRect.y1, x2 = ClipRect.x2, y2 = ClipRect.y2;
    // Only direct drawing to a scaled window needs physical pixels. At scale 1.5 the columns
    // 10..19 become 15..29, as 28.5 rounds up.
    if (FrameBuffer == 0 && Scaled != 0)
    {
        x1 = D::RoundedPixels(x1 * Scale.x);
        x2 = D::RoundedPixels(x2 * Scale.x);
        y1 = D::RoundedPixels(y1 * Scale.y);
        y2 = D::RoundedPixels(y2 * Scale.y);
    }
    long long const h = FrameBuffer != 0 ? LogicalSize.y : PixelHeight;
    long long const extra = Scaled == 0 ? 1 : 0;
    // The scissor box is measured from the bottom left, so y is flipped. Unscaled, it gets one
    // more column on the right and one more row below: a clip of 0..99 x 0..49 in a frame 600 high
    // gives Scissor(0, 549, 101, 51).
    gl.Scissor(GLint(x1), GLint(h - y2 - 1 - extra), GLsizei(x2 - x1 + 1 + extra), GLsizei(y2 - y1 + 1 + extra));
}

void MDrawerOpenGL::FinishPainting()
{
    MOpenGLFunctions& gl = MOpenGL();
    if (FrameBuffer != 0)
    {
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        // The viewport becomes the physical window while the projection stays logical, so a quad
        // of LogicalSize fills the window at any scale.
        gl.Viewport(0, 0, PixelWidth, PixelHeight);
        ClipRect = MRectT<int>(0, 0, PixelWidth - 1, PixelHeight - 1);
        ClipChanged = 1;
        UpdateBeforeDrawing();
        gl.MatrixMode(GL_MODELVIEW);
        // Drops the half-pixel shift, because this quad is given by its outer edges, 0 and
        // LogicalSize, and not by pixel centres.
        gl.LoadIdentity();
        gl.BlendFunc(GL_ONE, GL_ZERO);
        gl.Disable(GL_SCISSOR_TEST);
        gl.Disable(GL_BLEND);
        gl.Color4ub(255, 255, 255, 255);
        gl.BindTexture(GL_TEXTURE_2D, FrameTexture);
        // At equal size nearest sampling copies texel for pixel; a scaled window is smoothed.
        MDrawerOpenGLDetail::SetFilter(Scaled == 0);
        // The part of the frame texture in use: 800 columns in a texture 1024 wide end at u =
        // 0.78125. The limit of 1 keeps an unset size from dividing by zero.
        float const u = float(LogicalSize.x) / float(std::max(FrameTextureSize.x, 1));
        float const v = float(LogicalSize.y) / float(std::max(FrameTextureSize.y, 1));
        gl.Begin(GL_QUADS);
        // The picture's top row lies at the high end of v, because the GL counts the rows of the
        // frame texture from the bottom. The top corners therefore take v and the bottom ones 0.
        gl.TexCoord2f(0, v);
        gl.Vertex2f(0, 0);
        gl.TexCoord2f(u, v);
        gl.Vertex2f(float(LogicalSize.x), 0);
        gl.TexCoord2f(u, 0);
        gl.Vertex2f(float(LogicalSize.x), float(LogicalSize.y));
        gl.TexCoord2f(0, 0);
        gl.Vertex2f(0, float(LogicalSize.y));
        gl.End();
        gl.BindTexture(GL_TEXTURE_2D, 0);
    }
    if (Window == nullptr || Window->TakesInput())
        return;
    // The offscreen copy above switched both off. The cover is blended over the finished picture,
    // so it has to come last.
    gl.Enable(GL_SCISSOR_TEST);
    gl.Enable(GL_BLEND);
    MColor const cover = Window->GetInactiveColor();
    if (cover.A != 0)
        FillRectangle(MRectT<int>(0, 0, PixelWidth - 1, PixelHeight - 1), cover, MColorOp::AlphaBlend);
}

// Only forgets the framebuffer and texture names; no GL object is deleted here and no GL call is
// made, so the destructor can run without a current context.
void MDrawerOpenGL::Clear()
{
    PixelWidth = PixelHeight = 0;
    LinePointCount = 0;
    FrameBuffer = FrameTexture = 0;
    FrameTextureSize = MVector2DT<int>();
}

int MDrawerOpenGL::GetWidth()
{
    return PixelWidth;
}

int MDrawerOpenGL::GetHeight()
{
    return PixelHeight;
}

MRectT<int> MDrawerOpenGL::GetClipRect() const
{
    return ClipRect;
}

void MDrawerOpenGL::SetClipRect(MRectT<int> const& rect)
{
    if (rect == ClipRect)
        return;
    ClipRect = rect;
    // The GL is not called here. UpdateBeforeDrawing sets the scissor box once at the next draw,
    // however often the clip changed in between.
    ClipChanged = 1;
}

// --- textures ---------------------------------------------------------------

void MDrawerOpenGL::PaintGLTexture(MRectT<int> const& dest, MRectT<int> const& source, MOpenGLTexture* texture,
                                   MColorOp::Enum op, char repeat)
{
    // BlitPart, RepeatBlt and AlphaMask pass on the texture they got without testing it, so this
    // is where a missing one ends the draw.
    if (texture == nullptr)
        return;
    PaintTextureQuad(MRectT<double>(dest.x1, dest.y1, dest.x2, dest.y2), source, texture, op, repeat,
                     MDrawerOpenGLDetail::Nearest(texture->Has(MOpenGLTexture::NearestWhenEnlarged), source, dest));
}

void MDrawerOpenGL::PaintGLTexture(MRectT<double> const& dest, MRectT<int> const& source, MOpenGLTexture* texture,
                                   MColorOp::Enum op, char repeat)
{
    if (texture == nullptr)
        return;
    PaintTextureQuad(dest, source, texture, op, repeat,
                     MDrawerOpenGLDetail::Nearest(texture->Has(MOpenGLTexture::NearestWhenEnlarged), source, dest));
}

void MDrawerOpenGL::PaintTextureQuad(MRectT<double> const& dest, MRectT<int> const& source, MOpenGLTexture* texture,
                                     MColorOp::Enum op, char repeat, bool nearest)
{
    namespace D = MDrawerOpenGLDetail;
    MCatchAll("MDrawerOpenGL::PaintGLTexture",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  UpdateBeforeDrawing();
                  MSetGLOp(op);
                  // Filter and wrap mode belong to the bound texture object, so the binding must
                  // come before the next two calls.
                  gl.BindTexture(GL_TEXTURE_2D, texture->Name);
                  D::SetFilter(nearest);
                  D::SetWrap(repeat);
                  // The texture coordinate step of one image pixel. With a used fraction of 0.75
                  // and a size of 96 it is 1/128, and source columns 0..95 run from 0 to 0.75; the
                  // + 1 below takes in the whole last column.
                  float const fx = float(texture->UsedFraction.x / texture->Size.x);
                  float const fy = float(texture->UsedFraction.y / texture->Size.y);
                  float const uL = fx * float(source.x1), uR = fx * float(source.x2 + 1);
                  float const vT = fy * float(source.y1), vB = fy * float(source.y2 + 1);
                  float const x1 = float(dest.x1 - 0.5), x2 = float(dest.x2 + 0.5);
                  float const y1 = float(dest.y1 - 0.5), y2 = float(dest.y2 + 0.5);
                  gl.Begin(GL_QUADS);
                  gl.TexCoord2f(uL, vT);
                  gl.Vertex2f(x1, y1);
                  gl.TexCoord2f(uR, vT);
                  gl.Vertex2f(x2, y1);
                  gl.TexCoord2f(uR, vB);
                  gl.Vertex2f(x2, y2);
                  gl.TexCoord2f(uL, vB);
                  gl.Vertex2f(x1, y2);
                  gl.End();
                  // Texturing stays enabled for the whole frame. With texture 0 bound, untextured
                  // drawing such as SetPixel takes the plain colour instead of a sample of this
                  // image.
                  gl.BindTexture(GL_TEXTURE_2D, 0);
              });
}

void MDrawerOpenGL::PaintTiles(MBitmap& bitmap, MRectT<int> const& source, Corner const* polygons, int polygonCount,
                               int cornersEach, bool nearest)
{
    // The caller must have set the scissor box, the blend function and the current colour; this
    // member only binds textures and draws. Each polygon must be convex and carries its screen and
    // source positions in every corner.
    MOpenGLFunctions& gl = MOpenGL();
    long long const side = MOpenGLTexture::TileSide();
    // The corners may come in either order, and the part is cut to the bitmap so that no cell
    // starts outside it.
    long long const x1 = std::max(0, std::min(source.x1, source.x2));
    long long const x2 = std::min<long long>(bitmap.Width - 1, std::max(source.x1, source.x2));
    long long const y1 = std::max(0, std::min(source.y1, source.y2));
    long long const y2 = std::min<long long>(bitmap.Height - 1, std::max(source.y1, source.y2));
    // Starts at the cell holding the first row: with a side of 1024 and y1 = 1500 that is 1024.
    // Cells always lie on multiples of the side, so different source parts ask for the same tiles.
    for (long long ty = y1 / side * side; ty <= y2; ty += side)
        for (long long tx = x1 / side * side; tx <= x2; tx += side)
        {
            MRectT<int> const cell(int(tx), int(ty), int(std::min<long long>(tx + side - 1, bitmap.Width - 1)),
                                   int(std::min<long long>(ty + side - 1, bitmap.Height - 1)));
            MOpenGLTexture* const tile = MOpenGLTexture::GetTile(bitmap, cell, *this);
            // A tile without a texture leaves a gap of its own size; the others are still drawn.
            if (tile == nullptr)
                continue;
            gl.BindTexture(GL_TEXTURE_2D, tile->Name);
            MDrawerOpenGLDetail::SetFilter(nearest);
            MDrawerOpenGLDetail::SetWrap(0);
            double const fx = tile->UsedFraction.x / tile->Size.x, fy = tile->UsedFraction.y / tile->Size.y;
            // The cell's edges in source pixels: each polygon is cut to them
            // (the corners carry both coordinate pairs, interpolated alike).
            double const bounds[4] = {double(cell.x1), double(cell.y1), double(cell.x2) + 1, double(cell.y2) + 1};
            for (int p = 0; p < polygonCount; ++p)
            {
                // Each of the four cuts adds at most one corner to a convex polygon, so a quad
                // ends with no more than eight and fits well within sixteen.
                Corner a[16], b[16];
                int n = cornersEach;
                std::copy(polygons + p * cornersEach, polygons + (p + 1) * cornersEach, a);
                for (int edge = 0; edge < 4 && n > 0; ++edge)
                {
                    auto value = [edge](Corner const& c)
                    {
                        // Edges 0 to 3 are left, top, right and bottom: even ones compare sx, odd
                        // ones sy, and the first two are lower limits.
                        return edge % 2 == 0 ? c.sx : c.sy;
                    };
                    double const limit = bounds[edge];
                    bool const lower = edge < 2;
                    auto inside = [&](Corner const& c)
                    {
                        return lower ? value(c) >= limit : value(c) <= limit;
                    };
                    int m = 0;
                    for (int i = 0; i < n; ++i)
                    {
                        Corner const& from = a[i];
                        Corner const& to = a[(i + 1) % n];
                        if (inside(from))
                            b[m++] = from;
                        // One end inside and one outside means that their values differ, so the
                        // division is never by zero. Going from 0 to 200 with a limit of 128 gives
                        // t = 0.64, and the same t moves the screen position, so neighbouring
                        // tiles meet along one line.
                        if (inside(from) != inside(to))
                        {
                            double const t = (limit - value(from)) / (value(to) - value(from));
                            b[m++] = {from.x + t * (to.x - from.x), from.y + t * (to.y - from.y),
                                      from.sx + t * (to.sx - from.sx), from.sy + t * (to.sy - from.sy)};
                        }
                    }
                    std::copy(b, b + m, a);
                    n = m;
                }
                // Fewer than three corners enclose no area: the polygon misses this cell or only
                // touches it.
                if (n < 3)
                    continue;
                gl.Begin(GL_POLYGON);
                for (int i = 0; i < n; ++i)
                {
                    // The tile's texture starts at the cell's own corner, so that corner is taken
                    // off before scaling.
                    gl.TexCoord2f(float((a[i].sx - cell.x1) * fx), float((a[i].sy - cell.y1) * fy));
                    gl.Vertex2f(float(a[i].x), float(a[i].y));
                }
                gl.End();
            }
            gl.BindTexture(GL_TEXTURE_2D, 0);
        }
}

namespace MDrawerOpenGLDetail
{
// The texture of the part source of a bitmap drawn without repeat, or null
// when it must be drawn in tiles: the whole bitmap when it fits one
// texture, a sub-texture (source rewritten) when the part fits.
MOpenGLTexture* PartTexture(MBitmap& bitmap, MRectT<int>& source, MDrawerOpenGL& drawer, bool& tiled)
{
    bool const inside =
        !source.IsEmpty() && source.x1 >= 0 && source.y1 >= 0 && source.x2 < bitmap.Width && source.y2 < bitmap.Height;
    // A large bitmap can still use one texture when the wanted part lies wholly inside it and fits
    // by itself. A part reaching outside such a bitmap is always drawn in tiles.
    tiled = !MOpenGLTexture::Fits(MVector2DT<int>(bitmap.Width, bitmap.Height)) &&
            !(inside && MOpenGLTexture::Fits(MVector2DT<int>(source.GetWidth(), source.GetHeight())));
    // Null has two meanings, told apart by tiled: draw in tiles, or no texture was obtained.
    // Callers must look at both.
    return tiled ? nullptr : MOpenGLTexture::Get(bitmap, source, drawer, 0);
}
} // namespace MDrawerOpenGLDetail

namespace
{
// The quad of an unrotated blit: dest's edges half a unit outside its
// corner pixels, source's pixel edges.
template <class Rect>
void MDrawerOpenGLQuad(Rect const& dest, MRectT<int> const& source, double (*out)[4])
{
    // Corners run clockwise from the top left, each holding the screen x and y and then the source
    // x and y. RotatedBlt replaces the screen half and uses only the source half.
    double const q[4][4] = {
        {double(dest.x1) - 0.5, double(dest.y1) - 0.5, double(source.x1), double(source.y1)},
        {double(dest.x2) + 0.5, double(dest.y1) - 0.5, double(source.x2) + 1, double(source.y1)},
        {double(dest.x2) + 0.5, double(dest.y2) + 0.5, double(source.x2) + 1, double(source.y2) + 1},
        {double(dest.x1) - 0.5, double(dest.y2) + 0.5, double(source.x1), double(source.y2) + 1},
    };
    std::copy(&q[0][0], &q[0][0] + 16, &out[0][0]);
}
} // namespace

void MDrawerOpenGL::PaintQuadTiles(MRectT<double> const& dest, MBitmap& bitmap, MRectT<int> const& source,
                                   MColorOp::Enum op, bool nearest)
{
    UpdateBeforeDrawing();
    MSetGLOp(op);
    double quad[4][4];
    MDrawerOpenGLQuad(dest, source, quad);
    Corner corners[4];
    for (int i = 0; i < 4; ++i)
        corners[i] = {quad[i][0], quad[i][1], quad[i][2], quad[i][3]};
    PaintTiles(bitmap, source, corners, 1, 4, nearest);
}

template <class Rect>
void MDrawerOpenGL::BlitPart(Rect const& dest, MBitmap& bitmap, MRectT<int> source, MColorOp::Enum op)
{
    namespace D = MDrawerOpenGLDetail;
    // PartTexture may rewrite source to fit a sub-texture, while the tiles are looked up by
    // positions in the bitmap, so the rectangle is kept as it came.
    MRectT<int> const whole = source;
    bool tiled = false;
    MOpenGLTexture* const texture = D::PartTexture(bitmap, source, *this, tiled);
    if (!tiled)
        PaintGLTexture(dest, source, texture, op);
    else
        PaintQuadTiles(MRectT<double>(dest.x1, dest.y1, dest.x2, dest.y2), bitmap, whole, op,
                       D::Nearest(bitmap.Flags.Contains(MBaseBitmap::NearestWhenEnlarged), whole, dest));
}

void MDrawerOpenGL::PaintRepeats(MRectT<int> const& dest, MBitmap& bitmap, MRectT<int> const& source, int stretch,
                                 MColorOp::Enum op)
{
    long long const w = source.GetWidth(), h = source.GetHeight();
    // Only the copies that meet the clip are drawn, so their number is
    // bounded by the frame, not by dest.
    long long const cx1 = std::max<long long>(dest.x1, ClipRect.x1), cx2 = std::min<long long>(dest.x2, ClipRect.x2);
    long long const cy1 = std::max<long long>(dest.y1, ClipRect.y1), cy2 = std::min<long long>(dest.y2, ClipRect.y2);
    if (cx2 < cx1 || cy2 < cy1)
        return;
    // A stretched axis takes one step as long as dest, so it has a single copy; stretch 1 is
    // across, 2 is down, and 0 repeats both ways.
    long long const stepX = stretch == 1 ? (long long)dest.x2 - dest.x1 + 1 : w;
    long long const stepY = stretch == 2 ? (long long)dest.y2 - dest.y1 + 1 : h;
    // Skips whole copies left of the clip without shifting the pattern: with dest at 0, copies 300
    // wide and a clip from 1000, the first one drawn starts at 900.
    long long const firstX = dest.x1 + (cx1 - dest.x1) / stepX * stepX;
    long long const firstY = dest.y1 + (cy1 - dest.y1) / stepY * stepY;
    for (long long y = firstY; y <= cy2; y += stepY)
        for (long long x = firstX; x <= cx2; x += stepX)
        {
            // The last copy is cut at dest's edge. If dest ends at 999 and a copy starts at 900,
            // it is 100 columns wide and shows only the first 100 source columns, unscaled.
            long long const cols = std::min<long long>(stepX, dest.x2 - x + 1);
            long long const rows = std::min<long long>(stepY, dest.y2 - y + 1);
            MRectT<int> const piece(int(x), int(y), int(x + cols - 1), int(y + rows - 1));
            MRectT<int> const part(source.x1, source.y1, stretch == 1 ? source.x2 : int(source.x1 + cols - 1),
                                   stretch == 2 ? source.y2 : int(source.y1 + rows - 1));
            BlitPart(piece, bitmap, part, op);
        }
}

// --- blits ------------------------------------------------------------------

void MDrawerOpenGL::RepeatBlt(char const* place, MRectT<int> const& dest, MBitmap& source,
                              MRectT<int> const& sourceRect, unsigned char opacity, MColorOp::Enum op, int stretch)
{
    namespace D = MDrawerOpenGLDetail;
    MCatchAll(place,
              [&]
              {
                  // A source rectangle reaching outside the bitmap repeats
                  // what the bitmap has; an empty one draws nothing.
                  MRectT<int> const area = D::CutToBitmap(sourceRect, source);
                  if (area.IsEmpty() || dest.IsEmpty())
                      return;
                  MOpenGL().Color4ub(255, 255, 255, opacity);
                  // The GL can repeat only a whole texture. An area too large for one is laid out
                  // copy by copy instead.
                  if (!MOpenGLTexture::Fits(MVector2DT<int>(area.GetWidth(), area.GetHeight())))
                  {
                      PaintRepeats(dest, source, area, stretch, op);
                      return;
                  }
                  // The texture repeats: along a stretched axis it spans the
                  // area once, along the others dest's extent of it.
                  MRectT<int> rect = area;
                  MOpenGLTexture* const texture = MOpenGLTexture::Get(source, rect, *this, 1);
                  // The rectangle starts at 0 because the texture stands for the area alone. An
                  // area 64 wide under a dest 200 wide asks for columns 0..199 and so appears
                  // 3.125 times; a stretched axis asks for 0..63 once.
                  PaintGLTexture(dest,
                                 MRectT<int>(0, 0, stretch == 1 ? area.x2 - area.x1 : dest.x2 - dest.x1,
                                             stretch == 2 ? area.y2 - area.y1 : dest.y2 - dest.y1),
                                 texture, op, 1);
              });
}

void MDrawerOpenGL::PatBltFromRect(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                   MColorOp::Enum op)
{
    RepeatBlt("MDrawerOpenGL::PatBlt", dest, source, sourceRect, opacity, op, 0);
}

void MDrawerOpenGL::BitBlt(MRectT<int> dest, MBitmap& source, MVector2DT<int> point, unsigned char opacity,
                           MColorOp::Enum op)
{
    namespace D = MDrawerOpenGLDetail;
    MCatchAll("MDrawerOpenGL::BitBlt",
              [&]
              {
                  if (!D::FitBlock(dest, point, source.Width, source.Height))
                      return;
                  MOpenGL().Color4ub(255, 255, 255, opacity);
                  // Built from the fitted dest, so both rectangles have the same size and nothing
                  // is scaled.
                  MRectT<int> const area(point.x, point.y, point.x + dest.x2 - dest.x1, point.y + dest.y2 - dest.y1);
                  BlitPart(dest, source, area, op);
              });
}

void MDrawerOpenGL::AlphaMask(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color,
                              MColorOp::Enum op)
{
    namespace D = MDrawerOpenGLDetail;
    MCatchAll("MDrawerOpenGL::AlphaMask",
              [&]
              {
                  // The clip is tested first, so a mask wholly outside it, such as a glyph of
                  // scrolled text, does not ask for a texture.
                  if (!D::Meets(dest, ClipRect) || !D::FitBlock(dest, point, mask.Width, mask.Height))
                      return;
                  MOpenGL().Color4ub(color.R, color.G, color.B, color.A);
                  MOpenGLTexture* const texture = MOpenGLTexture::Get(mask, *this);
                  PaintGLTexture(
                      dest, MRectT<int>(point.x, point.y, point.x + dest.x2 - dest.x1, point.y + dest.y2 - dest.y1),
                      texture, op);
              });
}

void MDrawerOpenGL::StretchBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                               MColorOp::Enum op)
{
    MCatchAll("MDrawerOpenGL::StretchBlt",
              [&]
              {
                  MOpenGL().Color4ub(255, 255, 255, opacity);
                  BlitPart(dest, source, sourceRect, op);
              });
}

void MDrawerOpenGL::StretchBltF(MRectT<double> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                MColorOp::Enum op)
{
    MCatchAll("MDrawerOpenGL::StretchBlt",
              [&]
              {
                  MOpenGL().Color4ub(255, 255, 255, opacity);
                  BlitPart(dest, source, sourceRect, op);
              });
}

void MDrawerOpenGL::StretchBltH(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                MColorOp::Enum op)
{
    RepeatBlt("MDrawerOpenGL::StretchBltH", dest, source, sourceRect, opacity, op, 1);
}

void MDrawerOpenGL::StretchBltV(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                MColorOp::Enum op)
{
    RepeatBlt("MDrawerOpenGL::StretchBltV", dest, source, sourceRect, opacity, op, 2);
}

void MDrawerOpenGL::RotatedBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, float angle,
                               unsigned char opacity, MColorOp::Enum op)
{
    namespace D = MDrawerOpenGLDetail;
    MCatchAll("MDrawerOpenGL::RotatedBlt",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  gl.Color4ub(255, 255, 255, opacity);
                  MRectT<int> rect = sourceRect;
                  bool tiled = false;
                  MOpenGLTexture* const texture = D::PartTexture(source, rect, *this, tiled);
                  if (texture == nullptr && !tiled)
                      return;
                  UpdateBeforeDrawing();
                  MSetGLOp(op);
                  // The angle is in radians. As y grows downward, a positive angle turns the image
                  // counter-clockwise on the screen: at a quarter turn the offset (10, 0) becomes
                  // (0, -10).
                  double const s = std::sin(double(angle)), c = std::cos(double(angle));
                  double const cx = (double(dest.x1) + dest.x2) / 2, cy = (double(dest.y1) + dest.y2) / 2;
                  // Half the full extent, with the last pixel counted: columns 0..9 have their
                  // centre at 4.5 and a half width of 5, so the unrotated edges lie at -0.5 and
                  // 9.5.
                  double const hw = (double(dest.x2) - dest.x1 + 1) / 2, hh = (double(dest.y2) - dest.y1 + 1) / 2;
                  double const offsets[4][2] = {{-hw, -hh}, {hw, -hh}, {hw, hh}, {-hw, hh}};
                  // In the tiled case there is no texture to ask, so the flag is read from the
                  // bitmap itself.
                  bool const flagged = tiled ? source.Flags.Contains(MBaseBitmap::NearestWhenEnlarged)
                                             : texture->Has(MOpenGLTexture::NearestWhenEnlarged);
                  bool const nearest = D::Nearest(flagged, rect, dest);
                  if (tiled)
                  {
                      double quad[4][4];
                      MDrawerOpenGLQuad(dest, sourceRect, quad);
                      Corner corners[4];
                      for (int i = 0; i < 4; ++i)
                      {
                          double const dx = offsets[i][0], dy = offsets[i][1];
                          // The corners turn on the screen but keep their source positions, so
                          // PaintTiles can cut along cell edges in the upright source and still
                          // get the turned pieces.
                          corners[i] = {cx + dx * c + dy * s, cy - dx * s + dy * c, quad[i][2], quad[i][3]};
                      }
                      PaintTiles(source, sourceRect, corners, 1, 4, nearest);
                      return;
                  }
                  gl.BindTexture(GL_TEXTURE_2D, texture->Name);
                  D::SetFilter(nearest);
                  D::SetWrap(0);
                  float const fx = float(texture->UsedFraction.x / texture->Size.x);
                  float const fy = float(texture->UsedFraction.y / texture->Size.y);
                  float const u[4] = {fx * float(rect.x1), fx * float(rect.x2 + 1), fx * float(rect.x2 + 1),
                                      fx * float(rect.x1)};
                  float const v[4] = {fy * float(rect.y1), fy * float(rect.y1), fy * float(rect.y2 + 1),
                                      fy * float(rect.y2 + 1)};
                  gl.Begin(GL_QUADS);
                  for (int i = 0; i < 4; ++i)
                  {
                      double const dx = offsets[i][0], dy = offsets[i][1];
                      gl.TexCoord2f(u[i], v[i]);
                      gl.Vertex2f(float(cx + dx * c + dy * s), float(cy - dx * s + dy * c));
                  }
                  gl.End();
                  gl.BindTexture(GL_TEXTURE_2D, 0);
              });
}

void MDrawerOpenGL::StretchBltArc(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, double angle1,
                                  double angle2, unsigned char opacity, MColorOp::Enum op)
{
    namespace D = MDrawerOpenGLDetail;
    MCatchAll("MDrawerOpenGL::StretchBltArc",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  gl.Color4ub(255, 255, 255, opacity);
                  MRectT<int> rect = sourceRect;
                  bool tiled = false;
                  MOpenGLTexture* const texture = D::PartTexture(source, rect, *this, tiled);
                  if (texture == nullptr && !tiled)
                      return;
                  UpdateBeforeDrawing();
                  MSetGLOp(op);
                  bool const flagged = tiled ? source.Flags.Contains(MBaseBitmap::NearestWhenEnlarged)
                                             : texture->Has(MOpenGLTexture::NearestWhenEnlarged);
                  bool const nearest = D::Nearest(flagged, rect, dest);
                  // ArcFan writes at most ten points: the centre, two edge points and seven octant
                  // ends.
                  D::ArcPoint fan[12];
                  if (tiled)
                  {
                      // The fan in source pixels, drawn triangle by triangle
                      // on the tiles.
                      int const n = D::ArcFan(dest, angle1, angle2, float(sourceRect.x1), float(sourceRect.x2 + 1),
                                              float(sourceRect.y1), float(sourceRect.y2 + 1), fan);
                      // The tile cut needs convex polygons, and a sector of more than half a turn
                      // is not convex, so the fan is split into triangles around the centre. Ten
                      // points make eight triangles.
                      Corner triangles[10][3];
                      int count = 0;
                      for (int i = 1; i + 1 < n; ++i, ++count)
                      {
                          D::ArcPoint const* p[3] = {&fan[0], &fan[i], &fan[i + 1]};
                          for (int k = 0; k < 3; ++k)
                              triangles[count][k] = {p[k]->x, p[k]->y, p[k]->u, p[k]->v};
                      }
                      PaintTiles(source, sourceRect, &triangles[0][0], count, 3, nearest);
                      return;
                  }
                  float const fx = float(texture->UsedFraction.x / texture->Size.x);
                  float const fy = float(texture->UsedFraction.y / texture->Size.y);
                  // Here the fan is asked for in texture coordinates, so u and v go to the GL
                  // unchanged.
                  int const n = D::ArcFan(dest, angle1, angle2, fx * float(rect.x1), fx * float(rect.x2 + 1),
                                          fy * float(rect.y1), fy * float(rect.y2 + 1), fan);
                  if (n == 0)
                      return;
                  gl.BindTexture(GL_TEXTURE_2D, texture->Name);
                  D::SetFilter(nearest);
                  D::SetWrap(0);
                  gl.Begin(GL_TRIANGLE_FAN);
                  for (int i = 0; i < n; ++i)
                  {
                      gl.TexCoord2f(fan[i].u, fan[i].v);
                      gl.Vertex2f(float(fan[i].x), float(fan[i].y));
                  }
                  gl.End();
                  gl.BindTexture(GL_TEXTURE_2D, 0);
              });
}

// --- text and points --------------------------------------------------------

void MDrawerOpenGL::AlignedTextOutCore(MFont& font, MRectT<int> rect, MStringT<60> const& text, MSet<char> flags,
                                       MColor color, MColorOp::Enum op)
{
    MCatchAll("MDrawerOpenGL::AlignedTextOut",
              [&]
              {
                  if (font.Processor == nullptr)
                      return;
                  MRenderingStringSource source(text, &font);
                  MRenderingDrawer walker(rect, source, flags);
                  MRenderingNextParams item;
                  // Steps without a mask draw nothing, but the walk goes on. Each glyph goes
                  // through AlphaMask, which drops those outside the clip.
                  while (walker.GetNext(item))
                      if (item.Mask != nullptr)
                          AlphaMask(MRectT<int>(item.X, item.Y, item.X + item.Mask->Width - 1,
                                                item.Y + item.Mask->Height - 1),
                                    *item.Mask, MVector2DT<int>(0, 0), color, op);
              });
}

void MDrawerOpenGL::SetPixel(MVector2DT<int> const& point, MColor color)
{
    MCatchAll("MDrawerOpenGL::SetPixel",
              [&]
              {
                  MOpenGLFunctions& gl = MOpenGL();
                  UpdateBeforeDrawing();
                  gl.Color4ub(color.R, color.G, color.B, color.A);
                  // Sets the blending itself, since a point takes no colour operation and the last
                  // draw may have left another one. The half-pixel shift of the frame puts the
                  // point on its pixel's centre.
                  gl.BlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                  gl.Begin(GL_POINTS);
                  gl.Vertex2i(point.x, point.y);
                  gl.End();
              });
}

// --- release ----------------------------------------------------------------

void MDrawerOpenGL::ReleaseTextures()
{
    // The lock is held from the count to the clearing; a name queued by another thread in between
    // would otherwise be removed from the queue without being deleted.
    MLockerT<1> locker(MGlobalsInstance.textureLock, true, 1);
    MStaticList<unsigned int, 0>& queue = MGlobalsInstance.textureDeletionQueue;
    if (queue.GetCount() == 0)
        return;
    MOpenGL().DeleteTextures(queue.GetCount(), queue.GetData());
    queue.Clear(false, false);
}

void MDrawerOpenGL::ReleaseGlobals()
{
    MCatchAll("MDrawerOpenGL::ReleaseGlobals",
              []
              {
                  MGlobalBitmapRepository().ForEach(
                      [](MStringT<60> const&, MBitmapOnDemand& item)
                      {
                          // Items not loaded are passed over, so the walk does not touch bitmaps
                          // that were never used.
                          if (item.loaded != 0)
                              item.bitmap.DeleteTexture();
                      });
                  // Under the lock of the list, which workers' image
                  // destructors take too: the walk never sees a record half
                  // removed.
                  MLockerT<1> locker(MGlobalsInstance.textureLock, true, 1);
                  MStaticList<MOpenGLTexture*, 0>& live = MGlobalsInstance.liveTextures;
                  // Takes records from the end until none is left. The loop ends only because
                  // deleting a record, directly or through its owner, takes it off this list.
                  while (live.GetCount() > 0)
                  {
                      MOpenGLTexture* const record = live[live.GetCount() - 1];
                      // An owner that holds a texture gives it up itself, so its pointer does not
                      // outlive the record. A record without such an owner is deleted directly.
                      if (record->Owner != nullptr && record->Owner->Texture != nullptr)
                          record->Owner->DeleteTexture();
                      else
                          delete record;
                  }
              });
    // Comes after the texture clean-up above, so the shared context is released last.
    if (MSharedContextRelease* const shared = MSharedContextRelease::Installed.Get())
        shared->Release();
}
