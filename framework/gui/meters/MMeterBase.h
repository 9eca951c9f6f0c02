#pragma once

#include "containers/MList.h"
#include "events/MEvent.h"
#include "graphs/MArrayGraph.h"
#include "graphs/MGraph.h"
#include "meters/MMeters.h"
#include "text/MString.h"

class MControl;
class MDrawer;
class MGraphEditor;
class MMenuItem;
class MXmlStore;
template <class L>
class MMenuT;

// The base of every display object of the meter panel (meters and time
// graphs): the source it shows, its name (the key of its stored element),
// whether it exists for the configuration (available) and whether the user
// shows it (visible), the maximum display choice with its menu entry, and
// the reset-on-click handler of meter values. GUI thread.
class MMeters::MMeterBase : public MEventTarget
{
public:
    using Menu = MMenuT<MList<MMenuItem, 0>>;
    // The value of the "Maximum value" menu entry.
    static constexpr long long MaximumValueItem = 1000;

    explicit MMeterBase(MStringT<60> const& name) : name(name) {}
    MMeterBase(MMeterBase const&) = delete;
    MMeterBase& operator=(MMeterBase const&) = delete;
    ~MMeterBase() override = default;

    virtual void Initialize(int channels, double sampleRate);
    virtual void InitializeGUI() = 0;
    // The source's values back to rest.
    virtual void Reset();
    virtual MStringT<60> GetString(double value, char withUnit);
    // "Source" (when the source keeps settings) and "DisplayMaximum".
    virtual void Store(MXmlStore& store);
    // "Maximum value" when the source has a maximum.
    virtual void AddMenuItems(Menu& menu);
    // Toggles the maximum display for its entry; whether value was ours.
    virtual bool ProcessMenu(Menu& menu, int value, MControl& control);

    // A click on a meter value: with Cmd held (or without a panel) resets
    // this object only; otherwise every source and meter of the panel under
    // the panel lock, then invalidates the panel's refresh controls.
    void OnResetMeters(MOnNotifyParams& params);

    MMeters* panel = nullptr;
    MSource* source = nullptr;
    MStringT<60> name;
    int channelCount = 2;
    char available = 1;
    char visible = 1;
    char defaultVisible = 1;
    char displayMaximum = 0;
    char defaultDisplayMaximum = 0;
    MStringT<60> groups;
    MStringT<60> groupName;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> showMenu;
};

// The base of meter kinds, which show a source's current values in the
// panel's meter strip.
class MMeters::MMeter : public MMeterBase
{
public:
    using MMeterBase::MMeterBase;

    // The meter's controls inside parent; the control placed in the strip,
    // or null.
    virtual MControl* CreateMeter(MControl& parent) = 0;
    // Refreshes the controls from the source.
    virtual void Update() = 0;
    virtual double ConvertMeterValue(double value) = 0;
    virtual void UpdateMeter(int index, double value, double top) = 0;
};

// A source's history, one value per pixel, drawn in the panel's graph
// editor by an array graph.
class MMeters::MTimeGraph : public MMeterBase
{
public:
    using Graph = MArrayGraphFromListWithCopyT<float>;

    explicit MTimeGraph(MStringT<60> const& name);

    // Clears the source's history.
    void Reset() override;
    // "Visible", "Alpha" and, when the colour is adjustable, "Color".
    void Store(MXmlStore& store) override;
    void InitializeGUI() override;

    // Points the graph at the time data and adds it to editor.
    virtual void CreateTimeGraphs(MGraphEditor* editor);
    // Before the editor paints: the source's buffer, width values, copied
    // into the graph in time order.
    virtual void PreparePainting(int width) = 0;
    virtual void Update() {}

    // Applies the settings (colour adapted to the panel's reference,
    // visibility, alphas, line and dots, base value) to graph.
    void SetGraphVisualProperties(Graph& graph);
    // The colour adapted to a reference whose brightest component is
    // brightest: a light reference (128 or more) brings the colour's
    // brightest component to it, a dark one caps it at 128.
    static MColor AdaptColor(MColor color, int brightest);

    float fillAlpha = 0.5f;
    float lineAlpha = 1.0f;
    int lineWidth = 1;
    int dotSize = 0;
    MColor color = MColor(0, 0, 0, 0);
    MColor defaultColor = MColor(0, 0, 0, 0);
    char colorAdjustable = 1;
    float alpha = 0.5f;
    float defaultAlpha = 0.5f;
    Graph graph;
    MStaticList<float, 0> timeData;
};

// One curve: the source's summary history.
class MMeters::MTimeGraphSingle : public MTimeGraph
{
public:
    using MTimeGraph::MTimeGraph;
    void PreparePainting(int width) override;
};

// A band between the source's lower and upper histories.
class MMeters::MTimeGraphInterval : public MTimeGraph
{
public:
    using MTimeGraph::MTimeGraph;
    void CreateTimeGraphs(MGraphEditor* editor) override;
    void PreparePainting(int width) override;

    MStaticList<float, 0> upperTimeData;
};

// The static time graphs' write-position marker: a band of five standard
// units ending at the marker, fading in from the left.
class MMeters::TimeGraphPosGraphType : public MGraph
{
public:
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;

    // Pixels from the left edge of the editor's field.
    int position = 0;
};
