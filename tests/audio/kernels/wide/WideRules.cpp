// The harness rules of the families with wide builds (WideRegistry.h), one
// entry per family: its parameters in the order of its signature and how
// closely its wide builds must follow its portable build. The issue that
// writes a family's wide build adds the family here.

#include "kernels/wide/WideRegistry.h"

#include "kernels/MWaveformTransformKernels.h"

#include <cmath>

namespace
{
using P = WideParam;

// A control array read as in2[(offset + i) >> shift] (parameters 3 and 4).
long ControlLength(int count, const std::vector<long long>& scalars)
{
    if (count <= 0)
        return 0;
    const long long last = (scalars[3] + count - 1) >> (scalars[4] & 31);
    return static_cast<long>(last + 1);
}
} // namespace

const std::vector<WideRule>& WideRules()
{
    // The switch points of the lane functions: the polynomial ranges of tanh
    // and atan, the octant of the sine, the overflow of tanh's exponential.
    // (From 87.3 on the lane exponential is infinite by design, short of the
    // true overflow at 88.72: the lane tests check it.)
    const std::vector<double> laneSwitchPoints = {0.625, 0.41421357, 2.4142137, 0.7853982, 44.4, 43.65, 87.2};
    static const std::vector<WideRule> rules = [&]
    {
        std::vector<WideRule> all = {
            // The lane functions against the C library: 4 ulp in the exponential
            // and logarithm, 2e-6 in the sine and cosine, 1e-6 in tanh and atan.
            {"WideProbe_LaneFloat",
             {P::Output(1), P::Input(-80.0, 80.0), P::Count(), P::Values({0, 1, 2, 3, 4, 5})},
             {2e-6, 5e-7, 0},
             laneSwitchPoints,
             {0.5, 2.0, 100.0, 3.1415927, 1.5707964, -0.7853982},
             // Not the subnormals: the lane logarithm takes them as 0, by design.
             {0.0, -0.0, 1.17549435e-38, INFINITY, -INFINITY, NAN, 1.0, -1.0}},
            {"WideProbe_LaneDouble",
             {P::Output(1), P::Input(-1e4, 1e4), P::Count(), P::Values({2, 3})},
             {2e-15, 0.0, 0},
             {0.7853981633974483, 1.5707963267948966},
             {0.5, 2.0, 100.0, 3.141592653589793}},
            // Within 1e-6 (1 + |k ln b|) relative: |k ln b| stays below 37 here.
            // Special bases are left out: 0 to the power 0 and negative bases
            // differ from the C library by design.
            {"WideProbe_PowFloat",
             {P::Output(1), P::Input(0.001, 100.0, false), P::Input(-8.0, 8.0, false), P::Count()},
             {0.0, 4e-5, 0},
             {},
             {}},
            // The refined reciprocal within 3 ulp; exact where it cannot work.
            {"WideProbe_DivideFloat",
             {P::Output(1), P::Input(-1e3, 1e3), P::Input(-1e3, 1e3), P::Count()},
             {0.0, 0.0, 3},
             {1e-38, 3e38},
             {}},
            {"WideProbe_TruncateFloat", {P::Output(), P::Input(-3e9, 3e9), P::Count()}, {}, {2147483520.0, 2.5}, {}},
            {"WideProbe_TruncateDouble",
             {P::Output(1), P::Input(-3e9, 3e9), P::Count()},
             {},
             {2147483647.5, 2147483648.0, 2.5},
             {}},
            // The drivers: every element marked by the form the walk gives it.
            {"WideProbe_Record1to1", {P::Output(1), P::Input(-1.0, 1.0), P::Count()}, {}, {}, {}},
            {"WideProbe_Record2to1", {P::Output(1), P::Input(-1.0, 1.0), P::Input(-1.0, 1.0), P::Count()}, {}, {}, {}},
            {"WideProbe_Record2Sto1",
             {P::Output(1), P::Input(-1.0, 1.0), P::Input(-1.0, 1.0).Length(ControlLength), P::Values({0, 3, 256, 5}),
              P::Values({0, 1, 2, 3, 30, 34}), P::Count()},
             {},
             {},
             {}},
            {"WideProbe_Record2Sto1Blocks",
             {P::Output(1), P::Input(-1.0, 1.0), P::Input(-1.0, 1.0).Length(ControlLength), P::Values({0, 3, 256}),
              P::Values({0, 2, 30}), P::State({0, 0, 5}), P::Count()},
             {},
             {},
             {}},
            {"WideProbe_RecordManual", {P::Output(), P::Input(-1e9, 1e9).Length(2), P::Count()}, {}, {}, {}},
            {"WideProbe_RecordDouble", {P::Output(1), P::Input(-1.0, 1.0), P::Count()}, {}, {}, {}},
        };
        // The saturation selector's routines take the shaper and its state:
        // WideSaturationTest.cpp runs them.
        {
            WideRule saturation;
            saturation.family = "MGetSaturationProcessSamplesFn";
            saturation.suite = "WideSaturation";
            all.push_back(saturation);
        }
        // The oscillator reads and waveform transforms take the table's
        // interpolator: WideOscillatorTest.cpp and WideWaveformTransformTest.cpp run them.
        for (const char* family : {"MOsc_GetFrom01ByIndices", "MOsc_GetFrom01CubicByIndices", "MOsc_GeneratePositions",
                                   "MOsc_GetFrom01", "MOsc_GetFrom01Cubic"})
        {
            WideRule oscillator;
            oscillator.family = family;
            oscillator.suite = "WideOscillator";
            all.push_back(oscillator);
        }
        // The comb series takes its rings as a list of pointers:
        // WideCombSeriesTest.cpp runs it.
        {
            WideRule series;
            series.family = "MDelayLines_CombSeries_Float";
            series.suite = "WideCombSeries";
            all.push_back(series);
        }
        // The ring of four-line steps takes its lines as lists of pointers
        // and moves them: WideFourLineRingTest.cpp runs it.
        {
            WideRule ring;
            ring.family = "MDelayLines_FourLineRing_Float";
            ring.suite = "WideFourLineRing";
            all.push_back(ring);
        }
        // Every waveform transform, in the order of its kernel list.
#define DRIFT_WIDE_TRANSFORM_NAME(name, result, parameters, arguments) #name,
        for (const char* family : {DRIFT_WAVEFORM_TRANSFORM_KERNELS(DRIFT_WIDE_TRANSFORM_NAME)})
        {
            WideRule transform;
            transform.family = family;
            transform.suite = "WideWaveformTransform";
            all.push_back(transform);
        }
#undef DRIFT_WIDE_TRANSFORM_NAME
        for (std::vector<WideRule> group : {WideArrayRules(), WideStereoRules(), WideModulationRules(),
                                            WideDoubleRules(), WideStretchRules(), WideCurveRules()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return rules;
}

const std::vector<WideRule>& WideFilterRunnerRules()
{
    // Sections, states and fused sections are records: those families are
    // compared by WideFilterRunnersTest.cpp.
    auto own = [](const char* family)
    {
        WideRule rule;
        rule.family = family;
        rule.suite = "WideFilterRunners";
        return rule;
    };
    static const std::vector<WideRule> rules = {
        own("MFilterProcessSamplesDouble"),
        own("MFilterProcessSamplesBlock4"),
        own("MFilterProcessSamplesFloat"),
        own("MFilterProcessSamplesFloatLines"),
        own("MFilterProcessSamplesFloatLinesSeries"),
        own("MFilterProcessSamplesFloatWithSaturation"),
        own("MFilterOrder4ProcessSamplesBlock4"),
        own("MFilterOrder4Initialize"),
        own("MFilterUpdateArrays"),
        own("MFilterOrder4UpdateArrays"),
        own("MFilterMultiProcessSamples"),
        own("MFilterMultiProcessSamples_Pointers"),
        own("MFilterMultiProcessSamplesDouble"),
        own("MFilterMultiProcessSamplesDouble_Pointers"),
        // The one-pole runner y = gain x + feedback y from a state, blocks of
        // four from the unrolled recursion against the portable pairs: the
        // float outputs within 1 ulp or 1e-12, the returned double state
        // likewise. Gains, feedbacks (0 among them: gain x) and states cycle
        // with lengths 3, 4 and 5, so that every combination comes up.
        {"MFilterOrder1ProcessSamples",
         {P::Output(1), P::Input(-1.0, 1.0), P::Count(), P::Values({0.0625, 1.0, 0.3}),
          P::Values({0.9375, 0.0, -0.5, 0.98}), P::Values({0.0, 0.75, -2.0, 10.0, 1e-31})},
         {1e-12, 0.0, 1},
         {},
         {}},
    };
    return rules;
}
