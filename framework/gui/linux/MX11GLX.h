#pragma once

#include <cstdint>

typedef struct _XDisplay Display;

// GLX contexts for the X11 window system's OpenGL windows: one
// process-wide shared context (RGBA8, double-buffered, depth 24, made by
// the first window that needs one) whose objects (textures) every window's
// own context shares. Only configurations whose visual is the root
// window's are taken, so that a context can draw into the window system's
// views as they are made; without one, or when GLX or the context fails,
// no context is made and the window paints in software. The swap interval
// is 0: the GUI timer paces the frames, and an interval of 1 would block
// the host's main thread once per editor per frame. Main thread.
class MX11GLX
{
public:
    // A window's context; null without one.
    using Context = void*;

    // A new context for windows of display sharing the shared context (made
    // first when there is none); null on failure. The framebuffer entry
    // points of the GL function table are filled the first time.
    static Context CreateContext(Display* display);
    static void DestroyContext(Display* display, Context context);
    // Makes context current on window (0: no drawable, none current);
    // false on failure.
    static bool MakeCurrent(Display* display, std::uint32_t window, Context context);
    static void SwapBuffers(Display* display, std::uint32_t window);
    // Whether the shared context exists.
    static bool HasSharedContext();
    // Makes the shared context current (without a drawable), runs release
    // (texture deletion), then destroys it; nothing without one.
    static void ReleaseShared(void (*release)());
    // Tests: every context creation fails while set.
    static bool ForceFailure;
};
