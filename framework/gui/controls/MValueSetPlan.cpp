/*
 * Plans how the texts of a value set are laid out for choosing, and does the index arithmetic for
 * stepping through them. Choose picks the form, and the two grouping functions build the columns
 * for the grouped forms. Buttons keep the order of the texts and carry their index, so a shortened
 * caption still leads back to its value. Nothing is stored between calls.
 */
#include "controls/MValueSetPlan.h"

#include <cmath>

#include "text/MStringCompare.h"

namespace MValueSetPlanParts
{
MStringT<60> const HashSeparator(" # ");

MStringT<60> Trimmed(MStringT<60> text)
{
    MStringT<60>::CutOffClassificators::Whitespace const space;
    text.CutOffFromBeginningT(space);
    text.CutOffFromEndT(space);
    return text;
}

bool CapitalOrDigit(MChar c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}
} // namespace MValueSetPlanParts

int MValueSetPlan::CurrentIndex(int count, double ratio)
{
    // The negated comparison sends NaN to 0 along with negative ratios.
    if (count <= 1 || !(ratio >= 0.0))
        return 0;
    double const index = std::rint(double(count - 1) * ratio);
    // Compared as double before the conversion, so a ratio above 1 gives the last index. Five
    // values at ratio 0.6 give 2.4, hence index 2.
    return index >= double(count - 1) ? count - 1 : int(index);
}

// Wraps at both ends: with 4 values, going back 1 from index 0 gives 399 % 4 = 3.
int MValueSetPlan::CycleIndex(int count, int current, int step)
{
    if (count <= 0)
        return 0;
    // In 64 bits: 100 * count overflows 32 bits for the widest ranges.
    long long const index = (static_cast<long long>(step) + 100LL * count + current) % count;
    // The remainder is negative when step goes back further than the added 100 rounds.
    return int(index < 0 ? index + count : index);
}

MStringT<60> MValueSetPlan::FirstWord(MStringT<60> const& text)
{
    int const space = text.SearchCST(MStringT<60>(" "), 0);
    // A text without a space, or one that starts with a space, counts as a single word.
    if (space <= 0)
        return text;
    return text.GetSubString(0, space);
}

bool MValueSetPlan::HasHashGroups(std::vector<MStringT<60>> const& texts)
{
    for (MStringT<60> const& text : texts)
        if (text.SearchCST(MValueSetPlanParts::HashSeparator, 0) >= 0)
            return true;
    return false;
}

// Looks for five neighbouring texts with the same first word; equal words further apart do not add
// up, and an empty text breaks the run.
bool MValueSetPlan::HasFirstWordRun(std::vector<MStringT<60>> const& texts)
{
    int run = 0;
    MStringT<60> previous;
    for (MStringT<60> const& text : texts)
    {
        MStringT<60> const word = FirstWord(text);
        run = !word.IsEmpty() && run > 0 && word == previous ? run + 1 : 1;
        if (word.IsEmpty())
            run = 0;
        if (run >= 5)
            return true;
        previous = word;
    }
    return false;
}

// The order is the priority: a column count beats grouping, and hash groups beat first words,
// which also need at least 20 texts.
MValueSetPlan::Form MValueSetPlan::Choose(std::vector<MStringT<60>> const& texts, int columnCount, bool grouped)
{
    if (columnCount != 0)
        return Form::Grid;
    if (!grouped)
        return Form::PlainMenu;
    if (HasHashGroups(texts))
        return Form::GroupedByHash;
    if (texts.size() >= 20 && HasFirstWordRun(texts))
        return Form::GroupedByFirstWord;
    return Form::PlainMenu;
}

std::vector<MValueSetPlan::Column> MValueSetPlan::GroupByHash(std::vector<MStringT<60>> const& texts)
{
    std::vector<Column> columns;
    MStringT<60> previous;
    for (int index = 0; index < int(texts.size()); ++index)
    {
        MStringT<60> const& text = texts[std::size_t(index)];
        int const at = text.SearchCST(MValueSetPlanParts::HashSeparator, 0);
        MStringT<60> group;
        Button button;
        button.Index = index;
        if (at >= 0)
        {
            group = MValueSetPlanParts::Trimmed(text.GetSubString(0, at));
            button.Replace = true;
            // Skips the three characters of the separator: in "Filter # Low" it is found at 6, so
            // the caption is the 3 characters from 9.
            button.Text = MValueSetPlanParts::Trimmed(text.GetSubString(at + 3, text.GetLength() - at - 3));
        }
        // Only neighbours share a column; a group that returns later starts another. The empty
        // test is needed because a first text without a separator has the same empty group as the
        // initial previous.
        if (columns.empty() || !(group == previous))
        {
            columns.emplace_back();
            columns.back().Header = group;
        }
        columns.back().Buttons.push_back(button);
        previous = group;
    }
    return columns;
}

// Words shared by neighbours get a headed column, while single words in a row share one without a
// header. First words A A B C D D give the columns A, then B with C, then D. plain needs an entry
// for every text.
std::vector<MValueSetPlan::Column> MValueSetPlan::GroupByFirstWord(std::vector<MStringT<60>> const& texts,
                                                                   std::vector<bool> const& plain)
{
    int const count = int(texts.size());
    std::vector<MStringT<60>> words;
    words.reserve(texts.size());
    for (MStringT<60> const& text : texts)
        words.push_back(FirstWord(text));
    auto const sameAsNext = [&](int index)
    {
        return index + 1 < count && words[std::size_t(index)] == words[std::size_t(index + 1)];
    };

    std::vector<Column> columns;
    // The number of values of the group the previous value belongs to.
    int groupSize = 0;
    for (int index = 0; index < count; ++index)
    {
        MStringT<60> const& word = words[std::size_t(index)];
        bool const changed = index == 0 || word.IsEmpty() || !(word == words[std::size_t(index - 1)]);
        if (changed)
        {
            // Reads the size of the group just finished, so it must come before groupSize is
            // reset.
            bool const startColumn = index == 0 || groupSize > 1 || (!word.IsEmpty() && sameAsNext(index));
            if (startColumn)
            {
                columns.emplace_back();
                if (sameAsNext(index))
                    columns.back().Header = word;
            }
            groupSize = 1;
        }
        else
            ++groupSize;

        Button button;
        button.Index = index;
        MStringT<60> const& text = texts[std::size_t(index)];
        int const rest = word.GetLength() + 1;
        // The length test on rest guards the character access. "Filter 2" becomes "2", but "Low
        // pass" stays whole because a small letter follows.
        if (plain[std::size_t(index)] && word.GetLength() < text.GetLength() && rest < text.GetLength() &&
            MValueSetPlanParts::CapitalOrDigit(text[rest]))
        {
            button.Replace = true;
            button.Text = text.GetSubString(rest, text.GetLength() - rest);
        }
        columns.back().Buttons.push_back(button);
    }
    return columns;
}

int MValueSetPlan::PlainMenuColumns(int count)
{
    // Whole 32s are counted: 32 values give 0, 33 give 1 and 100 give 3.
    return count > 32 ? count / 32 : 0;
}
