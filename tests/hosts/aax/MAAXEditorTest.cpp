// The AAX editor on the stand-in host: the GUI object the entry makes, its
// binding to the instance, the view size it reports, its container's
// types, the size requests the plug-in raises and the presses on
// parameter controls the host's container hears of. Without a display
// (the recording window system), then on the X server in a host's window.
#include "aax/MAAXGUI.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../HostTestSupport.h"
#include "../testplugin/MHostTestPlugin.h"
#include "AAX_Recording.h"
#include "MPluginCreateParams.h"
#include "aax/MAAXEntry.h"
#include "core/MControl.h"
#include "events/MSystemEventParams.h"
#include "linux/MRunLoop.h"
#include "plugin/MEditorWindowInstall.h"
#include "runtime/MModule.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

namespace MAAXEditorTest
{
// The GUI as the host holds it: through the base. (The entry's own road
// enters the product's module, which the instances here do not use.)
std::unique_ptr<AAX_CEffectGUI> MakeGui()
{
    return std::make_unique<MAAXGUI>();
}

// One initialised instance of the test plug-in with its editor setting,
// on a GUI module of the test.
struct Instance
{
    explicit Instance(MWindowsModule& module)
    {
        InstallEditorWindowServices();
        if (MAudioPlugin::AllowStyleChangeToFit == -1)
            MAudioPlugin::AllowStyleChangeToFit = 1;
        MHostTestPlugin::Settings const saved = MHostTestPlugin::Next;
        MHostTestPlugin::Next.editor = true;
        MPluginCreateParams params(&module, "Driftchamber", "Tests");
        plugin = new MHostTestPlugin(params);
        MHostTestPlugin::Next = saved;
        adapter = std::make_unique<MAudioPluginAAXAdapter>(*plugin);
        adapter->Initialize(&controller, &transport, &automation);
    }

    AAX_CRecordingController controller;
    AAX_CRecordingTransport transport;
    AAX_CRecordingAutomation automation;
    MHostTestPlugin* plugin = nullptr; // owned by the adapter
    std::unique_ptr<MAudioPluginAAXAdapter> adapter;
};

class AAXEditor : public HostTest
{
protected:
    MTestGui gui;
};

MSystemEventParams Event(std::int32_t type)
{
    MSystemEventParams event;
    event.type = type;
    return event;
}

// The entry the host's GUI procedure reaches: an unbound GUI within the
// instance's module (the module is gone with the instance and the GUI).
TEST_F(AAXEditor, TheEntryMakesAnUnboundGuiOfTheProductsModule)
{
    MHostTestPlugin::Next = MHostTestPlugin::Settings{};
    bool const known = MGetModuleByID(MStringT<60>("Driftchamber")) != nullptr;
    std::unique_ptr<MAudioPluginAAXAdapter> instance(static_cast<MAudioPluginAAXAdapter*>(MAAXCreateInstance()));
    ASSERT_NE(instance, nullptr);
    std::unique_ptr<AAX_CEffectGUI> host(static_cast<AAX_CEffectGUI*>(MAAXCreateGUI()));
    ASSERT_NE(host, nullptr);
    auto* const editor = dynamic_cast<MAAXGUI*>(host.get());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetAdapter(), nullptr);
    AAX_Point size{};
    EXPECT_EQ(host->GetViewSize(&size), AAX_ERROR_NULL_OBJECT);
    EXPECT_NE(MGetModuleByID(MStringT<60>("Driftchamber")), nullptr);
    host.reset();
    instance.reset();
    if (!known)
    {
        EXPECT_EQ(MGetModuleByID(MStringT<60>("Driftchamber")), nullptr);
    }
}

// Unbound: no size (-20004); the two notifications succeed. Initialised:
// bound to the instance, the editor window made, the module's style-save
// flag cleared; the size is the window's in pixels, vertical first, the
// collapsed window at its wider width and collapsed height. Destroyed: the
// adapter forgets it and the window object goes.
TEST_F(AAXEditor, TheGuiBindsToItsInstanceAndReportsTheWindowsSize)
{
    std::unique_ptr<AAX_CEffectGUI> host = MakeGui();
    ASSERT_NE(host, nullptr);
    auto* const editor = dynamic_cast<MAAXGUI*>(host.get());
    ASSERT_NE(editor, nullptr);
    AAX_Point size{-1.0f, -1.0f};
    EXPECT_EQ(host->GetViewSize(&size), AAX_ERROR_NULL_OBJECT);
    EXPECT_EQ(size.vert, -1.0f);
    EXPECT_EQ(host->ParameterUpdated("0"), AAX_SUCCESS);
    EXPECT_EQ(host->SetControlHighlightInfo("0", 1, AAX_eHighlightColor_Red), AAX_SUCCESS);

    Instance instance(gui.module);
    EXPECT_TRUE(gui.module.IsStyleSaveOnWindowInit());
    ASSERT_EQ(host->Initialize(instance.adapter.get(), &instance.controller), AAX_SUCCESS);
    EXPECT_EQ(editor->GetAdapter(), instance.adapter.get());
    EXPECT_EQ(instance.adapter->GetEditor(), editor);
    EXPECT_FALSE(gui.module.IsStyleSaveOnWindowInit());
    MControl* const window = instance.plugin->pluginWindow;
    ASSERT_NE(window, nullptr);

    struct Case
    {
        MVector2DT<int> size;
        MVector2DT<int> collapsedSize;
        char collapsed;
        float vert;
        float horz;
    } const cases[] = {
        {{MHostTestPlugin::EditorWidth, MHostTestPlugin::EditorHeight}, {0, 0}, 0, 120.0f, 200.0f},
        {{1200, 800}, {0, 0}, 0, 800.0f, 1200.0f}, // pixels are the host's units
        {{800, 500}, {600, 40}, 1, 40.0f, 800.0f},
        {{500, 500}, {600, 40}, 1, 40.0f, 600.0f},
        {{3, 2}, {0, 0}, 0, 2.0f, 3.0f}, // small sides stay
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.size.x << " x " << c.size.y);
        window->Size = c.size;
        window->CollapsedSize = c.collapsedSize;
        window->SetCollapsed(MTypeStorage<char, char>(c.collapsed));
        ASSERT_EQ(host->GetViewSize(&size), AAX_SUCCESS);
        EXPECT_EQ(size.vert, c.vert);
        EXPECT_EQ(size.horz, c.horz);
    }
    window->SetCollapsed(MTypeStorage<char, char>(char(0)));

    // A second Initialize keeps the binding and the window object.
    ASSERT_EQ(host->Initialize(instance.adapter.get(), &instance.controller), AAX_SUCCESS);
    EXPECT_EQ(instance.plugin->pluginWindow, window);

    host.reset();
    EXPECT_EQ(instance.adapter->GetEditor(), nullptr);
    EXPECT_EQ(instance.plugin->pluginWindow, nullptr);
}

// A container of a type other than the X11 window's gets the window
// object alone; taking it away leaves the editor not displayed. An
// adapter destroyed before its GUI leaves the GUI nothing to reach.
TEST_F(AAXEditor, OnlyTheX11ContainerGetsASystemWindow)
{
    Instance instance(gui.module);
    std::unique_ptr<AAX_CEffectGUI> host = MakeGui();
    ASSERT_EQ(host->Initialize(instance.adapter.get(), &instance.controller), AAX_SUCCESS);
    int native = 0;
    for (std::int32_t const type :
         {AAX_eViewContainer_Type_NSView, AAX_eViewContainer_Type_HWND, AAX_eViewContainer_Type_NULL})
    {
        SCOPED_TRACE(type);
        AAX_CRecordingViewContainer container;
        container.type = type;
        container.view = &native;
        ASSERT_EQ(host->SetViewContainer(&container), AAX_SUCCESS);
        ASSERT_NE(instance.plugin->pluginWindow, nullptr);
        EXPECT_FALSE(instance.plugin->pluginWindow->Has(MControl::ControlFlag::HasSystemWindow));
        EXPECT_FALSE(instance.plugin->GetShared().windowDisplayed);
        ASSERT_EQ(host->SetViewContainer(nullptr), AAX_SUCCESS);
    }
    // No pointer: nothing either, whatever the type.
    AAX_CRecordingViewContainer empty;
    empty.type = AAX_eViewContainer_Type_X11Window;
    ASSERT_EQ(host->SetViewContainer(&empty), AAX_SUCCESS);
    EXPECT_FALSE(instance.plugin->pluginWindow->Has(MControl::ControlFlag::HasSystemWindow));
    ASSERT_EQ(host->Uninitialize(), AAX_SUCCESS);

    auto* const editor = dynamic_cast<MAAXGUI*>(host.get());
    instance.adapter.reset();
    EXPECT_EQ(editor->GetAdapter(), nullptr);
    AAX_Point size{};
    EXPECT_EQ(host->GetViewSize(&size), AAX_ERROR_NULL_OBJECT);
    host.reset();
}

MAudioPluginAAXAdapter* Asking = nullptr;
std::vector<bool> NestedAnswers;
void AskAgain(void*)
{
    NestedAnswers.push_back(Asking->ChangeEditorSize({300, 300}));
}

// Size requests reach the host's container (vertical = height, factor 1)
// only with an editor, a window and a container, never from inside a
// request; the answer is always false and the guard ends at 0.
TEST_F(AAXEditor, SizeRequestsGoToTheContainerOnceAndAnswerFalse)
{
    Instance instance(gui.module);
    MAudioPluginAAXAdapter& adapter = *instance.adapter;
    EXPECT_FALSE(adapter.ChangeEditorSize({640, 480})) << "no editor";
    std::unique_ptr<AAX_CEffectGUI> host = MakeGui();
    ASSERT_EQ(host->Initialize(&adapter, &instance.controller), AAX_SUCCESS);
    EXPECT_FALSE(adapter.ChangeEditorSize({640, 480})) << "no container";
    EXPECT_EQ(adapter.editorResizeGuard, 0);

    AAX_CRecordingViewContainer container;
    container.type = AAX_eViewContainer_Type_NSView;
    container.view = &container;
    ASSERT_EQ(host->SetViewContainer(&container), AAX_SUCCESS);
    Asking = &adapter;
    NestedAnswers.clear();
    container.onSetViewSize = &AskAgain;
    EXPECT_FALSE(adapter.ChangeEditorSize({641, 481}));
    ASSERT_EQ(container.sizes.size(), 1u);
    EXPECT_EQ(container.sizes[0].vert, 481.0f);
    EXPECT_EQ(container.sizes[0].horz, 641.0f);
    EXPECT_EQ(NestedAnswers, std::vector<bool>{false});
    EXPECT_EQ(adapter.editorResizeGuard, 0);

    adapter.editorResizeGuard = 1; // a request under way
    EXPECT_FALSE(adapter.ChangeEditorSize({700, 500}));
    EXPECT_EQ(container.sizes.size(), 1u);
    EXPECT_EQ(adapter.editorResizeGuard, 1);
    adapter.editorResizeGuard = 0;
    Asking = nullptr;
    ASSERT_EQ(host->SetViewContainer(nullptr), AAX_SUCCESS);
}

// Presses and releases on parameter controls: the six button kinds reach
// the container with the parameter's decimal identifier (0x10 added to the
// host's modifiers for the right and middle buttons), a left press and
// release open and close the host's gesture; an index past the count
// reaches neither, another kind only the interface.
TEST_F(AAXEditor, PressesOnParameterControlsReachTheContainerAndTheGesture)
{
    Instance instance(gui.module);
    MAudioPluginAAXAdapter& adapter = *instance.adapter;
    MSystemEventParams press = Event(MSystemEventParams::LeftPress);
    adapter.TouchAutomation(0, press);
    EXPECT_TRUE(instance.automation.log.empty()) << "no editor: nothing";

    std::unique_ptr<AAX_CEffectGUI> host = MakeGui();
    ASSERT_EQ(host->Initialize(&adapter, &instance.controller), AAX_SUCCESS);
    AAX_CRecordingViewContainer container;
    container.type = AAX_eViewContainer_Type_NSView;
    container.view = &container;
    ASSERT_EQ(host->SetViewContainer(&container), AAX_SUCCESS);

    struct Case
    {
        std::int32_t type;
        std::uint32_t hostModifiers;
        char const* heard;
    } const cases[] = {
        {MSystemEventParams::LeftPress, 0, "down 2 0x00000000"},
        {MSystemEventParams::RightPress, 0, "down 2 0x00000010"},
        {MSystemEventParams::MiddlePress, 0, "down 2 0x00000010"},
        {MSystemEventParams::LeftRelease, 0, "up 2 0x00000000"},
        {MSystemEventParams::RightRelease, 0, "up 2 0x00000010"},
        {MSystemEventParams::MiddleRelease, 0, "up 2 0x00000010"},
        {MSystemEventParams::LeftPress, 0x0C, "down 2 0x0000000C"},
        {MSystemEventParams::RightPress, 0x0C, "down 2 0x0000001C"},
        {MSystemEventParams::MiddlePress, 0x0C, "down 2 0x0000001C"},
        {MSystemEventParams::LeftRelease, 0x0C, "up 2 0x0000000C"},
        {MSystemEventParams::RightRelease, 0x0C, "up 2 0x0000001C"},
        {MSystemEventParams::MiddleRelease, 0x0C, "up 2 0x0000001C"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.heard);
        container.log.clear();
        container.modifiers = c.hostModifiers;
        MSystemEventParams event = Event(c.type);
        adapter.TouchAutomation(2, event);
        EXPECT_EQ(container.log, std::vector<std::string>{c.heard});
    }
    // The left press and release were the host's gestures, twice.
    EXPECT_EQ(instance.automation.log, (std::vector<std::string>{"touch 2", "release 2", "touch 2", "release 2"}));

    // Modifiers the host cannot give count as none.
    container.log.clear();
    container.modifiersResult = AAX_ERROR_NULL_OBJECT;
    MSystemEventParams right = Event(MSystemEventParams::RightPress);
    adapter.TouchAutomation(2, right);
    EXPECT_EQ(container.log, std::vector<std::string>{"down 2 0x00000010"});
    container.modifiersResult = AAX_SUCCESS;

    // Past the count: neither the host nor the interface.
    container.log.clear();
    instance.automation.log.clear();
    int const count = instance.plugin->GetParameterCount();
    for (int const index : {count, count + 5, -1})
    {
        MSystemEventParams event = Event(MSystemEventParams::LeftPress);
        adapter.TouchAutomation(index, event);
    }
    EXPECT_TRUE(container.log.empty());
    EXPECT_TRUE(instance.automation.log.empty());

    // Another kind: the interface only (which opens no gesture for it).
    MSystemEventParams other = Event(6);
    adapter.TouchAutomation(2, other);
    EXPECT_TRUE(container.log.empty());
    EXPECT_TRUE(instance.automation.log.empty());

    ASSERT_EQ(host->SetViewContainer(nullptr), AAX_SUCCESS);
}

class X11AAXEditor : public MX11Test
{
};

// The stand-in host on the X server, offering no run loop: its timer
// wake-ups alone read the X events. Three rounds of a container of the X11
// type in the host's window: the editor is a mapped child showing the
// software drawer's pixels, asks the container once for a new size and
// takes it, and goes when the host takes the container away; the window
// object stays until the GUI is destroyed. A container of
// another type gets no X window. No X error.
TEST_F(X11AAXEditor, TheEditorOpensInTheHostsWindowAndGoesWithTheContainer)
{
    MX11TestDisplay display;
    MX11TestGui gui;
    MRunLoop* const loop = MRunLoop::GetCurrent();
    MRunLoop::SetCurrent(nullptr);
    {
        Instance instance(gui.module);
        std::unique_ptr<AAX_CEffectGUI> host = MakeGui();
        ASSERT_EQ(host->Initialize(instance.adapter.get(), &instance.controller), AAX_SUCCESS);
        auto wakeUntil = [&](std::function<bool()> const& done)
        {
            auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
            while (!done())
            {
                if (std::chrono::steady_clock::now() > end)
                    return false;
                host->TimerWakeup();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
            return true;
        };
        int const w = MHostTestPlugin::EditorWidth, h = MHostTestPlugin::EditorHeight;
        xcb_window_t const parent = display.CreateHostParent(400, 300);
        for (int round = 0; round < 3; ++round)
        {
            SCOPED_TRACE(round);
            AAX_CRecordingViewContainer container;
            container.type = AAX_eViewContainer_Type_X11Window;
            container.view = reinterpret_cast<void*>(std::uintptr_t(parent));
            ASSERT_EQ(host->SetViewContainer(&container), AAX_SUCCESS);
            EXPECT_TRUE(container.sizes.empty()) << "attaching asks the host for no size";
            AAX_Point size{};
            ASSERT_EQ(host->GetViewSize(&size), AAX_SUCCESS);
            EXPECT_EQ(size.vert, float(h));
            EXPECT_EQ(size.horz, float(w));
            MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*instance.plugin->pluginWindow);
            ASSERT_NE(d, nullptr);
            xcb_window_t const view = d->View;
            EXPECT_TRUE(wakeUntil(
                [&]
                {
                    std::vector<xcb_window_t> const children = display.Children(parent);
                    if (children.size() != 1 || children[0] != view || !display.IsMapped(view) ||
                        d->BackBuffer.Width != w || d->BackBuffer.Height != h)
                        return false;
                    std::vector<std::uint32_t> const shown = display.ReadPixels(view, w, h);
                    if (shown.size() != std::size_t(w) * std::size_t(h))
                        return false;
                    for (int y = 0; y < h; ++y)
                        for (int x = 0; x < w; ++x)
                        {
                            MColor const c = d->BackBuffer.PixelAt(x, y);
                            if (shown[std::size_t(y) * std::size_t(w) + std::size_t(x)] !=
                                (std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B))
                                return false;
                        }
                    return shown[0] == MHostTestPlugin::EditorColour;
                }))
                << "a mapped child showing the drawer's pixels";

            instance.plugin->pluginWindow->SetSize({260, 150});
            ASSERT_EQ(container.sizes.size(), 1u);
            EXPECT_EQ(container.sizes[0].vert, 150.0f);
            EXPECT_EQ(container.sizes[0].horz, 260.0f);
            EXPECT_TRUE(wakeUntil(
                [&]
                {
                    MRectT<int> const placed = display.Placement(view);
                    return placed.GetWidth() == 260 && placed.GetHeight() == 150;
                }));

            ASSERT_EQ(host->SetViewContainer(nullptr), AAX_SUCCESS);
            EXPECT_FALSE(instance.plugin->GetShared().windowDisplayed);
            EXPECT_TRUE(wakeUntil([&] { return display.Children(parent).empty(); })) << "the child goes";
            EXPECT_NE(instance.plugin->pluginWindow, nullptr);
            instance.plugin->pluginWindow->SetSize({w, h});
            EXPECT_EQ(container.sizes.size(), 1u) << "without a container the editor asks nothing";
        }
        AAX_CRecordingViewContainer other;
        other.type = AAX_eViewContainer_Type_NSView;
        other.view = reinterpret_cast<void*>(std::uintptr_t(parent));
        ASSERT_EQ(host->SetViewContainer(&other), AAX_SUCCESS);
        for (int i = 0; i < 10; ++i)
            host->TimerWakeup();
        gui.Settle();
        EXPECT_TRUE(display.Children(parent).empty()) << "no X window for another type";
        ASSERT_NE(instance.plugin->pluginWindow, nullptr);
        EXPECT_EQ(MWindowSystemX11::GetDescriptor(*instance.plugin->pluginWindow), nullptr);
        ASSERT_EQ(host->Uninitialize(), AAX_SUCCESS);
        host.reset();
        EXPECT_EQ(instance.plugin->pluginWindow, nullptr);
        display.Destroy(parent);
    }
    MRunLoop::SetCurrent(loop);
    gui.Settle();
    EXPECT_FALSE(gui.system.GetConnection()->HasError());
}
} // namespace MAAXEditorTest
