#pragma once

#include <functional>
#include <vector>

#include "dialogs/MEditTextDialog.h"
#include "events/MEvent.h"
#include "graphs/envelope/MEnvelopeCSV.h"
#include "text/MString.h"
#include "values/MValueNumber.h"

class MControl;
class MEnvelopeGraph;
class MKnob;

// The window that rebuilds an envelope from a formula in the variable x: a
// text-entry window ("GraphExpression", "Expression evaluator", every
// character allowed) with a "Number of points" knob ("Count", 2 .. 256,
// 16 at first). After every change of the text or of the count the curve
// becomes that many evenly spaced points from MinX to MaxX, each at the
// formula's value clamped into the Y range; a text that does not parse
// leaves the last curve in place. There is no backup: Cancel keeps the
// curve. The points are computed outside the envelope's lock and swapped
// in under it. Fires no envelope event: the caller forwards the window's
// change event. GUI thread.
class MExpressionEvaluator : public MEditTextDialog
{
public:
    static constexpr int MinimumCount = 2;
    static constexpr int MaximumCount = 256;
    static constexpr int DefaultCount = 16;

    MExpressionEvaluator(MControl& parent, MEnvelopeGraph& graph);
    ~MExpressionEvaluator() override;

    // Rebuilds the envelope from the current text and count.
    void OnExpressionChange(MOnNotifyParams& params);

    // The points of the formula text for count points over range: x_i =
    // i * (maxX - minX) / (count - 1) + minX, the value clamped into the Y
    // range; a NaN value gives no point, an infinite one lands on the
    // border. False (points untouched) when the text does not parse.
    static bool BuildPoints(MStringT<60> const& text, int count, MEnvelopeCSV::Range const& range,
                            std::vector<MEnvelopeCSV::Point>& points);

    // Runs the window over parent for graph's envelope (blocking
    // stand-alone, modeless inside a host), its change event forwarded to
    // forward (OnChangeForward) when given; an MException is shown with
    // MShowError. When it closes having changed the points, onChanged
    // runs: a caller holding pointers into them must take them anew. True
    // when they changed before the call answered (stand-alone only).
    static bool Run(MControl& parent, MEnvelopeGraph& graph, MControl* forward, std::function<void()> onChanged = {});

    int count = DefaultCount;
    MValueNumber<int, int, 1, 0> countValue;
    MKnob* countKnob = nullptr;
    MEnvelopeGraph& graph;
    // Whether a change reached the envelope.
    bool changed = false;
};
