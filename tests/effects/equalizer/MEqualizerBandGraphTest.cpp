// The band editors of both equalizers: their option bits, which band types
// have width and dynamic-gain handles, the reset of a revived band, the
// help texts and a stored state loaded into the existing bands.
#include "equalizer/MEqualizerBandGraph.h"

#include "equalizer/MEqualizerBase.h"
#include "equalizer/MDynamicEqProcessor.h"
#include "equalizer/MEqualizerProcessor.h"
#include "runtime/MModule.h"
#include "threads/MLock.h"
#include "filters/MFilter.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>

namespace MEqualizerBandGraphTest
{
using StaticGraph = MParametricEqualizerBandGraph;
using DynamicGraph = MDynamicEqualizerBandGraph;
using DT = MDynamicEqProcessorFilters::FilterType;

template <class List>
void Fill(List& list, int n)
{
    for (int i = 0; i < n; ++i)
    {
        auto* p = new std::remove_reference_t<decltype(list[0])>();
        p->X = 2.0 + 0.3 * i;
        list.items.Add(p);
    }
}

TEST(MEqualizerBandGraphTest, OptionBitsAndTypeHandles)
{
    StaticGraph s;
    DynamicGraph d;
    EXPECT_EQ(s.pointFlags, 0x7b7e);
    EXPECT_EQ(d.pointFlags, 0x7b7f);
    EXPECT_EQ(s.pointColorCount, 10);
    for (int t = 0; t < MFilterType::Count; ++t)
    {
        EXPECT_EQ(StaticGraph::TypeHasWidth(t), t != 6 && t != 7 && t != 11) << t;
        EXPECT_EQ(StaticGraph::TypeHasGain(t), t <= 3) << t;
    }
    for (int t = 0; t < DT::Count; ++t)
    {
        EXPECT_EQ(DynamicGraph::TypeHasWidth(t), t != DT::LowSlope && t != DT::HighSlope) << t;
        bool const gain =
            !(t == DT::BandPass || t == DT::Notch || t == DT::LowPass || t == DT::HighPass || t == DT::AllPass);
        EXPECT_EQ(DynamicGraph::TypeHasGain(t), gain) << t;
    }
}

TEST(MEqualizerBandGraphTest, ResetOfARevivedBand)
{
    DynamicGraph d;
    MDynamicEqualizerBase::BandPoint p;
    p.width = 0.1;
    p.type = 4;
    p.order = 2;
    p.mute = true;
    p.left = false;
    p.harmonicsEnabled[3] = 0;
    p.dynamics.depth = 9;
    d.ResetPoint(p);
    EXPECT_DOUBLE_EQ(p.width, 0.8746168546108438);
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.order, 5);
    EXPECT_FALSE(p.mute);
    EXPECT_TRUE(p.left);
    EXPECT_EQ(p.harmonicsEnabled[3], 1);
    EXPECT_DOUBLE_EQ(p.dynamics.depth, 0.0);
    EXPECT_DOUBLE_EQ(p.processWidth, 0.8746168546108438);

    StaticGraph s;
    MParametricEqualizerBase::BandPoint q;
    q.order = 3;
    q.dynamics.depth = 9;
    s.ResetPoint(q);
    EXPECT_EQ(q.order, 0);
    EXPECT_DOUBLE_EQ(q.dynamics.depth, 9.0); // the static instance keeps them
}

TEST(MEqualizerBandGraphTest, HelpAndStateLoadedIntoTheBands)
{
    StaticGraph s;
    MXmlItem help;
    s.GetHelpInfo(help);
    EXPECT_EQ(help.GetSubItemCount(), 5);

    MParametricEqualizerBase::BandList bands;
    Fill(bands, 6);
    s.points = &bands;
    MXmlItem state;
    bands[2].Y = 5.5;
    s.SaveState(state);
    bands[2].Y = 0;
    auto* const before = &bands[2];
    s.LoadState(state);
    EXPECT_EQ(bands.GetCount(), 6);
    EXPECT_EQ(&bands[2], before); // bound parameters still see their band
    EXPECT_DOUBLE_EQ(bands[2].Y, 5.5);
}
// Bound to a static equalizer of six bands, the editor shows its bands and
// writes its listened band; a stored state goes into the same bands under
// the equalizer's synchronizer.
TEST(MEqualizerBandGraphTest, BoundToAnEqualizer)
{
    MModule module;
    MEqualizerProcessor<0> eq;
    eq.Create(module, 6, 0);
    MLock lock;
    eq.SetSynchronizer(&lock);
    StaticGraph graph;
    graph.Bind(eq);
    EXPECT_EQ(graph.Count(), 6);
    EXPECT_EQ(graph.Synchronizer(), &lock);
    EXPECT_EQ(graph.currentBandTarget, &eq.autoListenBand);
    double x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    graph.GetRange(x0, x1, y0, y1);
    EXPECT_DOUBLE_EQ(x0, MEqualizerCore::MINEQFREQUENCYLOG);
    EXPECT_DOUBLE_EQ(x1, MEqualizerCore::MAXEQFREQUENCYLOG);
    EXPECT_DOUBLE_EQ(y0, -24.0);
    EXPECT_DOUBLE_EQ(y1, 24.0);
    MXmlItem state;
    eq.bands[1].Y = 3.25;
    graph.SaveState(state);
    eq.bands[1].Y = 0;
    auto* const band = &eq.bands[1];
    graph.LoadState(state);
    EXPECT_EQ(&eq.bands[1], band);
    EXPECT_DOUBLE_EQ(eq.bands[1].Y, 3.25);
    EXPECT_DOUBLE_EQ(eq.bands[1].processY, 3.25);
}

struct Refusing : MSynchronizer
{
    bool Enter(bool, int, bool) override { return false; }
    void Exit(int) override {}
};

// Each equalizer holds its band editor, bound from its construction; the
// editor follows every synchronizer the equalizer is handed afterwards, as
// the owner's rebuilds do, without a new binding.
TEST(MEqualizerBandGraphTest, EqualizersHoldABandEditorThatFollowsTheirSynchronizer)
{
    MModule module;
    MEqualizerProcessor<0> eq;
    MDynamicEqProcessor dyn;
    eq.Create(module, 6, 0);
    dyn.Create(module, 7, 0);
    EXPECT_EQ(eq.bandGraph.owner, &eq);
    EXPECT_EQ(dyn.bandGraph.owner, &dyn);
    EXPECT_EQ(eq.bandGraph.Count(), 6);
    EXPECT_EQ(dyn.bandGraph.Count(), 7);
    EXPECT_EQ(eq.bandGraph.pointFlags, 0x7b7e);
    EXPECT_EQ(dyn.bandGraph.pointFlags, 0x7b7f);
    EXPECT_EQ(dyn.bandGraph.bandListenTarget, &dyn.autoListenHeld);
    EXPECT_EQ(eq.bandGraph.Synchronizer(), nullptr);
    MLock first, second;
    eq.SetSynchronizer(&first);
    dyn.SetSynchronizer(&first);
    EXPECT_EQ(eq.bandGraph.Synchronizer(), &first);
    EXPECT_EQ(dyn.bandGraph.Synchronizer(), &first);
    eq.SetSynchronizer(&second);
    dyn.SetSynchronizer(&second);
    EXPECT_EQ(eq.bandGraph.Synchronizer(), &second);
    EXPECT_EQ(dyn.bandGraph.Synchronizer(), &second);
    // A stored state is loaded under the synchronizer of the moment: one
    // that refuses ends the load and leaves the bands as they were.
    MXmlItem state;
    eq.bands[0].Y = 4.0;
    eq.bandGraph.SaveState(state);
    eq.bands[0].Y = 1.0;
    Refusing refusing;
    eq.SetSynchronizer(&refusing);
    EXPECT_ANY_THROW(eq.bandGraph.LoadState(state));
    EXPECT_DOUBLE_EQ(eq.bands[0].Y, 1.0);
    eq.SetSynchronizer(&second);
    eq.bandGraph.LoadState(state);
    EXPECT_DOUBLE_EQ(eq.bands[0].Y, 4.0);
}
} // namespace MEqualizerBandGraphTest
