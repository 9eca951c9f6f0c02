/*
 * Gives meters and time graphs their shared settings, maximum-value menu entry and reset click,
 * and feeds source histories to the graph editor. A time graph turns its settings into graph
 * properties in InitializeGUI, joins the editor in CreateTimeGraphs, and has PreparePainting
 * refill the lists its graph points to before painting. Source and panel may each be null, and the
 * methods here test them before use.
 */
#include "meters/MMeterBase.h"

#include <algorithm>
#include <cstdint>

#include "core/MControl.h"
#include "drawer/MDrawer.h"
#include "graphs/MGraphEditor.h"
#include "menus/MMenuItem.h"
#include "menus/MMenu.h"
#include "meters/MMeterSources.h"
#include "threads/MLock.h"
#include "xml/MXmlStore.h"

namespace
{
// The Cmd button flag of MControl::GetButtons.
constexpr int MeterCmdButton = 0x10;
} // namespace

// ---------------------------------------------------------------------------
// MMeterBase

void MMeters::MMeterBase::Initialize(int channels, double)
{
    channelCount = channels;
}

void MMeters::MMeterBase::Reset()
{
    if (source != nullptr)
        source->Reset();
}

MStringT<60> MMeters::MMeterBase::GetString(double value, char withUnit)
{
    return source != nullptr ? source->GetString(value, withUnit) : MStringT<60>();
}

void MMeters::MMeterBase::Store(MXmlStore& store)
{
    // One routine serves saving and loading, and the nested element is opened only for a source
    // with settings of its own.
    if (source != nullptr && source->NeedsStore())
    {
        MXmlStore nested(store, MStringT<60>("Source"));
        source->Store(nested);
    }
    store.Store("DisplayMaximum", displayMaximum, defaultDisplayMaximum);
}

void MMeters::MMeterBase::AddMenuItems(Menu& menu)
{
    if (source == nullptr || !source->IsMaxValueAvailable())
        return;
    menu.AddItem(new MMenuItem(MStringT<60>("Maximum value"),
                               MStringT<60>("Displays maximum value instead of current temporary maximum"),
                               displayMaximum != 0 ? MStdIcon::CheckBoxOn : MStdIcon::CheckBoxOff, MaximumValueItem));
}

bool MMeters::MMeterBase::ProcessMenu(Menu&, int value, MControl&)
{
    // False tells the caller that the entry was not handled here.
    if (value != MaximumValueItem)
        return false;
    displayMaximum = displayMaximum != 0 ? 0 : 1;
    return true;
}

void MMeters::MMeterBase::OnResetMeters(MOnNotifyParams& params)
{
    MControl* const control = params.GetControl();
    // A missing control counts as Cmd not held.
    bool const cmd = control != nullptr && (control->GetButtons() & MeterCmdButton) != 0;
    if (cmd || panel == nullptr)
    {
        // The virtual call sets the scope: the base version resets the source, while a time graph
        // clears only its history.
        Reset();
        return;
    }
    // The audio thread may be feeding the sources: the panel posts the
    // reset to the feeding side instead of holding the lock a block waits
    // for.
    panel->Reset();
}

// ---------------------------------------------------------------------------
// MTimeGraph

MMeters::MTimeGraph::MTimeGraph(MStringT<60> const& name) : MMeterBase(name)
{
    graph.minX = 0.0;
    graph.maxX = 1.0;
    graph.minY = 0.0;
    graph.maxY = 1.0;
    graph.Set(MGraph::FollowZoomX, true);
    graph.Set(MGraph::FollowZoomY, true);
    graph.stdColor = MStdColor::Shape;
}

void MMeters::MTimeGraph::Reset()
{
    if (source != nullptr)
        source->ResetTimeGraph();
}

void MMeters::MTimeGraph::Store(MXmlStore& store)
{
    store.Store("Visible", visible, defaultVisible);
    store.Store("Alpha", alpha, defaultAlpha);
    if (colorAdjustable != 0)
    {
        // The colour travels as text, which Store replaces when loading; only then does it have to
        // be parsed back.
        MStringT<60> text = color.GetString();
        store.Store("Color", text, defaultColor.GetString());
        if (store.IsLoading())
            color.ParseString(text);
    }
}

MColor MMeters::MTimeGraph::AdaptColor(MColor c, int l)
{
    int const m = std::max({int(c.R), int(c.G), int(c.B)});
    auto scaled = [&](int target)
    {
        // Black has no channel ratio to keep and would divide by zero, so it becomes a grey of the
        // target brightness.
        if (m == 0)
            return MColor(std::uint8_t(target), std::uint8_t(target), std::uint8_t(target), c.A);
        return MColor(std::uint8_t(c.R * target / m), std::uint8_t(c.G * target / m), std::uint8_t(c.B * target / m),
                      c.A);
    };
    // Scaling keeps the channel ratio. With l = 200, (100, 50, 0) becomes (200, 100, 0). With l =
    // 50, (200, 100, 0) is brought down to (128, 64, 0), and (100, 50, 0) is returned unchanged.
    if (l >= 128)
        return scaled(std::min(l, 255));
    if (m >= 128)
        return scaled(128);
    return c;
}

void MMeters::MTimeGraph::SetGraphVisualProperties(Graph& target)
{
    // A disabled panel only hides the graph; its other properties keep their earlier values until
    // this runs with the panel enabled.
    if (panel != nullptr && panel->enabled == 0)
    {
        target.Set(MGraph::Visible, false);
        return;
    }
    MColor adapted = color;
    if (panel != nullptr && panel->colorReference != nullptr)
    {
        MColor const reference = panel->colorReference->GetColor(MStdColor::Shape);
        adapted = AdaptColor(color, std::max({int(reference.R), int(reference.G), int(reference.B)}));
    }
    target.Set(MGraph::Visible, visible != 0 && available != 0);
    target.color = adapted;
    target.opacity = alpha;
    target.fillAlpha = fillAlpha;
    target.lineAlpha = lineAlpha;
    target.lineWidth = lineWidth;
    target.dotAlpha = dotSize >= 1 ? 1.0f : 0.0f;
    target.dotSize = dotSize;
    target.baseValue = source != nullptr ? source->restValue : 0.0f;
}

void MMeters::MTimeGraph::InitializeGUI()
{
    SetGraphVisualProperties(graph);
}

void MMeters::MTimeGraph::CreateTimeGraphs(MGraphEditor* editor)
{
    // The graph keeps a pointer to this object's own list, so the object must outlive the graph's
    // use in the editor.
    graph.list = &timeData;
    if (editor != nullptr)
        editor->AddGraph(graph, 1);
}

void MMeters::MTimeGraphSingle::PreparePainting(int width)
{
    if (source != nullptr)
    {
        // The source prepares its histories for this width before they are fetched, and the graph
        // comes last because it works on the lists just filled.
        source->PrepareTimeGraphs(width);
        source->GetTimeBuffer(timeData, graph.start);
    }
    graph.PreparePainting();
}

void MMeters::MTimeGraphInterval::CreateTimeGraphs(MGraphEditor* editor)
{
    // Set before the base call, which hands the graph to the editor, so that it arrives there
    // already as a band.
    graph.upperList = &upperTimeData;
    graph.interval = 1;
    MTimeGraph::CreateTimeGraphs(editor);
}

void MMeters::MTimeGraphInterval::PreparePainting(int width)
{
    if (source != nullptr)
    {
        source->PrepareTimeGraphs(width);
        // Channel 0 supplies the lower edge of the band and channel 1 the upper.
        source->GetChannelTimeBuffer(0, timeData, graph.start);
        source->GetChannelTimeBuffer(1, upperTimeData, graph.upperStart);
    }
    graph.PreparePainting();
}

// ---------------------------------------------------------------------------
// the position marker

void MMeters::TimeGraphPosGraphType::Paint(MGraphEditor& editor, MDrawer& drawer)
{
    MRectT<int> const field = editor.field;
    int const right = field.x1 + position;
    int const width = drawer.ConvertStandardX(5);
    MColor const marker = GetColorValue(editor, drawer);
    MColor from = marker;
    // Only alpha differs between the two ends, so the band fades without changing hue.
    from.A = 0;
    MColor to = marker;
    // Keeps the strong end below half opacity: a marker alpha of 255 gives (255 * 120 + 120) / 256
    // = 120.
    to.A = std::uint8_t((marker.A * 120 + 120) / 256);
    drawer.FillRectangleGradient(MRectT<int>(right - width + 1, field.y1, right, field.y2), from, to,
                                 MOrientation::Horizontal, MColorOp::AlphaBlend);
}
