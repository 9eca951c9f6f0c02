// Preset identifiers, the flat preset list, shared attributes, exchange
// marks and the merge keys, over hand-built databases whose expected orders
// and identifiers are written out by hand.

#include "PresetTestSupport.h"

#include "kernel/xml/XmlTestSupport.h"
#include "streams/MMemoryStream.h"

#include <memory>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPresetIdentifierTestFile
{

namespace
{

using namespace PresetTest;
using List = MPointerList<MXmlItem, 0>;

// A document from its text form (UTF-8).
std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    // The lists filled from a document hold plain pointers into its tree, so the returned owner
    // must outlive every list built from it. That is why the tests keep it in a local for their
    // whole body.
    MMemoryStream stream;
    XmlTest::Fill(stream, xml);
    auto document = std::make_unique<MXmlItem>();
    document->LoadXML(stream);
    return document;
}

// A preset without a name shows as "<nameless>", so it can't be mistaken for one whose name is
// empty.
std::vector<std::string> Names(List const& list)
{
    std::vector<std::string> names;
    for (MXmlItem* preset : list)
        names.push_back(Text(preset->GetAttribute(MStringT<60>("name"), MStringT<60>("<nameless>"))));
    return names;
}

// The text f returns, or the message of the MException it throws.
template <class F>
std::string TextOrError(F&& f)
{
    // Folding the result and the message into one string lets a single table column expect either
    // a key or an error. An exception of another type is not caught here and fails the test.
    try
    {
        return Text(f());
    }
    catch (MException const& e)
    {
        return Text(e.GetMessage());
    }
}

class PresetIdentifierTest : public DataHomeTest
{
};

// The flat list: a folder's own presets first in document order, then its
// sub-folders by name (case and diacritics ignored, equal names in document
// order), at every depth; only the first top-level "Randomizer" and
// "Randomizer Multi" are left out.
TEST_F(PresetIdentifierTest, TheFlatListTakesOwnPresetsFirstThenFoldersByName)
{
    // The top-level folders sort as unnamed, Alpha, beta, BETA, the accented one, then the
    // randomizers. Inside Alpha, a1 and a2 come before the sub-folders although Zeta is written
    // first. In the escaped names the letter after the last hex escape must not be a hex digit, or
    // the compiler would read it as part of the escape.
    auto const document = Parse("<db>"
                                "<Directory Name=\"beta\"><preset name=\"b1\"/></Directory>"
                                "<preset name=\"root1\"/>"
                                "<Directory Name=\"Alpha\">"
                                "<Directory Name=\"Zeta\"><preset name=\"az\"/></Directory>"
                                "<preset name=\"a1\"/>"
                                "<Directory Name=\"Randomizer\"><preset name=\"deep randomizer\"/></Directory>"
                                "<Directory Name=\"\xc3\xa9ta\"><preset name=\"a-eta\"/></Directory>"
                                "<preset name=\"a2\"/>"
                                "</Directory>"
                                "<preset name=\"root2\"/>"
                                "<Directory Name=\"Randomizer\"><preset name=\"skipped\"/></Directory>"
                                "<Directory Name=\"Randomizer Multi\"><preset name=\"skipped multi\"/></Directory>"
                                "<Directory Name=\"Randomizer\"><preset name=\"second randomizer\"/></Directory>"
                                "<Directory Name=\"BETA\"><preset name=\"B2\"/></Directory>"
                                "<Directory><preset name=\"unnamed folder\"/></Directory>"
                                "<Directory Name=\"\xc3\x88psilon\"><preset name=\"e1\"/></Directory>"
                                "<Other><preset name=\"not a folder\"/></Other>"
                                "</db>");
    // Alpha's own Randomizer folder stays because it isn't at the top level, and so does the
    // second top-level Randomizer, because only the first one of that name is dropped.
    std::vector<std::string> const skipped = {
        "root1", "root2", "unnamed folder",   "a1", "a2", "a-eta", "deep randomizer", "az", "b1",
        "B2",    "e1",    "second randomizer"};
    // The two dropped presets return at their sorted places: "skipped" just before "second
    // randomizer", as equal folder names keep document order, and "skipped multi" last, as its
    // folder's name is the longer one.
    std::vector<std::string> const all = {
        "root1", "root2",   "unnamed folder",    "a1",           "a2", "a-eta", "deep randomizer", "az", "b1", "B2",
        "e1",    "skipped", "second randomizer", "skipped multi"};
    List list;
    // The last argument selects the form of the list: 1 leaves the two randomizer folders out, 0
    // keeps them.
    MPresetManager::GetPresetList(*document, list, 1);
    EXPECT_EQ(Names(list), skipped);
    // GetPresetList adds to what the list holds, so without this the second result would follow
    // the first twelve names.
    list.Clear();
    MPresetManager::GetPresetList(*document, list, 0);
    EXPECT_EQ(Names(list), all);
    // Appended, never emptied first.
    MPresetManager::GetPresetList(*document->GetFirstSubItem(), list, 1);
    // The document's first child is the folder beta with its single preset b1, so the 14 names
    // grow to 15 and b1 lands at index 14. The check has to stop the test on failure, because the
    // next line reads that index.
    ASSERT_EQ(list.GetCount(), int(all.size()) + 1);
    EXPECT_EQ(Text(list[int(all.size())]->GetAttribute(MStringT<60>("name"), MStringT<60>())), "b1");
}

TEST_F(PresetIdentifierTest, RandomizerFolderNamesCompareCaseSensitively)
{
    // Sorting ignores case but the test for the randomizer folders does not. Both rules show here:
    // "lower" comes before "upper" by folder name, and only the folder with the exact spelling is
    // dropped.
    auto const document = Parse("<db>"
                                "<Directory Name=\"randomizer\"><preset name=\"lower\"/></Directory>"
                                "<Directory Name=\"RANDOMIZER MULTI\"><preset name=\"upper\"/></Directory>"
                                "<Directory Name=\"Randomizer\"><preset name=\"skipped\"/></Directory>"
                                "</db>");
    List list;
    MPresetManager::GetPresetList(*document, list, 1);
    EXPECT_EQ(Names(list), (std::vector<std::string>{"lower", "upper"}));
}

// One database for the identifier table:
//   A, A (a second of the same name), X~Y (a name holding "~"), Caps (its key
//   written "NAME"), a nameless preset, E/F/A, randomizer/R, Randomizer/S.
char const* const IdentifierDatabase = "<db>"
                                       "<preset name=\"A\"/>"
                                       "<preset name=\"A\" info=\"second\"/>"
                                       "<preset name=\"X~Y\"/>"
                                       "<preset NAME=\"Caps\"/>"
                                       "<preset Hue=\"3\"/>"
                                       "<Directory Name=\"E\"><Directory Name=\"F\"><preset name=\"A\"/></Directory>"
                                       "<Directory Name=\"X\"><preset name=\"Y\"/></Directory></Directory>"
                                       "<Directory Name=\"randomizer\"><preset name=\"R\"/></Directory>"
                                       "<Directory Name=\"Randomizer\"><preset name=\"S\"/></Directory>"
                                       "</db>";

TEST_F(PresetIdentifierTest, IdentifiersResolveToTheirListPositions)
{
    // The numbers in the table below are positions in this list, so a change to the database or to
    // the sort order moves them.
    auto const document = Parse(IdentifierDatabase);
    List list;
    MPresetManager::GetPresetList(*document, list, 1);
    // 0 A, 1 A (second), 2 X~Y, 3 Caps, 4 nameless, 5 E~F~A, 6 E~X~Y, 7 randomizer~R
    ASSERT_EQ(list.GetCount(), 8);
    // A leading "~" makes the rest a position, read up to the first character that isn't a digit,
    // so "~4z" gives 4. It must lie inside the list: with 8 entries "~7" is the last that
    // resolves. Other text is a path of folder names ending in a preset name, followed from the
    // root, and "A" finds the first of the two presets with that name.
    struct
    {
        char const* id;
        int index;
    } const cases[] = {
        {"A", 0},
        {"E~F~A", 5},
        {"X~Y", -1},  // the name holding "~" reads as folder X, preset Y
        {"E~X~Y", 6}, // ... which exists only inside E
        {"Caps", 3},  // a "NAME" key is the name
        {"randomizer~R", 7},
        {"Randomizer~S", -1}, // resolves to a preset left out of the list
        {"a", -1},            // values compare case-sensitively
        {"e~F~A", -1},
        {"E~F", -1},   // a folder is not a preset
        {"E~G~A", -1}, // a missing folder
        {"E~F~A~", -1},
        {"", -1},
        {"~3", 3},
        {"~7", 7},
        {"~8", -1},
        {"~-2", -1},
        {"~", 0}, // no digits read as 0
        {"~x", 0},
        {"~4z", 4},
        {"~99999999999999999999", -1},
    };
    for (auto const& c : cases)
        EXPECT_EQ(MPresetManager::GetPresetIndexByID(*document, list, M(c.id)), c.index) << c.id;

    // "~3" against three and four entries.
    List three, four;
    // Position 3 is one past the end of the shorter list and the last entry of the longer one,
    // which pins the upper bound from both sides.
    for (int i = 0; i < 4; ++i)
    {
        if (i < 3)
            three.Add(list[i]);
        four.Add(list[i]);
    }
    EXPECT_EQ(MPresetManager::GetPresetIndexByID(*document, three, M("~3")), -1);
    EXPECT_EQ(MPresetManager::GetPresetIndexByID(*document, four, M("~3")), 3);
    List empty;
    // "~" reads as position 0, and an empty list has no such entry.
    EXPECT_EQ(MPresetManager::GetPresetIndexByID(*document, empty, M("~")), -1);
    EXPECT_EQ(MPresetManager::GetPresetIndexByID(*document, empty, M("A")), -1) << "found, but not in the list";
}

TEST_F(PresetIdentifierTest, IdentifiersAreTheNamePathOrThePosition)
{
    auto const document = Parse(IdentifierDatabase);
    List list;
    MPresetManager::GetPresetList(*document, list, 1);
    std::vector<std::string> ids;
    for (MXmlItem* preset : list)
        ids.push_back(Text(MPresetManager::GetPresetID(*preset, list)));
    // Only the preset without a name falls back to its position, here 4. The name holding "~" is
    // written as it stands, and the two presets called A share one identifier, since the path
    // carries nothing that would tell them apart.
    EXPECT_EQ(ids, (std::vector<std::string>{"A", "A", "X~Y", "Caps", "~4", "E~F~A", "E~X~Y", "randomizer~R"}));
    MXmlItem* const nameless = list[4];
    List other;
    EXPECT_EQ(Text(MPresetManager::GetPresetID(*nameless, other)), "~-1") << "not in the list";
    // The separator is always "~"; the root's name never shows.
    EXPECT_EQ(Text(MPresetManager::GetPresetIDBase(*list[5], MChar(u'/'))), "E~F~A");
    // The base form has no list to take a position from, so a preset without a name gives an empty
    // text even though it sits in a document. The same holds below for an element that has no
    // parent at all.
    EXPECT_EQ(Text(MPresetManager::GetPresetIDBase(*nameless)), "");
    MXmlItem loose("preset");
    EXPECT_EQ(Text(MPresetManager::GetPresetIDBase(loose)), "");
}

// Every preset of a three-level database, named or not, comes back to its
// own position and identifier.
TEST_F(PresetIdentifierTest, EveryIdentifierOfAThreeLevelDatabaseReadsBack)
{
    // Names are unique within each folder and none holds "~"; without that, a path could not lead
    // back to its own position. Each folder level also has plain names beside nameless presets, so
    // both forms of identifier are exercised.
    std::string xml = "<db><preset name=\"top\"/><preset/>";
    for (int a = 0; a < 3; ++a)
    {
        // The folders are written as "L1 2", "L1 1", "L1 0", so document order is the reverse of
        // list order and a position counted in document order would not match.
        xml += "<Directory Name=\"L1 " + std::to_string(2 - a) + "\"><preset name=\"p\"/><preset Hue=\"" +
               std::to_string(a) + "\"/>";
        for (int b = 0; b < 2; ++b)
        {
            xml += "<Directory Name=\"L2 " + std::to_string(b) + "\"><preset name=\"q\"/>";
            xml += "<Directory Name=\"L3\"><preset name=\"r " + std::to_string(a) + "\"/><preset/></Directory>";
            xml += "</Directory>";
        }
        xml += "</Directory>";
    }
    xml += "</db>";
    auto const document = Parse(xml);
    List list;
    MPresetManager::GetPresetList(*document, list, 1);
    // Two presets stand at the top. Each of the three L1 folders has 2 of its own and two L2
    // folders with 3 each (q, r and a nameless one), so the total is 2 + 3 * 8 = 26.
    ASSERT_EQ(list.GetCount(), 2 + 3 * (2 + 2 * 3));
    int named = 0;
    for (int i = 0; i < list.GetCount(); ++i)
    {
        MStringT<60> const id = MPresetManager::GetPresetID(*list[i], list);
        int const index = MPresetManager::GetPresetIndexByID(*document, list, id);
        EXPECT_EQ(index, i) << Text(id);
        // An index of -1 must end the test here, because the next line uses it to read the list.
        ASSERT_GE(index, 0);
        EXPECT_EQ(Text(MPresetManager::GetPresetID(*list[index], list)), Text(id));
        // The comparison adds 1 for a path and 0 for a position. No name in this database begins
        // with "~", so the first character is enough to tell them apart.
        named += id[0] != MChar(u'~');
    }
    // The named ones are the top preset and, in each L1 folder, one p and two pairs of q and r: 1
    // + 3 * 5 = 16. The other 10 are identified by position.
    EXPECT_EQ(named, 1 + 3 * (1 + 2 * 2));
    // The list starts with the two top-level presets, then folder "L1 0" gives its p at 2 and its
    // nameless preset at 3. Its first sub-folder follows, so q is at 4.
    EXPECT_EQ(Text(MPresetManager::GetPresetID(*list[3], list)), "~3");
    EXPECT_EQ(Text(MPresetManager::GetPresetID(*list[4], list)), "L1 0~L2 0~q");
}

TEST_F(PresetIdentifierTest, SharedAttributesComeFromThePresetThenItsFolder)
{
    // Numbers are tried from 0 upwards, each on the preset first and then on its folder, and the
    // first number found on neither ends the copy. In the fourth row 0 and 1 are copied, 2 is
    // missing, and so 3 is never reached. The last row also shows that a key in other case matches
    // and is written in the standard spelling.
    struct
    {
        char const* preset;
        char const* folder;
        char const* expected; // the target's attributes afterwards
    } const cases[] = {
        {"SharedAttribute0=\"p0\"", "SharedAttribute1=\"f1\"", "t[SharedAttribute0=p0,SharedAttribute1=f1]"},
        {"", "SharedAttribute1=\"f1\"", "t"}, // 0 on neither ends the set
        {"SharedAttribute0=\"p0\"", "SharedAttribute0=\"f0\"", "t[SharedAttribute0=p0]"},
        {"", "SharedAttribute0=\"f0\" SharedAttribute1=\"f1\" SharedAttribute3=\"f3\"",
         "t[SharedAttribute0=f0,SharedAttribute1=f1]"},
        {"SharedAttribute1=\"p1\"", "SharedAttribute0=\"f0\" SHAREDATTRIBUTE2=\"f2\"",
         "t[SharedAttribute0=f0,SharedAttribute1=p1,SharedAttribute2=f2]"},
    };
    for (auto const& c : cases)
    {
        auto const document = Parse(std::string("<db><Directory ") + c.folder + "><preset name=\"P\" " + c.preset +
                                    "/></Directory></db>");
        // The first step down is the folder and the second the preset. The preset must stay
        // attached to the document, since its folder is found through its parent.
        MXmlItem const& preset = *document->GetFirstSubItem()->GetFirstSubItem();
        MXmlItem target("t");
        MPresetManager::CopySharedAttributes(preset, target);
        EXPECT_EQ(XmlTest::Dump(target), c.expected) << c.preset << " / " << c.folder;
    }
    // Only the direct parent is asked.
    auto const nested = Parse("<db SharedAttribute0=\"root\"><Directory><preset name=\"P\"/></Directory></db>");
    MXmlItem target("t");
    MPresetManager::CopySharedAttributes(*nested->GetFirstSubItem()->GetFirstSubItem(), target);
    EXPECT_EQ(XmlTest::Dump(target), "t");
}

// The owner's content: a packed preset's own shared attributes live inside
// its packed value and win over the folder's, as an unpacked preset's do.
TEST_F(PresetIdentifierTest, APresetsOwnSharedAttributeWinsPackedOrNot)
{
    auto const document = Parse("<db><Directory SharedAttribute0=\"folder 0\" SharedAttribute1=\"folder 1\">"
                                "<preset name=\"P\" SharedAttribute0=\"own 0\" Hue=\"5\"><state X=\"1\"/></preset>"
                                "</Directory></db>");
    MXmlItem& folder = *document->GetFirstSubItem();
    MXmlItem unpacked;
    MPresetManager::ExtractPreset(*folder.GetFirstSubItem(), unpacked);
    // The preset keeps its own SharedAttribute0 in its original place, and only the missing
    // SharedAttribute1 is added from the folder, behind the preset's own attributes.
    std::string const expected = "preset[name=P,SharedAttribute0=own 0,Hue=5,SharedAttribute1=folder 1]{state[X=1]}";
    EXPECT_EQ(XmlTest::Dump(unpacked), expected);

    // If nothing were packed, the checks below would only repeat the unpacked case, so the test
    // stops here.
    ASSERT_GT(MPresetManager::Compress(*document), 0);
    MXmlItem const& packed = *folder.GetFirstSubItem();
    ASSERT_TRUE(packed.HasAttribute(MStringT<60>("compressed")));
    EXPECT_FALSE(packed.HasAttribute(MStringT<60>("SharedAttribute0"))) << "packing moved it into the value";
    MXmlItem content;
    MPresetManager::ExtractPreset(packed, content);
    EXPECT_EQ(XmlTest::Dump(content), expected);

    // The plain copy, as the randomizer uses it: the stored element's own
    // values, else the folder's, over what the target holds.
    MXmlItem blend;
    // Loading brings "own 0" in from the packed value. The copy then looks at the stored element,
    // finds no SharedAttribute0 there, takes the folder's and overwrites the loaded one, so the
    // order of these two calls decides the result.
    MPresetManager::LoadPresetXML(packed, blend);
    MPresetManager::CopySharedAttributes(packed, blend);
    EXPECT_EQ(Text(blend.GetAttribute(MStringT<60>("SharedAttribute0"), MStringT<60>())), "folder 0");
}

TEST_F(PresetIdentifierTest, LoadPresetXMLGivesTheWholePresetWithoutSharedAttributesOrMark)
{
    auto const document =
        Parse("<db SharedAttribute0=\"root\"><preset name=\"P\" Hue=\"5\"><a/><b B=\"1\"/></preset></db>");
    document->SetPresetMark(true);
    MXmlItem& stored = *document->GetFirstSubItem();
    stored.SetValue(MVariant("v"));
    // The expected text is taken after the value is set and before packing, because both loads
    // below, from the plain and from the packed element, must give this same content.
    std::string const whole = XmlTest::Dump(stored);
    // The target starts with another name, an attribute and a child. All three must be gone
    // afterwards: loading replaces the target and does not merge into it.
    MXmlItem target("old");
    target.SetAttribute(MStringT<60>("Left"), MVariant("over"));
    target.AddSubItem(MStringT<60>("stale"));
    MPresetManager::LoadPresetXML(stored, target);
    EXPECT_EQ(XmlTest::Dump(target), whole);
    EXPECT_FALSE(target.HasPresetMark());

    MPresetManager::Compress(*document);
    MXmlItem unpacked("old");
    unpacked.AddSubItem(MStringT<60>("stale"));
    MPresetManager::LoadPresetXML(*document->GetFirstSubItem(), unpacked);
    EXPECT_EQ(XmlTest::Dump(unpacked), whole);
    EXPECT_FALSE(unpacked.HasPresetMark());

    // The element claims to be packed, but its value is 14 bytes of plain text. Loading must then
    // throw; the test accepts any message, as it only rules out that nothing was thrown.
    MXmlItem broken("preset");
    broken.SetAttribute(MStringT<60>("compressed"), MVariant("1"));
    broken.GetValue().SetBuffer("not a document", 14, 0);
    MXmlItem into;
    EXPECT_NE(ErrorOf([&] { MPresetManager::LoadPresetXML(broken, into); }), "<no exception>");
}

TEST_F(PresetIdentifierTest, ExchangeMarksCountWhatTheySet)
{
    char const* const xml = "<db><preset name=\"a\"/><preset name=\"b\" ExchangeIndex=\"7\"/>"
                            "<Directory><preset name=\"c\"/><Directory><preset name=\"d\" exchangeindex=\"8\"/>"
                            "<preset name=\"e\"/></Directory></Directory><Other><preset name=\"f\"/></Other></db>";
    // Without overwriting, a, c and e get the mark, which makes 3. b keeps 7, and d keeps 8
    // although its key is in lower case. With overwriting all five are set and counted. f is in an
    // element that isn't a folder, so it is neither set nor counted.
    struct
    {
        char overwrite;
        int count;
        std::vector<std::string> values; // a to e
    } const cases[] = {
        {0, 3, {"9", "7", "9", "8", "9"}},
        {1, 5, {"9", "9", "9", "9", "9"}},
    };
    for (auto const& c : cases)
    {
        // SetExchangeIndex changes the document, so each case needs a fresh one; otherwise the
        // second would start from the marks of the first.
        auto const document = Parse(xml);
        EXPECT_EQ(MPresetManager::SetExchangeIndex(*document, c.overwrite, M("9")), c.count);
        List list;
        MPresetManager::GetPresetList(*document, list, 0);
        ASSERT_EQ(list.GetCount(), 5);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Text(list[i]->GetAttribute(MStringT<60>("ExchangeIndex"), MStringT<60>())), c.values[i]) << i;
        EXPECT_FALSE(document->GetLastSubItem()->GetFirstSubItem()->HasAttribute(MStringT<60>("ExchangeIndex")));
    }
}

TEST_F(PresetIdentifierTest, MergeKeysOfPresetsWithAndWithoutNames)
{
    MXmlItem packed("preset");
    packed.SetAttribute(MStringT<60>("compressed"), MVariant("1"));
    // The three bytes split into the 6-bit groups 0, 16, 11 and 63, which give A, Q, L and the
    // alphabet's last character. The length is passed because the bytes are not text.
    packed.GetValue().SetBuffer("\x01\x02\xff", 3, 0);
    MXmlItem attributes("preset");
    attributes.SetAttribute(MStringT<60>("Hue"), MVariant(5));
    attributes.SetAttribute(MStringT<60>("exchangeINDEX"), MVariant("3"));
    attributes.SetAttribute(MStringT<60>("Mode"), MVariant("soft"));
    // A "compressed" of 0 does not count as packed, so the key comes from the attributes and the
    // value is left out of it.
    MXmlItem zero("preset");
    zero.SetAttribute(MStringT<60>("compressed"), MVariant("0"));
    zero.GetValue().SetBuffer("\x01", 1, 0);
    MXmlItem named("preset");
    named.SetAttribute(MStringT<60>("Hue"), MVariant(1));
    named.SetAttribute(MStringT<60>("Name"), MVariant("Given"));
    // This one has a child but no attributes. Children add nothing to a key, so none can be built
    // and both calls throw.
    MXmlItem parent("preset");
    parent.AddSubItem(MStringT<60>("state"));
    struct
    {
        MXmlItem const* preset;
        std::string fromAttributes;
        std::string name;
    } const cases[] = {
        // The variant's text form of the bytes 01 02 FF: "$", then Base64
        // in the system's alphabet ("-" for "/").
        {&packed, "$AQL-", "$AQL-"},
        {&attributes, "Hue=5;Mode=soft;", "Hue=5;Mode=soft;"},
        {&zero, "compressed=0;", "compressed=0;"},
        {&named, "Hue=1;Name=Given;", "Given"},
        {&parent, "Cannot merge presets without names.", "Cannot merge presets without names."},
    };
    // The attribute key joins "name=value;" in stored order and leaves out the exchange index in
    // any case. GetPresetName prefers a given name, matched without regard to case, and otherwise
    // yields that same key or error, so the columns differ only for the named preset.
    for (auto const& c : cases)
    {
        EXPECT_EQ(TextOrError([&] { return MPresetManager::GetPresetIDFromAttributes(*c.preset); }), c.fromAttributes);
        EXPECT_EQ(TextOrError([&] { return MPresetManager::GetPresetName(*c.preset); }), c.name);
    }
}

} // namespace

} // namespace MPresetIdentifierTestFile
