// The yes/no question on a real X server (the display of DISPLAY) driven
// with XTest: a click on "No" answers 0, Return takes the default button,
// and an owner destroyed from a GUI tick while the question is open ends
// it with the cancel answer. The user's steps run from the GUI timer's
// ticks inside the question's modal loop, each waiting for the window the
// one before it caused. Without a display every test is skipped with the
// reason.
#include "dialogs/MDialogs.h"

#include <functional>
#include <memory>
#include <string>

#include "controls/MButton.h"
#include "core/MWindows.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

namespace X11MessageDialogTest
{
using CF = MControl::ControlFlag;
using V = MVector2DT<int>;

constexpr std::uint32_t KeyReturn = 0xff0d;

// The modal message window open now; null for none.
MMessageDialogWindow* OpenQuestion()
{
    MWindows* const registry = MWindows::Instance;
    for (int i = registry->Windows.GetCount() - 1; i >= 0; --i)
        if (auto* const window = dynamic_cast<MMessageDialogWindow*>(registry->Windows[i]);
            window != nullptr && window->Has(CF::Modal))
            return window;
    return nullptr;
}

// Runs one action from the GUI timer once the question is mapped; ends
// the question with cancel when it never comes.
struct Answer : MEventTarget
{
    void OnTick(MOnNotifyParams&)
    {
        if (done)
            return;
        MMessageDialogWindow* const window = OpenQuestion();
        ++waited;
        if (window != nullptr && display != nullptr && acted == 0)
            if (MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*window);
                d != nullptr && display->IsMapped(d->Frame))
            {
                ++acted;
                act(*window);
                return;
            }
        if (waited > 200)
        {
            done = true;
            stalled = true;
            if (window != nullptr)
                window->EndModal(MModalValue::Cancel);
        }
    }
    MX11TestDisplay* display = nullptr;
    std::function<void(MMessageDialogWindow&)> act;
    bool done = false;
    bool stalled = false;
    int acted = 0;
    int waited = 0;
};

struct Scene
{
    Scene()
    {
        window = std::make_unique<MControl>(gui.root, MStringT<60>("Main"));
        window->Set(CF::AutoSize, false);
        window->Size = {300, 200};
        gui.ShowTopWindow(*window, "Owner", {0, 0}, {100, 100});
        answer.display = &display;
        MWindows::Instance->OnNotify.Add(&answer, &Answer::OnTick);
    }
    ~Scene()
    {
        display.WarpPointer(0, 0);
        if (window != nullptr)
            window->DestroySystemWindow();
    }
    // Clicks the centre of a button of the question.
    void Click(MMessageDialogWindow& question, int index)
    {
        MRectT<int> const r = question.Buttons[index]->GetRect();
        V const at{question.Position.x + (r.x1 + r.x2) / 2, question.Position.y + (r.y1 + r.y2) / 2};
        display.WarpPointer(at.x, at.y);
        display.FakeButton(1, true);
        display.FakeButton(1, false);
    }

    MX11TestDisplay display;
    MX11TestGui gui;
    std::unique_ptr<MControl> window;
    Answer answer;
};
} // namespace X11MessageDialogTest

class X11MessageDialog : public MX11Test
{
};

TEST_F(X11MessageDialog, AClickOnNoAnswersZeroAndReturnTakesTheDefault)
{
    struct Case
    {
        char yesIsDefault;
        bool clickNo;
        char result;
    };
    for (Case const c : {Case{1, true, 0}, Case{1, false, 1}, Case{0, false, 0}})
    {
        X11MessageDialogTest::Scene s;
        s.answer.act = [&](MMessageDialogWindow& question)
        {
            if (c.clickNo)
                s.Click(question, 1);
            else
            {
                // Without a window manager nobody gives the new window the
                // keyboard focus: the test does, as a window manager would.
                MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(question);
                xcb_set_input_focus(s.display.Get(), XCB_INPUT_FOCUS_PARENT, d->Frame, XCB_CURRENT_TIME);
                s.display.Sync();
                s.display.FakeKey(X11MessageDialogTest::KeyReturn, true);
                s.display.FakeKey(X11MessageDialogTest::KeyReturn, false);
            }
        };
        EXPECT_EQ(MShowYesNo(*s.window, MContent("Overwrite?", MSet<char>(24)), c.yesIsDefault, MStringT<60>()),
                  c.result);
        EXPECT_FALSE(s.answer.stalled);
        EXPECT_EQ(X11MessageDialogTest::OpenQuestion(), nullptr);
    }
}

// The host closes the editor while the question is open: the question ends
// with cancel, the answer is 0 and nothing of the destroyed window is used.
TEST_F(X11MessageDialog, AnOwnerDestroyedFromATimerTickEndsTheQuestionWithCancel)
{
    X11MessageDialogTest::Scene s;
    auto* const child = new MControl(*s.window, MStringT<60>("Child"));
    s.answer.act = [&](MMessageDialogWindow&)
    {
        s.window.reset();
    };
    EXPECT_EQ(MShowYesNo(*child, MContent("Save first?", MSet<char>(24)), 1, MStringT<60>()), 0);
    EXPECT_FALSE(s.answer.stalled);
    EXPECT_EQ(s.window, nullptr);
    EXPECT_EQ(X11MessageDialogTest::OpenQuestion(), nullptr);
}
