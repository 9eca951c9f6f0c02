// The frequency areas' stored form against hand-written "Areas" documents:
// the graph's attributes (with "MaximizeRows" on for a new graph but off for
// a stored one without it), the defaults of a stored area, the colour forms,
// and a load replacing the whole list.

#include "equalizer/MAreasGraph.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "EqualizerXmlSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MAreasGraphTestFile
{

using namespace EqualizerXml;

namespace
{
using Areas = MAreasGraphT<MValueFrequencyLog>;

Areas::Item& AddArea(Areas& graph, const char* name, double lowHz, double highHz)
{
    Areas::Item* item = graph.areas.Add(new Areas::Item());
    item->name = MStringT<60>(name);
    item->lower.SetValue(std::log10(lowHz));
    item->upper.SetValue(std::log10(highHz));
    return *item;
}
} // namespace

TEST(EqualizerAreas, ANewGraphWritesOnlyMaximizeRows)
{
    Areas graph;
    auto saved = Save(graph, "Areas");
    EXPECT_EQ(AttributeNames(*saved), (std::vector<std::string>{"MaximizeRows"}));
    EXPECT_EQ(Attribute(*saved, "MaximizeRows").GetType(), MVariant::Int8);
    EXPECT_EQ(Attribute(*saved, "MaximizeRows").GetInt32(), 1);
    EXPECT_TRUE(ChildNames(*saved).empty());
}

TEST(EqualizerAreas, AnElementWithoutAttributesLoadsTheStoredDefaults)
{
    Areas graph;
    graph.rowHeight = 7;
    graph.fromTop = 1;
    graph.invertRows = 1;
    graph.alpha = 0.1;
    graph.borderAlpha = 0.2;
    Load(graph, "<Areas/>");
    EXPECT_EQ(graph.maximizeRows, 0);
    EXPECT_EQ(graph.rowHeight, 20);
    EXPECT_EQ(graph.fromTop, 0);
    EXPECT_EQ(graph.invertRows, 0);
    EXPECT_EQ(graph.alpha, 0.5);
    EXPECT_EQ(graph.borderAlpha, 1.0);

    Load(graph, R"(<Areas RowHeight="12" FromTop="1" InvertRows="1" MaximizeRows="1" Alpha="0.25" BorderAlpha="0"/>)");
    EXPECT_EQ(graph.rowHeight, 12);
    EXPECT_EQ(graph.fromTop, 1);
    EXPECT_EQ(graph.invertRows, 1);
    EXPECT_EQ(graph.maximizeRows, 1);
    EXPECT_EQ(graph.alpha, 0.25);
    EXPECT_EQ(graph.borderAlpha, 0.0);
    auto saved = Save(graph, "Areas");
    EXPECT_EQ(AttributeNames(*saved),
              (std::vector<std::string>{"RowHeight", "FromTop", "InvertRows", "MaximizeRows", "Alpha", "BorderAlpha"}));
}

// An "Item" with nothing in it is an enabled area named "Undefined" at
// 440 Hz without width, in row 0, one row high, opaque black.
TEST(EqualizerAreas, AnEmptyItemLoadsTheNewAreaInOpaqueBlack)
{
    Areas graph;
    Load(graph, "<Areas><Item/></Areas>");
    ASSERT_EQ(graph.areas.GetCount(), 1);
    const Areas::Item& a = graph.areas.ElementAt(0);
    EXPECT_EQ(a.enabled, 1);
    EXPECT_EQ(Std(a.name), "Undefined");
    EXPECT_EQ(a.lower.GetValue(), 2.6434526764861874);
    EXPECT_EQ(a.upper.GetValue(), 2.6434526764861874);
    EXPECT_NEAR(std::pow(10.0, a.lower.GetValue()), 440.0, 1e-10);
    EXPECT_EQ(a.row, 0);
    EXPECT_EQ(a.height, 1);
    EXPECT_EQ(a.color, MColor(0, 0, 0, 255));
    // A new area, before any load, is red at alpha 100.
    EXPECT_EQ(Areas::Item().color, MColor(255, 0, 0, 100));
}

// Colours read as the colour text does: the digits up to the first other
// character, all four bytes from a text of eight characters, R, G, B with
// alpha 255 from any other.
TEST(EqualizerAreas, ColourTextsOfSixAndEightDigits)
{
    struct
    {
        const char* text;
        MColor color;
    } cases[] = {{"102030", {16, 32, 48, 255}}, {"00FF0080", {0, 255, 0, 128}}, {"aabbccdd", {170, 187, 204, 221}},
                 {"", {0, 0, 0, 255}},          {"12345", {1, 35, 69, 255}},    {"GGGGGG", {0, 0, 0, 255}},
                 {"#102030", {0, 0, 0, 255}}};
    for (const auto& c : cases)
    {
        Areas graph;
        Load(graph, std::string(R"(<Areas><Item Color=")") + c.text + R"("/></Areas>)");
        ASSERT_EQ(graph.areas.GetCount(), 1);
        EXPECT_EQ(graph.areas.ElementAt(0).color, c.color) << c.text;
    }
}

// Every area writes its colour, switch, rows and name, and its ends as
// children; "Row", "Height" and "Name" load only when present.
TEST(EqualizerAreas, AreasRoundTripAndMissingRowsAreKept)
{
    Areas graph;
    Areas::Item& low = AddArea(graph, "Sub", 20.0, 60.0);
    low.color = MColor(1, 2, 3, 4);
    low.row = 2;
    low.height = 3;
    low.enabled = 0;
    AddArea(graph, "Undefined", 440.0, 440.0);
    auto saved = Save(graph, "Areas");
    ASSERT_EQ(ChildNames(*saved), (std::vector<std::string>{"Item", "Item"}));
    MXmlItem* first = saved->GetFirstSubItem();
    EXPECT_EQ(AttributeNames(*first), (std::vector<std::string>{"Color", "Enabled", "Row", "Height", "Name"}));
    EXPECT_EQ(ChildNames(*first), (std::vector<std::string>{"Min", "Max"}));
    EXPECT_EQ(Std(Attribute(*first, "Color").GetString()), "01020304");
    EXPECT_EQ(Attribute(*first, "Enabled").GetType(), MVariant::Int32);
    // An end at its start value writes nothing in its element.
    MXmlItem* second = first->GetNext();
    EXPECT_TRUE(AttributeNames(*Child(*second, "Min")).empty());

    Areas back;
    Load(back, *saved);
    ASSERT_EQ(back.areas.GetCount(), 2);
    const Areas::Item& a = back.areas.ElementAt(0);
    EXPECT_EQ(Std(a.name), "Sub");
    // The ends' stored text keeps ten significant digits.
    EXPECT_NEAR(a.lower.GetValue(), std::log10(20.0), 1e-9);
    EXPECT_NEAR(a.upper.GetValue(), std::log10(60.0), 1e-9);
    EXPECT_EQ(a.color, MColor(1, 2, 3, 4));
    EXPECT_EQ(a.row, 2);
    EXPECT_EQ(a.height, 3);
    EXPECT_EQ(a.enabled, 0);

    // Ends outside the range come back inside it.
    Load(back, R"(<Areas><Item Row="4"><Min value="0"/><Max value="9"/></Item></Areas>)");
    ASSERT_EQ(back.areas.GetCount(), 1);
    EXPECT_EQ(back.areas.ElementAt(0).row, 4);
    EXPECT_EQ(back.areas.ElementAt(0).height, 1);
    EXPECT_EQ(back.areas.ElementAt(0).lower.GetValue(), MValueFrequencyLog::DefaultMinimum);
    EXPECT_EQ(back.areas.ElementAt(0).upper.GetValue(), MValueFrequencyLog::DefaultMaximum);
}

TEST(EqualizerAreas, ALoadReplacesTheWholeList)
{
    Areas graph;
    AddArea(graph, "A", 100.0, 200.0);
    AddArea(graph, "B", 300.0, 400.0);
    Load(graph, R"(<Areas MaximizeRows="1"/>)");
    EXPECT_EQ(graph.areas.GetCount(), 0);
    AddArea(graph, "A", 100.0, 200.0);
    Load(graph, R"(<Areas><Item Name="C"/><Other/><Item Name="D"/></Areas>)");
    ASSERT_EQ(graph.areas.GetCount(), 2);
    EXPECT_EQ(Std(graph.areas.ElementAt(0).name), "C");
    EXPECT_EQ(Std(graph.areas.ElementAt(1).name), "D");
}

} // namespace MAreasGraphTestFile
