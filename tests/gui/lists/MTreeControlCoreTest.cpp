// The type-free tree core over MTreeControlItem links: the shown-item walks
// against the rows tree_reference.py flattened from the same definition,
// scrolling back to a full window, the saved paths and the tree states.
#include "lists/MTreeControlCore.h"

#include "lists/MTreeControlFixture.h"
#include "lists/MTreeControlItem.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MTreeControlCoreTest
{
using namespace MTreeControlFixture;
using Item = MTreeControlItem;

// Concrete core for the tests. The base walks items as untyped pointers through the link table
// passed to its constructor, while this type supplies the overrides that need the item type or a
// control setting. Every pointer handed to GetItemText must point at an MTreeControlItem, because
// the cast back is unchecked.
struct Core : MTreeControlCore
{
    Core() : MTreeControlCore(MTreeControlLinksOf<Item>::Table) {}
    MStringT<60> GetItemText(void* item) override { return static_cast<Item*>(item)->Content.GetText(); }
    bool ShowsCheckBoxes() const override { return checkBoxes; }
    // Only counts, so a test can tell how often loading a state called it: 0 times with auto open
    // off, 2 in the auto open example.
    void ActualiseTree() override { ++actualised; }

    // Builds the tree from a definition's root "item".
    void Load(std::string const& xml)
    {
        // Replaces the previous tree, so item pointers taken from an earlier Load are dead
        // afterwards. Root is a plain pointer to the object that root owns, and is set last, once
        // the new tree is complete.
        root = std::make_unique<Item>();
        definition = Parse(xml);
        root->LoadDefinition(*definition);
        Root = root.get();
    }
    // Searches the whole subtree, closed branches included, so items that are not shown can be
    // addressed as well.
    Item* At(std::string const& text) { return Find(root.get(), text); }

    bool checkBoxes = false;
    int actualised = 0;
    std::unique_ptr<Item> root;
    std::unique_ptr<MXmlItem> definition;
};

// Applies the case's "open" value to a loaded tree. '1' opens everything below the root, '0'
// closes only the top-level items and leaves deeper flags as defined, and '-' changes nothing. The
// root's own flag is never touched.
void ApplyOpen(Core& core, char open)
{
    std::vector<Item*> all;
    Collect(core.root.get(), all);
    if (open == '1')
        for (Item* item : all)
            if (item != core.root.get())
                item->SetFlag(Item::Flag::Open, true);
    if (open == '0')
        for (Item* child : core.root->GetChildren())
            child->SetFlag(Item::Flag::Open, false);
}

TEST(TreeControlCore, ShownItemWalksMatchTheFlattenedReference)
{
    Reference const reference = LoadReference();
    // Stops here when the reference is incomplete: with no cases the loop below would run zero
    // times and the test would pass without checking anything.
    ASSERT_TRUE(reference.ok) << DRIFT_TREE_REFERENCE;
    for (Case const& c : reference.cases)
    {
        SCOPED_TRACE(std::string("showroot ") + char('0' + c.showRoot) + " open " + c.open);
        // Each case gets its own tree, because ApplyOpen and the scroll fields set further down
        // would otherwise carry over into the next one.
        Core core;
        core.Load(reference.xml);
        core.SetTreeFlag(MTreeControlCore::TreeFlag::ShowRoot, c.showRoot != 0);
        ApplyOpen(core, c.open);

        // Forwards from the first shown item, and the same rows by index.
        std::vector<void*> forward;
        for (void* item = core.GetFirstShownItem(); item != nullptr; item = core.GetNextShownItem(item))
            forward.push_back(item);
        // Has to be an ASSERT: the loop below indexes c.rows with positions from forward, so
        // differing lengths would read past the end.
        ASSERT_EQ(forward.size(), c.rows.size());
        for (std::size_t i = 0; i < forward.size(); ++i)
        {
            EXPECT_EQ(Text(forward[i]), c.rows[i].text) << i;
            EXPECT_EQ(static_cast<Item*>(forward[i])->Level, c.rows[i].level) << i;
            // The index lookups must be inverses of each other for every shown row: position to
            // item here, item to position on the next line.
            EXPECT_EQ(core.GetnthVisibleItem(int(i)), forward[i]) << i;
            EXPECT_EQ(core.GetItemVisibilityIndex(forward[i]), int(i)) << i;
            // Backwards: every row's previous shown item is the row above;
            // the first has none (the hidden root is never reached).
            EXPECT_EQ(core.GetPreviousShownItem(forward[i]), i == 0 ? nullptr : forward[i - 1]) << i;
        }
        // One past the last row and -1 are both out of range and give nullptr rather than the
        // nearest row.
        EXPECT_EQ(core.GetnthVisibleItem(int(forward.size())), nullptr);
        EXPECT_EQ(core.GetnthVisibleItem(-1), nullptr);
        EXPECT_EQ(core.GetLastShownItem(), forward.back());
        for (std::string const& text : c.hidden)
            EXPECT_EQ(core.GetItemVisibilityIndex(core.At(text)), -1) << text;
        if (c.showRoot == 0)
        {
            // A hidden root has no position at all, so its first child takes index 0 and the root
            // reports -1 like any other item that is not shown.
            EXPECT_EQ(core.GetItemVisibilityIndex(core.root.get()), -1);
        }

        // Counting from a first visible item in the middle.
        core.VisibleRows = 3;
        // Starts at the second row, so the index must come out as 1; the case needs at least two
        // rows for this.
        core.FirstVisible = forward[1];
        // This call comes before the checks on FirstVisibleIndex and RowsFromFirstVisible because
        // it works them out. The total it returns still includes the rows above the first visible
        // item.
        EXPECT_EQ(core.GetVisibleItemCount(), int(forward.size()));
        EXPECT_EQ(core.FirstVisibleIndex, 1);
        // The count stops at VisibleRows or at the end of the list: 9 rows from index 1 leave 8,
        // cut to 3, while a list of 3 rows would leave 2.
        EXPECT_EQ(core.RowsFromFirstVisible, std::min(3, int(forward.size()) - 1));
        // Rows below the first visible item.
        for (int row = 0; row < int(forward.size()); ++row)
            EXPECT_EQ(core.GetItemAtRow(row), row + 1 < int(forward.size()) ? forward[row + 1] : nullptr) << row;
    }
}

// Read once during static initialisation and shared by the tests that need only the definition,
// not the expected rows.
std::string const Fixture = LoadReference().xml;

TEST(TreeControlCore, NoItemGivesAnEmptyRootAndNoRowsWithTheRootHidden)
{
    Core core;
    // A bare root is still one row while it is shown, since ShowRoot is on without being set.
    // Hiding it empties the list, and the queries below must then report nothing: nullptr, a count
    // of 0, NotShown and no scrolling.
    core.Load("<item/>");
    EXPECT_EQ(core.GetFirstShownItem(), core.root.get());
    EXPECT_EQ(core.GetNextShownItem(core.root.get()), nullptr);
    core.SetTreeFlag(MTreeControlCore::TreeFlag::ShowRoot, false);
    EXPECT_EQ(core.GetFirstShownItem(), nullptr);
    EXPECT_EQ(core.GetFirstVisible(), nullptr);
    EXPECT_EQ(core.GetVisibleItemCount(), 0);
    EXPECT_EQ(core.FirstVisibleIndex, MTreeControlCore::NotShown);
    EXPECT_FALSE(core.NormalizeScroll(100));
    EXPECT_EQ(core.GetPreviousShownItem(core.root.get()), nullptr);
}

TEST(TreeControlCore, NormalizeScrollFillsTheWindowFromAbove)
{
    // The 9 rows of the fixture with the root shown.
    struct Row
    {
        char const* what;
        char const* first;
        int visibleRows;
        int clientHeight;
        bool moved;
        char const* expected;
    };
    // The row order ends Beta (5), Gamma (6), Gamma one (7), Gamma one a (8). With 9 rows and a
    // window of 4 the last start that fills it is 9 - 4 = 5, so starts 7 and 8 both go back to
    // Beta, while Alpha at 1 already fills it.
    Row const rows[] = {
        {"full window stays", "Alpha", 4, 64, false, "Alpha"},
        {"last row alone moves back three", "Gamma one a", 4, 64, true, "Beta"},
        {"two from the end move back two", "Gamma one", 4, 64, true, "Beta"},
        {"more rows than items stop at the top", "Beta", 20, 320, true, "Root"},
        {"no client height: nothing", "Gamma one a", 4, 0, false, "Gamma one a"},
    };
    for (Row const& r : rows)
    {
        // NormalizeScroll changes FirstVisible, so every row of the table starts from a new core.
        Core core;
        core.Load(Fixture);
        core.VisibleRows = r.visibleRows;
        core.FirstVisible = core.At(r.first);
        // Brings FirstVisibleIndex and RowsFromFirstVisible up to date with the FirstVisible just
        // assigned, so that the scroll starts from matching numbers.
        core.GetVisibleItemCount();
        EXPECT_EQ(core.NormalizeScroll(r.clientHeight), r.moved) << r.what;
        EXPECT_EQ(Text(core.FirstVisible), r.expected) << r.what;
    }

    // With the root hidden the top is the first top-level item.
    Core hidden;
    hidden.Load(Fixture);
    hidden.SetTreeFlag(MTreeControlCore::TreeFlag::ShowRoot, false);
    // 20 is more than the rows that exist, so the scroll runs to the top and must stop there
    // without stepping onto the hidden root.
    hidden.VisibleRows = 20;
    hidden.FirstVisible = hidden.At("Gamma");
    hidden.GetVisibleItemCount();
    EXPECT_TRUE(hidden.NormalizeScroll(320));
    EXPECT_EQ(Text(hidden.FirstVisible), "Alpha");

    // A first visible item that is not shown is left alone.
    Core closed;
    closed.Load(Fixture);
    closed.VisibleRows = 4;
    // Beta is closed in the fixture, so Beta one exists but has no row.
    closed.FirstVisible = closed.At("Beta one");
    closed.GetVisibleItemCount();
    EXPECT_EQ(closed.FirstVisibleIndex, MTreeControlCore::NotShown);
    EXPECT_FALSE(closed.NormalizeScroll(64));
}

// The "item" children of element as their "id"s.
std::vector<std::string> Ids(MXmlItem& element)
{
    // An "item" without an "id" shows up as "?", which keeps it visible in a comparison instead of
    // looking like an empty id.
    std::vector<std::string> ids;
    for (MXmlItem* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
        ids.push_back(MTestText::Str(child->GetAttribute(MStringAndHashT<24>(MStringT<60>("id")), MStringT<60>("?"))));
    return ids;
}

TEST(TreeControlCore, PathsListTheNonEmptyTextsBelowTheRootAndStopAtTheLastMatch)
{
    Core core;
    // The empty text between A and Deep tests skipping on save. "Same" and "same" differ only in
    // case, and only the first has a child, so reaching "first" proves which of the two was
    // chosen.
    core.Load(
        "<item text=\"Root\"><item text=\"A\"><item text=\"\"><item text=\"Deep\"/></item><item text=\"a2\"/></item>"
        "<item text=\"B\"><item text=\"Same\"><item text=\"first\"/></item><item text=\"same\"/></item></item>");
    MXmlItem element(MStringT<60>("state"));
    EXPECT_TRUE(core.SaveTreePath(core.At("Deep"), element, MStringT<60>("selected")));
    EXPECT_EQ(Ids(*element.GetExistingSubItem(MStringT<60>("selected"))), (std::vector<std::string>{"A", "Deep"}));
    // The root alone writes the element, empty.
    EXPECT_FALSE(core.SaveTreePath(core.root.get(), element, MStringT<60>("firstvisible")));
    ASSERT_NE(element.GetExistingSubItem(MStringT<60>("firstvisible")), nullptr);
    EXPECT_EQ(element.GetExistingSubItem(MStringT<60>("firstvisible"))->GetSubItemCount(), 0);
    // Unlike the root, a null item must not even create the element.
    EXPECT_FALSE(core.SaveTreePath(nullptr, element, MStringT<60>("none")));
    EXPECT_EQ(element.GetExistingSubItem(MStringT<60>("none")), nullptr);

    struct Row
    {
        char const* path;
        char const* expected;
    };
    // Matching ignores case and goes one level per entry. In the second row "gone" fails below A,
    // so the result stays at A and the "a2" after it is not tried, although A has such a child. An
    // entry without an id ends the path the same way, and a path with no match gives the root.
    Row const rows[] = {
        {"<p><item id=\"a\"/><item id=\"A2\"/></p>", "a2"},
        {"<p><item id=\"A\"/><item id=\"gone\"/><item id=\"a2\"/></p>", "A"},
        {"<p><item id=\"nothing\"/></p>", "Root"},
        {"<p/>", "Root"},
        {"<p><item id=\"B\"/><item id=\"same\"/><item id=\"first\"/></p>", "first"},
        {"<p><item id=\"b\"/><item/></p>", "B"},
    };
    for (Row const& r : rows)
    {
        MXmlItem holder(MStringT<60>("state"));
        // release() gives up the unique_ptr's ownership, leaving holder with the parsed element.
        holder.AppendSubItem(Parse(r.path).release());
        EXPECT_EQ(Text(core.LoadTreePath(holder, MStringT<60>("p"))), r.expected) << r.path;
    }
    // A missing element counts as an empty path.
    MXmlItem empty(MStringT<60>("state"));
    EXPECT_EQ(core.LoadTreePath(empty, MStringT<60>("selected")), core.root.get());
    // The result is a position among the children: 0 for "Same", the first of the two matches. An
    // empty text matches nothing and gives -1.
    EXPECT_EQ(core.GetItemByID(core.At("B"), MStringT<60>("SAME")), 0);
    EXPECT_EQ(core.GetItemByID(core.At("B"), MStringT<60>()), -1);
}

// Serialises the element so the tests can search its exact text. The stream is rewound before
// reading, and the string is sized beforehand because Read fills existing storage.
std::string Written(MXmlItem& element)
{
    MMemoryStream stream;
    element.SaveXML(stream, 0, 0);
    std::string text(static_cast<std::size_t>(stream.GetSize()), '\0');
    stream.Seek(0, MStream::FromStart);
    stream.Read(text.data(), static_cast<long long>(text.size()));
    return text;
}

TEST(TreeControlCore, TreeStateHoldsExactlyTheOpenOrCheckedItemsAndComesBack)
{
    Core core;
    core.checkBoxes = true;
    // Positions below the root are A 0, B 1, the empty text 2, C 3, "Same" 4 and "same" 5. The
    // last two are checked by position further down, since a lookup by matching text is what is
    // being tested.
    core.Load("<item text=\"Root\"><item text=\"A\" open=\"0\"><item text=\"A1\" open=\"0\" check=\"2\"/>"
              "<item text=\"A2\" open=\"0\"/></item><item text=\"B\" open=\"0\"/><item text=\"\" check=\"1\"/>"
              "<item text=\"C\"><item text=\"C1\" open=\"0\"/></item><item text=\"Same\" open=\"0\"/>"
              "<item text=\"same\" open=\"0\" check=\"1\"/></item>");
    MXmlItem state(MStringT<60>("state"));
    EXPECT_TRUE(core.SaveItemTreeState(core.root.get(), state));
    std::string const text = Written(state);
    // A closed item with a checked child is visited with check boxes on; the
    // grayed check is written as on; the empty text is left out with its
    // subtree; a closed, unchecked leaf writes nothing.
    EXPECT_NE(text.find("<item check=\"1\" id=\"A1\""), std::string::npos) << text;
    EXPECT_NE(text.find("id=\"A\""), std::string::npos) << text;
    EXPECT_EQ(text.find("A2"), std::string::npos) << text;
    EXPECT_EQ(text.find("\"B\""), std::string::npos) << text;
    EXPECT_EQ(text.find("id=\"\""), std::string::npos) << text;
    EXPECT_NE(text.find("<item open=\"1\" id=\"C\""), std::string::npos) << text;

    // Back: everything reset first, the grayed check comes back on, and of
    // two children with the same text ("Same" and "same") the first takes
    // the state.
    core.SetDefaultItemStates(core.root.get());
    // C was open when saved, so finding it closed here shows that the later open flag comes from
    // the state and is not left over.
    EXPECT_FALSE(core.At("C")->IsOpen());
    core.LoadItemTreeState(core.root.get(), state);
    EXPECT_TRUE(core.root->IsOpen());
    EXPECT_FALSE(core.At("A")->IsOpen());
    EXPECT_EQ(core.At("A1")->GetCheck(), 1);
    EXPECT_TRUE(core.At("C")->IsOpen());
    // The check was saved from child 5 but lands on child 4, because loading finds items by text
    // and takes the first match.
    EXPECT_EQ(core.root->GetChildren()[4]->GetCheck(), 1);
    EXPECT_EQ(core.root->GetChildren()[5]->GetCheck(), 0);
    EXPECT_EQ(core.actualised, 0);

    // Without check boxes only open items are followed and no check is read.
    Core plain;
    plain.Load("<item text=\"Root\"><item text=\"A\" open=\"0\" check=\"1\"><item text=\"A1\" check=\"1\"/></item>"
               "<item text=\"B\"><item text=\"B1\" open=\"0\"/></item></item>");
    MXmlItem plainState(MStringT<60>("state"));
    plain.SaveItemTreeState(plain.root.get(), plainState);
    std::string const plainText = Written(plainState);
    EXPECT_EQ(plainText.find("check"), std::string::npos) << plainText;
    EXPECT_EQ(plainText.find("A1"), std::string::npos) << plainText;
    EXPECT_NE(plainText.find("<item open=\"1\" id=\"B\""), std::string::npos) << plainText;

    // With auto open the top-level items close after loading, at every
    // level of the recursion.
    plain.SetTreeFlag(MTreeControlCore::TreeFlag::AutoOpen, true);
    plain.SetDefaultItemStates(plain.root.get());
    plain.LoadItemTreeState(plain.root.get(), plainState);
    EXPECT_FALSE(plain.At("B")->IsOpen());
    EXPECT_EQ(plain.At("A1")->GetCheck(), 0) << "without check boxes checks are cleared and not read";
    // The state holds B below the root, so loading runs for the root and once more for B, which
    // accounts for the two calls.
    EXPECT_EQ(plain.actualised, 2);
}

TEST(TreeControlCore, DefinitionReadsItemAttributesAndTheLastSelectedMark)
{
    Core core;
    core.Load(
        "<item text=\"Root\" selected=\"1\"><item text=\"A\" check=\"7\" hascheckbox=\"0\" enabled=\"0\" open=\"0\">"
        "<item text=\"A1\" selected=\"1\"/></item><item text=\"B\" selected=\"2\"/></item>");
    Item* const a = core.At("A");
    // A check of 7 is out of range and is stored as 3.
    EXPECT_EQ(a->GetCheck(), 3);
    EXPECT_FALSE(a->HasCheckBox());
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(a->IsOpen());
    EXPECT_EQ(a->Level, 1);
    EXPECT_EQ(core.At("A1")->Level, 2);
    EXPECT_EQ(core.At("A1")->Parent, a);
    EXPECT_EQ(a->Next, core.At("B"));
    EXPECT_EQ(core.At("B")->Previous, a);
    Item* const b = core.At("B");
    // Attributes left out of the definition default to open, enabled and with a check box; the
    // check itself defaults to 0.
    EXPECT_TRUE(b->IsOpen() && b->IsEnabled() && b->HasCheckBox());
    EXPECT_EQ(b->GetCheck(), 0);
    EXPECT_EQ(b->Content.GetTextFlags() & 0x10, 0x10);
    EXPECT_EQ(b->Content.GetData()->Alignment, MAlignment::Left);

    // Calls LoadDefinition directly because Core::Load drops its result. Root, A1 and B are all
    // marked and B comes last in document order, so B is returned; a mark on the root alone
    // returns the root itself.
    Item again;
    auto definition =
        Parse("<item text=\"Root\" selected=\"1\"><item text=\"A\"><item text=\"A1\" selected=\"1\"/></item>"
              "<item text=\"B\" selected=\"2\"/></item>");
    EXPECT_EQ(Text(again.LoadDefinition(*definition)), "B");
    auto first = Parse("<item text=\"Root\" selected=\"1\"><item text=\"A\"/></item>");
    Item once;
    EXPECT_EQ(once.LoadDefinition(*first), &once);
}
} // namespace MTreeControlCoreTest
