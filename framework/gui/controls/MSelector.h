#pragma once

#include <cstdint>
#include <vector>

#include "controls/MControlValue.h"
#include "geometry/MRect.h"

// A row, or a grid, of cells of which exactly one is selected, like a set
// of radio buttons drawn as cells. The items are the available values of
// the bound value (one per value) or are added one by one; a click on a
// cell or the Left and Right keys select an item, write it to the value
// (SetAvailableValue) and queue the change event. A selector without a
// value only keeps its index. Main thread.
class MSelector : public MControlValue
{
public:
    // One cell: its rectangle in control coordinates ((0, 0)-(-1, -1)
    // until laid out) and the content drawn centred in it.
    struct Item
    {
        MRectT<int> Cell{0, 0, -1, -1};
        MContent Content;
    };

    // Binds value (owned with ownsValue); with a value and addItems, one
    // item per available value. Not in grid mode.
    MSelector(MControl& parent, MStringT<60> const& id, MValue* value, char ownsValue, char addItems);
    ~MSelector() override;

    // One item per available value of value, then the index of the value's
    // ratio (nearest((n - 1) * ratio) for n >= 2, else 0), neither clamped
    // nor notified.
    void AddItemsFromValue(MValue& value);
    // An item showing its own copy of content, centred both ways.
    void AddItem(MContent const& content);
    // With rebuild the items go; the old value is deleted when owned (and
    // not value itself); value is bound (owned with owns), with rebuild its
    // items added; then the control is re-initialised.
    void SetValue(MValue* value, char owns, char rebuild);
    void SetValue(MValue* value, char owns) override;

    // The content attributes, then one item per child "item" showing the
    // child's text on one vertically centred line.
    void LoadDefinition(MXmlItem& item) override;
    // A square of the standard 16 without items; else the largest item
    // plus the margin, times the columns and rows.
    void GetMinimalClientAreaSize(int& width, int& height) override;
    // Both ways in grid mode, else the control's answer.
    int DetectResizability() override;
    // The value control's, then the cells tiling the client rectangle.
    void InitializeControl() override;
    // The selected cell in the selection colour (a vertical double gradient
    // for a non-zero "SelectorGradient"), the hovered one faintly, then the
    // contents.
    void Paint(MDrawer& drawer) override;
    // Invalidate, the shown content, and the index of the value (clamped,
    // written back, re-initialised; no change event).
    void Actualise() override;
    int Event(MSystemEventParams const& event) override;
    // The link cursor everywhere.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // The control's state and "selected".
    char SaveState(MXmlItem& item) override;
    // With "selected": the control's state and that index clamped to the
    // items, written to the value, no change event; without it the value
    // control's state.
    void LoadState(MXmlItem& item) override;

    // The user's choice of an item: nothing for the selected one; else
    // stored clamped, written to the value, re-initialised and the change
    // event queued.
    void Select(int index);
    // The first item whose cell holds point (control coordinates), or -1.
    int ItemAt(MVector2DT<int> point) const;
    int GetItemCount() const { return int(Items.size()); }
    // The colour of the selected cell's middle for a selection colour and
    // a gradient metric g: the alpha kept, the largest channel m moved to
    // max(m - g, 0) (m >= 128) or min(m + g, 255), the others scaled alike
    // (all become that level when m is 0).
    static MColor GradientMiddle(MColor color, int g);

    std::vector<Item> Items;
    int Selected = 0;
    int Hover = -1;
    bool GridMode = false;
    int ColumnCount = 1;
    int ItemMargin = 2;
    // The selection colour's alpha and colourisation; -1 takes the
    // style's.
    std::int16_t SelectionAlpha = -1;
    std::int16_t SelectionColorize = -1;

private:
    int IndexOfValue() const;
    int Clamped(int index) const;
    void SetHover(int index);
    bool actualising = false;
};
