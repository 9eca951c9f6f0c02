#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "containers/MVector2D.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "geometry/MPolygon.h"
#include "graphs/axes/MAxisRenderer.h"
#include "graphs/envelope/MEnvelopeGraphBase.h"
#include "graphs/envelope/MEnvelopePresetBase.h"
#include "text/MString.h"
#include "threads/MLock.h"

// Shows one envelope in a graph editor: the curve (optionally filled down
// to the base level), the points, their smoothing rods and the curvature
// handles of the segments, with the hit tests, cursors, unit grid, help and
// window state that go with them. Every read of the envelope's points goes
// through its synchronizer; painting copies the envelope under it and draws
// the copy with the lock released. Main thread.
class MEnvelopeGraph : public MEnvelopePresetBaseT<MGraphWithRanges<MEnvelopeGraphBase>>
{
public:
    using Base = MEnvelopePresetBaseT<MGraphWithRanges<MEnvelopeGraphBase>>;
    using PointNameCallback = MStringT<60> (*)(MEnvelopeGraph*, MEnvelopeItem*);

    // What a contact holds (kind).
    enum Kind : std::int32_t
    {
        KindRectangle = 0,
        KindPoint = 1,
        KindSelection = 2,
        KindCurvature = 3,
        KindLine = 4,
        KindRodLeft = 5,
        KindRodRight = 6
    };

    // The drag state of one pointer (0 the mouse, 1-15 touch contacts).
    struct Contact
    {
        std::int32_t index = -1;
        std::int32_t kind = KindPoint;
        char changed = 0;
        MVector2DT<int> anchor{0, 0};
        char cursorHidden = 0;
        // Whether the contact holds anything (a rectangle or an object).
        bool Holds() const { return kind == KindRectangle || index >= 0; }
        // Idle: nothing held, no pending change, anchor at the origin.
        void Reset()
        {
            index = -1;
            kind = KindPoint;
            changed = 0;
            cursorHidden = 0;
            anchor = MVector2DT<int>(0, 0);
        }
    };
    static constexpr int ContactCount = 16;

    MEnvelopeGraph();
    ~MEnvelopeGraph() override;

    // Replaces the envelope by a new empty one that the graph owns.
    void CreateEnvelope();
    // Edits envelope from now on, owning it when owned is set; the next
    // paint compiles it.
    void SetEnvelope(MEnvelope& envelope, char owned);

    void GetRange(double& minX, double& maxX, double& minY, double& maxY) override;
    void Paint(MGraphEditor& editor, MDrawer& drawer) override;
    int Event(MGraphEditor& editor, MSystemEventParams const& event) override;
    int GetCursor(MGraphEditor& editor, MVector2DT<int> position, MCursor** cursor) override;
    void GetHelpInfo(MXmlItem& item) override;
    void Zoomed(MGraphEditor& editor) override;
    // The context window's page of the documentation (with the selected
    // points), unless the documentation mode is 2.
    void ForwardGenerateDoc(MGraphEditor& editor, MDocumentationContext& context) override;
    // The envelope in window state, only when the graph owns it: a module's
    // envelope lives in the module's own state.
    char SaveState(MXmlItem& item) override;
    void LoadState(MXmlItem& item) override;

    // The preset owner's envelope: the one edited, its synchronizer (null
    // without one), and after a load the change counter advanced and the
    // change event fired with item -1 (nothing without an envelope).
    MEnvelope* GetPresetEnvelope() override;
    MSynchronizer* GetPresetEnvelopeLock() override;
    void PresetEnvelopeLoaded() override;

    // Installs or removes the editor's unit grid overrides.
    void UpdateUnits(MGraphEditor& editor);

    // Hit tests at an editor pixel; wide doubles every radius (touch).
    // -1 when nothing is there.
    int PointAtPos(MGraphEditor& editor, char wide, MVector2DT<int> position);
    int PointCurvatureAtPos(MGraphEditor& editor, char wide, MVector2DT<int> position);
    int LineAtPos(MGraphEditor& editor, char wide, MVector2DT<int> position);
    int PointWidthAtPos(MGraphEditor& editor, char wide, MVector2DT<int> position, char& leftSide);

    // What the pointer means, in the order point, curvature handle,
    // smoothing rod, line; with skipLocked a locked point (a line: either
    // end) or one fixed in both axes passes to the next test. Kind and
    // index of the hit, or kind -1. Takes the envelope's lock.
    struct Hit
    {
        int kind = -1;
        int index = -1;
    };
    Hit HitTest(MGraphEditor& editor, char wide, MVector2DT<int> position, bool skipLocked);

    // Editing (all pixels in editor coordinates). Inserts a point at (x, y)
    // unless maxPoints are there, taking the settings of the point before
    // it, and makes the contact hold it; onLine keeps the curve's value when
    // the pointer is on the curve; dx (the stroke's step, last column minus
    // this one) drops the previous stroke point when it lies within half a
    // pixel of the line to the new one.
    void PutPoint(MGraphEditor& editor, int contact, int x, int y, int dx, char onLine);
    // Deletes the point at (x, y) unless only minPoints are left or it is
    // fixed or locked; true when it did.
    bool DeletePoint(MGraphEditor& editor, int contact, int x, int y);
    // Erasing stroke step from column lastX to x: deletes every point whose
    // column it passes that is neither fixed nor locked.
    void DeletePoints(MGraphEditor& editor, int contact, int x, int y, int lastX);
    // Drawing stroke step from column lastX to x at row y: fixed and locked
    // points in the swept columns take the row's value, the others give way
    // to one new stroke point.
    void ReplacePoints(MGraphEditor& editor, int contact, int x, int y, int lastX);
    // Reports the contact's edit: at once per point with notifyEachPoint,
    // else the change counter advances and the report waits for the
    // release. The second argument is not used.
    void SetChanged(Contact& contact, char unused);
    // What the context window of a right release at position works on, and
    // whether it may offer to insert points.
    void GetContextItems(MGraphEditor& editor, int contact, MVector2DT<int> position,
                         MPointerList<MEnvelopeItem, 0>& items, char& insertAllowed);

    // The curvature handle of segment in envelope values.
    void GetCurvaturePos(int segment, double& x, double& y);
    static void GetCurvaturePos(MEnvelope& envelope, MEnvelopeComputer& computer, int segment, double& x, double& y);
    // The selected points in list order, or all points when none is.
    void GetSelectedItems(MPointerList<MEnvelopeItem, 0>& items);

    // "In : {0}\nOut : {1}": the point's X and Y as gains of their squares.
    static MStringT<60> PointNameCallbackGainInOut(MEnvelopeGraph* graph, MEnvelopeItem* item);

    // Pixel of a value (not rounded).
    double PixelX(double x) const { return originX + (x + offsetX) * scaleX; }
    double PixelY(double y) const { return originY + (y + offsetY) * scaleY; }
    double ValueX(double px) const { return (px - originX) * invScaleX - offsetX; }
    double ValueY(double py) const { return (py - originY) * invScaleY - offsetY; }
    // Whether both axes have a range of some width (a stored range of none
    // shows and hits nothing).
    bool HasUsableRange() const;
    static bool HasUsableRange(MEnvelope const& envelope);

    MEnvelope* GetEnvelope() const { return envelope; }

    char ownsEnvelope = 0;
    char notifyEachPoint = 0;
    char fillArea = 0;
    Contact contacts[ContactCount];
    double selectionRect[4] = {0, 0, 0, 0};
    std::int32_t minPoints = 0;
    std::int32_t maxPoints = 2147483647;
    PointNameCallback pointNameCallback = nullptr;
    MEnvelopeComputer computer;
    std::int32_t stepCount = -1;
    double stepValues[32] = {};
    MLock lock;
    MAxisRendererIntegers xUnits;
    MAxisRendererIntegers yUnits;
    MPolygonT<MVector2DT<double>> fillPolygon;

private:
    // The snapshot the last paint drew.
    MEnvelope snapshot;

    // Painting steps, in Paint's drawing order (MEnvelopeGraph.cpp).
    struct PaintFrame;
    struct SelectionBox;
    // Copies the envelope under its lock into the snapshot and readies the
    // computer on it; false when there is nothing to draw.
    bool TakeSnapshot();
    // The frame's samples: the snapshot's curve at every column of its area.
    void SampleColumns(PaintFrame& frame);
    // The area between the curve and the base level (fillArea).
    void PaintFill(PaintFrame const& frame);
    // The curve, segment by segment.
    void PaintCurve(PaintFrame const& frame);
    // The rectangle a selecting drag spans, and the values it holds.
    SelectionBox PaintSelectionRectangle(MDrawer& drawer);
    // Every point's smoothing rod and dot, over the overlay area.
    void PaintPoints(PaintFrame const& frame, SelectionBox const& box);
    // The curvature handles of the curved segments.
    void PaintCurvatureHandles(PaintFrame const& frame);
    // The pointer's caption: what the held object or the point under the
    // pointer shows, handed to the editor.
    void ShowCursorText(MGraphEditor& editor);
    MStringT<60> PointText(MGraphEditor& editor, MEnvelopeItem& item);
    bool Immovable(MEnvelopeItem const& item) const;

    // Editing steps (MEnvelopeGraphEditing.cpp).
    int LeftPress(MGraphEditor& editor, int contact, MVector2DT<int> position, std::uint8_t modifiers);
    int LeftRelease(MGraphEditor& editor, int contact, std::uint8_t modifiers);
    int MiddleRelease(int contact);
    int DoubleClick(MGraphEditor& editor, int contact, MVector2DT<int> position);
    int Move(MGraphEditor& editor, int contact, MVector2DT<int> position, std::uint8_t modifiers);
    int Wheel(MGraphEditor& editor, int contact, MVector2DT<int> position, int amount, std::uint8_t modifiers);
    int KeyUp(MGraphEditor& editor, int key, std::uint8_t modifiers);
    // The drag of the held object by one move, under the envelope's lock.
    void Drag(MGraphEditor& editor, Contact& contact, MVector2DT<int> position, std::uint8_t modifiers);
    void DragPoint(MGraphEditor& editor, Contact& contact, MVector2DT<int> position, std::uint8_t modifiers);
    void DragCurvature(Contact& contact, MVector2DT<int> position, std::uint8_t modifiers);
    void DragLine(MGraphEditor& editor, Contact& contact, MVector2DT<int> position, std::uint8_t modifiers);
    void DragRod(Contact& contact, MVector2DT<int> position);
    // The X (Y) value of a pixel passed through the editor's grid.
    double SnapX(MGraphEditor& editor, double value) const;
    double SnapY(MGraphEditor& editor, double value) const;
    // The change report: the counter advanced, the change event fired with
    // item (-1: the whole envelope). Takes the lock only to advance.
    void Report(int item);
    // Sends the report a contact still owes and clears it.
    void FlushPending(Contact& contact);
};
