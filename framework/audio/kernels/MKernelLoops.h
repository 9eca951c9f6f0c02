#pragma once

// Loop drivers shared by the portable kernel builds. A kernel states its
// per-element formula once, as a generic lambda; the driver applies it to
// vectors (four floats or two doubles per step, two steps per turn where the
// count allows) and finishes the remainder element by element in ascending
// order. Because the vector operators are the plain IEEE lane operations,
// both paths give bit-identical results. Where a destination partly overlaps
// a source (shifted against it), the driver runs the element loop alone;
// identical arrays take the vector path, since every step reads its lanes
// before it writes.
//
// Only the kernel builds include this header.

#include "kernels/MSimd.h"

namespace MSimd
{

// The vector type and width that go with an element type.
template <typename T>
struct MLanesOf;
template <>
struct MLanesOf<float>
{
    using Type = MFloat4;
    static constexpr int width = 4;
};
template <>
struct MLanesOf<double>
{
    using Type = MDouble2;
    static constexpr int width = 2;
};

// The element indices first to first + width - 1 of one vector step, for
// formulas that depend on the index (ramps). The element loop passes a
// plain int instead.
template <int Width>
struct MLaneIndex
{
    int first;
};

// The ramp value start + i * step in double precision, rounded to float for
// the float lanes.
inline MFloat4 RampValue(double start, double step, MLaneIndex<4> index)
{
    const double i = static_cast<double>(index.first);
    return ToFloat4(MDouble2::Lanes(start + i * step, start + (i + 1.0) * step),
                    MDouble2::Lanes(start + (i + 2.0) * step, start + (i + 3.0) * step));
}
inline float RampValue(double start, double step, int index)
{
    return static_cast<float>(start + static_cast<double>(index) * step);
}
inline MDouble2 RampValueDouble(double start, double step, MLaneIndex<2> index)
{
    const double i = static_cast<double>(index.first);
    return MDouble2::Lanes(start + i * step, start + (i + 1.0) * step);
}
inline double RampValueDouble(double start, double step, int index)
{
    return start + static_cast<double>(index) * step;
}

template <typename T, typename... Sources>
inline bool AnyPartlyOverlaps([[maybe_unused]] const T* d, [[maybe_unused]] int n, const Sources*... sources)
{
    return (PartlyOverlaps(d, sources, n) || ...);
}

// d[i] = op(index, sources[i]...) with index an MLaneIndex on vector steps
// and an int on single elements.
template <typename T, typename Op, typename... Sources>
inline void MapIndexed(T* d, int n, Op op, const Sources*... sources)
{
    using Lanes = typename MLanesOf<T>::Type;
    constexpr int w = MLanesOf<T>::width;
    int i = 0;
    if (!AnyPartlyOverlaps(d, n, sources...))
    {
        for (; i + 2 * w <= n; i += 2 * w)
        {
            const Lanes first = op(MLaneIndex<w>{i}, Lanes::Load(sources + i)...);
            const Lanes second = op(MLaneIndex<w>{i + w}, Lanes::Load(sources + i + w)...);
            first.Store(d + i);
            second.Store(d + i + w);
        }
        for (; i + w <= n; i += w)
            op(MLaneIndex<w>{i}, Lanes::Load(sources + i)...).Store(d + i);
    }
    for (; i < n; ++i)
        d[i] = op(i, sources[i]...);
}

// d[i] = op(sources[i]...); a source may be d itself.
template <typename T, typename Op, typename... Sources>
inline void Map(T* d, int n, Op op, const Sources*... sources)
{
    MapIndexed(
        d, n, [&](auto, auto... values) { return op(values...); }, sources...);
}

// Two destinations of the same value: t = op(sources[i]...), then
// d1[i] = both(d1[i], t) and d2[i] = both(d2[i], t). d1 and d2 differ; either
// may be a source.
template <typename Op, typename Both, typename... Sources>
inline void MapTwo(float* d1, float* d2, int n, Op op, Both both, const Sources*... sources)
{
    int i = 0;
    if (!AnyPartlyOverlaps(d1, n, sources...) && !AnyPartlyOverlaps(d2, n, sources...) && !PartlyOverlaps(d1, d2, n))
    {
        for (; i + 4 <= n; i += 4)
        {
            const MFloat4 t = op(MFloat4::Load(sources + i)...);
            both(MFloat4::Load(d1 + i), t).Store(d1 + i);
            both(MFloat4::Load(d2 + i), t).Store(d2 + i);
        }
    }
    for (; i < n; ++i)
    {
        const float t = op(sources[i]...);
        d1[i] = both(d1[i], t);
        d2[i] = both(d2[i], t);
    }
}
} // namespace MSimd
