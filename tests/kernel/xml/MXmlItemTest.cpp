#include <gtest/gtest.h>

#include <cstring>

#include "xml/MXmlItem.h"
#include "xml/XmlTestSupport.h"
#include "text/MStringAndHash.h"
#include "streams/MMemoryStream.h"

using namespace XmlTest;

TEST(XmlItem, GetSubItemCreatesOnceAndExistingLookupCreatesNothing)
{
    MXmlItem root("root");
    EXPECT_EQ(root.GetExistingSubItem("Band"), nullptr);
    MXmlItem* band = root.GetSubItem("Band");
    EXPECT_EQ(root.GetSubItem("band"), band);
    EXPECT_EQ(root.GetSubItemCount(), 1);
    EXPECT_EQ(band->GetParent(), &root);
    EXPECT_EQ(Text(root.GetExistingSubItemOrException("BAND")->GetName()), "Band");
    EXPECT_EQ(ErrorOf([&] { root.GetExistingSubItemOrException("Other"); }),
              "Could not find required subitem (Other).");
}

TEST(XmlItem, SubItemWithAttributeValueSkipsOtherValuesAndCreatesWhenMissing)
{
    MXmlItem root("root");
    root.AddSubItem("P");
    root.AddSubItem("P")->SetAttribute(Key("id"), MVariant(MStringT<60>("2")));
    MXmlItem* three = root.AddSubItem("P");
    three->SetAttribute(Key("id"), MVariant(3));

    EXPECT_EQ(root.GetExistingSubItem("p", "ID", MVariant(3)), three);
    EXPECT_EQ(root.GetExistingSubItem("p", "id", MVariant(4)), nullptr);
    MXmlItem* four = root.GetSubItem("P", "id", MVariant(4));
    EXPECT_EQ(root.GetSubItemCount(), 4);
    EXPECT_EQ(Dump(*four), "P[id=4]");
    EXPECT_EQ(root.GetExistingSubItemWithValue("P", ""), root.GetFirstSubItem());
}

TEST(XmlItem, AttributesMatchWithoutCaseAndActOnTheFirstOfDuplicates)
{
    MXmlItem item("e");
    item.SetAttribute(Key("Gain"), MVariant(1));
    item.SetAttribute(Key("Other"), MVariant(2));
    item.SetAttribute(Key("gain"), MVariant(5)); // replaces, keeps the first spelling
    EXPECT_EQ(Dump(item), "e[Gain=5,Other=2]");
    ASSERT_TRUE(item.HasAttribute(Key("GAIN")));
    EXPECT_EQ(item.GetAttribute().GetInt32(), 5);
    EXPECT_EQ(Text(item.GetAttribute(Key("missing"), "dflt")), "dflt");
    EXPECT_EQ(ErrorOf([&] { item.GetExistingAttribute(Key("missing")); }),
              "Could not find required attribute (missing).");

    // Duplicates come from text XML; lookups see the first.
    MAttributeList list;
    list.Append(new MAttribute(Key("x"), MVariant(1)));
    list.Append(new MAttribute(Key("X"), MVariant(2)));
    item.TakeAttributes(list);
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_EQ(item.GetExistingAttribute(Key("x")).GetInt32(), 1);
    item.DeleteAttribute(Key("x"));
    EXPECT_EQ(item.GetExistingAttribute(Key("x")).GetInt32(), 2);
    item.DeleteAttribute(Key("nothing"));
    EXPECT_EQ(item.GetAttributeCount(), 3);
}

TEST(XmlItem, CachesNeverHandOutRemovedElementsOrAttributes)
{
    MXmlItem root("root");
    MXmlItem* a = root.AddSubItem("a");
    a->AddSubItem("deep");
    root.AddSubItem("b");

    ASSERT_TRUE(root.HasSubItem("b"));
    root.DeleteSubItems("b");
    EXPECT_NE(ErrorOf([&] { root.GetSubItem(); }), "<no exception>");

    ASSERT_TRUE(root.HasSubItemRecursive("deep"));
    a->DeleteAllSubItems();
    EXPECT_NE(ErrorOf([&] { root.GetSubItem(); }), "<no exception>");

    a->AddSubItem("deep");
    ASSERT_TRUE(root.HasSubItemRecursive("deep"));
    root.DeleteSubItem(*a);
    EXPECT_NE(ErrorOf([&] { root.GetSubItem(); }), "<no exception>");

    root.SetAttribute(Key("k"), MVariant(1));
    ASSERT_TRUE(root.HasAttribute(Key("k")));
    root.DeleteAttribute(Key("k"));
    EXPECT_EQ(ErrorOf([&] { root.GetAttribute(); }),
              "There is no attribute in the cache. Previous call to HasAttribute probably did not succeed.");

    // A failed search empties the cache, too.
    root.AddSubItem("c");
    ASSERT_TRUE(root.HasSubItem("c"));
    EXPECT_FALSE(root.HasSubItem("zzz"));
    EXPECT_EQ(ErrorOf([&] { root.GetSubItem(); }),
              "There is no subitem in the cache. Previous call to HasSubItem probably did not succeed.");
}

TEST(XmlItem, RecursiveSearchFindsTheFirstInDocumentOrder)
{
    MXmlItem root("root");
    MXmlItem* first = root.AddSubItem("first");
    MXmlItem* grandchild = first->AddSubItem("target");
    root.AddSubItem("target");
    ASSERT_TRUE(root.HasSubItemRecursive("TARGET"));
    EXPECT_EQ(root.GetSubItem(), grandchild);
    EXPECT_FALSE(root.HasSubItemRecursive("none"));
}

TEST(XmlItem, BinaryValueModesForShortAndEmptyValues)
{
    MXmlItem item("v");
    item.SetValue("abcd", 0, 0);
    unsigned char out[8];
    std::memset(out, 0x55, sizeof(out));
    EXPECT_EQ(item.GetValue(out, 8, 0, 0), 0);
    EXPECT_EQ(out[0], 0x55);
    EXPECT_EQ(item.GetValue(out, 8, 0, 2), 0);
    EXPECT_EQ(out[7], 0);

    for (char compress : {0, 1})
    {
        item.SetValue("abcd", 4, compress);
        std::memset(out, 0x55, sizeof(out));
        EXPECT_EQ(ErrorOf([&] { item.GetValue(out, 8, compress, 0); }), "Value doesn't have correct format.");
        std::memset(out, 0x55, sizeof(out));
        EXPECT_EQ(item.GetValue(out, 8, compress, 1), 4);
        EXPECT_EQ(std::string((char*)out, 4), "abcd");
        EXPECT_EQ(out[4], 0x55);
        EXPECT_EQ(item.GetValue(out, 8, compress, 2), 4);
        EXPECT_EQ(out[4], 0);
        MMemoryStream stream;
        item.GetValue(stream, compress);
        EXPECT_EQ(ContentsText(stream), "abcd");
        EXPECT_EQ(stream.GetPosition(), 0);
    }
}

TEST(XmlItem, IteratorsWalkByNameAndInDocumentOrder)
{
    MXmlItem a("A");
    MXmlItem* b = a.AddSubItem("B");
    b->AddSubItem("C");
    a.AddSubItem("D");
    std::string order;
    MXmlItem::IteratorRecursive all;
    all.Reset(a);
    while (++all)
        order += Text(all->GetName());
    EXPECT_EQ(order, "ABCD");

    MXmlItem lone("L");
    all.Reset(lone);
    EXPECT_TRUE(++all);
    EXPECT_FALSE(++all);

    MXmlItem parent("p");
    parent.AddSubItem("P");
    parent.AddSubItem("Q");
    parent.AddSubItem("p")->SetAttribute(Key("n"), MVariant(3));
    MXmlItem::IteratorName named;
    named.Reset(parent, "P");
    std::string seen;
    while (++named)
        seen += Dump(*named) + ";";
    EXPECT_EQ(seen, "P;p[n=3];");
}

TEST(XmlItem, CopyAssignAndAppendKeepPlacesAndDeepCopy)
{
    MXmlItem source("src");
    source.SetAttribute(Key("a"), MVariant(1));
    source.SetValue(MVariant(MStringT<60>("text")));
    source.AddSubItem("x")->AddSubItem("y");
    source.AddSubItem("z");

    MXmlItem root("root");
    MXmlItem* first = root.AddSubItem("first");
    MXmlItem* target = root.AddSubItem("target");
    MXmlItem* last = root.AddSubItem("last");
    target->AddSubItem("old");
    *target = source;
    EXPECT_EQ(Dump(*target), "src[a=1](text){x{y} z}");
    EXPECT_EQ(target->GetParent(), &root);
    EXPECT_EQ(target->GetPrevious(), first);
    EXPECT_EQ(target->GetNext(), last);
    EXPECT_EQ(target->GetFirstSubItem()->GetFirstSubItem()->GetParent(), target->GetFirstSubItem());

    MXmlItem more("m");
    more.SetAttribute(Key("A"), MVariant(7));
    more.SetAttribute(Key("b"), MVariant(8));
    more.AddSubItem("x");
    *target += more;
    EXPECT_EQ(Dump(*target), "src[a=7,b=8](text){x{y} z x}");

    // Copying an element into itself or into its own descendant is safe.
    *target += *target;
    EXPECT_EQ(target->GetSubItemCount(), 6);
    MXmlItem* y = target->GetFirstSubItem()->GetFirstSubItem();
    *y = *target;
    EXPECT_EQ(Dump(*y).substr(0, 12), "src[a=7,b=8]");
    EXPECT_EQ(MXmlItem(*target).CompareTheEntireXML(*target), 0);
}

// The preset mark and the randomizer mark are two bits of one flag byte:
// each is set and cleared alone, Clear drops both, copies carry neither.
TEST(XmlItem, PresetAndRandomizerMarksAreIndependentBitsThatCopiesDrop)
{
    MXmlItem root("root");
    root.SetRandomizerMark(true);
    EXPECT_TRUE(root.HasRandomizerMark());
    EXPECT_FALSE(root.HasPresetMark());
    root.SetPresetMark(true);
    EXPECT_EQ(root.GetStoreMode(), 3);
    root.SetRandomizerMark(false);
    EXPECT_TRUE(root.HasPresetMark());
    EXPECT_FALSE(root.HasRandomizerMark());
    root.SetRandomizerMark(true);
    EXPECT_EQ(MXmlItem(root).GetStoreMode(), 0);
    MXmlItem assigned("other");
    assigned = root;
    EXPECT_EQ(assigned.GetStoreMode(), 0);
    root.Clear();
    EXPECT_FALSE(root.HasPresetMark());
    EXPECT_FALSE(root.HasRandomizerMark());
}

TEST(XmlItem, PoolReusesAFreedSlotFirst)
{
    MXmlItem* a = new MXmlItem("a");
    delete a;
    MXmlItem* b = new MXmlItem("b");
    EXPECT_EQ(a, b);
    delete b;
}

TEST(XmlItem, VeryDeepTreesAreCopiedAndDestroyedWithoutRecursion)
{
    // Far deeper than any stack could take one frame per level.
    MXmlItem* root = new MXmlItem("root");
    MXmlItem* item = root;
    for (int i = 0; i < 300000; ++i)
        item = item->AddSubItem("n");
    item->SetAttribute(Key("leaf"), MVariant(1));
    MXmlItem* copy = new MXmlItem(*root);
    EXPECT_EQ(root->CompareTheEntireXML(*copy), 0);
    EXPECT_EQ(copy->GetSubItemCountRecursive("n"), 300000);
    delete root;
    delete copy;
}

// Past a few children the names are looked up through an index; whatever
// happens to the children (appends, deletions, renames, sorting, copies),
// a lookup gives what a walk from the first child gives: the first child of
// that name, names compared without case.
TEST(XmlItem, NamedLookupsAmongManyChildrenFollowEveryChange)
{
    MXmlItem root("r");
    auto expected = [&](const MStringT<60>& name) -> MXmlItem*
    {
        for (MXmlItem* c = root.GetFirstSubItem(); c; c = c->GetNext())
            if (MStringCompare::CompareStrings(c->GetName(), 0, name, 0, MStringCompare::MaximumCount) == 0)
                return c;
        return nullptr;
    };
    auto check = [&](const char* step)
    {
        for (int i = 0; i < 70; ++i)
            for (const char* stem : {"m", "M", "x"})
            {
                MStringT<60> name(stem);
                name << MStringT<24>(static_cast<unsigned long long>(i));
                EXPECT_EQ(root.GetExistingSubItem(name), expected(name)) << step << " " << Text(name);
            }
    };
    for (int i = 0; i < 60; ++i)
    {
        MStringT<60> name("m");
        name << MStringT<24>(static_cast<unsigned long long>(i % 50));
        root.AddSubItem(name)->SetAttribute(Key("k"), MVariant(60 - i));
    }
    check("built");
    root.AddSubItem("M65");
    check("appended");
    root.DeleteSubItem(*root.GetExistingSubItem("m3"));
    check("deleted the first of a pair");
    root.GetExistingSubItem("m7")->SetName("x7");
    check("renamed");
    root.SortByAttribute("k");
    check("sorted");
    *root.GetExistingSubItem("m9") = MXmlItem("x9");
    check("assigned");
    MXmlItem copy(root);
    EXPECT_EQ(copy.GetExistingSubItem("x9")->GetName(), MStringT<60>("x9"));
    EXPECT_EQ(copy.GetExistingSubItem("M65")->GetParent(), &copy);
    root.DeleteSubItems("m1");
    check("deleted by name");
    root.DeleteAllSubItems();
    check("emptied");
}

// Past a few attributes the lookups go through an index: they still find
// the first of duplicates without regard to case, and follow every change
// (sets, appends, deletes, a taken list, copies, a loaded document).
TEST(XmlItem, NamedLookupsAmongManyAttributesFollowEveryChange)
{
    MXmlItem item("e");
    auto expected = [&](const MStringAndHashT<24>& key) -> const MAttribute*
    {
        for (const MAttribute* a = item.GetAttributes().GetFirst(); a; a = a->GetNext())
            if (a->Matches(key))
                return a;
        return nullptr;
    };
    auto check = [&](const char* step)
    {
        for (int i = 0; i < 80; ++i)
            for (const char* stem : {"a", "A", "z"})
            {
                MStringT<60> name(stem);
                name << MStringT<24>(static_cast<unsigned long long>(i));
                MStringAndHashT<24> const key(name);
                const MAttribute* const want = expected(key);
                ASSERT_EQ(item.HasAttribute(key), want != nullptr) << step << " " << Text(name);
                if (want != nullptr)
                    EXPECT_EQ(&item.GetAttribute(), &want->GetValue()) << step << " " << Text(name);
            }
    };
    for (int i = 0; i < 60; ++i)
    {
        MStringT<60> name("a");
        name << MStringT<24>(static_cast<unsigned long long>(i));
        item.SetAttribute(MStringAndHashT<24>(name), MVariant(i));
    }
    check("built");
    item.SetAttribute(Key("A7"), MVariant(700));
    EXPECT_EQ(item.GetExistingAttribute(Key("a7")).GetInt32(), 700);
    EXPECT_EQ(item.GetAttributeCount(), 60);
    item.SetAttribute(Key("a70"), MVariant(70));
    check("appended");
    MAttributeList list;
    list.Append(new MAttribute(Key("A3"), MVariant(-3)));
    list.Append(new MAttribute(Key("z1"), MVariant(1)));
    item.TakeAttributes(list);
    check("took duplicates");
    EXPECT_EQ(item.GetExistingAttribute(Key("a3")).GetInt32(), 3);
    item.DeleteAttribute(Key("a3"));
    check("deleted the first of a pair");
    EXPECT_EQ(item.GetExistingAttribute(Key("a3")).GetInt32(), -3);
    item.DeleteAttribute(Key("a40"));
    check("deleted");
    MXmlItem copy(item);
    EXPECT_EQ(copy.GetExistingAttribute(Key("z1")).GetInt32(), 1);
    EXPECT_FALSE(copy.HasAttribute(Key("a40")));
    MMemoryStream stream;
    item.SaveMBX(stream, 0);
    stream.Seek(0, MStream::FromStart);
    item.LoadMBX(stream);
    check("loaded");
    EXPECT_EQ(item.GetExistingAttribute(Key("a59")).GetInt32(), 59);
    item.Clear();
    check("cleared");
}
