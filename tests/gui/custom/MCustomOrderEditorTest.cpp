// The skinned order editor: its definition (labels and their line breaks,
// the automatic hues, colour and item counts, row or column, the image
// strip's frames), the calls a recording drawer sees for an item (faded
// backgrounds and text of a disabled item, a frame of the strip) and the
// enable parameters behind the double click. Expected numbers are worked
// out by hand.
#include "custom/MCustomOrderEditor.h"

#include "core/MControlType.h"
#include "gui/custom/MSkinFixtures.h"
#include "parameters/MParameter.h"
#include "runtime/MException.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MRecordingDrawer.h"
#include "support/gui/MStandInValue.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace MCustomOrderEditorTest
{
using R = MRectT<int>;

// A switch parameter whose edited value is kept as given.
class Switch : public MParameter
{
public:
    // Stores the ratio without clamping it and counts the write, so a test can tell an unchanged
    // value from one that was written again.
    bool SetParameterEdited(double ratio) override
    {
        edited = ratio;
        ++sets;
        return true;
    }
    double GetParameterEdited() override { return edited; }
    bool SetParameterProcessing(double) override { return true; }
    // Starts switched on. The tests below treat 0.5 as on and 0.25 as off.
    double edited = 1.0;
    int sets = 0;
};

// The alpha is set last, so the colour is opaque whatever SetHSV leaves there.
MColor Hue(int h)
{
    MColor c(0, 0, 0, 255);
    c.SetHSV(static_cast<std::uint8_t>(h), std::uint8_t(128), std::uint8_t(128));
    c.A = 255;
    return c;
}

class OrderEditor : public ::testing::Test
{
protected:
    // The strip holds four 40 x 40 frames stacked downwards, 160 pixels in all.
    OrderEditor() : window(root, MStringT<60>("Window")) { skins.Add("strip", MSkinFixtures::Frames(40, 40, 4)); }
    // Unlike a fixture with one value per control, all editors here share the address of `value`,
    // which is declared before them and so outlives them.
    MCustomOrderEditor& Make(std::string const& xml)
    {
        editors.push_back(std::make_unique<MCustomOrderEditor>(window, MStringT<60>("Order"), &value));
        editors.back()->LoadCustomDefinition(skins.Element(xml), &skins.repository);
        return *editors.back();
    }
    // Returns the exception's message, or an empty string when the definition loads. An editor
    // that failed to load stays in the list until the fixture ends.
    std::string Error(std::string const& xml)
    {
        try
        {
            Make(xml);
        }
        catch (MException const& e)
        {
            return MTestText::Str(e.GetMessage());
        }
        return "";
    }
    // The position is a place in the order; Positions turns it into the item shown there.
    // PaintBackground records no call in these tests, so the first call returned is the item's
    // own.
    std::vector<MRecordedCall> PaintItem(MCustomOrderEditor& editor, int position, char dragged = 0)
    {
        MRecordingDrawer drawer(style, &editor, MControlState::Enabled);
        drawer.recordShapes = true;
        EXPECT_TRUE(editor.PaintBackground(drawer));
        editor.PaintItem(drawer, position, editor.GetOrder().Positions[position], R(0, 0, 29, 19), dragged);
        return drawer.calls;
    }

    MControlTestRig::FontSystem fonts;
    MTestTexturedStyle style;
    MControl root;
    MControl window;
    MSkinFixtures::Skins skins;
    MStandInValue value{0, false, 0.0};
    std::vector<std::unique_ptr<MCustomOrderEditor>> editors;
};

TEST_F(OrderEditor, LabelsGetTheAutomaticHuesAndTheirLineBreaks)
{
    MCustomOrderEditor& editor = Make("<control size='90,20' items='Early;Late^tail;Dry'/>");
    EXPECT_EQ(editor.ControlType, MControlType::NoBackground);
    EXPECT_EQ(editor.Size, MVector2DT<int>(90, 20));
    ASSERT_EQ(editor.GetItemCount(), 3);
    EXPECT_EQ(editor.GetOrder().Count, 3);
    EXPECT_EQ(editor.ItemGap, 2);
    EXPECT_EQ(editor.ItemBackgroundAlpha, 160);
    EXPECT_EQ(editor.SelectedItemBackgroundAlpha, 160);
    // The hues fall by 47 per item here: 255, 208, 161. The '^' in a label becomes a line break.
    int const hues[3] = {255, 208, 161};
    char const* const labels[3] = {"Early", "Late\ntail", "Dry"};
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(editor.GetItem(i).Color, Hue(hues[i])) << i;
        EXPECT_EQ(MTestText::Str(editor.GetItem(i).Content.GetText()), labels[i]) << i;
    }
    MCustomOrderEditor& spaced = Make("<control size='90,20' items='a b;c' spaceisnewline='1'/>");
    EXPECT_EQ(MTestText::Str(spaced.GetItem(0).Content.GetText()), "a\nb");
    MCustomOrderEditor& kept = Make("<control size='90,20' items='a b;c'/>");
    EXPECT_EQ(MTestText::Str(kept.GetItem(0).Content.GetText()), "a b");
    MCustomOrderEditor& coloured =
        Make("<control size='90,20' items='a;b' itemcolors='FF000080;00FF00' round='4' bgalpha='300'/>");
    EXPECT_EQ(coloured.GetItem(0).Color, MColor(255, 0, 0, 128));
    EXPECT_EQ(coloured.GetItem(1).Color, MColor(0, 255, 0, 255));
    EXPECT_EQ(coloured.CornerRadius, 4);
    // The alpha is kept in eight bits, so 300 wraps to 300 - 256 = 44.
    EXPECT_EQ(coloured.ItemBackgroundAlpha, 300 & 0xff);
}

TEST_F(OrderEditor, VerticalIsAColumnUnlessAbsentOrZero)
{
    struct Case
    {
        char const* attribute;
        bool column;
    };
    // A value that starts with '0' gives a row, even '09', which is not zero as a number. 'yes' is
    // no number at all and gives a column.
    for (Case const& c : {Case{"", false}, Case{" vertical='0'", false}, Case{" vertical='1'", true},
                          Case{" vertical='yes'", true}, Case{" vertical='09'", false}})
    {
        SCOPED_TRACE(c.attribute);
        MCustomOrderEditor& editor = Make(std::string("<control size='90,20' items='a;b'") + c.attribute + "/>");
        EXPECT_EQ(editor.IsVertical(), c.column);
    }
}

TEST_F(OrderEditor, BadCountsAndMissingAttributesFail)
{
    std::string const items = "Unusable number of items for order control.";
    // Without an items attribute there are no items, which fails like a single one. The accepted
    // range is 2 to 12, and the cases below test 1, 12 and 13.
    EXPECT_EQ(Error("<control size='90,20'/>"), items);
    EXPECT_EQ(Error("<control size='90,20' items='one'/>"), items);
    EXPECT_EQ(Error("<control size='90,20' items='1;2;3;4;5;6;7;8;9;10;11;12;13'/>"), items);
    EXPECT_EQ(Error("<control size='90,20' items='1;2;3;4;5;6;7;8;9;10;11;12'/>"), "");
    // A colour list must match the items in number; one colour is not spread over three items.
    EXPECT_EQ(Error("<control size='90,20' items='a;b;c' itemcolors='FF0000'/>"),
              "Incorrect number of item colors for order control.");
    EXPECT_EQ(Error("<control items='a;b'/>"), "Could not find required attribute (size).");
    EXPECT_EQ(Error("<control size='40,40' image='strip'/>"), "Could not find required attribute (count).");
    for (char const* count : {"0", "-1", "3", "13"})
    {
        // Each of these fails on the image size, even 0, -1 and 13, which are also outside the
        // item range. Four frames of 40 make 160 pixels, which 3 does not divide evenly. rfind
        // with position 0 tests only the start of the message.
        SCOPED_TRACE(count);
        EXPECT_EQ(Error(std::string("<control size='40,40' image='strip' count='") + count + "'/>")
                      .rfind("Incorrect image size", 0),
                  0u);
    }
}

TEST_F(OrderEditor, ADisabledItemFadesItsBackgroundAndText)
{
    Switch on, off;
    off.edited = 0.25;
    MCustomOrderEditor& editor = Make("<control size='90,20' items='a;b;c' color='FFFFFF' round='3'/>");
    // Entries are matched to items by index. Item 2 has no entry and so counts as enabled.
    editor.EnableParameters = {&on, &off};
    struct Case
    {
        int position;
        char dragged;
        int background;
        int text;
    };
    // Item 1 is off at 0.25. Its numbers fit a factor of 80 / 256: the background goes from 160 to
    // 12800 >> 8 = 50 and the text to (256 * 80) >> 8 = 80. Dragging it changes nothing yet, as
    // the selected alpha is also 160 by default.
    for (Case const& c :
         {Case{0, 0, (256 * 160) >> 8, 255}, Case{1, 0, 50, 80}, Case{2, 0, 160, 255}, Case{1, 1, 50, 80}})
    {
        SCOPED_TRACE(c.position);
        std::vector<MRecordedCall> const calls = PaintItem(editor, c.position, c.dragged);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_EQ(calls[0].kind, "fillround");
        EXPECT_EQ(calls[0].radius, 3);
        EXPECT_EQ(calls[0].colour.A, c.background);
        EXPECT_EQ(calls[1].kind, "text");
        EXPECT_EQ(calls[1].colour, MColor(255, 255, 255, static_cast<std::uint8_t>(c.text)));
        EXPECT_EQ(calls[1].flags, 9);
    }
    // Once the two alphas differ, the dragged item shows which one it uses: an opaque colour gives
    // (256 * 64) >> 8 = 64.
    editor.SelectedItemBackgroundAlpha = 64;
    EXPECT_EQ(PaintItem(editor, 0, 1)[0].colour.A, 64);
}

TEST_F(OrderEditor, TheStripGivesOneFramePerItem)
{
    MCustomOrderEditor& editor = Make("<control size='40,40' image='strip' count='4'/>");
    EXPECT_EQ(editor.ItemGap, 0);
    ASSERT_EQ(editor.GetItemCount(), 4);
    // With a strip the label is just the item's index, and it is not painted: the frame is the
    // only call below.
    EXPECT_EQ(MTestText::Str(editor.GetItem(2).Content.GetText()), "2");
    EXPECT_EQ(editor.GetItem(2).Color, MColor(0, 0, 0, 0));
    std::vector<MRecordedCall> calls = PaintItem(editor, 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].kind, "stretch");
    // Frame 2 starts at 2 * 40 = 80 and ends at 119, as the edges are inclusive.
    EXPECT_EQ(calls[0].source, R(0, 80, 39, 119));
    EXPECT_EQ(calls[0].colour, MColor(2, 253, 14, 255));
    EXPECT_EQ(calls[0].opacity, 255);
    Switch off;
    off.edited = 0.0;
    // The null entries fill the places of items 0 and 1, so that `off` lands at index 2.
    editor.EnableParameters = {nullptr, nullptr, &off};
    calls = PaintItem(editor, 2);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].opacity, 30);
}

TEST_F(OrderEditor, EnableParametersSwitchOnlyWhenTheyDisagree)
{
    Switch first, second;
    // Exactly 0.5 is the lowest value tested that still counts as on.
    second.edited = 0.5;
    MCustomOrderEditor& editor = Make("<control size='90,20' items='a;b;c'/>");
    editor.EnableParameters = {&first, &second};
    // Item 1 shows at position 0 once the order is 1, 0, 2.
    editor.GetOrder().Move(1, 0);
    EXPECT_TRUE(editor.IsItemEnabled(0));
    // Item 1 is already on, so the call returns false and writes nothing, leaving `second` at 0.5
    // instead of raising it to 1.
    EXPECT_FALSE(editor.SetItemEnabled(0, 1));
    EXPECT_EQ(second.sets, 0);
    // The argument is a position, so the write goes to `second`, the parameter of item 1, and not
    // to `first`.
    EXPECT_TRUE(editor.SetItemEnabled(0, 0));
    EXPECT_EQ(second.edited, 0.0);
    EXPECT_FALSE(editor.IsItemEnabled(0));
    // Position 1 now shows item 0, whose parameter `first` is still at 1.0.
    EXPECT_TRUE(editor.IsItemEnabled(1));
    EXPECT_TRUE(editor.SetItemEnabled(1, 0));
    EXPECT_EQ(first.edited, 0.0);
    // No parameter for item 2: always on, never switched.
    EXPECT_TRUE(editor.IsItemEnabled(2));
    EXPECT_FALSE(editor.SetItemEnabled(2, 0));
    EXPECT_TRUE(editor.IsItemEnabled(2));
}
} // namespace MCustomOrderEditorTest
