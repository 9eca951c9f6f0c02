// The text-entry windows run through the dialog script: what they show,
// the selected initial text, the read-only window's width and stored size,
// Return in single-line and multi-line fields, Escape without Cancel,
// masking, the text with information, the non-blocking form's single
// delivery and the plug-in core's hooks.
#include "dialogs/MEditTextDialog.h"

#include "MPluginServices.h"
#include "controls/MButton.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "text/MEdit.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MEditTextDialogTest
{
using WF = MControl::WindowFlag;
using MTestText::Str;
using Strings = std::vector<std::string>;

struct Scene
{
    Scene()
    {
        rig.LoadFonts();
        rig.Initialize();
    }
    MControlTestRig rig;
    MControl& owner = *rig.Window;
    MRecordingWindowSystem& system = rig.gui.system;
};

// Hears the confirmed texts.
struct Listener : MEventTarget
{
    void Heard(MOnStringParams& params) { texts.push_back(Str(params.Text)); }
    Strings texts;
};

// The main field of the window the script looks at.
MEdit& Field(MControl& window)
{
    return *static_cast<MEditTextDialog&>(window).Edit;
}
} // namespace MEditTextDialogTest

// The single-line window shows its name, caption and buttons, the focus in
// the field and the whole initial text selected, so typing replaces it;
// Return confirms.
TEST(EditTextDialog, TheInitialTextIsSelectedAndTypingReplacesIt)
{
    namespace T = MEditTextDialogTest;
    T::Scene s;
    MDialogScript script(s.system);
    int first = -1, last = -1;
    script
        .Call(
            [&](MControl& window)
            {
                ASSERT_TRUE(T::Field(window).HasSelection());
                T::Field(window).GetSelection(first, last);
            })
        .Type("Bass")
        .Return();
    MStringT<60> text("Lead");
    EXPECT_EQ(MShowEditText(s.owner, MStringT<60>("Name"), text, 1, MCharFilter::All, 0), 1);
    EXPECT_EQ(T::Str(text), "Bass");
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 3);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].name, "EditDialog");
    EXPECT_EQ(script.seen[0].caption, "Name");
    EXPECT_EQ(script.seen[0].buttons, (T::Strings{"Ok", "Cancel"}));
    EXPECT_EQ(script.seen[0].defaultButton, 0);
    EXPECT_EQ(script.seen[0].focus, "Editor");
}

// Cancel, Escape and the close box end with 0 and leave the text alone,
// also without a Cancel button; an empty text confirmed is returned.
TEST(EditTextDialog, EveryOtherEndingLeavesTheTextAndAnswersZero)
{
    namespace T = MEditTextDialogTest;
    struct Case
    {
        char withCancel;
        void (*answer)(MDialogScript&);
        char result;
        char const* text;
    };
    Case const cases[] = {
        {1, [](MDialogScript& d) { d.Type("x").Click("Cancel"); }, 0, "Lead"},
        {0, [](MDialogScript& d) { d.Type("x").Escape(); }, 0, "Lead"},
        {0, [](MDialogScript& d) { d.Type("x").CloseBox(); }, 0, "Lead"},
        {0, [](MDialogScript& d) { d.Type("x").Click("Ok"); }, 1, "x"},
        {0, [](MDialogScript& d) { d.Call([](MControl& w) { T::Field(w).SetText(MStringT<60>()); }).Click("Ok"); }, 1,
         ""},
    };
    for (Case const& c : cases)
    {
        T::Scene s;
        MDialogScript script(s.system);
        c.answer(script);
        MStringT<60> text("Lead");
        EXPECT_EQ(MShowEditText(s.owner, MStringT<60>(), text, c.withCancel, MCharFilter::All, 0), c.result);
        EXPECT_EQ(T::Str(text), c.text);
        ASSERT_EQ(script.seen.size(), 1u);
        EXPECT_EQ(script.seen[0].buttons.size(), c.withCancel != 0 ? 2u : 1u);
    }
}

// In a multi-line field Return belongs to the field: it adds a line and
// the window stays open until "Ok".
TEST(EditTextDialog, ReturnAddsALineInAMultiLineField)
{
    namespace T = MEditTextDialogTest;
    T::Scene s;
    MDialogScript script(s.system);
    script.Type("one\ntwo").Click("Ok");
    MStringT<60> text("old");
    EXPECT_EQ(MShowEditTextMultiLine(s.owner, MStringT<60>("Notes"), text, 1, MCharFilter::All, 0), 1);
    EXPECT_EQ(T::Str(text), "one\ntwo");
    EXPECT_EQ(script.rounds, 2);
    EXPECT_EQ(script.seen[0].name, "EditDialogMultiLine");
}

// Masking shows "#" for every character and returns the real text.
TEST(EditTextDialog, AMaskedFieldShowsHashesAndReturnsTheText)
{
    namespace T = MEditTextDialogTest;
    T::Scene s;
    MDialogScript script(s.system);
    std::string shown;
    script.Type("s3cret").Call([&](MControl& w) { shown = T::Str(T::Field(w).GetDisplayedText()); }).Return();
    MStringT<60> text;
    EXPECT_EQ(MShowEditText(s.owner, MStringT<60>("Password"), text, 1, MCharFilter::All, 1), 1);
    EXPECT_EQ(shown, "######");
    EXPECT_EQ(T::Str(text), "s3cret");
}

// A read-only window selects nothing, takes no keyboard, is at least a
// quarter of the screen wide and keeps its size in its state; an editable
// one does not keep its size.
TEST(EditTextDialog, AReadOnlyWindowIsAQuarterOfTheScreenWideAndKeepsItsSize)
{
    namespace T = MEditTextDialogTest;
    T::Scene s;
    MDialogScript script(s.system);
    bool selected = true, keepsSize = false, readOnly = false, keyboard = true;
    int minimal = 0, width = 0;
    script.Call(
        [&](MControl& w)
        {
            selected = T::Field(w).HasSelection();
            readOnly = (T::Field(w).Options & MEdit::ReadOnly) != 0;
            keepsSize = w.Has(T::WF::SaveWindowSize);
            minimal = w.MinimalClientSize.x;
            width = w.Size.x;
            keyboard = MDialogScript::Find(w, "Keyboard") != nullptr;
        });
    MShowEditTextMultiLineReadOnly(s.owner, MStringT<60>("Log"), MStringT<60>("line 1\nline 2"));
    EXPECT_FALSE(selected);
    EXPECT_TRUE(readOnly);
    EXPECT_FALSE(keyboard);
    EXPECT_TRUE(keepsSize);
    EXPECT_EQ(minimal, 1920 / 4);
    EXPECT_GE(width, 1920 / 4);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].buttons, (T::Strings{"Ok"}));

    MEditTextDialog editable(s.owner, MStringT<60>("EditDialog"), MStringT<60>(), MStringT<60>("a"), 0,
                             MCharFilter::All, 0, 0, 0);
    EXPECT_FALSE(editable.Has(T::WF::SaveWindowSize));
    EXPECT_FALSE(editable.Has(T::WF::SaveSubControlState));
    EXPECT_EQ(editable.CaptionType, MCaptionType::None);
}

// The text with information gives both texts on ok and neither otherwise.
TEST(EditTextDialog, TheTextAndInfoComeBackTogetherOrNotAtAll)
{
    namespace T = MEditTextDialogTest;
    for (bool confirm : {true, false})
    {
        T::Scene s;
        MDialogScript script(s.system);
        std::string infoCaption;
        script.Type("Pad")
            .Call(
                [&](MControl& w)
                {
                    MEditTextDialog& dialog = static_cast<MEditTextDialog&>(w);
                    infoCaption = T::Str(dialog.Info->Caption);
                    dialog.Info->SetText(MStringT<60>("warm"));
                })
            .Click(confirm ? "Ok" : "Cancel");
        MStringT<60> text("Init"), info("cold");
        EXPECT_EQ(MShowEditTextAndInfo(s.owner, MStringT<60>("Preset"), text, MStringT<60>("Description"), info, 1,
                                       MCharFilter::All, 0),
                  confirm ? 1 : 0);
        EXPECT_EQ(T::Str(text), confirm ? "Pad" : "Init");
        EXPECT_EQ(T::Str(info), confirm ? "warm" : "cold");
        EXPECT_EQ(infoCaption, "Description");
        EXPECT_EQ(script.seen[0].name, "EditDialogWithInfo");
    }
}

// The non-blocking form delivers the text once on "Ok", nothing on a
// cancel, and nothing once its handler's target is gone.
TEST(EditTextDialog, TheNonBlockingFormDeliversOnceOnOkOnly)
{
    namespace T = MEditTextDialogTest;
    T::Scene s;
    T::Listener listener;
    MHandler<MOnStringParams, MEventTarget, MHandlerNoAdditionals> const handler(&listener, &T::Listener::Heard);
    std::unique_ptr<MEditTextDialog> dialog(
        MShowEditText(s.owner, MStringT<60>("Value"), MStringT<60>("12"), handler, 1, MCharFilter::All, 0));
    EXPECT_TRUE(dialog->IsWindowVisible());
    dialog->Edit->SetText(MStringT<60>("13"));
    dialog->Ok->Click({0, 0});
    dialog->Ok->Click({0, 0});
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(listener.texts, (T::Strings{"13"}));

    dialog.reset(MShowEditText(s.owner, MStringT<60>("Value"), MStringT<60>("12"), handler, 1, MCharFilter::All, 0));
    dialog->Cancel->Click({0, 0});
    dialog.reset(MShowEditText(s.owner, MStringT<60>("Value"), MStringT<60>("12"), handler, 1, MCharFilter::All, 0));
    dialog->Close();
    EXPECT_EQ(listener.texts, (T::Strings{"13"}));

    auto gone = std::make_unique<T::Listener>();
    dialog.reset(MShowEditText(s.owner, MStringT<60>("Value"), MStringT<60>("12"), {gone.get(), &T::Listener::Heard}, 1,
                               MCharFilter::All, 0));
    gone.reset();
    dialog->Ok->Click({0, 0});
    EXPECT_EQ(dialog->OnText.GetHandlerCount(), 0);
}

// The plug-in core's hooks reach the windows from the start.
TEST(EditTextDialog, ThePluginHooksOpenTheWindows)
{
    namespace T = MEditTextDialogTest;
    T::Scene s;
    ASSERT_NE(MPluginDialogs::Installed.Get(), nullptr);
    MDialogScript script(s.system);
    script.Type("Name").Return().Return().Return();
    MStringT<60> text, info;
    bool entered = false;
    MPluginDialogs::Installed.Get()->AskTextAndInfo(s.owner, MStringT<60>("Enter"), MStringT<60>(),
                                                    MStringT<60>("Info"), MStringT<60>(),
                                                    [&](MStringT<60> const& given, MStringT<60> const& givenInfo)
                                                    {
                                                        entered = true;
                                                        text = given;
                                                        info = givenInfo;
                                                    });
    EXPECT_TRUE(entered) << "stand-alone the answer comes before the call returns";
    EXPECT_EQ(T::Str(text), "Name");
    MPluginDialogs::Installed.Get()->ShowTextWindow(s.owner, MStringT<60>("Log"), MStringT<60>("text"));
    MPluginDialogs::Installed.Get()->ShowError(&s.owner, MStringT<60>("Broken"), MStringT<60>("Oops"));
    ASSERT_EQ(script.seen.size(), 3u);
    EXPECT_EQ(script.seen[1].name, "EditDialogMultiLine");
    EXPECT_EQ(script.seen[1].caption, "Log");
    EXPECT_EQ(script.seen[2].caption, "Oops");
    EXPECT_EQ(script.seen[2].message, "Broken");
}
