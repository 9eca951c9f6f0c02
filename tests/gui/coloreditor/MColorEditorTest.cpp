// The colour button, the colour editor with its HSV field, and the colour
// select button on the control test rig: storages taken over, definitions
// and saved states, the swatch's paint, the field's geometry and mouse
// rule (against colour_field_reference.py for the field pictures), the
// editor's construction, its HSV rule for black and greys, the handlers,
// presets, and the select button's dialog run by the dialog script.
#include "controls/MColorButton.h"
#include "coloreditor/MColorEditor.h"
#include "coloreditor/MColorEditorField.h"
#include "coloreditor/MColorSelectButton.h"

#include "DriftBuildPaths.h"
#include "common/MRand.h"
#include "controls/MCheckBox.h"
#include "controls/MColorBox.h"
#include "controls/MContentReference.h"
#include "controls/MSpacer.h"
#include "controls/MTracker.h"
#include "core/MCaptionButton.h"
#include "core/MControlType.h"
#include "events/MSystemEventParams.h"
#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"
#include "text/MEdit.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace MColorEditorTest
{
using E = MSystemEventParams;
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;
using Storage = MTypeStorage<MColor, MColor const&>;
using MContentReference::Place;
using MTestText::Str;

// Deriving from MEventTarget lets a test hook OnNotify to a control's OnChange by member pointer.
// The count is public, so a test can read it after pumping the rig.
struct Counter : MEventTarget
{
    void OnNotify(MOnNotifyParams&) { ++count; }
    int count = 0;
};

// Attribute names are looked up as hashed strings of up to 24 characters. The tests build each
// name here, so writing and reading an attribute use the same form.
MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<24>(name));
}

// The fallback "(none)" keeps a missing attribute apart from one that is present with another
// text.
std::string Text(MXmlItem& item, char const* name)
{
    return Str(item.GetAttribute(Key(name), MStringT<60>("(none)")));
}

// The components are on the byte scale, hue included, so a hue of 170 means 170 of 255 and not
// degrees. The alpha goes in through the constructor and has to survive SetHSV, which the
// comparisons with a non-opaque colour depend on.
MColor Hsv(int h, int s, int v, int a = 255)
{
    MColor color(0, 0, 0, static_cast<std::uint8_t>(a));
    color.SetHSV(static_cast<std::uint8_t>(h), static_cast<std::uint8_t>(s), static_cast<std::uint8_t>(v));
    return color;
}

// An editor filling a rig window, laid out, its changes counted.
struct EditorRig
{
    // The rectangle's corners are inclusive: 0 to 759 covers the whole 760 pixel window. The
    // initializer can use rig.Window because rig is declared before editor.
    explicit EditorRig(Storage storage = Storage())
        : editor(Place(*new MColorEditor(*rig.Window, MStringT<60>("E"), storage), MRectT<int>(0, 0, 759, 759)))
    {
        // The counter is attached before Initialize, so a change fired while the rig starts up
        // would show in the tests that expect a count of 0.
        editor.OnChange.Add(&changes, &Counter::OnNotify);
        rig.Initialize();
    }
    // Reads the editor's component value rather than converting its colour. For black or a grey
    // the two differ, since RGB cannot hold the hue that the value still remembers.
    int Value(MColorEditor::Component c) { return editor.Values[c].GetValue(); }
    // A pointer event at (x, y) of the field.
    void Field(int type, int x, int y, std::uint8_t flags = E::FlagLeftButton)
    {
        MColorEditorField& f = *editor.Field;
        MSystemEventParams event;
        event.type = static_cast<E::Type>(type);
        // Events carry window coordinates, so the field's own position is added to the point. The
        // event then goes straight to the field without hit testing, and x or y may lie outside
        // it.
        event.pos = {f.WindowPosition.x + x, f.WindowPosition.y + y};
        event.flags = flags;
        f.Event(event);
        // The field's change, then the editor's.
        rig.Pump();
        rig.Pump();
    }
    // Has to stay above editor: members are initialised in declaration order, and the editor is
    // created inside this rig's window.
    MControlTestRig rig{{760, 760}};
    MColorEditor& editor;
    Counter changes;
};

// Collects the buttons in the order of SubControls. The tests index into the result, with the
// greys at 0 to 8 and the hues from 9 on, so a change in that order breaks them. The pointers are
// borrowed from the editor.
std::vector<MColorButton*> ColorButtons(MControl& editor)
{
    std::vector<MColorButton*> found;
    for (int i = 0; i < editor.SubControls.GetCount(); ++i)
        if (auto* const b = dynamic_cast<MColorButton*>(editor.SubControls[i]))
            found.push_back(b);
    return found;
}
} // namespace MColorEditorTest

// --- The colour button -------------------------------------------------------

TEST(ColorButton, TakesTheStorageOver)
{
    namespace T = MColorEditorTest;
    MControlTestRig rig;
    MColor mine(1, 2, 3, 4);
    // A storage made from a pointer binds the button to the caller's variable, so mine has to live
    // as long as the button uses it.
    MColorButton bound(*rig.Window, MStringT<60>("C"), T::Storage(&mine));
    EXPECT_EQ(&mine, bound.ColorVariable);
    bound.SetColor(MColor(5, 6, 7, 8));
    EXPECT_EQ(MColor(5, 6, 7, 8).GetWord(), mine.GetWord()) << "writes go to the caller's variable";
    // This storage carries a value from a temporary that is gone after the statement, so the
    // button must keep a colour of its own to return it afterwards.
    MColorButton own(*rig.Window, MStringT<60>("D"), T::Storage(MColor(9, 8, 7, 6)));
    EXPECT_EQ(MColor(9, 8, 7, 6).GetWord(), own.GetColor().GetWord());
    MColorButton none(*rig.Window, MStringT<60>("F"), T::Storage());
    EXPECT_EQ(0xffffffffu, none.GetColor().GetWord()) << "opaque white without a colour";
}

TEST(ColorButton, DefinitionAndStateTexts)
{
    namespace T = MColorEditorTest;
    // Each row starts from a colour, loads the definition and compares the saved text. In the
    // second row the start alpha is 44 in hex, yet six digits give "00ff00ff": the missing alpha
    // becomes ff and is not taken from the start. The third row shows that mixed case is read and
    // lower case written.
    struct Row
    {
        char const* color; // null: no attribute
        std::uint32_t start;
        char const* saved;
    } const rows[] = {
        {nullptr, 0xffffffffu, "ffffffff"},
        {"00FF00", 0x11223344u, "00ff00ff"},
        {"0a0B0c80", 0xffffffffu, "0a0b0c80"},
        {"", 0xffffffffu, "000000ff"},
    };
    for (Row const& row : rows)
    {
        // A fresh rig and button for each row, so no colour carries over from the row before.
        MControlTestRig rig;
        MColorButton button(*rig.Window, MStringT<60>("C"), T::Storage(MColor::FromWord(row.start)));
        MXmlItem definition;
        if (row.color != nullptr)
            definition.SetAttribute(T::Key("color"), MVariant(MStringT<60>(row.color)));
        button.LoadDefinition(definition);
        MXmlItem state;
        button.SaveState(state);
        EXPECT_EQ(row.saved, T::Text(state, "color")) << (row.color ? row.color : "(none)");
    }
}

TEST(ColorButton, LoadStateKeepsTheColourWithoutAttributeAndFiresNoChange)
{
    namespace T = MColorEditorTest;
    MControlTestRig rig;
    MColorButton& button = *new MColorButton(*rig.Window, MStringT<60>("C"), T::Storage(MColor(1, 2, 3, 4)));
    T::Counter changes;
    button.OnChange.Add(&changes, &T::Counter::OnNotify);
    rig.Initialize();
    MXmlItem empty;
    // Loading an item without the attribute must leave all four components alone, alpha included.
    button.LoadState(empty);
    EXPECT_EQ(MColor(1, 2, 3, 4).GetWord(), button.GetColor().GetWord());
    MXmlItem state;
    state.SetAttribute(T::Key("color"), MVariant(MStringT<60>("10203040")));
    button.LoadState(state);
    EXPECT_EQ(MColor(0x10, 0x20, 0x30, 0x40).GetWord(), button.GetColor().GetWord());
    // Change events are delivered by the pump. Without it the count would be 0 even if LoadState
    // had queued one.
    rig.Pump();
    EXPECT_EQ(0, changes.count);
}

// A half-transparent colour is painted at the alpha of "shape": the
// outline 4 pixels in is "shape", the swatch inside the colour's RGB.
TEST(ColorButton, PaintsTheSwatchAtTheShapesOpacity)
{
    namespace T = MColorEditorTest;
    MControlTestRig rig{{80, 40}};
    rig.Clear = MColor(0, 0, 0, 255);
    MColor const shape(200, 180, 160, 255);
    // Every colour except "shape" is answered as fully transparent, so the style's other colours
    // add nothing to the sampled pixels. The lambda holds shape by reference, so shape must
    // outlive the painting.
    rig.gui.style.ColorAnswer = [&](MStdColor::Enum c, MControl*, MControlState::Set)
    {
        return c == MStdColor::Shape ? shape : MColor(0, 0, 0, 0);
    };
    auto& button = T::Place(*new MColorButton(*rig.Window, MStringT<60>("C"), T::Storage(MColor(10, 100, 250, 128))),
                            MRectT<int>(0, 0, 39, 19));
    // With its background off, the button leaves the black clear colour around and under its
    // shape.
    button.SetShowBackground(0);
    rig.Initialize();
    rig.Paint();
    MRectT<int> const c = button.ClientRect;
    MColor const outline = rig.Pixel(c.x1 + 4, c.y1 + 8);
    EXPECT_EQ(shape.R, outline.R);
    EXPECT_EQ(shape.G, outline.G);
    MColor const fill = rig.Pixel(c.x1 + 12, c.y1 + 9);
    // The exact RGB proves that the colour's own alpha is not used for blending. At alpha 128 over
    // black the channels would come out near 5, 50 and 125 instead of 10, 100 and 250.
    EXPECT_EQ(10, fill.R);
    EXPECT_EQ(100, fill.G);
    EXPECT_EQ(250, fill.B);
    int width = 0, height = 0;
    button.GetMinimalClientAreaSize(width, height);
    // Just the ratio is checked, twice as wide as high, so the test does not fix the height
    // itself.
    EXPECT_EQ(2 * height, width);
}

// --- The field ---------------------------------------------------------------

// The field's pictures in strip mode 0 for the hues of 0, 120 and 240
// degrees against a float HSV conversion truncated to bytes.
TEST(ColorEditorField, FieldPicturesMatchTheReference)
{
    // The file is a run of records: one byte of hue, then 256 * 256 * 3 = 196608 bytes of RGB, in
    // the same row order as the field's bitmap.
    std::ifstream file(DRIFT_COLOR_FIELD_REFERENCE, std::ios::binary);
    ASSERT_TRUE(file.good()) << DRIFT_COLOR_FIELD_REFERENCE;
    MControlTestRig rig;
    MColorEditorField field(*rig.Window, MStringT<60>("field"));
    int cases = 0;
    unsigned char hue = 0;
    // Failing to read another hue byte ends the loop. A hue followed by a picture that is too
    // short fails the assertion below instead of ending quietly.
    while (file.read(reinterpret_cast<char*>(&hue), 1))
    {
        std::vector<unsigned char> expected(256 * 256 * 3);
        ASSERT_TRUE(file.read(reinterpret_cast<char*>(expected.data()), std::streamsize(expected.size())));
        field.Hue = hue;
        // The hue was written directly into the member, so the bitmap has to be refilled by hand
        // before its pixels are compared.
        field.FillFieldBitmap();
        int worst = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
            {
                MColor const p = field.FieldBitmap.PixelAt(x, y);
                unsigned char const* e = &expected[(std::size_t(y) * 256 + std::size_t(x)) * 3];
                // Keeps the largest difference of any channel in the picture. The bytes are
                // promoted to int before the subtraction, so a negative difference does not wrap.
                worst = std::max({worst, std::abs(p.R - e[0]), std::abs(p.G - e[1]), std::abs(p.B - e[2])});
                ASSERT_EQ(255, p.A);
            }
        // One step of difference is allowed because the reference truncates its floats, and
        // integer arithmetic may land on the neighbouring byte.
        EXPECT_LE(worst, 1) << "hue " << int(hue);
        ++cases;
    }
    // Guards against an empty or shortened file, for which the loop would run too few times and
    // still pass.
    EXPECT_EQ(3, cases);
}

// The strip and the field's axes in each strip mode, read at corners.
TEST(ColorEditorField, GeometryFollowsTheStripMode)
{
    namespace T = MColorEditorTest;
    MControlTestRig rig;
    MColorEditorField field(*rig.Window, MStringT<60>("field"));
    int width = 0, height = 0;
    field.GetMinimalClientAreaSize(width, height);
    EXPECT_EQ(312, width);
    EXPECT_EQ(256, height);
    EXPECT_EQ(MControlType::NoBackground, field.ControlType);
    EXPECT_FALSE(field.Has(T::CF::TabStop));
    // The three components differ from one another and from the sample coordinates 30, 70 and 220,
    // so a swapped axis or component gives a wrong colour.
    field.Hue = 40;
    field.Saturation = 200;
    field.Value = 150;
    struct Row
    {
        // The mode names the component on the strip, and the field shows the other two. In mode 0
        // the strip is hue at full saturation and value, while the field has saturation across and
        // value up. In mode 1 the strip is saturation and the field hue and value; in mode 2 the
        // strip is value and the field hue and saturation.
        int mode;
        // The strip's colour at component j, the field's at (x, y) bottom up.
        MColor strip;
        MColor field;
    } const rows[] = {
        {0, T::Hsv(70, 255, 255), T::Hsv(40, 30, 220)},
        {1, T::Hsv(40, 70, 150), T::Hsv(30, 200, 220)},
        {2, T::Hsv(40, 200, 70), T::Hsv(30, 220, 150)},
    };
    for (Row const& row : rows)
    {
        field.StripMode = row.mode;
        field.FillSelectorBitmap();
        field.FillFieldBitmap();
        // Columns 0 and 23 must agree, as the strip changes by row alone. Component 0 is at the
        // bottom, so component 70 is read from row 255 - 70 = 185.
        for (int x : {0, 23})
            EXPECT_EQ(row.strip.GetWord(), field.StripBitmap.PixelAt(x, 255 - 70).GetWord()) << row.mode;
        // The point (30, 220) counted from the bottom is bitmap row 35. In mode 2 that reads hue
        // 30 and saturation 220 at the fixed value of 150.
        EXPECT_EQ(row.field.GetWord(), field.FieldBitmap.PixelAt(30, 255 - 220).GetWord()) << row.mode;
    }
}

// The marker is black over a bright field pixel and white over a dark
// one; the ticks beside the strip are in "shape" at the strip's component.
TEST(ColorEditorField, PaintsMarkerAndTicks)
{
    namespace T = MColorEditorTest;
    struct Row
    {
        int saturation, value, hue;
        std::uint8_t marker;
    } const rows[] = {
        {0, 255, 30, 0},      // white under the marker
        {255, 255, 200, 255}, // saturated blue-violet: dark
        {0, 100, 0, 255},     // dark grey
    };
    for (Row const& row : rows)
    {
        MControlTestRig rig{{320, 260}};
        MColor const shape(10, 200, 30, 255);
        // Every style colour is answered as "shape", so a pixel of exactly this colour marks
        // something drawn in the style's colours and not the strip, the field or the marker.
        rig.gui.style.ColorAnswer = [&](MStdColor::Enum, MControl*, MControlState::Set)
        {
            return shape;
        };
        auto& field = T::Place(*new MColorEditorField(*rig.Window, MStringT<60>("field")), MRectT<int>(0, 0, 311, 255));
        field.Hue = static_cast<std::uint8_t>(row.hue);
        field.Saturation = static_cast<std::uint8_t>(row.saturation);
        field.Value = static_cast<std::uint8_t>(row.value);
        // Both bitmaps are filled after the components are set, since assigning the members does
        // not redraw them.
        field.FillSelectorBitmap();
        field.FillFieldBitmap();
        rig.Initialize();
        rig.Paint();
        // In strip mode 0 the marker's centre is at the saturation from the left and the value
        // from the bottom.
        int const x = row.saturation, y = 255 - row.value;
        // The marker's line is sampled 4 pixels right of its centre, or left when that would leave
        // the field. With saturation 255 the right side would be 259, so the test reads column
        // 251.
        int const rx = x + 4 <= 255 ? x + 4 : x - 4;
        MColor const marker = rig.Pixel(rx, y);
        EXPECT_EQ(row.marker, marker.R) << row.hue;
        EXPECT_EQ(row.marker, marker.G) << row.hue;
        // The strip shows the hue here, with 0 at the bottom, so a hue of 30 puts the ticks on row
        // 225.
        int const tick = 255 - row.hue;
        // Samples the first and last column of the ticks on both sides. The next loop takes the
        // columns just beyond them, 263 and 305, which must not be in that colour.
        for (int tx : {264, 271, 296, 304})
            EXPECT_EQ(shape.GetWord(), rig.Pixel(tx, tick).GetWord()) << tx;
        for (int tx : {263, 305})
            EXPECT_NE(shape.GetWord(), rig.Pixel(tx, tick).GetWord()) << tx;
        // The strip's picture starts at column 272. Ten columns in, on the ticks' own row, the
        // pure hue must show, so the ticks do not run across the strip.
        EXPECT_EQ(T::Hsv(row.hue, 255, 255).GetWord(), rig.Pixel(272 + 10, tick).GetWord()) << "the strip";
    }
}

// Presses and drags: x 263 is still the field, 264 the strip; positions
// clamp; moves count only while the left button is held.
TEST(ColorEditorField, MouseSetsFieldOrStripComponents)
{
    namespace T = MColorEditorTest;
    // The last row shows the starting components, 0, 128 and 128, because a move without the
    // button changes nothing. From there (263, 10) clamps x to 255 and gives value 255 - 10 = 245,
    // with the hue untouched. One pixel further right the same height sets the hue to 245 and
    // leaves the other two alone.
    struct Row
    {
        int type;
        int x, y;
        std::uint8_t flags;
        int hue, saturation, value;
        int changes;
    } const rows[] = {
        {T::E::LeftPress, 263, 10, T::E::FlagLeftButton, 0, 255, 245, 1},
        {T::E::LeftPress, 264, 10, T::E::FlagLeftButton, 245, 128, 128, 1},
        {T::E::LeftPress, 300, -40, T::E::FlagLeftButton, 255, 128, 128, 1},
        {T::E::MouseMove, -5, 400, T::E::FlagLeftButton, 0, 0, 0, 1},
        {T::E::MouseMove, 20, 20, 0, 0, 128, 128, 0},
    };
    for (Row const& row : rows)
    {
        // The field is new for each row, so the move at (-5, 400) acts without an earlier press:
        // the button flag of the event itself is enough.
        MControlTestRig rig{{320, 260}};
        auto& field = T::Place(*new MColorEditorField(*rig.Window, MStringT<60>("field")), MRectT<int>(0, 0, 311, 255));
        T::Counter changes;
        field.OnChange.Add(&changes, &T::Counter::OnNotify);
        rig.Initialize();
        // Straight to the field: positions beyond it come with the capture.
        MSystemEventParams event;
        event.type = static_cast<T::E::Type>(row.type);
        event.pos = {field.WindowPosition.x + row.x, field.WindowPosition.y + row.y};
        event.flags = row.flags;
        // Event returns 1 when it used the event and 0 otherwise, which in these rows equals the
        // number of changes expected.
        EXPECT_EQ(row.changes, field.Event(event)) << "handled";
        rig.Pump();
        EXPECT_EQ(row.hue, field.Hue) << row.x;
        EXPECT_EQ(row.saturation, field.Saturation) << row.x;
        EXPECT_EQ(row.value, field.Value) << row.x;
        EXPECT_EQ(row.changes, changes.count) << row.x;
    }
}

// --- The editor --------------------------------------------------------------

TEST(ColorEditor, ConstructionBuildsPaletteSlidersAndSwatches)
{
    namespace T = MColorEditorTest;
    T::EditorRig t;
    MColorEditor& e = t.editor;
    EXPECT_FALSE(e.Has(T::CF::TabStop));
    EXPECT_FALSE(e.Has(T::WF::SaveSubControlState));
    EXPECT_EQ(0, e.CaptionButtons & (1u << 3)) << "no help button";
    EXPECT_EQ(0xffffffffu, e.GetColor().GetWord());

    // The two random colours, then the preset manager's buttons: the full
    // preset window, previous, next and random preset, copy and paste.
    ASSERT_EQ(8, e.UserCaptionButtons.GetCount());
    char const* const presetButtons[] = {"Presets", "Previous", "Next", "Random", "Copy", "Paste"};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(presetButtons[i], T::Str(e.UserCaptionButtons[2 + i]->Name));
    }
    EXPECT_EQ("Random", T::Str(e.UserCaptionButtons[0]->Name));
    EXPECT_EQ("Random", T::Str(e.UserCaptionButtons[0]->Content.GetText()));
    EXPECT_EQ("<name><img icon=randomize> Random</name> button generates a random color, it does not change the "
              "alpha channel.",
              T::Str(e.UserCaptionButtons[0]->Help));
    EXPECT_EQ("RandomizeWithAlpha", T::Str(e.UserCaptionButtons[1]->Name));
    EXPECT_EQ("Random with alpha", T::Str(e.UserCaptionButtons[1]->Content.GetText()));
    EXPECT_EQ("<name><img icon=randomize> Random</name> button generates a random color, it modifies alpha channel "
              "as well as all color components.",
              T::Str(e.UserCaptionButtons[1]->Help));
    EXPECT_EQ("mcolor", T::Str(e.PresetManager.GetName()));

    std::vector<MColorButton*> const buttons = T::ColorButtons(e);
    // Nine greys come first, then four rows of twenty: ten hues at full saturation followed by the
    // same ten at half.
    ASSERT_EQ(9u + 80u, buttons.size());
    // The levels are i * 255 / 8 in integer arithmetic, for example 3 * 255 / 8 = 95.
    int const greys[] = {0, 31, 63, 95, 127, 159, 191, 223, 255};
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(MColor(greys[i], greys[i], greys[i], 255).GetWord(), buttons[i]->GetColor().GetWord()) << i;
    // The hues are i * 255 / 10, truncated: the fourth is 765 / 10 = 76. The circle is cut in ten,
    // so 255 itself is not among them.
    int const hues[] = {0, 25, 51, 76, 102, 127, 153, 178, 204, 229};
    int const values[] = {255, 191, 127, 63};
    for (int row = 0; row < 4; ++row)
        for (int half = 0; half < 2; ++half)
            for (int i = 0; i < 10; ++i)
            {
                MColor const want = T::Hsv(hues[i], half == 0 ? 255 : 127, values[row]);
                // The index skips the greys, then whole rows, then the half. Row 1, half 1, i 2 is
                // button 9 + 20 + 10 + 2 = 41, which must be hue 51, saturation 127 and value 191.
                EXPECT_EQ(want.GetWord(), buttons[9 + row * 20 + half * 10 + i]->GetColor().GetWord())
                    << row << " " << half << " " << i;
            }
    int spacers = 0;
    for (int i = 0; i < e.SubControls.GetCount(); ++i)
        if (auto* const s = dynamic_cast<MSpacer*>(e.SubControls[i]))
        {
            ++spacers;
            EXPECT_EQ(20, s->MinimalClientSize.x);
            EXPECT_EQ(1, s->MinimalClientSize.y);
        }
    EXPECT_EQ(4, spacers);

    ASSERT_EQ(7u, e.Sliders.size());
    for (int i = 0; i < 7; ++i)
    {
        MValueNumber<int, int, 1, 0>& v = e.Values[i];
        EXPECT_EQ(0, v.GetMinimum());
        EXPECT_EQ(255, v.GetMaximum());
        EXPECT_EQ(128, v.GetDefault());
        // All seven values read 255 here, saturation too, although the colour is white and has
        // none. They are starting values and not a conversion of the colour.
        EXPECT_EQ(255, v.GetValue());
        // Slider and value are the same object, so a test can set e.Values directly and then call
        // the handler as if the slider had moved.
        EXPECT_EQ(&v, e.Sliders[i]->Value);
        EXPECT_EQ(64, e.Sliders[i]->MinimalClientSize.x);
        EXPECT_TRUE(e.Sliders[i]->Has(T::CF::UseParentHelp));
    }
    ASSERT_EQ(3u, e.StripModeGroup.Boxes.size());
    char const* const names[] = {"Huelabel", "Saturationlabel", "Valuelabel"};
    for (int i = 0; i < 3; ++i)
    {
        MCheckBox& box = *e.StripModeGroup.Boxes[i];
        EXPECT_EQ(names[i], T::Str(box.ID));
        EXPECT_EQ(i == 0 ? 1 : 0, box.GetCheck());
        // Tag 0 holds the box's index as an integer stored in a pointer. The same number is the
        // strip mode that the box selects.
        EXPECT_EQ(i, int(reinterpret_cast<std::intptr_t>(box.GetTagSet().Get(0))));
    }
    EXPECT_EQ("", T::Str(e.HexField->GetText()));
    EXPECT_EQ("ColorBox", T::Str(e.ColorBox->ID));
    EXPECT_EQ("ColorBoxPrevious", T::Str(e.PreviousColorBox->ID));
    EXPECT_NE(0, e.PreviousColorBox->BoxFlags & MColorBox::LinkCursor);
}

// Black keeps hue and saturation, a grey keeps the hue; the field follows
// the same rule; the hex text and both swatches show the colour.
TEST(ColorEditor, SetColorEditedKeepsHueOfGreysAndHueAndSaturationOfBlack)
{
    namespace T = MColorEditorTest;
    using C = MColorEditor;
    // Each row is set after a start colour with a clear hue and saturation. The grey of 90 has
    // saturation 0 and value 90 but no hue of its own, so the start's hue must remain; red has all
    // three and replaces them.
    struct Row
    {
        MColor color;
        int hue, saturation, value; // -1: the start colour's
        char const* hex;
    } const rows[] = {
        {MColor(0, 0, 0, 255), -1, -1, 0, "000000ff"},
        {MColor(90, 90, 90, 17), -1, 0, 90, "5a5a5a11"},
        {MColor(255, 0, 0, 255), 0, 255, 255, "ff0000ff"},
    };
    for (Row const& row : rows)
    {
        T::EditorRig t;
        C& e = t.editor;
        MColor const start(180, 120, 40, 255);
        std::uint8_t h = 0, sat = 0, v = 0;
        // The expected hue and saturation come from the colour class itself, so its rounding does
        // not have to be repeated here.
        start.GetHSV(h, sat, v);
        int const hue = row.hue < 0 ? h : row.hue;
        int const saturation = row.saturation < 0 ? sat : row.saturation;
        // With 1 as the last argument the previous swatch takes the colour too. The next call
        // passes 0, which is why that swatch still shows the start colour further down.
        e.SetColorEdited(T::Storage(start), 1, 1);
        e.SetColorEdited(T::Storage(row.color), 1, 0);
        EXPECT_EQ(hue, t.Value(C::Hue)) << row.hex;
        EXPECT_EQ(saturation, t.Value(C::Saturation)) << row.hex;
        EXPECT_EQ(row.value, t.Value(C::Value)) << row.hex;
        EXPECT_EQ(hue, e.Field->Hue) << row.hex;
        EXPECT_EQ(saturation, e.Field->Saturation) << row.hex;
        EXPECT_EQ(row.value, e.Field->Value) << row.hex;
        EXPECT_EQ(row.color.GetWord(), e.GetValuesColor().GetWord());
        EXPECT_EQ(row.hex, T::Str(e.HexField->GetText()));
        EXPECT_EQ(row.color.GetWord(), e.ColorBox->OwnColor.GetWord());
        EXPECT_EQ(start.GetWord(), e.PreviousColorBox->OwnColor.GetWord()) << "previous kept";
        t.rig.Pump();
        EXPECT_EQ(0, t.changes.count) << "no change event";
    }
}

TEST(ColorEditor, StorageIsAssignedAsBoundValueOrEmpty)
{
    namespace T = MColorEditorTest;
    // Declared before the editor, and so destroyed after it, because the editor writes through
    // this address.
    MColor outside(1, 2, 3, 4);
    T::EditorRig t{T::Storage(&outside)};
    t.editor.SetColorEdited(T::Storage(MColor(9, 9, 9, 9)), 0, 0);
    EXPECT_EQ(MColor(9, 9, 9, 9).GetWord(), outside.GetWord()) << "a value is written through";
    MColor other(5, 5, 5, 5);
    t.editor.SetColorEdited(T::Storage(&other), 0, 0);
    EXPECT_EQ(&other, t.editor.ColorVariable) << "a bound storage rebinds";
    // This also takes the editor off other, which is destroyed before the editor at the end of the
    // test.
    t.editor.SetColorEdited(T::Storage(), 0, 0);
    EXPECT_EQ(&t.editor.OwnColor, t.editor.ColorVariable) << "an empty one goes back to the own colour";
}

// Dragging the field to its lower edge in strip mode 0 gives black with
// the current alpha and keeps the hue; choosing "Saturation" turns the
// strip into a saturation ramp and the field into hue and value.
TEST(ColorEditor, FieldDragsAndStripModeChoice)
{
    namespace T = MColorEditorTest;
    using C = MColorEditor;
    T::EditorRig t;
    C& e = t.editor;
    // The alpha of 77 is neither 0 nor 255, so a drag that reset it would be noticed.
    e.SetColorEdited(T::Storage(MColor(60, 200, 90, 77)), 1, 1);
    int const hue = t.Value(C::Hue);
    // Row 255 is value 0 and column 50 is saturation 50. The resulting black holds neither hue nor
    // saturation, so the checks below read them from the component values.
    t.Field(T::E::LeftPress, 50, 255);
    EXPECT_EQ(MColor(0, 0, 0, 77).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ(hue, t.Value(C::Hue));
    EXPECT_EQ(50, t.Value(C::Saturation));
    EXPECT_EQ(0, t.Value(C::Value));
    EXPECT_EQ(1, t.changes.count);
    // Dragging back up to value 255 - 55 = 200 brings the colour back with its old hue, which
    // works because the hue was not recomputed from black.
    t.Field(T::E::MouseMove, 120, 55);
    EXPECT_EQ(T::Hsv(hue, 120, 200, 77).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ(2, t.changes.count);

    MCheckBox& saturation = *e.StripModeGroup.Boxes[1];
    saturation.Click({0, 0});
    t.rig.Pump();
    EXPECT_EQ(1, e.Field->StripMode);
    EXPECT_EQ(0, e.StripModeGroup.Boxes[0]->GetCheck());
    EXPECT_EQ(2, t.changes.count) << "choosing the strip fires no change";
    // The saturation strip is built with the current hue and value, here 200, and is read from the
    // bottom up.
    for (int j : {0, 90, 255})
        EXPECT_EQ(T::Hsv(hue, j, 200).GetWord(), e.Field->StripBitmap.PixelAt(5, 255 - j).GetWord()) << j;
    EXPECT_EQ(T::Hsv(30, 120, 60).GetWord(), e.Field->FieldBitmap.PixelAt(30, 255 - 60).GetWord());
    // Column 280 lies in the strip, and the row is 10 above the bottom, so the saturation becomes
    // 10.
    t.Field(T::E::LeftPress, 280, 255 - 10);
    EXPECT_EQ(10, t.Value(C::Saturation)) << "the strip sets saturation now";
}

TEST(ColorEditor, HandlersMakeTheirColours)
{
    namespace T = MColorEditorTest;
    using C = MColorEditor;
    T::EditorRig t;
    C& e = t.editor;
    // Sets the previous colour as well. It has to last through all the handlers below, since
    // OnSelectPreviousColor goes back to it near the end.
    e.SetColorEdited(T::Storage(MColor(1, 2, 3, 128)), 1, 1);
    MOnNotifyParams none;

    // "Random": four draws of the shared generator (the 48-bit linear
    // congruential step, bits 16 to 47), alpha kept.
    auto& global = MRandT<MRandBase, unsigned int>::Global;
    std::uint64_t seed = 0x123456789abcULL;
    // Repeats the generator's step next to the real one. It captures seed by reference, so seed is
    // the state that the generator must have reached after the same number of draws.
    auto draw = [&seed]
    {
        // The product may wrap at 64 bits without harm, because the mask keeps the lower 48 and
        // those are not affected.
        seed = (seed * 0x5DEECE66DULL + 11) & ((1ULL << 48) - 1);
        return unsigned(seed >> 16);
    };
    // The generator takes the seed before the first local draw advances it. In the other order the
    // two sequences would be one or more steps apart.
    global.SetSeed(seed);
    // The declarators are evaluated from left to right, so red takes the first draw, green the
    // second and blue the third.
    unsigned const r = draw(), g = draw(), b = draw();
    // The handler draws an alpha as well and does not use it, so one draw is skipped here to keep
    // the two sequences level.
    draw();
    e.OnRandomize(none);
    EXPECT_EQ(MColor(r & 255, g & 255, b & 255, 128).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ(seed, global.GetSeed()) << "four draws";
    // Goes on from the state left by the first handler without seeding again, so a wrong number of
    // draws there would spoil these colours too.
    unsigned const r2 = draw(), g2 = draw(), b2 = draw(), a2 = draw();
    e.OnRandomizeWithAlpha(none);
    EXPECT_EQ(MColor(r2 & 255, g2 & 255, b2 & 255, a2 & 255).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ(seed, global.GetSeed());

    // The hex field: six digits and Enter give opaque green.
    e.HexField->SetText(MStringT<60>("00FF00"));
    MSystemEventParams enter;
    enter.type = T::E::KeyDown;
    enter.key = T::E::KeyReturn;
    e.HexField->Event(enter);
    // The key's effect reaches the editor through the pump, which has to run before the colour is
    // read.
    t.rig.Pump();
    EXPECT_EQ(MColor(0, 255, 0, 255).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ("00ff00ff", T::Str(e.HexField->GetText()));

    // The sliders: RGBA from the values, HSV replacing RGB.
    e.Values[C::Red].SetValue(200);
    e.OnTrackerChange(none);
    // Green 255 and blue 0 were never set by hand: they are the values left by the hex entry,
    // which shows that the sliders had followed it.
    EXPECT_EQ(MColor(200, 255, 0, 255).GetWord(), e.GetColor().GetWord());
    e.Values[C::Hue].SetValue(170);
    e.Values[C::Saturation].SetValue(255);
    e.Values[C::Value].SetValue(255);
    e.Values[C::Alpha].SetValue(9);
    // The red, green and blue values still describe the old colour at this point. The handler
    // takes the colour from hue, saturation and value, and the alpha from its own slider.
    e.OnHSVTrackerChange(none);
    EXPECT_EQ(T::Hsv(170, 255, 255, 9).GetWord(), e.GetColor().GetWord());

    // A palette button and the previous colour.
    MColorButton* const button = T::ColorButtons(e)[3];
    // The handler learns which button was clicked from the sender in the parameters, so the button
    // must be passed. Index 3 is the grey of 95.
    MOnNotifyParams fromButton(nullptr, button);
    e.OnColorButton(fromButton);
    EXPECT_EQ(MColor(95, 95, 95, 255).GetWord(), e.GetColor().GetWord());
    e.OnSelectPreviousColor(none);
    EXPECT_EQ(MColor(1, 2, 3, 128).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ(MColor(1, 2, 3, 128).GetWord(), e.PreviousColorBox->OwnColor.GetWord());
    t.rig.Pump();
    // The seven are the two random handlers, the hex field, the two slider handlers, the palette
    // button and the previous colour. Several were fired between two pumps and still count one by
    // one; the setup by SetColorEdited adds none.
    EXPECT_EQ(7, t.changes.count) << "one change per handler";
}

TEST(ColorEditor, DefinitionStateAndPresets)
{
    namespace T = MColorEditorTest;
    T::EditorRig t;
    MColorEditor& e = t.editor;
    MXmlItem definition;
    definition.SetAttribute(T::Key("color"), MVariant(MStringT<60>("102030")));
    // A definition sets the current and the previous colour together, unlike a preset, which
    // leaves the previous one as it was.
    e.LoadDefinition(definition);
    EXPECT_EQ(MColor(0x10, 0x20, 0x30, 255).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ(e.GetColor().GetWord(), e.PreviousColorBox->OwnColor.GetWord());

    MXmlItem state;
    e.SaveState(state);
    EXPECT_EQ("102030ff", T::Text(state, "color"));
    e.SetColorEdited(T::Storage(MColor(1, 1, 1, 1)), 1, 1);
    // Saving writes the colour even with the flag off, but loading then ignores it, so the item
    // filled above has no effect.
    e.LoadState(state);
    EXPECT_EQ(MColor(1, 1, 1, 1).GetWord(), e.GetColor().GetWord()) << "savesubcontrolstate off: nothing";

    // With the flag the colour, the previous one and the checked HSV box
    // come back, and the strip mode with the box.
    e.Set(T::WF::SaveSubControlState, true);
    e.SetColorEdited(T::Storage(MColor(0x10, 0x20, 0x30, 255)), 1, 1);
    e.StripModeGroup.Select(*e.StripModeGroup.Boxes[2]);
    MXmlItem full;
    e.SaveState(full);
    // Colour and strip choice are moved away from the saved ones first; otherwise a load that did
    // nothing would pass.
    e.SetColorEdited(T::Storage(MColor(1, 1, 1, 1)), 1, 1);
    e.StripModeGroup.Select(*e.StripModeGroup.Boxes[0]);
    e.LoadState(full);
    EXPECT_EQ(MColor(0x10, 0x20, 0x30, 255).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ(e.GetColor().GetWord(), e.PreviousColorBox->OwnColor.GetWord());
    EXPECT_EQ(1, e.StripModeGroup.Boxes[2]->GetCheck());
    EXPECT_EQ(2, e.Field->StripMode) << "the strip mode from the checked box";
    t.rig.Pump();
    EXPECT_EQ(0, t.changes.count);

    EXPECT_TRUE(e.IsPresetContentNeedData());
    MXmlItem preset;
    EXPECT_TRUE(e.SavePreset(preset, 0, e, 1, MStringT<60>()));
    EXPECT_EQ("102030ff", T::Text(preset, "value"));
    MContent content;
    EXPECT_TRUE(e.GetPresetContent(preset, content, e));
    ASSERT_NE(nullptr, content.GetData());
    // The bitmap belongs to the content, so this pointer is valid while content lives.
    MBitmap const* swatch = content.GetData()->OwnedBitmap.get();
    ASSERT_NE(nullptr, swatch);
    EXPECT_EQ(2 * swatch->Height, swatch->Width);
    EXPECT_EQ(MColor(0x10, 0x20, 0x30, 255).GetWord(), swatch->PixelAt(3, 3).GetWord());
    MXmlItem other;
    other.SetAttribute(T::Key("value"), MVariant(MStringT<60>("abcdef80")));
    EXPECT_TRUE(e.LoadPreset(other, &e));
    EXPECT_EQ(MColor(0xab, 0xcd, 0xef, 0x80).GetWord(), e.GetColor().GetWord());
    EXPECT_EQ(MColor(0x10, 0x20, 0x30, 255).GetWord(), e.PreviousColorBox->OwnColor.GetWord()) << "previous kept";
}

// "Add" from the preset caption's menu names the colour as every preset is
// named: the naming window proposes "Preset 1"; a cancelled one adds
// nothing.
TEST(ColorEditor, AnAddedColourPresetIsNamedAndACancelledOneIsNotAdded)
{
    namespace T = MColorEditorTest;
    T::EditorRig t;
    MColorEditor& e = t.editor;
    e.SetColorEdited(T::Storage(MColor(0x10, 0x20, 0x30, 255)), 1, 1);
    MDialogScript script(t.rig.gui.system);
    // The answers are queued before any window opens and are used in order: Return accepts the
    // first naming window, Escape cancels the second.
    script.Return().Escape();
    e.PresetManager.AddPreset(e, MStringT<60>());
    e.PresetManager.AddPreset(e, MStringT<60>());
    // An assertion that stops the test, because seen[0] is read next.
    ASSERT_EQ(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].caption, "Enter the name of the new preset");
    e.PresetManager.LoadXMLForced();
    std::vector<std::string> names;
    for (MXmlItem* p = e.PresetManager.GetDocument().GetFirstSubItem(); p != nullptr; p = p->GetNext())
        names.push_back(T::Text(*p, "name"));
    ASSERT_EQ(names, (std::vector<std::string>{"Preset 1"}));
    // The stored preset holds the colour.
    e.SetColorEdited(T::Storage(MColor(1, 1, 1, 1)), 1, 1);
    e.PresetManager.LoadPreset(*e.PresetManager.GetDocument().GetFirstSubItem(), &e);
    EXPECT_EQ(MColor(0x10, 0x20, 0x30, 255).GetWord(), e.GetColor().GetWord());
}

// --- The select button -------------------------------------------------------

// Cancelled after live edits: the old colour is back and the change event
// fires once more; Ok keeps the edit.
TEST(ColorSelectButton, CancelRestoresTheColourOkKeepsTheEdit)
{
    namespace T = MColorEditorTest;
    using C = MColorEditor;
    for (bool ok : {false, true})
    {
        MControlTestRig rig;
        auto& button = T::Place(*new MColorSelectButton(*rig.Window, MStringT<60>("S"), T::Storage(MColor(1, 2, 3, 4))),
                                MRectT<int>(0, 0, 39, 19));
        T::Counter changes;
        button.OnChange.Add(&changes, &T::Counter::OnNotify);
        rig.Initialize();
        // The script has to be ready before the click, as its steps run inside the dialog which
        // the click opens.
        MDialogScript script(rig.gui.system);
        // Starts at -1, so the check for at least one change also fails if the step inside the
        // dialog never ran.
        int liveChanges = -1;
        MColor live;
        script
            .Call(
                [&](MControl& window)
                {
                    // The scripted window is the colour editor itself and not a frame around it,
                    // which is what makes the cast valid.
                    auto& editor = static_cast<C&>(window);
                    EXPECT_GE(editor.Field->Size.x, 312) << "the window took its minimal size";
                    EXPECT_GE(editor.Field->Size.y, 256);
                    EXPECT_EQ(MColor(1, 2, 3, 4).GetWord(), editor.GetValuesColor().GetWord());
                    editor.Values[C::Red].SetValue(200);
                    MOnNotifyParams none;
                    editor.OnTrackerChange(none);
                    // Pumped while the dialog is still open, so the edit reaches the button before
                    // its colour and count are noted. Both go into outer variables to be checked
                    // after the dialog has closed.
                    rig.Pump();
                    liveChanges = changes.count;
                    live = button.GetColor();
                })
            .Click(ok ? "Ok" : "Cancel");
        button.Click({5, 5});
        rig.Pump();
        ASSERT_EQ(1u, script.seen.size());
        EXPECT_EQ("ColorEditor", script.seen[0].name);
        EXPECT_EQ("Select a color", script.seen[0].caption);
        EXPECT_GE(liveChanges, 1);
        EXPECT_EQ(MColor(200, 2, 3, 4).GetWord(), live.GetWord());
        // Changing red alone turns (1, 2, 3, 4) into (200, 2, 3, 4). Ok keeps that, and Cancel
        // must bring back all four old components.
        EXPECT_EQ(ok ? MColor(200, 2, 3, 4).GetWord() : MColor(1, 2, 3, 4).GetWord(), button.GetColor().GetWord());
        EXPECT_EQ(3, changes.count) << "the click's own, the live edit's and one more at the end";
    }
}
