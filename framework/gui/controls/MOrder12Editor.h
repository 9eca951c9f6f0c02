#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "color/MColor.h"
#include "controls/MControlValue.h"
#include "geometry/MRect.h"
#include "values/MOrder12.h"
#include "values/MTypeStorage.h"

// Shows up to twelve items side by side (a row, or a column) in the order
// that one value carries, and lets the user drag an item to another place:
// the order changes as soon as the dragged item is over another slot, and
// each step is written to the order value at once (the ratio of the
// permutation number, MOrder12) and announced through OnOrderNotify. Keys
// move the selection only. The value-bound base holds no value of its own.
// Owns its items; the order value is borrowed. Main thread.
class MOrder12Editor : public MControlValue
{
public:
    // One item: where it was laid out last (empty until then), what it
    // shows, its colour (a grey, the default white included, paints in the
    // style's "shape" colour).
    struct Item
    {
        MRectT<int> Rect;
        MContent Content;
        MColor Color = MColor(255, 255, 255, 255);
    };

    // Bits of EditorOptions.
    struct EditorOption
    {
        enum Enum : std::uint8_t
        {
            Vertical = 0x1,
            SelectionFrame = 0x2
        };
    };

    MOrder12Editor(MControl& parent, MStringT<60> const& id, MValue* orderValue);
    ~MOrder12Editor() override;

    void GetMinimalClientAreaSize(int& width, int& height) override;
    // 1 (horizontally) for a row, 2 (vertically) for a column.
    int DetectResizability() override;
    // Then Actualise.
    void InitializeControl() override;
    void Paint(MDrawer& drawer) override;
    int Event(MSystemEventParams const& event) override;
    // The arrow.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // Whether the item at a position is enabled: always here.
    virtual bool IsItemEnabled(int position);
    // Changes the enabled state of the item at a position: nothing here
    // (false); a derived editor answers whether it changed.
    virtual bool SetItemEnabled(int position, char enabled);
    // One item (position, item index) into rect.
    virtual void PaintItem(MDrawer& drawer, int position, int item, MRectT<int> rect, char selected);

    // Appends an item showing a private copy of content, centred. False,
    // and nothing added, with twelve items already. The order keeps the
    // item count (the identity order when it changes).
    bool AddItem(MContent const& content, MColor color);
    // Binds the selection to a caller's variable, writes a value where it
    // lives, or (empty) goes back to the editor's own; then clamps it to the
    // items (0 without any), refreshes and, with notify, queues OnChange.
    void SetSelected(MTypeStorage<int, int> const& selected, char notify);
    int GetSelected() const { return *SelectedPlace; }
    // The order from the order value's ratio.
    void GetDataFromValue();
    // The slots of the positions over the client rectangle (the items'
    // rectangles).
    void LayoutItems();
    int GetItemCount() const { return int(Items.size()); }
    Item& GetItem(int index) { return *Items[std::size_t(index)]; }
    MOrder12& GetOrder() { return *OrderInUse; }
    bool IsVertical() const { return (EditorOptions & EditorOption::Vertical) != 0; }

    std::vector<std::unique_ptr<Item>> Items;
    int SelectedOwn = 0;
    int* SelectedPlace = &SelectedOwn;
    bool SelectedSet = true;
    MOrder12* OrderInUse = &OwnOrder;
    MValue* OrderValue = nullptr;
    MOrder12 OwnOrder;
    int GrabOffset = 0;
    int DragPosition = -1;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnOrderNotify;
    std::uint8_t EditorOptions = EditorOption::SelectionFrame;
    int ItemGap = 2;
    std::uint8_t ItemBackgroundAlpha = 160;
    std::uint8_t SelectedItemBackgroundAlpha = 160;

private:
    // The first position whose item's slot holds the coordinate along the
    // layout axis; -1 for none.
    int HitTest(MVector2DT<int> point);
    void EndDrag();
    void Press(MVector2DT<int> point, int position);
    // The order's count follows the items.
    void SyncCount();
    // The style's "shape" colour for this control, or the drawer's.
    MColor ShapeColor(MDrawer& drawer);
};
