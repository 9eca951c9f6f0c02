// The portable build of the interpolation-shape kernels.

#include "kernels/MInterpolationKernels.h"
#include "kernels/MShapeLoops.h"

using namespace MSimd;

namespace
{
namespace Shapes = MInterpolation;

// The shapes with their coefficients in the precision they compute in (S);
// T is the position type (S or its vector).
template <typename S>
struct Quadratic
{
    // Highest power first: a, b and c take c2, c1 and c0. S is float or double, and each
    // coefficient is rounded to it once, in the constructor.
    S a, b, c;
    explicit Quadratic(const Shapes::Quadratic& q) : a(S(q.c2)), b(S(q.c1)), c(S(q.c0)) {}
    template <typename T>
    T Value(T x) const
    {
        // Horner form, the same for one number and for a vector of them: with a = 2, b = 3, c = 1
        // and x = 4 it gives (8 + 3) * 4 + 1 = 45.
        return (a * x + b) * x + c;
    }
};

// Unlike Quadratic this has no S parameter: the fields stay as the shape stores them, so the float
// kernels run it through the widening loops and not the single-precision ones.
struct BezierQuadratic
{
    // A copy of the whole shape. The struct has no constructor, so the kernels build it with
    // BezierQuadratic{shape}.
    Shapes::BezierQuadratic q;
    template <typename T>
    T Value(T x) const
    {
        // The radicand is clamped at 0 (a NaN stays NaN).
        const T t = Sqrt(Max(T(0.0), q.xCurvature * x + q.rootBase)) * q.inverseXCurvature + q.tOffset;
        // The polynomial runs in t, not in x. Where the radicand was clamped, t is just tOffset,
        // so the curve holds one constant value there. With xCurvature = 4, rootBase = 0,
        // inverseXCurvature = 0.25 and tOffset = 0, x = 1 gives t = 2 * 0.25 = 0.5; a = 2, b = 1,
        // c = 3 then give (1 + 1) * 0.5 + 3 = 4.
        return (q.a * t + q.b) * t + q.c;
    }
};

struct Cubic
{
    Shapes::Cubic q;
    template <typename T>
    T Value(T x) const
    {
        return ((q.c3 * x + q.c2) * x + q.c1) * x + q.c0;
    }
};

struct FourthOrder
{
    Shapes::FourthOrder q;
    template <typename T>
    T Value(T x) const
    {
        // The coefficients are relative to the shifted position, so x itself must not enter the
        // polynomial below.
        const T u = x + q.offset;
        const T u2 = u * u;
        // The grouping is part of the result: another order of the same sum can round differently
        // in the last bits. With all five coefficients 1 and u = 2 it is (2 + 1) + 4 * ((2 + 1) +
        // 4) = 31, the same as 1 + 2 + 4 + 8 + 16.
        return (q.c1 * u + q.c0) + u2 * ((q.c3 * u + q.c2) + q.c4 * u2);
    }
};

// S is float for the single-piece float kernels and double everywhere else, including both kernels
// of the two-piece shape.
template <typename S>
struct Exponential
{
    S offset, scale, base, delta, p, q;
    // All six fields are rounded to S before any arithmetic, so a float build adds an already
    // rounded offset to x.
    explicit Exponential(const Shapes::Exponential& e)
        : offset(S(e.offset)), scale(S(e.scale)), base(S(e.base)), delta(S(e.delta)), p(S(e.p)), q(S(e.q))
    {
    }
    template <typename T>
    T Value(T x) const
    {
        // With offset = 0, scale = 0.5, p = 2, q = 1, base = 10 and delta = 4, x = 1 gives w =
        // 0.25 and the value 10 + 4 * (1 - 0.75) = 11. At x = 2, w reaches 1 and the value is base
        // + delta = 14; for a positive q, larger w keeps it there because of the clamp.
        const T w = Power((x + offset) * scale, p);
        // 1 - w is clamped at 0 before the second power (a NaN stays NaN).
        return base + delta * (S(1) - Power(Max(T(S(0)), S(1) - w), q));
    }
};

// A two-piece shape: the first piece strictly below the split.
template <typename Piece>
struct TwoPieces
{
    Piece first, second;
    // Kept in double and never rounded to float, so the piece is chosen at the exact stored split.
    double split;
    template <typename T>
    T Value(T x) const
    {
        // A single number evaluates just the piece it needs. A vector can hold positions from both
        // sides, so both pieces are computed for every lane and the unwanted result is dropped.
        // With split = 2, x = 1.5 takes the first piece and x = 2 the second; a scalar NaN
        // compares false and also goes to the second.
        if constexpr (std::is_arithmetic_v<T>)
            return x < split ? first.Value(x) : second.Value(x);
        else
            return Select(LessThan(x, T(split)), first.Value(x), second.Value(x));
    }
};

TwoPieces<FourthOrder> Pieces(const Shapes::DoubleFourthOrder& s)
{
    // The inner braces fill the q member of each FourthOrder, so the result owns copies of both
    // pieces.
    return {{s.first}, {s.second}, s.split};
}
TwoPieces<Exponential<double>> Pieces(const Shapes::DoubleExponential& s)
{
    // The constructor of Exponential is explicit, so the type has to be spelled out here; bare
    // braces as for FourthOrder would not compile.
    return {Exponential<double>(s.first), Exponential<double>(s.second), s.split};
}
} // namespace

// Quadratic: single precision in the float families.
void MInterpolation_Quadratic_GetIncreasing_Float_Default(const Shapes::Quadratic& shape, float* d, double start,
                                                          double step, int n)
{
    // The precision of the shape and the loop must match: Quadratic<float> goes with the Single
    // loops and Quadratic<double> with the Double ones. start and step stay double up to the loop.
    ShapeIncreasingSingle(Quadratic<float>(shape), d, start, step, n);
}
void MInterpolation_Quadratic_GetByIndices_Float_Default(const Shapes::Quadratic& shape, float* d, const float* x,
                                                         int n)
{
    ShapeByIndicesSingle(Quadratic<float>(shape), d, x, n);
}
void MInterpolation_Quadratic_GetIncreasing_Double_Default(const Shapes::Quadratic& shape, double* d, double start,
                                                           double step, int n)
{
    ShapeIncreasingDouble(Quadratic<double>(shape), d, start, step, n);
}
void MInterpolation_Quadratic_GetByIndices_Double_Default(const Shapes::Quadratic& shape, double* d, const double* x,
                                                          int n)
{
    ShapeByIndicesDouble(Quadratic<double>(shape), d, x, n);
}

// BezierQuadratic, Cubic, FourthOrder and the two-piece shapes: double
// precision in every family.
void MInterpolation_BezierQuadratic_GetIncreasing_Float_Default(const Shapes::BezierQuadratic& shape, float* d,
                                                                double start, double step, int n)
{
    ShapeIncreasingWidening(BezierQuadratic{shape}, d, start, step, n);
}
void MInterpolation_BezierQuadratic_GetByIndices_Float_Default(const Shapes::BezierQuadratic& shape, float* d,
                                                               const float* x, int n)
{
    ShapeByIndicesWidening(BezierQuadratic{shape}, d, x, n);
}
void MInterpolation_BezierQuadratic_GetIncreasing_Double_Default(const Shapes::BezierQuadratic& shape, double* d,
                                                                 double start, double step, int n)
{
    ShapeIncreasingDouble(BezierQuadratic{shape}, d, start, step, n);
}
void MInterpolation_BezierQuadratic_GetByIndices_Double_Default(const Shapes::BezierQuadratic& shape, double* d,
                                                                const double* x, int n)
{
    ShapeByIndicesDouble(BezierQuadratic{shape}, d, x, n);
}

void MInterpolation_Cubic_GetIncreasing_Float_Default(const Shapes::Cubic& shape, float* d, double start, double step,
                                                      int n)
{
    ShapeIncreasingWidening(Cubic{shape}, d, start, step, n);
}
void MInterpolation_Cubic_GetByIndices_Float_Default(const Shapes::Cubic& shape, float* d, const float* x, int n)
{
    ShapeByIndicesWidening(Cubic{shape}, d, x, n);
}
void MInterpolation_Cubic_GetIncreasing_Double_Default(const Shapes::Cubic& shape, double* d, double start, double step,
                                                       int n)
{
    ShapeIncreasingDouble(Cubic{shape}, d, start, step, n);
}
void MInterpolation_Cubic_GetByIndices_Double_Default(const Shapes::Cubic& shape, double* d, const double* x, int n)
{
    ShapeByIndicesDouble(Cubic{shape}, d, x, n);
}

void MInterpolation_FourthOrder_GetIncreasing_Float_Default(const Shapes::FourthOrder& shape, float* d, double start,
                                                            double step, int n)
{
    ShapeIncreasingWidening(FourthOrder{shape}, d, start, step, n);
}
void MInterpolation_FourthOrder_GetByIndices_Float_Default(const Shapes::FourthOrder& shape, float* d, const float* x,
                                                           int n)
{
    ShapeByIndicesWidening(FourthOrder{shape}, d, x, n);
}
void MInterpolation_FourthOrder_GetIncreasing_Double_Default(const Shapes::FourthOrder& shape, double* d, double start,
                                                             double step, int n)
{
    ShapeIncreasingDouble(FourthOrder{shape}, d, start, step, n);
}
void MInterpolation_FourthOrder_GetByIndices_Double_Default(const Shapes::FourthOrder& shape, double* d,
                                                            const double* x, int n)
{
    ShapeByIndicesDouble(FourthOrder{shape}, d, x, n);
}

void MInterpolation_DoubleFourthOrder_GetByIndices_Float_Default(const Shapes::DoubleFourthOrder& shape, float* d,
                                                                 const float* x, int n)
{
    ShapeByIndicesWidening(Pieces(shape), d, x, n);
}
void MInterpolation_DoubleFourthOrder_GetByIndices_Double_Default(const Shapes::DoubleFourthOrder& shape, double* d,
                                                                  const double* x, int n)
{
    ShapeByIndicesDouble(Pieces(shape), d, x, n);
}

// Exponential: single precision (fields, positions, power) in the float
// families; its increasing form writes the positions first.
void MInterpolation_Exponential_GetIncreasing_Float_Default(const Shapes::Exponential& shape, float* d, double start,
                                                            double step, int n)
{
    // Checked here because two passes follow, and neither should see an empty or negative count.
    if (n <= 0)
        return;
    // d first serves as the position array: start = 1, step = 0.5 and n = 3 leave 1, 1.5 and 2 in
    // it, which the next call replaces with curve values. The two calls cannot be swapped.
    MShapePositions(d, start, step, n);
    // Source and destination are the same array, which relies on the by-indices loop accepting
    // positions in place.
    ShapeByIndicesSingle(Exponential<float>(shape), d, d, n);
}
void MInterpolation_Exponential_GetByIndices_Float_Default(const Shapes::Exponential& shape, float* d, const float* x,
                                                           int n)
{
    ShapeByIndicesSingle(Exponential<float>(shape), d, x, n);
}
void MInterpolation_Exponential_GetIncreasing_Double_Default(const Shapes::Exponential& shape, double* d, double start,
                                                             double step, int n)
{
    if (n <= 0)
        return;
    MShapePositions(d, start, step, n);
    // In place as in the float form, but the positions waiting in d are doubles and lose nothing
    // to float rounding.
    ShapeByIndicesDouble(Exponential<double>(shape), d, d, n);
}
void MInterpolation_Exponential_GetByIndices_Double_Default(const Shapes::Exponential& shape, double* d,
                                                            const double* x, int n)
{
    ShapeByIndicesDouble(Exponential<double>(shape), d, x, n);
}

void MInterpolation_DoubleExponential_GetByIndices_Float_Default(const Shapes::DoubleExponential& shape, float* d,
                                                                 const float* x, int n)
{
    // Pieces builds double-precision exponentials, hence the widening loop. Results can therefore
    // differ in the last bits from the single-piece float kernel on the same piece.
    ShapeByIndicesWidening(Pieces(shape), d, x, n);
}
void MInterpolation_DoubleExponential_GetByIndices_Double_Default(const Shapes::DoubleExponential& shape, double* d,
                                                                  const double* x, int n)
{
    ShapeByIndicesDouble(Pieces(shape), d, x, n);
}
