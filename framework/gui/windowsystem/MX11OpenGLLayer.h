#pragma once

#include <cstdint>

#include "linux/MX11GLX.h"
#include "opengl/MDrawerOpenGL.h"

class MControl;
class MWindowSystemX11;

// The OpenGL side of a view when GPU drawing is on: the view's own GLX
// context (sharing the process-wide one's textures) and what the OpenGL
// drawer asks of the window it paints. Made by the window system for the
// first frame of a view; Create answers null when no context can be made,
// and the window then paints in software. Owned by the window's
// descriptor, gone with the view. Main thread.
class MX11OpenGLLayer : public MOpenGLWindow
{
public:
    static MX11OpenGLLayer* Create(MControl& control, MWindowSystemX11& windowSystem);
    ~MX11OpenGLLayer() override;
    MX11OpenGLLayer(MX11OpenGLLayer const&) = delete;
    MX11OpenGLLayer& operator=(MX11OpenGLLayer const&) = delete;

    // One frame into window: context current, cleared to opaque black, the
    // window painted through drawer, buffers swapped. False when the
    // context could not be made current (nothing painted).
    bool Paint(std::uint32_t window, MDrawerOpenGL& drawer);

    void SetFullRepaint(bool full) override;
    bool TakesInput() override;
    MColor GetInactiveColor() override;

    MControl* Control = nullptr;
    MWindowSystemX11* WindowSystem = nullptr;

private:
    MX11OpenGLLayer(MControl& control, MWindowSystemX11& windowSystem, MX11GLX::Context context);

    MX11GLX::Context context;
    bool initialised = false;
};
