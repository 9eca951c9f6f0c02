#pragma once

#include "core/MControl.h"

class MButton;
class MKnob;
class MLayoutBase;

// Windows and panels assembled in code put their controls together with
// these, in a uniform way: each builds under parent and places what it
// makes in parent's layouts.
namespace MControlBuilding
{
// The last of parent's layouts, or a new two-column grid appended to them.
MLayoutBase& LastLayoutOrGrid(MControl& parent);
// Adds label, then control (layout ratio x 100, linked to label) to grid.
void PlaceLabelBeforeControl(MLayoutBase& grid, MControl& label, MControl& control);

// Puts a label of class L (MLabel: parent, id, content, stretch) showing
// content before control in one row of parent's last layout, a new
// two-column grid when there is none: the label, identified as the
// control's ID followed by "Label", takes no spare space, the control all
// the spare width (layout ratio x 100). The label becomes the control's
// linked control (shown and enabled with it) and its label.
template <class L>
L* CreateLabelForControl(MControl& parent, MContent const& content, MControl& control)
{
    MLayoutBase& grid = LastLayoutOrGrid(parent);
    MStringT<60> id = control.ID;
    id << "Label";
    L* const label = new L(parent, id, content, 0);
    PlaceLabelBeforeControl(grid, *label, control);
    return label;
}
// A knob under parent showing label (one line, centred), placed in no
// layout.
MKnob* CreateKnob(MControl& parent, MStringT<60> const& label, MStringT<60> const& id, MValue* value, char ownsValue);
// A knob with label, in parent's last layout (a new two-column grid when
// there is none) across two columns.
MKnob* CreateLabelKnob(MControl& parent, MContent label, MStringT<60> const& id, MValue* value, char ownsValue);
// A button without click handler that ends parent's window's modal run with
// modalValue, at least 24 units high, the window's default button with
// isDefault, added to parent's last layout (a new bottom layout when there
// is none).
MButton* CreateModalButton(MControl& parent, MContent const& content, int modalValue, char isDefault);
// The "Ok" and "Cancel" row along parent's bottom edge: a new bottom layout
// that runs before the other layouts. okContent and cancelContent replace
// the texts unless they are empty (no image and no text); defaultButton 0
// makes OK the default button, 1 Cancel, anything else neither. The OK
// button is stored through ok when given; returns the Cancel button.
MButton* CreateOkCancelButtons(MControl& parent, int defaultButton, MPtr<MButton, false>* ok, MContent const& okContent,
                               MContent const& cancelContent);
// The same row with one "Close" button (the default, ending with "ok"),
// showing content unless that is empty; returns it.
MButton* CreateCloseButton(MControl& parent, MContent const& content);
} // namespace MControlBuilding
