// The textured style's control descriptors: the tracker geometry (value
// button fit, pointer sizes, value ranges, selector rows) through both the
// painting path and GetTrackerRatio, so that the two cannot drift apart;
// the tracker's painting rules (selector overlay, progress bars, a pointer
// that does not stretch, two values); the ratio of an empty range; and what
// the button, check-box, scroll-bar and tab-set descriptors read, clear and
// forward.
#include "styles/MTexturedStyle.h"

#include "MTexturedStyleTestSupport.h"
#include "controls/MScrollBar.h"
#include "controls/MTracker.h"
#include "events/MSystemEventParams.h"
#include "fonts/MFont.h"
#include "streams/MFileStream.h"
#include "values/MValueNumber.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace MTexturedStyleDescriptorsTest
{
using namespace MTexturedStyleTestSupport;
using ControlPainter = MTexturedStyle::ControlPainter;
using TrackerDescriptor = MTexturedStyle::TrackerDescriptor;
using Number = MValueNumber<double, double, 0, 0>;
double const NoValue = MTexturedStyle::NoValue;

MColor const TrackColour(10, 20, 30, 255);
MColor const SelectorColour(40, 50, 60, 255);
MColor const ButtonColour(70, 80, 90, 255);
MColor const PointerColour(100, 110, 120, 255);

class Trackers : public StyledWindow
{
protected:
    Trackers()
        : value(new Number(Number::Storage(0.0), 0.0, 1.0)), tracker(window, MStringT<60>("Tracker"), value, 1),
          vtracker(window, MStringT<60>("VTracker"), new Number(Number::Storage(0.0), 0.0, 1.0), 1)
    {
        style.AddImage(MStringT<60>("track"), Solid(8, 6, TrackColour));
        style.AddImage(MStringT<60>("selector"), Solid(8, 6, SelectorColour));
        style.AddImage(MStringT<60>("button"), Solid(30, 12, ButtonColour));
        style.AddImage(MStringT<60>("pointer"), Solid(10, 20, PointerColour));
        style.AddImage(MStringT<60>("flat"), Solid(20, 10, PointerColour));
    }

    // A tracker element with track and selector images and the given
    // attributes and children.
    static std::string Xml(std::string const& attributes, std::string const& children = "")
    {
        return "<tracker " + attributes +
               "><image><normal><image id='track'/></normal></image><selector><normal>"
               "<image id='selector'/></normal></selector>" +
               children + "</tracker>";
    }
    TrackerDescriptor& Load(TrackerDescriptor& descriptor, std::string const& xml)
    {
        descriptor.Load(Element(xml), style);
        return descriptor;
    }
    // Paints over the control's own rectangle and returns the calls.
    std::vector<Call> Paint(TrackerDescriptor& descriptor, MControl& control, double first, double second, char button,
                            char* result = nullptr)
    {
        RecordingDrawer drawer(style, &control, MControlState::Enabled);
        char const r =
            descriptor.Paint(control, drawer, first, second, MRectT<int>(0, 0, control.Size.x - 1, control.Size.y - 1),
                             MControlState::Enabled, button);
        if (result != nullptr)
            *result = r;
        EXPECT_EQ("(0 0 999 999)", Str(drawer.clip)) << "the clip comes back";
        return drawer.calls;
    }
    static std::vector<Call> Coloured(std::vector<Call> const& calls, MColor colour)
    {
        std::vector<Call> out;
        for (Call const& call : calls)
            if (call.colour == colour)
                out.push_back(call);
        return out;
    }

    Number* value;
    MTracker tracker;
    MVTracker vtracker;
};

// A horizontal tracker 100 wide has a value button only where 1.3 times
// its width fits (80 no, 76 yes); the button takes the right end, one
// column more than its width. A vertical one always has it at the bottom,
// at least CSY(16) high. The same rectangle comes from GetTrackerButtonArea
// and from painting, and neither has a button without the tracker's flag.
TEST_F(Trackers, ValueButtonWhereItFits)
{
    struct Case
    {
        bool vertical;
        char const* width;
        char const* height;
        MVector2DT<int> size;
        char const* button;
    } const cases[] = {
        {false, "80", "12", {100, 16}, "(0 0 -1 -1)"},  {false, "76", "12", {100, 16}, "(23 0 99 15)"},
        {false, "40", "12", {100, 16}, "(39 0 99 15)"}, {true, "30", "12", {20, 100}, "(0 83 19 99)"},
        {true, "30", "20", {20, 100}, "(0 79 19 99)"},
    };
    for (Case const& c : cases)
    {
        std::string const label =
            std::string(c.vertical ? "vertical" : "horizontal") + " button " + c.width + " x " + c.height;
        MControlValue& control = c.vertical ? static_cast<MControlValue&>(vtracker) : tracker;
        TrackerDescriptor& descriptor = c.vertical ? style.VTracker : style.Tracker;
        Load(descriptor,
             Xml("enablevaluebutton='1'", std::string("<valuebutton width='") + c.width + "' height='" + c.height +
                                              "'><normal><image id='button'/></normal>"
                                              "</valuebutton>"));
        control.Size = c.size;
        MRectT<int> const area =
            c.vertical ? style.GetVTrackerButtonArea(vtracker) : style.GetTrackerButtonArea(tracker);
        EXPECT_EQ(c.button, Str(area)) << label;
        std::vector<Call> const buttons = Coloured(Paint(descriptor, control, NoValue, 0.5, 1), ButtonColour);
        if (area.IsEmpty())
            EXPECT_TRUE(buttons.empty()) << label;
        else
        {
            ASSERT_EQ(1u, buttons.size()) << label;
            EXPECT_EQ(c.button, Str(buttons[0].dest)) << label;
        }
        EXPECT_TRUE(Coloured(Paint(descriptor, control, NoValue, 0.5, 0), ButtonColour).empty()) << label;
        control.ValueButton = false;
        EXPECT_EQ("(0 0 -1 -1)",
                  Str(c.vertical ? style.GetVTrackerButtonArea(vtracker) : style.GetTrackerButtonArea(tracker)))
            << label;
        control.ValueButton = true;
    }
}

// A value button narrower than 60 units is widened to CSX(60), its first
// image's minimal width likewise.
TEST_F(Trackers, ValueButtonNarrowerThan60IsWidened)
{
    for (double factor : {1.0, 1.5})
    {
        style.ResizeFactor = factor;
        TrackerDescriptor d;
        Load(d, Xml("enablevaluebutton='1'", "<valuebutton width='40'><normal><image id='button' minw='20'/>"
                                             "</normal></valuebutton>"));
        ControlPainter const& button = d.valueButton;
        EXPECT_EQ(style.ConvertStandardX(60), button.painters[ControlPainter::Normal].width);
        EXPECT_EQ(style.ConvertStandardX(60), button.painters[ControlPainter::Normal].images[0]->minW);
    }
}

// The pointer's size: with both resize flags a 10 x 20 pointer on a
// 30-pixel track becomes ((30 + 10 x 30 - 1) / 20, 30) = (16, 30); the
// value range is inset by half its length, the border and the value
// border; the painted pointer has that size. A pointer without thickness
// keeps its length instead of dividing by zero.
TEST_F(Trackers, PointerSizesAndValueRange)
{
    struct Case
    {
        char const* attributes;
        char const* pointer;
        bool vertical;
        MVector2DT<int> size;
        MVector2DT<int> expected;
        int start, end;
    } const cases[] = {
        {"", "pointer", false, {100, 30}, {16, 30}, 8, 91},
        {"resizepointerx='0'", "pointer", false, {100, 30}, {10, 30}, 5, 94},
        {"resizepointery='0'", "pointer", false, {100, 30}, {10, 20}, 5, 94},
        {"", "pointer", false, {100, 16}, {10, 20}, 5, 94},
        {"", "flat", true, {30, 100}, {30, 16}, 91, 8},
        {"bordersize='3' valuebordersize='2'", "pointer", false, {100, 30}, {16, 30}, 13, 86},
        {"bordersize='3' valuebordersize='2'", "flat", true, {30, 100}, {30, 16}, 86, 13},
    };
    for (Case const& c : cases)
    {
        std::string const label = std::string(c.attributes) + " " + c.pointer + (c.vertical ? " vertical" : "");
        TrackerDescriptor d(c.vertical ? 1 : 0);
        Load(d, Xml(std::string("enablepointer='1' ") + c.attributes,
                    std::string("<pointer><normal><image id='") + c.pointer + "'/></normal></pointer>"));
        MControlValue& control = c.vertical ? static_cast<MControlValue&>(vtracker) : tracker;
        control.Size = c.size;
        MRectT<int> rect(0, 0, c.size.x - 1, c.size.y - 1);
        MVector2DT<int> pointer;
        MRectT<int> button;
        int start = 0, end = 0;
        d.GetValuePositionRange(control, rect, pointer, button, start, end, 1);
        EXPECT_EQ(c.expected.x, pointer.x) << label;
        EXPECT_EQ(c.expected.y, pointer.y) << label;
        EXPECT_EQ(c.start, start) << label;
        EXPECT_EQ(c.end, end) << label;
        std::vector<Call> const pointers = Coloured(Paint(d, control, NoValue, 0.5, 0), PointerColour);
        ASSERT_EQ(1u, pointers.size()) << label;
        EXPECT_EQ(c.expected.x, pointers[0].dest.GetWidth()) << label;
        EXPECT_EQ(c.expected.y, pointers[0].dest.GetHeight()) << label;
    }

    TrackerDescriptor empty;
    Load(empty, Xml("enablepointer='1'"));
    tracker.Size = MVector2DT<int>(100, 30);
    MRectT<int> rect(0, 0, 99, 29);
    MVector2DT<int> pointer;
    MRectT<int> button;
    int start = 0, end = 0;
    empty.GetValuePositionRange(tracker, rect, pointer, button, start, end, 1);
    EXPECT_EQ(0, pointer.x) << "a pointer of no size stays without length";
    EXPECT_EQ(30, pointer.y);
}

// A tracker with only its value: vertically, at ratio 0 the selector
// covers the rows from the start of the value range down to the track's
// bottom edge, at ratio 1 it reaches one row above the end of the value
// range; horizontally it runs from the track's left edge to the painted
// position, whose GetTrackerRatio is (position - start) / (end - start).
// The track is painted only outside the selected span. Border 2 and value
// border 1 on 100 pixels: the track 2..97, the value range 3..96 (96..3
// upwards), span 92.
TEST_F(Trackers, SelectorSpanAtTheEnds)
{
    TrackerDescriptor& vertical = Load(style.VTracker, Xml("bordersize='2' valuebordersize='1'"));
    TrackerDescriptor& horizontal = Load(style.Tracker, Xml("bordersize='2' valuebordersize='1'"));
    vtracker.Size = MVector2DT<int>(20, 100);
    tracker.Size = MVector2DT<int>(100, 20);
    struct Case
    {
        double ratio;
        int low, high;
        double ratioBack;
    } const cases[] = {{0.0, 96, 3, 0.0}, {1.0, 2, 95, 92.0 / 93.0}, {0.5, 49, 49, 46.0 / 93.0}};
    for (Case const& c : cases)
    {
        std::vector<Call> const calls = Paint(vertical, vtracker, NoValue, c.ratio, 0);
        std::vector<Call> const selector = Coloured(calls, SelectorColour);
        ASSERT_EQ(1u, selector.size());
        EXPECT_EQ("(0 " + std::to_string(c.low) + " 999 97)", Str(selector[0].clip)) << "ratio " << c.ratio;
        EXPECT_EQ("(0 2 19 97)", Str(selector[0].dest));
        for (Call const& track : Coloured(calls, TrackColour))
            EXPECT_TRUE(track.clip.y2 < c.low || track.clip.y1 > 97) << "ratio " << c.ratio << Str(track.clip);

        std::vector<Call> const across = Paint(horizontal, tracker, NoValue, c.ratio, 0);
        std::vector<Call> const span = Coloured(across, SelectorColour);
        ASSERT_EQ(1u, span.size());
        EXPECT_EQ("(2 0 " + std::to_string(c.high) + " 999)", Str(span[0].clip)) << "ratio " << c.ratio;
        for (Call const& track : Coloured(across, TrackColour))
            EXPECT_TRUE(track.clip.x2 < 2 || track.clip.x1 > c.high) << "ratio " << c.ratio << Str(track.clip);
        EXPECT_DOUBLE_EQ(c.ratioBack, style.GetTrackerRatio(tracker, c.high)) << "ratio " << c.ratio;
    }
}

// The painted position of a value and GetTrackerRatio come from one
// geometry: the ratio at the pointer's centre is the value within one step
// of the range, with and without a value button.
TEST_F(Trackers, RatioOfThePaintedPositionIsTheValue)
{
    for (bool withButton : {false, true})
    {
        TrackerDescriptor& d = style.Tracker;
        Load(d, Xml("enablepointer='1' enablevaluebutton='1' bordersize='2' valuebordersize='1'",
                    "<pointer><normal><image id='pointer'/></normal></pointer><valuebutton><normal>"
                    "<image id='button'/></normal></valuebutton>"));
        tracker.Size = MVector2DT<int>(160, 20);
        tracker.ValueButton = withButton;
        MRectT<int> rect(0, 0, tracker.Size.x - 1, tracker.Size.y - 1);
        MVector2DT<int> pointer;
        MRectT<int> button;
        int start = 0, end = 0;
        d.GetValuePositionRange(tracker, rect, pointer, button, start, end, withButton);
        EXPECT_EQ(withButton, !button.IsEmpty());
        // trunc(span x v) / length lies within (1 + v) / length of v.
        double const step = 2.0 / std::abs(end - start);
        for (double v : {0.0, 0.1, 0.37, 0.5, 0.9, 1.0})
        {
            std::vector<Call> const pointers =
                Coloured(Paint(d, tracker, NoValue, v, withButton ? 1 : 0), PointerColour);
            ASSERT_EQ(1u, pointers.size());
            double const ratio = style.GetTrackerRatio(tracker, pointers[0].dest.x1 + pointer.x / 2);
            EXPECT_LE(std::abs(ratio - v), step) << (withButton ? "with button" : "") << " v " << v;
        }
        tracker.ValueButton = true;
    }
}

// A range of no length has no ratio but 0 (the ratio used to be a
// division by zero); every ratio is held to 0..1.
TEST_F(Trackers, RatioOfAnEmptyRangeIsZeroAndRatiosAreHeld)
{
    Load(style.Tracker, Xml("enablepointer='1'", "<pointer><normal><image id='pointer'/></normal></pointer>"));
    tracker.Size = MVector2DT<int>(11, 20);
    for (int position : {-5, 4, 20})
    {
        double const ratio = style.GetTrackerRatio(tracker, position);
        EXPECT_EQ(0.0, ratio) << position;
    }
    tracker.Size = MVector2DT<int>(100, 20);
    EXPECT_EQ(0.0, style.GetTrackerRatio(tracker, -40));
    EXPECT_EQ(1.0, style.GetTrackerRatio(tracker, 400));
}

// With "selectoroverlay" 0 the track is painted only outside the selected
// span; with 1 it is painted whole under the selector.
TEST_F(Trackers, SelectorOverlay)
{
    tracker.Size = MVector2DT<int>(100, 16);
    for (char const* overlay : {"0", "1"})
    {
        TrackerDescriptor d;
        Load(d, Xml(std::string("selectoroverlay='") + overlay + "'"));
        std::vector<Call> const calls = Paint(d, tracker, NoValue, 0.5, 0);
        std::vector<Call> const track = Coloured(calls, TrackColour);
        std::vector<Call> const selector = Coloured(calls, SelectorColour);
        ASSERT_EQ(1u, selector.size());
        EXPECT_EQ("(0 0 49 999)", Str(selector[0].clip));
        if (overlay[0] == '0')
        {
            ASSERT_EQ(1u, track.size()) << "the part left of the span is empty";
            EXPECT_EQ("(50 0 999 999)", Str(track[0].clip));
        }
        else
        {
            ASSERT_EQ(1u, track.size());
            EXPECT_EQ("(0 0 999 999)", Str(track[0].clip));
            EXPECT_EQ(TrackColour, calls[0].colour) << "the track first";
        }
    }
}

// A progress bar never draws a pointer and leaves the content to the
// caller (true); a tracker with a pointer paints its content, then the
// pointer, and answers false; without a pointer a tracker answers true.
TEST_F(Trackers, ProgressBarsNeverDrawAPointer)
{
    TrackerDescriptor& d =
        Load(style.ProgressBar, Xml("enablepointer='1'", "<pointer><normal><image id='pointer'/></normal></pointer>"));
    tracker.Size = MVector2DT<int>(100, 20);
    char result = 0;
    tracker.ControlType = MControlType::ProgressBar;
    EXPECT_TRUE(Coloured(Paint(d, tracker, 0.0, 0.5, 0, &result), PointerColour).empty());
    EXPECT_EQ(1, result);
    tracker.ControlType = MControlType::Tracker;
    EXPECT_EQ(1u, Coloured(Paint(d, tracker, NoValue, 0.5, 0, &result), PointerColour).size());
    EXPECT_EQ(0, result);
    TrackerDescriptor plain;
    Load(plain, Xml(""));
    Paint(plain, tracker, NoValue, 0.5, 0, &result);
    EXPECT_EQ(1, result);
}

// A pointer that does not stretch across the track leaves the track at its
// own thickness, centred; an interval tracker gets a pointer at each end,
// the span between its two values.
TEST_F(Trackers, UnstretchedPointerAndIntervals)
{
    MTracker interval(window, MStringT<60>("Interval"), new Number(Number::Storage(0.2), 0.0, 1.0), 1,
                      new Number(Number::Storage(0.6), 0.0, 1.0), 1);
    interval.Size = MVector2DT<int>(100, 20);
    TrackerDescriptor d;
    Load(d, Xml("enablepointer='1' resizepointery='0'", "<pointer><normal><image id='pointer'/></normal></pointer>"));
    std::vector<Call> const calls = Paint(d, interval, 0.2, 0.6, 0);
    std::vector<Call> const selector = Coloured(calls, SelectorColour);
    ASSERT_EQ(1u, selector.size());
    EXPECT_EQ("(0 7 99 12)", Str(selector[0].dest)) << "6 rows, (0 + 19 - 6 + 1) / 2 = 7";
    // start 5, end 94: 5 + trunc(88 x 0.2) = 22, 5 + trunc(88 x 0.6) = 57.
    EXPECT_EQ("(22 0 57 999)", Str(selector[0].clip));
    std::vector<Call> const pointers = Coloured(calls, PointerColour);
    ASSERT_EQ(2u, pointers.size());
    EXPECT_EQ("(52 0 61 19)", Str(pointers[0].dest));
    EXPECT_EQ("(17 0 26 19)", Str(pointers[1].dest));
}

// Clear empties every painter of a descriptor and zeroes its borders, and
// leaves the descriptor's own settings.
TEST_F(Trackers, ClearEmptiesThePaintersOnly)
{
    TrackerDescriptor& d = Load(style.Tracker, "<tracker bordersize='4' borderx='5'><image borderx='3' normalalpha="
                                               "'7'><normal><image id='track'/></normal></image></tracker>");
    ASSERT_EQ(3, d.track.borderX);
    d.Clear();
    EXPECT_EQ(0, d.track.painters[ControlPainter::Normal].images.GetCount());
    EXPECT_EQ(0, d.track.painters[ControlPainter::Normal].isDefined);
    EXPECT_EQ(0, d.track.borderX);
    EXPECT_EQ(0, d.track.borderY);
    EXPECT_EQ(7, d.track.alphas[ControlPainter::Normal]);
    EXPECT_EQ(4, d.borderSize);
}

// The value text is drawn where the thumb is not, at the ends and in the
// middle of either orientation: its rectangle and the thumb's never meet.
// A text too wide for its place keeps its start and ends in "…".
class TrackerTexts : public Trackers
{
protected:
    // The font system outlives the style's fonts, which go with the test.
    static void SetUpTestSuite() { MFont::Init(); }
    static void TearDownTestSuite() { MFont::Close(); }
};

TEST_F(TrackerTexts, TheValueTextLiesBesideTheThumbAndKeepsItsStart)
{
    std::string const dejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (!std::filesystem::exists(dejaVu))
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    for (int i = 0; i < MStdFont::Count; ++i)
    {
        MFileStream file(MPathText::Decode(dejaVu), 1u << MStream::OpenRead);
        style.Fonts[i].LoadFile(file, 0, 0, -12.0, 0.0);
    }
    style.Metrics[MStyleMetrics::XBorderInMContent] = 2;
    // The value text drawn opaque, whatever the control's colour metrics.
    style.Colors[MStdColor::Text] = MColor(220, 220, 220, 255);
    style.Metrics[MStyleMetrics::UnitAlphaTracker] = 255;
    std::string const pointerXml = "<pointer><normal><image id='pointer'/></normal></pointer>";
    Load(style.Tracker, Xml("enablepointer='1' resizepointery='0'", pointerXml));
    Load(style.VTracker, Xml("enablepointer='1' vertical='1' resizepointerx='0'", pointerXml));
    struct Row
    {
        char const* name;
        MControlValue& control;
        TrackerDescriptor& descriptor;
        MVector2DT<int> size;
    } const rows[] = {{"horizontal", tracker, style.Tracker, {160, 20}},
                      {"vertical", vtracker, style.VTracker, {24, 160}}};
    for (Row const& row : rows)
        for (double v : {0.0, 0.5, 1.0})
        {
            SCOPED_TRACE(std::string(row.name) + " at " + std::to_string(v));
            row.control.Size = row.size;
            row.control.ClientRect = MRectT<int>(0, 0, row.size.x - 1, row.size.y - 1);
            row.control.Value->SetRatio(v);
            std::vector<Call> const calls = Paint(row.descriptor, row.control, NoValue, v, 0);
            std::vector<Call> const thumbs = Coloured(calls, PointerColour);
            ASSERT_EQ(1u, thumbs.size());
            MRectT<int> const thumb = thumbs[0].dest;
            std::vector<Call> texts;
            for (Call const& call : calls)
                if (call.kind == "text")
                    texts.push_back(call);
            ASSERT_FALSE(texts.empty());
            std::string const full = MPathText::Encode(row.control.Value->GetText());
            for (Call const& text : texts)
            {
                MRectT<int> const r = text.dest;
                bool const meet = r.x1 <= thumb.x2 && thumb.x1 <= r.x2 && r.y1 <= thumb.y2 && thumb.y1 <= r.y2;
                EXPECT_FALSE(meet) << "text " << Str(r) << " thumb " << Str(thumb);
                std::string const& shown = text.text;
                if (&row.control == &vtracker)
                    EXPECT_NE(shown, full) << "too wide for the vertical tracker";
                if (shown != full)
                {
                    std::string const ellipsis = "\xE2\x80\xA6";
                    ASSERT_GE(shown.size(), ellipsis.size()) << shown;
                    EXPECT_EQ(shown.substr(shown.size() - ellipsis.size()), ellipsis) << shown;
                    EXPECT_EQ(full.rfind(shown.substr(0, shown.size() - ellipsis.size()), 0), 0u)
                        << "'" << shown << "' keeps the start of '" << full << "'";
                }
            }
        }
}

class Descriptors : public StyledWindow
{
};

// Buttons read their content move (0 by default); check boxes their
// content space (2 by default) and scale their marks to the style's size
// while the box follows only oversampled images.
TEST_F(Descriptors, ButtonsAndCheckBoxesReadTheirSettings)
{
    style.AddImage(MStringT<60>("ten"), Solid(10, 10, MColor(1, 1, 1, 255)));
    MTexturedStyle::ButtonDescriptor plain, moved;
    plain.Load(Element("<button/>"), style);
    moved.Load(Element("<button contentmovex='1' contentmovey='2'/>"), style);
    EXPECT_EQ(0, plain.contentMoveX);
    EXPECT_EQ(0, plain.contentMoveY);
    EXPECT_EQ(1, moved.contentMoveX);
    EXPECT_EQ(2, moved.contentMoveY);

    style.ResizeFactor = 1.5;
    MTexturedStyle::CheckBoxDescriptor box, spaced;
    box.Load(Element("<checkbox><image><normal><image id='ten'/></normal></image><on><normal><image id='ten'/>"
                     "</normal></on></checkbox>"),
             style, MControlType::CheckBox);
    spaced.Load(Element("<radiobutton contentspace='5'/>"), style, MControlType::CheckBox);
    EXPECT_EQ(2, box.contentSpace);
    EXPECT_EQ(5, spaced.contentSpace);
    EXPECT_EQ(10, box.box.painters[ControlPainter::Normal].images[0]->bitmap.Width);
    EXPECT_EQ(15, box.on.painters[ControlPainter::Normal].images[0]->bitmap.Width);
}

// A scroll bar without "imagedark" paints its dark look with the normal
// bar's images (and the locator likewise); the arrow size, the locator's
// least size and the bar size are in pixels of the style's size.
TEST_F(Descriptors, ScrollBarDarkLookFallsBackToTheNormalImages)
{
    style.AddImage(MStringT<60>("bar"), Solid(12, 12, MColor(1, 2, 3, 255)));
    style.AddImage(MStringT<60>("dark"), Solid(12, 12, MColor(4, 5, 6, 255)));
    style.AddImage(MStringT<60>("locator"), Solid(8, 20, MColor(7, 8, 9, 255)));
    MTexturedStyle::ScrollBarDescriptor normal, dark;
    normal.Load(Element("<hscrollbar><image><normal><image id='bar'/></normal></image><locator><normal><image"
                        " id='locator'/></normal></locator></hscrollbar>"),
                style);
    dark.Load(Element("<hscrollbar arrowsize='10' scrollbarsize='14'><image><normal><image id='bar'/></normal>"
                      "</image><imagedark><normal><image id='dark'/></normal></imagedark></hscrollbar>"),
              style);
    auto const pixel = [](ControlPainter const& p)
    {
        return p.painters[ControlPainter::Normal].images[0]->bitmap.PixelAt(0, 0);
    };
    EXPECT_EQ(MColor(1, 2, 3, 255), pixel(normal.darkBar));
    EXPECT_NE(&normal.bar.painters[0].images[0]->bitmap, &normal.darkBar.painters[0].images[0]->bitmap)
        << "a copy of its own";
    EXPECT_EQ(MColor(7, 8, 9, 255), pixel(normal.darkLocator));
    EXPECT_EQ(MColor(4, 5, 6, 255), pixel(dark.darkBar));
    EXPECT_EQ("(16 16)", "(" + std::to_string(normal.arrowSize.x) + " " + std::to_string(normal.arrowSize.y) + ")");
    EXPECT_EQ(16, normal.locatorMinimalSize.x) << "at least 16";
    EXPECT_EQ(20, normal.locatorMinimalSize.y);
    EXPECT_EQ(12, normal.barSize);
    EXPECT_EQ(10, dark.arrowSize.x);
    EXPECT_EQ(14, dark.barSize);
    EXPECT_EQ(16, dark.locatorMinimalSize.x) << "no locator image: 16 by 16";
    EXPECT_EQ(16, dark.locatorMinimalSize.y);

    style.ResizeFactor = 1.5;
    MTexturedStyle::ScrollBarDescriptor scaled;
    scaled.Load(Element("<vscrollbar arrowsize='10'/>"), style);
    EXPECT_EQ(15, scaled.arrowSize.x);
    EXPECT_EQ(15, scaled.arrowSize.y);
    EXPECT_EQ(18, scaled.barSize);
}

// The scroll bar's own handling gets the arrow length of its descriptor:
// the horizontal one's x for a horizontal bar, the vertical one's y for a
// vertical bar.
TEST_F(Descriptors, ScrollBarEventsGetTheArrowLength)
{
    style.HScrollBar.arrowSize = MVector2DT<int>(11, 22);
    style.VScrollBar.arrowSize = MVector2DT<int>(33, 44);
    MScrollBar horizontal(window, MStringT<60>("H"), MOrientation::Horizontal, 0, 100, 95, 10, 1);
    MScrollBar vertical(window, MStringT<60>("V"), MOrientation::Vertical, 0, 100, 0, 10, 1);
    EXPECT_EQ(MControlType::HScrollBar, horizontal.ControlType);
    EXPECT_EQ(MControlType::VScrollBar, vertical.ControlType);
    EXPECT_EQ(91, horizontal.ScrollPosition) << "the page stays inside the range";
    MSystemEventParams event;
    style.ProcessScrollBarMouseEvent(horizontal, event);
    EXPECT_EQ(11, horizontal.ArrowSize);
    style.ProcessScrollBarMouseEvent(vertical, event);
    EXPECT_EQ(44, vertical.ArrowSize);
    MCursor* cursor = nullptr;
    vertical.ArrowSize = 0;
    EXPECT_TRUE(style.GetScrollBarCursor(vertical, MVector2DT<int>(1, 1), &cursor));
    EXPECT_NE(nullptr, cursor);
    EXPECT_EQ(44, vertical.ArrowSize);
}

// Clear of the other descriptors empties each of their painters.
TEST_F(Descriptors, ClearEmptiesEveryPainter)
{
    style.AddImage(MStringT<60>("ten"), Solid(10, 10, MColor(1, 1, 1, 255)));
    std::string const image = "<normal><image id='ten'/></normal>";
    MTexturedStyle::TabSetDescriptor tabs;
    tabs.Load(Element("<tabset><image>" + image + "</image><item>" + image + "</item><selecteditem>" + image +
                      "</selecteditem></tabset>"),
              style);
    MTexturedStyle::ScrollBarDescriptor bar;
    bar.Load(Element("<hscrollbar><image>" + image + "</image><locator>" + image + "</locator></hscrollbar>"), style);
    MTexturedStyle::CheckBoxDescriptor box;
    box.Load(Element("<checkbox><image>" + image + "</image><on>" + image + "</on><off>" + image + "</off><grayed>" +
                     image + "</grayed></checkbox>"),
             style, MControlType::CheckBox);
    MTexturedStyle::ButtonDescriptor button;
    button.Load(Element("<button><image>" + image + "</image></button>"), style);
    std::vector<ControlPainter*> const painters = {&tabs.image,  &tabs.item,   &tabs.selectedItem, &bar.bar,
                                                   &bar.locator, &bar.darkBar, &bar.darkLocator,   &box.box,
                                                   &box.on,      &box.off,     &box.grayed,        &button.image};
    for (ControlPainter* p : painters)
        ASSERT_EQ(1, p->painters[ControlPainter::Normal].images.GetCount());
    tabs.Clear();
    bar.Clear();
    box.Clear();
    button.Clear();
    for (ControlPainter* p : painters)
    {
        EXPECT_EQ(0, p->painters[ControlPainter::Normal].images.GetCount());
        EXPECT_EQ(0, p->painters[ControlPainter::Normal].isDefined);
    }
}
} // namespace MTexturedStyleDescriptorsTest
