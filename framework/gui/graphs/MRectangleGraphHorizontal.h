#pragma once

#include <cstdint>

#include "containers/MVector2D.h"
#include "events/MEvent.h"
#include "graphs/MGraphWithRanges.h"

// An interval along X painted as a band across the field. With bit 0 of
// selectFlags set a drag selects it: the press anchors both edges, the
// moves carry the end edge. The edges point at the internal values or at a
// client's double; bound to a client's double both edges follow that one
// value. OnChange is raised at once on every mouse edit, with the editor as
// control. GUI thread only.
class MRectangleGraphHorizontal : public MGraphWithRanges<MGraphWithRangesBase>
{
public:
    MRectangleGraphHorizontal() = default;
    ~MRectangleGraphHorizontal() override;

    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    int Event(MGraphEditor& editor, MSystemEventParams const& event) override;

    virtual double PutValueInto01(double value);
    virtual double GetValueFrom01(double coordinate);

    double startValue = 0;
    double endValue = 0;
    double* start = &startValue;
    double* end = &endValue;
    std::uint8_t changed = 0;
    MVector2DT<int> lastPos;
    int capturedContact = -1;
    std::uint8_t selectFlags = 0;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnChange;
};
