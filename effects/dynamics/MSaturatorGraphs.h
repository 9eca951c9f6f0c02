#pragma once

#include "dynamics/MSaturatorPlugin.h"
#include "graphs/MFunctionGraph.h"
#include "graphs/MGraphWithRanges.h"
#include "graphs/MLineGraphIndicatorVertical.h"
#include "graphs/axes/MAxisRenderer.h"
#include "saturation/MSaturation.h"

// The shaper's transfer curve for input levels 0..1 (both axes 0..1,
// following the editor's zoom): the pure curve of the current Mode and
// Threshold, without drive, depth or even harmonics. Paint sets up the
// graph's own shaper from the built-in voice's published mode and threshold
// (MSaturatorPlugin::PublishShaper); GetValue is that shaper at
// one level. Drawn by MFunctionGraphT (a 30 % fill to 0 under a line two
// standard units wide, in the shape colour). Main thread.
class MSaturatorPlugin::GraphType : public MGraphWithRangesBase
{
public:
    // Takes the voice shaper's type and threshold, without anti-aliasing;
    // mix 1, no even harmonics.
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    void Prepare();
    // The curve at level x (stateless: anti-aliasing is off).
    double GetValue(double x);

    MSaturatorPlugin* saturator = nullptr;
    MSaturation shaper;
};

// What the saturator offers a graph editor: the curve, the input-level line
// (half the shape colour's alpha, at the smoothed input level, shown only by
// a standalone saturator) and the renderer of the level axis in dB.
struct MSaturatorPlugin::Graphs
{
    explicit Graphs(MSaturatorPlugin& owner);

    MFunctionGraphT<GraphType> curve;
    MLineGraphIndicatorVertical<1> level;
    MAxisRendererVolumedBLinear axis{0};
    // The level the line shows, taken from the input level at every update.
    double shownLevel = 0.0;
};
