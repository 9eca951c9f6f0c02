/*
 * Checks that a single Store method, written once per type, both writes its members into an XML
 * tree and reads them back, the direction being fixed when the MXmlStore is built over the tree
 * (true saves, false loads). The tests mostly save into an MXmlItem, compare its dump or
 * attributes, then open a second store on the same tree, or on a copy sent through a stream, and
 * load into fresh objects. The remaining cases build or extend trees by hand to pin what loading
 * does with missing, surplus or oddly written entries.
 */
#include <gtest/gtest.h>

#include "containers/MList.h"
#include "xml/MXmlStore.h"
#include "xml/XmlTestSupport.h"
#include "text/MStringAndHash.h"
#include "streams/MMemoryStream.h"

using namespace XmlTest;

namespace
{

// Stored as its number, so Hard appears in the tree as Mode=2; reordering the enumerators would
// change what saved data means.
enum class Mode
{
    Off,
    Soft,
    Hard
};

struct Point
{
    double x = 0;
    int tag = 7;
    // X has no default and is written even when it is 0, while Tag is left out when it equals 7.
    // The default passed here has to match the member's initial value, or a fresh point would
    // change on a round trip.
    void Store(MXmlStore& store)
    {
        store.Store("X", x);
        store.Store("Tag", tag, 7);
    }
};

// The scalar members start with values other than those the round trip saves, so a member that
// failed to load would show.
struct Settings
{
    bool enabled = false;
    int count = 0;
    long long big = 0;
    float ratio = 0;
    double mix = 1.0;
    MStringT<60> name = "init";
    Mode mode = Mode::Off;
    MList<Point, 0> points;
    Point band;

    // The dump expected below lists attributes and children in the order of these calls, with Band
    // before the points.
    void Store(MXmlStore& store)
    {
        store.Store("Enabled", enabled);
        store.Store("Count", count);
        store.Store("Big", big);
        store.Store("Ratio", ratio);
        store.Store("Mix", mix, 1.0);
        store.Store("Name", name);
        store.Store("Mode", mode, Mode::Off);
        store.StoreObject("Band", band);
        store.StoreList(points, "Point", 1);
    }
};

} // namespace

TEST(XmlStore, OneStoreMethodSavesAndLoadsEveryKind)
{
    Settings saved;
    saved.enabled = true;
    saved.count = -42;
    // Needs more than 32 bits, so a narrowing on either path would lose it.
    saved.big = 1LL << 40;
    saved.ratio = 0.25f;
    saved.mix = 0.5;
    saved.name = "Hall";
    saved.mode = Mode::Hard;
    saved.band.x = 3.5;
    for (int i = 0; i < 3; ++i)
    {
        Point* p = new Point();
        p->x = i;
        // Only the middle point differs from the default tag, which is why a single Point in the
        // dump carries Tag=9.
        p->tag = i == 1 ? 9 : 7;
        saved.points.Add(p);
    }
    MXmlItem tree("Settings");
    MXmlStore save(tree, true);
    EXPECT_TRUE(save.IsSaving());
    saved.Store(save);
    EXPECT_EQ(Dump(tree), "Settings[Enabled=1,Count=-42,Big=1099511627776,Ratio=0.250000,Mix=0.5,Name=Hall,Mode=2]"
                          "{Band[X=3.5] Point[X=0] Point[X=1,Tag=9] Point[X=2]}");
    EXPECT_EQ(tree.GetExistingAttribute(MStringAndHashT<24>(MStringT<60>("Enabled"))).GetType(), MVariant::Int8);

    // Through MBX and back, as host state travels.
    MMemoryStream blob;
    tree.SaveMBX(blob, 0);
    // Writing leaves the position behind the data; loading has to start at its first byte.
    blob.Seek(0, MStream::FromStart);
    MXmlItem loadedTree;
    loadedTree.Load(blob);
    Settings loaded;
    loaded.points.Add(new Point()); // replaced on load
    MXmlStore load(loadedTree, false);
    EXPECT_TRUE(load.IsLoading());
    loaded.Store(load);
    EXPECT_TRUE(loaded.enabled);
    EXPECT_EQ(loaded.count, -42);
    EXPECT_EQ(loaded.big, 1LL << 40);
    EXPECT_EQ(loaded.ratio, 0.25f);
    EXPECT_EQ(loaded.mix, 0.5);
    EXPECT_EQ(Text(loaded.name), "Hall");
    EXPECT_EQ(loaded.mode, Mode::Hard);
    EXPECT_EQ(loaded.band.x, 3.5);
    ASSERT_EQ(loaded.points.GetCount(), 3);
    EXPECT_EQ(loaded.points[1]->tag, 9);
    EXPECT_EQ(loaded.points[2]->x, 2);
}

TEST(XmlStore, MissingAttributesKeepMembersOrTakeTheDefault)
{
    MXmlItem tree("Empty");
    Settings loaded;
    loaded.count = 5;
    loaded.mix = 0.3;
    loaded.mode = Mode::Soft;
    loaded.name = "keep";
    MXmlStore load(tree, false);
    loaded.Store(load);
    EXPECT_EQ(loaded.count, 5); // no default: unchanged
    EXPECT_EQ(Text(loaded.name), "keep");
    EXPECT_EQ(loaded.mix, 1.0); // default
    EXPECT_EQ(loaded.mode, Mode::Off);
    EXPECT_EQ(loaded.points.GetCount(), 0);

    // Values equal to their defaults are not written.
    Settings defaults;
    MXmlItem out("Out");
    MXmlStore save(out, true);
    // Off by 1e-12, yet still counted as equal to the default: the comparison has a tolerance, and
    // an exact one would write the attribute.
    double mix = 1.0 + 1e-12;
    save.Store("Mix", mix, 1.0);
    EXPECT_EQ(out.GetAttributeCount(), 0);
}

TEST(XmlStore, NestedArchivesKeepTheModeAndTheNewIdentifierMark)
{
    MXmlItem tree("root");
    MXmlStore save(tree, true);
    save.StoreNewParameterIDs();
    EXPECT_EQ(Text(tree.GetAttribute(MStringAndHashT<24>(MStringT<60>("#")), "")), "1");

    MXmlStore load(tree, false);
    EXPECT_FALSE(load.HasNewParameterIDs());
    // The mark is known to a loading store only after this call reads the "#" attribute, and it
    // must come before the child is built for the child to take it over.
    load.StoreNewParameterIDs();
    EXPECT_TRUE(load.HasNewParameterIDs());
    // The tree has no "Child" yet; opening the nested store adds it, even while loading.
    MXmlStore child(load, "Child");
    EXPECT_TRUE(child.IsLoading());
    EXPECT_TRUE(child.HasNewParameterIDs());
    EXPECT_EQ(&child.GetItem(), tree.GetExistingSubItem("Child"));

    // Set after the child store was made and still seen by it, so the child does not rely on a
    // value copied at construction.
    tree.SetPresetMark(true);
    EXPECT_TRUE(child.IsPreset());
    load.RemoveChildIfEmpty("Child");
    EXPECT_EQ(tree.GetSubItemCount(), 0);
}

TEST(XmlStore, ArraysAsNumberedAttributesOrValueChildren)
{
    MStaticList<double, 4> values;
    values.SetCountZeroIfChanged(4);
    values[0] = 1.0;
    values[1] = 0.5;
    values[2] = 1.0;
    values[3] = 2.0;
    MXmlItem tree("a");
    MXmlStore save(tree, true);
    // Names are the prefix plus the index counted from 0. Entries 0 and 2 equal the default 1.0
    // and are skipped, leaving Channel1 and Channel3.
    save.StoreArrayOfTypes(values, "Channel", 0, 1.0);
    EXPECT_EQ(Dump(tree), "a[Channel1=0.5,Channel3=2]");

    // Loading also reads entries written as children with a "value".
    tree.AddSubItem("Channel0")->SetAttribute(MStringAndHashT<24>(MStringT<60>("value")), MVariant("0.25"));
    MStaticList<double, 4> back;
    back.SetCountZeroIfChanged(4);
    MXmlStore load(tree, false);
    load.StoreArrayOfTypes(back, "Channel", 0, 1.0);
    EXPECT_EQ(back[0], 0.25);
    EXPECT_EQ(back[1], 0.5);
    EXPECT_EQ(back[2], 1.0);
    EXPECT_EQ(back[3], 2.0);

    MStaticList<char, 4> flags;
    flags.SetCountZeroIfChanged(3);
    MXmlItem f("f");
    // An attribute that is present but holds no digits reads as 0 and does not fall back to the
    // default; only Item2, which is absent, becomes 1.
    f.SetAttribute(MStringAndHashT<24>(MStringT<60>("Item0")), MVariant(""));
    f.SetAttribute(MStringAndHashT<24>(MStringT<60>("Item1")), MVariant("0x"));
    MXmlStore loadFlags(f, false);
    loadFlags.StoreArrayOfTypes(flags, "Item", 0, (char)1);
    EXPECT_EQ(flags[0], 0);
    EXPECT_EQ(flags[1], 0);
    EXPECT_EQ(flags[2], 1);
}

TEST(XmlStore, ConstantCountListsNeverGrowOrShrink)
{
    MList<Point, 0> points;
    points.SetCount(2, false);
    points[0]->x = 1;
    points[1]->x = 2;
    MXmlItem tree("g");
    // Saving must drop this child, as the dump shows only the points.
    tree.AddSubItem("stale");
    MXmlStore save(tree, true);
    EXPECT_EQ(save.StoreListConstantCount(points, "point"), 2);
    EXPECT_EQ(Dump(tree), "g{point[X=1] point[X=2]}");

    tree.AddSubItem("point")->SetAttribute(MStringAndHashT<24>(MStringT<60>("X")), MVariant(9));
    MList<Point, 0> three;
    three.SetCount(3, false);
    MXmlStore load(tree, false);
    // Child names match regardless of case, and the third point takes the 9 added by hand.
    EXPECT_EQ(load.StoreListConstantCount(three, "POINT"), 3);
    EXPECT_EQ(three[2]->x, 9);
    MList<Point, 0> one;
    one.SetCount(1, false);
    // Three children but one slot: the surplus is ignored and the return value counts the points
    // handled.
    EXPECT_EQ(load.StoreListConstantCount(one, "point"), 1);
    EXPECT_EQ(one.GetCount(), 1);
}

TEST(XmlStore, BinaryValueTwoWay)
{
    unsigned char data[6] = {1, 2, 3, 4, 5, 6};
    MXmlItem tree("b");
    MXmlStore save(tree, true);
    EXPECT_EQ(save.StoreBinary(data, 6, 1), 6);
    unsigned char back[8];
    // Filled with a nonzero pattern so that the 0 expected at index 6 proves that loading clears
    // the bytes past the six stored ones.
    std::memset(back, 0x77, sizeof(back));
    MXmlStore load(tree, false);
    EXPECT_EQ(load.StoreBinary(back, 8, 1), 6);
    EXPECT_EQ(back[5], 6);
    EXPECT_EQ(back[6], 0);
}
