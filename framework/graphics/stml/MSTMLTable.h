#pragma once

#include "stml/MSTMLItem.h"

// A table cell: a container with padding and border (standard pixels,
// together its inset m), a width (a percentage of the row's free width, 0
// an equal share of what the other cells leave; standard pixels; a style
// metric) or its natural width (autosize), and a vertical placement of its
// content. computedWidth is written by the row's layout.
class MSTMLTableCell : public MSTMLContainer
{
public:
    MSTMLTableCell();
    MSTMLItem* Duplicate() const override;
    int Prepare(MSTMLState& state, MVector2DT<int> size) override;
    int ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth) override;
    int ComputeTotallyMinimalWidth(MSTMLState& state) override;
    int ComputeTotallyMinimalHeight(MSTMLState& state) override;
    void Paint(MSTMLState& state, MRectT<int> rect, char inverted) override;
    // "width", "valign", "padding", "border", "autosize", "borderalpha",
    // then the item attributes.
    void ProcessAttributes(MAttributeList& attributes) override;

    // ConvertStandardX(padding) + ConvertStandardX(border).
    int Inset(MSTMLState& state) const;

    std::int32_t computedWidth = 0;
    MSTMLSize width;
    std::int16_t padding = 2;
    std::uint8_t borderalpha = 255;
    std::int16_t border = 0;
    std::int32_t valign = MVerticalObjectLayout::Top;
    std::uint8_t autosize = 0;
};

// A row of cells side by side ("tr", and the two-cell rows of "li"), with
// a minimum height, padding and border (standard pixels) and the gap
// between cells (device pixels). Every operation first fixes the widths of
// the autosized and fixed cells and hands out the shares of the Percent
// cells without a value.
class MSTMLTableRow : public MSTMLItem
{
public:
    MSTMLTableRow();
    ~MSTMLTableRow() override;
    MSTMLItem* Duplicate() const override;
    int Prepare(MSTMLState& state, MVector2DT<int> size) override;
    int ComputeMinimalHeight(MSTMLState& state, int width, int& usedWidth) override;
    int ComputeTotallyMinimalWidth(MSTMLState& state) override;
    int ComputeTotallyMinimalHeight(MSTMLState& state) override;
    void Paint(MSTMLState& state, MRectT<int> rect, char inverted) override;
    bool IsPlastic() const override;
    // "height", "padding", "border", "cellspaces", "borderalpha".
    void ProcessAttributes(MAttributeList& attributes) override;

    // The sum of the autosized and fixed cells' computed widths (an
    // autosized cell is its content's used width plus twice its inset
    // again: 4 m in all).
    int GetConstantWidthCellSum(MSTMLState& state);
    // The Percent cells' computed widths for a free width.
    void ComputePercentWidths(long long freeWidth);
    int Inset(MSTMLState& state) const;

    MList<MSTMLTableCell, 0> cells;
    MSTMLSize height;
    std::int16_t padding = 0;
    std::uint8_t borderalpha = 255;
    std::int16_t border = 0;
    std::int16_t cellspaces = 0;

private:
    // The fixed height of a row whose minimum is not a percentage, or -1.
    int FixedHeight(MSTMLState& state) const;
};
