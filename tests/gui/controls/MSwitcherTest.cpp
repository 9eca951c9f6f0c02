// The switcher on the control test rig: wheel notches of one increment,
// Up and Down as UpDown steps, Return and the left click open the value
// menu, Left and Right are left to the focus chain, and the step handlers.
#include "controls/MSwitcher.h"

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

class RecordingSwitcher : public MSwitcher
{
public:
    using MSwitcher::MSwitcher;
    void ShowValueSetMenu() override { ++menus; }
    int menus = 0;
};

struct Fixture
{
    Fixture()
        : rig({200, 60}), value(new MStandInValue(8, true)),
          switcher(*new RecordingSwitcher(*rig.Window, MStringT<60>("S"), value, 1))
    {
        switcher.Set(MControl::ControlFlag::AutoSize, false);
        switcher.Position = {10, 10};
        switcher.Size = {100, 20};
        rig.Initialize();
        switcher.SetFocus();
    }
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
}

TEST(Switcher, WheelStepsOneIncrementPerNotch)
{
    Fixture f;
    for (int wheel : {360, 50, -130, 0})
        EXPECT_EQ(f.Send(Ev::Wheel, 0, wheel), 1);
    EXPECT_EQ(f.value->increases, (Ints{3, 1, -1}));
    f.Send(Ev::Wheel, 0, 120, {20, 20}, Ev::FlagCommand);
    EXPECT_EQ(f.value->increases.size(), 3u);
}

TEST(Switcher, KeysStepOpenTheMenuOrMoveTheFocus)
{
    Fixture f;
    EXPECT_EQ(f.Send(Ev::KeyDown, Ev::KeyArrowUp), 1);
    EXPECT_EQ(f.Send(Ev::KeyUp, Ev::KeyArrowUp), 1);
    EXPECT_EQ(f.Send(Ev::KeyDown, Ev::KeyArrowDown), 1);
    EXPECT_EQ(f.value->upDowns, (Ints{1, -1}));
    f.Send(Ev::KeyDown, Ev::KeyReturn);
    EXPECT_EQ(f.switcher.menus, 1);
    f.Send(Ev::KeyDown, Ev::KeyArrowLeft);
    f.Send(Ev::KeyDown, Ev::KeyArrowRight);
    EXPECT_EQ(f.value->upDowns.size(), 2u);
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
} // namespace MSwitcherTest
