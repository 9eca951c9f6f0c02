// The harness rules of the envelope segment and interpolation shape
// families (WideRegistry.h): their records are beyond the generic invoker,
// so each names the suite that compares its builds (WideCurvesTest.cpp).

#include "kernels/MEnvelopeKernels.h"
#include "kernels/MInterpolationKernels.h"
#include "kernels/wide/WideRegistry.h"

// The envelope segment and interpolation shape families take records: this
// suite compares their builds.
std::vector<WideRule> WideCurveRules()
{
    std::vector<WideRule> rules;
#define DRIFT_CURVE_RULE(name, result, parameters, arguments)                                                          \
    rules.push_back(                                                                                                   \
        []                                                                                                             \
        {                                                                                                              \
            WideRule rule;                                                                                             \
            rule.family = #name;                                                                                       \
            rule.suite = "WideCurves";                                                                                 \
            return rule;                                                                                               \
        }());
    DRIFT_ENVELOPE_KERNELS(DRIFT_CURVE_RULE)
    DRIFT_INTERPOLATION_KERNELS(DRIFT_CURVE_RULE)
#undef DRIFT_CURVE_RULE
    return rules;
}
