#pragma once

#include <cstdint>

#include "layouts/MLayout.h"

// A table of a fixed number of columns and as many rows as needed: every
// Add fills the next cell, left to right and then row by row. A control
// may span columns (SetHSpan, "hspan"; clipped at the row's end) and rows
// ("vspan"; it reserves nothing: a control added below is placed over the
// spanning one). Columns take the width of their widest control, ratio
// columns share what is left (each at least its widest control); rows take
// the height of their highest control, and with verticalFill ratio rows
// share the free height. The grid takes a strip off the top of the free
// area, as high as its rows, and returns the area below it and one row
// spacing. Row spacing is the style's DefLayoutSpace, column spacing its
// DefGridLayoutSpace, each plus layoutSpace; rows of no height take no
// spacing.
//
// Each control's column span and row span are the low and the high 16
// bits of its ExtraSpace. The row records of a pass are kept for the next
// one (ExecuteLayout works from those of the pass before), and the
// per-column figures of a pass live in the layout: a pass allocates
// nothing, and the layout grows only when rows or columns are added. The
// first 64 cells are held inside the object. Value, colour and oscillator
// editors, labelled knobs and value menus build grids in code;
// definitions through "grid" (one column until "columns" is read).
// GUI thread.
class MLayoutGrid : public MLayout
{
public:
    // A row as the last pass computed it: its height, and whether it holds
    // no visible single-row control that is not plastic.
    struct Row
    {
        int height = 0;
        std::uint8_t plasticOnly = 0;
        // The largest layout ratio y of the row's controls (pass scratch).
        int ratio = 0;
    };

    // A grid of columns columns (a negative count is taken as 0: no cell)
    // with one empty row. The third argument has no effect.
    explicit MLayoutGrid(MControl& owner, int columns = 1, int unused = 0);
    ~MLayoutGrid() override;

    // The base attributes, then "columns" (the cells are made anew, all
    // empty; the next Add keeps its position) and "verticalfill" (bit 0).
    // A grid of more than MaxDefinitionCells cells throws "The grid of the
    // GUI definition is too large.".
    void LoadDefinition(MXmlItem& element) override;
    // "hspan" (the control's column span, advancing the cells it covers)
    // and "vspan" (its row span); a span that would take the grid beyond
    // MaxDefinitionCells cells throws as LoadDefinition does.
    void LoadControlDefinition(MControl& control, MXmlItem& element) override;
    // The base removal, and the control's cell becomes empty.
    void UnregisterControl(MControl& control) override;
    // Puts control in the next cell (displacing the control there) with
    // both spans 1 and advances one cell; a grid without columns records
    // the control without a cell. A control held by a layout is first
    // taken out of it.
    void Add(MControl& control) override;
    // Column span = span; with advance, the span - 1 cells after the
    // control's are left empty.
    void SetHSpan(MControl& control, int span, char advance) override;
    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    void GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                          int& gapLeft, int& gapTop, int& gapRight, int& gapBottom, SizeComputer& computer) override;
    // Bit 0 from a visible control with ratio x that resizes horizontally;
    // bit 1, with verticalFill only, from one with ratio y that resizes
    // vertically.
    int DetectResizability() override;

    // Appends an empty row and moves to its first cell.
    void AddRow();
    // Leaves the next cell empty.
    void OmitOneField();

    // The spans a control keeps in its ExtraSpace (16 bits each, signed).
    static int GetColumnSpan(MControl const& control);
    static int GetRowSpan(MControl const& control);
    static void SetColumnSpan(MControl& control, int span);
    static void SetRowSpan(MControl& control, int span);

    // The most cells a definition may make a grid hold.
    static constexpr int MaxDefinitionCells = 1 << 16;

    int columns;
    int currentRow = 0;
    int currentColumn = 0;
    MStaticList<Row, 0> rows;
    // Row-major: the cell of row r and column c is c + r * columns; null
    // when empty.
    MPointerList<MControl, 64> cells;
    // Bit 0: ratio rows share the free height.
    std::uint8_t verticalFill = 0;

private:
    // The figures of one column in a pass.
    struct Column
    {
        long long width = 0;
        int ratio = 0;
        int coverage = 0;
        long long edge = 0;
        bool used = false;
    };

    MControl* CellAt(int row, int column) const { return cells[column + row * columns]; }
    bool Counted(int row, int column) const;
    // The cell's spans clipped at the row's end and at the last row.
    int SpanAt(int row, int column) const;
    int RowSpanAt(int row, int column) const;
    void Advance();
    void MakeCells();
    // Throws when a definition would make the grid hold more cells than
    // MaxDefinitionCells with that many columns and rows.
    static void CheckDefinitionSize(long long columns, long long rows);

    // The steps of ExecuteLayout, in its order: the columns' figures from
    // the single-column cells (whether a cell spans columns), the spanning
    // cells' widening, the rows' heights (whether a row holds plastic
    // controls only), the vertical fill of a height, the ratio columns'
    // share of a width, and the placing (the top of what is left below).
    bool MeasureColumnsToPlace();
    void WidenSpannedColumnsToPlace();
    bool MeasureRowsToPlace();
    void FillRowsToHeight(long long areaHeight, long long rowSpacing);
    void ShareWidthAmongRatioColumns(long long areaWidth, long long columnSpacing);
    long long PlaceCells(MRectT<int> area, long long rowSpacing, long long columnSpacing);
    // The steps of GetSizeOrMinSize, in its order: the rows' heights
    // (whether a cell is counted), the columns' figures from the
    // single-column cells (the columns in use, the narrowest and widest span
    // met), the spanning cells' widening and the ratio columns' proportion.
    bool MeasureRowsToSize(SizeComputer& computer);
    int MeasureColumnsToSize(SizeComputer& computer, int& smallestSpan, int& largestSpan);
    void WidenSpannedColumnsToSize(SizeComputer& computer, int smallestSpan, int largestSpan);
    void ProportionRatioColumns();
    // The rows of plastic controls only take their height from their
    // columns' widths; for the measuring and the placing alike.
    void MeasurePlasticOnlyRows();

    MStaticList<Column, 0> columnFigures;
};
