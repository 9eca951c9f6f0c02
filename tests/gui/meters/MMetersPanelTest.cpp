/*
 * Checks how a meter panel limits its channels, stores its settings, decides what is visible and
 * builds its display. The early tests set public fields such as displayCreated by hand, which puts
 * the panel into a state without building controls; the later ones go through CreateDisplay and
 * inspect the controls it makes. Settings loaded before a display exists are kept as a raw element
 * and take effect when the display is built. Field changes reach the controls through UpdateMode
 * or LoadUpdateGUI, so the tests assign first and call one of these before looking.
 */
#include "meters/MMeters.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

#include "core/MControl.h"
#include "core/MControlList.h"
#include "graphs/MGraphEditor.h"
#include "layouts/MLayoutSwitch.h"
#include "pitch/MPitchDetectorFFT.h"
#include "threads/MLock.h"

#include "data/MVariant.h"
#include "meters/MMeterBase.h"
#include "meters/MMeterSources.h"
#include "support/gui/MTestText.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MMetersPanelTest
{

using MTestText::Str;

MStringAndHashT<24> K(char const* text)
{
    return MStringAndHashT<24>(MStringT<24>(text));
}

// A meter without any GUI of its own: it counts its updates, passes values through unconverted and
// stores a single setting, which is enough to see whether the panel reaches it.
class Meter : public MMeters::MMeter
{
public:
    using MMeter::MMeter;
    void InitializeGUI() override {}
    MControl* CreateMeter(MControl&) override { return nullptr; }
    void Update() override { ++updates; }
    int updates = 0;
    double ConvertMeterValue(double value) override { return value; }
    void UpdateMeter(int, double, double) override {}
    // The last argument is the default. A value equal to it is left out of the element, which the
    // test of default settings relies on.
    void Store(MXmlStore& store) override { store.Store("DisplayMaximum", displayMaximum, char(0)); }
};

class Graph : public MMeters::MTimeGraphSingle
{
public:
    using MTimeGraphSingle::MTimeGraphSingle;
};

TEST(MMetersPanel, InitialValues)
{
    MMeters panel;
    EXPECT_EQ(panel.GetChannelCount(), 2);
    EXPECT_EQ(panel.maximumChannels, 8);
    // Zero until Initialize supplies a sample rate; afterwards the value is at least 1.
    EXPECT_EQ(panel.GetSamplesPerPixel(), 0);
    EXPECT_DOUBLE_EQ(panel.secondsPerPixel, 0.005);
    EXPECT_EQ(panel.GetTimeGraphRange(), -40);
    EXPECT_EQ(panel.enabled, 1);
    EXPECT_EQ(panel.shown, 1);
    EXPECT_EQ(panel.mode, 0);
    EXPECT_EQ(panel.timeGraphsStatic, 1);
    EXPECT_EQ(panel.meterDisplayFlags, 2);
    EXPECT_EQ(panel.captionFont, 1);
    EXPECT_EQ(panel.valueFont, 0);
    EXPECT_EQ(panel.valueWidth, 40);
    EXPECT_EQ(panel.captionWidth, 80);
    EXPECT_DOUBLE_EQ(panel.tempo, 120.0);
    EXPECT_EQ(panel.optionFlags, 0x1f);
    for (double guide : panel.guides)
        EXPECT_DOUBLE_EQ(guide, 1.0);
    EXPECT_EQ(Str(panel.keptSettings.GetName()), "Meters");
}

TEST(MMetersPanel, ChannelsAndFirstChannel)
{
    struct Case
    {
        int channels;
        int first;
        int expectedChannels;
        int expectedFirst;
    };
    // The channel count is capped at maximumChannels (8), and the first channel is kept between 0
    // and the channels left over: with 10 channels and 8 displayed, 5 becomes 10 - 8 = 2 and -3
    // becomes 0. With 2 channels nothing is left over, so 4 becomes 0.
    Case const cases[] = {{10, 5, 8, 2}, {10, -3, 8, 0}, {10, 1, 8, 1}, {2, 4, 2, 0}, {1, 0, 1, 0}};
    for (Case const& c : cases)
    {
        MMeters panel;
        // Set while the panel still has its initial two channels. The wish must survive until
        // Initialize brings the real count, or 5 would end up as 0 rather than 2.
        panel.SetFirstChannel(c.first);
        panel.Initialize(c.channels, 48000.0);
        EXPECT_EQ(panel.GetChannelCount(), c.expectedChannels) << c.channels << " " << c.first;
        EXPECT_EQ(panel.GetFirstChannel(), c.expectedFirst) << c.channels << " " << c.first;
    }
}

TEST(MMetersPanel, SamplesPerPixel)
{
    struct Case
    {
        double secondsPerPixel;
        double rate;
        int expected;
    };
    // 0.005 s at 44100 Hz is 220.5 samples and gives 220. Results below one sample, such as 0.441
    // or the 0 of a zero rate, are raised to 1.
    Case const cases[] = {{0.005, 44100.0, 220}, {0.005, 48000.0, 240}, {0.00001, 44100.0, 1}, {0.005, 0.0, 1}};
    for (Case const& c : cases)
    {
        MMeters panel;
        panel.secondsPerPixel = c.secondsPerPixel;
        panel.Initialize(2, c.rate);
        EXPECT_EQ(panel.GetSamplesPerPixel(), c.expected) << c.secondsPerPixel << " " << c.rate;
    }
}

TEST(MMetersPanel, InitializeReachesObjectsFromOneHertz)
{
    MMeters panel;
    Meter meter(MStringT<60>("m"));
    // An arbitrary mark that differs from both the default and the count passed below, so an
    // overwrite shows.
    meter.channelCount = 7;
    panel.meters.push_back(&meter);
    // Below one hertz the panel does not pass the settings on, so the meter keeps its 7.
    panel.Initialize(1, 0.5);
    EXPECT_EQ(meter.channelCount, 7);
    panel.Initialize(1, 48000.0);
    EXPECT_EQ(meter.channelCount, 1);
}

TEST(MMetersPanel, RawElementWithoutDisplay)
{
    MXmlItem loaded(MStringT<60>("DynamicMeters2"));
    loaded.SetAttribute(K("Mode"), MVariant(1));
    loaded.AddSubItem(MStringT<60>("PeakM"))->SetAttribute(K("DisplayMaximum"), MVariant(1));
    MMeters panel;
    {
        MXmlItem before(MStringT<60>("DynamicMeters2"));
        // Saving starts from a cleared element: this leftover must go even though the panel has
        // nothing to write, while the element's name stays.
        before.SetAttribute(K("Stale"), MVariant(3));
        MXmlStore save(before, true);
        panel.Store(save);
        EXPECT_EQ(before.GetAttributeCount(), 0);
        EXPECT_EQ(before.GetSubItemCount(), 0);
        EXPECT_EQ(Str(before.GetName()), "DynamicMeters2");
    }
    MXmlStore load(loaded, false);
    panel.Store(load);
    // Loading without a display only keeps the element: the flag is raised and mode still has its
    // initial 0.
    EXPECT_EQ(panel.settingsPending, 1);
    EXPECT_EQ(panel.mode, 0);
    MXmlItem saved(MStringT<60>("DynamicMeters2"));
    MXmlStore save(saved, true);
    panel.Store(save);
    // Saving in this state hands the kept element back, so settings survive a load and save with
    // no display in between. That includes the child of a meter the panel does not have.
    EXPECT_EQ(saved.GetAttributeCount(), 1);
    EXPECT_EQ(Str(saved.GetAttribute(K("Mode"), MStringT<60>(""))), "1");
    ASSERT_NE(saved.GetExistingSubItem(MStringT<60>("PeakM")), nullptr);
}

TEST(MMetersPanel, DefaultsWriteNothingAndLoadBack)
{
    MMeters panel;
    // Makes Store work on the live fields instead of a kept raw element.
    panel.displayCreated = 1;
    Meter meter(MStringT<60>("Peak L/R"));
    Graph graph(MStringT<60>("Level 2"));
    panel.meters.push_back(&meter);
    panel.timeGraphs.push_back(&graph);
    MXmlItem saved(MStringT<60>("M"));
    {
        MXmlStore save(saved, true);
        panel.Store(save);
    }
    EXPECT_EQ(saved.GetAttributeCount(), 0);
    EXPECT_EQ(saved.GetSubItemCount(), 0);

    // One change each in the panel, a guide, the meter and the graph, so that every one of these
    // storage paths has something to write.
    panel.enabled = 0;
    panel.guides[2] = 0.25;
    meter.displayMaximum = 1;
    graph.visible = 0;
    {
        MXmlStore save(saved, true);
        panel.Store(save);
    }
    EXPECT_EQ(Str(saved.GetAttribute(K("Enabled"), MStringT<60>(""))), "0");
    // Child names are the object's name without the space and the slash, plus M for a meter or T
    // for a time graph. The suffix keeps a meter and a graph of the same name apart.
    EXPECT_NE(saved.GetExistingSubItem(MStringT<60>("PeakLRM")), nullptr);
    EXPECT_NE(saved.GetExistingSubItem(MStringT<60>("Level2T")), nullptr);

    MMeters other;
    other.displayCreated = 1;
    Meter otherMeter(MStringT<60>("Peak L/R"));
    Graph otherGraph(MStringT<60>("Level 2"));
    other.meters.push_back(&otherMeter);
    other.timeGraphs.push_back(&otherGraph);
    // Neither of these two settings is in the saved element, as they were at their defaults when
    // it was written. Loading must therefore put the defaults back rather than leave 5.0 and 0.01
    // standing.
    other.guides[0] = 5.0;
    other.secondsPerPixel = 0.01;
    MXmlStore load(saved, false);
    other.Store(load);
    EXPECT_EQ(other.enabled, 0);
    EXPECT_DOUBLE_EQ(other.guides[0], 1.0);
    EXPECT_DOUBLE_EQ(other.guides[2], 0.25);
    EXPECT_DOUBLE_EQ(other.secondsPerPixel, 0.005);
    EXPECT_EQ(otherMeter.displayMaximum, 1);
    EXPECT_EQ(otherGraph.visible, 0);

    // A missing graph child restores the graph's defaults; a guide child
    // with "value" wins over the attribute.
    MXmlItem bare(MStringT<60>("M"));
    // Guide 1 is given twice, as attribute 0.5 and as child value 0.75; the child is the one that
    // must arrive.
    bare.SetAttribute(K("Guide1"), MVariant(0.5));
    bare.AddSubItem(MStringT<60>("Guide1"))->SetAttribute(K("value"), MVariant(0.75));
    MXmlStore loadBare(bare, false);
    other.Store(loadBare);
    // Enabled is absent from the bare element, so the 0 from the previous load goes back to 1.
    EXPECT_EQ(other.enabled, 1);
    EXPECT_EQ(otherGraph.visible, 1);
    EXPECT_DOUBLE_EQ(other.guides[1], 0.75);
}

TEST(MMetersPanel, Visibility)
{
    Meter meter(MStringT<60>("m"));
    Graph graph(MStringT<60>("g"));
    MMeters panel;
    EXPECT_FALSE(panel.IsMeterVisible(meter));
    EXPECT_FALSE(panel.IsTimeGraphVisible(graph));
    panel.displayCreated = 1;
    // With a display but no panelControl the mode does not yet hold graphs back: both are visible
    // in mode 0.
    EXPECT_TRUE(panel.IsMeterVisible(meter));
    EXPECT_TRUE(panel.IsTimeGraphVisible(graph));
    MControl* const someControl = reinterpret_cast<MControl*>(&panel);
    panel.panelControl = someControl;
    struct Case
    {
        char mode;
        char hidden;
        bool meterFed;
        bool graphFed;
    };
    // processHiddenGraphs works in one direction: it keeps graphs fed while the meters are on
    // display, but does not feed meters in mode 1.
    Case const cases[] = {{0, 0, true, false}, {0, 1, true, true}, {1, 0, false, true}, {1, 1, false, true}};
    for (Case const& c : cases)
    {
        panel.mode = c.mode;
        panel.processHiddenGraphs = c.hidden;
        EXPECT_EQ(panel.IsMeterVisible(meter), c.meterFed) << int(c.mode) << int(c.hidden);
        EXPECT_EQ(panel.IsTimeGraphVisible(graph), c.graphFed) << int(c.mode) << int(c.hidden);
    }
    // The loop ends in mode 1, where the graph was visible, so it is the freeze that turns it off
    // here.
    panel.frozen = 1;
    EXPECT_FALSE(panel.IsMeterVisible(meter));
    EXPECT_FALSE(panel.IsTimeGraphVisible(graph));
    panel.frozen = 0;
    panel.shown = 0;
    EXPECT_FALSE(panel.IsTimeGraphVisible(graph));
    // An external display counts in place of shown, which is still 0.
    panel.externalDisplay = 1;
    EXPECT_TRUE(panel.IsTimeGraphVisible(graph));
}

TEST(MMetersPanel, UpdateRefreshesOnlyWhenShown)
{
    Meter meter(MStringT<60>("m"));
    MMeters panel;
    panel.meters.push_back(&meter);
    // Neither an uninitialized panel nor an initialized one without a display passes the update on
    // to its meters.
    panel.Update();
    panel.Initialize(2, 48000.0);
    panel.Update();
    EXPECT_EQ(meter.updates, 0);
    panel.displayCreated = 1;
    panel.Update();
    EXPECT_EQ(meter.updates, 1);
    panel.frozen = 1;
    panel.Update();
    EXPECT_EQ(meter.updates, 1);
}

} // namespace MMetersPanelTest

namespace MMetersPanelTest
{

// A block loop feeding a source while the GUI thread resets the meters and
// switches modes: the block never finds the panel lock held (it would skip
// its metering) and every block runs.
TEST(MMetersPanel, ResetsAndModeSwitchesNeverBlockTheFeedingSide)
{
    MLock lock;
    MMeters panel;
    panel.lock = &lock;
    MMeters::MSourceSingleValueMultiChannelMaximize source;
    panel.AddSource(source);
    panel.Initialize(2, 48000.0);
    // A display put together by hand: the switch gets the strip first and the editor second, so
    // UpdateMode has two real pages to change between.
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    MControl strip(window, MStringT<60>("Strip"));
    MControl editor(window, MStringT<60>("Editor"));
    auto* const layoutSwitch = new MLayoutSwitch(window);
    layoutSwitch->Add(strip);
    layoutSwitch->Add(editor);
    panel.layoutSwitch = layoutSwitch;
    panel.panelControl = &window;
    panel.meterStrip = &strip;
    panel.displayCreated = 1;

    std::atomic<bool> done{false};
    std::atomic<int> blocks{0}, waits{0};
    std::thread audio(
        [&]
        {
            std::vector<float> block(64, 0.5f);
            float* data[] = {block.data(), block.data()};
            while (!done.load())
            {
                // The lock is only probed here. A false result means the GUI side holds it, and is
                // counted as a block that would have lost its metering.
                if (!lock.Enter(false))
                {
                    ++waits;
                    continue;
                }
                // Released before the work starts, so the feeding itself runs without the lock.
                lock.Exit();
                // Requests left by the GUI thread are taken here, ahead of the samples, so the
                // source is reset on the thread that feeds it and not in the middle of a block.
                panel.ApplyRequests();
                source.ProcessChannels(data, 64, 2);
                ++blocks;
            }
        });
    for (int i = 0; i < 1000; ++i)
    {
        panel.Reset();
        panel.mode = char(i & 1);
        panel.UpdateMode();
    }
    // Let the feeding side take the last requests.
    while (blocks.load() < 2)
        std::this_thread::yield();
    // The block running now may have taken its requests before the last Reset. Waiting for two
    // more settles it: if 10 are done, block 11 may have begun too early, but block 12 began after
    // the final request.
    int const before = blocks.load();
    while (blocks.load() < before + 2)
        std::this_thread::yield();
    done = true;
    // The panel and the source are used from this thread again below, so the feeding thread has to
    // be finished first.
    audio.join();
    EXPECT_EQ(waits.load(), 0);
    EXPECT_GT(blocks.load(), 0);
    panel.ApplyRequests();
    source.Reset();
}

} // namespace MMetersPanelTest

namespace MMetersPanelTest
{

TEST(MMetersPanel, DisplayBuilderAppliesPendingSettings)
{
    MXmlItem loaded(MStringT<60>("DynamicMeters2"));
    loaded.SetAttribute(K("Mode"), MVariant(1));
    loaded.SetAttribute(K("Enabled"), MVariant(0));
    MMeters panel;
    Meter meter(MStringT<60>("Peak"));
    panel.AddMeter(meter);
    Graph graph(MStringT<60>("Peak"));
    panel.AddTimeGraph(graph);
    MXmlStore load(loaded, false);
    panel.Store(load);
    EXPECT_EQ(panel.enabled, 1) << "kept raw until a display exists";
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    // Building the display is what applies the kept element: mode and enabled change here, and the
    // pending flag drops.
    MControl& area = panel.CreateDisplay(window);
    EXPECT_EQ(&area, panel.panelControl);
    EXPECT_EQ(panel.displayCreated, 1);
    EXPECT_EQ(panel.settingsPending, 0);
    EXPECT_EQ(panel.mode, 1);
    EXPECT_EQ(panel.enabled, 0);
    ASSERT_NE(panel.meterStrip, nullptr);
    ASSERT_NE(panel.graphEditor, nullptr);
    // The drawn graph points at the time graph's own data rather than holding a second list.
    EXPECT_EQ(graph.graph.list, &graph.timeData);
    EXPECT_EQ(&panel.CreateDisplay(window), &area) << "built once";
}

} // namespace MMetersPanelTest

namespace MMetersPanelTest
{

// The power of two nearest 85.3 ms of samples, and the detector's fixed
// settings; nothing without pitch detection available.
TEST(MMetersPanel, PitchDetectorSettings)
{
    struct Case
    {
        double rate;
        int size;
    };
    // 44100 Hz gives 3763.2 samples, which is 332.8 from 4096 and 1715.2 from 2048, so 4096 wins.
    // 96000 Hz gives 8192 exactly.
    Case const cases[] = {{44100.0, 4096}, {48000.0, 4096}, {96000.0, 8192}, {22050.0, 2048}};
    for (Case const& c : cases)
    {
        EXPECT_EQ(MMeters::PitchFFTSize(c.rate), c.size) << c.rate;
        MMeters panel;
        // Makes pitch detection available; without it Initialize leaves the detector untouched, as
        // the end of this test shows.
        panel.featureFlags = 1;
        panel.pitchDetector = std::make_unique<MPitchDetectorFFT>();
        panel.Initialize(2, c.rate);
        MPitchDetectorFFT const& reader = *panel.pitchDetector;
        EXPECT_EQ(reader.frameSize, c.size) << c.rate;
        // The reader and the detector inside it must agree on the frame size, so both are checked.
        EXPECT_EQ(reader.pitch.frameSize, c.size) << c.rate;
        EXPECT_DOUBLE_EQ(reader.overlap, 0.8);
        EXPECT_DOUBLE_EQ(reader.pitch.sampleRate, c.rate);
        EXPECT_DOUBLE_EQ(reader.pitch.gate, 0.001);
        EXPECT_DOUBLE_EQ(reader.pitch.stabilizationTime, 0.001);
        EXPECT_DOUBLE_EQ(reader.pitch.speed, 0.75);
        EXPECT_DOUBLE_EQ(reader.pitch.lowestFrequency, 20.0);
        EXPECT_EQ(reader.fillPosition, 0);
    }
    // Ties go to the smaller power: 3 lies as far from 2 as from 4.
    EXPECT_EQ(MMeters::PitchFFTSize(3.0 / 0.08533333333333333), 2);
    // 6 lies midway between 4 and 8, so the smaller power is taken again.
    EXPECT_EQ(MMeters::PitchFFTSize(6.0 / 0.08533333333333333), 4);
    MMeters panel;
    panel.pitchDetector = std::make_unique<MPitchDetectorFFT>();
    panel.Initialize(2, 48000.0);
    EXPECT_EQ(panel.pitchDetector->frameSize, 0) << "pitch detection not available";
}

// A display destroyed with its parent is not handed out again: the next
// CreateDisplay builds a new one with the settings the old one showed, and
// until then nothing follows a pointer into the gone controls.
TEST(MMetersPanel, ADestroyedDisplayIsBuiltAgainWithItsSettings)
{
    MMeters panel;
    Meter meter(MStringT<60>("Peak"));
    panel.AddMeter(meter);
    Graph graph(MStringT<60>("Peak"));
    panel.AddTimeGraph(graph);
    panel.Initialize(2, 48000.0);
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    // Allocated separately because the test deletes it midway, taking the display below it along.
    auto* const host = new MControl(window, MStringT<60>("Host"));
    panel.CreateDisplay(*host);
    panel.enabled = 0;
    panel.mode = 1;
    panel.guides[2] = 0.5;
    panel.UpdateMode();
    delete host;
    EXPECT_EQ(panel.panelControl, nullptr);
    EXPECT_EQ(panel.meterStrip, nullptr);
    EXPECT_EQ(panel.graphEditor, nullptr);
    EXPECT_EQ(panel.layoutSwitch, nullptr);
    // With the display gone these three must cope with null control pointers.
    panel.Update();
    panel.UpdateMode();
    panel.LoadUpdateGUI();
    // Changes made while no display exists do not last: the next CreateDisplay puts back what the
    // old display had when it was destroyed.
    panel.enabled = 1;
    panel.mode = 0;
    panel.guides[2] = 1.0;
    MControl& again = panel.CreateDisplay(window);
    EXPECT_EQ(&again, panel.panelControl);
    EXPECT_EQ(again.Parent, &window) << "a new display under the new parent";
    ASSERT_NE(panel.graphEditor, nullptr);
    EXPECT_EQ(panel.graphEditor->Parent, &again);
    EXPECT_EQ(panel.enabled, 0) << "the settings the old display showed";
    EXPECT_EQ(panel.mode, 1);
    EXPECT_DOUBLE_EQ(panel.guides[2], 0.5);
    EXPECT_EQ(&panel.CreateDisplay(window), &again) << "and once per display";
}

// The enable controls follow enabled; the graph-mode controls need enabled
// and the graph editor's mode.
TEST(MMetersPanel, EnableAndGraphModeControls)
{
    struct Case
    {
        char enabled;
        char mode;
        bool enableControls;
        bool graphControls;
    };
    // The graph controls need both conditions, so disabling the panel switches them off in mode 1
    // as well.
    Case const cases[] = {{1, 0, true, false}, {1, 1, true, true}, {0, 1, false, false}, {0, 0, false, false}};
    MMeters panel;
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    panel.CreateDisplay(window);
    MControl modeButton(window, MStringT<60>("ModeButton"));
    MControl speed(window, MStringT<60>("Speed"));
    MControl range(window, MStringT<60>("Range"));
    panel.enableControls[0] = &modeButton;
    panel.graphModeControls.Add(speed);
    panel.graphModeControls.Add(range);
    for (Case const& c : cases)
    {
        panel.enabled = c.enabled;
        panel.mode = c.mode;
        panel.UpdateMode();
        EXPECT_EQ(modeButton.IsEnabled(), c.enableControls) << int(c.enabled) << int(c.mode);
        EXPECT_EQ(speed.IsEnabled(), c.graphControls) << int(c.enabled) << int(c.mode);
        EXPECT_EQ(range.IsEnabled(), c.graphControls) << int(c.enabled) << int(c.mode);
    }
    // The three controls were declared after the panel and are destroyed before it, so it must let
    // go of their pointers first.
    panel.enableControls[0] = nullptr;
    panel.graphModeControls.Clear();
}

// Each level axis with a type gives the editor's matching Y axis its
// renderer, range and read-out; type 0 turns the axis off.
TEST(MMetersPanel, LevelAxesOnTheGraphEditor)
{
    MMeters panel;
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    panel.CreateDisplay(window);
    MGraphEditor& editor = *panel.graphEditor;
    // Entry 0 drives the Y axis and entry 1 the second one. Type 4 spans -48 to 48 and type 6
    // spans -40 to 0, as checked below.
    panel.levelAxes[0].type = 4;
    panel.levelAxes[1].type = 6;
    panel.LoadUpdateGUI();
    EXPECT_TRUE(editor.HasFlag(MGraphEditor::AxisY));
    EXPECT_TRUE(editor.HasFlag(MGraphEditor::AxisY2));
    EXPECT_EQ(editor.yAxis, &panel.levelAxes[0]);
    EXPECT_EQ(editor.y2Axis, &panel.levelAxes[1]);
    EXPECT_DOUBLE_EQ(editor.rangeMinY, -48.0);
    EXPECT_DOUBLE_EQ(editor.rangeMaxY, 48.0);
    EXPECT_DOUBLE_EQ(editor.range2MinY, -40.0);
    EXPECT_DOUBLE_EQ(editor.range2MaxY, 0.0);
    // Turning one axis off clears its own flag and leaves the other axis in place.
    panel.levelAxes[1].type = 0;
    panel.LoadUpdateGUI();
    EXPECT_TRUE(editor.HasFlag(MGraphEditor::AxisY));
    EXPECT_FALSE(editor.HasFlag(MGraphEditor::AxisY2));
}

// Applying the settings makes the meter strip's window work out its default
// and minimal sizes again (new meters may have changed them).
TEST(MMetersPanel, LoadUpdateGuiSizesTheStripWindowAgain)
{
    MMeters panel;
    MControl root;
    MControl window(root, MStringT<60>("Window"));
    panel.CreateDisplay(window);
    // The flag is watched on this window, so the strip has to belong to it for the checks to mean
    // anything.
    ASSERT_EQ(panel.meterStrip->Window, &window);
    // Set by hand as if the sizes were already known; the call must clear it so they are worked
    // out again. It is set once more below because UpdateMode has to do the same by itself.
    window.Set(MControl::ControlFlag::MinimalSizeDetected, true);
    panel.LoadUpdateGUI();
    EXPECT_FALSE(window.Has(MControl::ControlFlag::MinimalSizeDetected));
    window.Set(MControl::ControlFlag::MinimalSizeDetected, true);
    panel.UpdateMode();
    EXPECT_FALSE(window.Has(MControl::ControlFlag::MinimalSizeDetected));
}

// The four guide lines are bound to the guide values.
TEST(MMetersPanel, GuideLinesBoundToGuides)
{
    // The lines hold the addresses of the guides from construction on, so a changed guide needs no
    // copying to reach its line.
    MMeters panel;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(panel.guideLines[i].value, &panel.guides[i]) << i;
}

} // namespace MMetersPanelTest
