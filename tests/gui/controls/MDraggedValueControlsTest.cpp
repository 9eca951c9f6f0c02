// The drag model and the controls built on it (knob, rotator, value button,
// vertical tracker) on the control test rig: the worked numbers of the drag
// (choices, coarse and fine multipliers, DPI factor, carried remainders),
// the pointer put back or followed, wheel notches, keys, Escape, text edit
// and value menu requests, the right click table and the tempo tap on a
// fake clock. Expected amounts are closed forms: 4 fine steps per point,
// 1000 / N fine steps per choice, multiplier 4 (2 half-speed, 1 fine).
#include "controls/MKnob.h"
#include "controls/MSwitcher.h"
#include "controls/MTracker.h"

#include "core/MControlType.h"
#include "core/MWindows.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestText.h"
#include "support/realtime/MAllocationTrap.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace MDraggedValueControlsTest
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;
using Ints = std::vector<int>;

// Records the requests that open menus and editors.
template <class Base>
class Recording : public Base
{
public:
    using Base::Base;
    void ShowValueSetMenu() override { requests.push_back("menu"); }
    void ShowEditText(char second) override { requests.push_back(second ? "text1" : "text0"); }
    bool DefaultMenu() override
    {
        requests.push_back("default");
        return true;
    }
    std::vector<std::string> requests;
};

class ChangeCounter : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams&) { ++changes; }
    int changes = 0;
};

std::int64_t fakeNow = 0;
std::int64_t FakeClock()
{
    return fakeNow;
}

// A knob of 100 x 40 at (10, 10) in a 200 x 120 window, on the rig.
struct Fixture
{
    explicit Fixture(MStandInValue* value, MStandInValue* second = nullptr)
        : rig({200, 120}), value(value), knob(*new Recording<MKnob>(*rig.Window, MStringT<60>("Knob"), value, 1))
    {
        Place(knob, {10, 10});
        knob.OnChange.Add(&counter, &ChangeCounter::OnNotify);
        if (second != nullptr)
            other = &Place(*new MKnob(*rig.Window, MStringT<60>("Other"), second, 1), {10, 60});
        rig.Initialize();
    }
    template <class T>
    static T& Place(T& control, V at)
    {
        control.Set(MControl::ControlFlag::AutoSize, false);
        control.Position = at;
        control.Size = {100, 40};
        return control;
    }
    int Send(int type, V pos, std::uint8_t flags = 0, int wheel = 0, int key = 0)
    {
        Ev e;
        e.type = type;
        e.pos = pos;
        e.flags = flags;
        e.wheel = wheel;
        e.key = key;
        return rig.Inject(e);
    }
    int Key(int type, int key, std::uint8_t flags = 0) { return Send(type, {20, 20}, flags, 0, key); }
    MControlTestRig rig;
    MStandInValue* value;
    Recording<MKnob>& knob;
    MKnob* other = nullptr;
    ChangeCounter counter;
};

TEST(DraggedValueControls, StepDivisorIsThousandOverTheChoices)
{
    struct Row
    {
        int count, divisor;
    } const rows[] = {{0, 1}, {1, 1000}, {3, 333}, {8, 125}, {10, 100}, {500, 2}, {501, 1}, {1000, 1}, {1001, 1}};
    for (Row const& r : rows)
    {
        MStandInValue v(r.count, true);
        EXPECT_EQ(MControlValueVerticalDragging::StepDivisorFor(&v), r.divisor) << r.count;
    }
    EXPECT_EQ(MControlValueVerticalDragging::StepDivisorFor(nullptr), 1);
}

// One drag: press at (20, 40), one move by (dx, dy) window pixels.
TEST(DraggedValueControls, OneMoveGivesTheClosedFormAmount)
{
    struct Row
    {
        char const* what;
        int count;
        int press;
        std::uint8_t flags;
        bool halfSpeed, horizontal;
        double dpi;
        V move;
        Ints amounts;
        int remainder;
    } const rows[] = {
        // 84 points up: 336 fine steps, one choice of three, 3 carried.
        {"three choices", 3, Ev::LeftPress, 0, false, false, 1.0, {0, -84}, {1}, 3},
        {"coarse", 0, Ev::LeftPress, 0, false, false, 1.0, {0, -1}, {16}, 0},
        {"command", 0, Ev::LeftPress, Ev::FlagCommand, false, false, 1.0, {0, -1}, {4}, 0},
        {"middle", 0, Ev::MiddlePress, 0, false, false, 1.0, {0, -1}, {4}, 0},
        {"half speed", 0, Ev::LeftPress, 0, true, false, 1.0, {0, -1}, {8}, 0},
        // Two physical pixels are one point.
        {"dpi 2", 0, Ev::LeftPress, 0, false, false, 2.0, {0, -2}, {16}, 0},
        // 4 * 1 / 2 = 2 fine steps, then 4 * 3 / 8 = 1.5 rounds to even 2.
        {"dpi 2 one pixel", 0, Ev::LeftPress, 0, false, false, 2.0, {0, -1}, {8}, 0},
        {"dpi 8 ties to even", 0, Ev::LeftPress, Ev::FlagCommand, false, false, 8.0, {0, -3}, {2}, 0},
        {"dpi 8 half rounds to 0", 0, Ev::LeftPress, Ev::FlagCommand, false, false, 8.0, {0, -1}, {}, 0},
        // Down 5 fine steps with divisor 3: amount -1, remainder -2.
        {"down, divisor 3", 333, Ev::LeftPress, 0, false, false, 4.0, {0, 5}, {-1}, -2},
        {"vertical ignores x", 0, Ev::LeftPress, 0, false, false, 1.0, {7, 0}, {}, 0},
        {"horizontal: right is up", 0, Ev::LeftPress, 0, false, true, 1.0, {1, -9}, {16}, 0},
    };
    for (Row const& r : rows)
    {
        Fixture f(new MStandInValue(r.count));
        f.rig.gui.system.dpiFactor = r.dpi;
        f.knob.SetDragFlag(MControlValueVerticalDragging::DragFlag::HalfSpeed, r.halfSpeed);
        f.knob.SetDragFlag(MControlValueVerticalDragging::DragFlag::Horizontal, r.horizontal);
        std::uint8_t const button = r.press == Ev::MiddlePress ? Ev::FlagMiddleButton : Ev::FlagLeftButton;
        f.Send(r.press, {20, 40}, button | r.flags);
        EXPECT_EQ(f.Send(Ev::MouseMove, {20 + r.move.x, 40 + r.move.y}, button | r.flags), 1) << r.what;
        EXPECT_EQ(f.value->increases, r.amounts) << r.what;
        EXPECT_EQ(f.knob.StepRemainder, r.remainder) << r.what;
        EXPECT_EQ(f.counter.changes, int(r.amounts.size())) << r.what; // one change per step
    }
}

// The remainder carries its sign over the next moves.
TEST(DraggedValueControls, RemainderCarriesOverMoves)
{
    Fixture f(new MStandInValue(333)); // divisor 3
    f.rig.gui.system.dpiFactor = 4.0;  // one pixel is one fine step
    f.Send(Ev::LeftPress, {20, 40}, Ev::FlagLeftButton);
    for (int y = 41; y <= 45; ++y)
        f.Send(Ev::MouseMove, {20, y}, Ev::FlagLeftButton);
    EXPECT_EQ(f.value->increases, (Ints{-1}));
    EXPECT_EQ(f.knob.StepRemainder, -2);
    f.Send(Ev::MouseMove, {20, 44}, Ev::FlagLeftButton); // one up: -1
    f.Send(Ev::MouseMove, {20, 40}, Ev::FlagLeftButton); // four up: +3, amount 1
    EXPECT_EQ(f.value->increases, (Ints{-1, 1}));
    EXPECT_EQ(f.knob.StepRemainder, 0);
}

// When the window system moves the pointer back the anchor stays, so every
// move away from it counts in full; otherwise (X11, tablet mode) the anchor
// follows the pointer.
TEST(DraggedValueControls, AnchorStaysOnlyWhenThePointerIsPutBack)
{
    struct Row
    {
        bool movesPointer, tablet;
        Ints amounts;
        std::size_t warps;
    } const rows[] = {
        {true, false, {16, 16}, 2},
        // Asked once and refused; the second move is at the anchor.
        {false, false, {16}, 1},
        {true, true, {16}, 0},
    };
    for (Row const& r : rows)
    {
        Fixture f(new MStandInValue());
        f.rig.gui.system.movesPointer = r.movesPointer;
        MWindows::EnableTabletMode = r.tablet;
        f.Send(Ev::LeftPress, {20, 40}, Ev::FlagLeftButton);
        f.Send(Ev::MouseMove, {20, 39}, Ev::FlagLeftButton);
        f.Send(Ev::MouseMove, {20, 39}, Ev::FlagLeftButton);
        MWindows::EnableTabletMode = false;
        EXPECT_EQ(f.value->increases, r.amounts) << r.movesPointer << r.tablet;
        EXPECT_EQ(f.rig.gui.system.Calls("SetWindowMouseCursorPos").size(), r.warps);
        EXPECT_EQ(f.knob.Anchor, r.movesPointer && !r.tablet ? V(10, 30) : V(10, 29));
    }
}

TEST(DraggedValueControls, WheelNotchesStepByFour)
{
    struct Row
    {
        int wheel;
        std::uint8_t flags;
        Ints amounts;
    } const rows[] = {
        {60, 0, {4}}, {-200, 0, {-4}}, {0, 0, {}}, {360, 0, {12}}, {-120, 0, {-4}}, {120, Ev::FlagShift, {}},
    };
    for (Row const& r : rows)
    {
        Fixture f(new MStandInValue());
        f.Send(Ev::Wheel, {20, 20}, r.flags, r.wheel);
        EXPECT_EQ(f.value->increases, r.amounts) << r.wheel;
    }
    EXPECT_EQ(MControlValue::WheelNotches(-119), -1);
    EXPECT_EQ(MControlValue::WheelNotches(239), 1);
}

TEST(DraggedValueControls, KeysStepAndTheirReleasesAreSwallowed)
{
    Fixture f(new MStandInValue());
    f.knob.SetFocus();
    struct Row
    {
        int key;
        std::uint8_t flags;
    } const rows[] = {{Ev::KeyArrowUp, 0},
                      {Ev::KeyArrowUp, Ev::FlagCommand},
                      {Ev::KeyArrowRight, 0},
                      {Ev::KeyArrowDown, 0},
                      {Ev::KeyArrowLeft, Ev::FlagCommand}};
    for (Row const& r : rows)
    {
        EXPECT_EQ(f.Key(Ev::KeyDown, r.key, r.flags), 1);
        EXPECT_EQ(f.Key(Ev::KeyUp, r.key, r.flags), 1);
    }
    EXPECT_EQ(f.value->increases, (Ints{10, 1, 10, -10, -1}));
    f.Key(Ev::KeyDown, Ev::KeyHome);
    f.Key(Ev::KeyDown, Ev::KeyEnd);
    EXPECT_EQ(f.value->ratios, (std::vector<double>{0.0, 1.0}));
    EXPECT_EQ(f.counter.changes, 7);
}

// Escape during a drag restores the ratio of that drag's start, and the
// drag goes on; also after a middle press, which takes its own start.
TEST(DraggedValueControls, EscapeRestoresTheStartOfTheRunningDrag)
{
    for (int press : {int(Ev::LeftPress), int(Ev::MiddlePress)})
    {
        Fixture f(new MStandInValue(0, false, 0.25));
        f.knob.SetFocus();
        f.knob.StartRatio = 0.9; // a stale start from elsewhere
        std::uint8_t const button = press == Ev::MiddlePress ? Ev::FlagMiddleButton : Ev::FlagLeftButton;
        f.Send(press, {20, 40}, button);
        f.Send(Ev::MouseMove, {20, 30}, button);
        EXPECT_EQ(f.Key(Ev::KeyDown, Ev::KeyEscape), 1);
        EXPECT_EQ(f.Key(Ev::KeyUp, Ev::KeyEscape), 1);
        EXPECT_EQ(f.value->ratios, (std::vector<double>{0.25}));
        f.value->increases.clear();
        f.Send(Ev::MouseMove, {20, 29}, button);
        EXPECT_FALSE(f.value->increases.empty()) << "the drag goes on";
    }
    // Not dragging: Escape is not the knob's (a window that closes on
    // Escape closes).
    Fixture f(new MStandInValue());
    f.knob.SetFocus();
    f.Key(Ev::KeyDown, Ev::KeyEscape);
    EXPECT_TRUE(f.value->ratios.empty());
}

// Each value of a knob keeps its own start: a second knob's drag does not
// move the first one's.
TEST(DraggedValueControls, EachControlKeepsItsOwnStartRatio)
{
    Fixture f(new MStandInValue(0, false, 0.25), new MStandInValue(0, false, 0.75));
    f.Send(Ev::LeftPress, {20, 40}, Ev::FlagLeftButton);
    f.Send(Ev::LeftRelease, {20, 40});
    f.Send(Ev::LeftPress, {20, 80}, Ev::FlagLeftButton);
    EXPECT_EQ(f.knob.StartRatio, 0.25);
    EXPECT_EQ(f.other->StartRatio, 0.75);
}

// Where clicks edit and what an edit request opens.
TEST(DraggedValueControls, ClicksEditAsTextOrInTheValueMenu)
{
    struct Row
    {
        char const* what;
        int count;
        bool integer, textEditing, menuPreference;
        int type;
        std::uint8_t flags;
        V at;
        std::vector<std::string> requests;
        bool drags;
    } const rows[] = {
        {"shift click edits", 600, true, true, true, Ev::LeftPress, Ev::FlagShift, {20, 20}, {"text0"}, false},
        {"shift click drags", 600, true, false, true, Ev::LeftPress, Ev::FlagShift, {20, 20}, {}, true},
        {"text area of the knob", 0, false, true, true, Ev::LeftPress, 0, {60, 20}, {"text0"}, false},
        {"the knob's square", 0, false, true, true, Ev::LeftPress, 0, {40, 20}, {}, true},
        {"double click, 8 choices", 8, true, true, true, Ev::LeftDoubleClick, 0, {20, 20}, {"menu"}, false},
        {"double click, 600", 600, true, true, true, Ev::LeftDoubleClick, 0, {20, 20}, {"text0"}, false},
        {"8 choices, not integer", 8, false, true, true, Ev::LeftDoubleClick, 0, {20, 20}, {"text0"}, false},
        {"8 choices, no menu", 8, true, true, false, Ev::LeftDoubleClick, 0, {20, 20}, {"text0"}, false},
        {"double click drags", 8, true, false, true, Ev::LeftDoubleClick, 0, {20, 20}, {}, true},
    };
    for (Row const& r : rows)
    {
        Fixture f(new MStandInValue(r.count, r.integer));
        f.knob.TextEditing = r.textEditing;
        f.knob.ValueMenuPreference = r.menuPreference;
        f.Send(r.type == Ev::LeftDoubleClick ? Ev::LeftPress : r.type, r.at, Ev::FlagLeftButton | r.flags);
        if (r.type == Ev::LeftDoubleClick)
        {
            f.Send(Ev::LeftRelease, r.at, 0);
            f.knob.requests.clear();
            f.Send(Ev::LeftDoubleClick, r.at, Ev::FlagLeftButton | r.flags);
        }
        EXPECT_EQ(f.knob.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging), r.drags) << r.what;
        if (r.type != Ev::LeftDoubleClick)
            f.Send(Ev::LeftRelease, r.at, r.flags);
        EXPECT_EQ(f.knob.requests, r.requests) << r.what;
    }
}

// RightClickDefault decides whether a plain or a Command right click resets.
TEST(DraggedValueControls, RightClickOpensTheMenuOrResets)
{
    struct Row
    {
        bool setting;
        std::uint8_t flags;
        bool resets;
    } const rows[] = {
        {false, 0, false}, {false, Ev::FlagCommand, true}, {true, 0, true}, {true, Ev::FlagCommand, false}};
    for (Row const& r : rows)
    {
        Fixture f(new MStandInValue());
        MWindows::RightClickDefault = r.setting;
        f.Send(Ev::RightPress, {20, 20}, Ev::FlagRightButton | r.flags);
        f.Send(Ev::RightRelease, {20, 20}, r.flags);
        MWindows::RightClickDefault = false;
        EXPECT_EQ(f.value->defaults, r.resets ? 1 : 0) << r.setting << int(r.flags);
        EXPECT_EQ(f.knob.requests, r.resets ? std::vector<std::string>{} : std::vector<std::string>{"default"});
        EXPECT_EQ(f.counter.changes, r.resets ? 1 : 0);
    }
}

// Option + press, 500 ms on the clock, release: SetTime(0.5); a release
// without a pending press does nothing.
TEST(DraggedValueControls, TapHandsTheTimeBetweenPressAndRelease)
{
    struct : MTempoTapClock
    {
        std::int64_t Milliseconds() override { return FakeClock(); }
    } fake;
    std::optional<MScopedService<MTempoTapClock>> installed(std::in_place, MTempoTapClock::Installed, fake);
    Fixture f(new MStandInValue());
    fakeNow = 1'700'000'000'000;
    f.Send(Ev::LeftPress, {20, 20}, Ev::FlagLeftButton | Ev::FlagOption);
    fakeNow += 500;
    f.Send(Ev::LeftRelease, {20, 20}, Ev::FlagOption);
    EXPECT_EQ(f.value->times, (std::vector<double>{0.5}));
    EXPECT_EQ(f.counter.changes, 1);
    f.Send(Ev::LeftPress, {60, 20}, Ev::FlagLeftButton);
    f.Send(Ev::LeftRelease, {60, 20}, Ev::FlagOption);
    EXPECT_EQ(f.value->times.size(), 1u);
    installed.reset();
    EXPECT_GT(MControlValue::RealTimeMilliseconds(), 1'600'000'000'000); // absolute time
}

TEST(DraggedValueControls, CursorShowsTheDragAndTheTextArea)
{
    Fixture f(new MStandInValue());
    EXPECT_EQ(f.knob.GetCursor({20, 20}, nullptr), MStdCursor::ArrowUD);
    EXPECT_EQ(f.knob.GetCursor({60, 20}, nullptr), MStdCursor::Link);
    f.Send(Ev::LeftPress, {20, 20}, Ev::FlagLeftButton);
    EXPECT_EQ(f.knob.GetCursor({20, 20}, nullptr), MStdCursor::Hollow);
    f.Send(Ev::MouseLeave, {300, 300});
    EXPECT_FALSE(f.knob.HasDragFlag(MControlValueVerticalDragging::DragFlag::Dragging));
    f.knob.SetDragFlag(MControlValueVerticalDragging::DragFlag::Horizontal, true);
    EXPECT_EQ(f.knob.GetCursor({20, 20}, nullptr), MStdCursor::ArrowLR);
}

TEST(DraggedValueControls, EachControlSetsItsTypeAndLayout)
{
    MControlTestRig rig;
    MControl& w = *rig.Window;
    auto* knob = new MKnob(w, MStringT<60>("K"), nullptr, 0);
    auto* rotator = new MRotator(w, MStringT<60>("R"), nullptr, 0);
    auto* button = new MValueButton(w, MStringT<60>("B"), nullptr, 0);
    auto* vtracker = new MVTracker(w, MStringT<60>("V"), nullptr, 0);
    EXPECT_EQ(knob->ControlType, MControlType::Knob);
    EXPECT_EQ(knob->LayoutRatio, V(100, 0));
    EXPECT_EQ(rotator->ControlType, MControlType::Rotator);
    EXPECT_EQ(rotator->Font, MStdFont::Large1);
    EXPECT_EQ(button->ControlType, MControlType::Value);
    EXPECT_EQ(button->LayoutRatio.y, 0);
    EXPECT_TRUE(button->HasOption(MControlValue::Option::ValueBar));
    EXPECT_EQ(button->Opacity, 180);
    EXPECT_EQ(vtracker->ControlType, MControlType::VTracker);
    EXPECT_EQ(vtracker->LayoutRatio.x, 0);
    EXPECT_EQ(vtracker->MinimalClientSize.y, 80);
    for (MControlValueVerticalDragging* c :
         {static_cast<MControlValueVerticalDragging*>(knob), static_cast<MControlValueVerticalDragging*>(button)})
    {
        EXPECT_TRUE(c->Has(MControl::ControlFlag::HoverHighlight));
        EXPECT_TRUE(c->HasOption(MControlValue::Option::HorizontalBar));
        EXPECT_EQ(c->StepDivisor, 1);
    }
}

// The label takes text layout flags 25 (one line, centred both ways), also
// when read from the definition's "label".
TEST(DraggedValueControls, LabelIsOneCentredLine)
{
    MControlTestRig rig;
    MKnob knob(*rig.Window, MStringT<60>("K"), nullptr, 0);
    MContent given("Gain", MSet<char>(8));
    knob.SetLabelContent(given);
    EXPECT_EQ(knob.GetLabelContent().GetTextFlags(), 25);
    EXPECT_EQ(given.GetTextFlags(), 8); // the caller's content is not changed
    MXmlItem item(MStringT<60>("knob"));
    item.SetAttribute(MStringAndHashT<24>("label"), MVariant(MStringT<60>("Mix")));
    MKnob loaded(*rig.Window, MStringT<60>("L"), nullptr, 0);
    loaded.LoadDefinition(item);
    EXPECT_EQ(loaded.GetLabelContentRef().GetText(), MStringT<60>("Mix"));
    EXPECT_EQ(loaded.GetLabelContentRef().GetTextFlags(), 25);
}
// The road from a move event to the change event allocates nothing of its
// own: the only allocation is the value's new content when it changed.
TEST(DraggedValueControls, AMoveToTheChangeEventAllocatesOnlyTheNewContent)
{
    if (!MAllocationTrap::Available())
        GTEST_SKIP() << "allocations are not counted in this build";
    for (bool changes : {false, true})
    {
        Fixture f(new MStandInValue());
        f.value->record = false;
        f.value->changes = changes;
        f.rig.gui.system.recording = false;
        f.Send(Ev::LeftPress, {20, 40}, Ev::FlagLeftButton);
        f.Send(Ev::MouseMove, {20, 39}, Ev::FlagLeftButton); // warm up
        long count = 0;
        {
            MAllocationTrap trap;
            for (int i = 0; i < 10; ++i)
                f.Send(Ev::MouseMove, {20, i % 2 == 0 ? 40 : 39}, Ev::FlagLeftButton);
            count = trap.GetCount();
        }
        EXPECT_EQ(count, changes ? 10 : 0);
        EXPECT_EQ(f.counter.changes, 11);
    }
}
// The help pages: name, description and the entries, conditional ones
// only with text editing on.
TEST(DraggedValueControls, HelpPagesListTheirEntries)
{
    MControlTestRig rig;
    MControl& w = *rig.Window;
    MKnob knob(w, MStringT<60>("K"), nullptr, 0);
    MValueButton button(w, MStringT<60>("B"), nullptr, 0);
    MVTracker vtracker(w, MStringT<60>("V"), nullptr, 0);
    MTracker tracker(w, MStringT<60>("T"), nullptr, 0);
    MTracker interval(w, MStringT<60>("I"), new MStandInValue(), 1, new MStandInValue(), 1);
    MSwitcher switcher(w, MStringT<60>("S"), nullptr, 0, 1);
    struct Row
    {
        MControlValue* control;
        char const* name;
        int entries, withoutTextEditing;
        char const* last;
    } const rows[] = {
        {&knob, "Knob", 7, 6, "time/frequency tap. Usable only for certain values of course."},
        {&button, "Value button", 7, 6, nullptr},
        {&vtracker, "Vertical slider", 7, 6, nullptr},
        {&tracker, "Tracker", 7, 6, "as a time/frequency tap. Usable only for certain values of course."},
        {&interval, "Interval tracker", 8, 6, nullptr},
        {&switcher, "Switcher", 3, 3, "increase or decrease the value."},
    };
    for (Row const& r : rows)
        for (bool editing : {true, false})
        {
            r.control->TextEditing = editing;
            MXmlItem page(MStringT<60>("help"));
            EXPECT_TRUE(r.control->HasHelpInfo());
            r.control->GetHelpInfo(page);
            EXPECT_EQ(page.GetAttribute(MStringAndHashT<24>("controlname"), MStringT<60>()), MStringT<60>(r.name));
            EXPECT_FALSE(page.GetAttribute(MStringAndHashT<24>("control"), MStringT<60>()).IsEmpty());
            EXPECT_EQ(page.GetSubItemCount(), editing ? r.entries : r.withoutTextEditing) << r.name;
            if (r.last != nullptr)
            {
                MXmlItem* last = page.GetFirstSubItem();
                while (last->GetNext() != nullptr)
                    last = last->GetNext();
                std::string const text = MTestText::Str(last->GetValue().GetString());
                std::string const end(r.last);
                EXPECT_EQ(text.substr(text.size() - std::min(text.size(), end.size())), end) << r.name;
            }
        }
}
} // namespace MDraggedValueControlsTest
