// The mark-up of a menu entry against whole rows written out by hand.
#include "stml/MSTML.h"

#include "kernel/text/MStringTestSupport.h"

#include <gtest/gtest.h>

#include <string>

namespace MSTMLMenuTest
{

std::string Row(std::string const& iconCell, std::string const& title, std::string const& description)
{
    return "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
           "padding=3><center>" +
           iconCell + "</center></td><td valign=center autosize=1><left><b>" + title + "</b><p><alpha value=128>" +
           description + "</td></tr>";
}

TEST(MSTMLMenu, RowsMatchHandWrittenMarkUp)
{
    std::string const resetIcon = "<img icon=reset align=center valign=center>";
    struct Case
    {
        char const* title;
        char const* description;
        MStdIcon::Enum icon;
        char extraBold;
        std::string expected;
    };
    Case const cases[] = {
        {"Reset", "Back to the defaults", MStdIcon::Reset, 0, Row(resetIcon, "Reset", "Back to the defaults")},
        // Outside text in the title shows as it is; the description is mark-up.
        {"A < B & C", "<i>italic</i> &amp; more", MStdIcon::Enum(-1), 0,
         Row("", "A &lt; B &amp; C", "<i>italic</i> &amp; more")},
        {"\"Q\" 'a' >", "", MStdIcon::Left, 0,
         Row("<img icon=left align=center valign=center>", "&quot;Q&quot; &apos;a&apos; &gt;", "")},
        {"Bold & more", "x", MStdIcon::Reset, 1, Row(resetIcon, "<b>Bold &amp; more</b>", "x")},
        {"", "", MStdIcon::Enum(-1), 1, Row("", "<b></b>", "")},
        // A number outside the icon table leaves the cell empty.
        {"T", "d", MStdIcon::Count, 0, Row("", "T", "d")},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.title);
        MStringT<60> const row =
            MSTML::GetMenuSTML(MStringT<60>(c.title), MStringT<60>(c.description), c.icon, c.extraBold);
        EXPECT_EQ(Text(row), c.expected);
    }
}

// The one-line row: the text escaped (less-than, ampersand, both quotes,
// line feeds), "<b>" in front with bold and no closing tag.
TEST(MSTMLMenu, OneLineRowsMatchHandWrittenMarkUp)
{
    auto const row = [](std::string const& iconCell, std::string const& text)
    {
        return "<tr padding=0 cellspaces=0 height=100%><td valign=center width=MaxStdIconSizeX fillalpha=50 "
               "padding=3><center>" +
               iconCell + "</center></td><td valign=center><left>" + text + "</td></tr>";
    };
    struct Case
    {
        char const* text;
        MStdIcon::Enum icon;
        bool bold;
        std::string expected;
    };
    Case const cases[] = {
        {"a < b & c", MStdIcon::Enum(-1), true, row("", "<b>a &lt; b &amp; c")},
        {"\"Q\" 'a'\nnext", MStdIcon::Reset, false,
         row("<img icon=reset align=center valign=center>", "&quot;Q&quot; &apos;a&apos;&#10;next")},
        {"", MStdIcon::Count, false, row("", "")},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Text(MSTML::GetMenuSTML(MStringT<60>(c.text), c.icon, c.bold)), c.expected);
    }
}

} // namespace MSTMLMenuTest
