// The STML parser against hand-written dumps of the item tree: paragraphs
// "P<flags>[runs]", text runs as 'text' with their style (/f font, /s
// standard colour, /c explicit colour, /a opacity, /i inverted) where it
// is not the default, objects and blocks by kind with their fields, rows
// "TR(...)[cells]" and cells "TD(...){items}".
#include "stml/MSTML.h"

#include "runtime/MException.h"
#include "stml/STMLTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace MSTMLTest
{
using STMLTestSupport::Hex;

// Prints the number with its unit. A metric size keeps its number in another field than pixels and
// percentages do, so the kind decides which one is read: width=30% gives "30%",
// width=MaxStdIconSizeX gives "18m".
std::string Size(MSTMLSize const& s)
{
    // Indexed by the kind itself, so the order must follow the enumeration: pixels 0, percent 1,
    // metric 2. A kind added there needs an entry here, or the lookup reads past the end.
    char const* const kinds[] = {"px", "%", "m"};
    return std::to_string(s.kind == MSTMLSize::Metric ? s.metric : s.value) + kinds[s.kind];
}

// Declared ahead because the recursion runs both ways: a row dumps its cells through DumpItems,
// which calls Dump for each child.
std::string Dump(MSTMLItem const& item);

// The dynamic type picks the name and its fields; size and alignment follow for all kinds, and
// only where they differ from the defaults. A kind not listed here gets no name, just those
// suffixes.
std::string DumpObject(MSTMLObject const& o)
{
    std::string out;
    if (auto const* image = dynamic_cast<MSTMLImage const*>(&o))
        out = "IMG(" + std::to_string(image->imageKind) + ":" + std::to_string(image->imageId) + ")";
    else if (auto const* line = dynamic_cast<MSTMLLine const*>(&o))
        out = "LINE(" + std::to_string(line->size) + " " + std::to_string(line->color) + " " +
              std::to_string(line->alpha) + " " + std::to_string(line->hspace) + " " + std::to_string(line->vspace) +
              ")";
    else if (auto const* rect = dynamic_cast<MSTMLRectangle const*>(&o))
        out = "RECT(" + Hex(rect->color) + " " + Hex(rect->bordercolor) + ")";
    else if (auto const* ind = dynamic_cast<MSTMLIndicator const*>(&o))
    {
        char text[128];
        // The strings returned by Hex are temporaries that live until the end of this full
        // expression, so their c_str() pointers hold during the call. %g drops trailing zeros,
        // which is why the expected texts read "0.5 -1 2 0.25".
        std::snprintf(text, sizeof text, "IND(%s %s %g %g %g %g)", Hex(ind->color).c_str(),
                      Hex(ind->bordercolor).c_str(), ind->value, ind->min, ind->max, ind->middle);
        out = text;
    }
    // The default is zero pixels, so a zero of another unit is still shown: height=-5 parses to a
    // metric of 0 and appears as "h0m".
    if (o.width.kind != MSTMLSize::Pixels || o.width.value != 0)
        out += "w" + Size(o.width);
    if (o.height.kind != MSTMLSize::Pixels || o.height.value != 0)
        out += "h" + Size(o.height);
    // Both digits appear as soon as one differs from align 0, valign 1. An image with align=right
    // therefore ends in "a21", the 1 being the unchanged valign.
    if (o.align != 0 || o.valign != 1)
        out += "a" + std::to_string(o.align) + std::to_string(o.valign);
    return out;
}

// Fields that paragraphs and cells share, left out while zero. The number given to invert is not
// shown, so invert=3 gives plain "!inv". Opacities are read as hexadecimal but printed in decimal:
// fillalpha=80 gives "!fa128".
std::string DumpItemFields(MSTMLItem const& item)
{
    std::string out;
    if (item.invert)
        out += "!inv";
    if (item.fillalpha)
        out += "!fa" + std::to_string(item.fillalpha);
    if (item.fill.A)
        out += "!fill" + Hex(item.fill);
    return out;
}

// A run holds an object or text, and the object wins if there is one. The style suffixes apply to
// both, so a styled image shows its style too.
std::string DumpWord(MSTMLWord const& w)
{
    std::string out = w.object != nullptr ? DumpObject(*w.object) : "'" + Text(w.text) + "'";
    if (w.font != -1)
        out += "/f" + std::to_string(w.font);
    if (w.stdColor != -1)
        out += "/s" + std::to_string(w.stdColor);
    // Zero alpha stands for "no explicit colour". Inside a c tag the run has standard colour 0 as
    // well, hence "/s0/cFF0000FF".
    if (w.color.A != 0)
        out += "/c" + Hex(w.color);
    if (w.alpha != 255)
        out += "/a" + std::to_string(w.alpha);
    if (w.inverted)
        out += "/i";
    return out;
}

// Serves the document and a cell alike, since both are containers.
std::string DumpItems(MSTMLContainer const& c)
{
    std::string out;
    for (MSTMLItem const* child : c.items)
        out += (out.empty() ? "" : " ") + Dump(*child);
    return out;
}

// Tries paragraph, row and object in turn. Any other type gives "?", so an unexpected item fails
// the comparison instead of vanishing from the dump.
std::string Dump(MSTMLItem const& item)
{
    if (auto const* p = dynamic_cast<MSTMLParagraph const*>(&item))
    {
        std::string out = "P" + std::to_string(p->flags) + DumpItemFields(*p) + "[";
        for (int i = 0; i < p->words.GetCount(); ++i)
            out += (i ? " " : "") + DumpWord(*p->words[i]);
        return out + "]";
    }
    if (auto const* row = dynamic_cast<MSTMLTableRow const*>(&item))
    {
        // Unlike the optional suffixes, these fields are printed even at their defaults, in the
        // order height, padding, border, cellspaces, borderalpha.
        std::string out = "TR(" + Size(row->height) + " " + std::to_string(row->padding) + " " +
                          std::to_string(row->border) + " " + std::to_string(row->cellspaces) + " " +
                          std::to_string(row->borderalpha) + ")[";
        for (int i = 0; i < row->cells.GetCount(); ++i)
        {
            MSTMLTableCell const& c = *row->cells[i];
            // The order is width, valign, padding, border, autosize, borderalpha, then the
            // optional fields with no blank between, as in "TD(18m 2 5 1 1 255!fa255)". The
            // std::string around the separator is needed because two character pointers cannot be
            // added.
            out += std::string(i ? " " : "") + "TD(" + Size(c.width) + " " + std::to_string(c.valign) + " " +
                   std::to_string(c.padding) + " " + std::to_string(c.border) + " " + std::to_string(c.autosize) + " " +
                   std::to_string(c.borderalpha) + DumpItemFields(c) + "){" + DumpItems(c) + "}";
        }
        return out + "]";
    }
    if (auto const* o = dynamic_cast<MSTMLObject const*>(&item))
        return DumpObject(*o);
    return "?";
}

// A fresh document for each call keeps style stacks and tag sets of one case out of the next.
std::string Parse(char const* text)
{
    MSTML document;
    document.Load(MStringT<60>(text));
    return DumpItems(document);
}

struct Case
{
    char const* what;
    char const* text;
    char const* expected;
};

// Numbers in the expected texts are raw values of the parsed fields, so renumbering the icons,
// bitmaps, fonts or metrics changes them. In the first case b pushes font 1 and i pushes font 2;
// the closing b takes the newest entry, leaving "z" in font 1, and the closing i empties the stack
// down to its base. For id=abcd the four characters form a little-endian number, hex 64636261,
// which is 1684234849.
Case const Cases[] = {
    {"closing b before i leaves italic removed", "<b>x<i>y</b>z</i>w", "P0['x'/f1 'y'/f2 'z'/f1 'w']"},
    {"surplus closings keep the base entries", "</b></cred></alpha></c></ci>text", "P0['text']"},
    {"a surplus closing ci does not cancel a later ci", "</ci></ci><ci>x</ci>", "P0['x'/i '']"},
    {"explicit colour inside c only", "a<c color=FF0000>b</c>c", "P0['a' 'b'/s0/cFF0000FF 'c']"},
    {"green nested in red", "<cred>a<cgreen>b</cgreen>c</cred>d", "P0['a'/s2 'b'/s3 'c'/s2 'd']"},
    {"fonts and colours by name", "<s>1<l1>2<l4>3<normal>4<cd>5<cblue>6",
     "P0['1'/f3 '2'/f4 '3'/f7 '4'/f0 '5'/f0/s0 '6'/f0/s4]"},
    {"opacity and inversion", "<alpha value=128>a<ci>b</ci></alpha>c<alpha>d", "P0['a'/a128 'b'/a128/i 'c' 'd']"},
    {"closing center ends the paragraph, alignment stays", "<center>a</center>b<right>c<justify>d<left>e",
     "P1['a'] P1['b'] P2['c'] P3['d'] P0['e']"},
    {"image at the start: image run then an empty run", "<img icon=add>", "P0[IMG(1:12) '']"},
    {"text after an image keeps its leading blank", "<img icon=add>  b", "P0[IMG(1:12) ' b']"},
    {"leading white space of a paragraph's first text removed", "   a  b", "P0['a b']"},
    {"image sources", "<img id=abcd><img number=42><img bitmap=question><img icon=nonesuch width=30% align=right>",
     "P0[IMG(0:1684234849) IMG(0:42) IMG(2:3) IMG(1:0)w30%a21 '']"},
    {"text between cells is dropped", "<tr><td>a</td>dropped<td>b</td></tr>c",
     "TR(0px 0 0 0 255)[TD(0% 0 2 0 0 255){P0['a']} TD(0% 0 2 0 0 255){P0['b']}] P0['c']"},
    {"bullets by size", "<li size=1>a</li><li size=7>b</li><li>c</li>",
     "TR(0px 0 0 0 255)[TD(0% 1 2 0 1 255){IMG(1:89)} TD(0% 0 2 0 0 255){P0['a']}] "
     "TR(0px 0 0 0 255)[TD(0% 1 2 0 1 255){IMG(1:91)} TD(0% 0 2 0 0 255){P0['b']}] "
     "TR(0px 0 0 0 255)[TD(0% 1 2 0 1 255){IMG(1:90)} TD(0% 0 2 0 0 255){P0['c']}]"},
    {"self-closing spacer gives two spaces, an opening one one", "a<spacer/>b<spacer>c", "P0['a  b c']"},
    {"closing row or bullet without a row changes nothing", "a</tr></li></td>b", "P0['ab']"},
    {"text around a rectangle stays in the paragraph above it", "a<rectangle color=00FF0080>b",
     "P0['ab'] RECT(00FF0080 FFFFFF00)"},
    {"header after text", "a<header1>H</header1>b", "P0['a'] P0[''] P0['H'/f4 ''] P0[''] P0['b']"},
    // The closing tag carries no attributes for its two paragraphs.
    {"header at the start reads no attributes", "<header2 fillalpha=10>H</header2>", "P0['H'/f5 ''] P0[''] P0['']"},
    {"hline with its attributes and fallbacks",
     "a<hline><hline size=3 color=red alpha=100 hspace=2 vspace=4 width=50%><hline color=nonesuch>b",
     "P0['a'] LINE(1 1 200 6 6)w100% LINE(3 2 100 2 4)w50% LINE(1 1 200 6 6)w100% P0['b']"},
    {"indicator attributes", "<indicator value=0.5 min=-1 max=2 middle=0.25 color=00FF00 bordercolor=11223344>",
     "IND(00FF00FF 11223344 0.5 -1 2 0.25)"},
    {"paragraph and cell attributes, own before the item's",
     "<p singleline=1 fillalpha=80 invert=3 fill=102030>x<p singleline=0>y"
     "<tr height=100% padding=1 border=2 cellspaces=3 borderalpha=80><td width=MaxStdIconSizeX valign=bottom "
     "padding=5 border=1 autosize=1 borderalpha=ff fillalpha=ff>z",
     "P16!inv!fa128!fill102030FF['x'] P0['y'] TR(100% 1 2 3 128)[TD(18m 2 5 1 1 255!fa255){P0['z']}]"},
    {"sizes", "<img width=12 height=-5><img width=MaxStdIconSizeY height=7%x>",
     "P0[IMG(0:0)w12pxh0m IMG(0:0)w19mh7% '']"},
    {"tag set used before its definition does nothing, then pushes and pops in reverse",
     "<name>x</name><tagset name=name><l1><cred></tagset><name>y</name>z", "P0['x' 'y'/f4/s2 'z']"},
    {"two sets of one name are both replayed", "<tagset name=t><b></tagset><tagset name=t><cred></tagset><t>x</t>y",
     "P0['x'/f1/s2 'y']"},
    // Text is not recorded: "bold" lands in the document at once.
    {"a recorded closing tag replays as recorded", "<tagset name=t><b>bold</b><p></tagset>a<t>c",
     "P0['bolda' ''] P0['c']"},
    {"text and blocks inside a row outside cells are dropped", "<tr>x<hline><rectangle><img icon=add><p>y</tr>",
     "TR(0px 0 0 0 255)[]"},
};

// EXPECT lets the loop go on after a mismatch, so one run reports all failing cases, with their
// description and mark-up.
TEST(MSTMLParser, BuildsTheItemTreeOfEveryCase)
{
    for (Case const& c : Cases)
        EXPECT_EQ(Parse(c.text), c.expected) << c.what << ": " << c.text;
}

// The surplus closings come first and a balanced pair follows, so a count of 1 means the base
// entry survived both. Font -1 is the default that DumpWord leaves out.
TEST(MSTMLParser, SurplusClosingsLeaveEveryStackAtItsBase)
{
    MSTML document;
    document.Load(MStringT<60>("</b></b></cred></c></alpha></ci><b><cred>x</cred></b>"));
    EXPECT_EQ(document.fontStack.GetCount(), 1);
    EXPECT_EQ(document.stdColorStack.GetCount(), 1);
    EXPECT_EQ(document.colorStack.GetCount(), 1);
    EXPECT_EQ(document.alphaStack.GetCount(), 1);
    EXPECT_EQ(document.fontStack[0], -1);
}

// For these three texts the main check is that Load returns at all. The last set names itself
// several times, so its replays multiply at every level.
TEST(MSTMLParser, TagSetsThatNameThemselvesOrEachOtherEnd)
{
    for (char const* text : {"<tagset name=a><a><b></tagset><a>x</a>y",
                             "<tagset name=x><y></tagset><tagset name=y><x><i></tagset><x>z</x>w",
                             "<tagset name=a><a><a><a><a><a><a><p></tagset><a>q"})
    {
        MSTML document;
        document.Load(MStringT<60>(text));
        ASSERT_FALSE(document.items.IsEmpty()) << text;
    }
    // Here the set is never closed, so the bold entries stay on the stack and can be counted. Each
    // level replays itself before it reaches its own b; the extra 1 is the base entry.
    MSTML document;
    document.Load(MStringT<60>("<tagset name=a><a><b></tagset><a>x"));
    // One bold for every level of the replay that reached its "b".
    EXPECT_EQ(document.fontStack.GetCount(), 1 + MSTML::MaximumReplayDepth);
}

// The 100 levels must stay above MaximumRowDepth; with a larger bound the measured depth would
// stop at 100 and the test would fail.
TEST(MSTMLParser, RowsNestOnlyToTheirBound)
{
    std::string text;
    for (int i = 0; i < 100; ++i)
        text += "<tr><td>";
    text += "deep";
    for (int i = 0; i < 100; ++i)
        text += "</td></tr>";
    text += "after";
    MSTML document;
    document.Load(MStringT<60>(text.c_str()));
    int depth = 0;
    MSTMLContainer const* c = &document;
    // Descends through the first item and its first cell, and stops at the innermost cell, whose
    // first item is not a row with cells.
    while (c->items.GetCount() >= 1)
        if (auto const* row = dynamic_cast<MSTMLTableRow const*>(c->items[0]); row && !row->cells.IsEmpty())
        {
            ++depth;
            c = row->cells[0];
        }
        else
            break;
    EXPECT_EQ(depth, MSTML::MaximumRowDepth);
    // The closings of the ignored rows do not close the open ones: the
    // text after the last closing is back in the document.
    EXPECT_EQ(Dump(*document.items[document.items.GetCount() - 1]), "P0['after']");
}

// Escaping and parsing must cancel out: the name holds tags and an ampersand, yet comes back as
// one unchanged run in the colour around it.
TEST(MSTMLParser, EscapedOutsideTextShowsAsItIs)
{
    MStringT<60> const name("a<b>&c </td>.preset");
    MSTML document;
    // The outside name alone is escaped. Escaping the joined string would turn the cred tags into
    // visible text.
    document.Load(MStringT<60>("Delete <cred>") << MSTML::Escape(name) << MStringT<60>("</cred>?"));
    EXPECT_EQ(DumpItems(document), "P0['Delete ' 'a<b>&c </td>.preset'/s2 '?']");
    EXPECT_EQ(Text(MSTML::Escape(MStringT<60>("x&y<z>"))), "x&amp;y&lt;z&gt;");
}

// Load is not all-or-nothing: after the exception the document still holds both paragraphs,
// including the text directly before the broken tag.
TEST(MSTMLParser, MalformedMarkupThrowsAndKeepsWhatWasBuilt)
{
    MSTML document;
    EXPECT_THROW(document.Load(MStringT<60>("ok<p>fine</ bad")), MException);
    EXPECT_EQ(DumpItems(document), "P0['ok'] P0['fine']");
}

TEST(MSTMLParser, CopiesTheTreeDeeplyWithoutTheParseState)
{
    MSTML document;
    // Must be set before Load, because paragraphs take it over as they are built; that is why both
    // dump as P16 and not P0.
    document.singleLineDefault = 1;
    document.Load(MStringT<60>("<tagset name=t><b></tagset>a<img icon=add><tr><td>x<hline><indicator value=2>"));
    MSTML copy(document);
    // Equal dumps could still both be wrong, so the copy is also compared with a written-out tree.
    // There the indicator keeps value 2 although its maximum is 1: parsing does not clamp it.
    EXPECT_EQ(DumpItems(copy), DumpItems(document));
    EXPECT_EQ(DumpItems(copy), "P16['a' IMG(1:12) ''] TR(0px 0 0 0 255)[TD(0% 0 2 0 0 255){P16['x'] "
                               "LINE(1 1 200 6 6)w100% IND(FF0000FF 000000FF 2 0 1 0)}]");
    EXPECT_EQ(copy.singleLineDefault, 1);
    EXPECT_TRUE(copy.tagSets.IsEmpty());
    // Dumps cannot tell a shared object from a cloned one, so the addresses are compared. Index 1
    // is the image, between the run "a" and the empty run after it.
    EXPECT_NE(dynamic_cast<MSTMLParagraph*>(copy.items[0])->words[1]->object,
              dynamic_cast<MSTMLParagraph*>(document.items[0])->words[1]->object);
}
} // namespace MSTMLTest
