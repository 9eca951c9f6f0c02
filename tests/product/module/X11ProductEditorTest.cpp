// The shipped bundle's editor in a host's X window: the VST 3 test host
// loads the bundle, and a frame with a poll loop of its own serves the
// view's descriptors and timers, as a Linux host's run loop does; the VST 2
// test host loads the module and drives the editor with idle calls alone.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "DriftBuildPaths.h"
#include "MVST3PollFrame.h"
#include "X11GlDriverLeaks.h"
#include "MVST3TestHost.h"
#include "MVst2TestHost.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"

namespace X11ProductEditorTestFile
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// The host frame answers resize requests with onSize, as hosts do.
struct LoopFrame : MVST3PollFrame
{
    LoopFrame() : MVST3PollFrame(true) {}
};

// The shipped bundle loaded by the VST 3 test host, one initialised
// instance and its controller, on the test's display.
class X11ProductEditor : public MX11Test
{
protected:
    void SetUpOnDisplay() override
    {
        screen = std::make_unique<MX11TestDisplay>();
        std::string error;
        ASSERT_TRUE(module.Open(DRIFT_PRODUCT_BUNDLE, error)) << error;
        PClassInfo info;
        IPluginFactory* const factory = module.GetFactory();
        ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
        ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
        ASSERT_EQ(component->initialize(&host), kResultOk);
        ASSERT_EQ(component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)), kResultOk);
    }
    void TearDown() override { CloseBundle(); }

    // Releases the instance and closes the bundle; once.
    void CloseBundle()
    {
        if (controller != nullptr)
            controller->release();
        controller = nullptr;
        if (component != nullptr)
        {
            component->terminate();
            component->release();
            component = nullptr;
            EXPECT_TRUE(module.Close());
        }
    }

    // Declared first: it outlives everything the bundle allocates.
    MIgnoreGlDriverLeaks ignoreGlDriverLeaks;
    std::unique_ptr<MX11TestDisplay> screen;
    MVST3TestModule module;
    HostApplication host;
    IComponent* component = nullptr;
    IEditController* controller = nullptr;
};

} // namespace X11ProductEditorTestFile

using namespace X11ProductEditorTestFile;

// Ten rounds of createView, attached in the host's window, removed and
// released: each time the editor is a mapped child of the host's window
// of the size it reports, it asks the host for no size while attaching,
// and after removed no handler or timer stays and the child is gone.
TEST_F(X11ProductEditor, OpensAndClosesTenTimesInTheHostsWindow)
{
    MX11TestDisplay& display = *screen;

    LoopFrame frame;
    xcb_window_t const parent = display.CreateHostParent(1200, 900);
    for (int round = 0; round < 10; ++round)
    {
        SCOPED_TRACE(round);
        IPlugView* const view = controller->createView(ViewType::kEditor);
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->isPlatformTypeSupported(kPlatformTypeX11EmbedWindowID), kResultTrue);
        view->setFrame(&frame);
        ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
                  kResultOk);
        EXPECT_TRUE(frame.resizes.empty()) << "attaching asks the host for no size";
        EXPECT_FALSE(frame.fds.empty());
        EXPECT_FALSE(frame.timers.empty());
        ViewRect size;
        ASSERT_EQ(view->getSize(&size), kResultOk);
        EXPECT_GT(size.getWidth(), 100);
        EXPECT_GT(size.getHeight(), 100);
        EXPECT_TRUE(frame.RunUntil(
            [&]
            {
                std::vector<xcb_window_t> const children = display.Children(parent);
                if (children.size() != 1 || !display.IsMapped(children[0]))
                    return false;
                MRectT<int> const placed = display.Placement(children[0]);
                return placed.GetWidth() == size.getWidth() && placed.GetHeight() == size.getHeight();
            }))
            << "a mapped child of the reported size";
        EXPECT_EQ(view->removed(), kResultFalse);
        view->setFrame(nullptr);
        EXPECT_TRUE(frame.fds.empty());
        EXPECT_TRUE(frame.timers.empty());
        view->release();
        // The module destroys its window on a connection of its own: the
        // server may take the test's query first.
        EXPECT_TRUE(frame.RunUntil([&] { return display.Children(parent).empty(); })) << "the view goes with removed";
    }
    CloseBundle();
    EXPECT_TRUE(display.Exists(parent));
    display.Destroy(parent);
    EXPECT_EQ(xcb_connection_has_error(display.Get()), 0);
}

// A real drag from the embedded editor's bottom-right corner, one move
// 120 pixels right and 40 down: the editor asks the host exactly once for a size of
// its own proportions (the width followed, the height from it), the
// host's onSize answer sends nothing back, and the child takes the size.
TEST_F(X11ProductEditor, ADragFromTheCornerAsksTheHostOnceAtTheEditorsProportions)
{
    MX11TestDisplay& display = *screen;

    LoopFrame frame;
    xcb_window_t const parent = display.CreateHostParent(1200, 900);
    IPlugView* const view = controller->createView(ViewType::kEditor);
    ASSERT_NE(view, nullptr);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(reinterpret_cast<void*>(std::uintptr_t(parent)), kPlatformTypeX11EmbedWindowID),
              kResultOk);
    ViewRect size;
    ASSERT_EQ(view->getSize(&size), kResultOk);
    int const w = size.getWidth(), h = size.getHeight();
    xcb_window_t child = 0;
    ASSERT_TRUE(frame.RunUntil(
        [&]
        {
            std::vector<xcb_window_t> const children = display.Children(parent);
            child = children.size() == 1 && display.IsMapped(children[0]) ? children[0] : 0;
            return child != 0;
        }));
    xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
        display.Get(), xcb_translate_coordinates(display.Get(), child, display.Root(), 0, 0), nullptr);
    ASSERT_NE(at, nullptr);
    int const x = at->dst_x + w - 2, y = at->dst_y + h - 2;
    std::free(at);

    display.WarpPointer(x, y);
    for (int i = 0; i < 5; ++i)
        frame.RunOnce();
    display.FakeButton(1, true);
    for (int i = 0; i < 5; ++i)
        frame.RunOnce();
    display.WarpPointer(x + 120, y + 40);
    for (int i = 0; i < 5; ++i)
        frame.RunOnce();
    display.FakeButton(1, false);
    EXPECT_TRUE(frame.RunUntil([&] { return !frame.resizes.empty(); }));
    for (int i = 0; i < 20; ++i)
        frame.RunOnce();
    ASSERT_EQ(frame.resizes.size(), 1u) << "one request, nothing for the host's answer";
    // Plain names: clang 14 cannot capture a structured binding in a lambda.
    int const width = frame.resizes[0].first;
    int const height = frame.resizes[0].second;
    EXPECT_EQ(width, w + 120);
    EXPECT_NEAR(height, double(width) * h / w, 1.0);
    EXPECT_TRUE(frame.RunUntil(
        [&]
        {
            MRectT<int> const placed = display.Placement(child);
            return placed.GetWidth() == width && placed.GetHeight() == height;
        }));

    EXPECT_EQ(view->removed(), kResultFalse);
    view->setFrame(nullptr);
    view->release();
    CloseBundle();
    display.Destroy(parent);
}

class X11ProductEditorVST2 : public MX11Test
{
};

// The same drag through the VST 2 face, whose host offers no run loop: idle
// calls alone serve the editor. The corner drag reaches the host as exactly
// one sizeWindow at the editor's proportions, and the child takes that size.
TEST_F(X11ProductEditorVST2, ADragFromTheCornerAsksTheHostOnceThroughSizeWindow)
{
    [[maybe_unused]] MIgnoreGlDriverLeaks const ignoreGlDriverLeaks;
    MX11TestDisplay display;
    MVst2TestHost host;
    ASSERT_TRUE(host.Load(DRIFT_PRODUCT_VST2_MODULE)) << host.GetError();
    ASSERT_NE(host.Create(), nullptr);
    auto idle = [&]
    {
        host.Dispatch(Vst2::Eff::EditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    };
    auto idleUntil = [&](std::function<bool()> const& done)
    {
        auto const end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (!done())
        {
            if (std::chrono::steady_clock::now() > end)
                return false;
            idle();
        }
        return true;
    };
    auto sizeRequests = [&]
    {
        std::vector<std::pair<int, int>> requests;
        for (MVst2TestHost::HostCall const& c : host.calls)
            if (c.opcode == Vst2::Host::SizeWindow)
                requests.emplace_back(c.index, int(c.value));
        return requests;
    };

    xcb_window_t const parent = display.CreateHostParent(1200, 900);
    Vst2::ERect* rect = nullptr;
    ASSERT_EQ(host.Dispatch(Vst2::Eff::EditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    int const w = rect->right - rect->left, h = rect->bottom - rect->top;
    EXPECT_GT(w, 100);
    EXPECT_GT(h, 100);
    ASSERT_EQ(host.Dispatch(Vst2::Eff::EditOpen, 0, 0, reinterpret_cast<void*>(std::uintptr_t(parent))), 1);
    EXPECT_TRUE(sizeRequests().empty()) << "opening asks the host for no size";
    xcb_window_t child = 0;
    ASSERT_TRUE(idleUntil(
        [&]
        {
            std::vector<xcb_window_t> const children = display.Children(parent);
            child = children.size() == 1 && display.IsMapped(children[0]) ? children[0] : 0;
            return child != 0;
        }));
    xcb_translate_coordinates_reply_t* const at = xcb_translate_coordinates_reply(
        display.Get(), xcb_translate_coordinates(display.Get(), child, display.Root(), 0, 0), nullptr);
    ASSERT_NE(at, nullptr);
    int const x = at->dst_x + w - 2, y = at->dst_y + h - 2;
    std::free(at);

    display.WarpPointer(x, y);
    for (int i = 0; i < 5; ++i)
        idle();
    display.FakeButton(1, true);
    for (int i = 0; i < 5; ++i)
        idle();
    display.WarpPointer(x + 120, y + 40);
    for (int i = 0; i < 5; ++i)
        idle();
    display.FakeButton(1, false);
    EXPECT_TRUE(idleUntil([&] { return !sizeRequests().empty(); }));
    for (int i = 0; i < 20; ++i)
        idle();
    std::vector<std::pair<int, int>> const requests = sizeRequests();
    ASSERT_EQ(requests.size(), 1u) << "one request";
    int const width = requests[0].first;
    int const height = requests[0].second;
    EXPECT_EQ(width, w + 120);
    EXPECT_NEAR(height, double(width) * h / w, 1.0);
    EXPECT_TRUE(idleUntil(
        [&]
        {
            MRectT<int> const placed = display.Placement(child);
            return placed.GetWidth() == width && placed.GetHeight() == height;
        }));

    host.Dispatch(Vst2::Eff::EditClose);
    EXPECT_TRUE(idleUntil([&] { return display.Children(parent).empty(); })) << "close takes the child away";
    host.Unload();
    display.Destroy(parent);
    EXPECT_EQ(xcb_connection_has_error(display.Get()), 0);
}
