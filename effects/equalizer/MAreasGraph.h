#pragma once

#include "color/MColor.h"
#include "containers/MList.h"
#include "text/MString.h"
#include "threads/MLock.h"
#include "values/MValueFrequency.h"

class MXmlStore;

// The named frequency areas an equalizer shows behind its response curve:
// translucent boxes from a lower to an upper end on the frequency axis, over
// one or more rows, with their names inside. This is the graph's data and
// stored form (the equalizer's "Areas" element); V is the value kind of the
// ends (log10 Hz for MValueFrequencyLog, the one instance). The lock guards
// the list: storing holds it, and so does whoever paints the areas.
template <class V>
class MAreasGraphT
{
public:
    // One area.
    class Item
    {
    public:
        // Enabled, "Undefined", both ends at 440 Hz, red at alpha 100, row 0,
        // one row high.
        Item();
        Item(const Item&) = delete;
        Item& operator=(const Item&) = delete;

        // "Min" and "Max" (child elements holding the ends), "Color"
        // (RRGGBBAA; RRGGBB is opaque, and a missing or unreadable colour
        // is opaque black), "Enabled" (missing: on), "Row" and "Height"
        // (missing: kept), "Name" (missing: kept). Everything but the ends
        // is always written.
        void Store(MXmlStore& store);

        char enabled = 1;
        MStringT<60> name;
        V lower;
        V upper;
        MColor color{255, 0, 0, 100};
        int row = 0;
        int height = 1; // rows
    };

    MAreasGraphT() = default;
    MAreasGraphT(const MAreasGraphT&) = delete;
    MAreasGraphT& operator=(const MAreasGraphT&) = delete;

    // Under the lock: saving appends one "Item" child per area; loading
    // replaces every area by one new area per "Item" child. Then
    // "RowHeight" (20), "FromTop", "InvertRows", "MaximizeRows" (each
    // written when set, off when missing: a new graph has MaximizeRows on,
    // a stored one without it has it off), "Alpha" (0.5), "BorderAlpha"
    // (1.0); a missing or non-finite number loads its default.
    void Store(MXmlStore& store);

    MList<Item, 0> areas; // in drawing order
    MLock lock;
    int rowHeight = 20; // pixels before the drawer's scaling
    char fromTop = 0;
    char invertRows = 0;
    char maximizeRows = 1;
    double alpha = 0.5;       // on each area's own alpha, for the fill
    double borderAlpha = 1.0; // on the outline
};

extern template class MAreasGraphT<MValueFrequencyLog>;
