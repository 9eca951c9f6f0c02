/*
 * Fills a test's window with one flat colour.
 */
#include "support/gui/MTestBackdrop.h"

#include "drawer/MDrawer.h"

MTestBackdrop::MTestBackdrop(MControl& parent, MColor colour) : MControl(parent, MStringT<60>("W")), colour(colour)
{
    Set(ControlFlag::AutoSize, false);
}

bool MTestBackdrop::PaintBackground(MDrawer& drawer)
{
    // The far corner is inclusive: a size of 100 by 50 gives 0,0 to 99,49.
    drawer.FillRectangle(MRectT<int>(0, 0, Size.x - 1, Size.y - 1), colour, MColorOp::Copy);
    return true;
}
