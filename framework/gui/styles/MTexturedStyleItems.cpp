// The textured style's item painting: check marks of list and tree items,
// list and menu items, tree lines and expand marks, tab-set and menu-bar
// items and splitters, and the inversion an item gives its control.
#include "styles/MTexturedStyle.h"

#include "core/MControl.h"
#include "drawer/MDrawer.h"

#include <algorithm>
#include <cmath>

namespace MTexturedStyleItems
{
// The luminance byte (19595 R + 38469 G + 7471 B) >> 16.
int Luminance(MColor c)
{
    // The weights add up to 65535, not 65536, so any grey above 0 comes out one lower: white gives
    // 254 and grey 128 gives 127.
    return (19595 * c.R + 38469 * c.G + 7471 * c.B) >> 16;
}

// White for a dark colour, black for a light one, with the colour's alpha.
MColor Contrast(MColor c)
{
    // Because of that rounding the limit lies between greys 128 and 129: 128 still counts as dark
    // and gets white, 129 gets black.
    std::uint8_t const v = Luminance(c) < 128 ? 255 : 0;
    return MColor(v, v, v, c.A);
}

// A tab-set or menu-bar item: the one state painter the state chooses, at
// the state's opacity.
void PaintItem(MControl& control, MDrawer& drawer, MTexturedStyle::TabSetDescriptor& descriptor, MRectT<int> rect,
               char selected, bool active)
{
    MTexturedStyle::ControlPainter& painter = selected ? descriptor.selectedItem : descriptor.item;
    MControlState::Set state = drawer.GetControlState();
    // An inactive item loses the Enabled bit before both the painter and the opacity are chosen,
    // so the two go by the same state.
    if (!active)
        state = static_cast<MControlState::Set>(state & ~MControlState::Enabled);
    MTexturedStyle::Painter& chosen = painter.ChoosePainter(state);
    chosen.Paint(control, drawer, rect, painter.ChooseAlpha(state), 1);
    MTexturedStyle::SetupItemInversion(control, chosen);
}
} // namespace MTexturedStyleItems

void MTexturedStyle::SetupItemInversion(MControl& control, Painter& painter)
{
    // A true answer from SetupInversion is followed by a return to the saved flag; on false,
    // Inverted stays as that call left it.
    if (painter.SetupInversion(control))
        RestoreInversion(control);
}

void MTexturedStyle::RestoreInversion(MControl& control)
{
    // SavedInverted is only read here, so restoring twice in a row gives the same result.
    control.Set(MControl::ControlFlag::Inverted, control.Has(MControl::ControlFlag::SavedInverted));
}

void MTexturedStyle::PaintControlCheck(MControl&, MDrawer& drawer, MListItemState::Set state, MRectT<int> const& rect)
{
    int const check = state & MListItemState::CheckMask;
    // 2 selects the grayed mark and 0 the off mark; any other value the mask lets through counts
    // as checked.
    MAlphaMask& mask = check == 2 ? ControlCheckBox.grayed : check == 0 ? ControlCheckBox.off : ControlCheckBox.on;
    double const factor = GetStateFactor(drawer.GetControlState());
    int const a = static_cast<int>(std::min(255.0, ControlCheckBox.alpha * factor));
    MColor colour = drawer.GetColor(MStdColor::Shape);
    // Adding 1 before the shift keeps an opaque colour exact: with a = 128, an alpha of 255 gives
    // 128 * 256 >> 8 = 128, and an alpha of 127 gives 64. The cap of 255 on a keeps the product
    // from exceeding a byte.
    colour.A = static_cast<std::uint8_t>((a * (colour.A + 1)) >> 8);
    drawer.AlignedBlt(rect, mask, MRectT<int>(0, 0, mask.Width - 1, mask.Height - 1), MSet<unsigned char>(), colour,
                      MColorOp::AlphaBlend, MVector2DT<int>(-1, -1));
}

void MTexturedStyle::PaintControlItem(MControl& control, MDrawer& drawer, MRectT<int> const& rect,
                                      MListItemState::Set state, char current)
{
    bool const menu = control.ControlType == MControlType::Menu;
    ControlPainter& selectedItem = menu ? MenuSelectedItem : ListControlSelectedItem;
    ControlPainter& selector = menu ? MenuSelector : ListControlSelector;
    MControlState::Set s = drawer.GetControlState();
    // The item can only take Enabled away: an enabled item in a disabled control is still painted
    // as disabled.
    if ((state & MListItemState::Enabled) == 0)
        s = static_cast<MControlState::Set>(s & ~MControlState::Enabled);
    if ((state & MListItemState::Selected) != 0)
    {
        // The selection is painted first so that the selector of a current item lies over it.
        selectedItem.Paint(control, drawer, rect, s, 1);
        if (current)
            selector.Paint(control, drawer, rect, s, 1);
    }
    else if (current)
        selector.Paint(control, drawer, rect, s, 1);
    else
    {
        // The flag belongs to the control, not to the item, so a plain item has to put it back;
        // otherwise the inversion set for an item painted earlier would carry over to this one.
        RestoreInversion(control);
        return;
    }
    SetupItemInversion(control, selectedItem.ChoosePainter(control.GetControlState()));
}

void MTexturedStyle::PaintTreeControlParentCross(MControl& control, MDrawer& drawer, MRectT<int> const& rect, int x,
                                                 int y, char open)
{
    using namespace MTexturedStyleItems;
    MColor line = control.GetColor(MStdColor::Shape);
    if (TreeInvertLineColor)
        line = Contrast(line);
    // Taken after the optional inversion of line, since the two must stay opposite: a black line
    // turned white needs black here, while the contrast of the original black would be white on
    // white.
    MColor const contrast = Contrast(line);
    MVector2DT<int> const centre((rect.x1 + rect.x2) / 2, (rect.y1 + rect.y2) / 2);
    int const radius = rect.GetWidth() / 2 - 2;
    if (open)
    {
        // An open parent is a disc in the contrast colour with a ring in the line colour and no
        // cross; a closed one is a solid disc in the line colour with the cross in the contrast
        // colour.
        drawer.FillCircle(centre, radius, contrast, MColorOp::AlphaBlend);
        drawer.Circle(centre, radius, line, MColorOp::AlphaBlend);
        return;
    }
    drawer.FillCircle(centre, radius, line, MColorOp::AlphaBlend);
    drawer.Circle(centre, radius, line, MColorOp::AlphaBlend);
    int const o = TreeParentCrossOffset;
    MLineParams const params{contrast, 1, MColorOp::AlphaBlend};
    // The arms run along the given y and x, not through centre, and stop TreeParentCrossOffset
    // short of the rectangle's edges.
    drawer.Line(MVector2DT<int>(rect.x1 + o, y), MVector2DT<int>(rect.x2 - o, y), params);
    drawer.Line(MVector2DT<int>(x, rect.y1 + o), MVector2DT<int>(x, rect.y2 - o), params);
}

void MTexturedStyle::PaintTreeControlLine(MControl& control, MDrawer& drawer, int x1, int y1, int x2, int y2)
{
    // The same colour rule as for the expand marks, so lines and marks match.
    MColor line = control.GetColor(MStdColor::Shape);
    if (TreeInvertLineColor)
        line = MTexturedStyleItems::Contrast(line);
    drawer.Line(MVector2DT<int>(x1, y1), MVector2DT<int>(x2, y2), MLineParams{line, 1, MColorOp::AlphaBlend});
}

void MTexturedStyle::PaintTabSetButton(MControl& control, MDrawer& drawer, MRectT<int> rect, char selected)
{
    MTexturedStyleItems::PaintItem(control, drawer, TabSet, rect, selected, true);
}

void MTexturedStyle::PaintMenuBarItem(MControl& control, MDrawer& drawer, MRectT<int> rect, char selected, char active)
{
    // Only here can an item be inactive; a tab-set item passes true and keeps the drawer's Enabled
    // bit as it is.
    MTexturedStyleItems::PaintItem(control, drawer, MenuBar, rect, selected, active != 0);
}

void MTexturedStyle::PaintSplitter(MControl& control, MDrawer& drawer, MRectT<int> rect, MOrientation::Enum orientation,
                                   char active)
{
    ControlPainter& painter = orientation == MOrientation::Vertical ? SplitterVImage : SplitterHImage;
    MControlState::Set state = drawer.GetControlState();
    // Pressed follows active alone: the bit is cleared for an inactive splitter even when the
    // drawer's state has it set.
    state = static_cast<MControlState::Set>(active ? state | MControlState::Pressed : state & ~MControlState::Pressed);
    painter.Paint(control, drawer, rect, state, 1);
}
