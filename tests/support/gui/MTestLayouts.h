#pragma once

#include "containers/MList.h"
#include "layouts/MLayout.h"

#include <string>
#include <vector>

class MControl;

// Two small layouts for GUI tests and benchmarks of the control tree, so
// that every rectangle they give is a closed form:
// - MTestStripLayout stacks its visible controls from the top of the area
//   it gets, each in a strip as wide as the area and as high as the
//   control's minimal height plus twice its effective layout border, Space
//   pixels apart, and leaves what lies below the last strip and its space.
//   Its needs: the strips and their spaces in the used height, the widest
//   control (with its borders) as the inner minimal width, Space as the top
//   gap.
// - MTestFillLayout lays every visible control over the whole area and
//   leaves nothing ((0, 0, -1, -1)). Its needs: the largest control (with
//   its borders) as the inner minimal size.
// Both append themselves to the owner's layouts, mark their controls as
// laid out (Layout, IsClientControl) and unmark them when they go; both
// answer Resizability and count how often they were asked, and, when Log is
// set, write each execution there as "name x1,y1,x2,y2".
class MTestLayout : public MLayout
{
public:
    MTestLayout(MControl& owner, char const* name);
    ~MTestLayout() override;

    void Add(MControl& control) override;
    void Delete(MControl& control) override;
    int DetectResizability() override;

    std::string Name;
    MPointerList<MControl, 0> Controls;
    int Resizability = 0;
    int ResizabilityAsked = 0;
    std::vector<std::string>* Log = nullptr;

protected:
    void Record(MRectT<int> const& area);
};

class MTestStripLayout : public MTestLayout
{
public:
    MTestStripLayout(MControl& owner, char const* name, int space);
    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    void GetMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                    int& gapLeft, int& gapTop, int& gapRight, int& gapBottom) override;

    int Space;
};

class MTestFillLayout : public MTestLayout
{
public:
    MTestFillLayout(MControl& owner, char const* name);
    MRectT<int> ExecuteLayout(MControl& owner, MRectT<int> area) override;
    void GetMinSize(MControl& owner, int& usedWidth, int& usedHeight, int& innerMinWidth, int& innerMinHeight,
                    int& gapLeft, int& gapTop, int& gapRight, int& gapBottom) override;
};
