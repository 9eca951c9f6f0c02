#include "GLTestContext.h"

#include "opengl/MDrawerOpenGL.h"

#include <gtest/gtest.h>

namespace MDrawerOpenGLPixelTest
{
TEST(MDrawerOpenGLPixels, SmokeFillRectangle)
{
    DRIFT_GL_FRAME_OR_SKIP(frame, 40, 30);
    MDrawerOpenGL drawer;
    drawer.StartPainting(MVector2DT<int>(40, 30), MVector2DT<double>(1.0, 1.0));
    drawer.FillRectangle(MRectT<int>(0, 0, 39, 29), MColor(10, 20, 30, 255), MColorOp::Copy);
    drawer.FillRectangle(MRectT<int>(5, 5, 9, 7), MColor(200, 100, 50, 255), MColorOp::AlphaBlend);
    drawer.FinishPainting();
    MBitmap const image = frame.Read();
    EXPECT_EQ(image.PixelAt(0, 0), MColor(10, 20, 30, 255));
    EXPECT_EQ(image.PixelAt(5, 5), MColor(200, 100, 50, 255));
    EXPECT_EQ(image.PixelAt(9, 7), MColor(200, 100, 50, 255));
    EXPECT_EQ(image.PixelAt(10, 7), MColor(10, 20, 30, 255));
    EXPECT_EQ(image.PixelAt(9, 8), MColor(10, 20, 30, 255));
}
} // namespace MDrawerOpenGLPixelTest
