// The menu bar on the control test rig: the item geometry (overlaps, the
// overlap's press, the minimal size, painting order), the three-state
// machine as a table of (state, event) -> (state, selection, menu shown,
// events), the menus' kind 21 closing notice, the item corrector and the
// definition.
#include "menus/MMenuBar.h"

#include "bitmap/MBitmap.h"
#include "core/MControlType.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MMenuBarTest
{
using E = MSystemEventParams;
using V = MVector2DT<int>;
using R = MRectT<int>;
using Bar = MMenuBarT<MMenu>;
using MTestText::Str;

constexpr int L = 2, Rt = 3, O = 3;
constexpr int Widths[] = {30, 45, 20};
// By hand from x_(i+1) = x_i + width_i + L + R - O and right_i = x_i + L +
// R + width_i - 1, with the client area from 0.
constexpr int Lefts[] = {0, 32, 79};
constexpr int Rights[] = {34, 81, 103};

class Recorder : public MEventTarget
{
public:
    void OnMenu(MOnMenuParams& params)
    {
        menus.push_back(params.Menu);
        items.push_back(params.Item);
        senders.push_back(params.Control);
    }
    void OnChange(MOnNotifyParams&) { ++changes; }
    void OnExecute(MOnNotifyParams& params)
    {
        executed.push_back(int(params.Value));
        executeSenders.push_back(params.Control);
    }
    void Reset()
    {
        menus.clear();
        items.clear();
        senders.clear();
        executed.clear();
        executeSenders.clear();
        changes = 0;
    }
    std::vector<MMenu*> menus;
    std::vector<MEventTarget*> items;
    std::vector<MControl*> senders;
    std::vector<int> executed;
    std::vector<MControl*> executeSenders;
    int changes = 0;
};

// Records the order of the items' content painting and their rectangles.
class RecordingBar : public Bar
{
public:
    using Bar::Bar;
    void PaintItemContent(MDrawer& drawer, int index, R rect, MControlState::Set state) override
    {
        painted.push_back(index);
        rects.push_back(rect);
        Bar::PaintItemContent(drawer, index, rect, state);
    }
    std::vector<int> painted;
    std::vector<R> rects;
};

// Three items whose contents are bitmaps 30, 45 and 20 pixels wide and 12
// high (the test style adds no border) on a bar at (10, 5) of 150 x 20;
// items 0 and 1 drop menus of two entries (values 10 + i and 20 + i), item
// 2 has none.
struct Scene
{
    explicit Scene(int metricsL = L, int metricsR = Rt, int metricsO = O)
    {
        rig.gui.style.Metrics[MStyleMetrics::MenuBarLeftSize] = metricsL;
        rig.gui.style.Metrics[MStyleMetrics::MenuBarRightSize] = metricsR;
        rig.gui.style.Metrics[MStyleMetrics::MenuBarOverlapSize] = metricsO;
        MColor const colours[] = {MColor(255, 0, 0, 255), MColor(0, 255, 0, 255), MColor(0, 0, 255, 255)};
        for (int i = 0; i < 3; ++i)
        {
            bitmaps[i].Create({Widths[i], 12});
            bitmaps[i].Fill(colours[i]);
        }
        bar = new RecordingBar(*rig.Window, MStringT<60>("Bar"));
        bar->Set(MControl::ControlFlag::AutoSize, false);
        bar->Position = {10, 5};
        bar->Size = {150, 20};
        for (int i = 0; i < 3; ++i)
        {
            MMenu* menu = nullptr;
            if (i < 2)
            {
                menu = new MMenu(*bar, MStringT<60>());
                for (int k = 0; k < 2; ++k)
                    menu->AddItem(new MMenuItem(MStringT<60>("entry"), MStdIcon::Enum(-1), 10 * (i + 1) + k, 0));
                menus.push_back(menu);
            }
            bar->AddItem(new Bar::Item(MContent(bitmaps[i], MSet<unsigned char>()), menu, 1, 1))
                .OnExecute.Add(&recorder, &Recorder::OnExecute);
        }
        bar->OnMenu.Add(&recorder, &Recorder::OnMenu);
        bar->OnChange.Add(&recorder, &Recorder::OnChange);
        rig.Initialize();
    }
    // A pointer event at x relative to the bar, straight to its Event.
    int Pointer(int type, int x, int y = 10)
    {
        E event;
        event.type = type;
        event.pos = {bar->WindowPosition.x + x, bar->WindowPosition.y + y};
        event.flags = type == E::LeftPress ? E::FlagLeftButton : 0;
        return bar->Event(event);
    }
    int Key(int type, int key)
    {
        E event;
        event.type = type;
        event.key = key;
        return bar->Event(event);
    }
    int Plain(int type)
    {
        E event;
        event.type = type;
        return bar->Event(event);
    }
    // The menu shown now: its index, -1 for none, -2 for more than one.
    int Shown()
    {
        int shown = -1;
        for (int i = 0; i < int(menus.size()); ++i)
            if (menus[i]->IsWindowVisible())
                shown = shown == -1 ? i : -2;
        return shown;
    }
    MControlTestRig rig{{200, 60}};
    MBitmap bitmaps[3];
    RecordingBar* bar = nullptr;
    std::vector<MMenu*> menus;
    Recorder recorder;
};

TEST(MenuBar, ItemsOverlapAndAPressInTheOverlapHitsTheLeftItem)
{
    Scene s;
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(Widths[i], s.bar->GetItem(i)->Width);
        EXPECT_EQ(12, s.bar->GetItem(i)->Height);
        R const frame = s.bar->GetItemRect(i);
        EXPECT_EQ(Lefts[i], frame.x1) << i;
        EXPECT_EQ(Rights[i], frame.x2) << i;
        EXPECT_EQ(0, frame.y1);
        EXPECT_EQ(19, frame.y2);
        R const content = s.bar->GetItemContentRect(i);
        EXPECT_EQ(Lefts[i] + L, content.x1);
        EXPECT_EQ(Rights[i] - Rt, content.x2);
    }
    struct
    {
        int x;
        int item;
    } const hits[] = {{-1, -1}, {0, 0},  {31, 0}, {32, 0}, {34, 0},  {35, 1},
                      {78, 1},  {79, 1}, {81, 1}, {82, 2}, {103, 2}, {104, -1}};
    for (auto const& hit : hits)
        EXPECT_EQ(hit.item, s.bar->GetItemAtPos(hit.x, 10)) << "x " << hit.x;
    EXPECT_EQ(-1, s.bar->GetItemAtPos(40, 20)) << "below the client area";
    // A press at x 33 (the overlap of items 0 and 1) drops item 0's menu.
    s.Pointer(E::LeftPress, 33, 0);
    EXPECT_EQ(0, s.bar->GetSelected());
    EXPECT_EQ(0, s.Shown());
    // Only x decides: a press anywhere over the bar's height.
    s.Pointer(E::MouseMove, 40, 19);
    EXPECT_EQ(1, s.bar->GetSelected());
    EXPECT_EQ(MStdCursor::Link, s.bar->GetCursor({33, 3}, nullptr));
    EXPECT_NE(MStdCursor::Link, s.bar->GetCursor({120, 3}, nullptr));
}

TEST(MenuBar, MinimalSizeSumsTheItemsLessTheOverlapsAndAnEmptyBarIsZero)
{
    int w = 0, h = 7;
    {
        Scene s;
        s.bar->GetMinimalClientAreaSize(w, h);
        EXPECT_EQ((30 + 5) + (45 + 5) + (20 + 5) - 2 * O, w);
        EXPECT_EQ(12, h);
    }

    MControlTestRig rig;
    auto* empty = new RecordingBar(*rig.Window, MStringT<60>("Empty"));
    w = h = 9;
    empty->GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(0, w);
    EXPECT_EQ(0, h);
    rig.Initialize();
    rig.Paint();
    EXPECT_TRUE(empty->painted.empty());
    EXPECT_EQ(-1, empty->GetItemAtPos(0, 0));
}

// A plain text lower than the bar is laid out again for the bar's height:
// its width is the larger of the two measures and its height the bar's.
TEST(MenuBar, PlainTextIsMeasuredForTheGivenHeightAndSingleLinesAreNot)
{
    MControlTestRig rig;
    ASSERT_TRUE(rig.LoadFonts());
    auto* bar = new Bar(*rig.Window, MStringT<60>("B"));
    bar->AddItem(new Bar::Item(MContent("File", MSet<char>()), nullptr, 0, 1));
    bar->AddItem(new Bar::Item(MContent("Edit", MSet<char>(MContent::SingleLineCentred)), nullptr, 0, 1));
    bar->ComputeItemSizes(40);
    EXPECT_EQ(40, bar->GetItem(0)->Height);
    EXPECT_GT(bar->GetItem(0)->Width, 0);
    EXPECT_LT(bar->GetItem(1)->Height, 40);
    EXPECT_EQ(MAlignment::ParseString(MStringT<60>("center,center")), bar->GetItem(0)->Content.GetData()->Alignment);
}

// Items 0, 2, then the selected 1; with L = R = 0 and O = 3 the contents
// themselves overlap, and the selected item's pixels lie on top.
TEST(MenuBar, SelectedItemIsPaintedLastOverItsNeighbours)
{
    Scene s(0, 0, 3);
    s.bar->SetSelected(1);
    s.bar->painted.clear();
    s.rig.Paint();
    EXPECT_EQ((std::vector<int>{0, 2, 1}), s.bar->painted);
    // Item 1 spans 27..71, item 0 0..29: x 27..29 are both's.
    int const y = s.bar->WindowPosition.y + 10;
    int const x0 = s.bar->WindowPosition.x;
    EXPECT_EQ(255, s.rig.Pixel(x0 + 26, y).R);
    for (int x = 27; x <= 29; ++x)
        EXPECT_EQ(255, s.rig.Pixel(x0 + x, y).G) << x;
    s.bar->SetSelected(0);
    s.rig.Paint();
    for (int x = 27; x <= 29; ++x)
        EXPECT_EQ(255, s.rig.Pixel(x0 + x, y).R) << x;
}

// The menu drops below the item's left edge, in screen coordinates.
TEST(MenuBar, MenuDropsBelowTheItemsLeftEdge)
{
    Scene s;
    s.rig.Window->Position = {100, 200};
    s.Pointer(E::LeftPress, Lefts[1] + 5);
    ASSERT_EQ(1, s.Shown());
    MMenu& menu = *s.menus[1];
    EXPECT_EQ(100 + s.bar->WindowPosition.x + Lefts[1], menu.Position.x);
    EXPECT_EQ(200 + s.bar->WindowPosition.y + 20, menu.Position.y);
    EXPECT_EQ(s.bar, menu.OwnerControl);
    EXPECT_EQ(-1, menu.Result);
}

// --- The state machine -------------------------------------------------------------------

enum class Start
{
    Idle,
    Highlighted,
    Open
};

struct Row
{
    char const* what;
    Start start;
    int item;     // the selection set up (Highlighted, Open)
    bool focused; // the bar holds the keyboard focus
    std::function<void(Scene&)> event;
    int selected;
    bool open;
    int shown;
    int onMenu;     // OnMenu records
    int onMenuMenu; // the menu index of the first, -1 for none
    int executed;   // OnExecute records
    int changes;    // change notifications
};

void Prepare(Scene& s, Row const& row)
{
    if (row.focused)
    {
        s.bar->SetFocus();
        ASSERT_EQ(s.bar, s.rig.Window->FocusControl);
    }
    s.bar->Open = row.start == Start::Open ? 1 : 0;
    s.bar->SetSelected(row.start == Start::Idle ? -1 : row.item);
    s.rig.Pump();
    s.recorder.Reset();
}

// Chooses entry 1 of the open menu as Return would.
void Choose(Scene& s)
{
    MMenu& menu = *s.menus[s.bar->GetSelected()];
    menu.Current = 1;
    menu.ExecuteSelected();
}

// As the window system ends a menu holding the grab when the user presses
// outside every window of ours.
void CloseItself(Scene& s)
{
    s.menus[s.bar->GetSelected()]->EndModal(MModalValue::Cancel);
}

void Escape(Scene& s)
{
    E key;
    key.type = E::KeyDown;
    key.key = E::KeyEscape;
    s.menus[s.bar->GetSelected()]->Event(key);
}

TEST(MenuBar, StateMachineFollowsEveryTransition)
{
    auto press = [](int x)
    {
        return [x](Scene& s)
        {
            s.Pointer(E::LeftPress, x);
        };
    };
    auto move = [](int x)
    {
        return [x](Scene& s)
        {
            s.Pointer(E::MouseMove, x);
        };
    };
    auto key = [](int k)
    {
        return [k](Scene& s)
        {
            s.Key(E::KeyDown, k);
        };
    };
    auto plain = [](int type)
    {
        return [type](Scene& s)
        {
            s.Plain(type);
        };
    };
    int const on0 = Lefts[0] + 5, on1 = Lefts[1] + 10, on2 = Lefts[2] + 10, empty = 130;
    Row const rows[] = {
        // what, start, item, focused, event, selected, open, shown, OnMenu, its menu, executed, changes
        {"press opens", Start::Idle, -1, false, press(on0), 0, true, 0, 0, -1, 0, 1},
        {"press on another opens it", Start::Highlighted, 0, false, press(on1), 1, true, 1, 0, -1, 0, 1},
        {"second press closes, keeps highlight", Start::Open, 0, false, press(on0), 0, false, -1, 0, -1, 0, 0},
        {"press on the empty part while open", Start::Open, 0, false, press(empty), -1, false, -1, 0, -1, 0, 1},
        {"press on the empty part opens the mode", Start::Idle, -1, false, press(empty), -1, true, -1, 0, -1, 0, 0},
        {"press on an item without menu", Start::Open, 1, false, press(on2), -1, false, -1, 1, -1, 1, 1},
        {"press on an item without menu, idle", Start::Idle, -1, false, press(on2), -1, false, -1, 1, -1, 1, 0},
        {"hover highlights", Start::Idle, -1, false, move(on1), 1, false, -1, 0, -1, 0, 1},
        {"hover over the same item", Start::Highlighted, 1, false, move(on1), 1, false, -1, 0, -1, 0, 0},
        {"hover switches menus while open", Start::Open, 0, false, move(on1), 1, true, 1, 0, -1, 0, 1},
        {"hover on an item without menu while open", Start::Open, 0, false, move(on2), 2, true, -1, 0, -1, 0, 1},
        {"hover on the empty part while open", Start::Open, 1, false, move(empty), -1, true, -1, 0, -1, 0, 1},
        {"hover on the empty part", Start::Highlighted, 1, false, move(empty), -1, false, -1, 0, -1, 0, 1},
        {"Return opens", Start::Highlighted, 1, false, key(E::KeyReturn), 1, true, 1, 0, -1, 0, 0},
        {"Return with nothing selected", Start::Idle, -1, false, key(E::KeyReturn), -1, true, -1, 0, -1, 0, 0},
        {"Right moves", Start::Highlighted, 0, false, key(E::KeyArrowRight), 1, false, -1, 0, -1, 0, 1},
        {"Right stays on the last", Start::Highlighted, 2, false, key(E::KeyArrowRight), 2, false, -1, 0, -1, 0, 0},
        {"Right with nothing selected", Start::Idle, -1, false, key(E::KeyArrowRight), 0, false, -1, 0, -1, 0, 1},
        {"Right switches menus while open", Start::Open, 0, false, key(E::KeyArrowRight), 1, true, 1, 0, -1, 0, 1},
        {"Left moves", Start::Highlighted, 2, false, key(E::KeyArrowLeft), 1, false, -1, 0, -1, 0, 1},
        {"Left stays on the first", Start::Highlighted, 0, false, key(E::KeyArrowLeft), 0, false, -1, 0, -1, 0, 0},
        {"Left with nothing selected", Start::Idle, -1, false, key(E::KeyArrowLeft), 0, false, -1, 0, -1, 0, 1},
        {"Left switches menus while open", Start::Open, 1, false, key(E::KeyArrowLeft), 0, true, 0, 0, -1, 0, 1},
        {"another key selects the first", Start::Idle, -1, false, key('A'), 0, false, -1, 0, -1, 0, 1},
        {"another key keeps a selection", Start::Highlighted, 2, false, key('A'), 2, false, -1, 0, -1, 0, 0},
        {"focus gained highlights the first", Start::Idle, -1, false, plain(E::FocusGained), 0, false, -1, 0, -1, 0, 1},
        {"focus gained keeps a selection", Start::Highlighted, 1, false, plain(E::FocusGained), 1, false, -1, 0, -1, 0,
         0},
        {"focus lost clears", Start::Highlighted, 1, true, plain(E::FocusLost), -1, false, -1, 0, -1, 0, 1},
        {"focus lost hides, the mode stays", Start::Open, 1, true, plain(E::FocusLost), -1, true, -1, 0, -1, 0, 1},
        {"leaving while idle", Start::Idle, -1, false, plain(E::MouseLeave), -1, false, -1, 0, -1, 0, 0},
        {"leaving clears a hover", Start::Highlighted, 1, false, plain(E::MouseLeave), -1, false, -1, 0, -1, 0, 1},
        {"leaving keeps while focused", Start::Highlighted, 1, true, plain(E::MouseLeave), 1, false, -1, 0, -1, 0, 0},
        {"leaving keeps while open", Start::Open, 1, false, plain(E::MouseLeave), 1, true, 1, 0, -1, 0, 0},
        {"a choice in the menu", Start::Open, 1, false, Choose, -1, false, -1, 1, 1, 0, 1},
        {"the menu closing itself keeps the highlight", Start::Open, 1, true, CloseItself, 1, false, -1, 0, -1, 0, 0},
        {"Escape in the menu keeps the highlight", Start::Open, 0, true, Escape, 0, false, -1, 0, -1, 0, 0},
    };
    // One scene serves the rows without focus (a scene costs more than the
    // row); a row that gives the bar the focus gets a fresh one. One test
    // GUI exists at a time.
    std::unique_ptr<Scene> shared;
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.what);
        std::unique_ptr<Scene> own;
        if (row.focused)
        {
            shared.reset();
            own = std::make_unique<Scene>();
        }
        else if (shared == nullptr)
            shared = std::make_unique<Scene>();
        else
        {
            shared->bar->Open = 0;
            shared->bar->SetSelected(-1);
            for (MMenu* menu : shared->menus)
                menu->Hide();
        }
        Scene& s = own != nullptr ? *own : *shared;
        Prepare(s, row);
        row.event(s);
        s.rig.Pump();
        EXPECT_EQ(row.selected, s.bar->GetSelected());
        EXPECT_EQ(row.open, s.bar->IsOpen());
        EXPECT_EQ(row.shown, s.Shown());
        ASSERT_EQ(std::size_t(row.onMenu), s.recorder.menus.size());
        if (row.onMenu > 0)
        {
            EXPECT_EQ(s.bar, s.recorder.senders[0]);
            if (row.onMenuMenu >= 0)
            {
                MMenu* const menu = s.menus[row.onMenuMenu];
                EXPECT_EQ(menu, s.recorder.menus[0]);
                EXPECT_EQ(static_cast<MEventTarget*>(menu->GetMenuItem(1)), s.recorder.items[0]);
            }
            else
            {
                EXPECT_EQ(nullptr, s.recorder.menus[0]);
                EXPECT_EQ(static_cast<MEventTarget*>(s.bar->GetItem(2)), s.recorder.items[0]);
            }
        }
        ASSERT_EQ(std::size_t(row.executed), s.recorder.executed.size());
        if (row.executed > 0)
        {
            EXPECT_EQ(2, s.recorder.executed[0]);
            EXPECT_EQ(s.bar, s.recorder.executeSenders[0]);
        }
        EXPECT_EQ(row.changes, s.recorder.changes);
    }
}

// The closing notice with the modal values 1 and 2, delivered as a menu
// delivers it: the open flag always goes, the bar's window is activated.
TEST(MenuBar, MenuClosedNoticeChoosesOrCancels)
{
    struct
    {
        std::int64_t value;
        int selected;
        int onMenu;
    } const cases[] = {{MModalValue::Cancel, 1, 0}, {MModalValue::Ok, -1, 1}};
    for (auto const& c : cases)
    {
        Scene s;
        // As after the press that opened it: the bar has the focus, so the
        // pointer leaving it as its window is activated changes nothing.
        s.bar->SetFocus();
        s.bar->Open = 1;
        s.bar->SetSelected(1);
        MMenu& menu = *s.menus[1];
        ASSERT_TRUE(menu.IsWindowVisible());
        menu.ChosenItem = menu.GetMenuItem(0);
        s.rig.Pump();
        s.recorder.Reset();
        s.rig.gui.system.calls.clear();
        E closed;
        closed.type = E::PopupFinished;
        closed.control = &menu;
        closed.data1 = std::uint64_t(reinterpret_cast<std::uintptr_t>(static_cast<MControl*>(&menu)));
        closed.data2 = std::uint64_t(c.value);
        EXPECT_EQ(1, s.bar->EventDispatcher(closed));
        s.rig.Pump();
        EXPECT_FALSE(s.bar->IsOpen());
        EXPECT_EQ(c.selected, s.bar->GetSelected());
        EXPECT_FALSE(menu.IsWindowVisible());
        ASSERT_EQ(std::size_t(c.onMenu), s.recorder.menus.size());
        if (c.onMenu > 0)
        {
            EXPECT_EQ(&menu, s.recorder.menus[0]);
            EXPECT_EQ(static_cast<MEventTarget*>(menu.GetMenuItem(0)), s.recorder.items[0]);
        }
        EXPECT_FALSE(s.rig.gui.system.Calls("Activate").empty());
    }
}

// --- Items and their menus -----------------------------------------------------------

// A menu destroyed elsewhere leaves its item without a menu: a press then
// raises the item's own events.
TEST(MenuBar, DestroyedMenuLeavesItsItemWithoutAMenu)
{
    MControlTestRig rig;
    Recorder recorder;
    MBitmap bitmap;
    bitmap.Create({10, 10});
    auto* bar = new Bar(*rig.Window, MStringT<60>("B"));
    bar->Set(MControl::ControlFlag::AutoSize, false);
    bar->Size = {100, 20};
    auto* menu = new MMenu(*bar, MStringT<60>());
    Bar::Item& item = bar->AddItem(new Bar::Item(MContent(bitmap, MSet<unsigned char>()), menu, 0, 1));
    item.OnExecute.Add(&recorder, &Recorder::OnExecute);
    ASSERT_NE(nullptr, menu->GetTagSet().Get(Bar::ItemCorrector::Tag));
    delete menu;
    EXPECT_EQ(nullptr, item.Menu);
    rig.Initialize();
    E press;
    press.type = E::LeftPress;
    press.pos = {bar->WindowPosition.x + 1, bar->WindowPosition.y + 1};
    bar->Event(press);
    rig.Pump();
    EXPECT_EQ(1u, recorder.executed.size());
}

// An item that does not own its menu leaves it behind unguarded by it and
// no longer told to the bar; an owned one goes with the bar.
TEST(MenuBar, ItemsDeleteOnlyTheMenusTheyOwn)
{
    MControlTestRig rig;
    auto* bar = new Bar(*rig.Window, MStringT<60>("B"));
    auto kept = std::make_unique<MMenu>(*bar, MStringT<60>());
    kept->AddItem(new MMenuItem(MStringT<60>("k"), MStdIcon::Enum(-1), 1, 0));
    bar->AddItem(new Bar::Item(MContent("a", MSet<char>()), kept.get(), 0, 1));
    bar->AddItem(new Bar::Item(MContent("b", MSet<char>()), new MMenu(*bar, MStringT<60>()), 1, 1));
    rig.Initialize();
    bar->Open = 1;
    bar->SetSelected(0);
    EXPECT_EQ(bar, kept->OwnerControl);
    delete bar;
    EXPECT_EQ(nullptr, kept->GetTagSet().Get(Bar::ItemCorrector::Tag));
    EXPECT_EQ(nullptr, kept->OwnerControl);
    EXPECT_FALSE(kept->IsWindowVisible());
}

// A menu whose sixteen tag slots are taken cannot carry the corrector: an
// item owning it keeps it (and deletes it), another forgets it.
TEST(MenuBar, MenuWithoutAFreeTagIsKeptOnlyWhenOwned)
{
    MControlTestRig rig;
    auto* bar = new Bar(*rig.Window, MStringT<60>("B"));
    auto full = [bar]
    {
        auto* menu = new MMenu(*bar, MStringT<60>());
        for (int tag = 1; tag <= 16; ++tag)
            EXPECT_GE(menu->GetTagSet().Attach(tag, nullptr, false), 0);
        return menu;
    };
    MMenu* const owned = full();
    EXPECT_EQ(owned, bar->AddItem(new Bar::Item(MContent("a", MSet<char>()), owned, 1, 1)).Menu);
    std::unique_ptr<MMenu> const borrowed(full());
    EXPECT_EQ(nullptr, bar->AddItem(new Bar::Item(MContent("b", MSet<char>()), borrowed.get(), 0, 1)).Menu);
    rig.Window.reset();
}

// A disabled item's menu is never dropped and its cursor is the plain one.
TEST(MenuBar, DisabledItemDropsNoMenu)
{
    MControlTestRig rig;
    auto* bar = new Bar(*rig.Window, MStringT<60>("B"));
    bar->Set(MControl::ControlFlag::AutoSize, false);
    bar->Size = {100, 20};
    auto* menu = new MMenu(*bar, MStringT<60>());
    bar->AddItem(new Bar::Item(MContent("a", MSet<char>()), menu, 1, 0));
    rig.Initialize();
    bar->Open = 1;
    bar->SetSelected(0);
    EXPECT_EQ(0, bar->GetSelected());
    EXPECT_FALSE(menu->IsWindowVisible());
    EXPECT_NE(MStdCursor::Link, bar->GetCursor({1, 1}, nullptr));
}

// --- The definition -------------------------------------------------------------------

std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    MMemoryStream stream;
    stream.Write(xml.data(), static_cast<long long>(xml.size()));
    stream.Seek(0, MStream::FromStart);
    auto item = std::make_unique<MXmlItem>();
    item->LoadXML(stream);
    return item;
}

TEST(MenuBar, DefinitionMakesOwnedEnabledItemsWithTheirMenus)
{
    MControlTestRig rig;
    auto const element = Parse("<menubar id=\"mb\">"
                               "<item text=\"File\" borderx=\"4\"><item text=\"Open\" id=\"3\"/>"
                               "<item text=\"Save\" id=\"4\"><item text=\"As\" id=\"5\"/></item></item>"
                               "<item stml=\"&lt;b&gt;Help&lt;/b&gt;\"/>"
                               "<other/>"
                               "<item text=\"View\"><item text=\"Zoom\" id=\"7\"/></item>"
                               "</menubar>");
    auto* bar = new MMenuBar(*rig.Window, MStringT<60>());
    bar->LoadDefinition(*element);
    EXPECT_EQ("mb", Str(bar->ID));
    ASSERT_EQ(3, bar->GetItemCount());
    Bar::Item& file = *bar->GetItem(0);
    EXPECT_EQ("File", Str(file.Content.GetText()));
    EXPECT_EQ(4, file.Content.GetData()->BorderX);
    EXPECT_EQ(Bar::Item::OwnsMenu | Bar::Item::Enabled, file.Flags);
    ASSERT_NE(nullptr, file.Menu);
    ASSERT_EQ(2, file.Menu->GetItemCount());
    EXPECT_EQ(3, file.Menu->GetMenuItem(0)->Value);
    ASSERT_NE(nullptr, file.Menu->GetMenuItem(1)->SubMenu);
    EXPECT_EQ(nullptr, bar->GetItem(1)->Menu);
    EXPECT_TRUE(bar->GetItem(1)->Content.GetData()->Has(MContentData::HasSTML));
    ASSERT_NE(nullptr, bar->GetItem(2)->Menu);
    EXPECT_EQ(7, bar->GetItem(2)->Menu->GetMenuItem(0)->Value);
    EXPECT_EQ(MControlType::MenuBar, bar->ControlType);
}
} // namespace MMenuBarTest
