/*
 * Builds the curve and level line a saturator offers a graph editor. Prepare copies the shown
 * shaper type and threshold into the graph's own shaper, which GetValue then runs one sample at a
 * time. ProcessUpdate moves the level line.
 */
#include "dynamics/MSaturatorGraphs.h"

#include "graphs/MGraphEditor.h"

void MSaturatorPlugin::GraphType::Paint(MGraphEditor&, MDrawer&)
{
    Prepare();
}

void MSaturatorPlugin::GraphType::Prepare()
{
    if (saturator == nullptr)
        return;
    shaper.Initialize(saturator->GetShownShaperType(), saturator->GetShownShaperThreshold(), 1, 0);
    shaper.amount = 1.0f;
    shaper.evenHarmonics = 0.0f;
}

double MSaturatorPlugin::GraphType::GetValue(double x)
{
    // A fresh state for every call keeps a point independent of those computed before it.
    MSaturationState state;
    float const in = float(x);
    float out = in;
    shaper.ProcessSamples(state, &in, &out, 1, 1.0, 0.0);
    return out;
}

MSaturatorPlugin::Graphs::Graphs(MSaturatorPlugin& owner)
{
    curve.saturator = &owner;
    // The palette's shape colour at full alpha for the curve, half of it for
    // the level line.
    curve.stdColor = MStdColor::Shape;
    level.stdColor = MStdColor::Shape;
    level.opacity = 0.5f;
    level.positionPtrs[0] = &shownLevel;
    level.count = owner.GetRole() == Role::Standalone ? 1 : 0;
}

MSaturatorPlugin::Graphs& MSaturatorPlugin::GetGraphs()
{
    // Made on first request, so a saturator whose graphs nobody asks for does not carry them.
    if (!graphs)
        graphs = std::make_unique<Graphs>(*this);
    return *graphs;
}

void MSaturatorPlugin::ProcessUpdate()
{
    MAudioPlugin::ProcessUpdate();
    // Without an editor or graphs there is no line to redraw.
    if (graphEditor == nullptr || !graphs)
        return;
    graphs->shownLevel = GetInputLevel();
    graphEditor->InvalidateGraphImmediately(graphs->level);
}
