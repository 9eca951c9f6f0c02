// MPresetManager::Merge against hand-built documents: the duplicate modes,
// the case-free keys, the category table, exchange stamps and the failures.
#include "PresetTestSupport.h"

#include "kernel/xml/XmlTestSupport.h"
#include "streams/MMemoryStream.h"

#include <memory>

namespace
{
namespace PresetMergeTest
{

using namespace PresetTest;

// Loads the text through LoadXML from a memory stream, so the tests merge items that came from
// real parsing. The returned item is the root element itself, owned by the caller.
std::unique_ptr<MXmlItem> Parse(std::string const& xml)
{
    MMemoryStream stream;
    XmlTest::Fill(stream, xml);
    auto document = std::make_unique<MXmlItem>();
    document->LoadXML(stream);
    return document;
}

// One row of the table: the two documents, the arguments for Merge and what must come out. The
// target lives through every repeat, so the result shows the sum of all rounds.
struct MergeCase
{
    char const* what;
    char const* target;
    char const* source;
    // With -1 no stamp is written and those already on target presets stay. Any other value used
    // here replaces the source's own stamp: ExchangeIndex 1 and 2 both come out as 5.
    int exchangeIndex;
    // 0 keeps the target's preset when the names match, 1 replaces it with the source's, and 2
    // adds the source's preset without regard to a match.
    int duplicateMode;
    // Non-zero renames source folders by keyword before they are matched, which is why "Sub Bass"
    // lands in an existing "bass". The target's folder keeps its own spelling.
    char categorize;
    char byIdentifier;
    int repeat; // merges of the same source
    // Expected return value of each round. Presets added or replaced count, at any depth; folders
    // do not, so six new empty folders give 0, and a preset kept in mode 0 adds nothing.
    std::vector<int> counts;
    char const* result; // XmlTest::Dump of the target
};

TEST(PresetMerge, TablesOfTheModesKeysCategoriesAndStamps)
{
    // Matches are looked up among what the target held before the merge. In the mode 0 row "A"
    // finds "a" and is skipped, but both "b" presets are added, giving 2; likewise "Deep Bass" and
    // "Sub Bass" make two "Bass" folders. The first keyword entry that fits wins: "Sharp Keys"
    // becomes "Arp" because "Sharp" contains "arp", not "Keyboards". In the stamp row a and k are
    // replaced and n, in, g and h added, giving 6.
    MergeCase const cases[] = {
        {"the same file added twice doubles every preset",
         "<db/>",
         "<x><preset name=\"a\"/><Directory Name=\"F\"><preset name=\"b\"/></Directory></x>",
         -1,
         2,
         0,
         0,
         2,
         {2, 2},
         "db{preset[name=a] Directory[Name=F]{preset[name=b] preset[name=b]} preset[name=a]}"},
        {"folders match whatever the case; Leads 2 is new",
         "<db><Directory Name=\"leads\"><preset name=\"l1\"/></Directory></db>",
         "<x><Directory Name=\"Leads\"><preset name=\"l2\"/></Directory>"
         "<Directory Name=\"Leads 2\"><preset name=\"l3\"/><preset name=\"l4\"/></Directory></x>",
         -1,
         2,
         0,
         0,
         1,
         {3},
         "db{Directory[Name=leads]{preset[name=l1] preset[name=l2]} Directory[Name=Leads 2]{preset[name=l3] "
         "preset[name=l4]}}"},
        {"categorising renames in table order and keeps names without a keyword",
         "<db/>",
         "<x><Directory Name=\"Keys\"/><Directory Name=\"Effects\"/><Directory Name=\"Misc\"/>"
         "<Directory Name=\"Sharp Keys\"/><Directory Name=\"DRUMLOOPS\"/><Directory Name=\"Synth FX\"/></x>",
         -1,
         2,
         1,
         0,
         1,
         {0},
         "db{Directory[Name=Keyboards] Directory[Name=FX] Directory[Name=Misc] Directory[Name=Arp] "
         "Directory[Name=Drums] Directory[Name=FX]}"},
        {"without categorising the names stay",
         "<db/>",
         "<x><Directory Name=\"Keys\"/></x>",
         -1,
         2,
         0,
         0,
         1,
         {0},
         "db{Directory[Name=Keys]}"},
        {"two source folders of one category become two new folders",
         "<db/>",
         "<x><Directory Name=\"Deep Bass\"><preset name=\"d\"/></Directory>"
         "<Directory Name=\"Sub Bass\"><preset name=\"s\"/></Directory></x>",
         -1,
         2,
         1,
         0,
         1,
         {2},
         "db{Directory[Name=Bass]{preset[name=d]} Directory[Name=Bass]{preset[name=s]}}"},
        {"a category merges into its existing folder, sub-folders categorised too",
         "<db><Directory Name=\"bass\"><preset name=\"b1\"/></Directory></db>",
         "<x><Directory Name=\"Sub Bass\"><preset name=\"b2\"/><Directory Name=\"Pads\"/></Directory></x>",
         -1,
         2,
         1,
         0,
         1,
         {1},
         "db{Directory[Name=bass]{preset[name=b1] preset[name=b2] Directory[Name=Pad]}}"},
        {"mode 0 keeps a match (case-free) and adds the rest",
         "<db><preset name=\"a\" info=\"old\"/></db>",
         "<x><preset name=\"A\" info=\"new\"/><preset name=\"b\"/><preset name=\"b\"/></x>",
         -1,
         0,
         0,
         0,
         1,
         {2},
         "db{preset[name=a,info=old] preset[name=b] preset[name=b]}"},
        {"mode 1 copies an unpacked source whole",
         "<db><preset name=\"a\" info=\"old\" Favourite=\"1\"><s/></preset></db>",
         "<x><preset name=\"A\" info=\"new\"><t/></preset></x>",
         -1,
         1,
         0,
         0,
         1,
         {1},
         "db{preset[name=A,info=new]{t}}"},
        {"mode 1 with a packed source keeps the other attributes and takes the value",
         "<db><preset name=\"a\" info=\"old\" Favourite=\"1\"><s/></preset></db>",
         "<x><preset name=\"A\" info=\"new\" compressed=\"7\">PACKED</preset></x>",
         -1,
         1,
         0,
         0,
         1,
         {1},
         "db{preset[name=a,info=old,Favourite=1,compressed=1](PACKED)}"},
        {"mode 1 into a packed target",
         "<db><preset name=\"a\" compressed=\"1\">OLD</preset></db>",
         "<x><preset name=\"a\" info=\"n\"><t/></preset></x>",
         -1,
         1,
         0,
         0,
         1,
         {1},
         "db{preset[name=a,info=n]{t}}"},
        {"exchange stamps on added, replaced and new-folder presets",
         "<db><preset name=\"a\"/><preset name=\"k\"/><Directory Name=\"F\"/></db>",
         "<x><preset name=\"a\"/><preset name=\"n\" ExchangeIndex=\"1\"/><preset name=\"k\"/>"
         "<Directory Name=\"f\"><preset name=\"in\"/></Directory>"
         "<Directory Name=\"G\"><preset name=\"g\" ExchangeIndex=\"2\"/><Directory Name=\"H\"><preset name=\"h\"/>"
         "</Directory></Directory></x>",
         5,
         1,
         0,
         0,
         1,
         {6},
         "db{preset[name=a,ExchangeIndex=5] preset[name=k,ExchangeIndex=5] Directory[Name=F]{preset[name=in,"
         "ExchangeIndex=5]} preset[name=n,ExchangeIndex=5] Directory[Name=G]{preset[name=g,ExchangeIndex=5] "
         "Directory[Name=H]{preset[name=h,ExchangeIndex=5]}}}"},
        {"by identifier: nameless presets match by their attributes, the exchange index aside",
         "<db><preset Hue=\"1\" ExchangeIndex=\"3\"/></db>",
         "<x><preset Hue=\"1\"/><preset Hue=\"2\"/></x>",
         -1,
         0,
         0,
         1,
         1,
         {1},
         "db{preset[Hue=1,ExchangeIndex=3] preset[Hue=2]}"},
        {"other children and the source root's attributes are ignored",
         "<db/>",
         "<x Name=\"Root\" info=\"r\"><Other><preset name=\"o\"/></Other><preset name=\"p\"/></x>",
         -1,
         2,
         0,
         0,
         1,
         {1},
         "db{preset[name=p]}"},
    };
    for (MergeCase const& c : cases)
    {
        SCOPED_TRACE(c.what);
        auto const target = Parse(c.target);
        for (int i = 0; i < c.repeat; ++i)
        {
            // Parsed anew for each round, so a round never depends on what the previous merge did
            // to its source.
            auto const source = Parse(c.source);
            // Round i is compared with counts[i], and a list shorter than the repeats falls back
            // to its first entry. The list must therefore hold at least one number.
            EXPECT_EQ(
                MPresetManager::Merge(*target, *source, c.exchangeIndex, c.duplicateMode, c.categorize, c.byIdentifier),
                c.counts[static_cast<size_t>(i < static_cast<int>(c.counts.size()) ? i : 0)])
                << i;
        }
        // Compared once after the last round. The order in the dump counts too: new items go
        // behind the existing ones, so the second "a" of the first row stands after folder F.
        EXPECT_EQ(XmlTest::Dump(*target), c.result);
    }
}

// A failing merge is not rolled back. Items are handled in document order, so "a" is already in
// the target when the faulty item is reached, while what comes after it, such as "c", is not
// added.
TEST(PresetMerge, FailuresEndTheMergeAndKeepWhatWasMerged)
{
    struct
    {
        char const* source;
        char const* message;
        // The target after the failure. Folder F was there beforehand and must still be there,
        // ahead of the preset that got in.
        char const* result;
    } const cases[] = {
        {"<x><preset name=\"a\"/><Directory><preset name=\"b\"/></Directory></x>",
         "Could not find required attribute (Name).", "db{Directory[Name=F] preset[name=a]}"},
        {"<x><preset name=\"a\"/><preset><part/></preset><preset name=\"c\"/></x>",
         "Cannot merge presets without names.", "db{Directory[Name=F] preset[name=a]}"},
    };
    for (auto const& c : cases)
    {
        auto const target = Parse("<db><Directory Name=\"F\"/></db>");
        auto const source = Parse(c.source);
        // Mode 2 looks for no matching preset, yet a preset without a name still fails here,
        // because byIdentifier is 0.
        EXPECT_EQ(ErrorOf([&] { MPresetManager::Merge(*target, *source, -1, 2, 0, 0); }), c.message);
        EXPECT_EQ(XmlTest::Dump(*target), c.result);
    }
    // A target folder without a name fails as well, before anything else.
    auto const target = Parse("<db><Directory/></db>");
    // The source folder has a name, so the error can only come from the nameless folder in the
    // target.
    auto const source = Parse("<x><Directory Name=\"A\"/></x>");
    EXPECT_EQ(ErrorOf([&] { MPresetManager::Merge(*target, *source, -1, 2, 0, 0); }),
              "Could not find required attribute (Name).");
}

} // namespace PresetMergeTest
} // namespace
