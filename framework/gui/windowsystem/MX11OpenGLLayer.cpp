/*
 * Draws a window control's frames through GLX and answers the questions the drawer asks while
 * painting. Create makes the context first and the object after it, so an instance starts with a
 * context that was made. Paint then runs one frame in fixed order: flush, make current, clear,
 * dispatch painting to the control, swap. The three overrides read or set state on the same
 * control and have a fallback when it is null.
 */
#include "windowsystem/MX11OpenGLLayer.h"

#include "core/MControl.h"
#include "core/MWindows.h"
#include "opengl/MOpenGLFunctions.h"
#include "core/MStyle.h"
#include "windowsystem/MWindowSystemX11.h"

MX11OpenGLLayer* MX11OpenGLLayer::Create(MControl& control, MWindowSystemX11& windowSystem)
{
    MX11Connection* const connection = windowSystem.GetConnection();
    if (connection == nullptr)
        return nullptr;
    MX11GLX::Context const context = MX11GLX::CreateContext(connection->GetDisplay());
    if (context == nullptr)
        return nullptr;
    return new MX11OpenGLLayer(control, windowSystem, context);
}

MX11OpenGLLayer::MX11OpenGLLayer(MControl& control, MWindowSystemX11& windowSystem, MX11GLX::Context context)
    : Control(&control), WindowSystem(&windowSystem), context(context)
{
}

MX11OpenGLLayer::~MX11OpenGLLayer()
{
    if (WindowSystem != nullptr && WindowSystem->GetConnection() != nullptr)
        MX11GLX::DestroyContext(WindowSystem->GetConnection()->GetDisplay(), context);
}

bool MX11OpenGLLayer::Paint(std::uint32_t window, MDrawerOpenGL& drawer)
{
    if (Control == nullptr || WindowSystem == nullptr || WindowSystem->GetConnection() == nullptr)
        return false;
    // The X requests before (the window's creation, its size) reach the
    // server before GLX draws into the window.
    WindowSystem->GetConnection()->Flush();
    if (!MX11GLX::MakeCurrent(WindowSystem->GetConnection()->GetDisplay(), window, context))
        return false;
    MOpenGLFunctions& gl = MOpenGL();
    // These limits need a current context, so they are read in the first frame that gets one, not
    // in the constructor.
    if (!initialised)
    {
        // Zero means the query gave nothing, and MaxTextureSize then keeps its earlier value.
        GLint size = 0;
        gl.GetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        if (size > 0)
            MDrawerOpenGL::MaxTextureSize = size;
        MDrawerOpenGL::NPOTTexturesSupported = true;
        initialised = true;
    }
    gl.ClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.Clear(GL_COLOR_BUFFER_BIT);
    // The drawer comes from the caller, so each frame points it at this layer before painting
    // starts.
    drawer.Window = this;
    drawer.StartPainting(Control->GetEffectiveSize(), {1.0, 1.0});
    Control->PerformPaintDispatch();
    drawer.FinishPainting();
    MX11GLX::SwapBuffers(WindowSystem->GetConnection()->GetDisplay(), window);
    return true;
}

void MX11OpenGLLayer::SetFullRepaint(bool full)
{
    if (Control != nullptr)
        Control->Set(MControl::ControlFlag::FullRepaint, full);
}

bool MX11OpenGLLayer::TakesInput()
{
    if (Control == nullptr)
        return true;
    bool const active = Control->Has(MControl::ControlFlag::Active) ||
                        (Control->Has(MControl::ControlFlag::PluginWindow) && !MWindows::EnablePluginKeyboardInput);
    MControl* const modal = Control->GetModalChild();
    // A modal child blocks input only while it is showing.
    return active && (modal == nullptr || !modal->IsShowing());
}

MColor MX11OpenGLLayer::GetInactiveColor()
{
    MStyle* const style = Control != nullptr ? Control->GetWindowStyle() : nullptr;
    return style != nullptr ? style->GetInactiveColor(Control) : MColor(0, 0, 0, 0);
}
