// The VST 2 editor without a display (the recording window system): each
// editor reports its own rectangle, open and close keep the window object,
// size requests go to the host only while the editor is displayed and
// never from inside another request, and a plug-in without an editor
// announces none.
#include "vst2/MAudioPluginVSTAdapter.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "MPluginCreateParams.h"
#include "core/MAudioPlugin.h"
#include "core/MControl.h"
#include "plugin/MEditorWindowInstall.h"
#include "plugin/MPluginWindow.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "vst2/MVST2Entry.h"
#include "windowsystem/MWindowSystemX11.h"
#include "linux/MRunLoop.h"

namespace MVST2EditorTest
{
using namespace Vst2;

class EditorPlugin : public MAudioPlugin
{
public:
    EditorPlugin(MPluginCreateParams& params, MVector2DT<int> size_, bool editor_)
        : MAudioPlugin(params), size(size_), editor(editor_)
    {
    }
    bool InitializeMWindows() override { return editor; }
    bool HasEditorSupport() const override { return editor; }
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const&) override
    {
        auto* const window = new MControl(parent, MStringT<60>("Editor"));
        window->Size = size;
        return window;
    }

    MVector2DT<int> size;
    bool editor;
};

// The host: size requests recorded; inside each, the plug-in asks again.
MAudioPluginVSTAdapter* Asking = nullptr;
std::vector<MVector2DT<int>> Requests;
std::vector<bool> NestedAnswers;

std::intptr_t RecordingHost(AEffect*, std::int32_t opcode, std::int32_t index, std::intptr_t value, void*, float)
{
    if (opcode == Vst2::Host::Version)
        return 2400;
    if (opcode == Vst2::Host::SizeWindow)
    {
        Requests.push_back({index, static_cast<int>(value)});
        if (Asking != nullptr)
            NestedAnswers.push_back(Asking->ChangeEditorSize({300, 300}));
        return 1;
    }
    return 0;
}

class VST2Editor : public ::testing::Test
{
protected:
    VST2Editor()
    {
        InstallEditorWindowServices();
        if (MAudioPlugin::AllowStyleChangeToFit == -1)
            MAudioPlugin::AllowStyleChangeToFit = 1;
        Requests.clear();
        NestedAnswers.clear();
    }
    ~VST2Editor() override
    {
        Asking = nullptr;
        for (MAudioPluginVSTAdapter* a : adapters)
            delete a;
    }
    MAudioPluginVSTAdapter& Make(MVector2DT<int> size, bool editor = true)
    {
        auto* const plugin = new EditorPlugin(params, size, editor);
        adapters.push_back(new MAudioPluginVSTAdapter(&RecordingHost, *plugin, MVST2ProductCode));
        return *adapters.back();
    }
    static AEffEditor& Editor(MAudioPluginVSTAdapter& a) { return *a.getEditor(); }

    MTestGui gui;
    MPluginCreateParams params{&gui.module, "EditorPlugin", "Tests"};
    std::vector<MAudioPluginVSTAdapter*> adapters;
    int hostWindow = 0;
};

// Two editors asked one after the other keep their own rectangles: sizes at
// factor 1, a side of 4 or less reported as 0.
TEST_F(VST2Editor, EachEditorReportsItsOwnRectangle)
{
    MAudioPluginVSTAdapter& first = Make({1000, 600});
    MAudioPluginVSTAdapter& second = Make({3, 600});
    EXPECT_EQ(first.getAeffect()->flags & Vst2::EffectFlag::HasEditor, Vst2::EffectFlag::HasEditor);
    ERect* a = nullptr;
    ERect* b = nullptr;
    // The first ask makes each window; the sizes are then set.
    ASSERT_TRUE(Editor(first).getRect(&a));
    ASSERT_TRUE(Editor(second).getRect(&b));
    first.GetPlugin()->pluginWindow->Size = {1000, 600};
    second.GetPlugin()->pluginWindow->Size = {3, 600};
    ASSERT_TRUE(Editor(first).getRect(&a));
    ASSERT_TRUE(Editor(second).getRect(&b));
    ASSERT_NE(a, b);
    EXPECT_EQ(a->top, 0);
    EXPECT_EQ(a->left, 0);
    EXPECT_EQ(a->right, 1000);
    EXPECT_EQ(a->bottom, 600);
    EXPECT_EQ(b->right, 0);
    EXPECT_EQ(b->bottom, 600);

    // Without editor support: no flag, no rectangle, nothing opens.
    MAudioPluginVSTAdapter& none = Make({1000, 600}, false);
    EXPECT_EQ(none.getAeffect()->flags & Vst2::EffectFlag::HasEditor, 0);
    ERect* c = nullptr;
    EXPECT_FALSE(Editor(none).getRect(&c));
    EXPECT_EQ(c, nullptr);
    EXPECT_FALSE(Editor(none).open(&hostWindow));
}

// Requests: none while closed, one while open (nested ones refused), none
// while opening; close keeps the host's view and the window object.
TEST_F(VST2Editor, SizeRequestsReachTheHostOnlyWhileDisplayed)
{
    MAudioPluginVSTAdapter& adapter = Make({1000, 600});
    Asking = &adapter;
    EXPECT_FALSE(adapter.ChangeEditorSize({800, 500}));
    ERect* rect = nullptr;
    ASSERT_TRUE(Editor(adapter).getRect(&rect));
    EXPECT_FALSE(adapter.ChangeEditorSize({800, 500})) << "a window, but closed";
    ASSERT_TRUE(Editor(adapter).open(&hostWindow));
    EXPECT_EQ(adapter.editorResizeGuard, 0);
    EXPECT_TRUE(Requests.empty());

    EXPECT_TRUE(adapter.ChangeEditorSize({800, 500}));
    ASSERT_EQ(Requests.size(), 1u);
    EXPECT_EQ(Requests[0], MVector2DT<int>(800, 500));
    EXPECT_EQ(NestedAnswers, std::vector<bool>{false});

    adapter.editorResizeGuard = 1; // as while the editor opens
    EXPECT_FALSE(adapter.ChangeEditorSize({700, 500}));
    adapter.editorResizeGuard = 0;

    Editor(adapter).close();
    EXPECT_EQ(Editor(adapter).getSystemWindow(), &hostWindow);
    EXPECT_FALSE(adapter.ChangeEditorSize({800, 500}));
    EXPECT_EQ(Requests.size(), 1u);
    for (int round = 0; round < 10; ++round)
    {
        ASSERT_TRUE(Editor(adapter).open(&hostWindow));
        Editor(adapter).idle();
        Editor(adapter).close();
    }
    EXPECT_NE(adapter.GetPlugin()->pluginWindow, nullptr);
}

// An editor of 200 x 120 that paints itself one colour.
class PaintedWindow : public MAudioPlugin::MPluginWindow
{
public:
    PaintedWindow(MControl& parent, MAudioPlugin& plugin) : MPluginWindow(parent, MStringT<60>("Editor"), plugin)
    {
        Set(ControlFlag::AutoSize, false);
        Size = {200, 120};
    }
    bool PaintBackground(MDrawer& drawer) override
    {
        MVector2DT<int> const size = GetEffectiveSize();
        drawer.FillRectangle(MRectT<int>(0, 0, size.x - 1, size.y - 1), MColor(30, 160, 90, 255), MColorOp::Copy);
        return true;
    }
    void Paint(MDrawer&) override {}
};

class PaintedPlugin : public MAudioPlugin
{
public:
    using MAudioPlugin::MAudioPlugin;
    bool InitializeMWindows() override { return true; }
    bool HasEditorSupport() const override { return true; }
    MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const&) override
    {
        return new PaintedWindow(parent, *this);
    }
};

class X11VST2Editor : public MX11Test
{
};

// A host on a real display that calls the editor's idle and nothing else:
// ten rounds of open, a size change the editor asks for and close. Open
// puts a mapped child into the host's window whose pixels are the software
// drawer's; the size request reaches the host once and the child takes
// it; close takes the child away. No X error.
TEST_F(X11VST2Editor, IdleAloneOpensResizesAndClosesTheEditor)
{
    InstallEditorWindowServices();
    if (MAudioPlugin::AllowStyleChangeToFit == -1)
        MAudioPlugin::AllowStyleChangeToFit = 1;
    Requests.clear();
    Asking = nullptr;
    MX11TestDisplay display;
    MX11TestGui gui;
    // A VST 2 host offers no run loop.
    MRunLoop* const loop = MRunLoop::GetCurrent();
    MRunLoop::SetCurrent(nullptr);
    MPluginCreateParams params(&gui.module, "PaintedPlugin", "Tests");
    auto* const plugin = new PaintedPlugin(params);
    auto adapter = std::make_unique<MAudioPluginVSTAdapter>(&RecordingHost, *plugin, MVST2ProductCode);
    AEffect* const effect = adapter->getAeffect();
    auto dispatch = [&](std::int32_t opcode, void* ptr = nullptr)
    {
        return effect->dispatcher(effect, opcode, 0, 0, ptr, 0.0f);
    };
    auto idleUntil = [&](std::function<bool()> const& done)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            dispatch(Vst2::Eff::EditIdle);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    };
    xcb_window_t const parent = display.CreateHostParent(400, 300);
    void* const parentHandle = reinterpret_cast<void*>(std::uintptr_t(parent));
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        Requests.clear();
        ERect* rect = nullptr;
        ASSERT_EQ(dispatch(Vst2::Eff::EditGetRect, &rect), 1);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(MVector2DT<int>(rect->right - rect->left, rect->bottom - rect->top), MVector2DT<int>(200, 120));
        ASSERT_EQ(dispatch(Vst2::Eff::EditOpen, parentHandle), 1);
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*plugin->pluginWindow);
        ASSERT_NE(d, nullptr);
        xcb_window_t const view = d->View;
        EXPECT_TRUE(idleUntil(
            [&]
            {
                std::vector<xcb_window_t> const children = display.Children(parent);
                if (children.size() != 1 || children[0] != view || !display.IsMapped(view) ||
                    d->BackBuffer.Width != 200 || d->BackBuffer.Height != 120)
                    return false;
                std::vector<std::uint32_t> const shown = display.ReadPixels(view, 200, 120);
                if (shown.size() != 200u * 120u)
                    return false;
                for (int y = 0; y < 120; ++y)
                    for (int x = 0; x < 200; ++x)
                    {
                        MColor const c = d->BackBuffer.PixelAt(x, y);
                        if (shown[std::size_t(y) * 200 + std::size_t(x)] !=
                            (std::uint32_t(c.R) << 16 | std::uint32_t(c.G) << 8 | c.B))
                            return false;
                    }
                return shown[0] == 0x1ea05au;
            }))
            << "a mapped child showing the drawer's pixels";
        EXPECT_TRUE(Requests.empty()) << "opening asks the host for nothing";

        plugin->pluginWindow->SetSize({260, 150});
        ASSERT_EQ(Requests.size(), 1u);
        EXPECT_EQ(Requests[0], MVector2DT<int>(260, 150));
        EXPECT_TRUE(idleUntil(
            [&]
            {
                MRectT<int> const placed = display.Placement(view);
                return placed.GetWidth() == 260 && placed.GetHeight() == 150;
            }));

        dispatch(Vst2::Eff::EditClose);
        EXPECT_TRUE(idleUntil([&] { return display.Children(parent).empty(); })) << "close takes the child away";
        plugin->pluginWindow->SetSize({200, 120});
        EXPECT_EQ(Requests.size(), 1u) << "closed, the editor asks nothing";
    }
    adapter.reset();
    MRunLoop::SetCurrent(loop);
    gui.Settle();
    EXPECT_FALSE(gui.system.GetConnection()->HasError());
}

} // namespace MVST2EditorTest
