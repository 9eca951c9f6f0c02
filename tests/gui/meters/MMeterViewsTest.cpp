// The meter views: feeding only while the panel shows what they feed, a
// constant fed in pieces of 64, the setters before and after creation and
// the "Maximum value" menu entry chosen and dismissed.
#include "meters/MMeterViews.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/MControl.h"
#include "menus/MMenu.h"
#include "support/gui/MControlTestRig.h"

namespace MMeterViewsTest
{

// A level source that records what it is fed.
class Recording : public MMeters::MSourceSingleValueMultiChannelMaximize
{
public:
    Recording(int valueCount, float restValue) : MSourceSingleValueMultiChannelMaximize(valueCount, restValue) {}
    void ProcessSamples(int channel, float* data, int count) override
    {
        // The size is noted before the base class runs, so counts lists the pieces in the order
        // the view hands them over.
        counts.push_back(count);
        for (int i = 0; i < count; ++i)
            allEqual = allEqual && data[i] == 0.5f;
        MSourceSingleValueMultiChannelMaximize::ProcessSamples(channel, data, count);
    }
    std::vector<int> counts;
    bool allEqual = true;
};

using LevelView = MMeters::MViewMT<Recording, MMeters::MMeterClassic, MMeters::MTimeGraphSingle>;
using DbView = MMeters::MViewMT<MMeters::MSourceTransformLog1<MMeters::MSourceSingleValueMultiChannelMaximize>,
                                MMeters::MMeterClassic, MMeters::MTimeGraphSingle>;

TEST(MeterViews, ConstantInPiecesOfSixtyFour)
{
    MMeters panel;
    LevelView view;
    // No source exists before CreateObjects, so this call has nothing to feed and must simply
    // return.
    view.ProcessSamplesConst(0, 0.5f, 150);
    view.CreateObjects(MStringT<60>("Peak"), MStringT<60>("Peak"));
    view.AddObjects(panel);
    panel.Initialize(1, 48000.0);
    Recording& source = *view.source;
    view.ProcessSamplesConst(0, 0.5f, 150);
    // Creating, adding and initializing are not enough: feeding also waits for displayCreated.
    EXPECT_TRUE(source.counts.empty()) << "no display yet";
    panel.displayCreated = 1;
    view.ProcessSamplesConst(0, 0.5f, 150);
    // 150 samples go out as 64 + 64 + 22; the last piece carries the remainder and is not padded.
    EXPECT_EQ(source.counts, (std::vector<int>{64, 64, 22}));
    EXPECT_TRUE(source.allEqual);
    source.counts.clear();
    panel.enabled = 0;
    view.ProcessSamplesConst(0, 0.5f, 150);
    EXPECT_TRUE(source.counts.empty());
}

TEST(MeterViews, WhatIsFed)
{
    struct Case
    {
        char mode;
        char hidden;
        char shown;
        char external;
        // Expected for a view with both a meter and a time graph, which is fed when either counts
        // as visible; waveform below is for a view with a graph alone.
        bool level;
        bool waveform;
    };
    // In mode 0 the meter alone keeps the level view fed, while the graph-only view needs
    // processHiddenGraphs; in mode 1 both are fed. With shown at 0 nothing is fed unless
    // externalDisplay takes its place.
    Case const cases[] = {
        {0, 0, 1, 0, true, false},  {0, 1, 1, 0, true, true},  {1, 0, 1, 0, true, true},
        {0, 0, 0, 0, false, false}, {0, 0, 0, 1, true, false},
    };
    MControl someControl;
    for (Case const& c : cases)
    {
        MMeters panel;
        LevelView level;
        level.CreateObjects(MStringT<60>("Peak"), MStringT<60>("Peak"));
        level.AddObjects(panel);
        MMeters::MViewWaveformAbs waveform;
        waveform.CreateObjects(MStringT<60>(), MStringT<60>("Wave"));
        EXPECT_FLOAT_EQ(waveform.timeGraph->fillAlpha, 0.8f);
        // A graph-only view, like the waveform view, recording its feeding.
        MMeters::MViewT<Recording, MMeters::MTimeGraphSingle> graphOnly;
        graphOnly.CreateObjects(MStringT<60>(), MStringT<60>("Wave"));
        graphOnly.AddObjects(panel);
        panel.Initialize(1, 48000.0);
        panel.displayCreated = 1;
        // Without a control, graphs count as visible even in mode 0; setting one makes mode and
        // processHiddenGraphs matter.
        panel.panelControl = &someControl;
        panel.mode = c.mode;
        panel.processHiddenGraphs = c.hidden;
        panel.shown = c.shown;
        panel.externalDisplay = c.external;
        // Longer than one time-graph pixel (240 samples at 48 kHz).
        std::vector<float> block(512, 0.5f);
        float* data = block.data();
        level.ProcessSamples(0, data, 512);
        EXPECT_EQ(!level.source->counts.empty(), c.level) << int(c.mode) << int(c.hidden) << int(c.shown);
        graphOnly.ProcessSamples(0, data, 512);
        EXPECT_EQ(!graphOnly.source->counts.empty(), c.waveform) << int(c.mode) << int(c.hidden);
        waveform.Clear();
    }
}

TEST(MeterViews, SettersWaitForCreation)
{
    MMeters panel;
    DbView view;
    // There is no meter or graph to write to yet, and the values are not kept for later: the meter
    // still comes out visible below.
    view.SetVisible(0);
    view.SetColor(MColor(1, 2, 3, 255));
    view.CreateObjects(MStringT<60>("Level"), MStringT<60>("Level"));
    view.AddObjects(panel);
    EXPECT_EQ(view.meter->visible, 1);
    view.SetVisible(0);
    view.SetColor(MColor(1, 2, 3, 255));
    EXPECT_EQ(view.meter->visible, 0);
    EXPECT_EQ(view.timeGraph->defaultVisible, 0);
    EXPECT_EQ(view.timeGraph->defaultColor, MColor(1, 2, 3, 255));
    view.Clear();
    EXPECT_EQ(view.created, 0);
    // Clear resets the view's created flag but leaves the entry in panel.meters.
    EXPECT_EQ(panel.meters.size(), 1u);
}

TEST(MeterViews, MaximumValueToggledAndDismissed)
{
    MControlTestRig rig;
    MMeters panel;
    LevelView view;
    view.CreateObjects(MStringT<60>("Peak"), MStringT<60>("Peak"));
    view.AddObjects(panel);
    struct Case
    {
        long long result;
        char expected;
    };
    // The rounds share one meter, so their order matters: dismissing (-1) leaves 0, choosing
    // (1000) turns it to 1, dismissing leaves 1, choosing again turns it back to 0.
    for (Case const c : {Case{-1, 0}, Case{1000, 1}, Case{-1, 1}, Case{1000, 0}})
    {
        view.menu = std::make_unique<MMeters::MView::Menu>(*rig.Window, MStringT<60>());
        view.AddMenuItems(*view.menu);
        EXPECT_EQ(view.menu->GetItemCount(), 1);
        view.menuControl = rig.Window.get();
        // The answer is written straight into the menu, so the handler can run without a menu
        // being shown.
        view.menu->Result = c.result;
        MOnNotifyParams params(nullptr, rig.Window.get());
        view.OnShowMenuHandler(params);
        EXPECT_EQ(view.meter->displayMaximum, c.expected) << c.result;
    }
}

} // namespace MMeterViewsTest
