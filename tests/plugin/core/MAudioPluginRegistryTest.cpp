/*
 * Tests the parameter registry of an audio plug-in: the ordered records that give a parameter its
 * index, its identifier text and its event handlers. Most tests attach parameters to a
 * RegistryPlugin by passing it as their owner, or through its add callback, then call
 * InitializeParameters to build the records and read them back by index, identifier or address.
 * Visibility, flags and section groups therefore have to be set before that call. Hash values are
 * compared with a fixture read from disk, while the identifier and address maps are also driven on
 * their own with various bucket counts and insertion orders. Later tests fire the parameters'
 * events by hand and check that plug-in instances share identifier texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "core/MParameterIDMap.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulation/MParameterExt.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAudioPluginRegistryTestFile
{

namespace
{

// A plug-in whose parameter set a test describes.
class RegistryPlugin : public CorePlugin
{
public:
    // Both flags are cleared because the tests compare whole identifier lists and fixed indices,
    // which further records would shift.
    RegistryPlugin()
    {
        bypassAvailable = false;
        oversamplingParametersAvailable = false;
    }
    void AddParameters() override
    {
        // The base class registers the owned parameters first, so whatever the callback adds comes
        // after them. SharedIdentifiersInstance relies on this: its module records follow "Attack
        // - Fine - Mix".
        MAudioPlugin::AddParameters();
        // Most tests leave the callback empty, and calling an empty std::function throws.
        if (add)
            add(*this);
    }
    // Keeps the index and value instead of passing them on, so a test can see what the
    // edited-change handler asked the plug-in to send.
    void SendAutomation(int index, double value) override { sentToAutomation.push_back({index, value}); }

    // The blocks of the registry's own identifier store.
    int OwnIdentifierBlocks() const { return identifiers->GetBlockCount(); }

    // Runs inside InitializeParameters, and again when the registry is rebuilt after
    // ClearParameters, so whatever it captures by reference must still exist then.
    std::function<void(RegistryPlugin&)> add;
    std::vector<std::pair<int, double>> sentToAutomation;
};

class RegistryTest : public CoreTest
{
};

// Collects the identifiers in index order, so comparing the result with a list checks order and
// count as well as text.
std::vector<std::string> IDs(MAudioPluginBase& plugin)
{
    std::vector<std::string> ids;
    for (int i = 0; i < plugin.GetAutomationCount(); ++i)
        ids.push_back(Text(plugin.GetParameterID(i)));
    return ids;
}

using List = std::vector<std::string>;

struct Fixture
{
    // The text to hash, then its expected value.
    std::vector<std::pair<std::string, unsigned>> jenkins;
    // The expected digest comes first, then the parameter names it was made from, in registry
    // order.
    std::vector<std::pair<std::string, List>> names;
};

// Parses tab-separated lines whose first field selects the kind: "jenkins" takes a text and a
// hexadecimal hash, "names" a digest and any number of names. Lines of another kind or shape are
// skipped.
Fixture ReadFixture()
{
    Fixture f;
    std::ifstream in("core/fixtures/registry_hashes.txt");
    // A fatal ASSERT needs a function returning void, so this only records the failure and goes
    // on. Callers therefore assert that the list they use is not empty, or their loops would pass
    // without checking anything.
    EXPECT_TRUE(in.good()) << "core/fixtures/registry_hashes.txt is missing (the tests run from tests/plugin)";
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::stringstream split(line);
        std::string field;
        while (std::getline(split, field, '\t'))
            fields.push_back(field);
        // getline yields no field after a final tab, so an empty last name would be lost. "names",
        // a digest and a closing tab must give one empty name, whereas the same line without that
        // tab gives no names at all.
        if (!line.empty() && line.back() == '\t')
            fields.push_back("");
        if (fields.size() == 3 && fields[0] == "jenkins")
            f.jenkins.push_back({fields[1], static_cast<unsigned>(std::stoul(fields[2], nullptr, 16))});
        else if (fields.size() >= 2 && fields[0] == "names")
            f.names.push_back({fields[1], List(fields.begin() + 2, fields.end())});
    }
    return f;
}

// An extension that registers two parameters of its own.
class TwoParameterExt : public MParameterExt
{
public:
    // X brings a section of its own and Y an empty one. Under the extension section "Env" they
    // become "Env - Point 1 - X" and "Env - Y".
    void AddParametersToPlugin(MAudioPluginBase& plugin) override
    {
        plugin.AddParameter(x, "Point 1");
        plugin.AddParameter(y, "");
    }
    // Created without an owner, so these two reach a registry only through AddParametersToPlugin.
    TestParameter x{nullptr, "X"};
    TestParameter y{nullptr, "Y"};
};

} // namespace

// The separator " - " goes in only when both parts have text and the section does not already end
// with it. "Band 1 -" lacks the last space, so it does not count as ending with the separator and
// gets a full one: "Band 1 - - Gain".
TEST_F(RegistryTest, IdentifiersJoinSectionAndName)
{
    struct Case
    {
        char const* section;
        char const* name;
        char const* id;
    } const cases[] = {
        {"Band 1", "Gain", "Band 1 - Gain"},
        {"Band 1 - ", "Gain", "Band 1 - Gain"},
        {"", "Gain", "Gain"},
        {"Band 1", "", "Band 1"},
        {"Band 1 -", "Gain", "Band 1 - - Gain"},
    };
    RegistryPlugin plugin;
    // Sized once, before anything is registered: the records point at the parameters, and a
    // growing vector would move them.
    std::vector<TestParameter> parameters(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        parameters[i].Initialize(nullptr, cases[i].name, "", "");
        plugin.AddParameter(parameters[i], cases[i].section);
        EXPECT_EQ(Text(plugin.GetParameterID(static_cast<int>(i))), cases[i].id);
    }
    // An index just below or just past the valid range gives an empty text.
    EXPECT_EQ(Text(plugin.GetParameterID(-1)), "");
    EXPECT_EQ(Text(plugin.GetParameterID(plugin.GetAutomationCount())), "");
}

// Construction order decides membership: a group applies to the parameters made after it. With
// true as third argument a group starts a new top-level section, with false it goes below the
// current one and replaces an earlier group of that level. Thus "Drive" follows "Fine" under
// "Attack" instead of nesting inside it.
TEST_F(RegistryTest, GroupsNestTheirSections)
{
    RegistryPlugin plugin;
    TestGroup attack(&plugin, "Attack", true);
    TestParameter a(&plugin, "A"), b(&plugin, "B");
    TestGroup fine(&plugin, "Fine", false);
    TestParameter c(&plugin, "C");
    TestGroup drive(&plugin, "Drive", false);
    // Without this flag the group gets a record of its own, named after itself inside its own
    // section: "Attack - Drive - Drive".
    drive.SetFlag(MParameter::FlagNotAutomated, false); // a switchable group
    TestGroup release(&plugin, "Release", true);
    TestParameter d(&plugin, "D");
    // The fourth argument keeps the group's name out of the identifiers, yet the group still ends
    // "Release", so E stands alone.
    TestGroup unnamed(&plugin, "Hidden", true, true);
    TestParameter e(&plugin, "E");
    TestParameter kept(&plugin, "Kept");
    // A parameter with this flag gets no record, which is why "Kept" is missing from the expected
    // list.
    kept.SetFlag(MParameter::FlagNotAutomated, true);
    plugin.InitializeParameters(0);
    EXPECT_EQ(IDs(plugin),
              (List{"Attack - A", "Attack - B", "Attack - Fine - C", "Attack - Drive - Drive", "Release - D", "E"}));
}

// GetParameterCount covers the host-visible records only, three of five here, while
// GetAutomationCount covers them all. Hidden records move behind the visible ones unless the
// plug-in is a sub-plugin.
TEST_F(RegistryTest, HostVisibleRecordsComeFirstInDeclarationOrder)
{
    for (bool sub : {false, true})
    {
        RegistryPlugin plugin;
        plugin.SetPluginFlag(MPlugin::FlagSubPlugin, sub);
        TestParameter p0(&plugin, "P0"), p1(&plugin, "P1"), p2(&plugin, "P2"), p3(&plugin, "P3"), p4(&plugin, "P4");
        p0.SetHostVisible(false);
        p2.SetHostVisible(false);
        plugin.InitializeParameters(0);
        EXPECT_EQ(plugin.GetParameterCount(), 3);
        List const ids = IDs(plugin);
        // For a full plug-in only the three visible places are compared; the order among the
        // hidden records is left open.
        if (sub)
            EXPECT_EQ(ids, (List{"P0", "P1", "P2", "P3", "P4"})) << "a sub-plugin keeps its order";
        else
            EXPECT_EQ((List{ids[0], ids[1], ids[2]}), (List{"P1", "P3", "P4"}));
        for (int i = 0; i < plugin.GetAutomationCount(); ++i)
        {
            // Moving records changes their places, so the index kept in the record and the one
            // kept in the parameter must both follow, or an event would name the wrong parameter.
            EXPECT_EQ(plugin.GetAutomaton(i).automationIndex, i);
            EXPECT_EQ(plugin.GetAutomaton(i).parameter->GetAutomationIndex(), i);
            EXPECT_TRUE(plugin.GetAutomaton(i).parameter->HasFlag(MParameter::FlagConnected));
        }
    }
}

// InitializeParameters does nothing while the active flag is off, builds once when it is on, and
// leaves an existing registry alone. A real rebuild therefore needs ClearParameters first.
TEST_F(RegistryTest, RebuildRunsOnceAndOnlyWhileParametersAreActive)
{
    RegistryPlugin plugin;
    TestParameter level(&plugin, "Level", 0.75);
    plugin.SetBaseFlag(MAudioPluginBase::BaseFlagParametersActive, false);
    plugin.InitializeParameters(1);
    EXPECT_EQ(plugin.GetAutomationCount(), 0);
    plugin.SetBaseFlag(MAudioPluginBase::BaseFlagParametersActive, true);
    // A leftover text that the build has to remove.
    plugin.GetShared().mappingLog = "old";
    plugin.InitializeParameters(1);
    EXPECT_EQ(plugin.GetAutomationCount(), 1);
    // The last sent value starts at the parameter's own value, so the send handler has a baseline
    // and does not report a value that never changed.
    EXPECT_EQ(plugin.GetAutomaton(0).lastSentValue, 0.75);
    EXPECT_EQ(level.initializedByEdited, 1);
    EXPECT_EQ(Text(plugin.GetShared().mappingLog), "") << "the rebuild starts a new mapping log";
    EXPECT_EQ(std::count(plugin.calls.begin(), plugin.calls.end(), "UpdatePluginParameterAssociations"), 1);
    plugin.InitializeParameters(1);
    EXPECT_EQ(plugin.GetAutomationCount(), 1) << "an existing registry stays";
    EXPECT_EQ(level.initializedByEdited, 1);
}

// The names hash has to survive clearing because a rename goes through ClearParameters and a
// rebuild, after which UpdateParameterNames must still be able to tell that the names changed.
TEST_F(RegistryTest, ClearKeepsAliasesAndTheNamesHash)
{
    RegistryPlugin plugin;
    TestParameter level(&plugin, "Level");
    plugin.identifierAliases.Add(MStringT<60>("Threshold"));
    // No host interface is bound here, so the build does not replace this text, and the check
    // after clearing concerns ClearParameters alone.
    plugin.parameterNamesHash = "ABC";
    plugin.InitializeParameters(0);
    // Searching before the clear makes sure the identifier map exists, so that a stale map would
    // show up in the search afterwards.
    ASSERT_NE(plugin.SearchParameterIDHashMap("Level"), nullptr);
    plugin.ClearParameters();
    EXPECT_EQ(plugin.GetAutomationCount(), 0);
    EXPECT_EQ(plugin.GetParameterCount(), 0);
    EXPECT_EQ(plugin.SearchParameterIDHashMap("Level"), nullptr);
    EXPECT_EQ(plugin.identifierAliases.GetCount(), 1);
    EXPECT_EQ(Text(plugin.parameterNamesHash), "ABC");
    plugin.InitializeParameters(0);
    EXPECT_NE(plugin.SearchParameterIDHashMap("Level"), nullptr) << "the map is rebuilt on first use";
}

// A visible value of -1 leaves the visibility as it was and 0 hides the parameter. With keepLarger
// at 0 the tag replaces the number (5 becomes 3); otherwise the larger one wins, so 5 with tag 3
// stays 5 and 5 with tag 9 becomes 9.
TEST_F(RegistryTest, TaggedRegistrationSetsTagAndVisibility)
{
    struct Case
    {
        int before;
        int tag;
        int visible;
        char keepLarger;
        int tagAfter;
        bool visibleAfter;
    } const cases[] = {
        {5, 3, -1, 0, 3, true},
        {5, 3, -1, 1, 5, true},
        {5, 9, 0, 1, 9, false},
        {0, 10, 1, 0, 10, true},
    };
    for (auto const& c : cases)
    {
        RegistryPlugin plugin;
        TestParameter p(nullptr, "P");
        p.SetHostNumber(c.before);
        plugin.AddParameter(p, "", c.tag, c.visible, c.keepLarger);
        EXPECT_EQ(p.GetHostNumber(), c.tagAfter);
        EXPECT_EQ(p.IsHostVisible(), c.visibleAfter);
        // The parameter was made without an owner; registering it sets one.
        EXPECT_EQ(p.GetOwner(), &plugin);
    }
}

// The same extensions are registered twice, and both of them use the same names. Nothing is
// merged: two extensions of two parameters, listed twice, give eight records, although identifiers
// and parameters repeat.
TEST_F(RegistryTest, ExtensionsRegisterUnderTheirSection)
{
    RegistryPlugin plugin;
    TwoParameterExt first, second;
    MPointerList<MParameterExt, 0> list;
    list.Add(&first);
    list.Add(&second);
    plugin.AddParametersExt(list, "Env");
    plugin.AddParametersExt(list, "");
    EXPECT_EQ(IDs(plugin), (List{"Env - Point 1 - X", "Env - Y", "Env - Point 1 - X", "Env - Y", "Point 1 - X", "Y",
                                 "Point 1 - X", "Y"}));
}

// The full form is the identifier, or the parameter's own host form when it has a host ID. The
// short form without a host ID puts the section behind the name in brackets, dropping a trailing
// separator: "Grid - " and "Size" give "Size (Grid)". With a host ID, a sub-plugin record puts its
// section in front with separators turned into spaces, "Reverb Band 1 Macro", and falls back to
// the plain name when the section is empty.
TEST_F(RegistryTest, ShortAndFullHostIdentifiers)
{
    struct Case
    {
        char const* section;
        char const* name;
        char const* ownHostID; // empty: none
        bool subRecord;
        char const* full;
        char const* shortForm;
    } const cases[] = {
        {"Band 1", "Gain", "", false, "Band 1 - Gain", "Gain (Band 1)"},
        {"", "Gain", "", false, "Gain", "Gain"},
        {"Modulators - Mod 2", "Rate", "", false, "Modulators - Mod 2 - Rate", "Rate (Modulators - Mod 2)"},
        {"", "MP 1", "Macro", false, "full:Macro", "Macro"},
        {"Reverb", "MP 1", "Macro", true, "full:Macro", "Reverb Macro"},
        {"Reverb - Band 1", "MP 1", "Macro", true, "full:Macro", "Reverb Band 1 Macro"},
        {"", "MP 1", "Macro", true, "full:Macro", "MP 1"},
        {"Reverb", "Size", "", true, "Reverb - Size", "Size (Reverb)"},
        {"Grid - ", "Size", "", true, "Grid - Size", "Size (Grid)"},
    };
    RegistryPlugin plugin;
    RegistryPlugin sub;
    std::vector<TestParameter> parameters(std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i)
    {
        parameters[i].Initialize(nullptr, cases[i].name, "", "");
        parameters[i].hostID = cases[i].ownHostID;
        if (cases[i].subRecord)
        {
            // The inner registration uses an empty section, so the section given to the parent is
            // the only one in the result.
            MAudioPluginBase::MAutomaton& inner = sub.AddParameter(parameters[i], "");
            MAudioPluginBase::MAutomaton copy(inner);
            plugin.AddSubPluginParameter(copy, cases[i].section);
        }
        else
            plugin.AddParameter(parameters[i], cases[i].section);
        // A case adds exactly one record to the outer plug-in, whichever branch it takes, so the
        // case number is also the record's index.
        int const index = static_cast<int>(i);
        EXPECT_EQ(Text(plugin.GetParameterIDForHost(index, 1)), cases[i].full) << i;
        EXPECT_EQ(Text(plugin.GetParameterIDForHost(index, 0)), cases[i].shortForm) << i;
    }
    EXPECT_EQ(Text(plugin.GetParameterIDForHost(99, 1)), "");
}

TEST_F(RegistryTest, IdentifierHashMatchesTheIndependentScript)
{
    Fixture const f = ReadFixture();
    // An empty list would let the loop below pass without a single comparison.
    ASSERT_FALSE(f.jenkins.empty());
    for (auto const& [id, hash] : f.jenkins)
        EXPECT_EQ(MParameterIDMap::Hash(id.c_str()), hash) << id;
}

// The map's build hashes each identifier from the start it shares with the
// one before: the values stay the script's, whatever the order, and for
// texts that extend, shorten, repeat or leave their predecessor.
TEST_F(RegistryTest, RunningIdentifierHashMatchesTheIndependentScript)
{
    Fixture const f = ReadFixture();
    ASSERT_FALSE(f.jenkins.empty());
    // Sorting puts texts with long common beginnings next to each other, which exercises resuming
    // far more than the file's own order may.
    auto sorted = f.jenkins;
    std::sort(sorted.begin(), sorted.end());
    // A braced list in a range-for needs one element type. f is const and the sorted copy is not,
    // so the cast adds the missing const to the second pointer.
    for (auto const* order : {&f.jenkins, static_cast<decltype(f.jenkins) const*>(&sorted)})
    {
        // A fresh object for each order, so the first text has no predecessor.
        MParameterIDMap::RunningHash running;
        for (auto const& [id, hash] : *order)
            EXPECT_EQ(running.Next(id.c_str()), hash) << id;
    }
    // These texts are checked against Hash, which the fixture test above ties to independent
    // values. For example, "Band 1 - G" after "Band 1 - Gain" shares all its ten bytes and ends
    // there.
    std::vector<std::string> const texts = {"Band 1 - Gain",
                                            "Band 1 - Gain",
                                            "Band 1 - G",
                                            "Band 1 - Gain - Fine",
                                            "",
                                            "Band 1",
                                            "Grid - Reverb 1 - Early - Tap 12 - Level",
                                            "Grid - Reverb 1 - Early - Tap 12 - Pan",
                                            "grid - reverb",
                                            "Grid"};
    MParameterIDMap::RunningHash running;
    for (std::string const& text : texts)
        EXPECT_EQ(running.Next(text.c_str()), MParameterIDMap::Hash(text.c_str())) << text;
}

// Texts that leave the one before at every byte, inside and across the
// eight-byte steps of the comparison, longer and shorter than it: each
// resumes from exactly what they share.
TEST_F(RegistryTest, RunningIdentifierHashResumesAtEveryByte)
{
    // The text is 39 bytes long, so the positions below run from 0 to 39 and cross the eight-byte
    // steps at 8, 16, 24 and 32.
    std::string const base = "Grid - Reverb 2 - Early - Tap 9 - Level";
    // All made first: the hash borrows the text before until the next call.
    std::vector<std::string> texts;
    for (std::size_t position = 0; position <= base.size(); ++position)
    {
        std::string changed = base;
        // At the last position there is no byte left to change, so the altered text equals the
        // base.
        if (position < base.size())
            changed[position] = changed[position] == 'x' ? 'y' : 'x';
        // The sequence matters, since a text is hashed relative to the one before. At position 7,
        // base and changed share just "Grid - "; then come those seven bytes alone, the full base
        // extending them, and finally the seven bytes with another tail.
        for (std::string const& text :
             {base, changed, base.substr(0, position), base, base.substr(0, position) + "Tail of another text"})
            texts.push_back(text);
    }
    // One object takes the whole sequence, because the state left by earlier texts is what is
    // being tested.
    MParameterIDMap::RunningHash running;
    for (std::string const& text : texts)
        EXPECT_EQ(running.Next(text.c_str()), MParameterIDMap::Hash(text.c_str())) << text;
}

// Every identifier is found at its own index and no other text is, however
// the entries come (in order, reversed, interleaved) and however many share
// a bucket: one bucket for all, a few, or one each. Texts that differ only
// in case share a bucket and stay apart.
TEST_F(RegistryTest, IdentifierMapFindsEachEntryWhateverTheOrderAndBucketSharing)
{
    // Four sections times seven names give 28 distinct texts, some differing only in the case of a
    // letter.
    std::vector<std::string> ids;
    for (char const* section : {"Grid - Reverb 1 - ", "Grid - reverb 1 - ", "Band 2 - ", ""})
        for (char const* name : {"Gain", "gain", "Pan", "Early - Tap 12 - Level", "A", "Z", "Gain - Fine"})
            ids.push_back(std::string(section) + name);
    std::vector<std::size_t> ascending(ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i)
        ascending[i] = i;
    // Sorts positions rather than texts, so an entry can be added in any order and still carry its
    // index in ids.
    std::sort(ascending.begin(), ascending.end(), [&](std::size_t a, std::size_t b) { return ids[a] < ids[b]; });
    std::vector<std::size_t> descending(ascending.rbegin(), ascending.rend());
    // The even places rising, then the odd ones falling.
    std::vector<std::size_t> interleaved;
    // With 28 entries the places come as 0, 2, up to 26, then 27, 25, down to 1.
    for (std::size_t i = 0; i < ascending.size(); i += 2)
        interleaved.push_back(ascending[i]);
    // The counter is signed so that the loop can end below zero; an unsigned one would wrap round.
    for (int i = static_cast<int>(ascending.size()) - 1; i >= 0; --i)
        if (i % 2 == 1)
            interleaved.push_back(ascending[static_cast<std::size_t>(i)]);
    // Near misses: a beginning of an entry, an entry with a space added, another case, an entry
    // with a separator added, and a bare section word.
    std::vector<std::string> const absent = {"", "Gai", "Gain ", "GAIN", "Band 2 - Gain - Fine - ", "Grid"};
    // One bucket forces all 28 entries to share it, while 1000 is far more than there are entries.
    for (int buckets : {1, 3, 8, 1000})
        for (auto const* order : {&ascending, &descending, &interleaved})
        {
            MParameterIDMap map;
            map.Prepare(buckets);
            // The texts stay in ids, which outlives the map and is not changed any more, so the
            // pointers passed here remain valid.
            for (std::size_t at : *order)
                map.Add(ids[at].c_str(), static_cast<int>(at));
            EXPECT_EQ(map.GetCount(), static_cast<int>(ids.size()));
            for (std::size_t i = 0; i < ids.size(); ++i)
            {
                int const* index = map.Find(ids[i].c_str());
                // Find returns null for a miss, so this has to stop the test before the pointer is
                // read.
                ASSERT_NE(index, nullptr) << ids[i] << " in " << buckets;
                EXPECT_EQ(*index, static_cast<int>(i)) << ids[i] << " in " << buckets;
            }
            for (std::string const& text : absent)
                EXPECT_EQ(map.Find(text.c_str()), nullptr) << text << " in " << buckets;
        }
}

// Entries that come after a search join those before it: a search between
// two adds finds every entry added so far, at its own index, in maps of one
// bucket, a few and one an entry.
TEST_F(RegistryTest, IdentifierMapFindsEntriesAddedAfterASearch)
{
    // The module number repeats every seven entries while the gain number falls from 39 to 0, so
    // the texts have long common beginnings but no two are equal.
    std::vector<std::string> ids;
    for (int i = 0; i < 40; ++i)
        ids.push_back("Grid - Module " + std::to_string(i % 7) + " - Gain " + std::to_string(39 - i));
    for (int buckets : {1, 4, 64})
    {
        MParameterIDMap map;
        map.Prepare(buckets);
        for (std::size_t added = 0; added < ids.size(); ++added)
        {
            map.Add(ids[added].c_str(), static_cast<int>(added));
            // All entries so far are searched again after each add, so a late entry that displaced
            // or hid an older one is noticed at once.
            for (std::size_t i = 0; i <= added; ++i)
            {
                int const* index = map.Find(ids[i].c_str());
                ASSERT_NE(index, nullptr) << ids[i] << " in " << buckets;
                EXPECT_EQ(*index, static_cast<int>(i)) << ids[i] << " in " << buckets;
            }
            // The next text must not be found yet; the last entry has no next one.
            if (added + 1 < ids.size())
            {
                EXPECT_EQ(map.Find(ids[added + 1].c_str()), nullptr) << ids[added + 1] << " in " << buckets;
            }
        }
        // After clearing, a search finds nothing and needs no new Prepare call.
        map.Clear();
        EXPECT_TRUE(map.IsEmpty());
        EXPECT_EQ(map.Find(ids[0].c_str()), nullptr);
    }
}

// The address map the same way: every address at its own index, however
// they come and whether a search comes between the adds; addresses next to
// them and in no entry give -1.
TEST_F(RegistryTest, AddressMapFindsEachAddressWhateverTheOrder)
{
    // Only the addresses of these elements matter. The vector keeps its size, so they stay put.
    std::vector<double> storage(300);
    std::vector<std::size_t> order;
    // Steps through the even places in a scattered order: 0, 74, 148, 222, 296, 70 and so on. As
    // 37 and 300 have no common factor, all 150 even places come up once, and the odd ones remain
    // as neighbours without an entry.
    for (std::size_t i = 0; i < storage.size(); i += 2)
        order.push_back((i * 37) % storage.size() / 2 * 2);
    for (int buckets : {1, 3, 16, 512})
        for (bool searchBetween : {false, true})
        {
            MParameterAddressMap map;
            map.Prepare(buckets);
            // -1 is also what Find returns for a miss, so this table can be compared directly for
            // present and absent addresses.
            std::vector<int> expected(storage.size(), -1);
            for (std::size_t k = 0; k < order.size(); ++k)
            {
                if (expected[order[k]] >= 0)
                    continue;
                // The stored index is the turn in which the address was added, not its place: the
                // second entry is element 74 with index 1.
                map.Add(&storage[order[k]], static_cast<int>(k));
                expected[order[k]] = static_cast<int>(k);
                if (searchBetween)
                {
                    EXPECT_EQ(map.Find(&storage[order[k]]), static_cast<int>(k));
                }
            }
            for (std::size_t i = 0; i < storage.size(); ++i)
                EXPECT_EQ(map.Find(&storage[i]), expected[i]) << i << " in " << buckets;
        }
}

TEST_F(RegistryTest, NamesHashMatchesTheIndependentScript)
{
    Fixture const f = ReadFixture();
    ASSERT_FALSE(f.names.empty());
    // Bound to the plug-ins below, because without a host interface the names hash stays empty.
    RecordingInterface host;
    // Owns the parameters created inside the callback; being outside the loop, it keeps them until
    // after their plug-in is gone.
    std::vector<std::unique_ptr<TestParameter>> hiddenParameters;
    for (auto const& entry : f.names)
    {
        // Plain references instead of a structured binding, since the lambda below captures names
        // and a structured binding cannot be captured before C++20.
        auto const& digest = entry.first;
        auto const& names = entry.second;
        RegistryPlugin plugin;
        plugin.hostInterface = &host;
        std::vector<TestParameter> parameters(names.size());
        plugin.add = [&](RegistryPlugin& self)
        {
            for (std::size_t i = 0; i < names.size(); ++i)
            {
                parameters[i].Initialize(nullptr, names[i].c_str(), "", "");
                self.AddParameter(parameters[i], "");
            }
            // The fixture's digest does not include this name, so a match also shows that hidden
            // parameters do not enter the hash.
            TestParameter* hidden = new TestParameter(nullptr, "Hidden");
            hidden->SetHostVisible(false);
            self.AddParameter(*hidden, "");
            hiddenParameters.emplace_back(hidden);
        };
        plugin.InitializeParameters(0);
        EXPECT_EQ(Text(plugin.GetParameterNamesHash()), digest);
    }
}

TEST_F(RegistryTest, RenamingNotifiesTheHostOnce)
{
    RecordingInterface host;
    RegistryPlugin plugin;
    plugin.hostInterface = &host;
    TestParameter gain(&plugin, "Gain");
    plugin.InitializePlugin();
    // Initialising may notify the host by itself, so later counts are taken relative to this one.
    int const afterInitialise = host.nameUpdates;
    plugin.UpdateParameterNames(0);
    EXPECT_EQ(host.nameUpdates, afterInitialise) << "unchanged names";
    // Without clearing, InitializeParameters would keep the existing registry and the old name
    // with it.
    plugin.ClearParameters();
    gain.Initialize(nullptr, "Volume", "", "");
    plugin.InitializeParameters(0);
    // The rebuild and these two calls together may add only one notification: once reported, the
    // new names count as known.
    plugin.UpdateParameterNames(0);
    plugin.UpdateParameterNames(0);
    EXPECT_EQ(host.nameUpdates, afterInitialise + 1);
    plugin.UpdateParameterNames(1);
    EXPECT_EQ(host.nameUpdates, afterInitialise + 2) << "forced";
}

// Each half isolates one condition: the first plug-in is an ordinary one without a host, the
// second has a host but is marked as a sub-plugin.
TEST_F(RegistryTest, NamesHashIsEmptyForSubPluginsAndUnboundPlugins)
{
    RecordingInterface host;
    RegistryPlugin unbound;
    TestParameter a(&unbound, "A");
    unbound.InitializeParameters(0);
    EXPECT_EQ(Text(unbound.GetParameterNamesHash()), "");
    RegistryPlugin sub;
    sub.hostInterface = &host;
    sub.SetPluginFlag(MPlugin::FlagSubPlugin, true);
    TestParameter b(&sub, "B");
    sub.InitializeParameters(0);
    EXPECT_EQ(Text(sub.GetParameterNamesHash()), "");
}

// Looks records up by identifier text and by parameter. Two parameters are named "Gain", and only
// the section tells them apart in the text search.
TEST_F(RegistryTest, LookupsAreExactAndCaseSensitive)
{
    RegistryPlugin plugin;
    // The third parameter has no owner and is never registered, so its lookup has to give -1.
    TestParameter gain(&plugin, "Gain"), mix(&plugin, "Mix"), never(nullptr, "Never");
    TestGroup band(&plugin, "Band 1", true);
    TestParameter bandGain(&plugin, "Gain");
    plugin.InitializeParameters(0);
    int* const found = plugin.SearchParameterIDHashMap("Gain");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(Text(plugin.GetParameterID(*found)), "Gain");
    EXPECT_EQ(plugin.SearchParameterIDHashMap("gain"), nullptr);
    EXPECT_EQ(plugin.SearchParameterIDHashMap("Gain "), nullptr);
    ASSERT_NE(plugin.SearchParameterIDHashMap("Band 1 - Gain"), nullptr);
    EXPECT_EQ(plugin.GetAutomaton(*plugin.SearchParameterIDHashMap("Band 1 - Gain")).parameter, &bandGain);
    EXPECT_EQ(plugin.GetParameterIndex(mix), plugin.GetAutomaton(plugin.GetParameterIndex(mix)).automationIndex);
    EXPECT_EQ(plugin.GetAutomaton(plugin.GetParameterIndex(mix)).parameter, &mix);
    EXPECT_EQ(plugin.GetParameterIndex(never), -1);
}

// The handler compares the edited value with the last one sent, and the steps build on each other.
// From 0.5, a change of 5e-9 is ignored and 0.6 is sent. While the counter is 1, 0.7 is held back
// without being remembered, so the same 0.7 goes out once the counter is 0 again. A further 2e-8
// is then enough to be sent.
TEST_F(RegistryTest, SendAutomationHandlerReportsChangesBeyondTheTolerance)
{
    RecordingInterface host;
    RegistryPlugin plugin;
    plugin.hostInterface = &host;
    TestParameter shown(&plugin, "Shown", 0.5), hidden(&plugin, "Hidden", 0.5);
    // Puts this parameter at index 1 while the host-visible count is 1.
    hidden.SetHostVisible(false);
    plugin.InitializeParameters(0);
    MOnNotifyParams record;
    struct Step
    {
        double value;
        int counter;
        bool sent;
    } const steps[] = {
        {0.5 + 5e-9, 0, false}, {0.6, 0, true}, {0.7, 1, false}, {0.7, 0, true}, {0.7 + 2e-8, 0, true},
    };
    for (auto const& s : steps)
    {
        host.sent.clear();
        shown.edited = s.value;
        plugin.automationOut = s.counter;
        shown.OnSendAutomation.ExecuteImmediately(record);
        EXPECT_EQ(host.sent.size(), s.sent ? 1u : 0u) << s.value << " with counter " << s.counter;
    }
    plugin.automationOut = 0;
    host.sent.clear();
    hidden.edited = 0.9;
    hidden.OnSendAutomation.ExecuteImmediately(record);
    EXPECT_TRUE(host.sent.empty()) << "an index beyond the host-visible count is not sent";
    EXPECT_EQ(plugin.GetAutomaton(1).lastSentValue, 0.9) << "but remembered";
}

// The edited-change event goes to the plug-in's SendAutomation with the record's index and the
// current edited value.
TEST_F(RegistryTest, EditedChangeHandlerSendsThroughThePlugin)
{
    RegistryPlugin plugin;
    TestParameter level(&plugin, "Level", 0.25);
    plugin.InitializeParameters(0);
    level.edited = 0.375;
    MOnNotifyParams record;
    level.OnChangeEdited.ExecuteImmediately(record);
    ASSERT_EQ(plugin.sentToAutomation.size(), 1u);
    EXPECT_EQ(plugin.sentToAutomation[0].first, 0);
    EXPECT_EQ(plugin.sentToAutomation[0].second, 0.375);
}

TEST_F(RegistryTest, StartAutomationSchedulesWhileAudioRunsElseSetsAtOnce)
{
    RegistryPlugin plugin;
    TestParameter level(&plugin, "Level", 0.25);
    plugin.InitializeParameters(0);
    plugin.editRampLength = 960;
    plugin.asleep = 0; // audio runs: a sleeping plug-in applies values at once
    MOnNotifyParams record;
    level.edited = 0.5;
    // A block time of now makes the audio count as running, so the handler queues an event and
    // leaves the processing value untouched.
    plugin.lastBlockTime = MPluginMilliseconds();
    level.OnStartAutomation.ExecuteImmediately(record);
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 1);
    int const setsWhileRunning = level.processingSets;
    EXPECT_EQ(setsWhileRunning, 0);
    // Five seconds without a block count as stopped audio. The value is then set directly, and the
    // event still queued for 0.5 has to go, or it could later overwrite 0.75.
    plugin.lastBlockTime = MPluginMilliseconds() - 5000;
    level.edited = 0.75;
    level.OnStartAutomation.ExecuteImmediately(record);
    EXPECT_EQ(plugin.GetAutomationQueueCount(), 0) << "the parameter's pending events are removed";
    EXPECT_EQ(level.processing, 0.75);
}

// A parent's record of a sub-plugin parameter adds a second edited-change handler but no second
// start handler, so one event does not start the same automation twice.
TEST_F(RegistryTest, SubPluginRecordsGetNoStartAutomationHandler)
{
    RegistryPlugin sub;
    TestParameter level(&sub, "Level");
    // Must come before the parent's build, whose callback reads the sub-plugin's first record.
    sub.InitializeParameters(0);
    RegistryPlugin parent;
    parent.add = [&](RegistryPlugin& self)
    {
        self.AddSubPluginParameter(sub.GetAutomaton(0), "Module");
    };
    parent.InitializeParameters(0);
    EXPECT_EQ(level.OnStartAutomation.GetHandlerCount(), 1) << "the sub-plugin's own record only";
    EXPECT_EQ(level.OnChangeEdited.GetHandlerCount(), 2);
    EXPECT_EQ(parent.GetAutomaton(0).subPluginRecord, 1);
    EXPECT_EQ(level.GetAutomationIndex(), 0) << "the owner's index stays";
    // The parameter outlives the parent's records, so handlers left attached would go on firing
    // for records that no longer exist.
    parent.ClearParameters();
    EXPECT_EQ(level.OnChangeEdited.GetHandlerCount(), 1) << "clearing detaches the parent's handlers";
}

// One instance of a small plug-in with grouped parameters and a module's
// records under its section, its registry built.
struct SharedIdentifiersInstance
{
    // The module's registry is built first because the callback reads its records 0 and 1. The
    // callback captures this, so an instance must stay where it was constructed.
    SharedIdentifiersInstance()
    {
        sub.InitializeParameters(0);
        plugin.add = [this](RegistryPlugin& self)
        {
            self.AddSubPluginParameter(sub.GetAutomaton(0), "Module");
            self.AddSubPluginParameter(sub.GetAutomaton(1), "");
        };
        plugin.InitializeParameters(0);
    }
    // Returns the stored pointers and not copies of the texts, so comparing two results compares
    // addresses.
    std::vector<char const*> Identifiers()
    {
        std::vector<char const*> ids;
        for (int i = 0; i < plugin.GetAutomationCount(); ++i)
            ids.push_back(plugin.GetAutomaton(i).hostName);
        return ids;
    }

    // The order of the members is part of the test: a plug-in must exist before the parameters
    // that name it as owner, and their order gives the registry's order. "Mix" comes after the
    // group "Fine" and therefore lands in it.
    RegistryPlugin sub;
    TestParameter level{&sub, "Level"};
    TestParameter pan{&sub, "Pan"};
    RegistryPlugin plugin;
    TestGroup attack{&plugin, "Attack", true};
    TestParameter a{&plugin, "Time"};
    TestGroup fine{&plugin, "Fine", false};
    TestParameter c{&plugin, "Time"};
    TestParameter plain{&plugin, "Mix"};
};

// Every instance's registry hands out the process's one copy of each
// identifier (nothing in its own store), and the copies outlive the
// instance that made them.
TEST_F(RegistryTest, InstancesShareTheirIdentifiers)
{
    List const expected{"Attack - Time", "Attack - Fine - Time", "Attack - Fine - Mix", "Module - Level", "Pan"};
    // Held by pointer so that it can be destroyed halfway through the test.
    auto first = std::make_unique<SharedIdentifiersInstance>();
    SharedIdentifiersInstance second;
    EXPECT_EQ(IDs(first->plugin), expected);
    EXPECT_EQ(IDs(second.plugin), expected);
    std::vector<char const*> const shared = first->Identifiers();
    EXPECT_EQ(second.Identifiers(), shared);
    EXPECT_EQ(first->plugin.OwnIdentifierBlocks(), 0);
    EXPECT_EQ(second.plugin.OwnIdentifierBlocks(), 0);
    EXPECT_EQ(second.sub.OwnIdentifierBlocks(), 0);
    first.reset();
    // Reads the texts through pointers obtained from the destroyed instance, which works only if
    // the shared store keeps them.
    for (std::size_t i = 0; i < shared.size(); ++i)
        EXPECT_STREQ(shared[i], expected[i].c_str());
    SharedIdentifiersInstance third;
    EXPECT_EQ(third.Identifiers(), shared);
    // A rebuild after clearing hands out the same copies again.
    second.plugin.ClearParameters();
    second.plugin.InitializeParameters(0);
    EXPECT_EQ(second.Identifiers(), shared);
}

// A module's records joined with the parent's section in runs give the
// records one join a record gives: the same identifiers (the shared set's
// same copies), in the same order, across the runs' ends and around a
// record without a name, and for a parent section that is empty.
TEST_F(RegistryTest, SubPluginRecordsJoinedInRunsAreTheRecordsJoinedOneByOne)
{
    RegistryPlugin sub;
    constexpr int Count = 300;
    // A parameter keeps its name's bytes as given: they outlive it.
    std::vector<std::string> names;
    // The list is finished before any name's c_str is taken, since growth would move the bytes of
    // short strings. Entry 130 is the one without a name.
    for (int i = 0; i < Count; ++i)
        names.push_back(i == 130 ? "" : "P" + std::to_string(i));
    // The sub-plugin refers to its parameters by address, so they are allocated one by one and
    // stay in place while the vector grows.
    std::vector<std::unique_ptr<TestParameter>> owned;
    for (std::string const& name : names)
        owned.push_back(std::make_unique<TestParameter>(&sub, name.c_str()));
    sub.InitializeParameters(0);
    ASSERT_EQ(sub.GetAutomationCount(), Count);
    for (char const* section : {"Module", ""})
    {
        MStringT<60> const sectionName(section);
        // Section and separator are joined once and reused for all records. With "Module" record 5
        // becomes "Module - P5", with an empty section just "P5".
        MStringSet::Prefix const prefix(sectionName, MParameter::SectionSeparator(sectionName));
        RegistryPlugin inRuns;
        inRuns.add = [&](RegistryPlugin& self)
        {
            self.AddSubPluginRecords(sub, 0, Count, sectionName, prefix);
        };
        inRuns.InitializeParameters(0);
        RegistryPlugin oneByOne;
        oneByOne.add = [&](RegistryPlugin& self)
        {
            for (int i = 0; i < Count; ++i)
                self.AddSubPluginParameter(sub.GetAutomaton(i), sectionName, prefix);
        };
        oneByOne.InitializeParameters(0);
        ASSERT_EQ(inRuns.GetAutomationCount(), Count) << section;
        ASSERT_EQ(oneByOne.GetAutomationCount(), Count) << section;
        for (int i = 0; i < Count; ++i)
        {
            MAudioPluginBase::MAutomaton const& made = inRuns.GetAutomaton(i);
            EXPECT_EQ(made.hostName, oneByOne.GetAutomaton(i).hostName) << section << " " << i;
            EXPECT_EQ(made.parameter, sub.GetAutomaton(i).parameter) << section << " " << i;
            EXPECT_EQ(made.subPluginRecord, 1) << section << " " << i;
            // The nameless record does not fit the formula below, so it is only compared with its
            // one-by-one counterpart above.
            if (i != 130)
            {
                std::string const own = "P" + std::to_string(i);
                EXPECT_EQ(Text(inRuns.GetParameterID(i)), *section ? "Module - " + own : own) << i;
            }
        }
        EXPECT_EQ(inRuns.OwnIdentifierBlocks(), 0) << section;
    }
}

} // namespace MAudioPluginRegistryTestFile
