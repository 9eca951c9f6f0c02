/*
 * Checks how a stored parameter identifier finds its parameter: by exact match, by alias, by
 * rewriting older forms, or by similarity. RegistryPlugin sets up a registry with chosen
 * identifiers, and Resolve empties the mapping log, looks up one identifier and returns the index,
 * the new identifier and the log together. The log shows which way led to the match: it stays
 * empty for exact matches and aliases, has an arrow line for a rewriting, and adds a mark for
 * similarity.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/CoreTestSupport.h"
#include "kernel/text/MStringTestSupport.h"

namespace
{

class ResolutionTest : public CoreTest
{
};

// A plug-in whose registry holds exactly the given identifiers, in order.
class RegistryPlugin : public CorePlugin
{
public:
    // The counts and switches are cleared before InitializePlugin to keep the built-in parameters
    // out, so that an index returned by a lookup is also a position in "names".
    explicit RegistryPlugin(std::vector<std::string> const& ids)
    {
        multiParameterCount = 0;
        controllerCount = 0;
        bypassAvailable = false;
        oversamplingParametersAvailable = false;
        for (auto const& id : ids)
        {
            names.push_back(id);
            owned.push_back(std::make_unique<TestParameter>());
        }
        // A second loop, because push_back may move the strings and invalidate earlier c_str
        // pointers; they are taken once "names" has stopped growing.
        for (std::size_t i = 0; i < owned.size(); ++i)
            owned[i]->Initialize(nullptr, names[i].c_str(), "", "");
        InitializePlugin();
    }
    void AddParameters() override
    {
        MAudioPlugin::AddParameters();
        // Reached through InitializePlugin in the constructor. The override is already in effect
        // there, since the call comes from this class's own constructor body, and "owned" is
        // filled by then.
        for (auto& p : owned)
            AddParameter(*p, "");
    }
    std::string Log() { return Text(GetShared().mappingLog); }

    std::vector<std::string> names;
    std::vector<std::unique_ptr<TestParameter>> owned;
};

struct Resolved
{
    int index;
    std::string newID;
    std::string log;
};

Resolved Resolve(RegistryPlugin& plugin, char const* id)
{
    // Emptied for each lookup, so that the returned log covers this identifier alone. The text
    // "untouched" lets a test see whether the lookup wrote a new identifier.
    plugin.GetShared().mappingLog.InitializeEmptyString();
    MStringT<60> newID("untouched");
    int const index = plugin.GetParameterByID(MStringT<60>(id), &newID);
    return {index, Text(newID), plugin.Log()};
}

} // namespace

TEST_F(ResolutionTest, RewritesIdentifiersOfEarlierVersionsAndLogsEachMapping)
{
    // Pairs of an older identifier and its present form. They cover renamed sections, a side in
    // parentheses that moves before the last word ("Band 1 Gain (Left)" to "Band 1 Left Gain"), a
    // section that is added or dropped, and a difference in case alone.
    struct Case
    {
        char const* stored;
        char const* current;
    } const cases[] = {
        {"LFO 12 - Value", "Modulators - Mod 12 - Parameter 1 Value"},
        {"LFO 2 - Rate", "Modulators - Mod 2 - Rate"},
        {"Modulators - LFO 3 - Range", "Modulators - Mod 3 - Parameter 1 Range"},
        {"MultiParameter 3 Value", "MultiParameters - Param 3 Value"},
        {"MultiParameters - Param 4 - Value", "MultiParameters - Param 4 - Parameter 1 Value"},
        {"Gain (Left)", "Left Gain"},
        {"Band 1 Gain (Left)", "Band 1 Left Gain"},
        {"MIDI controllers - Controller 7", "MIDI controllers - 7"},
        {"MIDI note controllers - Note controller 3", "MIDI note controllers - 3"},
        {"equalizer BAND 2 Gain", "EQ 2 Gain"},
        {"Filter - VELOCITY MAX", "Filter - Enable"},
        {"Drive", "Band 1 - Drive"},
        {"Band 1 - Mix", "Mix"},
        {"output gain", "Output Gain"},
    };
    // The targets share one registry, so each stored identifier has to pick its own among similar
    // ones, such as "Mod 12" and "Mod 2".
    std::vector<std::string> ids;
    for (auto const& c : cases)
        ids.push_back(c.current);
    RegistryPlugin plugin(ids);
    for (auto const& c : cases)
    {
        SCOPED_TRACE(c.stored);
        Resolved const r = Resolve(plugin, c.stored);
        ASSERT_GE(r.index, 0);
        EXPECT_EQ(plugin.names[static_cast<std::size_t>(r.index)], c.current);
        EXPECT_EQ(r.newID, c.current);
        // The line has no similarity mark, which proves that a rewriting found the parameter and
        // not the search for the closest one.
        EXPECT_EQ(r.log, std::string(c.stored) + "   >>>>   " + c.current + "\n");
    }
}

TEST_F(ResolutionTest, ExactMatchesAndAliasesNeitherLogNorTouchTheNewIdentifier)
{
    RegistryPlugin plugin({"Gain", "Saturation - Threshold"});
    // Aliases are added in pairs, the old identifier followed by the present one, so "Threshold"
    // leads to index 1.
    plugin.identifierAliases.Add(MStringT<60>("Threshold"));
    plugin.identifierAliases.Add(MStringT<60>("Saturation - Threshold"));
    for (auto const& [id, index] : {std::pair{"Gain", 0}, std::pair{"Threshold", 1}})
    {
        Resolved const r = Resolve(plugin, id);
        EXPECT_EQ(r.index, index) << id;
        EXPECT_EQ(r.newID, "untouched");
        EXPECT_EQ(r.log, "");
    }
}

TEST_F(ResolutionTest, TheExactLookupIsCaseSensitiveAndNotesMisses)
{
    RegistryPlugin plugin({"Gain", "Band 1 Drive"});
    plugin.GetShared().mappingLog.InitializeEmptyString();
    EXPECT_EQ(plugin.GetParameterByIDIfExists(MStringT<60>("Gain")), 0);
    EXPECT_EQ(plugin.Log(), "");
    // Differs from GetParameterByID, which accepts "output gain" for "Output Gain" in the first
    // test.
    EXPECT_EQ(plugin.GetParameterByIDIfExists(MStringT<60>("gain")), -1);
    EXPECT_EQ(plugin.Log(), "Parameter doesn't exist: TestPlugin gain\n");
    // The old sectioned form still finds its parameter, and says so.
    plugin.GetShared().mappingLog.InitializeEmptyString();
    // The miss is logged for the exact identifier even though the lookup goes on to find "Band 1
    // Drive" and returns its index.
    EXPECT_EQ(plugin.GetParameterByIDIfExists(MStringT<60>("Drive")), 1);
    EXPECT_EQ(plugin.Log(), "Parameter doesn't exist: TestPlugin Drive\n");
}

TEST_F(ResolutionTest, EmptyIdentifiersAndEmptyRegistriesResolveToNothing)
{
    RegistryPlugin plugin({"Gain"});
    EXPECT_EQ(plugin.GetParameterByIDIfExists(MStringT<60>()), -1);
    EXPECT_EQ(Resolve(plugin, "").index, -1);
    // An empty identifier is not logged as a miss, unlike "Gain" in the empty registry below.
    EXPECT_EQ(plugin.Log(), "");

    RegistryPlugin empty({});
    Resolved const r = Resolve(empty, "Gain");
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(r.newID, "untouched");
    EXPECT_EQ(r.log, "Parameter doesn't exist: TestPlugin Gain\n");
}

TEST_F(ResolutionTest, TheMostSimilarRecordWinsAndIsMarked)
{
    RegistryPlugin plugin({"Output Gain", "Delay Feedback", "Delay Time"});
    // "Delay Feedback" shares two words with the request, "Delay Time" one and "Output Gain" none.
    Resolved const r = Resolve(plugin, "Delay Feedback Amount");
    EXPECT_EQ(r.index, 1);
    EXPECT_EQ(r.log, "Delay Feedback Amount   >>>>   Delay Feedback   (similarity!)\n");
}

TEST_F(ResolutionTest, RecordsWithoutWordsNeverWinTheSimilaritySearch)
{
    // Scored on their own, the wordless records would beat every other one.
    RegistryPlugin plugin({"", "---", "Output Gain"});
    // "Gain" is the one word in common, so index 2 must win over the empty identifier and the one
    // made of dashes.
    Resolved const r = Resolve(plugin, "Gain Stage");
    EXPECT_EQ(r.index, 2);
    EXPECT_EQ(r.log, "Gain Stage   >>>>   Output Gain   (similarity!)\n");
}

TEST_F(ResolutionTest, AnIdentifierThatMatchesNothingStaysUnresolved)
{
    RegistryPlugin plugin({"Output Gain", "Delay Feedback"});
    // No word is shared with any record, so the similarity search must give up instead of
    // returning the least bad one.
    Resolved const r = Resolve(plugin, "zzz qqq");
    EXPECT_EQ(r.index, -1);
    EXPECT_EQ(r.newID, "untouched");
    EXPECT_EQ(r.log, "Parameter doesn't exist: TestPlugin zzz qqq\n");
}

TEST_F(ResolutionTest, NestedParenthesesAtTheStartEndTheRewriting)
{
    RegistryPlugin plugin({"Output Gain"});
    for (char const* id : {"((x)", "(((a)b)c)", "(()", "()()()"})
    {
        SCOPED_TRACE(id);
        Resolved const r = Resolve(plugin, id);
        // Accepts a miss as well as any index: the point is that the lookup returns at all for
        // unbalanced or nested parentheses.
        EXPECT_GE(r.index, -1);
    }
}

TEST_F(ResolutionTest, ThePathOfASubPluginNamesEveryPlugInFromTheRoot)
{
    RegistryPlugin root({"Gain"});
    RegistryPlugin sub({"Mix"});
    sub.parent = &root;
    root.name2 = "Host";
    sub.name2 = "Module";
    // The names run from the root down to the sub-plugin, joined by " - ".
    EXPECT_EQ(Text(sub.GetIDUpToRootPlugin()), "Host - Module");
    sub.parent = nullptr;
}
