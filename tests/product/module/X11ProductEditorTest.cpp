// The shipped bundle's editor in a host's X window: the VST 3 test host
// loads the bundle, and a frame with a poll loop of its own serves the
// view's descriptors and timers, as a Linux host's run loop does.
#include <gtest/gtest.h>

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "DriftBuildPaths.h"
#include "MVST3TestHost.h"
#include "pluginterfaces/gui/iplugview.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "support/gui/MX11TestDisplay.h"

namespace X11ProductEditorTestFile
{
using namespace Steinberg;
using namespace Steinberg::Vst;

// A host frame on poll(2): descriptors and timers registered by handler,
// each round dispatching over a copy of the lists; resize requests are
// recorded and answered with onSize, as hosts answer them.
class LoopFrame : public IPlugFrame, public Linux::IRunLoop
{
public:
    tresult PLUGIN_API resizeView(IPlugView* view, ViewRect* rect) override
    {
        resizes.emplace_back(rect->getWidth(), rect->getHeight());
        if (view != nullptr)
            view->onSize(rect);
        return kResultOk;
    }
    tresult PLUGIN_API registerEventHandler(Linux::IEventHandler* handler, Linux::FileDescriptor fd) override
    {
        fds.emplace_back(handler, fd);
        return kResultOk;
    }
    tresult PLUGIN_API unregisterEventHandler(Linux::IEventHandler* handler) override
    {
        std::erase_if(fds, [&](auto const& f) { return f.first == handler; });
        return kResultOk;
    }
    tresult PLUGIN_API registerTimer(Linux::ITimerHandler* handler, Linux::TimerInterval ms) override
    {
        timers.push_back({handler, ms, Now() + std::int64_t(ms)});
        return kResultOk;
    }
    tresult PLUGIN_API unregisterTimer(Linux::ITimerHandler* handler) override
    {
        std::erase_if(timers, [&](Timer const& t) { return t.handler == handler; });
        return kResultOk;
    }
    tresult PLUGIN_API queryInterface(TUID const iid, void** obj) override
    {
        if (FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
        {
            *obj = static_cast<Linux::IRunLoop*>(this);
            return kResultOk;
        }
        if (FUnknownPrivate::iidEqual(iid, IPlugFrame::iid) || FUnknownPrivate::iidEqual(iid, FUnknown::iid))
        {
            *obj = static_cast<IPlugFrame*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 PLUGIN_API addRef() override { return 2; }
    uint32 PLUGIN_API release() override { return 1; }

    static std::int64_t Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void RunOnce()
    {
        std::vector<pollfd> polled;
        for (auto const& f : fds)
            polled.push_back({f.second, POLLIN, 0});
        ::poll(polled.data(), polled.size(), 5);
        auto const copy = fds;
        for (std::size_t i = 0; i < polled.size(); ++i)
            if ((polled[i].revents & POLLIN) != 0 && std::find(fds.begin(), fds.end(), copy[i]) != fds.end())
                copy[i].first->onFDIsSet(copy[i].second);
        std::vector<Linux::ITimerHandler*> due;
        for (Timer& t : timers)
            if (Now() >= t.due)
            {
                t.due = Now() + std::int64_t(t.period);
                due.push_back(t.handler);
            }
        for (Linux::ITimerHandler* h : due)
            if (std::any_of(timers.begin(), timers.end(), [&](Timer const& t) { return t.handler == h; }))
                h->onTimer();
    }
    bool RunUntil(std::function<bool()> const& done)
    {
        std::int64_t const end = Now() + 3000;
        while (!done())
        {
            if (Now() > end)
                return false;
            RunOnce();
        }
        return true;
    }

    struct Timer
    {
        Linux::ITimerHandler* handler;
        Linux::TimerInterval period;
        std::int64_t due;
    };
    std::vector<std::pair<Linux::IEventHandler*, int>> fds;
    std::vector<Timer> timers;
    std::vector<std::pair<int, int>> resizes;
};

} // namespace X11ProductEditorTestFile

using namespace X11ProductEditorTestFile;

// Ten rounds of createView, attached in the host's window, removed and
// released: each time the editor is a mapped child of the host's window
// of the size it reports, it asks the host for no size while attaching,
// and after removed no handler or timer stays and the child is gone.
TEST(X11ProductEditor, OpensAndClosesTenTimesInTheHostsWindow)
{
    std::string const why = MX11TestDisplay::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    MX11TestDisplay display;
    MVST3TestModule module;
    std::string error;
    ASSERT_TRUE(module.Open(DRIFT_PRODUCT_BUNDLE, error)) << error;
    PClassInfo info;
    IPluginFactory* const factory = module.GetFactory();
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
    HostApplication host;
    ASSERT_EQ(component->initialize(&host), kResultOk);
    IEditController* controller = nullptr;
    ASSERT_EQ(component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)), kResultOk);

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
        display.Sync();
        EXPECT_TRUE(display.Children(parent).empty()) << "the view goes with removed";
    }
    controller->release();
    component->terminate();
    component->release();
    EXPECT_TRUE(module.Close());
    EXPECT_TRUE(display.Exists(parent));
    display.Destroy(parent);
    EXPECT_EQ(xcb_connection_has_error(display.Get()), 0);
}

// A real drag from the embedded editor's bottom-right corner, one move
// 120 pixels right and 40 down: the editor asks the host exactly once for a size of
// its own proportions (the width followed, the height from it), the
// host's onSize answer sends nothing back, and the child takes the size.
TEST(X11ProductEditor, ADragFromTheCornerAsksTheHostOnceAtTheEditorsProportions)
{
    std::string const why = MX11TestDisplay::Unavailable();
    if (!why.empty())
        GTEST_SKIP() << why;
    MX11TestDisplay display;
    MVST3TestModule module;
    std::string error;
    ASSERT_TRUE(module.Open(DRIFT_PRODUCT_BUNDLE, error)) << error;
    PClassInfo info;
    IPluginFactory* const factory = module.GetFactory();
    ASSERT_EQ(factory->getClassInfo(0, &info), kResultOk);
    IComponent* component = nullptr;
    ASSERT_EQ(factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
    HostApplication host;
    ASSERT_EQ(component->initialize(&host), kResultOk);
    IEditController* controller = nullptr;
    ASSERT_EQ(component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)), kResultOk);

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
    auto const [width, height] = frame.resizes[0];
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
    controller->release();
    component->terminate();
    component->release();
    EXPECT_TRUE(module.Close());
    display.Destroy(parent);
}
