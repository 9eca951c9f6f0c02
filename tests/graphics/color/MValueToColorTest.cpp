/*
 * Checks a ramp of five colours that turns a level into a blended colour and keeps its colours as
 * XML attributes. One test reads levels on, between and beyond the stops; the other saves a ramp,
 * then loads an item holding a single colour and compares the rest with a fresh ramp.
 */
#include "color/MValueToColor.h"

#include <gtest/gtest.h>

#include <string>

#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MValueToColorTest
{
std::string Text(MStringT<60> const& t)
{
    std::string out;
    for (int i = 0; i < t.GetLength(); ++i)
        out += static_cast<char>(t[i]);
    return out;
}

struct RampCase
{
    // The stops lie 0.2 apart, so U is level * 5. A level on a stop gives that colour unblended,
    // with alpha 255 and not 254; levels past either end take the end colour.
    double level;
    MColor expected;
};

// Between colours j and j + 1 at weight w of 255: (c1 w + c0 (255 - w)) / 256.
const RampCase RampCases[] = {
    {0.0, MColor(0, 0, 0, 0)},
    {-1.0, MColor(0, 0, 0, 0)},
    // U = 0.5, w = 128: half of dark blue over transparent.
    {0.1, MColor(10, 30, 60, 127)},
    {0.2, MColor(20, 60, 120, 255)},
    // U = 2.5, w = round(127.5) = 128: orange towards amber.
    {0.5, MColor(221, 149, 0, 254)},
    {0.6, MColor(255, 190, 0, 255)},
    {0.8, MColor(255, 255, 255, 255)},
    {1.0, MColor(255, 255, 255, 255)},
    {7.0, MColor(255, 255, 255, 255)},
};

TEST(ValueToColor, TheDefaultRampBlendsNeighbouringColours)
{
    MValueToColor<5> ramp;
    for (auto const& c : RampCases)
        EXPECT_EQ(ramp.GetColor(c.level).GetWord(), c.expected.GetWord()) << c.level;
}

TEST(ValueToColor, SavesAllFiveAndLoadsOnlyWhatIsThere)
{
    MValueToColor<5> ramp;
    MXmlItem saved("Colors");
    {
        // With true the store writes the ramp into the item; with false, below, it reads the item
        // into the ramp.
        MXmlStore store(saved, true);
        ramp.Store(store);
    }
    EXPECT_EQ(saved.GetAttributeCount(), 5);
    // Names count from 0, so "Color1" is the second stop: 20, 60, 120, 255 in hexadecimal.
    EXPECT_EQ(Text(saved.GetAttribute(MStringAndHashT<24>(MStringT<60>("Color1")), MStringT<60>())), "143C78FF");

    MXmlItem only("Colors");
    only.SetAttribute(MStringAndHashT<24>(MStringT<60>("Color2")), MVariant("10203040"));
    MValueToColor<5> loaded;
    {
        MXmlStore store(only, false);
        loaded.Store(store);
    }
    MValueToColor<5> defaults;
    for (int i = 0; i < 5; ++i)
        if (i == 2)
            EXPECT_EQ(loaded.colors[i].GetWord(), MColor(0x10, 0x20, 0x30, 0x40).GetWord());
        else
            EXPECT_EQ(loaded.colors[i].GetWord(), defaults.colors[i].GetWord()) << i;
}
} // namespace MValueToColorTest
