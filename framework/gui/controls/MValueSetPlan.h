#pragma once

#include <vector>

#include "text/MString.h"

// How a value-bound control offers all available values of its value, as
// pure rules over the values' texts, so that the choice of form and the
// grouping can be checked without windows: a grid of buttons, a window of
// button columns grouped by " # " names or by first words, or a plain menu.
// Any thread.
struct MValueSetPlan
{
    enum class Form
    {
        Grid,
        GroupedByHash,
        GroupedByFirstWord,
        PlainMenu
    };

    // One button of a grouped window: the value index, and the text that
    // replaces the value's own button text (Replace set).
    struct Button
    {
        int Index = 0;
        bool Replace = false;
        MStringT<60> Text;
    };

    // One column of a grouped window: its header text and buttons. Every
    // column after the first is preceded by a gap column (one spacer).
    struct Column
    {
        MStringT<60> Header;
        std::vector<Button> Buttons;
    };

    // The index of the current value among count values at ratio:
    // rint((count - 1) * ratio) held within 0 .. count - 1, 0 for fewer
    // than two values.
    static int CurrentIndex(int count, double ratio);
    // The index step places away from current among count values, wrapping
    // round: (step + 100 * count + current) mod count, 0 for no values.
    static int CycleIndex(int count, int current, int step);
    // The text up to its first space; the whole text when it has none or
    // starts with one.
    static MStringT<60> FirstWord(MStringT<60> const& text);
    // Whether some text contains " # ".
    static bool HasHashGroups(std::vector<MStringT<60>> const& texts);
    // Whether five consecutive texts have the same non-empty first word.
    static bool HasFirstWordRun(std::vector<MStringT<60>> const& texts);
    // The form for the texts of every available value: the grid when the
    // value asks for columnCount columns, else by the " # " groups, the
    // count and the first-word runs (the grouped forms only with grouped).
    static Form Choose(std::vector<MStringT<60>> const& texts, int columnCount, bool grouped);
    // The columns of the window grouped by " # ": the group name before
    // the first " # " (trimmed) heads a column, the rest (trimmed) is the
    // button text; a text without " # " belongs to the unnamed group.
    static std::vector<Column> GroupByHash(std::vector<MStringT<60>> const& texts);
    // The columns of the window grouped by first words. plain[i] tells
    // whether text i is a plain text (no mark-up), which alone may lose its
    // first word before a capital letter or a digit.
    static std::vector<Column> GroupByFirstWord(std::vector<MStringT<60>> const& texts, std::vector<bool> const& plain);
    // The column count of the plain menu: count / 32 above 32 values, else
    // 0 (the menu's own choice).
    static int PlainMenuColumns(int count);
};
