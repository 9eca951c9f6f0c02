#include "drawer/MDrawerToMBitmap.h"

#include "drawer/MDrawerToMBitmapSlot.h"

#include <cmath>

namespace MDrawerToMBitmapLinesDetail
{
bool ValidOperation(MColorOp::Enum op)
{
    return op >= MColorOp::AlphaBlend && op <= MColorOp::DarkenByContrast;
}

// The chain step shared by LineTo and LineToF: the pen is moved and the
// count raised only when the drawing came through without an exception.
template <class Point, class Same, class Draw>
void ChainStep(MBitmap* bitmap, std::int32_t& count, Point& pen, Point const& point, MLineParams const& params,
               char const* place, Same&& same, Draw&& draw)
{
    if (count <= 0)
    {
        pen = point;
        ++count;
        return;
    }
    if (!ValidOperation(params.Op) || same(pen, point))
    {
        ++count;
        return;
    }
    Point const from = pen;
    bool const drawn =
        MCatchAll(place,
                  [&]
                  {
                      MColorOpDispatch::WithOperand(params.Op, params.Color,
                                                    [&](auto operand) { draw(*bitmap, from, point, operand); });
                  });
    if (drawn)
    {
        pen = point;
        ++count;
    }
}
} // namespace MDrawerToMBitmapLinesDetail

void MDrawerToMBitmap::LineTo(MVector2DT<int> const& point, MLineParams const& params)
{
    if (Bitmap == nullptr)
        return;
    MDrawerToMBitmapLinesDetail::ChainStep(
        Bitmap, LinePointCount, Bitmap->PenPoint, point, params, "MDrawerToMBitmap::LineTo",
        [](MVector2DT<int> const& a, MVector2DT<int> const& b) { return a == b; },
        [](MBitmap& target, MVector2DT<int> from, MVector2DT<int> to, auto operand)
        { target.Line(from, to, operand); });
}

void MDrawerToMBitmap::Line(MVector2DT<int> const& from, MVector2DT<int> const& to, MLineParams const& params)
{
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::Line", params.Op, params.Color,
                              [&](MBitmap& target, auto operand) { target.Line(from, to, operand); });
}

void MDrawerToMBitmap::LineToF(MVector2DT<double> const& point, MLineParams const& params)
{
    if (Bitmap == nullptr)
        return;
    MDrawerToMBitmapLinesDetail::ChainStep(
        Bitmap, LinePointCount, Bitmap->PenPointF, point, params, "MDrawerToMBitmap::LineToF",
        [](MVector2DT<double> const& a, MVector2DT<double> const& b)
        { return std::fabs(b.x - a.x) < 1e-10 && std::fabs(b.y - a.y) < 1e-10; },
        [](MBitmap& target, MVector2DT<double> from, MVector2DT<double> to, auto operand)
        { target.LineF(from, to, operand); });
}

void MDrawerToMBitmap::LineF(MVector2DT<double> const& from, MVector2DT<double> const& to, MLineParams const& params)
{
    MDrawerToMBitmapSlot::Run(Bitmap, "MDrawerToMBitmap::LineF", params.Op, params.Color,
                              [&](MBitmap& target, auto operand) { target.LineF(from, to, operand); });
}

void MDrawerToMBitmap::LineFinish()
{
    LinePointCount = 0;
}
