#pragma once

#include <memory>
#include <vector>

#include "analyzer/MSpectralAnalyzerGraphs.h"
#include "color/MValueToColor.h"
#include "events/MEvent.h"
#include "graphs/MGraphEditor.h"
#include "graphs/MZoomState.h"
#include "graphs/axes/MAxisRenderer.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"

class MSpectralAnalyzerDisplay;

// What the display half keeps per analyzer (in the analyzer's display data
// slot, so it goes with the analyzer): the views shown of it and their
// shared zoom. Main thread.
class MSpectralAnalyzerDisplayData : public MSpectralAnalyzerAdvancedT<float, 1024>::DisplayData
{
public:
    // Lets every view go first: their graphs leave their editors.
    ~MSpectralAnalyzerDisplayData() override;

    // The analyzer's data, made when missing.
    static MSpectralAnalyzerDisplayData& Of(MSpectralAnalyzerAdvancedT<float, 1024>& analyzer);

    MZoomState zoom;
    std::vector<MSpectralAnalyzerDisplay*> views;
};

// One view of an advanced analyzer in a graph editor: its graphs (a pair per
// processor type for the two analysed signals, the comparison and the
// sonogram), the unit texts and axes, and the refresh before each of the
// editor's paints. A graph is shown by one editor only, so every editor has
// a view of its own. Whoever configures an editor of its own keeps the view
// and destroys it before the editor; the plain editor of CreatePlainEditor
// owns its view. An analyzer that goes first takes its views' graphs out of
// their editors and leaves the views empty. Main thread.
class MSpectralAnalyzerDisplay : public MEventTarget
{
public:
    using Analyzer = MSpectralAnalyzerAdvancedT<float, 1024>;
    using FunctionGraph = Analyzer::GraphStateT<Analyzer::GraphFunctionBase>;
    using ConstantGraph = Analyzer::GraphStateConstantT<Analyzer::GraphFunctionBase>;
    using SonogramGraph = Analyzer::GraphStateT<Analyzer::GraphSonogramBase>;

    explicit MSpectralAnalyzerDisplay(Analyzer& analyzer);
    ~MSpectralAnalyzerDisplay() override;
    MSpectralAnalyzerDisplay(MSpectralAnalyzerDisplay const&) = delete;
    MSpectralAnalyzerDisplay& operator=(MSpectralAnalyzerDisplay const&) = delete;

    // Paint handler, graphs, unit texts and axes by the analyzer's option
    // bits, the shared zoom; then the settings. One editor per view.
    void ConfigureGraphEditor(MGraphEditor* editor);
    // The comparison, then A0, B0 .. A4, B4, then the extra graphs.
    void AddGraphEditorGraphs(MGraphEditor& editor);
    // Looks, visibility, strip indices and the display floor from the
    // analyzer's settings (also at every paint, so that changed settings
    // show without a call).
    void UpdateGraphEditorSettings();
    void OnPaintHandler(MOnNotifyParams& params);
    // Refreshes the shown graphs and sets the analyzer's shared maximum.
    // Reads the engine's published results; takes no lock of the block.
    void ComputePeakMax();
    // Whether a single signal is analysed (no comparison).
    bool IsSingleSignal() const;

    // The analyzer; null once it went.
    Analyzer* GetAnalyzer() const { return analyzer; }
    MGraphEditor* GetEditor() const { return editor; }
    FunctionGraph& GetGraphA(int type) { return graphs->a[type]; }
    FunctionGraph& GetGraphB(int type) { return graphs->b[type]; }
    ConstantGraph& GetComparison() { return graphs->comparison; }
    SonogramGraph& GetSonogram() { return graphs->sonogram; }
    bool HasGraphs() const { return graphs != nullptr; }
    // Extra graphs of other components (borrowed; the sonogram first).
    void AddExtraGraph(Analyzer::GraphBaseC& graph);
    MValueToColor<5> const& GetRamp() const { return ramp; }
    MAxisRendererVolumedBValues& GetLevelAxis() { return levelAxis; }

    // The analyzer going first: graphs out of the editor, handler removed.
    void Release();
    // The editor's view bound to a copy of the shared zoom that the view
    // keeps (before the analyzer's data goes).
    void KeepZoom();

private:
    struct Graphs
    {
        FunctionGraph a[Analyzer::TypeCount];
        FunctionGraph b[Analyzer::TypeCount];
        ConstantGraph comparison;
        SonogramGraph sonogram;
    };
    void Wire(Analyzer::GraphBaseC& graph);

    Analyzer* analyzer;
    MSpectralAnalyzerDisplayData* data;
    MGraphEditor* editor = nullptr;
    std::unique_ptr<Graphs> graphs;
    std::vector<Analyzer::GraphBaseC*> extras;
    MValueToColor<5> ramp;
    MAxisRendererFrequencyLn frequencyAxis{20, 20000};
    MAxisRendererVolumedBValues levelAxis;
    MZoomState kept;
    int lastFloor = 0x7FFFFFFF;
    char sonogramShown = 0;
};

// The editor of a plain display: owns its view.
class MSpectralAnalyzerGraphEditor : public MGraphEditor
{
public:
    MSpectralAnalyzerGraphEditor(MControl& parent, MStringT<60> const& id,
                                 MSpectralAnalyzerAdvancedT<float, 1024>& analyzer);
    ~MSpectralAnalyzerGraphEditor() override;

    MSpectralAnalyzerDisplay& GetDisplay() { return *display; }

private:
    std::unique_ptr<MSpectralAnalyzerDisplay> display;
};

// The display half of the analyzer, the MSpectralAnalyzerDisplayServices
// the audio library asks for (plain display, zoom storage). Install puts it
// in the interface's slot; the GUI library's static initialisation and the
// plug-in GUI's installer call it.
class MSpectralAnalyzerDisplayInstall final : public MSpectralAnalyzerDisplayServices
{
public:
    static void Install();
    // "Graph", "nobackground", note read-out off, configured, plain.
    MControl* CreatePlainEditor(MSpectralAnalyzerAdvancedT<float, 1024>& analyzer, MControl& parent) override;
    void StoreZoom(MSpectralAnalyzerAdvancedT<float, 1024>& analyzer, MXmlStore& store) override;
};
