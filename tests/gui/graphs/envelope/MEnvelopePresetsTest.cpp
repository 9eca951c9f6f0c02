// The envelope graph as a preset owner on the headless rig: saving writes
// the four ranges, loading maps the points into the receiving envelope's
// ranges and reports once, the preset picture (frame and curve rows against
// a numpy reference and a reviewed golden), the pictures of drawers too small and of ranges
// without height; the editor control without and with an envelope (enabled
// state, axes, change relay, repaint handlers), the editor windows' Cancel
// and Ok, the databases the windows use, and the custom-shape window's
// musical axis.
#include "graphs/envelope/MEnvelopePresetBase.h"

#include "DriftBuildPaths.h"
#include "bitmap/MBitmap.h"
#include "color/MColor.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "core/MCaptionButton.h"
#include "core/MModalValue.h"
#include "drawer/MDrawerToMBitmap.h"
#include "envelopes/MEnvelope.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/envelope/MEnvelopeEditor.h"
#include "graphs/envelope/MEnvelopeEditorControl.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MOscillatorEnvelopeEditor.h"
#include "modulators/MOscillator.h"
#include "core/MDrawerUsingStyle.h"
#include "core/MStyleEnums.h"
#include "support/gui/MGoldenPicture.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestDataHome.h"
#include "support/gui/MTestText.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace MEnvelopePresetsTest
{
using V = MVector2DT<int>;
using MTestText::Owned;
using MTestText::Str;

// Replaces the envelope's items with one Mode1 item per x, y pair, in the order given. It neither
// advances the change counter nor fires an event, so a test whose listeners must hear of new
// points goes through Edit instead.
void Straight(MEnvelope& envelope, std::vector<std::pair<double, double>> const& points)
{
    envelope.items.Clear();
    for (auto const& [x, y] : points)
    {
        auto* item = new MEnvelopeItem(x, y, 0.0);
        item->type = MEnvelopeItemType::Mode1;
        envelope.items.Add(item);
    }
}

// Flattens the points to x0, y0, x1, y1 and so on, so a single vector comparison checks number,
// order and exact coordinates at once. Item types and curvature are left out of the comparison.
std::vector<double> Points(MEnvelope const& envelope)
{
    std::vector<double> out;
    for (int i = 0; i < envelope.items.GetCount(); ++i)
    {
        out.push_back(envelope.items.Point(i).x);
        out.push_back(envelope.items.Point(i).y);
    }
    return out;
}

// A missing attribute gives NaN, which equals nothing, so an EXPECT_EQ on it fails even where 0 is
// expected.
double Attribute(MXmlItem& item, char const* name)
{
    MStringAndHashT<24> const key{MStringT<60>(name)};
    if (!item.HasAttribute(key))
        return std::nan("");
    // The read takes no key: it relies on the HasAttribute call just before it having found the
    // attribute, so the two calls must stay together and in this order.
    return item.GetAttribute().GetDouble();
}

// Counts the notifications it gets and keeps the last item index.
class Listener : public MEventTarget
{
public:
    // The cast is unchecked, so this handler may be bound only to events fired with an
    // MOnItemParams<int> record, such as onPointChanged. Other events, such as a control's
    // OnChange, use OnNotify.
    void OnItem(MOnNotifyParams& params)
    {
        ++count;
        item = static_cast<MOnItemParams<int>&>(params).Item;
    }
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
    int item = 0;
};

// An edit as the graph reports it: the points changed, the counter
// advanced and the change event fired with the whole envelope; then what
// waits on the queue runs.
void Edit(MEnvelope& envelope, std::vector<std::pair<double, double>> const& points)
{
    // Points first, then the counter, then the event: a handler that looks at the envelope while
    // the event runs must find both already updated.
    Straight(envelope, points);
    envelope.AdvanceChangeCounter();
    MOnItemParams<int> record(nullptr, nullptr, -1, -1);
    envelope.onPointChanged.ExecuteImmediately(record);
    // The editors pass it on through the queue.
    MEventProcessor::Global.ExecuteEvents();
}

// Fires the button's click event directly, without mouse input or a modal loop, so a window that
// was only constructed can still be tested for its Ok and Cancel behaviour.
void Click(MButton& button)
{
    MOnClickParams record(nullptr, &button, V(0, 0));
    button.OnClick.ExecuteImmediately(record);
}

// The rig's style answers "shape" opaque white and "blue" opaque blue.
void Colours(MControlTestRig& rig)
{
    // The answer ignores the control and its state, so pictures do not vary with focus or the
    // enabled state. Every colour other than Blue comes out white.
    rig.gui.style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
    {
        return color == MStdColor::Blue ? MColor(0, 0, 255, 255) : MColor(255, 255, 255, 255);
    };
}

MColor At(MBitmap const& bitmap, int x, int y)
{
    // Pixels are stored row by row, four bytes each and without padding: pixel (3, 2) of a bitmap
    // 40 wide starts at byte (2 * 40 + 3) * 4 = 332. Coordinates are not checked, so callers must
    // stay inside the bitmap.
    std::size_t const at = (std::size_t(y) * std::size_t(bitmap.Width) + std::size_t(x)) * 4;
    return MColor(bitmap.Pixels[at], bitmap.Pixels[at + 1], bitmap.Pixels[at + 2], bitmap.Pixels[at + 3]);
}

// Lists the preset files by name. Directory order is unspecified, hence the sort, and a folder
// that cannot be opened yields an empty list through the error code instead of an exception.
std::vector<std::string> DataFiles(MTestDataHome const& home)
{
    std::vector<std::string> names;
    std::error_code error;
    for (auto const& entry : std::filesystem::directory_iterator(home.Data(), error))
        if (entry.path().extension() == ".presets")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(EnvelopePresets, SavingWritesTheFourRangesBesideTheEnvelopesOwn)
{
    MControlTestRig rig;
    MEnvelopeGraph graph;
    MEnvelope& envelope = *graph.GetEnvelope();
    Straight(envelope, {{0.0, 0.2}, {0.5, 0.8}, {1.0, 0.4}});
    MXmlItem item;
    {
        // Named as every preset is: the naming window proposes the name
        // given; a cancelled one writes nothing.
        MDialogScript script(rig.gui.system);
        // The answers are used up in order, one per naming window: Return accepts the first save,
        // Escape cancels the second. The two SavePreset calls below must keep that order.
        script.Return().Escape();
        EXPECT_TRUE(graph.SavePreset(item, 3, *rig.Window, 0, Owned("Offered")));
        MXmlItem cancelled;
        EXPECT_FALSE(graph.SavePreset(cancelled, 3, *rig.Window, 0, MStringT<60>()));
        EXPECT_EQ(cancelled.GetAttributeCount(), 0);
        // Two windows seen means the cancelled save did ask for a name and wrote nothing because
        // of the answer, not because it stopped earlier.
        ASSERT_EQ(script.seen.size(), 2u);
        EXPECT_EQ(script.seen[0].caption, "Enter the name of the new preset");
    }
    EXPECT_EQ(Str(item.GetAttribute(MStringAndHashT<24>(MStringT<60>("name")), MStringT<60>())), "Offered");
    EXPECT_EQ(Attribute(item, "minx"), 0.0);
    EXPECT_EQ(Attribute(item, "maxx"), 1.0);
    EXPECT_EQ(Attribute(item, "miny"), 0.0);
    EXPECT_EQ(Attribute(item, "maxy"), 1.0);

    // An envelope with a range of its own stores the same attributes
    // itself: the four are the same ones, with the same values.
    envelope.flags |= MEnvelope::CustomRange;
    // Four different values, so that a swapped minimum and maximum or a swapped axis shows up in
    // the checks below.
    envelope.minX = -1;
    envelope.maxX = 3;
    envelope.minY = -2;
    envelope.maxY = 5;
    MXmlItem own, plain;
    {
        MXmlStore store(plain, true);
        envelope.Store(store, 0);
    }
    // The dialog script is gone by now, so this save, with 1 as its fourth argument, has to finish
    // without any scripted answer.
    EXPECT_TRUE(graph.SavePreset(own, 0, *rig.Window, 1, MStringT<60>()));
    // Equal counts show that the preset's ranges land on the attributes the envelope stores
    // itself; a second set beside them would raise the count.
    EXPECT_EQ(own.GetAttributeCount(), plain.GetAttributeCount());
    // The spelling varies between these lookups, so they pass only if attribute names are matched
    // without regard to case.
    EXPECT_EQ(Attribute(own, "MinX"), -1.0);
    EXPECT_EQ(Attribute(own, "maxx"), 3.0);
    EXPECT_EQ(Attribute(own, "MINY"), -2.0);
    EXPECT_EQ(Attribute(own, "maxy"), 5.0);
}

TEST(EnvelopePresets, APresetLoadsIntoTheReceivingRangesAndReportsOnce)
{
    MEnvelopeGraph from;
    Straight(*from.GetEnvelope(), {{0.0, 0.2}, {0.5, 0.8}, {1.0, 0.4}});
    MXmlItem item;
    // Writes the preset without the naming window, so no dialog script is needed here.
    from.Envelope_SavePreset(item);
    item.SetPresetMark(true);

    MEnvelopeGraph to;
    MEnvelope& target = *to.GetEnvelope();
    // The preset was saved from an X range of 0 to 1 and is received into 0 to 10, so the middle
    // point moves from 0.5 to 5 while the Y values, with equal ranges on both sides, stay as they
    // are.
    target.maxX = 10;
    Listener listener;
    target.onPointChanged.Add(&listener, &Listener::OnItem);
    int const counter = target.changeCounter;
    EXPECT_TRUE(to.LoadPreset(item, nullptr));
    EXPECT_EQ(Points(target), (std::vector<double>{0.0, 0.2, 5.0, 0.8, 10.0, 0.4}));
    // The queue is not run between loading and this check, so the report must reach the envelope's
    // own listeners before LoadPreset returns. The item -1 stands for the whole envelope, as in
    // Edit.
    EXPECT_EQ(listener.count, 1);
    EXPECT_EQ(listener.item, -1);
    EXPECT_NE(target.changeCounter, counter);
    EXPECT_TRUE(to.IsPresetContentNeedData());
    EXPECT_EQ(to.GetPresetEnvelope(), &target);
    EXPECT_EQ(to.GetPresetEnvelopeLock(), nullptr);
}

TEST(EnvelopePresets, ThePictureShowsTheCurveAsLoadingWouldMapItInAFaintFrame)
{
    std::ifstream file(DRIFT_ENVELOPE_PRESET_PICTURE_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_ENVELOPE_PRESET_PICTURE_REFERENCE;
    std::string word;
    int width = 0, height = 0;
    // The reference starts with a word, the width and the height, followed by pairs of a column
    // and the curve's row in it.
    file >> word >> width >> height;
    // Columns the reference does not mention stay NaN. A curve pixel drawn in such a column then
    // fails both comparisons below, since every comparison with NaN is false.
    std::vector<double> rows(static_cast<std::size_t>(width), std::nan(""));
    int column = 0;
    double row = 0;
    while (file >> column >> row)
        rows[static_cast<std::size_t>(column)] = row;

    MControlTestRig rig;
    Colours(rig);
    rig.Initialize();
    MEnvelopeGraph from;
    Straight(*from.GetEnvelope(), {{0.0, 0.2}, {0.5, 0.8}, {1.0, 0.4}});
    MXmlItem item;
    from.Envelope_SavePreset(item);

    MEnvelopeGraph shown;
    // The curve still has to span the picture's full width. Points left at 0 to 1 would crowd into
    // the first tenth of this range and miss the reference rows.
    shown.GetEnvelope()->maxX = 10;
    MContent content;
    ASSERT_TRUE(shown.GetPresetContent(item, content, *rig.Window));
    ASSERT_NE(content.GetData(), nullptr);
    // The content owns the bitmap, so this pointer is good only while content lives and keeps its
    // data.
    MBitmap const* const picture = content.GetData()->OwnedBitmap.get();
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->Width, width);
    ASSERT_EQ(picture->Height, height);
    // The graph starts without points and must end without any: the mapping has to work on
    // something other than the envelope being shown.
    EXPECT_TRUE(shown.GetEnvelope()->items.GetCount() == 0) << "the shown envelope itself is untouched";

    // The frame: blue at (255 + 1) / 8; inside, blue at alpha 0 where the
    // curve is not.
    for (int x = 0; x < width; ++x)
        for (int y : {0, height - 1})
        {
            EXPECT_EQ(At(*picture, x, y).GetWord(), MColor(0, 0, 255, 32).GetWord()) << x << "," << y;
            // Swapping the coordinates covers the left and right edges in the same loop, which
            // relies on the picture being square.
            EXPECT_EQ(At(*picture, y, x).GetWord(), MColor(0, 0, 255, 32).GetWord()) << y << "," << x;
        }
    // Every curve pixel of a column lies within a pixel and a half of the
    // rows of the column and its neighbours; every column but the last has
    // some.
    for (int x = 1; x < width - 2; ++x)
    {
        // A steep curve crosses several rows within one column, so the allowed band spans the
        // neighbours too. With reference rows 10, 12 and 15 in three adjacent columns, the middle
        // one accepts pixels in rows 9 to 16.
        double low = rows[static_cast<std::size_t>(x)], high = low;
        for (int n : {x - 1, x + 1})
            if (n >= 1 && n <= width - 2)
            {
                low = std::min(low, rows[static_cast<std::size_t>(n)]);
                high = std::max(high, rows[static_cast<std::size_t>(n)]);
            }
        int marked = 0;
        for (int y = 1; y < height - 1; ++y)
        {
            MColor const c = At(*picture, x, y);
            // Alpha alone decides whether a pixel belongs to the curve; the background inside the
            // frame is blue as well, only fully transparent.
            if (c.A == 0)
                continue;
            ++marked;
            EXPECT_GE(y, low - 1.5) << "column " << x;
            EXPECT_LE(y, high + 1.5) << "column " << x;
        }
        // Without this check a picture with no curve at all would pass the band test.
        EXPECT_GT(marked, 0) << "column " << x;
    }

    // The whole picture against the reviewed golden/EnvelopePresetPicture.png
    // (written again with DRIFT_UPDATE_GOLDENS set).
    std::string const golden = std::string(DRIFT_GRAPH_GOLDENS) + "/EnvelopePresetPicture.png";
    EXPECT_TRUE(MMatchesGoldenPicture(*picture, golden));
}

TEST(EnvelopePresets, SmallDrawersAndFlatRangesGetNoCurve)
{
    MControlTestRig rig;
    Colours(rig);
    // Each case breaks one condition only. Two columns or two rows are used up by the frame's two
    // edges, leaving 2 - 2 = 0 for the curve; a maxY of 0 meets the default minY of 0, so the
    // range has no height to scale by.
    struct Case
    {
        char const* name;
        V size;
        double maxY;
    } const cases[] = {{"two columns", {2, 40}, 1.0}, {"two rows", {40, 2}, 1.0}, {"no Y range", {40, 40}, 0.0}};
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        MEnvelope envelope;
        Straight(envelope, {{0.0, 0.0}, {1.0, 1.0}});
        envelope.maxY = c.maxY;
        MBitmap bitmap(c.size);
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(&bitmap);
        // Style and control are set by hand because this drawer is built directly on a bitmap and
        // not supplied by a window that is painting.
        drawer.Style = &rig.gui.style;
        drawer.Control = rig.Window.get();
        // Copies the bytes as they are, so the test assumes nothing about a new bitmap's contents;
        // for the 40 by 40 case that is 40 * 40 * 4 = 6400 bytes. One changed byte is enough to
        // fail.
        std::vector<unsigned char> const before(bitmap.Pixels, bitmap.Pixels + c.size.x * c.size.y * 4);
        MEnvelopePresetBase_Imp::GetGraphImage(envelope, drawer, MColorOp::Copy);
        EXPECT_TRUE(std::equal(before.begin(), before.end(), bitmap.Pixels));
    }
}

TEST(EnvelopeEditorControl, WithoutAnEnvelopeItIsDisabledAndKeepsItsOwnAxes)
{
    MControlTestRig rig;
    // No delete follows: the control belongs to the rig's window, its parent.
    auto* control = new MEnvelopeEditorControl(*rig.Window, Owned("C"), nullptr, 120, 1);
    MGraphEditor& editor = *control->GetGraphEditor();
    EXPECT_EQ(Str(editor.ID), "EnvelopeEditorGraph");
    EXPECT_EQ(Str(editor.Help), "<name>Graph editor</name> lets you edit the envelope graph.");
    EXPECT_EQ(control->ClientControl, &editor);
    EXPECT_EQ(editor.MinimalClientSize, V(120, 120));
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_EQ(editor.xAxis, nullptr);
    EXPECT_EQ(editor.yAxis, nullptr);
    ASSERT_EQ(editor.graphs.GetCount(), 1);
    // Even without an envelope from outside, the graph holds one of its own. The end of this test
    // edits it.
    EXPECT_NE(control->GetGraph().GetEnvelope(), nullptr);
    std::vector<std::string> names;
    for (int i = 0; i < control->UserCaptionButtons.GetCount(); ++i)
        names.push_back(Str(control->UserCaptionButtons[i]->Name));
    EXPECT_EQ(names, (std::vector<std::string>{"Presets", "Previous", "Next", "Random"}));

    MEnvelope first, second;
    Straight(first, {{0.0, 0.0}, {1.0, 1.0}});
    Listener listener;
    // Bound once and kept through every change of envelope, so the count is cumulative: 1 after
    // the first edit, still 1 after editing the envelope let go, then 2 and 3.
    control->OnChange.Add(&listener, &Listener::OnNotify);
    control->SetEnvelope(&first);
    EXPECT_TRUE(control->IsEnabled());
    EXPECT_EQ(editor.xAxis, nullptr) << "still the editor's own";
    Edit(first, {{0.0, 0.5}, {1.0, 1.0}});
    EXPECT_EQ(listener.count, 1);

    // Back and forth: each envelope holds one repaint handler and one
    // change relay while it is edited, none after.
    control->SetEnvelope(&second);
    control->SetEnvelope(&first);
    // Setting the envelope that is already set must not bind the handlers a second time, which
    // would report each edit twice.
    control->SetEnvelope(&first);
    EXPECT_EQ(first.onNotify.GetHandlerCount(), 1);
    EXPECT_EQ(first.onPointChanged.GetHandlerCount(), 1);
    EXPECT_EQ(second.onNotify.GetHandlerCount(), 0);
    EXPECT_EQ(second.onPointChanged.GetHandlerCount(), 0);
    Edit(second, {{0.0, 0.1}, {1.0, 0.9}});
    EXPECT_EQ(listener.count, 1) << "no longer edited";
    Edit(first, {{0.0, 0.2}, {1.0, 0.9}});
    EXPECT_EQ(listener.count, 2);

    control->SetEnvelope(nullptr);
    EXPECT_FALSE(control->IsEnabled());
    EXPECT_EQ(first.onNotify.GetHandlerCount(), 0);
    EXPECT_EQ(first.onPointChanged.GetHandlerCount(), 0);
    // Fetched only after the envelope was taken away; earlier the same call would have returned
    // the envelope being edited. The control is disabled now, yet changes to its own envelope
    // still reach OnChange.
    MEnvelope& own = *control->GetGraph().GetEnvelope();
    EXPECT_NE(&own, &first);
    Edit(own, {{0.0, 0.3}, {1.0, 0.3}});
    EXPECT_EQ(listener.count, 3) << "a control that edits its own envelope reports too";
}

TEST(EnvelopeEditorControl, WithAnEnvelopeItShowsItsPercentRangesAndRelaysEdits)
{
    MControlTestRig rig;
    MEnvelope envelope;
    envelope.minX = -0.5;
    // This is 200.4 percent, so a range rounded to whole percents would miss the exact comparison
    // below.
    envelope.maxX = 2.004;
    Straight(envelope, {{-0.5, 0.0}, {2.0, 1.0}});
    auto* control = new MEnvelopeEditorControl(*rig.Window, Owned("C"), &envelope, 0, 0);
    MGraphEditor& editor = *control->GetGraphEditor();
    EXPECT_TRUE(control->IsEnabled());
    // The control's own axes are installed when an envelope is given at construction. One set
    // later leaves the editor's axes alone, as the previous test shows.
    EXPECT_EQ(editor.xAxis, &control->xAxis);
    EXPECT_EQ(editor.yAxis, &control->yAxis);
    EXPECT_EQ(editor.rangeMinX, -0.5);
    EXPECT_EQ(editor.rangeMaxX, 2.004);
    EXPECT_EQ(envelope.onNotify.GetHandlerCount(), 1);
    Listener listener;
    control->OnChange.Add(&listener, &Listener::OnNotify);
    Edit(envelope, {{-0.5, 1.0}, {2.0, 0.0}});
    EXPECT_EQ(listener.count, 1);
    // A second control on the same envelope binds its own handlers once.
    auto* other = new MEnvelopeEditorControl(*rig.Window, Owned("D"), &envelope, 0, 0);
    // The envelope is the one already held, so the count must come to 2, one handler per control,
    // and not 3.
    other->SetEnvelope(&envelope);
    EXPECT_EQ(envelope.onNotify.GetHandlerCount(), 2);
    // The envelope outlives this control, so the destructor has to take the handlers off; any left
    // behind would be called on a deleted object. The first control's handlers must stay.
    delete other;
    EXPECT_EQ(envelope.onNotify.GetHandlerCount(), 1);
    EXPECT_EQ(envelope.onPointChanged.GetHandlerCount(), 1);
}

TEST(EnvelopeEditor, CancelRestoresTheOpeningCurveAndReportsOnceOkKeepsTheEdits)
{
    MControlTestRig rig;
    // Each pass builds a new envelope, window and listener, so handler and listener counts start
    // afresh.
    for (bool cancel : {true, false})
    {
        SCOPED_TRACE(cancel ? "Cancel" : "Ok");
        MEnvelope envelope;
        Straight(envelope, {{0.0, 0.1}, {0.4, 0.7}, {1.0, 0.3}});
        // Taken before the window exists, because edits in the window go straight into the
        // envelope.
        std::vector<double> const opening = Points(envelope);
        MEnvelopeEditor window(*rig.Window, Owned("EnvelopeWindow"), Owned("Shape"), envelope);
        EXPECT_EQ(window.CaptionType, MCaptionType::Normal);
        EXPECT_FALSE(window.Has(MControl::WindowFlag::SaveSubControlState));
        EXPECT_EQ(window.GetGraphEditor()->MinimalClientSize, V(400, 400));
        EXPECT_EQ(&window.GetGraph(), window.GetGraphEditor()->graphs[0]);
        EXPECT_EQ(envelope.onNotify.GetHandlerCount(), 1);
        std::vector<std::string> names;
        for (int i = 0; i < window.UserCaptionButtons.GetCount(); ++i)
            names.push_back(Str(window.UserCaptionButtons[i]->Name));
        EXPECT_EQ(names, (std::vector<std::string>{"Presets", "Previous", "Next", "Random", "Copy", "Paste"}));
        EXPECT_EQ(Str(window.GetOkButton()->Content.GetText()), "Ok");
        EXPECT_EQ(window.GetOkButton()->ModalValue, MModalValue::Ok);
        EXPECT_EQ(window.GetCancelButton()->ModalValue, MModalValue::Cancel);

        Listener listener;
        window.OnChange.Add(&listener, &Listener::OnNotify);
        // Goes from three points to two, so Cancel has to bring back the number of points as well
        // as their values.
        Edit(envelope, {{0.0, 0.9}, {1.0, 0.9}});
        EXPECT_EQ(listener.count, 1) << "edits are live";
        // A preset loaded meanwhile.
        MEnvelope preset;
        // The preset has the same default ranges as the envelope, so loading maps each point onto
        // itself and the two lists can be compared directly.
        Straight(preset, {{0.0, 0.0}, {0.5, 1.0}, {1.0, 0.0}});
        MXmlItem item;
        {
            MXmlStore store(item, true);
            preset.Store(store, 0);
        }
        item.SetPresetMark(true);
        window.GetGraph().LoadPreset(item, nullptr);
        // The envelope has changed by now, but the window passes the change on through the queue,
        // so its own listeners hear of it only after ExecuteEvents.
        EXPECT_EQ(listener.count, 1) << "queued";
        MEventProcessor::Global.ExecuteEvents();
        EXPECT_EQ(Points(envelope), Points(preset));
        EXPECT_EQ(listener.count, 2);
        std::vector<double> const edited = Points(envelope);
        // Read after the load, so that a difference later can come only from the click.
        int const counter = envelope.changeCounter;

        Click(cancel ? *window.GetCancelButton() : *window.GetOkButton());
        if (cancel)
        {
            EXPECT_EQ(Points(envelope), opening);
            // The test does not run the queue after the click, so Cancel's single report must have
            // arrived by the time Click returns.
            EXPECT_EQ(listener.count, 3);
            EXPECT_NE(envelope.changeCounter, counter);
        }
        else
        {
            EXPECT_EQ(Points(envelope), edited);
            EXPECT_EQ(listener.count, 2);
        }
    }
}

TEST(EnvelopeEditor, EditorWindowsShareOneDatabaseAndCustomShapesKeepTheirOwn)
{
    MControlTestRig rig;
    MTestDataHome const& home = rig.gui.dataHome;
    MEnvelope a, b;
    Straight(a, {{0.0, 0.0}, {1.0, 1.0}});
    Straight(b, {{0.0, 1.0}, {1.0, 0.0}});
    {
        MEnvelopeEditor first(*rig.Window, Owned("A"), Owned("A"), a);
        MEnvelopeEditor second(*rig.Window, Owned("B"), Owned("B"), b);
        EXPECT_EQ(Str(first.GetPresetManager().GetName()), "menvelope");
        EXPECT_EQ(first.GetPresetManager().GetPresetFilePath(), second.GetPresetManager().GetPresetFilePath());
        first.GetPresetManager().AddNamedPreset(first, Owned("Rise"));
        // Rereads the file, so the one preset counted next is what the first window wrote, not
        // something the second already held in memory.
        second.GetPresetManager().LoadXML();
        EXPECT_EQ(second.GetPresetManager().GetDocument().GetSubItemCount(), 1);
    }
    EXPECT_EQ(DataFiles(home), (std::vector<std::string>{"menvelope.presets"}));
    // Clears the folder so that the next listing shows only what the custom-shape window writes.
    std::filesystem::remove(home.Data("menvelope.presets"));

    MOscillator oscillator;
    {
        MOscillatorEnvelopeEditor shape(*rig.Window, oscillator);
        EXPECT_EQ(Str(shape.ID), "SignalGenerator_EnvelopeEditor");
        EXPECT_EQ(Str(shape.GetCaptionText()), "Edit the signal shape");
        EXPECT_EQ(
            Str(shape.Help).rfind("<name>Signal generator custom shape editor</name> controls the custom shape.", 0),
            0u);
        // The addresses are compared: the window edits the oscillator's shape in place, so the
        // oscillator has to outlive it.
        EXPECT_EQ(shape.GetGraph().GetEnvelope(), &oscillator.settingsNormal.customShape);
        EXPECT_EQ(Str(shape.GetPresetManager().GetName()), "MOscillatorCustomShape");
        shape.GetPresetManager().AddNamedPreset(shape, Owned("Wobble"));
        MGraphEditor& editor = *shape.GetGraphEditor();
        // The axis is checked by its type; the musical one counts from 1 to 5, where the percent
        // axis at the end of the test stops at 1.0.
        EXPECT_NE(dynamic_cast<MAxisRendererMusical*>(editor.xAxis), nullptr);
        EXPECT_EQ(editor.xUnitCallback, &MGraphEditor::NumberUnitNameCallback);
        EXPECT_EQ(editor.rangeMinX, 1.0);
        EXPECT_EQ(editor.rangeMaxX, 5.0);
        EXPECT_EQ(Str(editor.GetXUnitText(editor.rangeMinX)), "1.00");
    }
    EXPECT_EQ(DataFiles(home), (std::vector<std::string>{"MOscillatorCustomShape.presets"}));

    // At audio rates the percent axis stays.
    oscillator.highFrequencyUse = 1;
    MOscillatorEnvelopeEditor fast(*rig.Window, oscillator);
    EXPECT_NE(dynamic_cast<MAxisRendererPercents*>(fast.GetGraphEditor()->xAxis), nullptr);
    EXPECT_EQ(fast.GetGraphEditor()->rangeMaxX, 1.0);
}
} // namespace MEnvelopePresetsTest
