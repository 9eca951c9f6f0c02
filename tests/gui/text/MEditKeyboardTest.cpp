// The field's "Keyboard" window on the control test rig: what the "Key"
// button opens (a top-level window owned by the field's window, a working
// copy of the field above the keys, a "Close" button below), typing into
// the copy, the text coming back when the window closes with one change
// notification and OnEnter, a second opening replacing the first window,
// and the field or its window destroyed while the keyboard is open.
#include "text/MEdit.h"

#include "controls/MButton.h"
#include "controls/MContentReference.h"
#include "core/MControlType.h"
#include "core/MModalValue.h"
#include "layouts/MLayout.h"
#include "core/MStyleEnums.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "text/MKeyboardControl.h"

#include <gtest/gtest.h>

#include <string>

namespace MEditKeyboardTest
{
using CF = MControl::ControlFlag;
using MContentReference::Place;
using MTestText::Str;

// Counts calls instead of storing a flag, so a test can tell one notification from a doubled or a
// missing one. Queued events raise the count only once the rig has been pumped.
class Counter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// Remembers that OnDestroy ran. The tests need it because the watched window can no longer be
// asked anything once it is gone.
class DestroyWatch : public MEventTarget
{
public:
    void OnDestroy(MOnNotifyParams&) { gone = true; }
    bool gone = false;
};

// One field on a rig, with helpers that work its keyboard window. The members are built in their
// declared order, and rig must come before field, whose construction needs rig.Window. The field
// is created with new and belongs to the rig's window, so a test may delete it itself, after which
// the reference must not be used.
struct Opened
{
    // The trailing 1 gives the single-line field its "Key" button. The multi-line constructor
    // takes no such argument and has the button anyway.
    explicit Opened(bool multiLine = false)
        : rig({240, 100}), field(Place(multiLine ? *new MEditMultiLine(*rig.Window, MStringT<60>("F"))
                                                 : *new MEdit(*rig.Window, MStringT<60>("F"), MStringT<60>(), 1),
                                       MRectT<int>(10, 5, 209, 24)))
    {
        field.OnChange.Add(&changes, &Counter::OnNotify);
        rig.Initialize();
    }
    // Calls the button's handler directly instead of clicking, so the keyboard window exists on
    // return and no tick is needed.
    void Open()
    {
        MOnClickParams params(nullptr, field.KeyboardButton, {0, 0});
        field.OnShowKeyboard(params);
    }
    // The queued click of a key, run as the next tick runs it.
    void Press(int code)
    {
        // A failed ASSERT in this helper leaves Press but not the calling test, which goes on with
        // its next line.
        ASSERT_TRUE(field.KeyboardWindow != nullptr);
        MButton* const key = Find(*field.KeyboardWindow, code);
        ASSERT_NE(nullptr, key);
        key->Click({0, 0});
        rig.Pump();
    }
    // Searches depth first through all nested controls. The cast comes before GetKeyCode, so that
    // a code is asked of buttons and of nothing else. Null means that the window has no such key,
    // which one test uses to show that the filter removed 'Q'.
    static MButton* Find(MControl& control, int code)
    {
        for (int i = 0; i < control.SubControls.GetCount(); ++i)
        {
            MControl& sub = *control.SubControls[i];
            if (auto* key = dynamic_cast<MButton*>(&sub); key != nullptr && MKeyboardControl::GetKeyCode(*key) == code)
                return key;
            if (MButton* found = Find(sub, code))
                return found;
        }
        return nullptr;
    }
    MButton& CloseButton()
    {
        MKeyboardControl& k = *field.KeyboardWindow;
        // The cast to a reference throws std::bad_cast if the first control of the layout is not a
        // button, so a changed layout fails here and not later.
        return dynamic_cast<MButton&>(*k.ButtonLayout->controls[0]);
    }
    MControlTestRig rig;
    MEdit& field;
    Counter changes;
};

// Read-only hides the button and does not delete it: the same pointer is asked after each switch,
// in both directions.
TEST(EditKeyboard, TheKeyButtonShowsExactlyWhenTheFieldIsNotReadOnly)
{
    Opened o;
    ASSERT_NE(nullptr, o.field.KeyboardButton);
    EXPECT_TRUE(o.field.KeyboardButton->Has(CF::Visible));
    o.field.SetReadOnly(1);
    EXPECT_FALSE(o.field.KeyboardButton->Has(CF::Visible));
    o.field.SetReadOnly(0);
    EXPECT_TRUE(o.field.KeyboardButton->Has(CF::Visible));
}

TEST(EditKeyboard, TheKeyButtonOpensAWindowWithAWorkingCopyAboveTheKeys)
{
    Opened o;
    // Filter, text, caret 1 and limit 6 all differ from a new field's values, so each check on the
    // copy below proves that the value was really carried over.
    o.field.SetCharFilter(MCharFilter::Float);
    o.field.SetText(MStringT<60>("1.5"));
    o.field.SetTextCursorPos(1);
    o.field.SetMaxLength(6);
    o.Open();
    ASSERT_NE(nullptr, o.field.KeyboardWindow);
    MKeyboardControl& k = *o.field.KeyboardWindow;
    EXPECT_EQ("Keyboard", Str(k.ID));
    EXPECT_EQ("Keyboard", Str(k.GetCaptionText()));
    EXPECT_EQ(MControlType::Window, k.ControlType);
    EXPECT_EQ(MCaptionType::None, k.CaptionType);
    EXPECT_TRUE(k.IsTopLevel());
    EXPECT_EQ(nullptr, k.Parent) << "the field is the window's one owner";
    EXPECT_EQ(o.rig.Window.get(), k.OwnerWindow);
    EXPECT_TRUE(k.Has(CF::Visible));
    EXPECT_TRUE(k.Has(CF::Modal));
    EXPECT_EQ(nullptr, Opened::Find(k, 'Q')) << "the field's filter: numbers only";

    ASSERT_NE(nullptr, o.field.KeyboardEdit);
    MEdit& copy = *o.field.KeyboardEdit;
    EXPECT_EQ(&copy, k.TargetEdit);
    EXPECT_EQ("Edit", Str(copy.ID));
    EXPECT_EQ(&k, copy.Parent);
    // The copy has no "Key" button of its own, so a keyboard window cannot open a further one from
    // it.
    EXPECT_EQ(nullptr, copy.KeyboardButton);
    EXPECT_EQ("1.5", Str(copy.GetText()));
    EXPECT_EQ(1, copy.GetTextCursorPos());
    EXPECT_EQ(6, copy.MaxLength);
    EXPECT_EQ(&MCharFilter::Float, &copy.GetCharFilter());
    // Zero here against 100 for a multi-line field's copy: a single line asks for no share of the
    // spare height.
    EXPECT_EQ(0, copy.LayoutRatio.y);
    ASSERT_EQ(1, k.EditLayout->controls.GetCount());
    EXPECT_EQ(&copy, k.EditLayout->controls[0]);
    EXPECT_EQ(&copy, k.FocusControl) << "the keys leave the focus in the copy";

    ASSERT_EQ(1, k.ButtonLayout->controls.GetCount());
    MButton& close = o.CloseButton();
    EXPECT_EQ("Close", Str(close.ID));
    EXPECT_EQ(MModalValue::Cancel, close.ModalValue);
    EXPECT_EQ("Close", Str(close.Content.GetText()));
    EXPECT_FALSE(close.Has(CF::TabStop));
}

TEST(EditKeyboard, KeysTypeIntoTheCopyAndCloseBringsTheTextBack)
{
    Opened o;
    Counter enter;
    o.field.OnEnter.Add(&enter, &Counter::OnNotify);
    o.field.SetText(MStringT<60>("ok"));
    o.field.SetTextCursorPos(2);
    o.Open();
    // Key codes name capital letters, but the case typed depends on the text before: after "ok. "
    // the G stays a capital, and the O that follows it becomes small.
    o.Press('.');
    o.Press(32);
    o.Press('G');
    o.Press('O');
    EXPECT_EQ("ok. Go", Str(o.field.KeyboardEdit->GetText()));
    EXPECT_EQ("ok", Str(o.field.GetText())) << "the field waits for the window to close";
    EXPECT_EQ(0, o.changes.count);
    // Closing takes three steps: the click hides the window at once, the first tick copies the
    // text into the field, and the second delivers OnChange and OnEnter. Checking the counts after
    // one tick would be too early.
    o.CloseButton().Click({0, 0});
    EXPECT_FALSE(o.field.KeyboardWindow->Has(CF::Visible));
    o.rig.Pump(); // the close notification
    EXPECT_EQ("ok. Go", Str(o.field.GetText()));
    // The copy's caret comes back with the text: 6 is the end of "ok. Go", while the field's own
    // caret stood at 2.
    EXPECT_EQ(6, o.field.GetTextCursorPos());
    o.rig.Pump(); // what it queued
    EXPECT_EQ(1, o.changes.count);
    EXPECT_EQ(1, enter.count);
    ASSERT_NE(nullptr, o.field.KeyboardWindow) << "kept until the next opening";
}

TEST(EditKeyboard, AMultiLineFieldsCopyTakesTheRoomLeftAndTabAndEnterType)
{
    Opened o(true);
    o.Open();
    MKeyboardControl& k = *o.field.KeyboardWindow;
    MEdit& copy = *o.field.KeyboardEdit;
    EXPECT_EQ(100, copy.LayoutRatio.y);
    EXPECT_NE(0, copy.Options & MEdit::MultiLine);
    EXPECT_EQ(k.Layouts[2], k.EditLayout);
    o.Press('A');
    o.Press(9);
    o.Press(13);
    o.Press('B');
    // The 'B' comes out small: a line feed without a full stop before it does not start a capital,
    // unlike the first letter of an empty text.
    EXPECT_EQ("A\t\nb", Str(copy.GetText()));
}

TEST(EditKeyboard, ASecondOpeningReplacesTheFirstWindow)
{
    Opened o;
    o.Open();
    DestroyWatch watch;
    o.field.KeyboardWindow->OnDestroy.Add(&watch, &DestroyWatch::OnDestroy);
    o.Press('A');
    // Opens again without closing first. The old window is destroyed, not closed, so its "A" must
    // reach neither the new copy nor the field.
    o.Open();
    EXPECT_TRUE(watch.gone);
    ASSERT_NE(nullptr, o.field.KeyboardEdit);
    EXPECT_EQ("", Str(o.field.KeyboardEdit->GetText()))
        << "the first copy's text was never taken, nor kept in a window state";
    EXPECT_FALSE(o.field.KeyboardWindow->Has(MControl::WindowFlag::AutoSaveState));
    // Two ticks, because a leftover close notification would run in the first and the change it
    // queues in the second.
    o.rig.Pump();
    o.rig.Pump();
    EXPECT_EQ("", Str(o.field.GetText()));
    EXPECT_EQ(0, o.changes.count);
}

// Each block has its own rig, which is torn down before the next begins. Where no expectation
// follows the ticks, the check is that queued notifications meet no deleted field or window.
TEST(EditKeyboard, TheFieldOrItsWindowDestroyedWhileTheKeyboardIsOpen)
{
    {
        Opened o;
        o.Open();
        DestroyWatch watch;
        o.field.KeyboardWindow->OnDestroy.Add(&watch, &DestroyWatch::OnDestroy);
        o.Press('A');
        // From here on o.field refers to a deleted object, so the rest of the block touches just
        // the watch and the rig.
        delete &o.field;
        EXPECT_TRUE(watch.gone) << "the window closes with its field";
        o.rig.Pump();
        o.rig.Pump();
    }
    {
        // The field's window first: it closes the keyboard window it owns
        // (queueing its close notification), then its field deletes it.
        Opened o;
        o.Open();
        o.Press('A');
        o.rig.Window.reset();
        o.rig.Pump();
        o.rig.Pump();
    }
    {
        // Closed by the user, then the field goes before the notification
        // ran.
        Opened o;
        o.Open();
        o.CloseButton().Click({0, 0});
        delete &o.field;
        o.rig.Pump();
        o.rig.Pump();
    }
}
} // namespace MEditKeyboardTest
