#pragma once

#include <concepts>

// A rectangle by its corners: (x1, y1) top-left and (x2, y2) bottom-right,
// x to the right and y downwards. Over int both corners are inclusive (the
// width is x2 - x1 + 1) and the rectangle is empty when x2 < x1 or y2 < y1;
// (0, 0, -1, -1), the default, is the empty rectangle. Over double the
// corners are real positions. Functions that clip take a rectangle by
// reference and cut it in place. A plain value; any thread.
template <class T>
struct MRectT
{
    T x1 = 0;
    T y1 = 0;
    T x2 = -1;
    T y2 = -1;

    constexpr MRectT() = default;
    constexpr MRectT(T left, T top, T right, T bottom) : x1(left), y1(top), x2(right), y2(bottom) {}

    constexpr bool IsEmpty() const { return x2 < x1 || y2 < y1; }
    // The pixel counts of an inclusive integer rectangle (0 or less when it
    // is empty).
    constexpr T GetWidth() const requires std::integral<T> { return x2 - x1 + 1; }
    constexpr T GetHeight() const requires std::integral<T> { return y2 - y1 + 1; }

    friend constexpr bool operator==(MRectT const&, MRectT const&) = default;
};
