// The content controls on the control test rig: their settings per class,
// content sharing, vertical text, measuring, the colour box's and the
// highlighted background's pixels against the numpy reference, the panel's
// queued collapse notification and reading the content from a definition.
#include "controls/MColorBox.h"
#include "controls/MControlContent.h"
#include "controls/MPanel.h"
#include "controls/MStatic.h"

#include "DriftBuildPaths.h"
#include "core/MControlType.h"
#include "support/gui/MControlTestRig.h"
#include "controls/MContentReference.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <vector>

namespace MContentControlsTest
{
using CF = MControl::ControlFlag;
using V = MVector2DT<int>;

MContent Text(char const* text)
{
    return MContent(text, MSet<char>(24));
}

using Reference = MContentReference::Reference;

class Listener : public MEventTarget
{
public:
    void OnNotify(MOnNotifyParams& params) { senders.push_back(params.Control); }
    void OnClick(MOnClickParams& params)
    {
        senders.push_back(params.Control);
        at = params.Pos;
    }
    V at;
    std::vector<MControl*> senders;
};

using MContentReference::Place;

// What each class sets on MControl.
TEST(ContentControls, EachClassSetsItsTypeLookAndLayout)
{
    MControlTestRig rig;
    MControl& w = *rig.Window;
    auto* plain = new MControlContent(w, MStringT<60>("C"), Text("c"));
    auto* still = new MStatic(w, MStringT<60>("S"), Text("s"), 0);
    auto* wide = new MStatic(w, MStringT<60>("W"), Text("w"), 1);
    auto* label = new MLabel(w, MStringT<60>("L"), Text("l"), 1);
    auto* box = new MColorBox(w, MStringT<60>("B"));
    auto* panel = new MPanel(w, MStringT<60>("P"), 1);
    auto* bare = new MPanel(w, MStringT<60>("E"), 0);
    struct Row
    {
        MControl* control;
        int type;
        bool tabStop, passive;
        V ratio;
        int placement;
    } const rows[] = {
        {plain, MControlType::Control, true, false, {100, 100}, 1},
        {still, MControlType::Static, false, true, {0, 100}, 1},
        {wide, MControlType::Static, false, true, {100, 100}, 1},
        {label, MControlType::Static, false, true, {0, 0}, 1},
        {box, MControlType::NoBackground, false, true, {100, 100}, 1},
        {panel, MControlType::Panel, false, true, {100, 100}, 1},
        {bare, MControlType::Empty, false, true, {100, 100}, 1},
    };
    for (Row const& r : rows)
    {
        SCOPED_TRACE(r.type);
        EXPECT_EQ(r.control->ControlType, r.type);
        EXPECT_EQ(r.control->Has(CF::TabStop), r.tabStop);
        EXPECT_EQ(r.control->Has(CF::Passive), r.passive);
        EXPECT_EQ(r.control->LayoutRatio.x, r.ratio.x);
        EXPECT_EQ(r.control->LayoutRatio.y, r.ratio.y);
        EXPECT_EQ(int(r.control->LayoutPlacement), r.placement);
    }
    EXPECT_EQ(plain->Opacity, 255);
    EXPECT_EQ(still->Opacity, 180);
    EXPECT_FALSE(panel->Has(CF::UseParentHelp));
    EXPECT_TRUE(bare->Has(CF::UseParentHelp));
    EXPECT_TRUE(bare->Has(CF::HelpRoot));
    EXPECT_EQ(box->GetContentRef().GetText().GetLength(), 0);
    EXPECT_EQ(box->GetContentRef().GetTextFlags(), 24);
}

// SetCenteredLabel makes the control's own copy of a shared content.
TEST(ContentControls, SetCenteredLabelChangesOnlyItsOwnCopyOfASharedContent)
{
    MControlTestRig rig;
    MContent const shared = Text("shared");
    auto* a = new MStatic(*rig.Window, MStringT<60>("A"), shared, 0);
    auto* b = new MStatic(*rig.Window, MStringT<60>("B"), shared, 0);
    ASSERT_TRUE(a->GetContentRef().SharesDataWith(b->GetContentRef()));
    a->SetCenteredLabel();
    EXPECT_EQ(a->GetContentRef().GetTextFlags(), 25);
    EXPECT_EQ(b->GetContentRef().GetTextFlags(), 24);
    EXPECT_EQ(shared.GetTextFlags(), 24);
    EXPECT_FALSE(a->GetContentRef().SharesDataWith(b->GetContentRef()));
    EXPECT_EQ(a->LayoutRatio.x, 100);
    EXPECT_EQ(int(a->LayoutPlacement), 0);
    // A control without content gets default data with the flags.
    auto* empty = new MControlContent(*rig.Window, MStringT<60>("E"), MContent());
    empty->SetCenteredLabel();
    EXPECT_EQ(empty->GetContentRef().GetTextFlags(), 25);
}

// SetContent shares the new content, calls InitContent with it and
// invalidates the control.
TEST(ContentControls, SetContentSharesCallsInitContentAndInvalidates)
{
    struct Hooked : MControlContent
    {
        using MControlContent::MControlContent;
        void InitContent(MContent& content) override { seen.push_back(content.GetText().GetLength()); }
        std::vector<int> seen;
    };
    MControlTestRig rig;
    auto& c = Place(*new Hooked(*rig.Window, MStringT<60>("H"), Text("a")), {2, 2, 21, 11});
    rig.Initialize();
    rig.Window->Set(CF::FullRepaint, false);
    c.PaintingInfo = MControl::MPaintingInfo();
    MContent const next = Text("three");
    c.SetContent(next);
    EXPECT_TRUE(c.GetContentRef().SharesDataWith(next));
    EXPECT_EQ(c.seen, (std::vector<int>{5}));
    EXPECT_TRUE(c.PaintingInfo.RepaintFlag);
    EXPECT_EQ(c.PaintingInfo.RepaintRect.x2, 19);
    EXPECT_EQ(c.PaintingInfo.RepaintRect.y2, 9);
}

// Measuring: a plastic control takes its longest word, a plain one the
// whole line, both with the borders; only the axes SizeFromContent names
// are written; a label adds "LabelSpace"; a colour box with nothing to
// show is 1 x 1.
TEST(ContentControls, MeasuringFollowsPlasticSizeBitsLabelSpaceAndEmptyBoxes)
{
    MControlTestRig rig;
    if (!rig.LoadFonts())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    rig.gui.style.Metrics[MStyleMetrics::XBorderInMContent] = 3;
    rig.gui.style.Metrics[MStyleMetrics::YBorderInMContent] = 1;
    rig.gui.style.Metrics[MStyleMetrics::LabelSpace] = 7;
    MFont& font = rig.gui.style.Fonts[MStdFont::Normal];
    int const word = font.GetTextWidth(MStringT<60>("longest"));
    int const line = font.GetTextWidth(MStringT<60>("a longest word"));
    ASSERT_GT(word, 0);
    ASSERT_GT(line, word);
    // Wrapping text (no single-line flag): a plastic control may break it.
    MContent const words("a longest word", MSet<char>(8));
    auto* plain = new MControlContent(*rig.Window, MStringT<60>("P"), words);
    auto* plastic = new MControlContent(*rig.Window, MStringT<60>("Q"), words);
    plastic->Set(CF::Plastic, true);
    int w = -1, h = -1;
    plain->GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, line + 6);
    EXPECT_GT(h, 2);
    plastic->GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, word + 6);
    plain->SizeFromContent = MControlContent::HeightFromContent;
    w = -5;
    plain->GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, -5);
    plain->SizeFromContent = 0;
    h = -6;
    plain->GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(h, -6);
    auto* label = new MLabel(*rig.Window, MStringT<60>("L"), words, 1);
    label->GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, line + 6 + 7);
    auto* box = new MColorBox(*rig.Window, MStringT<60>("B"));
    w = h = 50;
    box->GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, 1);
    EXPECT_EQ(h, 1);
    box->SetContent(Text("longest"));
    box->GetMinimalClientAreaSize(w, h);
    EXPECT_EQ(w, word + 6);
    // The height for a width and the width for a height come from the
    // content: wrapped at the longest word it takes more lines.
    EXPECT_GT(plastic->GetPlasticClientSize(0, word + 6), h);
    int const tall = plastic->GetPlasticClientSize(1, 1000);
    EXPECT_GE(tall, word + 6);
    EXPECT_LE(tall, line + 6);
}

// The vertical text is rendered once per text into the mask, which then
// is the content in "shape"; a new text or a style change renders anew.
TEST(ContentControls, VerticalTextIsRenderedOncePerTextInTheShapeColour)
{
    MControlTestRig rig;
    if (!rig.LoadFonts())
        GTEST_SKIP() << "fonts-dejavu-core is not installed";
    rig.gui.style.ColorAnswer = [](MStdColor::Enum color, MControl*, MControlState::Set)
    {
        return color == MStdColor::Shape ? MColor(250, 0, 0, 255) : MColor(0, 0, 250, 255);
    };
    auto& c = Place(*new MControlContent(*rig.Window, MStringT<60>("V"), Text("plain")), {0, 0, 39, 59});
    rig.Initialize();
    c.SetVerticalText(MStringT<60>("Up"), 1);
    rig.Paint();
    ASSERT_GT(c.VerticalTextMask.Height, c.VerticalTextMask.Width);
    unsigned char const* const first = c.VerticalTextMask.Coverage;
    MContentData const* const data = c.GetContentRef().GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_TRUE(data->Has(MContentData::HasImage));
    EXPECT_FALSE(data->Has(MContentData::HasText));
    int red = 0, blue = 0;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 40; ++x)
        {
            MColor const p = rig.Pixel(x, y);
            red += p.R > 0 && p.B == 0;
            blue += p.B > 0;
        }
    EXPECT_GT(red, 10);
    EXPECT_EQ(blue, 0);
    rig.Paint();
    EXPECT_EQ(c.VerticalTextMask.Coverage, first);
    EXPECT_EQ(c.GetContentRef().GetData(), data);
    int const height = c.VerticalTextMask.Height;
    c.SetVerticalText(MStringT<60>("Upwards"), 1);
    EXPECT_EQ(c.VerticalTextMask.Height, 0);
    rig.Paint();
    EXPECT_GT(c.VerticalTextMask.Height, height);
    c.DeInitializeStyle();
    EXPECT_EQ(c.VerticalTextMask.Height, 0);
}

// A content control outside the drawer's clip paints nothing and leaves
// the clip as it was; inside, the clip comes back after the content.
TEST(ContentControls, PaintKeepsTheClipAndSkipsAControlOutsideIt)
{
    MControlTestRig rig;
    auto& c = *new MControlContent(*rig.Window, MStringT<60>("C"), Text("x"));
    c.ClientRect = MRectT<int>(2, 2, 9, 9);
    rig.Drawer.SetClipRect(MRectT<int>(20, 20, 30, 30));
    c.Paint(rig.Drawer);
    EXPECT_EQ(rig.Drawer.GetClipRect().x1, 20);
    EXPECT_EQ(rig.Drawer.GetClipRect().y2, 30);
    rig.Drawer.SetClipRect(MRectT<int>(5, 5, 30, 30));
    c.Paint(rig.Drawer);
    EXPECT_EQ(rig.Drawer.GetClipRect().x1, 5);
    EXPECT_EQ(rig.Drawer.GetClipRect().x2, 30);
}

// Colour boxes of a table of opacities, own and "shape" alphas, and
// highlighted "nobackground" controls over the contrast of "shape", against
// the pixels of content_reference.py.
TEST(ContentControls, ColourBoxesAndHighlightedBackgroundsPaintTheReferencePixels)
{
    Reference ref;
    ASSERT_TRUE(ref.Read(DRIFT_CONTENT_REFERENCE)) << DRIFT_CONTENT_REFERENCE;
    MControlTestRig rig({ref.width, ref.height});
    rig.Clear = ref.background;
    std::map<MControl const*, MColor> shapes;
    MContentReference::Answer(rig.gui.style, shapes);
    MContentReference::Build(*rig.Window, ref, shapes);
    for (Reference::Highlight const& h : ref.highlights)
        EXPECT_EQ(MControlContent::Contrast(h.shape).GetWord(), h.expected.GetWord());
    rig.Initialize();
    rig.Paint();
    int wrong = 0;
    for (int y = 0; y < ref.height; ++y)
        for (int x = 0; x < ref.width; ++x)
        {
            std::size_t const at = (std::size_t(y) * std::size_t(ref.width) + std::size_t(x)) * 4;
            MColor const want(ref.pixels[at], ref.pixels[at + 1], ref.pixels[at + 2], ref.pixels[at + 3]);
            if (rig.Pixel(x, y).GetWord() != want.GetWord() && ++wrong <= 5)
                ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << rig.Pixel(x, y).GetWord()
                              << ", expected " << want.GetWord();
        }
    EXPECT_EQ(wrong, 0);
}

// A rounded colour box fills through FillRoundRectangle; the link flag
// gives the "link" cursor, else the parent's (passive).
TEST(ContentControls, AColourBoxRoundsItsCornersAndShowsTheLinkCursorByFlag)
{
    MControlTestRig rig({20, 20});
    rig.Clear = MColor(0, 0, 0, 255);
    auto& box = Place(*new MColorBox(*rig.Window, MStringT<60>("B")), {0, 0, 19, 19});
    box.OwnColor = MColor(255, 255, 255, 255);
    box.CornerRadius = 6;
    rig.Initialize();
    rig.Paint();
    EXPECT_EQ(rig.Pixel(10, 10).GetWord(), MColor(255, 255, 255, 255).GetWord());
    EXPECT_EQ(rig.Pixel(0, 0).GetWord(), MColor(0, 0, 0, 255).GetWord());
    EXPECT_EQ(box.GetCursor({3, 3}, nullptr), rig.Window->GetCursor({3, 3}, nullptr));
    box.BoxFlags = MColorBox::LinkCursor;
    EXPECT_EQ(box.GetCursor({3, 3}, nullptr), MStdCursor::Link);
}

// A panel's collapse or expansion is queued on the global processor with
// the panel as sender and heard at the next pump.
TEST(ContentControls, APanelQueuesItsCollapseChangeOnTheGlobalProcessor)
{
    MControlTestRig rig;
    auto* panel = new MPanel(*rig.Window, MStringT<60>("P"), 1);
    Listener listener;
    panel->OnChange.Add(&listener, &Listener::OnNotify);
    panel->OnCollapsedChanged();
    EXPECT_TRUE(listener.senders.empty());
    EXPECT_GE(rig.Pump(), 1);
    EXPECT_EQ(listener.senders, (std::vector<MControl*>{panel}));
    panel->ExecuteOnChangeImmediately();
    EXPECT_EQ(listener.senders.size(), 2u);
}

// A definition element sets the common attributes, then the content's.
TEST(ContentControls, LoadDefinitionReadsTheCommonAttributesThenTheContents)
{
    MControlTestRig rig;
    auto* s = new MStatic(*rig.Window, MStringT<60>(), Text("old"), 0);
    MXmlItem item(MStringT<60>("static"));
    item.SetAttribute(MStringAndHashT<24>("id"), MVariant("Caption"));
    item.SetAttribute(MStringAndHashT<24>("text"), MVariant("Gain"));
    item.SetAttribute(MStringAndHashT<24>("alignment"), MVariant("RIGHT,bottom"));
    item.SetAttribute(MStringAndHashT<24>("borderx"), MVariant(4));
    s->LoadDefinition(item);
    EXPECT_EQ(s->ID.GetLength(), 7);
    MContentData const* const data = s->GetContentRef().GetData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(s->GetContentRef().GetText().GetLength(), 4);
    EXPECT_EQ(int(data->Alignment), 10);
    EXPECT_EQ(data->BorderX, 4);
    EXPECT_EQ(s->GetContentRef().GetTextFlags(), 24);
}
// The rig's injected press and release over a content control become its
// click, queued on the global processor until the pump.
TEST(ContentControls, AnInjectedClickReachesTheOwnerAtThePump)
{
    MControlTestRig rig({40, 30});
    auto& c = Place(*new MControlContent(*rig.Window, MStringT<60>("C"), Text("x")), {10, 5, 29, 24});
    Listener listener;
    c.OnClick.Add(&listener, &Listener::OnClick);
    rig.Initialize();
    rig.Inject(MSystemEventParams::LeftPress, {15, 10}, MSystemEventParams::FlagLeftButton);
    rig.Inject(MSystemEventParams::LeftRelease, {15, 10});
    EXPECT_TRUE(listener.senders.empty());
    EXPECT_GE(rig.Pump(), 1);
    EXPECT_EQ(listener.senders, (std::vector<MControl*>{&c}));
    EXPECT_EQ(listener.at, V(15, 10)); // the pointer in the window
}
} // namespace MContentControlsTest
