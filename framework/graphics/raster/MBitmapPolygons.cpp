/*
 * Instantiates the polygon fill for each operation and three kinds of vertex list. Each
 * FillPolygon turns its vertices into non-horizontal edges and passes them to
 * FillPolygonProcessing, which sorts them by top line and fills spans line by line, closing a span
 * where the winding sum returns to zero.
 */
#include "raster/MBitmapPolygons.h"

#include "containers/MArray.h"
#include "geometry/MPolygon.h"
#include "raster/MColorOpDispatch.h"

// The scan fill and the three edge builders of every operation.
namespace MBitmapPolygonsInstances
{
using Triangle = MArray<MVector2DT<int>, 3, 0>;
using IntegerPolygon = MPolygonT<MVector2DT<int>>;
using RealPolygon = MPolygonT<MVector2DT<double>>;
using Edges = MStaticList<MBitmap::PolygonEdge, 0>;
} // namespace MBitmapPolygonsInstances

// Both polygon forms take an integer origin. Integer vertices are moved by it in 64 bits, real
// ones in double and then truncated toward zero: x 10.7 with origin 2 lands on 12.
#define MBITMAP_POLYGONS(Name)                                                                                         \
    template void MBitmap::FillPolygonProcessing<MColorOp::Name##Op>(MBitmapPolygonsInstances::Edges&,                 \
                                                                     MColorOp::Name##Op);                              \
    template void MBitmap::FillPolygon<MColorOp::Name##Op, MBitmapPolygonsInstances::Triangle>(                        \
        MBitmapPolygonsInstances::Triangle const&, MColorOp::Name##Op);                                                \
    template void MBitmap::FillPolygon<MColorOp::Name##Op, MVector2DT<int>, MBitmapPolygonsInstances::IntegerPolygon>( \
        MBitmapPolygonsInstances::IntegerPolygon const&, MVector2DT<int> const&, MColorOp::Name##Op);                  \
    template void MBitmap::FillPolygon<MColorOp::Name##Op, MVector2DT<int>, MBitmapPolygonsInstances::RealPolygon>(    \
        MBitmapPolygonsInstances::RealPolygon const&, MVector2DT<int> const&, MColorOp::Name##Op);
MCOLOROP_EACH(MBITMAP_POLYGONS)
#undef MBITMAP_POLYGONS
