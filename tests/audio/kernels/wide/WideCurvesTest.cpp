// The wide builds of the envelope segment and interpolation shape families
// (kernels/wide/MEnvelopeKernels_Wide.cpp, MInterpolationKernels_Wide.cpp),
// whose records the generic invoker cannot make: every family against its
// portable build over a table of records, positions in [-4, 4] and special
// positions, counts that take every path of the walk, in place and not;
// _AVX512 equal to _AVX2 bit for bit; and the shapes' worked values.
//
// The polynomial shapes, Linear, Stairs, Pulses, Saw and Triangles give the
// portable build's bits. Sines follow within 2e-6 of the amplitude (float)
// or 1e-12 (double) where the phase stays within 1e4; the float Exponential
// within 2e-6 of the rise where its base u is not negative (a negative base
// is NaN in a lane and powf's value singly), the double one and the pair of
// exponentials within 1e-12.

#include "kernels/MEnvelopeKernels.h"
#include "kernels/MInterpolationKernels.h"
#include "kernels/wide/WideProbe.h"
#include "kernels/wide/WideTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace WideCurvesTestFile
{

namespace
{
namespace Shapes = MInterpolation;

// How closely a family's wide builds follow its portable build.
enum class Agreement
{
    Bits,        // the same bits (NaN matches NaN)
    Sine,        // the lane sine: within 2e-6 (float) or 1e-12 (double) of the amplitude, phases within 1e4
    Exponential, // the lane power: within 2e-6 of the rise (double: 1e-12), where u >= 0
    Pair         // the pair of exponentials, in double: within 1e-12 of the rise, where u >= 0
};

// One family: runs build b on positions (by index, x may be d) or a ramp.
struct Family
{
    // Labels the failure messages; no choice in the tests depends on it.
    std::string name;
    // Must match the element type behind run: RunBuild allocates double or float buffers by this
    // flag, and run casts the void pointers back to that type without a check.
    bool isDouble = false;
    // True when run makes its own positions from start and step and ignores x; false when it reads
    // x and ignores start and step. The main test picks its variants and computes each element's
    // position by this flag.
    bool increasing = false;
    Agreement agreement = Agreement::Bits;
    // Number of valid values of r. The comparable functions and Agree index Items(),
    // Exponentials() or DoubleExponentials() with the same r, so a family must be built on the
    // table that its agreement looks up.
    int records = 0;
    // record r, build b; d and x are float* or double*.
    std::function<bool(int r, int b)> has;
    // Here b is 0 for the portable build, 1 for _AVX2 and 2 for _AVX512. Neither r nor b is
    // range-checked.
    std::function<void(int r, int b, void* d, const void* x, double start, double step, int n)> run;
    // Whether element value at position x must be compared (Sine / Exponential limits).
    std::function<bool(int r, double x)> comparable;
};

// The records of each kind: ordinary ones, and ones with their edge values.
MEnvelopeComputerItemData Item(double a, double b, double c, double d, double e)
{
    // What a slot means depends on the kind that reads it. Slot 0 is the origin and slot 1 the
    // base, first level or midline in the worked tests; the rate is slot 3 for Stairs and Saw but
    // slot 4 for Pulses, Triangles and Sines, while Stairs takes its height from slot 4. One item
    // can therefore feed several kinds, as Items() does.
    MEnvelopeComputerItemData item{};
    item.parameters[0] = a;
    item.parameters[1] = b;
    item.parameters[2] = c;
    item.parameters[3] = d;
    item.parameters[4] = e;
    return item;
}
const std::vector<MEnvelopeComputerItemData>& Items()
{
    // Static, because the families keep a reference to this vector in their run lambdas and use it
    // long after Families() has returned. The other record tables are static for the same reason.
    static const std::vector<MEnvelopeComputerItemData> items = {
        Item(0.0, 1.0, 0.5, 3.0, 2.0), Item(-1.25, -0.3, 2.75, 0.7, 5.5), Item(0.1, 0.2, 0.3, 1e-3, 7.0),
        Item(2.0, 1e3, -1e3, 4.0, 0.125)};
    return items;
}
const std::vector<Shapes::Quadratic>& Quadratics()
{
    // The first field is the coefficient of x^2, as square{1, 0, 0} in ShapesKeepTheirEdgeValues
    // shows. The last record mixes 1e6 and -1e6, whose terms nearly cancel near x = 1 and so make
    // a different rounding of the steps visible.
    static const std::vector<Shapes::Quadratic> q = {{0.5, -1.25, 3.0}, {-3.0, 1e-3, 0.1}, {1e6, 1.0, -1e6}};
    return q;
}
const std::vector<Shapes::Cubic>& Cubics()
{
    static const std::vector<Shapes::Cubic> q = []
    {
        Shapes::Cubic a{}, b{};
        a.c3 = 0.25, a.c2 = -1.0, a.c1 = 0.5, a.c0 = 2.0;
        b.c3 = -7.0, b.c2 = 3.5, b.c1 = -1e-4, b.c0 = 1e3;
        return std::vector<Shapes::Cubic>{a, b};
    }();
    return q;
}
const std::vector<Shapes::FourthOrder>& FourthOrders()
{
    static const std::vector<Shapes::FourthOrder> q = []
    {
        // The curve is c0 + u * (c1 + u * (c2 + u * (c3 + u * c4))) with u = x + offset. For the
        // first record u is 0 at x = 0.5, so the value there is c0 = -3.
        Shapes::FourthOrder a{}, b{};
        a.offset = -0.5, a.c4 = 0.125, a.c3 = -1.0, a.c2 = 0.75, a.c1 = 2.0, a.c0 = -3.0;
        b.offset = 3.25, b.c4 = -2.0, b.c3 = 0.5, b.c2 = 1e-3, b.c1 = -1.0, b.c0 = 0.25;
        return std::vector<Shapes::FourthOrder>{a, b};
    }();
    return q;
}
const std::vector<Shapes::DoubleFourthOrder>& DoubleFourthOrders()
{
    static const std::vector<Shapes::DoubleFourthOrder> q = []
    {
        Shapes::DoubleFourthOrder a{}, b{};
        // The two records swap the pieces, so each curve is tried on both sides of a split. The
        // split 0.5 is also one of the special positions, which puts elements exactly on the
        // boundary.
        a.first = FourthOrders()[0], a.second = FourthOrders()[1], a.split = 0.5;
        b.first = FourthOrders()[1], b.second = FourthOrders()[0], b.split = -2.0;
        return std::vector<Shapes::DoubleFourthOrder>{a, b};
    }();
    return q;
}
const std::vector<Shapes::BezierQuadratic>& Beziers()
{
    static const std::vector<Shapes::BezierQuadratic> q = []
    {
        // inverseXCurvature is stored beside xCurvature and has to be kept its reciprocal by hand:
        // 1 / 2.0 = 0.5 and 1 / -0.75 = -4/3. The first record is also used at x = -3 in
        // ShapesKeepTheirEdgeValues, where its radicand must stay negative.
        Shapes::BezierQuadratic a{}, b{};
        a.a = 1.5, a.b = -0.5, a.c = 0.25, a.xCurvature = 2.0, a.rootBase = 1.0, a.inverseXCurvature = 0.5,
        a.tOffset = -0.25;
        b.a = -3.0, b.b = 2.0, b.c = 1.0, b.xCurvature = -0.75, b.rootBase = 0.5, b.inverseXCurvature = -4.0 / 3.0,
        b.tOffset = 0.5;
        return std::vector<Shapes::BezierQuadratic>{a, b};
    }();
    return q;
}
const std::vector<Shapes::Exponential>& Exponentials()
{
    static const std::vector<Shapes::Exponential> q = []
    {
        // The value is base + delta * (1 - (1 - u^p)^q) with u = (x + offset) * scale. Record b
        // has u = (x + 1) / 2, negative below x = -1 and above 1 past x = 1, so it reaches both
        // ends of the range. Record c has p = q = 1, which reduces the curve to base + delta * u.
        Shapes::Exponential a{}, b{}, c{};
        // u = (x + 4) / 8 runs over [0, 1] for x in [-4, 4].
        a.offset = 4.0, a.scale = 0.125, a.base = 0.25, a.delta = 1.5, a.p = 2.5, a.q = 0.4;
        b.offset = 1.0, b.scale = 0.5, b.base = -1.0, b.delta = -2.0, b.p = 0.3, b.q = 1.0 / 0.3;
        c.offset = 4.0, c.scale = 0.125, c.base = 3.0, c.delta = 0.5, c.p = 1.0, c.q = 1.0;
        return std::vector<Shapes::Exponential>{a, b, c};
    }();
    return q;
}

const std::vector<Shapes::DoubleExponential>& DoubleExponentials()
{
    static const std::vector<Shapes::DoubleExponential> q = []
    {
        Shapes::DoubleExponential a{}, b{};
        // With these pieces and splits u stays at or above 0 across [-4, 4]. In the first record
        // the piece with u = (x + 1) / 2 begins at 0.5, where u is already 0.75. PairComparable
        // therefore drops just far negative specials such as -3e9.
        a.first = Exponentials()[0], a.second = Exponentials()[1], a.split = 0.5;
        b.first = Exponentials()[2], b.second = Exponentials()[0], b.split = -1.0;
        return std::vector<Shapes::DoubleExponential>{a, b};
    }();
    return q;
}

// The start and step are double for the float builds too; T sets the output type alone.
template <typename Record, typename T>
using IncreasingFn = void (*)(const Record&, T*, double, double, int);
template <typename Record, typename T>
using ByIndicesFn = void (*)(const Record&, T*, const T*, int);

// Wraps three builds of one signature, in the order portable, _AVX2, _AVX512, so that families of
// different record types fit in one list. The records are captured by reference and must outlive
// the Family: pass one of the static tables, not a temporary. The comparable member is left empty
// here and filled in by Families().
template <typename Record, typename T>
Family ByIndices(std::string name, const std::vector<Record>& records, ByIndicesFn<Record, T> p,
                 ByIndicesFn<Record, T> a, ByIndicesFn<Record, T> w, Agreement agreement = Agreement::Bits)
{
    Family f;
    f.name = std::move(name);
    f.isDouble = std::is_same_v<T, double>;
    f.agreement = agreement;
    f.records = static_cast<int>(records.size());
    const ByIndicesFn<Record, T> builds[3] = {p, a, w};
    // Availability belongs to the family, not to a record, so the record index is ignored.
    f.has = [=](int, int b)
    {
        return builds[b] != nullptr;
    };
    // The lambda copies the array of function pointers but refers to the records. Start and step
    // are unnamed because this kind takes its positions from x.
    f.run = [=, &records](int r, int b, void* d, const void* x, double, double, int n)
    {
        builds[b](records[r], static_cast<T*>(d), static_cast<const T*>(x), n);
    };
    return f;
}
// The counterpart of ByIndices for builds that step through start, start + step and so on. The
// same order of builds and the same lifetime of the records apply.
template <typename Record, typename T>
Family Increasing(std::string name, const std::vector<Record>& records, IncreasingFn<Record, T> p,
                  IncreasingFn<Record, T> a, IncreasingFn<Record, T> w, Agreement agreement = Agreement::Bits)
{
    Family f;
    f.name = std::move(name);
    f.isDouble = std::is_same_v<T, double>;
    f.increasing = true;
    f.agreement = agreement;
    f.records = static_cast<int>(records.size());
    const IncreasingFn<Record, T> builds[3] = {p, a, w};
    f.has = [=](int, int b)
    {
        return builds[b] != nullptr;
    };
    // The positions argument is dropped, so in-place runs have no meaning for these families and
    // the main test does not ask for them.
    f.run = [=, &records](int r, int b, void* d, const void*, double start, double step, int n)
    {
        builds[b](records[r], static_cast<T*>(d), start, step, n);
    };
    return f;
}

// Expands to three arguments in the order that ByIndices and Increasing expect. Inside the family
// macros the kernel name is pasted together first and the suffixes are added when the result is
// scanned again.
#define DRIFT_BUILDS(name) &name##_Default, &name##_AVX2, &name##_AVX512

bool SinesComparable(int r, double x)
{
    const auto& p = Items()[r].parameters;
    return std::isfinite(x) && std::fabs((x - p[0]) * p[4]) <= 1e4;
}
// Written as "not below 0" rather than "at least 0" so that a NaN position counts as comparable
// and both builds must then give NaN. For record 1, x = -2.5 gives u = -0.75 and is skipped, while
// x = -1 gives u = 0 and is compared.
bool ExponentialComparable(int r, double x)
{
    const Shapes::Exponential& e = Exponentials()[r];
    return !((x + e.offset) * e.scale < 0.0);
}

// Picks the piece by the rule the worked values check, the second from the split on, and tests u
// of that piece alone. A NaN position fails x < split, takes the second piece and stays
// comparable.
bool PairComparable(int r, double x)
{
    const Shapes::DoubleExponential& pair = DoubleExponentials()[r];
    const Shapes::Exponential& e = x < pair.split ? pair.first : pair.second;
    return !((x + e.offset) * e.scale < 0.0);
}

// Builds the list anew on each call: 6 envelope kinds and 5 shapes with 4 families each, and 2
// paired shapes by index in 2 precisions, which makes 24 + 20 + 4 = 48. The main test checks that
// total, so adding a family means changing the number there.
std::vector<Family> Families()
{
    std::vector<Family> all;
    const auto& items = Items();
// Kind is used both as text for the label and as part of the kernel names, so the label cannot
// drift from the build it describes.
#define DRIFT_ENVELOPE_FAMILIES(Kind, agreement)                                                                       \
    all.push_back(Increasing<MEnvelopeComputerItemData, float>(                                                        \
        "MEnvelope_Item" #Kind "_GetIncreasing_Float", items,                                                          \
        DRIFT_BUILDS(MEnvelope_Item##Kind##_GetIncreasing_Float), agreement));                                         \
    all.push_back(ByIndices<MEnvelopeComputerItemData, float>("MEnvelope_Item" #Kind "_GetByIndices_Float", items,     \
                                                              DRIFT_BUILDS(MEnvelope_Item##Kind##_GetByIndices_Float), \
                                                              agreement));                                             \
    all.push_back(Increasing<MEnvelopeComputerItemData, double>(                                                       \
        "MEnvelope_Item" #Kind "_GetIncreasing_Double", items,                                                         \
        DRIFT_BUILDS(MEnvelope_Item##Kind##_GetIncreasing_Double), agreement));                                        \
    all.push_back(ByIndices<MEnvelopeComputerItemData, double>(                                                        \
        "MEnvelope_Item" #Kind "_GetByIndices_Double", items,                                                          \
        DRIFT_BUILDS(MEnvelope_Item##Kind##_GetByIndices_Double), agreement));
    // The agreement given here decides how strictly a kind is compared. Agreement::Sine looks up
    // its amplitude and phase in Items(), so it suits envelope kinds alone.
    DRIFT_ENVELOPE_FAMILIES(Linear, Agreement::Bits)
    DRIFT_ENVELOPE_FAMILIES(Stairs, Agreement::Bits)
    DRIFT_ENVELOPE_FAMILIES(Pulses, Agreement::Bits)
    DRIFT_ENVELOPE_FAMILIES(Saw, Agreement::Bits)
    DRIFT_ENVELOPE_FAMILIES(Triangles, Agreement::Bits)
    DRIFT_ENVELOPE_FAMILIES(Sines, Agreement::Sine)
#undef DRIFT_ENVELOPE_FAMILIES
#define DRIFT_SHAPE_FAMILIES(Kind, Record, records, agreement)                                                         \
    all.push_back(Increasing<Record, float>("MInterpolation_" #Kind "_GetIncreasing_Float", records,                   \
                                            DRIFT_BUILDS(MInterpolation_##Kind##_GetIncreasing_Float), agreement));    \
    all.push_back(ByIndices<Record, float>("MInterpolation_" #Kind "_GetByIndices_Float", records,                     \
                                           DRIFT_BUILDS(MInterpolation_##Kind##_GetByIndices_Float), agreement));      \
    all.push_back(Increasing<Record, double>("MInterpolation_" #Kind "_GetIncreasing_Double", records,                 \
                                             DRIFT_BUILDS(MInterpolation_##Kind##_GetIncreasing_Double), agreement));  \
    all.push_back(ByIndices<Record, double>("MInterpolation_" #Kind "_GetByIndices_Double", records,                   \
                                            DRIFT_BUILDS(MInterpolation_##Kind##_GetByIndices_Double), agreement));
    DRIFT_SHAPE_FAMILIES(Quadratic, Shapes::Quadratic, Quadratics(), Agreement::Bits)
    DRIFT_SHAPE_FAMILIES(BezierQuadratic, Shapes::BezierQuadratic, Beziers(), Agreement::Bits)
    DRIFT_SHAPE_FAMILIES(Cubic, Shapes::Cubic, Cubics(), Agreement::Bits)
    DRIFT_SHAPE_FAMILIES(FourthOrder, Shapes::FourthOrder, FourthOrders(), Agreement::Bits)
    DRIFT_SHAPE_FAMILIES(Exponential, Shapes::Exponential, Exponentials(), Agreement::Exponential)
#undef DRIFT_SHAPE_FAMILIES
    all.push_back(ByIndices<Shapes::DoubleFourthOrder, float>(
        "MInterpolation_DoubleFourthOrder_GetByIndices_Float", DoubleFourthOrders(),
        DRIFT_BUILDS(MInterpolation_DoubleFourthOrder_GetByIndices_Float)));
    all.push_back(ByIndices<Shapes::DoubleFourthOrder, double>(
        "MInterpolation_DoubleFourthOrder_GetByIndices_Double", DoubleFourthOrders(),
        DRIFT_BUILDS(MInterpolation_DoubleFourthOrder_GetByIndices_Double)));
    // The paired exponentials need Agreement::Pair, since Agreement::Exponential would look up
    // record r in Exponentials(), a different table.
    all.push_back(ByIndices<Shapes::DoubleExponential, float>(
        "MInterpolation_DoubleExponential_GetByIndices_Float", DoubleExponentials(),
        DRIFT_BUILDS(MInterpolation_DoubleExponential_GetByIndices_Float), Agreement::Pair));
    all.push_back(ByIndices<Shapes::DoubleExponential, double>(
        "MInterpolation_DoubleExponential_GetByIndices_Double", DoubleExponentials(),
        DRIFT_BUILDS(MInterpolation_DoubleExponential_GetByIndices_Double), Agreement::Pair));
    // Every family must leave here with a comparable function, because calling an empty
    // std::function throws. Bits families accept all positions, NaN and the infinities included.
    for (Family& f : all)
        if (f.agreement == Agreement::Pair)
            f.comparable = PairComparable;
        else if (f.agreement == Agreement::Sine)
            f.comparable = SinesComparable;
        else if (f.agreement == Agreement::Exponential)
            f.comparable = ExponentialComparable;
        else
            f.comparable = [](int, double)
            {
                return true;
            };
    return all;
}

// Stricter than ==: 0.0 and -0.0 differ, and a NaN equals a NaN with the same bits. Float results
// arrive here widened to double, which keeps different numbers different.
bool SameBits(double a, double b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

bool Agree(const Family& f, int r, double x, double wide, double portable)
{
    // NaN must be settled first, since it would fail every comparison below. One NaN against a
    // number is a disagreement, two NaNs agree whatever their bits.
    if (std::isnan(wide) || std::isnan(portable))
        return std::isnan(wide) && std::isnan(portable);
    // This is a comparison of values, so 0.0 and -0.0 agree here; the bitwise check between the
    // two wide builds is made separately with SameBits.
    if (f.agreement == Agreement::Bits)
        return wide == portable;
    // Equal infinities would subtract to NaN and fail the tolerance test, so they are compared
    // directly.
    if (std::isinf(wide) || std::isinf(portable))
        return wide == portable;
    double scale = 0.0;
    // Each tolerance adds a part for the error of the lane function, scaled by amplitude or rise,
    // to a part for rounding, scaled by the result. For the float Sines with amplitude 0.5 and a
    // result of 1.5 it is 0.5 * 2e-6 + 1.5 * 1e-7 = 1.15e-6. The magnitudes are taken because some
    // amplitudes and rises in the tables are negative.
    if (f.agreement == Agreement::Sine)
        scale = std::fabs(Items()[r].parameters[2]) * (f.isDouble ? 1e-12 : 2e-6) +
                std::fabs(portable) * (f.isDouble ? 1e-13 : 1e-7);
    else if (f.agreement == Agreement::Pair)
        // Both pieces rise by at most 2; the float family rounds a double result.
        scale = f.isDouble ? (2.0 + std::fabs(portable)) * 1e-12 : std::fabs(portable) * 1.2e-7 + 1e-12;
    else
        scale = f.isDouble ? (std::fabs(Exponentials()[r].delta) + std::fabs(portable)) * 1e-12
                           : std::fabs(Exponentials()[r].delta) * 2e-6 + std::fabs(portable) * 1e-6;
    (void)x;
    return std::fabs(wide - portable) <= scale;
}

// Positions: random in [-4, 4] with the special positions mixed in.
std::vector<double> Positions(int n, unsigned seed, bool specials)
{
    // A fixed seed makes a failing case repeatable: the same count, record and variant give the
    // same positions on the next run.
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> uniform(-4.0, 4.0);
    // The values include both zeros, a double subnormal that becomes 0 as a float, magnitudes
    // beyond a 32-bit integer (3e9, 1e30), and origins and splits taken from the records, such as
    // 0.1, 2.0, -1.25 and 0.5.
    const double special[] = {0.0,  -0.0, 1.0,      -1.0,      0.5, 2.0, -2.5, 1e-310, 3e9,
                              -3e9, 1e30, INFINITY, -INFINITY, NAN, 0.1, 0.2,  -1.25,  4.0};
    std::vector<double> x(static_cast<size_t>(n));
    // About one element in three is special, so ordinary and special positions share a block and a
    // lane that disturbs its neighbours shows up.
    for (int i = 0; i < n; ++i)
        x[i] = specials && random() % 3 == 0 ? special[random() % std::size(special)] : uniform(random);
    return x;
}

// Runs build b of family f on record r: n elements and canaries after them.
std::vector<double> RunBuild(const Family& f, int r, int b, const std::vector<double>& x, double start, double step,
                             int n, bool inPlace)
{
    // Sizes the buffers for a count of -1 as for 0, while the build itself still receives the
    // negative count. The canaries then start at d[0], so a write to any of the first three
    // elements is noticed.
    const int length = n > 0 ? n : 0;
    std::vector<double> out(static_cast<size_t>(length));
    constexpr double canary = 12345.0;
    if (f.isDouble)
    {
        // Takes the first length positions, so x must hold at least that many. The three extra
        // elements of d keep the canary unless the build writes past its count.
        std::vector<double> d(static_cast<size_t>(length + 3), canary), in(x.begin(), x.begin() + length);
        if (inPlace)
            std::copy(in.begin(), in.end(), d.begin());
        // In place, output and input are the same pointer, which shows whether a build reads a
        // position after overwriting it.
        f.run(r, b, d.data(), inPlace ? d.data() : in.data(), start, step, n);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(d[length + k], canary) << f.name << " wrote past the count " << n;
        std::copy(d.begin(), d.begin() + length, out.begin());
    }
    else
    {
        // The positions are narrowed to float before the call, so the portable and wide float
        // builds see identical input. The canary 12345 is exact in float and can be compared with
        // ==.
        std::vector<float> d(static_cast<size_t>(length + 3), float(canary)), in(static_cast<size_t>(length));
        for (int i = 0; i < length; ++i)
            in[i] = static_cast<float>(x[i]);
        if (inPlace)
            std::copy(in.begin(), in.end(), d.begin());
        f.run(r, b, d.data(), inPlace ? d.data() : in.data(), start, step, n);
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(d[length + k], float(canary)) << f.name << " wrote past the count " << n;
        // Widening a float to double is exact, so the checks on the returned values add no error
        // of their own.
        for (int i = 0; i < length; ++i)
            out[i] = d[i];
    }
    return out;
}

// Every family's wide builds against the portable one, over counts that take
// every path of the walk and the specials; _AVX512 bit for bit as _AVX2.
TEST(WideCurves, EveryFamilyFollowsItsPortableBuild)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    // The counts mix nothing, less than a block, whole blocks and remainders: 37 is four blocks of
    // 8 floats and 5 more, or nine blocks of 4 doubles and 1 more. For -1 and 0 no element is
    // compared and the canaries are the check.
    const int counts[] = {-1, 0, 1, 3, 4, 5, 8, 11, 17, 37};
    // One ramp for each of the six variants of an increasing family, so the loop bound 6 must
    // follow the length of this table. Two steps, 0 and 5e-11, fall under the 1e-10 limit where
    // the start value is repeated, and one ramp descends.
    const double ramps[][2] = {{-4.0, 0.21}, {0.0, 0.125}, {3.9, -0.3}, {-0.7, 0.0}, {1.5, 5e-11}, {-2.0, 1e-3}};
    int wideFamilies = 0;
    for (const Family& f : Families())
    {
        // A family without an _AVX2 build is passed over here, but not silently: it is missing
        // from wideFamilies and the total at the end fails.
        if (!f.has(0, 1))
            continue;
        ++wideFamilies;
        EXPECT_TRUE(f.has(0, 2)) << f.name << ": both wide builds from one source";
        for (int r = 0; r < f.records; ++r)
            for (int n : counts)
                for (int variant = 0; variant < (f.increasing ? 6 : 4); ++variant)
                {
                    // For a by-index family the variant holds two choices: odd numbers run in
                    // place, and 2 and 3 mix in the special positions. Variant 3 does both.
                    const bool inPlace = !f.increasing && variant % 2 == 1;
                    // Makes 37 positions whatever the count, so the largest entry of counts must
                    // not exceed 37. For n = -1 the seed wraps in unsigned arithmetic, which is
                    // well defined.
                    const std::vector<double> x = Positions(37, 17u * n + 5u * r + variant, variant >= 2);
                    const double start = f.increasing ? ramps[variant][0] : 0.0;
                    const double step = f.increasing ? ramps[variant][1] : 0.0;
                    const auto portable = RunBuild(f, r, 0, x, start, step, n, inPlace);
                    const auto avx2 = RunBuild(f, r, 1, x, start, step, n, inPlace);
                    const auto avx512 = RunBuild(f, r, 2, x, start, step, n, inPlace);
                    for (int i = 0; i < n; ++i)
                    {
                        const double position = f.increasing ? start + i * step : x[i];
                        // Checked before the comparable filter, so the two wide builds must match
                        // to the bit even at positions where neither is held to the portable
                        // build, such as huge phases or a negative u.
                        EXPECT_TRUE(SameBits(avx2[i], avx512[i])) << f.name << " element " << i;
                        if (!f.comparable(r, position))
                            continue;
                        EXPECT_TRUE(Agree(f, r, position, avx2[i], portable[i]))
                            << f.name << " record " << r << " count " << n << " element " << i << " at " << position
                            << ": " << avx2[i] << " against " << portable[i];
                    }
                }
    }
    EXPECT_EQ(wideFamilies, 48) << "the envelope and interpolation families";
}

// The worked values of the shapes, in every build: each position once in an
// 8-lane block (8 copies) and once as a single element.
class WideCurvesWorked : public testing::TestWithParam<WideBuild>
{
protected:
    // GTEST_SKIP in SetUp keeps the test body from running, so a wide build is not called on a
    // machine that lacks it. The portable build needs no such question.
    void SetUp() override
    {
        if (GetParam() != WideBuild::Portable)
        {
            const std::string reason = WideBuildUnavailable(GetParam());
            if (!reason.empty())
                GTEST_SKIP() << reason;
        }
    }
    // Used as an index into tables ordered portable, _AVX2, _AVX512, so the enumerators of
    // WideBuild must keep the values 0, 1 and 2 in that order.
    int b() const { return static_cast<int>(GetParam()); }
};

struct WorkedValue
{
    // A tolerance of 0 asks the double build for the exact value; the float build still gets 2e-6
    // of the expected value.
    double x, expected, tolerance;
};

// A by-index family of both precisions at each worked position, in a block and singly.
template <typename Record>
void CheckWorked(const Record& record, ByIndicesFn<Record, float> const (&floats)[3],
                 ByIndicesFn<Record, double> const (&doubles)[3], int b, const std::vector<WorkedValue>& table,
                 const char* what)
{
    for (const WorkedValue& w : table)
        for (int n : {8, 1})
        {
            // Identical positions fill every lane, so each lane must give the worked value. The
            // position is rounded to float for df: 0.49999 stays below the split 0.5 after
            // rounding, as a value meant for the first piece must.
            std::vector<float> xf(n, static_cast<float>(w.x)), df(n);
            std::vector<double> xd(n, w.x), dd(n);
            floats[b](record, df.data(), xf.data(), n);
            doubles[b](record, dd.data(), xd.data(), n);
            for (int i = 0; i < n; ++i)
            {
                EXPECT_NEAR(dd[i], w.expected, w.tolerance) << what << " (double) at " << w.x << ", count " << n;
                // Allows for float rounding of both position and result: an expected 6.5 may be
                // off by 1.3e-5, while an expected 0 would leave just the table's own tolerance.
                EXPECT_NEAR(df[i], w.expected, std::max(w.tolerance, 2e-6 * std::fabs(w.expected)))
                    << what << " (float) at " << w.x << ", count " << n;
            }
        }
}

// A braced list that binds to the array references of CheckWorked. DRIFT_BUILDS has the same three
// names without braces, for functions that take them as separate arguments.
#define DRIFT_BUILD_TABLE(name)                                                                                        \
    {                                                                                                                  \
        &name##_Default, &name##_AVX2, &name##_AVX512                                                                  \
    }

// One template type for all three parameters makes the compiler reject builds whose signatures
// differ.
template <typename F>
F Pick(int b, F portable, F avx2, F avx512)
{
    const F builds[3] = {portable, avx2, avx512};
    return builds[b];
}
// Calls b(), so it works only inside tests of the WideCurvesWorked fixture.
#define DRIFT_PICK(name) Pick(b(), &name##_Default, &name##_AVX2, &name##_AVX512)

TEST_P(WideCurvesWorked, EnvelopeItemsStartWhereTheirPatternsStart)
{
    // Stairs: x0 1, base 0.5, rate 2, height 3: trunc toward 0, changing exactly at whole numbers.
    CheckWorked(
        Item(1.0, 0.5, 0.0, 2.0, 3.0), DRIFT_BUILD_TABLE(MEnvelope_ItemStairs_GetByIndices_Float),
        DRIFT_BUILD_TABLE(MEnvelope_ItemStairs_GetByIndices_Double), b(),
        {{1.0, 0.5, 0.0}, {0.75, 0.5, 0.0}, {1.4375, 0.5, 0.0}, {1.5, 3.5, 0.0}, {2.0, 6.5, 0.0}, {0.5, -2.5, 0.0}},
        "Stairs");
    // Pulses: x0 0, levels 1 and -1, rate 1: k = -1 (odd) for t in (-2, -1], a NaN position gives level A.
    CheckWorked(Item(0.0, 1.0, -1.0, 0.0, 1.0), DRIFT_BUILD_TABLE(MEnvelope_ItemPulses_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MEnvelope_ItemPulses_GetByIndices_Double), b(),
                {{0.0, 1.0, 0.0},
                 {0.5, 1.0, 0.0},
                 {1.0, -1.0, 0.0},
                 {-1.0, -1.0, 0.0},
                 {-1.5, -1.0, 0.0},
                 {-2.0, 1.0, 0.0},
                 {-0.5, 1.0, 0.0},
                 {NAN, 1.0, 0.0},
                 {3e9, 1.0, 0.0}},
                "Pulses");
    // Saw: x0 0, base 1, height 2, rate 1: back to base at each whole t.
    CheckWorked(Item(0.0, 1.0, 2.0, 1.0, 0.0), DRIFT_BUILD_TABLE(MEnvelope_ItemSaw_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MEnvelope_ItemSaw_GetByIndices_Double), b(),
                {{0.0, 1.0, 0.0}, {0.25, 1.5, 0.0}, {1.0, 1.0, 0.0}, {-0.25, 2.5, 0.0}}, "Saw");
    // Triangles: x0 0, base 1, height 2, rate 1: base + height at half a period.
    CheckWorked(Item(0.0, 1.0, 2.0, 0.0, 1.0), DRIFT_BUILD_TABLE(MEnvelope_ItemTriangles_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MEnvelope_ItemTriangles_GetByIndices_Double), b(),
                {{0.0, 1.0, 0.0}, {0.5, 3.0, 0.0}, {0.25, 2.0, 0.0}, {1.0, 1.0, 0.0}}, "Triangles");
    // Sines: x0 1, mid 2, amplitude 0.5, rate pi: mid - amplitude at the origin, mid + amplitude half a wave on.
    CheckWorked(Item(1.0, 2.0, 0.5, 0.0, M_PI), DRIFT_BUILD_TABLE(MEnvelope_ItemSines_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MEnvelope_ItemSines_GetByIndices_Double), b(),
                {{1.0, 1.5, 1e-12}, {2.0, 2.5, 1e-12}, {1.5, 2.0, 1e-12}}, "Sines");
}

TEST_P(WideCurvesWorked, SinesLanesBeyondTheReductionRangeGiveTheMidline)
{
    if (GetParam() == WideBuild::Portable)
        GTEST_SKIP() << "the C library's sine reduces every phase";
    // With origin 0 and rate 1 the position is the phase itself, so 2e10 reaches the sine
    // unchanged. The sine term then has to vanish, which leaves the midline 2.
    const MEnvelopeComputerItemData item = Item(0.0, 2.0, 0.5, 0.0, 1.0);
    // Counts of 4 doubles and 8 floats fill whole blocks, so no element is computed singly, where
    // the result could differ.
    std::vector<double> xd(4, 2e10), dd(4);
    DRIFT_PICK(MEnvelope_ItemSines_GetByIndices_Double)(item, dd.data(), xd.data(), 4);
    std::vector<float> xf(8, 2e10f), df(8);
    DRIFT_PICK(MEnvelope_ItemSines_GetByIndices_Float)(item, df.data(), xf.data(), 8);
    for (double v : dd)
        EXPECT_EQ(v, 2.0);
    for (float v : df)
        EXPECT_EQ(v, 2.0f);
}

TEST_P(WideCurvesWorked, ShapesKeepTheirEdgeValues)
{
    // Quadratic x^2 from -1 in steps of 0.5.
    const Shapes::Quadratic square{1.0, 0.0, 0.0};
    std::vector<float> f(5);
    std::vector<double> d(5);
    DRIFT_PICK(MInterpolation_Quadratic_GetIncreasing_Float)(square, f.data(), -1.0, 0.5, 5);
    DRIFT_PICK(MInterpolation_Quadratic_GetIncreasing_Double)(square, d.data(), -1.0, 0.5, 5);
    // Compared with ==, which is fair because -1, -0.5, 0, 0.5 and 1 and their squares are exact
    // in both precisions.
    EXPECT_EQ(f, (std::vector<float>{1.0f, 0.25f, 0.0f, 0.25f, 1.0f}));
    EXPECT_EQ(d, (std::vector<double>{1.0, 0.25, 0.0, 0.25, 1.0}));

    // BezierQuadratic with a negative radicand: the value at t = t0.
    const Shapes::BezierQuadratic& bezier = Beziers()[0];
    // With the root term gone, t is tOffset = -0.25 and the value (1.5 * -0.25 - 0.5) * -0.25 +
    // 0.25 = 0.46875, exact in binary, hence the tolerance 0.
    const double t0 = bezier.tOffset;
    CheckWorked(bezier, DRIFT_BUILD_TABLE(MInterpolation_BezierQuadratic_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MInterpolation_BezierQuadratic_GetByIndices_Double), b(),
                {{-3.0, (bezier.a * t0 + bezier.b) * t0 + bezier.c, 0.0}}, "BezierQuadratic");

    // The pair of fourth-order curves: the second from the split on.
    const Shapes::DoubleFourthOrder& pair = DoubleFourthOrders()[0];
    // At 0.5 the second piece gives about -372.6 and the first would give -3, so taking the wrong
    // side of the split cannot pass.
    auto value = [](const Shapes::FourthOrder& q, double x)
    {
        const double u = x + q.offset;
        return q.c0 + u * (q.c1 + u * (q.c2 + u * (q.c3 + u * q.c4)));
    };
    CheckWorked(pair, DRIFT_BUILD_TABLE(MInterpolation_DoubleFourthOrder_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MInterpolation_DoubleFourthOrder_GetByIndices_Double), b(),
                {{0.5, value(pair.second, 0.5), 1e-12}, {0.49999, value(pair.first, 0.49999), 1e-6}},
                "DoubleFourthOrder");

    // The pair of exponentials: the second from the split on.
    auto exponential = [](const Shapes::Exponential& c, double x)
    {
        // Past u = 1 the term 1 - w is negative, and a fractional power of it would be NaN;
        // limiting it to 0 makes the curve stay at base + delta.
        const double w = std::pow((x + c.offset) * c.scale, c.p);
        return c.base + c.delta * (1.0 - std::pow(std::max(0.0, 1.0 - w), c.q));
    };
    const Shapes::DoubleExponential& exponentials = DoubleExponentials()[0];
    CheckWorked(exponentials, DRIFT_BUILD_TABLE(MInterpolation_DoubleExponential_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MInterpolation_DoubleExponential_GetByIndices_Double), b(),
                {{0.5, exponential(exponentials.second, 0.5), 1e-12},
                 {0.49999, exponential(exponentials.first, 0.49999), 1e-12}},
                "DoubleExponential");

    // The exponential: exactly base at u = 0 and base + delta at u = 1 and beyond; p = q = 1 is the line.
    const Shapes::Exponential& e = Exponentials()[0];
    // Record 2 is the straight line: x = 3 gives u = 7 / 8 = 0.875 and 3 + 0.5 * 0.875 = 3.4375.
    // Record 0 ends at 0.25 + 1.5 = 1.75, and x = 12, where u = 2, must give that same end value.
    const Shapes::Exponential& line = Exponentials()[2];
    CheckWorked(e, DRIFT_BUILD_TABLE(MInterpolation_Exponential_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MInterpolation_Exponential_GetByIndices_Double), b(),
                {{-4.0, e.base, 0.0}, {4.0, e.base + e.delta, 0.0}, {12.0, e.base + e.delta, 0.0}}, "Exponential");
    CheckWorked(line, DRIFT_BUILD_TABLE(MInterpolation_Exponential_GetByIndices_Float),
                DRIFT_BUILD_TABLE(MInterpolation_Exponential_GetByIndices_Double), b(),
                {{-2.0, 3.125, 1e-12}, {0.0, 3.25, 1e-12}, {3.0, 3.4375, 1e-12}}, "Exponential line");
}

// A step below 1e-10 in magnitude (0 included) fills every element with the value at start.
TEST_P(WideCurvesWorked, TinyStepsFillTheValueAtStart)
{
    for (double step : {0.0, 5e-11, -9e-11})
        for (int n : {1, 3, 8, 13})
        {
            std::vector<float> f(n);
            std::vector<double> d(n);
            // Hold the reference: a single element from the portable build at the same start with
            // step 0.
            std::vector<float> f1(1);
            std::vector<double> d1(1);
            // Exactly one value where the shape has no lane function; the lane sine
            // and power of the blocks may differ from the library's in the last
            // elements by their error.
            auto allEqual = [&](const char* what, float single, double singleDouble, bool exact = false)
            {
                for (int i = 0; i < n; ++i)
                {
                    // The exact check applies to Stairs, whose result comes from plain arithmetic;
                    // the tolerance below covers the other two shapes.
                    if (exact)
                    {
                        EXPECT_EQ(f[i], single) << what << " step " << step << " count " << n;
                        EXPECT_EQ(d[i], singleDouble) << what << " step " << step << " count " << n;
                    }
                    EXPECT_NEAR(f[i], single, 2e-6 * (1.0 + std::fabs(single))) << what << " count " << n;
                    EXPECT_NEAR(d[i], singleDouble, 1e-12 * (1.0 + std::fabs(singleDouble))) << what << " count " << n;
                }
            };
            // The same item serves Stairs and Sines below, each reading its own slots. For Stairs
            // at 0.3, t = 1.55 * 0.7 = 1.085 truncates to 1, well clear of a step edge, and the
            // value is -0.3 + 5.5 = 5.2.
            const MEnvelopeComputerItemData stairs = Items()[1];
            DRIFT_PICK(MEnvelope_ItemStairs_GetIncreasing_Float)(stairs, f.data(), 0.3, step, n);
            DRIFT_PICK(MEnvelope_ItemStairs_GetIncreasing_Double)(stairs, d.data(), 0.3, step, n);
            MEnvelope_ItemStairs_GetIncreasing_Float_Default(stairs, f1.data(), 0.3, 0.0, 1);
            MEnvelope_ItemStairs_GetIncreasing_Double_Default(stairs, d1.data(), 0.3, 0.0, 1);
            allEqual("Stairs", f1[0], d1[0], true);
            DRIFT_PICK(MEnvelope_ItemSines_GetIncreasing_Float)(stairs, f.data(), 0.3, step, n);
            DRIFT_PICK(MEnvelope_ItemSines_GetIncreasing_Double)(stairs, d.data(), 0.3, step, n);
            MEnvelope_ItemSines_GetIncreasing_Float_Default(stairs, f1.data(), 0.3, 0.0, 1);
            MEnvelope_ItemSines_GetIncreasing_Double_Default(stairs, d1.data(), 0.3, 0.0, 1);
            allEqual("Sines", f1[0], d1[0]);
            const Shapes::Exponential& e = Exponentials()[0];
            DRIFT_PICK(MInterpolation_Exponential_GetIncreasing_Float)(e, f.data(), 0.3, step, n);
            DRIFT_PICK(MInterpolation_Exponential_GetIncreasing_Double)(e, d.data(), 0.3, step, n);
            MInterpolation_Exponential_GetIncreasing_Float_Default(e, f1.data(), 0.3, 0.0, 1);
            MInterpolation_Exponential_GetIncreasing_Double_Default(e, d1.data(), 0.3, 0.0, 1);
            allEqual("Exponential", f1[0], d1[0]);
        }
}

// The double lane logarithm and exponential of the double exponential
// curves at their edges, in a 4-lane block.
TEST(WideCurves, DoubleLaneLogarithmAndExponentialKeepTheirEdges)
{
    DRIFT_WIDE_REQUIRE_AVX2();
    // Each call passes eight values, two full blocks of 4 lanes, so the edge values go through the
    // lane functions themselves.
    auto lanes = [](WideProbeFunction function, std::vector<double> x)
    {
        std::vector<double> y(x.size());
        WideProbe_LaneDouble_AVX2(y.data(), x.data(), static_cast<int>(x.size()), static_cast<int>(function));
        return y;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const auto log = lanes(WideProbeFunction::Log, {1.0, 0.0, -1.0, -0.0, 4e-320, inf, -inf, NAN});
    // EXPECT_EQ would accept -0.0 here; the bit comparison insists on +0.0.
    EXPECT_TRUE(SameBits(log[0], 0.0));
    EXPECT_EQ(log[1], -inf);
    EXPECT_TRUE(std::isnan(log[2]));
    EXPECT_EQ(log[3], -inf);
    EXPECT_EQ(log[4], -inf) << "subnormals count as 0";
    EXPECT_EQ(log[5], inf);
    EXPECT_TRUE(std::isnan(log[6]));
    EXPECT_TRUE(std::isnan(log[7]));
    // 708.38 must still give a finite result while 708.39 already gives infinity, and -708.39
    // gives 0, although the true results at those two points still fit in a double. The lane
    // function's limit therefore lies between 708.38 and 708.39.
    const auto exp = lanes(WideProbeFunction::Exp, {0.0, 708.39, -708.39, 708.38, 1.0, inf, -inf, NAN});
    EXPECT_EQ(exp[0], 1.0);
    EXPECT_EQ(exp[1], inf);
    EXPECT_TRUE(SameBits(exp[2], 0.0));
    // The tolerance is relative, about two rounding steps of a double, since the result itself is
    // near the top of the range.
    EXPECT_NEAR(exp[3], std::exp(708.38), 4e-16 * std::exp(708.38));
    EXPECT_NEAR(exp[4], M_E, 4e-16 * M_E);
    EXPECT_EQ(exp[5], inf);
    EXPECT_TRUE(SameBits(exp[6], 0.0));
    EXPECT_TRUE(std::isnan(exp[7]));
}

// Runs each worked test once per build, so a missing wide build shows as its own skipped test.
// GoogleTest requires the generated names to be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Builds, WideCurvesWorked,
                         testing::Values(WideBuild::Portable, WideBuild::AVX2, WideBuild::AVX512),
                         [](const testing::TestParamInfo<WideBuild>& info) { return WideBuildName(info.param); });
} // namespace

} // namespace WideCurvesTestFile
