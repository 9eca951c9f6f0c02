/*
 * Creates one off-screen GL context on first request, keeps it for the rest of the process and
 * lends it to frames. A failed creation leaves a null context and a reason string, so callers test
 * the pointer before they build a frame. A frame resizes the context's buffer, overrides the
 * drawer's static limits and restores them in its destructor.
 */
#include "GLTestContext.h"

#include "MOffscreenGLContext.h"
#include "opengl/MDrawerOpenGL.h"
#include "opengl/MOpenGLFunctions.h"

#include <cstring>
#include <memory>

namespace GLTestSupport
{
namespace
{
struct Shared
{
    std::unique_ptr<MOffscreenGLContext> context;
    std::string error;
};

Shared& TheShared()
{
    static Shared shared = []
    {
        Shared s;
        s.context = std::make_unique<MOffscreenGLContext>();
        if (!s.context->IsValid())
        {
            s.error = s.context->GetError();
            // The message is copied before the reset destroys the context that supplied it; the
            // null pointer is then the sign of failure.
            s.context.reset();
        }
        else if (!MOpenGLFunctions::LoadFramebufferFunctions(MOffscreenGLContext::GetProcAddress))
        {
            s.error = "the GL has no framebuffer entry points";
            s.context.reset();
        }
        return s;
    }();
    return shared;
}
} // namespace

MOffscreenGLContext* SharedContext()
{
    return TheShared().context.get();
}

std::string const& ContextError()
{
    return TheShared().error;
}

Frame::Frame(int width, int height)
    : savedNPOT(MDrawerOpenGL::NPOTTexturesSupported), savedMax(MDrawerOpenGL::MaxTextureSize)
{
    MOffscreenGLContext* context = SharedContext();
    // Returning here leaves valid false and the drawer's limits unchanged.
    if (context == nullptr || !context->SetFrameSize(width, height))
        return;
    GLint max = 0;
    MOpenGL().GetIntegerv(GL_MAX_TEXTURE_SIZE, &max);
    MDrawerOpenGL::MaxTextureSize = max > 0 ? max : MDrawerOpenGL::MaxTextureSize;
    MDrawerOpenGL::NPOTTexturesSupported = true;
    valid = true;
}

Frame::~Frame()
{
    MDrawerOpenGL::NPOTTexturesSupported = savedNPOT;
    MDrawerOpenGL::MaxTextureSize = savedMax;
}

MBitmap Frame::Read() const
{
    MOffscreenGLContext* context = SharedContext();
    glFinish();
    std::vector<unsigned char> const bytes = context->ReadPixels();
    MBitmap bitmap(MVector2DT<int>(context->GetFrameWidth(), context->GetFrameHeight()));
    std::memcpy(bitmap.Pixels, bytes.data(), bytes.size());
    return bitmap;
}
} // namespace GLTestSupport
