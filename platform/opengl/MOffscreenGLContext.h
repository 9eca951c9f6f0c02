#pragma once

#include <string>
#include <vector>

// An OpenGL context without a window, for the tests and benchmarks that
// drive the OpenGL drawer: Mesa's surfaceless EGL platform
// (EGL_PLATFORM_SURFACELESS_MESA) with a compatibility-profile context,
// drawing into a framebuffer object that stands in for the window's
// buffer. Unless the environment says otherwise, Mesa is asked for its
// software rasteriser (LIBGL_ALWAYS_SOFTWARE) running on the calling thread
// (LP_NUM_THREADS 0), so that every machine draws the same pixels.
//
// A context that cannot be made (no EGL, no Mesa, no compatibility profile)
// is not valid and says why; callers skip their GL work then. One thread
// uses a context at a time; a context may share its objects (textures)
// with another made before it.
class MOffscreenGLContext
{
public:
    explicit MOffscreenGLContext(MOffscreenGLContext const* share = nullptr);
    ~MOffscreenGLContext();
    MOffscreenGLContext(MOffscreenGLContext const&) = delete;
    MOffscreenGLContext& operator=(MOffscreenGLContext const&) = delete;

    bool IsValid() const { return context != nullptr; }
    // Why the context could not be made; empty when it is valid.
    std::string const& GetError() const { return error; }
    // The GL's own renderer and version texts.
    std::string const& GetRenderer() const { return renderer; }
    std::string const& GetVersion() const { return version; }

    // Makes this context current on the calling thread (and binds its
    // frame when it has one); false when that fails.
    bool MakeCurrent();
    // Leaves the calling thread without a current context.
    static void ReleaseCurrent();

    // Gives the context a frame of the size (an RGBA8 colour texture in a
    // framebuffer object), made current and bound; false when the
    // framebuffer is not complete.
    bool SetFrameSize(int width, int height);
    int GetFrameWidth() const { return frameWidth; }
    int GetFrameHeight() const { return frameHeight; }
    // The frame's RGBA bytes, top row first (GL counts rows from the
    // bottom); the context must be current.
    std::vector<unsigned char> ReadPixels() const;

    // GL entry points by name (eglGetProcAddress), for
    // MOpenGLFunctions::LoadFramebufferFunctions.
    static void (*GetProcAddress(char const* name))();

private:
    void* display = nullptr;
    void* context = nullptr;
    unsigned int framebuffer = 0;
    unsigned int colour = 0;
    int frameWidth = 0;
    int frameHeight = 0;
    std::string error;
    std::string renderer;
    std::string version;
};
