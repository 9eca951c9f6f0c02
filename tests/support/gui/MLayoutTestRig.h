#pragma once

#include "core/MControl.h"
#include "core/MWindowsModule.h"
#include "support/gui/MTestStyle.h"

#include <memory>
#include <ostream>

// Rectangles in test messages.
inline void PrintTo(MRectT<int> const& r, std::ostream* out)
{
    *out << "(" << r.x1 << ", " << r.y1 << ", " << r.x2 << ", " << r.y2 << ")";
}

// The rig of the layout tests: a window under a GUI module whose style is
// the test style with fixed spacings (DefLayoutSpace 2, DefGridLayoutSpace
// 3), a frame of 1 x 2 and standard units of 2 pixels, and controls made
// with the size, minimal size, ratio and border a case gives. Controls fill
// the cell a layout gives them (placement 16), so a control's rectangle is
// its cell less its effective layout border on each side, and every
// expected rectangle is a closed form.
namespace MLayoutTestRig
{
using V = MVector2DT<int>;
using R = MRectT<int>;
using CF = MControl::ControlFlag;
using WF = MControl::WindowFlag;

// A control whose content needs a fixed client size.
class Sized : public MControl
{
public:
    Sized(MControl& parent, V content) : MControl(parent, MStringT<60>("Sized")), content(content) {}
    void GetMinimalClientAreaSize(int& width, int& height) override
    {
        width = content.x;
        height = content.y;
    }
    V content;
};

// A plastic control twice as wide as it is high (client lengths).
class Plastic : public MControl
{
public:
    explicit Plastic(MControl& parent) : MControl(parent, MStringT<60>("Plastic")) { Set(CF::Plastic, true); }
    int GetPlasticClientSize(char axis, int size) override { return axis == 0 ? size / 2 : size * 2; }
};

// A control with a fixed answer to DetectResizability.
class Resizing : public MControl
{
public:
    Resizing(MControl& parent, int resizability)
        : MControl(parent, MStringT<60>("Resizing")), resizability(resizability)
    {
    }
    int DetectResizability() override { return resizability; }
    int resizability;
};

struct Rig
{
    static constexpr int Spacing = 2;
    static constexpr int GridSpacing = 3;

    Rig()
    {
        style.Metrics[MStyleMetrics::DefLayoutSpace] = Spacing;
        style.Metrics[MStyleMetrics::DefGridLayoutSpace] = GridSpacing;
        style.Border = {1, 2};
        style.StandardScale = 2;
        module.DefaultStyle = &style;
        root.Module = &module;
        window = std::make_unique<MControl>(root, MStringT<60>("Window"));
        window->Set(CF::AutoSize, false);
        window->Size = {400, 300};
    }

    // A control of the window with that size, ratio and border (the
    // effective border too), minimal size (0, 0), filling its cell.
    MControl& Control(V size, V ratio = {0, 0}, V border = {0, 0})
    {
        return Setup(*new MControl(*window, MStringT<60>("Control")), size, ratio, border);
    }

    static MControl& Setup(MControl& c, V size, V ratio, V border)
    {
        c.Size = size;
        c.LayoutRatio = ratio;
        c.LayoutBorder = c.EffectiveLayoutBorder = border;
        c.LayoutPlacement = 16;
        return c;
    }

    MTestStyle style;
    MWindowsModule module;
    MControl root;
    std::unique_ptr<MControl> window;
};

// A control's rectangle from its position and size.
inline R RectOf(MControl const& c)
{
    return {c.Position.x, c.Position.y, c.Position.x + c.Size.x - 1, c.Position.y + c.Size.y - 1};
}

// The cell a control filled: its rectangle with its effective border.
inline R CellOf(MControl const& c)
{
    R const r = RectOf(c);
    V const b = c.EffectiveLayoutBorder;
    return {r.x1 - b.x, r.y1 - b.y, r.x2 + b.x, r.y2 + b.y};
}
} // namespace MLayoutTestRig
