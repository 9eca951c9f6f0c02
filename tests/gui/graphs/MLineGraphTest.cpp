// Marker lines and the band on a 101-pixel field of the headless rig:
// defaults, grabbing by the line and by the tag, plain and fine drags with
// and without a movable pointer, touch contacts, the dB line, cursors, the
// band selection and the text colour on the tag.
#include "graphs/MLineGraphHorizontal.h"
#include "graphs/MLineGraphVertical.h"
#include "graphs/MRectangleGraphHorizontal.h"

#include "events/MSystemEventParams.h"
#include "graphs/MGraphEditor.h"
#include "core/MStyle.h"
#include "core/MStyleEnums.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace MLineGraphTest
{
using Ev = MSystemEventParams;
using V = MVector2DT<int>;

// Builds a Scene per test or table case, adds a marker line or band to its editor and either sends
// pointer events or paints, then reads back the bound value, the object's public state and the
// pixels. Test points are given as fractions of the field, which Column and Row turn into editor
// pixels and Send shifts into window pixels. State carries over inside a Scene: a press holds its
// contact until a release, and the tag can be hit only after a paint has laid it out, so the order
// of the calls matters.
constexpr std::uint8_t Command = Ev::FlagCommand;

// Counts change events and remembers the control they name.
struct Changes : MEventTarget
{
    // Keeps the latest control only, while the count shows whether an event was raised for an
    // ignored move.
    void OnChange(MOnNotifyParams& p)
    {
        ++count;
        control = p.Control;
    }
    int count = 0;
    MControl* control = nullptr;
};

// A field of 101 pixels has 100 steps between its first and last pixel, so 0.01 of the coordinate
// is exactly one pixel and the expected values need no rounding allowance.
struct Scene
{
    Scene() : rig(V{400, 400})
    {
        rig.LoadFonts();
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {10, 10};
        editor->Size = {200, 200};
        rig.Initialize();
        // The field is known only after the first initialization. Growing the editor by what the
        // field lacks gives 101 pixels whatever the borders take, and the second initialization
        // lays the field out anew; Column and Row read it afterwards.
        editor->Size.x += 101 - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += 101 - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
    }
    // Editor pixels of a graph coordinate.
    int Column(double fx) const { return editor->field.x1 + int(std::lround(fx * 100)); }
    // Rows grow downwards while the coordinate grows upwards, so 0 is the bottom row y2 and 0.25
    // lies 25 pixels above it.
    int Row(double fy) const { return editor->field.y2 - int(std::lround(fy * 100)); }
    // Takes editor pixels and adds the editor's window position, because the event is addressed to
    // the window. The result is the editor's own answer: 1 when the event was handled, 0 when not.
    int Send(Ev::Type type, V local, std::uint8_t flags = 0, int contact = 0)
    {
        Ev e;
        e.control = rig.Window.get();
        e.type = type;
        e.pos = {local.x + editor->WindowPosition.x, local.y + editor->WindowPosition.y};
        e.flags = flags;
        e.contact = contact;
        return editor->Event(e);
    }
    // The grab distance scales with the style, so tests ask for it instead of assuming 8 pixels.
    int Grab() const { return editor->GetWindowStyle()->ConvertStandardX(8); }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
};

TEST(LineGraph, StartsInertWithTheDocumentedDefaults)
{
    MLineGraphVertical line;
    EXPECT_FLOAT_EQ(line.opacity, 0.9f);
    EXPECT_EQ(line.value, nullptr);
    EXPECT_TRUE(line.nameRect.IsEmpty());
    // Corners are inclusive, so a width is x2 - x1 + 1 and -1 as the far corner gives 0.
    EXPECT_EQ(line.nameRect, MRectT<int>(0, 0, -1, -1));
    // Contact 0 is a real one, the default of Send, so "nobody is dragging" has to be -1.
    EXPECT_EQ(line.capturedContact, -1);
    EXPECT_EQ(line.nameSide, 0);
    EXPECT_EQ(line.namePosition, 0);
    EXPECT_EQ(line.showValue, 1);
    EXPECT_EQ(line.thickLine, 0);
    MLineGraphHorizontaldBLR1 level;
    EXPECT_DOUBLE_EQ(level.PutValueInto01(-80), 0);
    EXPECT_DOUBLE_EQ(level.PutValueInto01(0), 1);
    // The range is -80 to 0 dB, linear in dB: -80 + 0.25 * 80 = -60.
    EXPECT_DOUBLE_EQ(level.GetValueFrom01(0.25), -60);

    Scene s;
    s.editor->AddGraph(line, 1);
    EXPECT_EQ(s.Send(Ev::LeftPress, V{s.Column(0), s.Row(0.5)}), 0) << "unbound: no events";
    EXPECT_EQ(line.GetCursor(*s.editor, V{s.Column(0), s.Row(0.5)}, nullptr), -1);
}

TEST(LineGraph, GrabsWithinTheStyleDistanceAndNotAtIt)
{
    Scene s;
    double value = 0.5;
    MLineGraphVertical line;
    line.value = &value;
    s.editor->AddGraph(line, 1);
    int const d = s.Grab();
    int const x = s.Column(0.5);
    struct Case
    {
        int offset;
        int handled;
    } const cases[] = {{0, 1}, {d - 1, 1}, {-(d - 1), 1}, {d, 0}, {-d, 0}, {d + 5, 0}};
    for (Case const& c : cases)
    {
        // Handled presses are not released here, so the contact is freed by hand before the next
        // case.
        line.capturedContact = -1;
        EXPECT_EQ(s.Send(Ev::LeftPress, V{x + c.offset, s.Row(0.5)}), c.handled) << c.offset;
        if (c.handled)
        {
            // The offset is line minus pointer: a press 3 pixels right of the line stores -3,
            // which a drag adds back to the pointer.
            EXPECT_EQ(line.grabOffset, -c.offset) << c.offset;
            EXPECT_EQ(line.capturedContact, 0);
        }
        else
        {
            EXPECT_EQ(line.capturedContact, -1);
        }
    }
}

TEST(LineGraph, ThePlainDragKeepsTheGrabOffsetClampsAndRaisesTheChangeAtOnce)
{
    Scene s;
    double value = 0.5;
    MLineGraphVertical line;
    line.value = &value;
    s.editor->AddGraph(line, 1);
    Changes changes;
    line.OnChange.Add(&changes, &Changes::OnChange);
    ASSERT_EQ(s.Send(Ev::LeftPress, V{s.Column(0.5) + 3, s.Row(0.5)}), 1);
    // The pointer is at pixel 73 and the stored offset is -3, so the line lands on pixel 70 and
    // the value is 0.7, with no jump by the grab distance.
    ASSERT_EQ(s.Send(Ev::MouseMove, V{s.Column(0.7) + 3, s.Row(0.2)}), 1);
    EXPECT_NEAR(value, 0.7, 1e-12);
    EXPECT_EQ(changes.count, 1);
    EXPECT_EQ(changes.control, s.editor);
    EXPECT_EQ(s.Send(Ev::MouseMove, V{s.Column(0.7), s.Row(0.2)}, 0, 1), 0) << "another contact";
    ASSERT_EQ(s.Send(Ev::MouseMove, V{s.Column(0) - 40, s.Row(0.2)}), 1);
    EXPECT_EQ(value, 0) << "clamped to the range";
    EXPECT_EQ(s.Send(Ev::LeftRelease, V{0, 0}, 0, 1), 0);
    // The release counts wherever it happens, but only from the contact that made the press.
    EXPECT_EQ(s.Send(Ev::LeftRelease, V{0, 0}), 1);
    EXPECT_EQ(line.capturedContact, -1);
    EXPECT_EQ(s.Send(Ev::MouseMove, V{s.Column(0.5), s.Row(0.2)}), 0);
    // Two moves were handled; the press, the foreign contact and the move after the release add
    // nothing.
    EXPECT_EQ(changes.count, 2);
}

// A fine step is 0.0002 a pixel, against 0.01 in a plain drag. Where the pointer is put back after
// each move, both moves are 50 pixels from the press; where it is not, the offsets run on to 100
// and the second move counts from the first. Both ways sum to 100 pixels, or 0.02.
TEST(LineGraph, ACommandDragOf100PixelsMovesTheCoordinateBy002)
{
    struct Case
    {
        char const* what;
        bool movesPointer;
        int contact;
        std::vector<int> steps; // pointer offsets from the press
        bool anchorStays;
    } const cases[] = {
        {"pointer put back", true, 0, {50, 50}, true},
        {"pointer cannot move", false, 0, {50, 100}, false},
        {"touch contact", true, 1, {50, 100}, false},
    };
    for (Case const& c : cases)
    {
        Scene s;
        s.rig.gui.system.movesPointer = c.movesPointer;
        double value = 0.5;
        MLineGraphVertical line;
        line.value = &value;
        s.editor->AddGraph(line, 1);
        V const press{s.Column(0.5), s.Row(0.5)};
        ASSERT_EQ(s.Send(Ev::LeftPress, press, 0, c.contact), 1) << c.what;
        std::size_t const before = s.rig.gui.system.Calls("SetWindowMouseCursorPos").size();
        for (int step : c.steps)
            ASSERT_EQ(s.Send(Ev::MouseMove, V{press.x + step, press.y}, Command, c.contact), 1) << c.what;
        EXPECT_NEAR(value, 0.52, 1e-12) << c.what;
        // The anchor must match where the pointer really is. Had it stayed at the press with a
        // pointer that cannot be moved, the second step would count 100 pixels instead of 50.
        V const anchor = c.anchorStays ? press : V{press.x + c.steps.back(), press.y};
        EXPECT_EQ(line.lastPos, anchor) << c.what;
        std::size_t const puts = s.rig.gui.system.Calls("SetWindowMouseCursorPos").size() - before;
        // For the mouse the move is attempted each time, even if the system refuses it; a touch
        // has no pointer to put back.
        EXPECT_EQ(puts, c.contact != 0 ? 0u : c.steps.size()) << c.what;
        if (c.movesPointer && c.contact == 0)
        {
            V const window{press.x + s.editor->WindowPosition.x, press.y + s.editor->WindowPosition.y};
            EXPECT_EQ(s.rig.gui.system.pointer, window) << c.what;
        }
    }
}

TEST(LineGraph, FineDragsStayInsideZeroToOneAndGoUpForHorizontalLines)
{
    Scene s;
    double value = 0.99;
    MLineGraphHorizontal line;
    line.value = &value;
    s.editor->AddGraph(line, 1);
    V const press{s.Column(0.5), s.Row(0.99)};
    ASSERT_EQ(s.Send(Ev::LeftPress, press), 1);
    ASSERT_EQ(s.Send(Ev::MouseMove, V{press.x, press.y - 25}, Command), 1);
    EXPECT_NEAR(value, 0.995, 1e-12) << "upwards increases";
    // Counted from the press this is 125 pixels, from the previous move 100. Either adds at least
    // 0.02 to 0.995, so the clamp to exactly 1 is reached in both cases.
    ASSERT_EQ(s.Send(Ev::MouseMove, V{press.x, press.y - 125}, Command), 1);
    EXPECT_EQ(value, 1.0);
}

TEST(LineGraph, TheTagGrabsFarFromTheLineAndAnEmptyNameOnlyTheLine)
{
    Scene s;
    double value = 0.1;
    MLineGraphVertical line;
    line.value = &value;
    line.name = MStringT<60>("Crossover frequency");
    line.nameSide = 1;
    line.namePosition = 0.5;
    s.editor->AddGraph(line, 1);
    // Painting fills nameRect, which the hit test then uses.
    s.rig.Paint();
    ASSERT_FALSE(line.nameRect.IsEmpty());
    V const corner{line.nameRect.x2, line.nameRect.y2};
    // Without this distance the line itself could take the press and the tag would go untested.
    ASSERT_GT(corner.x - s.Column(0.1), s.Grab());
    EXPECT_EQ(line.GetCursor(*s.editor, corner, nullptr), MStdCursor::ArrowLR);
    EXPECT_EQ(s.Send(Ev::LeftPress, corner), 1) << "the tag's corner is inside";
    EXPECT_EQ(line.GetCursor(*s.editor, V{0, 0}, nullptr), MStdCursor::ArrowLR) << "dragging";
    EXPECT_EQ(s.Send(Ev::LeftRelease, corner), 1);
    EXPECT_EQ(s.Send(Ev::LeftPress, V{corner.x + 1, corner.y}), 0);

    line.name = MStringT<60>();
    // The repaint clears the old rectangle; otherwise the vanished tag would still catch presses.
    s.rig.Paint();
    EXPECT_EQ(line.nameRect, MRectT<int>(0, 0, -1, -1));
    EXPECT_EQ(s.Send(Ev::LeftPress, corner), 0);
    EXPECT_EQ(line.GetCursor(*s.editor, corner, nullptr), -1);
    EXPECT_EQ(s.Send(Ev::LeftPress, V{s.Column(0.1), s.Row(0.5)}), 1);
}

TEST(LineGraph, CursorsFollowTheDragAndCommand)
{
    Scene s;
    double value = 0.5;
    MLineGraphHorizontal line;
    line.value = &value;
    s.editor->AddGraph(line, 1);
    V const on{s.Column(0.3), s.Row(0.5)};
    EXPECT_EQ(line.GetCursor(*s.editor, on, nullptr), MStdCursor::ArrowUD);
    EXPECT_EQ(line.GetCursor(*s.editor, V{on.x, on.y - 30}, nullptr), -1);
    ASSERT_EQ(s.Send(Ev::LeftPress, on), 1);
    EXPECT_EQ(line.GetCursor(*s.editor, V{on.x, on.y - 30}, nullptr), MStdCursor::ArrowUD);
    // GetCursor receives no event, so this state comes from the system's buttons and not from the
    // flags given to Send.
    s.rig.gui.system.buttons = 0x10;
    EXPECT_EQ(line.GetCursor(*s.editor, V{on.x, on.y - 30}, nullptr), MStdCursor::Hollow);
}

TEST(LineGraph, AdBLineAtMinus40DrawsAtTheMiddleAndADragToAQuarterWritesMinus60)
{
    Scene s;
    s.rig.Clear = MColor(0, 0, 0, 255);
    double level = -40;
    MLineGraphHorizontaldBLR1 line;
    line.value = &level;
    line.color = MColor(255, 255, 255, 255);
    line.opacity = 1.0f;
    s.editor->AddGraph(line, 1);
    // -40 dB is (-40 + 80) / 80 = 0.5, hence the middle row.
    s.rig.Paint();
    int const row = s.Row(0.5);
    int const x = s.Column(0.5) + s.editor->WindowPosition.x;
    int const y = row + s.editor->WindowPosition.y;
    EXPECT_GT(s.rig.Pixel(x, y).R, 200);
    EXPECT_LT(s.rig.Pixel(x, y - 3).R, 60);
    EXPECT_LT(s.rig.Pixel(x, y + 3).R, 60);
    ASSERT_EQ(s.Send(Ev::LeftPress, V{s.Column(0.5), row}), 1);
    ASSERT_EQ(s.Send(Ev::MouseMove, V{s.Column(0.5), s.Row(0.25)}), 1);
    EXPECT_NEAR(level, -60, 1e-9);
    // While dragging the value goes to the cursor text.
    s.rig.Paint();
    EXPECT_EQ(s.editor->cursorText, s.editor->GetYUnitText(-60));
}

TEST(LineGraph, TheNameIsWhiteOnADarkTagAndBlackOnALightOne)
{
    struct Case
    {
        MColor tag;
        MColor text;
    } const cases[] = {{MColor(30, 30, 90, 200), MColor(255, 255, 255, 200)},
                       {MColor(240, 230, 120, 200), MColor(0, 0, 0, 200)},
                       // grey 129 has the luma 128 (black text), grey 128 only 127
                       {MColor(129, 129, 129, 255), MColor(0, 0, 0, 255)},
                       {MColor(128, 128, 128, 255), MColor(255, 255, 255, 255)}};
    for (Case const& c : cases)
    {
        Scene s;
        double value = 0.5;
        MLineGraphVertical line;
        line.value = &value;
        line.name = MStringT<60>("Threshold");
        line.color = c.tag;
        line.opacity = 1.0f;
        s.editor->AddGraph(line, 1);
        MRecordingDrawer drawer(*s.editor->GetWindowStyle(), s.editor, 0);
        MColor const tag = line.GetColorValue(*s.editor, drawer);
        line.Paint(*s.editor, drawer);
        std::vector<MRecordedCall> const texts = drawer.Of("text");
        ASSERT_FALSE(texts.empty());
        MRecordedCall const& text = texts.back();
        EXPECT_EQ(text.text, "Threshold");
        EXPECT_EQ(text.dest, line.nameRect);
        EXPECT_EQ(text.flags, 0x19) << "alignment {0, 3, 4}";
        // The text takes its alpha from the tag colour as painted, not from the table's.
        EXPECT_EQ(text.colour, MColor(c.text.R, c.text.G, c.text.B, tag.A)) << int(c.tag.R);
        EXPECT_EQ(drawer.clip, MRectT<int>(0, 0, 999, 999)) << "clip restored";
    }
}

TEST(RectangleGraph, APressAnchorsBothEdgesAndTheDragExtendsTheBand)
{
    Scene s;
    MRectangleGraphHorizontal band;
    s.editor->AddGraph(band, 1);
    EXPECT_EQ(s.Send(Ev::LeftPress, V{s.Column(0.2), s.Row(0.5)}), 0) << "selection off";
    band.selectFlags = 1;
    Changes changes;
    band.OnChange.Add(&changes, &Changes::OnChange);
    // The press already raises a change, so with the two moves below the count is 3.
    ASSERT_EQ(s.Send(Ev::LeftPress, V{s.Column(0.2), s.Row(0.5)}), 1);
    EXPECT_NEAR(*band.start, 0.2, 1e-12);
    EXPECT_NEAR(*band.end, 0.2, 1e-12);
    EXPECT_EQ(band.start, &band.startValue);
    ASSERT_EQ(s.Send(Ev::MouseMove, V{s.Column(0.6), s.Row(0.1)}), 1);
    EXPECT_NEAR(*band.start, 0.2, 1e-12);
    EXPECT_NEAR(*band.end, 0.6, 1e-12);
    ASSERT_EQ(s.Send(Ev::MouseMove, V{s.Column(1) + 30, s.Row(0.1)}), 1);
    EXPECT_EQ(*band.end, 1.0);
    EXPECT_EQ(band.changed, 1);
    EXPECT_EQ(changes.count, 3);
    EXPECT_EQ(s.Send(Ev::LeftRelease, V{0, 0}), 1);
    EXPECT_EQ(s.Send(Ev::MouseMove, V{s.Column(0.6), s.Row(0.1)}), 0);

    // Bound to a client's double, both edges follow that one value.
    double client = 0;
    // Only the end is bound; the press points the start at the same double.
    band.end = &client;
    ASSERT_EQ(s.Send(Ev::LeftPress, V{s.Column(0.4), s.Row(0.5)}), 1);
    EXPECT_EQ(band.start, &client);
    EXPECT_NEAR(client, 0.4, 1e-12);
}

TEST(RectangleGraph, PaintsTheBandBetweenTheEdgesAcrossTheField)
{
    Scene s;
    s.rig.Clear = MColor(0, 0, 0, 255);
    MRectangleGraphHorizontal band;
    band.color = MColor(255, 255, 255, 255);
    band.opacity = 1.0f;
    // The edges are given in reverse, so painting has to order them; both edge pixels belong to
    // the band.
    band.startValue = 0.6;
    band.endValue = 0.3;
    s.editor->AddGraph(band, 1);
    s.rig.Paint();
    int const y = s.Row(0.5) + s.editor->WindowPosition.y;
    auto at = [&](double fx)
    {
        return s.rig.Pixel(s.Column(fx) + s.editor->WindowPosition.x, y).R;
    };
    EXPECT_EQ(at(0.3), 255);
    EXPECT_EQ(at(0.45), 255);
    EXPECT_EQ(at(0.6), 255);
    EXPECT_LT(at(0.28), 200);
    EXPECT_LT(at(0.62), 200);
}
} // namespace MLineGraphTest
