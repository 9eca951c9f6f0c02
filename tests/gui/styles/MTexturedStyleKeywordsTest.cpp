// The painter and knob-skin keyword attributes: what each reader does with
// an absent, empty, unknown or known text, and the inversion table.
#include "styles/MTexturedStyleKeywords.h"

#include "support/text/KeywordTableChecks.h"
#include "xml/MXmlItem.h"

#include <gtest/gtest.h>

#include <string>

namespace MTexturedStyleKeywordsTest
{
// The name passes through a 60-character string before it becomes the hashed 24-character key, so
// element lookups in these tests use the same key type as the readers.
MStringAndHashT<24> Key(char const* name)
{
    return MStringAndHashT<24>(MStringT<60>(name));
}

// One attribute: its name, its reader (given the inherited value, the value
// read), a keyword it knows with the value it names, and what an empty and
// an unknown text give.
struct Attribute
{
    char const* name;
    // Plain ints stand in for the enumerations, so that readers of different enumeration types fit
    // into one table.
    int (*read)(MXmlItem const& element, int inherited);
    char const* known;
    int knownValue;
    // True where an empty text leaves the inherited value alone; false where it gives the fallback
    // below, just as an unknown text does.
    bool emptyKeeps;
    int fallback;
};

// The reader is a template argument rather than a parameter, so each instantiation is an ordinary
// function that fits Attribute::read.
template <class E, void (*Reader)(MXmlItem const&, typename E::Enum&)>
int Read(MXmlItem const& element, int inherited)
{
    // Seeding with the inherited value matters: a reader that leaves its output untouched then
    // returns exactly what was passed in.
    typename E::Enum value = typename E::Enum(inherited);
    Reader(element, value);
    return int(value);
}

// Same adapter for readers that serve several attributes and must be told which name to look up.
template <class E, void (*Reader)(MXmlItem const&, MStringAndHashT<24> const&, typename E::Enum&), char const* Name>
int ReadNamed(MXmlItem const& element, int inherited)
{
    typename E::Enum value = typename E::Enum(inherited);
    Reader(element, Key(Name), value);
    return int(value);
}

// These are named arrays because a string literal cannot be a template argument, while the address
// of an array with static storage can. Each must match the name in its row of the table, or the
// test would set one attribute and read another.
constexpr char HFillName[] = "hfill";
constexpr char VFillName[] = "vfill";
constexpr char FillName[] = "fill";
constexpr char ColorizationName[] = "colorizationalgorithm";
constexpr char FontLabelName[] = "fontlabel";
constexpr char FontUnitsName[] = "fontunits";

using K = MTexturedStyleKeywords;
// The known texts vary in letter case on purpose, so each row that departs from the table's
// spelling also checks case-insensitive matching. The three fill rows share one reader and differ
// only in the name they pass.
Attribute const Attributes[] = {
    {"op", Read<MColorOp, &K::ReadColorOp>, "copy", MColorOp::Copy, true, MColorOp::AlphaBlend},
    {"hfill", ReadNamed<MBitmapFill, &K::ReadBitmapFill, HFillName>, "VPATTERN", MBitmapFill::VPattern, true,
     MBitmapFill::Stretch},
    {"vfill", ReadNamed<MBitmapFill, &K::ReadBitmapFill, VFillName>, "hPattern", MBitmapFill::HPattern, true,
     MBitmapFill::Stretch},
    {"fill", ReadNamed<MBitmapFill, &K::ReadBitmapFill, FillName>, "Disabled", MBitmapFill::Disabled, true,
     MBitmapFill::Stretch},
    {"gradienttype", Read<MGradientType, &K::ReadGradientType>, "HORIZONTAL INVERTED",
     MGradientType::HorizontalInverted, false, MGradientType::VerticalDouble},
    {"cornertype", Read<MCornerType, &K::ReadCornerType>, "triangle", MCornerType::Triangle, false, MCornerType::Round},
    {"inversion", Read<MControlInversionAlgorithm, &K::ReadInversion>, "by the parent",
     MControlInversionAlgorithm::ByTheParent, false, MControlInversionAlgorithm::Automatic},
    {"colorizationalgorithm",
     ReadNamed<MColorizationBrightnessAlgorithm, &K::ReadColorizationAlgorithm, ColorizationName>,
     "Brightness Only Saturated", MColorizationBrightnessAlgorithm::BrightnessOnlySaturated, false,
     MColorizationBrightnessAlgorithm::FullBrightness},
    {"fontlabel", ReadNamed<MStdFont, &K::ReadFont, FontLabelName>, "LARGE1", MStdFont::Large1, false,
     MStdFont::Normal},
    {"fontunits", ReadNamed<MStdFont, &K::ReadFont, FontUnitsName>, "small", MStdFont::Small, false, MStdFont::Normal},
};

// Absent: the inherited value, always. Empty: kept by the keyword-text
// readers, the fallback for the enumeration attributes. Unknown: the
// fallback. Known in any case: its value. The attribute name itself is
// matched without regard to case.
TEST(MTexturedStyleKeywords, EachAttributeFollowsItsAbsentEmptyAndUnknownRule)
{
    int const inherited = 3; // no table's fallback is 3 except "inversion"'s
    for (Attribute const& a : Attributes)
    {
        // The inherited value has to differ from the fallback, otherwise keeping and falling back
        // would look the same. Hence "inversion" starts from 1 and the others from 3.
        int const kept = std::string(a.name) == "inversion" ? 1 : inherited;
        MXmlItem absent;
        // The element carries a valid keyword under a different name, so a reader that ignored the
        // attribute name would be caught.
        absent.SetAttribute(Key("other"), MVariant(MStringT<60>(a.known)));
        EXPECT_EQ(a.read(absent, kept), kept) << a.name << " absent";

        MXmlItem empty;
        empty.SetAttribute(Key(a.name), MVariant(MStringT<60>("")));
        EXPECT_EQ(a.read(empty, kept), a.emptyKeeps ? kept : a.fallback) << a.name << " empty";

        MXmlItem unknown;
        unknown.SetAttribute(Key(a.name), MVariant(MStringT<60>("nothing of the kind")));
        EXPECT_EQ(a.read(unknown, kept), a.fallback) << a.name << " unknown";

        MXmlItem known;
        std::string upperName(a.name);
        // This shift is right only for lower-case letters, which is all the names in the table
        // contain: "op" becomes "OP". A digit or a capital in a new name would turn into some
        // other character.
        for (char& c : upperName)
            c = char(c - 'a' + 'A');
        known.SetAttribute(Key(upperName.c_str()), MVariant(MStringT<60>(a.known)));
        EXPECT_EQ(a.read(known, kept), a.knownValue) << a.name << " " << a.known;
    }
}

// The worked cases of the painter readers.
TEST(MTexturedStyleKeywords, PainterReadersKeepOrReplaceAsTheirRulesSay)
{
    struct Case
    {
        char const* attribute;
        // Null and "" are separate cases: with Add inherited, an empty "op" stays Add, while
        // "Kopie" gives AlphaBlend.
        char const* text; // null: absent
        int inherited;
        int expected;
    } const cases[] = {
        {"cornertype", "", 0, MCornerType::Round},
        {"cornertype", nullptr, 9, 9},
        {"gradienttype", "VERTICAL DOUBLE", 0, MGradientType::VerticalDouble},
        {"gradienttype", "verticaldouble", 0, MGradientType::VerticalDouble},
        {"gradienttype", "Vertical", 5, MGradientType::Vertical},
        {"op", "copy", MColorOp::Add, MColorOp::Copy},
        {"op", "Kopie", MColorOp::Add, MColorOp::AlphaBlend},
        {"op", "", MColorOp::Add, MColorOp::Add},
        {"op", "None", MColorOp::Add, MColorOp::None},
        {"inversion", "by the parent", 0, MControlInversionAlgorithm::ByTheParent},
        {"inversion", "", 0, MControlInversionAlgorithm::Automatic},
        {"fill", "Disabled", MBitmapFill::Pattern, MBitmapFill::Disabled},
    };
    for (Case const& c : cases)
    {
        MXmlItem element;
        if (c.text != nullptr)
            element.SetAttribute(Key(c.attribute), MVariant(MStringT<60>(c.text)));
        // Stays -1 if no row has the case's attribute name, so a misspelt name shows up as a
        // mismatch instead of passing unnoticed. This comparison, unlike the element's lookup, is
        // case-sensitive.
        int got = -1;
        for (Attribute const& a : Attributes)
            if (std::string(a.name) == c.attribute)
                got = a.read(element, c.inherited);
        EXPECT_EQ(got, c.expected) << c.attribute << " " << (c.text != nullptr ? c.text : "(absent)");
    }
}

TEST(MTexturedStyleKeywords, InversionTableReadsItsNamesInAnyCaseElseAutomatic)
{
    KeywordTableChecks::ExpectKeywordTable<MControlInversionAlgorithm>(4, MControlInversionAlgorithm::Automatic);
    // Compares the exact spelling, capital and space included, which a lookup that ignores case
    // would not pin down.
    EXPECT_STREQ(MControlInversionAlgorithm::Names[MControlInversionAlgorithm::NotInverted], "Not inverted");
}

// GetAttributeEnum itself: the caller's default for an absent attribute,
// the enumeration's fallback for an empty text.
TEST(MTexturedStyleKeywords, GetAttributeEnumGivesTheDefaultOnlyForAnAbsentAttribute)
{
    MXmlItem element;
    // Bold is passed as the default throughout because it differs from the fallback Normal, which
    // shows which of the two was used. This check must come before the attribute is first set.
    EXPECT_EQ(element.GetAttributeEnum<MStdFont>(Key("fontlabel"), MStdFont::Bold), MStdFont::Bold);
    element.SetAttribute(Key("fontlabel"), MVariant(MStringT<60>("")));
    EXPECT_EQ(element.GetAttributeEnum<MStdFont>(Key("fontlabel"), MStdFont::Bold), MStdFont::Normal);
    // Setting the same key again replaces the empty text; the read below then finds it under a
    // differently capitalised name.
    element.SetAttribute(Key("fontlabel"), MVariant(MStringT<60>("Italic")));
    EXPECT_EQ(element.GetAttributeEnum<MStdFont>(Key("FontLabel"), MStdFont::Bold), MStdFont::Italic);
}
} // namespace MTexturedStyleKeywordsTest
