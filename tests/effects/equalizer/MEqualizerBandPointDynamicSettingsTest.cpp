// A dynamic band's dynamics settings against hand-written documents: the
// keys in order, the two defaults of the shape, the name fallbacks, the gain
// curve's element, the link grid and its names from twelve channels on; and
// the dynamic filter types' names and bank set-ups.

#include "equalizer/MEqualizerBandPointDynamicSettings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EqualizerXmlSupport.h"
#include "equalizer/MDynamicEqProcessorFilters.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEqualizerBandPointDynamicSettingsTestFile
{

using namespace EqualizerXml;

namespace
{
using Settings = MEqualizerBandPointDynamicSettings;
constexpr double DefaultWidth = 0.8746168546108438;

// The record stored under "point" with the band's width.
struct Stored
{
    Settings& settings;
    void Store(MXmlStore& store) { settings.Store(store, DefaultWidth); }
};

std::unique_ptr<MXmlItem> SaveSettings(Settings& s)
{
    Stored stored{s};
    return Save(stored);
}

void LoadSettings(Settings& s, const std::string& text)
{
    Stored stored{s};
    Load(stored, text);
}

void LoadSettings(Settings& s, MXmlItem& element)
{
    Stored stored{s};
    Load(stored, element);
}

// A square grid of n channels, cell (i, j) = value(i, j).
template <class F>
void SetGrid(Settings& s, int n, F value)
{
    s.linkGrid.SetCount(n, n);
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            s.linkGrid[i][j] = value(i, j);
}
} // namespace

TEST(EqualizerBandDynamics, AClearedRecordWritesOnlyItsShapeAndTheCurve)
{
    Settings s;
    s.Clear(DefaultWidth);
    auto saved = SaveSettings(s);
    EXPECT_EQ(AttributeNames(*saved), (std::vector<std::string>{"Dynamics.Shape"}));
    EXPECT_EQ(Attribute(*saved, "Dynamics.Shape").GetType(), MVariant::String);
    EXPECT_EQ(Std(Attribute(*saved, "Dynamics.Shape").GetString()), "Squared");
    EXPECT_EQ(ChildNames(*saved), (std::vector<std::string>{"DynamicGainShape"}));

    // Cleared with another width: both band-pass edges differ from the width
    // the band stores with.
    s.Clear(0.5);
    saved = SaveSettings(s);
    EXPECT_EQ(AttributeNames(*saved),
              (std::vector<std::string>{"Dynamics.Shape", "Dynamics.HighPassQ", "Dynamics.LowPassQ"}));
}

TEST(EqualizerBandDynamics, EveryKeyIsWrittenInOrderAndLoadsBack)
{
    Settings s;
    s.enabled = false;
    s.depth = -6.0;
    s.attack = 0.01;
    s.release = 0.2;
    s.rmsLength = 0.005;
    s.peakHold = 0.001;
    s.threshold = 0.25;
    s.levelGain = 3.0;
    s.linkChannels = 0.5;
    s.detectorDelay = 0.003;
    s.transient = 0.7;
    s.mode = MDynamicBandEqMode::EntireSpectrum;
    s.shape = MDynamicBandEqShape::Logarithmic;
    s.inputMeasurement = true;
    s.sideChain = true;
    s.bandPassEnabled = true;
    s.highPass = 2.0;
    s.highPassQ = 0.25;
    s.lowPass = 4.0;
    s.lowPassQ = 0.75;
    s.gainShapeEnabled = true;
    s.gainShapeShift = 0.1;
    s.gainShapeScale = 2.0;
    s.linkGridEnabled = true;
    s.linkGrid[0][1] = 0.5f;
    s.harmonicsByFundamental = true;
    auto saved = SaveSettings(s);
    EXPECT_EQ(AttributeNames(*saved), (std::vector<std::string>{"Dynamics.Enabled",
                                                                "Dynamics.Depth",
                                                                "Dynamics.Attack",
                                                                "Dynamics.Release",
                                                                "Dynamics.RMSLength",
                                                                "Dynamics.PeakHold",
                                                                "Dynamics.Threshold",
                                                                "Dynamics.LevelGain",
                                                                "Dynamics.LinkChannels",
                                                                "Dynamics.DetectorDelay",
                                                                "Dynamics.Transient",
                                                                "Dynamics.Mode",
                                                                "Dynamics.Shape",
                                                                "Dynamics.InputMeasurement",
                                                                "Dynamics.SideChain",
                                                                "Dynamics.BandPassEnabled",
                                                                "Dynamics.HighPass",
                                                                "Dynamics.HighPassQ",
                                                                "Dynamics.LowPass",
                                                                "Dynamics.LowPassQ",
                                                                "Dynamics.GainShapeEnabled",
                                                                "Dynamics.GainShapeShift",
                                                                "Dynamics.GainShapeScale",
                                                                "Dynamics.LinkGridEnabled",
                                                                "LinkGrid01",
                                                                "Dynamics.HarmonicsByFundamental"}));
    EXPECT_EQ(Std(Attribute(*saved, "Dynamics.Mode").GetString()), "Entire spectrum");
    EXPECT_EQ(Std(Attribute(*saved, "Dynamics.Shape").GetString()), "Logarithmic");
    EXPECT_EQ(Attribute(*saved, "Dynamics.Enabled").GetType(), MVariant::Int8);
    EXPECT_EQ(Attribute(*saved, "Dynamics.Depth").GetType(), MVariant::Double);
    EXPECT_EQ(Attribute(*saved, "LinkGrid01").GetType(), MVariant::Float);

    Settings back;
    back.linkGrid[0][1] = 0.0f; // the load fills the grid as it is
    LoadSettings(back, *saved);
    EXPECT_FALSE(back.enabled);
    EXPECT_EQ(back.depth, -6.0);
    EXPECT_EQ(back.attack, 0.01);
    EXPECT_EQ(back.release, 0.2);
    EXPECT_EQ(back.rmsLength, 0.005);
    EXPECT_EQ(back.peakHold, 0.001);
    EXPECT_EQ(back.threshold, 0.25);
    EXPECT_EQ(back.levelGain, 3.0);
    EXPECT_EQ(back.linkChannels, 0.5);
    EXPECT_EQ(back.detectorDelay, 0.003);
    EXPECT_EQ(back.transient, 0.7);
    EXPECT_EQ(back.mode, MDynamicBandEqMode::EntireSpectrum);
    EXPECT_EQ(back.shape, MDynamicBandEqShape::Logarithmic);
    EXPECT_TRUE(back.inputMeasurement && back.sideChain && back.bandPassEnabled);
    EXPECT_EQ(back.highPass, 2.0);
    EXPECT_EQ(back.highPassQ, 0.25);
    EXPECT_EQ(back.lowPass, 4.0);
    EXPECT_EQ(back.lowPassQ, 0.75);
    EXPECT_TRUE(back.gainShapeEnabled);
    EXPECT_EQ(back.gainShapeShift, 0.1);
    EXPECT_EQ(back.gainShapeScale, 2.0);
    EXPECT_TRUE(back.linkGridEnabled);
    EXPECT_EQ(back.linkGrid[0][1], 0.5f);
    EXPECT_EQ(back.linkGrid[1][0], 1.0f);
    EXPECT_TRUE(back.harmonicsByFundamental);
}

// The shape has two defaults: a cleared record is "Squared", an absent
// attribute "Linear"; empty text and unknown names give "Squared" for the
// shape and "Filtered compensated" for the mode.
TEST(EqualizerBandDynamics, ModeAndShapeNamesAndTheirFallbacks)
{
    struct
    {
        const char* attributes;
        int mode;
        int shape;
    } cases[] = {
        {"", 0, 0},
        {R"(Dynamics.Mode="" Dynamics.Shape="")", 0, 1},
        {R"(Dynamics.Mode="Bogus" Dynamics.Shape="Bogus")", 0, 1},
        {R"(Dynamics.Mode="FILTERED" Dynamics.Shape="logarithmic")", 1, 2},
        {R"(Dynamics.Mode="Entire spectrum" Dynamics.Shape="Linear")", 2, 0},
        {R"(Dynamics.Mode="Filtered compensated" Dynamics.Shape="Squared")", 0, 1},
    };
    for (const auto& c : cases)
    {
        Settings s;
        s.mode = 2;
        s.shape = 2;
        LoadSettings(s, std::string("<point ") + c.attributes + "/>");
        EXPECT_EQ(s.mode, c.mode) << c.attributes;
        EXPECT_EQ(s.shape, c.shape) << c.attributes;
    }
}

// A curve element without points (or none at all) loads the straight line
// from 0 to 1; a stored curve comes back with its points.
TEST(EqualizerBandDynamics, GainShapeWithoutPointsIsTheLineFromZeroToOne)
{
    for (const char* doc : {"<point/>", "<point><DynamicGainShape/></point>"})
    {
        Settings s;
        s.gainShape.items.Clear();
        LoadSettings(s, doc);
        ASSERT_EQ(s.gainShape.items.GetCount(), 2) << doc;
        EXPECT_EQ(s.gainShape.items.Point(0).x, 0.0);
        EXPECT_EQ(s.gainShape.items.Point(0).y, 0.0);
        EXPECT_EQ(s.gainShape.items.Point(1).x, 1.0);
        EXPECT_EQ(s.gainShape.items.Point(1).y, 1.0);
    }
    // Loading leaves the document as it came.
    auto root = Parse("<point/>");
    Settings s;
    LoadSettings(s, *root);
    EXPECT_TRUE(ChildNames(*root).empty());

    Settings curved;
    curved.gainShape.AddEnvelopePoints(0.0, 0.25);
    curved.gainShape.items.Add(new MEnvelopeItem(0.5, 0.75, 0.0));
    curved.gainShape.Sort();
    auto saved = SaveSettings(curved);
    Settings back;
    LoadSettings(back, *saved);
    ASSERT_EQ(back.gainShape.items.GetCount(), 3);
    EXPECT_EQ(back.gainShape.items.Point(1).x, 0.5);
    EXPECT_EQ(back.gainShape.items.Point(1).y, 0.75);
    EXPECT_EQ(back.gainShape.items.Point(2).y, 0.25);
}

// With the grid off no cell is written or read and the grid keeps its
// values; a load gives a missing cell 1.
TEST(EqualizerBandDynamics, LinkCellsAreStoredOnlyWhileTheGridIsOn)
{
    Settings s;
    s.linkGrid[1][0] = 0.25f;
    auto saved = SaveSettings(s);
    EXPECT_FALSE(Has(*saved, "LinkGrid10"));

    Settings off;
    off.linkGrid[0][0] = 0.5f;
    LoadSettings(off, R"(<point LinkGrid00="0.1" LinkGrid11="0.2"/>)");
    EXPECT_EQ(off.linkGrid[0][0], 0.5f);
    EXPECT_EQ(off.linkGrid[1][1], 1.0f);

    Settings on;
    on.linkGrid[0][0] = 0.5f;
    LoadSettings(on, R"(<point Dynamics.LinkGridEnabled="1" LinkGrid11="0.2"/>)");
    EXPECT_EQ(on.linkGrid[0][0], 1.0f);
    EXPECT_EQ(on.linkGrid[1][1], 0.2f);
}

// From twelve channels on the joined names collide (row 1 column 11 and row
// 11 column 1 are both "LinkGrid111"): such grids separate row and column,
// and still read a joined name where the separated one is missing. Grids up
// to eleven channels keep the joined names.
TEST(EqualizerBandDynamics, LinkCellNamesStayUniqueFromTwelveChannels)
{
    EXPECT_EQ(Std(Settings::LinkCellName(1, 11, 12)), "LinkGrid1_11");
    EXPECT_EQ(Std(Settings::LinkCellName(11, 1, 12)), "LinkGrid11_1");
    EXPECT_EQ(Std(Settings::LinkCellName(10, 10, 11)), "LinkGrid1010");
    EXPECT_EQ(Std(Settings::LinkCellName(0, 1, 2)), "LinkGrid01");

    for (int n : {11, 12, 16})
    {
        Settings s;
        s.linkGridEnabled = true;
        SetGrid(s, n, [](int i, int j) { return i == j ? 1.0f : 0.003f * static_cast<float>(i * 16 + j); });
        auto saved = SaveSettings(s);
        Settings back;
        back.linkGrid.SetCount(n, n);
        LoadSettings(back, *saved);
        int cells = 0;
        for (const std::string& name : AttributeNames(*saved))
            cells += name.rfind("LinkGrid", 0) == 0 ? 1 : 0;
        EXPECT_EQ(cells, n * n - n) << n; // every cell off the diagonal, none lost
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                EXPECT_EQ(back.linkGrid[i][j], s.linkGrid[i][j]) << n << " " << i << " " << j;
    }

    // A 12-channel grid written with joined names: the colliding cell reads
    // its one stored value in both places; a separated name comes first.
    Settings old;
    old.linkGrid.SetCount(12, 12);
    LoadSettings(old, R"(<point Dynamics.LinkGridEnabled="1" LinkGrid111="0.3" LinkGrid23="0.4" LinkGrid2_3="0.6"/>)");
    EXPECT_EQ(old.linkGrid[1][11], 0.3f);
    EXPECT_EQ(old.linkGrid[11][1], 0.3f);
    EXPECT_EQ(old.linkGrid[2][3], 0.6f);
    EXPECT_EQ(old.linkGrid[3][2], 1.0f);
}

TEST(EqualizerBandDynamics, GridResizeKeepsCellsAndFillsNewOnesWithOne)
{
    Settings s;
    s.linkGrid[0][1] = 0.5f;
    s.linkGrid.SetCount(3, 3);
    ASSERT_EQ(s.linkGrid.GetCount(), 3);
    for (int i = 0; i < 3; ++i)
    {
        ASSERT_EQ(s.linkGrid[i].GetCount(), 3);
        for (int j = 0; j < 3; ++j)
            EXPECT_EQ(s.linkGrid[i][j], i == 0 && j == 1 ? 0.5f : 1.0f) << i << j;
    }
    s.linkGrid.SetCount(1, 2);
    ASSERT_EQ(s.linkGrid.GetCount(), 1);
    EXPECT_EQ(s.linkGrid[0].GetCount(), 2);
    EXPECT_EQ(s.linkGrid[0][1], 0.5f);
    s.Clear(DefaultWidth);
    ASSERT_EQ(s.linkGrid.GetCount(), 2);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j)
            EXPECT_EQ(s.linkGrid[i][j], 1.0f);
}

TEST(DynamicEqFilterType, NamesAreLookedUpIgnoringCase)
{
    using FilterType = MDynamicEqProcessorFilters::FilterType;
    struct
    {
        const char* name;
        int type;
    } cases[] = {{"LowShelfHO", 4},       {"Peak", 0},      {"LowPass6", -1},
                 {"lowshelfho", 4},       {"ALLPASS", 14},  {"", -1},
                 {"BandShelfOrderHO", 3}, {"HighSlope", 9}, {"Bell", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(FilterType::ParseString(MStringT<60>(c.name)), c.type) << c.name;
    for (int t = 0; t < FilterType::Count; ++t)
        EXPECT_EQ(FilterType::ParseString(MStringT<60>(FilterType::Names[t])), t) << t;
}

// The bank set-ups of the 15 types, and which show their width in percent.
TEST(DynamicEqFilterType, BankSetUpsAndPercentWidths)
{
    using FilterType = MDynamicEqProcessorFilters::FilterType;
    const int banks[FilterType::Count] = {0, 1, 2, 3, 4, 5, 11, 12, 6, 7, 15, 16, 13, 14, 17};
    for (int t = 0; t < FilterType::Count; ++t)
    {
        EXPECT_EQ(FilterType::Filters[t], banks[t]) << t;
        EXPECT_EQ(FilterType::IsQPercentual(t), t >= 2 && t <= 5) << t;
    }
    EXPECT_FALSE(FilterType::IsQPercentual(-1));
    EXPECT_FALSE(FilterType::IsQPercentual(FilterType::Count));
}

} // namespace MEqualizerBandPointDynamicSettingsTestFile
