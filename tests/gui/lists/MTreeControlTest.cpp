// The tree control on the control test rig: the definition's rows and hit
// tests against the rows tree_reference.py flattened from the same
// definition, keys, clicks and the wheel, painting only the rows that meet
// the clip, the row arithmetic for small windows, the view state through
// the window-state form, and the help page.
#include "lists/MTreeControl.h"

#include "controls/MScrollBar.h"
#include "lists/MTreeControlFixture.h"
#include "streams/MMemoryStream.h"
#include "support/gui/MControlTestRig.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MTreeControlTest
{
using namespace MTreeControlFixture;
using E = MSystemEventParams;
using V = MVector2DT<int>;
using Item = MTreeControlItem;

// A tree that writes down every row it paints with the clip it had.
class RecordingTree : public MTreeControl
{
public:
    using MTreeControl::MTreeControl;
    // Notes the row before handing it to the base class, so the clip written down is the one the
    // row was given, whatever the real painting does to it later. The base still paints, which is
    // why the style's call list fills as well.
    void PaintItem(MDrawer& drawer, MRectT<int> rect, MRectT<int> const& client, Item* item) override
    {
        painted.push_back(Text(item) + " | " + TreePaintStyle::Rect(rect) + " | " +
                          TreePaintStyle::Rect(drawer.GetClipRect()));
        MTreeControl::PaintItem(drawer, rect, client, item);
    }
    // Grows with each paint until a test clears it. An entry reads "text | row rectangle | clip
    // rectangle", in paint order.
    std::vector<std::string> painted;
};

// The owner's side of the notifications.
struct Listener : MEventTarget
{
    // The counters move when a queued notification is delivered, so a test calls rig.Pump() before
    // it reads them.
    void Selection(MOnNotifyParams&) { ++selections; }
    void FirstVisible(MOnNotifyParams&) { ++firstVisible; }
    // Keeps the item's text and not its pointer, so the record stays readable after the item is
    // deleted.
    void Check(MOnItemParams<Item*>& params) { checks.push_back(Text(params.Item)); }
    void Open(MOnItemParams<Item*>& params) { opens.push_back(Text(params.Item)); }
    int selections = 0;
    int firstVisible = 0;
    std::vector<std::string> checks;
    std::vector<std::string> opens;
};

// Rows of 16 pixels, check boxes of 9, a scroll bar 12 pixels wide on the
// right of a tree filling the rig's window.
struct Scene
{
    // Builds the scene in a fixed order: the style metrics, the window flags, the tree with its
    // size and definition, the window's initialisation, and the listener last.
    explicit Scene(std::string const& definition, V size = V(160, 240)) : rig(size)
    {
        // The metrics are in place before the tree is made, because the tree is expected to take
        // its row height of 16 from the style at construction. The pixel positions in the tests
        // below rest on these two numbers.
        style.Metrics[MStyleMetrics::DefaultTreeItemHeight] = 16;
        style.Metrics[MStyleMetrics::TreeItemCheckBoxSize] = 9;
        rig.Window->SetStyle(&style);
        // This flag and EnableSaveState on the tree serve the view-state test, which saves and
        // loads through the window and not by calling the tree.
        rig.Window->Set(MControl::WindowFlag::SaveSubControlState, true);
        tree = new RecordingTree(*rig.Window, MStringT<60>("Tree"));
        // With automatic sizing off the tree keeps the size the test asked for, so a height of 64
        // gives exactly 4 rows of 16.
        tree->Set(MControl::ControlFlag::AutoSize, false);
        tree->Set(MControl::WindowFlag::EnableSaveState, true);
        tree->Size = size;
        tree->ScrollBar->MinimalClientSize = V(12, 0);
        // The parsed element lives until the end of the constructor, so the tree has to take what
        // it needs from it during LoadDefinition.
        std::unique_ptr<MXmlItem> element = Parse(definition);
        tree->LoadDefinition(*element);
        tree->DetectMinimalSize();
        rig.Initialize();
        // The listener is connected after loading and initialisation, so the tests count what
        // follows from their own actions.
        tree->OnSelectionChange.Add(&listener, &Listener::Selection);
        tree->OnFirstVisibleChange.Add(&listener, &Listener::FirstVisible);
        tree->OnItemCheck.Add(&listener, &Listener::Check);
        tree->OnItemOpen.Add(&listener, &Listener::Open);
    }
    // The window has to go first. Members are destroyed in reverse order, so without this line the
    // listener would die before the window in the rig that holds the tree connected to it. The
    // style is declared before the rig and outlives both in any case.
    ~Scene() { rig.Window.reset(); }

    // Searches from the current root by text, closed branches included, so it also finds items
    // that have no row at the moment.
    Item* At(std::string const& text) { return Find(tree->GetRoot(), text); }
    std::string Selected() const { return Text(tree->GetSelectedItem()); }
    std::vector<std::string> Rows() const
    {
        std::vector<std::string> rows;
        // Rows are numbered from 0, and a null item past the last shown row ends the loop. A tree
        // with nothing to show therefore gives an empty list.
        for (int i = 0; Item* item = tree->NthVisibleItem(i); ++i)
            rows.push_back(Text(item));
        return rows;
    }
    // Control-local points of an item's row: its check box, its opener
    // column and its content.
    V CheckPoint(Item* item)
    {
        // Aims at the middle of the check box. A column is 14 pixels wide after a margin of 2, and
        // a shown root pushes the items one column to the right. For "Alpha two", level 2 under a
        // shown root, the column is 3 and x is x1 + 2 + 42 + 4 = x1 + 48, inside the box painted
        // from x1 + 44 to x1 + 52. The 8 is half a row.
        MRectT<int> rect;
        tree->GetItemRect(item, rect);
        int const column = item->Level + (tree->HasTreeFlag(MTreeControlCore::TreeFlag::ShowRoot) ? 1 : 0);
        return V(tree->ClientRect.x1 + 2 + column * 14 + 4, rect.y1 + 8);
    }
    // One column left of the check box. For "Alpha two" that is x1 + 34, inside its opener, which
    // is painted from x1 + 31 to x1 + 40.
    V OpenerPoint(Item* item) { return Shift(CheckPoint(item), -14); }
    // Far enough right to be past the check box, so a press here counts as one on the row itself.
    V ContentPoint(Item* item) { return Shift(CheckPoint(item), 40); }
    static V Shift(V p, int dx) { return V(p.x + dx, p.y); }
    // Takes a point in the tree's own coordinates and adds the tree's window position, since the
    // event carries window coordinates. Returns the tree's answer: 1 where it used the event, 0
    // where it did not.
    int Event(E::Type type, V local, int wheel = 0, std::uint8_t flags = 0)
    {
        E event;
        event.type = type;
        event.pos = V(local.x + tree->WindowPosition.x, local.y + tree->WindowPosition.y);
        event.wheel = wheel;
        event.flags = flags;
        return tree->Event(event);
    }
    // Sends one half of a key stroke. A test that wants the release as well calls it again with
    // KeyUp.
    int Key(int key, E::Type type = E::KeyDown)
    {
        E event;
        event.type = type;
        event.key = key;
        return tree->Event(event);
    }

    TreePaintStyle style;
    MControlTestRig rig;
    RecordingTree* tree = nullptr;
    Listener listener;
};

// The attributes go into the tag as they are, so the caller writes them complete with their
// quotes. Two empty strings give a tree definition without items.
std::string Definition(std::string const& attributes, std::string const& items)
{
    return "<treecontrol " + attributes + ">" + items + "</treecontrol>";
}

Reference const& Ref()
{
    // Loaded on the first call and then shared by the tests of this run, so it is const and nobody
    // may change it.
    static Reference const reference = LoadReference();
    return reference;
}

TEST(TreeControl, DefinitionRowsAndHitTestsMatchTheFlattenedReference)
{
    ASSERT_TRUE(Ref().ok) << DRIFT_TREE_REFERENCE;
    for (Case const& c : Ref().cases)
    {
        std::string attributes = "showroot=\"" + std::to_string(c.showRoot) + "\" itemchecks=\"1\"";
        // A dash means that the case has no "open" attribute at all, which is different from
        // open="0": without it the items keep the states the definition gives them.
        if (c.open != '-')
            attributes += std::string(" open=\"") + c.open + "\"";
        SCOPED_TRACE(attributes);
        Scene scene(Definition(attributes, Ref().xml));
        std::vector<std::string> expected;
        for (Case::Row const& row : c.rows)
            expected.push_back(row.text);
        EXPECT_EQ(scene.Rows(), expected);
        // TotalRows counts the shown rows and leaves out items under a closed branch. The
        // reference rows are flattened the same way, so the two sizes must agree.
        EXPECT_EQ(scene.tree->TotalRows, int(c.rows.size()));
        for (std::size_t i = 0; i < c.rows.size(); ++i)
            EXPECT_EQ(scene.tree->NthVisibleItem(int(i))->Level, c.rows[i].level) << i;
        MRectT<int> const client = scene.tree->ClientRect;
        for (Case::Hit const& hit : c.hits)
        {
            // The reference gives its hit points relative to the corner of the client area, so
            // they are moved by that corner before the tree is asked.
            V const p(client.x1 + hit.x, client.y1 + hit.y);
            EXPECT_EQ(Text(scene.tree->IsPointOpener(p)), hit.opener) << hit.x << "," << hit.y;
            EXPECT_EQ(Text(scene.tree->IsPointCheckBox(p)), hit.check) << hit.x << "," << hit.y;
            // A dash is the text for no item. The cursor has to be the link cursor exactly where
            // an opener or a check box is hit, and some other cursor elsewhere on the row.
            bool const link = hit.opener != "-" || hit.check != "-";
            EXPECT_EQ(scene.tree->GetCursor(p, nullptr) == MStdCursor::Link, link) << hit.x << "," << hit.y;
        }
    }
}

TEST(TreeControl, WithoutAnItemTheRootIsEmptyAndWithoutTheRootNothingMoves)
{
    // One GUI module at a time.
    {
        Scene shown(Definition("", ""));
        ASSERT_NE(shown.tree->GetRoot(), nullptr);
        EXPECT_EQ(shown.tree->GetRoot()->GetChildren().GetCount(), 0);
        // A definition without items still gets a root, with an empty text. As the root is shown,
        // that makes one row whose text is the empty string, not an empty list.
        EXPECT_EQ(shown.Rows(), std::vector<std::string>{""});
        EXPECT_EQ(shown.tree->GetSelectedItem(), shown.tree->GetRoot());
    }

    Scene hidden(Definition("showroot=\"0\"", ""));
    EXPECT_TRUE(hidden.Rows().empty());
    EXPECT_EQ(hidden.tree->TotalRows, 0);
    // There is no row to move to, yet the tree still takes the key and answers 1.
    EXPECT_EQ(hidden.Key(E::KeyArrowDown), 1);
    EXPECT_EQ(hidden.Key(E::KeyArrowUp), 1);
    // With the scroll bar hidden the wheel goes the way that moves the selection, which here has
    // no item to start from or to reach.
    hidden.tree->ScrollBar->SetVisible(0);
    EXPECT_EQ(hidden.Event(E::Wheel, V(10, 10), -120), 1);
    EXPECT_EQ(hidden.tree->GetSelectedItem(), nullptr);
    hidden.rig.Paint();
    EXPECT_TRUE(hidden.tree->painted.empty());
}

TEST(TreeControl, OpenZeroClosesOnlyTheTopLevelItems)
{
    Scene scene(Definition("open=\"0\"", Ref().xml));
    // "Alpha", "Beta" and "Gamma" are closed, while the root above them stays open.
    EXPECT_EQ(scene.Rows(), (std::vector<std::string>{"Root", "Alpha", "Beta", "Gamma"}));
    EXPECT_TRUE(scene.At("Alpha two")->IsOpen());
    EXPECT_FALSE(scene.At("Alpha one")->IsOpen());
    // Opening "Alpha" brings back "Alpha two a" along with its parent, which shows that "Alpha
    // two" kept its own open state below the closed item.
    scene.tree->ToggleOpenItem(scene.At("Alpha"));
    EXPECT_EQ(scene.Rows(),
              (std::vector<std::string>{"Root", "Alpha", "Alpha one", "Alpha two", "Alpha two a", "Beta", "Gamma"}));
}

// Deleting an item with its branch: a selection on or below it passes to
// the last shown item of the previous sibling's branch, else to the parent;
// deleting the root leaves an empty tree.
TEST(TreeControl, DeletingABranchPassesTheSelectionBackwards)
{
    struct Row
    {
        // The selection before, the item deleted and the selection expected afterwards, followed
        // by the selection notifications and the rows that are left.
        std::string selected, deleted, after;
        int selections;
        std::vector<std::string> rows;
    };
    // In the first case "Alpha one" is closed, so it is itself the last shown item of its branch.
    // Deleting "Beta" goes deeper, since "Alpha" is open and its branch ends in "Alpha two a".
    // "Alpha one" has no previous sibling, so its parent takes over. A selected "Beta" is
    // untouched by the deletion of "Gamma", hence no notification there.
    std::vector<Row> const rows = {
        {"Alpha two a",
         "Alpha two",
         "Alpha one",
         1,
         {"Root", "Alpha", "Alpha one", "Beta", "Gamma", "Gamma one", "Gamma one a"}},
        {"Gamma one a", "Gamma", "Beta", 1, {"Root", "Alpha", "Alpha one", "Alpha two", "Alpha two a", "Beta"}},
        {"Alpha one",
         "Alpha one",
         "Alpha",
         1,
         {"Root", "Alpha", "Alpha two", "Alpha two a", "Beta", "Gamma", "Gamma one", "Gamma one a"}},
        {"Beta",
         "Beta",
         "Alpha two a",
         1,
         {"Root", "Alpha", "Alpha one", "Alpha two", "Alpha two a", "Gamma", "Gamma one", "Gamma one a"}},
        {"Beta", "Gamma", "Beta", 0, {"Root", "Alpha", "Alpha one", "Alpha two", "Alpha two a", "Beta"}},
        {"Alpha", "Root", "-", 1, {}},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.deleted);
        Scene scene(Definition("", Ref().xml));
        scene.tree->SetSelectedItem(scene.At(r.selected), 0);
        // Delivers whatever the setup has queued before the counter is cleared, so the count below
        // belongs to the deletion alone.
        scene.rig.Pump();
        scene.listener.selections = 0;
        scene.tree->DeleteItem(scene.At(r.deleted), 1);
        scene.rig.Pump();
        EXPECT_EQ(scene.Selected(), r.after);
        EXPECT_EQ(scene.listener.selections, r.selections);
        EXPECT_EQ(scene.Rows(), r.rows);
        // At() searches from the root, and this case has no root left, so the root pointer itself
        // is compared.
        if (r.deleted == "Root")
        {
            EXPECT_EQ(scene.tree->GetRoot(), nullptr);
        }
        else
        {
            EXPECT_EQ(scene.At(r.deleted), nullptr);
        }
    }
}

// Keys and clicks on the reference tree (check boxes on unless a case turns
// them off), from a selected item: the selection, one item's check and open
// state afterwards, and the notifications queued.
TEST(TreeControl, KeysAndClicksActOnTheSelectionChecksAndOpeners)
{
    enum Action
    {
        Key,
        ClickCheck,
        ClickOpener,
        ClickRow,
        DoubleClickRow
    };
    struct Row
    {
        char const* what;
        int showRoot;
        int checkBoxes;
        char const* from;
        Action action;
        int key;        // Key
        // Empty for the key cases, which act on the selection and need no point to click.
        char const* on; // the clicked item
        char const* selected;
        // Often a different item from the selected one, so that a click can be shown to change its
        // target and leave the selection where it was.
        char const* item; // the item whose states follow
        int check;
        bool open;
        // Opening or closing an item is expected to queue one selection notification even where
        // the selection stays, as in "opening by the opener". A double click on an unselected row
        // gives 2: one for the press that selects and one for the opening.
        int selections;
        int checks;
        int opens;
    };
    // The window is 240 high and holds 15 rows, more than the 9 there are, so nothing scrolls and
    // a page key runs into the end of the list. "Alpha" starts checked, so Space takes it from 1
    // to 0, while "Alpha one" starts at 0. "Gamma" has no check box of its own, and with check
    // boxes off "Alpha" keeps its 1 while Space closes it.
    Row const rows[] = {
        {"a disabled item's check box does nothing", 1, 1, "Root", ClickCheck, 0, "Beta", "Root", "Beta", 0, false, 0,
         0, 0},
        {"a disabled item can still be selected", 1, 1, "Root", ClickRow, 0, "Beta", "Beta", "Beta", 0, false, 1, 0, 0},
        {"a check box click toggles", 1, 1, "Root", ClickCheck, 0, "Alpha one", "Root", "Alpha one", 1, false, 0, 1, 0},
        {"Space toggles the check", 1, 1, "Alpha", Key, E::KeySpace, "", "Alpha", "Alpha", 0, true, 0, 1, 0},
        {"Space without a check box opens or closes", 1, 1, "Gamma", Key, E::KeySpace, "", "Gamma", "Gamma", 0, false,
         1, 0, 1},
        {"Space with check boxes off opens or closes", 1, 0, "Alpha", Key, E::KeySpace, "", "Alpha", "Alpha", 1, false,
         1, 0, 1},
        {"closing moves a selection below to the item", 1, 1, "Alpha two a", ClickOpener, 0, "Alpha", "Alpha", "Alpha",
         1, false, 1, 0, 1},
        {"opening by the opener", 1, 1, "Root", ClickOpener, 0, "Beta", "Root", "Beta", 0, true, 1, 0, 1},
        {"Return opens the selection", 1, 1, "Alpha one", Key, E::KeyReturn, "", "Alpha one", "Alpha one", 0, true, 1,
         0, 1},
        {"a double click selects and opens", 1, 1, "Root", DoubleClickRow, 0, "Alpha one", "Alpha one", "Alpha one", 0,
         true, 2, 0, 1},
        {"Up at the top stays", 1, 1, "Root", Key, E::KeyArrowUp, "", "Root", "Root", 0, true, 0, 0, 0},
        {"Up never reaches the hidden root", 0, 1, "Alpha", Key, E::KeyArrowUp, "", "Alpha", "Alpha", 1, true, 0, 0, 0},
        {"Down steps over a closed branch", 1, 1, "Alpha one", Key, E::KeyArrowDown, "", "Alpha two", "Alpha one", 0,
         false, 1, 0, 0},
        {"Page Up near the top stops at the first item", 1, 1, "Alpha two", Key, E::KeyPageUp, "", "Root", "Root", 0,
         true, 1, 0, 0},
        {"Page Up with the root hidden stops below it", 0, 1, "Alpha two", Key, E::KeyPageUp, "", "Alpha", "Alpha", 1,
         true, 1, 0, 0},
        {"Page Up at the top still notifies", 0, 1, "Alpha", Key, E::KeyPageUp, "", "Alpha", "Alpha", 1, true, 1, 0, 0},
        {"Page Down stops at the last item", 1, 1, "Beta", Key, E::KeyPageDown, "", "Gamma one a", "Gamma", 0, true, 1,
         0, 0},
        {"End selects the last item", 1, 1, "Root", Key, E::KeyEnd, "", "Gamma one a", "Gamma", 0, true, 1, 0, 0},
        {"Home selects the first shown item", 0, 1, "Gamma", Key, E::KeyHome, "", "Alpha", "Alpha", 1, true, 1, 0, 0},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.what);
        Scene scene(Definition("showroot=\"" + std::to_string(r.showRoot) + "\" itemchecks=\"" +
                                   std::to_string(r.checkBoxes) + "\"",
                               Ref().xml));
        // The counters are not cleared after this, so the expected counts also demand that
        // selecting with 0 notifies nobody: "Up at the top stays" expects 0 selections in all.
        scene.tree->SetSelectedItem(scene.At(r.from), 0);
        scene.rig.Pump();
        Item* const on = r.on[0] != 0 ? scene.At(r.on) : nullptr;
        switch (r.action)
        {
        case Key:
            EXPECT_EQ(scene.Key(r.key), 1);
            // The release of a key the tree uses is taken as well. For a key it does not use, the
            // next test expects 0.
            EXPECT_EQ(scene.Key(r.key, E::KeyUp), 1);
            break;
        case ClickCheck:
            EXPECT_EQ(scene.Event(E::LeftPress, scene.CheckPoint(on)), 1);
            break;
        case ClickOpener:
            EXPECT_EQ(scene.Event(E::LeftPress, scene.OpenerPoint(on)), 1);
            break;
        case ClickRow:
            EXPECT_EQ(scene.Event(E::LeftPress, scene.ContentPoint(on)), 1);
            break;
        case DoubleClickRow:
            // The double click follows an ordinary press, which is what selects the row.
            EXPECT_EQ(scene.Event(E::LeftPress, scene.ContentPoint(on)), 1);
            EXPECT_EQ(scene.Event(E::LeftDoubleClick, scene.ContentPoint(on)), 1);
            break;
        }
        // The notifications are queued by the actions, so they have to be delivered before the
        // counts are compared.
        scene.rig.Pump();
        EXPECT_EQ(scene.Selected(), r.selected);
        EXPECT_EQ(scene.At(r.item)->GetCheck(), r.check);
        EXPECT_EQ(scene.At(r.item)->IsOpen(), r.open);
        EXPECT_EQ(scene.listener.selections, r.selections);
        EXPECT_EQ(int(scene.listener.checks.size()), r.checks);
        EXPECT_EQ(int(scene.listener.opens.size()), r.opens);
    }
}

TEST(TreeControl, LeftAndRightAndOtherKeysGoToTheControl)
{
    Scene scene(Definition("", Ref().xml));
    scene.tree->SetSelectedItem(scene.At("Alpha"), 0);
    scene.Key(E::KeyArrowLeft);
    scene.Key(E::KeyArrowRight);
    scene.Key('A');
    EXPECT_EQ(scene.Selected(), "Alpha");
    EXPECT_TRUE(scene.At("Alpha")->IsOpen());
    // The tree does not claim the release of a letter key.
    EXPECT_EQ(scene.Key('A', E::KeyUp), 0);
}

TEST(TreeControl, TheWheelScrollsWhileTheScrollBarShowsElseMovesTheSelection)
{
    // 4 rows of 9 shown items.
    Scene scene(Definition("", Ref().xml), V(160, 64));
    ASSERT_EQ(scene.tree->VisibleRows, 4);
    // The first half of the test depends on this: with the bar showing, the wheel must move the
    // rows and leave the selection on "Root".
    ASSERT_TRUE(scene.tree->ScrollBar->IsShowing());
    EXPECT_EQ(scene.Event(E::Wheel, V(10, 10), -120), 1);
    EXPECT_EQ(scene.Selected(), "Root");
    EXPECT_NE(scene.tree->GetFirstVisibleItem(), scene.tree->GetRoot()) << "scrolled";

    // With a modifier the tree leaves the wheel alone.
    Item* const top = scene.tree->GetFirstVisibleItem();
    // The modifiers are tried one at a time, and any one of them must be enough to keep both the
    // first row and the selection in place.
    for (std::uint8_t modifier : {E::FlagCommand, E::FlagOption, E::FlagShift})
    {
        scene.Event(E::Wheel, V(10, 10), -120, modifier);
        EXPECT_EQ(scene.tree->GetFirstVisibleItem(), top);
        EXPECT_EQ(scene.Selected(), "Root");
    }

    scene.tree->ScrollBar->SetVisible(0);
    scene.tree->SetSelectedItem(scene.At("Alpha"), 0);
    // Three times the amount used above, still a single step down. In the steps after it only the
    // sign counts: 1 goes up by one row and 0 moves nothing.
    EXPECT_EQ(scene.Event(E::Wheel, V(10, 10), -360), 1);
    EXPECT_EQ(scene.Selected(), "Alpha one") << "one step whatever the amount";
    EXPECT_EQ(scene.Event(E::Wheel, V(10, 10), 1), 1);
    EXPECT_EQ(scene.Selected(), "Alpha");
    EXPECT_EQ(scene.Event(E::Wheel, V(10, 10), 0), 1);
    EXPECT_EQ(scene.Selected(), "Alpha");
}

TEST(TreeControl, EndShowsTheLastPageAndTheScrollBarFollows)
{
    Scene scene(Definition("", Ref().xml), V(160, 64));
    scene.Key(E::KeyEnd);
    EXPECT_EQ(scene.Selected(), "Gamma one a");
    EXPECT_EQ(Text(scene.tree->GetFirstVisibleItem()), "Beta");
    // With 9 rows and 4 in the window the last page starts at 9 - 4 = 5, which is "Beta". The
    // bar's maximum of 8 is the index of the last row, not the number of rows.
    EXPECT_EQ(scene.tree->FirstVisibleIndex, 5);
    EXPECT_EQ(scene.tree->ScrollBar->ScrollPosition, 5);
    EXPECT_EQ(scene.tree->ScrollBar->PageSize, 4);
    EXPECT_EQ(scene.tree->ScrollBar->Maximum, 8);
    scene.rig.Pump();
    EXPECT_GE(scene.listener.firstVisible, 1);

    // Up from the top row scrolls by one row.
    scene.tree->SetSelectedItem(scene.At("Beta"), 0);
    // "Beta" is the top row at index 5, so the step up to index 4 has to scroll the window by one
    // row to keep the selection in view.
    scene.Key(E::KeyArrowUp);
    EXPECT_EQ(Text(scene.tree->GetFirstVisibleItem()), "Alpha two a");

    // Closing the branch at the bottom fills the window from above.
    scene.tree->ToggleOpenItem(scene.At("Gamma"));
    // Closing "Gamma" takes away "Gamma one" and "Gamma one a", so 9 rows become 7. The last page
    // then starts at 7 - 4 = 3, and the window moves from index 4 back to "Alpha two" to avoid a
    // blank row at the bottom.
    EXPECT_EQ(scene.tree->TotalRows, 7);
    EXPECT_EQ(Text(scene.tree->GetFirstVisibleItem()), "Alpha two");
}

TEST(TreeControl, AClientAreaLowerThanOneRowLeavesTheCountsAndTheScrollBar)
{
    Scene scene(Definition("", Ref().xml), V(160, 64));
    // Taken while 4 rows fit, to be compared after the client area has become too low for any.
    int const total = scene.tree->TotalRows;
    int const index = scene.tree->FirstVisibleIndex;
    int const page = scene.tree->ScrollBar->PageSize;
    int const maximum = scene.tree->ScrollBar->Maximum;
    // Leaves less than the 16 pixels of one row. The visible count drops to 0, but the totals, the
    // position and the scroll bar have to keep their former values.
    scene.tree->ClientRect.y2 = scene.tree->ClientRect.y1 + 9;
    scene.tree->ActualiseState();
    EXPECT_EQ(scene.tree->VisibleRows, 0);
    EXPECT_EQ(scene.tree->TotalRows, total);
    EXPECT_EQ(scene.tree->FirstVisibleIndex, index);
    EXPECT_EQ(scene.tree->ScrollBar->PageSize, page);
    EXPECT_EQ(scene.tree->ScrollBar->Maximum, maximum);
}

TEST(TreeControl, PaintingWalksOnlyTheRowsThatMeetTheClipEachUnderItsOwnClip)
{
    Scene scene(Definition("itemchecks=\"1\"", Ref().xml));
    MRectT<int> const client = scene.tree->ClientRect;
    int const right = client.x2;
    // The clip runs from y 20 to 50. It cuts into "Alpha" (16 to 31), covers "Alpha one" (32 to
    // 47) and cuts into "Alpha two" (48 to 63). "Root" ends at 15 and "Alpha two a" starts at 64,
    // so neither may be painted.
    scene.rig.Drawer.SetClipRect(MRectT<int>(10, 20, 100, 50));
    // Both lists are emptied first, so that they hold this one paint and nothing from the setup.
    scene.tree->painted.clear();
    scene.style.calls.clear();
    scene.tree->Paint(scene.rig.Drawer);
    std::string const inner = std::to_string(client.x1 + 2) + " ";
    EXPECT_EQ(
        scene.tree->painted,
        (std::vector<std::string>{"Alpha | " + inner + "16 " + std::to_string(right - 2) + " 31 | 10 20 100 31",
                                  "Alpha one | " + inner + "32 " + std::to_string(right - 2) + " 47 | 10 32 100 47",
                                  "Alpha two | " + inner + "48 " + std::to_string(right - 2) + " 63 | 10 48 100 50"}));
    // The narrower clips of the single rows must not remain on the drawer: the caller gets its own
    // clip back.
    EXPECT_EQ(TreePaintStyle::Rect(scene.rig.Drawer.GetClipRect()), "10 20 100 50");

    // The parts of the row "Alpha two" (level 2, below the shown root, no
    // next sibling, with a child): x0 = 2, column 3, rows of 16.
    std::vector<std::string> row;
    bool in = false;
    for (std::string const& call : scene.style.calls)
    {
        // An "item" call opens a row, and the calls after it belong to that row until the next
        // "item" call. The flag is set by the row whose top is 48 and cleared by the one that
        // follows.
        if (call.rfind("item ", 0) == 0)
            in = call.find(" 48 ") != std::string::npos;
        if (in)
            row.push_back(call);
    }
    int const x0 = client.x1 + 2;
    auto n = [](int v)
    {
        return std::to_string(v);
    };
    // The vertical line at x0 + 33 stops at 55, the middle of the row, because "Alpha two" has no
    // next sibling. The one at x0 + 19 belongs to "Alpha", which is followed by "Beta", so it runs
    // the whole height to 63. The root has no sibling, so its column gets no line.
    EXPECT_EQ(row,
              (std::vector<std::string>{"item " + n(Item::Flag::Enabled | Item::Flag::Open | Item::Flag::HasCheckBox) +
                                            " " + n(x0) + " 48 " + n(right - 2) + " 63 0",
                                        "line " + n(x0 + 33) + " 48 " + n(x0 + 33) + " 55",
                                        "line " + n(x0 + 33) + " 55 " + n(x0 + 42 + 8 + 4 - 2) + " 55",
                                        "cross " + n(x0 + 29) + " 51 " + n(x0 + 38) + " 60 " + n(x0 + 33) + " 55 1",
                                        "line " + n(x0 + 19) + " 48 " + n(x0 + 19) + " 63",
                                        "check 0 " + n(x0 + 42) + " 52 " + n(x0 + 50) + " 60"}));
}

TEST(TreeControl, TheSelectedRowIsPaintedSelectedOnlyWhenEnabled)
{
    Scene scene(Definition("", Ref().xml));
    scene.tree->SetSelectedItem(scene.At("Beta"), 0);
    scene.style.calls.clear();
    scene.rig.Paint();
    int selectedRows = 0, currentRows = 0;
    for (std::string const& call : scene.style.calls)
        if (call.rfind("item ", 0) == 0)
        {
            // The state is the number after "item ", which is 5 characters long, and stoi stops at
            // the next blank. The last character of the call says whether the row is the current
            // one. "Beta" must therefore count as current without carrying the Selected bit.
            int const state = std::stoi(call.substr(5));
            selectedRows += (state & MListItemState::Selected) != 0;
            currentRows += call.back() == '1';
        }
    EXPECT_EQ(selectedRows, 0) << "Beta is disabled";
    EXPECT_EQ(currentRows, 1);
}

std::string Xml(MXmlItem const& element)
{
    MMemoryStream stream;
    element.SaveXML(stream, 0, 0);
    std::string text(static_cast<std::size_t>(stream.GetSize()), '\0');
    // Writing leaves the stream at its end, so it has to go back to the start before the text can
    // be read.
    stream.Seek(0, MStream::FromStart);
    stream.Read(text.data(), static_cast<long long>(text.size()));
    return text;
}

TEST(TreeControl, TheViewStateComesBackThroughTheWindowStateForm)
{
    std::string const definition = Definition("itemchecks=\"1\"", Ref().xml);
    std::string saved;
    {
        Scene scene(definition, V(160, 64));
        // Both toggles turn the definition's state round: "Beta" starts closed and "Gamma" open. A
        // load that restored nothing would therefore fail the checks below.
        scene.tree->ToggleOpenItem(scene.At("Beta"));
        scene.tree->ToggleOpenItem(scene.At("Gamma"));
        scene.tree->SetSelectedItem(scene.At("Alpha two a"), 0);
        // "Alpha one" is row 2 and the selected "Alpha two a" row 4. Both fit in a window of 4
        // rows, so restoring the selection and restoring the scroll position do not work against
        // each other.
        scene.tree->ScrollTo(scene.At("Alpha one"));
        ASSERT_EQ(scene.At("Alpha one b")->GetCheck(), 2);
        MXmlItem state(MStringT<60>("ControlState"));
        EXPECT_EQ(scene.rig.Window->SaveState(state), 1);
        // Only the text leaves this block. The first scene is gone before the second is built, so
        // nothing but the saved XML can carry the state over.
        saved = Xml(state);
    }
    EXPECT_EQ(saved.find("id=\"\""), std::string::npos) << saved;
    Scene scene(definition, V(160, 64));
    std::unique_ptr<MXmlItem> state = Parse(saved);
    scene.rig.Window->LoadState(*state);
    scene.rig.Pump();
    EXPECT_EQ(scene.Selected(), "Alpha two a");
    EXPECT_EQ(Text(scene.tree->GetFirstVisibleItem()), "Alpha one");
    EXPECT_TRUE(scene.At("Beta")->IsOpen());
    EXPECT_FALSE(scene.At("Gamma")->IsOpen());
    EXPECT_TRUE(scene.At("Gamma one")->IsOpen()) << "an open item under a closed one keeps its state";
    EXPECT_EQ(scene.At("Alpha")->GetCheck(), 1);
    EXPECT_EQ(scene.At("Alpha one b")->GetCheck(), 1) << "a grayed item comes back on";
    // The whole load, with its selection, scroll position and open states, may tell the owner
    // about the selection just once.
    EXPECT_EQ(scene.listener.selections, 1);
}

// A saved state of paths and tree state loaded into the reference tree.
struct PathRow
{
    char const* what;
    int showRoot;
    // The path starts below the root, one element for each level, so the root itself is never
    // named in it.
    char const* selected; // the "item" elements of "selected"
    char const* expected;
};

TEST(TreeControl, SavedPathsStopAtTheirLastMatchingItem)
{
    // In the first case the path matches "Alpha" and "Alpha two", finds nothing for the third
    // element and stays on "Alpha two". In the second "Delta" fails at once, and "Alpha" after it
    // is not tried, because it would have to be a child of "Delta".
    PathRow const rows[] = {
        {"the deepest existing ancestor", 1,
         "<item id=\"Alpha\"/><item id=\"Alpha two\"/><item id=\"Alpha two gone\"/>", "Alpha two"},
        {"no match selects the root", 1, "<item id=\"Delta\"/><item id=\"Alpha\"/>", "Root"},
        {"no match with the root hidden leaves the first shown item", 0, "<item id=\"Delta\"/>", "Alpha"},
        {"case and diacritics are ignored", 0, "<item id=\"GAMMA\"/><item id=\"gamma one\"/>", "Gamma one"},
    };
    for (PathRow const& r : rows)
    {
        SCOPED_TRACE(r.what);
        Scene scene(Definition("showroot=\"" + std::to_string(r.showRoot) + "\"", Ref().xml));
        // The state also opens "Alpha", "Gamma" and "Gamma one", so that the items the paths lead
        // to have a row and can stay selected.
        std::unique_ptr<MXmlItem> state = Parse(std::string("<Tree open=\"1\"><selected>") + r.selected +
                                                "</selected><item id=\"Alpha\" open=\"1\"/><item id=\"Gamma\" "
                                                "open=\"1\"><item id=\"Gamma one\" open=\"1\"/></item></Tree>");
        scene.tree->LoadState(*state);
        scene.tree->Actualise();
        EXPECT_EQ(scene.Selected(), r.expected);
    }
}

TEST(TreeControl, SavedStateLeavesEmptyTextsOutAndStartsFromACleanElement)
{
    // The item with the empty text lies on the path to "Inner", so the save has to deal with it
    // both in the selected path and among the items.
    Scene scene(Definition("", "<item text=\"Root\"><item text=\"\"><item text=\"Inner\"/></item>"
                               "<item text=\"Other\"/></item>"));
    scene.tree->SetSelectedItem(scene.At("Inner"), 0);
    MXmlItem state(MStringT<60>("Tree"));
    // Put there by hand so that the test can tell whether SaveState clears the element before
    // writing or merely adds to it.
    state.SetAttribute(MStringAndHashT<24>(MStringT<60>("stale")), MVariant(1));
    EXPECT_EQ(scene.tree->SaveState(state), 1);
    std::string const text = Xml(state);
    EXPECT_EQ(text.find("stale"), std::string::npos) << text;
    EXPECT_EQ(text.find("id=\"\""), std::string::npos) << text;
    // "Inner" must still be written although its parent has no text to be saved under.
    EXPECT_NE(text.find("<selected>"), std::string::npos) << text;
    EXPECT_NE(text.find("<item id=\"Inner\""), std::string::npos) << text;
}

TEST(TreeControl, HelpPageNamesTheTreeControlAndListsItsKeys)
{
    Scene scene(Definition("", ""));
    MXmlItem page(MStringT<60>("help"));
    scene.tree->GetHelpInfo(page);
    EXPECT_TRUE(scene.tree->HasHelpInfo());
    EXPECT_EQ(MTestText::Str(page.GetAttribute(MStringAndHashT<24>(MStringT<60>("controlname")), MStringT<60>())),
              "Tree-control");
    EXPECT_FALSE(page.HasAttribute(MStringAndHashT<24>(MStringT<60>("control"))));
    std::vector<std::string> entries;
    // Walks the direct children of the page, so the comparison below fixes the number and order of
    // the entries as well as their wording.
    for (MXmlItem* entry = page.GetFirstSubItem(); entry != nullptr; entry = entry->GetNext())
        entries.push_back(MTestText::Str(entry->GetValue().GetString()));
    EXPECT_EQ(entries,
              (std::vector<std::string>{
                  "<control>Left mouse button</control> selects an item. If you click on a check-box, the item will "
                  "be checked/unchecked.",
                  "<control>Mouse-wheel</control>, <control>Up</control> and <control>Down</control> arrow keys, "
                  "<control>Page Up</control> and <control> Page Down</control> move the selection.",
                  "<control>Enter</control> opens/closes the selected item.",
                  "<control>Space</control> checks or unchecks the selected item.",
                  "<control>Home</control> key selects the topmost item, <control>End</control> selects the last "
                  "one."}));
}

TEST(TreeControl, ConstructionClearsTheUpperCasePermissionAndTakesTheStyleRowHeight)
{
    Scene scene(Definition("", ""));
    EXPECT_FALSE(scene.tree->Has(MControl::ControlFlag::AllowUpperCase));
    EXPECT_EQ(scene.tree->ControlType, 4);
    EXPECT_EQ(scene.tree->ItemHeightSetting, 16);
    EXPECT_EQ(scene.tree->RowHeight, 16);
    // Starts from -1, so that the expected width of 0 has to be written by the call.
    int width = -1, height = -1;
    scene.tree->GetMinimalClientAreaSize(width, height);
    EXPECT_EQ(width, 0);
    // Two rows of 16, although this tree shows just one row.
    EXPECT_EQ(height, 32);

    // A new root replaces the owned tree and clears what pointed into it.
    scene.tree->SetSelectedItem(scene.tree->GetRoot(), 0);
    Item* const root = scene.tree->CreateRoot();
    EXPECT_EQ(scene.tree->GetRoot(), root);
    EXPECT_EQ(scene.tree->GetSelectedItem(), root) << "the new root is the first shown item";
}
} // namespace MTreeControlTest
