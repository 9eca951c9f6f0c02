#pragma once

#include <cstdint>

#include "layouts/MLayout.h"

// The engine of the side layouts (a strip along one edge of the free area)
// and the client layouts (a row or a column over the whole free area): it
// measures a row (axis 0: controls side by side, left to right, along
// their widths) or a column (axis 1: top to bottom, along their heights),
// finds the smallest length that satisfies their ratios, and places them
// one after the other with the spacing and each control's extra space:
// fixed controls (ratio 0, in a column also collapsed ones) keep their
// size, plastic ones take the length their proportion asks for, ratio
// controls share what is left (each of the rest in turn, so the last one
// gets the rounding remainder), capped by their maximal size (or, when
// they are not resizable, their minimal size). A reversed layout places
// from the end edge backwards, starting with the last control. Hidden
// controls take nothing. GUI thread; allocates nothing.
class MLayoutSideBase : public MLayout
{
public:
    // Unattached (the corner layout's bands) or appended to owner's
    // layouts; direction is the side (MSide::Enum) of a side layout, 1
    // (vertical) or 0 (horizontal) for a client layout.
    explicit MLayoutSideBase(int direction);
    MLayoutSideBase(MControl& owner, int direction);

    // "space": the control's extra space, left after it.
    void LoadControlDefinition(MControl& control, MXmlItem& element) override;

    // Measures the visible controls along Axis for the cross length cross:
    // the sum of the ratios, the fixed lengths (each with the spacing and
    // the extra space after it), and the lengths of the plastic controls
    // with and without a ratio (each stored as that control's size along
    // Axis). Returns the number of visible controls.
    template <int Axis>
    int CalculateLayoutTotalSize(int& ratioSum, int& fixedSum, int& plasticRatioSum, int& plasticFixedSum, int cross,
                                 SizeComputer& computer);
    // The smallest length along Axis in which every ratio control gets at
    // least its computed length: fixedLength plus the largest length *
    // ratioSum / ratio, less the spacing after the last control.
    template <int Axis>
    int DistributeRatio(int fixedLength, int ratioSum, SizeComputer& computer);
    // Places the visible controls along Axis in area (a single one takes
    // the whole area); fixedTotal is what the fixed controls and the
    // spacings take, ratioSum the ratios that share the rest.
    template <int Axis>
    void AccomplishLayout(MRectT<int> area, int fixedTotal, int ratioSum);
    // The thickness of a strip of the visible controls: their largest width
    // (widths true) or height. False, with thickness left as it is, when
    // no control is visible.
    bool GetThickness(bool widths, SizeComputer& computer, int& thickness);

    // Bit 0: place from the end edge backwards.
    std::uint8_t reversed = 0;
    int direction;
};

extern template int MLayoutSideBase::CalculateLayoutTotalSize<0>(int&, int&, int&, int&, int, SizeComputer&);
extern template int MLayoutSideBase::CalculateLayoutTotalSize<1>(int&, int&, int&, int&, int, SizeComputer&);
extern template int MLayoutSideBase::DistributeRatio<0>(int, int, SizeComputer&);
extern template int MLayoutSideBase::DistributeRatio<1>(int, int, SizeComputer&);
extern template void MLayoutSideBase::AccomplishLayout<0>(MRectT<int>, int, int);
extern template void MLayoutSideBase::AccomplishLayout<1>(MRectT<int>, int, int);
