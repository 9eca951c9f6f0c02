#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "containers/MTagSet.h"
#include "content/MContent.h"
#include "core/MControl.h"
#include "events/MEvent.h"
#include "geometry/MRect.h"
#include "menus/MMenu.h"

class MXmlItem;

// What a menu bar reports when a menu item was chosen or an item without a
// menu was pressed: the sender is the bar (Control), Menu the menu in which
// the item was chosen (null for a bar item without a menu) and Item the
// chosen MMenuItem of that menu, or the pressed bar item.
struct MOnMenuParams : MOnNotifyParams
{
    MMenu* Menu = nullptr;
    MEventTarget* Item = nullptr;

    MOnMenuParams() = default;
    MOnMenuParams(MEventProcessor* processor, MControl* bar, MMenu* menu, MEventTarget* item)
        : MOnNotifyParams(processor, bar), Menu(menu), Item(item)
    {
    }
};

// The arithmetic of a menu bar's row of items, apart from any control:
// item i spans Left(i) to Right(i) (inclusive), its neighbours overlapping
// it by the overlap metric; positions are recomputed from the widths each
// time, never stored.
struct MMenuBarGeometry
{
    // The three style metrics, in pixels as they come.
    int L = 0, R = 0, O = 0;

    // x_0 = left, x_(i+1) = x_i + width_i + L + R - O.
    template <class W>
    int Left(int left, int index, W&& width) const
    {
        int x = left;
        for (int i = 0; i < index; ++i)
            x += width(i) + L + R - O;
        return x;
    }
    int Right(int x, int width) const { return x + L + R + width - 1; }
    // The first item whose span holds x (so in an overlap the left one),
    // -1 for none.
    template <class W>
    int At(int left, int count, int x, W&& width) const
    {
        int xi = left;
        for (int i = 0; i < count; ++i)
        {
            int const w = width(i);
            if (x >= xi && x <= Right(xi, w))
                return i;
            xi += w + L + R - O;
        }
        return -1;
    }
    // The bar's minimal width: the sum of (width_i + L + R) less the
    // overlaps; 0 without items.
    template <class W>
    int Width(int count, W&& width) const
    {
        if (count <= 0)
            return 0;
        int total = 0;
        for (int i = 0; i < count; ++i)
            total += width(i) + L + R;
        return total - (count - 1) * O;
    }
};

// A horizontal bar of items, each showing a content and usually dropping a
// pop-up menu M (an MMenuT) below it. It tracks the pointer like a desktop
// menu bar in three states: idle (nothing selected), highlighted (an item
// selected by the pointer or the keys) and menus-open (the selected item's
// menu shown, following the selection as the pointer crosses the bar). A
// press toggles menus-open; a second press on the open item closes its menu
// and keeps the highlight; Return opens, Left and Right move. Choosing in a
// menu, or pressing an item without one, raises OnMenu. The bar owns its
// items, and items may own their menus; a menu destroyed elsewhere leaves
// its item without a menu (the ItemCorrector attached to it). Every
// notification is queued on MEventProcessor::Global. Main thread only.
template <class M>
class MMenuBarT : public MControl
{
public:
    class Item;

    // Attached to an item's menu (owned, under Tag): when the menu goes, for
    // whatever reason, its item forgets it.
    class ItemCorrector : public MTagObject
    {
    public:
        // The tag "MbIC" (its characters from the lowest byte up).
        static constexpr std::int32_t Tag = 0x4349624D;

        explicit ItemCorrector(Item& item) : item(item) {}
        ~ItemCorrector() override;

    private:
        Item& item;
    };

    // One item of the bar: its content, its menu (or none) and OnExecute,
    // raised when it is pressed while it has no menu.
    class Item : public MEventTarget
    {
    public:
        // Bits of Flags.
        enum Flag : std::uint8_t
        {
            OwnsMenu = 1,
            Enabled = 2
        };

        // Shares content; attaches an ItemCorrector to menu when one is
        // given.
        Item(MContent const& content, M* menu, char ownsMenu, char enabled);
        Item(Item const&) = delete;
        Item& operator=(Item const&) = delete;
        // Deletes the menu when owned and still there, then the user data
        // when owned.
        ~Item() override;

        bool IsEnabled() const { return (Flags & Enabled) != 0; }
        // The menu when it exists and the item is enabled: the one the bar
        // shows and hides.
        M* ActiveMenu() const { return IsEnabled() ? Menu : nullptr; }

        MContent Content;
        M* Menu = nullptr;
        std::uint8_t Flags = 0;
        // The program's; the bar never reads it. Deleted with the item when
        // OwnsUserData.
        MTagObject* UserData = nullptr;
        bool OwnsUserData = false;
        // The content's measured size (ComputeItemSizes).
        int Width = 0;
        int Height = 0;
        // Its sender is the bar, its value the item's index (the record's
        // sender is a control).
        MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnExecute;
    };

    MMenuBarT(MControl& parent, MStringT<60> const& id);
    ~MMenuBarT() override;

    void GetMinimalClientAreaSize(int& width, int& height) override;
    void InitializeControl() override;
    void Paint(MDrawer& drawer) override;
    int Event(MSystemEventParams const& event) override;
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // Paints item index's content into rect under state, at the content's
    // own alignment.
    virtual void PaintItemContent(MDrawer& drawer, int index, MRectT<int> rect, MControlState::Set state);

    // Appends item; the bar owns it from here.
    Item& AddItem(Item* item);
    // Handler of the items' menus' OnClose: a menu that closed itself (a
    // press outside every window of ours while it held the grab) ends
    // menus-open mode as a cancelled menu does, keeping the highlight.
    void OnMenuClosed(MOnNotifyParams& params);
    int GetItemCount() const { return Items.GetCount(); }
    Item* GetItem(int index) const { return index >= 0 && index < Items.GetCount() ? Items[index] : nullptr; }
    int GetSelected() const { return Selected; }
    bool IsOpen() const { return Open != 0; }

    // Measures every item's content (alignment made "center,center"); a
    // reflowing content lower than height is measured for that height.
    void ComputeItemSizes(int height);
    // The item under (x, y) in control coordinates, the left one in an
    // overlap; -1 for none.
    int GetItemAtPos(int x, int y);
    // Selects item i (-1 for none), hiding and showing menus as the open
    // state asks.
    void SetSelected(int index);
    // Drops item i's menu below its left edge, only in menus-open mode and
    // for an enabled item with a menu; the selection stays.
    void ShowSubMenu(int index);
    // Item i's frame (its span over the bar's height) and content rectangle.
    MRectT<int> GetItemRect(int index);
    MRectT<int> GetItemContentRect(int index);

    MList<Item, 0> Items;
    std::int32_t Selected = -1;
    std::uint8_t Open = 0;
    MEvent<MOnMenuParams, MHandlerNoAdditionals> OnMenu;

protected:
    MMenuBarGeometry GetGeometry();
    // Hides item i's menu and every sub-menu open from it.
    void HideSubMenu(int index);
    // The selection cleared (menu hidden, repaint, change notification)
    // when there is one.
    void ClearSelection();
    // Nothing selected: item 0 selected, its menu dropped in menus-open
    // mode.
    void SelectFirstWhenNone();
    void RaiseOnMenu(M* menu, MEventTarget* item);
};

extern template class MMenuBarT<MMenu>;

// The menu bar of GUI definitions ("menubar"): its items are read from the
// element, each owning its menu and enabled.
class MMenuBar : public MMenuBarT<MMenu>
{
public:
    MMenuBar(MControl& parent, MStringT<60> const& id);
    ~MMenuBar() override;

    // The common attributes, then one item per child "item": an "item"
    // with "item"s of its own gets a menu read from it, the content comes
    // from "stml", "text", "icon", "bitmap", "font", "alignment",
    // "borderx", "bordery" and "spacebetweentextandbitmap".
    void LoadDefinition(MXmlItem& element) override;
};
