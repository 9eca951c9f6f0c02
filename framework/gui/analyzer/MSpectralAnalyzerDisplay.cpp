#include "analyzer/MSpectralAnalyzerDisplay.h"

#include <algorithm>

#include "controls/MZoomer.h"
#include "core/MControlType.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace MSpectralAnalyzerDisplayDetail
{
using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;

constexpr double LogFrequencyMin = 1.3010299956639813;
constexpr double LogFrequencyMax = 4.301029995663981;

MColor ToColor(Analyzer::Color c)
{
    return MColor(c.r, c.g, c.b, c.a);
}

// The look of an appearance on a graph (colour apart).
void Apply(MSpectralAnalyzerT<float, 1024>::GraphFunctionBase& graph, Analyzer::MAppearance const& look, float alpha)
{
    graph.opacity = alpha;
    graph.lineAlpha = look.line;
    graph.lineWidth = look.lineWidth;
    graph.fillAlpha = look.fill;
    graph.showColorValues = look.showColorValues;
    graph.showColorValuesFill = look.showColorValuesFill;
}

// Installed with the GUI library's other static initialisers.
struct AutoInstall
{
    AutoInstall() { MSpectralAnalyzerDisplayInstall::Install(); }
} const autoInstall;
} // namespace MSpectralAnalyzerDisplayDetail

// --- per analyzer --------------------------------------------------------------

MSpectralAnalyzerDisplayData::~MSpectralAnalyzerDisplayData()
{
    // Release takes the view out of the list; the editors' views of the
    // zoom stay with them.
    while (!views.empty())
    {
        views.back()->KeepZoom();
        views.back()->Release();
    }
}

MSpectralAnalyzerDisplayData& MSpectralAnalyzerDisplayData::Of(MSpectralAnalyzerAdvancedT<float, 1024>& analyzer)
{
    if (auto* data = dynamic_cast<MSpectralAnalyzerDisplayData*>(analyzer.GetDisplayData()))
        return *data;
    auto made = std::make_unique<MSpectralAnalyzerDisplayData>();
    MSpectralAnalyzerDisplayData& data = *made;
    analyzer.SetDisplayData(std::move(made));
    return data;
}

// --- the view ------------------------------------------------------------------

MSpectralAnalyzerDisplay::MSpectralAnalyzerDisplay(Analyzer& theAnalyzer)
    : analyzer(&theAnalyzer), data(&MSpectralAnalyzerDisplayData::Of(theAnalyzer)), graphs(std::make_unique<Graphs>())
{
    levelAxis.Initialize(-30.0, 0.0, 10, MStringT<60>("dB"));
    for (int i = 0; i < Analyzer::TypeCount; ++i)
    {
        Wire(graphs->a[i]);
        Wire(graphs->b[i]);
        graphs->a[i].state = &theAnalyzer.stateA;
        graphs->b[i].state = &theAnalyzer.stateB;
        graphs->a[i].type = graphs->b[i].type = Analyzer::Type(i);
        graphs->a[i].Set(MGraph::Visible, false);
        graphs->b[i].Set(MGraph::Visible, false);
    }
    Wire(graphs->comparison);
    graphs->comparison.fixed = &theAnalyzer.comparison;
    graphs->comparison.peaks = 0;
    graphs->comparison.Set(MGraph::Visible, false);
    Wire(graphs->sonogram);
    graphs->sonogram.state = &theAnalyzer.stateA;
    graphs->sonogram.type = MSpectralAnalyzerBlockProcessorType::Average;
    graphs->sonogram.Set(MGraph::Visible, false);
    theAnalyzer.stateA.RegisterListener(graphs->sonogram);
    extras.push_back(&graphs->sonogram);
    data->views.push_back(this);
}

MSpectralAnalyzerDisplay::~MSpectralAnalyzerDisplay()
{
    Release();
}

void MSpectralAnalyzerDisplay::Wire(Analyzer::GraphBaseC& graph)
{
    Analyzer& a = *analyzer;
    graph.analyzer = &a;
    graph.ramp = &ramp;
    graph.slope = &a.slope;
    graph.gain = &a.gain;
    graph.deharmonize = &a.deharmonize;
    graph.smoother = &a.smoother;
    graph.viewType = &a.viewType;
    graph.peakPreserving = &a.maximizedSmoothing;
    graph.normalize = &a.normalize;
    graph.sharedMaximum = &a.sharedMaximum;
    graph.useSharedMaximum = &a.useSharedMaximum;
    graph.decay = &a.decay;
}

void MSpectralAnalyzerDisplay::Release()
{
    // The graphs leave the editor as they go; the paint handler goes with
    // the target's handlers.
    graphs.reset();
    extras.clear();
    MEventTarget::Clear();
    if (analyzer != nullptr)
    {
        if (editor != nullptr)
            analyzer->DetachDisplay(*editor);
    }
    if (data != nullptr)
        data->views.erase(std::remove(data->views.begin(), data->views.end(), this), data->views.end());
    if (editor != nullptr)
    {
        if (editor->xAxis == &frequencyAxis)
            editor->xAxis = nullptr;
        if (editor->yAxis == &levelAxis)
            editor->yAxis = nullptr;
        if (editor->y2Axis == &levelAxis)
            editor->y2Axis = nullptr;
        editor->Invalidate();
    }
    analyzer = nullptr;
    data = nullptr;
    editor = nullptr;
}

void MSpectralAnalyzerDisplay::KeepZoom()
{
    if (editor == nullptr || data == nullptr)
        return;
    kept = data->zoom;
    editor->viewMinX.Bind(kept.MinX);
    editor->viewMaxX.Bind(kept.MaxX);
    editor->viewMinY.Bind(kept.MinY);
    editor->viewMaxY.Bind(kept.MaxY);
    if (editor->zoomerX != nullptr)
        editor->zoomerX->SetLocked(MTypeStorage<char, char>(&kept.LX), 0);
    if (editor->zoomerY != nullptr)
        editor->zoomerY->SetLocked(MTypeStorage<char, char>(&kept.LY), 0);
}

void MSpectralAnalyzerDisplay::AddExtraGraph(Analyzer::GraphBaseC& graph)
{
    extras.push_back(&graph);
    if (editor != nullptr)
        editor->AddGraph(graph, 0);
}

void MSpectralAnalyzerDisplay::AddGraphEditorGraphs(MGraphEditor& target)
{
    if (graphs == nullptr)
        return;
    target.AddGraph(graphs->comparison, 0);
    for (int i = 0; i < Analyzer::TypeCount; ++i)
    {
        target.AddGraph(graphs->a[i], 0);
        target.AddGraph(graphs->b[i], 0);
    }
    for (Analyzer::GraphBaseC* graph : extras)
        target.AddGraph(*graph, 0);
}

void MSpectralAnalyzerDisplay::ConfigureGraphEditor(MGraphEditor* target)
{
    namespace D = MSpectralAnalyzerDisplayDetail;
    if (target == nullptr || analyzer == nullptr || editor != nullptr)
        return;
    editor = target;
    target->OnPaint.Add(this, &MSpectralAnalyzerDisplay::OnPaintHandler);
    AddGraphEditorGraphs(*target);
    std::uint8_t const options = analyzer->options;
    if (options & Analyzer::OptionNoteReadout)
    {
        target->SetPositionCallback(&MGraphEditor::LogFrequencyWithNotePositionNameCallback);
        target->SetFlag(MGraphEditor::PositionText, true);
        target->SetFlag(MGraphEditor::CursorLineX, true);
        target->SetFlag(MGraphEditor::CursorLineY, true);
    }
    if (options & Analyzer::OptionLogFrequency)
    {
        target->rangeMinX = D::LogFrequencyMin;
        target->rangeMaxX = D::LogFrequencyMax;
        target->SetXUnitCallback(&MGraphEditor::LogFrequencyUnitNameCallback);
        target->xAxis = &frequencyAxis;
    }
    if (options & Analyzer::OptionLevelAxis)
    {
        target->SetYUnitCallback(&MGraphEditor::GainUnitNameCallback);
        target->yAxis = &levelAxis;
    }
    if (options & Analyzer::OptionSecondAxis)
    {
        target->SetY2UnitCallback(&MGraphEditor::GainUnitNameCallback);
        target->y2Axis = &levelAxis;
    }
    analyzer->AttachDisplay(*target);
    target->SetZoomState(data->zoom);
    UpdateGraphEditorSettings();
    target->Invalidate();
}

bool MSpectralAnalyzerDisplay::IsSingleSignal() const
{
    return analyzer != nullptr && analyzer->GetRealSource() < 3 &&
           analyzer->activeChannelMode.load(std::memory_order_relaxed) != MSpectralAnalyzerChannelMode::LeftAndRight;
}

void MSpectralAnalyzerDisplay::UpdateGraphEditorSettings()
{
    namespace D = MSpectralAnalyzerDisplayDetail;
    if (analyzer == nullptr || graphs == nullptr)
        return;
    Analyzer& a = *analyzer;
    bool const single = IsSingleSignal();
    bool const active = a.spectrumActive.load(std::memory_order_relaxed) != 0;
    for (int i = 0; i < 5; ++i)
        ramp.colors[i] = D::ToColor(a.colors[i]);
    for (int i = 0; i < Analyzer::TypeCount; ++i)
    {
        Analyzer::MAppearance const& look = a.appearances[i];
        FunctionGraph& ga = graphs->a[i];
        FunctionGraph& gb = graphs->b[i];
        D::Apply(ga, look, a.alpha);
        D::Apply(gb, look, a.alpha);
        ga.peaks = look.peaks;
        gb.peaks = 0;
        ga.color = D::ToColor(single ? look.color1 : look.color0);
        gb.color = D::ToColor(look.color1);
        bool const shown = active && a.appliedEnabled[i] != 0;
        ga.Set(MGraph::Visible, shown);
        gb.Set(MGraph::Visible, shown && !single);
    }
    ConstantGraph& comparison = graphs->comparison;
    D::Apply(comparison, a.comparisonAppearance, a.alpha);
    comparison.color = D::ToColor(a.comparisonAppearance.color0);
    comparison.peaks = 0;
    comparison.Set(MGraph::Visible, a.comparisonEnable != 0);

    bool const sonogram = a.sonogramActive.load(std::memory_order_relaxed) != 0;
    if (!sonogram && sonogramShown)
        graphs->sonogram.Clear();
    sonogramShown = char(sonogram);
    graphs->sonogram.Set(MGraph::Visible, sonogram);
    for (Analyzer::GraphBaseC* graph : extras)
        graph->opacity = a.alpha;
    graphs->sonogram.opacity = a.alpha * a.sonogramAlpha;

    // Strips, bottom up in graph order.
    int strip = 0;
    auto number = [&strip](Analyzer::GraphBaseC& graph)
    {
        if (graph.Has(MGraph::Visible) && graph.showColorValues && !graph.showColorValuesFill)
            graph.stripIndex = strip++;
    };
    for (int i = 0; i < Analyzer::TypeCount; ++i)
    {
        number(graphs->a[i]);
        number(graphs->b[i]);
    }
    for (Analyzer::GraphBaseC* graph : extras)
        number(*graph);
    number(comparison);

    a.displayFloor = a.resolutiondB;
    if (editor != nullptr)
    {
        if (a.options & Analyzer::OptionLevelAxis)
        {
            editor->rangeMinY = a.resolutiondB;
            editor->rangeMaxY = 0.0;
        }
        if (a.options & Analyzer::OptionSecondAxis)
        {
            editor->range2MinY = a.resolutiondB;
            editor->range2MaxY = 0.0;
        }
    }
    if (a.resolutiondB != lastFloor)
    {
        lastFloor = a.resolutiondB;
        levelAxis.Initialize(double(a.resolutiondB), 0.0, 10, MStringT<60>("dB"));
    }
}

void MSpectralAnalyzerDisplay::ComputePeakMax()
{
    if (analyzer == nullptr || graphs == nullptr)
        return;
    Analyzer& a = *analyzer;
    float shared = 0.0f;
    bool const active = a.spectrumActive.load(std::memory_order_relaxed) != 0;
    bool const single = IsSingleSignal();
    for (int i = 0; i < Analyzer::TypeCount; ++i)
    {
        if (!active || a.appliedEnabled[i] == 0)
            continue;
        shared = std::max(shared, graphs->a[i].ProcessSource());
        if (!single)
            shared = std::max(shared, graphs->b[i].ProcessSource());
    }
    for (Analyzer::GraphBaseC* graph : extras)
        if (graph->Has(MGraph::Visible))
        {
            float const m = graph->ProcessSource();
            if (graph->sharedMaximum == &a.sharedMaximum)
                shared = std::max(shared, m);
        }
    if (a.comparisonEnable)
        shared = std::max(shared, graphs->comparison.ProcessSource());
    a.sharedMaximum = shared;
}

void MSpectralAnalyzerDisplay::OnPaintHandler(MOnNotifyParams&)
{
    UpdateGraphEditorSettings();
    ComputePeakMax();
}

// --- the plain editor ----------------------------------------------------------

MSpectralAnalyzerGraphEditor::MSpectralAnalyzerGraphEditor(MControl& parent, MStringT<60> const& id,
                                                           MSpectralAnalyzerAdvancedT<float, 1024>& analyzer)
    : MGraphEditor(parent, id), display(std::make_unique<MSpectralAnalyzerDisplay>(analyzer))
{
}

MSpectralAnalyzerGraphEditor::~MSpectralAnalyzerGraphEditor()
{
    display.reset();
}

// --- the installed display services --------------------------------------------

void MSpectralAnalyzerDisplayInstall::Install()
{
    MSpectralAnalyzerDisplayServices::Installed.Install(&MProcessService<MSpectralAnalyzerDisplayInstall>());
}

MControl* MSpectralAnalyzerDisplayInstall::CreatePlainEditor(MSpectralAnalyzerAdvancedT<float, 1024>& analyzer,
                                                             MControl& parent)
{
    auto* const editor = new MSpectralAnalyzerGraphEditor(parent, MStringT<60>("Graph"), analyzer);
    editor->ControlType = MControlType::NoBackground;
    analyzer.options = std::uint8_t(analyzer.options & ~MSpectralAnalyzerAdvancedT<float, 1024>::OptionNoteReadout);
    editor->GetDisplay().ConfigureGraphEditor(editor);
    editor->MakePlain();
    return editor;
}

void MSpectralAnalyzerDisplayInstall::StoreZoom(MSpectralAnalyzerAdvancedT<float, 1024>& analyzer, MXmlStore& store)
{
    // The store is the "Zoom" element itself: the state is stored through a
    // scratch parent and its attributes copied over.
    MStringT<60> const name("Zoom");
    MXmlItem scratch("Scratch");
    if (store.IsSaving())
    {
        // Without views the zoom is at its defaults: nothing to write.
        auto* data = dynamic_cast<MSpectralAnalyzerDisplayData*>(analyzer.GetDisplayData());
        if (data == nullptr)
            return;
        MZoomState& zoom = data->zoom;
        MXmlStore saving(scratch, true);
        zoom.Store(saving, name);
        if (MXmlItem* written = scratch.GetExistingSubItem(name))
            store.GetItem() += *written;
        return;
    }
    MZoomState& zoom = MSpectralAnalyzerDisplayData::Of(analyzer).zoom;
    *scratch.AddSubItem(name) += store.GetItem();
    MXmlStore loading(scratch, false);
    zoom.Store(loading, name);
}
