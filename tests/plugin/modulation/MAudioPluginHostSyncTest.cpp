/*
 * Checks tempo sync against the host in three respects: the parameters a sync declares, the rate
 * and phase it computes, and the form in which it is saved and loaded. Each test builds its own
 * MAudioPluginHostSync, passes it through Declare, changes some parameters and then runs Update,
 * Process or Store before comparing. Expected rates and processing results come from a
 * tab-separated fixture, while the storage tests compare XML attributes as maps. Order matters:
 * options and suffix are set before the parameters are declared, and syncRatio is read after an
 * Update.
 */
#include "modulation/MAudioPluginHostSync.h"

#include <gtest/gtest.h>

#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/CoreTestSupport.h"
#include "kernel/text/MStringTestSupport.h"
#include "midi/MMIDIState.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

namespace
{

class HostSyncModelTest : public CoreTest
{
};

// Returns the fixture lines whose first tab-separated field equals kind. That field stays at index
// 0, so a record's own data starts at r[1]. The path is relative, so the result depends on the
// working directory. A file that cannot be opened gives a non-fatal failure and an empty result,
// which is why callers assert on the records before looping over them.
std::vector<std::vector<std::string>> Records(char const* kind)
{
    std::ifstream in("modulation/fixtures/host_sync.txt");
    EXPECT_TRUE(in.good());
    std::vector<std::vector<std::string>> out;
    std::string line;
    while (std::getline(in, line))
    {
        std::vector<std::string> fields;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, '\t'))
            fields.push_back(field);
        if (!fields.empty() && fields[0] == kind)
            out.push_back(fields);
    }
    return out;
}

// A sync as the LFO makes it: declared without a plug-in.
void Declare(MAudioPluginHostSync& sync, std::uint8_t options)
{
    // The options go in before InitParameters because they select which parameters are in use.
    // Update then derives the ratio and phase from the declared defaults.
    sync.options = options;
    sync.InitParameters(nullptr);
    sync.Update();
}

// Collects an element's attributes by name, so that two elements compare equal whatever order
// their attributes were written in.
std::map<std::string, std::string> Attributes(MXmlItem const& element)
{
    std::map<std::string, std::string> out;
    for (MAttribute* a = element.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        out[Text(a->GetName().GetString())] = Text(element.GetAttribute(a->GetName(), MStringT<60>("<none>")));
    return out;
}

} // namespace

TEST_F(HostSyncModelTest, DeclaresTheEnabledParametersWithTheirDefaults)
{
    MAudioPluginHostSync sync;
    EXPECT_EQ(sync.options, MAudioPluginHostSync::UsePhase);
    // The suffix is set before Declare because it becomes part of the identifiers. The length
    // identifier has two underscores in front of it, the others have none.
    sync.identifierSuffix = "2";
    Declare(sync, MAudioPluginHostSync::UsePhase | MAudioPluginHostSync::UseCount | MAudioPluginHostSync::UseModify);
    EXPECT_EQ(Text(sync.length.GetIdentifier()), "synclength__2");
    EXPECT_EQ(Text(sync.type.GetIdentifier()), "synctype2");
    EXPECT_EQ(Text(sync.phase.GetIdentifier()), "syncphase2");
    EXPECT_EQ(Text(sync.count.GetIdentifier()), "synccount2");
    EXPECT_EQ(Text(sync.modify.GetIdentifier()), "syncmodify2");
    EXPECT_EQ(Text(sync.length.GetName()), "Length");
    EXPECT_EQ(sync.length.GetIndex(), 9);
    EXPECT_EQ(Text(sync.length.GetParameterValueText()), "1 / 4");
    EXPECT_EQ(sync.type.GetIndex(), 0);
    EXPECT_EQ(sync.phase.GetEditedValue(), 0.25);
    EXPECT_EQ(sync.count.GetInt(), 1);
    EXPECT_EQ(sync.count.value.GetMaximum(), 64);
    EXPECT_EQ(sync.modify.GetEditedValue(), 1.0);
    EXPECT_EQ(sync.modify.value.GetMinimum(), 0.5);
    EXPECT_EQ(sync.modify.value.GetMaximum(), 1.5);
    EXPECT_EQ(sync.modify.GetHostNumber(), 110300);
    EXPECT_EQ(sync.count.GetHostNumber(), 110300);
    EXPECT_EQ(Text(sync.length.GetHelpText()), "<name>Length</name> defines the note length to be used.");
    EXPECT_EQ(Text(sync.count.GetHelpText()),
              "<name>Count</name> defines the number of the units, hence multiplies of the sync length.");
    // The ratio doubles with each length index and is 1.0 at index 7, so the default index 9 gives
    // 2 * 2 = 4.0, matching its label "1 / 4".
    EXPECT_EQ(sync.syncRatio, 4.0);
    EXPECT_EQ(sync.GetPhase(), 0.25);
}

TEST_F(HostSyncModelTest, DoubleSpeedNamesRelabelButKeepTheRate)
{
    MAudioPluginHostSync sync;
    Declare(sync, MAudioPluginHostSync::UsePhase | MAudioPluginHostSync::DoubleSpeedNames);
    // The option changes the label alone: index 9 reads "1 / 8" instead of "1 / 4" while the ratio
    // stays 4.0.
    EXPECT_EQ(Text(sync.length.GetParameterValueText()), "1 / 8");
    EXPECT_EQ(sync.syncRatio, 4.0);
    EXPECT_STREQ(MAudioPluginHostSync::NoteLengthNamesDoubleSpeed[14], "1 / 256");
    EXPECT_STREQ(MAudioPluginHostSync::NoteLengthNames[0], "128");
}

TEST_F(HostSyncModelTest, RatesMatchTheReference)
{
    auto const records = Records("rate");
    // 240 records are expected. The exact count also catches a truncated fixture, which would
    // otherwise pass with fewer comparisons.
    ASSERT_EQ(records.size(), 15u * 4u * 4u);
    for (auto const& r : records)
    {
        int const count = std::stoi(r[3]);
        double const modify = std::stod(r[4]);
        MAudioPluginHostSync sync;
        // A zero in the count or modify column means that the option is left off for this record,
        // not that the parameter is set to zero.
        Declare(sync, static_cast<std::uint8_t>((count != 0 ? MAudioPluginHostSync::UseCount : 0) |
                                                (modify != 0 ? MAudioPluginHostSync::UseModify : 0)));
        sync.length.SetIndex(std::stoi(r[1]));
        sync.type.SetIndex(std::stoi(r[2]));
        if (count != 0)
            sync.count.value.SetValue(count);
        if (modify != 0)
        {
            // SetValue is followed by InitializeByEdited so that the new value is taken over
            // before Update computes the ratio.
            sync.modify.value.SetValue(modify);
            sync.modify.InitializeByEdited();
        }
        sync.Update();
        EXPECT_DOUBLE_EQ(sync.syncRatio, std::stod(r[5])) << r[1] << " " << r[2] << " " << r[3] << " " << r[4];
        EXPECT_EQ(sync.GetPhase(), 0.0) << "no phase without UsePhase";
    }
}

TEST_F(HostSyncModelTest, ProcessMatchesTheReference)
{
    auto const records = Records("process");
    ASSERT_FALSE(records.empty());
    for (auto const& r : records)
    {
        MAudioPluginHostSync sync;
        Declare(sync, MAudioPluginHostSync::UsePhase);
        sync.synchronization.SetParameterEdited(1.0);
        sync.length.SetIndex(std::stoi(r[1]));
        sync.type.SetIndex(std::stoi(r[2]));
        sync.phase.value.SetValue(std::stod(r[3]));
        sync.phase.InitializeByEdited();
        sync.Update();
        MMIDIState state;
        state.tempo = std::stod(r[4]);
        state.position = std::stod(r[5]);
        state.flags = r[6] == "1" ? MMIDIState::Playing : 0;
        // 7.0 and 9.0 are sentinels. A "-" in the fixture means that Process must leave that
        // output alone, which shows as the sentinel still being there.
        double increment = 7.0, position = 9.0;
        sync.Process(state, increment, position, std::stod(r[7]));
        std::string const where = r[4] + " bpm, position " + r[5] + ", playing " + r[6] + ", rate " + r[7];
        EXPECT_DOUBLE_EQ(increment, r[8] == "-" ? 7.0 : std::stod(r[8])) << where;
        EXPECT_DOUBLE_EQ(position, r[9] == "-" ? 9.0 : std::stod(r[9])) << where;
    }
}

TEST_F(HostSyncModelTest, AFreshSyncStoresOnlyItsLength)
{
    MAudioPluginHostSync sync;
    Declare(sync, MAudioPluginHostSync::UsePhase | MAudioPluginHostSync::UseCount);
    MXmlItem element("Sync");
    MXmlStore save(element, true);
    sync.Store(save);
    // Length is written even at its default, as an offset from index 7: index 9 is stored as 2.
    // Phase and count are at their defaults and leave no attribute.
    EXPECT_EQ(Attributes(element), (std::map<std::string, std::string>{{"Length", "2"}}));
}

TEST_F(HostSyncModelTest, MissingKeysLoadTheirDefaults)
{
    MAudioPluginHostSync sync;
    Declare(sync, MAudioPluginHostSync::UsePhase | MAudioPluginHostSync::UseCount | MAudioPluginHostSync::UseModify);
    // Everything is moved off its default first, so the checks below fail if a missing key merely
    // leaves the current value in place.
    sync.synchronization.SetParameterEdited(1.0);
    sync.type.SetIndex(2);
    sync.phase.value.SetValue(0.5);
    sync.count.value.SetValue(5);
    sync.modify.value.SetValue(1.4);
    MXmlItem element("Sync");
    MXmlStore load(element, false);
    sync.Store(load);
    EXPECT_FALSE(sync.IsOn());
    // The load default differs from the declared one: a new sync starts at index 9, but an element
    // without Length loads index 7.
    EXPECT_EQ(sync.length.GetIndex(), 7) << "no Length loads \"1\"";
    EXPECT_EQ(sync.type.GetIndex(), 0);
    EXPECT_EQ(sync.phase.GetProcessingValue(), 0.25);
    EXPECT_EQ(sync.phase.GetPreviousValue(), 0.25);
    EXPECT_EQ(sync.count.GetInt(), 1);
    EXPECT_EQ(sync.modify.GetProcessingValue(), 1.0);
    EXPECT_EQ(sync.syncRatio, 1.0) << "Update ran after the load";
}

TEST_F(HostSyncModelTest, AHandBuiltElementLoadsAndSavesBack)
{
    MXmlItem element("Sync");
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Enabled")), MVariant(1));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Length")), MVariant(4));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Type")), MVariant(1));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Phase")), MVariant(0.75));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Count")), MVariant(3));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Modify")), MVariant(1.2));
    MAudioPluginHostSync sync;
    // UseModify is left out on purpose, so the Modify attribute in the element must neither affect
    // the ratio nor be saved again.
    Declare(sync, MAudioPluginHostSync::UsePhase | MAudioPluginHostSync::UseCount);
    MXmlStore load(element, false);
    sync.Store(load);
    EXPECT_TRUE(sync.IsOn());
    EXPECT_EQ(sync.length.GetIndex(), 11);
    EXPECT_EQ(sync.type.GetIndex(), 1);
    EXPECT_EQ(sync.phase.GetProcessingValue(), 0.75);
    EXPECT_EQ(sync.count.GetInt(), 3);
    // Length 4 loads as index 11, which gives 2^4 = 16. Type 1 multiplies by 1.5 and the count of
    // 3 divides, so the ratio is 8. The Modify value of 1.2 plays no part.
    EXPECT_DOUBLE_EQ(sync.syncRatio, 16.0 * 1.5 / 3.0);

    MXmlItem again("Sync");
    MXmlStore save(again, true);
    sync.Store(save);
    std::map<std::string, std::string> expected = Attributes(element);
    expected.erase("Modify");
    EXPECT_EQ(Attributes(again), expected);

    // An index beyond the table is brought into range.
    MXmlItem wild("Sync");
    // 40 would become index 47 after adding the offset of 7; the table ends at 14.
    wild.SetAttribute(MStringAndHashT<24>(MStringT<60>("Length")), MVariant(40));
    MXmlStore loadWild(wild, false);
    sync.Store(loadWild);
    EXPECT_EQ(sync.length.GetIndex(), 14);

    // So are the int limits (no overflow on the way).
    for (auto [stored, index] :
         {std::pair{std::numeric_limits<int>::max(), 14}, std::pair{std::numeric_limits<int>::min(), 0}})
    {
        // Adding 7 to the largest int would overflow, so the stored number has to be limited
        // before the offset is applied, or computed in a wider type.
        MXmlItem edge("Sync");
        edge.SetAttribute(MStringAndHashT<24>(MStringT<60>("Length")), MVariant(stored));
        MXmlStore loadEdge(edge, false);
        sync.Store(loadEdge);
        EXPECT_EQ(sync.length.GetIndex(), index) << stored;
    }
}
