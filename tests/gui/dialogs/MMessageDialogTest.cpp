// The message and question windows run through the dialog script on the
// recording window system: what each of the four functions shows (caption,
// buttons, default and focus) with the default and an own caption, what
// each answer returns, the default index out of range, the caller's
// content left alone, the cursor override put back after a throwing run,
// the index form of the three-button window and an owner destroyed while
// its question is open.
#include "dialogs/MDialogs.h"

#include "controls/MButton.h"
#include "controls/MStatic.h"
#include "fonts/MFont.h"
#include "core/MModalRun.h"
#include "core/MWindows.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MMessageDialogTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using Strings = std::vector<std::string>;

// The rig's window, fonts loaded, as every dialog's owner.
struct Scene
{
    Scene()
    {
        rig.LoadFonts();
        rig.Initialize();
    }
    MControlTestRig rig;
    MControl& owner = *rig.Window;
};

enum class Function
{
    Error,
    Info,
    YesNo,
    YesNoDefaultNo,
    ThreeButtons
};

// Runs one function over owner; its result (0 for those without one).
int Show(Function function, MControl& owner, char const* caption, MContent const& message = MContent())
{
    MContent const text = message.IsEmpty() ? MContent("Message", MSet<char>(MContent::SingleLineCentred)) : message;
    MStringT<60> const title(caption);
    switch (function)
    {
    case Function::Error:
        MShowError(owner, text, title);
        return 0;
    case Function::Info:
        MShowInfo(owner, text, title);
        return 0;
    case Function::YesNo:
        return MShowYesNo(owner, text, 1, title);
    case Function::YesNoDefaultNo:
        return MShowYesNo(owner, text, 0, title);
    case Function::ThreeButtons:
        return MShowWindowWith3Buttons(owner, text, MContent("Save", MSet<char>(24)),
                                       MContent("Discard", MSet<char>(24)), MContent("Back", MSet<char>(24)), 2, title);
    }
    return -1;
}
} // namespace MMessageDialogTest

// What each function shows, with its default caption and with one of its
// own.
TEST(MessageDialog, EachFunctionShowsItsCaptionButtonsDefaultAndFocus)
{
    namespace T = MMessageDialogTest;
    struct Case
    {
        T::Function function;
        char const* caption;
        char const* shownCaption;
        T::Strings buttons;
        int defaultButton;
        char const* focus;
    };
    Case const cases[] = {
        {T::Function::Error, "", "Error", {"Close"}, 0, "Button0"},
        {T::Function::Error, "Disk", "Disk", {"Close"}, 0, "Button0"},
        {T::Function::Info, "", "Information", {"Close"}, 0, "Button0"},
        {T::Function::Info, "Help", "Help", {"Close"}, 0, "Button0"},
        {T::Function::YesNo, "", "Question", {"Yes", "No"}, 0, "Button0"},
        {T::Function::YesNoDefaultNo, "Sure?", "Sure?", {"Yes", "No"}, 1, "Button1"},
        {T::Function::ThreeButtons, "", "Question", {"Save", "Discard", "Back"}, 2, "Button2"},
        {T::Function::ThreeButtons, "Leave", "Leave", {"Save", "Discard", "Back"}, 2, "Button2"},
    };
    for (Case const& c : cases)
    {
        T::Scene s;
        MDialogScript script(s.rig.gui.system);
        T::Show(c.function, s.owner, c.caption);
        ASSERT_EQ(script.seen.size(), 1u) << c.shownCaption;
        MDialogScript::Seen const& seen = script.seen[0];
        EXPECT_EQ(seen.name, "");
        EXPECT_EQ(seen.caption, c.shownCaption);
        EXPECT_EQ(seen.message, "Message");
        EXPECT_EQ(seen.buttons, c.buttons) << c.shownCaption;
        EXPECT_EQ(seen.defaultButton, c.defaultButton) << c.shownCaption;
        EXPECT_EQ(seen.focus, c.focus) << c.shownCaption;
    }
}

// The answers: every button, Return on the default, Escape and the close
// box. A step that does not end the window (Escape on the yes/no question)
// leaves it for the next step.
TEST(MessageDialog, EveryAnswerGivesTheFunctionsResult)
{
    namespace T = MMessageDialogTest;
    struct Case
    {
        T::Function function;
        std::function<void(MDialogScript&)> answer;
        int result;
        int rounds;
        char const* what;
    };
    Case const cases[] = {
        {T::Function::Error, [](MDialogScript& d) { d.Click("Close"); }, 0, 1, "error closed"},
        {T::Function::Error, [](MDialogScript& d) { d.Escape(); }, 0, 1, "error escaped"},
        {T::Function::Info, [](MDialogScript& d) { d.Return(); }, 0, 1, "info by Return"},
        {T::Function::YesNo, [](MDialogScript& d) { d.Click("Yes"); }, 1, 1, "yes"},
        {T::Function::YesNo, [](MDialogScript& d) { d.Click("No"); }, 0, 1, "no"},
        {T::Function::YesNo, [](MDialogScript& d) { d.Return(); }, 1, 1, "Return on Yes"},
        {T::Function::YesNoDefaultNo, [](MDialogScript& d) { d.Return(); }, 0, 1, "Return on No"},
        {T::Function::YesNo, [](MDialogScript& d) { d.Escape().Click("Yes"); }, 1, 2, "Escape ignored"},
        {T::Function::YesNo, [](MDialogScript& d) { d.CloseBox(); }, 0, 1, "yes/no closed"},
        {T::Function::ThreeButtons, [](MDialogScript& d) { d.Click("Save"); }, MModalValue::Ok, 1, "first"},
        {T::Function::ThreeButtons, [](MDialogScript& d) { d.Click("Discard"); }, MModalValue::Cancel, 1, "second"},
        {T::Function::ThreeButtons, [](MDialogScript& d) { d.Click("Back"); }, MModalValue::Yes, 1, "third"},
        {T::Function::ThreeButtons, [](MDialogScript& d) { d.Return(); }, MModalValue::Yes, 1, "Return on third"},
        {T::Function::ThreeButtons, [](MDialogScript& d) { d.Escape(); }, MModalValue::Cancel, 1, "Escape"},
        {T::Function::ThreeButtons, [](MDialogScript& d) { d.CloseBox(); }, MModalValue::Cancel, 1, "closed"},
    };
    for (Case const& c : cases)
    {
        T::Scene s;
        MDialogScript script(s.rig.gui.system);
        c.answer(script);
        EXPECT_EQ(T::Show(c.function, s.owner, ""), c.result) << c.what;
        EXPECT_EQ(script.rounds, c.rounds) << c.what;
        EXPECT_TRUE(script.steps.empty()) << c.what;
        // The window is gone with the call.
        EXPECT_EQ(MWindows::Instance->Windows.GetCount(), 1) << c.what;
    }
}

// The index form tells the second button from a closing.
TEST(MessageDialog, TheIndexFormTellsTheSecondButtonFromAClosing)
{
    namespace T = MMessageDialogTest;
    struct Case
    {
        std::function<void(MDialogScript&)> answer;
        int result;
        int index;
    };
    Case const cases[] = {
        {[](MDialogScript& d) { d.Click("A"); }, MModalValue::Ok, 0},
        {[](MDialogScript& d) { d.Click("B"); }, MModalValue::Cancel, 1},
        {[](MDialogScript& d) { d.Click("C"); }, MModalValue::Yes, 2},
        {[](MDialogScript& d) { d.Return(); }, MModalValue::Ok, 0},
        {[](MDialogScript& d) { d.Escape(); }, MModalValue::Cancel, -1},
        {[](MDialogScript& d) { d.CloseBox(); }, MModalValue::Cancel, -1},
    };
    for (Case const& c : cases)
    {
        T::Scene s;
        MDialogScript script(s.rig.gui.system);
        c.answer(script);
        int index = 7;
        EXPECT_EQ(MShowWindowWith3Buttons(s.owner, MContent("Import?", MSet<char>(24)), MContent("A", MSet<char>(24)),
                                          MContent("B", MSet<char>(24)), MContent("C", MSet<char>(24)), 0,
                                          MStringT<60>(), index),
                  c.result);
        EXPECT_EQ(index, c.index);
    }
}

// A default index outside the buttons leaves neither a default nor a
// focused button in the window as built; shown, the window's first
// focusable control takes the focus as every window's does.
TEST(MessageDialog, ADefaultIndexOutOfRangeGivesNoDefaultAndNoFocus)
{
    MMessageDialogTest::Scene s;
    {
        MMessageDialogWindow window(s.owner, MStringT<60>(), MContent("Q", MSet<char>(24)), MContent(), 3, 5);
        EXPECT_EQ(window.DefaultButtons.GetCount(), 0);
        EXPECT_EQ(window.FocusControl, nullptr);
        MMessageDialogWindow below(s.owner, MStringT<60>(), MContent("Q", MSet<char>(24)), MContent(), 3, -1);
        EXPECT_EQ(below.DefaultButtons.GetCount(), 0);
        EXPECT_EQ(below.FocusControl, nullptr);
    }
    MDialogScript script(s.rig.gui.system);
    script.Click("C");
    EXPECT_EQ(MShowWindowWith3Buttons(s.owner, MContent("Q", MSet<char>(24)), MContent("A", MSet<char>(24)),
                                      MContent("B", MSet<char>(24)), MContent("C", MSet<char>(24)), 5, MStringT<60>()),
              MModalValue::Yes);
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].defaultButton, -1);
    EXPECT_EQ(script.seen[0].focus, "Button0");
    EXPECT_EQ(script.rounds, 1);
}

// The window's settings: fixed size, no closing on deactivation, no
// stored state, no help; "Info" and the buttons as the rules say; the
// caller's content keeps its flags and alignment.
TEST(MessageDialog, TheWindowTakesACopyOfTheMessageAndKeepsAFixedSize)
{
    using CF = MMessageDialogTest::CF;
    using WF = MMessageDialogTest::WF;
    MMessageDialogTest::Scene s;
    MContent const message("One line", MSet<char>(24));
    MMessageDialogWindow window(s.owner, MStringT<60>("T"), message, MContent(), 8, 3);
    EXPECT_EQ(message.GetTextFlags(), 24);
    EXPECT_EQ(message.GetData()->Alignment, 5);
    ASSERT_NE(window.Info, nullptr);
    EXPECT_EQ(window.Info->Content.GetTextFlags(), 8);
    EXPECT_EQ(window.Info->Content.GetData()->Alignment, MAlignment::Center);
    EXPECT_EQ(window.ClientControl, window.Info);
    EXPECT_FALSE(window.Info->Has(CF::TabStop));
    EXPECT_TRUE(window.Info->Has(CF::AdaptPlasticSize));
    EXPECT_EQ(window.Info->LayoutBorder, (MVector2DT<int>{10, 10}));
    EXPECT_EQ(window.Info->MinimalClientSize.x, 150);
    for (WF::Enum const flag : {WF::ResizableX, WF::ResizableY, WF::CloseOnDeactivation, WF::AutoSaveState})
        EXPECT_FALSE(window.Has(flag)) << flag;
    EXPECT_FALSE(window.Has(CF::HelpKeys));
    EXPECT_EQ(window.CaptionButtons & 8, 0);
    EXPECT_EQ(window.OwnerWindow, s.owner.Window);
    for (int i = 0; i < 8; ++i)
    {
        ASSERT_NE(window.Buttons[i], nullptr);
        EXPECT_EQ(MTestText::Str(window.Buttons[i]->ID), "Button" + std::to_string(i));
        EXPECT_EQ(window.Buttons[i]->ModalValue, MModalValue::Ok);
        EXPECT_EQ(window.Buttons[i]->MinimalClientSize.y, 24);
    }
    EXPECT_EQ(window.DefaultButtons.GetCount(), 1);
    EXPECT_EQ(window.FocusControl, window.Buttons[3]);
}

// The normal cursor is forced for the run and the override comes back,
// also when the run throws.
TEST(MessageDialog, TheCursorOverrideComesBackAfterAThrowingRun)
{
    MMessageDialogTest::Scene s;
    MWindows& registry = *MWindows::Instance;
    registry.CursorOverride = 3;
    MDialogScript script(s.rig.gui.system);
    int during = -2;
    script.Call(
        [&](MControl&)
        {
            during = registry.CursorOverride;
            throw MException(MStringT<60>("stop"));
        });
    EXPECT_THROW(MShowYesNo(s.owner, MContent("Q", MSet<char>(24)), 1, MStringT<60>()), MException);
    EXPECT_EQ(during, -1);
    EXPECT_EQ(registry.CursorOverride, 3);
    EXPECT_EQ(registry.Windows.GetCount(), 1) << "the window is gone";
    registry.CursorOverride = -1;
}

// A host that closes the editor during a question: the question ends with
// cancel and the function gives its cancel answer; nothing of the owner is
// touched afterwards.
TEST(MessageDialog, AnOwnerDestroyedDuringTheQuestionGivesTheCancelAnswer)
{
    MMessageDialogTest::Scene s;
    auto owner = std::make_unique<MControl>(s.rig.gui.root, MStringT<60>("Editor window"));
    owner->MakeWindow(nullptr, MStringT<60>("E"), 0, {0, 0}, {0, 0}, 0);
    auto* const child = new MControl(*owner, MStringT<60>("Child"));
    MDialogScript script(s.rig.gui.system);
    script.Call([&](MControl&) { owner.reset(); }).Click("Yes");
    EXPECT_EQ(MShowYesNo(*child, MContent("Q", MSet<char>(24)), 1, MStringT<60>()), 0);
    EXPECT_EQ(s.rig.gui.system.Calls("EndModal").front(), "EndModal  2");
}

// Without a GUI to make the window under, an error still reaches the
// plug-in's message path; a null control means the GUI root.
TEST(MessageDialog, ANullControlMeansTheGuiRoot)
{
    MMessageDialogTest::Scene s;
    MDialogScript script(s.rig.gui.system);
    MShowError(nullptr, MStringT<60>("Disk full."), MStringT<60>());
    ASSERT_EQ(script.seen.size(), 1u);
    EXPECT_EQ(script.seen[0].message, "Disk full.");
    EXPECT_EQ(script.seen[0].caption, "Error");
}

// The window's geometry from its rules: as wide as the message, but at
// most 800 standard units and at least the message's minimum of 150 with
// its borders of 10; "Info" fills the client area above the button row
// inside its borders; the buttons, 24 high, share the bottom row from left
// to right.
TEST(MessageDialog, TheGeometryFollowsTheWidthCapBordersAndButtonRow)
{
    MMessageDialogTest::Scene s;
    MFont& font = s.rig.gui.style.GetFont(MStdFont::Normal, nullptr, 0);
    for (int words : {1, 40})
    {
        std::string text;
        for (int i = 0; i < words; ++i)
            text += "Lorem ipsum ";
        MStringT<60> const message(text.c_str());
        int const measured = font.GetTextSize(message).x;
        int const width = std::max(std::min(measured, 800 * s.rig.gui.style.StandardScale), 150 + 2 * 10);
        for (int count : {1, 3})
        {
            MMessageDialogWindow window(s.owner, MStringT<60>("T"), MContent(message, MSet<char>(24)), MContent(),
                                        count, 0);
            window.Show();
            int const height = window.Size.y;
            EXPECT_EQ(window.Size.x, width) << words;
            EXPECT_EQ(window.Info->GetRect(), (MRectT<int>{10, 10, width - 11, height - 24 - 11})) << words;
            EXPECT_GE(window.Info->Size.y, font.GetTextSize(message).y) << words;
            for (int i = 0; i < count; ++i)
                EXPECT_EQ(window.Buttons[i]->GetRect(),
                          (MRectT<int>{width * i / count, height - 24, width * (i + 1) / count - 1, height - 1}))
                    << words << " " << i;
            window.Hide();
        }
    }
}

// A question asked while a question is open, three deep: the innermost is
// answered first and every call returns its own answer.
TEST(MessageDialog, QuestionsNestedThreeDeepReturnInOrder)
{
    MMessageDialogTest::Scene s;
    MDialogScript script(s.rig.gui.system);
    std::vector<std::string> order;
    auto const ask = [&](char const* name)
    {
        char const answer = MShowYesNo(s.owner, MContent(name, MSet<char>(24)), 1, MStringT<60>(name));
        order.push_back(std::string(name) + " " + std::to_string(int(answer)));
    };
    script.Call([&](MControl&) { ask("second"); })
        .Call([&](MControl&) { ask("third"); })
        .Click("No")
        .Click("Yes")
        .Click("No");
    ask("first");
    EXPECT_EQ(order, (std::vector<std::string>{"third 0", "second 1", "first 0"}));
    ASSERT_EQ(script.seen.size(), 3u);
    EXPECT_EQ(script.seen[0].caption, "first");
    EXPECT_EQ(script.seen[1].caption, "second");
    EXPECT_EQ(script.seen[2].caption, "third");
    EXPECT_EQ(MWindows::Instance->Windows.GetCount(), 1);
}

// Inside a host the error and information windows and an asked question
// run modeless: the call answers at once with the window open over the
// editor (owned by it, hence kept above it) and no nested loop, the GUI
// timer ticks on, and the question's answer comes when its window closes;
// never when the control that asked goes first.
TEST(MessageDialog, InsideAHostMessagesAndAskedQuestionsRunModeless)
{
    MMessageDialogTest::Scene s;
    int view = 0;
    s.owner.SetSystemParent(&view, nullptr);
    MRecordingWindowSystem& system = s.rig.gui.system;
    auto open = [&]()
    {
        return dynamic_cast<MMessageDialogWindow*>(s.owner.GetTopLevelModalChild());
    };
    struct Row
    {
        MMessageDialogTest::Function function;
        char const* button;
    } const rows[] = {{MMessageDialogTest::Function::Error, "Close"}, {MMessageDialogTest::Function::Info, "Close"}};
    for (Row const& r : rows)
    {
        system.calls.clear();
        MMessageDialogTest::Show(r.function, s.owner, "");
        EXPECT_TRUE(system.Calls("DoModal").empty()) << "no nested loop";
        MMessageDialogWindow* const window = open();
        ASSERT_NE(window, nullptr);
        EXPECT_EQ(window->OwnerWindow, &s.owner);
        EXPECT_TRUE(window->IsWindowVisible());
        for (int i = 0; i < 3; ++i)
            s.rig.gui.Tick();
        EXPECT_EQ(open(), window) << "open until closed";
        auto* const button = static_cast<MButton*>(MDialogScript::FindButton(*window, r.button));
        ASSERT_NE(button, nullptr);
        button->Click({0, 0});
        s.rig.gui.Tick();
        EXPECT_EQ(open(), nullptr);
        EXPECT_EQ(MModalRun::GetOpenCount(), 0);
    }
    for (char const* const answer : {"Yes", "No"})
    {
        std::vector<bool> answers;
        MAskYesNo(s.owner, MContent("Delete?", MSet<char>(MContent::SingleLineCentred)), 1, MStringT<60>(),
                  [&](bool yes) { answers.push_back(yes); });
        MMessageDialogWindow* const window = open();
        ASSERT_NE(window, nullptr);
        s.rig.gui.Tick();
        EXPECT_TRUE(answers.empty()) << "nothing before the close";
        static_cast<MButton*>(MDialogScript::FindButton(*window, answer))->Click({0, 0});
        s.rig.gui.Tick();
        EXPECT_EQ(answers, std::vector<bool>{std::string(answer) == "Yes"});
    }
    auto* const asker = new MControl(s.owner, MStringT<60>("Asker"));
    int answered = 0;
    MAskYesNo(*asker, MContent("Delete?", MSet<char>(MContent::SingleLineCentred)), 1, MStringT<60>(),
              [&](bool) { ++answered; });
    ASSERT_NE(open(), nullptr);
    delete asker;
    s.rig.gui.Tick();
    EXPECT_EQ(open(), nullptr) << "gone with the control that asked";
    EXPECT_EQ(answered, 0);
    EXPECT_EQ(MModalRun::GetOpenCount(), 0);
}
