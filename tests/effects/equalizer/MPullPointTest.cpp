// The band lists' two stored forms against hand-written "Graph" documents:
// the constant count of the equalizer's settings (fewer children disable the
// rest, extra ones are ignored) and the variable count of the band editor's
// state (a load replaces the bands), both bringing every band into the
// equalizer's ranges.

#include "equalizer/MPullPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "EqualizerXmlSupport.h"
#include "equalizer/MEqualizerBase.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MPullPointTestFile
{

using namespace EqualizerXml;

namespace
{
using Static = MParametricEqualizerBase;
using Dynamic = MDynamicEqualizerBase;

template <class List>
void Fill(List& list, int n)
{
    for (int i = 0; i < n; ++i)
    {
        auto* p = list.items.Add(new typename List::Items::Element());
        p->X = 2.0 + 0.25 * i;
        p->Y = i;
    }
}

template <class List>
int LoadConstant(List& list, const std::string& text)
{
    auto root = Parse(text);
    MXmlStore store(*root, false);
    return list.StoreConstantCount(store);
}
} // namespace

TEST(EqualizerBandList, PointStoresPositionAndEnabled)
{
    MPullPoint p;
    auto saved = Save(p);
    EXPECT_TRUE(AttributeNames(*saved).empty());
    p.X = 1e-11; // below the tolerance: not written
    p.Y = -2.0;
    p.Enabled = false;
    saved = Save(p);
    EXPECT_EQ(AttributeNames(*saved), (std::vector<std::string>{"Y", "Enabled"}));
    EXPECT_EQ(Attribute(*saved, "Enabled").GetType(), MVariant::Int8);
    MPullPoint back;
    back.X = 5.0;
    Load(back, *saved);
    EXPECT_EQ(back.X, 0.0);
    EXPECT_EQ(back.Y, -2.0);
    EXPECT_FALSE(back.Enabled);
    Load(back, "<point/>");
    EXPECT_TRUE(back.Enabled);
}

TEST(EqualizerBandList, ListsCarryTheEqualizerRanges)
{
    const Static::BandList list;
    EXPECT_EQ(list.minX, Static::MINEQFREQUENCYLOG);
    EXPECT_EQ(list.maxX, Static::MAXEQFREQUENCYLOG);
    EXPECT_EQ(list.minY, -24.0);
    EXPECT_EQ(list.maxY, 24.0);
    EXPECT_EQ(list.maxCount, 32);
}

// Saving replaces every child with one "point" per band; fewer stored points
// disable the bands left over, extra ones are not read.
TEST(EqualizerBandList, ConstantCountKeepsTheNumberOfBands)
{
    Static::BandList list;
    Fill(list, 6);
    auto root = Parse(R"(<Graph><stale/><point X="9"/></Graph>)");
    {
        MXmlStore store(*root, true);
        EXPECT_EQ(list.StoreConstantCount(store), 6);
    }
    EXPECT_EQ(ChildNames(*root), std::vector<std::string>(6, "point"));

    EXPECT_EQ(LoadConstant(list, R"(<Graph><point X="3" Y="1"/><other/><point X="2.5" Enabled="0"/></Graph>)"), 2);
    ASSERT_EQ(list.GetCount(), 6);
    EXPECT_EQ(list[0].X, 3.0);
    EXPECT_EQ(list[0].Y, 1.0);
    EXPECT_TRUE(list[0].Enabled);
    EXPECT_EQ(list[1].X, 2.5);
    EXPECT_FALSE(list[1].Enabled);
    for (int i = 2; i < 6; ++i)
    {
        EXPECT_FALSE(list[i].Enabled) << i;
        EXPECT_EQ(list[i].X, 2.0 + 0.25 * i) << i; // otherwise untouched
    }

    std::string eight = "<Graph>";
    for (int i = 0; i < 8; ++i)
        eight += R"(<point X=")" + std::to_string(2 + i / 4.0) + R"("/>)";
    eight += "</Graph>";
    EXPECT_EQ(LoadConstant(list, eight), 6);
    ASSERT_EQ(list.GetCount(), 6);
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_TRUE(list[i].Enabled) << i;
        EXPECT_EQ(list[i].X, 2 + i / 4.0) << i;
    }
}

// Stored positions outside the ranges load at the nearest end, and a point
// without a position (or with one that is not a number) at the lowest
// frequency and 0 dB.
TEST(EqualizerBandList, LoadedPositionsAreClampedIntoTheRanges)
{
    struct
    {
        const char* attributes;
        double x;
        double y;
    } cases[] = {{R"(X="5" Y="-40")", Static::MAXEQFREQUENCYLOG, -24.0},
                 {R"(X="-1" Y="40")", Static::MINEQFREQUENCYLOG, 24.0},
                 {"", Static::MINEQFREQUENCYLOG, 0.0},
                 {R"(X="4.301029995663981" Y="-24")", Static::MAXEQFREQUENCYLOG, -24.0},
                 {R"(X="3" Y="23.5")", 3.0, 23.5},
                 {R"(X="nan" Y="nan")", Static::MINEQFREQUENCYLOG, 0.0}};
    for (const auto& c : cases)
    {
        const std::string doc = std::string("<Graph><point ") + c.attributes + "/></Graph>";
        Static::BandList constant;
        Fill(constant, 1);
        LoadConstant(constant, doc);
        EXPECT_EQ(constant[0].X, c.x) << c.attributes;
        EXPECT_EQ(constant[0].Y, c.y) << c.attributes;
        Dynamic::BandList variable;
        Load(variable, doc);
        ASSERT_EQ(variable.GetCount(), 1);
        EXPECT_EQ(variable[0].X, c.x) << c.attributes;
        EXPECT_EQ(variable[0].Y, c.y) << c.attributes;
        // The processing copies follow the clamped position.
        EXPECT_EQ(constant[0].processX, c.x) << c.attributes;
        EXPECT_EQ(variable[0].processY, c.y) << c.attributes;
    }
}

// The variable form appends a "point" per band to what the element holds,
// and a load replaces the bands by fresh ones, one per "point" child, up to
// the equalizer's 32 bands.
TEST(EqualizerBandList, VariableCountReplacesTheBands)
{
    Static::BandList list;
    Fill(list, 3);
    list[1].type = 5;
    auto root = Parse(R"(<Graph><kept/></Graph>)");
    {
        MXmlStore store(*root, true);
        list.Store(store);
    }
    EXPECT_EQ(ChildNames(*root), (std::vector<std::string>{"kept", "point", "point", "point"}));

    Static::BandList back;
    Fill(back, 5);
    Load(back, *root);
    ASSERT_EQ(back.GetCount(), 3);
    EXPECT_EQ(back[1].type, 5);
    EXPECT_EQ(back[2].X, list[2].X);

    Load(back, "<Graph/>");
    EXPECT_EQ(back.GetCount(), 0);

    std::string many = "<Graph>";
    for (int i = 0; i < 40; ++i)
        many += R"(<point X="3"/>)";
    many += "</Graph>";
    Load(back, many);
    EXPECT_EQ(back.GetCount(), 32);
}

namespace
{
// MBX commands by hand: 'X' name 0 opens an element, 'A' name 0 value adds
// an attribute (value: '1' and a byte, '4' and 4 bytes, 'd' and 8 bytes,
// little-endian; 's' text 0), '/' closes a child, '~' the top element.
struct Mbx
{
    std::string bytes{'\0', 'M', 'B', 'X'};
    Mbx& Open(const char* name)
    {
        bytes += 'X';
        bytes += name;
        bytes += '\0';
        return *this;
    }
    Mbx& Key(const char* name)
    {
        bytes += 'A';
        bytes += name;
        bytes += '\0';
        return *this;
    }
    Mbx& Int8(const char* name, signed char v)
    {
        Key(name).bytes += '1';
        bytes += static_cast<char>(v);
        return *this;
    }
    Mbx& Int32(const char* name, int v)
    {
        Key(name).bytes += '4';
        for (int i = 0; i < 4; ++i)
            bytes += static_cast<char>((static_cast<unsigned>(v) >> (8 * i)) & 0xFF);
        return *this;
    }
    Mbx& Double(const char* name, double v)
    {
        Key(name).bytes += 'd';
        unsigned long long u;
        std::memcpy(&u, &v, 8);
        for (int i = 0; i < 8; ++i)
            bytes += static_cast<char>((u >> (8 * i)) & 0xFF);
        return *this;
    }
    Mbx& Text(const char* name, const char* v)
    {
        Key(name).bytes += 's';
        bytes += v;
        bytes += '\0';
        return *this;
    }
    Mbx& Close()
    {
        bytes += '/';
        return *this;
    }
    std::string End() { return bytes + '~'; }
};
} // namespace

// The binary form carries the kinds the bands write (doubles, 32-bit and
// 8-bit integers, text); a "Graph" in MBX loads as its text form does, with
// the same limits.
TEST(EqualizerBandList, TheGraphLoadsFromABinaryDocument)
{
    const std::string bytes = Mbx()
                                  .Open("Graph")
                                  .Open("point")
                                  .Double("X", 2.5)
                                  .Double("Y", -40.0)
                                  .Double("q", 40.0)
                                  .Text("type", "LowPass")
                                  .Int32("Order", 40)
                                  .Int32("Harmonics.MaxCount", 3)
                                  .Int8("L", 0)
                                  .Open("Harmonics")
                                  .Int8("Item2", 0)
                                  .Close()
                                  .Close()
                                  .Open("point")
                                  .Int8("Enabled", 0)
                                  .Text("type", "LowShelfHO")
                                  .Double("Dynamics.Depth", -6.0)
                                  .Text("Dynamics.Shape", "")
                                  .Close()
                                  .End();
    auto root = Parse(bytes);
    Static::BandList s;
    Fill(s, 3);
    {
        MXmlStore store(*root, false);
        EXPECT_EQ(s.StoreConstantCount(store), 2);
    }
    Dynamic::BandList d;
    Load(d, *root);
    ASSERT_EQ(d.GetCount(), 2);
    EXPECT_EQ(s[0].X, 2.5);
    EXPECT_EQ(s[0].Y, -24.0);
    EXPECT_EQ(s[0].width, 0.0);
    EXPECT_EQ(s[0].type, 4);
    EXPECT_EQ(d[0].type, 12);
    EXPECT_EQ(s[0].order, 16);
    EXPECT_EQ(s[0].harmonicsMaxCount, 3);
    EXPECT_FALSE(s[0].left);
    EXPECT_EQ(s[0].harmonicsEnabled[2], 0);
    EXPECT_FALSE(s[1].Enabled);
    EXPECT_EQ(s[1].type, 0);
    EXPECT_EQ(d[1].type, 4);
    EXPECT_EQ(d[1].dynamics.depth, -6.0);
    EXPECT_EQ(d[1].dynamics.shape, MDynamicBandEqShape::Squared);
    EXPECT_FALSE(s[2].Enabled);
}

} // namespace MPullPointTestFile
