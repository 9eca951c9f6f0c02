// The static equalizer's response curves, frequency areas and audition on a
// graph editor of the headless rig. The curve's value against the analytic
// section responses of make_equalizer_response_fixtures.py, its painted rows
// against make_equalizer_graph_fixtures.py (serial and parallel, 48 and
// 32 kHz), the snapshot's rules, the channel switches and a cut's corner;
// the areas' rows with MaximizeRows; the audition's events as a table.
#include "equalizer/MEqualizerGraphs.h"

#include "equalizer/MDynamicEqProcessor.h"
#include "equalizer/MEqualizerProcessor.h"
#include "bitmap/MBitmap.h"
#include "drawer/MDrawerToMBitmap.h"
#include "events/MSystemEventParams.h"
#include "files/MPathFormat.h"
#include "geometry/MPolygon.h"
#include "graphs/MGraphEditor.h"
#include "runtime/MModule.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "text/MLocale.h"
#include "threads/MLock.h"
#include "threads/MSynchronizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

namespace MEqualizerGraphsTest
{
using V = MVector2DT<int>;
using P = MVector2DT<double>;
using Eq = MEqualizerProcessor<0>;

// One band of a response case, in fixture units: Hz, dB and Q. Configure turns these into the
// logarithmic position and width that a band point stores, and reads the int switches as zero for
// off.
struct ResponseBand
{
    int type;
    double hz;
    double gain;
    double q;
    int order;
    double depth;
    int count;
    double semitones;
    int linear;
    // A bit mask in which bit k turns harmonic switch k off. The value 5, binary 101, switches off
    // harmonics 0 and 2 and leaves the others on.
    unsigned switchesOff;
    int left;
    int right;
    int enabled;
    int mute;
};

struct ResponseCase
{
    const char* name;
    double rate;
    int channel;
    double frequencyFactor;
    double dryWet;
    // Index of the soloed band. A negative value means no solo, and Configure then leaves
    // auto-listen disabled.
    int solo;
    int listening;
    double listenHz;
    double listenQ;
    int bandCount;
    ResponseBand bands[6];
    int sections;
    // Hz, converted with log10 before the graph is asked. Just the first ResponsePointCount
    // entries of this array and of the expected values in dB are read.
    double frequencies[40];
    double expected[40];
};

#include "MEqualizerResponseFixtures.inc"

struct GraphBand
{
    int type;
    double hz;
    double gain;
    double q;
};

struct GraphCase
{
    const char* name;
    double rate;
    int mode;
    int bandCount;
    GraphBand bands[3];
    int sections;
    // Expected height of the curve in each column, in pixels down from the top edge of the field,
    // so a louder response has a smaller row.
    double rows[201];
};

#include "MEqualizerGraphFixtures.inc"

// Writes a band from Hz, dB and Q and puts the remaining switches at neutral, so that nothing from
// a default layout adds stages or harmonics. 1000 Hz is stored as X = 3. It does not rebuild;
// callers take the processing copies and request a rebuild afterwards.
void SetBand(Eq& eq, int index, int type, double hz, double gain, double q)
{
    MEqualizerBandPoint& band = eq.GetBandPoint(index);
    band.type = type;
    band.X = std::log10(hz);
    band.Y = gain;
    band.width = MEqualizerBandPoint::QToWidth(q);
    band.order = 0;
    band.harmonicsDepth = 0.0;
    band.left = true;
    band.right = true;
    band.Enabled = true;
    band.mute = false;
}

void Configure(Eq& eq, const ResponseCase& c)
{
    for (int i = 0; i < c.bandCount; ++i)
    {
        const ResponseBand& b = c.bands[i];
        MEqualizerBandPoint& band = eq.GetBandPoint(i);
        // SetBand comes first because it resets order, harmonic depth, channels and mute. Called
        // after the lines below, it would wipe out the case's own values.
        SetBand(eq, i, b.type, b.hz, b.gain, b.q);
        band.order = b.order;
        band.harmonicsDepth = b.depth;
        band.harmonicsMaxCount = b.count;
        band.harmonicsSemitones = b.semitones;
        band.harmonicsLinear = b.linear != 0;
        for (int k = 0; k < MEqualizerBandPoint::HarmonicSwitchCount; ++k)
            band.harmonicsEnabled[k] = (b.switchesOff >> k & 1u) ? 0 : 1;
        band.left = b.left != 0;
        band.right = b.right != 0;
        band.Enabled = b.enabled != 0;
        band.mute = b.mute != 0;
    }
    eq.frequencyFactor = c.frequencyFactor;
    eq.dryWet = static_cast<float>(c.dryWet);
    eq.autoListenEnabled = c.solo >= 0 ? 1 : 0;
    eq.autoListenBand = c.solo;
    eq.listening = static_cast<char>(c.listening);
    eq.listenFrequency = c.listenHz;
    eq.listenWidth = MEqualizerBandPoint::QToWidth(c.listenQ);
    // The copies are taken once all bands are written and before the rebuild is requested, so that
    // the section list is made from this case's settings.
    eq.TakeProcessingCopies();
    eq.RequestInitialize();
}

// A synchronizer that can never be entered.
struct Refusing : MSynchronizer
{
    bool Enter(bool, int, bool) override { return false; }
    void Exit(int) override {}
};

// An equalizer of bandCount disabled bands at rate.
struct Equalizer
{
    // Builds the equalizer in the order it needs: bands first, then the lock, then the rate, and
    // the graphs are bound last. The default layout can leave a band enabled, so all are disabled
    // and a test starts from an empty list.
    Equalizer(int bandCount, double rate, char parallelAllowed = 0)
    {
        eq.Create(module, bandCount, parallelAllowed);
        eq.SetSynchronizer(&lock);
        for (int i = 0; i < bandCount; ++i)
            eq.GetBandPoint(i).Enabled = false;
        eq.TakeProcessingCopies();
        // A rate of 0 skips the set-up, which gives the state of an equalizer that has been
        // created but does not know its rate yet.
        if (rate > 0)
            eq.Setup(2, rate);
        graphs.Bind(eq, &bandFlags);
    }
    // Members are destroyed in reverse order, so the graphs go before the equalizer they are bound
    // to, and the equalizer goes before its lock and module.
    MModule module;
    MLock lock;
    Eq eq;
    MEqualizerGraphs graphs;
    // Bit 0x4000 is set at the start, so finding it cleared after a paint shows that the paint did
    // it.
    std::uint16_t bandFlags = 0x7b3f;
};

// Records the curve operations with their points, and outlines.
struct Recorder : MRecordingDrawer
{
    using MRecordingDrawer::MRecordingDrawer;
    void PaintHorizontalPolyLine(MPolygonT<P>& points, MLineParams const& params, V const&) override
    {
        // The earlier points are dropped, so the recorder holds the curve of the latest paint and
        // its size can be compared with the column count.
        line.clear();
        for (int i = 0; i < points.GetCount(); ++i)
            line.push_back(points[i]);
        lineColour = params.Color;
    }
    void PaintHorizontalGraph(MPolygonT<P>&, int base, MColor color, MColor, MColorOp::Enum, V const&) override
    {
        baseline = base;
        fillColour = color;
    }
    void Rectangle(MRectT<int> r, MColor c, MColorOp::Enum) override
    {
        // Outlines join the same call list as the inherited records, under their own kind, so that
        // Of("outline") can pick them out.
        MRecordedCall call;
        call.kind = "outline";
        call.dest = r;
        call.colour = c;
        calls.push_back(call);
    }
    std::vector<P> line;
    // Starts at a row that no expected 0 dB line has, so a paint without a fill fails the
    // comparison.
    int baseline = -1;
    MColor lineColour, fillColour;
};

// A graph editor whose field is width x height pixels.
struct Scene
{
    // The field's size follows from the editor's layout and cannot be set directly. The editor is
    // laid out with a rough size, its field is measured, and the difference is added. If 101
    // columns are wanted and the field comes out 181 wide, the editor's width changes by -80.
    Scene(int width, int height) : rig(V{width + 200, height + 200})
    {
        rig.LoadFonts();
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {width + 100, height + 100};
        rig.Initialize();
        // The field's right and bottom edges are inclusive, hence the + 1 when its width and
        // height are measured.
        editor->Size.x += width - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += height - (editor->field.y2 - editor->field.y1 + 1);
        // A second layout makes the field follow the corrected size. Without it the tests would
        // read the field of the first guess.
        rig.Window->InitializeAllControls();
    }
    Recorder Drawer() { return Recorder(*editor->GetWindowStyle(), editor, 0); }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
};

TEST(EqualizerShapeGraph, ReadsTheAnalyticSectionResponses)
{
    for (const ResponseCase& c : ResponseCases)
    {
        SCOPED_TRACE(c.name);
        Equalizer e(c.bandCount, c.rate);
        Configure(e.eq, c);
        // Channel 2 is a left channel too.
        MEqualizerGraphs::ShapeGraph& graph = e.graphs.shapeGraphs[c.channel % 2];
        // The graph is picked by parity but given the real channel number, so a case for channel 2
        // runs on graph 0 with channel 2 set.
        graph.channel = c.channel;
        graph.TakeSnapshot();
        // The snapshot's count equals the whole section list, including sections switched off for
        // this graph's channel.
        EXPECT_EQ(graph.sectionCount, e.eq.GetFilterCount());
        for (int k = 0; k < ResponsePointCount; ++k)
        {
            double const v = graph.GetValue(std::log10(c.frequencies[k]));
            // The tolerance is relative above 1 dB: an expected -60 dB allows 6e-5, an expected
            // 0.2 dB allows 1e-6. Below -150 dB rounding dominates the response, so the value must
            // just be very low.
            if (c.expected[k] >= -150.0)
                EXPECT_NEAR(v, c.expected[k], 1e-6 * std::max(1.0, std::abs(c.expected[k]))) << c.frequencies[k];
            else
                EXPECT_LT(v, -120.0) << c.frequencies[k];
        }
    }
}

TEST(EqualizerShapeGraph, PaintsTheExpectedRowsInSeriesAndInParallel)
{
    Scene s(GraphColumns, GraphRows);
    for (const GraphCase& c : GraphCases)
    {
        SCOPED_TRACE(c.name);
        Equalizer e(c.bandCount, c.rate, c.mode != 0 ? 1 : 0);
        e.eq.parallelMode = c.mode;
        for (int i = 0; i < c.bandCount; ++i)
            SetBand(e.eq, i, c.bands[i].type, c.bands[i].hz, c.bands[i].gain, c.bands[i].q);
        e.eq.TakeProcessingCopies();
        e.eq.RequestInitialize();
        MEqualizerGraphs::ShapeGraph& graph = e.graphs.shapeGraphs[0];
        // The graph is a member of e, which ends with this pass of the loop, while the editor
        // serves all cases. The link is therefore taken apart again at the end of the pass.
        s.editor->AddGraph(graph, 1);
        s.editor->ActualiseState();
        Recorder drawer = s.Drawer();
        graph.Paint(*s.editor, drawer);
        EXPECT_EQ(graph.sectionCount, c.sections);
        MRectT<int> const f = s.editor->field;
        ASSERT_EQ(int(drawer.line.size()), GraphColumns);
        // The curve has one point per pixel column, starting at the field's left edge, which lets
        // the fixture rows be compared by index.
        for (int i = 0; i < GraphColumns; ++i)
        {
            EXPECT_DOUBLE_EQ(drawer.line[i].x, f.x1 + i);
            EXPECT_NEAR(drawer.line[i].y - f.y1, c.rows[i], 0.02) << i;
        }
        // The 0 dB line is the middle row of the field; a field of 101 rows would have it at row
        // 50.
        EXPECT_EQ(drawer.baseline, f.y1 + (GraphRows - 1) / 2) << "filled to the 0 dB row";
        MColor const colour = graph.GetColorValue(*s.editor, drawer);
        EXPECT_EQ(drawer.lineColour, colour);
        // The fill takes the curve's colour at 0.4 of its alpha, cut to a whole number: an alpha
        // of 200 becomes 80.
        EXPECT_EQ(drawer.fillColour.A, int(0.4f * colour.A));
        // Both sides of the link are cleared before e is destroyed, so the editor does not keep a
        // graph that is gone and the graph does not keep the editor.
        s.editor->graphs.Clear(true);
        graph.editor = nullptr;
    }
}

// What the software drawer makes of colour blended over background.
MColor Blend(MColor background, MColor color)
{
    MBitmap bitmap(V{1, 1});
    MDrawerToMBitmap drawer(&bitmap);
    // The background is copied in first, not blended, so the bitmap's initial content has no
    // influence. Rectangle edges are inclusive, so four zeros cover the single pixel.
    drawer.FillRectangle({0, 0, 0, 0}, background, MColorOp::Copy);
    drawer.FillRectangle({0, 0, 0, 0}, color, MColorOp::AlphaBlend);
    return MColor(bitmap.Pixels[0], bitmap.Pixels[1], bitmap.Pixels[2], bitmap.Pixels[3]);
}

TEST(EqualizerShapeGraph, PaintsTheFillBetweenTheExpectedCurveAndTheZeroRow)
{
    // Probes of the software picture, placed by the expected rows: inside
    // the fill (three pixels clear of the curve and of the 0 dB row) the
    // picture is the fill blended over the empty field; five pixels beyond
    // the curve it is the empty field.
    for (const GraphCase& c : {GraphCases[0], GraphCases[1]})
    {
        SCOPED_TRACE(c.name);
        Scene s(GraphColumns, GraphRows);
        s.rig.Clear = MColor(0, 0, 0, 255);
        s.rig.Paint();
        MRectT<int> const f = s.editor->field;
        // The field is given relative to the editor, and Pixel reads window coordinates, so the
        // editor's position in the window is added.
        V const origin{s.editor->WindowPosition.x + f.x1, s.editor->WindowPosition.y + f.y1};
        // The picture before the graph is added, row by row, so pixel (x, y) is at y *
        // GraphColumns + x. It has to be captured before AddGraph, since it serves as the
        // background for each probe.
        std::vector<MColor> empty;
        for (int y = 0; y < GraphRows; ++y)
            for (int x = 0; x < GraphColumns; ++x)
                empty.push_back(s.rig.Pixel(origin.x + x, origin.y + y));
        Equalizer e(c.bandCount, c.rate, c.mode != 0 ? 1 : 0);
        e.eq.parallelMode = c.mode;
        for (int i = 0; i < c.bandCount; ++i)
            SetBand(e.eq, i, c.bands[i].type, c.bands[i].hz, c.bands[i].gain, c.bands[i].q);
        e.eq.TakeProcessingCopies();
        e.eq.RequestInitialize();
        MEqualizerGraphs::ShapeGraph& graph = e.graphs.shapeGraphs[0];
        s.editor->AddGraph(graph, 1);
        s.editor->ActualiseState();
        s.rig.Paint();
        Recorder colours = s.Drawer();
        MColor fill = graph.GetColorValue(*s.editor, colours);
        fill.A = std::uint8_t(0.4f * fill.A);
        double const zero = (GraphRows - 1) / 2;
        // These count the probes taken. The checks inside the loop are conditional, so without the
        // two minimum counts the test could pass without having looked at a pixel.
        int inside = 0, outside = 0;
        for (int i = 1; i + 1 < GraphColumns; ++i)
        {
            // The extremes over three neighbouring columns keep the probes clear of a steep curve
            // that crosses several rows within one column. Rows grow downwards, so lo is the
            // higher point on screen.
            double const lo = std::min({c.rows[i - 1], c.rows[i], c.rows[i + 1]});
            double const hi = std::max({c.rows[i - 1], c.rows[i], c.rows[i + 1]});
            auto pixel = [&](int y)
            {
                return s.rig.Pixel(origin.x + i, origin.y + y);
            };
            auto before = [&](int y)
            {
                return empty[std::size_t(y * GraphColumns + i)];
            };
            // The curve lies above the 0 dB row with room for a probe. With the zero row at 50 and
            // hi at 20.4, row 24 must be filled; with lo at 19.6, row 14 must be empty. With hi at
            // 45 the column is skipped, since 48 is past 47.
            if (hi + 3 <= zero - 3)
            {
                int const y = int(std::ceil(hi + 3));
                EXPECT_EQ(pixel(y), Blend(before(y), fill)) << i << " " << y;
                ++inside;
                int const above = int(std::floor(lo - 5));
                if (above >= 0)
                {
                    EXPECT_EQ(pixel(above), before(above)) << i << " " << above;
                    ++outside;
                }
            }
            else if (lo - 3 >= zero + 3)
            {
                // The mirrored case of a cut: the fill hangs from the 0 dB row down to the curve,
                // so the filled probe sits above lo and the empty one below hi.
                int const y = int(std::floor(lo - 3));
                EXPECT_EQ(pixel(y), Blend(before(y), fill)) << i << " " << y;
                ++inside;
                int const below = int(std::ceil(hi + 5));
                if (below < GraphRows)
                {
                    EXPECT_EQ(pixel(below), before(below)) << i << " " << below;
                    ++outside;
                }
            }
        }
        EXPECT_GT(inside, 40);
        EXPECT_GT(outside, 20);
    }
}

TEST(EqualizerShapeGraph, KeepsItsLastCopyUntilTheEqualizerHasARate)
{
    Equalizer e(1, 0);
    MEqualizerGraphs::ShapeGraph& graph = e.graphs.shapeGraphs[0];
    EXPECT_EQ(graph.nyquistLog, 0.0);
    EXPECT_EQ(graph.GetValue(3.0), -200.0) << "flat at the bottom before the first snapshot";
    EXPECT_FLOAT_EQ(graph.fillAlpha, 0.4f);
    // Without a rate the snapshot takes nothing over, so the curve stays at the bottom and the
    // pending change is not used up.
    graph.TakeSnapshot();
    EXPECT_EQ(graph.GetValue(3.0), -200.0);
    EXPECT_TRUE(e.eq.IsChanged()) << "the change waits for a later paint";

    e.eq.Setup(2, 32000.0);
    SetBand(e.eq, 0, MFilterType::Peak, 1000.0, 6.0, 1.0);
    e.eq.TakeProcessingCopies();
    e.eq.RequestInitialize();
    graph.TakeSnapshot();
    EXPECT_FALSE(e.eq.IsChanged());
    EXPECT_NEAR(graph.nyquistLog, std::log10(16000.0), 1e-12);
    EXPECT_NEAR(graph.GetValue(3.0), 6.0, 1e-6) << "the peak's gain at its centre";
    // From half the rate upwards the curve reports the bottom value, while 1 Hz below that it
    // still gives the real response, close to 0 dB here.
    EXPECT_EQ(graph.GetValue(std::log10(16000.0)), -200.0);
    EXPECT_GT(graph.GetValue(std::log10(15999.0)), -1.0);

    // A synchronizer that refuses ends the step: the last copy stays.
    e.eq.GetBandPoint(0).Y = -6.0;
    e.eq.TakeProcessingCopies();
    Refusing refusing;
    // With this synchronizer neither the rebuild nor the snapshot can enter, so the new gain of -6
    // dB stays pending and the curve keeps showing 6 dB.
    e.eq.SetSynchronizer(&refusing);
    e.eq.RequestInitialize();
    graph.TakeSnapshot();
    EXPECT_NEAR(graph.GetValue(3.0), 6.0, 1e-6);
    // A busy one is waited for.
    e.eq.SetSynchronizer(&e.lock);
    e.lock.Enter();
    // The snapshot needs its own thread because this one holds the lock and has to release it. No
    // further rebuild is requested, so the pending -6 dB must reach the curve through this
    // snapshot.
    std::thread other([&] { graph.TakeSnapshot(); });
    // The pause gives the other thread time to arrive at the lock. If it arrives later it finds
    // the lock free, and the result is the same.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    e.lock.Exit(1);
    other.join();
    EXPECT_NEAR(graph.GetValue(3.0), -6.0, 1e-6);
}

TEST(EqualizerShapeGraph, FollowsTheChannelSwitchesAndTheCuts)
{
    Equalizer e(1, 48000.0);
    SetBand(e.eq, 0, MFilterType::Peak, 1000.0, 6.0, 1.0);
    e.eq.GetBandPoint(0).left = false;
    e.eq.TakeProcessingCopies();
    e.eq.RequestInitialize();
    for (auto& graph : e.graphs.shapeGraphs)
        graph.TakeSnapshot();
    EXPECT_NEAR(e.graphs.shapeGraphs[0].GetValue(3.0), 0.0, 1e-9) << "not on the left channel";
    EXPECT_NEAR(e.graphs.shapeGraphs[1].GetValue(3.0), 6.0, 1e-6);

    // A Butterworth high-pass of two sections is 3.01 dB down at its corner.
    e.eq.GetBandPoint(0).Enabled = false;
    e.eq.ActivateHP();
    // The corner is stored as a logarithm: 3.0 is 1000 Hz. The checks below read the curve at the
    // corner, a decade under it at 100 Hz, where a second-order slope is about 40 dB down, and a
    // decade above it.
    e.eq.highPassCut.frequencyLog = 3.0;
    e.eq.highPassCut.type = 2; // "HP 12"
    e.eq.TakeProcessingCopies();
    e.eq.RequestInitialize();
    MEqualizerGraphs::ShapeGraph& graph = e.graphs.shapeGraphs[0];
    graph.TakeSnapshot();
    EXPECT_TRUE(graph.highPassOn);
    EXPECT_NEAR(graph.GetValue(3.0), -10.0 * std::log10(2.0), 1e-6);
    EXPECT_LT(graph.GetValue(2.0), -30.0);
    EXPECT_NEAR(graph.GetValue(4.0), 0.0, 0.01);
}

TEST(EqualizerShapeGraph, DrawsTheDynamicInstancesBandsPerChannel)
{
    MModule module;
    MDynamicEqProcessor eq;
    eq.Create(module, 2, 0);
    eq.Setup(2, 48000.0);
    using Type = MDynamicEqProcessorFilters::FilterType;
    struct Band
    {
        int type;
        double hz, gain;
        bool left, right;
    } const bands[] = {{Type::Peak, 1000.0, 6.0, true, true}, {Type::Peak, 5000.0, -9.0, false, true}};
    for (int i = 0; i < 2; ++i)
    {
        MEqualizerBandPoint& b = eq.GetBandPoint(i);
        b.Enabled = true;
        b.type = bands[i].type;
        b.X = std::log10(bands[i].hz);
        b.Y = bands[i].gain;
        b.left = bands[i].left;
        b.right = bands[i].right;
    }
    eq.TakeProcessingCopies();
    eq.RequestInitialize();
    MEqualizerGraphs graphs;
    std::uint16_t flags = 0;
    // The same graphs are bound to the dynamic processor here, with a flag word of their own.
    graphs.Bind(eq, &flags);
    for (auto& graph : graphs.shapeGraphs)
        graph.TakeSnapshot();
    // A peak reaches its gain at its centre; the other band's share there
    // is the same on both channels only when it is on both.
    double const left = graphs.shapeGraphs[0].GetValue(std::log10(5000.0));
    double const right = graphs.shapeGraphs[1].GetValue(std::log10(5000.0));
    // At 5000 Hz the 1000 Hz peak adds the same small amount to both channels, so it drops out of
    // the difference and the second band's -9 dB remains.
    EXPECT_NEAR(right - left, -9.0, 1e-6) << "the second band is on the right channel only";
    EXPECT_NEAR(graphs.shapeGraphs[0].GetValue(3.0), 6.0, 1e-6) << "the left channel has the peak alone";
    EXPECT_EQ(graphs.shapeGraphs[0].GetValue(std::log10(24000.0)), -200.0);
    EXPECT_GT(graphs.shapeGraphs[0].sectionCount, 0);
}

// One mouse event together with the expected return value and equalizer state after it.
struct Listen
{
    MSystemEventParams::Type type;
    V at;         // field fractions in percent, (0, 0) bottom left
    bool outside; // below the field instead
    std::uint8_t flags;
    int handled;
    int listening;
    double hz; // 0: not checked
    double width;
};

TEST(EqualizerAutoListenGraph, StartsFollowsAndEndsAnAudition)
{
    using E = MSystemEventParams;
    // A field of 101 pixels has 100 steps between its edges, so the percentages in the table are
    // also pixel offsets.
    Scene s(101, 101);
    Equalizer e(3, 48000.0);
    SetBand(e.eq, 1, MFilterType::Peak, 1000.0, 6.0, 1.0);
    e.eq.TakeProcessingCopies();
    e.eq.RequestInitialize();
    MEqualizerGraphs::MAutoListenGraph& graph = e.graphs.autoListenGraph;
    s.editor->AddGraph(graph, 0);
    MRectT<int> const f = s.editor->field;
    auto send = [&](Listen const& c)
    {
        E ev;
        ev.type = c.type;
        ev.pos = c.outside ? V{f.x1 + 50, f.y2 + 5} : V{f.x1 + c.at.x, f.y2 - c.at.y};
        ev.flags = c.flags;
        return graph.Event(*s.editor, ev);
    };
    // The rows run in order on one equalizer, and each starts from the state the previous row
    // left. Horizontal position gives the frequency on a logarithmic scale from 20 to 20000 Hz, so
    // the middle is the square root of 20 * 20000, 632.46 Hz. Height gives the width: 25 percent
    // is 0.25.
    Listen const table[] = {
        {E::LeftPress, {50, 50}, false, 0, 0, 0, 0, 0},                    // auto-listen off, no Shift
        {E::MouseMove, {50, 50}, false, 0, 0, 0, 0, 0},                    // no audition to move
        {E::LeftRelease, {50, 50}, false, 0, 0, 0, 0, 0},                  // none to end
        {E::LeftPress, {50, 50}, true, E::FlagShift, 0, 0, 0, 0},          // outside the field
        {E::LeftPress, {0, 0}, false, E::FlagShift, 1, 1, 20.0, 0.0},      // left end, bottom
        {E::MouseMove, {50, 100}, false, 0, 1, 1, 632.4555320336759, 1.0}, // middle, top
        {E::MouseMove, {100, 25}, false, 0, 1, 1, 20000.0, 0.25},          // right end
        {E::LeftRelease, {0, 0}, true, 0, 1, 0, 0, 0},                     // ends outside too
        {E::LeftPress, {100, 50}, false, E::FlagShift | E::FlagCommand, 1, 1, 20000.0, 0.5},
        {E::RightPress, {50, 50}, false, 0, 0, 1, 0, 0}, // other events pass
        {E::LeftRelease, {50, 50}, false, 0, 1, 0, 0, 0},
    };
    int row = 0;
    for (Listen const& c : table)
    {
        SCOPED_TRACE(row++);
        EXPECT_EQ(send(c), c.handled);
        EXPECT_EQ(e.eq.listening, c.listening);
        if (c.hz > 0)
        {
            EXPECT_NEAR(e.eq.listenFrequency, c.hz, 1e-9 * c.hz);
            EXPECT_NEAR(e.eq.listenWidth, c.width, 1e-12);
            // The audition is built at once: one band-pass.
            ASSERT_EQ(e.eq.GetFilterCount(), 1);
            EXPECT_EQ(e.eq.GetFilter(0).type, MFilterType::BandPass);
        }
    }
    ASSERT_EQ(e.eq.GetFilterCount(), 1) << "the band filters are back";
    EXPECT_EQ(e.eq.GetFilter(0).type, MFilterType::Peak);

    // With auto-listen on a plain press starts one.
    e.eq.autoListenEnabled = 1;
    // Just the return value of this event is compared; the expected state in the braces is not
    // read by send.
    EXPECT_EQ(send({E::LeftPress, {50, 50}, false, 0, 1, 1, 0, 0}), 1);
    EXPECT_EQ(e.eq.listening, 1);
    Recorder drawer = s.Drawer();
    graph.Paint(*s.editor, drawer);
    MStringT<60> expected = MFREQUENCYTOSTRING(e.eq.listenFrequency);
    expected << "\n" << MFREQUENCYTOSTRINGASNOTEWITHCENTS(e.eq.listenFrequency);
    EXPECT_EQ(MPathText::Encode(s.editor->cursorText), MPathText::Encode(expected));
    // Makes sure that the text really has a frequency line followed by a second line, which the
    // comparison with the same formatting functions would not show.
    EXPECT_NE(MPathText::Encode(expected).find("Hz\n"), std::string::npos);
    EXPECT_EQ(e.bandFlags & 0x4000, 0) << "no rubber band while auto-listen is on";
    // Auto-listen goes off while the audition still runs. The next paint sets the flag bit again,
    // and the release further down must still be handled so that the audition can end.
    e.eq.autoListenEnabled = 0;
    graph.Paint(*s.editor, drawer);
    EXPECT_EQ(e.bandFlags & 0x4000, 0x4000);
    EXPECT_EQ(send({E::LeftRelease, {50, 50}, false, 0, 1, 0, 0, 0}), 1);
}

TEST(EqualizerAreasGraph, FillsTheFieldWithTheOccupiedRows)
{
    Scene s(101, 101);
    Equalizer e(1, 48000.0);
    auto& areas = e.eq.areas;
    struct Area
    {
        char enabled;
        int row;
        int height;
        double low, high; // Hz
        char const* name;
    } const layout[] = {
        {1, 2, 1, 20.0, 632.4556, "Low end"}, {1, 5, 1, 632.4556, 20000.0, "Air"}, {0, 9, 1, 20.0, 20000.0, "Off"}};
    for (Area const& a : layout)
    {
        // The item joins the list first and is then filled in through the pointer, which stays
        // valid because the list stores pointers.
        auto* item = new MAreasGraphT<MValueFrequencyLog>::Item();
        areas.areas.Add(item);
        item->enabled = a.enabled;
        item->row = a.row;
        item->height = a.height;
        item->lower.SetValue(std::log10(a.low));
        item->upper.SetValue(std::log10(a.high));
        item->name = MStringT<60>(a.name);
        item->color = MColor(200, 40, 40, 255);
    }
    s.editor->AddGraph(e.graphs.areasGraph, 0);
    MRectT<int> const f = s.editor->field;
    Recorder drawer = s.Drawer();
    e.graphs.areasGraph.Paint(*s.editor, drawer);
    std::vector<MRecordedCall> const fills = drawer.Of("fill");
    ASSERT_EQ(fills.size(), 2u) << "the disabled area is not painted";
    // Rows 2 .. 5 fill the 100 pixels between the field's edges: 25 each.
    EXPECT_EQ(fills[0].dest, MRectT<int>(f.x1, f.y2 - 25, f.x1 + 50, f.y2));
    // Row 5 is the fourth of the occupied rows 2 to 5, so it reaches from 75 pixels above the
    // bottom edge to the top. Had the disabled row 9 counted, there would be eight rows and a
    // smaller pitch.
    EXPECT_EQ(fills[1].dest, MRectT<int>(f.x1 + 50, f.y1, f.x2, f.y2 - 75));
    EXPECT_EQ(fills[0].colour, MColor(200, 40, 40, (256 * 127) / 256));
    std::vector<MRecordedCall> const outlines = drawer.Of("outline");
    ASSERT_EQ(outlines.size(), 2u);
    // A fill alpha below 128 outlines in the shape colour.
    MColor const shape = drawer.GetColor(MStdColor::Shape);
    // The scaling leaves the alpha as it is: 100 gives 101 * 255 / 256, which is 100 in whole
    // numbers, and 255 stays 255.
    EXPECT_EQ(outlines[0].colour, MColor(shape.R, shape.G, shape.B, std::uint8_t(((shape.A + 1) * 255) / 256)));
    // A name whose first word fits is drawn whole inside its box; a
    // one-word name always goes into the widened box.
    std::vector<MRecordedCall> const texts = drawer.Of("text");
    ASSERT_FALSE(texts.empty());
    bool whole = false;
    for (MRecordedCall const& t : texts)
        if (t.text == "Low end")
        {
            whole = true;
            // The text box lies one pixel inside the area's box, which spans from x1 to x1 + 50.
            EXPECT_EQ(t.dest.x1, f.x1 + 1);
            EXPECT_EQ(t.dest.x2, f.x1 + 49);
        }
    EXPECT_TRUE(whole);
    EXPECT_EQ(texts.back().text, "Air");
    EXPECT_EQ(texts.back().dest.x1, f.x1 + 50 - 999);
    EXPECT_EQ(texts.back().dest.x2, f.x2 + 999);

    // The disabled row does not change the pitch; an area of no height
    // keeps the plain pitch instead of dividing by nothing.
    areas.areas[0]->height = 0;
    // The remaining area has no height at row 0, so the occupied rows add up to nothing. It is
    // still painted, as a box whose top and bottom both lie on the field's lower edge.
    areas.areas[0]->row = 0;
    areas.areas[1]->enabled = 0;
    Recorder flat = s.Drawer();
    e.graphs.areasGraph.Paint(*s.editor, flat);
    ASSERT_EQ(flat.Of("fill").size(), 1u);
    MRectT<int> const box = flat.Of("fill")[0].dest;
    EXPECT_EQ(box.y1, f.y2);
    EXPECT_EQ(box.y2, f.y2);
}
} // namespace MEqualizerGraphsTest
