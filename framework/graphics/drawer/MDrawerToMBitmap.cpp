#include "drawer/MDrawerToMBitmap.h"

#include "drawer/MDrawerToMBitmapSlot.h"
#include "mask/MAlphaMask.h"

#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>

namespace MDrawerToMBitmapDetail
{
// The rectangle with its corners in order.
MRectT<int> Normalised(MRectT<int> r)
{
    if (r.x1 > r.x2)
        std::swap(r.x1, r.x2);
    if (r.y1 > r.y2)
        std::swap(r.y1, r.y2);
    return r;
}

// v rounded to the nearest integer, halves to even (the default rounding
// mode, which the program never changes); beyond the int range its nearer
// end, NaN the lowest int (what the processor's conversion gives).
int RoundedCoordinate(double v)
{
    double const r = std::nearbyint(v);
    if (!(r >= double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (r > double(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    return static_cast<int>(r);
}

template <class Operand>
constexpr bool Is(MColorOp::Enum op)
{
    return Operand::Operation == op;
}
} // namespace MDrawerToMBitmapDetail

MDrawerToMBitmap::~MDrawerToMBitmap() = default;

int MDrawerToMBitmap::GetWidth()
{
    return Bitmap != nullptr ? Bitmap->Width : 0;
}

int MDrawerToMBitmap::GetHeight()
{
    return Bitmap != nullptr ? Bitmap->Height : 0;
}

MRectT<int> MDrawerToMBitmap::GetClipRect() const
{
    return Bitmap != nullptr ? Bitmap->ClipRect : MRectT<int>();
}

void MDrawerToMBitmap::SetClipRect(MRectT<int> const& rect)
{
    if (Bitmap != nullptr)
        Bitmap->SetClipRect(rect);
}

void MDrawerToMBitmap::PatBltFromRect(MRectT<int> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                      MColorOp::Enum op)
{
    if (source.Width <= 0 || source.Height <= 0)
        return;
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::PatBlt", op, MColorOpDispatch::BlitColor(opacity),
                              [&](MBitmap& target, auto operand)
                              { target.PatBltFromRect(dest, source, sourceRect, operand, dest.x1, dest.y1); });
}

void MDrawerToMBitmap::BitBlt(MRectT<int> dest, MBitmap& source, MVector2DT<int> point, unsigned char opacity,
                              MColorOp::Enum op)
{
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::BitBlt", op, MColorOpDispatch::BlitColor(opacity),
                              [&](MBitmap& target, auto operand)
                              {
                                  // Copy is the block copy: all four bytes,
                                  // whatever the opacity.
                                  if constexpr (MDrawerToMBitmapDetail::Is<decltype(operand)>(MColorOp::Copy))
                                      target.BitBltFast(dest, source, point);
                                  else
                                      target.BitBlt(dest, source, point, operand);
                              });
}

void MDrawerToMBitmap::AlphaMask(MRectT<int> dest, MAlphaMask& mask, MVector2DT<int> point, MColor color,
                                 MColorOp::Enum op)
{
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::AlphaMask", op, color,
                              [&](MBitmap& target, auto operand) { target.AlphaMask(dest, mask, point, operand, 0); });
}

void MDrawerToMBitmap::StretchBltF(MRectT<double> dest, MBitmap& source, MRectT<int> sourceRect, unsigned char opacity,
                                   MColorOp::Enum op)
{
    using MDrawerToMBitmapDetail::RoundedCoordinate;
    StretchBlt(MRectT<int>(RoundedCoordinate(dest.x1), RoundedCoordinate(dest.y1), RoundedCoordinate(dest.x2),
                           RoundedCoordinate(dest.y2)),
               source, sourceRect, opacity, op);
}

void MDrawerToMBitmap::Rectangle(MRectT<int> rect, MColor color, MColorOp::Enum op)
{
    MRectT<int> const r = MDrawerToMBitmapDetail::Normalised(rect);
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::Rectangle", op, color,
                              [&](MBitmap& target, auto operand)
                              {
                                  using MDrawerToMBitmapDetail::Is;
                                  using Operand = decltype(operand);
                                  // These four have no outline member: the
                                  // same four runs from their line members.
                                  if constexpr (Is<Operand>(MColorOp::Average) || Is<Operand>(MColorOp::Difference) ||
                                                Is<Operand>(MColorOp::DecContrast) ||
                                                Is<Operand>(MColorOp::DarkenByContrast))
                                  {
                                      target.HLine(r.x1, r.y1, r.x2, operand);
                                      target.HLine(r.x1, r.y2, r.x2, operand);
                                      if (static_cast<long long>(r.y2) - r.y1 >= 2)
                                      {
                                          target.VLine(r.x1, r.y1 + 1, r.y2 - 1, operand);
                                          target.VLine(r.x2, r.y1 + 1, r.y2 - 1, operand);
                                      }
                                  }
                                  else
                                      target.Rectangle(r, operand);
                              });
}

void MDrawerToMBitmap::FillRectangle(MRectT<int> rect, MColor color, MColorOp::Enum op)
{
    MRectT<int> const r = MDrawerToMBitmapDetail::Normalised(rect);
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::FillRectangle", op, color,
                              [&](MBitmap& target, auto operand)
                              {
                                  using MDrawerToMBitmapDetail::Is;
                                  using Operand = decltype(operand);
                                  // Copy, and AlphaBlend with an opaque
                                  // colour, are the block fill: all four
                                  // bytes of the colour.
                                  if constexpr (Is<Operand>(MColorOp::Copy))
                                      target.FillRectangleFast(r, color);
                                  else if constexpr (Is<Operand>(MColorOp::AlphaBlend))
                                  {
                                      if (color.A == 255)
                                          target.FillRectangleFast(r, color);
                                      else
                                          target.FillRectangle(r, operand);
                                  }
                                  else
                                      target.FillRectangle(r, operand);
                              });
}
