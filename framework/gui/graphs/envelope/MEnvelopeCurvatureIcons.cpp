/*
 * Draws a 48 x 48 mask for a segment kind by sampling a height function across the icon's columns
 * and joining the samples with lines. Draw picks the route: Stairs and Pulses are fixed corner
 * lists, while the other kinds go through Shape, which returns a height for t and leaves the
 * longer formulas to the helpers of the detail namespace. The helpers keep no state, so a kind can
 * be drawn alone and in any order.
 */
#include "graphs/envelope/MEnvelopeCurvatureIcons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "interpolation/MInterpolation.h"
#include "interpolation/MVector2D.h"
#include "mask/MAlphaMask.h"
#include "mask/MAlphaOp.h"

namespace MEnvelopeCurvatureIconsDetail
{
using P = MVector2DT<double>;
using T = MEnvelopeItemType;

constexpr double Left = 3.0;
constexpr double Bottom = 45.0;
// Used for both axes, so t = 1 with value 1 lies at (45, 3).
constexpr double Span = 42.0;

double Fraction(double value)
{
    return value - std::floor(value);
}

double FreeCurve(double t)
{
    // These control points give x(s) = 2s - s * s, so t, which is an x, must first be turned into
    // the parameter s: t = 0.75 belongs to s = 0.5 and height 0.55.
    MInterpolation::BezierQuadratic q;
    q.Initialize(P(0.0, 0.0), P(1.0, 0.6), P(1.0, 1.0));
    if (q.explicitForm)
        return (q.a * t + q.b) * t + q.c;
    double const s = std::sqrt(std::max(0.0, q.xCurvature * t + q.rootBase)) * q.inverseXCurvature + q.tOffset;
    return (q.a * s + q.b) * s + q.c;
}

double FourthOrder(MInterpolation::FourthOrder q, P p0, P p1, double t)
{
    q.MoveToRect(p0, p1);
    double const u = t + q.offset;
    return (((q.c4 * u + q.c3) * u + q.c2) * u + q.c1) * u + q.c0;
}

double DoubleFourthOrder(double t)
{
    MInterpolation::FourthOrder q;
    if (t < 0.5)
    {
        q.c4 = 0.9;
        q.c1 = 0.1;
        return FourthOrder(q, P(0.0, 0.0), P(0.5, 0.5), t);
    }
    // The first half turned by 180 degrees, 1 - f(1 - u) with f(u) = 0.9 u^4 + 0.1 u: both halves
    // run from 0 to 1 in their own square and meet at (0.5, 0.5).
    q.c4 = -0.9;
    q.c3 = 3.6;
    q.c2 = -5.4;
    q.c1 = 3.7;
    return FourthOrder(q, P(0.5, 0.5), P(1.0, 1.0), t);
}

double DoublePower(double t)
{
    double const s = t * 2.0;
    if (t >= 0.5)
        return 1.0 - 0.5 * std::pow(std::max(0.0, 1.0 - std::pow(s - 1.0, std::log10(2.0))), std::log2(10.0));
    constexpr double q = 6.578813478960581;
    return 0.5 - 0.5 * std::pow(std::max(0.0, 1.0 - std::pow(s, q)), 1.0 / q);
}

double SmoothCurve(double t)
{
    MInterpolation::Cubic q;
    // End slopes of 2 and 3 give 3 t^3 - 4 t^2 + 2 t, which is 0.375 at the middle.
    q.InitializeByDerivatives(P(0.0, 0.0), 2.0, P(1.0, 1.0), 3.0);
    return ((q.c3 * t + q.c2) * t + q.c1) * t + q.c0;
}

void Line(MAlphaMask& icon, P a, P b)
{
    icon.LineF(a, b, MAlphaOp::Add{});
}

void PolyLine(MAlphaMask& icon, P const* points, int count)
{
    for (int i = 1; i < count; ++i)
        Line(icon, points[i - 1], points[i]);
}

void Dot(MAlphaMask& icon, int x, int y)
{
    icon.FillCircle(MVector2DT<int>(x, y), 2, MAlphaOp::Add{});
}
} // namespace MEnvelopeCurvatureIconsDetail

double MEnvelopeCurvatureIcons::Shape(int type, double t)
{
    namespace D = MEnvelopeCurvatureIconsDetail;
    // Column offset from the stroke's start, in pixels.
    double const columns = t * D::Span;
    switch (type)
    {
    case D::T::Mode1:
        return t * t;
    case D::T::Mode2:
        return t * t * t * t;
    case D::T::Mode3:
    {
        double const p = std::exp(2.7);
        return 1.0 - std::pow(std::max(0.0, 1.0 - std::pow(t, p)), 1.0 / p);
    }
    case D::T::Free1:
        return D::FreeCurve(t);
    case D::T::Double1:
        return D::DoubleFourthOrder(t);
    case D::T::Double2:
        return D::DoublePower(t);
    case D::T::Smooth1:
    case D::T::Smooth2:
        return D::SmoothCurve(t);
    case D::T::Saw:
        return D::Fraction(columns / 14.0);
    case D::T::Triangles:
        // Five half periods fit into the 42 columns, here and for Sines, so both shapes reach 1 at
        // t = 1.
        return 1.0 - std::fabs(2.0 * D::Fraction(columns * 5.0 / 84.0) - 1.0);
    case D::T::Sines:
        return 0.5 + 0.5 * std::sin(columns * 5.0 * std::numbers::pi / 42.0 - std::numbers::pi / 2.0);
    default:
        return 0.0;
    }
}

void MEnvelopeCurvatureIcons::Draw(MAlphaMask& icon, int type)
{
    namespace D = MEnvelopeCurvatureIconsDetail;
    // Tested before Create, so an unknown kind leaves the icon as it was instead of cleared.
    if (type < 0 || type >= MEnvelopeItemType::Count)
        return;
    icon.Create(MVector2DT<int>(Size, Size));
    icon.Fill(0);
    if (type == D::T::Stairs)
    {
        D::P const points[] = {{3, 45},     {13.5, 45},    {13.5, 31.14}, {24, 31.14},
                               {24, 17.28}, {34.5, 17.28}, {34.5, 3},     {45, 3}};
        D::PolyLine(icon, points, 8);
        return;
    }
    if (type == D::T::Pulses)
    {
        D::P const points[] = {{3, 45}, {3, 3},    {13.5, 3},  {13.5, 45}, {24, 45},
                               {24, 3}, {34.5, 3}, {34.5, 45}, {45, 45},   {45, 3}};
        D::PolyLine(icon, points, 10);
        return;
    }
    D::P previous(D::Left, D::Bottom);
    for (int x = 4; x <= 44; ++x)
    {
        double const t = (x - D::Left) / D::Span;
        D::P const next(x, D::Bottom - D::Span * Shape(type, t));
        if (std::fabs(next.x - previous.x) < 1e-10 && std::fabs(next.y - previous.y) < 1e-10)
            continue;
        D::Line(icon, previous, next);
        previous = next;
    }
    bool const dotted = type == D::T::Mode1 || type == D::T::Mode2 || type == D::T::Mode3 || type == D::T::Double1 ||
                        type == D::T::Double2;
    if (dotted)
    {
        double const t = (24 - D::Left) / D::Span;
        // Column 24 is t = 0.5; for Mode1 the height 0.25 gives 34.5, cut to row 34.
        D::Dot(icon, 24, static_cast<int>(D::Bottom - D::Span * Shape(type, t)));
    }
    // Sampling stops at column 44, where this curve has risen only to about 0.08, so a last line
    // has to reach the corner.
    if (type == D::T::Mode3 && (std::fabs(previous.x - 45.0) >= 1e-10 || std::fabs(previous.y - 3.0) >= 1e-10))
        D::Line(icon, previous, D::P(45.0, 3.0));
    if (type == D::T::Free1)
        D::Dot(icon, 45, 37);
}

void MEnvelopeCurvatureIcons::Draw(MAlphaMask (&icons)[MEnvelopeItemType::Count])
{
    for (int type = 0; type < MEnvelopeItemType::Count; ++type)
        Draw(icons[type], type);
}
