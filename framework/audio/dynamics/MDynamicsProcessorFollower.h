#pragma once

#include <cstdint>
#include <limits>

#include "delays/MRMS.h"
#include "delays/MRunningMaximum.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "text/MString.h"

class MSynchronizer;
class MXmlStore;

// The level detector of the dynamics engine. A block of squared detector
// samples of one channel becomes, in place, a smoothed amplitude level:
// detection (a windowed mean square, a one-pole mean square or none, with an
// optional decaying peak hold), a square root, an optional true peak hold
// (the maximum of a sliding window), and an attack/release stage whose curve
// is chosen separately for rising and falling levels, whose release time may
// follow the level, and whose output may be held above a floor or capped at
// 1.0.
//
// One follower holds what Initialize derives from the Settings and serves
// every channel of its owner; each channel keeps its own State. Initialize
// and InitDefaults run while no block is processed, or on the audio thread
// between blocks (Initialize allocates nothing then, unless a custom curve
// was edited to more points than its evaluator has room for); ReserveState
// runs at set-up;
// ProcessFollower, ResetState and InitializeState run on the audio thread
// and allocate nothing within the reserved room. The gain computer of the dynamics engine derives from it, and its
// channel state from State.
class MDynamicsProcessorFollower
{
public:
    struct State;

    // The curves of the attack/release stage. One mode names a step for a
    // rising level and another for a falling one (so "Slowest" is the
    // logarithmic step when attacking and the squared step when releasing).
    struct MAttackReleaseProcessor
    {
        struct Mode
        {
            enum Enum
            {
                Slowest = 0,
                Slow = 1,
                Medium = 2,
                Fast = 3,
                Fastest = 4,
                Extreme = 5,
                Custom = 6,
                CustomLogarithmic = 7
            };
            static constexpr int Count = 8;
            static const char* const Names[Count];
            // The mode named by text (case- and diacritics-insensitively);
            // Fast for an empty or unknown text.
            static Enum ParseString(MStringT<60> const& text);
        };

        // One step from the previous level y towards the detector value v
        // with the coefficient a; logV is ln(v + 1e-15) and logLevel the log
        // accumulator, which the log-domain steps advance. Returns the new
        // level. Audio thread.
        using Step = double (*)(State& state, double y, double v, double a, double logV, double& logLevel);

        static double Linear(State&, double y, double v, double a, double logV, double& logLevel);
        static double Sqrt(State&, double y, double v, double a, double logV, double& logLevel);
        static double Sqr(State&, double y, double v, double a, double logV, double& logLevel);
        static double Logarithmic(State&, double y, double v, double a, double logV, double& logLevel);
        static double DistanceLinearAttack(State&, double y, double v, double a, double logV, double& logLevel);
        static double DistanceSqrAttack(State&, double y, double v, double a, double logV, double& logLevel);
        static double DistanceLinearRelease(State&, double y, double v, double a, double logV, double& logLevel);
        static double DistanceSqrRelease(State&, double y, double v, double a, double logV, double& logLevel);
        // The custom steps read the follower's curves through the state's
        // back pointer.
        static double CustomAttack(State&, double y, double v, double a, double logV, double& logLevel);
        static double CustomAttackLogarithmic(State&, double y, double v, double a, double logV, double& logLevel);
        static double CustomRelease(State&, double y, double v, double a, double logV, double& logLevel);
        static double CustomReleaseLogarithmic(State&, double y, double v, double a, double logV, double& logLevel);
    };

    // How the release time follows the level. The steps recompute the
    // release coefficient every 16th sample (Manual never does).
    struct MReleaseTimeProcessor
    {
        struct Mode
        {
            enum Enum
            {
                Manual = 0,
                Automatic = 1,
                AutomaticFast = 2,
                Linear1 = 3,
                Linear2 = 4,
                Opto = 5
            };
            static constexpr int Count = 6;
            static const char* const Names[Count];
            // The mode named by text; Manual for an empty or unknown text.
            static Enum ParseString(MStringT<60> const& text);
        };

        // What Initialize derives for the steps; p4 is the threshold and p5
        // the sample rate, the others depend on the mode.
        struct Params
        {
            double p0 = 0.0;
            double p1 = 0.0;
            double p2 = 0.0;
            double p3 = 0.0;
            double p4 = 0.0;
            double p5 = 0.0;
        };

        // Returns the release coefficient for the sample after one with the
        // level y; previous is the coefficient in use. Audio thread.
        using Step = double (*)(const Params& params, State& state, double previous, double y);

        static double Manual(const Params&, State&, double previous, double y);
        static double AutomaticProportional(const Params&, State&, double previous, double y);
        static double Automatic(const Params&, State&, double previous, double y);
        static double Nonlinear(const Params&, State&, double previous, double y);
        static double Linear(const Params&, State&, double previous, double y);
        static double LinearWithThreshold0(const Params&, State&, double previous, double y);
    };

    // What an owner sets; times in seconds, levels linear. The owner fills
    // SampleRate (and Floor, which is not stored) before Initialize.
    struct Settings
    {
        Settings() { InitDefaults(); }

        void InitDefaults();
        // Two-way. Saving writes a value only when it differs from its
        // default; loading gives a missing key its default, except that a
        // missing "TrueHold" loads false (a true one is always written).
        void Store(MXmlStore& store);

        double SampleRate;
        double Attack;
        double Floor; // the lowest output level; above 1e-5 it replaces the LimitLevel cap
        double Release;
        double ReleaseMin;
        double AutoReleaseSpeed;
        double Threshold; // of the release-time modes
        double RMSLength; // 0: no detection window
        double PeakHold;
        bool TrueRMS;
        bool TrueHold;
        bool LimitLevel;
        MReleaseTimeProcessor::Mode::Enum ReleaseTimeMode;
        MAttackReleaseProcessor::Mode::Enum AttackMode;
        MAttackReleaseProcessor::Mode::Enum ReleaseMode;
    };

    // One channel's running values. A new state has a one-sample detection
    // window, a one-value hold window and no follower; ResetState and
    // InitializeState prepare it for a follower.
    struct State
    {
        State();

        double detector = 0.0; // memory of the one-pole and decaying-peak detection
        double level = 0.0;    // the last output sample
        double levelMarker = -1.0;
        double blockMaximum = 0.0; // of the last block's output
        double attackCoefficient = 0.0;
        double releaseCoefficient = 0.0;
        double adaptiveReleaseTime = 0.0; // samples; the automatic release-time modes
        MRMS rms;
        MRunningMaximumT<float> runningMaximum;
        std::uint8_t counter = 0; // samples since the release time was last recomputed
        // The release time (samples) the release-time steps last converted
        // and its coefficient; not a number until the first conversion.
        double convertedReleaseTime = std::numeric_limits<double>::quiet_NaN();
        double convertedReleaseCoefficient = 0.0;
        MDynamicsProcessorFollower* follower = nullptr;
    };

    // Flat custom curves and defaults; the owner calls Initialize before use.
    MDynamicsProcessorFollower();
    MDynamicsProcessorFollower(const MDynamicsProcessorFollower&) = delete;
    MDynamicsProcessorFollower& operator=(const MDynamicsProcessorFollower&) = delete;

    // Both custom curves become flat at 1.0 over X 0 .. 1 with a Y range of
    // 0 .. 4 (which makes the custom steps the linear one).
    void InitDefaults();
    // Derives every value the block needs from the settings. Times that are
    // negative or not numbers count as 0 (an instant response) instead of
    // giving coefficients above 1.
    void Initialize(Settings& settings);
    // Back to silence: level marker -1, levels, coefficients, adaptive
    // release time and counter 0, both windows cleared. Audio thread.
    void ResetState(State& state);
    // Prepares a state for the current settings (after every Initialize and
    // every ResetState): back pointer, attack coefficient, window sizes,
    // release time and coefficient of the release-time mode. Windows within
    // the room ReserveState made are resized in it, so that this runs on the
    // audio thread without allocating; longer windows allocate.
    void InitializeState(State& state);
    // Makes room in a state for a detection window and a peak hold of up to
    // windowSamples samples (allocates; set-up).
    void ReserveState(State& state, int windowSamples);
    // samples: count squared detector values, replaced by the level of each
    // one. Afterwards the state holds the last level and the block's
    // maximum; an empty block changes nothing. Audio thread; never
    // allocates.
    void ProcessFollower(State& state, float* samples, int count);
    // Two channels' blocks at once: the same levels and states as
    // f0.ProcessFollower(state0, samples0, count) followed by
    // f1.ProcessFollower(state1, samples1, count), in less time when the two
    // followers have the same attack and release modes and peak hold (their
    // steps then run interleaved); other pairs, one state twice and blocks
    // that share samples are processed one after the other. Audio thread;
    // never allocates.
    static void ProcessFollowers(MDynamicsProcessorFollower& f0, State& state0, float* samples0,
                                 MDynamicsProcessorFollower& f1, State& state1, float* samples1, int count);

    // The custom curves of the "Custom" modes, for owners that edit and
    // store them; Initialize compiles them.
    MEnvelope& GetAttackCurve() noexcept { return attackCurve; }
    MEnvelope& GetReleaseCurve() noexcept { return releaseCurve; }

    // Derived by Initialize; read-only while processing. Until the first
    // Initialize the numbers are 0 and the steps those of the default modes.
    double sampleRate = 0.0;
    bool trueRMS = true;
    bool noWindow = false;
    double rmsSamples = 0.0;
    double inputWeight = 0.0; // 1 - g of the one-pole detection
    double feedback = 0.0;    // g
    bool trueHold = true;
    bool limitLevel = false;
    double holdDecay = 0.0;
    int holdSamples = 0;
    double attackCoefficient = 0.0;
    double floor = 0.0;
    int releaseTimeMode = MReleaseTimeProcessor::Mode::Manual;
    double manualReleaseCoefficient = 0.0;
    MEnvelope attackCurve;
    MEnvelope releaseCurve;
    MEnvelopeComputer attackComputer;
    MEnvelopeComputer releaseComputer;
    MReleaseTimeProcessor::Params params;
    MReleaseTimeProcessor::Step releaseTimeStep = &MReleaseTimeProcessor::Manual;
    // The attack/release stage's modes (valid values), which choose its
    // steps and their domains.
    int attackMode = MAttackReleaseProcessor::Mode::Fast;
    int releaseMode = MAttackReleaseProcessor::Mode::Fast;
    // The owner's processing synchroniser, borrowed; the follower never reads
    // it (the owners hand it on).
    MSynchronizer* synchronizer = nullptr;

private:
    void Detect(State& state, float* samples, int count);
    // root: the samples are still mean squares (no true peak hold ran).
    void AttackRelease(State& state, float* samples, int count, bool root);
};
