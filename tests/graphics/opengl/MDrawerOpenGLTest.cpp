// The OpenGL drawer's frame, state, blend mapping and blits as the GL calls
// they make, read from a recording function table (no context).
#include "RecordingGL.h"

#include "bitmap/MBitmap.h"
#include "fonts/MFont.h"
#include "geometry/MPolygon.h"
#include "mask/MAlphaMask.h"
#include "opengl/MDrawerOpenGL.h"
#include "opengl/MOpenGLTexture.h"
#include "runtime/MException.h"

#include <GL/glext.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace MDrawerOpenGLTest
{
using RecordingGLSupport::Call;
using RecordingGLSupport::RecordingGL;

// Builds an expected call in the recorder's own text form: the arguments go through the same
// Call::Text() as a recorded call, and the three other fields stay empty. Enums, ints and floats
// all become doubles here, so a float argument must be written as a float constant to compare
// equal.
std::string T(char const* name, std::initializer_list<double> args)
{
    return Call{name, std::vector<double>(args), {}, {}, {}}.Text();
}

// Clamps n to the list's length, so a recording that is too short comes back whole and fails the
// comparison, instead of forming an iterator before the beginning.
std::vector<std::string> Last(std::vector<std::string> const& texts, std::size_t n)
{
    return std::vector<std::string>(texts.end() - std::ptrdiff_t(std::min(n, texts.size())), texts.end());
}

// A window that records what the drawer asks of it.
struct StubWindow : MOpenGLWindow
{
    // Each call adds one entry, so the vector shows the answer given for each frame, in frame
    // order.
    void SetFullRepaint(bool full) override { repaints.push_back(full); }
    bool TakesInput() override { return takesInput; }
    MColor GetInactiveColor() override { return inactive; }
    std::vector<bool> repaints;
    bool takesInput = true;
    MColor inactive;
};

// Red grows by 20 per column and green by 20 per row, so neighbouring pixels differ. The values
// stay distinct up to 13 columns or rows (12 * 20 = 240); beyond that the byte wraps.
MBitmap Opaque(int w, int h)
{
    MBitmap b(MVector2DT<int>(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            b.PixelAt(x, y) = MColor(std::uint8_t(x * 20), std::uint8_t(y * 20), 7, 255);
    return b;
}

// The texture coordinate and vertex pairs of the last quad drawn.
std::vector<std::string> Quad(RecordingGL const& gl)
{
    // A textured quad is 10 calls: Begin, four pairs of TexCoord2f and Vertex2f, End. In the
    // result, index 0 is Begin, odd indexes up to 7 are texture coordinates and even ones up to 8
    // are vertices, so [5] is the texture coordinate of the third corner, bottom right.
    std::vector<std::string> texts = gl.Texts({"Begin", "TexCoord2f", "Vertex2f", "End"});
    return Last(texts, 10);
}

TEST(MDrawerOpenGLFrame, UnscaledFrameSetsSizesViewportProjectionAndState)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    StubWindow window;
    drawer.Window = &window;
    drawer.StartPainting(MVector2DT<int>(300, 200), MVector2DT<double>(1.0, 1.0));
    EXPECT_EQ(drawer.GetWidth(), 300);
    EXPECT_EQ(drawer.GetHeight(), 200);
    // Rectangles include their last column and row, so a frame of 300 x 200 has the clip 0..299 by
    // 0..199.
    EXPECT_EQ(drawer.GetClipRect(), MRectT<int>(0, 0, 299, 199));
    EXPECT_EQ(drawer.Scaled, 0);
    // The first box follows from the clip 0..299 by 0..199 extended by one pixel: width 299 - 0 +
    // 2 = 301, height 201, and bottom 200 - 199 - 2 = -1, because GL counts rows from the bottom.
    // The second box is the frame itself and limits the clear. The half-pixel translation puts
    // integer coordinates on pixel centres.
    std::vector<std::string> const expected = {
        T("Scissor", {0, -1, 301, 201}), // the clip, then the frame's box
        T("Viewport", {0, 0, 300, 200}),
        T("Scissor", {0, 0, 300, 200}),
        T("ClearColor", {0, 0, 0, 1}),
        T("Clear", {GL_COLOR_BUFFER_BIT}),
        T("MatrixMode", {GL_PROJECTION}),
        T("LoadIdentity", {}),
        T("Ortho", {0, 300, 200, 0, 0, 1}),
        T("MatrixMode", {GL_MODELVIEW}),
        T("LoadIdentity", {}),
        T("Translatef", {0.5, 0.5, 0}),
        T("Disable", {GL_DEPTH_TEST}),
        T("Disable", {GL_STENCIL_TEST}),
        T("Enable", {GL_SCISSOR_TEST}),
        T("Enable", {GL_BLEND}),
        T("Enable", {GL_POINT_SMOOTH}),
        T("Enable", {GL_LINE_SMOOTH}),
        T("Disable", {GL_POLYGON_SMOOTH}),
        T("Hint", {GL_LINE_SMOOTH_HINT, GL_NICEST}),
        T("Hint", {GL_POLYGON_SMOOTH_HINT, GL_NICEST}),
        T("Enable", {GL_TEXTURE_2D}),
        T("TexEnvi", {GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE}),
        T("EnableClientState", {GL_VERTEX_ARRAY}),
        T("DisableClientState", {GL_COLOR_ARRAY}),
    };
    // Without a name filter the whole recording is compared, so an extra, missing or reordered
    // call fails here.
    EXPECT_EQ(gl.Texts(), expected);
    // No offscreen frame: every frame repaints the whole window.
    drawer.StartPainting(MVector2DT<int>(300, 200), MVector2DT<double>(1.0, 1.0));
    EXPECT_EQ(window.repaints, (std::vector<bool>{true, true}));

    // The first clip reaches one pixel beyond its right and bottom edges.
    gl.Forget();
    drawer.SetClipRect(MRectT<int>(10, 10, 19, 19));
    // Setting a clip makes no GL call by itself; the scissor box is set by the next primitive that
    // draws.
    EXPECT_TRUE(gl.Texts().empty());
    drawer.FillRectangle(MRectT<int>(0, 0, 5, 5), MColor(1, 2, 3, 4), MColorOp::AlphaBlend);
    // GL's y is the bottom edge counted from below: 200 - 19 - 2 = 179. The width is 19 - 10 + 2 =
    // 11, one more than the ten columns of the clip.
    EXPECT_EQ(gl.Texts({"Scissor"}), (std::vector<std::string>{T("Scissor", {10, 200 - 19 - 2, 11, 11})}));
    // The same clip again changes nothing; the next primitive sets no box.
    drawer.SetClipRect(MRectT<int>(10, 10, 19, 19));
    drawer.FillRectangle(MRectT<int>(0, 0, 5, 5), MColor(1, 2, 3, 4), MColorOp::AlphaBlend);
    // The recording was not forgotten in between, so the count still holds the box of the first
    // fill and shows that the second added none.
    EXPECT_EQ(gl.Named("Scissor").size(), 1u);
}

TEST(MDrawerOpenGLFrame, ScaledFrameDrawsUnitsOnTwiceThePixels)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(300, 200), MVector2DT<double>(2.0, 2.0));
    // Width and height are reported in pixels, 300 * 2 and 200 * 2, while the projection below
    // keeps the 300 x 200 units that callers draw in.
    EXPECT_EQ(drawer.GetWidth(), 600);
    EXPECT_EQ(drawer.GetHeight(), 400);
    EXPECT_EQ(drawer.Scaled, 1);
    std::vector<std::string> const texts = gl.Texts({"Viewport", "Ortho"});
    EXPECT_EQ(texts, (std::vector<std::string>{T("Viewport", {0, 0, 600, 400}), T("Ortho", {0, 300, 200, 0, 0, 1})}));
    gl.Forget();
    drawer.SetClipRect(MRectT<int>(10, 10, 19, 19));
    drawer.SetPixel(MVector2DT<int>(12, 12), MColor(9, 9, 9, 9));
    // The box is in pixels: left 10 * 2 = 20, right 19 * 2 = 38, so 38 - 20 + 1 = 19 wide, and its
    // bottom is 400 - 38 - 1 = 361. The extra pixel of the unscaled box is not added here.
    EXPECT_EQ(gl.Texts({"Scissor"}), (std::vector<std::string>{T("Scissor", {20, 361, 19, 19})}));
}

TEST(MDrawerOpenGLFrame, AnEmptyClipLetsNothingThrough)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(50, 40), MVector2DT<double>(1.0, 1.0));
    // Both clips need a case of their own before the usual arithmetic. The first would give a
    // width of -1 - 0 + 2 = 1 and let a pixel through; the second would give 10 - 30 + 2 = -18,
    // and GL rejects a negative size and keeps the previous box.
    for (MRectT<int> clip : {MRectT<int>(0, 0, -1, -1), MRectT<int>(30, 30, 10, 10)})
    {
        gl.Forget();
        drawer.SetClipRect(clip);
        drawer.FillRectangle(MRectT<int>(0, 0, 5, 5), MColor(1, 2, 3, 4), MColorOp::AlphaBlend);
        EXPECT_EQ(gl.Texts({"Scissor"}), (std::vector<std::string>{T("Scissor", {0, 0, 0, 0})}));
    }
}

TEST(MDrawerOpenGLFrame, OffscreenFrameReportsItsStorageAndIsGivenUpWhenIncomplete)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    StubWindow window;
    drawer.Window = &window;
    // Non-zero names are what selects the offscreen path. The numbers are arbitrary, as the
    // recorder has no real objects behind them.
    drawer.FrameBuffer = 7;
    drawer.FrameTexture = 8;
    drawer.StartPainting(MVector2DT<int>(100, 50), MVector2DT<double>(1.0, 1.0));
    std::vector<std::string> const made = {
        T("BindFramebuffer", {GL_FRAMEBUFFER, 7}),
        T("BindTexture", {GL_TEXTURE_2D, 8}),
        T("TexImage2D", {GL_TEXTURE_2D, 0, GL_RGB, 100, 50, 0, GL_RGB, GL_UNSIGNED_BYTE}),
        T("BindTexture", {GL_TEXTURE_2D, 0}),
        T("FramebufferTexture2D", {GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 8, 0}),
        T("DrawBuffers", {1, GL_COLOR_ATTACHMENT0}),
        T("CheckFramebufferStatus", {GL_FRAMEBUFFER}),
    };
    // The order matters: the texture gets its storage before it is attached, and the status is
    // asked for last, when the attachment and draw buffer are set.
    EXPECT_EQ(gl.Texts({"BindFramebuffer", "BindTexture", "TexImage2D", "FramebufferTexture2D", "DrawBuffers",
                        "CheckFramebufferStatus"}),
              made);
    // Drawn offscreen: no clear of the window.
    EXPECT_TRUE(gl.Named("Clear").empty());

    // The frame is stretched onto the window at the end.
    gl.Forget();
    drawer.FinishPainting();
    std::vector<std::string> const shown = {
        T("Begin", {GL_QUADS}),   T("TexCoord2f", {0, 1}),
        T("Vertex2f", {0, 0}),    T("TexCoord2f", {1, 1}),
        T("Vertex2f", {100, 0}),  T("TexCoord2f", {1, 0}),
        T("Vertex2f", {100, 50}), T("TexCoord2f", {0, 0}),
        T("Vertex2f", {0, 50}),   T("End", {}),
    };
    // The v coordinate runs from 1 at the window's top to 0 at its bottom, because a texture's
    // first row is the bottom of what was rendered into it, while the projection has y growing
    // downwards.
    EXPECT_EQ(Quad(gl), shown);
    // The window's own framebuffer is bound again before the quad, and source times one plus
    // destination times zero makes the frame replace what the window showed.
    EXPECT_EQ(gl.Texts({"BindFramebuffer", "BlendFunc"}),
              (std::vector<std::string>{T("BindFramebuffer", {GL_FRAMEBUFFER, 0}), T("BlendFunc", {GL_ONE, GL_ZERO})}));

    // Same size again: 1, and the window repaints only its dirty region.
    drawer.StartPainting(MVector2DT<int>(100, 50), MVector2DT<double>(1.0, 1.0));
    // Power-of-two storage of at least 64 when sizes must be powers of two.
    MDrawerOpenGL::NPOTTexturesSupported = false;
    // The result 2 stands for storage made anew: 100 x 50 no longer matches once sides are rounded
    // up, 100 to 128 and 50 to 64.
    EXPECT_EQ(drawer.UpdateFrameBuffer(), 2);
    EXPECT_EQ(drawer.FrameTextureSize, MVector2DT<int>(128, 64));
    // The flag is static and shared by all drawers, so it has to be set back before the next frame
    // is sized.
    MDrawerOpenGL::NPOTTexturesSupported = true;
    // An incomplete framebuffer is forgotten and the window drawn directly.
    gl.framebufferStatus.push_back(0);
    drawer.StartPainting(MVector2DT<int>(120, 50), MVector2DT<double>(1.0, 1.0));
    // One entry per StartPainting: true for new storage, false for the same size, true after
    // falling back to the window. The direct UpdateFrameBuffer calls add none.
    EXPECT_EQ(window.repaints, (std::vector<bool>{true, false, true}));
    EXPECT_EQ(drawer.FrameBuffer, 0u);
    EXPECT_EQ(drawer.FrameTexture, 0u);
    // With both names forgotten there is nothing to update, and 0 reports that.
    EXPECT_EQ(drawer.UpdateFrameBuffer(), 0);
}

TEST(MDrawerOpenGLFrame, InactiveWindowIsCoveredWithItsStylesColour)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    StubWindow window;
    drawer.Window = &window;
    // The cover needs both conditions: a window that takes no input and a colour whose alpha is
    // not 0. The first and last cases each break one of them.
    struct Case
    {
        bool takesInput;
        MColor cover;
        bool covered;
    } const cases[] = {
        {true, MColor(10, 20, 30, 128), false},
        {false, MColor(10, 20, 30, 128), true},
        {false, MColor(10, 20, 30, 0), false},
    };
    for (Case const& c : cases)
    {
        window.takesInput = c.takesInput;
        window.inactive = c.cover;
        drawer.StartPainting(MVector2DT<int>(30, 20), MVector2DT<double>(1.0, 1.0));
        // Drops the calls of StartPainting, so what is compared comes from FinishPainting alone.
        gl.Forget();
        drawer.FinishPainting();
        std::vector<std::string> const texts = gl.Texts({"Color4ub", "Vertex2f"});
        // The frame is 30 x 20 and the modelview matrix adds 0.5, so corners from -0.5 to 29.5 and
        // 19.5 land exactly on the pixel edges 0 to 30 and 0 to 20.
        std::vector<std::string> const cover = {T("Color4ub", {10, 20, 30, 128}), T("Vertex2f", {-0.5, -0.5}),
                                                T("Vertex2f", {29.5, -0.5}), T("Vertex2f", {29.5, 19.5}),
                                                T("Vertex2f", {-0.5, 19.5})};
        EXPECT_EQ(texts, c.covered ? cover : std::vector<std::string>()) << c.takesInput << int(c.cover.A);
    }
}

TEST(MDrawerOpenGLFrame, ClearForgetsSizesAndNamesButKeepsTheClip)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(30, 20), MVector2DT<double>(1.0, 1.0));
    drawer.SetClipRect(MRectT<int>(1, 2, 3, 4));
    drawer.FrameBuffer = 3;
    drawer.LinePointCount = 2;
    gl.Forget();
    drawer.Clear();
    // The framebuffer name is dropped without a GL call, so Clear neither deletes the object nor
    // needs a current context for it.
    EXPECT_TRUE(gl.Texts().empty());
    EXPECT_EQ(drawer.GetWidth(), 0);
    EXPECT_EQ(drawer.GetHeight(), 0);
    EXPECT_EQ(drawer.FrameBuffer, 0u);
    EXPECT_EQ(drawer.LinePointCount, 0);
    EXPECT_EQ(drawer.GetClipRect(), MRectT<int>(1, 2, 3, 4));
}

TEST(MSetGLOp, FiveOperationsHaveTheirOwnBlendAndEveryOtherValueAlphaBlends)
{
    RecordingGL gl;
    // The range runs past the named operations on both sides, so values without a name are shown
    // to alpha blend too.
    for (int op = -3; op <= 30; ++op)
    {
        gl.Forget();
        MSetGLOp(MColorOp::Enum(op));
        std::string expected = T("BlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA});
        if (op == MColorOp::Modulate)
            expected = T("BlendFunc", {GL_ZERO, GL_SRC_COLOR});
        else if (op == MColorOp::Copy)
            expected = T("BlendFunc", {GL_ONE, GL_ZERO});
        else if (op == MColorOp::Invert)
            expected = T("BlendFunc", {GL_ONE_MINUS_DST_COLOR, GL_ZERO});
        else if (op == MColorOp::Add)
            expected = T("BlendFunc", {GL_SRC_ALPHA, GL_ONE});
        else if (op == MColorOp::Subtract)
            expected = T("BlendFunc", {GL_ZERO, GL_ONE_MINUS_SRC_COLOR});
        // Exactly one call is expected per value. Neighbouring values often share the alpha blend,
        // so this also shows that the function is set again even when it has not changed.
        EXPECT_EQ(gl.Texts(), (std::vector<std::string>{expected})) << op;
    }
}

// --- blits ------------------------------------------------------------------

TEST(MDrawerOpenGLBlits, BitBltDrawsTheAreaTheBitmapHasFromThePoint)
{
    RecordingGL gl;
    MBitmap bitmap = Opaque(10, 10);
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(120, 120), MVector2DT<double>(1.0, 1.0));
    gl.Forget();
    // From (4, 4) a 10 x 10 bitmap has 6 x 6 pixels left, so the 100 x 100 destination is cut to 6
    // x 6: vertices from -0.5 to 5.5 and texture coordinates from 4 / 10 = 0.4 to 1.
    drawer.BitBlt(MRectT<int>(0, 0, 99, 99), bitmap, MVector2DT<int>(4, 4), 200, MColorOp::AlphaBlend);
    std::vector<std::string> const quad = {
        T("Begin", {GL_QUADS}),      T("TexCoord2f", {0.4f, 0.4f}),
        T("Vertex2f", {-0.5, -0.5}), T("TexCoord2f", {1, 0.4f}),
        T("Vertex2f", {5.5, -0.5}),  T("TexCoord2f", {1, 1}),
        T("Vertex2f", {5.5, 5.5}),   T("TexCoord2f", {0.4f, 1}),
        T("Vertex2f", {-0.5, 5.5}),  T("End", {}),
    };
    EXPECT_EQ(Quad(gl), quad);
    // The texture is multiplied by the current colour, so white keeps its colours and the opacity
    // of 200 travels in the alpha.
    EXPECT_EQ(gl.Texts({"Color4ub"}), (std::vector<std::string>{T("Color4ub", {255, 255, 255, 200})}));
    // Bound for the quad with a clamping wrap, and unbound after it.
    std::vector<std::string> const binds = gl.Texts({"BindTexture"});
    EXPECT_EQ(binds.back(), T("BindTexture", {GL_TEXTURE_2D, 0}));
    EXPECT_EQ(Last(gl.Texts({"TexParameteri"}), 2),
              (std::vector<std::string>{T("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE}),
                                        T("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE})}));
}

TEST(MDrawerOpenGLBlits, AMaskWhollyOutsideTheClipDrawsNothing)
{
    RecordingGL gl;
    MAlphaMask mask;
    mask.Create(MVector2DT<int>(8, 8));
    mask.Fill(200);
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    drawer.SetClipRect(MRectT<int>(50, 50, 60, 60));
    gl.Forget();
    drawer.AlphaMask(MRectT<int>(10, 10, 17, 17), mask, MVector2DT<int>(0, 0), MColor(1, 2, 3, 255),
                     MColorOp::AlphaBlend);
    // The test against the clip comes before the upload and the colour, so a mask outside it costs
    // no GL call at all.
    EXPECT_TRUE(gl.Texts().empty());
    // Columns and rows 55..62 cross the clip's last one, 60. A partial overlap is drawn, and the
    // scissor box does the cutting.
    drawer.AlphaMask(MRectT<int>(55, 55, 62, 62), mask, MVector2DT<int>(0, 0), MColor(1, 2, 3, 255),
                     MColorOp::AlphaBlend);
    EXPECT_EQ(gl.Named("Begin").size(), 1u);
    EXPECT_EQ(gl.Texts({"Color4ub"}), (std::vector<std::string>{T("Color4ub", {1, 2, 3, 255})}));
}

TEST(MDrawerOpenGLBlits, NearestFilteringOnlyWhenAFlaggedBitmapIsEnlargedBothWays)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    // With inclusive rectangles 0..9 is 10 pixels, the bitmap's own size, and 0..19 is 20. Both
    // axes must grow, so 20 x 10 stays linear even when flagged.
    struct Case
    {
        bool flagged;
        MRectT<int> dest;
        GLint filter;
    } const cases[] = {
        {true, MRectT<int>(0, 0, 9, 9), GL_LINEAR},    // own size
        {true, MRectT<int>(0, 0, 19, 19), GL_NEAREST}, // twice both ways
        {true, MRectT<int>(0, 0, 19, 9), GL_LINEAR},   // one way only
        {true, MRectT<int>(0, 0, 4, 4), GL_LINEAR},    // reduced
        {false, MRectT<int>(0, 0, 19, 19), GL_LINEAR}, // not flagged
    };
    for (Case const& c : cases)
    {
        // A new bitmap per case has no texture yet, so each case begins with an upload and no flag
        // carries over from the one before.
        MBitmap bitmap = Opaque(10, 10);
        if (c.flagged)
            bitmap.Flags.Include(MBaseBitmap::NearestWhenEnlarged);
        gl.Forget();
        drawer.StretchBlt(c.dest, bitmap, MRectT<int>(0, 0, 9, 9), 255, MColorOp::AlphaBlend);
        std::vector<std::string> const set = gl.Texts({"TexParameteri"});
        // The upload's linear filters, then the draw's choice for both.
        ASSERT_GE(set.size(), 4u);
        // The last four settings belong to the draw: two filters, then two wrap modes. Leaving out
        // the final two keeps the filters.
        std::vector<std::string> const draw(set.end() - 4, set.end() - 2);
        EXPECT_EQ(draw, (std::vector<std::string>{
                            T("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, double(c.filter)}),
                            T("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, double(c.filter)})}))
            << c.dest.x2 << " " << c.dest.y2 << " " << c.flagged;
    }
}

TEST(MDrawerOpenGLBlits, PatternRepeatsFromTheTopLeftCornerWithARepeatingWrap)
{
    RecordingGL gl;
    MBitmap bitmap = Opaque(4, 4);
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    gl.Forget();
    // The destination is 10 x 6 pixels and the pattern 4 x 4, so u runs to 10 / 4 = 2.5 and v to 6
    // / 4 = 1.5, starting from 0 at the top-left corner wherever the area lies.
    drawer.PatBltFromRect(MRectT<int>(20, 30, 29, 35), bitmap, MRectT<int>(0, 0, 3, 3), 255, MColorOp::AlphaBlend);
    std::vector<std::string> const quad = {
        T("Begin", {GL_QUADS}),      T("TexCoord2f", {0, 0}),
        T("Vertex2f", {19.5, 29.5}), T("TexCoord2f", {2.5, 0}),
        T("Vertex2f", {29.5, 29.5}), T("TexCoord2f", {2.5, 1.5}),
        T("Vertex2f", {29.5, 35.5}), T("TexCoord2f", {0, 1.5}),
        T("Vertex2f", {19.5, 35.5}), T("End", {}),
    };
    EXPECT_EQ(Quad(gl), quad);
    // Coordinates beyond 1 repeat the image only with this wrap; a clamping one would smear the
    // last column and row.
    EXPECT_EQ(Last(gl.Texts({"TexParameteri"}), 2),
              (std::vector<std::string>{T("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT}),
                                        T("TexParameteri", {GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT})}));
}

TEST(MDrawerOpenGLBlits, OneAxisStretchesTileTheOtherAxis)
{
    RecordingGL gl;
    MBitmap bitmap = Opaque(8, 4);
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    gl.Forget();
    // Columns 2..5 over 20 columns, rows 0..3 repeated over 10 rows: a
    // sub-texture of the band, v running to 10 / 4.
    drawer.StretchBltH(MRectT<int>(0, 0, 19, 9), bitmap, MRectT<int>(2, 0, 5, 3), 255, MColorOp::AlphaBlend);
    std::vector<std::string> quad = Quad(gl);
    EXPECT_EQ(quad[1], T("TexCoord2f", {0, 0}));
    // The stretched axis ends at 1 because the sub-texture holds just columns 2..5; on the
    // bitmap's own texture it would end at 6 / 8.
    EXPECT_EQ(quad[5], T("TexCoord2f", {1, 2.5}));
    gl.Forget();
    drawer.StretchBltV(MRectT<int>(0, 0, 19, 9), bitmap, MRectT<int>(0, 0, 7, 1), 255, MColorOp::AlphaBlend);
    quad = Quad(gl);
    // Here the axes change roles: two rows are stretched over 10, so v ends at 1, and 8 columns
    // repeat over 20, so u ends at 20 / 8 = 2.5.
    EXPECT_EQ(quad[5], T("TexCoord2f", {2.5, 1}));
}

TEST(MDrawerOpenGLBlits, ArcOfTheWholeTurnFansFromTheBottomCentreRoundAndBack)
{
    RecordingGL gl;
    MBitmap bitmap = Opaque(10, 10);
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    double const pi = 3.14159265358979323846;
    gl.Forget();
    drawer.StretchBltArc(MRectT<int>(0, 0, 10, 10), bitmap, MRectT<int>(0, 0, 9, 9), 0, 2 * pi, 255,
                         MColorOp::AlphaBlend);
    std::vector<std::string> const vertices = gl.Texts({"Vertex2f"});
    // The fan visits the corners and the middles of the sides, going left from the bottom. A
    // triangle fan does not close itself, so the starting point is given again at the end: ten
    // vertices, eight triangles.
    std::vector<std::string> const expected = {
        T("Vertex2f", {5, 5}),       T("Vertex2f", {5.5, 10.5}), // centre, bottom centre
        T("Vertex2f", {-0.5, 10.5}), T("Vertex2f", {-0.5, 5}),    T("Vertex2f", {-0.5, -0.5}),
        T("Vertex2f", {5, -0.5}),    T("Vertex2f", {10.5, -0.5}), T("Vertex2f", {10.5, 5}),
        T("Vertex2f", {10.5, 10.5}), T("Vertex2f", {5.5, 10.5}), // back to the bottom centre
    };
    EXPECT_EQ(vertices, expected);
    EXPECT_EQ(gl.Texts({"Begin"}), (std::vector<std::string>{T("Begin", {GL_TRIANGLE_FAN})}));
    // Swapped angles give the same fan; equal or nearly equal ones none.
    std::vector<std::string> const first = gl.Texts({"Vertex2f", "TexCoord2f"});
    gl.Forget();
    drawer.StretchBltArc(MRectT<int>(0, 0, 10, 10), bitmap, MRectT<int>(0, 0, 9, 9), 2 * pi, 0, 255,
                         MColorOp::AlphaBlend);
    EXPECT_EQ(gl.Texts({"Vertex2f", "TexCoord2f"}), first);
    // The second value differs by 1e-11, so the angles are compared with a tolerance and a sliver
    // is treated as an empty arc.
    for (double second : {1.0, 1.0 + 1e-11})
    {
        gl.Forget();
        drawer.StretchBltArc(MRectT<int>(0, 0, 10, 10), bitmap, MRectT<int>(0, 0, 9, 9), 1.0, second, 255,
                             MColorOp::AlphaBlend);
        EXPECT_TRUE(gl.Named("Begin").empty());
    }
}

TEST(MDrawerOpenGLBlits, QuarterTurnPutsTheImagesTopRightOnTheTopLeftCorner)
{
    RecordingGL gl;
    MBitmap bitmap = Opaque(10, 10);
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    gl.Forget();
    // A positive angle turns the image anticlockwise on the screen: its top-right corner moves to
    // the top left.
    drawer.RotatedBlt(MRectT<int>(0, 0, 9, 9), bitmap, MRectT<int>(0, 0, 9, 9), float(3.14159265358979323846 / 2), 255,
                      MColorOp::AlphaBlend);
    std::vector<Call> const coords = gl.Named("TexCoord2f");
    std::vector<Call> const corners = gl.Named("Vertex2f");
    // Stops the test here on a wrong count, since the lines below index the second corner.
    ASSERT_EQ(coords.size(), 4u);
    ASSERT_EQ(corners.size(), 4u);
    // The corner that takes texture (uR, vT), the image's top-right.
    EXPECT_EQ(coords[1].args, (std::vector<double>{1, 0}));
    // The cosine of a float quarter turn is not exactly 0, so the corner is compared with a
    // tolerance; at angle 0 below, exact text is enough.
    EXPECT_NEAR(corners[1].args[0], -0.5, 1e-5);
    EXPECT_NEAR(corners[1].args[1], -0.5, 1e-5);
    // At angle 0 the quad is the plain blit's.
    gl.Forget();
    drawer.RotatedBlt(MRectT<int>(0, 0, 9, 9), bitmap, MRectT<int>(0, 0, 9, 9), 0, 255, MColorOp::AlphaBlend);
    EXPECT_EQ(gl.Texts({"Vertex2f"}),
              (std::vector<std::string>{T("Vertex2f", {-0.5, -0.5}), T("Vertex2f", {9.5, -0.5}),
                                        T("Vertex2f", {9.5, 9.5}), T("Vertex2f", {-0.5, 9.5})}));
}

TEST(MDrawerOpenGLBlits, TextWithoutAFontProcessorDrawsNothing)
{
    RecordingGL gl;
    MFont font;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    gl.Forget();
    drawer.AlignedTextOutCore(font, MRectT<int>(0, 0, 99, 99), MStringT<60>("Hello"), MSet<char>(),
                              MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
    // The missing processor is noticed before colour or blending is set, so the GL state is left
    // as it was.
    EXPECT_TRUE(gl.Texts().empty());
}

TEST(MDrawerOpenGLBlits, SetPixelBlendsOnePointWhateverTheOperationBefore)
{
    RecordingGL gl;
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    MSetGLOp(MColorOp::Copy);
    gl.Forget();
    drawer.SetPixel(MVector2DT<int>(3, 4), MColor(5, 6, 7, 8));
    // SetPixel takes no operation and sets the alpha blend itself, so the Copy set above does not
    // leak in. The integer vertex needs no offset: the matrix moves (3, 4) to the pixel centre
    // (3.5, 4.5).
    EXPECT_EQ(gl.Texts(), (std::vector<std::string>{T("Color4ub", {5, 6, 7, 8}),
                                                    T("BlendFunc", {GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA}),
                                                    T("Begin", {GL_POINTS}), T("Vertex2i", {3, 4}), T("End", {})}));
}

// --- catch-alls -------------------------------------------------------------

std::vector<std::string> reports;
// Installed as a plain function, so it has no state of its own and collects into the namespace's
// vector. Characters are narrowed to char, which is enough for the ASCII texts compared here.
void Observe(MStringT<60> const& text)
{
    std::string s;
    for (int i = 0; i < text.GetLength(); ++i)
        s += char(char16_t(text[i]));
    reports.push_back(s);
}

TEST(MDrawerOpenGLBlits, UnexpectedExceptionsAreReportedWithTheSlotsPlace)
{
    RecordingGL gl;
    MBitmap bitmap = Opaque(10, 10);
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(100, 100), MVector2DT<double>(1.0, 1.0));
    MPolygonT<MVector2DT<double>> polygon;
    for (MVector2DT<double> p :
         {MVector2DT<double>(0, 0), MVector2DT<double>(5, 0), MVector2DT<double>(5, 5), MVector2DT<double>(0, 5)})
        polygon.Add(p);
    // The place depends on who catches the exception, not on who was called. BitBlt sets the
    // colour itself, but Begin happens inside PaintGLTexture, which reports under its own name;
    // likewise PatBltFromRect reports as PatBlt and StretchBltF as StretchBlt.
    struct Case
    {
        char const* call;
        std::function<void()> draw;
        char const* place;
    } const cases[] = {
        {"Color4ub",
         [&] {
             drawer.BitBlt(MRectT<int>(0, 0, 5, 5), bitmap, {0, 0}, 255, MColorOp::Copy);
         },
         "MDrawerOpenGL::BitBlt"},
        {"Begin",
         [&] {
             drawer.BitBlt(MRectT<int>(0, 0, 5, 5), bitmap, {0, 0}, 255, MColorOp::Copy);
         },
         "MDrawerOpenGL::PaintGLTexture"},
        {"Color4ub",
         [&] { drawer.PatBltFromRect(MRectT<int>(0, 0, 5, 5), bitmap, MRectT<int>(0, 0, 3, 3), 255, MColorOp::Copy); },
         "MDrawerOpenGL::PatBlt"},
        {"Color4ub",
         [&] { drawer.StretchBltF(MRectT<double>(0, 0, 5, 5), bitmap, MRectT<int>(0, 0, 3, 3), 255, MColorOp::Copy); },
         "MDrawerOpenGL::StretchBlt"},
        {"Begin",
         [&] {
             drawer.SetPixel({1, 1}, MColor());
         },
         "MDrawerOpenGL::SetPixel"},
        {"Begin",
         [&] {
             drawer.FillPolygonF(polygon, MColor(), MColorOp::AlphaBlend, {0, 0});
         },
         "MDrawerOpenGL::FillPolygon"},
        {"DrawArrays",
         [&] {
             drawer.FillCircle({50, 50}, 70, MColor(1, 1, 1, 255), MColorOp::AlphaBlend);
         },
         "MDrawerOpenGL::FillCircle"},
    };
    // The observer is shared state that outlives this test, so the previous one is kept and put
    // back after the loop.
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&Observe);
    for (Case const& c : cases)
    {
        reports.clear();
        // Names the GL function in which the recorder throws, replacing the choice of the case
        // before.
        gl.throwIn = c.call;
        c.draw();
        // Exactly one report is expected: an exception caught in an inner method must not be
        // reported again by its caller. The draw also has to return normally, or the loop would
        // end here.
        EXPECT_EQ(reports, (std::vector<std::string>{std::string("SYSTEM EXCEPTION! ") + c.place})) << c.place;
    }
    MSetFatalExceptionObserver(previous);
    gl.throwIn.clear();
}
} // namespace MDrawerOpenGLTest
