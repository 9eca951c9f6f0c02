// The piano on the control test rig: its key rectangles against the numpy
// reference, the key colours and labels of a paint, clicks with and
// without a mark array, the wheel, the zoom and the scroll buttons.
#include "controls/MPiano.h"

#include "DriftBuildPaths.h"
#include "controls/MButton.h"
#include "controls/MZoomer.h"
#include "core/MControlType.h"
#include "events/MEvent.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MTestStyle.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MPianoTest
{
using Ev = MSystemEventParams;

// Keeps the Value of each notification in the order it came in, beside the count n. The click test
// needs both: the count shows that an event fired at all, the values show which key it named, with
// -1 for a click that hit none.
struct Counter : MEventTarget
{
    int n = 0;
    std::vector<long long> values;
    void OnNotify(MOnNotifyParams& p)
    {
        ++n;
        values.push_back(p.Value);
    }
};

// A piano of size at (10, 10) in a window of 1300 x 100; its change and
// click events counted after the rig's queue ran.
struct Scene
{
    // The rig is declared before the piano and so exists when the piano is built on its window.
    // Key count, size and both event handlers are set before Initialize, so nothing of the set-up
    // is left for the tests to add later.
    explicit Scene(MPianoScrollMode::Enum mode, MVector2DT<int> size = {300, 60}, int keys = 128, bool fonts = false)
        : rig({1300, 100}), piano(*new MPiano(*rig.Window, MStringT<60>("P"), mode))
    {
        if (fonts)
        {
            // ASSERT_TRUE returns from its function and cannot be used in a constructor, so a
            // failed font load is reported here and the scene goes on without the fonts.
            EXPECT_TRUE(rig.LoadFonts());
        }
        piano.KeyCount = keys;
        // The tests work out their numbers from the size handed in, while the minimal width the
        // piano reports in two of its modes is 1194, far above the usual 300.
        piano.Set(MControl::ControlFlag::AutoSize, false);
        piano.Position = {10, 10};
        piano.Size = size;
        piano.OnChange.Add(&changes, &Counter::OnNotify);
        piano.OnKeyClick.Add(&clicks, &Counter::OnNotify);
        rig.Initialize();
    }
    // Takes a point in the piano's own coordinates, as its key rectangles have them, and adds
    // WindowPosition because the rig injects in window coordinates. The counters may be read only
    // after Pump has run the queued events.
    void Click(MVector2DT<int> at)
    {
        rig.Inject(Ev::LeftPress, {at.x + piano.WindowPosition.x, at.y + piano.WindowPosition.y}, Ev::FlagLeftButton);
        rig.Inject(Ev::LeftRelease, {at.x + piano.WindowPosition.x, at.y + piano.WindowPosition.y});
        rig.Pump();
    }
    // Hands the event straight to the piano instead of through the rig, so that the return value
    // can be checked: 1 when the piano used the wheel, 0 when it left it alone.
    int Wheel(int delta, std::uint8_t flags = 0)
    {
        Ev e;
        e.type = Ev::Wheel;
        e.wheel = delta;
        e.flags = flags;
        return piano.Event(e);
    }
    // Paints into a drawer that records calls instead of pixels. The drawer is local, so the calls
    // are returned by value.
    std::vector<MRecordedCall> Paint()
    {
        MRecordingDrawer drawer(rig.gui.style, &piano, MControlState::Enabled);
        piano.Paint(drawer);
        return drawer.calls;
    }
    MControlTestRig rig;
    Counter changes;
    Counter clicks;
    MPiano& piano;
};

// Comparing rectangles as text makes a failed check print the four coordinates of both sides.
std::string Str(MRectT<int> const& r)
{
    return std::to_string(r.x1) + " " + std::to_string(r.y1) + " " + std::to_string(r.x2) + " " + std::to_string(r.y2);
}

// The reference is a run of blocks: a head line with the name, the five numbers and the client
// rectangle of a scene, then count rows, each with a key number, its upper and its lower
// rectangle.
TEST(Piano, KeyRectanglesMatchTheReference)
{
    std::ifstream file(DRIFT_PIANO_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_PIANO_REFERENCE;
    std::string line;
    int scenes = 0;
    while (std::getline(file, line))
    {
        std::istringstream head(line);
        std::string name;
        int mode = 0, count = 0, zoom = 0, position = 0, scale = 0;
        MRectT<int> client;
        // Fields are split at white space, so a scene name must be one word.
        head >> name >> mode >> count >> zoom >> position >> scale >> client.x1 >> client.y1 >> client.x2 >> client.y2;
        Scene s{static_cast<MPianoScrollMode::Enum>(mode)};
        s.rig.gui.style.StandardScale = scale;
        s.piano.KeyCount = count;
        s.piano.Zoom = zoom;
        s.piano.ScrollPosition = position;
        // Replaces the rectangle the layout gave, so the size of the Scene has no part in the
        // result. Everything the keys depend on has to be in place before ComputeKeys runs.
        s.piano.ClientRect = client;
        s.piano.ComputeKeys();
        ASSERT_EQ(int(s.piano.UpperKeys.size()), count) << name;
        for (int k = 0; k < count; ++k)
        {
            // The inner loop uses up the rows of the block, which leaves the outer loop at the
            // next head line. A block with fewer rows than its count ends the test here.
            ASSERT_TRUE(std::getline(file, line)) << name;
            std::istringstream row(line);
            int key = 0;
            MRectT<int> upper, lower;
            row >> key >> upper.x1 >> upper.y1 >> upper.x2 >> upper.y2 >> lower.x1 >> lower.y1 >> lower.x2 >> lower.y2;
            // The key number in the row shows at once when the reading has slipped by a line,
            // before wrong rectangles are compared.
            ASSERT_EQ(key, k);
            EXPECT_EQ(Str(s.piano.UpperKeys[k]), Str(upper)) << name << " key " << k;
            EXPECT_EQ(Str(s.piano.LowerKeys[k]), Str(lower)) << name << " key " << k;
        }
        ++scenes;
    }
    // An empty or shortened file would run through the loop without a failure; the count of scenes
    // catches that.
    EXPECT_EQ(scenes, 5);
}

// The stretched keyboard fills a control narrower than its 1194 units.
TEST(Piano, AStretchedKeyboardNarrowerThanItsUnitsStillSpansTheControl)
{
    Scene s(MPianoScrollMode::Stretched, {300, 60});
    s.piano.ComputeKeys();
    EXPECT_EQ(s.piano.UpperKeys.front().x1, s.piano.ClientRect.x1);
    // The two bounds work together: keys shrunk too far fail the first, and keys left at their
    // unscaled width, ending near 1194, fail the second.
    EXPECT_GT(s.piano.UpperKeys[127].x2, s.piano.ClientRect.x1 + 250);
    EXPECT_LE(s.piano.UpperKeys[127].x2, s.piano.ClientRect.x2 + 1) << "painting clips the last pixel";
}

// 128 keys carry 11 labels, C-1 to C9, the last octave ending at G (key
// 127); a C is grey 180 from 13 keys on, grey 240 below.
TEST(Piano, LabelsAndTheGreysOfTheCKeys)
{
    {
        Scene s(MPianoScrollMode::Stretched, {1280, 60}, 128, true);
        // -1 stands for no key, so the paint shows the keys unselected; the 0 asks for no
        // scrolling.
        s.piano.SetSelected(MTypeStorage<int, int>(-1), 0);
        std::vector<MRecordedCall> const calls = s.Paint();
        std::vector<std::string> labels;
        std::vector<MRecordedCall> strips;
        for (MRecordedCall const& c : calls)
        {
            if (c.kind == "text")
                labels.push_back(c.text);
            if (c.kind == "fill")
                strips.push_back(c);
        }
        std::vector<std::string> const expected = {"C-1", "C0", "C1", "C2", "C3", "C4", "C5", "C6", "C7", "C8", "C9"};
        EXPECT_EQ(labels, expected);
        // One filled strip per octave begun: 128 / 12 is 10 full octaves and a rest of 8 keys,
        // which makes 11.
        ASSERT_EQ(strips.size(), 11u);
        // Key 120 is 10 x 12, the C of the eleventh octave. A full octave would end at key 131,
        // which does not exist, so the strip has to stop at key 127.
        EXPECT_EQ(strips.back().dest.x1, s.piano.UpperKeys[120].x1);
        EXPECT_EQ(strips.back().dest.x2, s.piano.LowerKeys[127].x2) << "the last octave holds C to G";
        EXPECT_EQ(strips.back().dest.y2, s.piano.ClientRect.y2);
        EXPECT_EQ(strips.back().colour, MColor(20, 20, 20, 255));
    }

    struct Case
    {
        // 12 and 13 keys lie on either side of the point where the grey of a C changes; 128 shows
        // that it stays so for the full keyboard.
        int keys, grey;
    } const cases[] = {{12, 240}, {13, 180}, {128, 180}};
    for (Case const& c : cases)
    {
        Scene g(MPianoScrollMode::Stretched, {600, 60}, c.keys);
        g.piano.SetSelected(MTypeStorage<int, int>(-1), 0);
        std::vector<MRecordedCall> gradients;
        for (MRecordedCall const& call : g.Paint())
            if (call.kind == "gradient")
                gradients.push_back(call);
        // Each white key paints two gradients, each black key one: key 0's
        // upper part ends in the key's colour, key 12's (when there) too.
        ASSERT_GE(gradients.size(), 2u);
        // The order of painting gives the indices: 0 and 1 are the upper and lower part of key 0,
        // 2 is the black key 1, and 3 is the upper part of key 2.
        EXPECT_EQ(gradients[0].colour2, MColor(std::uint8_t(c.grey), std::uint8_t(c.grey), std::uint8_t(c.grey), 255))
            << c.keys;
        EXPECT_EQ(gradients[2].colour2, MColor(20, 20, 20, 255)) << "C sharp";
        EXPECT_EQ(gradients[3].colour2, MColor(240, 240, 240, 255)) << "D";
        // The cap at 235 keeps the sum within a byte: 180 gives 200, and 240 gives 255, where 260
        // would wrap to 4 in the cast below.
        int const light = std::min(c.grey, 235) + 20;
        EXPECT_EQ(gradients[0].colour, MColor(std::uint8_t(light), std::uint8_t(light), std::uint8_t(light), 255));
        // 180 ends at 140 and 240 at 200.
        EXPECT_EQ(gradients[1].colour2.R, c.grey - 40) << "the lower part darkens by 40";
    }
}
// A click on the selected key again changes nothing but is still a click;
// with a mark array every click toggles a mark and changes.
TEST(Piano, ClicksSelectOrToggleMarksAndAlwaysFireTheClickEvent)
{
    // 24 keys take 224 units and are stretched over the control, so the click points are taken
    // from the computed rectangles instead of being written as fixed numbers.
    Scene s(MPianoScrollMode::Stretched, {280, 60}, 24);
    s.piano.ComputeKeys();
    MRectT<int> const d = s.piano.LowerKeys[2];
    MVector2DT<int> const onD{(d.x1 + d.x2) / 2, (d.y1 + d.y2) / 2};
    MRectT<int> const cs = s.piano.UpperKeys[1];
    // A point just below the top edge of the C sharp, well away from the lower parts of the white
    // keys.
    MVector2DT<int> const onCSharp{(cs.x1 + cs.x2) / 2, cs.y1 + 2};
    // The counts are running totals, so the order of the steps matters. The second click on D
    // leaves changes at 1 while clicks goes to 2; the last click, on the label strip, keeps key 1
    // selected and adds only a click.
    struct Step
    {
        MVector2DT<int> at;
        int selected, changes, clicks;
    } const steps[] = {{onD, 2, 1, 1}, {onD, 2, 1, 2}, {onCSharp, 1, 2, 3}, {{2, 57}, 1, 2, 4}};
    for (Step const& step : steps)
    {
        s.Click(step.at);
        EXPECT_EQ(s.piano.GetSelected(), step.selected) << step.at.x;
        EXPECT_EQ(s.changes.n, step.changes) << step.at.x;
        EXPECT_EQ(s.clicks.n, step.clicks) << step.at.x;
    }
    EXPECT_EQ(s.clicks.values, (std::vector<long long>{2, 2, 1, -1})) << "the label strip hits no key";

    // One zeroed byte per key, as many as the piano's 24. The piano writes into this same array,
    // which is why the marks can be read back through the pointer.
    auto* marks = new std::uint8_t[24]();
    s.piano.SetMarkedKeys(marks, true);
    s.Click(onD);
    s.Click(onCSharp);
    s.Click(onD);
    // D was clicked twice and is unmarked again, C sharp once and stays marked. The three clicks
    // add three changes to the 2 from before and three clicks to the 4.
    EXPECT_EQ(marks[2], 0);
    EXPECT_EQ(marks[1], 1);
    EXPECT_EQ(s.changes.n, 5);
    EXPECT_EQ(s.clicks.n, 7);
}

// The wheel scrolls 20 units per notch (a part notch counting one); with
// Command and a zoomer it zooms, a delta of 0 zooming out; Alt is left to
// the control.
TEST(Piano, TheWheelScrollsOrZooms)
{
    {
        Scene s(MPianoScrollMode::Buttons, {300, 60});
        struct Case
        {
            // Each case starts where the last one ended: 100 + 20 for a third of a notch, then -3
            // x 20, +2 x 20, and -20 for the smallest delta downwards.
            int delta, position;
        } const cases[] = {{40, 120}, {-360, 60}, {240, 100}, {-1, 80}};
        s.piano.SetScrollBarPosition(100);
        ASSERT_EQ(s.piano.ScrollPosition, 100);
        for (Case const& c : cases)
        {
            EXPECT_EQ(s.Wheel(c.delta), 1);
            EXPECT_EQ(s.piano.ScrollPosition, c.position) << c.delta;
        }
        EXPECT_EQ(s.Wheel(120, Ev::FlagOption), 0);
        EXPECT_EQ(s.piano.ScrollPosition, 80);
        s.Wheel(120, Ev::FlagCommand);
        EXPECT_EQ(s.piano.Zoom, 1) << "no zoomer: Command scrolls";
        EXPECT_EQ(s.piano.ScrollPosition, 100);
    }

    Scene z(MPianoScrollMode::ZoomerWithButtons, {300, 60});
    z.piano.Zoom = 3;
    EXPECT_EQ(z.Wheel(0, Ev::FlagCommand), 1);
    EXPECT_EQ(z.piano.Zoom, 2);
    z.Wheel(120, Ev::FlagCommand);
    // Three notches in one event still change the zoom by a single step, so 2 becomes 3 and then
    // 4.
    z.Wheel(360, Ev::FlagCommand);
    EXPECT_EQ(z.piano.Zoom, 4);
    z.Wheel(-120, Ev::FlagCommand);
    EXPECT_EQ(z.piano.Zoom, 3);
}

TEST(Piano, ZoomStaysWithinOneAndSixteenAndSetsTheZoomersPage)
{
    {
        Scene s(MPianoScrollMode::ZoomerWithButtons, {300, 60});
        MZoomer& zoomer = *s.piano.ZoomerControl;
        EXPECT_TRUE(zoomer.ID == MStringT<60>("Zoomer"));
        ASSERT_NE(zoomer.ZoomInButton, nullptr);
        ASSERT_NE(zoomer.ZoomOutButton, nullptr);
        EXPECT_EQ(zoomer.ZoomDefaultButton, nullptr);
        // Rectangles include their last pixel, hence the + 1.
        int const width = s.piano.ClientRect.x2 - s.piano.ClientRect.x1 + 1;
        EXPECT_DOUBLE_EQ(zoomer.Maximum, 1194.0) << "112 x 128 / 12";
        EXPECT_DOUBLE_EQ(zoomer.PageSize, width);
        MOnClickParams params;
        // 15 steps lead from 1 to 16; the other five must leave the zoom at its limit.
        for (int i = 0; i < 20; ++i)
            s.piano.OnZoomIn(params);
        EXPECT_EQ(s.piano.Zoom, 16);
        // The division is one of integers, so the page is a whole number of units with the rest
        // dropped.
        EXPECT_DOUBLE_EQ(zoomer.PageSize, width / 16);
        for (int i = 0; i < 20; ++i)
            s.piano.OnZoomOut(params);
        EXPECT_EQ(s.piano.Zoom, 1);
        // Has to follow the zooming out, since the expected limit uses the full width as the page,
        // which holds at zoom 1.
        s.piano.SetScrollBarPosition(5000);
        EXPECT_EQ(s.piano.ScrollPosition, 1194 - width) << "the zoomer keeps the page inside the range";
    }

    Scene plain(MPianoScrollMode::Zoomer, {300, 60});
    ASSERT_NE(plain.piano.ZoomerControl, nullptr);
    EXPECT_EQ(plain.piano.ZoomerControl->ZoomInButton, nullptr);
}

// The scroll buttons step by the converted 55 and clamp to 0 .. total -
// width, so a keyboard narrower than the control stays at 0.
TEST(Piano, ScrollButtonsStepAndClamp)
{
    {
        Scene s(MPianoScrollMode::Buttons, {300, 60});
        ASSERT_NE(s.piano.LeftButton, nullptr);
        ASSERT_NE(s.piano.RightButton, nullptr);
        EXPECT_EQ(s.piano.LeftButton->FirstInterval, 500);
        EXPECT_EQ(s.piano.LeftButton->MinimalInterval, 40);
        MOnClickParams right;
        // Both buttons share one handler, and Control tells it which way to scroll.
        right.Control = s.piano.RightButton;
        MOnClickParams left;
        left.Control = s.piano.LeftButton;
        s.piano.OnButtonClick(right);
        s.piano.OnButtonClick(right);
        EXPECT_EQ(s.piano.ScrollPosition, 110);
        s.piano.OnButtonClick(left);
        s.piano.OnButtonClick(left);
        // 110 goes to 55 and to 0; the third step would reach -55 and is held at 0.
        s.piano.OnButtonClick(left);
        EXPECT_EQ(s.piano.ScrollPosition, 0);
    }

    // 12 keys take 112 units, less than the control's width, so the upper limit total - width is
    // negative and 0 has to win over it.
    Scene narrow(MPianoScrollMode::Buttons, {300, 60}, 12);
    for (int position : {-50, 0, 10, 400})
    {
        narrow.piano.SetScrollBarPosition(position);
        EXPECT_EQ(narrow.piano.ScrollPosition, 0) << position;
    }
    MOnClickParams right;
    right.Control = narrow.piano.RightButton;
    narrow.piano.OnButtonClick(right);
    EXPECT_EQ(narrow.piano.ScrollPosition, 0);
}

TEST(Piano, MinimalSizeTypeAndHelp)
{
    struct Case
    {
        MPianoScrollMode::Enum mode;
        // 1194 is 128 x 112 / 12 rounded down. With a zoomer the keyboard asks for no more than 1.
        int width;
    } const cases[] = {{MPianoScrollMode::Stretched, 1194},
                       {MPianoScrollMode::Buttons, 1194},
                       {MPianoScrollMode::Zoomer, 1},
                       {MPianoScrollMode::ZoomerWithButtons, 1}};
    for (Case const& c : cases)
    {
        Scene s(c.mode);
        int w = 0, h = 0;
        s.piano.GetMinimalClientAreaSize(w, h);
        EXPECT_EQ(w, c.width) << c.mode;
        EXPECT_EQ(h, 56) << c.mode;
        EXPECT_EQ(s.piano.ControlType, MControlType::NoBackground);
        EXPECT_EQ(s.piano.DetectResizability(), 1);
        EXPECT_EQ((s.piano.PianoFlags & MPiano::Fit) != 0, c.mode == MPianoScrollMode::Stretched);
    }
    Scene s(MPianoScrollMode::Stretched);
    s.piano.Zoom = 2;
    int w = 0, h = 0;
    s.piano.GetMinimalClientAreaSize(w, h);
    // Multiplying before dividing matters: 28672 / 12 gives 2389, while 224 / 12 taken first would
    // give 128 x 18 = 2304.
    EXPECT_EQ(w, 128 * 224 / 12);

    MXmlItem page;
    s.piano.GetHelpInfo(page);
    EXPECT_TRUE(s.piano.HasHelpInfo());
    EXPECT_TRUE(page.GetAttribute(MStringAndHashT<24>(MStringT<60>("controlname")), MStringT<60>()) ==
                MStringT<60>("Piano"));
    EXPECT_TRUE(page.GetAttribute(MStringAndHashT<24>(MStringT<60>("control")), MStringT<60>()) ==
                MStringT<60>("Piano provides an easy way to mark a set of keys for some purpose."));
    EXPECT_EQ(page.GetSubItemCountRecursive(MStringT<60>("controlitem")), 2);
}
// EnsureVisible centres a key outside the view, leaves a visible one, and
// does nothing for the stretched keyboard; SetSelected binds, copies and
// returns to the own storage, scrolling the key into view on request.
TEST(Piano, TheSelectedKeyIsScrolledIntoTheMiddle)
{
    {
        Scene s(MPianoScrollMode::Buttons, {300, 60});
        int const width = s.piano.ClientRect.x2 - s.piano.ClientRect.x1 + 1;
        struct Case
        {
            // A key starts at key x 112 / 12 units, key 60 at 560. From 500 it is already in view
            // and nothing moves; from 0 it is centred. Key 12 lies left of 500, and centring it at
            // 112 would go below 0 for a width of 300, so the position stops there.
            int from, key, to;
        } const cases[] = {
            {0, 60, 560 - width / 2}, {0, 1, 0}, {500, 60, 500}, {500, 12, std::max(0, 112 - width / 2)}};
        for (Case const& c : cases)
        {
            s.piano.SetScrollBarPosition(c.from);
            s.piano.EnsureVisible(c.key);
            EXPECT_EQ(s.piano.ScrollPosition, c.to) << c.from << " " << c.key;
        }
        // The piano works on this variable until the empty storage below unbinds it. That matters
        // for its lifetime: it is declared after s and so is destroyed before it.
        int outside = 70;
        s.piano.SetScrollBarPosition(0);
        s.piano.SetSelected(MTypeStorage<int, int>(&outside), 1);
        EXPECT_EQ(s.piano.GetSelected(), 70);
        EXPECT_EQ(s.piano.ScrollPosition, 70 * 112 / 12 - width / 2);
        s.piano.SetSelected(MTypeStorage<int, int>(64), 0);
        EXPECT_EQ(outside, 64) << "a value is copied into the bound storage";
        s.piano.SetSelected(MTypeStorage<int, int>(), 0);
        EXPECT_EQ(s.piano.GetSelected(), 0) << "back to its own storage";
    }

    // The stretched keyboard has nothing to scroll to, so neither call may move it from 0.
    Scene stretched(MPianoScrollMode::Stretched, {300, 60});
    stretched.piano.EnsureVisible(100);
    stretched.piano.SetScrollBarPosition(40);
    EXPECT_EQ(stretched.piano.ScrollPosition, 0);
}
} // namespace MPianoTest
