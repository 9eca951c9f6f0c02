#pragma once

#include <vector>

#include "controls/MPanel.h"

class MDrawer;

// A panel that arranges its children in a grid of columns and rows with a
// draggable separator bar between neighbours. Each column and row has a
// size in pixels (before the first layout a relative weight) and a minimal
// size from the controls in it; every layout shares the client space out in
// proportion to the sizes, so saved sizes act as proportions in a splitter
// of another size. Dragging a separator moves space between its two
// neighbours, each kept at least at its minimum. Main thread.
class MSplitter : public MPanel
{
public:
    struct Cell
    {
        int MinimalWidth = 1;
        int MinimalHeight = 1;
        // Borrowed: the splitter's own child, or null.
        MControl* Control = nullptr;
    };
    struct RowCol
    {
        double Size = 0;
        int MinimalSize = 1;
    };

    MSplitter(MControl& parent, MStringT<60> const& id, char background);
    ~MSplitter() override;

    // MControl's, then "background", "columns" (1), "rows" (1); the children
    // fill the cells row by row.
    void LoadDefinition(MXmlItem& item) override;
    void GetMinimalClientAreaSize(int& width, int& height) override;
    int DetectResizability() override;
    // Shares the space and lays the cells' controls out.
    void InitializeControl() override;
    // The separator bars through the style.
    void Paint(MDrawer& drawer) override;
    bool HasHelpInfo() const override;
    int Event(MSystemEventParams const& event) override;
    // "size" over a crossing, "arrowlr" over a column separator, "arrowud"
    // over a row separator.
    int GetCursor(MVector2DT<int> position, MCursor** cursor) override;
    // MControl's, then "row0".. and "columns0".. as doubles.
    char SaveState(MXmlItem& item) override;
    // MControl's, then the sizes; a NaN, infinite or negative size is
    // ignored. No layout until the next initialisation.
    void LoadState(MXmlItem& item) override;

    // x columns, y rows; what remains keeps its values.
    void SetCount(MVector2DT<int> const& count);
    // x column, y row; an unsized column or row takes the control's layout
    // ratio as its weight.
    void SetCell(MVector2DT<int> const& cell, MControl* control);
    // The separators under (x, y) (the splitter's coordinates): column and
    // row index, -1 for none; grab records the offset into the separator.
    void GetSplitterIndices(int x, int y, int& column, int& row, char grab);
    void ComputeMinimalSizes();
    static void DistributeSpace(int space, std::vector<RowCol>& list);

    int ColumnGap();
    int RowGap();
    Cell& At(int column, int row) { return Cells[std::size_t(row) * Columns.size() + std::size_t(column)]; }

    // Row-major, Rows.size() x Columns.size().
    std::vector<Cell> Cells;
    std::vector<RowCol> Rows;
    std::vector<RowCol> Columns;
    int DraggedColumn = -1;
    int DraggedRow = -1;
    int GrabX = 0;
    int GrabY = 0;
    int SeparatorMargin = 2;

private:
    int Metric(int which);
    void Relayout();
};
