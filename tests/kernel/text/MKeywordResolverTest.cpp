/*
 * Checks the hash table that turns a keyword into its index in a name table, or -1. A name's home
 * slot is its prefix hash modulo the table size; names that share a home are linked through
 * GetNext, and a value equal to the table size ends the chain. Each test looks up a name before it
 * reads the prefix length, slots or links. The small tables are compared with layouts worked out
 * by hand, the larger ones with general rules.
 */
#include "text/MKeywordResolver.h"

#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace
{

const char* const CheckBoxNames[3] = {"off", "on", "grayed"};
const char* const ShapeNames[3] = {"Linear", "Squared", "Logarithmic"};

// An enumeration declared the way every enumeration of the framework is.
struct MTestCorner
{
    // The values index Names, so both must keep the same order.
    enum Enum
    {
        Square,
        Round,
        Cut
    };
    static const char* const Names[3];
    static Enum ParseString(MStringT<60> const& text);
};
const char* const MTestCorner::Names[3] = {"Square", "Round", "Cut"};
// Defines ParseString for the three names. The fallback Round isn't value 0, so a fallback that
// merely came out as zero would be noticed.
MKEYWORD_PARSESTRING(MTestCorner, 3, MTestCorner::Round)

template <int N>
void ExpectValidLayout(MKeywordResolver<N, 2, int> const& r, const char* const* names)
{
    std::vector<int> seen(N, 0);
    for (int s = 0; s < N; ++s)
    {
        // The slot value indexes the vector below, so an invalid one has to leave the function
        // first.
        ASSERT_GE(r.GetSlot(s), 0);
        ASSERT_LT(r.GetSlot(s), N);
        ++seen[size_t(r.GetSlot(s))];
        EXPECT_GE(r.GetNext(s), 0);
        EXPECT_LE(r.GetNext(s), N);
    }
    for (int i = 0; i < N; ++i)
        EXPECT_EQ(seen[size_t(i)], 1) << "index " << i;
    // Every name lies on the chain from its home slot.
    for (int i = 0; i < N; ++i)
    {
        // A missing name is hashed like an empty one, so it has a place in the layout too.
        int len = names[i] ? int(std::strlen(names[i])) : 0;
        int d = int(MKeywordResolverCore::Hash(names[i] ? names[i] : "", len, r.GetPrefixLength()) % uint32_t(N));
        bool found = false;
        // The step limit ends the walk if the links form a loop.
        for (int steps = 0; d < N && steps <= N; ++steps, d = r.GetNext(d))
            found = found || r.GetSlot(d) == i;
        EXPECT_TRUE(found) << "name " << i;
    }
}

} // namespace

TEST(KeywordResolver, HashMatchesTheWorkedExamples)
{
    // The numbers follow from starting at 1 and xoring in each prefix letter's lower-case code
    // times 5 plus its position. For on with prefix 2: 1 ^ 111 * 5 = 554, then 554 ^ 110 * 6 =
    // 190. The text's length plays no part, so on and off agree at prefix 1. A byte such as 0xE9
    // counts as -23 and wraps: -115 ^ 1 = -116, which is 4294967180 as an unsigned value.
    EXPECT_EQ(MKeywordResolverCore::Hash("on", 2, 1), 554u);
    EXPECT_EQ(MKeywordResolverCore::Hash("off", 3, 1), 554u);
    EXPECT_EQ(MKeywordResolverCore::Hash("on", 2, 2), 190u);
    EXPECT_EQ(MKeywordResolverCore::Hash(MStringT<60>("On"), 2), 190u);
    EXPECT_EQ(MKeywordResolverCore::Hash("grayed", 6, 1), 514u);
    EXPECT_EQ(MKeywordResolverCore::Hash("\xE9", 1, 1), 4294967180u);
    EXPECT_EQ(MKeywordResolverCore::Hash(Wide(u"\u00E9"), 1), 4294967180u);
    EXPECT_EQ(MKeywordResolverCore::Hash("", 0, 5), 1u);
    EXPECT_EQ(MKeywordResolverCore::Hash(MStringT<60>(), 3), 1u);
}

TEST(KeywordResolver, CheckBoxTableBuildsWithPrefixOne)
{
    MKeywordResolver<3, 2, int> r(CheckBoxNames);
    EXPECT_EQ(r.Get("ON"), 1);
    EXPECT_EQ(r.GetPrefixLength(), 1);
    // off and on both hash to 554, and 554 % 3 = 2; grayed has 514 % 3 = 1. So off takes slot 2,
    // grayed slot 1, and on gets the free slot 0, linked from slot 2. The 3 ends a chain.
    EXPECT_EQ((std::vector<int>{r.GetSlot(0), r.GetSlot(1), r.GetSlot(2)}), (std::vector<int>{1, 2, 0}));
    EXPECT_EQ((std::vector<int>{r.GetNext(0), r.GetNext(1), r.GetNext(2)}), (std::vector<int>{3, 3, 0}));

    // The hash only picks the chain; the whole text is then compared. That's why of and o, which
    // start on the same chain as off, find nothing.
    struct Case
    {
        const char* text;
        int index;
    } cases[] = {
        {"off", 0},      {"on", 1},   {"Grayed", 2}, {"of", -1}, {"", -1},
        {"grayedx", -1}, {" on", -1}, {"on ", -1},   {"o", -1},  {"OFF", 0},
    };
    for (auto const& c : cases)
        EXPECT_EQ(r.Get(c.text), c.index) << c.text;
}

TEST(KeywordResolver, ShapeTableNeedsPrefixTwo)
{
    MKeywordResolver<3, 2, int> r(ShapeNames);
    EXPECT_EQ(r.Get("squared"), 1);
    // One letter isn't enough here: l gives 541 and s gives 574, both 1 modulo 3, so all three
    // names would share slot 1. With two letters the hashes are 107, 152 and 135, and the homes
    // are 2, 2 and 0.
    EXPECT_EQ(r.GetPrefixLength(), 2);
    EXPECT_EQ((std::vector<int>{r.GetSlot(0), r.GetSlot(1), r.GetSlot(2)}), (std::vector<int>{2, 1, 0}));
    // Linear in slot 2 leads to Squared in slot 1; Logarithmic is alone in slot 0.
    EXPECT_EQ((std::vector<int>{r.GetNext(0), r.GetNext(1), r.GetNext(2)}), (std::vector<int>{3, 3, 1}));
    EXPECT_EQ(r.Get("LINEAR"), 0);
    EXPECT_EQ(r.Get("logarithmic"), 2);
}

TEST(KeywordResolver, TwoNamesSharingAChainAreBothFound)
{
    // The names differ only in their sixth character, so a shorter prefix can't separate them.
    static const char* const names[2] = {"Mode 1", "Mode 2"};
    MKeywordResolver<2, 2, int> r(names);
    EXPECT_EQ(r.Get("mode 2"), 1);
    EXPECT_EQ(r.GetPrefixLength(), 1);
    EXPECT_EQ(r.Get("Mode 1"), 0);
    EXPECT_EQ(r.Get("Mode 3"), -1);
    ExpectValidLayout(r, names);
}

TEST(KeywordResolver, WidthAndDiacriticsOfTheText)
{
    MKeywordResolver<3, 2, int> r(CheckBoxNames);
    // The same text in 16-bit units finds the same name.
    EXPECT_EQ(r.Get(Wide(u"grayed")), 2);
    EXPECT_EQ(r.Get(Wide(u"ON")), 1);
    // A diacritic outside the hashed prefix still compares equal...
    EXPECT_EQ(r.Get(Wide(u"gr\u00E4yed")), 2);
    // ...inside the prefix it is found only when its hash leads to a chain
    // that holds the name: "\u00F6" lands on slot 0, "\u00F3" on slot 1.
    EXPECT_EQ(r.Get(Wide(u"\u00F6n")), 1);
    EXPECT_EQ(r.Get(Wide(u"\u00F3ff")), -1);
}

TEST(KeywordResolver, EmptyAndMissingNamesAreSafe)
{
    static const char* const empty[4] = {"", "", "", ""};
    MKeywordResolver<4, 2, int> r(empty);
    // All four names hash to 1, so their home is slot 1. Among equal names the first index wins.
    EXPECT_EQ(r.Get(""), 0);
    EXPECT_EQ(r.GetPrefixLength(), 1);
    EXPECT_EQ(r.GetSlot(1), 0);
    EXPECT_EQ(r.Get("x"), -1);
    ExpectValidLayout(r, empty);

    // A table shorter than its N: the missing entries never resolve.
    static const char* const shortTable[5] = {"alpha", "beta", "gamma", nullptr, nullptr};
    MKeywordResolver<5, 2, int> s(shortTable);
    EXPECT_EQ(s.Get("gamma"), 2);
    // A missing entry doesn't count as an empty name.
    EXPECT_EQ(s.Get(""), -1);
    EXPECT_EQ(s.Get("a"), -1);
    ExpectValidLayout(s, shortTable);

    static const char* const one[1] = {"only"};
    MKeywordResolver<1, 2, int> o(one);
    EXPECT_EQ(o.Get("ONLY"), 0);
    // With a single slot every text lands on the one name, and the comparison alone rejects it.
    EXPECT_EQ(o.Get(""), -1);
}

TEST(KeywordResolver, LargeTablesFindEveryName)
{
    // 241 names that crowd on their first letters, as country tables do.
    static std::vector<std::string> storage;
    static std::vector<const char*> names;
    for (int i = 0; i < 241; ++i)
        storage.push_back(std::string(1, char('A' + i % 5)) + "name" + std::to_string(i * 7));
    // The pointers are taken only once storage is complete, because growing the vector could move
    // the strings and leave them dangling.
    for (auto const& s : storage)
        names.push_back(s.c_str());
    MKeywordResolver<241, 2, int> r(names.data());
    for (int i = 0; i < 241; ++i)
    {
        EXPECT_EQ(r.Get(names[size_t(i)]), i);
        std::string lower = storage[size_t(i)];
        lower[0] = char(lower[0] + 32);
        EXPECT_EQ(r.Get(lower.c_str()), i);
    }
    EXPECT_EQ(r.Get("Aname"), -1);
    // With one letter there would be just five different hashes for 241 names.
    EXPECT_GT(r.GetPrefixLength(), 1);
    ExpectValidLayout(r, names.data());
}

TEST(KeywordResolver, ParseStringFallsBack)
{
    EXPECT_EQ(MTestCorner::ParseString("cut"), MTestCorner::Cut);
    EXPECT_EQ(MTestCorner::ParseString("SQUARE"), MTestCorner::Square);
    EXPECT_EQ(MTestCorner::ParseString(""), MTestCorner::Round);
    // Round comes from the fallback here, not from a match on the first letters.
    EXPECT_EQ(MTestCorner::ParseString("Rounded"), MTestCorner::Round);
    EXPECT_STREQ(MTestCorner::Names[MTestCorner::Cut], "Cut");
}

TEST(KeywordResolverThreads, OverlappingFirstLookupsAgree)
{
    static const char* const names[8] = {"Sine", "Triangle", "Saw", "Square", "Noise", "Random", "Steps", "Custom"};
    for (int round = 0; round < 50; ++round)
    {
        // A new resolver in each round makes the threads' first lookups overlap again.
        MKeywordResolver<8, 2, int> r(names);
        constexpr int threads = 4;
        std::latch start(threads);
        std::atomic<int> wrong{0};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
        {
            workers.emplace_back(
                [&, t]
                {
                    start.arrive_and_wait();
                    for (int k = 0; k < 8; ++k)
                    {
                        // Each thread starts at a different name, so the first lookups also
                        // differ.
                        int i = (k + t) % 8;
                        if (r.Get(names[i]) != i)
                            ++wrong;
                    }
                });
        }
        for (auto& w : workers)
            w.join();
        EXPECT_EQ(wrong.load(), 0);
    }
}
