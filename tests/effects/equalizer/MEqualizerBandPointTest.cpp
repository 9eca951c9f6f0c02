// The band point's stored form against hand-written documents: keys and
// their kinds, what a point at its defaults leaves out, the Q mapping of
// "q", types by name across the two instances' tables, the limits of
// "Order" and "Harmonics.MaxCount", the harmonic switches and the texts.

#include "equalizer/MEqualizerBandPoint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "EqualizerXmlSupport.h"
#include "equalizer/MDynamicEqProcessorFilters.h"
#include "equalizer/MEqualizerBase.h"
#include "kernel/xml/XmlTestSupport.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MEqualizerBandPointTestFile
{

using namespace EqualizerXml;

namespace
{
using StaticPoint = MParametricEqualizerBase::BandPoint;
using DynamicPoint = MDynamicEqualizerBase::BandPoint;

constexpr double DefaultWidth = 0.8746168546108438;

// The width of a Q by its definition, ((20 - Q) / 19.95)^4.
double WidthOf(double q)
{
    return std::pow((20.0 - q) / 19.95, 4.0);
}
} // namespace

TEST(EqualizerBandPoint, FreshPointsHaveTheDefaultsOfTheirInstance)
{
    const StaticPoint s;
    const DynamicPoint d;
    EXPECT_EQ(s.order, 0);
    EXPECT_EQ(d.order, 5);
    for (const MEqualizerBandPoint* p :
         {static_cast<const MEqualizerBandPoint*>(&s), static_cast<const MEqualizerBandPoint*>(&d)})
    {
        EXPECT_EQ(p->X, 0.0);
        EXPECT_EQ(p->Y, 0.0);
        EXPECT_TRUE(p->Enabled);
        EXPECT_EQ(p->width, DefaultWidth);
        EXPECT_EQ(p->type, 0);
        EXPECT_TRUE(p->left && p->right);
        EXPECT_FALSE(p->mute);
        EXPECT_EQ(p->harmonicsMaxCount, 16);
        EXPECT_EQ(p->harmonicsSemitones, 12.0);
        for (char on : p->harmonicsEnabled)
            EXPECT_EQ(on, 1);
        EXPECT_EQ(p->processWidth, DefaultWidth);
        EXPECT_EQ(p->dynamics.shape, MDynamicBandEqShape::Squared);
        EXPECT_EQ(p->dynamics.highPassQ, DefaultWidth);
    }
    // The Q of the default width is 1/sqrt(2).
    EXPECT_NEAR(MEqualizerBandPoint::WidthToQ(DefaultWidth), std::sqrt(0.5), 1e-12);
}

// A static point at its defaults writes nothing but a position off zero; a
// dynamic one only what its dynamics settings differ in ("Squared" is the
// cleared shape, but an absent shape loads "Linear") and the curve's child.
TEST(EqualizerBandPoint, APointAtItsDefaultsWritesNothing)
{
    StaticPoint s;
    auto saved = Save(s);
    EXPECT_TRUE(AttributeNames(*saved).empty());
    EXPECT_TRUE(ChildNames(*saved).empty());

    s.X = 2.5;
    s.Y = -3.0;
    saved = Save(s);
    EXPECT_EQ(AttributeNames(*saved), (std::vector<std::string>{"X", "Y"}));
    EXPECT_EQ(Attribute(*saved, "X").GetType(), MVariant::Double);

    DynamicPoint d;
    saved = Save(d);
    EXPECT_EQ(AttributeNames(*saved), (std::vector<std::string>{"Dynamics.Shape"}));
    EXPECT_EQ(Std(Attribute(*saved, "Dynamics.Shape").GetString()), "Squared");
    EXPECT_EQ(ChildNames(*saved), (std::vector<std::string>{"DynamicGainShape"}));
}

// Every key differs from its default: all are written, in order, with their
// kinds, and a fresh point loads them back.
TEST(EqualizerBandPoint, EveryKeyIsWrittenInOrderWithItsKind)
{
    StaticPoint p;
    p.X = 3.0;
    p.Y = 6.0;
    p.Enabled = false;
    p.width = 0.5;
    p.type = 4;
    p.order = 3;
    p.harmonicsDepth = 0.5;
    p.harmonicsMaxCount = 7;
    p.harmonicsSemitones = 7.0;
    p.harmonicsLinear = true;
    p.left = false;
    p.right = false;
    p.mute = true;
    auto saved = Save(p);
    EXPECT_EQ(
        AttributeNames(*saved),
        (std::vector<std::string>{"X", "Y", "Enabled", "q", "type", "Order", "Harmonics.Depth", "Harmonics.MaxCount",
                                  "Harmonics.Semitones", "Harmonics.Linear", "L", "R", "Mute"}));
    struct
    {
        const char* name;
        MVariant::Type type;
    } kinds[] = {{"X", MVariant::Double},
                 {"Enabled", MVariant::Int8},
                 {"q", MVariant::Double},
                 {"type", MVariant::String},
                 {"Order", MVariant::Int32},
                 {"Harmonics.MaxCount", MVariant::Int32},
                 {"Harmonics.Semitones", MVariant::Double},
                 {"Harmonics.Linear", MVariant::Int8},
                 {"Mute", MVariant::Int8}};
    for (const auto& k : kinds)
        EXPECT_EQ(Attribute(*saved, k.name).GetType(), k.type) << k.name;
    EXPECT_NEAR(Attribute(*saved, "q").GetDouble(), 20.0 - 19.95 * std::pow(0.5, 0.25), 1e-14);
    EXPECT_EQ(Std(Attribute(*saved, "type").GetString()), "LowPass");

    StaticPoint back;
    Load(back, *saved);
    EXPECT_EQ(back.X, 3.0);
    EXPECT_EQ(back.Y, 6.0);
    EXPECT_FALSE(back.Enabled);
    EXPECT_NEAR(back.width, 0.5, 1e-14);
    EXPECT_EQ(back.type, 4);
    EXPECT_EQ(back.order, 3);
    EXPECT_EQ(back.harmonicsDepth, 0.5);
    EXPECT_EQ(back.harmonicsMaxCount, 7);
    EXPECT_EQ(back.harmonicsSemitones, 7.0);
    EXPECT_TRUE(back.harmonicsLinear);
    EXPECT_FALSE(back.left || back.right);
    EXPECT_TRUE(back.mute);
}

// A missing key loads its default, not the value the point had; the load
// ends with the processing copies taken.
TEST(EqualizerBandPoint, MissingKeysLoadDefaultsAndTheProcessingCopiesFollow)
{
    DynamicPoint p;
    p.Y = 5.0;
    p.width = 0.1;
    p.type = 7;
    p.order = 2;
    p.mute = true;
    p.harmonicsMaxCount = 3;
    p.dynamics.depth = 4.0;
    Load(p, R"(<point X="2.5" Dynamics.Depth="-6"/>)");
    EXPECT_EQ(p.X, 2.5);
    EXPECT_EQ(p.Y, 0.0);
    EXPECT_EQ(p.width, DefaultWidth);
    EXPECT_EQ(p.type, 0);
    EXPECT_EQ(p.order, 5);
    EXPECT_FALSE(p.mute);
    EXPECT_EQ(p.harmonicsMaxCount, 16);
    EXPECT_EQ(p.dynamics.depth, -6.0);
    EXPECT_EQ(p.processX, 2.5);
    EXPECT_EQ(p.processY, 0.0);
    EXPECT_EQ(p.processWidth, DefaultWidth);
    EXPECT_EQ(p.processDynamicGain, -6.0);
}

// "q" is left out within 1e-5 of Q 1/sqrt(2), which then loads as exactly
// the default width.
TEST(EqualizerBandPoint, QNearOneOverRootTwoIsNotWritten)
{
    struct
    {
        double q;
        bool written;
    } cases[] = {{0.70711, false},
                 {std::sqrt(0.5) + 0.9e-5, false},
                 {std::sqrt(0.5) - 0.9e-5, false},
                 {std::sqrt(0.5) + 1.1e-5, true},
                 {0.72, true},
                 {20.0, true},
                 {0.05, true}};
    for (const auto& c : cases)
    {
        StaticPoint p;
        p.width = WidthOf(c.q);
        auto saved = Save(p);
        ASSERT_EQ(Has(*saved, "q"), c.written) << c.q;
        if (c.written)
        {
            EXPECT_NEAR(Attribute(*saved, "q").GetDouble(), c.q, 1e-12) << c.q;
        }
        StaticPoint back;
        back.width = 0.3;
        Load(back, *saved);
        const double expected = c.written ? p.width : DefaultWidth;
        EXPECT_NEAR(back.width, expected, c.written ? 1e-12 : 0.0) << c.q;
    }
}

// A stored Q is held within 0.05..20 before it becomes a width: beyond 20 the
// narrowest band (a Q of 40 once loaded as its mirror image, Q 0.05), below
// 0.05 the widest.
TEST(EqualizerBandPoint, StoredQLoadsWithinTheRange)
{
    struct
    {
        const char* q;
        double width;
    } cases[] = {{"20", 0.0},
                 {"0.05", 1.0},
                 {"0.01", 1.0},
                 {"-3", 1.0},
                 {"40", 0.0},
                 {"39.95", 0.0},
                 {"1e300", 0.0},
                 {"10", WidthOf(10.0)},
                 {"0.72", WidthOf(0.72)},
                 {"19.99", WidthOf(19.99)}};
    for (const auto& c : cases)
    {
        StaticPoint p;
        Load(p, std::string(R"(<point q=")") + c.q + R"("/>)");
        EXPECT_NEAR(p.width, c.width, 1e-14) << c.q;
        EXPECT_GE(p.width, 0.0);
        EXPECT_LE(p.width, 1.0);
    }
}

// Types are stored by name and looked up, case ignored, in the instance's own
// table: a name both tables hold keeps its meaning across instances, one only
// the other holds (or none) loads "Peak".
TEST(EqualizerBandPoint, TypesTravelByNameBetweenTheInstances)
{
    struct
    {
        const char* name;
        int staticType;
        int dynamicType;
    } cases[] = {
        {"LowPass", 4, 12},   {"lowpass", 4, 12}, {"HIGHPASS", 5, 13}, {"Peak", 0, 0},
        {"PeakAnalog", 1, 1}, {"LowShelf", 2, 6}, {"HighShelf", 3, 7}, {"BandPass", 8, 10},
        {"Notch", 9, 11},     {"LowPass6", 6, 0}, {"HighPass6", 7, 0}, {"LowShelfHO", 0, 4},
        {"AllPass", 0, 14},   {"Bell", 0, 0},     {"", 0, 0},          {"LowPass ", 0, 0},
    };
    for (const auto& c : cases)
    {
        const std::string doc = std::string(R"(<point type=")") + c.name + R"("/>)";
        StaticPoint s;
        s.type = 3;
        Load(s, doc);
        EXPECT_EQ(s.type, c.staticType) << c.name;
        DynamicPoint d;
        d.type = 3;
        Load(d, doc);
        EXPECT_EQ(d.type, c.dynamicType) << c.name;
    }

    // A static "LowPass" read by the dynamic equalizer, and back.
    StaticPoint s;
    s.type = 4;
    DynamicPoint d;
    Load(d, *Save(s));
    EXPECT_EQ(d.type, 12);
    auto saved = Save(d);
    EXPECT_EQ(Std(Attribute(*saved, "type").GetString()), "LowPass");
    StaticPoint back;
    Load(back, *saved);
    EXPECT_EQ(back.type, 4);
}

// "Order" and "Harmonics.MaxCount" index the 17 stages and harmonics of a
// band; stored values beyond 0..16 load at the nearest end.
TEST(EqualizerBandPoint, OrderAndHarmonicCountLoadWithinTheirSwitches)
{
    struct
    {
        const char* attributes;
        int order;
        int maxCount;
    } cases[] = {{R"(Order="16" Harmonics.MaxCount="16")", 16, 16},
                 {R"(Order="17" Harmonics.MaxCount="17")", 16, 16},
                 {R"(Order="2000000000" Harmonics.MaxCount="-2000000000")", 16, 0},
                 {R"(Order="-1" Harmonics.MaxCount="-1")", 0, 0},
                 {R"(Order="3" Harmonics.MaxCount="0")", 3, 0}};
    for (const auto& c : cases)
    {
        DynamicPoint p;
        Load(p, std::string("<point ") + c.attributes + "/>");
        EXPECT_EQ(p.order, c.order) << c.attributes;
        EXPECT_EQ(p.harmonicsMaxCount, c.maxCount) << c.attributes;
    }
}

// Harmonic 3 off writes the "Harmonics" child with Item2 = 0 and nothing
// else; entries may come as attributes or as children with "value".
TEST(EqualizerBandPoint, HarmonicSwitchesAreWrittenOnlyWhenOff)
{
    StaticPoint p;
    p.harmonicsEnabled[2] = 0;
    auto saved = Save(p);
    EXPECT_TRUE(AttributeNames(*saved).empty());
    MXmlItem* harmonics = Child(*saved, "Harmonics");
    ASSERT_NE(harmonics, nullptr);
    EXPECT_EQ(AttributeNames(*harmonics), (std::vector<std::string>{"Item2"}));
    EXPECT_EQ(Attribute(*harmonics, "Item2").GetType(), MVariant::Int8);
    EXPECT_EQ(Attribute(*harmonics, "Item2").GetInt32(), 0);

    StaticPoint back;
    Load(back, *saved);
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(back.harmonicsEnabled[k], k == 2 ? 0 : 1) << k;

    // Empty text and text beginning with "0" are off, other text on, a
    // missing entry on; a child "Item<k>" with "value" counts before the
    // attribute.
    StaticPoint q;
    Load(q, R"(<point><Harmonics Item0="" Item1="0.9" Item2="yes" Item3="1" Item4="0" Item5="0">)"
            R"(<Item5 value="1"/><Item6 value="0"/></Harmonics></point>)");
    const char expected[16] = {0, 0, 1, 1, 0, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    for (int k = 0; k < 16; ++k)
        EXPECT_EQ(q.harmonicsEnabled[k], expected[k]) << k;
}

// Without a "Harmonics" child a load keeps the switches of the point it loads
// into; a point made by a list load has them all on.
TEST(EqualizerBandPoint, ALoadWithoutHarmonicsKeepsTheSwitches)
{
    StaticPoint p;
    p.harmonicsEnabled[0] = 0;
    p.harmonicsEnabled[15] = 0;
    Load(p, R"(<point X="2"/>)");
    EXPECT_EQ(p.harmonicsEnabled[0], 0);
    EXPECT_EQ(p.harmonicsEnabled[15], 0);
    EXPECT_EQ(p.harmonicsEnabled[1], 1);

    MParametricEqualizerBase::BandList list;
    Load(list, R"(<Graph><point X="2"/></Graph>)");
    ASSERT_EQ(list.GetCount(), 1);
    for (char on : list[0].harmonicsEnabled)
        EXPECT_EQ(on, 1);
}

// Numbers that are not finite load as if missing; the list clamps positions.
TEST(EqualizerBandPoint, NonFiniteNumbersLoadAsMissing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    MXmlItem element(MStringT<60>("point"));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("q")), MVariant(nan));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Harmonics.Depth")), MVariant(inf));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Harmonics.Semitones")), MVariant(nan));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Dynamics.Depth")), MVariant(-inf));
    DynamicPoint p;
    Load(p, element);
    EXPECT_EQ(p.width, DefaultWidth);
    EXPECT_EQ(p.harmonicsDepth, 0.0);
    EXPECT_EQ(p.harmonicsSemitones, 12.0);
    EXPECT_EQ(p.dynamics.depth, 0.0);
    EXPECT_EQ(p.processDynamicGain, 0.0);
}

TEST(EqualizerBandPoint, WidthAndHeightTexts)
{
    struct
    {
        bool dynamic;
        int type;
        double width;
        const char* text;
    } cases[] = {
        {false, 0, 0.0, "Q 20.00"},
        {false, 0, 1.0, "Q 0.05"},
        {false, 0, DefaultWidth, "Q 0.71"},
        {true, MDynamicEqProcessorFilters::FilterType::Peak, 0.0, "Q 20.00"},
        {true, MDynamicEqProcessorFilters::FilterType::LowShelfHO, 0.5, "Q 50.0%"},
        {true, MDynamicEqProcessorFilters::FilterType::BandShelfHO, 1.0, "Q 100.0%"},
        {true, MDynamicEqProcessorFilters::FilterType::LowShelf, 1.0, "Q 0.05"},
    };
    for (const auto& c : cases)
    {
        StaticPoint s;
        DynamicPoint d;
        MEqualizerBandPoint& p = c.dynamic ? static_cast<MEqualizerBandPoint&>(d) : s;
        p.type = c.type;
        p.width = c.width;
        EXPECT_EQ(Std(p.GetWidthText()), c.text) << c.type << " " << c.width;
    }

    struct
    {
        double depth;
        const char* text;
    } heights[] = {{3.0, "Dynamic gain +3.00 dB"}, {-1.5, "Dynamic gain -1.50 dB"}, {0.0, "Dynamic gain 0.00 dB"}};
    for (const auto& h : heights)
    {
        DynamicPoint d;
        d.dynamics.depth = h.depth;
        EXPECT_EQ(Std(d.GetHeightText()), h.text);
    }
    EXPECT_EQ(Std(MParametricEqualizerBase::RatioToQText(0.0)), "20.00");
}

// A copy (the rebuilds copy the bands they build from) and an assignment
// keep every field, stored or not, of a dynamic band.
TEST(EqualizerBandPoint, CopiesKeepEveryField)
{
    DynamicPoint p;
    p.selected = true;
    p.X = 3.0;
    p.Y = 6.0;
    p.Enabled = 0;
    p.width = 0.5;
    p.type = 4;
    p.order = 3;
    p.left = false;
    p.mute = true;
    p.harmonicsDepth = 0.5;
    p.harmonicsMaxCount = 7;
    p.harmonicsSemitones = 7.0;
    p.harmonicsEnabled[2] = 0;
    p.harmonicsLinear = true;
    MEqualizerBandPointDynamicSettings& d = p.dynamics;
    d.enabled = false;
    d.depth = -6.0;
    d.attack = 0.01;
    d.release = 0.2;
    d.rmsLength = 0.005;
    d.peakHold = 0.001;
    d.threshold = 0.25;
    d.levelGain = 3.0;
    d.linkChannels = 0.5;
    d.detectorDelay = 0.003;
    d.transient = 0.7;
    d.mode = MDynamicBandEqMode::EntireSpectrum;
    d.shape = MDynamicBandEqShape::Logarithmic;
    d.inputMeasurement = true;
    d.sideChain = true;
    d.bandPassEnabled = true;
    d.highPass = 2.0;
    d.highPassQ = 0.25;
    d.lowPass = 4.0;
    d.lowPassQ = 0.75;
    d.gainShapeEnabled = true;
    d.gainShapeShift = 0.1;
    d.gainShapeScale = 2.0;
    d.linkGridEnabled = true;
    d.linkGrid[0][1] = 0.5f;
    d.harmonicsByFundamental = true;
    p.TakeProcessingCopies();
    p.processY = -1.0; // a processing copy apart from its edited value
    const std::string stored = XmlTest::Dump(*Save(p));

    DynamicPoint copy(p);
    DynamicPoint assigned;
    assigned = p;
    for (const DynamicPoint* q : {&copy, &assigned})
    {
        DynamicPoint& c = const_cast<DynamicPoint&>(*q);
        EXPECT_EQ(XmlTest::Dump(*Save(c)), stored);
        EXPECT_TRUE(c.selected);
        EXPECT_EQ(c.processX, 3.0);
        EXPECT_EQ(c.processY, -1.0);
        EXPECT_EQ(c.processWidth, 0.5);
        EXPECT_EQ(c.processDynamicGain, -6.0);
        EXPECT_EQ(&c.GetTypes(), &MEqualizerBandTypes::Dynamic);
    }
}

} // namespace MEqualizerBandPointTestFile
