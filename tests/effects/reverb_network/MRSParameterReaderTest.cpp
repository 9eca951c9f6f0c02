/*
 * Checks how a text of values split by semicolons is read piece by piece, as numbers with a
 * default or as words. NextNumber and NextPiece move the same reading position forward, so the
 * tests depend on the order of their calls: a number can be read right after two words.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "NetworkTestSupport.h"
#include "reverb_network/MRSParameterReader.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MRSParameterReaderTestFile
{

namespace
{
TEST(ParameterReader, ReadsValuesBySemicolonsWithDefaultsForMissingOnes)
{
    // The default comes back only once the text is used up. An empty piece before a semicolon and
    // a word both read as 0, so "5;;7" gives 5, 0, 7, while "5;" ends after its one value. A comma
    // counts as a decimal point: "1,5" is 1.5.
    struct
    {
        char const* text;
        std::vector<double> expected; // four reads with the default -1
    } const cases[] = {
        {"5", {5, -1, -1, -1}},
        {"5;", {5, -1, -1, -1}},
        {"5;;7", {5, 0, 7, -1}},
        {";5", {0, 5, -1, -1}},
        {"1,5;2.5;-3e1", {1.5, 2.5, -30, -1}},
        {"abc;3x;.5", {0, 3, 0.5, -1}},
        {"a(b);c", {0, 0, -1, -1}},
        {"0.7;30", {0.7, 30, -1, -1}},
        {"", {-1, -1, -1, -1}},
    };
    for (auto const& c : cases)
    {
        MRS::ParameterReader reader{MStringT<60>(c.text)};
        std::vector<double> read;
        for (int i = 0; i < 4; ++i)
            read.push_back(reader.NextNumber(-1));
        EXPECT_EQ(read, c.expected) << c.text;
    }
}

TEST(ParameterReader, GivesPiecesForWordsAndLeavesTheTextWhole)
{
    MStringT<60> const text("c;in;2");
    MRS::ParameterReader reader(text);
    MStringT<60> piece("unchanged");
    ASSERT_TRUE(reader.NextPiece(piece));
    EXPECT_EQ(NetworkTest::Text(piece), "c");
    ASSERT_TRUE(reader.NextPiece(piece));
    EXPECT_EQ(NetworkTest::Text(piece), "in");
    EXPECT_EQ(reader.NextNumber(0), 2.0);
    // Filled again so that a failed read which touched the piece would show.
    piece = "unchanged";
    EXPECT_FALSE(reader.NextPiece(piece));
    EXPECT_EQ(NetworkTest::Text(piece), "unchanged");
    EXPECT_EQ(NetworkTest::Text(text), "c;in;2");
}

TEST(ParameterReader, ManyValuesCostTheTextOnce)
{
    std::string text;
    for (int i = 0; i < 100000; ++i)
        text += std::to_string(i % 10) + ";";
    MRS::ParameterReader reader{MStringT<60>(text.c_str())};
    double sum = 0;
    for (int i = 0; i < 100000; ++i)
        sum += reader.NextNumber(-1000);
    // The digits 0 to 9 sum to 45 and come round 10000 times.
    EXPECT_EQ(sum, 450000.0);
    EXPECT_EQ(reader.NextNumber(-1), -1.0);
}
} // namespace

} // namespace MRSParameterReaderTestFile
