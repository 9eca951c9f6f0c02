/*
 * Lays out, paints and drives a row of items that drop menus. Event turns presses, pointer moves
 * and keys into changes of Selected and Open, and SetSelected then hides and shows menus to match,
 * so Open has to be set before it is called. Closing menus report back through OnMenuClosed or the
 * PopupFinished event, and both clear Open before they touch the selection. Positions are worked
 * out from the item widths on demand, so ComputeItemSizes must have run first. A corrector tag on
 * an item's menu clears the item's pointer when the menu goes.
 */
#include "menus/MMenuBar.h"

#include <algorithm>
#include <cstdint>

#include "core/MMeasuringDrawer.h"
#include "core/MControlType.h"
#include "core/MRenderer.h"
#include "core/MWindows.h"
#include "drawer/MDrawer.h"
#include "events/MSystemEventParams.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyle.h"
#include "text/MRenderingDrawer.h"
#include "windowsystem/MWindowSystem.h"
#include "xml/MXmlItem.h"

namespace MMenuBarDetail
{
using EP = MSystemEventParams;

// Whether a content measured lower than a bar may be laid out again for
// the bar's height: plain text that may break into lines. Documents and
// painters offer no such answer, so they keep their natural size.
bool CanReflow(MContentData const& data)
{
    // An image, markup or painter rules the content out even when it holds text as well.
    bool const plainText = data.Has(MContentData::HasText) && !data.Has(MContentData::HasImage) &&
                           !data.Has(MContentData::HasSTML) && !data.Has(MContentData::HasPainter);
    return plainText && (data.TextFlags.GetBits() & MTextFlags::SingleLine) == 0;
}

// Edges are inclusive. The spans 0 to 50 and 40 to 90 give 40 to 50; the spans 0 to 30 and 40 to
// 90 give 40 to 30, whose end lies before its start, which Paint detects with IsEmpty.
MRectT<int> Cut(MRectT<int> const& a, MRectT<int> const& b)
{
    return MRectT<int>(std::max(a.x1, b.x1), std::max(a.y1, b.y1), std::min(a.x2, b.x2), std::min(a.y2, b.y2));
}
} // namespace MMenuBarDetail

// --- Items ---------------------------------------------------------------------------

template <class M>
MMenuBarT<M>::ItemCorrector::~ItemCorrector()
{
    // Runs when the menu's tag set drops the corrector, whether the menu is being destroyed or the
    // tag removed, so the item's Menu is null after either.
    item.Menu = nullptr;
}

// Links both ways: the item points to the menu, and the menu's tag set owns a corrector that
// refers back to the item. The item must therefore stay at one address, which is why it cannot be
// copied.
template <class M>
MMenuBarT<M>::Item::Item(MContent const& content, M* menu, char ownsMenu, char enabled)
    : Content(content), Menu(menu), Flags(std::uint8_t((ownsMenu ? OwnsMenu : 0) | (enabled ? Enabled : 0)))
{
    if (menu == nullptr)
        return;
    // A full tag set leaves the item unguarded: a menu it owns goes only
    // with it, so it keeps that one; another it could not tell is gone.
    auto* const corrector = new ItemCorrector(*this);
    if (menu->GetTagSet().Attach(ItemCorrector::Tag, corrector, true) >= 0)
        return;
    // The corrector's destructor clears Menu.
    delete corrector;
    // Taken from the parameter, as the member has just been cleared.
    Menu = ownsMenu ? menu : nullptr;
}

template <class M>
MMenuBarT<M>::Item::~Item()
{
    // If an owned menu was destroyed elsewhere, its corrector has already cleared Menu, so it is
    // not deleted a second time.
    if ((Flags & OwnsMenu) != 0 && Menu != nullptr)
    {
        // The corrector clears Menu as the menu goes.
        M* const menu = Menu;
        delete menu;
    }
    else if (Menu != nullptr)
        // A menu that outlives its item must not clear a pointer of the
        // item later.
        Menu->GetTagSet().Remove(ItemCorrector::Tag);
    Menu = nullptr;
    if (OwnsUserData)
        delete UserData;
    UserData = nullptr;
}

// --- The bar -------------------------------------------------------------------------

template <class M>
MMenuBarT<M>::MMenuBarT(MControl& parent, MStringT<60> const& id) : MControl(parent, id)
{
    ControlType = MControlType::MenuBar;
}

template <class M>
MMenuBarT<M>::~MMenuBarT()
{
    // A menu the bar does not own outlives it: it must no longer report
    // to the bar.
    for (int i = 0; i < Items.GetCount(); ++i)
        if (M* const menu = Items[i]->Menu)
        {
            // Has to come before Items.Clear, because the menu is looked up through its item.
            HideSubMenu(i);
            // ShowSubMenu sets this pointer. A menu that has since been given another owner keeps
            // it.
            if (menu->OwnerControl == this)
                menu->OwnerControl = nullptr;
        }
    // Cleared here so that the items, and the menus they own, are destroyed while the rest of the
    // bar still exists.
    Items.Clear();
}

template <class M>
typename MMenuBarT<M>::Item& MMenuBarT<M>::AddItem(Item* item)
{
    // The item's Width and Height stay 0 until ComputeItemSizes next runs.
    Items.Add(item);
    if (item->Menu != nullptr)
        item->Menu->OnClose.Add(this, &MMenuBarT::OnMenuClosed);
    return *item;
}

template <class M>
void MMenuBarT<M>::OnMenuClosed(MOnNotifyParams& params)
{
    // Acts only on the selected item's menu, in menus-open mode, and only if that menu is really
    // hidden. A notice that arrives after the selection has moved from item 1 to item 2 is
    // ignored, and so is one for a menu that has been shown again meanwhile.
    Item* const item = GetItem(Selected);
    if (Open == 0 || item == nullptr || item->Menu == nullptr || params.Control != item->Menu ||
        item->Menu->IsWindowVisible())
        return;
    // Must come first: with the index unchanged, SetSelected would show the menu again if Open
    // were still set.
    Open = 0;
    SetSelected(Selected);
}

template <class M>
MMenuBarGeometry MMenuBarT<M>::GetGeometry()
{
    // Without a style all three metrics stay 0, so the items stand edge to edge, each exactly as
    // wide as its content.
    MMenuBarGeometry g;
    if (MStyle* const style = GetWindowStyle())
    {
        g.L = style->GetMetrics(MStyleMetrics::MenuBarLeftSize);
        g.R = style->GetMetrics(MStyleMetrics::MenuBarRightSize);
        g.O = style->GetMetrics(MStyleMetrics::MenuBarOverlapSize);
    }
    return g;
}

template <class M>
void MMenuBarT<M>::ComputeItemSizes(int height)
{
    MAlignment::Set const centred = MAlignment::ParseString(MStringT<60>("center,center"));
    MMeasureWithDrawer(*this, MWithoutStyle::PlainDrawer,
                       [&](MDrawer& drawer)
                       {
                           for (int i = 0; i < Items.GetCount(); ++i)
                           {
                               Item& item = *Items[i];
                               MContentData& data = item.Content.Edit();
                               // This changes the item's own content, so the alignment also holds
                               // later when PaintItemContent paints it.
                               data.Alignment = centred;
                               int w = 0, h = 0;
                               data.GetSize(item.Content, drawer, w, h);
                               // For a height of 24, a text measured 40 by 16 is asked for its
                               // width at 24. If the answer is 30, the item still becomes 40 by
                               // 24: the width never drops below the first measurement.
                               if (h < height && MMenuBarDetail::CanReflow(data))
                               {
                                   w = std::max(w, data.GetWidth(item.Content, drawer, height));
                                   h = height;
                               }
                               item.Width = w;
                               item.Height = h;
                           }
                       });
}

template <class M>
MRectT<int> MMenuBarT<M>::GetItemRect(int index)
{
    if (index < 0 || index >= Items.GetCount())
        return MRectT<int>(0, 0, -1, -1);
    MMenuBarGeometry const g = GetGeometry();
    // With L = 4, R = 4, O = 2, a left edge of 0 and widths 30 and 50, item 0 spans 0 to 37. Item
    // 1 starts at 0 + 30 + 4 + 4 - 2 = 36 and ends at 93, so the two share pixels 36 and 37.
    int const x = g.Left(ClientRect.x1, index, [this](int i) { return Items[i]->Width; });
    return MRectT<int>(x, 0, g.Right(x, Items[index]->Width), GetEffectiveSize().y - 1);
}

template <class M>
MRectT<int> MMenuBarT<M>::GetItemContentRect(int index)
{
    if (index < 0 || index >= Items.GetCount())
        return MRectT<int>(0, 0, -1, -1);
    MMenuBarGeometry const g = GetGeometry();
    MRectT<int> const frame = GetItemRect(index);
    // Removes the style's side margins again: a frame from 36 to 93 with margins of 4 leaves 40 to
    // 89, which is the measured width of 50.
    return MRectT<int>(frame.x1 + g.L, ClientRect.y1, frame.x2 - g.R, ClientRect.y2);
}

template <class M>
int MMenuBarT<M>::GetItemAtPos(int x, int y)
{
    if (y < ClientRect.y1 || y > ClientRect.y2)
        return -1;
    // In an overlap the left item wins here, even where Paint has drawn the selected right one on
    // top.
    return GetGeometry().At(ClientRect.x1, Items.GetCount(), x, [this](int i) { return Items[i]->Width; });
}

template <class M>
void MMenuBarT<M>::GetMinimalClientAreaSize(int& width, int& height)
{
    int const count = Items.GetCount();
    if (count == 0)
    {
        width = 0;
        height = 0;
        return;
    }
    // The incoming height is the one reflowing texts are fitted to; it is then replaced by that of
    // the tallest item.
    ComputeItemSizes(height);
    // Widths 30 and 50 with L = 4, R = 4 and O = 2 give 38 + 58 - 2 = 94, matching the span 0 to
    // 93.
    width = GetGeometry().Width(count, [this](int i) { return Items[i]->Width; });
    height = 0;
    for (int i = 0; i < count; ++i)
        height = std::max(height, Items[i]->Height);
}

template <class M>
void MMenuBarT<M>::InitializeControl()
{
    MControl::InitializeControl();
    // Both edges are inclusive, hence the 1: rows 0 to 23 make a height of 24. The items are
    // measured again because the final height may differ from the one used for the minimal size.
    ComputeItemSizes(ClientRect.y2 - ClientRect.y1 + 1);
}

template <class M>
int MMenuBarT<M>::GetCursor(MVector2DT<int> position, MCursor** cursor)
{
    Item const* const item = GetItem(GetItemAtPos(position.x, position.y));
    if (item != nullptr && item->IsEnabled())
        return MStdCursor::Link;
    return MControl::GetCursor(position, cursor);
}

template <class M>
void MMenuBarT<M>::PaintItemContent(MDrawer& drawer, int index, MRectT<int> rect, MControlState::Set state)
{
    Item* const item = GetItem(index);
    if (item == nullptr)
        return;
    MControlState::Set const before = drawer.GetControlState();
    // The destructor puts the drawer's state back on every way out, including an exception from
    // Paint.
    struct StateBack
    {
        MDrawer& drawer;
        MControlState::Set state;
        ~StateBack() { drawer.SetControlState(state); }
    } const back{drawer, before};
    drawer.SetControlState(state);
    item->Content.Paint(drawer, rect, nullptr, 255);
}

template <class M>
void MMenuBarT<M>::Paint(MDrawer& drawer)
{
    int const count = Items.GetCount();
    if (count == 0)
        return;
    MRectT<int> const clip = drawer.GetClipRect();
    // Covers an exception while an item is painted; after a normal pass paintItem has already
    // restored the clip itself.
    struct ClipBack
    {
        MDrawer& drawer;
        MRectT<int> clip;
        ~ClipBack() { drawer.SetClipRect(clip); }
    } const back{drawer, clip};
    MStyle* const style = GetWindowStyle();
    MControlState::Set const state = GetControlState();
    int const height = GetEffectiveSize().y;
    auto const paintItem = [&](int i)
    {
        if (i < 0 || i >= count)
            return;
        MRectT<int> const frame = GetItemRect(i);
        // An item is cut sideways to the client area but may use the bar's full height. The cut
        // starts from the clip saved on entry, so one item's cut never narrows the next one's.
        MRectT<int> const cut = MMenuBarDetail::Cut(
            clip, MRectT<int>(std::max(ClientRect.x1, frame.x1), 0, std::min(ClientRect.x2, frame.x2), height - 1));
        if (cut.IsEmpty())
            return;
        drawer.SetClipRect(cut);
        if (style != nullptr)
            style->PaintMenuBarItem(*this, drawer, frame, i == Selected ? 1 : 0, Items[i]->IsEnabled() ? 1 : 0);
        PaintItemContent(drawer, i, GetItemContentRect(i), state);
        drawer.SetClipRect(clip);
    };
    // The selected item last: it lies over its overlapping neighbours.
    for (int i = 0; i < count; ++i)
        if (i != Selected)
            paintItem(i);
    // With nothing selected this passes -1, which paintItem turns away.
    paintItem(Selected);
}

// --- Selection and menus ---------------------------------------------------------------

template <class M>
void MMenuBarT<M>::HideSubMenu(int index)
{
    Item* const item = GetItem(index);
    // ActiveMenu gives null for a disabled item, so its menu is left alone.
    M* const menu = item != nullptr ? item->ActiveMenu() : nullptr;
    if (menu == nullptr)
        return;
    // Sub-menus are hidden before the menu they were opened from.
    menu->HideOpenChain();
    menu->Hide();
}

template <class M>
void MMenuBarT<M>::ShowSubMenu(int index)
{
    Item* const item = GetItem(index);
    M* const menu = item != nullptr && Open != 0 ? item->ActiveMenu() : nullptr;
    if (menu == nullptr)
        return;
    // Sized before it is placed and shown.
    menu->DetectMinimalSize();
    // Adds the item's offset, the bar's place in its window and the window's own position. An item
    // at 36 in a bar at (10, 30) of height 24, in a window at (200, 100), drops its menu at (246,
    // 154).
    MVector2DT<int> place(GetItemRect(index).x1 + WindowPosition.x, WindowPosition.y + GetEffectiveSize().y);
    if (Window != nullptr)
    {
        place.x += Window->Position.x;
        place.y += Window->Position.y;
    }
    menu->SetMenuPosition(place);
    // Forgets the last choice, so that PopupFinished cannot report an item chosen in an earlier
    // showing.
    menu->ChosenItem = nullptr;
    menu->Result = -1;
    menu->ParentMenu = nullptr;
    // The destructor checks this to see whether the menu still refers to the bar.
    menu->OwnerControl = this;
    menu->Show();
    if (menu->Has(ControlFlag::Initialized) && menu->Has(ControlFlag::HasSystemWindow))
    {
        menu->PerformInvalidate();
        if (MWindowSystem* const system = MWindows::GetWindowSystem())
            system->Update(*menu);
    }
}

// Moving from item 1 to item 2 with Open set hides menu 1, stores 2, announces the change and
// shows menu 2. Moving to -1 hides the menu but leaves Open set, so the next item the pointer
// reaches drops its menu at once.
template <class M>
void MMenuBarT<M>::SetSelected(int index)
{
    int const current = Selected;
    if (current == index)
    {
        // A second press on the open item has cleared the open flag: its
        // menu closes while the highlight stays.
        if (index >= 0 && Open == 0)
            HideSubMenu(current);
    }
    else
    {
        if (current >= 0)
            HideSubMenu(current);
        // Stored before the repaint and the notification, so both work with the new index.
        Selected = index;
        Invalidate();
        ExecuteOnChange();
    }
    // Also reached with an unchanged index, which is how a press on an item that is already
    // highlighted drops its menu.
    if (index >= 0 && Open != 0 && index < Items.GetCount())
        ShowSubMenu(index);
}

template <class M>
void MMenuBarT<M>::ClearSelection()
{
    if (Selected < 0)
        return;
    // Needs the old index, so it comes before Selected is reset. Open is not touched; callers that
    // want to leave menus-open mode clear it themselves.
    HideSubMenu(Selected);
    Selected = -1;
    Invalidate();
    ExecuteOnChange();
}

template <class M>
void MMenuBarT<M>::SelectFirstWhenNone()
{
    if (Selected >= 0 || Items.GetCount() == 0)
        return;
    Selected = 0;
    Invalidate();
    ExecuteOnChange();
    // Does nothing unless Open is set, so gaining the focus alone only highlights item 0.
    ShowSubMenu(0);
}

template <class M>
void MMenuBarT<M>::RaiseOnMenu(M* menu, MEventTarget* item)
{
    // The queued record holds plain pointers to the menu and the item, so both must still exist
    // when the handlers run.
    OnMenu.Execute(&MEventProcessor::Global, MOnMenuParams(&MEventProcessor::Global, this, menu, item));
}

// --- Input ---------------------------------------------------------------------------

template <class M>
int MMenuBarT<M>::Event(MSystemEventParams const& event)
{
    using EP = MMenuBarDetail::EP;
    int const count = Items.GetCount();
    switch (event.type)
    {
    case EP::LeftPress:
    case EP::MouseMove:
    {
        bool const press = event.type == EP::LeftPress;
        // Toggled before SetSelected runs, which acts on the new value: the first press on an item
        // shows its menu, the second hides it and keeps the highlight.
        if (press)
            Open = Open != 0 ? 0 : 1;
        // Only x decides: the pointer may be anywhere over the bar's height.
        int const index =
            GetItemAtPos(event.pos.x - WindowPosition.x, ClientRect.y1 + (ClientRect.y2 - ClientRect.y1) / 2);
        Item* const item = GetItem(index);
        if (press && item != nullptr && item->Menu == nullptr)
        {
            item->OnExecute.Execute(&MEventProcessor::Global, MOnNotifyParams(&MEventProcessor::Global, this, index));
            RaiseOnMenu(nullptr, item);
            ClearSelection();
            // Undoes the toggle above, so pressing an item without a menu does not leave the bar
            // in menus-open mode.
            Open = 0;
            return 1;
        }
        SetSelected(index);
        return 1;
    }
    case EP::MouseLeave:
        // The highlight stays while a menu is open, since the pointer leaves the bar to reach that
        // menu, and while the bar has the focus, since the keys then work from it.
        if ((Window == nullptr || Window->FocusControl != this) && Open == 0)
            ClearSelection();
        return MControl::Event(event);
    case EP::KeyDown:
        switch (event.key)
        {
        case EP::KeyReturn:
            // Return sets the flag and never toggles it. With nothing selected, ShowSubMenu finds
            // no item and returns.
            Open = 1;
            ShowSubMenu(Selected);
            return 1;
        case EP::KeyArrowRight:
            // Stops at the last item without wrapping: with three items, 2 stays 2, and -1 (none)
            // becomes 0.
            if (count > 0)
                SetSelected(std::max(std::min(Selected + 1, count - 1), 0));
            return 1;
        case EP::KeyArrowLeft:
            // Stops at the first item: 2 becomes 1, 0 stays 0, and -1 becomes 0 as well.
            if (count > 0)
                SetSelected(std::max(std::min(Selected, count) - 1, 0));
            return 1;
        default:
            SelectFirstWhenNone();
            return MControl::Event(event);
        }
    case EP::KeyUp:
        // The presses of these keys were used up above, so their releases end here too and do not
        // reach MControl.
        if (event.key == EP::KeyReturn || event.key == EP::KeyArrowLeft || event.key == EP::KeyArrowRight)
            return 1;
        SelectFirstWhenNone();
        return MControl::Event(event);
    case EP::FocusGained:
        SelectFirstWhenNone();
        return MControl::Event(event);
    case EP::FocusLost:
        ClearSelection();
        return MControl::Event(event);
    case EP::PopupFinished:
    {
        // Cleared ahead of both branches: after a cancel, SetSelected hides the menu and keeps the
        // highlight only when Open is 0.
        Open = 0;
        // The address is only compared with the bar's own menus, never followed.
        auto const* closed = reinterpret_cast<MControl const*>(std::uintptr_t(event.data1));
        // Only a menu of this bar is trusted as one.
        M* menu = nullptr;
        for (int i = 0; i < count && menu == nullptr; ++i)
            if (Items[i]->Menu != nullptr && static_cast<MControl const*>(Items[i]->Menu) == closed)
                menu = Items[i]->Menu;
        if (std::int64_t(event.data2) == MModalValue::Cancel)
            SetSelected(Selected);
        else
        {
            // A closed control that is not one of the bar's menus raises nothing, but the
            // selection is still cleared.
            if (menu != nullptr)
                RaiseOnMenu(menu, menu->ChosenItem);
            ClearSelection();
        }
        Activate();
        return 1;
    }
    default:
        return MControl::Event(event);
    }
}

// The method bodies live in this source file, so a bar over another menu type needs its own
// instantiation here.
template class MMenuBarT<MMenu>;

// --- The definition's bar --------------------------------------------------------------

MMenuBar::MMenuBar(MControl& parent, MStringT<60> const& id) : MMenuBarT<MMenu>(parent, id) {}

MMenuBar::~MMenuBar() = default;

void MMenuBar::LoadDefinition(MXmlItem& element)
{
    MControl::LoadDefinition(element);
    for (MXmlItem* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (child->GetName() != MStringT<60>("item"))
            continue;
        // Stays null for an item without nested items; pressing such an item raises OnExecute and
        // OnMenu.
        MMenu* menu = nullptr;
        if (child->HasSubItem(MStringT<60>("item")))
        {
            menu = new MMenu(*this, MStringT<60>());
            try
            {
                menu->LoadDefinition(*child);
            }
            catch (...)
            {
                delete menu;
                throw;
            }
        }
        MContent content;
        // The menu still has no item to own it, so a failure while reading the content must delete
        // it; for a null menu the delete does nothing.
        try
        {
            content.LoadDefinition(*child);
        }
        catch (...)
        {
            delete menu;
            throw;
        }
        // The two ones make the item own its menu and start enabled. From here the bar owns the
        // item, and the menu goes with it.
        AddItem(new Item(content, menu, 1, 1));
    }
}
