#pragma once

#include "geometry/MSide.h"
#include "layouts/MLayoutSideBase.h"

// A side layout: cuts a strip off one edge of the free area (MSide::Left,
// Right, Top or Bottom) as thick as its thickest visible control (twice
// its effective layout border included), lines its controls up inside it
// (a top or bottom strip is a row, a left or right strip a column) and
// returns the area beyond the strip and one spacing. Every control gets a
// cell of the strip's full thickness and aligns itself inside it; a single
// visible control takes the whole strip. A strip whose controls are all
// hidden takes nothing, not even the spacing. A side outside 0-3 throws
// "Invalid side-layout direction." once the layout holds a control.
// Dialogs build it in code (then Add each control); definitions through
// "left", "right", "top" and "bottom". GUI thread.
class MLayoutSide : public MLayoutSideBase
{
public:
    MLayoutSide(MControl& owner, MSide::Enum side);

    void LoadControlDefinition(MControl& control, MXmlItem& element) override;
    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    void GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                          int& gapLeft, int& gapTop, int& gapRight, int& gapBottom, SizeComputer& computer) override;
    // A single visible plastic control first gets, as its minimal
    // thickness, what its proportion asks for along the owner's minimal
    // client size.
    void GetMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                    int& gapLeft, int& gapTop, int& gapRight, int& gapBottom) override;
    // Top, bottom: 1 when a visible control with ratio x resizes
    // horizontally; left, right: 2 when one with ratio y resizes
    // vertically.
    int DetectResizability() override;

private:
    // Throws for a side outside 0-3.
    void CheckSide() const;
    bool IsColumn() const { return direction == MSide::Left || direction == MSide::Right; }
    // The only control when it is the one control, visible and plastic.
    MControl* OnlyPlasticControl() const;
};

class MLayoutLeft : public MLayoutSide
{
public:
    explicit MLayoutLeft(MControl& owner) : MLayoutSide(owner, MSide::Left) {}
    ~MLayoutLeft() override;
};

class MLayoutRight : public MLayoutSide
{
public:
    explicit MLayoutRight(MControl& owner) : MLayoutSide(owner, MSide::Right) {}
    ~MLayoutRight() override;
};

class MLayoutTop : public MLayoutSide
{
public:
    explicit MLayoutTop(MControl& owner) : MLayoutSide(owner, MSide::Top) {}
    ~MLayoutTop() override;
};

class MLayoutBottom : public MLayoutSide
{
public:
    explicit MLayoutBottom(MControl& owner) : MLayoutSide(owner, MSide::Bottom) {}
    ~MLayoutBottom() override;
};
