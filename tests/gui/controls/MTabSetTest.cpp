// The tab set on the control test rig: the four geometries against
// tabset_reference.py, scrolling with the arrow buttons, the selection
// rules (notification, clamping, loading, keys), the context menu, pages
// shown and popped out, page shortcuts through PreEvent, the enable
// switches, Actualise's exception report, painting and the definition.
#include "controls/MTabSet.h"

#include "DriftBuildPaths.h"
#include "bitmap/MBitmap.h"
#include "controls/MButton.h"
#include "controls/MContentReference.h"
#include "core/MControlType.h"
#include "layouts/MLayout.h"
#include "menus/MMenu.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MTabSetTest
{
using E = MSystemEventParams;
using V = MVector2DT<int>;
using R = MRectT<int>;
using MContentReference::Place;
using MTestText::Str;

// The three style metrics of a tab: a cell is its content plus 5 + 7, and neighbours share 3
// pixels. A 30 pixel bitmap thus gives a cell of 42, and the next cell starts at 39. The sizes
// differ from one another, so mixing two of them up changes the rectangles.
constexpr int L = 5, Right = 7, O = 3;

// Listener for the tab set's events: it counts selection changes and keeps the items of enable
// events and the keys of shortcuts in the order they arrive.
class Changes : public MEventTarget
{
public:
    void OnChange(MOnNotifyParams&) { ++changes; }
    void OnEnable(MOnItemParams<int>& params) { enabled.push_back(int(params.Item)); }
    void OnShortcut(MOnKeyboardShortcutParams& params) { keys.push_back(params.key); }
    int changes = 0;
    std::vector<int> enabled;
    std::vector<int> keys;
};

// Three tabs whose contents are bitmaps 30, 45 and 20 pixels wide (the
// test style adds no border), under a 200 x 80 rig window.
struct Scene
{
    // The metrics and bitmaps must be ready before the tabs are added, since widths are measured
    // at that moment. Initialize is left to Start, so a test can still set options, pages or flags
    // that the first layout has to see. A count of 0 gives an empty tab set.
    explicit Scene(int fitAll, R place = R(0, 0, 159, 19), int count = 3)
    {
        rig.gui.style.Metrics[MStyleMetrics::TabSetLeftSize] = L;
        rig.gui.style.Metrics[MStyleMetrics::TabSetRightSize] = Right;
        rig.gui.style.Metrics[MStyleMetrics::TabSetOverlapSize] = O;
        int const widths[] = {30, 45, 20};
        for (int i = 0; i < 3; ++i)
            bitmaps[i].Create({widths[i], 12});
        tabs = &Place(*new MTabSet(*rig.Window, MStringT<60>("Tabs"), fitAll), place);
        for (MRepeaterButton* button : {tabs->LeftButton, tabs->RightButton})
        {
            // The minimal size is detected again after the change, so that the layout gives each
            // scroll button 10 pixels. The scroll tests rely on it: a tab set 120 wide keeps a
            // client area of 100.
            button->MinimalClientSize = {10, 10};
            button->DetectMinimalSize();
        }
        for (int i = 0; i < count; ++i)
            tabs->AddButton(MContent(bitmaps[i], MSet<unsigned char>()), nullptr);
        // Connected after the tabs are in, so that nothing raised while filling the tab set can
        // enter the count.
        tabs->OnChange.Add(&changes, &Changes::OnChange);
    }
    void Start() { rig.Initialize(); }
    // A press on the tab set at a point relative to it.
    int Press(V at, std::uint8_t flags = E::FlagLeftButton)
    {
        // The rig expects window coordinates, so the tab set's own position is added to the point.
        return rig.Inject(E::LeftPress, {tabs->WindowPosition.x + at.x, tabs->WindowPosition.y + at.y}, flags);
    }
    void Release(V at) { rig.Inject(E::LeftRelease, {tabs->WindowPosition.x + at.x, tabs->WindowPosition.y + at.y}); }
    // Calls the tab set's Event directly and bypasses the window's dispatch, so the tab set needs
    // no focus here.
    int Key(int type, int key)
    {
        E event;
        event.type = type;
        event.key = key;
        return tabs->Event(event);
    }
    MControlTestRig rig{{200, 80}};
    MBitmap bitmaps[3];
    MTabSet* tabs = nullptr;
    Changes changes;
};

// Reads two kinds of lines. One that begins with "min" carries a mode and its minimal width, which
// goes to the out parameter; the others carry mode, scroll offset, tab and four coordinates. A
// line that begins "equal 0 2" is stored under the key "equal 0 2". A file that can't be opened
// gives an empty map, which the caller has to check.
std::map<std::string, R> ReadReference(std::map<std::string, int>& minimal)
{
    std::map<std::string, R> rects;
    std::ifstream file(DRIFT_TABSET_REFERENCE);
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        std::string mode;
        in >> mode;
        if (mode == "min")
        {
            std::string which;
            int width = 0;
            in >> which >> width;
            minimal[which] = width;
            continue;
        }
        int offset = 0, p = 0;
        R r;
        in >> offset >> p >> r.x1 >> r.y1 >> r.x2 >> r.y2;
        rects[mode + " " + std::to_string(offset) + " " + std::to_string(p)] = r;
    }
    return rects;
}

// Rectangles are compared as text, so a failed check prints all four coordinates of both sides.
std::string Text(R const& r)
{
    return std::to_string(r.x1) + "," + std::to_string(r.y1) + "," + std::to_string(r.x2) + "," + std::to_string(r.y2);
}

TEST(TabSet, RectanglesFollowTheReferenceInEveryGeometry)
{
    std::map<std::string, int> minimal;
    std::map<std::string, R> const ref = ReadReference(minimal);
    ASSERT_FALSE(ref.empty()) << "no reference file";
    struct Row
    {
        char const* mode;
        std::uint8_t options;
        R place;
    } const rows[] = {
        {"fitall", MTabSet::FitAll, R(0, 0, 159, 19)},
        {"equal", MTabSet::FitAll | MTabSet::EqualWidths, R(0, 0, 159, 19)},
        {"vertical", MTabSet::FitAll | MTabSet::Vertical, R(0, 0, 119, 59)},
        {"scroll", 0, R(0, 0, 119, 19)},
    };
    for (Row const& row : rows)
    {
        Scene s(row.options & MTabSet::FitAll, row.place);
        // FitAll already went in through the constructor; the other options are added before
        // Start, so the first layout works with the full set.
        s.tabs->Options = static_cast<std::uint8_t>(s.tabs->Options | row.options);
        s.Start();
        for (int p = 0; p < 3; ++p)
        {
            // Nothing has scrolled yet, so the offset part of the key is 0 in all four modes.
            auto const want = ref.find(std::string(row.mode) + " 0 " + std::to_string(p));
            ASSERT_NE(want, ref.end()) << row.mode;
            EXPECT_EQ(Text(want->second), Text(s.tabs->GetButtonRect(p))) << row.mode << " tab " << p;
        }
        // A mode without a "min" entry is skipped. The check uses count because operator[] would
        // insert a width of 0 and compare against that.
        if (minimal.count(row.mode) != 0)
        {
            int width = 0, height = 0;
            s.tabs->GetMinimalClientAreaSize(width, height);
            EXPECT_EQ(minimal[row.mode], width) << row.mode;
            EXPECT_EQ(12, height) << row.mode;
        }
        // Without FitAll the tabs keep their widths and may not fit: the scroll buttons show and
        // the resizability is 3. With FitAll the buttons stay hidden and it is 0.
        bool const scrolls = (row.options & MTabSet::FitAll) == 0;
        EXPECT_EQ(scrolls, s.tabs->LeftButton->Has(MControl::ControlFlag::Visible)) << row.mode;
        EXPECT_EQ(scrolls, s.tabs->RightButton->Has(MControl::ControlFlag::Visible)) << row.mode;
        EXPECT_EQ(scrolls ? 3 : 0, s.tabs->DetectResizability()) << row.mode;
    }

    // Scrolling into view: the last tab, then the middle one (already in
    // view), then the first.
    Scene s(0, R(0, 0, 119, 19));
    s.Start();
    ASSERT_EQ("10,0,109,19", Text(s.tabs->ClientRect)) << "the scroll buttons take 10 pixels each";
    // One scene serves all three steps, so each starts from the offset the step before left
    // behind. The actual ScrollOffset is part of the key: an offset the reference doesn't know
    // finds no entry and fails at the assertion below.
    for (int p : {2, 1, 0})
    {
        s.tabs->EnsureVisible(p);
        for (int q = 0; q < 3; ++q)
        {
            auto const want = ref.find("show" + std::to_string(p) + " " + std::to_string(s.tabs->ScrollOffset) + " " +
                                       std::to_string(q));
            ASSERT_NE(want, ref.end()) << "offset " << s.tabs->ScrollOffset << " after showing " << p;
            EXPECT_EQ(Text(want->second), Text(s.tabs->GetButtonRect(q))) << "show " << p << " tab " << q;
        }
    }
}

// The widths are measured as the tabs are added, so rectangles hold
// before any layout or minimal-size pass.
TEST(TabSet, WidthsHoldBeforeTheFirstLayout)
{
    // Start is deliberately not called here; the widths have to equal those of the bitmaps
    // straight after AddButton.
    Scene s(1);
    EXPECT_EQ(30, s.tabs->GetTab(0).Width);
    EXPECT_EQ(45, s.tabs->GetTab(1).Width);
    EXPECT_EQ(20, s.tabs->GetTab(2).Width);
}

TEST(TabSet, RightScrollsTabByTabUntilTheLastIsInView)
{
    {
        Scene s(0, R(0, 0, 119, 19), 3);
        // The contents are now 30, 45, 20, 45 and 45 wide. With 12 added to each and 3 shared
        // between neighbours, the cells start at 0, 39, 93, 122 and 176, and the row is 233 wide.
        for (int i = 0; i < 2; ++i)
            s.tabs->AddButton(MContent(s.bitmaps[1], MSet<unsigned char>()), nullptr);
        s.Start();
        MRectT<int> const client = s.tabs->ClientRect;
        EXPECT_FALSE(s.tabs->LeftButton->Has(MControl::ControlFlag::Enabled));
        std::vector<int> offsets;
        // The limit of 6 ends the loop even if the button were never disabled; the expected run
        // takes two rounds.
        for (int i = 0; i < 6 && s.tabs->RightButton->Has(MControl::ControlFlag::Enabled); ++i)
        {
            int const before = s.tabs->ScrollOffset;
            // Worked out before the click: the tab at the right edge of the client area, plus one,
            // is the tab the click has to bring in. At offset 0 the edge is at 99 in the row,
            // inside tab 2, so tab 3 is next.
            int const next = s.tabs->GetTabAt({client.x2, client.y2}, false) + 1;
            MOnNotifyParams click;
            s.tabs->OnRightButtonClick(click);
            offsets.push_back(s.tabs->ScrollOffset);
            EXPECT_GT(s.tabs->ScrollOffset, before);
            MRectT<int> const r = s.tabs->GetButtonRect(next);
            EXPECT_GE(r.x1, client.x1) << "tab " << next << " fully in view";
            EXPECT_EQ(r.x2, client.x2) << "tab " << next << " right-aligned";
            EXPECT_TRUE(s.tabs->LeftButton->Has(MControl::ControlFlag::Enabled));
        }
        // Right-aligning a tab means its end minus the client width of 100. Tab 3 ends at 122 + 57
        // = 179, which gives 79; tab 4 ends at 233, which gives 133.
        EXPECT_EQ((std::vector<int>{79, 133}), offsets) << "two clicks bring tabs 3 and 4 in";
        EXPECT_FALSE(s.tabs->RightButton->Has(MControl::ControlFlag::Enabled));
        EXPECT_EQ(client.x2, s.tabs->GetButtonRect(4).x2);
        // Left goes back tab by tab and never below 0.
        for (int i = 0; i < 5; ++i)
        {
            MOnNotifyParams click;
            s.tabs->OnLeftButtonClick(click);
            EXPECT_GE(s.tabs->ScrollOffset, 0);
        }
        EXPECT_EQ(0, s.tabs->ScrollOffset);
        EXPECT_FALSE(s.tabs->LeftButton->Has(MControl::ControlFlag::Enabled));

        // A tab wider than the area is left-aligned.
        MBitmap wide;
        // At 150 pixels the tab can't fit into the client area of 100. Aligned at the right its
        // beginning would be out of view, so here the left edge counts.
        wide.Create({150, 12});
        s.tabs->AddButton(MContent(wide, MSet<unsigned char>()), nullptr);
        s.tabs->EnsureVisible(5);
        EXPECT_EQ(client.x1, s.tabs->GetButtonRect(5).x1);
    }
    {
        // A row that fits is pulled back to offset 0, never below.
        Scene fits(0, R(0, 0, 199, 19));
        fits.Start();
        for (int p : {2, 0, 1})
        {
            // An offset that a row 125 wide in an area of 200 doesn't need is forced in, so that
            // EnsureVisible has something to undo for each tab.
            fits.tabs->ScrollOffset = 30;
            fits.tabs->EnsureVisible(p);
            EXPECT_EQ(0, fits.tabs->ScrollOffset) << p;
        }
    }
    {
        // A single tab always sits at offset 0.
        Scene one(0, R(0, 0, 119, 19), 1);
        one.Start();
        one.tabs->ScrollOffset = 30;
        one.tabs->EnsureVisible(0);
        EXPECT_EQ(0, one.tabs->ScrollOffset);
    }
}

// The scroll buttons are real repeaters: a press on "Right" clicks at once.
TEST(TabSet, PressingTheRightButtonScrolls)
{
    Scene s(0, R(0, 0, 119, 19));
    s.Start();
    MRepeaterButton& right = *s.tabs->RightButton;
    V const at{right.WindowPosition.x + 3, right.WindowPosition.y + 3};
    s.rig.Inject(E::LeftPress, at, E::FlagLeftButton);
    // Pumped before the release, so the click counted is the one made by the push and not one made
    // by letting go.
    s.rig.Pump();
    s.rig.Inject(E::LeftRelease, at);
    // The three cells make a row of 125: widths 42, 57 and 32, less the two overlaps of 3.
    // Right-aligned in the client area of 100, the last tab needs an offset of 25.
    EXPECT_EQ(25, s.tabs->ScrollOffset);
    EXPECT_EQ(0, s.changes.changes) << "scrolling is no selection change";
}

TEST(TabSet, OneQueuedChangePerRealChange)
{
    Scene s(1);
    s.Start();
    // The second argument asks for a notification. It is queued, not sent at once, and Pump
    // returns how many events it delivered, so 1 and 0 tell a real change from none.
    s.tabs->SetSelected(2, 1);
    EXPECT_EQ(1, s.rig.Pump());
    EXPECT_EQ(2, s.tabs->GetSelected());
    s.tabs->SetSelected(2, 1);
    EXPECT_EQ(0, s.rig.Pump()) << "the selected tab again changes nothing";
    s.tabs->SetSelected(9, 1);
    EXPECT_EQ(0, s.rig.Pump()) << "clamped to the selected last tab";
    // With 0 as the second argument the selection still moves, as the check of GetSelected shows,
    // but nothing is queued.
    s.tabs->SetSelected(0, 0);
    EXPECT_EQ(0, s.rig.Pump()) << "no notification asked";
    EXPECT_EQ(0, s.tabs->GetSelected());
    // A press on tab 1 selects it with one change.
    s.Press({s.tabs->GetButtonRect(1).x1 + 10, 5});
    s.Release({s.tabs->GetButtonRect(1).x1 + 10, 5});
    s.rig.Pump();
    EXPECT_EQ(1, s.tabs->GetSelected());
    // The two changes are the first SetSelected(2, 1) and the press on tab 1.
    EXPECT_EQ(2, s.changes.changes);
    // Bound to an owner's variable, the selection lives there.
    int owner = 2;
    s.tabs->SetSelected(&owner, 0);
    EXPECT_EQ(2, s.tabs->GetSelected());
    // The literal 0 is an int, so this picks the overload that takes a tab and not the one that
    // takes a pointer; the owner's variable then receives the 0.
    s.tabs->SetSelected(0, 1);
    EXPECT_EQ(0, owner);
}

TEST(TabSet, LoadedSelectionIsClampedAndQueuesNothing)
{
    struct Row
    {
        char const* stored;
        // With three tabs the valid range is 0 to 2, so 7 becomes 2 and -2 becomes 0. A null
        // pointer stands for a state without the attribute, which has to leave the selection as it
        // was.
        int selected;
    } const rows[] = {{"7", 2}, {"-2", 0}, {"1", 1}, {nullptr, 1}};
    for (Row const& row : rows)
    {
        Scene s(1);
        s.Start();
        // Starts from 1 and not from 0, so that the row without an attribute can tell "left as it
        // was" from "reset to the first tab".
        s.tabs->OwnSelection = 1;
        MXmlItem state(MStringT<60>("state"));
        if (row.stored != nullptr)
            state.SetAttribute(MStringAndHashT<24>(MStringT<24>("selected")), MVariant(std::atoi(row.stored)));
        s.tabs->LoadState(state);
        EXPECT_EQ(row.selected, s.tabs->GetSelected()) << (row.stored ? row.stored : "none");
        EXPECT_EQ(0, s.rig.Pump());
        MXmlItem saved(MStringT<60>("state"));
        EXPECT_EQ(1, s.tabs->SaveState(saved));
        ASSERT_TRUE(saved.HasAttribute(MStringAndHashT<24>(MStringT<24>("selected"))));
        // What is saved is the clamped selection: a stored 7 comes back as 2.
        EXPECT_EQ(row.selected, saved.GetAttribute().GetInt32());
    }
}

TEST(TabSet, ArrowsAtTheEndsChangeNothingButAreTaken)
{
    struct Row
    {
        int selected;
        int key;
        int after;
        int changes;
    } const rows[] = {
        {2, E::KeyArrowRight, 2, 0},
        {0, E::KeyArrowLeft, 0, 0},
        {0, E::KeyArrowRight, 1, 1},
        {2, E::KeyArrowLeft, 1, 1},
    };
    for (Row const& row : rows)
    {
        Scene s(1);
        s.Start();
        s.tabs->SetSelected(row.selected, 0);
        // Press and release are taken in all rows, also at the ends where the selection can't
        // move.
        EXPECT_EQ(1, s.Key(E::KeyDown, row.key));
        EXPECT_EQ(1, s.Key(E::KeyUp, row.key));
        EXPECT_EQ(row.after, s.tabs->GetSelected());
        // The starting selection was set without a notification, so what Pump delivers here stems
        // from the arrow key alone.
        EXPECT_EQ(row.changes, s.rig.Pump());
    }
}

// The menu lists the tabs in display order; the test plays the user:
// it chooses an entry or closes the menu.
TEST(TabSet, ContextMenuChoiceSelectsAndCancelChangesNothing)
{
    Scene s(0, R(0, 0, 119, 19));
    s.Start();
    // The left scroll button covers the first 10 pixels, so 20 lands 10 pixels inside tab 0.
    V const at{s.tabs->WindowPosition.x + 20, s.tabs->WindowPosition.y + 5};
    s.rig.Inject(E::RightPress, at, E::FlagRightButton);
    s.rig.Inject(E::RightRelease, at);
    auto* menu = static_cast<MMenu*>(s.tabs->ContextMenuObject.get());
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ("MTabSetContextMenu", Str(menu->ID));
    ASSERT_EQ(3, menu->GetItemCount());
    for (int p = 0; p < 3; ++p)
    {
        // An entry's value is the display position of its tab, which is what the choice reports
        // back. The content is shared with the tab and not rebuilt for the menu.
        EXPECT_EQ(p, menu->GetMenuItem(p)->Value);
        EXPECT_TRUE(menu->GetMenuItem(p)->Content.SharesDataWith(s.tabs->GetTab(p).Content));
    }
    // The user chooses the second entry.
    menu->Current = 1;
    menu->ExecuteSelected();
    s.rig.Pump();
    s.rig.Pump(); // the change the handler queued
    EXPECT_EQ(1, s.tabs->GetSelected());
    EXPECT_EQ(1, s.changes.changes);

    s.rig.Inject(E::RightPress, at, E::FlagRightButton);
    s.rig.Inject(E::RightRelease, at);
    ASSERT_NE(s.tabs->ContextMenuObject.get(), menu) << "a new menu replaces the old one";
    menu = static_cast<MMenu*>(s.tabs->ContextMenuObject.get());
    // A result of -1 with Cancel means that no entry was chosen. Both rounds of Pump are repeated,
    // so a change queued by mistake would still reach the counter.
    menu->Result = -1;
    menu->CloseMenuWindows(MModalValue::Cancel);
    s.rig.Pump();
    s.rig.Pump();
    EXPECT_EQ(1, s.tabs->GetSelected());
    EXPECT_EQ(1, s.changes.changes);
}

// Three pages in the same window: the selected one alone is visible; a
// popped-out page stays up when another tab is selected and comes back on
// Command + press.
struct Pages : Scene
{
    Pages() : Scene(1)
    {
        // Allows Command + press to pop a page out; the scenes that only select tabs leave the
        // option alone.
        tabs->Options |= MTabSet::PopOutAllowed;
        for (int i = 0; i < 3; ++i)
        {
            pages[i] = &Place(*new MControl(*rig.Window, MStringT<60>("Page")), R(0, 30, 99, 69));
            tabs->GetTab(i).AttachedControl = pages[i];
            // Set by hand to match the initial selection of tab 0, so the pages are consistent
            // before Start.
            pages[i]->Set(MControl::ControlFlag::Visible, i == 0);
        }
        Start();
    }
    // One digit per page in tab order, 1 for visible: "001" means that page 2 alone is shown.
    std::string Shown() const
    {
        std::string shown;
        for (MControl* page : pages)
            shown += page->Has(MControl::ControlFlag::Visible) ? '1' : '0';
        return shown;
    }
    // A point 12 pixels right of the tab's left edge, which is past the 3 pixels it shares with
    // the tab before it.
    V Middle(int p) { return {tabs->GetButtonRect(p).x1 + 12, 5}; }
    MControl* pages[3] = {};
};

TEST(TabSet, SelectingATabShowsOnlyItsPage)
{
    Pages s;
    EXPECT_EQ("100", s.Shown());
    for (int p : {2, 1, 0})
    {
        s.Press(s.Middle(p));
        s.Release(s.Middle(p));
        // Puts a 1 at index p of "000"; for p = 2 the expected text is "001".
        EXPECT_EQ(std::string("000").replace(std::size_t(p), 1, "1"), s.Shown()) << p;
    }
}

TEST(TabSet, AddButtonShowsOnlyTheFirstPage)
{
    Scene t(1, R(0, 0, 159, 19), 0);
    // Declared after the scene, so both pages are destroyed before the window they belong to. They
    // sit on the stack, so the order of these declarations must stay.
    MControl a(*t.rig.Window, MStringT<60>("A")), b(*t.rig.Window, MStringT<60>("B"));
    // The first page is hidden and the second left as constructed, so the states checked below are
    // those AddButton has to bring about itself.
    a.Set(MControl::ControlFlag::Visible, false);
    t.tabs->AddButton(MContent("a", MSet<char>()), &a);
    t.tabs->AddButton(MContent("b", MSet<char>()), &b);
    EXPECT_TRUE(a.Has(MControl::ControlFlag::Visible));
    EXPECT_FALSE(b.Has(MControl::ControlFlag::Visible));
}

TEST(TabSet, PoppedOutPageStaysUpAndComesBack)
{
    Pages s;
    s.Press(s.Middle(1), E::FlagLeftButton | E::FlagCommand);
    MControl& page = *s.pages[1];
    ASSERT_TRUE(s.tabs->GetTab(1).IsPoppedOut());
    EXPECT_TRUE(page.IsTopLevel()) << "a window of its own";
    EXPECT_EQ(s.rig.Window.get(), page.OwnerWindow);
    // The page carries a tag with the position of its tab while it is popped out. The dynamic_cast
    // gives null for a tag of another type, and the assertion ends the test before it is used.
    auto* tag = dynamic_cast<MTabSet::PositionTag*>(page.Tags.Get(0));
    ASSERT_NE(tag, nullptr);
    EXPECT_EQ(1, tag->Position);
    EXPECT_EQ(0, s.tabs->GetSelected()) << "popping out selects nothing";
    // Tab 0 is still selected, so this is an ordinary change of tab; page 1 has to sit it out in
    // its own window while page 2 appears in the rig's.
    s.Press(s.Middle(2));
    s.Release(s.Middle(2));
    EXPECT_EQ(2, s.tabs->GetSelected());
    EXPECT_TRUE(page.Has(MControl::ControlFlag::Visible)) << "the popped-out page stays";
    EXPECT_TRUE(s.pages[2]->Has(MControl::ControlFlag::Visible));
    // Selecting the popped-out tab brings its window up, nothing else.
    s.Press(s.Middle(1));
    EXPECT_EQ(2, s.tabs->GetSelected());
    // Command + press again puts it back, hidden as its tab is not selected.
    s.Press(s.Middle(1), E::FlagLeftButton | E::FlagCommand);
    EXPECT_FALSE(s.tabs->GetTab(1).IsPoppedOut());
    EXPECT_EQ(s.rig.Window.get(), page.Parent);
    EXPECT_EQ("001", s.Shown());
    // The window's close puts it back as well.
    s.Press(s.Middle(0), E::FlagLeftButton | E::FlagCommand);
    ASSERT_TRUE(s.tabs->GetTab(0).IsPoppedOut());
    s.pages[0]->ExecuteOnClose();
    // Closing takes effect through the queue, so the page is back in the window after the Pump and
    // need not be before it.
    s.rig.Pump();
    EXPECT_FALSE(s.tabs->GetTab(0).IsPoppedOut());
    EXPECT_EQ(s.rig.Window.get(), s.pages[0]->Parent);
    // Tab 2 is still selected, so page 0 returns hidden.
    EXPECT_EQ("001", s.Shown());
}

// Whichever goes first, a popped-out page is put back and destroyed once:
// the tab set (its tab puts the page back into the window) or the whole
// window (which then deletes the page with its other children).
TEST(TabSet, APoppedOutPageSurvivesTheTabSetAndGoesWithTheWindow)
{
    for (bool tabSetFirst : {true, false})
    {
        Pages s;
        s.Press(s.Middle(2), E::FlagLeftButton | E::FlagCommand);
        ASSERT_TRUE(s.tabs->GetTab(2).IsPoppedOut());
        MControl* const page = s.pages[2];
        bool destroyed = false;
        struct Watch : MEventTarget
        {
            bool* flag = nullptr;
            void OnDestroy(MOnNotifyParams&) { *flag = true; }
        } watch;
        watch.flag = &destroyed;
        // The page can't be asked whether it still exists once it is deleted, so its OnDestroy
        // event sets a flag that outlives it.
        page->OnDestroy.Add(&watch, &Watch::OnDestroy);
        if (tabSetFirst)
        {
            delete s.tabs;
            EXPECT_EQ(s.rig.Window.get(), page->Parent);
            EXPECT_FALSE(page->IsTopLevel());
            EXPECT_FALSE(destroyed);
        }
        // The window is destroyed by hand here and not left to the end of the scope: the flag and
        // the listener are declared after the scene and would be gone before it.
        s.rig.Window.reset();
        EXPECT_TRUE(destroyed) << (tabSetFirst ? "tab set first" : "window first");
    }
}

TEST(TabSet, SelectedPageShortcutsRunThroughPreEvent)
{
    Pages s;
    Changes keys;
    MKeyboardShortcut f5;
    f5.key = E::KeyF1 + 4;
    s.pages[1]->OnKeyboardShortcut.Add(&keys, &Changes::OnShortcut, f5);
    E down;
    down.type = E::KeyDown;
    down.key = E::KeyF1 + 4;
    // A shortcut belongs to the page of the selected tab. While tab 0 is selected the key isn't
    // taken: PreEvent returns 0 and nothing is queued.
    EXPECT_EQ(0, s.tabs->PreEvent(nullptr, down)) << "page 1 is not selected";
    s.rig.Pump();
    EXPECT_TRUE(keys.keys.empty());
    s.tabs->SetSelected(1, 0);
    EXPECT_EQ(1, s.tabs->PreEvent(nullptr, down));
    E up = down;
    up.type = E::KeyUp;
    // The release of the key is taken along with its press but doesn't trigger the shortcut again;
    // the list below holds one entry.
    EXPECT_EQ(1, s.tabs->PreEvent(nullptr, up));
    s.rig.Pump();
    EXPECT_EQ(std::vector<int>{E::KeyF1 + 4}, keys.keys);
    // The same through the window's dispatch, the tab set holding the focus.
    s.tabs->SetFocus();
    down.pos = {5, 5};
    s.rig.Inject(down);
    s.rig.Pump();
    // The second entry comes from the event injected into the window, which shows that the
    // dispatch consults PreEvent of the focused tab set.
    EXPECT_EQ(2u, keys.keys.size());
}

// A page that throws as soon as it is hidden, which puts the exception in the middle of the pass
// that switches pages. Other events go to the base class, so it can be laid out and shown
// normally.
class ThrowingPage : public MControl
{
public:
    using MControl::MControl;
    int Event(MSystemEventParams const& event) override
    {
        if (event.type == E::ControlHidden)
            throw std::runtime_error("page");
        return MControl::Event(event);
    }
};

TEST(TabSet, ActualiseReportsAnUnexpectedExceptionAndIsNotReentered)
{
    Scene s(1);
    auto& page = Place(*new ThrowingPage(*s.rig.Window, MStringT<60>("P")), R(0, 30, 99, 69));
    s.tabs->GetTab(0).AttachedControl = &page;
    s.Start();
    MFatalExceptionLog log;
    // Leaving tab 0 hides its page, which throws. The exception must not get out of SetSelected;
    // it has to arrive in the log as a single text.
    s.tabs->SetSelected(1, 1);
    ASSERT_EQ(1u, log.Texts().size());
    EXPECT_EQ("SYSTEM EXCEPTION! MTabSet::Actualise", log.Texts()[0]);
    // The depth must return to 0 although the pass was cut short by an exception. If it stayed at
    // 1, later calls would return without doing anything, as the next step shows.
    EXPECT_EQ(0, s.tabs->ActualiseDepth);
    // While one pass runs, another does nothing.
    s.tabs->ActualiseDepth = 1;
    page.Set(MControl::ControlFlag::Visible, true);
    s.tabs->Actualise();
    EXPECT_TRUE(page.Has(MControl::ControlFlag::Visible));
    s.tabs->ActualiseDepth = 0;
}

TEST(TabSet, EnableSwitchTogglesTheFlagAndIsAnnounced)
{
    Scene s(1);
    char flag = 1;
    // The flag is attached before Start, so that the switch and its container are there once the
    // scene is up. The tab set keeps the address and the switch writes through it.
    s.tabs->GetTab(1).EnableFlag = &flag;
    s.tabs->OnEnable.Add(&s.changes, &Changes::OnEnable);
    s.Start();
    MTabSet::Button& tab = s.tabs->GetTab(1);
    ASSERT_NE(tab.EnableButton, nullptr);
    EXPECT_EQ("Enable", Str(tab.EnableButton->ID));
    EXPECT_EQ("TabContainer", Str(tab.TabContainer->ID));
    EXPECT_TRUE(tab.TabContainer->Has(MControl::ControlFlag::OverlayControl));
    // The two states differ in their alpha: 60 for the dimmed picture when off and 255 for the
    // full one when on.
    EXPECT_EQ(60, tab.EnableButton->Content.GetData()->ImageAlpha);
    EXPECT_EQ(255, tab.EnableButton->SwitchedContent.GetData()->ImageAlpha);
    EXPECT_TRUE(tab.EnableButton->IsSwitched()) << "bound to the flag";
    EXPECT_EQ(s.tabs->GetTab(0).EnableButton, nullptr) << "only tabs with a flag";
    // The container sits at the tab's right end.
    MRectT<int> const r = s.tabs->GetButtonRect(1);
    int const cw = tab.TabContainer->MinimalSize.x;
    // The container ends 7 pixels, the right metric, before the tab's last column. Both ends of a
    // rectangle are included, so a span from x2 - 7 - cw to x2 - 7 is cw + 1 wide, and the height
    // gets its + 1 for the same reason.
    EXPECT_EQ(V(r.x2 - Right - cw, r.y1), tab.TabContainer->Position);
    EXPECT_EQ(V(cw + 1, r.y2 - r.y1 + 1), tab.TabContainer->Size);
    // A click on the switch toggles the flag and queues the enable event.
    tab.EnableButton->Click({0, 0});
    // Two rounds again: the first handles the click of the switch, the second the enable event
    // that its handler queues.
    s.rig.Pump();
    s.rig.Pump();
    EXPECT_EQ(0, flag);
    EXPECT_EQ(std::vector<int>{1}, s.changes.enabled);
    // A double click on the tab toggles it back.
    s.rig.Inject(E::LeftDoubleClick, {s.tabs->WindowPosition.x + r.x1 + L + 2, 5}, E::FlagLeftButton);
    s.rig.Pump();
    EXPECT_EQ(1, flag);
    EXPECT_EQ((std::vector<int>{1, 1}), s.changes.enabled);

    // A further button in the container comes after a 6 x 6 spacer.
    auto* extra = new MButton(*tab.TabContainer, MStringT<60>("Extra"));
    s.tabs->AddTabContainerButton(tab, *extra, 1);
    // The layout holds the switch, the spacer and the new button, while ContainerButtons counts 2
    // at the end because the spacer is no button.
    ASSERT_EQ(3, tab.ContainerLayout->controls.GetCount());
    MControl* spacer = tab.ContainerLayout->controls[1];
    EXPECT_EQ(V(6, 6), spacer->MinimalClientSize);
    EXPECT_EQ(V(0, 0), spacer->LayoutRatio);
    EXPECT_EQ(extra, tab.ContainerLayout->controls[2]);
    EXPECT_EQ(MControlType::NoBackground, extra->ControlType);
    EXPECT_EQ(0, extra->PressedAlpha);
    EXPECT_EQ(0, extra->LayoutRatio.x);
    EXPECT_EQ(2, tab.ContainerButtons.GetCount());
}

// With the control type "nobackground" the area is tinted with the shape
// colour at alpha (a 30 + 30) >> 8 and the selected cell filled with the
// full colour; with "tabset" the style paints each cell, the selected one
// last.
TEST(TabSet, PaintTintsTheAreaAndPaintsTheSelectedTabLast)
{
    Scene s(1);
    // The style answers with the same colour whatever it is asked for, so each difference between
    // the pixels comes from the alpha the tab set paints with.
    s.rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(200, 100, 0, 255);
    };
    MXmlItem definition(MStringT<60>("tabset"));
    definition.SetAttribute(MStringAndHashT<24>(MStringT<24>("controltype")), MVariant(MStringT<60>("nobackground")));
    s.tabs->LoadDefinition(definition);
    ASSERT_EQ(MControlType::NoBackground, s.tabs->ControlType);
    s.Start();
    s.tabs->SetSelected(1, 0);
    s.rig.Clear = MColor(0, 0, 0, 255);
    s.rig.Paint();
    // alpha 30 of (200, 100, 0) over black: k = 31, d (255 - k) + x k >> 8.
    int const k = ((((255 * 30 + 30) >> 8) + 1) * 255) >> 8;
    MColor const tint((200 * k) >> 8, (100 * k) >> 8, 0, 255);
    MColor const at = s.rig.Pixel(5, 15);
    EXPECT_EQ(tint.R, at.R);
    EXPECT_EQ(tint.G, at.G);
    MColor const selected = s.rig.Pixel(s.tabs->GetButtonRect(1).x1 + 1, 15);
    EXPECT_EQ(200, selected.R) << "the selected cell in the full colour";
    // Where tabs 0 and 1 overlap, the selected tab wins.
    EXPECT_EQ(200, s.rig.Pixel(s.tabs->GetButtonRect(0).x2, 15).R);
}

class RecordingTabSet : public MTabSet
{
public:
    using MTabSet::MTabSet;
    // Notes position and state and then paints as usual, so the order is recorded without changing
    // the picture.
    void PaintItemContent(MDrawer& drawer, int position, MRectT<int> rect, MControlState::Set state) override
    {
        painted.push_back(position);
        states.push_back(state);
        MTabSet::PaintItemContent(drawer, position, rect, state);
    }
    std::vector<int> painted;
    std::vector<int> states;
};

// The selected tab is painted after its neighbours; only the hot tab
// carries the highlighted state.
TEST(TabSet, SelectedTabIsPaintedLastAndTheHotTabHighlighted)
{
    MControlTestRig rig({200, 40});
    auto& tabs = Place(*new RecordingTabSet(*rig.Window, MStringT<60>("T"), 1), R(0, 0, 159, 19));
    for (char const* text : {"a", "b", "c"})
        tabs.AddButton(MContent(text, MSet<char>()), nullptr);
    rig.Initialize();
    tabs.SetSelected(1, 0);
    tabs.HotTab = 2;
    // Forgets whatever Initialize may have painted, so the order below is that of one Paint. The
    // states are not cleared; their count of 3 also shows that nothing was painted earlier.
    tabs.painted.clear();
    rig.Paint();
    EXPECT_EQ((std::vector<int>{0, 2, 1}), tabs.painted);
    ASSERT_EQ(3u, tabs.states.size());
    EXPECT_EQ(0, tabs.states[0] & MControlState::Highlighted);
    // The states are indexed by painting order, not by tab: entry 1 belongs to position 2, the hot
    // tab, and entry 2 to the selected tab.
    EXPECT_NE(0, tabs.states[1] & MControlState::Highlighted);
    EXPECT_EQ(0, tabs.states[2] & MControlState::Highlighted);
}

TEST(TabSet, HoveredTabIsHighlighted)
{
    Scene s(1);
    s.Start();
    // The tab set lies at the window's origin, so a tab's rectangle serves as window coordinates
    // without adding a position.
    s.rig.Inject(E::MouseMove, {s.tabs->GetButtonRect(2).x1 + 10, 5});
    EXPECT_EQ(2, s.tabs->HotTab);
    int cursor = s.tabs->GetCursor({s.tabs->GetButtonRect(2).x1 + 10, 5}, nullptr);
    EXPECT_EQ(MStdCursor::Link, cursor);
    // A point inside the 200 x 80 window but outside the tab set, whose area ends at (159, 19).
    // HotTab then has to fall back to -1, its value for no tab.
    s.rig.Inject(E::MouseMove, {190, 70});
    EXPECT_EQ(-1, s.tabs->HotTab);
}

class Reorders : public MEventTarget
{
public:
    // The item is a pair of display positions: x is where the tab was and y where it went.
    void OnReorder(MOnItemParams<MVector2DT<int>>& params) { moves.push_back(params.Item); }
    std::vector<V> moves;
};

// With a display order, dragging a pressed tab over another moves it there
// and selects it; display positions then show the tabs in the new order.
TEST(TabSet, DraggingATabReordersTheDisplay)
{
    Scene s(1);
    // Entry i holds the number of the tab shown at position i. The tab set works on this vector
    // itself, so the test can read the new order from it after the drag.
    std::vector<int> order{0, 1, 2};
    s.tabs->DisplayOrder = &order;
    Reorders reorders;
    s.tabs->OnReorder.Add(&reorders, &Reorders::OnReorder);
    s.Start();
    // Both points are fixed before the drag, since the rectangles change as soon as the tabs are
    // reordered.
    V const first{s.tabs->GetButtonRect(0).x1 + 10, 5};
    V const last{s.tabs->GetButtonRect(2).x2 - 5, 5};
    s.Press(first);
    EXPECT_EQ(MStdCursor::Move, s.tabs->GetCursor(first, nullptr));
    // A single jump from the first tab to the last. It takes tab 0 from position 0 to 2 in one
    // move and not by way of position 1, so one event with (0, 2) is expected; the held button is
    // what makes the movement a drag.
    s.rig.Inject(E::MouseMove, {s.tabs->WindowPosition.x + last.x, last.y}, E::FlagLeftButton);
    EXPECT_EQ((std::vector<int>{1, 2, 0}), order);
    ASSERT_EQ(1u, reorders.moves.size());
    EXPECT_EQ(V(0, 2), reorders.moves[0]);
    EXPECT_EQ(2, s.tabs->GetSelected());
    // GetTab takes a display position, while Tabs keeps the tabs in the order they were added; the
    // two agree only as long as the order is 0, 1, 2.
    EXPECT_EQ(&s.tabs->GetTab(2), s.tabs->Tabs[0]) << "position 2 shows tab 0";
    s.Release(last);
    s.rig.Inject(E::MouseMove, {s.tabs->WindowPosition.x + first.x, first.y});
    EXPECT_EQ(1u, reorders.moves.size()) << "no drag after the release";
}

TEST(TabSet, DefinitionItemsFitAllAndHelp)
{
    Scene s(1, R(0, 0, 159, 19), 0);
    MXmlItem item(MStringT<60>("tabset"));
    // The entries are read from a sub item named "items", one tab for each child, with its "text"
    // as the content. Tabs made this way have no page attached.
    MXmlItem* items = item.AddSubItem(MStringT<60>("items"));
    for (char const* text : {"One", "Two", "Three"})
        items->AddSubItem(MStringT<60>("item"))
            ->SetAttribute(MStringAndHashT<24>(MStringT<24>("text")), MVariant(MStringT<60>(text)));
    s.tabs->LoadDefinition(item);
    ASSERT_EQ(3, s.tabs->GetCount());
    EXPECT_EQ("Three", Str(s.tabs->GetTab(2).Content.GetText()));
    EXPECT_EQ(nullptr, s.tabs->GetTab(2).AttachedControl);
    // FitAll was given to the constructor, and a definition without the attribute leaves it set.
    EXPECT_NE(0, s.tabs->Options & MTabSet::FitAll);
    EXPECT_EQ(0, s.tabs->DetectResizability());
    item.SetAttribute(MStringAndHashT<24>(MStringT<24>("fitallbuttons")), MVariant(0));
    // The second load carries no entries, so it tests the attribute by itself. The three tabs have
    // to survive: a definition without items doesn't empty the tab set.
    item.DeleteAllSubItems();
    s.tabs->LoadDefinition(item);
    EXPECT_EQ(0, s.tabs->Options & MTabSet::FitAll);
    EXPECT_EQ(3, s.tabs->GetCount());

    MXmlItem page(MStringT<60>("page"));
    s.tabs->GetHelpInfo(page);
    EXPECT_TRUE(s.tabs->HasHelpInfo());
    EXPECT_EQ("Tab-set",
              Str(page.GetAttribute(MStringAndHashT<24>(MStringT<60>(MControl::HelpInfoControlName)), MStringT<60>())));
    EXPECT_EQ(4, page.GetSubItemCount());
    // GetNext is called twice from the first sub item, so this reads the third of the four help
    // entries.
    EXPECT_EQ("<control>Left and Right arrows</control> select the neighbouring tab.",
              Str(page.GetFirstSubItem()->GetNext()->GetNext()->GetValue().GetString()));
}
} // namespace MTabSetTest
