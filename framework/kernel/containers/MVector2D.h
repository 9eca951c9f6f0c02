#pragma once

// A point, a size or an offset in the plane: the curve shapes take their end
// and control points as MVector2DT<double>, the graphics code its pixel
// positions and sizes as MVector2DT<int> and sample points as
// MVector2DT<float> or MVector2DT<double>. A plain value; copy it freely,
// any thread.
template <class T>
struct MVector2DT
{
    T x = T();
    T y = T();

    constexpr MVector2DT() = default;
    constexpr MVector2DT(T px, T py) : x(px), y(py) {}

    friend constexpr bool operator==(const MVector2DT&, const MVector2DT&) = default;
};
