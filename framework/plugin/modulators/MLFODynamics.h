#pragma once

#include "containers/MList.h"
#include "crossovers/MTransientDetector.h"
#include "delays/MDelay.h"
#include "dynamics/MDynamicsProcessorFollower.h"
#include "dynamics/MDynamicsProcessorPreprocessor.h"
#include "modulators/MLFO.h"

#include <vector>

class MXmlStore;

// The audio detector of an LFO's "Envelope" and "MIDI Envelope" modes: the
// input channels pass the dynamics engine's side-chain preprocessor (its
// band-pass set from the LFO's settings), are combined into their mean
// power per sample, blended with the detected pitch and a transient measure
// when asked, smoothed by a level follower and delayed.
//
// Owned by the LFO; made and re-made on the main thread only (set-up, load,
// a mode change, or the service of a request a block left), sized there for
// the plug-in's channel count and largest block, so the audio thread finds
// every buffer in place and allocates nothing. A block longer than the
// buffers is measured in pieces.
class MAudioPlugin::MLFO::MLFODynamics
{
public:
    // Builds every part, then Initialize(plugin); a failure destroys what was
    // built and passes on.
    explicit MLFODynamics(MAudioPlugin& plugin);
    ~MLFODynamics();
    MLFODynamics(MLFODynamics const&) = delete;
    MLFODynamics& operator=(MLFODynamics const&) = delete;

    // The detector's time settings of a mode (seconds).
    struct DetectorTimes
    {
        double attack = 0.0;
        double release = 0.0;
        int releaseTimeMode = 0;
        double rmsLength = 0.0;
        double hold = 0.0;
        double delay = 0.0;

        // The times of the lfo's current mode: the envelope's in "MIDI
        // Envelope" (no delay), the follower's otherwise; the processing
        // values, or the edited ones (those a save writes).
        static DetectorTimes Of(MLFO& lfo, bool edited = false);
    };

    // Main thread: the plug-in's channel count, sample rate and largest
    // block (at least minimumCapacity); resets the running state and points
    // the follower and the preprocessor at the plug-in's processing lock.
    // Throws MException, changing nothing, when the buffers would not fit
    // an int index.
    void Initialize(MAudioPlugin& plugin, int minimumCapacity = 0);
    // Main thread: a mode's times into the follower and the delay line, and
    // the preprocessor prepared for every channel.
    void Prepare(DetectorTimes const& times);

    // Audio thread (n <= capacity, c <= channel count; allocate nothing):
    // the channels through the preprocessor when it reports itself enabled,
    // else the inputs themselves; re-designs the band-pass (which allocates
    // nothing) when one of its settings moved by 1e-10 or more. The
    // band-pass filters run while the preprocessor's side chain is enabled
    // ("EnabledSideChain" of "Advanced").
    float** Filter(float** in, int n, int c, double bandPassMin, double bandPassMax, double bandPassQ);
    // The level follower, then the delay line, over a block of mean powers
    // in place.
    void Follow(float* levels, int n);
    // The follower's settings, the follower and the preprocessor back to
    // their defaults, in this order.
    void InitDefaults();
    // The "Advanced" element: the follower's settings, its custom curves and
    // the preprocessor's own keys. Saving writes the settings with the
    // mode's times in them as the follower runs with them, and changes
    // nothing; loading reads them (Prepare then puts the times back).
    void StoreAdvanced(MXmlStore& store, DetectorTimes const& times);

    int GetChannelCount() const { return channels; }
    // The longest block measured in one piece.
    int GetCapacity() const { return capacity; }
    double GetSampleRate() const { return sampleRate; }

    // ---- parts, in declaration order ----------------------------------------
    // The side-chain preprocessor (over the plug-in's module, which may
    // give it an equalizer) and one state per channel, each owning its
    // equalizer memory.
    MDynamicsProcessorPreprocessor preprocessor;
    std::vector<MDynamicsProcessorPreprocessor::State> preprocessorStates;
    // The level follower (with the custom curves of its "Custom" shapes),
    // its settings (the mode's times plus the "Advanced" fields) and its
    // running state; the combined channels need one state.
    MDynamicsProcessorFollower follower;
    MDynamicsProcessorFollower::Settings followerSettings;
    MDynamicsProcessorFollower::State followerState;
    // Delays the follower's output by "Delay".
    MDelay<float> delay;
    // The transient measure of the level blend; its windows are 0.05 s.
    MTransientDetector transient;
    // The detector level of the last piece (capacity floats).
    MStaticList<float, 0> output;
    // The band-passed channels (channels x capacity floats) and the
    // transient measure's work buffer (capacity floats).
    MStaticList<float, 0> filtered;
    MStaticList<float, 0> work;
    // Channel pointers: into filtered, and the detector input's.
    MStaticList<float*, 0> filteredPointers;
    MStaticList<float*, 0> inputPointers;

    // The transient windows' length in seconds.
    static constexpr double TransientWindow = 0.05;
    // The transient measure's normaliser for windows of d seconds (a fitted
    // polynomial; 0.003914884068869563 at 0.05 s).
    static double Normaliser(double d);

private:
    int channels = 0;
    int capacity = 0;
    double sampleRate = 0.0;
};
