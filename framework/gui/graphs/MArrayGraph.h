#pragma once

#include <vector>

#include "containers/MList.h"
#include "graphs/MGraphWithRanges.h"

class MDrawer;
class MGraphEditor;

// The base of graphs that draw one value array, or two as an interval (a
// band between a lower and an upper curve), across the editor's field: the
// drawing settings. Values are clipped to the y range and mapped through
// the graph's zoom mapping; the upper curve lies 2 pixels above its values.
// Main thread.
class MArrayGraphBase : public MGraphWithRanges<MGraphWithRangesBase>
{
public:
    // Two curves (lower and upper) instead of one.
    char interval = 0;
    // Opacity factors of the fill (to the base value, or between the
    // curves), of the curve line and of the dots.
    float fillAlpha = 0.5f;
    float lineAlpha = 1.0f;
    float dotAlpha = 0.0f;
    // Line width and dot radius in standard units.
    int lineWidth = 1;
    int dotSize = 0;
    // The level the fill of a single curve starts from.
    float baseValue = 0.0f;

protected:
    // Paints lower (and upper, for an interval) of count values each.
    void PaintArrays(MGraphEditor& editor, MDrawer& drawer, float const* lower, float const* upper, int count);
};

// A graph that draws the arrays it holds.
template <class Base, class T>
class MArrayGraphT : public Base
{
public:
    void Paint(MGraphEditor& editor, MDrawer& drawer) override
    {
        float const* const upper =
            this->interval != 0 && upperValues.size() == values.size() ? upperValues.data() : nullptr;
        this->PaintArrays(editor, drawer, values.data(), upper, int(values.size()));
    }

    std::vector<T> values;
    std::vector<T> upperValues;
};

// An array graph whose arrays are copied, in time order, from one or two
// outside lists used as rings: each list is read from its start index (its
// oldest value) to its end, then from its beginning up to the start.
template <class Base, class T>
class MArrayGraphFromListWithCopyBaseT : public MArrayGraphT<Base, T>
{
public:
    // Copies the lists; an empty or missing list gives one value 0.
    void PreparePainting()
    {
        Copy(list, start, this->values);
        Copy(upperList, upperStart, this->upperValues);
    }

    MStaticList<T, 0> const* list = nullptr;
    int start = 0;
    MStaticList<T, 0> const* upperList = nullptr;
    int upperStart = 0;

private:
    static void Copy(MStaticList<T, 0> const* from, int first, std::vector<T>& to)
    {
        int const count = from != nullptr ? from->GetCount() : 0;
        if (count <= 0)
        {
            to.assign(1, T(0));
            return;
        }
        first = first >= 0 && first < count ? first : 0;
        to.resize(std::size_t(count));
        for (int i = 0; i < count; ++i)
            to[std::size_t(i)] = (*from)[(first + i) % count];
    }
};

template <class T>
class MArrayGraphFromListWithCopyT : public MArrayGraphFromListWithCopyBaseT<MArrayGraphBase, T>
{
};
