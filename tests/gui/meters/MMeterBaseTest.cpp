/*
 * Checks meters and time graphs apart from a running meter panel: storing their settings, adapting
 * colours, copying source levels into a graph, the menu entry and the reset. Save and Load run the
 * same Store method, and the flag given to MXmlStore picks the direction. Levels enter a source
 * through ProcessChannels and reach a graph in PreparePainting. The tests link panel, source and
 * meter by plain pointers, and settings reach the inner graph only when InitializeGUI is called.
 */
#include "meters/MMeterBase.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "data/MVariant.h"
#include "events/MEvent.h"
#include "menus/MMenu.h"
#include "meters/MMeterSources.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MTestText.h"
#include "threads/MLock.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MMeterBaseTest
{

using Level = MMeters::MSourceSingleValueMultiChannelMaximize;
using MTestText::Str;

// The empty InitializeGUI leaves just the base class's own storing, menu and reset code under
// test.
class Meter : public MMeters::MMeterBase
{
public:
    using MMeterBase::MMeterBase;
    void InitializeGUI() override {}
};

// A level source that remembers a full-scale block.
struct LoudLevel : Level
{
    // Initialize comes before the samples. One block of 16 samples at 1.0 leaves a maximum of 1.0,
    // so a later reset to 0 can be seen.
    LoudLevel()
    {
        Initialize(1, 48000.0);
        std::vector<float> block(16, 1.0f);
        float* channels[] = {block.data()};
        ProcessChannels(channels, 16, 1);
    }
};

// The flag true makes the store write the object's settings into item.
void Save(MMeters::MMeterBase& object, MXmlItem& item)
{
    MXmlStore store(item, true);
    object.Store(store);
}

// The flag false makes the same Store call read from item into the object.
void Load(MMeters::MMeterBase& object, MXmlItem& item)
{
    MXmlStore store(item, false);
    object.Store(store);
}

TEST(MeterBase, DisplayMaximumIsStoredOnlyWhenItDiffers)
{
    Level source;
    Meter meter(MStringT<60>("Level"));
    meter.source = &source;
    MXmlItem plain(MStringT<60>("Level"));
    Save(meter, plain);
    // A setting at its default writes no attribute, so an untouched meter leaves the item empty.
    EXPECT_EQ(plain.GetAttributeCount(), 0);
    EXPECT_EQ(plain.GetExistingSubItem(MStringT<60>("Source")), nullptr);
    meter.displayMaximum = 1;
    MXmlItem changed(MStringT<60>("Level"));
    Save(meter, changed);
    EXPECT_EQ(changed.GetAttributeCount(), 1);
    Meter loaded(MStringT<60>("Level"));
    Load(loaded, changed);
    EXPECT_EQ(loaded.displayMaximum, 1);
    // An absent attribute sets the default and does not keep the old value: displayMaximum falls
    // from 1 to 0. Leaving defaults out when saving relies on this.
    Load(loaded, plain);
    EXPECT_EQ(loaded.displayMaximum, 0);
}

TEST(TimeGraph, StoresVisibleAlphaAndAdjustableColour)
{
    MMeters::MTimeGraphSingle graph(MStringT<60>("Graph"));
    MXmlItem defaults(MStringT<60>("Graph"));
    Save(graph, defaults);
    EXPECT_EQ(defaults.GetAttributeCount(), 0);

    graph.visible = 0;
    graph.alpha = 0.75f;
    graph.color = MColor(0x12, 0x34, 0x56, 0xff);
    graph.displayMaximum = 1; // not a time graph's setting
    MXmlItem changed(MStringT<60>("Graph"));
    Save(graph, changed);
    // Four settings were changed, but displayMaximum is not written, which leaves Visible, Alpha
    // and Color.
    EXPECT_EQ(changed.GetAttributeCount(), 3);
    // Colours are stored as hex digits in the order R G B A, without a prefix.
    EXPECT_EQ(Str(changed.GetAttribute(MStringAndHashT<24>("Color"), MStringT<60>())), "123456FF");

    MMeters::MTimeGraphSingle loaded(MStringT<60>("Graph"));
    Load(loaded, changed);
    EXPECT_EQ(loaded.visible, 0);
    EXPECT_FLOAT_EQ(loaded.alpha, 0.75f);
    EXPECT_EQ(Str(loaded.color.GetString()), "123456FF");
    // "Visible" and "Alpha" absent: the defaults.
    Load(loaded, defaults);
    EXPECT_EQ(loaded.visible, 1);
    EXPECT_FLOAT_EQ(loaded.alpha, 0.5f);

    // Without an adjustable colour "Color" is neither written nor read.
    MMeters::MTimeGraphSingle fixed(MStringT<60>("Graph"));
    fixed.colorAdjustable = 0;
    fixed.color = MColor(1, 2, 3, 255);
    MXmlItem fixedItem(MStringT<60>("Graph"));
    Save(fixed, fixedItem);
    EXPECT_EQ(fixedItem.GetAttributeCount(), 0);
    // The item does hold a Color, 123456FF, so the unchanged 010203FF shows that reading skips it.
    Load(fixed, changed);
    EXPECT_EQ(Str(fixed.color.GetString()), "010203FF");
}

TEST(TimeGraph, ColoursAdaptToTheReference)
{
    struct Case
    {
        MColor color;
        int brightest;
        MColor expected;
    };
    // With a reference of 128 or more, the darker colours here are scaled until their largest
    // channel equals it: 200 100 0 on 240 grows by 1.2 to 240 120 0, and black becomes grey. On 60
    // the largest channel is only capped at 128: 200 100 0 shrinks to 128 64 0, while 100 50 0
    // stays. Results are cut, not rounded: 10 * 128 / 30 = 42.67 gives 42. Alpha is kept.
    Case const cases[] = {
        {MColor(200, 100, 0, 77), 240, MColor(240, 120, 0, 77)},
        {MColor(200, 100, 0, 77), 60, MColor(128, 64, 0, 77)},
        {MColor(100, 50, 0, 77), 60, MColor(100, 50, 0, 77)},
        {MColor(0, 0, 0, 9), 200, MColor(200, 200, 200, 9)},
        {MColor(0, 0, 0, 9), 60, MColor(0, 0, 0, 9)},
        {MColor(30, 20, 10, 255), 128, MColor(128, 85, 42, 255)},
    };
    for (Case const& c : cases)
    {
        MColor const got = MMeters::MTimeGraph::AdaptColor(c.color, c.brightest);
        EXPECT_EQ(Str(got.GetString()), Str(c.expected.GetString()))
            << Str(c.color.GetString()) << " on " << c.brightest;
    }
}

TEST(TimeGraph, InitializeGuiAppliesTheSettings)
{
    MControlTestRig rig;
    // The largest channel of this answer, 240, is the brightness that the graph's colour is
    // adapted to: 200 100 0 becomes 240 120 0, or F07800.
    rig.gui.style.ColorAnswer = [](MStdColor::Enum, MControl*, MControlState::Set)
    {
        return MColor(10, 240, 5, 255);
    };
    MMeters panel;
    panel.colorReference = rig.Window.get();
    MMeters::MSourceWaveformAbs source(0, 0.25f);
    MMeters::MTimeGraphInterval graph(MStringT<60>("Waveform"));
    graph.panel = &panel;
    graph.source = &source;
    graph.color = MColor(200, 100, 0, 255);
    graph.fillAlpha = 0.8f;
    graph.dotSize = 2;
    graph.InitializeGUI();
    EXPECT_EQ(Str(graph.graph.color.GetString()), "F07800FF");
    EXPECT_TRUE(graph.graph.Has(MGraph::Visible));
    // The graph's alpha was not set, so its default of 0.5 arrives as the opacity.
    EXPECT_FLOAT_EQ(graph.graph.opacity, 0.5f);
    EXPECT_FLOAT_EQ(graph.graph.fillAlpha, 0.8f);
    EXPECT_FLOAT_EQ(graph.graph.dotAlpha, 1.0f);
    EXPECT_EQ(graph.graph.dotSize, 2);
    // Taken from the second argument of the source's constructor.
    EXPECT_FLOAT_EQ(graph.graph.baseValue, 0.25f);
    graph.available = 0;
    graph.InitializeGUI();
    EXPECT_FALSE(graph.graph.Has(MGraph::Visible));
    // Set back to 1, so that the next check shows the panel's enabled flag hiding the graph by
    // itself.
    graph.available = 1;
    panel.enabled = 0;
    graph.InitializeGUI();
    EXPECT_FALSE(graph.graph.Has(MGraph::Visible));
}

TEST(TimeGraph, PreparePaintingCopiesInTimeOrder)
{
    MMeters panel;
    panel.timeGraphsStatic = 0;
    panel.secondsPerPixel = 0.01;
    panel.Initialize(1, 1000.0); // 10 samples per pixel
    Level source;
    source.panel = &panel;
    source.Initialize(1, 1000.0);
    MMeters::MTimeGraphSingle graph(MStringT<60>("Level"));
    graph.source = &source;
    graph.CreateTimeGraphs(nullptr);
    graph.PreparePainting(4);
    // Six levels for four pixels: the two oldest, 0.1 and 0.2, drop out and the rest appear oldest
    // first.
    float const levels[] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f};
    for (float level : levels)
    {
        // Ten samples fill exactly one pixel, so each level becomes one value of the graph.
        std::vector<float> block(10, level);
        float* channels[] = {block.data()};
        source.ProcessChannels(channels, 10, 1);
    }
    graph.PreparePainting(4);
    EXPECT_EQ(graph.graph.values, (std::vector<float>{0.3f, 0.4f, 0.5f, 0.6f}));
    // Without a source buffer the graph shows one value 0.
    MMeters::MTimeGraphSingle empty(MStringT<60>("Empty"));
    empty.CreateTimeGraphs(nullptr);
    empty.PreparePainting(4);
    EXPECT_EQ(empty.graph.values, std::vector<float>{0.0f});
}

TEST(MeterBase, MaximumValueMenuEntryToggles)
{
    MControlTestRig rig;
    Level source;
    Meter meter(MStringT<60>("Level"));
    meter.source = &source;
    // shown is the state expected before the click. The meter lives across both passes, so the
    // second starts from the 1 that the first one set.
    for (char shown : {0, 1})
    {
        // A new menu for each pass, because the check box icon is chosen when AddMenuItems runs.
        MMenu menu(*rig.Window, MStringT<60>());
        meter.AddMenuItems(menu);
        ASSERT_EQ(menu.GetItemCount(), 1);
        MMenuItem const* item = menu.GetMenuItem(0);
        EXPECT_EQ(Str(item->Text), "Maximum value");
        EXPECT_EQ(Str(item->Description), "Displays maximum value instead of current temporary maximum");
        EXPECT_EQ(item->Icon, shown != 0 ? MStdIcon::CheckBoxOn : MStdIcon::CheckBoxOff);
        EXPECT_EQ(item->Value, 1000);
        // A value that is not the entry's own returns false and leaves the setting alone; -1 is
        // also the Result of a cancelled menu.
        EXPECT_FALSE(meter.ProcessMenu(menu, -1, *rig.Window));
        EXPECT_EQ(meter.displayMaximum, shown);
        EXPECT_TRUE(meter.ProcessMenu(menu, 1000, *rig.Window));
        EXPECT_EQ(meter.displayMaximum, shown != 0 ? 0 : 1);
    }
    // With no source there is no maximum to show, and the entry is not offered.
    Meter without(MStringT<60>("None"));
    MMenu menu(*rig.Window, MStringT<60>());
    without.AddMenuItems(menu);
    EXPECT_EQ(menu.GetItemCount(), 0);
}

TEST(MeterBase, ClickResetsThePanelAndCmdClickOnlyTheMeter)
{
    // With 0 both sources are reset; with 0x10 only the meter's own source is, and second keeps
    // its 1.0.
    for (int buttons : {0, 0x10})
    {
        // Rig, panel and sources are made anew in each pass, since a reset uses up the full-scale
        // maximum.
        MControlTestRig rig;
        rig.Initialize();
        // The handler gets no button state in its parameters, so it is set on the fake system
        // before the call.
        rig.gui.system.buttons = buttons;
        MLock lock;
        MMeters panel;
        panel.lock = &lock;
        LoudLevel first, second;
        Meter meter(MStringT<60>("First"));
        meter.panel = &panel;
        meter.source = &first;
        // The panel knows both sources but the meter only first, so second tells a panel reset
        // from a meter reset.
        panel.sources = {&first, &second};
        panel.meters = {&meter};
        MOnNotifyParams params(nullptr, rig.Window.get());
        meter.OnResetMeters(params);
        // With a lock the panel's reset waits for the feeding side.
        if (buttons == 0)
        {
            EXPECT_DOUBLE_EQ(second.GetMaxValue(), 1.0);
        }
        // Plays the part of the feeding side: the pending reset is carried out here and not in
        // OnResetMeters.
        panel.ApplyRequests();
        EXPECT_DOUBLE_EQ(first.GetMaxValue(), 0.0) << buttons;
        EXPECT_DOUBLE_EQ(second.GetMaxValue(), buttons != 0 ? 1.0 : 0.0) << buttons;
    }
}

} // namespace MMeterBaseTest
