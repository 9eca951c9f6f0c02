#pragma once

#include <atomic>
#include <memory>

#include "core/MPresetBase.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "modulators/MTempoSync.h"
#include "presets/MPresetManager.h"

class MOscillator;
class MParameterExtADSR;
class MSynchronizer;
class MXmlStore;
struct MVoiceInfo;

// The envelope generator of the modulation system: delay, attack, hold,
// decay, sustain and release with a curvature per stage, an optional drawn
// attack and release shape, a tremolo (an oscillator-shaped dip with its
// own rate, depth and fade-in), and tempo sync of the stage times and of the
// tremolo rate.
//
// The settings are kept twice: storage, editors and the parameter extension
// write the edited set; the processing set is what building reads, and a
// store copies the edited set over it. Initialize builds one curve over a
// time axis in samples with its stage boundaries and compiles it; any number
// of running envelopes (State) start from that build, and GetT reads their
// level sample by sample.
//
// Building takes the model's lock (when the owner sets one; it must be
// recursive). Start, Stop and GetT run on the audio thread, allocate nothing
// for curves of up to eight compiled pieces and take no lock.
class MADSR : public MPresetBaseWithStore
{
public:
    enum Setting : int
    {
        Delay,
        Attack,
        Hold,
        Decay,
        Release,
        TremoloFadeIn,
        Sustain,
        Smoothing,
        HoldLevel,
        Tremolo,
        AttackShape,
        DecayShape,
        ReleaseShape,
        TremoloRate,
        SettingCount
    };
    static double const MinTremoloRate;
    static double const MaxTremoloRate;
    static double const DefTremoloRate;
    // The defaults of a new model, by setting.
    static double const Defaults[SettingCount];
    // The samples per cycle of the tremolo shape's table.
    static constexpr int TremoloTableLength = 8192;

    // The fourteen settings: times in seconds, levels as linear gain 0..1,
    // shapes as curvature -1..1, the tremolo rate as log10 of Hz.
    struct ParameterSet
    {
        double& operator[](int setting) { return values[setting]; }
        double operator[](int setting) const { return values[setting]; }
        double values[SettingCount];
    };

    // The envelope as built for the processing settings. Positions are in
    // samples on the curve's time axis; the steps are per sample.
    struct MSharedState
    {
        // Boundaries and the two fade steps at the "never built" sentinel.
        MSharedState();
        MSharedState& operator=(MSharedState const& other) = default;

        double delayEnd;           // S0
        double attackEnd;          // S1
        double decayStart;         // S2: the hold stage ends
        double sustainStart;       // S3: the decay stage ends
        double releaseStart;       // S4
        double releaseEnd;         // S5
        double tremoloFadeInRate;  // 1 per fade-in length
        double tremoloFadeOutRate; // 1 per release length
        double tremoloRate = 0.0;  // cycles per sample
        double tremoloDepth = 0.0;
        MEnvelopeComputer curve;
        unsigned char tremoloActive = 0;
        // Whether the four values below stand in for the processing settings
        // when the tremolo is computed.
        unsigned char overridden = 0;
        double overrideTremoloRate = 0.0;
        double overrideTremoloDepth = 0.0;
        double overrideSustain = 0.0;
        double overrideTremoloFadeIn = 0.0;
    };

    // One running envelope: a copy of the build it started from, its stage
    // and position. A position of -1e10 or less means never started (a new
    // state holds -1e50); a negative one counts the samples still to wait.
    struct State : MSharedState
    {
        unsigned char released = 0;
        unsigned char releasePending = 0;
        unsigned char finished = 0;
        unsigned char tremoloFadingIn = 0;
        double time = -1e50;
        double timeToRelease = 1e50; // samples until the release; 1e50: none pending
        double releaseScale = 1.0;
        double tremoloPhase = 0.0; // cycles, kept in [0, 1)
        double tremoloAmount = 0.0;
    };

    MADSR();
    ~MADSR() override;
    MADSR(MADSR const&) = delete;
    MADSR& operator=(MADSR const&) = delete;

    // The processing set := the edited set.
    void InitializeByEdited();

    // Under the lock: builds the curve from the processing set, compiles it
    // and recomputes the tremolo for the current tempo.
    void Initialize();
    // The stage boundaries into s and the curve, for p; under the lock.
    void Initialize(MSharedState& s, MEnvelope& curve, ParameterSet const& p);
    // Gives the model the host tempo: a changed tempo rebuilds when the
    // stage times follow the tempo and announces the change once (through
    // the global event processor; safe on the audio thread). Then the
    // tremolo steps and depth of s.
    void SetTempo(MSharedState& s, double bpm);

    // Starts or restarts s offset samples from now, from the level it has
    // reached unless the envelope has a delay. Audio thread.
    void Start(State& s, double offset, MVoiceInfo const* voice);
    // Asks for the release of s offset samples from now; unless immediate
    // and the immediate-release flag are both set, only after the decay.
    // Audio thread.
    void Stop(State& s, double offset, char immediate, MVoiceInfo const* voice);
    // Advances s by dt samples and returns its level (0 while it waits). A
    // step of 0 only reads the level. Audio thread.
    double GetT(State& s, double dt);

    // Two-way storage of the edited settings, the shapes and the tremolo
    // shape; a load rebuilds.
    void Store(MXmlStore& store) override;
    // After a random preset: the tremolo stays on for one draw in three.
    void RandomizeUsingPresets() override;

    // Resets the drawn shapes to their defaults.
    void ResetAttackShape();
    void ResetReleaseShape();

    // The stage time of seconds under the stage-time sync.
    double Quantized(double seconds) const;
    // The tremolo shape's value at phase (cycles in [0, 1)).
    float TremoloShapeAt(double phase) const;

    MOscillator& GetTremoloShape() const { return *tremoloShape; }
    // Points the build lock (and the tremolo shape's locks) at an owner's
    // recursive lock; null: no lock, the shape keeps its own.
    void SetLock(MSynchronizer* synchronizer);

    ParameterSet processing;
    ParameterSet edited;
    MSharedState shared;
    double sampleRate = 0.0;
    double tempo = 120.0;
    int tremoloTempoSync = 0; // index into MTempoSync::Names
    MEnvelope curve;
    char customShape = 0;
    MEnvelope attackShape;
    MEnvelope releaseShape;
    MSynchronizer* lock = nullptr;
    char immediateRelease = 1;
    char tremoloInDecayStage = 0;
    char tremoloInReleaseStage = 0;
    char tremoloRandomPhase = 0;
    char tremoloBySustain = 0;
    int adsrTempoSync = 0; // index into MADSRTempoSync::Names
    // The table GetT reads the tremolo from: TremoloTableLength + 1 floats,
    // the last repeating the first. It points at the tremolo shape's
    // rendered table (tests may point it elsewhere).
    float const* tremoloTable = nullptr;
    MPresetManager presetManager;
    // One per setting, fired by whatever edits that setting directly.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onSettingChange[SettingCount];
    // Fired (deferred) by every edit through the parameter extension.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onAnyChange;
    // Raised once per tempo change.
    MEvent<MOnNotifyParams, MHandlerNoAdditionals> onTempoChange;
    // Set after every load; the owner clears it and rebuilds.
    std::atomic<bool> loaded{false};
    // Set by a processing change of a bound parameter; the owner clears it
    // and calls Initialize before the next use.
    std::atomic<char> changed{0};
    MParameterExtADSR* extension = nullptr;

private:
    // The most points a standard curve has.
    static constexpr int StandardPointCount = 8;
    void BuildStandardCurve(MEnvelope& target, MSharedState const& s, ParameterSet const& p);
    // Moves the last point into the spare list (deletes it when that is
    // full).
    void ParkLastPoint(MEnvelope::PointList& points);
    void BuildCustomCurve(MEnvelope& target, MSharedState const& s);
    // The position in the attack stage whose level is level.
    double AttackPositionOf(State& s, double level);

    std::unique_ptr<MOscillator> tremoloShape;
    MDeferredNotification tempoChange;
    // Point objects made in set-up for the stage points a rebuild adds, and
    // where the points it drops wait.
    MEnvelope::PointList sparePoints;
};
