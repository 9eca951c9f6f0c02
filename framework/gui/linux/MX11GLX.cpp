/*
 * Makes and destroys GLX contexts, binds them to windows and swaps buffers, all around one
 * process-wide record of display, framebuffer configuration and shared context. The first
 * successful CreateContext fills that record; window contexts are then made with the same
 * configuration and share its objects. A failure before the shared context exists leaves the
 * record without one, so the next call tries again. ReleaseShared empties the record, and a later
 * CreateContext starts afresh.
 */
#include "MX11GLX.h"

#include <cstring>

#include <GL/glx.h>

#include "MX11Connection.h"
#include "opengl/MOpenGLFunctions.h"

bool MX11GLX::ForceFailure = false;

namespace MX11GLXDetail
{
using CreateContextAttribs = GLXContext (*)(Display*, GLXFBConfig, GLXContext, Bool, int const*);
using SwapIntervalExt = void (*)(Display*, GLXDrawable, int);
using SwapIntervalMesa = int (*)(unsigned);

// A non-null context marks the record as filled. config can already be set when making the context
// failed; it is then chosen again on the next try.
struct Shared
{
    Display* display = nullptr;
    GLXContext context = nullptr;
    GLXFBConfig config = nullptr;
    // Stays false while loading the framebuffer entry points reports failure, so the next window
    // context tries again.
    bool loaded = false;
};

Shared& TheShared()
{
    static Shared shared;
    return shared;
}

// The result has no real signature: cast it to the function's own type before calling it.
void (*ProcAddress(char const* name))()
{
    return glXGetProcAddress(reinterpret_cast<GLubyte const*>(name));
}

// RGBA8, double-buffered, depth 24, drawable into windows of the root
// window's visual.
GLXFBConfig ChooseConfig(Display* display)
{
    int const screen = DefaultScreen(display);
    int const attributes[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_ALPHA_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              24,
                              GLX_DOUBLEBUFFER,
                              True,
                              None};
    int count = 0;
    GLXFBConfig* const configs = glXChooseFBConfig(display, screen, attributes, &count);
    if (configs == nullptr)
        return nullptr;
    // A context can be bound only to a window whose visual fits its configuration, so visual ids
    // are compared. With root visual 0x21, a configuration reporting 0x24 is passed over and the
    // first one reporting 0x21 is taken.
    VisualID const root = XVisualIDFromVisual(DefaultVisual(display, screen));
    GLXFBConfig chosen = nullptr;
    for (int i = 0; i < count && chosen == nullptr; ++i)
    {
        int visual = 0;
        if (glXGetFBConfigAttrib(display, configs[i], GLX_VISUAL_ID, &visual) == Success && VisualID(visual) == root)
            chosen = configs[i];
    }
    // The root visual may have no alpha bits: take a configuration without
    // destination alpha on it (the window's pixels are opaque anyway).
    if (chosen == nullptr)
    {
        // Nothing in this list matched, so it is freed before the second query, which reuses
        // count.
        XFree(configs);
        int const opaque[] = {GLX_X_RENDERABLE,
                              True,
                              GLX_DRAWABLE_TYPE,
                              GLX_WINDOW_BIT,
                              GLX_RENDER_TYPE,
                              GLX_RGBA_BIT,
                              GLX_RED_SIZE,
                              8,
                              GLX_GREEN_SIZE,
                              8,
                              GLX_BLUE_SIZE,
                              8,
                              GLX_DEPTH_SIZE,
                              24,
                              GLX_DOUBLEBUFFER,
                              True,
                              None};
        GLXFBConfig* const others = glXChooseFBConfig(display, screen, opaque, &count);
        if (others == nullptr)
            return nullptr;
        for (int i = 0; i < count && chosen == nullptr; ++i)
        {
            int visual = 0;
            if (glXGetFBConfigAttrib(display, others[i], GLX_VISUAL_ID, &visual) == Success && VisualID(visual) == root)
                chosen = others[i];
        }
        XFree(others);
        return chosen;
    }
    // XFree releases the array alone; the chosen handle belongs to the display and stays usable.
    XFree(configs);
    return chosen;
}

// share is null when the shared context itself is made, and the shared context when a window's is
// made. Null comes back when the entry point is missing or the creation fails.
GLXContext Make(Display* display, GLXFBConfig config, GLXContext share)
{
    auto const create = reinterpret_cast<CreateContextAttribs>(ProcAddress("glXCreateContextAttribsARB"));
    if (create == nullptr)
        return nullptr;
    // A compatibility context: the drawer uses the fixed-function pipeline.
    int const attributes[] = {GLX_CONTEXT_MAJOR_VERSION_ARB, 2, GLX_CONTEXT_MINOR_VERSION_ARB, 1, None};
    // A refused context can arrive as an X error, and Xlib's default handler ends the process on
    // one, so the trap has to stand before the call.
    MX11XlibErrorTrap trap(display);
    GLXContext const context = create(display, config, share, True, attributes);
    return context;
}
} // namespace MX11GLXDetail

MX11GLX::Context MX11GLX::CreateContext(Display* display)
{
    namespace D = MX11GLXDetail;
    if (ForceFailure || display == nullptr)
        return nullptr;
    D::Shared& shared = D::TheShared();
    // Contexts share objects within one display connection, so while the shared context lives, a
    // call with another display gets null.
    if (shared.context != nullptr && shared.display != display)
        return nullptr;
    if (shared.context == nullptr)
    {
        int error = 0, event = 0;
        if (!glXQueryExtension(display, &error, &event))
            return nullptr;
        shared.config = D::ChooseConfig(display);
        if (shared.config == nullptr)
            return nullptr;
        shared.context = D::Make(display, shared.config, nullptr);
        if (shared.context == nullptr)
            return nullptr;
        // Stored only once the context exists, so that display and context are valid together.
        shared.display = display;
    }
    // Uses the stored configuration, because sharing needs compatible contexts. If this one fails,
    // the shared context stays for the next window.
    GLXContext const context = D::Make(display, shared.config, shared.context);
    if (context != nullptr && !shared.loaded)
        shared.loaded = MOpenGLFunctions::LoadFramebufferFunctions(&D::ProcAddress);
    return context;
}

void MX11GLX::DestroyContext(Display* display, Context context)
{
    if (display == nullptr || context == nullptr)
        return;
    // GLX puts off destroying a context that is still current, so it is unbound first. The check
    // sees the calling thread's current context only. Textures survive the window's context, as
    // the shared context still holds them.
    auto const glx = static_cast<GLXContext>(context);
    if (glXGetCurrentContext() == glx)
        glXMakeContextCurrent(display, None, None, nullptr);
    glXDestroyContext(display, glx);
}

bool MX11GLX::MakeCurrent(Display* display, std::uint32_t window, Context context)
{
    namespace D = MX11GLXDetail;
    if (display == nullptr)
        return false;
    MX11XlibErrorTrap trap(display);
    // Here true means that unbinding worked, not that a context is current.
    if (context == nullptr || window == 0)
        return glXMakeContextCurrent(display, None, None, nullptr) == True;
    // The swap interval has to follow a successful bind: the MESA call takes no display or
    // drawable and acts on the current context. With neither extension the driver's default
    // interval stays, and the result is still true.
    if (glXMakeContextCurrent(display, window, window, static_cast<GLXContext>(context)) != True)
        return false;
    // No waiting for the vertical retrace (see the class comment).
    if (auto const ext = reinterpret_cast<D::SwapIntervalExt>(D::ProcAddress("glXSwapIntervalEXT")))
        ext(display, window, 0);
    else if (auto const mesa = reinterpret_cast<D::SwapIntervalMesa>(D::ProcAddress("glXSwapIntervalMESA")))
        mesa(0);
    return true;
}

void MX11GLX::SwapBuffers(Display* display, std::uint32_t window)
{
    if (display != nullptr && window != 0)
        glXSwapBuffers(display, window);
}

bool MX11GLX::HasSharedContext()
{
    return MX11GLXDetail::TheShared().context != nullptr;
}

// release runs only if the shared context could be made current; the context is destroyed either
// way. Whatever context was current on this thread before is no longer current afterwards.
void MX11GLX::ReleaseShared(void (*release)())
{
    MX11GLXDetail::Shared& shared = MX11GLXDetail::TheShared();
    if (shared.context == nullptr)
        return;
    {
        // The inner block ends the trap, which was given shared.display, before the record is
        // cleared.
        MX11XlibErrorTrap trap(shared.display);
        // Texture names can only be deleted with a context current.
        if (glXMakeContextCurrent(shared.display, None, None, shared.context) == True && release != nullptr)
            release();
        glXMakeContextCurrent(shared.display, None, None, nullptr);
        glXDestroyContext(shared.display, shared.context);
    }
    // Clears loaded too, so the framebuffer entry points are loaded again with the next context.
    shared = MX11GLXDetail::Shared{};
}
