#pragma once

#include <cstdint>

#include "color/MColor.h"
#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "core/MControlWithForwardGenerateDocCallback.h"
#include "events/MEvent.h"
#include "geometry/MRect.h"
#include "graphs/MGraph.h"
#include "text/MString.h"

class MAxisRenderer;
class MFont;
class MLayoutCorner;
class MSynchronizer;
class MZoomState;
class MZoomer;

// The zoomable X/Y field in which graphs are shown and edited: a horizontal
// zoomer below the field and a vertical one on its right, optional axes on
// three sides, grid lines, a crosshair and value text at the cursor, an
// Alt-drag zoom rectangle and an Alt+Command drag scroll, and snapping to
// the grid of the last paint. The view is the visible part of the whole
// range, as fractions 0..1 on each axis (Y from the bottom); it changes
// only through the zoomers and ends with Zoomed of every graph. The editor
// borrows its graphs and axis renderers; the owner keeps them. Main thread.
class MGraphEditor : public MControlWithForwardGenerateDocCallback<MControl>
{
public:
    using UnitCallback = MStringT<60> (*)(MGraphEditor*, double);
    using PositionCallback = MStringT<60> (*)(MGraphEditor*, MVector2DT<double> const&);

    // Bits of flags.
    enum Flag : std::uint32_t
    {
        ZoomRectDrag = 0x1,
        ScrollDrag = 0x2,
        ZoomerXOn = 0x4,
        ZoomerYOn = 0x8,
        AxisX = 0x10,
        AxisY = 0x20,
        AxisY2 = 0x40,
        AxisYZoomed = 0x80,
        AxisY2Zoomed = 0x100,
        GridX = 0x200,
        GridY = 0x400,
        FieldEdges = 0x800,
        DiagonalUp = 0x1000,
        DiagonalDown = 0x2000,
        PositionText = 0x4000,
        CursorLineX = 0x8000,
        CursorLineY = 0x10000
    };

    // A double that may live elsewhere: value points at the local double
    // until it is bound to another one (a zoom state's); set is raised at
    // every write.
    struct BoundDouble
    {
        explicit BoundDouble(double start) : local(start) {}
        BoundDouble(BoundDouble const&) = delete;
        BoundDouble& operator=(BoundDouble const&) = delete;
        operator double() const { return *value; }
        BoundDouble& operator=(double v)
        {
            *value = v;
            set = 1;
            return *this;
        }
        void Bind(double& target) { value = &target; }

        double local;
        double* value = &local;
        char set = 0;
    };

    MGraphEditor(MControl& parent, MStringT<60> const& id);
    // Lets go of every graph it shows (their editor and overlay painter
    // cleared, none destroyed).
    ~MGraphEditor() override;

    // Shows graph; with takeRange and graph the only one, its GetRange sets
    // the X and Y ranges.
    void AddGraph(MGraph& graph, char takeRange);
    // Null sets PercentsUnitNameCallback (DefaultPositionNameCallback).
    void SetXUnitCallback(UnitCallback callback);
    void SetYUnitCallback(UnitCallback callback);
    void SetY2UnitCallback(UnitCallback callback);
    void SetPositionCallback(PositionCallback callback);
    MStringT<60> GetXUnitText(double value);
    MStringT<60> GetYUnitText(double value);
    // The unit-name callbacks of the axes (the editor argument is not
    // used). Numbers never depend on the C locale.
    // The value as a percentage.
    static MStringT<60> PercentsUnitNameCallback(MGraphEditor* editor, double value);
    // The square of the value (an axis on the square root of a gain) as a
    // level in dB.
    static MStringT<60> VolumeUnitNameCallback(MGraphEditor* editor, double value);
    // Two decimals.
    static MStringT<60> NumberUnitNameCallback(MGraphEditor* editor, double value);
    // A signed gain with two decimals and " dB".
    static MStringT<60> GainUnitNameCallback(MGraphEditor* editor, double value);
    // Two decimals and " LU".
    static MStringT<60> VolumeLUUnitNameCallback(MGraphEditor* editor, double value);
    // The frequency whose base-10 logarithm the value is.
    static MStringT<60> LogFrequencyUnitNameCallback(MGraphEditor* editor, double value);
    // Seconds as milliseconds.
    static MStringT<60> TimeMSUnitNameCallback(MGraphEditor* editor, double value);
    // The X text, a line feed, the Y text.
    static MStringT<60> DefaultPositionNameCallback(MGraphEditor* editor, MVector2DT<double> const& position);
    // For an X unit of log10 of a frequency: the frequency, the note with
    // its cents, the Y text, one to a line.
    static MStringT<60> LogFrequencyWithNotePositionNameCallback(MGraphEditor* editor,
                                                                 MVector2DT<double> const& position);
    // Binds the view and the zoomer locks to state and lays out again.
    void SetZoomState(MZoomState& state);
    // No zoomers, axes or field edges; the grids stay.
    void MakePlain();
    // Invalidates the graph's overlay painter, or the whole editor.
    void InvalidateGraphImmediately(MGraph& graph);
    // A fraction of the whole range snapped to the nearest grid line of the
    // last paint (0 and 1 included); unchanged without grid lines.
    double SnapToGridX(double value);
    double SnapToGridY(double value);
    // One zoom step at point (editor pixels); axes bit 1 horizontal, bit 2
    // vertical. Over the axis areas only that axis zooms, lock or not.
    void ZoomIn(MVector2DT<int> point, int axes);
    void ZoomOut(MVector2DT<int> point, int axes);
    // The space left, above, right of and below the field (as x1, y1, x2,
    // y2).
    MRectT<int> CalculateSpaces() const;
    // The layout step: field, frame and overlay area, the zoomers shown and
    // given the view, every graph told.
    void ActualiseState();
    // The view as the zoomers show it, then Actualise and Zoomed of every
    // graph.
    void TakeViewFromZoomers();
    // The view fractions of a pixel (also outside the field); an axis of
    // one pixel maps to its view minimum.
    double FractionX(int x) const;
    double FractionY(int y) const;
    bool InField(MVector2DT<int> point) const;
    // The zoomers' change notification: takes the view from them.
    void OnZoom(MOnNotifyParams& params);

    void InitializeControl() override;
    void Actualise() override;
    void GetMinimalClientAreaSize(int& width, int& height) override;
    int DetectResizability() override { return 3; }
    bool HasHelpInfo() const override { return true; }
    void GetHelpInfo(MXmlItem& item) override;
    void PrepareGenerateDoc() override;
    void ForwardGenerateDoc(MDocumentationContext& context) override;
    int Event(MSystemEventParams const& event) override;
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    char SaveState(MXmlItem& item) override;
    void LoadState(MXmlItem& item) override;
    void Paint(MDrawer& drawer) override;

    // For graphs during their Paint: show text at the mouse in this paint
    // (the last call wins; nothing is drawn yet).
    void PaintCursorText(MDrawer& drawer, MStringT<60>& text, MColor color);
    // A text box at once, at the mouse (position x 0x7FFFFFFF) or at
    // position, kept in the field; an unset colour (alpha 0) becomes the
    // contrast of the shape colour and is written back.
    void PaintCursorTextImmediately(MDrawer& drawer, MStringT<60>& text, MColor& color,
                                    MVector2DT<int> const& position);
    // A framed text box in rect.
    void PaintText(MDrawer& drawer, MStringT<60>& text, MColor& textColor, MColor& boxColor, MFont& font,
                   MRectT<int> rect);
    // A rectangle of size at point, below and right of it (shifted by 20
    // standard units with the shifts), flipped above or left where it would
    // leave the field, never past the field's top or left edge.
    MRectT<int> GetRectInField(MVector2DT<int> const& point, MVector2DT<int> const& size, char shiftX, char shiftY);
    // The contrast colour of a colour: white for black, black from a
    // brightest channel of 128, else the channels raised to 255.
    static MColor Contrast(MColor color);

    bool HasFlag(Flag bit) const { return (flags & bit) != 0; }
    void SetFlag(Flag bit, bool on) { flags = on ? flags | bit : flags & ~std::uint32_t(bit); }

    MPointerList<MGraph, 0> graphs;
    MRectT<int> field{0, 0, -1, -1};
    MRectT<int> frame{0, 0, -1, -1};
    MRectT<int> overlayArea{0, 0, -1, -1};
    BoundDouble viewMinX{0.0};
    BoundDouble viewMaxX{1.0};
    BoundDouble viewMinY{0.0};
    BoundDouble viewMaxY{1.0};
    UnitCallback xUnitCallback = &PercentsUnitNameCallback;
    UnitCallback yUnitCallback = &PercentsUnitNameCallback;
    UnitCallback y2UnitCallback = &PercentsUnitNameCallback;
    PositionCallback positionCallback = &DefaultPositionNameCallback;
    MLayoutCorner* cornerLayout = nullptr;
    MZoomer* zoomerX = nullptr;
    MZoomer* zoomerY = nullptr;
    MAxisRenderer* xAxis = nullptr;
    MAxisRenderer* yAxis = nullptr;
    MAxisRenderer* y2Axis = nullptr;
    MAxisRenderer* xAxisOverride = nullptr;
    MAxisRenderer* yAxisOverride = nullptr;
    MAxisRenderer* y2AxisOverride = nullptr;
    MStaticList<double, 0> snapX;
    MStaticList<double, 0> snapY;
    char snapXReady = 0;
    char snapYReady = 0;
    double dragStartX = 0, dragStartY = 0, dragEndX = 0, dragEndY = 0;
    MSynchronizer* paintSynchronizer = nullptr;
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> OnPaint;
    std::uint32_t flags = 0xFBC;
    double rangeMinX = 0, rangeMaxX = 1, rangeMinY = 0, rangeMaxY = 1, range2MinY = 0, range2MaxY = 1;
    MVector2DT<int> cursorPos;
    int labelSpacingX = 60, labelSpacingY = 30;
    int subdivisionsX = 4, subdivisionsY = 4;
    MStringT<60> cursorText;
    MColor cursorTextColor = MColor(255, 255, 255, 255);
    MVector2DT<int> cursorTextPos{0x7FFFFFFF, 0x7FFFFFFF};

private:
    double Snap(MStaticList<double, 0>& list, char& ready, double value);
    void Zoom(MVector2DT<int> point, int axes, bool in);
    void ApplyZoomRectangle();
    void DragScroll(MVector2DT<int> point);
    int WheelAndKeys(MSystemEventParams const& event, MVector2DT<int> point);
    // The graph after the one at index that was just called: index + 1
    // while it is still there, else its old place (the list moved up).
    int NextIndex(int index, MGraph* called) const;
    struct PaintColors;
    void PaintAxes(MDrawer& drawer, PaintColors const& colors);
    void PaintDiagonals(MDrawer& drawer, PaintColors const& colors);
    // A pixel of a view fraction (the diagonals' and the zoom rectangle's
    // mapping), not yet truncated or rounded.
    double ColumnOf(double fx) const;
    double RowOf(double fy) const;
};
