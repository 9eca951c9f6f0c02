#include "controls/MControlBuilding.h"

#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "layouts/MLayout.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutSide.h"

namespace MControlBuildingImpl
{
// One line, centred vertically: the texts of the buttons made here.
constexpr char ButtonTextFlags = 24;
constexpr int ModalButtonHeight = 24;

// A content shows nothing: no image of any kind and no text, the text read
// through its text provider when it has one.
bool ShowsNothing(MContent const& content)
{
    MContentData const* const data = content.GetData();
    if (data == nullptr)
        return true;
    if (data->Has(MContentData::HasImage))
        return false;
    return content.GetText().IsEmpty();
}

// One button of a row along the bottom edge: its text, the modal value it
// ends with, whether it is the default, the content that replaces the text
// unless it is empty, and where the button is stored.
struct RowButton
{
    char const* Text;
    MModalValue::Enum Value;
    bool IsDefault;
    MContent const* Replacement;
    MPtr<MButton, false>* Store;
};

// A new bottom layout of parent with one modal button per entry, moved to
// the front of parent's layouts.
void CreateButtonRow(MControl& parent, RowButton const* buttons, int count, MButton** made)
{
    MLayoutBase* const row = new MLayoutBottom(parent);
    for (int i = 0; i < count; ++i)
    {
        RowButton const& b = buttons[i];
        MButton* const button = MControlBuilding::CreateModalButton(
            parent, MContent(b.Text, MSet<char>(ButtonTextFlags)), b.Value, b.IsDefault ? 1 : 0);
        if (b.Store != nullptr)
            *b.Store = button;
        if (b.Replacement != nullptr && !ShowsNothing(*b.Replacement))
            button->SetContentUnsafe(*b.Replacement);
        made[i] = button;
    }
    // The row takes the bottom edge before the other layouts run.
    MList<MLayoutBase, 0>& layouts = parent.Layouts;
    int const last = layouts.GetCount() - 1;
    if (last > 0 && layouts[last] == row)
    {
        layouts.Delete(last, true);
        layouts.Insert(0, row);
    }
}
} // namespace MControlBuildingImpl

MLayoutBase& MControlBuilding::LastLayoutOrGrid(MControl& parent)
{
    int const count = parent.Layouts.GetCount();
    if (count > 0)
        return *parent.Layouts[count - 1];
    return *new MLayoutGrid(parent, 2);
}

void MControlBuilding::PlaceLabelBeforeControl(MLayoutBase& grid, MControl& label, MControl& control)
{
    label.LayoutRatio = {0, 0};
    grid.Add(label);
    control.LayoutRatio.x = 100;
    control.LinkedControl = &label;
    control.LabelControl = &label;
    grid.Add(control);
}

MKnob* MControlBuilding::CreateKnob(MControl& parent, MStringT<60> const& label, MStringT<60> const& id, MValue* value,
                                    char ownsValue)
{
    MKnob* const knob = new MKnob(parent, id, value, ownsValue);
    knob->SetLabelContent(MContent(label, MSet<char>(MControlBuildingImpl::ButtonTextFlags)));
    return knob;
}

MKnob* MControlBuilding::CreateLabelKnob(MControl& parent, MContent label, MStringT<60> const& id, MValue* value,
                                         char ownsValue)
{
    MKnob* const knob = new MKnob(parent, id, value, ownsValue);
    knob->SetLabelContent(label);
    MLayoutBase& grid = LastLayoutOrGrid(parent);
    grid.Add(*knob);
    grid.SetHSpan(*knob, 2, 1);
    return knob;
}

MButton* MControlBuilding::CreateModalButton(MControl& parent, MContent const& content, int modalValue, char isDefault)
{
    // The button rows make their layout first; a caller without any layout
    // gets a bottom row rather than a button that no layout places.
    if (parent.Layouts.GetCount() == 0)
        new MLayoutBottom(parent);
    MButton* const button = new MButton(parent, MStringT<60>(), content);
    button->MinimalClientSize.y = MControlBuildingImpl::ModalButtonHeight;
    button->ModalValue = static_cast<MModalValue::Enum>(modalValue);
    if (isDefault)
        button->SetDefault();
    parent.Layouts[parent.Layouts.GetCount() - 1]->Add(*button);
    return button;
}

MButton* MControlBuilding::CreateOkCancelButtons(MControl& parent, int defaultButton, MPtr<MButton, false>* ok,
                                                 MContent const& okContent, MContent const& cancelContent)
{
    using MControlBuildingImpl::RowButton;
    RowButton const buttons[] = {{"Ok", MModalValue::Ok, defaultButton == 0, &okContent, ok},
                                 {"Cancel", MModalValue::Cancel, defaultButton == 1, &cancelContent, nullptr}};
    MButton* made[2] = {};
    MControlBuildingImpl::CreateButtonRow(parent, buttons, 2, made);
    return made[1];
}

MButton* MControlBuilding::CreateCloseButton(MControl& parent, MContent const& content)
{
    MControlBuildingImpl::RowButton const button = {"Close", MModalValue::Ok, true, &content, nullptr};
    MButton* made = nullptr;
    MControlBuildingImpl::CreateButtonRow(parent, &button, 1, &made);
    return made;
}
