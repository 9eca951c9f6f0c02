/*
 * Tests the envelope model from its settings to its output and its stored form. Initialize turns
 * the processing settings into stage boundaries in samples, a point curve and tremolo steps kept
 * in shared; Start, GetT and Stop then move a voice's State along that curve. Tests of the timing
 * therefore set the sample rate and settings before Initialize, and start a state before stepping
 * it. Reference rows come from a fixture with a relative path, while the storage tests write the
 * edited settings to an XML element and read them back.
 */
#include "modulators/MADSR.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "common/MRand.h"
#include "kernel/text/MStringTestSupport.h"
#include "modulators/MOscillator.h"
#include "modulators/MTempoSync.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

// This file's helpers, apart from its neighbours' in a unity build.
namespace MADSRTestFile
{

namespace
{

// One tab-separated line of the fixture. Field 0 is the kind of record, so a record's own data
// starts at index 1. Indexes are unchecked, and Number throws on a field that doesn't start with a
// number.
struct Record
{
    std::vector<std::string> fields;
    std::string const& operator[](size_t i) const { return fields[i]; }
    double Number(size_t i) const { return std::stod(fields[i]); }
};

// Reads the whole file at each call and returns the lines of one kind in file order. That order
// matters: the bounds and points records are paired by index, and a trace is replayed step by
// step. A missing file doesn't stop the test here, so callers check the count before they loop.
std::vector<Record> Records(char const* kind)
{
    std::ifstream in("modulators/fixtures/adsr_expectations.txt");
    EXPECT_TRUE(in.good()) << "the fixture is read from the tests' source folder";
    std::vector<Record> out;
    std::string line;
    while (std::getline(in, line))
    {
        Record r;
        std::stringstream s(line);
        std::string field;
        while (std::getline(s, field, '\t'))
            r.fields.push_back(field);
        if (!r.fields.empty() && r[0] == kind)
            out.push_back(r);
    }
    return out;
}

// The names must stand in the order of the model's setting indexes, because the position found
// here is used directly on edited and processing. An unknown name fails the test and returns 0,
// which keeps the caller's index in range.
int SettingIndex(std::string const& name)
{
    static char const* const names[MADSR::SettingCount] = {
        "Delay",     "Attack",    "Hold",    "Decay",       "Release",    "TremoloFadeIn", "Sustain",
        "Smoothing", "HoldLevel", "Tremolo", "AttackShape", "DecayShape", "ReleaseShape",  "TremoloRate"};
    for (int i = 0; i < MADSR::SettingCount; ++i)
        if (name == names[i])
            return i;
    ADD_FAILURE() << "unknown setting " << name;
    return 0;
}

// Applies a case ("Attack=0.3,sync=1") to both sets of the model.
void Apply(MADSR& adsr, std::string const& text)
{
    if (text == "defaults")
        return;
    std::stringstream s(text);
    std::string item;
    while (std::getline(s, item, ','))
    {
        // The part before the sign picks the target. "sync" and "immediate" have members of their
        // own and go there; other keys must be names that SettingIndex knows.
        size_t const eq = item.find('=');
        std::string const key = item.substr(0, eq);
        double const value = std::stod(item.substr(eq + 1));
        if (key == "sync")
            adsr.adsrTempoSync = static_cast<int>(value);
        else if (key == "immediate")
            adsr.immediateRelease = static_cast<char>(value);
        else
            adsr.edited[SettingIndex(key)] = adsr.processing[SettingIndex(key)] = value;
    }
}

// Relative above 1 and absolute below: an expected 5292 samples may be off by 5.292e-6, an
// expected level of 0.5 by 1e-9. Without the floor, an expected 0 would demand an exact match.
double Tolerance(double expected)
{
    return 1e-9 * std::max(1.0, std::fabs(expected));
}

// A tremolo shape that is 1 everywhere.
std::vector<float> const& OnesTable()
{
    // One entry more than the length, like the model's own table, whose last entry repeats the
    // first. Static, because the model is given a bare pointer to the data.
    static std::vector<float> const table(MADSR::TremoloTableLength + 1, 1.0f);
    return table;
}

} // namespace

TEST(ADSR, ANewModelHoldsTheDefaults)
{
    MADSR adsr;
    // In the order of SettingIndex's names: 0.01 s attack and decay, 0.05 s release, sustain 0.5,
    // hold level 1. The tremolo rate is stored as a decimal logarithm, so log10(6) means 6 Hz.
    double const expected[MADSR::SettingCount] = {0, 0.01, 0, 0.01, 0.05, 0, 0.5, 0, 1, 0, 0, 0, 0, std::log10(6.0)};
    for (int i = 0; i < MADSR::SettingCount; ++i)
    {
        EXPECT_EQ(adsr.edited[i], expected[i]) << i;
        EXPECT_EQ(adsr.processing[i], expected[i]) << i;
    }
    EXPECT_DOUBLE_EQ(MADSR::DefTremoloRate, 0.7781512503836436);
    // As logarithms, the limits -2 and 2 stand for 0.01 Hz and 100 Hz.
    EXPECT_EQ(MADSR::MinTremoloRate, -2.0);
    EXPECT_EQ(MADSR::MaxTremoloRate, 2.0);
    EXPECT_EQ(adsr.tempo, 120.0);
    // There is no usable rate in a new model, so whoever wants stage times in samples has to set
    // one before Initialize.
    EXPECT_EQ(adsr.sampleRate, 0.0);
    EXPECT_EQ(adsr.immediateRelease, 1);
    EXPECT_EQ(adsr.customShape, 0);
    EXPECT_EQ(adsr.tremoloTempoSync, 0);
    EXPECT_EQ(adsr.adsrTempoSync, 0);
    EXPECT_FALSE(adsr.loaded.load());
    double const sentinels[] = {adsr.shared.delayEnd,          adsr.shared.attackEnd,         adsr.shared.decayStart,
                                adsr.shared.sustainStart,      adsr.shared.releaseStart,      adsr.shared.releaseEnd,
                                adsr.shared.tremoloFadeInRate, adsr.shared.tremoloFadeOutRate};
    // Until Initialize has run, the boundaries and fade rates hold this marker instead of a time
    // or a rate.
    for (double v : sentinels)
        EXPECT_EQ(v, -1e50);
    EXPECT_EQ(Text(adsr.presetManager.GetName()), "MADSR");
    // The drawn shapes start as the two-segment attack and the falling release.
    ASSERT_EQ(adsr.attackShape.items.GetCount(), 3);
    EXPECT_EQ(adsr.attackShape.items.Point(1).x, 0.5);
    EXPECT_EQ(adsr.attackShape.items.Point(2).y, 0.5);
    ASSERT_EQ(adsr.releaseShape.items.GetCount(), 2);
    EXPECT_EQ(adsr.releaseShape.items.Point(0).y, 1.0);
    // The tremolo shape exists and is rendered with the model.
    ASSERT_EQ(adsr.tremoloTable, adsr.GetTremoloShape().GetTable());
    // The loop includes index TremoloTableLength, the extra closing entry. The peak check rules
    // out a table that was allocated but left at zero.
    float peak = 0.0f;
    for (int i = 0; i <= MADSR::TremoloTableLength; ++i)
        peak = std::max(peak, std::fabs(adsr.tremoloTable[i]));
    EXPECT_GT(peak, 0.5f);
    EXPECT_EQ(adsr.tremoloTable[MADSR::TremoloTableLength], adsr.tremoloTable[0]) << "the table wraps";
}

TEST(ADSR, SyncNameTables)
{
    ASSERT_EQ(MADSRTempoSync::Count, 8);
    EXPECT_STREQ(MADSRTempoSync::Names[3], "Straight & Triplets (8)");
    EXPECT_STREQ(MADSRTempoSync::Names[7], "1/4");
    ASSERT_EQ(MTempoSync::Count, 25);
    EXPECT_STREQ(MTempoSync::Names[0], "Off");
    EXPECT_STREQ(MTempoSync::Names[1], "32");
    EXPECT_STREQ(MTempoSync::Names[2], "32 T");
    EXPECT_STREQ(MTempoSync::Names[16], "1/4 T");
    EXPECT_STREQ(MTempoSync::Names[24], "1/64 T");
    // Parse gives back the index in the table of names, and an unknown or empty name falls to 0,
    // which is "Off".
    EXPECT_EQ(MTempoSync::Parse(MStringT<60>("1/4 T")), 16);
    EXPECT_EQ(MTempoSync::Parse(MStringT<60>("no such")), 0);
    EXPECT_EQ(MTempoSync::Parse(MStringT<60>()), 0);
    EXPECT_EQ(MADSRTempoSync::Parse(MStringT<60>("1/16")), 5);
}

// The pickers' table runs shortest first in groups of triplet, straight
// and dotted names, one count of straight notes per whole note a group.
TEST(ADSR, TheShortestFirstSyncTableGroupsItsNamesInThrees)
{
    // "Off" plus 13 lengths of three names each: 1 + 3 * 13 = 40.
    ASSERT_EQ(MTempoSyncFromShortest::Count, 40);
    ASSERT_EQ(MTempoSyncFromShortest::LengthCount, 13);
    EXPECT_STREQ(MTempoSyncFromShortest::Names[0], "Off");
    char const* const lengths[] = {"1/128", "1/64", "1/32", "1/16", "1/8", "1/4", "1/2",
                                   "1",     "2",    "4",    "8",    "16",  "32"};
    // Halves with each group, from 128 at "1/128" through 1 at "1" (group 7) to 0.03125 at "32"
    // (group 12). These are powers of two, so the exact comparison holds.
    double whole = 128.0;
    for (int group = 0; group < 13; ++group, whole /= 2.0)
    {
        std::string const length = lengths[group];
        // The 1 skips "Off". For "1/4", group 5, the triplet, straight and dotted names are at 16,
        // 17 and 18, while Values has one entry a group and is indexed by the group itself.
        EXPECT_EQ(MTempoSyncFromShortest::Names[1 + 3 * group], length + " T");
        EXPECT_EQ(MTempoSyncFromShortest::Names[2 + 3 * group], length);
        EXPECT_EQ(MTempoSyncFromShortest::Names[3 + 3 * group], length + " D");
        EXPECT_EQ(MTempoSyncFromShortest::Values[group], whole) << length;
    }
}

TEST(ADSR, StageTimesFollowTheTempoSync)
{
    std::vector<Record> const records = Records("quantize");
    // The count check keeps an empty fixture from passing with a loop that never runs. Fields 1 to
    // 4 are the mode, the time in seconds, the tempo and the expected time.
    ASSERT_GT(records.size(), 100u);
    for (Record const& r : records)
        EXPECT_NEAR(MADSRTempoSync::Quantize(std::stoi(r[1]), r.Number(2), r.Number(3)), r.Number(4),
                    Tolerance(r.Number(4)))
            << "mode " << r[1] << " time " << r[2] << " tempo " << r[3];
}

TEST(ADSR, BoundariesAndPointsOfTheStandardCurve)
{
    std::vector<Record> const bounds = Records("bounds");
    std::vector<Record> const points = Records("points");
    // Record k of both kinds describes the same case, so the lists must have the same length and
    // order.
    ASSERT_EQ(bounds.size(), points.size());
    ASSERT_GE(bounds.size(), 8u);
    for (size_t k = 0; k < bounds.size(); ++k)
    {
        MADSR adsr;
        adsr.sampleRate = 44100.0;
        Apply(adsr, bounds[k][1]);
        adsr.Initialize();
        MADSR::MSharedState const& s = adsr.shared;
        // Same order as fields 2 to 7 of the bounds record.
        double const got[6] = {s.delayEnd, s.attackEnd, s.decayStart, s.sustainStart, s.releaseStart, s.releaseEnd};
        for (int i = 0; i < 6; ++i)
            EXPECT_NEAR(got[i], bounds[k].Number(2 + i), Tolerance(bounds[k].Number(2 + i)))
                << bounds[k][1] << " S" << i;
        // Two leading fields, the kind and the case, then an x and y for each point: 16 fields
        // make 7 points. The count is checked fatally, since the loop reads that many points from
        // the curve.
        size_t const n = (points[k].fields.size() - 2) / 2;
        ASSERT_EQ(adsr.curve.items.GetCount(), static_cast<int>(n)) << points[k][1];
        for (size_t i = 0; i < n; ++i)
        {
            MEnvelopeItem const& p = adsr.curve.items.Point(static_cast<int>(i));
            EXPECT_NEAR(p.x, points[k].Number(2 + 2 * i), 1e-9) << points[k][1] << " point " << i;
            EXPECT_NEAR(p.y, points[k].Number(3 + 2 * i), 1e-12) << points[k][1] << " point " << i;
            EXPECT_EQ(p.flags, 128) << "default flags without the rounding symmetry";
        }
        EXPECT_EQ(adsr.curve.minX, 0.0);
        EXPECT_EQ(adsr.curve.maxX, s.releaseEnd);
    }
}

TEST(ADSR, StagePointsCarryTheShapesAndTheSmoothing)
{
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    Apply(adsr, "Delay=0.01,Hold=0.02,HoldLevel=0.8,AttackShape=0.3,DecayShape=-0.4,ReleaseShape=0.6,Smoothing=0.25");
    adsr.Initialize();
    struct Expected
    {
        // The curvature is kept on the point that starts a segment. The attack shape enters with
        // its sign turned, 0.3 becoming -0.3, while the decay's -0.4 and the release's 0.6 are
        // taken as set.
        double curvature, smooth1, smooth2;
    } const expected[] = {{-0.3, 0, 0},     {-0.3, 0.25, 0.25}, {-0.4, 0.25, 0.25}, {-0.4, 0.25, 0.25},
                          {0.0, 0.25, 0.0}, {0.6, 0, 0},        {0.0, 0, 0}};
    ASSERT_EQ(adsr.curve.items.GetCount(), 7);
    for (int i = 0; i < 7; ++i)
    {
        MEnvelopeItem const& p = adsr.curve.items.Point(i);
        EXPECT_DOUBLE_EQ(p.curvature, expected[i].curvature) << i;
        EXPECT_EQ(p.smoothX1, expected[i].smooth1) << i;
        EXPECT_EQ(p.smoothX2, expected[i].smooth2) << i;
    }
}

TEST(ADSR, TheCompiledCurveMatchesTheLinearReference)
{
    MADSR adsr;
    adsr.sampleRate = 44100.0;
    adsr.Initialize();
    struct
    {
        // At 44100 Hz the default attack ends at 441 and the decay at 882. The level 0.5 holds
        // until 3087 and falls to 0 at 5292, so 4189.5, halfway through the release, gives 0.25.
        // Position 6000 lies past the end and reads 0.
        double x, y;
    } const cases[] = {{0, 0}, {220.5, 0.5}, {441, 1}, {661.5, 0.75}, {2000, 0.5}, {4189.5, 0.25}, {6000, 0}};
    for (auto const& c : cases)
        EXPECT_NEAR(adsr.shared.curve.Get(c.x), c.y, 1e-9) << c.x;
}

TEST(ADSR, TheTremoloStepFollowsRateOrTempo)
{
    std::vector<Record> const records = Records("step");
    ASSERT_FALSE(records.empty());
    for (Record const& r : records)
    {
        MADSR adsr;
        adsr.sampleRate = r.Number(3);
        // The depth must be above the threshold, because a tremolo that is off gets a step of 0
        // whatever its rate or sync.
        adsr.processing[MADSR::Tremolo] = 0.5;
        adsr.tremoloTempoSync = std::stoi(r[1]);
        adsr.tempo = r.Number(2);
        adsr.Initialize();
        EXPECT_NEAR(adsr.shared.tremoloRate, r.Number(4), 1e-18) << "sync " << r[1] << " tempo " << r[2];
    }
    // The documented "1/4 T" step.
    MADSR adsr;
    adsr.sampleRate = 48000.0;
    adsr.processing[MADSR::Tremolo] = 0.5;
    adsr.tremoloTempoSync = 16;
    adsr.Initialize();
    // Four quarters a whole note, times 1.5 for the triplet, at the default 120 bpm, where a whole
    // note lasts 2 s: 3 cycles a second, or 3 / 48000 = 6.25e-5 a sample.
    EXPECT_DOUBLE_EQ(adsr.shared.tremoloRate, 4 * 1.5 * 120 / (240.0 * 48000));
}

TEST(ADSR, TremoloSettingsOfTheBuild)
{
    struct Case
    {
        char const* name;
        // The rate is a logarithm again: 1.0 means 10 Hz, 0.01 cycles a sample at 1000 Hz, and 0.0
        // means 1 Hz.
        double depth, sustain, fadeIn, rate;
        char bySustain, randomPhase;
        // A fade rate is one over the fade's samples, so 0.1 s gives 1 / 100 and no fade-in gives
        // 1. With bySustain the depth is multiplied by the sustain, 0.5 * 0.4 = 0.2. A random
        // phase without a fade-in still fades over 20 samples here, as the wave may start at any
        // level.
        double expectedRate, expectedDepth, expectedFadeIn, expectedFadeOut;
    } const cases[] = {
        // Release 0.05 s at 1000 Hz: 50 samples.
        {"free rate", 0.5, 0.5, 0.1, 1.0, 0, 0, 10.0 / 1000, 0.5, 1.0 / 100, 1.0 / 50},
        {"by sustain", 0.5, 0.4, 0.0, 0.0, 1, 0, 1.0 / 1000, 0.2, 1.0, 1.0 / 50},
        {"random phase fades in", 0.5, 0.5, 0.0, 0.0, 0, 1, 1.0 / 1000, 0.5, 1.0 / 20, 1.0 / 50},
        {"off at 1e-5", 1e-5, 0.5, 0.1, 1.0, 0, 0, 0.0, 0.0, 1.0, 1.0},
    };
    for (Case const& c : cases)
    {
        MADSR adsr;
        adsr.sampleRate = 1000.0;
        adsr.processing[MADSR::Tremolo] = c.depth;
        adsr.processing[MADSR::Sustain] = c.sustain;
        adsr.processing[MADSR::TremoloFadeIn] = c.fadeIn;
        adsr.processing[MADSR::TremoloRate] = c.rate;
        adsr.tremoloBySustain = c.bySustain;
        adsr.tremoloRandomPhase = c.randomPhase;
        adsr.Initialize();
        EXPECT_NEAR(adsr.shared.tremoloRate, c.expectedRate, 1e-15) << c.name;
        EXPECT_NEAR(adsr.shared.tremoloDepth, c.expectedDepth, 1e-15) << c.name;
        EXPECT_NEAR(adsr.shared.tremoloFadeInRate, c.expectedFadeIn, 1e-15) << c.name;
        EXPECT_NEAR(adsr.shared.tremoloFadeOutRate, c.expectedFadeOut, 1e-15) << c.name;
    }
}

TEST(ADSR, ATempoChangeRebuildsOnlyWithStageSync)
{
    // 0 leaves the stage times as set and 1 is the "Straight" mode.
    for (int sync : {0, 1})
    {
        MADSR adsr;
        adsr.sampleRate = 1000.0;
        adsr.adsrTempoSync = sync;
        adsr.processing[MADSR::Attack] = 0.3;
        adsr.Initialize();
        double const before = adsr.shared.attackEnd;
        // The new tempo is stored in both cases, but the boundaries move only when the stages are
        // synced.
        adsr.SetTempo(adsr.shared, 90.0);
        EXPECT_EQ(adsr.tempo, 90.0);
        // One beat at 90 bpm is 2/3 s; "Straight" turns 0.3 s into 1/3 s.
        EXPECT_NEAR(adsr.shared.attackEnd, sync != 0 ? 1000.0 / 3.0 : before, 1e-9) << sync;
        // At the default 120 bpm a beat lasts 0.5 s, and the synced 0.3 s attack is stretched to
        // it: 500 samples instead of 300.
        EXPECT_EQ(before, sync != 0 ? 500.0 : 300.0);
    }
}

TEST(ADSR, TheCustomShapeJoinsTheScaledAttackAndRelease)
{
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    adsr.customShape = 1;
    adsr.processing[MADSR::Attack] = 0.2;
    adsr.processing[MADSR::Release] = 0.1;
    adsr.Initialize();
    MADSR::MSharedState const& s = adsr.shared;
    EXPECT_EQ(s.delayEnd, 0.0);
    EXPECT_EQ(s.attackEnd, 200.0);
    // The drawn attack has no separate decay, so it ends where the sustain starts. 50 samples lie
    // between there and the release start, although the release itself is 100 long.
    EXPECT_EQ(s.sustainStart, 200.0);
    EXPECT_EQ(s.releaseStart, 250.0);
    EXPECT_EQ(s.releaseEnd, 350.0);
    // Attack (0, 0), (100, 1), (200, 0.5); the release (0, 1), (1, 0) scaled
    // to 250..350 starts at the attack's last level 0.5, and normalising
    // keeps that first point while the rest spans the level range.
    struct
    {
        double x, y;
    } const expected[] = {{0, 0}, {100, 1}, {200, 0.5}, {250, 0.5}, {350, 0}};
    ASSERT_EQ(adsr.curve.items.GetCount(), 5);
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(adsr.curve.items.Point(i).x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(adsr.curve.items.Point(i).y, expected[i].y, 1e-12) << i;
    }
    EXPECT_EQ(adsr.curve.maxX, 350.0);
}

TEST(ADSR, VoiceTracesMatchTheReference)
{
    std::vector<Record> const scenarios = Records("scenario");
    std::vector<Record> const traces = Records("trace");
    ASSERT_GE(scenarios.size(), 8u);
    for (Record const& scenario : scenarios)
    {
        MADSR adsr;
        adsr.sampleRate = 1000.0;
        Apply(adsr, scenario[2]);
        // Set after Apply, so the scenario's own column wins over an "immediate" key in its text.
        adsr.immediateRelease = static_cast<char>(std::stoi(scenario[3]));
        adsr.Initialize();
        // One state for the whole scenario, because each step continues from where the last one
        // left it.
        MADSR::State state;
        int step = 0;
        for (Record const& r : traces)
        {
            // Field 1 ties a trace row to its scenario. Field 2 is the action: "start" and "stop"
            // take an offset from field 3, "get" steps by field 3 and compares the level with
            // field 5, and another word compares the state's time with field 5.
            if (r[1] != scenario[1])
                continue;
            ++step;
            if (r[2] == "start")
                adsr.Start(state, r.Number(3), nullptr);
            else if (r[2] == "stop")
                adsr.Stop(state, r.Number(3), static_cast<char>(std::stoi(r[4])), nullptr);
            else if (r[2] == "get")
                EXPECT_NEAR(adsr.GetT(state, r.Number(3)), r.Number(5), Tolerance(r.Number(5)))
                    << scenario[1] << " step " << step;
            else
                EXPECT_NEAR(state.time, r.Number(5), Tolerance(r.Number(5))) << scenario[1] << " step " << step;
        }
        // Catches a scenario whose name matches no trace rows, which would otherwise pass without
        // a comparison.
        EXPECT_GT(step, 3) << scenario[1];
    }
}

TEST(ADSR, EvaluationEdgeCases)
{
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    Apply(adsr, "Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.8");
    adsr.Initialize();
    MADSR::State s;
    adsr.Start(s, 0, nullptr);

    // Waiting: counted up, nothing else.
    s.time = -0.5;
    EXPECT_EQ(adsr.GetT(s, 0.2), 0.0);
    EXPECT_DOUBLE_EQ(s.time, -0.3);
    EXPECT_EQ(s.released, 0);

    // A large step in the decay stops exactly at the release start.
    s.time = 150.0;
    adsr.GetT(s, 1e6);
    // Without a Stop the time may not pass this point, or a held note would fade out by itself.
    EXPECT_EQ(s.time, s.releaseStart);
}

TEST(ADSR, ReleaseScaleAtATinyCurveLevelIsOne)
{
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    Apply(adsr, "Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.000001");
    adsr.Initialize();
    // Move the release-start point down to 1e-6 to leave the curve's level
    // there at 1e-6 (the 0.5 point exists only below 1e-5).
    ASSERT_EQ(adsr.curve.items.GetCount(), 6);
    adsr.curve.items.Point(4).y = 1e-6;
    // The point was moved by hand, so the curve is marked as changed and the evaluator in shared
    // is initialized from it again. GetT reads the evaluator, not the points.
    adsr.curve.AdvanceChangeCounter();
    adsr.shared.curve.Initialize(adsr.curve, 0, 1);
    MADSR::State s;
    adsr.Start(s, 0, nullptr);
    adsr.GetT(s, 50);
    adsr.Stop(s, 0, 1, nullptr);
    // Stop only leaves a release pending. This step begins it, sets released and works out the
    // scale that joins the release to the current level. At a level as small as 1e-6 the scale is
    // 1 instead of a quotient by almost nothing.
    adsr.GetT(s, 1);
    ASSERT_EQ(s.released, 1);
    EXPECT_EQ(s.releaseScale, 1.0);
}

TEST(ADSR, TheTremoloDipsAndIsClamped)
{
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    // Swapped in before Initialize, so that the dip is the same at each phase and the expected
    // levels don't depend on where the phase stands.
    adsr.tremoloTable = OnesTable().data();
    Apply(adsr, "Attack=0.01,Decay=0.01,Release=0.2,Sustain=0.9,Tremolo=1");
    adsr.Initialize();
    MADSR::State s;
    adsr.Start(s, 0, nullptr);
    EXPECT_EQ(s.tremoloAmount, 1.0) << "no fade-in: the fade starts full";
    // Attack and decay take 10 samples each, so 100 samples lead well into the sustain.
    adsr.GetT(s, 100);
    // In sustain: depth 1 x amount 1 x shape 1 takes the whole level.
    EXPECT_EQ(adsr.GetT(s, 1), 0.0);
    // The phase stays in [0, 1) however long it runs.
    for (int i = 0; i < 1000; ++i)
        adsr.GetT(s, 1000.0);
    EXPECT_GE(s.tremoloPhase, 0.0);
    EXPECT_LT(s.tremoloPhase, 1.0);

    // With the tremolo carried into the release, the release starts from
    // the level without the dip: v + w over the curve's level.
    adsr.tremoloInReleaseStage = 1;
    adsr.Stop(s, 0, 1, nullptr);
    adsr.GetT(s, 1);
    EXPECT_NEAR(s.releaseScale, 1.0, 1e-9);
    EXPECT_EQ(adsr.GetT(s, 1), 0.0) << "clamped at 0 in the release too";
}

TEST(ADSR, StartAndStopFields)
{
    MADSR adsr;
    adsr.sampleRate = 44100.0;
    adsr.Initialize();
    MADSR::State s;
    adsr.Start(s, 0, nullptr);
    EXPECT_EQ(s.time, 0.0);
    EXPECT_EQ(s.releasePending, 0);
    EXPECT_EQ(s.releaseScale, 1.0);
    // No release is counting down; Stop replaces this with the samples left until the release.
    EXPECT_EQ(s.timeToRelease, 1e50);
    // 441 samples of attack, 441 of decay, 2205 (50 ms) up to the release start and 2205 of
    // release.
    EXPECT_EQ(s.releaseEnd, 5292.0);

    struct Case
    {
        char const* name;
        char immediateRelease, immediate;
        // A release happens after the offset alone only if both flags are 1 or the decay is
        // already over. Otherwise it also waits for the end of the decay at 882: from position 100
        // that is 882 - 100 = 782 more samples, 789 in total.
        double position, offset, countdown;
    } const cases[] = {
        {"immediate", 1, 1, 100, 7, 7},
        {"immediate release off", 0, 1, 100, 7, 7 + 782},
        {"not immediate", 1, 0, 100, 7, 7 + 782},
        {"past the decay", 1, 0, 2000, 3, 3},
    };
    for (Case const& c : cases)
    {
        adsr.immediateRelease = c.immediateRelease;
        adsr.Start(s, 0, nullptr);
        // Placed by hand, so that the countdown depends on the case and not on where the restart
        // put the time.
        s.time = c.position;
        adsr.Stop(s, c.offset, c.immediate, nullptr);
        EXPECT_EQ(s.releasePending, 1) << c.name;
        EXPECT_EQ(s.timeToRelease, c.countdown) << c.name;
    }
    // Stop on a state that never started only marks it finished.
    MADSR::State fresh;
    adsr.Stop(fresh, 0, 1, nullptr);
    EXPECT_EQ(fresh.finished, 1);
    EXPECT_EQ(fresh.releasePending, 0);
}

TEST(ADSR, RandomPhasesAreConsecutiveDrawsOfTheSharedGenerator)
{
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    adsr.tremoloRandomPhase = 1;
    adsr.Initialize();
    auto& global = MRandT<MRandBase, unsigned int>::Global;
    // The generator is shared by the whole process, so its seed is kept and put back for whatever
    // runs after this test.
    std::uint64_t const seed = global.GetSeed();
    // Seeded after Initialize, because building the model draws from this generator too.
    global.SetSeed(12345);
    std::uint64_t state = 12345;
    MADSR::State s;
    for (int i = 0; i < 2; ++i)
    {
        // The expected draw, worked out apart from the generator: a 48-bit state is multiplied and
        // advanced by 11, and its upper 32 bits, divided by 2^32, give a phase in [0, 1). A double
        // holds such a value exactly, so the comparison can be exact.
        state = (state * 25214903917ULL + 11) & ((1ULL << 48) - 1);
        std::uint32_t r = static_cast<std::uint32_t>(state >> 16);
        adsr.Start(s, 0, nullptr);
        EXPECT_EQ(s.tremoloPhase, r * std::ldexp(1.0, -32)) << i;
    }
    global.SetSeed(seed);

    // Without random phase the phase is 0, or 0.5 on a model never built.
    MADSR unbuilt;
    MADSR::State t;
    unbuilt.Start(t, 0, nullptr);
    EXPECT_EQ(t.tremoloPhase, 0.5);
    adsr.tremoloRandomPhase = 0;
    adsr.Start(s, 0, nullptr);
    EXPECT_EQ(s.tremoloPhase, 0.0);
}

TEST(ADSR, RestartFindsTheLevelOnACurvedAttack)
{
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    Apply(adsr, "Attack=0.1,Decay=0.1,Release=0.2,Sustain=0.4,AttackShape=0.7");
    adsr.Initialize();
    MADSR::State s;
    adsr.Start(s, 0, nullptr);
    adsr.GetT(s, 300);
    // A step of 0 reads the level without moving the time. After 300 samples the state is held in
    // the sustain, so this is 0.4.
    double const level = adsr.GetT(s, 0);
    // Starting a state that is still sounding doesn't go back to 0: it enters the attack where the
    // curve reaches the current level, which avoids a jump. The attack is 100 samples long, hence
    // the two limits below.
    adsr.Start(s, 0, nullptr);
    EXPECT_GT(s.time, 0.0);
    EXPECT_LT(s.time, 100.0);
    // 20 halvings of 100 samples: within 1e-4 samples of the crossing.
    EXPECT_NEAR(adsr.shared.curve.Get(s.time), level, 1e-3);
}

// ---- storage -------------------------------------------------------------

namespace
{

// Collects the attributes of the element itself, not those of its sub-elements. The map sorts by
// name, so two elements compare equal whatever the order of their attributes.
std::map<std::string, std::string> Attributes(MXmlItem const& element)
{
    std::map<std::string, std::string> out;
    for (MAttribute* a = element.GetAttributes().GetFirst(); a != nullptr; a = a->GetNext())
        out[Text(a->GetName().GetString())] = Text(element.GetAttribute(a->GetName(), MStringT<60>("<none>")));
    return out;
}

void Save(MADSR& adsr, MXmlItem& element)
{
    // The flag gives the store its direction, true to write and false to read; MADSR::Store is the
    // same call for both.
    MXmlStore store(element, true);
    adsr.Store(store);
}

void Load(MADSR& adsr, MXmlItem& element)
{
    MXmlStore store(element, false);
    adsr.Store(store);
}

} // namespace

TEST(ADSRStore, ADefaultModelWritesNoneOfItsKeys)
{
    MADSR adsr;
    MXmlItem element("MIDIEnvelope");
    Save(adsr, element);
    EXPECT_TRUE(Attributes(element).empty());
    EXPECT_EQ(element.GetExistingSubItem("EnvelopeAttack"), nullptr);
    // The tremolo shape always writes its step preset, so its element stays.
    MXmlItem* shape = element.GetExistingSubItem("TremoloShape");
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Text(shape->GetAttribute(MStringAndHashT<24>(MStringT<60>("STEPPRESET")), MStringT<60>("<none>"))), "0");
}

TEST(ADSRStore, ChangedValuesAreWrittenByTheirKeys)
{
    MADSR adsr;
    // Saving takes the edited set, so neither the processing set nor a call of Initialize is
    // needed here.
    adsr.edited[MADSR::Attack] = 0.3;
    adsr.edited[MADSR::Sustain] = 0.25;
    adsr.edited[MADSR::Tremolo] = 0.4;
    adsr.immediateRelease = 0;
    adsr.tremoloBySustain = 1;
    adsr.tremoloTempoSync = 16;
    adsr.adsrTempoSync = 3;
    MXmlItem element("MIDIEnvelope");
    Save(adsr, element);
    std::map<std::string, std::string> const a = Attributes(element);
    // Exactly the seven settings changed above; the two sync choices are written as names, not as
    // indexes.
    EXPECT_EQ(a.size(), 7u);
    EXPECT_EQ(a.count("Attack"), 1u);
    EXPECT_EQ(a.at("ImmediateRelease"), "0");
    EXPECT_EQ(a.at("TremoloBySustain"), "1");
    EXPECT_EQ(a.at("TempoSync"), "1/4 T");
    EXPECT_EQ(a.at("ADSRTempoSync"), "Straight & Triplets (8)");
    EXPECT_EQ(a.count("Sustain"), 1u);
    EXPECT_EQ(a.count("Tremolo"), 1u);
}

TEST(ADSRStore, AHandBuiltElementLoads)
{
    MXmlItem element("MIDIEnvelope");
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Attack")), MVariant(0.5));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Decay")), MVariant(0.2));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("Sustain")), MVariant(0.3));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("TremoloInDecayStage")), MVariant(1));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("TempoSync")), MVariant(MStringT<60>("1/8 T")));
    element.SetAttribute(MStringAndHashT<24>(MStringT<60>("ADSRTempoSync")), MVariant(MStringT<60>("Sometimes")));
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    // These three have no usable key in the element and start away from their defaults, so the
    // checks below show that loading resets them instead of leaving them alone.
    adsr.edited[MADSR::Release] = 3.0;
    adsr.immediateRelease = 0;
    adsr.adsrTempoSync = 2;
    Load(adsr, element);
    EXPECT_EQ(adsr.edited[MADSR::Attack], 0.5);
    EXPECT_EQ(adsr.edited[MADSR::Decay], 0.2);
    EXPECT_EQ(adsr.edited[MADSR::Sustain], 0.3);
    EXPECT_EQ(adsr.edited[MADSR::Release], 0.05) << "missing keys load their defaults";
    EXPECT_EQ(adsr.immediateRelease, 1);
    EXPECT_EQ(adsr.tremoloInDecayStage, 1);
    // The index of "1/8 T" in MTempoSync's table.
    EXPECT_EQ(adsr.tremoloTempoSync, 18);
    EXPECT_EQ(adsr.adsrTempoSync, 0) << "an unknown name loads Off";
    EXPECT_TRUE(adsr.loaded.load());
    // Loading copies the edited values to the processing set and then rebuilds. The sample rate
    // was set before, so 0.5 s gives an attack end at 500.
    for (int i = 0; i < MADSR::SettingCount; ++i)
        EXPECT_EQ(adsr.processing[i], adsr.edited[i]) << i;
    EXPECT_EQ(adsr.shared.attackEnd, 500.0) << "rebuilt from the loaded values";
}

TEST(ADSRStore, CustomShapeKeepsTheStandardKeys)
{
    MADSR adsr;
    adsr.customShape = 1;
    // Changed from its default, so a missing key can only come from the custom shape and not from
    // the rule that defaults aren't written.
    adsr.edited[MADSR::Hold] = 0.7;
    adsr.attackShape.items.Point(1).y = 0.9;
    MXmlItem element("MIDIEnvelope");
    Save(adsr, element);
    std::map<std::string, std::string> const a = Attributes(element);
    EXPECT_EQ(a.count("Hold"), 0u);
    EXPECT_EQ(a.at("CustomShape"), "1");
    ASSERT_NE(element.GetExistingSubItem("EnvelopeAttack"), nullptr);
    ASSERT_NE(element.GetExistingSubItem("EnvelopeRelease"), nullptr);

    MADSR other;
    // A value that is neither the default 0 nor the 0.7 saved from the first model, so it can
    // survive only if loading leaves it untouched.
    other.edited[MADSR::Hold] = 0.125;
    Load(other, element);
    EXPECT_EQ(other.customShape, 1);
    EXPECT_EQ(other.edited[MADSR::Hold], 0.125) << "the standard keys are not read";
    EXPECT_NEAR(other.attackShape.items.Point(1).y, 0.9, 1e-12);

    // A setting without "CustomShape" resets both drawn shapes.
    MXmlItem plain("MIDIEnvelope");
    // The element is empty, so the custom shape goes off, the drawn point returns from 0.9 to its
    // default 1 and the standard keys are read again, which puts Hold back to 0.
    Load(other, plain);
    EXPECT_EQ(other.customShape, 0);
    EXPECT_EQ(other.attackShape.items.Point(1).y, 1.0);
    EXPECT_EQ(other.edited[MADSR::Hold], 0.0);
}

TEST(ADSRStore, SaveLoadSaveIsIdentical)
{
    MADSR adsr;
    // In index order and different from each default, because a value equal to its default
    // wouldn't be written and so wouldn't be tested.
    double const values[MADSR::SettingCount] = {0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 0.35, -0.2, 0.4, 0.1, 1.5};
    for (int i = 0; i < MADSR::SettingCount; ++i)
        adsr.edited[i] = values[i];
    adsr.tremoloInReleaseStage = 1;
    adsr.tremoloRandomPhase = 1;
    // The last entries of both tables, "1/64 T" and "1/4", so the round trip by name reaches the
    // tables' ends.
    adsr.tremoloTempoSync = 24;
    adsr.adsrTempoSync = 7;
    MXmlItem first("E");
    Save(adsr, first);
    MADSR copy;
    Load(copy, first);
    MXmlItem second("E");
    Save(copy, second);
    EXPECT_EQ(Attributes(first), Attributes(second));
    // The 14 settings plus the two flags and two sync choices set above.
    EXPECT_EQ(Attributes(first).size(), 18u);
}

TEST(ADSRStore, RandomizingKeepsTheTremoloForOneDrawInThree)
{
    auto& global = MRandT<MRandBase, unsigned int>::Global;
    std::uint64_t const seed = global.GetSeed();
    int kept = 0;
    for (std::uint64_t start = 1; start <= 6; ++start)
    {
        // Predicts the first draw after seeding. Start 1 gives 384748, which leaves 1 when divided
        // by 3, so the tremolo is cleared; start 2 gives 769497, a multiple of 3, so it keeps 0.5.
        std::uint64_t const next = (start * 25214903917ULL + 11) & ((1ULL << 48) - 1);
        bool const keeps = static_cast<std::uint32_t>(next >> 16) % 3 == 0;
        MADSR adsr;
        adsr.sampleRate = 1000.0;
        adsr.edited[MADSR::Tremolo] = adsr.processing[MADSR::Tremolo] = 0.5;
        adsr.Initialize();
        // Building draws change counters from the same generator.
        global.SetSeed(start);
        adsr.RandomizeUsingPresets();
        EXPECT_EQ(adsr.edited[MADSR::Tremolo], keeps ? 0.5 : 0.0) << start;
        EXPECT_EQ(adsr.processing[MADSR::Tremolo], keeps ? 0.5 : 0.0) << start;
        // The shared state has to follow as well, so randomizing must rebuild and not just change
        // the settings.
        EXPECT_EQ(adsr.shared.tremoloActive, keeps ? 1 : 0) << start;
        kept += keeps ? 1 : 0;
    }
    global.SetSeed(seed);
    // At least one of the six starts must have cleared the tremolo, or the test would say nothing
    // about clearing.
    EXPECT_LT(kept, 6);
}

TEST(ADSR, ARebuildWithTheSamePointCountReusesThePoints)
{
    MADSR adsr;
    adsr.sampleRate = 44100.0;
    adsr.Initialize();
    // Addresses, not copies: they stay the same only if the rebuild writes into the existing
    // points instead of making new ones.
    MEnvelopeItem const* const first = &adsr.curve.items.Point(0);
    MEnvelopeItem const* const last = &adsr.curve.items.Point(adsr.curve.items.GetCount() - 1);
    adsr.processing[MADSR::Attack] = 0.5;
    adsr.processing[MADSR::Sustain] = 0.7;
    adsr.Initialize();
    EXPECT_EQ(&adsr.curve.items.Point(0), first);
    EXPECT_EQ(&adsr.curve.items.Point(adsr.curve.items.GetCount() - 1), last);
    EXPECT_EQ(adsr.shared.attackEnd, 22050.0);
    EXPECT_NEAR(adsr.shared.curve.Get(adsr.shared.sustainStart + 10), 0.7, 1e-12) << "the evaluator follows";
}

TEST(ADSR, ATempoChangeIsAnnouncedOnce)
{
    // Declared before the model, so it is destroyed after it and the model's notification never
    // outlives its target.
    struct Counter : MEventTarget
    {
        void On(MOnNotifyParams&) { ++count; }
        int count = 0;
    } counter;
    MADSR adsr;
    adsr.sampleRate = 1000.0;
    adsr.onTempoChange.Add(&counter, &Counter::On);
    adsr.SetTempo(adsr.shared, 120.0);
    // The change is announced later, not inside SetTempo: the pending notifications are serviced
    // first, then the event queue runs the handlers. Both steps are needed before the count says
    // anything.
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(counter.count, 0) << "an unchanged tempo announces nothing";
    // Two changes before the pending notifications are serviced merge into one call of the
    // handler.
    adsr.SetTempo(adsr.shared, 100.0);
    adsr.SetTempo(adsr.shared, 90.0);
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
    EXPECT_EQ(counter.count, 1);
}

} // namespace MADSRTestFile
