// The value-set forms of the value-bound control: the grid and grouped
// windows of buttons and the plain value menu.
#include "controls/MButton.h"
#include "controls/MControlValue.h"
#include "controls/MSpacer.h"
#include "controls/MStatic.h"
#include "controls/MValueSetPlan.h"
#include "core/MContentMenuPresenter.h"
#include "core/MControlType.h"
#include "core/MModalRun.h"
#include "core/MWindow.h"
#include "core/MWindows.h"
#include "layouts/MLayoutSide.h"
#include "values/MValue.h"
#include "windowsystem/MWindowSystem.h"

#include <memory>

namespace MControlValueSetsParts
{
// The modal result of the button of value index.
constexpr int FirstButtonResult = 100;

// The index travels in ModalValue with FirstButtonResult added, so the button of value 3 closes
// its window with 103 and ShowValueSetWindow subtracts the 100 again to find the value.
MButton& AddButton(MControl& window, MLayout& layout, int index, MContent const& content)
{
    auto* const button = new MButton(window, MStringT<60>(index), content);
    button->ControlType = MControlType::NoBackground;
    button->ModalValue = static_cast<MModalValue::Enum>(FirstButtonResult + index);
    layout.Add(*button);
    return *button;
}

void AddSpacer(MControl& window, MLayout& layout)
{
    layout.Add(*new MSpacer(window, MStringT<60>(), 8, 8));
}

// The id is empty and the layout ratio is zero both ways, unlike the buttons, which carry their
// value index as id. A header has no modal value, so it can't choose anything.
void AddHeader(MControl& window, MLayout& layout, MStringT<60> const& text)
{
    auto* const header = new MStatic(window, MStringT<60>(), MContent(text, MSet<char>(24)), 0);
    header->LayoutPlacement = 0;
    header->LayoutBorder.x = 10;
    header->SetFont(MStdFont::Large2);
    header->LayoutRatio = MVector2DT<int>(0, 0);
    layout.Add(*header);
}
} // namespace MControlValueSetsParts

// Picks one of the forms for the values. A column count from the value itself settles on the grid;
// otherwise MValueSetPlan::Choose decides from the texts and the GroupedWindow option. Without a
// value, without the menu preference or with nothing to list, it returns and shows nothing.
void MControlValue::ShowValueSetMenu()
{
    if (Value == nullptr || !ValueMenuPreference)
        return;
    // A wide integer range is no list to offer (MValue::MaxMenuValueCount).
    int const count = Value->GetMenuValueCount();
    if (count <= 0)
        return;
    int const current = MValueSetPlan::CurrentIndex(count, Value->GetRatio());
    int const columns = Value->GetOptimalColumnCount();
    // Any count but 0 leads to the grid, before any text is looked at. The grid gets the contents
    // as the value gives them, so the current value isn't marked there.
    if (columns != 0)
    {
        std::vector<MContent> contents;
        contents.reserve(std::size_t(count));
        for (int index = 0; index < count; ++index)
            contents.push_back(Value->GetAvailableValueContent(index));
        ShowValueSetWindow(int(MValueSetPlan::Form::Grid), contents, columns);
        return;
    }
    std::vector<MContent> marked;
    std::vector<MStringT<60>> texts;
    marked.reserve(std::size_t(count));
    texts.reserve(std::size_t(count));
    // Both lists keep the value index as their position: texts feeds the choice of form, marked is
    // what the plain menu and the first-word form show. The text is read before the mark is
    // applied.
    for (int index = 0; index < count; ++index)
    {
        MContent content = Value->GetAvailableValueContent(index);
        texts.push_back(content.GetText());
        if (index == current)
        {
            MContentData& data = content.Edit();
            data.Font = MStdFont::Bold;
            data.TextColor = MStdColor::Red;
        }
        marked.push_back(content);
    }
    MValueSetPlan::Form const form = MValueSetPlan::Choose(texts, 0, HasOption(Option::GroupedWindow));
    if (form == MValueSetPlan::Form::PlainMenu)
    {
        ShowPlainValueMenu(marked);
        return;
    }
    if (form == MValueSetPlan::Form::GroupedByFirstWord)
    {
        ShowValueSetWindow(int(form), marked, 0);
        return;
    }
    // The form left over here shows the contents without the bold red mark, so they are fetched
    // again instead of reusing the marked list.
    std::vector<MContent> plain;
    plain.reserve(std::size_t(count));
    for (int index = 0; index < count; ++index)
        plain.push_back(Value->GetAvailableValueContent(index));
    ShowValueSetWindow(int(form), plain, 0);
}

// Builds the window, places it and runs it modally. The form comes in as the int of a
// MValueSetPlan::Form. columnCount is read for the grid alone and must not be 0 there, because the
// index is divided by it; the grouped forms pass 0. The position of an entry in contents must be
// its value index, since that is what the chosen button reports.
void MControlValue::ShowValueSetWindow(int form, std::vector<MContent> const& contents, int columnCount)
{
    using namespace MControlValueSetsParts;
    using Form = MValueSetPlan::Form;
    MStringT<60> id = ID;
    id << "Menu";
    auto owned = std::make_unique<MWindowMenu>(*this, id);
    {
        // This reference stays inside the block, because owned is moved into the modal run further
        // down.
        MWindowMenu& window = *owned;
        int const count = int(contents.size());
        if (Form(form) == Form::Grid)
        {
            MLayout* row = nullptr;
            for (int index = 0; index < count; ++index)
            {
                // A row starts at each multiple of columnCount: with 3 columns, values 0 to 2 fill
                // the first row and value 3 opens the second.
                if (row == nullptr || index % columnCount == 0)
                    row = new MLayoutTop(window);
                AddButton(window, *row, index, contents[std::size_t(index)]);
            }
        }
        else
        {
            // Both vectors run parallel to contents, so the Index in a planned button also points
            // into contents. An entry counts as plain when it has no content data or its data has
            // no STML; only the first-word grouping asks for this.
            std::vector<MStringT<60>> texts;
            std::vector<bool> plain;
            for (MContent const& content : contents)
            {
                texts.push_back(content.GetText());
                MContentData const* const data = content.GetData();
                plain.push_back(data == nullptr || !data->Has(MContentData::HasSTML));
            }
            std::vector<MValueSetPlan::Column> const columns = Form(form) == Form::GroupedByHash
                                                                   ? MValueSetPlan::GroupByHash(texts)
                                                                   : MValueSetPlan::GroupByFirstWord(texts, plain);
            bool first = true;
            for (MValueSetPlan::Column const& column : columns)
            {
                // The gap between two columns is a left layout of its own holding just a spacer;
                // the first column gets none before it.
                if (!first)
                    AddSpacer(window, *new MLayoutLeft(window));
                first = false;
                MLayout& layout = *new MLayoutLeft(window);
                AddHeader(window, layout, column.Header);
                AddSpacer(window, layout);
                for (MValueSetPlan::Button const& entry : column.Buttons)
                {
                    // The replacement text goes into a copy, and the button still gets
                    // entry.Index, so a changed caption doesn't change which value is selected.
                    MContent content = contents[std::size_t(entry.Index)];
                    if (entry.Replace)
                        content.SetTextValue(entry.Text);
                    AddButton(window, layout, entry.Index, content).MinimalClientSize.y = 20;
                }
            }
        }
        // The pointer position is asked for only when this control's window has a system window;
        // otherwise the menu is placed from (0, 0).
        MWindowSystem* const system = MWindows::GetWindowSystem();
        MVector2DT<int> const pointer =
            system != nullptr && Window != nullptr && Window->Has(ControlFlag::HasSystemWindow)
                ? system->GetMouseCursorPos()
                : MVector2DT<int>{0, 0};
        window.DetectMinimalSize();
        window.SetMenuPosition(pointer);
    }
    // The button chosen is taken when the window closes.
    int const count = int(contents.size());
    // The callback holds the count and not the contents, so the caller's vector isn't needed at
    // closing time. With 5 values the results 100 to 104 select values 0 to 4, and any other
    // result selects nothing.
    MModalRun::Open(*this, std::move(owned),
                    [this, count](MWindowMenu& closed)
                    {
                        int const result = closed.ModalResult;
                        if (result >= FirstButtonResult && result - FirstButtonResult < count)
                            SelectAvailableValue(result - FirstButtonResult);
                    });
}

// Each item points into contents and carries its value index, so contents must not be resized
// while the items are in use.
void MControlValue::ShowPlainValueMenu(std::vector<MContent> const& contents)
{
    std::vector<MContentMenuPresenter::Item> items;
    for (std::size_t index = 0; index < contents.size(); ++index)
        items.push_back({&contents[index], static_cast<long long>(index)});
    int const count = int(items.size());
    MControl* const menu =
        MMakeContentMenu(*this, MStringT<60>(), items.data(), count, false, MValueSetPlan::PlainMenuColumns(count));
    if (menu == nullptr)
        return;
    // The member is switched to the new menu before the old one is deleted. A close notification
    // from the old menu then no longer matches ValueSetMenu, and the handler ignores it.
    MControl* const old = ValueSetMenu;
    ValueSetMenu = menu;
    delete old;
    // The menu's close notification: after a choice, after a press outside
    // it and when it is replaced alike.
    menu->OnClose.Add(this, &MControlValue::ShowValueSetMenuHandler);
    // Shown only after the handler is attached, so that no close can go by unheard.
    menu->ShowModal();
}

// Acts only on the menu now held in ValueSetMenu, and only while there is still a value and a menu
// presenter to ask.
void MControlValue::ShowValueSetMenuHandler(MOnNotifyParams& params)
{
    MControl* const menu = ValueSetMenu;
    MContentMenuPresenter* const menus = MContentMenuPresenter::Menus.Get();
    if (menu == nullptr || Value == nullptr || params.Control != menu || menus == nullptr)
        return;
    // Reported once: a later close of the same menu chooses nothing.
    int const index = menus->TakeChosenIndex(*menu);
    // A negative index means no choice. The upper bound is checked against the value as it is now,
    // not against the count the menu was built with.
    if (index >= 0 && index < Value->GetAvailableValueCount())
        SelectAvailableValue(index);
}
