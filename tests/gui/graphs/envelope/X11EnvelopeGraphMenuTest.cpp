// The envelope context window on the test display, driven by XTest: a
// right click on a point opens it at the pointer, a click on "Mirror Y"
// mirrors that point and leaves the window open, and its close button
// ends it without applying anything more. The user's steps run from the
// GUI timer's ticks inside the window's modal loop, each waiting for what
// the one before it caused.
#include "graphs/envelope/MEnvelopeGraphMenu.h"

#include "core/MControl.h"
#include "core/MWindows.h"
#include "envelopes/MEnvelope.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11GraphEditorWindow.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace X11EnvelopeGraphMenuTestFile
{
using V = MVector2DT<int>;

// The context window open now; null for none.
MEnvelopeGraphMenu* OpenMenu()
{
    MWindows* const registry = MWindows::Instance;
    for (int i = registry->Windows.GetCount() - 1; i >= 0; --i)
        if (auto* const window = dynamic_cast<MEnvelopeGraphMenu*>(registry->Windows[i]);
            window != nullptr && window->Has(MControl::ControlFlag::Modal))
            return window;
    return nullptr;
}

// The user inside the modal loop: each tick runs the current step until it
// answers true; the window is ended with cancel when the steps stall.
struct User : MEventTarget
{
    void OnTick(MOnNotifyParams&)
    {
        if (next >= steps.size())
            return;
        MEnvelopeGraphMenu* const menu = OpenMenu();
        if (++waited > 400)
        {
            stalled = true;
            next = steps.size();
            if (menu != nullptr)
                menu->EndModal(MModalValue::Cancel);
            return;
        }
        if (menu == nullptr)
            return;
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*menu);
        if (d == nullptr || !display->IsMapped(d->Frame))
            return;
        if (steps[next](*menu))
        {
            ++next;
            waited = 0;
        }
    }
    MX11TestDisplay* display = nullptr;
    std::vector<std::function<bool(MEnvelopeGraphMenu&)>> steps;
    std::size_t next = 0;
    int waited = 0;
    bool stalled = false;
};

// A left click at the centre of a control of the menu.
void ClickOn(MX11TestDisplay& display, MEnvelopeGraphMenu& menu, MControl& control)
{
    V const origin = display.OnRoot(menu);
    display.WarpPointer(origin.x + control.WindowPosition.x + control.Size.x / 2,
                        origin.y + control.WindowPosition.y + control.Size.y / 2);
    display.FakeButton(1, true);
    display.FakeButton(1, false);
}

// The change reports of an envelope, in order.
struct Log : MEventTarget
{
    std::vector<int> items;
    void On(MOnItemParams<int>& params) { items.push_back(params.Item); }
};
} // namespace X11EnvelopeGraphMenuTestFile

class X11EnvelopeGraphMenu : public MX11Test
{
};

TEST_F(X11EnvelopeGraphMenu, RightClickOpensAtThePointerAndMirrorYKeepsItOpen)
{
    namespace T = X11EnvelopeGraphMenuTestFile;
    using V = T::V;
    MX11TestDisplay display;
    MX11TestGui gui;
    // The window's texts need a font to take room.
    ASSERT_TRUE(MControlTestRig::LoadFonts(gui.style));
    {
        MEnvelopeGraph graph;
        MEnvelope& envelope = *graph.GetEnvelope();
        double const xs[3] = {0.2, 0.5, 0.8}, ys[3] = {0.3, 0.6, 0.4};
        for (int i = 0; i < 3; ++i)
            envelope.items.Add(new MEnvelopeItem(xs[i], ys[i], 0.0));
        T::Log log;
        envelope.onPointChanged.Add(&log, &T::Log::On);
        MX11GraphEditorWindow shown(gui, display, graph, "Envelope");
        ASSERT_TRUE(shown.Ready()) << "a field of 101 x 101 pixels, mapped";
        MGraphEditor& editor = shown.editor;
        editor.Invalidate();
        gui.Tick();

        V const pointer{shown.origin.x + editor.WindowPosition.x + editor.field.x1 + 50,
                        shown.origin.y + editor.WindowPosition.y + editor.field.y2 - 60};
        V openedAt{-1, -1};
        V size{0, 0};
        std::string caption;
        bool openAfterMirror = false;
        double mirrored = -1;
        T::User user;
        user.display = &display;
        user.steps.push_back(
            [&](MEnvelopeGraphMenu& menu)
            {
                openedAt = display.OnRoot(menu);
                size = menu.Size;
                caption = MTestText::Str(menu.GetCaptionText());
                MControl* const mirror = MDialogScript::FindButton(menu, "Mirror Y");
                // Laid out once the window has been initialised in its size.
                if (mirror == nullptr || mirror->Size.x <= 0)
                    return false;
                T::ClickOn(display, menu, *mirror);
                return true;
            });
        user.steps.push_back(
            [&](MEnvelopeGraphMenu& menu)
            {
                if (log.items.empty())
                    return false;
                mirrored = envelope.items.Point(1).y;
                openAfterMirror = T::OpenMenu() == &menu;
                MControl* const close = MDialogScript::FindButton(menu, "Close");
                if (close == nullptr)
                    return false;
                T::ClickOn(display, menu, *close);
                return true;
            });
        MWindows::Instance->OnNotify.Add(&user, &T::User::OnTick);

        display.WarpPointer(pointer.x, pointer.y);
        gui.Settle();
        display.FakeButton(3, true);
        gui.Settle();
        display.FakeButton(3, false);
        // The release opens the window; its modal loop runs the steps.
        EXPECT_TRUE(gui.WaitFor([&] { return user.next == user.steps.size(); }));
        gui.Settle();
        MWindows::Instance->OnNotify.Delete(&user);
        display.WarpPointer(0, 0);

        EXPECT_FALSE(user.stalled);
        EXPECT_EQ(T::OpenMenu(), nullptr);
        EXPECT_EQ(caption, "Point properties");
        // At the pointer, unless the screen's edge pushed it back.
        V const expected{std::min(pointer.x, display.ScreenWidth() - size.x),
                         std::min(pointer.y, display.ScreenHeight() - size.y)};
        EXPECT_EQ(openedAt.x, expected.x);
        EXPECT_EQ(openedAt.y, expected.y);
        EXPECT_TRUE(openAfterMirror);
        EXPECT_NEAR(mirrored, 0.4, 1e-12);
        // Only the clicked point was mirrored, and closing applied nothing.
        EXPECT_DOUBLE_EQ(envelope.items.Point(0).y, 0.3);
        EXPECT_NEAR(envelope.items.Point(1).y, 0.4, 1e-12);
        EXPECT_DOUBLE_EQ(envelope.items.Point(2).y, 0.4);
        EXPECT_EQ(envelope.items.GetCount(), 3);
        EXPECT_EQ(log.items, std::vector<int>{-1});
    }
}
