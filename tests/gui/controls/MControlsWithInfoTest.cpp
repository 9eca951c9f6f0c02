// The button and the check box with an info line: their rich text against
// the same mark-up written out by hand (an empty info included), left and
// vertically centred alignment on content of their own, texts as written
// under a style that shows everything in capitals, and mark-up inside the
// texts painted as mark-up (a bold run against the plain words and the
// tag's letters).
#include "controls/MButtonWithInfo.h"

#include "bitmap/MBitmap.h"
#include "content/MContent.h"
#include "drawer/MDrawerToMBitmap.h"
#include "controls/MButton.h"
#include "controls/MCheckBoxWithInfo.h"
#include "drawer/MStyleEnums.h"
#include "files/MPathFormat.h"
#include "fonts/MFont.h"
#include "streams/MFileStream.h"
#include "support/gui/MControlTestRig.h"
#include "core/MDrawerUsingStyle.h"
#include "support/gui/MTestBaseStyle.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace MControlsWithInfoTest
{
using MTestText::Owned;

// A base style in capitals whose fonts are DejaVu Sans.
struct CapitalStyle
{
    CapitalStyle()
    {
        loaded = std::filesystem::exists(MControlTestRig::DejaVuSansPath());
        if (!loaded)
            return;
        for (int i = 0; i < MStdFont::Count; ++i)
        {
            MFileStream file(MPathText::Decode(MControlTestRig::DejaVuSansPath()), 1u << MStream::OpenRead);
            style.Fonts[i].LoadFile(file, i == MStdFont::Bold, 0, -12.0, 0.0);
        }
        style.UpperCase = true;
        for (MColor& colour : style.Colors)
            colour = MColor(255, 255, 255, 255);
    }
    MTestBaseStyle style;
    bool loaded = false;
};

// What a content paints for control (in white) into an opaque black
// 300 x 60 bitmap, as RGBA bytes.
std::vector<unsigned char> Painted(CapitalStyle& capitals, MControl& control, MContent const& content)
{
    MBitmap bitmap(MVector2DT<int>(300, 60));
    bitmap.Fill(MColor(0, 0, 0, 255));
    MDrawerUsingStyle<MDrawerToMBitmap> drawer(&bitmap);
    drawer.Style = &capitals.style;
    drawer.Control = &control;
    drawer.ControlState = MControlState::Enabled;
    content.Paint(drawer, MRectT<int>(0, 0, 299, 59));
    return std::vector<unsigned char>(bitmap.Pixels, bitmap.Pixels + 300 * 60 * 4);
}

// The columns that have ink.
int InkedColumns(std::vector<unsigned char> const& pixels)
{
    int count = 0;
    for (int x = 0; x < 300; ++x)
        for (int y = 0; y < 60; ++y)
            if (pixels[(std::size_t(y) * 300 + std::size_t(x)) * 4] != 0)
            {
                ++count;
                break;
            }
    return count;
}

MContent Stml(char const* markup)
{
    MContent content;
    content.Edit().SetSTML(Owned(markup));
    content.Edit().Alignment = MAlignment::ParseString(Owned("left,center"));
    return content;
}

TEST(ControlsWithInfo, TheirTextIsThePatternsMarkUpAlignedLeftAndCentred)
{
    MControlTestRig rig;
    CapitalStyle capitals;
    if (!capitals.loaded)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    struct Case
    {
        char const* caption;
        char const* info;
        char const* button;
        char const* checkBox;
    } const cases[] = {
        {"Save", "Keeps the curve.", "<p><b>Save</b><p>Keeps the curve.", "<b>Save</b><p>Keeps the curve."},
        {"Save", "", "<p><b>Save</b><p>", "<b>Save</b><p>"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.info);
        auto* button = new MButtonWithInfo(*rig.Window, Owned("B"), Owned(c.caption), Owned(c.info));
        char state = 0;
        auto* check = new MCheckBoxWithInfo(*rig.Window, Owned("C"), Owned(c.caption), Owned(c.info),
                                            MTypeStorage<char, char>(&state));
        for (MControlContent* control : {static_cast<MControlContent*>(button), static_cast<MControlContent*>(check)})
        {
            MContentData const* data = control->Content.GetData();
            ASSERT_NE(data, nullptr);
            EXPECT_TRUE(data->Has(MContentData::HasSTML));
            EXPECT_EQ(data->Alignment, MAlignment::ParseString(Owned("left,center")));
            EXPECT_FALSE(control->Has(MControl::ControlFlag::AllowUpperCase));
        }
        MBitmap scratch(MVector2DT<int>(1, 1));
        MDrawerUsingStyle<MDrawerToMBitmap> drawer(&scratch);
        drawer.Style = &capitals.style;
        drawer.Control = button;
        int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
        button->Content.GetSize(drawer, w1, h1);
        Stml(c.button).GetSize(drawer, w2, h2);
        EXPECT_EQ(w1, w2);
        EXPECT_EQ(h1, h2);
        std::vector<unsigned char> const painted = Painted(capitals, *button, button->Content);
        EXPECT_GT(InkedColumns(painted), 20);
        EXPECT_EQ(painted, Painted(capitals, *button, Stml(c.button)));
        check->Content.GetSize(drawer, w1, h1);
        Stml(c.checkBox).GetSize(drawer, w2, h2);
        EXPECT_EQ(h1, h2);
        EXPECT_EQ(Painted(capitals, *check, check->Content), Painted(capitals, *check, Stml(c.checkBox)));
        delete button;
        delete check;
    }
}

TEST(ControlsWithInfo, CaptionsStayAsWrittenAndTheirMarkUpIsRendered)
{
    MControlTestRig rig;
    CapitalStyle capitals;
    if (!capitals.loaded)
        GTEST_SKIP() << "DejaVu Sans is not installed";
    char state = 1;
    auto* button = new MButtonWithInfo(*rig.Window, Owned("B"), Owned("Draw"), Owned("any shape"));
    auto* check = new MCheckBoxWithInfo(*rig.Window, Owned("C"), Owned("Snap"), Owned("to <b>the grid</b>"),
                                        MTypeStorage<char, char>(&state));
    auto* plain = new MButton(*rig.Window, Owned("P"), button->Content);

    // In capitals a plain button's text changes; the info controls' do not.
    std::vector<unsigned char> const buttonUpper = Painted(capitals, *button, button->Content);
    std::vector<unsigned char> const checkUpper = Painted(capitals, *check, check->Content);
    std::vector<unsigned char> const plainUpper = Painted(capitals, *plain, plain->Content);
    capitals.style.UpperCase = false;
    EXPECT_GT(InkedColumns(buttonUpper), 0);
    EXPECT_EQ(buttonUpper, Painted(capitals, *button, button->Content));
    EXPECT_EQ(checkUpper, Painted(capitals, *check, check->Content));
    EXPECT_NE(plainUpper, Painted(capitals, *plain, plain->Content)) << "the style's capitals reach STML";

    // The info's bold run is painted bold: as the same mark-up written out,
    // wider than the same words without it, and not as the tag's letters.
    std::vector<unsigned char> const marked = Painted(capitals, *check, check->Content);
    EXPECT_EQ(marked, Painted(capitals, *check, Stml("<b>Snap</b><p>to <b>the grid</b>")));
    int const bold = InkedColumns(marked);
    int const regular = InkedColumns(Painted(capitals, *check, Stml("<b>Snap</b><p>to the grid")));
    int const literal = InkedColumns(Painted(capitals, *check, Stml("<b>Snap</b><p>to &lt;b&gt;the grid&lt;/b&gt;")));
    EXPECT_GT(bold, regular);
    EXPECT_GT(literal, bold);
    EXPECT_EQ(check->GetCheck(), 1) << "the check box keeps its state storage";
}
} // namespace MControlsWithInfoTest
