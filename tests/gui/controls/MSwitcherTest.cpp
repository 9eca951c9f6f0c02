// The switcher on the control test rig: wheel notches of one increment,
// Up and Down as UpDown steps, Return and the left click open the value
// menu, Left and Right are left to the focus chain, the step handlers and
// the auto-repeating step buttons on the virtual clock.
#include "controls/MSwitcher.h"

#include "controls/MButton.h"
#include "core/MControlType.h"
#include "events/MEvent.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MStandInValue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MSwitcherTest
{
using Ev = MSystemEventParams;
using Ints = std::vector<int>;

// Counts the requests for the value menu instead of opening one, so the Return and click tests can
// compare a number with no menu left standing on the rig.
class RecordingSwitcher : public MSwitcher
{
public:
    using MSwitcher::MSwitcher;
    void ShowValueSetMenu() override { ++menus; }
    int menus = 0;
};

struct Fixture
{
    // AutoSize is switched off before the size is assigned, so that the layout run by Initialize
    // keeps 100 x 20. The focus comes last, once the rig is up, because the key tests send their
    // events through the rig and need the switcher to receive them.
    Fixture()
        : rig({200, 60}), value(new MStandInValue(8, true)),
          switcher(*new RecordingSwitcher(*rig.Window, MStringT<60>("S"), value, 1, 0))
    {
        switcher.Set(MControl::ControlFlag::AutoSize, false);
        switcher.Position = {10, 10};
        switcher.Size = {100, 20};
        rig.Initialize();
        switcher.SetFocus();
    }
    // Builds one event and hands back what the rig returns, which the tests compare with 1 for an
    // event that was taken. The default point (20, 20) lies inside the switcher, which covers x 10
    // to 109 and y 10 to 29.
    int Send(int type, int key = 0, int wheel = 0, MVector2DT<int> pos = {20, 20}, std::uint8_t flags = 0)
    {
        Ev e;
        e.type = type;
        e.pos = pos;
        e.key = key;
        e.wheel = wheel;
        e.flags = flags;
        return rig.Inject(e);
    }
    // Members are initialised in the order of declaration, so the rig has to stay first: the
    // switcher is constructed on *rig.Window. The value comes before the switcher for the same
    // reason, as its pointer is passed to that constructor.
    MControlTestRig rig;
    MStandInValue* value;
    RecordingSwitcher& switcher;
};

TEST(Switcher, SetsItsTypeTabStopAndLayout)
{
    Fixture f;
    EXPECT_EQ(f.switcher.ControlType, MControlType::Switcher);
    EXPECT_TRUE(f.switcher.Has(MControl::ControlFlag::TabStop));
    EXPECT_EQ(f.switcher.LayoutRatio.y, 0);
    EXPECT_EQ(f.switcher.GetCursor({5, 5}, nullptr), MStdCursor::Link);
    // The fixture passes 0 as the last constructor argument and gets no step buttons; ButtonScene
    // passes 1 and gets both.
    EXPECT_EQ(f.switcher.UpButton, nullptr);
    EXPECT_EQ(f.switcher.DownButton, nullptr);
}

TEST(Switcher, WheelStepsOneIncrementPerNotch)
{
    Fixture f;
    // A notch is 120: 360 gives 3 steps, -130 gives -1, and 50, less than a whole notch, still
    // gives 1. A wheel value of 0 is taken as well but records no step, hence four events and
    // three entries.
    for (int wheel : {360, 50, -130, 0})
        EXPECT_EQ(f.Send(Ev::Wheel, 0, wheel), 1);
    EXPECT_EQ(f.value->increases, (Ints{3, 1, -1}));
    // With Command held a full notch of 120 leaves the value alone, so the list stays at three
    // entries.
    f.Send(Ev::Wheel, 0, 120, {20, 20}, Ev::FlagCommand);
    EXPECT_EQ(f.value->increases.size(), 3u);
}

TEST(Switcher, KeysStepOpenTheMenuOrMoveTheFocus)
{
    Fixture f;
    EXPECT_EQ(f.Send(Ev::KeyDown, Ev::KeyArrowUp), 1);
    // The key's release is taken too but must not step again; the two entries below come from the
    // two presses.
    EXPECT_EQ(f.Send(Ev::KeyUp, Ev::KeyArrowUp), 1);
    EXPECT_EQ(f.Send(Ev::KeyDown, Ev::KeyArrowDown), 1);
    EXPECT_EQ(f.value->upDowns, (Ints{1, -1}));
    f.Send(Ev::KeyDown, Ev::KeyReturn);
    EXPECT_EQ(f.switcher.menus, 1);
    f.Send(Ev::KeyDown, Ev::KeyArrowLeft);
    f.Send(Ev::KeyDown, Ev::KeyArrowRight);
    EXPECT_EQ(f.value->upDowns.size(), 2u);
    // The arrow keys reach the value as UpDown steps, not through the call the wheel uses, so the
    // wheel's list stays empty.
    EXPECT_TRUE(f.value->increases.empty());
}

TEST(Switcher, LeftClickOpensTheValueMenu)
{
    Fixture f;
    f.Send(Ev::LeftPress, 0, 0, {20, 20}, Ev::FlagLeftButton);
    f.Send(Ev::LeftRelease, 0, 0, {20, 20});
    EXPECT_EQ(f.switcher.menus, 1);
}

// The step buttons' handlers: one UpDown step each; the change event only
// when the value changed.
TEST(Switcher, StepHandlersStepOnceAndReportOnlyChanges)
{
    Fixture f;
    int changes = 0;
    struct Counter : MEventTarget
    {
        int* n;
        void OnNotify(MOnNotifyParams&) { ++*n; }
    } counter;
    counter.n = &changes;
    f.switcher.OnChange.Add(&counter, &Counter::OnNotify);
    MOnNotifyParams params;
    f.switcher.OnUpButtonClick(params);
    f.value->changes = false;
    f.switcher.OnDownButtonClick(params);
    EXPECT_EQ(f.value->upDowns, (Ints{1, -1}));
    EXPECT_EQ(changes, 1);
}
// A switcher of 100 x 20 at (10, 10) with its step buttons, each 16 x 20.
struct ButtonScene
{
    // The parameter hides the member of the same name, so the switcher receives the pointer as
    // passed. The cast requires a MStandInValue or null; with null the member is null too, and a
    // test must not read s.value.
    explicit ButtonScene(MValue* value = new MStandInValue(8, true))
        : rig({200, 60}), value(static_cast<MStandInValue*>(value)),
          switcher(*new MSwitcher(*rig.Window, MStringT<60>("S"), value, 1, 1))
    {
        switcher.Set(MControl::ControlFlag::AutoSize, false);
        switcher.Position = {10, 10};
        switcher.Size = {100, 20};
        for (MRepeaterButton* b : {switcher.UpButton, switcher.DownButton})
        {
            // The buttons are fixed at 16 x 20 before Initialize, so the layout places them with
            // these sizes and not with ones measured from their icons.
            b->Set(MControl::ControlFlag::AutoSize, false);
            b->Size = {16, 20};
        }
        rig.Initialize();
    }
    // The middle of a button in window coordinates.
    static MVector2DT<int> Middle(MControl const& b)
    {
        return {b.WindowPosition.x + b.Size.x / 2, b.WindowPosition.y + b.Size.y / 2};
    }
    MControlTestRig rig;
    MStandInValue* value;
    MSwitcher& switcher;
};

TEST(Switcher, StepButtonsStandAtTheRightEndDownLeftOfUp)
{
    ButtonScene s;
    struct Case
    {
        MRepeaterButton* button;
        char const* name;
        int icon;
    };
    // The buttons are identified by the direction of their triangle, not by their step: UpButton
    // is "Right" and DownButton is "Left".
    for (Case c : {Case{s.switcher.UpButton, "Right", MStdIcon::RightTriangle},
                   Case{s.switcher.DownButton, "Left", MStdIcon::LeftTriangle}})
    {
        ASSERT_NE(c.button, nullptr) << c.name;
        EXPECT_TRUE(c.button->ID == MStringT<60>(c.name)) << c.name;
        EXPECT_EQ(c.button->Parent, &s.switcher);
        ASSERT_NE(c.button->Content.GetData(), nullptr);
        EXPECT_EQ(c.button->Content.GetData()->ImageKind, MContentData::StdIcon) << c.name;
        EXPECT_EQ(c.button->Content.GetData()->Image.Number, c.icon) << c.name;
        EXPECT_EQ(c.button->FirstInterval, 500);
        EXPECT_EQ(c.button->MinimalInterval, 40);
        EXPECT_EQ(c.button->ControlType, MControlType::NoBackground);
        EXPECT_TRUE(c.button->Has(MControl::ControlFlag::UseParentHelp));
        EXPECT_FALSE(c.button->Has(MControl::ControlFlag::TabStop)) << "the focus stays on the switcher";
    }
    MRepeaterButton const& up = *s.switcher.UpButton;
    MRepeaterButton const& down = *s.switcher.DownButton;
    // Positions are relative to the switcher. With a width of 100 the up button covers x 84 to 99,
    // so the last column of the down button has to lie below 84.
    EXPECT_EQ(up.Position.x + up.Size.x, s.switcher.Size.x) << "up at the right end";
    EXPECT_LT(down.Position.x + down.Size.x - 1, up.Position.x) << "down to its left";
    EXPECT_LT(s.switcher.ClientRect.x2, down.Position.x) << "the value's text left of both";
}

// A held step button steps at the push, after 500 ms and 450 ms more; the
// release ends it. Each click is one UpDown step.
TEST(Switcher, AHeldStepButtonStepsAtOnceThenRepeats)
{
    struct Case
    {
        bool up;
        int delta;
    };
    for (Case c : {Case{true, 1}, Case{false, -1}})
    {
        ButtonScene s;
        MControl const& button = c.up ? static_cast<MControl&>(*s.switcher.UpButton) : *s.switcher.DownButton;
        MVector2DT<int> const at = ButtonScene::Middle(button);
        s.rig.Inject(Ev::LeftPress, at, Ev::FlagLeftButton);
        std::vector<int> times;
        // The clock moves by 1 ms a round, so a step is noted at its exact time. Round 0 pumps
        // without advancing and catches the step made by the push itself; the inner loop notes the
        // time once for each new step.
        for (int now = 0; now <= 1000; ++now)
        {
            if (now > 0)
                s.rig.Advance(1);
            s.rig.Pump();
            while (times.size() < s.value->upDowns.size())
                times.push_back(now);
        }
        EXPECT_EQ(times, (Ints{0, 500, 950})) << c.delta;
        // The parentheses matter: they make three copies of the delta, where braces would make a
        // list of the two numbers 3 and delta.
        EXPECT_EQ(s.value->upDowns, Ints(3, c.delta));
        s.rig.Inject(Ev::LeftRelease, at);
        s.rig.Advance(2000);
        s.rig.Pump();
        EXPECT_EQ(s.value->upDowns.size(), 3u) << "nothing after the release";
    }
}

TEST(Switcher, StepButtonsWithoutAValueDoNothing)
{
    ButtonScene s(nullptr);
    MRepeaterButton& up = *s.switcher.UpButton;
    s.rig.Inject(Ev::LeftPress, ButtonScene::Middle(up), Ev::FlagLeftButton);
    EXPECT_TRUE(up.IsPushed()) << "the press reaches the button";
    // 600 ms goes past the first interval of 500, so both the push and a repeat are handled while
    // there is no value to step.
    s.rig.Advance(600);
    s.rig.Pump();
    s.rig.Inject(Ev::LeftRelease, ButtonScene::Middle(up));
    EXPECT_FALSE(up.IsRunning());
    EXPECT_EQ(s.switcher.Value, nullptr);
}
} // namespace MSwitcherTest
