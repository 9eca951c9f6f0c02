/*
 * Checks the table that describes the parameters of the six late generators, and the steps that
 * turn one generator's row values into its settings. All generators share one set of rows; a
 * number from 1 to 6 added to a row's id gives the identifier of that generator's parameter. The
 * tests look a row up by its id without the number and put one double per row into an array in
 * table order, from which FromRows reads each field at its row's place. MakeGeneratorSettings then
 * combines these values with a sample rate and a channel count into what a network is generated
 * from.
 */
#include "reverb/late/MLateGeneratorParameterTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "reverb/late/MLateGeneratorValues.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MLateGeneratorParameterTableTestFile
{

namespace
{
std::string Narrow(MStringT<60> const& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(s[i]));
    return out;
}

using Table = MLateParameterRow;

// Row 0 has an empty identifier in each copy, so 53 of the 54 rows give one, which makes 318 over
// six generators.
TEST(LateParameterTable, SixCopiesOfEveryRowDifferOnlyInTheNumber)
{
    std::set<std::string> identifiers;
    int rows = 0;
    // Generators are numbered from 1, rows from 0.
    for (int n = 1; n <= MLateParameterTable::GeneratorCount; ++n)
        for (int row = 0; row < MLateParameterTable::RowCount; ++row)
        {
            ++rows;
            std::string const id = Narrow(MLateParameterTable::Identifier(row, n));
            if (row == 0)
            {
                EXPECT_EQ(id, "");
                continue;
            }
            EXPECT_EQ(id, std::string(MLateParameterTable::Rows[row].id) + std::to_string(n));
            // The second member of insert's result is false for an identifier already in the set,
            // so a clash between two rows or two generators shows at the identifier that causes
            // it.
            EXPECT_TRUE(identifiers.insert(id).second) << id;
        }
    EXPECT_EQ(rows, 6 * 54);
    EXPECT_EQ(identifiers.size(), 6u * 53u);
    EXPECT_TRUE(identifiers.count("SeedL3"));
    EXPECT_TRUE(identifiers.count("LengthL3"));
    EXPECT_TRUE(identifiers.count("Late6"));
    EXPECT_TRUE(identifiers.count("Designer2"));
    // The displayed name does not always carry the number: rows 0 and 1 do, while row 35 is plain
    // Seed even for generator 4.
    EXPECT_EQ(Narrow(MLateParameterTable::Name(0, 4)), "LR 4");
    EXPECT_EQ(Narrow(MLateParameterTable::Name(1, 4)), "Late reflections 4");
    EXPECT_EQ(Narrow(MLateParameterTable::Name(35, 4)), "Seed");
}

struct RowCase
{
    char const* id;
    char const* name;
    Table::Kind kind;
    double minimum, maximum, defaultValue;
};

TEST(LateParameterTable, RangesAndDefaults)
{
    // The FrequencyLog limits are base-10 logarithms: 10^1.30103 is 20 and 10^4.30103 is 20000.
    // The FrequencyStoreLog rows hold the plain frequency instead, as DampHighFL does with its 20
    // to 20000, so the two kinds cannot be exchanged without converting their numbers.
    RowCase const cases[] = {
        {"LengthL", "Length", Table::Time4, 0.1, 60, 2},
        {"ComplexityL", "Complexity", Table::Integer, 1, 64, 8},
        {"VolumeL", "Volume", Table::VolumeSqr, 0, 2, 1},
        {"ModulationRateL", "Rate", Table::FrequencyStoreLog, 0.01, 10, 0.2},
        {"HPLF", "Frequency", Table::FrequencyLog, 1.3010299956639813, 4.3010299956639813, 1.3010299956639813},
        {"LPLF", "Frequency", Table::FrequencyLog, 1.3010299956639813, 4.3010299956639813, 4.3010299956639813},
        {"LPLQ", "Q", Table::Q4, 0.05, 100, 0.7071067811865476},
        {"DampLowL", "Gain", Table::Gain, -20, 0, -3},
        {"DampHighFL", "Frequency", Table::FrequencyStoreLog, 20, 20000, 8000},
        {"DampLowQL", "Q", Table::Double2, 0.05, 0.7071067811865476, 0.4},
        {"DampHighSparseL", "Sparse", Table::Integer, 1, 8, 2},
        {"SeedL", "Seed", Table::Integer, 0, 2147483647, 12345678},
        {"PanicL", "Panic", Table::Integer, 0, 2147483647, 12345678},
        {"Param2L", "Param 2", Table::Double2, -1, 1, 1},
        {"FocusDelayL", "Delay focus", Table::PercentsCentred, -4, 4, -1},
        {"FocusOutL", "Output focus", Table::PercentsCentred, -4, 4, 4},
        {"WidthDelayL", "Delay width", Table::Percents, 0, 1, 0.2},
        {"PitchShiftL", "Pitch shift", Table::Pitch, -12, 12, 0},
        {"OrderInL", "Input order", Table::Order, 0, 8, 0},
        {"UnrelatedSeedL", "Channel seeds unrelated", Table::Bool, 0, 1, 0},
    };
    for (RowCase const& c : cases)
    {
        int const row = MLateParameterTable::Find(c.id);
        // A negative row would index before the start of Rows, so the test stops here.
        ASSERT_GE(row, 0) << c.id;
        Table const& r = MLateParameterTable::Rows[row];
        // Both names are char pointers, so the characters must be compared, not the addresses.
        EXPECT_STREQ(r.name, c.name) << c.id;
        EXPECT_EQ(r.kind, c.kind) << c.id;
        EXPECT_EQ(r.minimum, c.minimum) << c.id;
        EXPECT_EQ(r.maximum, c.maximum) << c.id;
        EXPECT_EQ(r.defaultValue, c.defaultValue) << c.id;
    }
    // The default depends on the generator's number as well as on the row: row 1, the on switch,
    // starts at 1 for the first generator and at 0 for the other five.
    EXPECT_EQ(MLateParameterTable::Default(1, 1), 1.0);
    for (int n = 2; n <= 6; ++n)
        EXPECT_EQ(MLateParameterTable::Default(1, n), 0.0);
}

TEST(LateParameterTable, FlagsOfTheBehaviourLists)
{
    // Collecting ids instead of counting flags makes a missing row and an extra one both show by
    // name.
    std::set<std::string> immediate, quiet;
    for (int row = 0; row < MLateParameterTable::RowCount; ++row)
    {
        Table const& r = MLateParameterTable::Rows[row];
        if (r.flags & Table::Immediate)
            immediate.insert(r.id);
        if (r.flags & Table::NoChangeNotify)
            quiet.insert(r.id);
    }
    EXPECT_EQ(immediate, (std::set<std::string>{"LengthL", "SizeL", "Param1L", "Param2L", "Param3L", "DelayMinL",
                                                "DelayMaxL", "PitchShiftL", "FocusDelayL", "WidthDelayL", "FocusInL",
                                                "WidthInL", "FocusOutL", "WidthOutL"}));
    EXPECT_EQ(quiet, (std::set<std::string>{"VolumeL", "PanoramaL", "WideningL", "CrossL", "InputL", "OutputL",
                                            "InvertL", "ModulationL", "ModulationDepthL", "ModulationRateL", "HPL",
                                            "HPLF", "LPL", "LPLF"}));
    // Help from the documentation for exactly five rows.
    int documented = 0;
    for (int row = 0; row < MLateParameterTable::RowCount; ++row)
        documented += MLateParameterTable::Rows[row].documentationKey != nullptr ? 1 : 0;
    EXPECT_EQ(documented, 5);
}

// Every value comes from its own row: each row holds its own number.
TEST(LateParameterTable, EveryValueIsReadFromTheRowOfItsIdentifier)
{
    double rows[MLateParameterTable::RowCount];
    for (int row = 0; row < MLateParameterTable::RowCount; ++row)
        rows[row] = row;
    // The algorithm is a text, which an array of doubles cannot hold, so it is passed beside the
    // rows. Many row numbers lie outside their parameter's range, such as 0 to 1 for WidthDelayL,
    // and must still come back whole: FromRows does not limit or scale the fields compared below.
    MLateGeneratorValues const v = MLateGeneratorValues::FromRows(rows, "reverb");
    auto const row = [](char const* id)
    {
        return MLateParameterTable::Find(id);
    };
    struct
    {
        char const* id;
        double got;
    } const reals[] = {
        {"ComplexityL", double(v.complexity)},
        {"Param1L", v.parameters[0]},
        {"Param2L", v.parameters[1]},
        {"Param3L", v.parameters[2]},
        {"PanicL", double(v.panic)},
        {"SeedL", double(v.seed)},
        {"LengthL", v.length},
        {"SizeL", v.size},
        {"DelayMinL", v.delayMin},
        {"DelayMaxL", v.delayMax},
        {"PitchShiftL", v.pitchShift},
        {"FocusDelayL", v.focus[0]},
        {"FocusInL", v.focus[1]},
        {"FocusOutL", v.focus[2]},
        {"WidthDelayL", v.width[0]},
        {"WidthInL", v.width[1]},
        {"WidthOutL", v.width[2]},
        {"OrderDelayL", double(v.order[0])},
        {"OrderInL", double(v.order[1])},
        {"OrderOutL", double(v.order[2])},
        {"DampLowL", v.dampGain[0]},
        {"DampHighL", v.dampGain[1]},
        {"DampLowFL", v.dampFrequency[0]},
        {"DampHighFL", v.dampFrequency[1]},
        {"DampLowQL", v.dampQ[0]},
        {"DampHighQL", v.dampQ[1]},
        {"DampLowSparseL", double(v.dampSparse[0])},
        {"DampHighSparseL", double(v.dampSparse[1])},
    };
    for (auto const& c : reals)
    {
        // Row 0 is ruled out along with a negative result, since its number 0 would equal a field
        // that was simply left at zero.
        ASSERT_GT(row(c.id), 0) << c.id;
        EXPECT_EQ(c.got, double(row(c.id))) << c.id;
    }
    // The switches: a row holding 0 is off, every other row on.
    char const* const switches[] = {"Late", "DampLowEnabledL", "DampHighEnabledL", "UnrelatedL", "UnrelatedSeedL"};
    for (char const* id : switches)
    {
        ASSERT_GT(row(id), 0) << id;
        double off[MLateParameterTable::RowCount];
        // Each switch starts from the full array, so the one cleared in the previous round is on
        // again.
        std::copy(rows, rows + MLateParameterTable::RowCount, off);
        off[row(id)] = 0.0;
        MLateGeneratorValues const w = MLateGeneratorValues::FromRows(off, "reverb");
        bool const flags[] = {w.enabled, w.dampEnabled[0], w.dampEnabled[1], w.channelsUnrelated,
                              w.channelSeedsUnrelated};
        int cleared = 0;
        for (bool f : flags)
            cleared += f ? 0 : 1;
        // A single cleared flag shows that no other switch reads this row; the check of mine below
        // shows that it is the right one.
        EXPECT_EQ(cleared, 1) << id;
        // Comparing pointers works because id is itself an element of switches; an id from
        // elsewhere would need a text comparison. Whatever matches none of the first four falls
        // through to channelSeedsUnrelated, so a new switch needs a branch of its own.
        bool const mine = id == switches[0]   ? w.enabled
                          : id == switches[1] ? w.dampEnabled[0]
                          : id == switches[2] ? w.dampEnabled[1]
                          : id == switches[3] ? w.channelsUnrelated
                                              : w.channelSeedsUnrelated;
        EXPECT_FALSE(mine) << id;
    }
}

TEST(LateParameterTable, ValuesFromDefaultRowsAreAFreshGenerator)
{
    double rows[MLateParameterTable::RowCount];
    // Generator 1 is the one whose default for row 1 is on; with 2 to 6 the record would come out
    // disabled.
    for (int row = 0; row < MLateParameterTable::RowCount; ++row)
        rows[row] = MLateParameterTable::Default(row, 1);
    MLateGeneratorValues const fromRows = MLateGeneratorValues::FromRows(rows, "reverb");
    MLateGeneratorValues fresh;
    // A new record starts switched off, so it is turned on to match the defaults of generator 1.
    fresh.enabled = true;
    EXPECT_TRUE(fromRows.enabled);
    EXPECT_TRUE(fromRows.SameCompileInputs(fresh));
    EXPECT_EQ(fromRows.panic, fresh.panic);
    EXPECT_TRUE(MakeGeneratorSettings(fromRows, 48000, 2).EqualsForGeneration(MakeGeneratorSettings(fresh, 48000, 2)));
    // Dampening switched off leaves its fields at the fresh record's.
    rows[MLateParameterTable::Find("DampHighEnabledL")] = 0;
    MRS::GeneratorSettings const g = MakeGeneratorSettings(MLateGeneratorValues::FromRows(rows, "reverb"), 48000, 2);
    EXPECT_FALSE(g.dampEnabled[1]);
    // The rows still hold 8000 and 2 for this band, but with its switch off neither reaches the
    // settings.
    EXPECT_EQ(g.dampFrequency[1], 0.0);
    EXPECT_EQ(g.dampSparse[1], 1);
    // The low band has its own switch, still on, and keeps the frequency of its row.
    EXPECT_EQ(g.dampFrequency[0], 200.0);
}
} // namespace

} // namespace MLateGeneratorParameterTableTestFile
