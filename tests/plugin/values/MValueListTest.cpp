/*
 * Checks values that choose an item of a list by index, over a static table of strings or over a
 * list of shared content objects. The value does not learn its length from a string table: the
 * item count is given to it, in the constructor or through SetItemCount. Ratios, typed texts and
 * wheel steps are turned into an index, and texts and contents are then read from the list through
 * it. Storing writes the item's text and not its index. The later tests feed empty lists and
 * indices outside the items, where reading must stay within the table.
 */
#include "values/MValueList.h"

#include "kernel/text/MStringTestSupport.h"
#include "values/MValueTestSupport.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

#include <gtest/gtest.h>

#include <string>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MValueListTestFile
{

namespace
{

// The items of a list, followed by texts a read past the items would find.
char const* const Names[] = {"A", "B", "C", "D", "E", "F", "G", "past", "past", "past", "past"};

using ContentList = MValueContentListT<MPtr<MList<MContent, 0> const, false>, int>;

} // namespace

TEST(ValueList, RatiosMatchTheFixtureWithTiesToEven)
{
    // Each row gives an item count, a ratio and the expected index. SetRatio and GetRatioText must
    // agree on that index, or the text shown for a ratio would differ from the item it selects.
    for (auto const& row : FixtureKind("list_mappings.txt", "ratio"))
    {
        int const n = std::stoi(row[1]);
        double const ratio = Number(row[2]);
        int const index = std::stoi(row[3]);
        MValueStaticStringList value(0, Names, n);
        value.SetRatio(ratio);
        EXPECT_EQ(value.GetIndex(), index) << n << " items, ratio " << row[2];
        EXPECT_EQ(Text(value.GetRatioText(ratio)), Names[index]) << n << " items, ratio " << row[2];
    }
    // The way back: from an index to its ratio, which parsing the item's text must give as well.
    for (auto const& row : FixtureKind("list_mappings.txt", "index"))
    {
        int const n = std::stoi(row[1]);
        int const k = std::stoi(row[2]);
        MValueStaticStringList value(k, Names, n);
        EXPECT_EQ(value.GetRatio(), Number(row[3])) << n << " items, item " << k;
        EXPECT_EQ(value.ParseRatioText(Names[k]), Number(row[3])) << n << " items, item " << k;
    }
}

TEST(ValueList, CellsOfTheExamples)
{
    // The ratio axis is cut into as many equal cells as there are items, and a ratio on a border
    // goes to the even index. With 4 items, 0.25 lies between cells 0 and 1 and gives 0, while 0.5
    // lies between 1 and 2 and gives 2. Ratio 1 stays on the last item.
    struct Case
    {
        int count;
        double ratio;
        int index;
    } const cases[] = {{4, 0.5, 2}, {4, 0.25, 0}, {3, 0.5, 1}, {3, 1, 2}, {3, 0, 0}, {1, 0.7, 0}};
    for (Case const& c : cases)
    {
        MValueStaticStringList value(0, Names, c.count);
        value.SetRatio(c.ratio);
        EXPECT_EQ(value.GetIndex(), c.index) << c.count << " items, ratio " << c.ratio;
        // The ratio read back is index / (count - 1), not the ratio that was set: 4 items at 0.5
        // select index 2, which reads as 2/3.
        EXPECT_EQ(value.GetRatio(), c.count > 1 ? double(c.index) / (c.count - 1) : 0.0);
    }
    MValueStaticStringList one(0, Names, 1);
    EXPECT_EQ(one.GetRatio(), 0.0) << "one item: no division by zero";
    EXPECT_EQ(one.ParseRatioText("a"), 0.0);
    // There is no list behind this value. The ratio needs just the count and the index.
    ContentList contentOne(0, nullptr);
    contentOne.SetItemCount(1);
    EXPECT_EQ(contentOne.GetRatio(), 0.0);
}

TEST(ValueList, StepsMoveByIndexAndStayInTheList)
{
    struct Case
    {
        // The wheel amount is not a number of items. These cases fit a quarter of it, with at
        // least one item in its direction: 8 moves two, 3 moves one, -3 moves one back and 0 none.
        // The result stops at the ends, and a wheel turn that cannot move returns false.
        int start, amount, end;
        bool changed;
    } const wheel[] = {{2, 8, 4, true},  {2, 3, 3, true},    {2, -3, 1, true}, {2, 0, 2, false},
                       {6, 4, 6, false}, {0, -40, 0, false}, {5, 40, 6, true}};
    for (Case const& c : wheel)
    {
        MValueStaticStringList value(c.start, Names, 7);
        EXPECT_EQ(value.Increase(c.amount), c.changed) << c.start << " " << c.amount;
        EXPECT_EQ(value.GetIndex(), c.end) << c.start << " " << c.amount;
    }
    MValueStaticStringList value(3, Names, 7);
    // UpDown counts whole items, unlike the wheel: 3 + 2 = 5.
    EXPECT_TRUE(value.UpDown(2, 9)) << "the shift is not used";
    EXPECT_EQ(value.GetIndex(), 5);
    EXPECT_TRUE(value.UpDown(100, 0));
    EXPECT_EQ(value.GetIndex(), 6);
    EXPECT_FALSE(value.UpDown(1, 0));
    EXPECT_TRUE(value.IsDiscrete());
    EXPECT_EQ(value.GetAvailableValueCount(), 7);
}

TEST(ValueList, TextsMatchItemsIgnoringCaseAndDiacritics)
{
    static char const* const modes[] = {"Soft", "Hard", "Resonance"};
    char const* const* table = modes;
    // The value gets the address of the table variable, not the table, so assigning another table
    // to that variable switches the texts. The variable has to live as long as the value uses it.
    MValueList<char const*, char const* const*, int> value(0, &table);
    value.SetItemCount(3);
    EXPECT_TRUE(value.SetText_("hard"));
    EXPECT_EQ(value.GetIndex(), 1);
    EXPECT_FALSE(value.SetText_("HARD")) << "already chosen";
    // Both sides are char pointers, so this compares addresses: the text refers to the table's
    // string and is no copy.
    EXPECT_EQ(value.GetText_().GetLiteralText(), modes[1]) << "the item's text itself";
    EXPECT_TRUE(value.SetText_(Wide(u"R\u00c9SON\u00c2NCE"))) << "diacritics and case of the typed text";
    EXPECT_EQ(value.GetIndex(), 2);
    EXPECT_TRUE(value.SetText_(Wide(u"SOFT")));
    EXPECT_FALSE(value.SetText_("Medium"));
    EXPECT_EQ(value.GetIndex(), 0);
    // An unknown text gives the same ratio as the first item. A caller that must tell the two
    // apart needs the result of SetText_.
    EXPECT_EQ(value.ParseRatioText("medium"), 0.0);
    EXPECT_EQ(value.ParseRatioText("hArD"), 0.5);
    EXPECT_FALSE(value.SetText_("Har")) << "the whole text must match";

    static char const* const others[] = {"One", "Two"};
    table = others;
    // The count does not follow the table. Left at 3, it would let an index reach past the two new
    // texts.
    value.SetItemCount(2);
    EXPECT_EQ(Text(value.GetText_()), "One") << "the table is read through the owner's variable";
}

TEST(ValueList, StoresTheItemTextSparsely)
{
    MValueStaticStringList value(0, Names, 4);
    value.SetDefaultIndex(1);
    // Setting the default index does not move the value, so it is moved to item 1 here before the
    // first store.
    value.SetDefault();
    MXmlItem element("Settings");
    // The flag gives the direction: true writes the value into the element, false reads it back
    // through the same Store call.
    MXmlStore saving(element, true);
    value.Store(saving);
    EXPECT_EQ(element.GetAttributeCount(), 0) << "the default writes nothing";
    value.SetRatio(1);
    value.Store(saving);
    ASSERT_TRUE(element.HasAttribute(MStringAndHashT<24>(MStringT<60>("value"))));
    EXPECT_EQ(Text(element.GetAttribute().GetString()), "D");

    MValueStaticStringList loaded(0, Names, 4);
    MXmlStore loading(element, false);
    loaded.Store(loading);
    EXPECT_EQ(loaded.GetIndex(), 3);
    // A name that is present but unknown keeps the current index. An absent attribute, as in the
    // empty element below, loads the default instead, matching the sparse writing above.
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("value")), MVariant("unknown"));
    loaded.Store(loading);
    EXPECT_EQ(loaded.GetIndex(), 3) << "a name that matches no item changes nothing";
    MXmlItem empty("Settings");
    MXmlStore loadingEmpty(empty, false);
    loaded.SetDefaultIndex(2);
    loaded.Store(loadingEmpty);
    EXPECT_EQ(loaded.GetIndex(), 2);
}

TEST(ValueList, EmptyListsReadNothing)
{
    MValueStaticStringList names(5, Names, 0);
    EXPECT_EQ(names.GetAvailableValueCount(), 0);
    EXPECT_EQ(names.GetText_().GetLength(), 0);
    // Until this call the index still holds the 5 from the constructor; an empty list brings it to
    // 0. Setting a ratio afterwards changes nothing and returns false.
    names.EnsureRange();
    EXPECT_EQ(names.GetIndex(), 0);
    EXPECT_EQ(names.GetRatioText(0.5).GetLength(), 0);
    EXPECT_FALSE(names.SetRatio(0.5));
    EXPECT_EQ(names.GetRatio(), 0.0);

    MList<MContent, 0> items;
    ContentList contents(0, &items);
    EXPECT_TRUE(contents.GetContent().IsEmpty()) << "an empty list gives an empty content";
    EXPECT_EQ(contents.GetText_().GetLength(), 0);
    EXPECT_TRUE(contents.GetRatioContent(0.5).IsEmpty());
}

TEST(ValueList, AnIndexPastTheItemsNeverReadsPastTheTable)
{
    MValueStaticStringList value(0, Names, 3);
    // The index is kept as given, and reading takes the nearest item instead: index 8 of three
    // items shows "C" and has ratio 1. Asking for item 8 itself gives an empty content.
    // EnsureRange is what corrects the index.
    EXPECT_TRUE(value.SetAvailableValue(8)) << "selected without limiting";
    EXPECT_EQ(value.GetIndex(), 8);
    EXPECT_EQ(Text(value.GetText_()), "C");
    EXPECT_EQ(Text(value.GetString()), "C");
    EXPECT_EQ(value.GetRatio(), 1.0);
    EXPECT_TRUE(value.GetAvailableValueContent(8).GetText().IsEmpty());
    EXPECT_TRUE(value.SetAvailableValue(-4));
    EXPECT_EQ(Text(value.GetText_()), "A");
    value.EnsureRange();
    EXPECT_EQ(value.GetIndex(), 0);

    MList<MContent, 0> items;
    items.Add(new MContent("Bank A", 1));
    items.Add(new MContent("Bank B", 2));
    ContentList contents(0, &items);
    // The count alone is no proof that an item exists. Index 3 and ratio 1 lie within the count of
    // 4, yet the list holds two items, so the result is an empty content and not the nearest item.
    contents.SetItemCount(4); // more than the list holds
    EXPECT_TRUE(contents.SetAvailableValue(9));
    EXPECT_TRUE(contents.GetContent().IsEmpty());
    EXPECT_TRUE(contents.GetAvailableValueContent(3).IsEmpty());
    EXPECT_TRUE(contents.GetRatioContent(1).IsEmpty());
}

TEST(ValueList, ContentItemsAreSharedHandlesWithTheirOwnFlags)
{
    MList<MContent, 0> items;
    items.Add(new MContent("Step 1", 1));
    items.Add(new MContent("Step 2", 16));
    items.Add(new MContent("Step 3", 8));
    ContentList value(0, &items);
    value.SetItemCount(3);
    EXPECT_TRUE(value.SetText_("step 2"));
    EXPECT_EQ(value.GetIndex(), 1);
    MContent const chosen = value.GetContent();
    // The content returned is a handle to the same data as the list's item, which is how its
    // flags, here 16, come along.
    EXPECT_TRUE(chosen.SharesDataWith(items.ElementAt(1)));
    EXPECT_EQ(chosen.GetTextFlags(), 16);
    EXPECT_EQ(Text(value.GetText_()), "Step 2");
    EXPECT_TRUE(value.GetRatioContent(1).SharesDataWith(items.ElementAt(2)));
    EXPECT_EQ(Text(value.GetRatioText(0)), "Step 1");
    EXPECT_EQ(value.ParseRatioText("STEP 3"), 1.0);
    // No match again reads as ratio 0, which is also where "Step 1" lies.
    EXPECT_EQ(value.ParseRatioText("Step 4"), 0.0);
    EXPECT_FALSE(value.SetText_("Step 4"));
    EXPECT_TRUE(value.GetAvailableValueContent(0).SharesDataWith(items.ElementAt(0)));
}

} // namespace MValueListTestFile
