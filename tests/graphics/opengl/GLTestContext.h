#pragma once

#include "bitmap/MBitmap.h"

#include <string>

class MOffscreenGLContext;

// The real OpenGL of the drawer's pixel tests: the test program's one
// off-screen context (Mesa's surfaceless EGL platform, llvmpipe), made on
// first use, with the framebuffer entries of the system table loaded from
// it. Tests that need it skip, with the reason, where none can be made.
namespace GLTestSupport
{
MOffscreenGLContext* SharedContext();
std::string const& ContextError();

// A frame of the size, current and bound, standing in for a window's
// buffer; the drawer's process-wide settings are those a window's GL
// initialisation gives (GL_MAX_TEXTURE_SIZE, textures of any size) while
// it lives, and are restored after.
class Frame
{
public:
    Frame(int width, int height);
    ~Frame();
    Frame(Frame const&) = delete;
    Frame& operator=(Frame const&) = delete;

    bool IsValid() const { return valid; }
    // The frame's pixels as a bitmap (the GL is finished first).
    MBitmap Read() const;

private:
    bool valid = false;
    bool savedNPOT;
    int savedMax;
};
} // namespace GLTestSupport

// Skips the test when the program has no GL context or the frame could not
// be made.
#define DRIFT_GL_FRAME_OR_SKIP(frame, width, height)                                                                   \
    if (GLTestSupport::SharedContext() == nullptr)                                                                     \
        GTEST_SKIP() << "No OpenGL context for the drawer's pixel tests: " << GLTestSupport::ContextError();           \
    GLTestSupport::Frame frame(width, height);                                                                         \
    if (!frame.IsValid())                                                                                              \
    GTEST_SKIP() << "The OpenGL frame of the test could not be made complete"
