#include "dynamics/MDynamicsProcessorFollower.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cmath>
#include <type_traits>
#include <utility>

#include "MAccelerate.h"
#include "kernels/MArrayKernels.h"
#include "text/MKeywordResolver.h"
#include "xml/MXmlStore.h"
#include "text/MStringAndHash.h"

using Follower = MDynamicsProcessorFollower;
using AttackRelease = Follower::MAttackReleaseProcessor;
using ReleaseTime = Follower::MReleaseTimeProcessor;

const char* const AttackRelease::Mode::Names[AttackRelease::Mode::Count] = {
    "Slowest", "Slow", "Medium", "Fast", "Fastest", "Extreme", "Custom", "Custom (logarithmic)"};

const char* const ReleaseTime::Mode::Names[ReleaseTime::Mode::Count] = {"Manual",   "Automatic", "Automatic fast",
                                                                        "Linear 1", "Linear 2",  "Opto"};

MKEYWORD_PARSESTRING(AttackRelease::Mode, AttackRelease::Mode::Count, AttackRelease::Mode::Fast)
MKEYWORD_PARSESTRING(ReleaseTime::Mode, ReleaseTime::Mode::Count, ReleaseTime::Mode::Manual)

namespace
{
constexpr double FollowerTiny = 1e-15; // keeps the logarithm of silence finite

// The one-pole coefficient of a time of t samples. Times below 1e-10 samples
// (and so negative ones, which would give a coefficient above 1 and a level
// that grows without bound, and those that are not numbers) respond at once.
double CoefficientOfSamples(double t)
{
    return t >= 1e-10 ? std::exp(-1.0 / t) : 0.0;
}

// The one-pole coefficient of a time in seconds.
double Coefficient(double seconds, double sampleRate)
{
    return CoefficientOfSamples(seconds * sampleRate);
}

// x rounded to the nearest integer (halves away from zero), within the range
// in which one more sample still fits an int; 0 for not-a-number.
int RoundToInt(double x)
{
    if (!(x == x))
        return 0;
    const double r = std::round(x);
    if (r >= static_cast<double>(INT_MAX - 1))
        return INT_MAX - 1;
    if (r <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(r);
}

// The custom curves' step gain: the curve value squared (plus a little, so
// that a curve at 0 still moves) times the one-pole gain, at most 1.
double CustomGain(double curve, double a)
{
    return std::min((curve * curve + 1e-10) * (1.0 - a), 1.0);
}

// Moves the log accumulator by the fraction k towards ln v; the new level.
double LogTowards(double logV, double& logLevel, double k)
{
    logLevel += (logV - logLevel) * k;
    return std::exp(logLevel);
}

// The samples between two recomputations of an adaptive release time.
constexpr int ReleaseTimePeriod = 16;

// CoefficientOfSamples(t) of a release-time step: the state keeps the last
// time converted and its coefficient, so a release time that holds (a level
// that stays below the threshold, say) costs no exponential.
double ReleaseCoefficient(Follower::State& state, double t)
{
    if (t != state.convertedReleaseTime)
    {
        state.convertedReleaseTime = t;
        state.convertedReleaseCoefficient = CoefficientOfSamples(t);
    }
    return state.convertedReleaseCoefficient;
}

// Every ReleaseTimePeriod-th call: true, with the counter back at 0.
bool CountToUpdate(Follower::State& state)
{
    if (++state.counter < ReleaseTimePeriod)
        return false;
    state.counter = 0;
    return true;
}

// Mode values outside the tables are taken as the fallback of their field.
int ValidAttackReleaseMode(int mode)
{
    return mode >= 0 && mode < AttackRelease::Mode::Count ? mode : AttackRelease::Mode::Fast;
}
int ValidReleaseTimeMode(int mode)
{
    return mode >= 0 && mode < ReleaseTime::Mode::Count ? mode : ReleaseTime::Mode::Manual;
}

// The length MRMS::SetWindowSize gives a window of samples.
int WindowLength(double samples)
{
    if (!(samples >= 1.0))
        return 1;
    if (samples >= static_cast<double>(INT_MAX))
        return INT_MAX;
    return static_cast<int>(samples);
}

// The list holds exactly length zeros; within its capacity it keeps its
// storage (the list's own resizing fits the storage on every shrink).
template <class List>
void ZerosInPlace(List& list, int length)
{
    list.Clear();
    list.AddMultiple(length, 0);
}

// MRMS::SetWindowSize without giving up reserved storage.
void SizeWindow(MRMS& rms, double samples)
{
    const int length = WindowLength(samples);
    if (length == rms.ring.GetCount())
        return;
    if (length > rms.ring.GetCapacity())
    {
        rms.SetWindowSize(samples);
        return;
    }
    ZerosInPlace(rms.ring, length);
    rms.scale = 1.0 / length;
    rms.position = 0;
    rms.sum = 0.0;
}

// MRunningMaximumT::SetWindowSize(n, false) without giving up reserved
// storage.
void SizeHold(MRunningMaximumT<float>& hold, int n)
{
    const int size = std::max(1, n);
    if (size == hold.window)
        return;
    if (size > hold.ring.GetCapacity() || size > hold.queue.GetCapacity())
    {
        hold.SetWindowSize(size, 0);
        return;
    }
    hold.window = size;
    hold.queueModulus = size;
    ZerosInPlace(hold.ring, size);
    ZerosInPlace(hold.queue, size);
    hold.Reset();
}

template <class List>
void Reserve(List& list, int n)
{
    const long long room = MListBase::FitCapacity(n, 0);
    if (room > list.GetCapacity() && room <= INT_MAX)
        list.AllocateSpecific(static_cast<int>(room));
}

// A double saved when it differs from its default by at least 1e-10; a
// missing one loads the default.
void StoreDouble(MXmlStore& store, MStringKey key, double& value, double defaultValue)
{
    if (store.IsSaving())
    {
        if (std::fabs(value - defaultValue) >= 1e-10)
            store.Store(key, value);
        return;
    }
    value = defaultValue;
    store.Store(key, value);
}

// A mode saved by its name when it is not the default; a missing, empty or
// unknown name loads the fallback, which is also the default.
template <class Mode>
void StoreMode(MXmlStore& store, MStringKey key, typename Mode::Enum& value, typename Mode::Enum defaultValue)
{
    MStringT<60> text;
    if (store.IsSaving())
    {
        const int v = value;
        if (v >= 0 && v < Mode::Count && v != defaultValue)
        {
            text = MStringT<60>(Mode::Names[v]);
            store.Store(key, text);
        }
        return;
    }
    store.Store(key, text);
    value = Mode::ParseString(text);
}
} // namespace

// --- attack and release steps

// The steps' bodies, which the attack/release stage inlines in every build
// (where a build lets a shared library's public functions be replaced at
// load time, as the sanitizer trees' builds do, the compiler calls those
// out of line).
namespace
{
double FollowerLinearStep(Follower::State&, double y, double v, double a, double, double&)
{
    return v + (y - v) * a;
}

double FollowerSqrtStep(Follower::State&, double y, double v, double a, double, double&)
{
    const double root = std::sqrt(v);
    const double s = root + (std::sqrt(y) - root) * a;
    return s * s;
}

double FollowerSqrStep(Follower::State&, double y, double v, double a, double, double&)
{
    const double v2 = v * v;
    return std::sqrt(v2 + (y * y - v2) * a);
}

double FollowerLogarithmicStep(Follower::State&, double, double, double a, double logV, double& logLevel)
{
    logLevel = logV + (logLevel - logV) * a;
    return std::exp(logLevel);
}

double FollowerDistanceLinearAttackStep(Follower::State&, double y, double v, double a, double logV, double& logLevel)
{
    return LogTowards(logV, logLevel, std::min((0.9 - y + v) * (1.0 - a), 1.0));
}

double FollowerDistanceSqrAttackStep(Follower::State&, double y, double v, double a, double logV, double& logLevel)
{
    return LogTowards(logV, logLevel, std::min(((v - y) * 4.0 + 0.9) * (1.0 - a), 1.0));
}

double FollowerDistanceLinearReleaseStep(Follower::State&, double y, double v, double a, double logV, double& logLevel)
{
    return LogTowards(logV, logLevel, std::min((y + 0.9 - v) * (1.0 - a), 1.0));
}

double FollowerDistanceSqrReleaseStep(Follower::State&, double y, double v, double a, double logV, double& logLevel)
{
    const double d = std::max((y - v) * 2.1 + 0.7, 0.9);
    return LogTowards(logV, logLevel, std::min(d * d * (1.0 - a), 1.0));
}

double FollowerCustomAttackStep(Follower::State& state, double y, double v, double a, double, double&)
{
    const double d = v - y;
    return y + CustomGain(state.follower->attackComputer.Get(d), a) * d;
}

double FollowerCustomAttackLogarithmicStep(Follower::State& state, double y, double v, double a, double logV,
                                           double& logLevel)
{
    return LogTowards(logV, logLevel, CustomGain(state.follower->attackComputer.Get(v - y), a));
}

double FollowerCustomReleaseStep(Follower::State& state, double y, double v, double a, double, double&)
{
    const double d = y - v;
    return y - CustomGain(state.follower->releaseComputer.Get(d), a) * d;
}

double FollowerCustomReleaseLogarithmicStep(Follower::State& state, double y, double v, double a, double logV,
                                            double& logLevel)
{
    return LogTowards(logV, logLevel, CustomGain(state.follower->releaseComputer.Get(y - v), a));
}
} // namespace

// The public steps, each the inlinable body above.
#define DRIFT_FOLLOWER_PUBLIC_STEP(Name)                                                                               \
    double AttackRelease::Name(State& state, double y, double v, double a, double logV, double& logLevel)              \
    {                                                                                                                  \
        return Follower##Name##Step(state, y, v, a, logV, logLevel);                                                   \
    }
DRIFT_FOLLOWER_PUBLIC_STEP(Linear)
DRIFT_FOLLOWER_PUBLIC_STEP(Sqrt)
DRIFT_FOLLOWER_PUBLIC_STEP(Sqr)
DRIFT_FOLLOWER_PUBLIC_STEP(Logarithmic)
DRIFT_FOLLOWER_PUBLIC_STEP(DistanceLinearAttack)
DRIFT_FOLLOWER_PUBLIC_STEP(DistanceSqrAttack)
DRIFT_FOLLOWER_PUBLIC_STEP(DistanceLinearRelease)
DRIFT_FOLLOWER_PUBLIC_STEP(DistanceSqrRelease)
DRIFT_FOLLOWER_PUBLIC_STEP(CustomAttack)
DRIFT_FOLLOWER_PUBLIC_STEP(CustomAttackLogarithmic)
DRIFT_FOLLOWER_PUBLIC_STEP(CustomRelease)
DRIFT_FOLLOWER_PUBLIC_STEP(CustomReleaseLogarithmic)
#undef DRIFT_FOLLOWER_PUBLIC_STEP

// --- release-time steps

double ReleaseTime::Manual(const Params&, State&, double previous, double)
{
    return previous;
}

double ReleaseTime::AutomaticProportional(const Params& p, State& state, double previous, double y)
{
    if (!CountToUpdate(state))
        return previous;
    double t = state.adaptiveReleaseTime;
    // Both products are positive: the time grows by |y - threshold| times
    // the speed, capped by the release time above the threshold and kept at
    // or above the minimum below it.
    if (y > p.p4)
        t = std::min(t + (y - p.p4) * p.p1, p.p3);
    else
        t = std::max(t + (y - p.p4) * p.p0, p.p2);
    state.adaptiveReleaseTime = t;
    return ReleaseCoefficient(state, t);
}

double ReleaseTime::Automatic(const Params& p, State& state, double previous, double y)
{
    if (!CountToUpdate(state))
        return previous;
    double t = state.adaptiveReleaseTime;
    if (y > p.p4)
        t = std::min(t + p.p1, p.p3);
    else
        t = std::max(t + p.p0, p.p2);
    state.adaptiveReleaseTime = t;
    return ReleaseCoefficient(state, t);
}

double ReleaseTime::Nonlinear(const Params& p, State& state, double previous, double y)
{
    if (!CountToUpdate(state))
        return previous;
    const double e = y > p.p4 ? std::sqrt((y - p.p4) * p.p0) * p.p1 : 0.0;
    return ReleaseCoefficient(state, (e + p.p2) * p.p5);
}

double ReleaseTime::Linear(const Params& p, State& state, double previous, double y)
{
    if (!CountToUpdate(state))
        return previous;
    const double above = y > p.p4 ? std::min(y - p.p4, 1.0) * p.p0 : 0.0;
    return ReleaseCoefficient(state, std::max(p.p2 + above, 0.0001) * p.p5);
}

double ReleaseTime::LinearWithThreshold0(const Params& p, State& state, double previous, double y)
{
    if (!CountToUpdate(state))
        return previous;
    return ReleaseCoefficient(state, (std::min(y, 1.0) * p.p0 + p.p2) * p.p5);
}

// --- settings

void Follower::Settings::InitDefaults()
{
    SampleRate = 0.0;
    Attack = 0.001;
    Floor = 0.0;
    Release = 0.01;
    ReleaseMin = 0.0;
    AutoReleaseSpeed = 0.1;
    Threshold = 0.3;
    RMSLength = 0.0;
    PeakHold = 0.0;
    TrueRMS = true;
    TrueHold = true;
    LimitLevel = false;
    ReleaseTimeMode = MReleaseTimeProcessor::Mode::Manual;
    AttackMode = MAttackReleaseProcessor::Mode::Fast;
    ReleaseMode = MAttackReleaseProcessor::Mode::Fast;
}

void Follower::Settings::Store(MXmlStore& store)
{
    StoreDouble(store, "Attack", Attack, 0.001);
    StoreDouble(store, "Release", Release, 0.01);
    StoreDouble(store, "ReleaseMin", ReleaseMin, 0.0);
    StoreDouble(store, "AutoReleaseSpeed", AutoReleaseSpeed, 0.1);
    StoreDouble(store, "Threshold", Threshold, 0.3);
    StoreDouble(store, "RMSLength", RMSLength, 0.0);
    StoreDouble(store, "PeakHold", PeakHold, 0.0);
    store.Store("TrueRMS", TrueRMS, true);
    // Written only when true, so a missing key means false (not the default
    // of a new record); a saved true reloads as true.
    store.Store("TrueHold", TrueHold, false);
    store.Store("LimitLevel", LimitLevel, false);
    StoreMode<MReleaseTimeProcessor::Mode>(store, "ReleaseTimeMode", ReleaseTimeMode,
                                           MReleaseTimeProcessor::Mode::Manual);
    StoreMode<MAttackReleaseProcessor::Mode>(store, "AttackMode", AttackMode, MAttackReleaseProcessor::Mode::Fast);
    StoreMode<MAttackReleaseProcessor::Mode>(store, "ReleaseMode", ReleaseMode, MAttackReleaseProcessor::Mode::Fast);
}

// --- state

Follower::State::State()
{
    rms.SetWindowSize(1.0);
}

// --- follower

MDynamicsProcessorFollower::MDynamicsProcessorFollower() : attackComputer(attackCurve), releaseComputer(releaseCurve)
{
    InitDefaults();
    trueRMS = true;
    trueHold = true;
}

void MDynamicsProcessorFollower::InitDefaults()
{
    for (MEnvelope* curve : {&attackCurve, &releaseCurve})
    {
        curve->minY = 0.0;
        curve->maxY = 4.0;
        curve->AddEnvelopePoints(1.0, 1.0);
    }
}

void MDynamicsProcessorFollower::Initialize(Settings& s)
{
    const double rate = s.SampleRate;
    sampleRate = rate;

    attackCoefficient = Coefficient(s.Attack, rate);
    floor = s.Floor;
    params = MReleaseTimeProcessor::Params();
    params.p2 = std::max({s.Attack, 0.001, s.ReleaseMin});
    params.p3 = s.Release;
    params.p4 = s.Threshold;
    params.p5 = rate;

    trueRMS = s.TrueRMS;
    rmsSamples = s.RMSLength * rate;
    noWindow = std::fabs(rmsSamples) < 1e-10;
    inputWeight = 1.0;
    feedback = 0.0;
    if (!trueRMS && !noWindow)
    {
        feedback = CoefficientOfSamples(rmsSamples);
        inputWeight = 1.0 - feedback;
    }

    holdSamples = RoundToInt(s.PeakHold * rate);
    holdDecay = Coefficient(s.PeakHold, rate);
    trueHold = s.TrueHold && holdSamples > 1;
    limitLevel = s.LimitLevel;

    attackMode = ValidAttackReleaseMode(s.AttackMode);
    releaseMode = ValidAttackReleaseMode(s.ReleaseMode);
    if (attackMode >= MAttackReleaseProcessor::Mode::Custom)
        attackComputer.Initialize(attackCurve, 0, 0);
    if (releaseMode >= MAttackReleaseProcessor::Mode::Custom)
        releaseComputer.Initialize(releaseCurve, 0, 0);

    releaseTimeMode = ValidReleaseTimeMode(s.ReleaseTimeMode);
    const double span = std::max(1.0 - s.Threshold, 1e-10);
    const bool thresholdZero = std::fabs(s.Threshold) < 1e-10;
    switch (releaseTimeMode)
    {
    case MReleaseTimeProcessor::Mode::Manual:
        manualReleaseCoefficient = Coefficient(s.Release, rate);
        releaseTimeStep = &MReleaseTimeProcessor::Manual;
        break;
    case MReleaseTimeProcessor::Mode::Automatic:
    case MReleaseTimeProcessor::Mode::AutomaticFast:
        params.p3 = s.Release * rate;
        params.p1 = 16.0 * s.AutoReleaseSpeed;
        params.p0 = -16.0 * s.AutoReleaseSpeed;
        params.p2 *= rate;
        releaseTimeStep = releaseTimeMode == MReleaseTimeProcessor::Mode::Automatic
                              ? &MReleaseTimeProcessor::AutomaticProportional
                              : &MReleaseTimeProcessor::Automatic;
        break;
    case MReleaseTimeProcessor::Mode::Linear1:
        params.p0 = 1.0 / span;
        params.p1 = std::max(0.0, s.Release - params.p2);
        releaseTimeStep = &MReleaseTimeProcessor::Nonlinear;
        break;
    case MReleaseTimeProcessor::Mode::Linear2:
        params.p0 = (s.Release - params.p2) / span;
        releaseTimeStep = thresholdZero ? &MReleaseTimeProcessor::LinearWithThreshold0 : &MReleaseTimeProcessor::Linear;
        break;
    case MReleaseTimeProcessor::Mode::Opto:
        params.p0 = (params.p2 - s.Release) / span;
        params.p2 = s.Release;
        releaseTimeStep = thresholdZero ? &MReleaseTimeProcessor::LinearWithThreshold0 : &MReleaseTimeProcessor::Linear;
        break;
    }
}

void MDynamicsProcessorFollower::ResetState(State& state)
{
    state.levelMarker = -1.0;
    state.detector = 0.0;
    state.level = 0.0;
    state.attackCoefficient = 0.0;
    state.releaseCoefficient = 0.0;
    state.adaptiveReleaseTime = 0.0;
    state.counter = 0;
    state.rms.Reset();
    state.runningMaximum.Reset();
}

void MDynamicsProcessorFollower::InitializeState(State& state)
{
    state.counter = 0;
    state.follower = this;
    state.attackCoefficient = attackCoefficient;
    if (trueRMS && !noWindow)
        SizeWindow(state.rms, rmsSamples);
    if (trueHold)
        SizeHold(state.runningMaximum, holdSamples + 1);
    if (releaseTimeMode == MReleaseTimeProcessor::Mode::Automatic ||
        releaseTimeMode == MReleaseTimeProcessor::Mode::AutomaticFast)
        state.adaptiveReleaseTime = 0.0;
    if (releaseTimeMode == MReleaseTimeProcessor::Mode::Manual)
        state.releaseCoefficient = manualReleaseCoefficient;
}

void MDynamicsProcessorFollower::ReserveState(State& state, int windowSamples)
{
    const int n = std::max(windowSamples, 1);
    Reserve(state.rms.ring, n);
    Reserve(state.runningMaximum.ring, n + 1);
    Reserve(state.runningMaximum.queue, n + 1);
}

void MDynamicsProcessorFollower::ProcessFollower(State& state, float* samples, int count)
{
    if (count <= 0)
        return;
    Detect(state, samples, count);
    // Without a true peak hold the stage takes the square roots itself.
    if (!trueHold)
    {
        AttackRelease(state, samples, count, true);
        return;
    }
    vvsqrtf(samples, samples, &count);
    state.runningMaximum.ProcessSamples(samples, samples, count);
    AttackRelease(state, samples, count, false);
}

void MDynamicsProcessorFollower::Detect(State& state, float* x, int count)
{
    const bool decayingPeak = holdSamples > 0 && !trueHold;
    if (noWindow)
    {
        if (!decayingPeak)
            return;
        double y = state.detector;
        for (int i = 0; i < count; ++i)
        {
            y = std::max(y * holdDecay, static_cast<double>(x[i]));
            x[i] = static_cast<float>(y);
        }
        state.detector = y;
        return;
    }
    if (!decayingPeak)
    {
        if (trueRMS)
        {
            state.rms.ProcessSamplesLinear(x, x, count);
            return;
        }
        double y = state.detector;
        for (int i = 0; i < count; ++i)
        {
            y = inputWeight * x[i] + feedback * y;
            x[i] = static_cast<float>(y);
        }
        state.detector = y;
        return;
    }
    double y = state.detector;
    if (trueRMS)
    {
        // The window's running mean, held by the decaying peak.
        MRMS& window = state.rms;
        const int length = window.GetWindowLength();
        float* ring = window.ring.GetData();
        double sum = window.sum;
        int at = window.position;
        for (int i = 0; i < count; ++i)
        {
            double mean = 0.0;
            if (length > 0)
            {
                sum = sum - static_cast<double>(ring[at]) + static_cast<double>(x[i]);
                ring[at] = x[i];
                if (++at == length)
                    at = 0;
                mean = sum * window.scale;
            }
            y = std::max(std::max(y * holdDecay, 0.0), mean);
            x[i] = static_cast<float>(y);
        }
        window.sum = sum;
        window.position = at;
    }
    else
    {
        const float weight = static_cast<float>(inputWeight);
        MArray_Multiply_FloatPtr(x, x, count, weight);
        for (int i = 0; i < count; ++i)
        {
            y = std::max(y * holdDecay, feedback * y + x[i]);
            x[i] = static_cast<float>(y);
        }
    }
    state.detector = y;
}

namespace
{
struct StepChoice
{
    AttackRelease::Step attack;
    bool attackLog;
    AttackRelease::Step release;
    bool releaseLog;
};

// By mode value: the attack step, the release step and their domains.
constexpr StepChoice StepChoices[AttackRelease::Mode::Count] = {
    {&FollowerLogarithmicStep, true, &FollowerSqrStep, false},
    {&FollowerSqrtStep, false, &FollowerLinearStep, false},
    {&FollowerDistanceLinearAttackStep, true, &FollowerSqrtStep, false},
    {&FollowerLinearStep, false, &FollowerLogarithmicStep, true},
    {&FollowerSqrStep, false, &FollowerDistanceLinearReleaseStep, true},
    {&FollowerDistanceSqrAttackStep, true, &FollowerDistanceSqrReleaseStep, true},
    {&FollowerCustomAttackStep, false, &FollowerCustomReleaseStep, false},
    {&FollowerCustomAttackLogarithmicStep, true, &FollowerCustomReleaseLogarithmicStep, true},
};

// The attack/release stage for one pair of modes: both steps are known here,
// so they are inlined and the domain tests fold away; the arithmetic, the
// libm calls and their order are those of every step called on its own.
// root: x holds mean squares still, and each value's square root is taken
// here (the same single-precision root as a separate pass).
//
// One lane is one channel's stage: the values it reads once, its running
// values and its block. The loops below run one lane, or two in the same
// pass; two lanes share nothing, so each gives the levels it gives on its
// own, while the processor overlaps their chains of dependent steps.
template <AttackRelease::Step attackStep, bool attackLog, AttackRelease::Step releaseStep, bool releaseLog>
struct FollowerLane
{
    static constexpr bool anyLog = attackLog || releaseLog;

    FollowerLane(Follower& f, Follower::State& s, float* samples)
        : state(s), x(samples), a(s.attackCoefficient), raise(f.floor > 1e-5), low(f.floor),
          cap(!raise && f.limitLevel),
          // Manual keeps the coefficient; the other release-time steps count
          // ReleaseTimePeriod samples (CountToUpdate) before they recompute
          // it, so the count runs here and a step is called only when it
          // would recompute.
          adaptive(f.releaseTimeStep != &ReleaseTime::Manual), releaseTimeStep(f.releaseTimeStep), params(f.params),
          y(s.level), r(s.releaseCoefficient), counter(s.counter)
    {
    }

    // Where both directions take the same step in the linear domain (the
    // linear, root and square modes both ways), it is taken once with the
    // direction's coefficient: the same operations on the same values as
    // either branch, without a branch on the direction, which a noisy
    // signal takes at random.
    static constexpr bool oneStep = attackStep == releaseStep && !anyLog;

    // The lane's bound (0 none, 1 the floor, 2 the cap) and whether its
    // release time adapts: fixed over a block. A lane whose step is one
    // step (oneStep) runs a loop of its own for each of them (Bound and
    // Adaptive, where not -1, the lane's own values), without their tests
    // per sample; any other reads them from the lane.
    int Bound() const { return raise ? 1 : (cap ? 2 : 0); }

    // Sample i: x[i] becomes its level; root: x holds mean squares, whose
    // square roots are taken here (Root, where not -1, that value: a lane of
    // one step runs a loop of its own for each).
    template <int Root, int Bound, int Adaptive>
    [[gnu::always_inline]] inline void Advance(int i, bool rootNow)
    {
        const bool root = Root < 0 ? rootNow : Root == 1;
        const bool raise = Bound < 0 ? this->raise : Bound == 1;
        const bool cap = Bound < 0 ? this->cap : Bound == 2;
        const bool adaptive = Adaptive < 0 ? this->adaptive : Adaptive == 1;
        const float tiny = static_cast<float>(FollowerTiny);
        const float in = root ? std::sqrt(x[i]) : x[i];
        const double value = in;
        const bool release = y >= value;
        const bool logStep = release ? releaseLog : attackLog;
        double logV = 0.0;
        if (anyLog && logStep)
        {
            if (logFromLevel)
            {
                logLevel = std::log(y + FollowerTiny);
                logFromLevel = false;
            }
            logV = std::log(in + tiny);
        }
        if constexpr (oneStep)
            y = attackStep(state, y, value, release ? r : a, logV, logLevel);
        else
            y = release ? releaseStep(state, y, value, r, logV, logLevel)
                        : attackStep(state, y, value, a, logV, logLevel);
        double bounded = y;
        if (raise)
            bounded = std::max(y, low);
        else if (cap)
            bounded = std::min(y, 1.0);
        // The accumulator follows the level a linear-domain step or the
        // bound has set, so that the next step (of either domain) starts
        // from the bounded level: an attack from the floor starts at the
        // floor, a release from the cap at 1.0, in whatever blocks the
        // host delivers.
        if (anyLog && (!logStep || bounded != y))
            logFromLevel = true;
        y = bounded;
        if (adaptive)
        {
            if (counter + 1 < ReleaseTimePeriod)
                ++counter;
            else
            {
                // The step counts on the state's counter.
                state.counter = static_cast<std::uint8_t>(counter);
                r = releaseTimeStep(params, state, r, y);
                counter = state.counter;
            }
        }
        const float out = static_cast<float>(y);
        x[i] = out;
        maximum = std::max(maximum, out);
    }

    void Finish()
    {
        state.level = y;
        state.releaseCoefficient = r;
        state.counter = static_cast<std::uint8_t>(counter);
        state.blockMaximum = maximum;
    }

    Follower::State& state;
    float* const x;
    const double a;
    const bool raise;
    const double low;
    const bool cap;
    const bool adaptive;
    const ReleaseTime::Step releaseTimeStep;
    const ReleaseTime::Params& params;
    double y;
    double r;
    // The state's count of samples since the last release-time step, kept
    // in a register over the block instead of a load and a store of the
    // state every sample: the state takes it back before each step (which
    // counts on it) and at the end. It only rises while below the period.
    int counter;
    // The log accumulator is taken from the level only when a log-domain
    // step needs it: after a linear-domain step, or a bound, it would be the
    // logarithm of the level that step left, and the next log-domain step
    // finds that same level, so computing it there gives the same value
    // without a logarithm for every linear step in between.
    double logLevel = 0.0;
    bool logFromLevel = anyLog;
    float maximum = -3.4e38f;
};

// run(root, bound, adaptive) with each as a constant (std::integral_constant):
// a lane of one step with its own root, bound and release-time handling,
// any other with all three read at run time (-1).
template <bool Fixed, class Run>
[[gnu::always_inline]] inline void WithLaneShape(bool root, int bound, bool adaptive, const Run& run)
{
    using std::integral_constant;
    auto withRoot = [&](auto b, auto d)
    {
        if (root)
            run(integral_constant<int, 1>(), b, d);
        else
            run(integral_constant<int, 0>(), b, d);
    };
    if constexpr (!Fixed)
        run(integral_constant<int, -1>(), integral_constant<int, -1>(), integral_constant<int, -1>());
    else
    {
        auto withBound = [&](auto d)
        {
            if (bound == 1)
                withRoot(integral_constant<int, 1>(), d);
            else if (bound == 2)
                withRoot(integral_constant<int, 2>(), d);
            else
                withRoot(integral_constant<int, 0>(), d);
        };
        if (adaptive)
            withBound(integral_constant<int, 1>());
        else
            withBound(integral_constant<int, 0>());
    }
}

template <AttackRelease::Step attackStep, bool attackLog, AttackRelease::Step releaseStep, bool releaseLog>
void FollowerAttackReleaseLoop(Follower& f, Follower::State& state, float* x, int count, bool root)
{
    using Lane = FollowerLane<attackStep, attackLog, releaseStep, releaseLog>;
    Lane lane(f, state, x);
    WithLaneShape<Lane::oneStep>(root, lane.Bound(), lane.adaptive,
                                 [&](auto r, auto b, auto d)
                                 {
                                     for (int i = 0; i < count; ++i)
                                         lane.template Advance<r(), b(), d()>(i, root);
                                 });
    lane.Finish();
}

// Two channels' stages in one pass (the modes are those of both followers).
template <AttackRelease::Step attackStep, bool attackLog, AttackRelease::Step releaseStep, bool releaseLog>
void FollowerAttackReleasePairLoop(Follower& f0, Follower::State& state0, float* x0, Follower& f1,
                                   Follower::State& state1, float* x1, int count, bool root)
{
    using Lane = FollowerLane<attackStep, attackLog, releaseStep, releaseLog>;
    Lane lane0(f0, state0, x0);
    Lane lane1(f1, state1, x1);
    // The lanes of one follower (a processor's channels) share their shape.
    auto pass = [&](auto r, auto b, auto d)
    {
        for (int i = 0; i < count; ++i)
        {
            lane0.template Advance<r(), b(), d()>(i, root);
            lane1.template Advance<r(), b(), d()>(i, root);
        }
    };
    if (lane0.Bound() == lane1.Bound() && lane0.adaptive == lane1.adaptive)
        WithLaneShape<Lane::oneStep>(root, lane0.Bound(), lane0.adaptive, pass);
    else
        WithLaneShape<false>(root, 0, false, pass);
    lane0.Finish();
    lane1.Finish();
}

using FollowerLoop = void (*)(Follower&, Follower::State&, float*, int, bool);

template <int AttackMode, int... ReleaseModes>
constexpr std::array<FollowerLoop, AttackRelease::Mode::Count>
FollowerLoopRow(std::integer_sequence<int, ReleaseModes...>)
{
    return {&FollowerAttackReleaseLoop<StepChoices[AttackMode].attack, StepChoices[AttackMode].attackLog,
                                       StepChoices[ReleaseModes].release, StepChoices[ReleaseModes].releaseLog>...};
}

template <int... AttackModes>
constexpr std::array<std::array<FollowerLoop, AttackRelease::Mode::Count>, AttackRelease::Mode::Count>
FollowerLoopTable(std::integer_sequence<int, AttackModes...>)
{
    return {FollowerLoopRow<AttackModes>(std::make_integer_sequence<int, AttackRelease::Mode::Count>())...};
}

// By attack mode, then release mode.
constexpr auto FollowerLoops = FollowerLoopTable(std::make_integer_sequence<int, AttackRelease::Mode::Count>());

using FollowerPairLoop = void (*)(Follower&, Follower::State&, float*, Follower&, Follower::State&, float*, int, bool);

template <int AttackMode, int... ReleaseModes>
constexpr std::array<FollowerPairLoop, AttackRelease::Mode::Count>
FollowerPairLoopRow(std::integer_sequence<int, ReleaseModes...>)
{
    return {&FollowerAttackReleasePairLoop<StepChoices[AttackMode].attack, StepChoices[AttackMode].attackLog,
                                           StepChoices[ReleaseModes].release, StepChoices[ReleaseModes].releaseLog>...};
}

template <int... AttackModes>
constexpr std::array<std::array<FollowerPairLoop, AttackRelease::Mode::Count>, AttackRelease::Mode::Count>
FollowerPairLoopTable(std::integer_sequence<int, AttackModes...>)
{
    return {FollowerPairLoopRow<AttackModes>(std::make_integer_sequence<int, AttackRelease::Mode::Count>())...};
}

constexpr auto FollowerPairLoops = FollowerPairLoopTable(std::make_integer_sequence<int, AttackRelease::Mode::Count>());

// Whether two blocks of count samples share any sample.
bool Overlap(const float* x0, const float* x1, int count)
{
    return x0 < x1 + count && x1 < x0 + count;
}
} // namespace

void MDynamicsProcessorFollower::AttackRelease(State& state, float* x, int count, bool root)
{
    FollowerLoops[attackMode][releaseMode](*this, state, x, count, root);
}

void MDynamicsProcessorFollower::ProcessFollowers(MDynamicsProcessorFollower& f0, State& state0, float* samples0,
                                                  MDynamicsProcessorFollower& f1, State& state1, float* samples1,
                                                  int count)
{
    if (count <= 0)
        return;
    if (f0.attackMode != f1.attackMode || f0.releaseMode != f1.releaseMode || f0.trueHold != f1.trueHold ||
        &state0 == &state1 || Overlap(samples0, samples1, count))
    {
        f0.ProcessFollower(state0, samples0, count);
        f1.ProcessFollower(state1, samples1, count);
        return;
    }
    f0.Detect(state0, samples0, count);
    f1.Detect(state1, samples1, count);
    // Without a true peak hold the stage takes the square roots itself.
    const bool root = !f0.trueHold;
    if (!root)
    {
        vvsqrtf(samples0, samples0, &count);
        state0.runningMaximum.ProcessSamples(samples0, samples0, count);
        vvsqrtf(samples1, samples1, &count);
        state1.runningMaximum.ProcessSamples(samples1, samples1, count);
    }
    FollowerPairLoops[f0.attackMode][f0.releaseMode](f0, state0, samples0, f1, state1, samples1, count, root);
}
