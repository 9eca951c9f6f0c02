#pragma once

#include "core/MAudioPlugin.h"
#include "midi/MMIDIResetProcessor.h"
#include "modulation/MAudioPluginHostSync.h"
#include "modulation/MParameterExtOscillator.h"
#include "modulation/MParameterAccessSet.h"
#include "modulators/MLFOSettings.h"
#include "modulators/MLFOTypes.h"
#include "modulators/MOscillator.h"
#include "parameters/MParameterBool.h"

#include <atomic>
#include <cstdint>
#include <memory>

struct MMIDINoteParams;

// One plug-in-wide modulator: a control value per processing sub-block from
// one of five sources (a shape, an envelope follower of the audio input, an
// ADSR started by notes, the level or a trigger, a random curve, the
// detected pitch), written into the target parameters of its list.
//
// The first base is the target list with its lock; the second the MIDI
// retrigger settings, through which the plug-in's MIDI dispatch reaches
// ProcessNote. Every parameter of the LFO is declared with the identifier
// "~": the LFO stores them itself.
//
// Threads: construction, SetUndefined, the parameter set, the host list
// and storage run on the main thread while no block runs; Process and
// ProcessNote on the audio thread. The switches the block reads are kept in
// atomics; the target loop only tries the list's lock.
class MAudioPlugin::MLFO : public MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MLFOParameter>,
                           public MMIDIResetProcessor
{
public:
    class MLFODynamics;
    using TargetSet = MAudioPlugin::MParameterAccessSetT<MAudioPlugin::MLFOParameter>;
    // The number of per-target random values.
    static constexpr int RandomValueCount = 64;
    // The automation base of an LFO added after the plug-in's threshold.
    static constexpr int LateAutomationBase = 90000;

    explicit MLFO(MAudioPlugin& plugin);
    ~MLFO() override;

    // ---- the target set's operations ------------------------------------
    // The set's proxies, then the shape extension's parameters; true when
    // either changed the parameter set.
    bool UpdateParameterSet() override;
    void DetectAssignable() override;
    // Every setting to the initial values of a new LFO; the targets go.
    void SetUndefined() override;

    // ---- construction ---------------------------------------------------
    // After CreateLFOs set the index and the automation base: the shape's
    // and the envelope's parameter extensions.
    virtual void InitializeSubSystem();
    // Publishes the LFO's parameters in the plug-in's host list.
    virtual void AddAutomation();

    // ---- processing -----------------------------------------------------
    // Set-up (inside Setup_Locked, main thread): also makes or re-makes the
    // detectors the mode needs, sized for the plug-in's largest block.
    virtual void Initialize();
    // One sub-block (audio thread; allocates nothing, waits for no lock):
    // computes the value and drives the targets. n = 0 and no inputs: the
    // set-up call that gives the targets their values. in holds the input
    // buses' channel pointers (main bus first, channelSlots apart), channels
    // the input channel count. A detector the block finds missing (or of the
    // wrong size) leaves the value where it was and a request for the main
    // thread.
    virtual void Process(float** in, int n, int channels);
    // The editor refresh (main thread): the meters, the shape's position.
    virtual void ProcessUpdate();
    // Whether the block runs this LFO: switched on and some target listed.
    virtual bool QualifiesForProcessing() const;
    void ProcessNote(MMIDINoteParams& params) override;
    // With the LFO on: the phase := the retrigger "Phase".
    void MIDIReset() override;

    // The value the last Process computed, -1..1, and the per-target random
    // values when "EachTargetDifferent" is on.
    double GetValue() const { return value; }
    // Drives every enabled target of the list with v (or the per-target
    // table), when the list's lock is free; false when it was busy.
    bool DriveTargets(double v, double const* perTarget, int perTargetCount);

    // ---- the detectors (main thread) ------------------------------------
    // Sets the mode (under the processing lock: the block reads it) and
    // makes what it needs before the next block. Without an audio input
    // "Envelope" and "Pitch" become "Normal".
    void SetMode(int newMode);
    // Makes the level detector when the mode needs one and there is none,
    // or when it no longer fits the plug-in's channels, rate or block size,
    // and the pitch detector when the mode or the level blend needs one and
    // it is missing or set up for another size, rate or overlap. New parts
    // are built first and swapped in under the plug-in's processing lock;
    // a part that fails to build leaves the old one in place.
    void PrepareDetectors();
    // Builds a new level detector in place of the old one (under the
    // processing lock); a failing construction keeps the old one and passes
    // the failure on.
    MLFODynamics& CreateDynamics();
    MLFODynamics* GetDynamics() const { return dynamics.get(); }
    // Serves what a block asked for (PrepareDetectors); the plug-in's timer.
    void ServiceRequests();
    bool IsRequestPending() const { return detectorRequest.load(std::memory_order_acquire); }
    // Whether the mode (or the level blend) reads the audio input's level or
    // pitch.
    bool NeedsDynamics() const;
    bool NeedsPitchDetector() const;

    // The current mode's detector settings into the follower, the delay
    // line and the preprocessor (set-up, load, and the service after a
    // block found a time setting changed); makes the level detector first
    // when the mode needs one.
    void InitializeDetector();

    // ---- the detectors (audio thread; allocate nothing) ------------------
    // One block of c channels through the level detector; the per-sample
    // level, or null in direct mode (the follower value is then the
    // midpoint of the block's samples). Leaves the last level in the
    // follower value.
    float* ProcessDetector(float** in, int n, int c, char direct, double bandPassMin, double bandPassMax,
                           double bandPassQ, char maximize);
    // Blends the detected pitch and the transient measure into the levels
    // in place; true when the transient measure took part.
    bool PerformLevelModulation(float** in, int n, float* levels);
    // The pitch of the first input channel mapped to 0..1 (as level) or
    // -1..1; the previous result while no pitch is found or while the
    // detector is being made.
    double ProcessPitchDetector(float** in, int n, char asLevel);

    // ---- state ----------------------------------------------------------
    // Saved only with an enabled target.
    virtual bool HasEnabledParameterLink() const;
    virtual void StoreSettings(MXmlStore& store);
    virtual void StoreParameters(MXmlStore& store);

    // ---- handlers -------------------------------------------------------
    void OnLFOEnableChanged(MOnNotifyParams& params);
    void OnNeedFollowerInitialization(MOnNotifyParams& params);
    void OnNeedEnvelopeInitialization(MOnNotifyParams& params);

    bool HasAudioInput() const;
    bool IsEnabled() const { return enabledState.load(std::memory_order_acquire); }

    // ---- random curve helpers (pure) -------------------------------------
    // (h ^ h >> 19 ^ h >> 37) & 0xFFFF over 65535, h = a * 0x7F902C850237D73D.
    static double Noise(std::uint64_t a);
    // Catmull-Rom through p0..p3 between p1 and p2, blended with the line
    // by smoothness, never below 0.
    static double Smooth(double p0, double p1, double p2, double p3, double t, double smoothness);
    // A step value quantised by smoothness (unchanged at 1).
    static double Quantise(double r, double smoothness);
    // The pitch detector's length for a rate and the stored "FFT size"
    // exponent (clamped to 8..14 for use): nint(R 2^E / 48000) to the nearer
    // power of two.
    static int PitchFFTPoints(double sampleRate, int exponent);
    // The detector's overlap for "Detection accuracy".
    static double PitchOverlap(double accuracy);
    // A detected frequency f (Hz) shifted by octaves, semitones and cents
    // and mapped from the window lo..hi (log10 Hz; 20 Hz..20 kHz when empty)
    // onto 0.0001..1 (as level) or -1..1.
    static double MapPitch(double f, double lo, double hi, double shift, bool asLevel);
    // The follower's mapping of a level x by law and the dB window.
    static double MapLevel(int law, double x, double levelMin, double levelMax);

    // ---- members, in declaration order -----------------------------------
    MParameterBool enabled;
    char previousEnabled = 0;
    MOscillator signal;
    MParameterExtOscillator shapeExtension;
    MLFOParameterKinds::Frequency frequency;
    MParameterBool sideChain;
    int feedbackChannel = 0;
    int mode = MLFOMode::Normal;
    MLFOFollowerSettings follower;
    MLFOEnvelopeSettings envelope;
    MLFORandomSettings random;
    MLFOPitchSettings pitch;
    MLFOParameterKinds::Percent pitchModulation;
    MLFOParameterKinds::Percent transientModulation;
    int transientMode = MLFOTransientMode::Enhanced;
    // Made on first need, never dropped while the LFO lives.
    std::unique_ptr<MLFODynamics> dynamics;
    char restoreWhenDisabled = 0;
    double phase = 1.0;
    double followerValue = 0.0;
    double envelopeValue = 0.0;
    int phaseSyncGroup = 0;
    MAudioPluginHostSync sync;
    double increment = 0.0;
    MParameterBool resetButton;
    char previousResetButton = 0;
    // "ArpReset": the arpeggiator sets this LFO's phase to the retrigger
    // "Phase" whenever it resets LFOs (read on the audio thread).
    std::atomic<char> arpReset{0};
    int index = 0;
    int automationBase = 0;
    char needFollowerInitialization = 0;
    char needEnvelopeInitialization = 0;

private:
    // Set by a block that found a detector missing or of the wrong size, or
    // a time setting changed; the largest block the level detector was too
    // small for.
    std::atomic<bool> detectorRequest{false};
    std::atomic<bool> detectorInitializationPending{false};
    std::atomic<int> requestedCapacity{0};
    void RequestDetectorInitialization();
    // ProcessDetector, telling whether the detector ran (false: missing or
    // too small, the value held, a request left).
    bool DetectLevel(float** in, int n, int c, char direct, double bandPassMin, double bandPassMax, double bandPassQ,
                     char maximize, float*& levels);
    // The input the detectors read this block: the main or side-chain bus,
    // or a feedback channel; null when there is none.
    float** SelectDetectorInput(float** in, int n, int channels, float** scratch);
    // The follower's "Envelope" value: detector, meters, mapping.
    void ProcessFollower(float** input, int n, int c, double v);
    // The "Audio" gate of the envelope mode over one block.
    void ProcessAudioGate(float** input, int n, int c);
    // The pitch detector for the current settings, built on the main thread.
    void PreparePitchDetector();
    // The "Enabled" switch as the block reads it, and the backup request
    // the switch's turning on leaves for the first block when it found the
    // list busy.
    std::atomic<bool> enabledState{false};
    std::atomic<bool> backupPending{false};
    // Takes every target's current value as its backup; the caller holds
    // the list's lock.
    void TakeBackup();
    double ReadShape(double position) const;
    double Project(MLFOProjection const& projection, double u) const;
    double ComputeRandom(int n, double* perTarget, int& perTargetCount);
    // The follower's keys in "Envelope", in their stored order.
    void StoreFollower(MXmlStore& nested);
    // The parts of StoreSettings, in their stored order. With inputs: the
    // follower, the detector's "Advanced" settings and the feedback
    // channel, all in "Envelope".
    void StoreEnvelopeDetection(MXmlStore& store, bool inputs);
    // The envelope ("MIDIEnvelope", "AudioEnvelope"), kept only in mode
    // "MIDI Envelope"; a load in another mode resets it.
    void StoreMIDIEnvelope(MXmlStore& store, bool inputs);
    // The random generator ("Random"), kept only in mode "Random"; a load in
    // another mode resets it.
    void StoreRandom(MXmlStore& store);
    // The pitch tracker ("Pitch"), kept only with inputs and in mode
    // "Pitch"; a load with inputs in another mode resets it.
    void StorePitch(MXmlStore& store, bool inputs);
    // The envelope mode's ADSR over n samples (0..1), after the audio gate
    // or the notes and the trigger acted.
    double ComputeEnvelope(float** input, int n, int c);
    // One envelope action ("Start single" .. "Ignore") at a sample offset.
    void Act(int action, double offset);
    double value = 0.0;
};
