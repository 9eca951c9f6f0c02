/*
 * Checks the list of texts: joining, sorting and comparing by words. ListOf builds a list from
 * literals and Texts turns a list back into plain strings, so that each order is compared as a
 * whole. The sorts ignore case, and entries that differ in case alone keep the order they came in.
 */
#include "text/MStringList.h"

#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using S = MStringT<60>;

MStringList ListOf(std::vector<const char*> const& texts)
{
    MStringList list;
    for (const char* t : texts)
        list.Add(S(t));
    return list;
}

std::vector<std::string> Texts(MStringList const& list)
{
    std::vector<std::string> out;
    for (int i = 0; i < list.GetCount(); ++i)
        out.push_back(Text(list[i]));
    return out;
}

} // namespace

TEST(StringList, JoinsAndSorts)
{
    EXPECT_EQ(Text(ListOf({"a", "b", "c"}).GetString(", ")), "a, b, c");
    EXPECT_EQ(Text(ListOf({"a", "b", "c"}).GetString()), "abc");
    EXPECT_EQ(Text(ListOf({}).GetString(", ")), "");
    EXPECT_EQ(Text(ListOf({"only"}).GetString(", ")), "only");
    // The separator stands between entries even if they are empty, so two empty texts give one
    // "-".
    EXPECT_EQ(Text(ListOf({"", ""}).GetString("-")), "-");

    MStringList names = ListOf({"beta", "Alpha", "alpha", "Gamma"});
    names.MergeSort();
    EXPECT_EQ(Texts(names), (std::vector<std::string>{"Alpha", "alpha", "beta", "Gamma"}));
    MStringList sorted;
    for (const char* t : {"b", "D", "a", "c"})
        sorted.InsertSorted(S(t));
    EXPECT_EQ(Texts(sorted), (std::vector<std::string>{"a", "b", "c", "D"}));

    // Natural order: a number after white space compares by value; a number
    // inside a word compares unit by unit, so 'a10' sorts before 'a2'.
    MStringList items = ListOf({"Item 10", "Item 9", "item 9", "a10", "a2", "a1"});
    items.SortAlphaNum();
    EXPECT_EQ(Texts(items), (std::vector<std::string>{"a1", "a10", "a2", "Item 9", "item 9", "Item 10"}));
}

// When one list is the other plus one more word at the end, the score is 2147483647 - 1. "low" and
// "Low" do not qualify and score 16384. In 16386, "Shelf" gives 16384 and the common start "Lo"
// adds 2.
TEST(StringList, WordSimilarityRows)
{
    struct Case
    {
        std::vector<const char*> a, b;
        int score;
    } cases[] = {
        {{"Low", "Cut"}, {"Low", "Cut", "Freq"}, 2147483646},
        {{}, {}, 2147483647},
        {{"Low", "Shelf"}, {"Lo", "Shelf", "Gain"}, 16386},
        {{"a", "b", "x"}, {"a", "b", "y", "z"}, 81920},
        {{"low"}, {"Low", "Cut"}, 16384},
        {{"x"}, {}, 2147483646},
        {{"Gain"}, {"Gate", "Mix"}, 2},
    };
    for (auto const& c : cases)
        EXPECT_EQ(ListOf(c.a).GetSimilarity_Words(ListOf(c.b)), c.score);
}
