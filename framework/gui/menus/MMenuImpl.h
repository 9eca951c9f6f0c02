#pragma once

// The members of MMenuT, for the sources that instantiate it (MMenu.cpp for
// the framework's menus; the combo edit's source for its drop-down list).

#include "controls/MButton.h"
#include "controls/MScrollBar.h"
#include "core/MControlType.h"
#include "core/MWindowsModule.h"
#include "events/MSystemEventParams.h"
#include "layouts/MLayoutOccupyBorder.h"
#include "layouts/MLayoutSide.h"
#include "lists/MListBoxTImpl.h"
#include "menus/MMenu.h"

namespace MMenuImplDetail
{
// The GUI module's root control of owner, under which the menu's window is
// made; owner itself when its module has none.
inline MControl& RootOf(MControl& owner)
{
    MWindowsModule* const module = owner.Module;
    return module != nullptr && module->RootControl != nullptr ? *module->RootControl : owner;
}
} // namespace MMenuImplDetail

template <class L>
MMenuT<L>::MMenuT(MControl& owner, MStringT<60> const& id) : MListBoxT<L>(MMenuImplDetail::RootOf(owner), id)
{
    using CF = MControl::ControlFlag;
    using WF = MControl::WindowFlag;
    using O = MListBoxCore::Option;
    this->SetOption(O::SkipDisabled, true);
    this->SetOption(O::SelectOnMove, true);
    this->SetOption(O::OwnsItems, true);
    this->MinVisibleRows = 0;
    // Before the system window is made: the window system makes a menu an
    // override-redirect pop-up.
    this->ControlType = MControlType::Menu;
    MControl* const ownerWindow = owner.Has(CF::Root) ? nullptr : owner.Window;
    this->MakeWindow(ownerWindow, MStringT<60>(), 0, {0, 0}, {1, 1}, 0);
    this->OnSelectionChange.Add(this, &MMenuT::OnSelectMenuItemHandler);
    this->Items = new L;
    if (this->ScrollBar != nullptr)
        this->ScrollBar->SetVisible(0);
    this->MinimalClientSize.x = 100;
    this->ControlType = MControlType::Menu;
    this->CaptionType = MCaptionType::None;
    this->ResizeGripSize = 0;
    this->Set(WF::CaptionMove, false);
    this->Set(WF::MoveToScreenCenter, false);
    this->Set(WF::AutoSaveState, false);
    this->Set(WF::CloseOnDeactivation, true);
    // A button that ends the menu with cancel below the rows; it never takes
    // the keyboard from the menu.
    auto* const close = new MButton(*this, MStringT<60>("Close"), MButton::Preset::Close);
    close->ControlType = MControlType::NoBackground;
    close->Set(CF::TabStop, false);
    (new MLayoutBottom(*this))->Add(*close);
    new MLayoutOccupyBorder(*this, 1, 0, 0, 8);
    this->Initialize();
}

template <class L>
MMenuT<L>::~MMenuT()
{
    UnlinkFromChain();
}

template <class L>
void MMenuT<L>::OnSelectMenuItemHandler(MOnNotifyParams& params)
{
    OnSelectMenuItem(params);
}

template <class L>
MMenuItem* MMenuT<L>::GetMenuItem(int index) const
{
    if (this->Items == nullptr || index < 0 || index >= this->Items->GetCount())
        return nullptr;
    return (*this->Items)[index];
}

template <class L>
typename MMenuT<L>::Item& MMenuT<L>::AddItem(Item* item)
{
    if (this->Items == nullptr)
        this->Items = new L;
    this->Items->Add(item);
    return *item;
}

template <class L>
void MMenuT<L>::GetMinimalClientAreaSize(int& width, int& height)
{
    MListBoxT<L>::GetMinimalClientAreaSize(width, height);
    MenuMinimalClientAreaSize(width, height);
}

template <class L>
int MMenuT<L>::Event(MSystemEventParams const& event)
{
    int const answer = MenuEvent(event);
    return answer >= 0 ? answer : MListBoxT<L>::Event(event);
}

template <class L>
int MMenuT<L>::GetCursor(MVector2DT<int> position, MCursor**)
{
    return MenuCursor(position);
}

template <class L>
int MMenuT<L>::DoModal()
{
    return MenuDoModal();
}

template <class L>
void MMenuT<L>::ShowModal()
{
    MenuShowModal();
}

template <class L>
void MMenuT<L>::PaintItemContent(MDrawer& drawer, MContent& content, MRectT<int> area, MControlState::Set state,
                                 int index)
{
    PaintSubMenuArrow(drawer, area, index);
    MListBoxT<L>::PaintItemContent(drawer, content, area, state, index);
}

template <class L>
void MMenuT<L>::OnItemClick(MSystemEventParams const& event, int index)
{
    MListBoxT<L>::OnItemClick(event, index);
    MenuItemClick(event, index);
}
