// The font definition of the skinned controls: attributes from the element,
// a font template or the defaults, the disabled alpha's three sources, the
// text preparation, the two-integer reader and message argument, the font
// loaded once per scale pair with its spacing set on every call; the
// immediate change notification; the follow links of skinned controls.
#include "custom/MCustomControlWithFollow.h"
#include "custom/MCustomControlWithFont.h"

#include "runtime/MException.h"
#include "support/gui/MTestText.h"
#include "support/gui/MTestTexturedStyle.h"
#include "text/MStringFormatter.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace MCustomFontDefinitionTest
{
using MTestText::Str;

// The "control" child of a GUI element written as XML (single quotes).
struct Definition
{
    explicit Definition(std::string const& xml) : root(MTestTexturedStyle::ParseXml(xml)) {}
    // The result is dereferenced without a check, so the XML of a case must contain a "control"
    // child. The reference points into the tree held by root and is valid only while this
    // Definition lives.
    MXmlItem& Control() { return *root->GetExistingSubItem(MStringT<60>("control")); }
    std::unique_ptr<MXmlItem> root;
};

// One row of the table: the XML and the state expected after loading it. Rows fill the fields by
// position, so a field added in the middle shifts the meaning of the numbers behind it, often
// without a compile error.
struct FontCase
{
    std::string xml;
    std::string face;
    double height, width;
    // The flags are compared as numbers, not as true or false. The attribute fontitalic='257' must
    // come out as 1, because only the low byte is kept: 257 - 256 = 1.
    int bold, italic;
    double spacing;
    int verticalShift, verticalSpace, upperCase, spaceIsNewLine;
    std::string spaceChars;
    MColor color;
    // The layout words map to 8 for left, 9 for centre and 10 for right, in any letter case:
    // 'LEFT' gives 8 and 'Center' gives 9. 'middle', an empty word and a missing attribute also
    // give 9.
    int layout;
    // A single number sets x and leaves y at 0, so '7' gives (7, 0). A text without a number gives
    // (0, 0), which here equals the default.
    MVector2DT<int> shift;
    // Without a template the control's own value comes first, then the one on the gui element,
    // then 30. With a template its value takes the control's place, so 90 beats both 70 and 10.
    // The value is kept in a byte: 300 becomes 300 - 256 = 44.
    int disabledAlpha;
};

TEST(CustomFontDefinition, AttributesComeFromTheElementThenTheTemplateThenTheDefaults)
{
    MColor const black(0, 0, 0, 255);
    // The template is the sibling of the control whose name is "font" plus the fonttemplate text,
    // so 'Big' finds fontBig. Attributes on the control win one by one: in the Arial row the
    // height is the control's 14 and not the template's 12,5, while the face and colour still come
    // from the template.
    std::vector<FontCase> const cases = {
        {"<gui><control/></gui>", "Roboto", 20, 0, 0, 0, 0, 0, 0, 0, 0, " ", black, 9, {0, 0}, 30},
        {"<gui disabledalpha='70'><control/></gui>", "Roboto", 20, 0, 0, 0, 0, 0, 0, 0, 0, " ", black, 9, {0, 0}, 70},
        {"<gui disabledalpha='70'><control disabledalpha='300'/></gui>",
         "Roboto",
         20,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         " ",
         black,
         9,
         {0, 0},
         44},
        {"<gui><control font='Mono' fontheight='-22.5' fontwidth='7' fontbold='1' fontitalic='257' "
         "fontspacebetweenchars='1.5' fontverticalshift='-3' fontverticalspace='4' uppercase='1' "
         "spaceisnewline='1' spacechars='-/' fontlayout='right' color='00FF00' fontshift='2;-3'/></gui>",
         "Mono",
         -22.5,
         7,
         1,
         1,
         1.5,
         -3,
         4,
         1,
         1,
         "-/",
         MColor(0, 255, 0, 255),
         10,
         {2, -3},
         30},
        // Template values are texts: doubles by GetDouble ("," as "."),
        // integers up to the first other character.
        {"<gui disabledalpha='70'><fontBig font='Arial' fontheight='12,5' fontbold='1x' fontverticalshift='-7q' "
         "fontverticalspace='x9' fontlayout='LEFT' color='FF000080' fontshift='7' disabledalpha='90'/>"
         "<control fonttemplate='Big' fontheight='14' disabledalpha='10'/></gui>",
         "Arial",
         14,
         0,
         1,
         0,
         0,
         -7,
         0,
         0,
         0,
         " ",
         MColor(255, 0, 0, 128),
         8,
         {7, 0},
         90},
        {"<gui><fontBig fontwidth='3.25' fontitalic='1'/><control fonttemplate='Big' fontlayout='middle'/></gui>",
         "Roboto",
         20,
         3.25,
         0,
         1,
         0,
         0,
         0,
         0,
         0,
         " ",
         black,
         9,
         {0, 0},
         30},
        // With a template the element's disabled alpha is not read.
        {"<gui disabledalpha='70'><fontBig/><control fonttemplate='Big' disabledalpha='10'/></gui>",
         "Roboto",
         20,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         " ",
         black,
         9,
         {0, 0},
         70},
        // A template that does not exist is ignored.
        {"<gui><fontBig fontheight='40'/><control fonttemplate='Small' disabledalpha='12' fontlayout='Center' "
         "fontshift='4,5'/></gui>",
         "Roboto",
         20,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         " ",
         black,
         9,
         {4, 5},
         12},
        {"<gui><control fontlayout='' fontshift='x'/></gui>",
         "Roboto",
         20,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         " ",
         black,
         9,
         {0, 0},
         30},
    };
    for (FontCase const& c : cases)
    {
        // Both objects are new for each row, so an attribute that a row leaves out shows the
        // default and not a value left over from the row before.
        Definition definition(c.xml);
        MCustomControlWithFont font;
        font.LoadFontDefinition(definition.Control());
        SCOPED_TRACE(c.xml);
        EXPECT_EQ(Str(font.Face), c.face);
        EXPECT_DOUBLE_EQ(font.FontHeight, c.height);
        EXPECT_DOUBLE_EQ(font.FontWidth, c.width);
        EXPECT_EQ(font.Bold, c.bold);
        EXPECT_EQ(font.Italic, c.italic);
        EXPECT_DOUBLE_EQ(font.SpaceBetweenChars, c.spacing);
        EXPECT_EQ(font.VerticalShift, c.verticalShift);
        EXPECT_EQ(font.VerticalSpace, c.verticalSpace);
        EXPECT_EQ(font.UpperCase, c.upperCase);
        EXPECT_EQ(font.SpaceIsNewLine, c.spaceIsNewLine);
        EXPECT_EQ(Str(font.SpaceChars), c.spaceChars);
        EXPECT_EQ(font.Color, c.color);
        EXPECT_EQ(font.TextLayout, c.layout);
        EXPECT_EQ(font.Shift, c.shift);
        EXPECT_EQ(font.DisabledAlpha, c.disabledAlpha);
    }
}

TEST(CustomFontDefinition, ANewDefinitionHoldsTheDefaults)
{
    MCustomControlWithFont font;
    EXPECT_EQ(Str(font.Face), "Roboto");
    EXPECT_DOUBLE_EQ(font.FontHeight, 20.0);
    // The constructor leaves the space characters empty, whereas loading an element without the
    // attribute sets them to one blank, as the rows of the test above expect. Code that fills a
    // definition by hand has to set them itself.
    EXPECT_EQ(Str(font.SpaceChars), "");
    EXPECT_EQ(font.Color, MColor(0, 0, 0, 255));
    EXPECT_EQ(font.TextLayout, 9);
    EXPECT_EQ(font.DisabledAlpha, 30);
    // No font is loaded at construction. The processor stays null until UpdateFont is called with
    // a scale.
    EXPECT_EQ(font.TextFont.Processor, nullptr);
}

TEST(CustomFontDefinition, TextIsPreparedByTheFlags)
{
    struct Case
    {
        std::string text;
        char upperCase, spaceIsNewLine;
        std::string spaceChars, expected;
    };
    // The rows pin three rules: " # " shrinks to one blank, "^" becomes a line break, and with the
    // flag set each character of spaceChars becomes a line break too. In "a # b^c" the blank left
    // over from " # " is itself turned into a break. With "-/" as the set, the blank in "b c"
    // stays, and with an empty set nothing is broken.
    std::vector<Case> const cases = {
        {"A # B^C", 0, 0, " ", "A B\nC"},  {"LOW CUT", 0, 1, " ", "LOW\nCUT"},   {"low cut", 1, 0, " ", "LOW CUT"},
        {"low cut", 0, 0, " ", "low cut"}, {"a-b c/d", 0, 1, "-/", "a\nb c\nd"}, {"a # b^c", 1, 1, " ", "A\nB\nC"},
        {"x # y", 0, 1, "", "x y"},
    };
    for (Case const& c : cases)
    {
        MCustomControlWithFont font;
        // The flags are set directly on a definition that never saw any XML, so ProcessText is
        // tested apart from the attribute reading.
        font.UpperCase = c.upperCase;
        font.SpaceIsNewLine = c.spaceIsNewLine;
        font.SpaceChars = MStringT<60>(c.spaceChars.c_str());
        EXPECT_EQ(Str(font.ProcessText(MStringT<60>(c.text.c_str()))), c.expected) << c.text;
    }
}

TEST(CustomFontDefinition, TwoIntegersReadWithCommaOrSemicolon)
{
    struct Case
    {
        std::string xml;
        MVector2DT<int> expected;
    };
    // The default (9, -9) is returned only when the attribute is missing. An attribute that is
    // there but empty or not a number gives (0, 0), and one number alone gives (5, 0), so the
    // default never fills in a missing half.
    std::vector<Case> const cases = {
        {"<c/>", {9, -9}},      {"<c v='3,4'/>", {3, 4}}, {"<c v='3;4'/>", {3, 4}},     {"<c v='5'/>", {5, 0}},
        {"<c v='x'/>", {0, 0}}, {"<c v=''/>", {0, 0}},    {"<c v='-2,-7'/>", {-2, -7}},
    };
    for (Case const& c : cases)
    {
        auto item = MTestTexturedStyle::ParseXml(c.xml);
        EXPECT_EQ(item->GetAttributeAsString(MStringAndHashT<24>(MStringT<24>("v")), MVector2DT<int>(9, -9)),
                  c.expected)
            << c.xml;
    }
    // A pair counts as one argument: both its numbers go into {0} with a comma between them, and
    // the next arg call fills {1}.
    EXPECT_EQ(Str(MStringFormatter(MStringT<60>("size {0} of {1}")).arg(MVector2DT<int>(96, -5)).arg(3)),
              "size 96,-5 of 3");
}

TEST(CustomFontDefinition, TheFontLoadsOncePerScaleAndTakesItsSpacingEveryCall)
{
    // The skip comes before MFont::Init, so a machine without the font leaves the font system
    // untouched and needs no matching Close.
    if (!std::filesystem::exists("/usr/share/fonts/truetype/roboto/unhinted/RobotoTTF/Roboto-Regular.ttf"))
        GTEST_SKIP() << "fonts-roboto-unhinted is not installed";
    // Init and Close enclose an inner block. The block ends the life of the font definition, and
    // with it the loaded font, before Close runs.
    MFont::Init();
    {
        MCustomControlWithFont font;
        font.FontHeight = 20;
        font.FontWidth = 10;
        font.SpaceBetweenChars = 0.3;
        font.VerticalShift = 5;
        font.VerticalSpace = 3;
        // The two scales differ so that a mix-up of the axes shows. Height uses y, 20 * 0.5 = 10,
        // and width uses x, 10 * 1.5 = 15. The spacing between characters also follows x: 0.3 *
        // 1.5 = 0.45.
        font.UpdateFont({1.5, 0.5});
        ASSERT_NE(font.TextFont.Processor, nullptr);
        EXPECT_DOUBLE_EQ(font.TextFont.Style.Height, 10.0);
        EXPECT_DOUBLE_EQ(font.TextFont.Style.Width, 15.0);
        EXPECT_EQ(font.TextFont.Style.AnyStyle, 1);
        // nearest(0.45f * 64) = nearest(28.8) = 29; 5 * 0.5 = 2.5 -> 2 and
        // 3 * 0.5 = 1.5 -> 2 (ties to even).
        EXPECT_EQ(font.TextFont.SpaceBetweenChars, 29);
        EXPECT_EQ(font.TextFont.VerticalShift, 2);
        EXPECT_EQ(font.TextFont.VerticalSpace, 2);

        // The same scale again: no new load (a changed height stays
        // unloaded), but the measures follow the definition.
        font.FontHeight = 40;
        font.SpaceBetweenChars = 1.0;
        font.VerticalShift = 7;
        font.UpdateFont({1.5, 0.5});
        // A reload would have given 40 * 0.5 = 20 here. The old 10 shows that the scale pair alone
        // decides about loading, so a changed height has no effect until the scale changes.
        EXPECT_DOUBLE_EQ(font.TextFont.Style.Height, 10.0);
        // The spacing is in 64ths of a pixel: 1.0 * 1.5 * 64 = 96.
        EXPECT_EQ(font.TextFont.SpaceBetweenChars, 96);
        EXPECT_EQ(font.TextFont.VerticalShift, 4); // 3.5 -> 4
        // A scale that moved loads again.
        font.UpdateFont({1.5, 0.5 + 1e-9});
        // The scale moved by only 1e-9, yet the height of 40 is now picked up, so the scales are
        // compared without any such tolerance. The height is 40 * 0.500000001, slightly above 20,
        // hence the wider margin of this check.
        EXPECT_NEAR(font.TextFont.Style.Height, 20.0, 1e-6);
    }
    MFont::Close();
}

// Handlers that record their senders; the second throws what it is told.
class Listener : public MEventTarget
{
public:
    void First(MOnNotifyParams& params) { senders.push_back("first:" + Name(params)); }
    // The sender is recorded before anything is thrown, so the list shows that the handler ran
    // even when it ends with an exception.
    void Second(MOnNotifyParams& params)
    {
        senders.push_back("second:" + Name(params));
        if (throwWhat == 1)
            throw MException(MStringT<60>("quiet"));
        if (throwWhat == 2)
            throw 5;
    }
    static std::string Name(MOnNotifyParams& params)
    {
        // A missing sender is written as "null", so it shows up as a wrong entry in the list and
        // does not crash the test.
        return params.Control != nullptr ? Str(params.Control->ID) : "null";
    }
    std::vector<std::string> senders;
    // 0 throws nothing, 1 throws an MException and 2 throws a plain int, which stands for any
    // foreign type.
    int throwWhat = 0;
};

// The observer is a plain function without a place for state, so its texts are collected here. The
// list outlives a test and must be cleared before use.
std::vector<std::string> fatalTexts;
void CollectFatal(MStringT<60> const& text)
{
    fatalTexts.push_back(Str(text));
}

TEST(CustomFontDefinition, AnImmediateChangeRunsTheHandlersInOrderWithTheControl)
{
    MControl root;
    MControl control(root, MStringT<60>("Ctl"));
    Listener listener;
    control.OnChange.Add(&listener, &Listener::First);
    control.OnChange.Add(&listener, &Listener::Second);
    // The observer is global to the process. The previous one is kept and put back after the loop,
    // so that later tests do not report into this list.
    MFatalExceptionObserver const previous = MSetFatalExceptionObserver(&CollectFatal);
    fatalTexts.clear();
    for (int throwWhat : {0, 1, 2})
    {
        listener.senders.clear();
        listener.throwWhat = throwWhat;
        // The call has to return normally in all three rounds. An exception that got through would
        // end the test here.
        control.ExecuteOnChangeImmediately();
        EXPECT_EQ(listener.senders, (std::vector<std::string>{"first:Ctl", "second:Ctl"})) << throwWhat;
    }
    MSetFatalExceptionObserver(previous);
    // Only the exception that is not an MException is reported.
    ASSERT_EQ(fatalTexts.size(), 1u);
    // rfind with start position 0 can match only at the beginning, so this tests the prefix and
    // leaves the rest of the text open.
    EXPECT_EQ(fatalTexts[0].rfind("SYSTEM EXCEPTION! ", 0), 0u) << fatalTexts[0];
}

// A skinned value control that counts its own invalidations.
class Follow : public MCustomControlWithFollow
{
public:
    // The three controls share one log by reference, which records the order of repaints across
    // them. The log must outlive the controls and is therefore declared before them in the test.
    Follow(MControl& parent, char const* name, std::vector<std::string>& log)
        : MCustomControlWithFollow(parent, MStringT<60>(name), nullptr, 0), log(log)
    {
    }
    // The control logs itself first and then calls the base, which passes the repaint on to the
    // follower. With the two lines swapped the chain would be logged from its end.
    void Invalidate() override
    {
        log.push_back(Str(ID));
        MCustomControlWithFollow::Invalidate();
    }
    std::vector<std::string>& log;
};

TEST(CustomFontDefinition, FollowersRepaintAlongTheChainAndShareTheDrag)
{
    MControl root;
    std::vector<std::string> log;
    Follow a(root, "a", log), b(root, "b", log), c(root, "c", log);
    // A link consists of two pointers, and the test sets both by hand. Follower carries repaints
    // forward, and Followed is where a control looks for a drag.
    b.Followed = &a;
    a.Follower = &b;
    c.Followed = &b;
    b.Follower = &c;
    a.Invalidate();
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b", "c"}));
    log.clear();
    // The last control has no follower and does not report back, so a repaint travels only from
    // the followed control to its followers.
    c.Invalidate();
    EXPECT_EQ(log, (std::vector<std::string>{"c"}));

    EXPECT_FALSE(a.IsDragging() || b.IsDragging() || c.IsDragging());
    a.SetDragFlag(MControlValueVerticalDragging::DragFlag::Dragging, true);
    // Only the control that follows the dragged one counts it.
    EXPECT_TRUE(a.IsDragging());
    EXPECT_TRUE(b.IsDragging());
    // The drag is looked up one step away only: c follows b, and b itself carries no drag flag.
    // Repaints, in contrast, run down the whole chain.
    EXPECT_FALSE(c.IsDragging());
}
} // namespace MCustomFontDefinitionTest
