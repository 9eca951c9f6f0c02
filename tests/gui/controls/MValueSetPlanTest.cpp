// The value-set rules of the value-bound control as tables over texts: the
// choice of form, the " # " groups, the first-word groups with their
// header and continuation rules, the current index and the cycling.
#include "controls/MValueSetPlan.h"

#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace MValueSetPlanTest
{
using MTestText::Owned;
// A text copied into the string (a char pointer alone is kept as a
// literal).
using Plan = MValueSetPlan;
using Texts = std::vector<MStringT<60>>;

// Keeps the pointers it is given, so the texts must outlive the result. String literals do.
Texts Make(std::vector<char const*> const& items)
{
    Texts texts;
    for (char const* item : items)
        texts.push_back(MStringT<60>(item));
    return texts;
}

// Owned is needed because the joined std::string dies at the end of its statement. The texts hold
// no space and differ from each other, so they form no first-word run until a test overwrites some
// of them.
Texts Numbered(char const* stem, int count)
{
    Texts texts;
    for (int i = 0; i < count; ++i)
        texts.push_back(Owned(std::string(stem) + std::to_string(i)));
    return texts;
}

// Columns as "Header:a,b|Header2:c": each button as its index, followed by
// "=text" when its text is replaced.
std::string Describe(std::vector<Plan::Column> const& columns)
{
    // A column writes at least ":", even without header and buttons, so out is empty only before
    // the first one and the "|" stands strictly between columns.
    std::string out;
    for (Plan::Column const& column : columns)
    {
        if (!out.empty())
            out += "|";
        out += MTestText::Str(column.Header) + ":";
        for (std::size_t i = 0; i < column.Buttons.size(); ++i)
        {
            Plan::Button const& b = column.Buttons[i];
            out += (i ? "," : "") + std::to_string(b.Index);
            if (b.Replace)
                out += "=" + MTestText::Str(b.Text);
        }
    }
    return out;
}

TEST(ValueSetPlan, FirstWordStopsAtTheFirstSpace)
{
    // A space at position 0 does not give an empty word: " Hall x" comes back whole.
    struct Case
    {
        char const* text;
        char const* word;
    } const cases[] = {{"Hall Large", "Hall"}, {"Hall", "Hall"}, {" Hall x", " Hall x"}, {"", ""}, {"a b c", "a"}};
    for (Case const& c : cases)
        EXPECT_EQ(MTestText::Str(Plan::FirstWord(MStringT<60>(c.text))), c.word) << c.text;
}

TEST(ValueSetPlan, TheFormFollowsColumnsHashesCountAndRuns)
{
    // Indices 10 to 14 share the word "Hall", a run of five. run4 stops one short of that, and
    // five19 has its run of five among only 19 values, so each of them misses just one of the two
    // conditions for grouping.
    Texts run25 = Numbered("v", 25);
    for (int i = 10; i < 15; ++i)
        run25[std::size_t(i)] = Owned("Hall " + std::to_string(i));
    Texts run4 = Numbered("v", 25);
    for (int i = 10; i < 14; ++i)
        run4[std::size_t(i)] = Owned("Hall " + std::to_string(i));
    Texts five19 = Numbered("v", 19);
    for (int i = 0; i < 5; ++i)
        five19[std::size_t(i)] = MStringT<60>("Room x");
    Texts hashed = Make({"Rooms # Small", "Rooms # Large", "Halls # Big"});
    // The order of precedence shows in the pairs: hashed gives a grid once a column count is asked
    // for, hash groups without one, and the plain menu when grouping is off.
    struct Case
    {
        char const* what;
        Texts texts;
        int columns;
        bool grouped;
        Plan::Form form;
    } const cases[] = {
        {"columns asked", Numbered("v", 10), 4, true, Plan::Form::Grid},
        {"columns win over hashes", hashed, 3, true, Plan::Form::Grid},
        {"hash groups", hashed, 0, true, Plan::Form::GroupedByHash},
        {"hash groups, option off", hashed, 0, false, Plan::Form::PlainMenu},
        {"19 values with a run", five19, 0, true, Plan::Form::PlainMenu},
        {"25 values with a run of five", run25, 0, true, Plan::Form::GroupedByFirstWord},
        {"25 values, option off", run25, 0, false, Plan::Form::PlainMenu},
        {"25 values with a run of four", run4, 0, true, Plan::Form::PlainMenu},
        {"40 values without groups", Numbered("v", 40), 0, true, Plan::Form::PlainMenu},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Plan::Choose(c.texts, c.columns, c.grouped), c.form) << c.what;
}

TEST(ValueSetPlan, EmptyFirstWordsMakeNoRun)
{
    // Six neighbours, 3 to 8, are empty. That is longer than the run of five which is enough for
    // grouping, so the answer is false only because empty words do not count as equal.
    Texts texts = Numbered("v", 25);
    for (int i = 3; i < 9; ++i)
        texts[std::size_t(i)] = MStringT<60>();
    EXPECT_FALSE(Plan::HasFirstWordRun(texts));
}

TEST(ValueSetPlan, HashGroupsSplitAtTheFirstHashAndTrim)
{
    // "Plain" has no hash and gets a column without a header. The last two share "Halls" because
    // the header is trimmed before it is compared, and "Big # x" keeps its second hash.
    Texts const texts = Make({"Rooms #  Small ", "Rooms # Large", "Plain", "Halls # Big # x", " Halls  # Wide"});
    EXPECT_EQ(Describe(Plan::GroupByHash(texts)), "Rooms:0=Small,1=Large|:2|Halls:3=Big # x,4=Wide");
}

TEST(ValueSetPlan, FirstWordGroupsHeadRunsAndStripCapitalContinuations)
{
    // 25 values: singles, a run of five "Hall" (capital, digit and
    // lower-case continuations, the bare word), more singles.
    Texts texts = Numbered("v", 25);
    // The word is cut only before a capital or a digit: 10 becomes "Large" and 11 becomes "2",
    // while 12 keeps "Hall small". Index 13 is the bare word, where nothing would be left to show.
    char const* const run[] = {"Hall Large", "Hall 2", "Hall small", "Hall", "Hall Wide"};
    for (int i = 0; i < 5; ++i)
        texts[std::size_t(10 + i)] = MStringT<60>(run[i]);
    // True marks a text that may be shortened.
    std::vector<bool> const plain(texts.size(), true);
    EXPECT_EQ(Describe(Plan::GroupByFirstWord(texts, plain)),
              ":0,1,2,3,4,5,6,7,8,9|Hall:10=Large,11=2,12,13,14=Wide|:15,16,17,18,19,20,21,22,23,24");
    // Mark-up keeps its whole text.
    std::vector<bool> markup = plain;
    // Button 10 still belongs to the "Hall" column, but its false entry keeps "Hall Large" from
    // becoming "Large".
    markup[10] = false;
    EXPECT_EQ(Describe(Plan::GroupByFirstWord(texts, markup)).find("10=Large"), std::string::npos);
}

TEST(ValueSetPlan, FirstWordGroupsFollowEveryRunAndItsNeighbours)
{
    // Two runs back to back, a single after a run (a new column without a
    // header), singles joining it, a pair.
    Texts const texts = Make({"A x", "A y", "B Up", "B Down", "C", "D", "E one", "E two", "", "", "F"});
    // Called directly, the grouping gives a header to a run of two already; the run of five
    // matters only for choosing the form. "C" and "D" share one headless column, and the two empty
    // texts do not pair up but join "F" as 8,9,10.
    std::vector<bool> const plain(texts.size(), true);
    EXPECT_EQ(Describe(Plan::GroupByFirstWord(texts, plain)), "A:0,1|B:2=Up,3=Down|:4,5|E:6,7|:8,9,10");
}

TEST(ValueSetPlan, CurrentIndexAndCycling)
{
    // Ratios outside 0..1 are clamped, so 1.7 gives the last index and -0.2 the first. A single
    // value is index 0 at whatever ratio.
    EXPECT_EQ(Plan::CurrentIndex(5, 0.0), 0);
    EXPECT_EQ(Plan::CurrentIndex(5, 0.5), 2);
    EXPECT_EQ(Plan::CurrentIndex(5, 1.0), 4);
    EXPECT_EQ(Plan::CurrentIndex(5, 1.7), 4);
    EXPECT_EQ(Plan::CurrentIndex(5, -0.2), 0);
    EXPECT_EQ(Plan::CurrentIndex(1, 0.9), 0);
    // The step wraps round in both directions, by more than one turn too: 2 + 7 = 9 gives 4 of 5,
    // and 0 - 301 gives 2 of 3. The C++ remainder of a negative number is not positive, so a bare
    // % would give -1 there.
    struct Case
    {
        int count, current, step, index;
    } const cases[] = {{5, 0, -1, 4}, {5, 4, 1, 0}, {5, 2, 7, 4}, {5, 1, -6, 0}, {3, 0, -301, 2}, {1, 0, 5, 0}};
    for (Case const& c : cases)
        EXPECT_EQ(Plan::CycleIndex(c.count, c.current, c.step), c.index)
            << c.count << " " << c.current << " " << c.step;
}

TEST(ValueSetPlan, PlainMenuColumnsAboveThirtyTwoValues)
{
    // The limit is inclusive: exactly 32 values still give 0. Above it the numbers agree with
    // count / 32 rounded down, 40 to 1 and 100 to 3.
    EXPECT_EQ(Plan::PlainMenuColumns(19), 0);
    EXPECT_EQ(Plan::PlainMenuColumns(32), 0);
    EXPECT_EQ(Plan::PlainMenuColumns(40), 1);
    EXPECT_EQ(Plan::PlainMenuColumns(100), 3);
}
} // namespace MValueSetPlanTest
