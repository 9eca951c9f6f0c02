#pragma once

#include <cstdint>

#include "color/MColor.h"
#include "containers/MVector2D.h"
#include "core/MControl.h"
#include "core/MPresetBase.h"
#include "drawer/MStyleEnums.h"
#include "text/MString.h"

class MCursor;
class MDocumentationContext;
class MDrawer;
class MGraphEditor;
class MSystemEventParams;
class MXmlItem;

// What a graph editor shows in its field: marker lines, bands, envelopes,
// spectra, bar graphs. A graph is owned by whoever made it; the editor it
// is added to (MGraphEditor::AddGraph) only borrows it, paints it, offers it
// the events and cursor queries it does not take itself, and tells it after
// every change of view or layout (Zoomed). Destroying a shown graph takes it
// out of its editor; destroying the editor first leaves the graph without
// one. Main thread.
class MGraph : public MPresetBase
{
public:
    // Bits of flags.
    enum Flag : std::uint8_t
    {
        // Mouse events and cursor queries reach the graph only with both
        // Editable and Visible.
        Editable = 0x01,
        // Painted, and its help text collected.
        Visible = 0x02,
        // Painted by an overlay painter of its own while GPU painting is off.
        OwnLayer = 0x04,
        // Painted in a second pass above the graphs without it.
        PaintLast = 0x08,
        // Graphs that can show their name do so (when it is not empty).
        ShowName = 0x10,
        // The X (Y) mapping follows the editor's zoom; without it the graph
        // always spans its whole range on that axis.
        FollowZoomX = 0x20,
        FollowZoomY = 0x40
    };

    class MOverlayPainter;

    MGraph() = default;
    // Leaves its editor first: clears editor, destroys the overlay painter
    // and removes its entry from the editor's list.
    ~MGraph() override;

    // The graph's colour for painting: the drawer's colour of stdColor, or
    // the own colour when its alpha is not 0, its alpha scaled by opacity
    // (never 0).
    virtual MColor GetColorValue(MGraphEditor& editor, MDrawer& drawer);
    // The whole range in the graph's units; 0, 1, 0, 1 here.
    virtual void GetRange(double& minX, double& maxX, double& minY, double& maxY);
    virtual void Paint(MGraphEditor& editor, MDrawer& drawer);
    // The field size the graph needs; (0, 0) here.
    virtual MVector2DT<int> GetMinClientSize(MGraphEditor& editor);
    // An event the editor did not take (positions in editor pixels);
    // non-zero when taken. 0 here.
    virtual int Event(MGraphEditor& editor, MSystemEventParams const& event);
    // An MStdCursor value for position (editor pixels), or -1 for no
    // opinion (here).
    virtual int GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor** cursor);
    // Fills an empty help item: "controlname", "control" and "controlitem"
    // children. Nothing here.
    virtual void GetHelpInfo(MXmlItem& item);
    virtual void PrepareGenerateDoc(MGraphEditor& editor);
    virtual void ForwardGenerateDoc(MGraphEditor& editor, MDocumentationContext& context);
    // After every change of the editor's view or layout.
    virtual void Zoomed(MGraphEditor& editor);
    // The graph's window state in its own element; non-zero when something
    // was stored. 0 here.
    virtual char SaveState(MXmlItem& item);
    // Called only when the graph's element exists.
    virtual void LoadState(MXmlItem& item);

    bool Has(Flag bit) const { return (flags & bit) != 0; }
    void Set(Flag bit, bool on) { flags = std::uint8_t(on ? flags | bit : flags & ~bit); }
    // Both Editable and Visible: the graph takes part in input.
    bool TakesInput() const { return (flags & (Editable | Visible)) == (Editable | Visible); }

    MGraphEditor* editor = nullptr;
    MOverlayPainter* overlayPainter = nullptr;
    MStdColor::Enum stdColor = MStdColor::Shape;
    // Alpha 0: not set, stdColor is used.
    MColor color = MColor(255, 255, 255, 0);
    float opacity = 1.0f;
    MStringT<60> name;
    std::uint8_t flags = 0x73;
};

// The control that paints one graph in a layer of its own, so that the
// graph alone can be repainted by invalidating it; it sits on the editor's
// overlay area ("nobackground", an overlay control) and paints the graph in
// the editor's client coordinates.
class MGraph::MOverlayPainter : public MControl
{
public:
    MOverlayPainter(MGraphEditor& editor, MGraph& graph);
    void Paint(MDrawer& drawer) override;

    MGraph* graph;
    MGraphEditor* editor;
};
