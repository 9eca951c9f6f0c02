// The lister over a database's top-level presets: the contents an owner
// shows for them (limited, in document order, unpacked for an owner that
// needs the data), the raw and the extracted preset by position, and the
// error past the last one.

#include "PresetTestSupport.h"

#include "containers/MList.h"
#include "content/MContent.h"
#include "kernel/xml/XmlTestSupport.h"
#include "streams/MMemoryStream.h"

#include <string>
#include <vector>

namespace MPresetListerTest
{

using namespace PresetTest;

// An owner that shows "<name>/<Level>" for every preset (Level from the
// child element "state", "-" without one) and records what it was given.
class ListingOwner : public MPresetBase
{
public:
    bool IsPresetContentNeedData() override { return needData; }
    bool GetPresetContent(MXmlItem& preset, MContent& content, MControl&) override
    {
        // Recorded before the name check, so that a refused preset also appears in the list of
        // what was given.
        given.push_back(XmlTest::Dump(preset));
        if (!preset.HasAttribute(MStringT<60>("name")))
            return false;
        // A packed preset has its children inside its value, so it shows "-" here. The text
        // therefore tells whether the lister unpacked the preset first.
        MXmlItem* const state = preset.GetExistingSubItem(MStringT<60>("state"));
        std::string text = Text(preset.GetAttribute(MStringT<60>("name"), MStringT<60>())) + "/" +
                           (state != nullptr ? Text(state->GetAttribute(MStringT<60>("Level"), MStringT<60>())) : "-");
        content = MContent(M(text), MSet<char>(8));
        return true;
    }

    bool needData = false;
    std::vector<std::string> given;
};

// The owner is declared before the manager that is initialized with it, so it is built first and
// destroyed last. Keep that order.
class Fixture : public ::testing::Test
{
protected:
    Fixture() { manager.Initialize(owner, MStringT<60>(), nullptr, MStringT<60>()); }

    // The manager's document read from text XML; packed as a database is
    // when asked.
    void Document(std::string const& xml, bool pack)
    {
        MMemoryStream stream;
        XmlTest::Fill(stream, xml);
        manager.GetDocument().Load(stream);
        if (pack)
            MPresetManager::Compress(manager.GetDocument());
    }

    // Puts the given number of "old" entries in the list before the lister runs, then returns the
    // whole list as text. An entry without content reads "<empty>", which makes its place visible
    // to the tests.
    std::vector<std::string> Contents(int maximum, int already = 0)
    {
        MStaticListC<MContent, 0> contents;
        for (int i = 0; i < already; ++i)
            contents.Add(MContent("old", MSet<char>(8)));
        MPresetManager::Lister(manager).GetContents(*reinterpret_cast<MControl*>(&control), contents, maximum);
        std::vector<std::string> texts;
        for (int i = 0; i < contents.GetCount(); ++i)
            texts.push_back(contents[i].IsEmpty() ? "<empty>" : Text(contents[i].GetText()));
        return texts;
    }

    ListingOwner owner;
    MPresetManager manager;
    // Stands for the control the menu belongs to; the owner never reads it.
    alignas(16) unsigned char control[16] = {};
};

// Positions count only the direct presets: A is 0, B is 1, C is 2 and the nameless one 3. The one
// inside folder F takes no position.
std::string const Database = "<db SharedAttribute0=\"root\">"
                             "<preset name=\"A\"><state Level=\"1\"/></preset>"
                             "<Directory Name=\"F\"><preset name=\"Inside\"><state Level=\"9\"/></preset></Directory>"
                             "<preset name=\"B\"><state Level=\"2\"/></preset>"
                             "<preset name=\"C\" SharedAttribute0=\"own\"><state Level=\"3\"/></preset>"
                             "<preset info=\"nameless\"/>"
                             "</db>";
} // namespace MPresetListerTest

using PresetLister = MPresetListerTest::Fixture;

TEST_F(PresetLister, ContentsAreTheTopLevelPresetsInOrderUpToTheMaximum)
{
    struct Case
    {
        char const* name;
        int maximum, already;
        std::vector<std::string> expected;
    };
    // The maximum limits the whole list, not the number added: with 2 entries present and a
    // maximum of 3 there is room for A alone. A preset refused by the owner still takes an entry,
    // which is the "<empty>" in the first row.
    Case const cases[] = {
        {"all", 100, 0, {"A/-", "B/-", "C/-", "<empty>"}},
        {"limited", 2, 0, {"A/-", "B/-"}},
        {"entries already there count", 3, 2, {"old", "old", "A/-"}},
        {"full already", 1, 1, {"old"}},
        {"nothing asked", 0, 0, {}},
    };
    Document(MPresetListerTest::Database, true);
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.expected, Contents(c.maximum, c.already));
    }
}

TEST_F(PresetLister, AnOwnerThatNeedsTheDataIsGivenPackedPresetsUnpacked)
{
    Document(MPresetListerTest::Database, true);
    owner.needData = true;
    // The nameless preset is not packed and goes as it is.
    EXPECT_EQ((std::vector<std::string>{"A/1", "B/2", "C/3", "<empty>"}), Contents(100));
    ASSERT_EQ(4u, owner.given.size());
    EXPECT_EQ("preset[name=A]{state[Level=1]}", owner.given[0]);
    EXPECT_EQ("preset[info=nameless]", owner.given[3]);

    // Without the need the packed element itself.
    owner.given.clear();
    owner.needData = false;
    // With a maximum of 1 the owner is asked once, so the lister stops at the limit and does not
    // query the remaining presets.
    Contents(1);
    ASSERT_EQ(1u, owner.given.size());
    EXPECT_NE(std::string::npos, owner.given[0].find("compressed=1")) << owner.given[0];
}

TEST_F(PresetLister, AnUnreadablePackedPresetKeepsItsPlace)
{
    // The element is marked as packed by hand, so the document must not go through Compress. The
    // failure to unpack stays inside the lister and leaves an empty entry, and B keeps position 1.
    Document(
        "<db><preset name=\"Bad\" compressed=\"1\">AAAA</preset><preset name=\"B\"><state Level=\"2\"/></preset></db>",
        false);
    owner.needData = true;
    EXPECT_EQ((std::vector<std::string>{"<empty>", "B/2"}), Contents(100));
}

TEST_F(PresetLister, ItemsByPositionAndTheErrorPastTheLast)
{
    Document(MPresetListerTest::Database, true);
    MPresetManager::Lister lister(manager);
    std::vector<std::string> names;
    for (int i = 0; i < 4; ++i)
        names.push_back(Text(lister.GetItemRaw(i)->GetAttribute(MStringT<60>("name"), MStringT<60>("-"))));
    EXPECT_EQ((std::vector<std::string>{"A", "B", "C", "-"}), names);
    // The raw item is the document's own element and not a copy, which its parent shows.
    EXPECT_EQ(&manager.GetDocument(), lister.GetItemRaw(3)->GetParent());
    // With four presets the valid positions are 0 to 3, so -1 and 4 are the nearest wrong ones on
    // either side. Both ways of fetching must report the same error.
    for (int index : {-1, 4, 1000})
    {
        SCOPED_TRACE(index);
        EXPECT_EQ("Preset hasn't been found.", PresetTest::ErrorOf([&] { lister.GetItemRaw(index); }));
        MXmlItem result;
        EXPECT_EQ("Preset hasn't been found.", PresetTest::ErrorOf([&] { lister.GetItemExtracted(index, result); }));
    }

    // An empty database has none.
    Document("<db><Directory Name=\"F\"><preset name=\"Inside\"/></Directory></db>", false);
    // The lister was made before the document was loaded anew, yet it sees the new content, so it
    // keeps no list of its own from the earlier one.
    EXPECT_EQ("Preset hasn't been found.", PresetTest::ErrorOf([&] { lister.GetItemRaw(0); }));
    EXPECT_TRUE(Contents(100).empty());
}

TEST_F(PresetLister, ExtractedItemsAreUnpackedWithSharedAttributesOrCopied)
{
    struct Case
    {
        char const* name;
        bool pack;
        int index;
        std::string expected;
    };
    // The folder's shared values are added only while unpacking. That is why A gains the root's
    // value when packed but not when plain, and why the nameless preset, which Compress leaves
    // alone, comes back without it.
    Case const cases[] = {
        {"packed: the root's shared value", true, 0, "preset[name=A,SharedAttribute0=root]{state[Level=1]}"},
        {"packed: its own shared value", true, 2, "preset[name=C,SharedAttribute0=own]{state[Level=3]}"},
        {"unpacked: copied as it is", false, 0, "preset[name=A]{state[Level=1]}"},
        {"nameless: copied", true, 3, "preset[info=nameless]"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        Document(MPresetListerTest::Database, c.pack);
        // The target holds another name and an attribute, so the comparison also fails if the old
        // content is not replaced.
        MXmlItem result(MStringT<60>("leftover"));
        result.SetAttribute(MStringT<60>("Old"), MVariant(1));
        MPresetManager::Lister(manager).GetItemExtracted(c.index, result);
        EXPECT_EQ(c.expected, XmlTest::Dump(result));
    }
}
