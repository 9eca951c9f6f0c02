#pragma once

#include "graphs/MGraph.h"
#include "graphs/MGraphEditor.h"

// The base of the simple graphs: the four range bounds in the graph's own
// units, 0, 1, 0, 1 at first.
class MGraphWithRangesBase : public MGraph
{
public:
    double minX = 0, maxX = 1, minY = 0, maxY = 1;
};

// The zoom-following value-to-pixel mapping over a graph base that supplies
// minX, maxX, minY, maxY. A value x lands on the pixel column
// originX + (x + offsetX) * scaleX, a value y on the row
// originY + (y + offsetY) * scaleY; (x - minX) * invRangeX is x as a
// fraction of the whole range. Zoomed recomputes it from the editor's field
// and view.
template <class Base>
class MGraphWithRanges : public Base
{
public:
    void Zoomed(MGraphEditor& editor) override;

    double offsetX = 0, scaleX = 1, invScaleX = 1, originX = 0;
    double offsetY = 0, scaleY = -1, invScaleY = -1, originY = 0;
    double invRangeX = 1, invRangeY = 1;
    double rangeMinX = 0, rangeMaxX = 1, rangeMinY = 0, rangeMaxY = 1;
};

// The mapping of one axis: the pixel distance, the view bounds and the
// range. Kept out of the template so that every instance shares it.
struct MGraphAxisMapping
{
    double offset, scale, invScale, invRange;
    // first..first + span visible over the pixels from..to (to - from is
    // the distance that counts, so the last value lands on pixel to).
    static MGraphAxisMapping Make(double minimum, double maximum, double view0, double view1, bool follow, double from,
                                  double to);
};

template <class Base>
void MGraphWithRanges<Base>::Zoomed(MGraphEditor& editor)
{
    rangeMinX = this->minX;
    rangeMaxX = this->maxX;
    rangeMinY = this->minY;
    rangeMaxY = this->maxY;
    double const left = editor.field.x1, right = editor.field.x2;
    double const top = editor.field.y1, bottom = editor.field.y2;
    MGraphAxisMapping const x = MGraphAxisMapping::Make(rangeMinX, rangeMaxX, editor.viewMinX, editor.viewMaxX,
                                                        this->Has(MGraph::FollowZoomX), left, right);
    MGraphAxisMapping const y = MGraphAxisMapping::Make(rangeMinY, rangeMaxY, editor.viewMinY, editor.viewMaxY,
                                                        this->Has(MGraph::FollowZoomY), bottom, top);
    offsetX = x.offset;
    originX = left;
    scaleX = x.scale;
    invScaleX = x.invScale;
    offsetY = y.offset;
    originY = bottom;
    scaleY = y.scale;
    invScaleY = y.invScale;
    invRangeX = x.invRange;
    invRangeY = y.invRange;
}
