#pragma once

#include "containers/MVector2D.h"

class MControl;

// Sizes between a host's editor view and the editor's window control. A
// host size is a control size divided by the factor (control units per
// host unit), each rounded to the nearest integer with a half going to the
// even neighbour. On X11 both sides count X pixels: the adapters pass
// HostFactor; the window system's DPI factor is the window's zoom, drawn by
// its style, not a unit of its own.
namespace MEditorSize
{
inline constexpr double HostFactor = 1.0;

// The nearest integer, a half to the even neighbour (whatever the thread's
// rounding mode).
int Nearest(double x);
// nearest(size / factor) for each side.
MVector2DT<int> ToHost(MVector2DT<int> size, double factor);
// nearest(size × factor) for each side.
MVector2DT<int> ToControl(MVector2DT<int> size, double factor);
// The size an editor reports when the host asks for it: ToHost, and a side
// of 4 or less becomes 0.
MVector2DT<int> Reported(MVector2DT<int> size, double factor);
// The window control's size as the host sees it: while collapsed, the
// larger of its width and its collapsed width and its collapsed height.
MVector2DT<int> OfWindow(MControl const& window);
} // namespace MEditorSize
