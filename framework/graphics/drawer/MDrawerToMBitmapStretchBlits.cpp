/*
 * Draws stretched, rotated and arc-shaped copies of a source bitmap onto the target by handing
 * each request to the MBitmap member of the same name. Opacity becomes an operand colour through
 * BlitColor, and Run turns that colour and op into the operand the member receives. Source corners
 * are converted to float where the member takes fractional positions, and angles pass through as
 * given.
 */
#include "drawer/MDrawerToMBitmap.h"

#include "drawer/MDrawerToMBitmapSlot.h"

// The five slots only dispatch: geometry, clipping and the source's edges
// are the MBitmap members' (raster/MBitmapStretchBlits.h).
namespace MDrawerToMBitmapStretchDetail
{
// False as soon as one side is zero or negative: a 0 by 5 bitmap has no pixel to sample.
bool HasPixels(MBitmap const& source)
{
    return source.Width > 0 && source.Height > 0;
}
} // namespace MDrawerToMBitmapStretchDetail

void MDrawerToMBitmap::StretchBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                  MColorOp::Enum op)
{
    // The lambda is generic because the operand's type can differ with the operation; its body is
    // compiled for each type WithOperand hands over.
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::StretchBlt", op, MColorOpDispatch::BlitColor(opacity),
                              [&](MBitmap& target, auto operand)
                              {
                                  target.StretchBlt(dest, source, float(sourceRect.x1), float(sourceRect.y1),
                                                    float(sourceRect.x2), float(sourceRect.y2), operand, 1);
                              });
}

void MDrawerToMBitmap::StretchBltH(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                   MColorOp::Enum op)
{
    // Leaving before Run means an empty source costs neither an operand nor an entry into the
    // catch-all, and the target stays as it was.
    if (!MDrawerToMBitmapStretchDetail::HasPixels(source))
        return;
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::StretchBltH", op, MColorOpDispatch::BlitColor(opacity),
                              [&](MBitmap& target, auto operand)
                              {
                                  // Only the x corners become float, as the stretch runs along x;
                                  // the y corners stay int and so address whole source rows.
                                  target.StretchBltH(dest, source, float(sourceRect.x1), sourceRect.y1,
                                                     float(sourceRect.x2), sourceRect.y2, operand);
                              });
}

void MDrawerToMBitmap::StretchBltV(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                   MColorOp::Enum op)
{
    if (!MDrawerToMBitmapStretchDetail::HasPixels(source))
        return;
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::StretchBltV", op, MColorOpDispatch::BlitColor(opacity),
                              [&](MBitmap& target, auto operand)
                              {
                                  // The mirror of StretchBltH: y corners are float for the
                                  // vertical stretch, x corners stay whole columns.
                                  target.StretchBltV(dest, source, sourceRect.x1, float(sourceRect.y1), sourceRect.x2,
                                                     float(sourceRect.y2), operand);
                              });
}

void MDrawerToMBitmap::RotatedBlt(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, float angle,
                                  unsigned char opacity, MColorOp::Enum op)
{
    if (!MDrawerToMBitmapStretchDetail::HasPixels(source))
        return;
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::RotatedBlt", op, MColorOpDispatch::BlitColor(opacity),
                              [&](MBitmap& target, auto operand)
                              {
                                  // All four corners are float, since a rotation mixes both axes.
                                  // The angle is not converted or wrapped into a range here.
                                  target.RotatedBlt(dest, source, float(sourceRect.x1), float(sourceRect.y1),
                                                    float(sourceRect.x2), float(sourceRect.y2), angle, operand);
                              });
}

void MDrawerToMBitmap::StretchBltArc(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, double angle1,
                                     double angle2, unsigned char opacity, MColorOp::Enum op)
{
    if (!MDrawerToMBitmapStretchDetail::HasPixels(source))
        return;
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::StretchBltArc", op, MColorOpDispatch::BlitColor(opacity),
                              [&](MBitmap& target, auto operand)
                              {
                                  // Both angles stay double and keep their order; they are neither
                                  // swapped nor normalised before the call.
                                  target.StretchBltArc(dest, source, float(sourceRect.x1), float(sourceRect.y1),
                                                       float(sourceRect.x2), float(sourceRect.y2), angle1, angle2,
                                                       operand);
                              });
}
