// The audio picture graph on the headless rig: start values, the cache
// (one rebuild per zoom, none for an unchanged repaint), the sample window
// of the view, what clears the picture, the duration text, the waveform
// colours and the waveform canvas over a bitmap against the line list the
// audio side hands a recording canvas.
#include "graphs/MAudioImageGraph.h"

#include "bitmap/MBitmap.h"
#include "graphs/MBitmapAudioPictures.h"
#include "graphs/MGraphEditor.h"
#include "raster/MColorOpRules.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace MAudioImageGraphTest
{
using V = MVector2DT<int>;

// Each test builds its own scene, so zoom state, view limits and cached pictures never pass from
// one test to the next.
struct Scene
{
    Scene() : rig(V{400, 400})
    {
        rig.LoadFonts();
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        // Automatic sizing goes off before the position and size are set, so that the fixed 200 by
        // 160 editor is what the layout gets.
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 160};
        rig.Initialize();
        rig.Window->InitializeAllControls();
    }
    // Takes its colours and fonts from the editor's own window style. A new drawer starts without
    // recorded calls, so a test that counts across several paints has to keep one drawer.
    MRecordingDrawer Recorder() { return MRecordingDrawer(*editor->GetWindowStyle(), editor, 0); }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
};

// Fills the buffer with five sine periods over the whole length, whatever the rate. With 1000
// samples a period is 200 samples, so channel 0 reaches its peak of 0.8 at sample 50. Channel c is
// shifted by c radians, which makes two channels distinguishable, and the peak stays inside -1..1.
void Sine(MAudioBuffer& buffer, int channels, int length, double rate)
{
    buffer.Create(channels, rate, length, 1);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < length; ++i)
            buffer.GetChannel(c)[i] = float(0.8 * std::sin(2 * std::numbers::pi * 5 * i / length + c));
}

bool Modified(MBitmap const& b)
{
    return b.IsModified();
}

// Clearing the mark by hand turns it into a rebuild detector: if it is set again after the next
// paint, that paint wrote to the picture.
void Unmark(MBitmap& b)
{
    b.Flags.Exclude(MBitmap::Modified);
}

TEST(AudioImageGraph, StartsWithTheDocumentedValues)
{
    MAudioImageGraph graph;
    EXPECT_FLOAT_EQ(graph.opacity, 0.75f);
    EXPECT_EQ(graph.imageFlags, 0x02);
    EXPECT_EQ(graph.minDB, -140);
    EXPECT_EQ(graph.maxDB, 0);
    EXPECT_EQ(graph.font, MStdFont::Large1);
    EXPECT_EQ(graph.transformation, 0);
    EXPECT_EQ(graph.channel, -1);
    EXPECT_EQ(graph.bitmap, &graph.ownBitmap);
    EXPECT_EQ(graph.buffer, nullptr);
}

TEST(AudioImageGraph, ZoomingRebuildsOnceAndAnUnchangedRepaintDoesNot)
{
    Scene s;
    MAudioBuffer buffer;
    Sine(buffer, 1, 1000, 48000);
    MAudioImageGraph graph;
    graph.buffer = &buffer;
    s.editor->AddGraph(graph, 1);
    // One drawer serves all the paints of the test, so its stretch calls add up to the total
    // checked at the end.
    MRecordingDrawer drawer = s.Recorder();
    graph.Paint(*s.editor, drawer);
    MRectT<int> const& f = s.editor->field;
    // The field includes both its edges, hence the + 1: x1 = 10 and x2 = 19 would be ten pixels.
    EXPECT_EQ(graph.bitmap->Width, f.x2 - f.x1 + 1);
    EXPECT_EQ(graph.bitmap->Height, f.y2 - f.y1 + 1);
    ASSERT_EQ(drawer.Of("stretch").size(), 1u);
    EXPECT_EQ(drawer.Of("stretch")[0].dest, f);
    // The picture is stretched with the alpha of the graph's resolved colour as its opacity.
    EXPECT_EQ(drawer.Of("stretch")[0].opacity, graph.GetColorValue(*s.editor, drawer).A);
    Unmark(*graph.bitmap);
    graph.Paint(*s.editor, drawer);
    EXPECT_FALSE(Modified(*graph.bitmap)) << "unchanged repaint";
    s.editor->ZoomIn(V{(f.x1 + f.x2) / 2, (f.y1 + f.y2) / 2}, 3);
    // Only the rebuild bit is compared, because imageFlags also carries other bits, such as the
    // 0x02 it starts with.
    EXPECT_EQ(graph.imageFlags & MAudioImageGraph::RebuildFlag, MAudioImageGraph::RebuildFlag);
    graph.Paint(*s.editor, drawer);
    EXPECT_TRUE(Modified(*graph.bitmap)) << "rebuilt after the zoom";
    Unmark(*graph.bitmap);
    graph.Paint(*s.editor, drawer);
    EXPECT_FALSE(Modified(*graph.bitmap));
    // Two paints before the zoom and two after it: a repaint from the cache still puts the picture
    // on screen, it only skips the rebuild.
    EXPECT_EQ(drawer.Of("stretch").size(), 4u);
}

// The waveform the graph draws for the view 0.25..0.5 is what the buffer
// draws for samples 250..500 with the value window mapped to -1..1.
TEST(AudioImageGraph, TheViewQuarterToHalfOfA1000SampleBufferDrawsSamples250To500)
{
    Scene s;
    MAudioBuffer buffer;
    Sine(buffer, 2, 1000, 48000);
    MAudioImageGraph graph;
    graph.buffer = &buffer;
    s.editor->AddGraph(graph, 1);
    // The X view is a fraction of the buffer: 0.25 * 1000 = 250 and 0.5 * 1000 = 500. The Y view
    // 0..1 stands for values -1..1, so 0.25 becomes 2 * 0.25 - 1 = -0.5 and 1.0 stays 1.
    s.editor->viewMinX = 0.25;
    s.editor->viewMaxX = 0.5;
    s.editor->viewMinY = 0.25;
    s.editor->viewMaxY = 1.0;
    MRecordingDrawer drawer = s.Recorder();
    // The limits were written straight into the editor instead of through ZoomIn, so the graph has
    // to be told of the new view here.
    graph.Zoomed(*s.editor);
    graph.Paint(*s.editor, drawer);

    MBitmap expected;
    expected.Create(V{graph.bitmap->Width, graph.bitmap->Height});
    // White with alpha 0 is the empty background, which lets the loop below recognise drawn pixels
    // by a nonzero alpha.
    expected.Fill(MColor(255, 255, 255, 0));
    MColor first, second;
    // The colours come from the graph itself, so the comparison holds for whatever style the rig
    // uses. Their alpha is replaced by 255 in the call below.
    graph.GetWaveformColors(*s.editor, drawer, first, second);
    MBitmapWaveformCanvas canvas(expected);
    buffer.CreateBitmap(canvas, 0, 250, 500, -0.5, 1.0, MAudioColor{first.R, first.G, first.B, 255},
                        MAudioColor{second.R, second.G, second.B, 255}, MAudioBuffer::BitmapTransformation::None);
    ASSERT_EQ(expected.Width, graph.bitmap->Width);
    int differing = 0, drawn = 0;
    for (int y = 0; y < expected.Height; ++y)
        for (int x = 0; x < expected.Width; ++x)
        {
            differing += expected.PixelAt(x, y) != graph.bitmap->PixelAt(x, y);
            drawn += expected.PixelAt(x, y).A != 0;
        }
    EXPECT_EQ(differing, 0);
    // Two blank pictures would also match pixel for pixel, so a minimum of drawn pixels is
    // required as well.
    EXPECT_GT(drawn, 100);
}

TEST(AudioImageGraph, AMissingChannelANegativeFieldAndAnEmptyBufferClearThePicture)
{
    struct Case
    {
        char const* what;
        // -1 is the value a new graph starts with. A mono buffer has only channel 0, which makes 1
        // the first index out of range.
        int channel;
        bool negativeField;
        bool empty;
    } const cases[] = {
        {"channel 1 of a mono buffer", 1, false, false},
        {"negative field", -1, true, false},
        {"buffer without samples", -1, false, true},
    };
    for (Case const& c : cases)
    {
        Scene s;
        MAudioBuffer buffer;
        Sine(buffer, 1, 1000, 48000);
        if (c.empty)
        {
            // Leaves a buffer that exists and has one channel, but no samples and a rate of 0, so
            // neither a sample window nor a duration can be derived from it.
            buffer.Clear();
            buffer.Allocate(1, 0);
            buffer.SetSampleRate(0);
        }
        MAudioImageGraph graph;
        graph.buffer = &buffer;
        // The duration is switched on so that the missing text means something; without the flag
        // no text would be expected in the first place.
        graph.imageFlags |= MAudioImageGraph::ShowDuration;
        s.editor->AddGraph(graph, 1);
        // Starts from a 4 by 4 picture. Otherwise a width of 0 after painting could not be told
        // from a bitmap that was never filled.
        graph.ownBitmap.Create(V{4, 4});
        graph.channel = c.channel;
        // With inclusive edges, x2 = x1 - 1 would give width 0, so x1 - 2 is the first truly
        // negative one: 20 and 18 give 18 - 20 + 1 = -1.
        if (c.negativeField)
            s.editor->field.x2 = s.editor->field.x1 - 2;
        MRecordingDrawer drawer = s.Recorder();
        graph.Paint(*s.editor, drawer);
        EXPECT_EQ(graph.bitmap->Width, 0) << c.what;
        EXPECT_EQ(graph.bitmap->Pixels, nullptr) << c.what;
        EXPECT_TRUE(drawer.Of("stretch").empty()) << c.what;
        EXPECT_TRUE(drawer.Of("text").empty()) << c.what;
    }
}

TEST(AudioImageGraph, TwoAndAHalfSecondsAt48kHzRead2500)
{
    Scene s;
    MAudioBuffer buffer;
    // 120000 samples / 48000 per second = 2.5 seconds, which the graph writes with three decimals.
    Sine(buffer, 1, 120000, 48000);
    MAudioImageGraph graph;
    graph.buffer = &buffer;
    graph.imageFlags |= MAudioImageGraph::ShowDuration;
    s.editor->AddGraph(graph, 1);
    MRecordingDrawer drawer = s.Recorder();
    graph.Paint(*s.editor, drawer);
    std::vector<MRecordedCall> const texts = drawer.Of("text");
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, "2.500");
    // The text is given the whole field as its rectangle; the 0x02 checked next, equal to the
    // start value of imageFlags, goes along as its flags.
    EXPECT_EQ(texts[0].dest, s.editor->field);
    EXPECT_EQ(texts[0].flags, 0x02);
    EXPECT_EQ(texts[0].colour.A, 255);
    // Fonts are compared by address, so the drawer has to return the same object for the same
    // standard font.
    EXPECT_EQ(texts[0].font, &drawer.GetFont(MStdFont::Large1));
}

TEST(AudioImageGraph, WaveformColoursFromTheOwnColourOrRedAndGreen)
{
    Scene s;
    MAudioImageGraph graph;
    MRecordingDrawer drawer = s.Recorder();
    // Pure red turned by 40 of 256 steps is 56.25 degrees: (255, 239, 0).
    graph.color = MColor(255, 0, 0, 255);
    MColor first, second;
    graph.GetWaveformColors(*s.editor, drawer, first, second);
    // GetHSV fills all three parts, but only the values v1 and v2 are compared below.
    std::uint8_t h1 = 0, s1 = 0, v1 = 0, h2 = 0, s2 = 0, v2 = 0;
    EXPECT_EQ(first, MColor(255, 0, 0, 255));
    EXPECT_EQ(second.R, 255);
    // 56.25 of the 60 degrees from red to yellow give 255 * 56.25 / 60 = 239. The tolerance of 2
    // leaves room for rounding in the 8-bit colour conversion.
    EXPECT_NEAR(second.G, 239, 2);
    EXPECT_EQ(second.B, 0);
    EXPECT_EQ(second.A, 255);

    // No own colour over a dark standard colour: value 64.
    graph.color = MColor(255, 255, 255, 0);
    MColor const standard = drawer.GetColor(MStdColor::Shape);
    std::uint8_t hs = 0, ss = 0, vs = 0;
    standard.GetHSV(hs, ss, vs);
    graph.GetWaveformColors(*s.editor, drawer, first, second);
    first.GetHSV(h1, s1, v1);
    second.GetHSV(h2, s2, v2);
    // The standard colour's value is kept but raised to at least 64: 30 becomes 64, while 200
    // stays 200. Taking the maximum keeps the check valid for a bright style too.
    EXPECT_EQ(v1, std::max<std::uint8_t>(vs, 64));
    EXPECT_EQ(v2, std::max<std::uint8_t>(vs, 64));
    EXPECT_GT(first.R, first.G);
    EXPECT_GT(second.G, second.R);
    EXPECT_EQ(second.A, 255);
}

// Records what the audio side hands a canvas.
struct RecordingCanvas : MWaveformCanvas
{
    // The meaning of a to d depends on kind: 'L' holds x0, y0, x1, y1; 'H' holds x0, x1, y; 'V'
    // holds x, y0, y1; 'P' holds x, y. The replay below must read them in the same way.
    struct Call
    {
        char kind;
        int a, b, c, d;
        MAudioColor color;
    };
    int width, height;
    std::vector<Call> calls;
    RecordingCanvas(int w, int h) : width(w), height(h) {}
    int GetWidth() const override { return width; }
    int GetHeight() const override { return height; }
    void Line(int x0, int y0, int x1, int y1, MAudioColor color) override
    {
        calls.push_back({'L', x0, y0, x1, y1, color});
    }
    void HLine(int x0, int x1, int y, MAudioColor color) override { calls.push_back({'H', x0, x1, y, 0, color}); }
    void VLine(int x, int y0, int y1, MAudioColor color) override { calls.push_back({'V', x, y0, y1, 0, color}); }
    // The pen has no colour of its own, so a zero colour fills the slot and the replay does not
    // read it.
    void SetPen(int x, int y) override { calls.push_back({'P', x, y, 0, 0, MAudioColor{0, 0, 0, 0}}); }
};

// The average rule at the canvas strength, one pixel at a time.
void Average(MBitmap& b, int x, int y, MAudioColor c)
{
    // The clip rectangle includes its far edges, so only coordinates beyond x2 or y2 are dropped.
    // The colour's own alpha is ignored; the canvas strength takes its place.
    if (x < b.ClipRect.x1 || x > b.ClipRect.x2 || y < b.ClipRect.y1 || y > b.ClipRect.y2)
        return;
    MColorOp::AverageOp::Apply(b.PixelAt(x, y), MColor(c.r, c.g, c.b, MWaveformCanvas::Strength),
                               MColorOp::ShapeWeight(MWaveformCanvas::Strength, 255));
}

TEST(AudioImageGraph, TheBitmapCanvasPaintsTheLinesTheAudioSideHandsOver)
{
    for (char vertical : {char(0), char(1)})
    {
        MAudioBuffer buffer;
        Sine(buffer, 2, 4000, 48000);
        MAudioColor const even{200, 30, 30, 255}, odd{30, 200, 30, 255};
        // The recorder has the size of the bitmap below, so that the audio side computes the same
        // line list for both canvases.
        RecordingCanvas recorded(120, 50);
        buffer.CreateBitmap(recorded, vertical, 0, 3999, -1, 1, even, odd, MAudioBuffer::BitmapTransformation::None);
        ASSERT_FALSE(recorded.calls.empty());

        MBitmap actual(V{120, 50});
        actual.Fill(MColor(255, 255, 255, 0));
        // Copied after the fill and before any drawing, so both pictures start from identical
        // pixels.
        MBitmap expected = actual;
        MBitmapWaveformCanvas canvas(actual);
        buffer.CreateBitmap(canvas, vertical, 0, 3999, -1, 1, even, odd, MAudioBuffer::BitmapTransformation::None);

        // A negative position stands for "no pen was set"; the pen check after the comparison is
        // then skipped.
        MVector2DT<int> pen{-1, -1};
        // The calls are replayed in recorded order, because averaging over an already painted
        // pixel depends on what was there before.
        for (RecordingCanvas::Call const& c : recorded.calls)
            switch (c.kind)
            {
            case 'H':
                // The ends may come in either order and both are painted: 7 and 4 cover columns 4,
                // 5, 6 and 7.
                for (int x = std::min(c.a, c.b); x <= std::max(c.a, c.b); ++x)
                    Average(expected, x, c.c, c.color);
                break;
            case 'V':
                for (int y = std::min(c.b, c.c); y <= std::max(c.b, c.c); ++y)
                    Average(expected, c.a, y, c.color);
                break;
            case 'L':
                // Sloped lines go through the bitmap's own Line, so for them the test checks the
                // end points, colour and strength handed over, not the line stepping itself.
                expected.Line(V{c.a, c.b}, V{c.c, c.d},
                              MColorOp::AverageOp{MColor(c.color.r, c.color.g, c.color.b, MWaveformCanvas::Strength)});
                break;
            default:
                pen = V{c.a, c.b};
                break;
            }
        int differing = 0;
        for (int y = 0; y < 50; ++y)
            for (int x = 0; x < 120; ++x)
                differing += expected.PixelAt(x, y) != actual.PixelAt(x, y);
        EXPECT_EQ(differing, 0) << int(vertical);
        if (pen.x >= 0)
        {
            EXPECT_EQ(actual.PenPoint, pen) << int(vertical);
        }
        MAudioPixelArea const area = MakeAudioPixelArea(actual);
        EXPECT_EQ(area.width, 120);
        // Rows follow each other without padding at four bytes a pixel: column 3 of row 2 starts
        // at byte (2 * 120 + 3) * 4 = 972.
        EXPECT_EQ(area.At(3, 2), actual.Pixels + (2 * 120 + 3) * 4);
    }
}
} // namespace MAudioImageGraphTest
