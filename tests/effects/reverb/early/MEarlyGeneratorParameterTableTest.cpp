/*
 * Checks the static table that describes the early generators' parameters: which rows each
 * generator declares, how identifiers and names are formed from a row and a generator number, the
 * defaults, and the notification flags. The tests query the table directly, without a plug-in or
 * any shared state. Rows are indexed from 0 and generators from 1, which matters when reading the
 * numbers below.
 */
#include "reverb/early/MEarlyGeneratorParameterTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEarlyGeneratorParameterTableTestFile
{

namespace
{
// Keeps the low byte of each character, which is enough for comparing the plain ASCII identifiers
// and names used here.
std::string Narrow(MStringT<60> const& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += static_cast<char>(static_cast<char16_t>(s[i]));
    return out;
}

TEST(EarlyParameterTable, DeclaredRowsAndIdentifiers)
{
    // Indexed by generator number, so element 0 stays unused.
    int perGenerator[5] = {};
    std::set<std::string> stored;
    for (int n = 1; n <= 4; ++n)
        for (int row = 0; row < MEarlyParameterTable::RowCount; ++row)
            if (MEarlyParameterTable::IsDeclared(row, n))
            {
                ++perGenerator[n];
                std::string const id = Narrow(MEarlyParameterTable::Identifier(row, n));
                // These two identifiers are left out of the uniqueness check. Others must be
                // unique across all four generators, so "Tab", which carries no generator number,
                // can be declared by one of them only.
                if (id != "~" && id != "Taps")
                {
                    EXPECT_TRUE(stored.insert(id).second) << id;
                }
            }
    EXPECT_EQ(perGenerator[1], 24);
    EXPECT_EQ(perGenerator[2], 26);
    EXPECT_EQ(perGenerator[4], 26);
    for (char const* id : {"ModeE3", "HPEF3", "ModulationDepthE3", "Early1", "LPEQ1", "Tab", "InputE2"})
        EXPECT_TRUE(stored.count(id)) << id;
    // Generator 1 has two rows fewer than generator 2, and has neither an input nor an output
    // identifier.
    EXPECT_FALSE(stored.count("InputE1"));
    EXPECT_FALSE(stored.count("OutputE1"));
    EXPECT_EQ(Narrow(MEarlyParameterTable::Identifier(0, 2)), "~");
    EXPECT_EQ(Narrow(MEarlyParameterTable::Name(0, 3)), "ER 3");
    EXPECT_EQ(Narrow(MEarlyParameterTable::Name(1, 3)), "Early reflections 3");
}

TEST(EarlyParameterTable, FreshGeneratorDefaults)
{
    struct
    {
        char const* id;
        double value;
    } const cases[] = {{"ModeE", 0},
                       {"ComplexityE", 30},
                       {"LengthE", 0.1},
                       {"DecayE", -10},
                       {"DeformE", 0},
                       {"PredelayE", 0},
                       {"VolumeE", 1},
                       {"PanoramaE", 0},
                       {"WideningE", 0},
                       {"CrossE", 0},
                       {"MonophonicE", 0},
                       {"InvertE", 0},
                       {"ModulationE", 0},
                       {"ModulationDepthE", 0.5},
                       {"ModulationRateE", 0.2},
                       {"HPE", 0},
                       {"HPEF", 1.3010299956639813},
                       {"LPEF", 4.3010299956639813},
                       {"LPEQ", 0.70710678118654757}};
    for (auto const& c : cases)
    {
        // Find takes the identifier without the generator number. The assertion ends the test on a
        // negative result, before it could be used as a row index.
        int const row = MEarlyParameterTable::Find(c.id);
        ASSERT_GE(row, 0) << c.id;
        EXPECT_EQ(MEarlyParameterTable::Default(row, 2), c.value) << c.id;
    }
    // A default may depend on the generator: row 1 starts at 1 for the first and at 0 for the
    // fourth.
    EXPECT_EQ(MEarlyParameterTable::Default(1, 1), 1.0);
    EXPECT_EQ(MEarlyParameterTable::Default(1, 4), 0.0);
}

TEST(EarlyParameterTable, ChangeNotificationOffForWhatTheBlockReads)
{
    std::set<int> quiet;
    for (int row = 0; row < MEarlyParameterTable::RowCount; ++row)
        if (MEarlyParameterTable::Rows[row].flags & MGeneratorParameterRow::NoChangeNotify)
            quiet.insert(row + 1); // the table's row numbers
    std::set<int> expected;
    for (int r = 2; r <= 21; ++r)
        expected.insert(r);
    expected.insert(23);
    expected.insert(24);
    // Comparing whole sets catches a flag that is missing as well as one set on an extra row, such
    // as number 1 or 22.
    EXPECT_EQ(quiet, expected);
}
} // namespace

} // namespace MEarlyGeneratorParameterTableTestFile
