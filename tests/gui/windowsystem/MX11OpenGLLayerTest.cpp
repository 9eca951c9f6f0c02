// The OpenGL layer of the X11 views under the test display's GLX (Mesa's
// software rasteriser under Xvfb): a window painted through the OpenGL
// drawer shows the software drawer's pixels within 2 per channel, the
// shared context lives until ReleaseGlobals, and a window whose context
// cannot be made paints in software. Skipped with the reason without a
// display or without GLX.
#include "windowsystem/MX11OpenGLLayer.h"

#include "core/MControl.h"
#include "core/MWindows.h"
#include "linux/MX11GLX.h"
#include "opengl/MOpenGLTexture.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace MX11OpenGLLayerTest
{
using CF = MControl::ControlFlag;
using V = MVector2DT<int>;
using R = MRectT<int>;

// Plain fills, an alpha-blended rectangle and a blitted bitmap (a texture
// for the OpenGL drawer).
class Scene : public MControl
{
public:
    explicit Scene(MControl& parent) : MControl(parent, MStringT<60>("S"))
    {
        Set(CF::AutoSize, false);
        picture.Create({16, 12});
        for (int y = 0; y < picture.Height; ++y)
            for (int x = 0; x < picture.Width; ++x)
                picture.PixelAt(x, y) = MColor(std::uint8_t(x * 15), std::uint8_t(y * 20), 90, 255);
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        V const size = GetEffectiveSize();
        drawer.FillRectangle(R(0, 0, size.x - 1, size.y - 1), MColor(40, 90, 200, 255), MColorOp::Copy);
        drawer.FillRectangle(R(10, 8, 70, 50), MColor(250, 120, 10, 128), MColorOp::AlphaBlend);
        drawer.BitBlt(R(90, 30, 105, 41), picture, {0, 0}, 255, MColorOp::Copy);
        ++paints;
        return true;
    }
    void Paint(MDrawer&) override {}

    MBitmap picture;
    int paints = 0;
};

class Fixture : public MX11GuiTest
{
protected:
    void TearDown() override
    {
        MX11GLX::ForceFailure = false;
        windows.clear();
        if (gui != nullptr)
            MWindows::EnableGPU = 0;
        CloseDisplayAndGui();
    }
    Scene& MakeWindow(bool gpu)
    {
        MWindows::EnableGPU = gpu ? 1 : 0;
        windows.push_back(std::make_unique<Scene>(gui->root));
        Scene& window = *windows.back();
        window.Size = {160, 100};
        window.MakeWindow(nullptr, MStringT<60>("GL test"), 1, {0, 0}, {0, 0}, 1);
        xcb_window_t const parent = display->CreateHostParent(160, 100);
        window.SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
        window.Show();
        gui->Settle();
        gui->Tick();
        gui->Settle();
        return window;
    }
    MX11WindowDescriptor& Descriptor(MControl& window) { return *MWindowSystemX11::GetDescriptor(window); }

    std::vector<std::unique_ptr<Scene>> windows;
};
} // namespace MX11OpenGLLayerTest

using X11OpenGLLayer = MX11OpenGLLayerTest::Fixture;

TEST_F(X11OpenGLLayer, TheGLPathShowsTheSoftwarePixelsWithinTwo)
{
    using namespace MX11OpenGLLayerTest;
    Scene& soft = MakeWindow(false);
    MX11WindowDescriptor& s = Descriptor(soft);
    ASSERT_EQ(s.Layer, nullptr);
    ASSERT_EQ(s.BackBuffer.Width, 160);
    int const live = MOpenGLTexture::GetLiveCount();
    long long const uploads = MOpenGLTexture::Uploads;
    Scene& gl = MakeWindow(true);
    MX11WindowDescriptor& g = Descriptor(gl);
    if (g.Layer == nullptr)
        GTEST_SKIP() << "no GLX context on this display (no GLX, or no configuration on the root visual)";
    EXPECT_EQ(g.ViewObject->OpenGLLayer, g.Layer.get());
    EXPECT_TRUE(MX11GLX::HasSharedContext());
    MX11TestDisplay::PinDriDrivers();
    EXPECT_GT(gl.paints, 0);
    EXPECT_EQ(g.BackBuffer.Pixels, nullptr) << "an OpenGL window has no software back buffer";
    std::vector<std::uint32_t> const shown = display->ReadPixels(g.View, 160, 100);
    ASSERT_EQ(shown.size(), 160u * 100u);
    int worst = 0;
    V at{0, 0};
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
        {
            MColor const c = s.BackBuffer.PixelAt(x, y);
            std::uint32_t const p = shown[std::size_t(y) * 160u + std::size_t(x)];
            int const d = std::max({std::abs(int(p >> 16 & 0xff) - c.R), std::abs(int(p >> 8 & 0xff) - c.G),
                                    std::abs(int(p & 0xff) - c.B)});
            if (d > worst)
            {
                worst = d;
                at = {x, y};
            }
        }
    EXPECT_LE(worst, 2) << "at " << at.x << "," << at.y;
    // The texture cache: the picture uploaded once, kept for the next frame.
    EXPECT_EQ(MOpenGLTexture::Uploads - uploads, 1);
    EXPECT_EQ(MOpenGLTexture::GetLiveCount() - live, 1);
    gl.Invalidate();
    gui->Tick();
    gui->Settle();
    EXPECT_EQ(MOpenGLTexture::Uploads - uploads, 1) << "an unchanged picture is not uploaded again";
    // The window (and its picture) gone: the texture's name waits in the
    // queue, which ReleaseGlobals empties with the shared context current
    // before the context goes; the next frame makes a new one.
    windows.pop_back();
    gui->Settle();
    EXPECT_EQ(MOpenGLTexture::GetLiveCount(), live);
    MDrawerOpenGL::ReleaseGlobals();
    EXPECT_FALSE(MX11GLX::HasSharedContext());
    std::vector<unsigned int> queued;
    MOpenGLTexture::TakeDeletedNames(queued);
    EXPECT_TRUE(queued.empty()) << queued.size() << " names left undeleted";
    Scene& again = MakeWindow(true);
    EXPECT_NE(Descriptor(again).Layer, nullptr);
    EXPECT_TRUE(MX11GLX::HasSharedContext());
}

// A screenshot of a window shown through OpenGL (the settings menu's "Save
// screenshot", the documentation's pictures) is the window's picture, as
// the software drawer paints it and within 2 of what the OpenGL drawer
// shows, opaque; the window still keeps no back buffer.
TEST_F(X11OpenGLLayer, AScreenshotOfAnOpenGLWindowHoldsItsPicture)
{
    using namespace MX11OpenGLLayerTest;
    Scene& soft = MakeWindow(false);
    MX11WindowDescriptor& s = Descriptor(soft);
    ASSERT_EQ(s.BackBuffer.Width, 160);
    Scene& gl = MakeWindow(true);
    MX11WindowDescriptor& g = Descriptor(gl);
    if (g.Layer == nullptr)
        GTEST_SKIP() << "no GLX context on this display (no GLX, or no configuration on the root visual)";
    MX11TestDisplay::PinDriDrivers();
    MBitmap shot;
    ASSERT_EQ(gui->system.GetScreenshot(gl, shot), 1);
    ASSERT_EQ(shot.Width, 160);
    ASSERT_EQ(shot.Height, 100);
    EXPECT_EQ(g.BackBuffer.Pixels, nullptr) << "the screenshot went into its own bitmap";
    std::vector<std::uint32_t> const shown = display->ReadPixels(g.View, 160, 100);
    ASSERT_EQ(shown.size(), 160u * 100u);
    int worstSoftware = 0;
    int worstShown = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 160; ++x)
        {
            MColor const c = shot.PixelAt(x, y);
            ASSERT_EQ(c.A, 255) << "at " << x << "," << y;
            MColor const w = s.BackBuffer.PixelAt(x, y);
            worstSoftware = std::max({worstSoftware, std::abs(c.R - w.R), std::abs(c.G - w.G), std::abs(c.B - w.B)});
            std::uint32_t const p = shown[std::size_t(y) * 160u + std::size_t(x)];
            worstShown = std::max({worstShown, std::abs(int(p >> 16 & 0xff) - c.R), std::abs(int(p >> 8 & 0xff) - c.G),
                                   std::abs(int(p & 0xff) - c.B)});
        }
    EXPECT_LE(worstSoftware, 2);
    EXPECT_LE(worstShown, 2);
    // Not an empty picture: the scene's colours are there.
    EXPECT_EQ(shot.PixelAt(150, 90), MColor(40, 90, 200, 255));
}

TEST_F(X11OpenGLLayer, AContextThatCannotBeMadePaintsInSoftware)
{
    using namespace MX11OpenGLLayerTest;
    MX11GLX::ForceFailure = true;
    Scene& window = MakeWindow(true);
    MX11WindowDescriptor& d = Descriptor(window);
    EXPECT_EQ(d.Layer, nullptr);
    EXPECT_EQ(d.ViewObject->OpenGLLayer, nullptr);
    ASSERT_EQ(d.BackBuffer.Width, 160);
    std::vector<std::uint32_t> const shown = display->ReadPixels(d.View, 160, 100);
    ASSERT_EQ(shown.size(), 160u * 100u);
    MColor const c = d.BackBuffer.PixelAt(100, 90);
    EXPECT_EQ(shown[90u * 160u + 100u], std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B);
    EXPECT_EQ((std::vector<int>{c.R, c.G, c.B}), (std::vector<int>{40, 90, 200}));
}
