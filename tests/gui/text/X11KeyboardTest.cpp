// The field's "Keyboard" window on the test run's X server, played with the
// real pointer through XTest: a click on the "Key" button opens the window,
// clicks on its keys type into the working copy, "Close" puts the text
// back into the field; a field destroyed while its keyboard is open takes
// the window with it. Waits are bounded waits on the X connection, never
// sleeps.
#include "text/MEdit.h"

#include "controls/MButton.h"
#include "controls/MContentReference.h"
#include "drawer/MDrawer.h"
#include "files/MPathFormat.h"
#include "layouts/MLayout.h"
#include "fonts/MFont.h"
#include "streams/MFileStream.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "support/gui/MX11Test.h"
#include "support/gui/MX11TestDisplay.h"
#include "text/MKeyboardControl.h"
#include "windowsystem/MWindowSystemX11.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace X11KeyboardTest
{
using MContentReference::Place;
using MTestText::Str;
using V = MVector2DT<int>;

class Backdrop : public MControl
{
public:
    using MControl::MControl;
    void Paint(MDrawer& drawer) override
    {
        drawer.FillRectangle(MRectT<int>(0, 0, Size.x - 1, Size.y - 1), MColor(0, 0, 0, 255), MColorOp::Copy);
    }
};

struct Scene
{
    Scene() : window(gui.root, MStringT<60>("W"))
    {
        fonts = MControlTestRig::LoadFonts(gui.style);
        window.Set(MControl::ControlFlag::AutoSize, false);
        window.Size = {300, 60};
        field = &Place(*new MEdit(window, MStringT<60>("F"), MStringT<60>(), 1), MRectT<int>(10, 10, 289, 29));
        gui.ShowTopWindow(window, "Field");
    }
    // The top-left corner of a window's view on the screen.
    V Origin(MControl& top)
    {
        V const at = display.OnRoot(top);
        return at.x == -1 && at.y == -1 ? V(0, 0) : at;
    }
    // A real left click in the middle of control, then the GUI tick that
    // runs its queued click.
    void Click(MControl& control)
    {
        V const origin = Origin(*control.Window);
        V const size = control.GetEffectiveSize();
        display.WarpPointer(origin.x + control.WindowPosition.x + size.x / 2,
                            origin.y + control.WindowPosition.y + size.y / 2);
        gui.Settle();
        display.FakeButton(1, true);
        gui.Settle();
        display.FakeButton(1, false);
        gui.Settle();
        gui.Tick();
        gui.Settle();
    }
    bool KeyboardMapped()
    {
        if (field == nullptr || field->KeyboardWindow == nullptr)
            return false;
        MX11WindowDescriptor* const d = MWindowSystemX11::GetDescriptor(*field->KeyboardWindow);
        return d != nullptr && display.IsMapped(d->Frame);
    }
    MButton& Key(int code)
    {
        MButton* found = nullptr;
        std::vector<MControl*> stack{field->KeyboardWindow.get()};
        while (!stack.empty() && found == nullptr)
        {
            MControl* const c = stack.back();
            stack.pop_back();
            for (int i = 0; i < c->SubControls.GetCount(); ++i)
                stack.push_back(c->SubControls[i]);
            if (auto* key = dynamic_cast<MButton*>(c); key != nullptr && MKeyboardControl::GetKeyCode(*key) == code)
                found = key;
        }
        EXPECT_NE(nullptr, found) << code;
        return *found;
    }
    MX11TestDisplay display;
    MX11TestGui gui;
    Backdrop window;
    MEdit* field = nullptr;
    bool fonts = false;
};

class X11Keyboard : public MX11Test
{
};

TEST_F(X11Keyboard, RealClicksTypeIntoTheCopyAndCloseBringsTheTextBack)
{
    Scene s;
    ASSERT_TRUE(s.fonts) << MControlTestRig::DejaVuSansPath();
    s.field->SetText(MStringT<60>("Hi"));
    s.field->SetTextCursorPos(2);
    ASSERT_TRUE(s.field->KeyboardButton->IsShowing());
    s.Click(*s.field->KeyboardButton);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.KeyboardMapped(); })) << "no keyboard window";
    MEdit& copy = *s.field->KeyboardEdit;
    EXPECT_EQ("Hi", Str(copy.GetText()));

    s.Click(s.Key('.'));
    s.Click(s.Key(32));
    s.Click(s.Key('Y'));
    s.Click(s.Key('O'));
    s.Click(s.Key(8));
    s.Click(s.Key('U'));
    EXPECT_EQ("Hi. Yu", Str(copy.GetText()));
    EXPECT_EQ("Hi", Str(s.field->GetText())) << "the field waits for the window";

    MButton& close = dynamic_cast<MButton&>(*s.field->KeyboardWindow->ButtonLayout->controls[0]);
    s.Click(close);
    ASSERT_TRUE(s.gui.WaitFor([&] { return !s.KeyboardMapped(); })) << "the window stayed";
    s.gui.Tick();
    EXPECT_EQ("Hi. Yu", Str(s.field->GetText()));
    s.window.DestroySystemWindow();
}

TEST_F(X11Keyboard, AFieldDestroyedWhileItsKeyboardIsOpenTakesTheWindowAlong)
{
    Scene s;
    ASSERT_TRUE(s.fonts) << MControlTestRig::DejaVuSansPath();
    s.Click(*s.field->KeyboardButton);
    ASSERT_TRUE(s.gui.WaitFor([&] { return s.KeyboardMapped(); })) << "no keyboard window";
    s.Click(s.Key('Q'));
    xcb_window_t const frame = MWindowSystemX11::GetDescriptor(*s.field->KeyboardWindow)->Frame;
    ASSERT_TRUE(s.display.Exists(frame));
    delete s.field;
    s.field = nullptr;
    s.gui.Settle();
    EXPECT_FALSE(s.display.Exists(frame));
    // Whatever the window's closing queued finds nothing gone.
    s.gui.Tick();
    s.gui.Settle();
    s.window.DestroySystemWindow();
}
} // namespace X11KeyboardTest
