/*
 * Builds menus from three sources: arrays of entries handed over by controls, the nested "item"
 * elements of a GUI definition, and direct calls that append separators and sub-menus. A static
 * installer registers two presenters, so controls can open or keep menus through an interface
 * instead of naming MMenu. Rows reach a menu through AddItem, which takes them over, while
 * sub-menus come from MakeSubMenu and are then tied to the item that opens them. The outcome is
 * read back from ChosenItem and Result.
 */
#include "menus/MMenu.h"

#include "core/MContentMenuPresenter.h"
#include "core/MModalRun.h"
#include "core/MPopupMenuPresenter.h"
#include "menus/MMenuImpl.h"
#include "stml/MSTML.h"
#include "xml/MXmlItem.h"

// The header declares this instantiation extern, so units that include it rely on the code
// generated here.
template class MMenuT<MList<MMenuItem, 0>>;

namespace MMenuDetail
{
MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

// The pop-up menus that the control tree and the controls open through
// MOpenPopupMenu.
class PopupMenus final : public MPopupMenuPresenter
{
public:
    bool Open(MControl& owner, MStringT<60> const& id, Item const* items, int count,
              std::function<void(long long chosen)> done) override
    {
        auto menu = std::make_unique<MMenu>(owner, id);
        for (int i = 0; i < count; ++i)
            menu->AddItem(new MMenuItem(MStringT<60>(items[i].Text), MStringT<60>(items[i].Description), items[i].Icon,
                                        items[i].Value));
        // The run takes over the menu. done receives the chosen item's value, or -1 when nothing
        // was chosen.
        MModalRun::Open(owner, std::move(menu),
                        [done = std::move(done)](MMenu& closed)
                        {
                            if (done)
                                done(closed.Result);
                        });
        // True does not mean that something was chosen; the choice arrives through done.
        return true;
    }
};

// The menus of contents that the controls keep and show themselves.
class ContentMenus final : public MContentMenuPresenter
{
public:
    MControl* Make(MControl& owner, MStringT<60> const& id, Item const* items, int count, bool described,
                   int columns) override
    {
        // Returned as a bare pointer: the calling control keeps the menu and passes it back to the
        // two methods below.
        auto* const menu = new MMenu(owner, id);
        auto const noIcon = static_cast<MStdIcon::Enum>(-1);
        for (int i = 0; i < count; ++i)
        {
            MStringT<60> const text = items[i].Content->GetText();
            MMenuItem* const item = described ? new MMenuItem(text, MStringT<60>(), noIcon, items[i].Value)
                                              : new MMenuItem(text, noIcon, items[i].Value, 0);
            // Set after construction, so the caller's content replaces whatever the constructor
            // made of the text.
            item->Content = *items[i].Content;
            menu->AddItem(item);
        }
        if (columns > 0)
            menu->ColumnCount = columns;
        return menu;
    }

    // The cast is unchecked, so menu must be one that Make returned.
    long long ChosenValue(MControl& menu) override { return static_cast<MMenu&>(menu).Result; }

    // Finds the position by comparing pointers, then forgets the choice: with the third item
    // chosen the first call gives 2 and the next gives -1. An item chosen in a sub-menu is not
    // among this menu's own items, so it gives -1 too.
    int TakeChosenIndex(MControl& menu) override
    {
        auto& chosen = static_cast<MMenu&>(menu);
        if (chosen.ChosenItem == nullptr)
            return -1;
        int index = -1;
        for (int i = 0; i < chosen.GetItemCount(); ++i)
            if (chosen.GetMenuItem(i) == chosen.ChosenItem)
                index = i;
        chosen.ChosenItem = nullptr;
        return index;
    }
};

// In place as soon as this layer is loaded, before any control opens a menu.
struct PopupMenusInstaller
{
    PopupMenusInstaller()
    {
        // Install takes an address, so the presenters come from MProcessService and not from
        // locals that would end with this constructor.
        MPopupMenuPresenter::Menus.Install(&MProcessService<PopupMenus>());
        MContentMenuPresenter::Menus.Install(&MProcessService<ContentMenus>());
    }
} const Installer;
} // namespace MMenuDetail

MMenu::MMenu(MControl& owner, MStringT<60> const& id) : MMenuT<MList<MMenuItem, 0>>(owner, id) {}

MMenu::~MMenu() = default;

void MMenu::AddSeparator()
{
    // Keeps a separator from becoming the first row.
    if (Items == nullptr || GetRowCount() < 1)
        return;
    auto* item = new MMenuItem(MStringT<60>(), MStdIcon::Enum(-1), 0, 0);
    auto* document = new MSTML();
    MContent line(document);
    document->Load(MStringT<60>("<hline>"));
    line.Edit().Alignment = MAlignment::ParseString(MStringT<60>("left,center"));
    item->Content = line;
    item->Check = 0;
    item->HasCheckBox = true;
    item->Enabled = false;
    AddItem(item);
}

// No item owns the returned menu yet: the caller must store it in an item with OwnsSubMenu set, or
// delete it.
MMenu* MMenu::MakeSubMenu()
{
    // A fresh menu, owned by this one's window, with this menu's settings
    // copied field by field: a member-wise copy would share the children,
    // the window, the parent and the owned tags of this menu.
    auto* sub = new MMenu(*this, ID);
    sub->Caption = Caption;
    sub->Help = Help;
    sub->Font = Font;
    sub->Colorize = Colorize;
    sub->Set(ControlFlag::AllowUpperCase, Has(ControlFlag::AllowUpperCase));
    sub->LayoutBorder = LayoutBorder;
    sub->LayoutRatio = LayoutRatio;
    sub->LayoutPlacement = LayoutPlacement;
    // A pointer to this menu's own OwnCollapsed must not be shared, as it would dangle once this
    // menu is gone; in that case the value is copied instead.
    if (CollapsedChar != &OwnCollapsed)
        sub->CollapsedChar = CollapsedChar;
    else
        sub->OwnCollapsed = OwnCollapsed;
    sub->CollapsedValueSet = CollapsedValueSet;
    sub->ItemHeightSetting = ItemHeightSetting;
    sub->FontHeight = FontHeight;
    sub->ItemCheckBoxes = ItemCheckBoxes;
    sub->ItemHeightInPixels = ItemHeightInPixels;
    sub->CheckBoxSize = CheckBoxSize;
    sub->ItemMargin = ItemMargin;
    sub->MinVisibleRows = MinVisibleRows;
    sub->Options = Options;
    sub->ColumnCount = ColumnCount;
    sub->DragName = DragName;
    sub->ExtraRowContent = ExtraRowContent;
    sub->ArrowGap = ArrowGap;
    sub->NaturalLayout = NaturalLayout;
    if (Style != nullptr)
        sub->SetStyle(this);
    return sub;
}

MMenu& MMenu::AddSubMenu(MStringT<60> const& text, MStdIcon::Enum icon, long long value)
{
    MMenu* const sub = MakeSubMenu();
    MMenuItem& item = AddItem(new MMenuItem(text, icon, value, 0));
    item.SubMenu = sub;
    item.OwnsSubMenu = true;
    return *sub;
}

void MMenu::LoadDefinition(MXmlItem& element)
{
    using MMenuDetail::Key;
    // The list attributes come first, because MakeSubMenu below copies this menu's settings as
    // they stand at that moment.
    MMenuT<MList<MMenuItem, 0>>::LoadDefinition(element);
    for (MXmlItem* child = element.GetFirstSubItem(); child != nullptr; child = child->GetNext())
    {
        if (child->GetName() != MStringT<60>("item"))
            continue;
        MStringT<60> const text = child->GetAttribute(Key("text"), MStringT<60>());
        MStdIcon::Enum const icon = child->GetAttributeEnum<MStdIcon>(Key("icon"), MStdIcon::Enum(-1));
        // An item without an "id" gets 0, which still counts as a choice, since -1 stands for
        // none.
        long long value = 0;
        if (child->HasAttribute(Key("id")))
            value = child->GetAttribute().GetInt32();
        MMenuItem& item = AddItem(new MMenuItem(text, icon, value, 0));
        if (!child->HasSubItem(MStringT<60>("item")))
            continue;
        MMenu* const sub = MakeSubMenu();
        // The sub-menu reads its own items by recursion, to whatever depth the definition nests.
        // Nobody owns it until the item takes it below, so a failure must delete it here.
        try
        {
            sub->LoadDefinition(*child);
        }
        catch (...)
        {
            delete sub;
            throw;
        }
        if (item.OwnsSubMenu)
            delete item.SubMenu;
        item.SubMenu = sub;
        item.OwnsSubMenu = true;
    }
}
