/*
 * Builds an OpenGL context with no window and lets callers draw into a texture and read it back.
 * The constructor obtains the one process-wide display, creates a context, makes it current and
 * loads the framebuffer calls; members are filled only when all of that worked. SetFrameSize then
 * creates or resizes the texture behind the framebuffer, and ReadPixels copies it out. GL calls
 * act on whichever context is current on the thread, so MakeCurrent must come before drawing or
 * reading whenever another context was used in between.
 */
#include "MOffscreenGLContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>
#include <cstring>

namespace
{
// The framebuffer entry points, loaded once through EGL.
struct MOffscreenFramebufferCalls
{
    PFNGLGENFRAMEBUFFERSPROC gen = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC remove = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC attach = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC check = nullptr;

    // Runs in each constructor while the new context is current. One missing entry point fails the
    // whole load, so later code calls through the pointers without testing them.
    bool Load()
    {
        gen = reinterpret_cast<PFNGLGENFRAMEBUFFERSPROC>(eglGetProcAddress("glGenFramebuffers"));
        remove = reinterpret_cast<PFNGLDELETEFRAMEBUFFERSPROC>(eglGetProcAddress("glDeleteFramebuffers"));
        bind = reinterpret_cast<PFNGLBINDFRAMEBUFFERPROC>(eglGetProcAddress("glBindFramebuffer"));
        attach = reinterpret_cast<PFNGLFRAMEBUFFERTEXTURE2DPROC>(eglGetProcAddress("glFramebufferTexture2D"));
        check = reinterpret_cast<PFNGLCHECKFRAMEBUFFERSTATUSPROC>(eglGetProcAddress("glCheckFramebufferStatus"));
        return gen != nullptr && remove != nullptr && bind != nullptr && attach != nullptr && check != nullptr;
    }
};

MOffscreenFramebufferCalls& Framebuffers()
{
    static MOffscreenFramebufferCalls calls;
    return calls;
}

// The process's surfaceless display, initialised once and kept: contexts
// of any object may still be alive when another object goes.
EGLDisplay SurfacelessDisplay(std::string& error)
{
    // The first call decides for the whole process: a failure is remembered with its text and not
    // retried.
    static EGLDisplay display = EGL_NO_DISPLAY;
    static std::string failure;
    static bool tried = false;
    if (!tried)
    {
        tried = true;
        // Software rendering on the calling thread, unless the caller's
        // environment chose otherwise.
        setenv("LIBGL_ALWAYS_SOFTWARE", "1", 0);
        // The final 0 keeps a value already in the environment. Both variables have to be set
        // before eglInitialize, because Mesa reads them while bringing up its driver.
        setenv("LP_NUM_THREADS", "0", 0);
        // Asking without a display yields the client extensions, or null where EGL cannot answer
        // that, hence the null test below.
        char const* extensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (extensions == nullptr || std::strstr(extensions, "EGL_MESA_platform_surfaceless") == nullptr ||
            getPlatformDisplay == nullptr)
            failure = "EGL has no surfaceless platform (EGL_MESA_platform_surfaceless)";
        else
        {
            EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
            EGLint major = 0, minor = 0;
            if (d == EGL_NO_DISPLAY || eglInitialize(d, &major, &minor) != EGL_TRUE)
                failure = "the surfaceless EGL display could not be initialised";
            else if (eglBindAPI(EGL_OPENGL_API) != EGL_TRUE)
                failure = "EGL does not offer desktop OpenGL";
            else
                display = d;
        }
    }
    // On success this is empty, which also clears the caller's text.
    error = failure;
    return display;
}
} // namespace

MOffscreenGLContext::MOffscreenGLContext(MOffscreenGLContext const* share)
{
    EGLDisplay const d = SurfacelessDisplay(error);
    if (d == EGL_NO_DISPLAY)
        return;
    // The bound API is per-thread state and the display setup bound it only on the thread that ran
    // it first. Without this line another thread would ask for an OpenGL ES context.
    eglBindAPI(EGL_OPENGL_API);
    EGLint const configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    // The attributes name no surface type, and EGL then assumes window support, which a
    // surfaceless display may not offer; finding no match is therefore no error.
    if (eglChooseConfig(d, configAttributes, &config, 1, &configs) != EGL_TRUE || configs < 1)
        config = nullptr; // EGL_KHR_no_config_context: a context for no surface
    EGLint const contextAttributes[] = {EGL_CONTEXT_OPENGL_PROFILE_MASK, EGL_CONTEXT_OPENGL_COMPATIBILITY_PROFILE_BIT,
                                        EGL_NONE};
    // A share context that is itself not valid counts as none: the new context is still made, but
    // shares nothing.
    EGLContext const shared = share != nullptr && share->context != nullptr ? share->context : EGL_NO_CONTEXT;
    EGLContext const made = eglCreateContext(d, config, shared, contextAttributes);
    if (made == EGL_NO_CONTEXT)
    {
        error = "no compatibility-profile OpenGL context could be made";
        return;
    }
    if (eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, made) != EGL_TRUE)
    {
        eglDestroyContext(d, made);
        error = "the context could not be made current without a surface";
        return;
    }
    // Until the members are set below, the destructor does nothing for this object, so each
    // failing step has to release and destroy the new context itself.
    if (!Framebuffers().Load())
    {
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(d, made);
        error = "the GL has no framebuffer objects";
        return;
    }
    display = d;
    context = made;
    auto text = [](GLenum name)
    {
        // glGetString may return null, from which a std::string must not be built.
        GLubyte const* s = glGetString(name);
        return s != nullptr ? std::string(reinterpret_cast<char const*>(s)) : std::string();
    };
    renderer = text(GL_RENDERER);
    version = text(GL_VERSION);
}

MOffscreenGLContext::~MOffscreenGLContext()
{
    if (context == nullptr)
        return;
    // Deleting the texture and framebuffer needs their own context current. The thread ends up
    // with no current context, even if a different one was current before.
    if (MakeCurrent())
    {
        if (framebuffer != 0)
        {
            Framebuffers().bind(GL_FRAMEBUFFER, 0);
            Framebuffers().remove(1, &framebuffer);
        }
        if (colour != 0)
            glDeleteTextures(1, &colour);
    }
    // EGL postpones destroying a context that is still current, so it is released first.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(display, context);
}

bool MOffscreenGLContext::MakeCurrent()
{
    if (context == nullptr || eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context) != EGL_TRUE)
        return false;
    // Rebinding sends drawing back to the frame even if the caller had bound another framebuffer
    // meanwhile.
    if (framebuffer != 0)
        Framebuffers().bind(GL_FRAMEBUFFER, framebuffer);
    return true;
}

void MOffscreenGLContext::ReleaseCurrent()
{
    EGLDisplay const d = eglGetCurrentDisplay();
    if (d != EGL_NO_DISPLAY)
        eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
}

bool MOffscreenGLContext::SetFrameSize(int width, int height)
{
    // A refused size leaves the previous frame intact, but this context has become current by
    // then.
    if (!MakeCurrent() || width <= 0 || height <= 0)
        return false;
    MOffscreenFramebufferCalls& fb = Framebuffers();
    if (framebuffer == 0)
        fb.gen(1, &framebuffer);
    if (colour == 0)
        glGenTextures(1, &colour);
    // On a resize the same texture and framebuffer names are reused and only the storage is
    // replaced; its contents are undefined until something is drawn.
    glBindTexture(GL_TEXTURE_2D, colour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and with level 0 alone the texture could not
    // be sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    fb.bind(GL_FRAMEBUFFER, framebuffer);
    fb.attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour, 0);
    glDrawBuffer(GL_COLOR_ATTACHMENT0);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    frameWidth = width;
    frameHeight = height;
    return fb.check(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

std::vector<unsigned char> MOffscreenGLContext::ReadPixels() const
{
    // Before a successful SetFrameSize the size is 0 by 0, so the result is empty and GL is not
    // called.
    std::vector<unsigned char> rows(std::size_t(frameWidth) * std::size_t(frameHeight) * 4);
    if (rows.empty())
        return rows;
    Framebuffers().bind(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    std::vector<unsigned char> bottomUp(rows.size());
    glReadPixels(0, 0, frameWidth, frameHeight, GL_RGBA, GL_UNSIGNED_BYTE, bottomUp.data());
    std::size_t const stride = std::size_t(frameWidth) * 4;
    // Flips the rows: with height 3, output row 0 comes from GL row 2, row 1 from row 1 and row 2
    // from row 0.
    for (int y = 0; y < frameHeight; ++y)
        std::memcpy(rows.data() + stride * std::size_t(y), bottomUp.data() + stride * std::size_t(frameHeight - 1 - y),
                    stride);
    return rows;
}

void (*MOffscreenGLContext::GetProcAddress(char const* name))()
{
    // The pointer has a generic type; callers must cast it to the entry point's real signature
    // before calling.
    return eglGetProcAddress(name);
}
