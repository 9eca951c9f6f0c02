#include "text/MSharedStringSet.h"

#include "text/MStringSet.h"
#include "text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace MSharedStringSetTestFile
{

using S = MStringT<60>;

// One way of making a text, and the text it makes written out.
struct Making
{
    char const* expected;
    char const* (*make)(MSharedStringSet& set);
};

MStringSet::Prefix const& ReverbPrefix()
{
    static MStringSet::Prefix const prefix(S("Reverb"), " - ");
    return prefix;
}

// Every adding call, each making one of two texts: the same bytes however
// they are made.
Making const Makings[] = {
    {"Reverb - Early 1 - Tap 12 Level",
     [](MSharedStringSet& set)
     {
         return set.Add(Wide(u"Reverb - Early 1 - Tap 12 Level"));
     }},
    {"Reverb - Early 1 - Tap 12 Level",
     [](MSharedStringSet& set)
     {
         return set.AddJoined(S("Reverb"), " - ", "Early 1 - Tap 12 Level");
     }},
    {"Reverb - Early 1 - Tap 12 Level",
     [](MSharedStringSet& set)
     {
         return set.AddJoined(S("Reverb"), " - ", Wide(u"Early 1 - Tap 12 Level"));
     }},
    {"Reverb - Early 1 - Tap 12 Level",
     [](MSharedStringSet& set)
     {
         return set.AddJoined(ReverbPrefix(), "Early 1 - Tap 12 Level");
     }},
    {"Reverb - Early 1 - Tap 12 Level",
     [](MSharedStringSet& set)
     {
         return set.AddJoined(ReverbPrefix(), Wide(u"Early 1 - Tap 12 Level"));
     }},
    {"Cafe - Size",
     [](MSharedStringSet& set)
     {
         return set.Add(Wide(u"Caf\u00E9 - Size"));
     }},
    {"Cafe - Size",
     [](MSharedStringSet& set)
     {
         return set.AddJoined(Wide(u"Caf\u00E9"), " - ", "Size");
     }},
};

// head followed by k, as an owned text.
S Numbered(std::string const& head, int k)
{
    std::string const text = head + std::to_string(k);
    return Wide(std::u16string(text.begin(), text.end()));
}

// The same bytes, made by any of the adding calls, are one copy; a copy made
// again gives its room back, so repeating every text adds no block.
TEST(SharedStringSet, EqualTextsShareOneCopy)
{
    MSharedStringSet set;
    char const* first[2] = {nullptr, nullptr};
    for (Making const& m : Makings)
    {
        char const* made = m.make(set);
        ASSERT_NE(made, nullptr);
        EXPECT_STREQ(made, m.expected);
        int const which = std::strcmp(m.expected, Makings[0].expected) == 0 ? 0 : 1;
        if (first[which] == nullptr)
            first[which] = made;
        EXPECT_EQ(made, first[which]) << m.expected;
    }
    EXPECT_NE(first[0], first[1]);
    EXPECT_EQ(set.GetTextCount(), 2);
    int const blocks = set.GetBlockCount();
    for (int round = 0; round < 2000; ++round)
        for (Making const& m : Makings)
            m.make(set);
    EXPECT_EQ(set.GetBlockCount(), blocks);
    EXPECT_EQ(set.GetTextCount(), 2);
    // A literal comes back as it is and takes nothing.
    char const* literal = "Literal";
    EXPECT_EQ(set.Add(S(literal)), literal);
    EXPECT_EQ(set.GetTextCount(), 2);
}

// Many distinct texts (the index grows past its first size) each keep their
// own copy, equal to a private set's, and are found again.
TEST(SharedStringSet, DistinctTextsKeepTheirCopies)
{
    MSharedStringSet set;
    MStringSet plain;
    std::vector<char const*> made;
    std::vector<std::string> expected;
    for (int i = 0; i < 5000; ++i)
    {
        S const name = Numbered("Tap ", i);
        made.push_back(set.AddJoined(S("Early 1"), " - ", name));
        expected.push_back(plain.AddJoined(S("Early 1"), " - ", name));
    }
    EXPECT_EQ(set.GetTextCount(), 5000);
    for (int i = 0; i < 5000; ++i)
    {
        EXPECT_EQ(std::string(made[static_cast<std::size_t>(i)]), expected[static_cast<std::size_t>(i)]);
        EXPECT_EQ(set.AddJoined(S("Early 1"), " - ", Numbered("Tap ", i)), made[static_cast<std::size_t>(i)]);
    }
}

// Two sets asked in turn from one thread, each in its own order (a text
// looked for first after the one found last): each hands out its own copies.
TEST(SharedStringSet, SetsAskedInTurnHandOutTheirOwnCopies)
{
    constexpr int Texts = 300;
    MSharedStringSet one, other;
    std::vector<char const*> ones, others;
    for (int i = 0; i < Texts; ++i)
    {
        ones.push_back(one.AddJoined(S("Grid"), " - ", Numbered("Text ", i)));
        others.push_back(other.AddJoined(S("Grid"), " - ", Numbered("Text ", Texts - 1 - i)));
    }
    for (int round = 0; round < 2; ++round)
        for (int i = 0; i < Texts; ++i)
        {
            auto const at = static_cast<std::size_t>(i);
            EXPECT_EQ(one.AddJoined(S("Grid"), " - ", Numbered("Text ", i)), ones[at]);
            EXPECT_EQ(other.AddJoined(S("Grid"), " - ", Numbered("Text ", Texts - 1 - i)), others[at]);
            // Out of the order of making: every few texts one from elsewhere.
            if (i % 7 == 3)
            {
                EXPECT_EQ(one.AddJoined(S("Grid"), " - ", Numbered("Text ", Texts - 1 - i)), ones[Texts - 1 - at]);
            }
        }
    EXPECT_EQ(one.GetTextCount(), Texts);
    EXPECT_EQ(other.GetTextCount(), Texts);
}

// A prefix joined with tails in the order of making, then asked again in
// that order and out of it: every text is the one a private set joins (the
// text after the one found last is compared where it is, before a copy is
// made), and near misses (a tail one shorter or longer than the next text's,
// a text shorter than the prefix, tails with units that joining changes)
// are not taken for it.
TEST(SharedStringSet, PrefixJoinsGiveTheTextsAJoinMakes)
{
    struct Join
    {
        char const* head;
        char const* tail;     // as bytes, or null for wide
        char16_t const* wide; // as units
    };
    Join const joins[] = {
        {"Reverb", "Mix", nullptr},
        {"Reverb", "Size 2", nullptr},
        {"Reverb", "Mix", nullptr},
        // Asked where the next text is one unit longer, then shorter.
        {"Reverb", "Size", nullptr},
        {"Reverb", "Mix", nullptr},
        {"Reverb", "Size 22", nullptr},
        {"Reverb", nullptr, u"Size 2"},
        {"R", "e", nullptr},
        // Asked where the next text is shorter than the prefix.
        {"Reverb", "Size 22", nullptr},
        {"Reverb", "x", nullptr},
        {"Reverb", "Caf\xE9", nullptr},
        {"Reverb", nullptr, u"Caf\u00E9"},
        {"Reverb", nullptr, u"Cafe"},
        {"Reverb", "", nullptr},
        {"Early 1 - Tap 12", "Level and a tail of more than sixteen bytes", nullptr},
        {"Early 1 - Tap 12", nullptr, u"Level and a tail of more than sixteen byte"},
    };
    MSharedStringSet set;
    MStringSet plain;
    std::vector<MStringSet::Prefix> prefixes;
    for (Join const& j : joins)
        prefixes.emplace_back(S(j.head), " - ");
    auto const join = [&](MSharedStringSet& s, std::size_t i)
    {
        return joins[i].tail != nullptr ? s.AddJoined(prefixes[i], joins[i].tail)
                                        : s.AddJoined(prefixes[i], Wide(joins[i].wide));
    };
    std::size_t const n = std::size(joins);
    std::vector<char const*> made;
    for (std::size_t i = 0; i < n; ++i)
    {
        made.push_back(join(set, i));
        char const* expected = joins[i].tail != nullptr ? plain.AddJoined(prefixes[i], joins[i].tail)
                                                        : plain.AddJoined(prefixes[i], Wide(joins[i].wide));
        ASSERT_NE(made.back(), nullptr);
        EXPECT_STREQ(made.back(), expected) << i;
    }
    int const texts = set.GetTextCount();
    // Again in order, then each start shifted by one (every text asked
    // right after another one than at its making).
    for (std::size_t shift = 0; shift < n; ++shift)
        for (std::size_t k = 0; k < n; ++k)
        {
            std::size_t const i = (k + shift) % n;
            EXPECT_EQ(join(set, i), made[i]) << i << " shifted by " << shift;
        }
    EXPECT_EQ(set.GetTextCount(), texts);
}

// A run of joins under one entry of the lock hands back what the joins
// one by one hand back: the same copies of known texts, new texts made as
// a join makes them, in order; past the limit it stops where the set stops
// taking texts and leaves the rest as it was.
TEST(SharedStringSet, ARunOfJoinsIsTheJoinsOneByOne)
{
    MSharedStringSet set;
    MStringSet plain;
    MStringSet::Prefix const prefix(S("Reverb"), " - ");
    MStringSet::Prefix const other(S("Grid"), "/");
    char const* const tails[] = {"Mix", "Size", "", "Caf\xE9", "Mix", "Level and a tail of more than sixteen bytes"};
    constexpr int n = static_cast<int>(std::size(tails));
    // Some known before the run, in another order.
    char const* const size = set.AddJoined(prefix, "Size");
    char const* const mix = set.AddJoined(prefix, "Mix");
    char const* joined[n] = {};
    ASSERT_EQ(set.AddJoinedRun(prefix, tails, n, joined), n);
    EXPECT_EQ(joined[0], mix);
    EXPECT_EQ(joined[1], size);
    EXPECT_EQ(joined[4], mix);
    for (int i = 0; i < n; ++i)
    {
        EXPECT_STREQ(joined[i], plain.AddJoined(prefix, tails[i])) << i;
        EXPECT_EQ(set.AddJoined(prefix, tails[i]), joined[i]) << i;
    }
    char const* again[n] = {};
    ASSERT_EQ(set.AddJoinedRun(prefix, tails, n, again), n);
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(again[i], joined[i]) << i;
    char const* elsewhere[n] = {};
    ASSERT_EQ(set.AddJoinedRun(other, tails, n, elsewhere), n);
    for (int i = 0; i < n; ++i)
        EXPECT_STREQ(elsewhere[i], plain.AddJoined(other, tails[i])) << i;
    EXPECT_EQ(set.AddJoinedRun(prefix, tails, 0, again), 0);

    MSharedStringSet small(2 * MStringSet::BlockSize);
    std::string const big(5000, 'b');
    char const* const bigTails[] = {big.c_str(), big.c_str(), "c"};
    char const* made[3] = {nullptr, nullptr, "untouched"};
    MStringSet::Prefix const a(S("A"), "");
    MStringSet::Prefix const b(S("B"), "");
    ASSERT_NE(small.AddJoined(a, big.c_str()), nullptr);
    EXPECT_EQ(small.AddJoinedRun(b, bigTails, 3, made), 1) << "the second block fills with the first text";
    EXPECT_EQ(std::string(made[0]), "B" + big);
    EXPECT_EQ(made[1], nullptr);
    EXPECT_STREQ(made[2], "untouched");
    EXPECT_EQ(small.GetTextCount(), 2);
}

// Past its limit the set takes no text, new or known, and what it handed
// out stays as it was.
TEST(SharedStringSet, PastItsLimitItTakesNoText)
{
    MSharedStringSet set(2 * MStringSet::BlockSize);
    std::string const big(5000, 'b');
    char const* first = set.AddJoined(S("A"), "", big.c_str());
    char const* second = set.AddJoined(S("B"), "", big.c_str());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(set.GetBlockCount(), 2);
    EXPECT_EQ(set.AddJoined(S("C"), "", big.c_str()), nullptr);
    EXPECT_EQ(set.AddJoined(S("A"), "", big.c_str()), nullptr);
    EXPECT_EQ(set.GetTextCount(), 2);
    EXPECT_EQ(std::string(first), "A" + big);
    EXPECT_EQ(std::string(second), "B" + big);
}

// Threads adding the same texts at once all get the one copy of each.
TEST(SharedStringSet, ThreadsAddingAtOnceGetOneCopy)
{
    constexpr int Threads = 6;
    constexpr int Texts = 800;
    MSharedStringSet set;
    // Each thread's copy of text k at [k].
    std::vector<std::vector<char const*>> got(Threads, std::vector<char const*>(Texts, nullptr));
    std::latch start(Threads);
    std::vector<std::thread> threads;
    for (int t = 0; t < Threads; ++t)
        threads.emplace_back(
            [&, t]
            {
                start.arrive_and_wait();
                // Each thread in its own order.
                for (int i = 0; i < Texts; ++i)
                {
                    int const k = (i * 7 + t * 131) % Texts;
                    got[static_cast<std::size_t>(t)][static_cast<std::size_t>(k)] =
                        set.AddJoined(S("Grid"), " - ", Numbered("Text ", k));
                }
            });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(set.GetTextCount(), Texts);
    for (int k = 0; k < Texts; ++k)
    {
        auto const at = static_cast<std::size_t>(k);
        EXPECT_EQ(std::string(got[0][at]), "Grid - Text " + std::to_string(k));
        for (int t = 1; t < Threads; ++t)
            EXPECT_EQ(got[static_cast<std::size_t>(t)][at], got[0][at]) << k;
    }
}

} // namespace MSharedStringSetTestFile
