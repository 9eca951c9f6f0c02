/*
 * Checks the filter sections' coefficients and the data derived from them against stored
 * references, closed-form responses and directly computed recursions. Tests build their sections
 * through one helper that runs Initialize, then read the coefficients or measure the response with
 * the FilterTest helpers. A section has to be designed before InitializeWithMultiplier, which
 * redoes the gain from the stored settings, or InitializeFilterOrder4Optimization, which fuses it
 * with a second section. The changed flag links these calls: designing sets it and fusing clears
 * it, so several tests zero it by hand to see who raises it again.
 */
#include "filters/MFilter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstdint>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

#include "FilterTestSupport.h"
#include "containers/MList.h"
#include "runtime/MException.h"

namespace
{
// One reference design: the arguments for Initialize and the values the result must match.
struct FilterFixture
{
    int type;
    double gain, frequency, sampleRate, q;
    // The feedback terms are added in the recursion, y = b0*x + b1*x1 + b2*x2 + f1*y1 + f2*y2, so
    // the denominator is 1 - f1/z - f2/z^2. References with the usual a1, a2 signs would have to
    // be negated first.
    double coefficients[5]; // b0, b1, b2, f1, f2
    // Eight points, each a real part at index 2p and an imaginary part at 2p + 1.
    double response[16];    // (re, im) at ResponsePoints
};

#include "MFilterFixtures.inc"

// Takes the type as an int so that loops, fixtures and arithmetic such as low + 1 can choose it.
// An exception from Initialize passes through to the calling test.
MFilter Designed(int type, double gain, double frequency, double sampleRate, double q)
{
    MFilter f;
    f.Initialize(static_cast<MFilterType::Enum>(type), gain, frequency, sampleRate, q);
    return f;
}

// Narrows the message one character at a time so it can be compared with a plain literal;
// characters that do not fit in a char would be altered.
std::string MessageOf(const MException& e)
{
    std::string text;
    const MStringT<60>& m = e.GetMessage();
    for (int i = 0; i < m.GetLength(); ++i)
        text += static_cast<char>(m[i]);
    return text;
}
} // namespace

TEST(FilterType, NamesAndGainUse)
{
    EXPECT_STREQ("Peak", MFilterType::Names[0]);
    EXPECT_STREQ("PeakAnalog", MFilterType::Names[1]);
    EXPECT_STREQ("HighPass6", MFilterType::Names[7]);
    EXPECT_STREQ("AllPass", MFilterType::Names[10]);
    // Two type numbers share this name, so a name alone does not identify a type.
    EXPECT_STREQ("AllPass", MFilterType::Names[11]);
    for (int t = 0; t < MFilterType::Count; ++t)
    {
        // The types with a gain must stay numbered 0 to 3, ahead of all the others.
        EXPECT_EQ(t <= 3, MFilterType::HasGain(t)) << t;
        EXPECT_FALSE(MFilterType::IsQPercentual(t)) << t;
    }
}

// Cookbook biquads and the bilinear one-poles against the bilinear transform
// of their analog prototypes (scipy): coefficients and complex response.
TEST(Filter, DesignsMatchBilinearPrototypes)
{
    for (const FilterFixture& c : FilterFixtures)
    {
        const MFilter f = Designed(c.type, c.gain, c.frequency, c.sampleRate, c.q);
        const double got[5] = {f.b0, f.b1, f.b2, f.f1, f.f2};
        // The tolerance is absolute for small coefficients and grows with large ones: a reference
        // of 2 allows an error of 3e-11.
        for (int i = 0; i < 5; ++i)
            EXPECT_NEAR(c.coefficients[i], got[i], 1e-11 * (1.0 + std::fabs(c.coefficients[i])))
                << "type " << c.type << " at " << c.frequency << " Hz, coefficient " << i;
        for (int p = 0; p < 8; ++p)
        {
            // ResponsePoints are in cycles per sample; the factor 2 pi turns them into the radians
            // per sample that Response takes, so 0.25 becomes pi / 2.
            const std::complex<double> h = FilterTest::Response(f, 2.0 * std::numbers::pi * ResponsePoints[p]);
            const std::complex<double> want(c.response[2 * p], c.response[2 * p + 1]);
            EXPECT_LT(std::abs(h - want), 1e-9 * (1.0 + std::abs(want)))
                << "type " << c.type << " at " << c.frequency << " Hz, point " << ResponsePoints[p];
        }
    }
}

// The one-poles defined directly in z: magnitudes, DC and Nyquist gains and
// the all-pass property from their closed forms.
TEST(Filter, OnePolesFollowTheirClosedForms)
{
    constexpr double Zero = 0.13015964383300485;
    for (double fc : {20.0, 440.0, 5000.0, 16000.0})
    {
        const double rate = 44100.0;
        const double w0 = 2.0 * std::numbers::pi * fc / rate;
        const double e = std::exp(-w0);
        // The odd gain of 7 and Q of 3 are deliberate inputs: the expected response below contains
        // neither, so the design must ignore both.
        const MFilter lp = Designed(MFilterType::LowPass6, 7.0, fc, rate, 3.0);
        const MFilter hp = Designed(MFilterType::HighPass6, 0.0, fc, rate, 0.1);
        const MFilter ap = Designed(MFilterType::AllPass6, 0.0, fc, rate, 1.0);
        const MFilter lz = Designed(MFilterType::LowPass6Zero, 0.0, fc, rate, 1.0);
        for (double w : {0.0, 0.01, 0.3, 1.0, 2.0, 3.0, std::numbers::pi})
        {
            // Magnitude of (1 - e) / (1 - e/z) on the unit circle. At w = 0 the denominator is 1 -
            // e as well, which gives a gain of exactly 1.
            const double lpWant = (1.0 - e) / std::abs(1.0 - std::polar(e, -w));
            EXPECT_NEAR(lpWant, std::abs(FilterTest::Response(lp, w)), 1e-12) << fc << " " << w;
            EXPECT_NEAR(1.0, std::abs(FilterTest::Response(ap, w)), 1e-12) << fc << " " << w;
        }
        EXPECT_NEAR(0.0, std::abs(FilterTest::Response(hp, 0.0)), 1e-15);
        EXPECT_NEAR(1.0, std::abs(FilterTest::Response(hp, std::numbers::pi)), 1e-12);
        // Magnitude alone cannot tell an all-pass from a plain wire, so the sign is checked too:
        // it inverts at DC and passes unchanged at Nyquist.
        EXPECT_NEAR(-1.0, FilterTest::Response(ap, 0.0).real(), 1e-12);
        EXPECT_NEAR(1.0, FilterTest::Response(ap, std::numbers::pi).real(), 1e-12);
        // Unity DC gain, and a zero of the numerator at z = -0.1301...
        EXPECT_NEAR(1.0, std::abs(FilterTest::Response(lz, 0.0)), 1e-12);
        // The numerator b0 + b1/z evaluated at z = -Zero.
        EXPECT_NEAR(0.0, lz.b0 + lz.b1 / -Zero, 1e-15);
        EXPECT_DOUBLE_EQ(e, lz.f1);
        for (const MFilter* f : {&lp, &hp, &ap, &lz})
        {
            // A one-pole must clear its second-order terms, because the same five-coefficient
            // recursion runs every type.
            EXPECT_EQ(0.0, f->b2);
            EXPECT_EQ(0.0, f->f2);
        }
    }
    // Towards zero frequency the low-pass closes: b0 -> 0, f1 -> 1.
    const MFilter slow = Designed(MFilterType::LowPass6, 0.0, 0.0, 48000.0, 1.0);
    EXPECT_LT(slow.b0, 1e-5);
    EXPECT_GT(slow.f1, 1.0 - 1e-5);
    // Strictly below 1 even for a frequency of 0: a pole on the unit circle would make the section
    // an integrator that never decays.
    EXPECT_LT(slow.f1, 1.0);
}

// Each low-pass and its complement, run side by side on the same input, add
// up to the input.
TEST(Filter, ComplementaryOnePolesSumToTheInput)
{
    const std::vector<double> x = FilterTest::Noise(2000, 7);
    for (int low : {MFilterType::LowPass6Zero, MFilterType::LowPass6Bilinear})
        for (double fc : {30.0, 1000.0, 12000.0})
        {
            const std::vector<double> a = FilterTest::Run(Designed(low, 0.0, fc, 48000.0, 1.0), x);
            // Relies on the numbering: the complement of each of these low-passes is the next
            // type.
            const std::vector<double> b = FilterTest::Run(Designed(low + 1, 0.0, fc, 48000.0, 1.0), x);
            for (size_t n = 0; n < x.size(); ++n)
                ASSERT_NEAR(x[n], a[n] + b[n], 1e-12) << low << " " << fc << " " << n;
        }
}

// The equaliser with prescribed Nyquist gain: DC gain 1, peak gain G at the
// centre and the analog peaking prototype's gain at Nyquist.
TEST(Filter, PeakAnalogMeetsItsPrescribedGains)
{
    struct Case
    {
        double gain, frequency, rate, q;
    };
    const Case cases[] = {{12.0, 1000.0, 48000.0, 1.0},  {6.0, 10000.0, 48000.0, 0.7}, {-12.0, 15000.0, 44100.0, 2.0},
                          {12.0, 20000.0, 48000.0, 0.5}, {-6.0, 60.0, 96000.0, 0.3},   {18.0, 9000.0, 22050.0, 4.0}};
    for (const Case& c : cases)
    {
        const MFilter f = Designed(MFilterType::PeakAnalog, c.gain, c.frequency, c.rate, c.q);
        // The gain is in decibels of amplitude: 12 dB gives G of about 3.98 and A of about 2.0.
        const double G = std::pow(10.0, c.gain / 20.0);
        const double w0 = 2.0 * std::numbers::pi * c.frequency / c.rate;
        const double A = std::sqrt(G);
        const double d =
            (w0 * w0 - std::numbers::pi * std::numbers::pi) * (w0 * w0 - std::numbers::pi * std::numbers::pi);
        // Magnitude of the analog peak (s^2 + s*A*w0/q + w0^2) / (s^2 + s*w0/(A*q) + w0^2) at s =
        // j*pi. Here d is the squared real part, common to both halves. At s = j*w0 that part
        // vanishes and the ratio is A*A = G, the peak gain checked below.
        const double nyquist = std::sqrt((d + std::pow(A * w0 * std::numbers::pi / c.q, 2)) /
                                         (d + std::pow(w0 * std::numbers::pi / (A * c.q), 2)));
        EXPECT_NEAR(1.0, std::abs(FilterTest::Response(f, 0.0)), 1e-6) << c.frequency;
        EXPECT_NEAR(G, std::abs(FilterTest::Response(f, w0)), 1e-6 * G) << c.frequency;
        EXPECT_NEAR(nyquist, std::abs(FilterTest::Response(f, std::numbers::pi)), 1e-6 * nyquist) << c.frequency;
        EXPECT_TRUE(FilterTest::IsStableAndFinite(f)) << c.frequency;
    }
}

// Within 1e-5 of a multiplier of 1 the analog design must take the ordinary peak path. The
// comparisons are exact because both types should then run the same arithmetic, not merely agree
// closely.
TEST(Filter, NearlyFlatPeakAnalogIsThePeakDesign)
{
    MFilter peak = Designed(MFilterType::Peak, 0.0, 3000.0, 48000.0, 0.8);
    MFilter analog = Designed(MFilterType::PeakAnalog, 0.0, 3000.0, 48000.0, 0.8);
    for (double a : {1.0 + 0.9e-5, 1.0 - 0.9e-5})
    {
        peak.InitializeWithMultiplier(a);
        analog.InitializeWithMultiplier(a);
        EXPECT_EQ(peak.b0, analog.b0);
        EXPECT_EQ(peak.b1, analog.b1);
        EXPECT_EQ(peak.b2, analog.b2);
        EXPECT_EQ(peak.f1, analog.f1);
        EXPECT_EQ(peak.f2, analog.f2);
    }
    analog.InitializeWithMultiplier(1.0 + 2e-5);
    EXPECT_NE(peak.b0, analog.b0);
}

// With no gain the numerator equals the denominator, so b1 = -f1 and b2 = -f2 and the two cancel.
// The poles are still there; only the overall response is flat.
TEST(Filter, ZeroGainPeaksAndShelvesAreTransparent)
{
    for (int type : {MFilterType::Peak, MFilterType::PeakAnalog, MFilterType::LowShelf, MFilterType::HighShelf})
        for (double fc : {50.0, 2000.0, 19000.0})
        {
            const MFilter f = Designed(type, 0.0, fc, 44100.0, 0.9);
            EXPECT_NEAR(1.0, f.b0, 1e-15) << type;
            EXPECT_NEAR(-f.f1, f.b1, 1e-15) << type;
            EXPECT_NEAR(-f.f2, f.b2, 1e-15) << type;
        }
}

// A gain-only redesign gives the full design of the new gain; the gain field
// keeps the designed value; gainless types ignore the multiplier.
TEST(Filter, MultiplierRedesignsOnlyTheGain)
{
    for (int type : {MFilterType::Peak, MFilterType::PeakAnalog, MFilterType::LowShelf, MFilterType::HighShelf})
    {
        MFilter f = Designed(type, 3.0, 2500.0, 48000.0, 1.3);
        f.changed = 0;
        // The multiplier is the square root of the linear gain, hence the division by 40 instead
        // of 20: 10^(-7.5/40) is about 0.649, whose square 0.422 is -7.5 dB.
        f.InitializeWithMultiplier(std::pow(10.0, -7.5 / 40.0));
        const MFilter want = Designed(type, -7.5, 2500.0, 48000.0, 1.3);
        EXPECT_EQ(1, f.changed);
        // The field still holds the 3 dB of the last Initialize, so it does not tell which gain
        // the coefficients currently have.
        EXPECT_EQ(3.0, f.gain);
        EXPECT_NEAR(want.b0, f.b0, 1e-13) << type;
        EXPECT_NEAR(want.b1, f.b1, 1e-13) << type;
        EXPECT_NEAR(want.b2, f.b2, 1e-13) << type;
        EXPECT_NEAR(want.f1, f.f1, 1e-13) << type;
        EXPECT_NEAR(want.f2, f.f2, 1e-13) << type;
    }
    for (int type :
         {MFilterType::LowPass, MFilterType::HighPass, MFilterType::BandPass, MFilterType::Notch, MFilterType::AllPass})
    {
        MFilter f = Designed(type, 0.0, 700.0, 48000.0, 0.7);
        const MFilter before = f;
        f.InitializeWithMultiplier(5.0);
        EXPECT_EQ(before.b0, f.b0) << type;
        EXPECT_EQ(before.f2, f.f2) << type;
    }
}

// Settings are stored and the changed flag raised before the type is rejected, so after the
// exception the fields describe the failed request while the coefficients still belong to the
// previous design. Callers that catch it must not assume the two agree.
TEST(Filter, InvalidTypesThrowAndKeepTheCoefficients)
{
    // Types run from 0 to 15, so -1 and 16 are the nearest values outside on either side.
    for (int bad : {-1, 16, 1000})
    {
        MFilter f = Designed(MFilterType::LowPass, 0.0, 1000.0, 48000.0, 0.7);
        const MFilter before = f;
        f.changed = 0;
        try
        {
            f.Initialize(static_cast<MFilterType::Enum>(bad), 2.0, 500.0, 44100.0, 2.0);
            // Records the failure without leaving the test, so the state checks below still run.
            ADD_FAILURE() << "no exception for type " << bad;
        }
        catch (const MException& e)
        {
            EXPECT_EQ("Invalid filter type.", MessageOf(e));
            EXPECT_EQ(0, e.GetCode());
        }
        EXPECT_EQ(bad, f.type);
        EXPECT_EQ(500.0, f.frequency);
        EXPECT_EQ(44100.0, f.sampleRate);
        EXPECT_EQ(2.0, f.q);
        EXPECT_EQ(2.0, f.gain);
        EXPECT_EQ(1, f.changed);
        EXPECT_EQ(before.b0, f.b0);
        EXPECT_EQ(before.f1, f.f1);
        EXPECT_EQ(before.b2, f.b2);
    }
    // The one-pole types reject a multiplier outright, unlike the gainless second-order types,
    // which accept and ignore it. The changed flag is raised even so.
    for (int onePole : {6, 7, 11, 12, 13, 14, 15})
    {
        MFilter f = Designed(onePole, 0.0, 1000.0, 48000.0, 0.7);
        const MFilter before = f;
        f.changed = 0;
        EXPECT_THROW(f.InitializeWithMultiplier(2.0), MException) << onePole;
        EXPECT_EQ(1, f.changed);
        EXPECT_EQ(before.b0, f.b0);
        EXPECT_EQ(before.b1, f.b1);
        EXPECT_EQ(before.f1, f.f1);
    }
}

// Whatever the caller passes, from 22.05 kHz to 384 kHz, every design is
// finite and stable; frequencies beyond the top are designed just below
// Nyquist, and a section without a usable sample rate passes its input.
TEST(Filter, EveryDesignStaysFiniteAndStable)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const double rates[] = {22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0, 176400.0, 192000.0, 384000.0};
    // Ratios of frequency to sample rate; from 0.5 upwards the request lies at or beyond Nyquist.
    const double ratios[] = {-0.1, 0.0, 1e-9, 0.001, 0.2, 0.45, 0.499, 0.5, 0.75, 1.0, 3.0};
    const double qs[] = {-1.0, 0.0, 1e-6, 0.1, 0.7071, 10.0, 1e3, 1e6, nan, inf};
    const double gains[] = {-300.0, -72.0, -24.0, 0.0, 15.0, 72.0, 300.0, nan, inf};
    int checked = 0;
    for (int type = 0; type < MFilterType::Count; ++type)
        for (double rate : rates)
            for (double ratio : ratios)
                for (double q : qs)
                    for (double gain : gains)
                    {
                        const MFilter f = Designed(type, gain, ratio * rate, rate, q);
                        // A fatal assertion, so a broken design stops at the first bad combination
                        // instead of reporting thousands.
                        ASSERT_TRUE(FilterTest::IsStableAndFinite(f))
                            << "type " << type << " rate " << rate << " f/rate " << ratio << " Q " << q << " gain "
                            << gain << ": " << f.b0 << " " << f.b1 << " " << f.b2 << " " << f.f1 << " " << f.f2;
                        ++checked;
                    }
    // Guards against loops that run empty. Each type contributes 9 * 11 * 10 * 9 = 8910
    // combinations, so at least two types must have been covered.
    EXPECT_GT(checked, 10000);

    for (int type : {MFilterType::Peak, MFilterType::LowPass, MFilterType::HighShelf, MFilterType::LowPass6Bilinear})
    {
        const MFilter above = Designed(type, 6.0, 30000.0, 44100.0, 0.7);
        // The ceiling is 0.499 of the sample rate, here 22005.9 Hz, and a request for 30000 Hz
        // must give exactly the same coefficients.
        const MFilter top = Designed(type, 6.0, 0.499 * 44100.0, 44100.0, 0.7);
        EXPECT_EQ(top.b0, above.b0) << type;
        EXPECT_EQ(top.f1, above.f1) << type;
        EXPECT_EQ(top.f2, above.f2) << type;
    }
    for (double rate : {0.0, -48000.0, nan, inf})
        for (int type : {MFilterType::Peak, MFilterType::LowPass, MFilterType::LowPass6})
        {
            const MFilter f = Designed(type, 6.0, 1000.0, rate, 0.7);
            // With b0 = 1 and the rest 0 the recursion reduces to y = x.
            EXPECT_EQ(1.0, f.b0);
            EXPECT_EQ(0.0, f.b1);
            EXPECT_EQ(0.0, f.b2);
            EXPECT_EQ(0.0, f.f1);
            EXPECT_EQ(0.0, f.f2);
        }
}

TEST(Filter, CopiesKeepTheDesignAndDropTheCaches)
{
    MFilter a = Designed(MFilterType::LowPass, 0.0, 1000.0, 48000.0, 0.7);
    MFilter b = Designed(MFilterType::HighPass, 0.0, 900.0, 48000.0, 0.7);
    MFilterState sa, sb;
    a.pairable = 1;
    // Fusing fills both caches and clears the changed flag. These are preconditions: without them
    // the null checks on the copy would pass without proving anything.
    ASSERT_NE(nullptr, a.InitializeFilterOrder4Optimization(b, sa, sb));
    ASSERT_NE(nullptr, a.arrays);
    ASSERT_EQ(0, a.changed);

    const MFilter copy = a;
    // The arrays pointer refers to storage inside the section itself, so a copied pointer would
    // still aim at the source. The order4 block belongs to one section and must not be shared.
    EXPECT_EQ(nullptr, copy.arrays);
    EXPECT_EQ(nullptr, copy.order4);
    // Raised although the source has 0, because the copy has no derived data yet and must build
    // its own.
    EXPECT_EQ(1, copy.changed);
    EXPECT_EQ(1, copy.pairable);
    EXPECT_EQ(a.b0, copy.b0);
    EXPECT_EQ(a.f2, copy.f2);
    EXPECT_EQ(a.omega, copy.omega);
    EXPECT_EQ(a.type, copy.type);

    MFilter assigned = Designed(MFilterType::Notch, 0.0, 100.0, 48000.0, 1.0);
    assigned = a;
    EXPECT_EQ(nullptr, assigned.order4);
    EXPECT_EQ(a.b1, assigned.b1);

    // Sections kept by value in a list lose their arrays pointer when the
    // list moves them; the owned block moves with them.
    MStaticListC<MFilter, 1> list;
    list.Add(a);
    MFilterState s0, s1;
    MFilter next = b;
    MFilterOrder4* block = list[0].InitializeFilterOrder4Optimization(next, s0, s1);
    ASSERT_NE(nullptr, list[0].arrays);
    // Enough additions to outgrow the initial capacity and relocate the first element. It is
    // looked up again through list[0] afterwards, since a reference taken earlier would not
    // survive the move.
    for (int i = 0; i < 20; ++i)
        list.Add(b);
    EXPECT_EQ(nullptr, list[0].arrays);
    EXPECT_EQ(block, list[0].order4);
}

// The fused block is made once, zeroing both states; later calls hand back
// the same block and keep the states, and a redesign of either section is
// taken over. The fused recursion equals the two sections in series.
TEST(Filter, FusedPairFollowsItsSections)
{
    MFilter first = Designed(MFilterType::Peak, 9.0, 800.0, 48000.0, 2.0);
    MFilter second = Designed(MFilterType::LowPass, 0.0, 5000.0, 48000.0, 0.9);
    // Nonzero start values, so that the zeroing by the first call can be seen.
    MFilterState s1{1, 2, 3, 4}, s2{5, 6, 7, 8};

    MFilterOrder4* block = first.InitializeFilterOrder4Optimization(second, s1, s2);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(block, first.order4);
    EXPECT_EQ(0.0, s1.y1 + s1.x1 + s1.y2 + s1.x2 + s2.y1 + s2.x1 + s2.y2 + s2.x2);
    EXPECT_EQ(1, block->arraysStale);

    // Refills the state and clears the stale flag, so that a second call that reset or rebuilt
    // anything would show up in the checks below.
    s1 = {1, 2, 3, 4};
    block->arraysStale = 0;
    EXPECT_EQ(block, first.InitializeFilterOrder4Optimization(second, s1, s2));
    EXPECT_EQ(1.0, s1.y1);
    EXPECT_EQ(4.0, s1.x2);
    EXPECT_EQ(0, block->arraysStale);

    // Changes only the second section: the first one's call must notice that as well, refresh the
    // block in place and leave the running state alone.
    second.Initialize(MFilterType::HighShelf, -4.0, 3000.0, 48000.0, 0.7);
    EXPECT_EQ(block, first.InitializeFilterOrder4Optimization(second, s1, s2));
    EXPECT_EQ(1.0, s1.y1);
    EXPECT_EQ(1, block->arraysStale);

    const std::vector<double> x = FilterTest::Noise(500, 3);
    // Runs first and then second with its new high-shelf design, so a block still holding the old
    // low-pass would fail.
    const std::vector<double> serial = FilterTest::Run(second, FilterTest::Run(first, x));
    double x1 = 0, x2 = 0, x3 = 0, x4 = 0, y1 = 0, y2 = 0, y3 = 0, y4 = 0;
    for (size_t n = 0; n < x.size(); ++n)
    {
        // Two second-order sections multiply into one fourth-order recursion with five input and
        // four feedback terms; as in a single section, the feedback is added. Rounding differs
        // from the serial run, hence the tolerance.
        const double y = block->b0 * x[n] + block->b1 * x1 + block->b2 * x2 + block->b3 * x3 + block->b4 * x4 +
                         block->a1 * y1 + block->a2 * y2 + block->a3 * y3 + block->a4 * y4;
        // Shifts the oldest value first; the reverse order would copy the newest sample into every
        // slot.
        x4 = x3, x3 = x2, x2 = x1, x1 = x[n];
        y4 = y3, y3 = y2, y2 = y1, y1 = y;
        ASSERT_NEAR(serial[n], y, 1e-9) << n;
    }
}

// The section's vector arrays: 32-byte aligned inside the section, each row
// the four-output response of the all-pole recursion to one known value.
TEST(Filter, ArraysHoldTheRecursionsFourStepResponses)
{
    MFilter a = Designed(MFilterType::BandPass, 0.0, 1200.0, 44100.0, 1.7);
    MFilter b = Designed(MFilterType::LowPass, 0.0, 3000.0, 44100.0, 0.7);
    MFilterState sa, sb;
    a.InitializeFilterOrder4Optimization(b, sa, sb);
    ASSERT_NE(nullptr, a.arrays);
    const auto address = reinterpret_cast<std::uintptr_t>(a.arrays);
    EXPECT_EQ(0u, address % 32);
    EXPECT_GE(address, reinterpret_cast<std::uintptr_t>(&a.arrayStorage[0]));
    // The 24 values sit in room for 27. Doubles aligned to 8 bytes may need to skip up to 24
    // bytes, or three doubles, to reach a 32-byte boundary, and the last value must still fit.
    EXPECT_LE(address + 24 * sizeof(double), reinterpret_cast<std::uintptr_t>(&a.arrayStorage[27]));

    // Row r: start values (y[n-2], y[n-1]) and a unit u at one step.
    for (int row = 0; row < 6; ++row)
    {
        double ym2 = row == 0 ? 1.0 : 0.0, ym1 = row == 1 ? 1.0 : 0.0;
        for (int k = 0; k < 4; ++k)
        {
            // Row 2 has its unit at step 0 and gives 1, f1, f1*f1 + f2 and so on; row 5 has it at
            // step 3 and gives 0, 0, 0, 1.
            const double u = (row >= 2 && k == row - 2) ? 1.0 : 0.0;
            const double y = u + a.f1 * ym1 + a.f2 * ym2;
            // Rows are stored one after another, four values each, so row 3 starts at index 12.
            EXPECT_NEAR(y, a.arrays[row * 4 + k], 1e-12) << row << " " << k;
            ym2 = ym1;
            ym1 = y;
        }
    }
}
