// The list box on the headless control rig: definition reading, row and
// column geometry, the selection rules of clicks, keys and the wheel, the
// queued notifications, reordering by dragging, the row states handed to
// the style, the help page and the view state kept by item text.
#include "lists/MListBox.h"

#include "controls/MScrollBar.h"
#include "fonts/MFontProcessor.h"
#include "menus/MMenu.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MMenuTestChoice.h"
#include "support/gui/MTestGui.h"
#include "support/gui/MTestText.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace MListBoxTest
{
using E = MSystemEventParams;
using V = MVector2DT<int>;
using MTestText::Str;
using Option = MListBoxCore::Option;

MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

// Counts the queued notifications and records the immediate move steps.
class Listener : public MEventTarget
{
public:
    // Subscribes from this point on. A test that prepares its scene with clicks pumps the queue
    // before attaching, so that the notifications of the preparation do not enter the counts.
    void Attach(MListBoxCore& list)
    {
        list.OnSelectionChange.Add(this, &Listener::OnSelection);
        list.OnExecute.Add(this, &Listener::OnExecute);
        list.OnItemMove.Add(this, &Listener::OnMove);
        list.OnItemMoveFinished.Add(this, &Listener::OnMoveFinished);
        list.OnItemCheck.Add(this, &Listener::OnCheck);
    }
    void OnSelection(MOnNotifyParams&) { ++selections; }
    void OnExecute(MOnNotifyParams&) { ++executes; }
    void OnMove(MOnItemParams<V>& p)
    {
        moves.push_back(p.Item);
        // A non-null Processor is taken as the mark of a queued call. The flag latches, so one
        // deferred step among several still shows at the end of a drag.
        deferredMove = deferredMove || p.Processor != nullptr;
    }
    void OnMoveFinished(MOnItemParams<V>& p) { finished.push_back(p.Item); }
    void OnCheck(MOnItemParams<MListItemBase*>&) { ++checks; }
    int selections = 0;
    int executes = 0;
    int checks = 0;
    bool deferredMove = false;
    std::vector<V> moves;
    std::vector<V> finished;
};

// A list box of count items "Item 0" .. at the rig's top left, size w x h,
// rows of 14 pixels (the style's default item height; the test fonts are
// empty, so no content is taller).
struct Scene
{
    // A count of -1 leaves Items null, 0 installs an empty list and a larger count fills it; the
    // tests use the first two to tell "no list" from "no rows". The parameter rig hides the member
    // of the same name, hence this->rig in the body.
    Scene(int count, V size = {100, 70}, V rig = {200, 200}) : rig(rig)
    {
        this->rig.gui.style.Metrics[MStyleMetrics::DefaultListBoxItemHeight] = 14;
        this->rig.gui.style.Metrics[MStyleMetrics::ListBoxItemCheckBoxSize] = 8;
        // The scene never deletes the list box. It goes with the rig, as the test of attached
        // objects shows, where the items die at the end of the scene's scope.
        list = new MListBox(*this->rig.Window, MStringT<60>("L"));
        list->Set(MControl::ControlFlag::AutoSize, false);
        list->Size = size;
        if (count >= 0)
        {
            list->Items = new MListBox::List;
            for (int i = 0; i < count; ++i)
                list->Items->Add(new MListBoxItem(MStringFormatter("Item {0}").arg(i).GetString()));
        }
    }
    // Kept apart from the constructor so that a test can set options, columns, borders and fonts
    // before the first layout. Values such as RowHeight, VisibleCount and ScrollBar are read after
    // this call.
    void Start()
    {
        rig.Initialize();
        list->SetFocus();
    }
    // Needs an item list and an index within it; a scene built with -1 has no list until a
    // definition has been loaded.
    MListBoxItem& Item(int i) { return *(*list->Items)[i]; }
    // The row's centre in window coordinates (one column).
    V Row(int row) const
    {
        // Counts rows on the screen, not items: the two agree while the list is unscrolled. With
        // no border and rows of 14, row 3 gives y = 3 * 14 + 7 = 49. The x of 50 keeps clear of
        // the check boxes at 4 to 11. RowHeight must be known, so Start comes first.
        return V(list->WindowPosition.x + 50,
                 list->WindowPosition.y + list->ClientRect.y1 + row * list->RowHeight + list->RowHeight / 2);
    }
    // Returns the answer to the press and ignores that of the release. The button flag goes with
    // the press alone, while modifiers such as Command go with both.
    int Click(int row, std::uint8_t flags = 0)
    {
        int const r = rig.Inject(E::LeftPress, Row(row), std::uint8_t(flags | E::FlagLeftButton));
        rig.Inject(E::LeftRelease, Row(row), flags);
        return r;
    }
    // The default is a press without its release; a test that wants the release passes KeyUp as
    // the type.
    int Key(int key, std::uint8_t flags = 0, E::Type type = E::KeyDown)
    {
        E event;
        event.type = type;
        event.key = key;
        event.flags = flags;
        return rig.Inject(event);
    }
    // Lists the marked indices in ascending order from the Selected fields. The current item of
    // single selection does not appear here unless its own mark is set.
    std::vector<int> Marks()
    {
        std::vector<int> marks;
        for (int i = 0; i < list->Items->GetCount(); ++i)
            if (Item(i).Selected)
                marks.push_back(i);
        return marks;
    }
    // The texts in list order, which is how the drag tests see where an item has gone: the items
    // are named by their original index.
    std::vector<std::string> Texts()
    {
        std::vector<std::string> texts;
        for (int i = 0; i < list->Items->GetCount(); ++i)
            texts.push_back(Str(Item(i).Content.GetText()));
        return texts;
    }
    MControlTestRig rig;
    MListBox* list = nullptr;
};

// A global because CountHelpMenu is handed over as a plain function pointer and cannot capture
// anything. Tests set it to 0 before they use it.
int HelpMenus = 0;
long long CountHelpMenu(MMenu&)
{
    ++HelpMenus;
    return -1;
}

// Without rows nothing is the list's: every event is the base control's
// answer, and no point hits a row. With rows the same events are taken,
// and a right click never reaches the base's help menu.
TEST(ListBox, WithoutRowsEveryEventGoesToTheBase)
{
    struct Case
    {
        E::Type type;
        int key;
    };
    Case const cases[] = {{E::LeftPress, 0},     {E::LeftDoubleClick, 0},   {E::LeftRelease, 0},
                          {E::RightPress, 0},    {E::RightRelease, 0},      {E::MouseMove, 0},
                          {E::Wheel, 0},         {E::KeyDown, E::KeyHome},  {E::KeyDown, E::KeyReturn},
                          {E::KeyUp, E::KeyEnd}, {E::KeyDown, E::KeyDelete}};
    // Both forms of "no rows" must behave alike: -1 is a null item list, 0 an empty one.
    for (int count : {-1, 0})
    {
        Scene s(count);
        s.list->Help = "Some help";
        s.Start();
        EXPECT_EQ(s.list->GetItemAtPos(V(10, 10)), -1) << count;
        for (Case const& c : cases)
        {
            E event;
            event.type = c.type;
            event.key = c.key;
            event.pos = V(10, 10);
            event.wheel = -120;
            // The same event is sent through the override and then straight to the base, and the
            // two answers are compared. No particular value is expected, so the test holds
            // whatever the base answers.
            EXPECT_EQ(s.list->Event(event), s.list->MControl::Event(event)) << count << " kind " << c.type;
        }
        MChooseInMenus(s.rig.gui.system, &CountHelpMenu);
        HelpMenus = 0;
        s.rig.Inject(E::RightPress, V(10, 10), E::FlagRightButton);
        s.rig.Inject(E::RightRelease, V(10, 10));
        EXPECT_EQ(HelpMenus, 1) << "the base's help menu";
        // The menu hook belongs to the rig's system and would otherwise stay installed after the
        // part of the test that needs it.
        s.rig.gui.system.modalStep = nullptr;
    }
    Scene s(3);
    s.list->Help = "Some help";
    s.Start();
    MChooseInMenus(s.rig.gui.system, &CountHelpMenu);
    HelpMenus = 0;
    EXPECT_EQ(s.rig.Inject(E::RightPress, s.Row(2), E::FlagRightButton), 1);
    EXPECT_EQ(s.rig.Inject(E::RightRelease, s.Row(2)), 1);
    // Three rows of 14 end at y 42 while the list is 70 high, so y 65 lies in the control but
    // under no item.
    EXPECT_EQ(s.rig.Inject(E::RightPress, V(50, 65), E::FlagRightButton), 1) << "below the rows too";
    EXPECT_EQ(s.rig.Inject(E::RightRelease, V(50, 65)), 1);
    s.rig.gui.system.modalStep = nullptr;
    EXPECT_EQ(HelpMenus, 0);
    // The later press below the rows has not changed this.
    EXPECT_EQ(s.list->Current, 2) << "a right click selects";
}

// Rows of 14 in a client height of 70 (5 rows) or 77 (5.5 rows): the
// partly shown row counts as visible, never as fully visible.
TEST(ListBox, APartlyVisibleRowCountsAsVisibleOnly)
{
    struct Case
    {
        int height;
        int columns;
        int visible;
        int fully;
    };
    // 77 / 14 leaves half a row over: 6 visible, 5 fully. A height of 13 shows one row in part and
    // none in full. Both counts are in items, so two columns double them to 12 and 10.
    for (Case c : {Case{70, 1, 5, 5}, Case{77, 1, 6, 5}, Case{13, 1, 1, 0}, Case{77, 2, 12, 10}})
    {
        Scene s(20, V(100, c.height));
        s.list->ColumnCount = c.columns;
        s.Start();
        EXPECT_EQ(s.list->RowHeight, 14);
        EXPECT_EQ(s.list->VisibleCount, c.visible) << c.height;
        EXPECT_EQ(s.list->FullyVisibleCount, c.fully) << c.height;
        EXPECT_EQ(s.list->ColumnWidth, 100 / c.columns);
        // Rounds up, so a last row that is only partly filled counts: 20 items give 20 rows in one
        // column and (20 + 1) / 2 = 10 in two.
        int const rows = (20 + c.columns - 1) / c.columns;
        EXPECT_EQ(s.list->ScrollBar->Maximum, rows - 1);
        // The scroll bar works in rows, so the item count is divided by the columns: 10 / 2 = 5.
        // At height 13 no row fits fully and the page size is held at 1 instead of 0.
        EXPECT_EQ(s.list->ScrollBar->PageSize, std::max(1, c.fully / c.columns));
    }
}

// Row hits divide truncating toward zero and clamp the column; below the
// last item only the extra row is hit.
TEST(ListBox, PointsHitRowsByTruncatingDivisionWithTheColumnClamped)
{
    Scene s(5, V(100, 140));
    s.rig.gui.style.Border = V(3, 3); // client 3,3 .. 96,136
    s.list->ColumnCount = 2;
    s.Start();
    ASSERT_EQ(s.list->ClientRect, MRectT<int>(3, 3, 96, 136));
    // The client area is 3 to 96 inclusive, 94 pixels, which two columns share as 47 each.
    ASSERT_EQ(s.list->ColumnWidth, 47);
    struct Case
    {
        V at;
        int row;
        // The answer with the extra row switched on. Its index equals the item count, here 5.
        int withExtra;
    };
    // The index is row * 2 + column. (99, 20) has row 17 / 14 = 1 and column 96 / 47 = 2, clamped
    // to 1, giving 3. (60, 31) has row 2 and column 1, giving 5, one past the last item. (1, 1)
    // stays in row 0 because -2 / 14 truncates to 0, whereas -23 / 14 for y -20 gives -1 and
    // misses.
    Case const cases[] = {
        {{3, 3}, 0, 0},   {{50, 3}, 1, 1}, {{1, 1}, 0, 0}, // above and left of the client: row 0
        {{99, 20}, 3, 3}, {{3, 31}, 4, 4}, {{60, 31}, -1, 5}, {{10, 120}, -1, 5}, {{10, -20}, -1, -1},
    };
    for (Case const& c : cases)
    {
        // The option is switched on the same scene without a new layout, so the hit test has to
        // read it at the time of the call.
        s.list->SetOption(Option::ExtraRow, false);
        EXPECT_EQ(s.list->GetItemAtPos(c.at), c.row) << c.at.x << "," << c.at.y;
        s.list->SetOption(Option::ExtraRow, true);
        EXPECT_EQ(s.list->GetItemAtPos(c.at), c.withExtra) << c.at.x << "," << c.at.y;
    }
    // Item 3 is column 1 of row 1: x starts at 3 + 47 = 50 and y at 3 + 14 = 17. Right and bottom
    // edges are inclusive. An index past the items gives a rectangle whose right edge lies left of
    // its left one, which is the empty form.
    EXPECT_EQ(s.list->GetItemRect(3), MRectT<int>(50, 17, 96, 30));
    EXPECT_EQ(s.list->GetItemRect(50), MRectT<int>(0, 0, -1, -1));
}

// The three rows end at y 42, so the press at 60 hits no item. It is taken in both cases; with the
// extra row the current index becomes 3, the item count, and without it the earlier choice of 1
// stays.
TEST(ListBox, APressBelowTheItemsMakesOnlyTheExtraRowCurrent)
{
    for (bool extra : {false, true})
    {
        Scene s(3);
        s.list->SetOption(Option::ExtraRow, extra);
        s.Start();
        s.list->SetSelected(1, 0);
        EXPECT_EQ(s.rig.Inject(E::LeftPress, V(50, 60), E::FlagLeftButton), 1);
        EXPECT_EQ(s.list->Current, extra ? 3 : 1);
    }
}

// A press inside the control but outside its client area is taken and
// changes nothing; a right press left of the client area is column 0.
TEST(ListBox, APressOutsideTheClientAreaIsTakenAndDoesNothing)
{
    Scene s(5);
    s.rig.gui.style.Border = V(4, 4);
    s.Start();
    s.list->SetSelected(3, 0);
    // One pixel from the left edge lies inside the border of 4, so the point is on the control but
    // outside the client area.
    V const at(s.list->WindowPosition.x + 1, s.list->WindowPosition.y + 20);
    EXPECT_EQ(s.rig.Inject(E::LeftPress, at, E::FlagLeftButton), 1);
    EXPECT_EQ(s.list->Current, 3);
    // No press is recorded, and so the release that follows is not treated as the end of one and
    // gets the base's answer.
    EXPECT_FALSE(s.list->Pressed);
    E release;
    release.type = E::LeftRelease;
    release.pos = at;
    EXPECT_EQ(s.list->Event(release), s.list->MControl::Event(release)) << "the release goes on";
    s.rig.Inject(E::RightPress, at, E::FlagRightButton);
    EXPECT_EQ(s.list->Current, 1) << "(20 - 4) / 14 = row 1, column 0";
}

// The wheel moves the current item by whole notches, a part notch by one
// against its sign; targets outside the rows change nothing.
TEST(ListBox, TheWheelMovesTheCurrentItemByNotches)
{
    struct Case
    {
        int from;
        int wheel;
        int to;
    };
    // One notch is 120 and a positive value goes up: 240 moves 5 to 3 and -360 moves 5 to 8. 60
    // and 1 are part notches and move by one. From 9, -1 would lead to 10 and is dropped, while
    // -840 from 2 lands exactly on 9.
    Case const cases[] = {{5, 60, 4},  {5, -60, 6}, {5, 240, 3}, {5, -360, 8},
                          {0, 120, 0}, {9, -1, 9},  {5, 1, 4},   {2, -840, 9}};
    for (Case const& c : cases)
    {
        Scene s(10);
        s.Start();
        s.list->SetSelected(c.from, 0);
        E event;
        event.type = E::Wheel;
        // The pointer rests on row 1 in every case, so the result depends on the current item and
        // not on the row under the pointer.
        event.pos = s.Row(1);
        event.wheel = c.wheel;
        EXPECT_EQ(s.rig.Inject(event), 1);
        EXPECT_EQ(s.list->Current, c.to) << c.from << " " << c.wheel;
    }
    Scene s(10);
    s.Start();
    s.list->SetSelected(5, 0);
    E event;
    event.type = E::Wheel;
    event.pos = s.Row(1);
    event.wheel = -120;
    event.flags = E::FlagShift;
    EXPECT_EQ(s.list->Event(event), s.list->MControl::Event(event)) << "with a modifier the base's";
    s.list->SetOption(Option::Wheel, false);
    event.flags = 0;
    EXPECT_EQ(s.list->Event(event), s.list->MControl::Event(event)) << "without the wheel option";
    // Neither of the two refused events has moved the item, although -120 alone would have led to
    // 6.
    EXPECT_EQ(s.list->Current, 5);
}

// The navigation keys from a current item of 10 rows, 5 visible.
TEST(ListBox, NavigationKeysMoveTheCurrentItemWithinTheRows)
{
    struct Case
    {
        int columns;
        int from;
        int key;
        int to;
    };
    // A page is the 5 fully visible rows. Page Down takes 2 to 7, but from 6 the target 11 does
    // not exist and the item stays at 6 instead of going to the last one. With two columns Up and
    // Down step by 2 and Left and Right by 1; with one column Left does nothing.
    Case const cases[] = {
        {1, 4, E::KeyHome, 0},       {1, 4, E::KeyEnd, 9},        {1, 2, E::KeyPageDown, 7},
        {1, 6, E::KeyPageDown, 6},   {1, 5, E::KeyPageDown, 5},   {1, 7, E::KeyPageUp, 2},
        {1, 3, E::KeyPageUp, 3},     {1, 4, E::KeyArrowUp, 3},    {1, 4, E::KeyArrowDown, 5},
        {1, 0, E::KeyArrowUp, 0},    {1, 9, E::KeyArrowDown, 9},  {1, 4, E::KeyArrowLeft, 4},
        {2, 4, E::KeyArrowLeft, 3},  {2, 4, E::KeyArrowRight, 5}, {2, 4, E::KeyArrowDown, 6},
        {2, 9, E::KeyArrowRight, 9},
    };
    for (Case const& c : cases)
    {
        Scene s(10);
        s.list->ColumnCount = c.columns;
        s.Start();
        s.list->SetSelected(c.from, 0);
        // The key is taken even where nothing moves, as with Up on item 0.
        EXPECT_EQ(s.Key(c.key), 1);
        EXPECT_EQ(s.list->Current, c.to) << c.from << " key " << c.key << " columns " << c.columns;
        EXPECT_EQ(s.Key(c.key, 0, E::KeyUp), 1) << "the release is taken";
    }
}

// Keeping the current item in view: the item's row becomes the last fully
// visible one going down, the first going up; every change is queued.
TEST(ListBox, TheCurrentItemIsScrolledIntoView)
{
    Scene s(20);
    s.Start();
    int changes = 0;
    // A local class cannot use the variables of the function around it, so the handler reaches the
    // counter through a pointer, which has to be set before the first pump.
    struct Counter : MEventTarget
    {
        int* n;
        void On(MOnNotifyParams&) { ++*n; }
    } counter;
    counter.n = &changes;
    s.list->OnFirstVisibleChange.Add(&counter, &Counter::On);
    s.list->SetSelected(12, 1);
    // With 5 rows in view item 12 becomes the last of them: 12 - 5 + 1 = 8.
    EXPECT_EQ(s.list->FirstVisible, 8);
    EXPECT_EQ(s.list->ScrollBar->ScrollPosition, 8);
    s.list->SetSelected(3, 1);
    EXPECT_EQ(s.list->FirstVisible, 3);
    s.list->SetFirstVisible(40);
    // The request for 40 is limited to 20 - 5 = 15, so the last page stays full.
    EXPECT_EQ(s.list->FirstVisible, 15) << "the last page";
    s.rig.Pump();
    // The steps 0 to 8, 8 to 3 and 3 to 15 count as three. The scroll bar is moved after this
    // check and does not enter it.
    EXPECT_EQ(changes, 3);
    s.list->ScrollBar->SetPosition(6, 1);
    EXPECT_EQ(s.list->FirstVisible, 6) << "the scroll bar scrolls";
}

// Row heights: the item height setting (converted) or the font height,
// whichever is larger, and never below the style's default item height.
TEST(ListBox, RowHeightHasTheFontAndTheStyleDefaultAsFloors)
{
    int font = 0;
    {
        // One GUI module at a time: the probe goes before the scenes come.
        Scene probe(0);
        if (!probe.rig.LoadFonts())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        // The height is measured, not written down, because it belongs to the installed font; the
        // expectations are built from it.
        font = probe.rig.gui.style.Fonts[MStdFont::Normal].Processor->LineHeight;
    }
    // The first case needs a font taller than both its setting of 3 and its floor of 4, otherwise
    // it would not show the font winning.
    ASSERT_GT(font, 6);
    struct Case
    {
        int setting;
        int scale;
        int floor;
        bool pixels;
        int expected;
    };
    // At scale 2 a setting of 20 becomes 40, unless it is given in pixels, when it stays 20 and
    // competes with the font. The floor is scaled either way: in the last case 30 becomes 60 and
    // beats the pixel setting.
    Case const cases[] = {
        {3, 1, 4, false, font},
        {40, 1, 4, false, 40},
        {3, 1, 30, false, 30},
        {20, 2, 4, false, 40},
        {20, 2, 4, true, std::max(20, font)},
        {20, 2, 30, true, 60},
    };
    for (Case const& c : cases)
    {
        Scene s(4);
        ASSERT_TRUE(s.rig.LoadFonts());
        s.rig.gui.style.StandardScale = c.scale;
        s.rig.gui.style.Metrics[MStyleMetrics::DefaultListBoxItemHeight] = c.floor;
        s.list->ItemHeightSetting = c.setting;
        s.list->ItemHeightInPixels = c.pixels;
        s.list->MinVisibleRows = 3;
        s.Start();
        int width = 0;
        int height = 0;
        s.list->GetMinimalClientAreaSize(width, height);
        EXPECT_EQ(s.list->FontHeight, font);
        EXPECT_EQ(s.list->RowHeight, c.expected) << c.setting << " x" << c.scale;
        EXPECT_EQ(height, 3 * c.expected);
        // The check box grows with the scale but the margins of 4 do not: 16 at scale 1, 24 at
        // scale 2.
        EXPECT_EQ(width, 2 * 4 + 8 * c.scale) << "margins and check box per column";
    }
}

// With "computecolumncount" the columns are as many as fit the widest item
// plus 20, at most the row count.
TEST(ListBox, ComputedColumnsFitTheWidestItemAndTheRows)
{
    int widest = 0;
    {
        Scene probe(0);
        if (!probe.rig.LoadFonts())
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        // One text stands for all the items, which relies on the digits of the font being equally
        // wide.
        widest = probe.rig.gui.style.Fonts[MStdFont::Normal].GetTextWidth(MStringT<60>("Item 0"));
    }
    struct Case
    {
        int items;
        int width;
        int columns;
    };
    int const cell = widest + 20;
    // Five cells of room give 5 columns to 8 items but 3 to 3 items. One pixel less than five
    // cells gives 4, and less than a single cell still gives 1.
    Case const cases[] = {{3, 5 * cell, 3}, {8, 5 * cell, 5}, {8, 5 * cell - 1, 4}, {8, cell - 1, 1}, {1, 5 * cell, 1}};
    for (Case const& c : cases)
    {
        Scene s(c.items, V(c.width, 70), V(c.width + 10, 100));
        ASSERT_TRUE(s.rig.LoadFonts());
        s.list->SetOption(Option::ComputeColumnCount, true);
        s.Start();
        EXPECT_EQ(s.list->ColumnCount, c.columns) << c.items << " items in " << c.width;
        // The columns share the whole width, so with few items they are wider than the cell that
        // was used for counting.
        EXPECT_EQ(s.list->ColumnWidth, c.width / c.columns);
    }
}

// The multiple-selection rules of a click, each queueing one selection
// change that runs at the explicit pump.
TEST(ListBox, MultipleSelectionClicksFollowTheMarkingRules)
{
    struct Case
    {
        char const* what;
        std::vector<int> marked;
        int current;
        int anchor;
        int click;
        std::uint8_t flags;
        std::vector<int> marks;
        int newCurrent;
        int newAnchor;
        // The list box's "itemmovable" option.
        bool movable = false;
    };
    // Shift marks the range between the anchor and the click and leaves the anchor alone: anchor 7
    // and click 3 give 3 to 7, and in the next row the old mark on 8 goes. In the other rows the
    // anchor ends on the clicked item. The last two rows differ only in the movable option, which
    // decides whether the marks survive so that they can be dragged.
    Case const cases[] = {
        {"shift with the anchor below marks the range upward", {6}, 6, 7, 3, E::FlagShift, {3, 4, 5, 6, 7}, 3, 7},
        {"shift with the anchor above", {1, 8}, 1, 1, 4, E::FlagShift, {1, 2, 3, 4}, 4, 1},
        {"command inverts one mark", {2, 5}, 2, 2, 5, E::FlagCommand, {2}, 5, 5},
        {"command marks", {2}, 2, 2, 4, E::FlagCommand, {2, 4}, 4, 4},
        {"the current marked item with all marked clears all", {0, 1, 2, 3, 4}, 2, 2, 2, 0, {}, 2, 2},
        {"the current marked item with some unmarked changes nothing", {1, 2}, 2, 2, 2, 0, {1, 2}, 2, 2},
        {"the current unmarked item becomes the only mark", {0, 4}, 2, 2, 2, 0, {2}, 2, 2},
        {"another item becomes the only mark", {0, 2}, 2, 2, 4, 0, {4}, 4, 4},
        {"another marked item keeps the marks of a movable list box", {0, 4}, 2, 2, 4, 0, {0, 4}, 4, 4, true},
        {"another marked item becomes the only mark without item moving", {0, 4}, 2, 2, 4, 0, {4}, 4, 4, false},
    };
    for (Case const& c : cases)
    {
        // The row with five marks needs a list in which all the items are marked, so that scene
        // has five items. The height of 140 shows ten rows, so no click needs scrolling.
        Scene s(c.marked.size() == 5 ? 5 : 10, V(100, 140));
        s.list->SetOption(Option::MultiSelect, true);
        s.list->SetOption(Option::ItemMovable, c.movable);
        // Whether the window can be moved has nothing to do with it.
        s.rig.Window->Set(MControl::WindowFlag::Movable, !c.movable);
        s.Start();
        // Start has already marked the current item, as nothing was marked then. That mark is
        // cleared so that the case begins with exactly its own set.
        for (int i = 0; i < s.list->Items->GetCount(); ++i)
            s.Item(i).Selected = false;
        for (int i : c.marked)
            s.Item(i).Selected = true;
        // Both fields are written directly, so the starting state is exact and nothing is queued
        // before the click.
        s.list->Current = c.current;
        s.list->Anchor = c.anchor;
        Listener listener;
        listener.Attach(*s.list);
        // Only the press is injected, so the marks below are the work of the press and not of a
        // release.
        EXPECT_EQ(s.rig.Inject(E::LeftPress, s.Row(c.click), std::uint8_t(c.flags | E::FlagLeftButton)), 1);
        EXPECT_EQ(s.Marks(), c.marks) << c.what;
        EXPECT_EQ(s.list->Current, c.newCurrent) << c.what;
        EXPECT_EQ(s.list->Anchor, c.newAnchor) << c.what;
        EXPECT_EQ(listener.selections, 0) << "queued, not run";
        s.rig.Pump();
        // One change is reported even in the row whose marks stay as they were.
        EXPECT_EQ(listener.selections, 1) << c.what;
    }
}

// Keys of multiple selection: Return inverts the current mark, Escape
// clears all marks quietly, Command+A marks all; single selection leaves
// Escape and Command+A to the base.
TEST(ListBox, MultipleSelectionKeysMarkAndClear)
{
    Scene s(6);
    s.list->SetOption(Option::MultiSelect, true);
    s.Start();
    EXPECT_EQ(s.Marks(), std::vector<int>{0}) << "the current item is marked when nothing is";
    Listener listener;
    listener.Attach(*s.list);
    // Moves the current item without touching the mark on 0 and without queueing a selection
    // change; the count of two further down depends on that.
    s.list->SetSelected(3, 0);
    EXPECT_EQ(s.Key(E::KeyReturn), 1);
    EXPECT_EQ(s.Marks(), (std::vector<int>{0, 3}));
    // 65 is the code of the letter A.
    EXPECT_EQ(s.Key(65, E::FlagCommand), 1);
    EXPECT_EQ(s.Marks().size(), 6u);
    EXPECT_EQ(s.Key(E::KeyEscape), 1);
    EXPECT_TRUE(s.Marks().empty());
    s.rig.Pump();
    EXPECT_EQ(listener.selections, 2) << "Return and Command+A";
    s.list->SetOption(Option::MultiSelect, false);
    E escape;
    escape.type = E::KeyDown;
    escape.key = E::KeyEscape;
    EXPECT_EQ(s.list->Event(escape), s.list->MControl::Event(escape));
}

// Return in single selection: toggles the current item's check box, else
// queues OnExecute when it has handlers, else goes on to the base.
TEST(ListBox, ReturnExecutesOrTogglesOrGoesOnToTheBase)
{
    struct Case
    {
        bool handler;
        bool checkBoxes;
        int result; // -1: the base's answer
        int executes;
        int check;
    };
    // Check boxes win over the handler: with both, the check becomes 1 and OnExecute stays silent.
    // Only the case with neither passes the key on to the base.
    for (Case c : {Case{true, false, 1, 1, 0}, Case{false, false, -1, 0, 0}, Case{true, true, 1, 0, 1},
                   Case{false, true, 1, 0, 1}})
    {
        Scene s(4);
        s.list->ItemCheckBoxes = c.checkBoxes;
        s.Start();
        s.list->SetSelected(2, 0);
        Listener listener;
        if (c.handler)
            s.list->OnExecute.Add(&listener, &Listener::OnExecute);
        E event;
        event.type = E::KeyDown;
        event.key = E::KeyReturn;
        // The base is asked first with the same event when its answer is the expected one.
        int const expected = c.result >= 0 ? c.result : s.list->MControl::Event(event);
        EXPECT_EQ(s.list->Event(event), expected) << c.handler << c.checkBoxes;
        event.type = E::KeyUp;
        // The release follows the press: it is taken when the press was and passed on when it was
        // not.
        EXPECT_EQ(s.list->Event(event), c.result >= 0 ? 1 : s.list->MControl::Event(event));
        EXPECT_EQ(listener.executes, 0);
        s.rig.Pump();
        EXPECT_EQ(listener.executes, c.executes);
        EXPECT_EQ(s.Item(2).Check, c.check);
    }
}

// Presses on check boxes toggle them (a marked item toggles every marked,
// enabled item); disabled items keep their checks.
TEST(ListBox, APressOnACheckBoxTogglesTheChecks)
{
    Scene s(5);
    s.list->ItemCheckBoxes = true;
    s.list->SetOption(Option::MultiSelect, true);
    // Three marks set up the joint toggle. Item 3 is then disabled and must be left out of it, and
    // item 4 gets no box at all.
    s.Item(1).Selected = s.Item(2).Selected = s.Item(3).Selected = true;
    s.Item(3).Enabled = false;
    s.Item(4).HasCheckBox = false;
    s.Start();
    Listener listener;
    listener.Attach(*s.list);
    // The check box: x 4 .. 11, y row top + 7 - 4.
    V const box1(6, s.Row(1).y);
    // The cursor announces what a press would do: a link over a box that can be toggled, a refusal
    // over that of a disabled item, and no link where there is no box.
    EXPECT_EQ(s.list->GetCursor(box1, nullptr), int(MStdCursor::Link));
    EXPECT_EQ(s.list->GetCursor(V(6, s.Row(3).y), nullptr), int(MStdCursor::No));
    EXPECT_NE(s.list->GetCursor(V(6, s.Row(4).y), nullptr), int(MStdCursor::Link));
    s.rig.Inject(E::LeftPress, box1, E::FlagLeftButton);
    s.rig.Inject(E::LeftRelease, box1);
    EXPECT_EQ(s.Item(1).Check, 1);
    EXPECT_EQ(s.Item(2).Check, 1);
    EXPECT_EQ(s.Item(3).Check, 0) << "disabled";
    EXPECT_EQ(s.Marks(), (std::vector<int>{1, 2, 3})) << "a check-box press selects nothing";
    s.rig.Pump();
    // One notification per changed item: 1 and 2, but not the disabled 3.
    EXPECT_EQ(listener.checks, 2);
    EXPECT_EQ(listener.selections, 0);
    s.rig.Inject(E::LeftPress, V(6, s.Row(0).y), E::FlagLeftButton);
    EXPECT_EQ(s.Item(0).Check, 1) << "an unmarked item toggles alone";
    EXPECT_EQ(s.Item(1).Check, 1);
}

// Two marked items of ten dragged down past the end end as the last two
// items in their order; each step reports (index pressed, present index)
// at once, the release queues one finish.
TEST(ListBox, DraggedMarkedItemsPackAgainstTheEndInTheirOrder)
{
    Scene s(10, V(100, 140));
    s.list->SetOption(Option::MultiSelect, true);
    s.list->SetOption(Option::ItemMovable, true);
    s.Start();
    s.Click(4);
    s.Click(2, E::FlagCommand);
    ASSERT_EQ(s.Marks(), (std::vector<int>{2, 4}));
    ASSERT_EQ(s.list->Current, 2);
    // Runs the notifications of the two clicks now, so that the counts below belong to the drag.
    s.rig.Pump();
    Listener listener;
    listener.Attach(*s.list);
    s.rig.Inject(E::LeftPress, s.Row(2), E::FlagLeftButton);
    EXPECT_EQ(s.Marks(), (std::vector<int>{2, 4})) << "a press on the current marked item keeps the marks";
    // The pointer goes from row 2 to row 5, so both marked items move by 3, from 2 and 4 to 5 and
    // 7, and keep the gap between them.
    s.rig.Inject(E::MouseMove, s.Row(5), E::FlagLeftButton);
    EXPECT_EQ(s.Texts(), (std::vector<std::string>{"Item 0", "Item 1", "Item 3", "Item 5", "Item 6", "Item 2", "Item 7",
                                                   "Item 4", "Item 8", "Item 9"}));
    s.rig.Inject(E::MouseMove, s.Row(9), E::FlagLeftButton);
    // y 139 is still row 9 (139 / 14), so this movement adds no step to the list of moves.
    s.rig.Inject(E::MouseMove, V(50, 139), E::FlagLeftButton);
    s.rig.Inject(E::LeftRelease, V(50, 139));
    EXPECT_EQ(s.Texts(), (std::vector<std::string>{"Item 0", "Item 1", "Item 3", "Item 5", "Item 6", "Item 7", "Item 8",
                                                   "Item 9", "Item 2", "Item 4"}));
    EXPECT_EQ(s.Marks(), (std::vector<int>{8, 9}));
    // The second number is the row under the pointer and not the place of the pressed item: Item 2
    // ends at 8, because Item 4 takes 9.
    EXPECT_EQ(listener.moves, (std::vector<V>{V(2, 5), V(2, 9)}));
    EXPECT_FALSE(listener.deferredMove) << "steps run at once";
    EXPECT_TRUE(listener.finished.empty());
    s.rig.Pump();
    EXPECT_EQ(listener.finished, (std::vector<V>{V(2, 9)}));
    EXPECT_EQ(listener.selections, 2) << "the press and the finished drag";
    // The release puts the start of the drag back to -1.
    EXPECT_EQ(s.list->MoveStart, -1);
}

// Single selection moves the current item alone; an accepted drag and
// drop reports no move; select-on-move lists never reorder.
TEST(ListBox, DragReorderOfOneItemAndTheCasesWithoutAMove)
{
    {
        Scene s(5, V(100, 140));
        s.list->SetOption(Option::ItemMovable, true);
        s.Start();
        Listener listener;
        listener.Attach(*s.list);
        s.rig.Inject(E::LeftPress, s.Row(3), E::FlagLeftButton);
        s.rig.Inject(E::MouseMove, s.Row(1), E::FlagLeftButton);
        s.rig.Inject(E::MouseMove, s.Row(0), E::FlagLeftButton);
        EXPECT_EQ(s.Texts(), (std::vector<std::string>{"Item 3", "Item 0", "Item 1", "Item 2", "Item 4"}));
        // The first number stays the index at the press, 3, although the item already stood at 1
        // when the second step came.
        EXPECT_EQ(listener.moves, (std::vector<V>{V(3, 1), V(3, 0)}));
        // The last argument of 1 reports an accepted drop. It ends the drag in place of a release,
        // and the pump then delivers no finished move.
        s.list->AfterDragDrop(*s.rig.Window, MStringT<60>("x"), V(0, 0), 1);
        s.rig.Pump();
        EXPECT_TRUE(listener.finished.empty()) << "the drop took the items";
    }
    {
        Scene s(5, V(100, 140));
        s.list->SetOption(Option::ItemMovable, true);
        // Both options are on, and selecting on move wins: the same movement that reordered the
        // list above now just changes the current item.
        s.list->SetOption(Option::SelectOnMove, true);
        s.Start();
        s.rig.Inject(E::LeftPress, s.Row(3), E::FlagLeftButton);
        s.rig.Inject(E::MouseMove, s.Row(1), E::FlagLeftButton);
        EXPECT_EQ(s.list->Current, 1) << "hovering moves the current item";
        EXPECT_EQ(s.Texts(), (std::vector<std::string>{"Item 0", "Item 1", "Item 2", "Item 3", "Item 4"}));
    }
    {
        Scene s(5, V(100, 140));
        s.list->SetOption(Option::ItemMovable, true);
        s.Start();
        s.rig.Inject(E::LeftDoubleClick, s.Row(3), E::FlagLeftButton);
        s.rig.Inject(E::MouseMove, s.Row(1), E::FlagLeftButton);
        EXPECT_EQ(s.Texts(), (std::vector<std::string>{"Item 0", "Item 1", "Item 2", "Item 3", "Item 4"}))
            << "a double-click press does not drag";
    }
}

// A style that records the list painters' calls.
class RecordingStyle : public MTestStyle
{
public:
    struct Call
    {
        MRectT<int> rect;
        int state;
        int current;
        bool check;
        bool inverted;
    };
    void PaintControlItem(MControl& control, MDrawer&, MRectT<int> const& rect, MListItemState::Set state,
                          char current) override
    {
        // The flag is read during the call, because it is set on the control only while the
        // current row is being painted and is clear again afterwards.
        calls.push_back({rect, state, current, false, control.Has(MControl::ControlFlag::PaintInverted)});
    }
    void PaintControlCheck(MControl&, MDrawer&, MListItemState::Set state, MRectT<int> const& rect) override
    {
        // Current and inverted are not observed for a check box; the fixed 0 and false merely fill
        // the record.
        calls.push_back({rect, state, 0, true, false});
    }
    std::vector<Call> calls;
};

// The row states handed to the style: the check's low bits, enabled,
// selected (with the current item in single selection), the fourth flag
// and has-check-box; the extra row is enabled only.
TEST(ListBox, RowsHandTheirItemStateToTheStyle)
{
    Scene s(4);
    RecordingStyle style;
    // The scene has set these metrics on the rig's own style. This one replaces it on the window
    // and needs them as well.
    style.Metrics[MStyleMetrics::DefaultListBoxItemHeight] = 14;
    style.Metrics[MStyleMetrics::ListBoxItemCheckBoxSize] = 8;
    s.rig.Window->SetStyle(&style);
    s.list->ItemCheckBoxes = true;
    s.list->SetOption(Option::ExtraRow, true);
    s.list->SetOption(Option::InvertCurrent, true);
    s.Item(0).Check = 7;
    s.Item(1).Enabled = false;
    s.Item(1).Selected = true;
    s.Item(2).FourthFlag = true;
    s.Item(2).HasCheckBox = false;
    s.Start();
    s.list->SetSelected(3, 0);
    // Drops whatever was recorded earlier, so that the list holds one paint pass.
    style.calls.clear();
    s.rig.Paint();
    struct Row
    {
        int top;
        int state;
        int current;
        bool box;
    };
    // Item 3 is current: selected added in single selection.
    Row const rows[] = {{0, 3 | 4 | 32, 0, true},
                        {14, 8 | 32, 0, true},
                        {28, 4 | 16, 0, false},
                        {42, 4 | 8 | 32, 1, true},
                        {56, 4, 0, false}};
    // Walks the recorded calls in order: a row gives one item call, followed by one check call if
    // it has a box. Any call left over fails the comparison after the loop.
    std::size_t at = 0;
    for (Row const& r : rows)
    {
        ASSERT_LT(at, style.calls.size());
        RecordingStyle::Call const& item = style.calls[at++];
        EXPECT_FALSE(item.check);
        EXPECT_EQ(item.rect, MRectT<int>(0, r.top, 99, r.top + 13));
        EXPECT_EQ(item.state, r.state) << r.top;
        EXPECT_EQ(item.current, r.current) << r.top;
        EXPECT_EQ(item.inverted, r.current == 1) << "inverted while the current row paints";
        if (!r.box)
            continue;
        ASSERT_LT(at, style.calls.size());
        RecordingStyle::Call const& box = style.calls[at++];
        EXPECT_TRUE(box.check);
        // The box of 8 is centred in the row of 14, (14 - 8) / 2 = 3 pixels down, and starts at
        // the margin of 4.
        EXPECT_EQ(box.rect, MRectT<int>(4, r.top + 3, 11, r.top + 10));
        EXPECT_EQ(box.state, r.state);
    }
    EXPECT_EQ(at, style.calls.size()) << "one visible page of rows";
    EXPECT_FALSE(s.list->Has(MControl::ControlFlag::PaintInverted));
    // Locals are destroyed in reverse order, so the recording style dies before the scene. The
    // window gets the rig's style back first, or it would be left with a dangling pointer.
    s.rig.Window->SetStyle(&s.rig.gui.style);
}

// The definition: the base's, the template's and the items, "selected"
// read again once the items exist, a column count below 1 clamped.
TEST(ListBox, TheDefinitionSetsOptionsItemsAndTheCurrentRow)
{
    struct Case
    {
        int columns;
        int expected;
    };
    for (Case c : {Case{3, 3}, Case{0, 1}, Case{-4, 1}})
    {
        // Attribute values as a definition file gives them: texts.
        MXmlItem element(MStringT<60>("listbox"));
        element.SetAttribute(Key("itemchecks"), MVariant("3"));
        element.SetAttribute(Key("itemheight"), MVariant("9"));
        element.SetAttribute(Key("minvisiblerows"), MVariant("4"));
        element.SetAttribute(Key("multiselect"), MVariant("1"));
        element.SetAttribute(Key("selectonmove"), MVariant("2"));
        element.SetAttribute(Key("itemmovable"), MVariant("1"));
        element.SetAttribute(Key("columncount"), MVariant(MStringT<60>(c.columns)));
        element.SetAttribute(Key("columnwidth"), MVariant("33"));
        element.SetAttribute(Key("computecolumncount"), MVariant("0"));
        // Names row 2 before any item has been read, so it can only take effect after the children
        // have been loaded.
        element.SetAttribute(Key("selected"), MVariant("2"));
        MXmlItem* a = element.AddSubItem(MStringT<60>("item"));
        a->SetAttribute(Key("text"), MVariant("Alpha"));
        a->SetAttribute(Key("check"), MVariant("2"));
        a->SetAttribute(Key("hascheckbox"), MVariant("0"));
        MXmlItem* b = element.AddSubItem(MStringT<60>("item"));
        b->SetAttribute(Key("text"), MVariant("Beta"));
        // An item's flag goes by being nonzero: 2 enables and the 4 below selects, whereas the 2
        // of "selectonmove" leaves that option off.
        b->SetAttribute(Key("enabled"), MVariant("2"));
        b->SetAttribute(Key("selected"), MVariant("4"));
        // A child of another name is skipped and takes no index, which makes Gamma item 2.
        element.AddSubItem(MStringT<60>("other"));
        MXmlItem* g = element.AddSubItem(MStringT<60>("item"));
        g->SetAttribute(Key("text"), MVariant("Gamma"));
        g->SetAttribute(Key("enabled"), MVariant("0"));
        // Built without a list, so the items checked below must have been created by the
        // definition, together with the ownership option.
        Scene s(-1);
        s.list->LoadDefinition(element);
        EXPECT_TRUE(s.list->ItemCheckBoxes);
        EXPECT_EQ(s.list->ItemHeightSetting, 9);
        EXPECT_EQ(s.list->MinVisibleRows, 4);
        EXPECT_TRUE(s.list->Has(Option::MultiSelect));
        EXPECT_FALSE(s.list->Has(Option::SelectOnMove)) << "only the lowest bit";
        EXPECT_TRUE(s.list->Has(Option::ItemMovable));
        EXPECT_TRUE(s.list->Has(Option::OwnsItems));
        EXPECT_EQ(s.list->ColumnCount, c.expected);
        // Checked before Start, because the layout works the column width out from the width of
        // the list.
        EXPECT_EQ(s.list->ColumnWidth, 33);
        ASSERT_NE(s.list->Items, nullptr);
        EXPECT_EQ(s.Texts(), (std::vector<std::string>{"Alpha", "Beta", "Gamma"}));
        EXPECT_EQ(s.Item(0).Check, 2);
        EXPECT_FALSE(s.Item(0).HasCheckBox);
        EXPECT_TRUE(s.Item(1).Enabled);
        EXPECT_TRUE(s.Item(1).Selected);
        EXPECT_FALSE(s.Item(2).Enabled);
        EXPECT_EQ(s.list->Current, 2) << "read again after the items";
        EXPECT_EQ(s.Item(1).Content.GetTextFlags(), 0x10);
        s.Start();
        EXPECT_EQ(s.list->ColumnCount, c.expected);
        EXPECT_GE(s.list->GetItemAtPos(V(60, 5)), 0) << "hits work with any column count";
    }
}

// Column counts and wheel steps at the ends of the int range keep the row
// arithmetic in range: nothing wraps, keys and the wheel stay on rows.
TEST(ListBox, ExtremeColumnCountsAndWheelStepsStayWithinTheRows)
{
    // The two ends of the int range, given as text like any other attribute.
    for (char const* columns : {"2147483647", "-2147483648"})
    {
        MXmlItem element(MStringT<60>("listbox"));
        element.SetAttribute(Key("columncount"), MVariant(columns));
        element.AddSubItem(MStringT<60>("item"))->SetAttribute(Key("text"), MVariant("A"));
        element.AddSubItem(MStringT<60>("item"))->SetAttribute(Key("text"), MVariant("B"));
        Scene s(-1);
        s.list->LoadDefinition(element);
        s.Start();
        int width = 0;
        int height = 0;
        s.list->GetMinimalClientAreaSize(width, height);
        EXPECT_GE(width, 0) << columns;
        // The order matters: End puts the current item on 1, the last, and the Right arrow after
        // it finds no further item.
        for (int key : {E::KeyArrowDown, E::KeyArrowUp, E::KeyPageDown, E::KeyPageUp, E::KeyEnd, E::KeyArrowRight})
            EXPECT_EQ(s.Key(key), 1);
        EXPECT_EQ(s.list->Current, 1) << "End, then nothing moves past the rows";
        // INT_MIN has no positive counterpart in int, so a step count made by plain negation would
        // overflow. -119 is the largest part notch downwards.
        for (int wheel : {INT_MIN, INT_MAX, -119})
        {
            E event;
            event.type = E::Wheel;
            event.pos = V(10, 5);
            event.wheel = wheel;
            EXPECT_EQ(s.rig.Inject(event), 1);
        }
        EXPECT_GE(s.list->Current, 0);
        EXPECT_LT(s.list->Current, 2);
        s.list->EnsureVisible(1);
        // Painting runs the same row and column arithmetic once more, now with item 1 brought into
        // view.
        s.rig.Paint();
        EXPECT_GE(s.list->FirstVisible, 0);
    }
}

// The help page: name by selection mode and the entries after the base's,
// the drag entry only for movable items, the modifier entries only with
// multiple selection.
TEST(ListBox, TheHelpPageListsTheEntriesOfTheMode)
{
    std::vector<std::string> const entries = {
        "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will be "
        "checked/unchecked.",
        "<control>Left mouse button drag</control> changes the order of items by moving the selected item(s).",
        "<control>Mouse-wheel</control> scrolls the view.",
        "<control>Arrow keys</control>, <control>Page Up</control> and <control> Page Down</control> move the "
        "selection.",
        "<control>Space</control> checks or unchecks the selected item(s).",
        "<control>Home</control> key selects the first item, <control>End</control> selects the last one.",
        "<control>Click with Ctrl</control> inverts the items selection state.",
        "<control>Click with Shift</control> selects all items from the clicked one to the selected one."};
    struct Case
    {
        bool multi;
        bool movable;
        char const* name;
        // Indices into entries, in the order in which they must appear: 1 is the drag entry, 6 and
        // 7 are the two modifier entries.
        std::vector<int> shown;
    };
    Case const cases[] = {{false, false, "Listbox", {0, 2, 3, 4, 5}},
                          {false, true, "Listbox", {0, 1, 2, 3, 4, 5}},
                          {true, false, "Multi-selection listbox", {0, 2, 3, 4, 5, 6, 7}}};
    for (Case const& c : cases)
    {
        Scene s(2);
        s.list->Help = "Pick one";
        s.list->SetOption(Option::MultiSelect, c.multi);
        s.list->SetOption(Option::ItemMovable, c.movable);
        MXmlItem page(MStringT<60>("page"));
        s.list->GetHelpInfo(page);
        EXPECT_TRUE(s.list->HasHelpInfo());
        EXPECT_EQ(Str(page.GetAttribute(Key("controlname"), MStringT<60>())), c.name);
        EXPECT_EQ(Str(page.GetAttribute(Key("info"), MStringT<60>())), "Pick one");
        EXPECT_FALSE(page.HasAttribute(Key("control"))) << "no description";
        std::vector<std::string> got;
        // Walks the children in order, so a wrong order fails just as a missing entry does.
        for (MXmlItem* e = page.GetFirstSubItem(); e != nullptr; e = e->GetNext())
            got.push_back(Str(e->GetValue().GetString()));
        std::vector<std::string> want;
        for (int i : c.shown)
            want.push_back(entries[std::size_t(i)]);
        EXPECT_EQ(got, want) << c.name;
    }
}

// The view state keeps the current item, the checks and the marks by item
// text: after the items were reordered the same texts come back.
TEST(ListBox, TheViewStateFollowsTheItemTexts)
{
    Scene s(6);
    s.list->ItemCheckBoxes = true;
    s.list->SetOption(Option::MultiSelect, true);
    s.Start();
    s.list->SetSelected(2, 0);
    s.Item(1).Check = 1;
    s.Item(4).Check = 2;
    s.Item(0).Selected = true;
    s.Item(3).Selected = true;
    MXmlItem state(MStringT<60>("L"));
    EXPECT_NE(s.list->SaveState(state), 0);
    EXPECT_EQ(Str(state.GetAttribute(Key("selected"), MStringT<60>())), "Item 2");
    // An entry becomes "id|check|selected", with "-" for an attribute that was not written. Items
    // 2 and 5 have neither a check nor a mark and get no entry; Item 2 is saved as the current one
    // instead.
    std::vector<std::string> saved;
    for (MXmlItem* e = state.GetFirstSubItem(); e != nullptr; e = e->GetNext())
        if (Str(e->GetName()) == "item")
            saved.push_back(Str(e->GetAttribute(Key("id"), MStringT<60>())) + "|" +
                            Str(e->GetAttribute(Key("check"), MStringT<60>("-"))) + "|" +
                            Str(e->GetAttribute(Key("selected"), MStringT<60>("-"))));
    EXPECT_EQ(saved, (std::vector<std::string>{"Item 0|-|1", "Item 1|1|-", "Item 3|-|1", "Item 4|2|-"}));

    // Reverse the order, change every check and mark, load.
    for (int i = 0; i < 3; ++i)
        s.list->MoveItem(5, i);
    s.list->MoveItem(5, 3);
    s.list->MoveItem(5, 4);
    ASSERT_EQ(s.Texts(), (std::vector<std::string>{"Item 5", "Item 4", "Item 3", "Item 2", "Item 1", "Item 0"}));
    for (int i = 0; i < 6; ++i)
    {
        // 3 occurs nowhere in the saved state, so an item that the load leaves alone would show
        // up.
        s.Item(i).Check = 3;
        s.Item(i).Selected = i % 2 == 0;
    }
    s.list->LoadState(state);
    EXPECT_EQ(Str(s.Item(s.list->Current).Content.GetText()), "Item 2");
    std::vector<std::string> after;
    for (int i = 0; i < 6; ++i)
        after.push_back(Str(s.Item(i).Content.GetText()) + "|" + std::to_string(s.Item(i).Check) + "|" +
                        std::to_string(int(s.Item(i).Selected)));
    // Items 5 and 2 have no entry in the state and come back cleared, so a missing entry means
    // unchecked and unmarked, not unchanged.
    EXPECT_EQ(after, (std::vector<std::string>{"Item 5|0|0", "Item 4|2|0", "Item 3|0|1", "Item 2|0|0", "Item 1|1|0",
                                               "Item 0|0|1"}));
}

// A list of menu items keeps no state by text: loading clears every check
// and mark, saving writes only the window state.
TEST(ListBox, MenuItemListsLoadWithAllChecksCleared)
{
    MControlTestRig rig;
    auto* list = new MListBoxT<MList<MMenuItem, 0>>(*rig.Window, MStringT<60>("M"));
    list->ItemCheckBoxes = true;
    list->SetOption(Option::MultiSelect, true);
    list->Items = new MList<MMenuItem, 0>;
    for (char const* text : {"Open", "Save"})
    {
        MMenuItem* item = list->Items->Add(new MMenuItem(MStringT<60>(text), MStdIcon::Help, 1, 0));
        item->Check = 1;
        item->Selected = true;
    }
    MXmlItem state(MStringT<60>("M"));
    list->SaveState(state);
    EXPECT_FALSE(state.HasAttribute(Key("selected")));
    EXPECT_EQ(state.GetSubItemCount(), 0);
    // An entry that would match by text is added by hand. If loading used it, Open would keep a
    // check and Save would become the current item.
    MXmlItem* tampered = state.AddSubItem(MStringT<60>("item"));
    tampered->SetAttribute(Key("id"), MVariant("Open"));
    tampered->SetAttribute(Key("check"), MVariant(1));
    state.SetAttribute(Key("selected"), MVariant("Save"));
    list->LoadState(state);
    for (int i = 0; i < 2; ++i)
    {
        EXPECT_EQ((*list->Items)[i]->Check, 0);
        EXPECT_FALSE((*list->Items)[i]->Selected);
    }
    EXPECT_EQ(list->Current, 0);
}

// A tampered state: unknown and empty ids are skipped, a check of 7 is
// stored and counts by its low bits, and nothing throws.
TEST(ListBox, ATamperedStateLoadsWithoutError)
{
    Scene s(3);
    s.list->ItemCheckBoxes = true;
    s.list->SetOption(Option::MultiSelect, true);
    // Gives one item an empty text, so that the empty id in the state has something it could
    // wrongly match.
    s.Item(1).Content.SetTextValue(MStringT<60>());
    s.Start();
    MXmlItem state(MStringT<60>("L"));
    state.SetAttribute(Key("selected"), MVariant("Nowhere"));
    for (char const* id : {"Unknown", "", "Item 2"})
    {
        MXmlItem* e = state.AddSubItem(MStringT<60>("item"));
        e->SetAttribute(Key("id"), MVariant(id));
        e->SetAttribute(Key("check"), MVariant(7));
        e->SetAttribute(Key("selected"), MVariant("yes"));
    }
    state.AddSubItem(MStringT<60>("item")); // no id
    EXPECT_NO_THROW(s.list->LoadState(state));
    // A saved current item that no longer exists leaves the first one current.
    EXPECT_EQ(s.list->Current, 0);
    EXPECT_EQ(s.Item(1).Check, 0) << "an empty text never matches";
    EXPECT_EQ(s.Item(2).Check & 3, 3);
    EXPECT_EQ(s.list->GetItemByID(MStringT<60>()), -1);
    EXPECT_EQ(s.list->GetItemByID(MStringT<60>("item 2")), -1) << "ids match exactly";
    EXPECT_EQ(s.list->GetItemByID(MStringT<60>("Item 2")), 2);
}
// The check-value cell of an item follows every change of its check state,
// written through to an outside boolean once bound, its mark raised by a
// change only; LoadState clears it with the check.
TEST(ListBox, TheCheckValueCellMirrorsEveryCheckChange)
{
    Scene s(4);
    s.list->ItemCheckBoxes = true;
    s.Start();
    bool outside = true;
    MListBoxItem& item = s.Item(1);
    item.BindCheckValue(&outside);
    struct Step
    {
        char const* what;
        std::function<void(MListBox&)> change;
        bool value, modified;
    } const steps[] = {
        {"checked", [](MListBox& l) { l.SetItemCheck(1, 1, 1); }, true, true},
        {"the same state", [](MListBox& l) { l.SetItemCheck(1, 1, 1); }, true, false},
        {"the third state", [](MListBox& l) { l.SetItemCheck(1, 2, 0); }, true, true},
        {"unchecked", [](MListBox& l) { l.SetItemCheck(1, 0, 0); }, false, true},
        {"toggled", [](MListBox& l) { l.ToggleCheck(1, 1); }, true, true},
        {"another item", [](MListBox& l) { l.SetItemCheck(2, 1, 1); }, true, false},
        {"a state load",
         [](MListBox& l)
         {
             MXmlItem state(MStringT<60>("L"));
             l.LoadState(state);
         },
         false, true},
        {"a state load of a clear item",
         [](MListBox& l)
         {
             MXmlItem state(MStringT<60>("L"));
             l.LoadState(state);
         },
         false, false},
    };
    for (Step const& step : steps)
    {
        // Nothing else in the loop lowers the mark, so without this line the unchanged steps would
        // still see the earlier one.
        item.CheckValueModified = false;
        step.change(*s.list);
        EXPECT_EQ(outside, step.value) << step.what;
        EXPECT_EQ(item.GetCheckValue(), step.value) << step.what;
        EXPECT_EQ(item.CheckValueModified, step.modified) << step.what;
    }
    EXPECT_EQ(s.Item(2).Check, 0) << "cleared by the state load";
    EXPECT_FALSE(s.Item(2).GetCheckValue()) << "its own cell";
    item.BindCheckValue(nullptr);
    // The check is set while the outside boolean is false, so a write through the old binding
    // would show as true.
    s.list->SetItemCheck(1, 1, 0);
    EXPECT_FALSE(outside) << "unbound: the outside boolean is left alone";
    EXPECT_TRUE(item.GetCheckValue());
}

// An owned attached object is deleted with its item (or when replaced); a
// borrowed one and UserData are never touched.
TEST(ListBox, AnOwnedAttachedObjectGoesWithItsItem)
{
    struct Probe : MTagObject
    {
        explicit Probe(int& deaths) : deaths(deaths) {}
        ~Probe() override { ++deaths; }
        // Held by reference so that the count outlives the probe that raises it.
        int& deaths;
    };
    int ownedDeaths = 0, borrowedDeaths = 0, replacedDeaths = 0;
    Probe borrowed(borrowedDeaths);
    int userData = 7;
    {
        Scene s(3);
        s.Item(0).SetAttached(new Probe(ownedDeaths), true);
        s.Item(1).SetAttached(&borrowed, false);
        s.Item(1).UserData = &userData;
        // The second SetAttached on the same item has to delete this probe at once, before the
        // scene ends.
        s.Item(2).SetAttached(new Probe(replacedDeaths), true);
        s.Item(2).SetAttached(new Probe(ownedDeaths), true);
        EXPECT_EQ(replacedDeaths, 1) << "the replaced owned object";
        EXPECT_EQ(s.Item(1).GetAttached(), &borrowed);
        s.Start();
        EXPECT_EQ(ownedDeaths, 0);
    }
    // One from item 0 and one from the replacement on item 2, both deleted at the end of the
    // scene. The borrowed probe is still alive at this point.
    EXPECT_EQ(ownedDeaths, 2);
    EXPECT_EQ(borrowedDeaths, 0);
    EXPECT_EQ(userData, 7);
}

// Cases of the string list box that the tests above do not reach, one per
// row: each builds its list, acts and checks the current and anchor rows,
// the marks and the events.
TEST(ListBox, FurtherCasesOfTheStringListBox)
{
    struct Case
    {
        char const* what;
        int count;
        V size;
        std::uint16_t options;
        std::function<void(Scene&)> act;
        int current, anchor;
        // Compared only when the case turns on multiple selection. An empty order likewise means
        // that the order is not checked.
        std::vector<int> marks;
        std::vector<V> moves;
        std::vector<V> finished;
        std::vector<std::string> order;
    };
    auto const items = [](std::vector<int> order)
    {
        std::vector<std::string> texts;
        for (int i : order)
            texts.push_back("Item " + std::to_string(i));
        return texts;
    };
    Case const cases[] = {
        {"Page Up on index 2 with 10 visible does nothing",
         12,
         V(100, 140),
         0,
         [](Scene& s)
         {
             // A page is 10 rows here, and 2 - 10 lies before the first item, so the key leaves
             // the item where it is.
             s.list->SetSelected(2, 0);
             s.Key(E::KeyPageUp);
         },
         2,
         2,
         {},
         {},
         {},
         {}},
        {"Home after it still goes to the first item",
         12,
         V(100, 140),
         0,
         [](Scene& s)
         {
             s.list->SetSelected(2, 0);
             s.Key(E::KeyPageUp);
             s.Key(E::KeyHome);
         },
         0,
         0,
         {},
         {},
         {},
         {}},
        {"a click on the current item with all marked clears all",
         4,
         V(100, 70),
         Option::MultiSelect,
         [](Scene& s)
         {
             s.list->SelectAll(1, 0);
             s.list->SetSelected(1, 0);
             s.Click(1);
         },
         1,
         1,
         {},
         {},
         {},
         {}},
        {"until the next layout marks the current item",
         4,
         V(100, 70),
         Option::MultiSelect,
         [](Scene& s)
         {
             s.list->SelectAll(1, 0);
             s.list->SetSelected(1, 0);
             s.Click(1);
             // The new layout finds no mark at all and marks the current item, as the first layout
             // does.
             s.list->Actualise();
         },
         1,
         1,
         {1},
         {},
         {},
         {}},
        {"items 2 and 4 dragged from 4 to 1 pack at the top",
         10,
         V(100, 140),
         Option::MultiSelect | Option::ItemMovable,
         [](Scene& s)
         {
             s.Click(2);
             s.Click(4, E::FlagCommand);
             s.rig.Pump();
             // Item 4 is current and marked, so the press keeps both marks. The step to row 3 is
             // reported, and the step to row 1 would put item 2 at -1; it stops at 0 with item 4
             // right behind it.
             s.rig.Inject(E::LeftPress, s.Row(4), E::FlagLeftButton);
             s.rig.Inject(E::MouseMove, s.Row(3), E::FlagLeftButton);
             s.rig.Inject(E::MouseMove, s.Row(1), E::FlagLeftButton);
             s.rig.Inject(E::LeftRelease, s.Row(1));
         },
         1,
         1,
         {0, 1},
         {V(4, 3), V(4, 1)},
         {V(4, 1)},
         items({2, 4, 0, 1, 3, 5, 6, 7, 8, 9})},
        {"select on move ignores the wheel",
         10,
         V(100, 70),
         Option::SelectOnMove | Option::ItemMovable,
         [](Scene& s)
         {
             s.list->SetSelected(3, 0);
             E wheel;
             wheel.type = E::Wheel;
             wheel.pos = s.Row(1);
             // Two notches down would lead to 5; the event is answered with 1 but the item stays
             // at 3.
             wheel.wheel = -240;
             EXPECT_EQ(s.rig.Inject(wheel), 1) << "swallowed";
         },
         3,
         3,
         {},
         {},
         {},
         {}},
    };
    for (Case const& c : cases)
    {
        Scene s(c.count, c.size);
        // Added to the default options, which stay in force, and set before the first layout so
        // that it sees them.
        s.list->Options = std::uint16_t(s.list->Options | c.options);
        s.Start();
        Listener listener;
        listener.Attach(*s.list);
        c.act(s);
        // A finished move is queued, so it reaches the listener only here.
        s.rig.Pump();
        EXPECT_EQ(s.list->Current, c.current) << c.what;
        EXPECT_EQ(s.list->Anchor, c.anchor) << c.what;
        if (s.list->Has(Option::MultiSelect))
        {
            EXPECT_EQ(s.Marks(), c.marks) << c.what;
        }
        EXPECT_EQ(listener.moves, c.moves) << c.what;
        EXPECT_EQ(listener.finished, c.finished) << c.what;
        if (!c.order.empty())
        {
            EXPECT_EQ(s.Texts(), c.order) << c.what;
        }
    }
}

// Without an item list the scroll bar shows nothing to scroll; an empty id
// finds nothing even beside an item of empty text; a state without "item"
// children still clears the checks the owner set.
TEST(ListBox, EmptyListsEmptyIdsAndStatesWithoutItems)
{
    {
        // The layout has to create the scroll bar even with a null item list; it is then disabled
        // with an empty range.
        Scene s(-1);
        s.Start();
        ASSERT_NE(s.list->ScrollBar, nullptr);
        EXPECT_EQ(s.list->ScrollBar->Minimum, 0);
        EXPECT_EQ(s.list->ScrollBar->Maximum, 0);
        EXPECT_EQ(s.list->ScrollBar->ScrollPosition, 0);
        EXPECT_FALSE(s.list->ScrollBar->IsEnabled());
        EXPECT_EQ(s.list->VisibleCount, 0);
        EXPECT_EQ(s.list->FullyVisibleCount, 0);
    }
    Scene s(3);
    s.list->ItemCheckBoxes = true;
    s.Item(1).Content.SetTextValue(MStringT<60>());
    s.Start();
    EXPECT_EQ(s.list->GetItemByID(MStringT<60>()), -1);
    s.list->SetItemCheck(0, 1, 0);
    s.list->SetItemCheck(2, 2, 0);
    // Without children nothing names an item, so the clearing has to happen apart from the reading
    // of entries.
    MXmlItem state(MStringT<60>("L"));
    s.list->LoadState(state);
    EXPECT_EQ(s.Item(0).Check, 0);
    EXPECT_EQ(s.Item(2).Check, 0);
}

// A handler of the at-once move event that throws something other than an
// MException is reported with the place of the immediate run; the drag
// goes on.
TEST(ListBox, AThrowingMoveHandlerIsReportedAtTheImmediateRun)
{
    struct Thrower : MEventTarget
    {
        // An int, so a handler that caught just MException, or a standard exception, would let it
        // through.
        void OnMove(MOnItemParams<V>&) { throw 42; }
    } thrower;
    // Created before the scene and so destroyed after it, which keeps the log in place for as long
    // as the list box exists.
    MFatalExceptionLog log;
    Scene s(5, V(100, 140));
    s.list->SetOption(Option::ItemMovable, true);
    s.Start();
    s.list->OnItemMove.Add(&thrower, &Thrower::OnMove);
    s.rig.Inject(E::LeftPress, s.Row(3), E::FlagLeftButton);
    s.rig.Inject(E::MouseMove, s.Row(1), E::FlagLeftButton);
    s.rig.Inject(E::LeftRelease, s.Row(1));
    // The item has moved although the handler threw. The release in the same row brings no further
    // step, hence the single report.
    EXPECT_EQ(s.Texts(), (std::vector<std::string>{"Item 0", "Item 3", "Item 1", "Item 2", "Item 4"}));
    ASSERT_EQ(log.Texts().size(), 1u);
    EXPECT_NE(log.Texts()[0].find("MEvent::ExecuteImmediately"), std::string::npos) << log.Texts()[0];
}

// Without the ownership option the list and its items stay the owner's.
TEST(ListBox, AListBoxThatDoesNotOwnItsItemsLeavesThemToTheOwner)
{
    MControlTestRig rig;
    // The list is on the stack and dies before the rig does, so the list box is deleted by hand
    // further down while both still exist.
    MListBox::List owned;
    owned.Add(new MListBoxItem(MStringT<60>("Kept")));
    auto* list = new MListBox(*rig.Window, MStringT<60>("L"));
    list->Items = &owned;
    // With ownership left on, deleting the list box would also delete a list that was never
    // allocated with new.
    list->SetOption(Option::OwnsItems, false);
    rig.Initialize();
    delete list;
    ASSERT_EQ(owned.GetCount(), 1);
    EXPECT_EQ(Str(owned[0]->Content.GetText()), "Kept");
}
} // namespace MListBoxTest
