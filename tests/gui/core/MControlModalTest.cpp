// Modal runs and captions through the recording window system: a scripted
// nested loop that ticks the GUI timer and ends with two EndModal calls,
// ShowModal, dialogs over dialogs, the close-on-deactivation flag during
// Show, the caption's text and type, the standard caption handlers and the
// user caption buttons.
#include "core/MControl.h"

#include "controls/MButton.h"
#include "core/MCaptionButton.h"
#include "core/MWindows.h"
#include "runtime/MException.h"
#include "support/gui/MTestGui.h"
#include "support/text/KeywordTableChecks.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace MControlModalTest
{
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using V = MVector2DT<int>;

std::unique_ptr<MControl> MadeWindow(MControl& root, char const* id, MControl* owner)
{
    auto window = std::make_unique<MControl>(root, MStringT<60>(id));
    window->Set(CF::AutoSize, false);
    window->Size = {200, 100};
    window->MakeWindow(owner, MStringT<60>(id), 1, {0, 0}, {0, 0}, 0);
    return window;
}

// Ends a window's modal run from a queued click: "ok" first, then "cancel".
class Ender : public MEventTarget
{
public:
    explicit Ender(MControl& window) : window(window) {}
    void Clicked(MOnClickParams&)
    {
        window.EndModal(MModalValue::Ok);
        window.EndModal(MModalValue::Cancel);
    }
    MControl& window;
};

// Writes down the caption button clicks it hears, and throws first when
// asked to.
class ButtonLog : public MEventTarget
{
public:
    void Throwing(MOnItemParams<MCaptionButton*>&) { throw MException(MStringT<60>("refused")); }
    void Foreign(MOnItemParams<MCaptionButton*>&) { throw std::runtime_error("foreign"); }
    void Heard(MOnItemParams<MCaptionButton*>& p)
    {
        log.push_back(std::string(p.Item->IsSwitched() ? "on" : "off") + (p.Control == owner ? " owner" : " other"));
    }
    std::vector<std::string> log;
    MControl* owner = nullptr;
};

// A caption button that counts its deletion and its initialisations.
class CountedButton : public MCaptionButton
{
public:
    CountedButton(int& deleted, int& initialized, MColor color)
        : MCaptionButton(MStringT<60>(), 0, MTypeStorage<char, char>(char(0)), color), deleted(deleted),
          initialized(initialized)
    {
    }
    ~CountedButton() override { ++deleted; }
    void InitializeControl() override { ++initialized; }
    int& deleted;
    int& initialized;
};

// A window that refuses to close, or not.
class Refusing : public MControl
{
public:
    Refusing(MControl& root, char const* id) : MControl(root, MStringT<60>(id)) {}
    bool CanClose() override { return allow; }
    bool allow = false;
};

class Fixture : public ::testing::Test
{
protected:
    using CF = MControlModalTest::CF;
    using WF = MControlModalTest::WF;
    std::unique_ptr<MControl> Window(char const* id, MControl* owner = nullptr)
    {
        return MadeWindow(gui.root, id, owner);
    }

    MTestGui gui;
    MRecordingWindowSystem& system = gui.system;
    MOnNotifyParams none;
};
} // namespace MControlModalTest

using ControlModal = MControlModalTest::Fixture;

TEST(ModalValue, NamesAndParsing)
{
    KeywordTableChecks::ExpectKeywordTable<MModalValue>(5, MModalValue::None);
    EXPECT_STREQ(MModalValue::Names[MModalValue::Cancel], "cancel");
    EXPECT_EQ(MModalValue::ParseString(MStringT<60>("YES")), MModalValue::Yes);
}

// The nested loop runs the GUI timer: a click queued before the run is
// handled by a tick inside it and ends the run twice; the first result
// wins. Afterwards the window is hidden and the owner active again.
TEST_F(ControlModal, DoModalRunsTheNestedLoopWithTheTimerTickingAndTheFirstResultWins)
{
    auto owner = Window("O");
    owner->Show();
    auto dialog = Window("D", owner.get());
    auto* button = new MButton(*dialog, MStringT<60>("B"));
    MControlModalTest::Ender ender(*dialog);
    button->OnClick.Add(&ender, &MControlModalTest::Ender::Clicked);
    button->Click({0, 0});
    owner->ModalResult = MModalValue::Yes;
    int ticks = 0;
    bool modalSeen = false;
    system.modalStep = [&](MControl& w)
    {
        modalSeen = w.Has(CF::Modal) && w.IsWindowVisible();
        ++ticks;
        gui.Tick();
    };
    system.calls.clear();
    EXPECT_EQ(dialog->DoModal(), MModalValue::Ok);
    EXPECT_EQ(ticks, 1) << "the first tick ran the click";
    EXPECT_TRUE(modalSeen);
    EXPECT_EQ(system.Calls("EndModal"), (std::vector<std::string>{"EndModal D 1", "EndModal D 2"}));
    std::vector<std::string> const order = {"Show D", "DoModal D", "DoModal ended D", "Hide D", "Activate O"};
    std::vector<std::string> seen;
    for (std::string const& c : system.calls)
        for (std::string const& o : order)
            if (c == o)
                seen.push_back(c);
    EXPECT_EQ(seen, order);
    EXPECT_FALSE(dialog->Has(CF::Modal));
    EXPECT_FALSE(dialog->Has(WF::Shown));
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(owner->ModalResult, MModalValue::None);
}

// A window already in its DoModal (a host callback opening the dialog
// again from inside the loop) answers cancel at once; a control without a
// system window too.
TEST_F(ControlModal, DoModalIsNotReenteredAndNeedsASystemWindow)
{
    auto dialog = Window("D");
    int inner = -1;
    system.modalStep = [&](MControl& w)
    {
        inner = w.DoModal();
        w.EndModal(MModalValue::Yes);
    };
    EXPECT_EQ(dialog->DoModal(), MModalValue::Yes);
    EXPECT_EQ(inner, MModalValue::Cancel);
    EXPECT_EQ(system.Calls("DoModal D").size(), 1u);
    EXPECT_EQ(system.Calls("Show D").size(), 1u);

    MControl never(gui.root, MStringT<60>("N"));
    EXPECT_EQ(never.DoModal(), MModalValue::Cancel);
    EXPECT_FALSE(never.Has(CF::Modal));
    never.EndModal(MModalValue::Ok);
    EXPECT_EQ(never.ModalResult, MModalValue::None);
}

// ShowModal returns at once; EndModal closes such a window at once and
// leaves the value in ModalResult.
TEST_F(ControlModal, ShowModalReturnsAtOnceAndEndModalClosesIt)
{
    auto owner = Window("O");
    owner->Show();
    auto dialog = Window("D", owner.get());
    dialog->ShowModal();
    EXPECT_TRUE(dialog->Has(CF::Modal));
    EXPECT_TRUE(dialog->Has(WF::ModelessModal));
    EXPECT_TRUE(dialog->IsWindowVisible());
    EXPECT_TRUE(system.Calls("DoModal").empty());
    EXPECT_EQ(owner->GetTopLevelModalChild(), dialog.get());
    dialog->EndModal(MModalValue::Yes);
    EXPECT_FALSE(dialog->IsWindowVisible());
    EXPECT_EQ(dialog->ModalResult, MModalValue::Yes);
    EXPECT_TRUE(system.Calls("EndModal").empty()) << "no loop to end";
    EXPECT_EQ(owner->GetTopLevelModalChild(), nullptr);
}

// While Show runs inside DoModal or ShowModal the window does not close on
// deactivation; afterwards the flag is what it was.
TEST_F(ControlModal, CloseOnDeactivationIsClearDuringShowAndRestoredExactly)
{
    for (bool const before : {true, false})
        for (bool const blocking : {true, false})
        {
            SCOPED_TRACE(std::string(before ? "set" : "clear") + (blocking ? " DoModal" : " ShowModal"));
            system.calls.clear();
            auto dialog = Window("D");
            dialog->Set(WF::CloseOnDeactivation, before);
            int duringShow = -1;
            system.onCall = [&](std::string const& call)
            {
                if (call == "Show D")
                    duringShow = dialog->Has(WF::CloseOnDeactivation) ? 1 : 0;
            };
            bool afterShow = false;
            system.modalStep = [&](MControl& w)
            {
                afterShow = w.Has(WF::CloseOnDeactivation);
                w.EndModal(MModalValue::Ok);
            };
            if (blocking)
                dialog->DoModal();
            else
            {
                dialog->ShowModal();
                afterShow = dialog->Has(WF::CloseOnDeactivation);
            }
            system.onCall = nullptr;
            EXPECT_EQ(duringShow, 0);
            EXPECT_EQ(afterShow, before);
            EXPECT_EQ(dialog->Has(WF::CloseOnDeactivation), before);
        }
}

// A dialog over a dialog over a window: the bottom window finds the upper
// dialog, the lower dialog too, the upper dialog nothing. A dialog that is
// not showing does not count.
TEST_F(ControlModal, DialogOverDialogFindsTheTopLevelModalChild)
{
    auto window = Window("W");
    window->Show();
    auto lower = Window("L", window.get());
    lower->ShowModal();
    auto upper = Window("U", lower.get());
    upper->ShowModal();
    EXPECT_EQ(window->GetModalChild(), lower.get());
    EXPECT_EQ(window->GetTopLevelModalChild(), upper.get());
    EXPECT_EQ(lower->GetTopLevelModalChild(), upper.get());
    EXPECT_EQ(upper->GetTopLevelModalChild(), nullptr);
    auto plain = Window("P", upper.get());
    plain->Show();
    EXPECT_EQ(plain->GetTopLevelModalChild(), nullptr) << "from a window owned by the upper dialog";
    upper->Size = {0, 0};
    EXPECT_EQ(window->GetTopLevelModalChild(), lower.get()) << "an empty dialog is not showing";
}

// Minimizing a modal window takes the windows it blocks along; over an
// embedded owner nothing is minimized and the window is not minimizable.
TEST_F(ControlModal, MinimizeFollowsTheModalChainUnlessAnOwnerIsEmbedded)
{
    auto window = Window("W");
    window->Show();
    auto dialog = Window("D", window.get());
    dialog->ShowModal();
    dialog->ResizeEdges = 2;
    dialog->Set(WF::MoveRunning, true);
    EXPECT_TRUE(dialog->IsMinimizable());
    system.calls.clear();
    dialog->OnMinimizeHandler(none);
    EXPECT_EQ(system.Calls("Minimize"), (std::vector<std::string>{"Minimize D", "Minimize W"}));
    EXPECT_EQ(dialog->ResizeEdges, 0);
    EXPECT_FALSE(dialog->Has(WF::MoveRunning));

    auto plain = Window("P", window.get());
    system.calls.clear();
    plain->OnMinimizeHandler(none);
    EXPECT_EQ(system.Calls("Minimize"), std::vector<std::string>{"Minimize P"}) << "not modal: itself only";

    int view = 0;
    window->SetSystemParent(&view, nullptr);
    EXPECT_FALSE(dialog->IsMinimizable());
    EXPECT_FALSE(window->IsMinimizable());
    EXPECT_TRUE(plain->IsMinimizable()) << "not modal: its owner's embedding does not matter";
    system.calls.clear();
    dialog->OnMinimizeHandler(none);
    EXPECT_TRUE(system.Calls("Minimize").empty());
}

TEST_F(ControlModal, MaximizeTogglesAResizableWindowOnly)
{
    auto window = Window("W");
    window->Set(WF::MoveRunning, true);
    window->OnMaximizeHandler(none);
    EXPECT_TRUE(window->IsMaximized());
    EXPECT_FALSE(window->Has(WF::MoveRunning));
    window->OnMaximizeHandler(none);
    EXPECT_FALSE(window->IsMaximized());
    EXPECT_EQ(system.Calls("Maximize"), std::vector<std::string>{"Maximize W"});
    EXPECT_EQ(system.Calls("UnMaximize"), std::vector<std::string>{"UnMaximize W"});
    window->Maximize();
    EXPECT_TRUE(window->IsMaximized());
    window->UnMaximize();
    EXPECT_FALSE(window->IsMaximized());

    window->Set(WF::ResizableX, false);
    window->Set(WF::ResizableY, false);
    system.calls.clear();
    window->OnMaximizeHandler(none);
    window->Maximize();
    EXPECT_TRUE(system.Calls("Maximize").empty());
    EXPECT_FALSE(window->IsMaximized());

    MControl bare(gui.root, MStringT<60>("N"));
    system.maximized = true;
    EXPECT_FALSE(bare.IsMaximized()) << "no system window";
    EXPECT_EQ(bare.GetButtons(), 0);
    system.buttons = 0x41;
    EXPECT_EQ(window->GetButtons(), 0x41);
}

TEST_F(ControlModal, CloseAndCollapseHandlers)
{
    MControlModalTest::Refusing window(gui.root, "W");
    window.MakeWindow(nullptr, MStringT<60>(), 1, {0, 0}, {0, 0}, 0);
    window.Show();
    window.OnCloseHandler(none);
    EXPECT_TRUE(window.IsWindowVisible()) << "CanClose said no";
    window.allow = true;
    window.OnCloseHandler(none);
    EXPECT_FALSE(window.IsWindowVisible());

    auto* panel = new MControl(window, MStringT<60>("P"));
    panel->OnCollapseHandler(none);
    EXPECT_TRUE(panel->IsCollapsed());
    panel->OnCollapseHandler(none);
    EXPECT_FALSE(panel->IsCollapsed());
}

// The same text and type change nothing; another text retitles the native
// window and re-initialises it.
TEST_F(ControlModal, SetCaptionReinitialisesOnlyForAChange)
{
    auto window = Window("W");
    window->Show();
    system.calls.clear();
    window->SetCaption(MStringT<60>("W"), MCaptionType::Large);
    EXPECT_TRUE(system.calls.empty());
    window->SetCaption(MStringT<60>("w"), MCaptionType::Large);
    EXPECT_EQ(system.Calls("SetCaption"), std::vector<std::string>{"SetCaption W"});
    EXPECT_EQ(system.Calls("InitializeWindowControl").size(), 1u);
    window->SetCaption(MStringT<60>("w"), MCaptionType::Small);
    EXPECT_EQ(system.Calls("InitializeWindowControl").size(), 2u);
    EXPECT_EQ(window->GetCaptionText().GetLength(), 1);
    MContent const content = window->GetCaptionContent();
    EXPECT_EQ(content.GetTextFlags(), 24);
    EXPECT_EQ(content.GetText().GetLength(), 1);
    auto* panel = new MControl(*window, MStringT<60>("P"));
    system.calls.clear();
    panel->SetCaption(MStringT<60>("Panel"), MCaptionType::Normal);
    EXPECT_TRUE(system.Calls("SetCaption").empty()) << "only a window is retitled";
}

// A user caption button without a colour takes the owner's Colorize; a
// click stores the button control's switched state and runs the button's
// handlers at once, past one that throws; the owner deletes the buttons.
TEST_F(ControlModal, UserCaptionButtonsTakeColourStateAndClicks)
{
    int deleted = 0, initialized = 0;
    {
        auto window = Window("W");
        window->Colorize = 0x336699;
        auto* tinted = new MControlModalTest::CountedButton(deleted, initialized, MColor(0, 0, 0, 0));
        auto* opaque = new MControlModalTest::CountedButton(deleted, initialized, MColor(10, 20, 30, 255));
        window->AddUserCaptionButton(tinted);
        window->AddUserCaptionButton(opaque);
        EXPECT_EQ(tinted->Color, MColor::FromWord(0x336699));
        EXPECT_EQ(opaque->Color, MColor(10, 20, 30, 255));
        EXPECT_EQ(tinted->Owner, window.get());
        EXPECT_EQ(window->UserCaptionButtons.GetCount(), 2);
        window->Show();
        EXPECT_EQ(initialized, 2) << "each button is initialised with its control";

        char outside = 0;
        MCaptionButton* bound = new MCaptionButton(MStringT<60>(), 0, MTypeStorage<char, char>(&outside));
        window->AddUserCaptionButton(bound);
        MControlModalTest::ButtonLog log;
        log.owner = window.get();
        bound->OnClick.Add(&log, &MControlModalTest::ButtonLog::Throwing);
        bound->OnClick.Add(&log, &MControlModalTest::ButtonLog::Heard);
        auto* control = new MButton(*window, MStringT<60>("CB"));
        control->GetTagSet().Attach(MCaptionButton::ControlTag, bound, false);
        control->OwnSwitched = 1;
        MOnNotifyParams click(nullptr, control);
        window->OnCaptionButtonClickHandler(click);
        EXPECT_EQ(outside, 1);
        EXPECT_TRUE(bound->IsSwitchedSet());
        EXPECT_EQ(log.log, std::vector<std::string>{"on owner"});
        control->OwnSwitched = 0;
        {
            MFatalExceptionLog fatal;
            bound->OnClick.Add(&log, &MControlModalTest::ButtonLog::Foreign);
            bound->OnClick.Add(&log, &MControlModalTest::ButtonLog::Heard);
            window->OnCaptionButtonClickHandler(click);
            EXPECT_EQ(fatal.Texts().size(), 1u);
        }
        EXPECT_EQ(outside, 0);
        EXPECT_EQ(log.log, (std::vector<std::string>{"on owner", "off owner", "off owner"}));
        MOnNotifyParams untagged(nullptr, window.get());
        window->OnCaptionButtonClickHandler(untagged);
        EXPECT_EQ(log.log.size(), 3u);
    }
    EXPECT_EQ(deleted, 2);
}
