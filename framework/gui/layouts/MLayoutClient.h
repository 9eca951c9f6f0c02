#pragma once

#include "layouts/MLayoutSideBase.h"

// A client layout: lines its controls up over the whole free area, as a
// column (direction 1, MLayoutVertical) or a row (direction 0,
// MLayoutHorizontal), and uses the area up ((0, 0, -1, -1) is left). In a
// column a collapsed control takes its collapsed height and shares no
// ratio. The corner layout builds four of them, attached to no control,
// for its bands. Definitions build them through "vertical" and
// "horizontal". GUI thread.
class MLayoutClient : public MLayoutSideBase
{
public:
    explicit MLayoutClient(int direction);
    MLayoutClient(MControl& owner, int direction);

    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    void GetSizeOrMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                          int& gapLeft, int& gapTop, int& gapRight, int& gapBottom, SizeComputer& computer) override;
    // The visible controls' resizability, horizontally from those with a
    // ratio x, vertically from those with a ratio y.
    int DetectResizability() override;

    bool IsVertical() const { return direction == 1; }
};

class MLayoutVertical : public MLayoutClient
{
public:
    MLayoutVertical() : MLayoutClient(1) {}
    explicit MLayoutVertical(MControl& owner) : MLayoutClient(owner, 1) {}
    ~MLayoutVertical() override;
};

class MLayoutHorizontal : public MLayoutClient
{
public:
    MLayoutHorizontal() : MLayoutClient(0) {}
    explicit MLayoutHorizontal(MControl& owner) : MLayoutClient(owner, 0) {}
    ~MLayoutHorizontal() override;
};
