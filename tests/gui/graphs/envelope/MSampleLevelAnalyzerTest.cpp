// The sample level analyzer: its points for WAV files of fixed signals
// against the numpy script's (the intervals, the clamped end, the scaling,
// silence, a silent first channel, the finest detail at a low rate), and
// the window: its marks and editor, the sample's adoption and the rebuild
// after a mark or the detail changes.
#include "graphs/envelope/MSampleLevelAnalyzer.h"

#include "DriftBuildPaths.h"
#include "buffers/MAudioBuffer.h"
#include "controls/MKnob.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeItem.h"
#include "files/MFileDialog.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeGraph.h"

#include "support/gui/MControlTestRig.h"
#include "support/gui/MDialogScript.h"
#include "support/gui/MTestText.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace MSampleLevelAnalyzerTest
{
using Analyzer = MSampleLevelAnalyzer;
using MTestText::Str;

struct Case
{
    std::string name;
    std::string file;
    double start = 0;
    double end = 0;
    double detail = 0;
    std::vector<MEnvelopeCSV::Point> points;
};

// Reads the reference: a line starting with "case " opens a case with its name, audio file, start,
// end, detail and point count, and the lines after it hold one x, y pair each. A file that cannot
// be opened gives an empty list, which the callers catch by asserting seven cases.
std::vector<Case> ReadCases()
{
    std::vector<Case> cases;
    std::ifstream file(DRIFT_SAMPLE_LEVEL_REFERENCE);
    std::string line;
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        if (line.rfind("case ", 0) == 0)
        {
            std::string word;
            std::size_t count = 0;
            cases.emplace_back();
            in >> word >> cases.back().name >> cases.back().file >> cases.back().start >> cases.back().end >>
                cases.back().detail >> count;
            continue;
        }
        MEnvelopeCSV::Point point{};
        in >> point.x >> point.y;
        // Points join the case opened last, so the reference has to begin with a case line. The
        // stored count is read past and not compared.
        cases.back().points.push_back(point);
    }
    return cases;
}

// The audio files lie in the same folder as the reference.
std::string FilePath(std::string const& name)
{
    return (std::filesystem::path(DRIFT_SAMPLE_LEVEL_REFERENCE).parent_path() / name).string();
}

// X from 0 to 2 and Y from -1 to 1, the same as the envelope in Scene, so one set of reference
// points serves both the direct analysis and the window tests.
MEnvelopeCSV::Range const TestRange{0, 2, -1, 1};

void ExpectPoints(std::vector<MEnvelopeCSV::Point> const& got, std::vector<MEnvelopeCSV::Point> const& expected,
                  std::string const& what)
{
    // Stops the helper before the loop could index past the shorter list. It ends only this
    // function; the calling test carries on.
    ASSERT_EQ(got.size(), expected.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i)
    {
        EXPECT_NEAR(got[i].x, expected[i].x, 1e-12) << what << " " << i;
        EXPECT_NEAR(got[i].y, expected[i].y, 1e-6) << what << " " << i;
    }
}

TEST(MSampleLevelAnalyzerTest, ThePointsMatchTheReferenceForEachFile)
{
    std::vector<Case> const cases = ReadCases();
    ASSERT_EQ(cases.size(), 7u) << DRIFT_SAMPLE_LEVEL_REFERENCE;
    for (Case const& c : cases)
    {
        MAudioBuffer sample;
        sample.Load(MTestText::Owned(FilePath(c.file)));
        std::vector<MEnvelopeCSV::Point> points;
        Analyzer::Analyse(sample, c.start, c.end, c.detail, TestRange, points);
        ExpectPoints(points, c.points, c.name);
    }
    // The closed forms of the first case: 100 points at k 441 / 44099 of
    // the X range.
    ASSERT_EQ(cases[0].points.size(), 100u);
    // Point 99 sits at 43659 of 44099, which is 87318 / 44099 or about 1.98 on the X range, so the
    // curve stops short of 2.
    EXPECT_DOUBLE_EQ(cases[0].points[99].x, 99 * 441.0 * 2 / 44099);
    // Silence and a silent first channel: every point at MinY.
    for (std::size_t index : {std::size_t(4), std::size_t(5)})
        for (MEnvelopeCSV::Point const& point : cases[index].points)
            EXPECT_EQ(point.y, -1.0) << cases[index].name;
}

struct Scene
{
    Scene()
    {
        rig.Initialize();
        graph.CreateEnvelope();
        MEnvelope& envelope = *graph.GetEnvelope();
        envelope.maxX = 2;
        envelope.minY = -1;
        // This one point tells a curve left alone, with a size of 1, from one rebuilt as empty.
        envelope.items.Add(new MEnvelopeItem(0.3, 0.3, 0.0));
    }
    // The window goes first, for otherwise the graph, declared after the rig, would be destroyed
    // while controls built on it were still there.
    ~Scene() { rig.Window.reset(); }
    std::vector<MEnvelopeCSV::Point> Points()
    {
        std::vector<MEnvelopeCSV::Point> points;
        MEnvelope& envelope = *graph.GetEnvelope();
        for (int i = 0; i < envelope.items.GetCount(); ++i)
            points.push_back({envelope.items.Point(i).x, envelope.items.Point(i).y});
        return points;
    }

    MControlTestRig rig{{200, 200}};
    MEnvelopeGraph graph;
};

TEST(MSampleLevelAnalyzerTest, TheWindowAdoptsTheSampleAndRebuildsOnEveryChange)
{
    std::vector<Case> const cases = ReadCases();
    ASSERT_EQ(cases.size(), 7u);
    Scene scene;
    Analyzer window(*scene.rig.Window, scene.graph);
    EXPECT_EQ(Str(window.ID), "SampleLevelAnalyzer");
    EXPECT_EQ(MDialogScript::Look(window).caption, "Convert audio level into graph");
    ASSERT_NE(window.sampleEditor, nullptr);
    // The editor stays hidden until a sample has been adopted.
    EXPECT_FALSE(window.sampleEditor->Has(MControl::ControlFlag::Visible));
    EXPECT_EQ(window.sampleEditor->rangeMinY, -1.0);
    EXPECT_EQ(Str(window.startMark.name), "Start");
    EXPECT_EQ(window.startMark.nameSide, 1);
    EXPECT_EQ(window.endMark.nameSide, -1);
    EXPECT_EQ(window.endMark.namePosition, 1.0);
    EXPECT_EQ(window.startMark.stdColor, MStdColor::Red);
    EXPECT_EQ(window.detailValue.GetValue(), 0.01);
    EXPECT_EQ(window.detailValue.GetMinimum(), 0.0001);
    EXPECT_EQ(window.detailValue.GetMaximum(), 1.0);

    // Without a sample nothing happens.
    window.Generate();
    // The starting point is still there, so generating without a sample must return before it
    // clears the curve.
    EXPECT_EQ(scene.Points().size(), 1u);
    EXPECT_FALSE(window.changed);

    // A 10 s file: the editor shows it all, the curve covers its first
    // second until the end mark moves.
    window.sample.Load(MTestText::Owned(FilePath("sample_level_long.wav")));
    window.ActualiseSample();
    window.Generate();
    EXPECT_TRUE(window.sampleEditor->Has(MControl::ControlFlag::Visible));
    EXPECT_DOUBLE_EQ(window.sampleEditor->rangeMaxX, 10.0);
    EXPECT_DOUBLE_EQ(window.endMark.rangeMaxX, 10.0);
    // The picture refers to the window's own buffer and not to a copy, so the buffer must live as
    // long as the picture is drawn.
    EXPECT_EQ(window.picture.buffer, &window.sample);
    ExpectPoints(scene.Points(), cases[2].points, "first second of ten");
    EXPECT_TRUE(window.changed);

    // The marks and the knob rebuild at once.
    window.sample.Load(MTestText::Owned(FilePath("sample_level_tone.wav")));
    window.ActualiseSample();
    // All three values are written before a single event fires. The rebuild must therefore read
    // start, end and detail together, whichever control reported, to match the second reference
    // case.
    window.startPosition = 0.25;
    window.endPosition = 0.8;
    window.detail = 0.0375;
    MOnNotifyParams params(&MEventProcessor::Global, window.sampleEditor);
    window.endMark.OnChange.ExecuteImmediately(params);
    ExpectPoints(scene.Points(), cases[1].points, "later part");
    window.startPosition = 0.9;
    window.detailKnob->ExecuteOnChangeImmediately();
    // Start 0.9 lies beyond end 0.8, so there is nothing to analyse and the curve is emptied. That
    // differs from having no sample, where the old curve stays.
    EXPECT_EQ(scene.Points().size(), 0u) << "start beyond end";
}

TEST(MSampleLevelAnalyzerTest, LoadFileRunsTheFileWindowAndBuildsTheCurve)
{
    Scene scene;
    // A new folder inside the rig's data home holds a copy of one audio file, so the file window
    // has just that file to offer.
    std::string const folder = scene.rig.gui.dataHome.Root() + "/audio";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(FilePath("sample_level_tone.wav"), folder + "/tone.wav");
    // Lets queued events run between the scripted steps, so that each click has taken effect
    // before the next step.
    auto const pump = [&](MControl&)
    {
        scene.rig.Pump();
    };
    MDialogScript script(scene.rig.gui.system);
    script.Click("Load file")
        .Call(pump)
        .Call([&](MControl& window) { static_cast<MFileDialog&>(window).SetSubPath(MTestText::Owned(folder), 1); })
        .Click("Ok")
        .Call(pump)
        .Click("Close")
        .Call(pump);
    // Blocks until the script has closed the window, so the curve is complete when the checks
    // start.
    EXPECT_TRUE(Analyzer::Run(*scene.rig.Window, scene.graph));
    ASSERT_GE(script.seen.size(), 2u);
    EXPECT_EQ(script.seen[0].name, "SampleLevelAnalyzer");
    EXPECT_EQ(script.seen[1].name, "File_SampleLevelAnalyzerLoad");
    EXPECT_EQ(script.seen[1].caption, "Convert audio level into graph");
    std::vector<Case> const cases = ReadCases();
    ASSERT_EQ(cases.size(), 7u);
    // Neither marks nor knob were moved, so the window's starting values must agree with the first
    // reference case's start, end and detail.
    ExpectPoints(scene.Points(), cases[0].points, "loaded through the window");
}
} // namespace MSampleLevelAnalyzerTest
