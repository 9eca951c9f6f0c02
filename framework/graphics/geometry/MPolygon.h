#pragma once

#include "containers/MList.h"
#include "containers/MVector2D.h"

// An ordered list of points for the poly-line, polygon and graph operations
// of MDrawer (MPolygonT<MVector2DT<int> > and MPolygonT<MVector2DT<double> >).
// The operations add their offset argument to each point and never change
// the list; a polygon is closed from its last point back to its first.
// Room for 32 points lies inside the object, so the short polygons of
// shapes, markers and graph segments are built without a heap block;
// longer ones grow onto the heap. One thread at a time.
template <class Point>
class MPolygonT : public MStaticList<Point, 32>
{
public:
    using MStaticList<Point, 32>::MStaticList;
};
