// The analyzer's graphs on the headless rig, fed by fake spectra: the
// display floor mapping, peak labels (equal peaks, the four strongest, a
// peak whose interpolated frequency passes 20 kHz), ten bars across the
// field, the cursor read-out, the looks and strip indices a view gives for
// one signal and for a comparison, and the sonogram's row bookkeeping.
#include "analyzer/MSpectralAnalyzerGraphs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "DriftBuildPaths.h"
#include "analyzer/MSpectralAnalyzerDisplay.h"
#include "graphs/MGraphEditor.h"
#include "spectrum/MLogScaleConvertor.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"
#include "support/gui/MControlTestRig.h"
#include "text/MLocale.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MSpectralAnalyzerGraphsTest
{
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;
using Spectrum = Analyzer::Spectrum;
using V = MVector2DT<int>;

// Narrows each character to one byte, which suffices for the plain ASCII of frequencies, notes and
// levels.
std::string Text(MStringT<60> const& text)
{
    std::string out;
    for (int i = 0; i < text.GetLength(); ++i)
        out += static_cast<char>(text[i]);
    return out;
}

// The linear magnitude whose display ratio is r over the floor (dB).
float Linear(double r, double floor)
{
    // Inverts the display mapping: with a floor of -60, a ratio of 0.5 is -30 dB or about 0.0316,
    // and a ratio of 1 is 1.0, that is 0 dB.
    return float(std::pow(10.0, floor * (1.0 - r) / 20.0));
}

// The display ratio of a magnitude over the floor, as worked out by hand.
double Ratio(float magnitude, double floor)
{
    // The level is rounded to float before the ratio is taken. With 0.5 over a floor of -80: -6.02
    // dB gives (-6.02 + 80) / 80 = 0.925.
    double const dB = double(float(20.0 * std::log10(double(magnitude))));
    return std::clamp((dB - floor) / -floor, 0.0, 1.0);
}

// Stands in for an analyzer's signal path: whatever a test puts into input is handed over whenever
// the graph asks for its spectrum.
class FakeGraph : public Analyzer::GraphFunctionBase
{
public:
    void ProcessInput(Spectrum& out) override { out = input; }
    Spectrum input;
};

class FakeSonogram : public Analyzer::GraphSonogramBase
{
public:
    void ProcessInput(Spectrum& out) override { out = input; }
    Spectrum input;
};

// An editor whose field is the given size, on opaque black.
struct Scene
{
    // The window is larger than the editor and the editor larger than the wanted field, leaving
    // room for the borders whose size isn't known before layout.
    Scene(int fieldW, int fieldH) : rig(V{fieldW + 100, fieldH + 100})
    {
        rig.Clear = MColor(0, 0, 0, 255);
        rig.LoadFonts();
        editor = new MGraphEditor(*rig.Window, MStringT<60>("Graph"));
        editor->Set(MControl::ControlFlag::AutoSize, false);
        editor->Position = {0, 0};
        editor->Size = {fieldW + 50, fieldH + 50};
        editor->MakePlain();
        // No grid, axes or read-out: only the graphs paint.
        editor->flags = 0;
        rig.Initialize();
        // The first layout shows how much the borders take, and the editor's size is corrected by
        // the difference. If 400 was wanted and the field came out 430 wide, the editor shrinks by
        // 30. The controls are then laid out again, without which the field would keep its old
        // size.
        editor->Size.x += fieldW - (editor->field.x2 - editor->field.x1 + 1);
        editor->Size.y += fieldH - (editor->field.y2 - editor->field.y1 + 1);
        rig.Window->InitializeAllControls();
    }
    // The field's edges are inclusive, hence the + 1 here and in Height.
    int Width() const { return editor->field.x2 - editor->field.x1 + 1; }
    int Height() const { return editor->field.y2 - editor->field.y1 + 1; }
    MControlTestRig rig;
    MGraphEditor* editor = nullptr;
};

// An analyzer set up at 48 kHz: its frequency list is the labels' axis.
struct Ready
{
    Ready()
    {
        analyzer.Initialize(48000.0, 1);
        // Must match the floor that Peaks passes to Linear, or the ratios asked for would not be
        // the ones displayed.
        analyzer.displayFloor = -60.0;
    }
    // Points into the analyzer's own list, so it is valid only while this object lives and isn't
    // initialized again.
    float const* Frequencies() const { return analyzer.GetConvertor()->GetFrequencyList().GetFrequencies(); }
    Analyzer analyzer;
};

TEST(SpectralAnalyzerGraphs, TheFloorMapsLevelsOntoDisplayRatios)
{
    struct Case
    {
        double floor; // 0: no analyzer (-80)
        double dB, ratio;
    };
    Case const cases[] = {{-60, -70, 0.0}, {-60, -60, 0.0}, {-60, -30, 0.5}, {-60, 0, 1.0}, {-60, 6, 1.0},
                          {-90, -45, 0.5}, {0, -40, 0.5},   {0, -80, 0.0},   {0, -20, 0.75}};
    for (Case const& c : cases)
    {
        Analyzer analyzer;
        FakeGraph graph;
        if (c.floor != 0)
        {
            // A floor of 0 in the table skips this, leaving the graph without an analyzer and on
            // its default floor: -20 dB over -80 is 60 / 80 = 0.75.
            analyzer.displayFloor = c.floor;
            graph.analyzer = &analyzer;
        }
        // The spectrum is written straight into the interpolator, bypassing ProcessInput, so the
        // mapping is tested alone.
        for (float& v : graph.interpolator.spectrum.values)
            v = float(std::pow(10.0, c.dB / 20.0));
        graph.MakeDisplayRatios();
        // The first and last of the 1024 points, to catch a loop that stops short. Levels below
        // the floor clamp to 0 and those above 0 dB to 1.
        EXPECT_NEAR(graph.interpolator.display[0], c.ratio, 1e-5) << c.floor << " " << c.dB;
        EXPECT_NEAR(graph.interpolator.display[1023], c.ratio, 1e-5) << c.floor << " " << c.dB;
    }
}

// Peaks of ratio value at the points, on a flat background of 0.2.
Spectrum Peaks(std::vector<std::pair<int, double>> const& peaks)
{
    Spectrum s;
    for (float& v : s.values)
        v = Linear(0.2, -60.0);
    for (auto const& [point, ratio] : peaks)
    {
        s[point] = Linear(ratio, -60.0);
        // Neighbours 0.1 lower make the point a clear maximum, and being equal they keep the peak
        // on its point. A point must have a neighbour on both sides, so 0 and 1023 can't be used.
        s[point - 1] = s[point + 1] = Linear(ratio - 0.1, -60.0);
    }
    return s;
}

// Paints the given peaks in a fresh scene and returns the number of labels, their points in label
// order and, on request, their frequencies. It also checks what holds for any label: text, fading
// alpha and a box within the field's left, right and top edges.
int Labelled(std::vector<std::pair<int, double>> const& peaks, std::vector<int>& points,
             std::vector<double>* frequencies = nullptr)
{
    Ready ready;
    Scene scene(400, 200);
    FakeGraph graph;
    graph.analyzer = &ready.analyzer;
    graph.peaks = 1;
    graph.color = MColor(0, 52, 127, 255);
    graph.input = Peaks(peaks);
    scene.editor->AddGraph(graph, 0);
    // The order matters: ProcessSource takes over the input and Paint then places the labels, so
    // they can be read only after it.
    graph.ProcessSource();
    scene.rig.Paint();
    points.clear();
    for (int k = 0; k < graph.labelCount; ++k)
    {
        points.push_back(graph.labels[k].point);
        if (frequencies != nullptr)
            frequencies->push_back(graph.labels[k].frequency);
        // Frequency, a line break, the note.
        EXPECT_EQ(Text(graph.labels[k].text), Text(MFREQUENCYTOSTRING(graph.labels[k].frequency)) + "\n" +
                                                  Text(MFREQUENCYTOSTRINGASNOTE(graph.labels[k].frequency)));
        // Labels fade with their rank: 255, 224, 193, 162.
        EXPECT_EQ(graph.labels[k].alpha, 255 - 31 * k);
        MRectT<int> const box = graph.labels[k].box;
        EXPECT_GE(box.x1, scene.editor->field.x1);
        EXPECT_LE(box.x2, scene.editor->field.x2);
        EXPECT_GE(box.y1, scene.editor->field.y1);
    }
    return graph.labelCount;
}

TEST(SpectralAnalyzerGraphs, TwoEqualPeaksAreBothLabelledInPointOrder)
{
    std::vector<int> points;
    // Equal strength leaves the order to the search, and the lower point must come first.
    EXPECT_EQ(Labelled({{300, 0.9}, {600, 0.9}}, points), 2);
    EXPECT_EQ(points, (std::vector<int>{300, 600}));
}

TEST(SpectralAnalyzerGraphs, OfSevenPeaksTheFourStrongestAreLabelled)
{
    std::vector<int> points;
    EXPECT_EQ(Labelled({{100, 0.6}, {200, 0.95}, {300, 0.7}, {400, 0.9}, {500, 0.65}, {600, 0.8}, {700, 0.85}}, points),
              4);
    // Ordered by strength and not by position: 0.95, 0.9, 0.85, 0.8. The peaks of 0.7, 0.65 and
    // 0.6 get no label.
    EXPECT_EQ(points, (std::vector<int>{200, 400, 700, 600}));
}

TEST(SpectralAnalyzerGraphs, APeakInterpolatedAbove20kHzIsNotLabelled)
{
    // An axis up to 22 kHz, so that points lie beyond 20 kHz; the peak on
    // the point nearest 19990 Hz.
    Ready ready;
    // The base class's Initialize is named explicitly because this is the overload that takes the
    // axis's top frequency.
    ready.analyzer.Base::Initialize(48000.0, 4096, 22000, 0.0);
    float const* f = ready.Frequencies();
    int top = 0;
    // A linear search for the nearest point, so the test doesn't depend on how the axis spaces its
    // frequencies.
    for (int i = 0; i < 1024; ++i)
        if (std::fabs(f[i] - 19990.0f) < std::fabs(f[top] - 19990.0f))
            top = i;
    ASSERT_GT(top, 1000);
    // top + 2 is written below, and 1023 is the last valid index.
    ASSERT_LE(top, 1021);
    // The right neighbour nearly as high: the vertex lies half a point up.
    Spectrum s = Peaks({{top, 0.9}, {500, 0.8}});
    // Has to follow Peaks, since it replaces the 0.8 that Peaks put on this neighbour.
    s[top + 1] = Linear(0.899, -60.0);
    s[top + 2] = Linear(0.5, -60.0);
    Scene scene(400, 200);
    FakeGraph graph;
    graph.analyzer = &ready.analyzer;
    graph.peaks = 1;
    graph.input = s;
    scene.editor->AddGraph(graph, 0);
    graph.ProcessSource();
    scene.rig.Paint();
    float const* r = graph.interpolator.display.values;
    // The interpolated frequency, worked out here from the parabola.
    double const ym = std::exp(r[top - 1]), y0 = std::exp(r[top]), yp = std::exp(r[top + 1]);
    double const a = yp + ym - 2 * y0, delta = (ym - yp) / (2 * a);
    // The offset is applied between the logarithms of the two frequencies, because the axis is
    // logarithmic.
    double const expected = std::pow(10.0, std::log10(f[top]) + delta * (std::log10(f[top + 1]) - std::log10(f[top])));
    EXPECT_GT(expected, 20000.0);
    EXPECT_NEAR(Analyzer::GraphFunctionBase::PeakFrequency(r, f, top), expected, 1e-6 * expected);
    // The stronger peak is dropped for its interpolated frequency although its own point lies
    // below 20 kHz, and the weaker one moves up to the first label.
    ASSERT_EQ(graph.labelCount, 1);
    EXPECT_EQ(graph.labels[0].point, 500);
}

TEST(SpectralAnalyzerGraphs, ASymmetricPeakTakesItsPointsFrequency)
{
    float r[1024] = {};
    float f[1024];
    // A logarithmic axis from 20 Hz at point 0 to 20 kHz at point 1023.
    for (int i = 0; i < 1024; ++i)
        f[i] = float(20.0 * std::pow(1000.0, i / 1023.0));
    // Equal curvature on both sides: no offset.
    r[9] = 0.5f;
    r[10] = 0.9f;
    r[11] = 0.5f;
    EXPECT_NEAR(Analyzer::GraphFunctionBase::PeakFrequency(r, f, 10), f[10], 1e-3);
    // The right neighbour higher than the left: the vertex lies above.
    r[11] = 0.7f;
    // With 0.5, 0.9 and 0.7 the vertex lies about 0.15 of a point up. It can't reach the next
    // point as long as the middle one is the highest.
    EXPECT_GT(Analyzer::GraphFunctionBase::PeakFrequency(r, f, 10), f[10]);
    EXPECT_LT(Analyzer::GraphFunctionBase::PeakFrequency(r, f, 10), f[11]);
}

TEST(SpectralAnalyzerGraphs, ViewTypeTwoDrawsTenBarsAcrossTheField)
{
    Scene scene(300, 100);
    FakeGraph graph;
    // The graph keeps a pointer to this variable, so it has to outlive the painting.
    int viewType = 2;
    graph.viewType = &viewType;
    graph.color = MColor(255, 255, 255, 255);
    // 0 dB in all points, so the bars have full height and any row near the bottom crosses all of
    // them.
    for (float& v : graph.input.values)
        v = 1.0f;
    scene.editor->AddGraph(graph, 0);
    graph.ProcessSource();
    scene.rig.Paint();
    EXPECT_EQ(graph.barCount, 10);
    MRectT<int> const field = scene.editor->field;
    int const y = field.y2 - 2;
    std::vector<std::pair<int, int>> runs;
    // The scan starts and ends one pixel outside the field, so a bar that spills over an edge
    // shows up as a wrong first or last pixel.
    for (int x = field.x1 - 1; x <= field.x2 + 1; ++x)
    {
        bool const lit = scene.rig.Pixel(x, y).R > 0;
        // A lit pixel opens a new run unless it directly follows the last one, which it then
        // extends.
        if (lit && (runs.empty() || runs.back().second != x - 1))
            runs.push_back({x, x});
        else if (lit)
            runs.back().second = x;
    }
    ASSERT_EQ(runs.size(), 10u);
    EXPECT_EQ(runs.front().first, field.x1);
    EXPECT_EQ(runs.back().second, field.x2);
    // Each bar ends at the pixel of b / 10; the next starts two pixels on.
    for (std::size_t b = 0; b + 1 < runs.size(); ++b)
    {
        double const end = field.x1 + (field.x2 - field.x1) * double(b + 1) / 10.0;
        EXPECT_NEAR(runs[b].second, end, 0.5) << b;
        // A start two pixels after the previous end leaves exactly one dark pixel between the
        // bars.
        EXPECT_EQ(runs[b + 1].first, runs[b].second + 2) << b;
    }
}

TEST(SpectralAnalyzerGraphs, TheReadOutNamesFrequencyNoteAndLevel)
{
    Scene scene(200, 100);
    scene.editor->SetYUnitCallback(&MGraphEditor::GainUnitNameCallback);
    MStringT<60> const text =
        MGraphEditor::LogFrequencyWithNotePositionNameCallback(scene.editor, {std::log10(440.0), -12.0});
    std::string const s = Text(text);
    std::size_t const first = s.find('\n'), second = s.find('\n', first + 1);
    // Covers both line breaks: if the first is missing, first + 1 wraps to 0 and the second search
    // finds nothing either.
    ASSERT_NE(second, std::string::npos) << s;
    EXPECT_EQ(s.substr(0, first), Text(MFREQUENCYTOSTRING(440.0)));
    EXPECT_NE(s.substr(0, first).find("440"), std::string::npos) << s;
    EXPECT_EQ(s.substr(first + 1, second - first - 1), Text(MFREQUENCYTOSTRINGASNOTEWITHCENTS(440.0))) << s;
    EXPECT_EQ(s.substr(first + 1, second - first - 1), "A4 (0 cents)") << s;
    EXPECT_EQ(s.substr(second + 1), "-12.00 dB") << s;
}

// The curve of a known spectrum on the software drawer: in every column
// the brightest pixel lies within a pixel of the numpy reference's row.
TEST(SpectralAnalyzerGraphs, TheCurveMatchesTheNumpyReference)
{
    std::ifstream file(DRIFT_ANALYZER_CURVE_REFERENCE);
    ASSERT_TRUE(file.good()) << DRIFT_ANALYZER_CURVE_REFERENCE;
    std::string line;
    std::vector<std::pair<int, double>> points;
    int width = 0, height = 0, scenes = 0;
    // Draws and checks the scene whose points have been collected so far. It runs when the next
    // size begins and once more at the end of the file.
    auto check = [&]
    {
        // The first size line arrives before there is a scene to check.
        if (width == 0)
            return;
        ++scenes;
        Analyzer analyzer;
        analyzer.displayFloor = -60.0;
        Scene scene(width, height);
        ASSERT_EQ(scene.Width(), width);
        ASSERT_EQ(scene.Height(), height);
        FakeGraph graph;
        graph.analyzer = &analyzer;
        graph.color = MColor(255, 255, 255, 255);
        // With no fill the line itself is the brightest thing in a column, which the search below
        // depends on.
        graph.fillAlpha = 0.0f;
        for (int i = 0; i < 1024; ++i)
        {
            double const s = std::sin(3.141592653589793 * i / 1023.0);
            // One smooth hump: -70 dB at both ends, below the floor and so clamped, and -5 dB in
            // the middle.
            float const dB = float(-70.0 + 65.0 * s * s);
            graph.input[i] = float(std::pow(10.0, double(dB) / 20.0));
        }
        scene.editor->AddGraph(graph, 0);
        graph.ProcessSource();
        scene.rig.Paint();
        MRectT<int> const field = scene.editor->field;
        int misses = 0;
        for (auto const& [x, row] : points)
        {
            int best = -1, brightest = 0;
            for (int y = field.y1; y <= field.y2; ++y)
            {
                int const v = scene.rig.Pixel(field.x1 + x, y).R;
                // Strictly brighter, so the uppermost of equally bright pixels is taken.
                if (v > brightest)
                {
                    brightest = v;
                    best = y - field.y1;
                }
            }
            // A column with no light at all counts as a miss too.
            if (best < 0 || std::fabs(best - row) > 1.0)
                ++misses;
        }
        EXPECT_EQ(misses, 0) << width << " x " << height;
        points.clear();
    };
    while (std::getline(file, line))
    {
        std::istringstream in(line);
        std::string word;
        in >> word;
        if (word == "size")
        {
            // Has to come before the new size is read, because check still uses the previous width
            // and height.
            check();
            in >> width >> height;
        }
        else if (word == "point")
        {
            int x = 0;
            double row = 0;
            in >> x >> row;
            points.push_back({x, row});
        }
    }
    check();
    // A file that was cut short or held no sizes would otherwise pass without checking anything.
    EXPECT_EQ(scenes, 2);
}

// --- a view of an advanced analyzer --------------------------------------

struct View
{
    // Sets up the analyzer completely before the display is created, then lets
    // UpdateGraphEditorSettings carry the looks over to the graphs. Tests that change the analyzer
    // later must call that update again.
    explicit View(int channelMode)
    {
        analyzer.spectrumActive = 1;
        analyzer.activeChannelMode = channelMode;
        for (char& e : analyzer.appliedEnabled)
            e = 1;
        for (int i = 0; i < 3; ++i)
            analyzer.appearances[i].showColorValues = 1;
        analyzer.appearances[3].showColorValuesFill = 1;
        // Alpha 0 marks the third graph's colour as not chosen, the case in which the style's
        // colour takes over.
        analyzer.appearances[2].color1.a = 0;
        analyzer.comparisonEnable = 1;
        analyzer.comparisonAppearance.showColorValues = 1;
        display = std::make_unique<MSpectralAnalyzerDisplay>(analyzer);
        display->UpdateGraphEditorSettings();
    }
    // Declared before the display, which refers to it, so the display is destroyed first.
    Analyzer analyzer;
    std::unique_ptr<MSpectralAnalyzerDisplay> display;
};

MColor Of(Analyzer::Color c)
{
    return MColor(c.r, c.g, c.b, c.a);
}

TEST(SpectralAnalyzerGraphs, ASingleSignalShowsTheAGraphsInColour1)
{
    View view(MSpectralAnalyzerChannelMode::Mix);
    MSpectralAnalyzerDisplay& d = *view.display;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(d.GetGraphA(i).Has(MGraph::Visible)) << i;
        EXPECT_FALSE(d.GetGraphB(i).Has(MGraph::Visible)) << i;
        // Compared as whole words, so alpha counts as well as the three channels.
        EXPECT_EQ(d.GetGraphA(i).color.GetWord(), Of(view.analyzer.appearances[i].color1).GetWord()) << i;
        EXPECT_EQ(d.GetGraphA(i).peaks, i == 0 ? 1 : 0);
        EXPECT_FLOAT_EQ(d.GetGraphA(i).opacity, 0.75f);
    }
    // Alpha 0: the style's shape colour.
    EXPECT_EQ(d.GetGraphA(2).color.A, 0);
    EXPECT_EQ(d.GetGraphA(2).stdColor, MStdColor::Shape);
    // With the B graphs hidden, the strips are numbered through the A graphs alone and the
    // comparison follows them.
    EXPECT_EQ(d.GetGraphA(0).stripIndex, 0);
    EXPECT_EQ(d.GetGraphA(1).stripIndex, 1);
    EXPECT_EQ(d.GetGraphA(2).stripIndex, 2);
    EXPECT_EQ(d.GetComparison().stripIndex, 3);
    EXPECT_EQ(d.GetComparison().color.GetWord(), MColor(191, 0, 0, 255).GetWord());
    EXPECT_FLOAT_EQ(d.GetComparison().fillAlpha, 0.3f);
    EXPECT_EQ(d.GetComparison().peaks, 0);
}

TEST(SpectralAnalyzerGraphs, AComparisonShowsBothGraphsAndNumbersTheirStrips)
{
    View view(MSpectralAnalyzerChannelMode::LeftAndRight);
    MSpectralAnalyzerDisplay& d = *view.display;
    for (int i = 0; i < 5; ++i)
    {
        EXPECT_TRUE(d.GetGraphB(i).Has(MGraph::Visible)) << i;
        // With two signals shown the A graph moves to colour 0 and leaves colour 1, which it has
        // for a single signal, to the B graph.
        EXPECT_EQ(d.GetGraphA(i).color.GetWord(), Of(view.analyzer.appearances[i].color0).GetWord()) << i;
        EXPECT_EQ(d.GetGraphB(i).peaks, 0);
    }
    EXPECT_EQ(d.GetGraphB(0).color.GetWord(), Of(view.analyzer.appearances[0].color1).GetWord());
    // Each A graph is followed directly by its B partner, so graph i has strips 2i and 2i + 1, and
    // the comparison comes after the last pair.
    int const expected[6] = {0, 1, 2, 3, 4, 5};
    EXPECT_EQ(d.GetGraphA(0).stripIndex, expected[0]);
    EXPECT_EQ(d.GetGraphB(0).stripIndex, expected[1]);
    EXPECT_EQ(d.GetGraphA(1).stripIndex, expected[2]);
    EXPECT_EQ(d.GetGraphB(1).stripIndex, expected[3]);
    EXPECT_EQ(d.GetGraphA(2).stripIndex, expected[4]);
    EXPECT_EQ(d.GetGraphB(2).stripIndex, expected[5]);
    EXPECT_EQ(d.GetComparison().stripIndex, 6);
    // The editor's level axis follows the floor.
    view.analyzer.resolutiondB = -90;
    d.UpdateGraphEditorSettings();
    EXPECT_EQ(view.analyzer.displayFloor, -90.0);
}

TEST(SpectralAnalyzerGraphs, AnAnalyzerThatGoesFirstTakesItsGraphsOutOfTheEditor)
{
    Scene scene(200, 100);
    // Held by pointer so that the test can end the analyzer's life while display and editor still
    // exist.
    auto analyzer = std::make_unique<Analyzer>();
    MSpectralAnalyzerDisplay display(*analyzer);
    display.ConfigureGraphEditor(scene.editor);
    EXPECT_EQ(scene.editor->graphs.GetCount(), 12);
    EXPECT_EQ(analyzer->GetDisplayCount(), 1);
    // The axis runs in log10 of the frequency: log10(20) here and log10(20000) for the maximum.
    EXPECT_EQ(scene.editor->rangeMinX, 1.3010299956639813);
    EXPECT_EQ(scene.editor->rangeMaxX, 4.301029995663981);
    MSpectralAnalyzerDisplayData::Of(*analyzer).zoom.MaxX = 0.5;
    analyzer.reset();
    EXPECT_EQ(scene.editor->graphs.GetCount(), 0);
    // The editor keeps its view of the zoom.
    EXPECT_EQ(double(scene.editor->viewMaxX), 0.5);
    EXPECT_EQ(display.GetAnalyzer(), nullptr);
    // Painting once more shows that the editor holds no pointer to a graph that was taken out.
    scene.rig.Paint();
}

// The whole chain: a 1 kHz sine at 48 kHz fed to an analyzer whose plain
// display paints it; the curve's highest column lies within one display
// point of 1 kHz on the 20 Hz .. 20 kHz axis.
TEST(SpectralAnalyzerGraphs, ASineOf1kHzPeaksAtItsFrequency)
{
    // Done before CreatePlainEditor, so that the analyzer can create an editor of the display's
    // type, which the cast below checks.
    MSpectralAnalyzerDisplayInstall::Install();
    Analyzer analyzer;
    analyzer.Initialize(48000.0, 1);
    MControlTestRig rig(V{620, 320});
    rig.Clear = MColor(0, 0, 0, 255);
    auto* editor = dynamic_cast<MSpectralAnalyzerGraphEditor*>(analyzer.CreatePlainEditor(*rig.Window));
    ASSERT_NE(editor, nullptr);
    editor->Set(MControl::ControlFlag::AutoSize, false);
    editor->Position = {0, 0};
    editor->Size = {600, 300};
    rig.Initialize();
    ASSERT_EQ(analyzer.GetDisplayCount(), 1);
    std::vector<float> block(512);
    // Runs on across the blocks, so the sine has no jump at block borders that would add other
    // frequencies.
    long long n = 0;
    // 94 blocks of 512 are 48128 samples, just over a second at 48 kHz.
    for (int b = 0; b < 94; ++b)
    {
        for (float& v : block)
            v = float(0.5 * std::sin(2.0 * 3.141592653589793 * 1000.0 * double(n++) / 48000.0));
        float* channels[1] = {block.data()};
        analyzer.Process(channels, channels, channels, int(block.size()), 1);
    }
    rig.Paint();
    auto& curve = editor->GetDisplay().GetGraphA(0);
    ASSERT_TRUE(curve.Has(MGraph::Visible));
    ASSERT_GT(curve.curvePoints.GetCount(), 100);
    int highest = 0;
    // Screen y grows downwards, so the highest point of the curve has the smallest y.
    for (int i = 1; i < curve.curvePoints.GetCount(); ++i)
        if (curve.curvePoints[i].y < curve.curvePoints[highest].y)
            highest = i;
    MRectT<int> const field = editor->field;
    double const fraction = (curve.curvePoints[highest].x - field.x1) / double(field.x2 - field.x1);
    // The field spans three decades from log10(20), so 1 kHz lies at a fraction of about 0.566 of
    // its width.
    double const logF = 1.3010299956639813 + 3.0 * fraction;
    // The tolerance is one display point plus one pixel column. The label below isn't tied to
    // pixels and gets the display point alone.
    EXPECT_NEAR(logF, 3.0, 3.0 / 1023.0 + 3.0 / (field.x2 - field.x1)) << std::pow(10.0, logF);
    // The strongest peak is labelled at about 1 kHz.
    ASSERT_GE(curve.labelCount, 1);
    EXPECT_NEAR(std::log10(curve.labels[0].frequency), 3.0, 3.0 / 1023.0);
}

TEST(SpectralAnalyzerGraphs, TheSharedZoomIsStoredWithTheAnalyzer)
{
    MSpectralAnalyzerDisplayInstall::Install();
    MXmlItem saved(MStringT<60>("Analyzer"));
    {
        Analyzer analyzer;
        MSpectralAnalyzerDisplayData::Of(analyzer).zoom.MinX = 0.25;
        // The flag chooses the direction: true writes the analyzer into the item, false further
        // down reads it back.
        MXmlStore store(saved, true);
        analyzer.Store(store);
    }
    MXmlItem* zoom = saved.GetExistingSubItem(MStringT<60>("Zoom"));
    ASSERT_NE(zoom, nullptr);
    // Only the changed MinX is stored. MaxX still has its default and is left out, which is why
    // loading must give 1.0 for it.
    EXPECT_EQ(zoom->GetAttributeCount(), 1);
    Analyzer loaded;
    MXmlStore store(saved, false);
    loaded.Store(store);
    EXPECT_EQ(MSpectralAnalyzerDisplayData::Of(loaded).zoom.MinX, 0.25);
    EXPECT_EQ(MSpectralAnalyzerDisplayData::Of(loaded).zoom.MaxX, 1.0);
}

// --- the sonogram ----------------------------------------------------------

TEST(SpectralAnalyzerGraphs, TheSonogramKeepsItsRowsAndRedrawsWhatChanged)
{
    Scene scene(120, 100);
    MValueToColor<5> ramp;
    FakeSonogram sonogram;
    sonogram.ramp = &ramp;
    Analyzer::State state;
    scene.editor->AddGraph(sonogram, 0);
    for (float& v : sonogram.input.values)
        v = 0.5f;

    // Before the first paint nothing is queued.
    sonogram.BlockProcessed(state);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    scene.rig.Paint();
    ASSERT_EQ(scene.Height(), 100);
    // One row for each pixel of the field's height, spread over two bitmaps; the first paint draws
    // them all.
    EXPECT_EQ(sonogram.GetRowCount(), 100);
    ASSERT_EQ(sonogram.GetBitmapCount(), 2);
    EXPECT_EQ(sonogram.GetBitmap(0)->Width, 120);
    EXPECT_EQ(sonogram.GetRowsDrawnByLastPaint(), 100);

    // 300 frames: 256 rows, 44 lost, and a whole turn of the ring redrawn.
    for (int i = 0; i < 300; ++i)
        sonogram.BlockProcessed(state);
    EXPECT_EQ(sonogram.GetPendingCount(), 256);
    EXPECT_EQ(sonogram.GetDroppedCount(), 44);
    scene.rig.Paint();
    // The queued rows go round the ring of 100 twice and 56 further: 256 mod 100 = 56. Rows that
    // were overwritten on the way aren't drawn, so the paint's work stays at 100.
    EXPECT_EQ(sonogram.GetWriteIndex(), 56);
    EXPECT_EQ(sonogram.GetRowsDrawnByLastPaint(), 100);

    // Three frames: three rows.
    for (int i = 0; i < 3; ++i)
        sonogram.BlockProcessed(state);
    scene.rig.Paint();
    EXPECT_EQ(sonogram.GetWriteIndex(), 59);
    EXPECT_EQ(sonogram.GetRowsDrawnByLastPaint(), 3);
    // A paint with no new frames has no row to redraw.
    scene.rig.Paint();
    EXPECT_EQ(sonogram.GetRowsDrawnByLastPaint(), 0);

    // One ramp colour changed: every row again, in the new colour (the
    // rows' level, 0.925 over the floor of -80 dB, takes the top colour).
    ramp.colors[4] = MColor(1, 2, 3, 255);
    scene.rig.Paint();
    EXPECT_EQ(sonogram.GetRowsDrawnByLastPaint(), 100);
    MColor const drawn = sonogram.GetBitmap(0)->PixelAt(60, 10);
    MColor const wanted = ramp.GetColor(Ratio(0.5f, -80.0));
    EXPECT_EQ(drawn.GetWord(), wanted.GetWord());
    EXPECT_EQ(drawn.GetWord(), MColor(1, 2, 3, 255).GetWord());

    // Off and on: an empty history.
    sonogram.Clear();
    EXPECT_EQ(sonogram.GetRowCount(), 0);
    EXPECT_EQ(sonogram.GetBitmapCount(), 0);
    // After Clear the sonogram is back in the state before its first paint, and frames are ignored
    // again.
    sonogram.BlockProcessed(state);
    EXPECT_EQ(sonogram.GetPendingCount(), 0);
    scene.rig.Paint();
    EXPECT_EQ(sonogram.GetRowCount(), 100);
    EXPECT_EQ(sonogram.GetWriteIndex(), 0);
}

TEST(SpectralAnalyzerGraphs, TheSonogramRowsTakeTheRampOfTheirLevel)
{
    Scene scene(64, 70);
    MValueToColor<5> ramp;
    // An opaque lowest colour: a row drawn again must keep its neighbours.
    ramp.colors[0] = MColor(9, 9, 9, 255);
    Analyzer analyzer;
    analyzer.displayFloor = -60.0;
    FakeSonogram sonogram;
    sonogram.ramp = &ramp;
    sonogram.analyzer = &analyzer;
    Analyzer::State state;
    scene.editor->AddGraph(sonogram, 0);
    // Creates the rows, all in the lowest colour; without it the frame below would be ignored.
    scene.rig.Paint();
    // -30 dB: ratio 0.5.
    for (float& v : sonogram.input.values)
        v = Linear(0.5, -60.0);
    sonogram.BlockProcessed(state);
    scene.rig.Paint();
    // The new row is ring slot 0 (the one before the write index), the
    // first row of the first bitmap.
    EXPECT_EQ(sonogram.GetWriteIndex(), 1);
    EXPECT_EQ(sonogram.GetBitmap(0)->PixelAt(10, 0).GetWord(),
              ramp.GetColor(Ratio(Linear(0.5, -60.0), -60.0)).GetWord());
    // The rows next to the new one and further down still have the lowest colour, so drawing a row
    // touched no other.
    EXPECT_EQ(sonogram.GetBitmap(0)->PixelAt(10, 1).GetWord(), MColor(9, 9, 9, 255).GetWord());
    EXPECT_EQ(sonogram.GetBitmap(0)->PixelAt(10, 63).GetWord(), MColor(9, 9, 9, 255).GetWord());
    EXPECT_EQ(sonogram.GetBitmapCount(), 2);
}
} // namespace MSpectralAnalyzerGraphsTest
