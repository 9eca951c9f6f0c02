// The gain computer's static curve against its independent model
// (make_shape_fixtures.py works the curves out in decibels from their rules
// and reads them in each interpolation domain), and the curve's edges
// against closed forms.

#include "dynamics/MDynamicsProcessor.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// This file's helpers, apart from its neighbours' in a unity build.
namespace MDynamicsProcessorShapeTestFile
{

namespace
{
using Processor = MDynamicsProcessor;
using Mode = Processor::MShapeProcessor::Mode;

// One expected point in amplitudes, as MEnvelope stores them. The single smoothing value is
// compared with both smoothX1 and smoothX2 of the built point.
struct Point
{
    double x;
    double y;
    double smoothing;
};

// Expected gains in one interpolation domain. The two vectors run in parallel: gains[i] belongs to
// levels[i].
struct Gains
{
    // Serves both as ShapeMode and as an index into Mode::Names, so a fixture value has to lie
    // within that array.
    int mode = 0;
    std::vector<double> levels;
    std::vector<double> gains;
};

// One fixture case, gathered from several lines: a "case" line opens it, and the lines up to the
// next "case" add their part.
struct ShapeCase
{
    std::string name;
    double topDb = 0.0;
    bool extend = false;
    std::vector<Processor::ItemSettings> items;
    bool hasGate = false;
    // Reaches CreateShape only when hasGate is set. That flag comes from the "case" line; a "gate"
    // line fills in the values but does not switch it on.
    Processor::GateSettings gate;
    double result = 0.0;
    // The curve's value read at amplitude 1.0, which checks interpolation and not just the stored
    // points.
    double atOne = 0.0;
    std::vector<Point> points;
    std::vector<Gains> gains;
};

// Takes everything left on the line, so the caller has to extract the leading words first.
// from_chars ignores the locale, and a token it cannot read leaves v at 0.0, which is still added,
// so later values keep their positions.
std::vector<double> Numbers(std::istringstream& line)
{
    std::vector<double> values;
    std::string token;
    while (line >> token)
    {
        double v = 0.0;
        std::from_chars(token.data(), token.data() + token.size(), v);
        values.push_back(v);
    }
    return values;
}

// The path is relative, so the tests depend on the working directory. A file that does not open
// gives an empty vector, which the count checks in both fixture tests turn into a failure.
std::vector<ShapeCase> ReadCases()
{
    std::ifstream file("dynamics/fixtures/shape_curves.txt");
    std::vector<ShapeCase> cases;
    std::string text;
    while (std::getline(file, text))
    {
        std::istringstream line(text);
        std::string kind;
        line >> kind;
        if (kind == "case")
        {
            ShapeCase c;
            line >> c.name;
            // at() throws on a line with too few numbers, so a truncated fixture fails the test
            // and is not read as zeros. The number at index 2 is not used.
            const std::vector<double> f = Numbers(line);
            c.topDb = f.at(0);
            c.extend = f.at(1) != 0.0;
            c.hasGate = f.at(3) != 0.0;
            cases.push_back(c);
            continue;
        }
        // Lines ahead of the first case are skipped, because back() on an empty vector is
        // undefined.
        if (cases.empty())
            continue;
        // Fetched anew for each line, since a push_back may move the cases and leave an older
        // reference dangling.
        ShapeCase& c = cases.back();
        const std::vector<double> f = Numbers(line);
        if (kind == "item")
        {
            Processor::ItemSettings item;
            item.threshold = f.at(0);
            item.ratio = f.at(1);
            item.knee = f.at(2);
            item.range = f.at(3);
            item.above = f.at(4) != 0.0;
            c.items.push_back(item);
        }
        else if (kind == "gate")
        {
            c.gate.threshold = f.at(0);
            c.gate.knee = f.at(1);
            c.gate.size = f.at(2);
            c.gate.bottom = f.at(3);
        }
        else if (kind == "result")
            c.result = f.at(0);
        else if (kind == "atone")
            c.atOne = f.at(0);
        else if (kind == "points")
            for (size_t i = 1; i + 2 < f.size(); i += 3)
                c.points.push_back({f[i], f[i + 1], f[i + 2]});
        else if (kind == "gains")
        {
            Gains g;
            g.mode = static_cast<int>(f.at(0));
            // Pairs begin at index 2: index 0 is the mode and index 1 is passed over. Seven
            // numbers give the pairs (2, 3) and (4, 5); the unpaired last one is dropped.
            for (size_t i = 2; i + 1 < f.size(); i += 2)
            {
                g.levels.push_back(f[i]);
                g.gains.push_back(f[i + 1]);
            }
            c.gains.push_back(g);
        }
    }
    return cases;
}

double CreateShape(const ShapeCase& c, MEnvelope& shape)
{
    return Processor::CreateShape(c.items.data(), static_cast<int>(c.items.size()), c.hasGate ? &c.gate : nullptr,
                                  shape, c.topDb, c.extend ? 1 : 0);
}

// The tolerance is relative above 1 and absolute below it: at 1e-12, an expected 1000 may be off
// by 1e-9, an expected 0.001 by 1e-12. A NaN on either side makes the comparison false.
bool Near(double expected, double actual, double relative)
{
    return std::fabs(expected - actual) <= relative * std::max(1.0, std::fabs(expected));
}

// The curve's points in decibels (nullopt-like -1000 for 0).
double Db(double amplitude)
{
    // log10(0) would be minus infinity. Negative amplitudes and NaN fail the test for > 0 too and
    // also give -1000.
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude) : -1000.0;
}
} // namespace

TEST(DynamicsShape, CurvesMatchTheIndependentModel)
{
    const std::vector<ShapeCase> cases = ReadCases();
    // Without this the loop would pass on an empty list, having compared nothing.
    ASSERT_GE(cases.size(), 20u) << "fixture missing";
    for (const ShapeCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        MEnvelope shape;
        const double result = CreateShape(c, shape);
        // Compared exactly, so the fixture needs enough digits to read back as the same double.
        EXPECT_EQ(c.result, result);
        // Has to stop the test on a mismatch, because the loop indexes c.points by the built
        // shape's count.
        ASSERT_EQ(c.points.size(), static_cast<size_t>(shape.items.GetCount()));
        for (int i = 0; i < shape.items.GetCount(); ++i)
        {
            const MEnvelopeItem& p = shape.items.Point(i);
            const Point& e = c.points[static_cast<size_t>(i)];
            EXPECT_TRUE(Near(e.x, p.x, 1e-12)) << "point " << i << " x " << e.x << " got " << p.x;
            EXPECT_TRUE(Near(e.y, p.y, 1e-12)) << "point " << i << " y " << e.y << " got " << p.y;
            EXPECT_EQ(e.smoothing, p.smoothX1) << i;
            EXPECT_EQ(e.smoothing, p.smoothX2) << i;
            // The end points stay when an editor deletes points; no other
            // point is fixed.
            const bool end = i == 0 || i == shape.items.GetCount() - 1;
            EXPECT_EQ(end, p.HasFlag(MEnvelopeItem::FixedX)) << i;
            EXPECT_FALSE(p.HasFlag(MEnvelopeItem::FixedY)) << i;
        }
        EXPECT_TRUE(Near(c.atOne, shape.Get(1.0), 1e-12));
    }
}

TEST(DynamicsShape, GainsInEveryDomainMatchTheIndependentModel)
{
    // The detector input is the level itself (no follower), Mix 1: the
    // block's multiplier is the curve's gain t / L.
    int checked = 0;
    for (const ShapeCase& c : ReadCases())
        for (const Gains& g : c.gains)
        {
            SCOPED_TRACE(c.name + " in " + Mode::Names[g.mode]);
            Processor processor;
            processor.useFollower = false;
            Processor::Settings settings;
            settings.SampleRate = 48000.0;
            settings.ShapeMode = g.mode;
            CreateShape(c, settings.Shape);
            processor.Initialize(settings);
            Processor::State state;
            processor.ResetState(state);
            processor.InitializeState(state);
            // Processed in place: the levels go in and the multipliers come out of the same
            // buffer. That is why the failure message takes the level from g.levels.
            std::vector<float> x(g.levels.begin(), g.levels.end());
            processor.ProcessSamples(state, x.data(), static_cast<int>(x.size()));
            for (size_t i = 0; i < x.size(); ++i)
                EXPECT_NEAR(g.gains[i], x[i], 3e-5 * std::max(1.0, g.gains[i])) << "level " << g.levels[i];
            ++checked;
        }
    // The loops pass silently when the fixture holds no gains, so the number of comparisons made
    // is checked as well.
    EXPECT_GE(checked, 30);
}

TEST(DynamicsShape, FourToOneAboveMinusTwentyIsThreePoints)
{
    Processor::ItemSettings item;
    item.threshold = 0.1;
    item.ratio = 4.0;
    MEnvelope shape;
    // The result is the item's threshold as an amplitude, 0.1 or -20 dB.
    EXPECT_EQ(0.1, Processor::CreateShape(&item, 1, nullptr, shape, 0.0, 0));
    // -140/-140 is (0, 0) as amplitudes, the same point as the curve's start.
    ASSERT_EQ(3, shape.items.GetCount());
    EXPECT_EQ(0.0, shape.items.Point(0).x);
    EXPECT_EQ(0.0, shape.items.Point(0).y);
    EXPECT_NEAR(-20.0, Db(shape.items.Point(1).x), 1e-9);
    EXPECT_NEAR(-20.0, Db(shape.items.Point(1).y), 1e-9);
    EXPECT_NEAR(0.0, Db(shape.items.Point(2).x), 1e-9);
    // From -20 to 0 dB the input rises 20 dB; at 4:1 the output rises 5 dB, from -20 to -15.
    EXPECT_NEAR(-15.0, Db(shape.items.Point(2).y), 1e-9);
}

TEST(DynamicsShape, RatioTwentyIsInfinite)
{
    // Above: flat from the threshold on. Below: down to the floor at the
    // threshold itself.
    Processor::ItemSettings item;
    item.threshold = 0.1;
    item.ratio = 20.0;
    MEnvelope flat;
    Processor::CreateShape(&item, 1, nullptr, flat, 0.0, 0);
    EXPECT_NEAR(0.1, flat.Get(1.0), 1e-9);
    EXPECT_NEAR(0.1, flat.Get(0.5), 1e-9);

    item.above = false;
    MEnvelope wall;
    Processor::CreateShape(&item, 1, nullptr, wall, 0.0, 0);
    // Just below the threshold the output is exactly 0, while 0.5 above it passes unchanged.
    EXPECT_EQ(0.0, wall.Get(0.0999));
    EXPECT_NEAR(0.5, wall.Get(0.5), 1e-9);

    // 19.99 is a plain steep ratio.
    item.above = true;
    item.ratio = 19.99;
    MEnvelope steep;
    Processor::CreateShape(&item, 1, nullptr, steep, 0.0, 0);
    // The input at 1.0 is 20 dB above the threshold, so the output lies 20 / 19.99, about 1.0005
    // dB, above it. A flat curve would give 0 here.
    EXPECT_NEAR(20.0 / 19.99, Db(steep.Get(1.0)) + 20.0, 1e-9);
}

TEST(DynamicsShape, WithoutItemsTheCurveIsTheIdentityAndTheResultIsFar)
{
    for (double top : {0.0, 20.0})
    {
        MEnvelope shape;
        // With no item there is no threshold to return, and the result is a value close to the
        // largest double.
        EXPECT_EQ(1.7e308, Processor::CreateShape(nullptr, 0, nullptr, shape, top, 0));
        ASSERT_EQ(2, shape.items.GetCount());
        // A top of 0 dB ends the line at amplitude 1, a top of 20 dB at 10.
        const double end = std::pow(10.0, top / 20.0);
        EXPECT_NEAR(end, shape.items.Point(1).x, 1e-12);
        EXPECT_NEAR(end, shape.items.Point(1).y, 1e-12);
        EXPECT_NEAR(0.25, shape.Get(0.25), 1e-12);
    }
}

TEST(DynamicsShape, UnusableItemValuesKeepTheCurveFinite)
{
    // A threshold of 0 or below acts at the floor, a ratio of 0 or below (or
    // not a number) counts as 1: the curve has no infinite or missing
    // points.
    const double nan = std::nan("");
    struct Case
    {
        double threshold;
        double ratio;
        bool above;
    };
    // The first three cases spoil the threshold and the last three the ratio, with items above and
    // below in each group.
    const Case cases[] = {{0.0, 4.0, true}, {-1.0, 2.0, false}, {nan, 3.0, true},
                          {0.1, 0.0, true}, {0.1, -2.0, false}, {0.1, nan, true}};
    for (const Case& c : cases)
    {
        Processor::ItemSettings item;
        item.threshold = c.threshold;
        item.ratio = c.ratio;
        item.above = c.above;
        MEnvelope shape;
        Processor::CreateShape(&item, 1, nullptr, shape, 0.0, 1);
        ASSERT_GE(shape.items.GetCount(), 2);
        for (int i = 0; i < shape.items.GetCount(); ++i)
        {
            EXPECT_TRUE(std::isfinite(shape.items.Point(i).x)) << c.threshold << " " << c.ratio;
            EXPECT_TRUE(std::isfinite(shape.items.Point(i).y)) << c.threshold << " " << c.ratio;
        }
    }
}

TEST(DynamicsShape, ShapeModesReadTheirNames)
{
    EXPECT_EQ(Mode::Linear, Mode::ParseString(MStringT<60>("Linear")));
    EXPECT_EQ(Mode::Logarithmic, Mode::ParseString(MStringT<60>("Logarithmic")));
    EXPECT_EQ(Mode::Squared, Mode::ParseString(MStringT<60>("Squared")));
    // Squared is the fallback: an empty string and an unknown name both read as it.
    EXPECT_EQ(Mode::Squared, Mode::ParseString(MStringT<60>("")));
    EXPECT_EQ(Mode::Squared, Mode::ParseString(MStringT<60>("Cubic")));
}

} // namespace MDynamicsProcessorShapeTestFile
