// The built-in shapes and step shapes all oscillators share.
#include "modulators/MOscillator.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <mutex>
#include <numbers>

// Fills the shared lookup tables a single time, on the first call of InitializeEssentialShapes,
// which runs BuildEssentialShapes through call_once. Values are computed in double and rounded to
// float as they are stored. Single-cycle waves go to Essentials and lie within -1 to 1, while step
// curves go to StepSequencerShapes and lie within 0 to 1. A shape is known by its row number, so
// the rows, the two name lists and the index values such as Sine have to be changed together.
float MOscillator::Essentials[EssentialCount][TableSize];
float MOscillator::EssentialsRectangleHFO[TableSize];
float MOscillator::StepSequencerShapes[StepShapeCount][StepShapeSize];
std::atomic<bool> MOscillator::PrecomputationDone{false};
// This value and the four below stay at -1 until the build assigns real row numbers, so read them
// only after InitializeEssentialShapes has returned.
double MOscillator::Triangle = -1.0;
double MOscillator::Sine = -1.0;
double MOscillator::Default = -1.0;
double MOscillator::Rectangle = -1.0;
double MOscillator::Saw = -1.0;
std::atomic<bool> MOscillator::ShowHighlightPosition{true};
MFFT<float> MOscillator::FFT;
MLock MOscillator::FFTLock;

const char* const MOscillator::TypeNames[EssentialCount] = {
    "Exponential",    "Triangle",     "Sine power 8",     "Sine power 4", "Sine square", "Sine",     "Harmonics",
    "More harmonics", "Disharmonics", "Sine square root", "Sine 4-root",  "Rectangle",   "Rect-saw", "Saw",
    "Noise",          "Mess"};

// Names repeat here: "Wobble 1" labels both row 21 and row 25, so only the row number identifies a
// step shape.
const char* const MOscillator::StepSequencerTypeNames[StepShapeCount] = {
    "Default",         "Linear up",        "Linear down",       "Sqr up",          "Sqr down",        "4th up",
    "4th down",        "SqrRoot up",       "SqrRoot down",      "1/4th up",        "1/4th down",      "Sine up",
    "Sine down",       "Step left smooth", "Step right smooth", "Step left",       "Step right",      "Saw",
    "Saw down",        "Sine saw",         "Sine saw down",     "Wobble 1",        "Wobble 2",        "Wobble 3",
    "Wobble 4",        "Wobble 1",         "Wobble 2",          "Wobble 3",        "Wobble 4",        "Wobble 1 mirror",
    "Wobble 2 mirror", "Wobble 3 mirror",  "Wobble 4 mirror",   "Wobble 1 mirror", "Wobble 2 mirror", "Wobble 3 mirror",
    "Wobble 4 mirror"};

MKeywordResolver<MOscillator::EssentialCount, 2, int> MOscillator::KeywordResolver(MOscillator::TypeNames);

namespace
{
constexpr int ShapeTableSize = MOscillator::TableSize;

// Builds a full cycle from its first quarter: f maps 0..1 to the rising quarter, which is mirrored
// around the peak and then negated for the second half. The zero crossings at the start and the
// middle are set directly, so f is never called with 0.
template <class F>
void QuarterWave(float* s, F f)
{
    s[0] = 0.0f;
    s[ShapeTableSize / 2] = 0.0f;
    for (int i = 1; i <= ShapeTableSize / 4; ++i)
    {
        double const v = f(i / double(ShapeTableSize / 4));
        s[i] = s[ShapeTableSize / 2 - i] = static_cast<float>(v);
        s[ShapeTableSize / 2 + i] = s[ShapeTableSize - i] = static_cast<float>(-v);
    }
}

// For x in 0..1 the sine is not negative, which keeps pow valid for fractional exponents such as
// 0.5.
double SinePower(double x, double e)
{
    return std::pow(std::sin(std::numbers::pi * x / 2.0), e);
}

void Reverse(float* d, float const* u)
{
    for (int c = 0; c < MOscillator::StepShapeSize; ++c)
        d[c] = u[MOscillator::StepShapeSize - 1 - c];
}

double Fraction(double x)
{
    return x - std::floor(x);
}

std::once_flag BuildOnce;
} // namespace

void MOscillator::InitializeEssentialShapes()
{
    // The acquire load pairs with the release store at the end of the build, so a caller that sees
    // true also sees the finished tables without entering call_once.
    if (PrecomputationDone.load(std::memory_order_acquire))
        return;
    // Built once: concurrent first callers wait for the builder, and the
    // flag is published only after every table is complete.
    std::call_once(BuildOnce, &MOscillator::BuildEssentialShapes);
}

void MOscillator::BuildEssentialShapes()
{
    FFT.SetSize(TableSize);
    FFT.normalise = 1;
    FFT.outputScale = 1.0f;

    float(*s)[TableSize] = Essentials;
    QuarterWave(s[0], [](double x) { return x * x * x * x; });
    QuarterWave(s[1], [](double x) { return x; });
    QuarterWave(s[2], [](double x) { return SinePower(x, 8.0); });
    QuarterWave(s[3], [](double x) { return SinePower(x, 4.0); });
    QuarterWave(s[4], [](double x) { return SinePower(x, 2.0); });
    QuarterWave(s[5], [](double x) { return std::sin(std::numbers::pi * x / 2.0); });
    QuarterWave(s[9], [](double x) { return SinePower(x, 0.5); });
    QuarterWave(s[10], [](double x) { return SinePower(x, 0.2); });
    for (int j = 0; j < ShapeTableSize; ++j)
    {
        double const t = 2.0 * std::numbers::pi * j / ShapeTableSize;
        s[6][j] = static_cast<float>(0.5 * std::sin(t) + 0.3 * std::sin(2.0 * t) + 0.1 * std::sin(4.0 * t));
        // Adds to row 6, so that row's entry must be computed first in the same pass.
        s[7][j] = static_cast<float>(double(s[6][j]) + 0.05 * std::sin(8.0 * t) + 0.02 * std::sin(16.0 * t));
        // Stays at 1 up to j = 2048, falls in a straight line through 0 at j = 4096 to -1 at j =
        // 6144, and is held there by the clamp.
        s[12][j] = static_cast<float>(std::clamp(2.0 - j / 2048.0, -1.0, 1.0));
        s[13][j] = static_cast<float>(1.0 - j / 4096.0);
        s[11][j] = j < ShapeTableSize / 2 ? 1.0f : -1.0f;
        EssentialsRectangleHFO[j] = j < ShapeTableSize / 2 ? 1.0f : -1.0f;
    }
    {
        // Static storage keeps this large work array off the stack; call_once means that two
        // threads do not fill it together.
        static double dis[ShapeTableSize];
        for (int j = 0; j < ShapeTableSize; ++j)
        {
            double const t = 2.0 * std::numbers::pi * j / ShapeTableSize;
            // The factors 1.1 to 1.4 do not complete whole cycles within the table, so its end
            // would not meet its start.
            dis[j] = 0.3 * std::sin(t) + 0.2 * (std::sin(1.1 * t) + std::sin(1.2 * t) + std::sin(1.3 * t)) +
                     0.1 * std::sin(1.4 * t);
        }
        // Fades both ends to zero to close that gap: the factor is 0 at the outermost sample and
        // reaches 1 at c = 1023.
        for (int c = 0; c < 1024; ++c)
        {
            dis[c] *= c / 1023.0;
            dis[ShapeTableSize - 1 - c] *= c / 1023.0;
        }
        for (int j = 0; j < ShapeTableSize; ++j)
            s[8][j] = static_cast<float>(dis[j]);
    }
    // Softens the edges of row 11 with 16-sample ramps, from 0 at c = 0 to 1 at c = 15.
    // EssentialsRectangleHFO keeps its hard edges, so this has to follow the loop that filled
    // both.
    for (int c = 0; c < 16; ++c)
    {
        float const v = static_cast<float>(c / 15.0);
        s[11][c] = s[11][ShapeTableSize / 2 - 1 - c] = v;
        s[11][ShapeTableSize / 2 + c] = s[11][ShapeTableSize - 1 - c] = -v;
    }
    // The fixed start makes the noise identical in every run. The first state is 2531011, its
    // upper bits give 38, and the sample becomes 38 * 2 / 32767 - 1, about -0.9977.
    std::uint32_t state = 0;
    for (int j = 0; j < ShapeTableSize; ++j)
    {
        state = state * 214013u + 2531011u;
        std::uint32_t const v = ((state >> 16) & 0x7FFFu) % 32767u;
        s[14][j] = static_cast<float>(v * 2.0 / 32767.0 - 1.0);
        // Depends on j alone, through unsigned arithmetic that wraps. For j = 0 the remainder is
        // 39906, giving about -0.9202.
        std::uint32_t const h = (static_cast<std::uint32_t>(j) * 0x4246859Au) ^ 0xCCDD1122u;
        s[15][j] = static_cast<float>((h % 1000000u) * 0.000002 - 1.0);
    }

    float(*q)[StepShapeSize] = StepSequencerShapes;
    auto fill = [](float* d, auto f)
    {
        for (int c = 0; c < StepShapeSize; ++c)
            d[c] = static_cast<float>(f(c / 1023.0, c));
    };
    fill(q[0], [](double, int) { return 1.0; });
    fill(q[1], [](double x, int) { return x; });
    fill(q[3], [](double x, int) { return x * x; });
    fill(q[5], [](double x, int) { return x * x * x * x; });
    fill(q[7], [](double x, int) { return std::pow(x, 0.5); });
    fill(q[9], [](double x, int) { return std::pow(x, 0.25); });
    fill(q[11], [](double x, int) { return 0.5 - 0.5 * std::cos(std::numbers::pi * x); });
    fill(q[13], [](double x, int) { return std::pow(0.5 + 0.5 * std::sin(std::numbers::pi * x), 8.0); });
    fill(q[15], [](double, int c) { return c < 512 ? 0.0 : 1.0; });
    // Each odd row from 1 to 15 gets its reversed copy in the next row, so the odd rows must be
    // filled before this.
    for (int u = 1; u <= 15; u += 2)
        Reverse(q[u + 1], q[u]);
    fill(q[17], [](double x, int) { return 1.0 - std::fabs(2.0 * x - 1.0); });
    fill(q[18], [](double x, int) { return std::fabs(2.0 * x - 1.0); });
    fill(q[19], [](double x, int) { return 0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * x); });
    fill(q[20], [](double x, int) { return 1.0 - (0.5 - 0.5 * std::cos(2.0 * std::numbers::pi * x)); });
    // The exponents are reciprocals: 1.6 bends the rise below a straight line, 0.625 above it.
    double const exponents[2] = {1.6, 0.625};
    for (int g = 0; g < 2; ++g)
    {
        double const e = exponents[g];
        float* base = q[21 + 4 * g];
        fill(base, [e](double x, int) { return std::pow(x, e); });
        // Repeats the rise n times with a level growing from 0.8 to 1. For n = 2 and x = 0.75 the
        // fraction is 0.5 and the level 0.95, so e = 1.6 gives about 0.313.
        for (int n = 2; n <= 4; ++n)
            fill(q[21 + 4 * g + n - 1],
                 [e, n](double x, int) { return (0.8 + 0.2 * x) * std::pow(Fraction(n * x), e); });
        // Group 0 fills rows 21 to 24 and mirrors them into 29 to 32; group 1 fills 25 to 28 and
        // mirrors them into 33 to 36.
        for (int k = 0; k < 4; ++k)
            Reverse(q[29 + 4 * g + k], q[21 + 4 * g + k]);
    }

    Triangle = 1.0;
    Sine = 5.0;
    Default = 5.0;
    Rectangle = 11.0;
    Saw = 13.0;
    // Must stay last: the plain index values above are published by this store as well.
    PrecomputationDone.store(true, std::memory_order_release);
}
