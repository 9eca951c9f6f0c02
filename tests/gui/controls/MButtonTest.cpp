// Buttons on the control test rig, driven through the event injector: the
// modifier and release rules of a press, Return and Space, modal and queued
// clicks, switching with own and shared storage, the content chosen, the
// saved state, and the repeater's clicks on the virtual clock.
#include "controls/MButton.h"

#include "DriftBuildPaths.h"
#include "controls/MContentReference.h"
#include "core/MDrawerUsingStyle.h"
#include "drawer/MDrawerToMBitmap.h"
#include "support/gui/MControlTestRig.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace MButtonTest
{
using E = MSystemEventParams;
using V = MVector2DT<int>;
using MContentReference::Place;

// Input injected into a rig window reaches a button, and the clicks it raises are recorded here
// with their positions. An ordinary click is queued and reaches its handlers only when the rig is
// pumped, so tests read the records after Pump, whose result is the number of events delivered. A
// click on a button with a modal value skips the queue. Most tests build a fresh Rig for each
// table row, so that no state carries over.
class Clicks : public MEventTarget
{
public:
    void OnClick(MOnClickParams& params)
    {
        // The window's modal result is noted while the handler runs, which lets a test prove that
        // handlers come before the window ends.
        at.push_back(params.Pos);
        resultAtClick.push_back(params.Control->Window->ModalResult);
    }
    std::vector<V> at;
    std::vector<int> resultAtClick;
};

// A button at (10, 5) .. (39, 24) of a rig window, clicks counted.
struct Rig
{
    // The handler is attached and the button placed before the rig is initialised. Further buttons
    // are created directly on the window and have no handler.
    template <class B = MButton>
    B& Make()
    {
        auto& button = Place(*new B(*rig.Window, MStringT<60>("B")), MRectT<int>(10, 5, 39, 24));
        button.OnClick.Add(&clicks, &Clicks::OnClick);
        rig.Initialize();
        return button;
    }
    // The flags carry the held button and the modifiers together; type lets a double click take
    // the same path.
    void Press(V at, std::uint8_t flags = E::FlagLeftButton, int type = E::LeftPress)
    {
        rig.Inject(E::Type(type), at, flags);
    }
    void Release(V at) { rig.Inject(E::LeftRelease, at); }
    // Returns what the injector reports, which is 1 when the button took the key.
    int Key(int type, int key)
    {
        E event;
        event.type = type;
        event.key = key;
        event.pos = {12, 7};
        return rig.Inject(event);
    }
    // The window is larger than the button, so points just beyond the button's edges are still
    // inside the window.
    MControlTestRig rig{{60, 40}};
    Clicks clicks;
};

// True for a button held down and also for one switched on, since both show the pressed state.
bool Clicked(MButton& b)
{
    return (b.GetControlState() & MControlState::Pressed) != 0;
}

TEST(Button, CommandOptionAloneSwallowsThePress)
{
    // Only Command and Option together, without Shift, stop the press; either one alone, or Shift
    // added, lets it through.
    struct Row
    {
        std::uint8_t mods;
        bool pushes;
    } const rows[] = {
        {E::FlagCommand | E::FlagOption, false},
        {E::FlagCommand | E::FlagOption | E::FlagShift, true},
        {E::FlagCommand, true},
        {E::FlagOption, true},
        {0, true},
    };
    for (Row const& r : rows)
    {
        Rig t;
        MButton& b = t.Make();
        t.Press({20, 10}, std::uint8_t(E::FlagLeftButton | r.mods));
        EXPECT_EQ(r.pushes, Clicked(b)) << int(r.mods);
        t.Release({20, 10});
        EXPECT_FALSE(Clicked(b));
        // A swallowed press must not leave a click behind on release, so the pump has nothing to
        // deliver.
        EXPECT_EQ(r.pushes ? 1 : 0, t.rig.Pump()) << int(r.mods);
    }
}

// The release clicks only on the button, its last column and row included;
// a double click presses like a press.
TEST(Button, ReleaseClicksOnlyInsideTheButton)
{
    // The button covers (10, 5) to (39, 24) with both corners included, so x = 40 and y = 25 are
    // the first points outside.
    struct Row
    {
        V at;
        bool clicks;
    } const rows[] = {
        {{39, 24}, true}, {{10, 5}, true}, {{40, 24}, false}, {{39, 25}, false}, {{9, 10}, false}, {{25, 4}, false},
    };
    for (Row const& r : rows)
    {
        Rig t;
        t.Make();
        t.Press({20, 10});
        t.Release(r.at);
        t.rig.Pump();
        EXPECT_EQ(r.clicks ? 1u : 0u, t.clicks.at.size()) << r.at.x << "," << r.at.y;
    }
    Rig t;
    MButton& b = t.Make();
    t.Press({20, 10}, E::FlagLeftButton, E::LeftDoubleClick);
    EXPECT_TRUE(Clicked(b));
    t.Release({20, 10});
    t.rig.Pump();
    // One double click gives one click, at the window position (20, 10) and not relative to the
    // button's corner.
    EXPECT_EQ(t.clicks.at, std::vector<V>{V(20, 10)});
}

TEST(Button, ReturnPressesAndClicksOnReleaseSpaceNever)
{
    Rig t;
    MButton& b = t.Make();
    // Keys go to the focused control, so the button needs the focus first.
    b.SetFocus();
    t.Key(E::KeyDown, E::KeySpace);
    EXPECT_FALSE(Clicked(b));
    t.Key(E::KeyUp, E::KeySpace);
    EXPECT_EQ(0, t.rig.Pump());
    EXPECT_EQ(1, t.Key(E::KeyDown, E::KeyReturn));
    EXPECT_TRUE(Clicked(b)) << "Return shows the button pressed";
    // Pressing Return only changes the look; the click is queued when the key comes up.
    EXPECT_EQ(0, t.rig.Pump());
    EXPECT_EQ(1, t.Key(E::KeyUp, E::KeyReturn));
    EXPECT_FALSE(Clicked(b));
    EXPECT_EQ(1, t.rig.Pump());
    EXPECT_EQ(1u, t.clicks.at.size());
}

// A modal button runs its handlers at once, before its window ends with
// the modal value; a queued click runs once per click at the next pump; a
// button without handlers queues nothing.
TEST(Button, ModalClicksRunAtOnceQueuedOnesOncePerClick)
{
    {
        Rig t;
        MButton& b = t.Make();
        b.ModalValue = MModalValue::Ok;
        b.Click({1, 2});
        // The recorded result is still 0, while the window has the value Ok once Click returns.
        EXPECT_EQ(t.clicks.resultAtClick, std::vector<int>{0}) << "handlers ran before the window ended";
        EXPECT_EQ(MModalValue::Ok, t.rig.Window->ModalResult);
        EXPECT_EQ(0, t.rig.Pump());
    }
    {
        Rig t;
        MButton& b = t.Make();
        b.Click({1, 2});
        b.Click({3, 4});
        EXPECT_TRUE(t.clicks.at.empty());
        t.rig.Pump();
        // Each queued click keeps its own position, and they arrive in the order they were made.
        EXPECT_EQ(t.clicks.at, (std::vector<V>{V(1, 2), V(3, 4)}));
        auto& silent = *new MButton(*t.rig.Window, MStringT<60>("N"));
        silent.Click({5, 6});
        EXPECT_EQ(0, MEventProcessor::Global.GetQueuedCount());
    }
    struct Keyword
    {
        char const* text;
        MModalValue::Enum value;
    } const keywords[] = {{"none", MModalValue::None}, {"ok", MModalValue::Ok}, {"cancel", MModalValue::Cancel},
                          {"yes", MModalValue::Yes},   {"no", MModalValue::No}, {"maybe", MModalValue::None},
                          {"", MModalValue::None}};
    for (Keyword const& k : keywords)
    {
        Rig t;
        MButton& b = t.Make();
        // Starts from Yes, so the rows expecting None prove that loading writes the value and does
        // not just leave a default. An unknown word such as "maybe" also gives None.
        b.ModalValue = MModalValue::Yes;
        MXmlItem item(MStringT<60>("button"));
        item.SetAttribute(MStringAndHashT<24>(MStringT<24>("modalvalue")), MVariant(k.text));
        b.LoadDefinition(item);
        EXPECT_EQ(k.value, b.ModalValue) << k.text;
    }
}

// Two switchable buttons sharing one storage with switched values 0 and 1.
TEST(Button, SharedStorageSwitchesAndUnswitchableWritesTheUnswitchedValue)
{
    // The first button's switched value is 0 and the second's is 1. In the middle row storage goes
    // from 1 to 0 at the first click; the second click finds the button on already and, as it is
    // unswitchable, writes -1.
    struct Row
    {
        bool unswitchable;
        int storage;
        int after1, after2;
    } const rows[] = {
        {false, 1, 0, 0}, // first click writes 0, the second changes nothing
        {true, 1, 0, -1}, // unswitchable: the second writes -1
        {false, 7, 0, 0},
    };
    for (Row const& r : rows)
    {
        Rig t;
        MButton& first = t.Make();
        auto& second = *new MButton(*t.rig.Window, MStringT<60>("S"));
        int storage = r.storage;
        for (MButton* b : {&first, &second})
        {
            b->Options |= MButton::Switchable;
            b->SetValueStorage(&storage);
        }
        second.SetSwitchedValue(1);
        if (r.unswitchable)
            first.Options |= MButton::Unswitchable;
        // A button is on when the storage equals its switched value, so with 7 neither is on.
        EXPECT_EQ(r.storage == 1, second.IsOn());
        first.Click({0, 0});
        EXPECT_EQ(r.after1, storage);
        EXPECT_TRUE(first.IsOn());
        EXPECT_FALSE(second.IsOn());
        EXPECT_TRUE(Clicked(first)) << "on looks clicked";
        first.Click({0, 0});
        EXPECT_EQ(r.after2, storage);
        // The event does not depend on a change of value: the second click counts even where the
        // storage stays 0.
        EXPECT_EQ(2, t.rig.Pump()) << "each click still raises OnClick";
    }
}

TEST(Button, OwnSwitchInvertsOnClickUnlessSwitchOnClickIsOff)
{
    Rig t;
    MButton& b = t.Make();
    b.Options |= MButton::Switchable;
    b.Click({0, 0});
    EXPECT_TRUE(b.IsSwitched());
    EXPECT_TRUE(b.SwitchedSet);
    b.Click({0, 0});
    EXPECT_FALSE(b.IsSwitched());
    // Without this option a click still raises its event, hence three in all, but leaves the
    // switch alone. The cast is needed because ~ yields an int.
    b.Options &= static_cast<std::uint16_t>(~MButton::SwitchOnClick);
    b.Click({0, 0});
    EXPECT_FALSE(b.IsSwitched());
    EXPECT_EQ(3, t.rig.Pump());
    // A caller's char.
    char outside = 0;
    // Given a pointer, the button keeps its switch in the caller's char, so the click is seen
    // there directly.
    auto& bound = *new MButton(*t.rig.Window, MStringT<60>("O"), MContent(), &outside);
    bound.Options |= MButton::Switchable;
    bound.Click({0, 0});
    EXPECT_EQ(1, outside);
}

TEST(Button, ContentChoiceFollowsTheFlags)
{
    Rig t;
    MButton& b = t.Make();
    b.SetContent(MContent("main", MSet<char>(24)));
    b.SetSwitchedContent(MContent("on", MSet<char>(24)));
    b.SetSecondaryContent(MContent("second", MSet<char>(24)));
    auto text = [&]
    {
        return b.GetContent(nullptr, {0, 0}).GetText();
    };
    EXPECT_TRUE(text() == MStringT<60>("main"));
    b.SetSwitched(1);
    EXPECT_TRUE(text() == MStringT<60>("on"));
    // The button is still on here; with the switched content disabled it falls back to the main
    // one.
    b.DisableSwitchedContent();
    EXPECT_TRUE(text() == MStringT<60>("main"));
    // The secondary content replaces the main one even while the button is switched on.
    b.OwnSecondary = 1;
    EXPECT_TRUE(text() == MStringT<60>("second"));
    EXPECT_EQ(0, b.GetContent(nullptr, {0, 0}).GetData()->Alignment) << "centred";
}

TEST(Button, StateSavesTheSwitchAndLoadsIt)
{
    Rig t;
    MButton& b = t.Make();
    MXmlItem plain(MStringT<60>("s"));
    b.SaveState(plain);
    // A button that is not switchable has no state to keep and writes no attribute.
    EXPECT_FALSE(plain.HasAttribute(MStringAndHashT<24>(MStringT<24>("switched"))));
    b.Options |= MButton::Switchable;
    b.SetSwitched(1);
    MXmlItem saved(MStringT<60>("s"));
    EXPECT_EQ(1, b.SaveState(saved));
    ASSERT_TRUE(saved.HasAttribute(MStringAndHashT<24>(MStringT<24>("switched"))));
    // GetAttribute takes no name and reads the attribute found by the HasAttribute call just
    // before, so the two must stay in this order.
    EXPECT_EQ(1, saved.GetAttribute().GetInt32());
    b.SetSwitched(0);
    b.LoadState(saved);
    EXPECT_TRUE(b.IsSwitched());
    int storage = 5;
    // The storage holds 5, so the button counts as off. Loading the saved "on" then acts like a
    // click and writes the switched value 0.
    b.SetValueStorage(&storage);
    b.LoadState(saved);
    EXPECT_EQ(0, storage) << "a stored 'on' takes the click step";
}

TEST(Button, SetDefaultMakesItBoldAndListsIt)
{
    Rig t;
    MButton& b = t.Make();
    b.SetDefault();
    EXPECT_EQ(MStdFont::Bold, b.Font);
    // Asserted and not just expected, because the next line reads the first entry.
    ASSERT_EQ(1, t.rig.Window->DefaultButtons.GetCount());
    EXPECT_EQ(&b, t.rig.Window->DefaultButtons[0]);
}

// The repeater clicks at the push, after 500 ms, then every
// max(40, trunc(0.9 interval)); nothing after the release.
TEST(Button, RepeaterClicksOnTheVirtualClockUntilRelease)
{
    Rig t;
    auto& b = t.Make<MRepeaterButton>();
    t.Press({20, 10});
    std::vector<int> times;
    // Pumps once and notes the current time for each click delivered, so two clicks in one
    // millisecond would show up as two entries.
    auto count = [&](int now)
    {
        int const n = t.rig.Pump();
        for (int i = 0; i < n; ++i)
            times.push_back(now);
    };
    count(0);
    // Steps of one millisecond give exact times: 0 for the push, 500 for the first repeat, then
    // 500 + 450 = 950. The next interval is 405, so 1355 lies beyond the loop.
    for (int now = 1; now <= 1000; ++now)
    {
        t.rig.Advance(1);
        count(now);
    }
    EXPECT_EQ(times, (std::vector<int>{0, 500, 950}));
    t.Release({20, 10});
    // Far longer than any interval, so a timer still running would have clicked.
    t.rig.Advance(2000);
    EXPECT_EQ(0, t.rig.Pump()) << "no click after the release, none on it";
    EXPECT_FALSE(b.IsRunning());

    // The intervals never go below 40 ms.
    std::vector<int> intervals;
    int expected = 500;
    b.Push({0, 0});
    // The timer is called by hand, without the clock. The intervals run 500, 450, 405, 364 and so
    // on and reach 40 at the 24th value, so 30 rounds also show that the limit holds.
    for (int i = 0; i < 30; ++i)
    {
        intervals.push_back(b.Interval);
        EXPECT_EQ(expected, b.Interval);
        b.OnTimer();
        expected = std::max(40, int(expected * 0.9));
    }
    EXPECT_EQ(40, intervals.back());
    // The push above was never released, so the repeater is still running at this point.
    b.InitializeControl();
    EXPECT_FALSE(b.IsRunning()) << "initialisation stops it";
    // Delivers the clicks still queued by the loop while the button exists, so that none is left
    // for a later test.
    t.rig.Pump();
}

// A button without background over a plain colour: its pressed, hovered
// and plain highlight against button_reference.py.
TEST(Button, NoBackgroundHighlightMatchesTheReference)
{
    std::ifstream file(DRIFT_BUTTON_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_BUTTON_REFERENCE;
    int rows = 0;
    // One row: the shape colour in 0 to 3, pressed and highlight alpha in 4 and 5, the state in 6,
    // the background in 7 to 9 and the expected colour in 10 to 12.
    int v[13];
    while (file >> v[0])
    {
        for (int i = 1; i < 13; ++i)
            file >> v[i];
        Rig t;
        MButton& b = t.Make();
        b.SetShowBackground(0);
        MColor const shape(static_cast<std::uint8_t>(v[0]), static_cast<std::uint8_t>(v[1]),
                           static_cast<std::uint8_t>(v[2]), static_cast<std::uint8_t>(v[3]));
        // Whatever colour the button asks the style for, it gets this row's shape colour, so the
        // result depends on the row alone.
        t.rig.gui.style.ColorAnswer = [&](MStdColor::Enum, MControl*, MControlState::Set)
        {
            return shape;
        };
        b.PressedAlpha = static_cast<std::uint8_t>(v[4]);
        b.HighlightAlpha = static_cast<std::uint8_t>(v[5]);
        int const state = v[6];
        if (state == 1)
            t.rig.Inject(E::MouseMove, {20, 10});
        // State 2 reaches the pressed look by switching the button on, which needs no held pointer
        // and so does not highlight it.
        if (state == 2)
        {
            b.Options |= MButton::Switchable;
            b.SetSwitched(1);
        }
        // Asks the base class, so the button's own additions to the state do not hide whether the
        // pointer is over it.
        ASSERT_EQ(state == 1, (b.MControl::GetControlState() & MControlState::Highlighted) != 0);
        MColor const background(static_cast<std::uint8_t>(v[7]), static_cast<std::uint8_t>(v[8]),
                                static_cast<std::uint8_t>(v[9]), 255);
        MBitmap cell(b.Size);
        cell.Fill(background);
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(&cell);
        drawer.Style = &t.rig.gui.style;
        drawer.Control = &b;
        drawer.ControlState = b.GetControlState();
        EXPECT_TRUE(b.PaintBackground(drawer));
        MColor const want(static_cast<std::uint8_t>(v[10]), static_cast<std::uint8_t>(v[11]),
                          static_cast<std::uint8_t>(v[12]), 255);
        // The button is 30 by 20 pixels, so these are its two opposite corners and a point inside;
        // the fill must reach the edges.
        for (V at : {V(0, 0), V(29, 19), V(12, 7)})
            EXPECT_EQ(want.GetWord(), cell.PixelAt(at.x, at.y).GetWord())
                << "row " << rows << " at " << at.x << "," << at.y;
        // The inverted flag is expected only for a pressed button with full pressed alpha and a
        // highlight alpha above 0.
        EXPECT_EQ(state == 2 && v[4] == 255 && v[5] != 0, b.Has(MControl::ControlFlag::PaintInverted))
            << "row " << rows;
        ++rows;
    }
    // Guards against an empty or shortened reference file, with which the loop would pass without
    // checking every case.
    EXPECT_EQ(48, rows);
}
} // namespace MButtonTest
