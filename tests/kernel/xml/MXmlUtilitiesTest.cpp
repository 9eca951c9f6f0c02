/*
 * Builds small element trees in memory and checks what MXmlItem does across a whole tree:
 * recursive counting, sorting children, comparing trees and merging one tree into another at
 * random. Results are mostly compared as flat strings, made by Order for a chain of children and
 * by Dump for a full tree. The merge tests swap the installed random source for one that plays
 * back g_Draws, so the test itself picks the branch taken at each step. That script and its
 * counter are file-wide state, cleared before each fixture test, so a test fills the script in its
 * body.
 */
#include <gtest/gtest.h>

#include <deque>

#include "text/MKeywordFilter.h"
#include "xml/MXmlItem.h"
#include "xml/XmlTestSupport.h"
#include "text/MStringAndHash.h"

using namespace XmlTest;

namespace
{

// Scripted draws for the random merge.
std::deque<unsigned int> g_Draws;
// Counts requests, including those made after the script has run out, so a surplus draw can be
// noticed.
int g_DrawCount = 0;
// An exhausted script yields 0 instead of failing, so a script that is too short silently acts as
// if zeros followed.
unsigned int Scripted()
{
    ++g_DrawCount;
    unsigned int r = g_Draws.empty() ? 0 : g_Draws.front();
    if (!g_Draws.empty())
        g_Draws.pop_front();
    return r;
}

// Puts the scripted source in place for one test and restores the earlier one afterwards. The
// source is a member of the fixture, so it outlives the period in which it is installed.
class RandomMergeTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Install hands back the source it replaces; TearDown needs that pointer to undo the
        // change.
        m_Saved = MXmlRandomSource::Installed.Install(&m_Scripted);
        g_Draws.clear();
        g_DrawCount = 0;
    }
    void TearDown() override { MXmlRandomSource::Installed.Install(m_Saved); }
    struct : MXmlRandomSource
    {
        unsigned int Draw() override { return Scripted(); }
    } m_Scripted;
    MXmlRandomSource* m_Saved = nullptr;
};

// A chain of children whose "n" attributes hold the texts.
void Children(MXmlItem& parent, std::initializer_list<const char*> texts)
{
    for (const char* t : texts)
    {
        MXmlItem* c = parent.AddSubItem("c");
        // A null text leaves the child without the attribute, which Order then prints as "-".
        if (t)
            c->SetAttribute(Key("n"), MVariant(t));
    }
}

// Joins the "n" texts in chain order and checks the links on the way: each back pointer, the
// parent's last child and its count. A sort that relinked only the forward pointers would give the
// right string but fail here.
std::string Order(const MXmlItem& parent)
{
    std::string out;
    const MXmlItem* last = nullptr;
    int count = 0;
    for (const MXmlItem* c = parent.GetFirstSubItem(); c; c = c->GetNext(), ++count)
    {
        EXPECT_EQ(c->GetPrevious(), last);
        last = c;
        out += Text(c->GetAttribute(Key("n"), "-")) + " ";
    }
    EXPECT_EQ(parent.GetLastSubItem(), last);
    EXPECT_EQ(parent.GetSubItemCount(), count);
    return out;
}

} // namespace

TEST(XmlUtilities, CountsMatchingDescendantsAtEveryDepth)
{
    MXmlItem root("root");
    MXmlItem* p = root.AddSubItem("Preset");
    p->SetAttribute(Key("Name"), MVariant("Big Hall"));
    p->SetAttribute(Key("Tags"), MVariant("warm"));
    MXmlItem* inner = p->AddSubItem("preset");
    inner->SetAttribute(Key("Name"), MVariant("Room"));
    root.AddSubItem("Folder")->AddSubItem("Preset")->SetAttribute(Key("Tags"), MVariant("hall dark"));
    // Names match without regard to case and matches inside matches count too: the outer "Preset",
    // the "preset" within it and the one under "Folder" make 3.
    EXPECT_EQ(root.GetSubItemCountRecursive("PRESET"), 3);

    MKeywordFilter all("");
    EXPECT_EQ(root.GetSubItemCountRecursiveSearch("Preset", "Name", "Tags", all), 3);
    // The two words may come from different attributes: the outer preset has "Hall" in its name
    // and "warm" in its tags. The one tagged "hall dark" lacks "warm", so the count is 1.
    MKeywordFilter both("hall&warm");
    EXPECT_EQ(root.GetSubItemCountRecursiveSearch("Preset", "Name", "Tags", both), 1);
    // "room" finds the inner preset by name and "dark" finds the one under "Folder" by tag, giving
    // 2.
    MKeywordFilter either("room|dark");
    EXPECT_EQ(root.GetSubItemCountRecursiveSearch("Preset", "Name", "Tags", either), 2);
}

TEST(XmlUtilities, SortByAttributeIsStableAndKeepsTheChainConsistent)
{
    MXmlItem root("r");
    // "A" and "a" are equal when case is ignored, so only a stable sort keeps "A" first. The child
    // without the attribute sorts ahead of them all.
    Children(root, {"b", "A", nullptr, "a"});
    root.SortByAttribute("n");
    EXPECT_EQ(Order(root), "- A a b ");

    MXmlItem reverse("r");
    // A fully reversed chain changes both its first and last child. Sorting by "N" also shows that
    // the attribute name is found in either case, and the second sort must leave a sorted chain as
    // it is.
    Children(reverse, {"e", "d", "c", "b", "a"});
    reverse.SortByAttribute("N");
    EXPECT_EQ(Order(reverse), "a b c d e ");
    reverse.SortByAttribute("n");
    EXPECT_EQ(Order(reverse), "a b c d e ");
}

TEST(XmlUtilities, TreeComparison)
{
    auto build = [](MXmlItem& t)
    {
        t.SetName("Root");
        t.SetAttribute(Key("a"), MVariant(1));
        t.SetAttribute(Key("b"), MVariant("x"));
        t.AddSubItem("One")->SetValue(MVariant("v"));
        t.AddSubItem("Two");
    };
    MXmlItem a, b;
    build(a);
    build(b);
    EXPECT_EQ(a.CompareTheEntireXML(b), 0);

    // Same tree with the attributes in the other order and the names in other case; neither counts
    // as a difference.
    MXmlItem reordered("ROOT");
    reordered.SetAttribute(Key("B"), MVariant("x"));
    reordered.SetAttribute(Key("A"), MVariant(1));
    reordered.AddSubItem("one")->SetValue(MVariant("v"));
    reordered.AddSubItem("two");
    EXPECT_EQ(a.CompareTheEntireXML(reordered), 0);

    b.SetAttribute(Key("a"), MVariant(2));
    EXPECT_NE(a.CompareTheEntireXML(b), 0);
    MXmlItem c;
    build(c);
    // Only the case of the value changes here: unlike names, values are compared with case.
    c.GetFirstSubItem()->SetValue(MVariant("V"));
    EXPECT_NE(a.CompareTheEntireXML(c), 0);
    // The same children in the other order make the trees differ, although attribute order does
    // not matter.
    MXmlItem swapped("Root");
    swapped.SetAttribute(Key("a"), MVariant(1));
    swapped.SetAttribute(Key("b"), MVariant("x"));
    swapped.AddSubItem("Two");
    swapped.AddSubItem("One")->SetValue(MVariant("v"));
    EXPECT_NE(a.CompareTheEntireXML(swapped), 0);
}

// Where a name repeats, the attributes of that name pair in their order
// among themselves (the second "x" with the second "x"); other names still
// pair by name wherever they stand.
TEST(XmlUtilities, TreeComparisonPairsRepeatedNamesInTheirOrder)
{
    // Appends the attributes to a list one by one, so that repeated names stay separate entries in
    // the given order.
    auto tree = [](std::initializer_list<std::pair<const char*, int>> attributes)
    {
        MXmlItem t("e");
        MAttributeList list;
        for (const auto& [name, value] : attributes)
            list.Append(new MAttribute(Key(name), MVariant(value)));
        t.TakeAttributes(list);
        return t;
    };
    const MXmlItem base = tree({{"x", 1}, {"y", 0}, {"x", 2}});
    // The fourth case holds the same pairs as the base but differs, because the first "x" compares
    // 1 with 2. The sixth has the same number of attributes, yet its second "y" has no partner.
    const struct
    {
        MXmlItem other;
        bool equal;
    } cases[] = {
        {tree({{"x", 1}, {"y", 0}, {"x", 2}}), true},  {tree({{"y", 0}, {"x", 1}, {"X", 2}}), true},
        {tree({{"x", 1}, {"x", 2}, {"y", 0}}), true},  {tree({{"x", 2}, {"y", 0}, {"x", 1}}), false},
        {tree({{"x", 1}, {"y", 0}, {"x", 3}}), false}, {tree({{"x", 1}, {"y", 0}, {"y", 0}}), false},
        {tree({{"x", 1}, {"x", 2}, {"z", 0}}), false},
    };
    for (const auto& c : cases)
    {
        // Equality must hold in both directions, and each tree must equal itself.
        EXPECT_EQ(base.CompareTheEntireXML(c.other) == 0, c.equal) << Dump(c.other);
        EXPECT_EQ(c.other.CompareTheEntireXML(base) == 0, c.equal) << Dump(c.other);
        EXPECT_EQ(c.other.CompareTheEntireXML(c.other), 0) << Dump(c.other);
    }
    // The first difference decides, as for names given once.
    EXPECT_LT(base.CompareTheEntireXML(tree({{"x", 1}, {"y", 0}, {"x", 3}})), 0);
    // The first "x" compares 1 with 0, so the result is positive whatever follows.
    EXPECT_GT(base.CompareTheEntireXML(tree({{"x", 0}, {"y", 0}, {"x", 2}})), 0);
}

TEST_F(RandomMergeTest, OneDrawForAnEmptyOtherElementAndOddDrawsCopyTheValue)
{
    MXmlItem base("b");
    base.SetValue(MVariant("old"));
    MXmlItem other("o");
    // An odd draw takes the other's value. That value was never set, so "old" gives way to an
    // empty one.
    g_Draws = {1};
    base.RandomMerge(other, 1);
    EXPECT_EQ(g_DrawCount, 1);
    EXPECT_TRUE(base.GetValue().IsEmpty());
}

TEST_F(RandomMergeTest, FollowsTheDrawsChildByChild)
{
    MXmlItem base("b");
    base.AddSubItem("Keep")->SetAttribute(Key("v"), MVariant(1));
    base.AddSubItem("Copy")->SetAttribute(Key("v"), MVariant(1));
    base.AddSubItem("P")->SetAttribute(Key("v"), MVariant(1));
    base.AddSubItem("P")->SetAttribute(Key("v"), MVariant(2));
    base.AddSubItem("Alone");

    MXmlItem other("o");
    other.AddSubItem("Keep")->SetAttribute(Key("v"), MVariant(9));
    other.AddSubItem("Copy")->SetAttribute(Key("v"), MVariant(9));
    other.AddSubItem("P")->SetAttribute(Key("v"), MVariant(8));
    other.AddSubItem("P")->SetAttribute(Key("v"), MVariant(7));
    other.AddSubItem("Extra")->AddSubItem("Inner");
    other.SetAttribute(Key("new"), MVariant(5));

    // The script follows the order in which the merge asks: the element's value, the base's
    // children, the other's leftover children, then attributes. One draw added or removed shifts
    // the meaning of those after it.
    g_Draws = {0,    // value stays
               8,    // Keep: k = 0
               1,    // Copy: k = 1, replaced by the other's Copy
               2, 0, // first P: k = 2 with a same-named next, even: append a copy of other's first P
               0,    // second P: k = 0 (against other's second P); Alone and the
                     // appended copy find no match and draw nothing
               1,    // Extra left over: odd, copied without children
               3};   // attribute "new": 3 mod 3 = 0, set
    // The merge also changes the other element, so a tree that is needed again must be copied
    // beforehand.
    base.RandomMerge(other, 1);
    EXPECT_EQ(Dump(base), "b[new=5]{Keep[v=1] Copy[v=9] P[v=1] P[v=2] Alone P[v=8] Extra}");
    // Only the matched children left the other element.
    EXPECT_EQ(Dump(other), "o[new=5]{Extra{Inner}}");
}
