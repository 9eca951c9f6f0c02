/*
 * Turns the loudness of an audio file into envelope points. A file picked in OnLoadSample reaches
 * TakeSample, which swaps it into the window's sample, runs Generate and then fits the window to
 * it with ActualiseSample. Generate is the one place that writes the envelope: it hands the
 * sample, the two mark positions and the detail to the static Analyse and applies the resulting
 * points. The knob and the marks are bound to those members by pointer, so their change events
 * need only call Generate again. The picture borrows the same sample for drawing.
 */
#include "graphs/envelope/MSampleLevelAnalyzer.h"
#include "controls/MControlBuilding.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "MAccelerate.h"
#include "content/MContent.h"
#include "controls/MButton.h"
#include "controls/MKnob.h"
#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "files/MFileDialog.h"
#include "graphs/MGraphEditor.h"
#include "graphs/envelope/MEnvelopeGraph.h"
#include "graphs/envelope/MEnvelopeGraphTools.h"
#include "layouts/MLayoutGrid.h"
#include "layouts/MLayoutSide.h"
#include "runtime/MException.h"
#include "values/MTypeStorage.h"

namespace MSampleLevelAnalyzerImpl
{
constexpr char const* Title = "Convert audio level into graph";
constexpr char const* LoadHelp = "<name>Load file</name> button lets you select an audio file to analyse.";
constexpr char const* DetailHelp =
    "<name>Detail</name> sets the time interval that one point of the graph stands for. Lower values give more points "
    "and a more exact, but possibly erratic curve that costs more processing where the graph is used; higher values "
    "give a smoother graph.";
constexpr char const* SampleHelp = "<name>Sample graph</name> shows the analyzed sample and contains a position marks "
                                   "which control the portion of the audio to be analyzed.";

// A position in seconds as a sample index limited to 0 .. length - 1.
long long SampleIndex(double seconds, double rate, int length)
{
    // The negated comparisons also catch NaN, which fails both < and >=, so the cast below sees
    // only a finite index. A position past the end lands on the last sample: 1.0 s at 44100 Hz
    // asks for index 44100, which in a sample of 30000 becomes 29999.
    double index = std::round(seconds * rate);
    if (!(index < length))
        index = length - 1.0;
    if (!(index >= 0.0))
        index = 0.0;
    return static_cast<long long>(index);
}

void SetUpMark(MLineGraphVertical& mark, double* value, char const* name, int side, double position)
{
    mark.value = value;
    mark.name = MStringT<60>(name);
    mark.stdColor = MStdColor::Red;
    mark.nameSide = static_cast<std::int8_t>(side);
    mark.namePosition = position;
}
} // namespace MSampleLevelAnalyzerImpl

MSampleLevelAnalyzer::MSampleLevelAnalyzer(MControl& parent, MEnvelopeGraph& theGraph)
    : MWindow(parent.Module != nullptr && parent.Module->RootControl != nullptr ? *parent.Module->RootControl : parent,
              MStringT<60>("SampleLevelAnalyzer")),
      graph(theGraph), detailValue(MTypeStorage<double, double>(&detail), 0.0001, 1.0)
{
    namespace I = MSampleLevelAnalyzerImpl;
    MControl* const owner = parent.Has(ControlFlag::Root) ? nullptr : parent.Window;
    MakeWindow(owner, MStringT<60>(I::Title), 1, {0, 0}, {0, 0}, 0);

    detailValue.SetKey("value");
    detailValue.SetDefaultValue(0.01);
    detailValue.OnRangeChanged();
    detailValue.SetInc(0.000249975);
    detailValue.SetMaxInc(0.00249975);
    percentAxis.Initialize(0, 100, 20);

    MControlBuilding::CreateCloseButton(*this, MContent());

    auto* const top = new MLayoutTop(*this);
    loadButton =
        new MButton(*this, MStringT<60>("File"), MContent("Load file", MSet<char>(MEnvelopeGraphTools::TextFlags)));
    loadButton->Help = MStringT<60>(I::LoadHelp);
    loadButton->OnClick.Add(this, &MSampleLevelAnalyzer::OnLoadSample);
    top->Add(*loadButton);

    new MLayoutGrid(*this, 2);
    detailKnob = MControlBuilding::CreateLabelKnob(
        *this, MContent("Detail", MSet<char>(MEnvelopeGraphTools::TextFlags)), MStringT<60>(), &detailValue, 0);
    detailKnob->Help = MStringT<60>(I::DetailHelp);
    detailKnob->OnChange.Add(this, &MSampleLevelAnalyzer::OnChangeSampleSettings);

    sampleEditor = new MGraphEditor(*this, MStringT<60>("Sample"));
    sampleEditor->SetCaption(MStringT<60>("Sample"), MCaptionType::Small);
    sampleEditor->Set(ControlFlag::Visible, false);
    sampleEditor->MinimalClientSize = {250, 150};
    sampleEditor->xUnitCallback = &MGraphEditor::TimeMSUnitNameCallback;
    sampleEditor->xAxis = &timeAxis;
    sampleEditor->yAxis = &percentAxis;
    sampleEditor->Help = MStringT<60>(I::SampleHelp);
    SetClientLayout(sampleEditor);

    I::SetUpMark(startMark, &startPosition, "Start", 1, 0.0);
    I::SetUpMark(endMark, &endPosition, "End", -1, 1.0);
    startMark.OnChange.Add(this, &MSampleLevelAnalyzer::OnChangeSampleSettings);
    endMark.OnChange.Add(this, &MSampleLevelAnalyzer::OnChangeSampleSettings);
    sampleEditor->AddGraph(startMark, 1);
    sampleEditor->AddGraph(endMark, 1);
    sampleEditor->AddGraph(picture, 1);
    sampleEditor->rangeMinY = -1;
    sampleEditor->rangeMaxY = 1;
}

MSampleLevelAnalyzer::~MSampleLevelAnalyzer()
{
    // The axes go before the editor does; the graphs leave it themselves.
    if (sampleEditor != nullptr)
    {
        sampleEditor->xAxis = nullptr;
        sampleEditor->yAxis = nullptr;
    }
    picture.buffer = nullptr;
}

void MSampleLevelAnalyzer::DetachPicture()
{
    picture.buffer = nullptr;
    picture.bitmap = &picture.ownBitmap;
    picture.ownBitmap.Clear();
    picture.imageFlags |= MAudioImageGraph::RebuildFlag;
}

void MSampleLevelAnalyzer::AttachPicture()
{
    // sample is a member whose address never changes, so a swap of its content needs no new
    // pointer, only a cleared bitmap and the rebuild flag.
    picture.buffer = &sample;
    picture.ownBitmap.Clear();
    picture.imageFlags |= MAudioImageGraph::RebuildFlag;
}

void MSampleLevelAnalyzer::OnLoadSample(MOnClickParams&)
{
    namespace I = MSampleLevelAnalyzerImpl;
    try
    {
        // Loading starts by emptying the sample, which a cancel leaves
        // empty. The file window runs as MModalRun runs it (modeless inside
        // a host): the loaded file becomes the sample when it closes, and
        // nothing runs once this window is gone.
        sample.Clear();
        DetachPicture();
        MFileDialog::AskAudioFile(*this, MStringT<60>(I::Title), MStringT<60>("SampleLevelAnalyzerLoad"),
                                  MStringT<60>("/"), [this](MAudioBuffer& loaded) { TakeSample(loaded); });
        // After a load TakeSample makes its own call of ActualiseSample, so only the failed case
        // falls through to the one at the end.
        return;
    }
    catch (MException const& exception)
    {
        MEnvelopeGraphTools::ShowError(*this, exception);
    }
    ActualiseSample();
}

void MSampleLevelAnalyzer::TakeSample(MAudioBuffer& loaded)
{
    try
    {
        // The swap leaves loaded with the old content, which OnLoadSample had already cleared. An
        // MException from Generate is shown to the user, and the window is still fitted to the
        // sample afterwards.
        sample.Swap(loaded);
        fileName = sample.name;
        AttachPicture();
        sampleEditor->Invalidate();
        Generate();
    }
    catch (MException const& exception)
    {
        MEnvelopeGraphTools::ShowError(*this, exception);
    }
    ActualiseSample();
}

void MSampleLevelAnalyzer::OnChangeSampleSettings(MOnNotifyParams&)
{
    Generate();
}

void MSampleLevelAnalyzer::Analyse(MAudioBuffer const& sample, double start, double end, double detail,
                                   MEnvelopeCSV::Range const& range, std::vector<MEnvelopeCSV::Point>& points)
{
    namespace I = MSampleLevelAnalyzerImpl;
    points.clear();
    int const length = sample.GetLength();
    if (sample.GetChannelCount() <= 0 || length <= 0)
        return;
    double const rate = sample.GetSampleRate();
    long long const s = I::SampleIndex(start, rate, length);
    long long const e = I::SampleIndex(end, rate, length);
    if (e <= s)
        return;
    // At least one sample per interval, so that a low rate at the finest
    // detail still ends.
    double const width = std::round(detail * rate);
    // With a rate of 44100 and a detail of 0.01, width is 441. An interval longer than the sample
    // is cut to its length before the cast, and a width that rounds to 0 becomes 1, since n = 0
    // would divide by zero below and never advance the loop.
    long long const n = width >= 1.0 ? static_cast<long long>(std::min(width, static_cast<double>(length))) : 1;
    float const* const channel = sample.GetChannel(0);
    double const toX = (range.maxX - range.minX) * (1.0 / static_cast<double>(e - s));
    double peak = 0.0;
    points.reserve(static_cast<std::size_t>((e - s) / n + 1));
    for (long long k = 0;; ++k)
    {
        long long const begin = s + k * n;
        // Only the final interval can be cut here; it may read past e, but not past the end of the
        // sample.
        long long const count = std::min(n, static_cast<long long>(length) - begin);
        float level = 0.0f;
        if (count >= 1)
            vDSP_maxmgv(channel + begin, 1, &level, static_cast<vDSP_Length>(count));
        // X counts from s, so the first point sits on minX and the last one falls short of maxX:
        // with s = 0, e = 44100 and n = 441 there are 100 points, and the last lies at 0.99 of the
        // X range.
        points.push_back({range.minX + static_cast<double>(k * n) * toX, level});
        peak = std::max(peak, static_cast<double>(level));
        if (s + (k + 1) * n >= e)
            break;
    }
    // Scaling waits for this second pass because the peak is known only after the last interval.
    // For a Y range of 0 to 1 and a peak of 0.5 the scale is 2, so a level of 0.25 becomes 0.5.
    // The floor of 1e-10 prevents a division by zero and leaves silence at minY.
    double const scale = (range.maxY - range.minY) * (1.0 / std::max(peak, 1e-10));
    for (MEnvelopeCSV::Point& point : points)
        point.y = point.y * scale + range.minY;
}

void MSampleLevelAnalyzer::Generate()
{
    // Without a sample or an envelope nothing is written and changed keeps its value, so turning
    // Detail before a load only sets the interval that the load will use.
    MEnvelope* const envelope = graph.GetEnvelope();
    if (!HasSample() || envelope == nullptr)
        return;
    std::vector<MEnvelopeCSV::Point> points;
    Analyse(sample, startPosition, endPosition, detail, MEnvelopeCSV::GetRange(*envelope), points);
    MEnvelopeCSV::Apply(*envelope, points, true);
    changed = true;
    if (graph.editor != nullptr)
        graph.editor->Invalidate();
}

void MSampleLevelAnalyzer::ActualiseSample()
{
    bool const loaded = HasSample();
    sampleEditor->Set(ControlFlag::Visible, loaded);
    if (loaded)
    {
        AttachPicture();
        double const duration = sample.GetLength() / sample.GetSampleRate();
        // The axis, the editor and the marks share one duration in seconds. The mark positions are
        // not moved here: an End of 1.0 s on a shorter file stays as it is, and SampleIndex limits
        // it during the analysis.
        sampleEditor->rangeMinX = 0;
        sampleEditor->rangeMaxX = duration;
        startMark.rangeMaxX = duration;
        endMark.rangeMaxX = duration;
        timeAxis.Initialize(0, duration, 0.1, 1.7e308);
    }
    DetectMinimalSize();
    Initialize();
}

bool MSampleLevelAnalyzer::Run(MControl& parent, MEnvelopeGraph& graph, std::function<void()> onChanged)
{
    return MEnvelopeGraphTools::RunModal<MSampleLevelAnalyzer>(
        parent, [&] { return std::make_unique<MSampleLevelAnalyzer>(parent, graph); }, std::move(onChanged));
}
