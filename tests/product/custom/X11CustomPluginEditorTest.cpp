// The product's editor window on a real X server: the product starts its
// own GUI, and the host adapter's calls embed the window object in a host's
// parent window, take it out on close and put it back on reopening.
#include "custom/MCustomPlugin.h"

#include "core/MWindows.h"
#include "core/MWindowsModule.h"
#include "plugin/MPluginWindow.h"
#include "support/gui/MFakeRunLoop.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace X11CustomPluginEditorTest
{

// The product's GUI as a host process has it: a module of its own and the
// window system the product starts, without the GPU.
struct Host
{
    Host()
    {
        loop.MakeCurrent();
        savedEnableGPU = MWindows::EnableGPU;
        MWindows::EnableGPU = 0;
        // The product's module keeps the shared style settings.
        module.SetPerModuleStyleSettings(false);
        plugin.InitializePlugin();
    }
    ~Host()
    {
        plugin.DestroyPlugin();
        MWindows::EnableGPU = savedEnableGPU;
    }

    MWindowSystemX11* System() const { return dynamic_cast<MWindowSystemX11*>(MWindows::GetWindowSystem()); }
    void Settle() const
    {
        if (MWindowSystemX11* system = System())
        {
            system->Pump();
            system->GetConnection()->Sync();
            system->Pump();
        }
    }

    MTestDataHome dataHome;
    MFakeRunLoop loop;
    MWindowsModule module;
    MPluginCreateParams params{&module, "Driftchamber", ""};
    MCustomPlugin plugin{params};
    std::int32_t savedEnableGPU = 0;
};

class X11CustomPluginEditor : public MX11Test
{
};

TEST_F(X11CustomPluginEditor, TheWindowObjectShowsInTheHostsParentAcrossReopening)
{
    MX11TestDisplay display;
    Host host;
    ASSERT_TRUE(host.plugin.CreatePluginWindow());
    ASSERT_NE(host.System(), nullptr) << "the product started the X11 window system";
    MControl* const window = host.plugin.pluginWindow;
    EXPECT_NE(dynamic_cast<MAudioPlugin::MPluginWindow*>(window), nullptr);

    xcb_window_t const parent = display.CreateHostParent(400, 300);
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        // The VST2 and VST3 adapters' order.
        ASSERT_TRUE(host.plugin.CreatePluginWindow());
        EXPECT_EQ(host.plugin.pluginWindow, window);
        EXPECT_TRUE(host.plugin.CreatePluginSystemWindow(false));
        window->SetSystemParent(reinterpret_cast<void*>(std::uintptr_t(parent)), nullptr);
        host.plugin.SetPluginWindowDisplayed(true);
        window->Show();
        host.Settle();
        std::vector<xcb_window_t> const children = display.Children(parent);
        ASSERT_EQ(children.size(), 1u);
        EXPECT_TRUE(display.IsMapped(children[0]));

        host.plugin.SetPluginWindowDisplayed(false);
        host.Settle();
        EXPECT_TRUE(display.Children(parent).empty()) << "closing takes the system window down";
        EXPECT_FALSE(display.Exists(children[0]));
    }
    display.Destroy(parent);
}

} // namespace X11CustomPluginEditorTest
