#include "drawer/MDrawerToMBitmap.h"

#include "drawer/MDrawerToMBitmapSlot.h"

void MDrawerToMBitmap::Circle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op)
{
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::Circle", op, color,
                              [&](MBitmap& target, auto operand) { target.Circle(centre, radius, operand); });
}

void MDrawerToMBitmap::FillCircle(MVector2DT<int> centre, int radius, MColor color, MColorOp::Enum op)
{
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::FillCircle", op, color,
                              [&](MBitmap& target, auto operand) { target.FillCircle(centre, radius, operand); });
}
