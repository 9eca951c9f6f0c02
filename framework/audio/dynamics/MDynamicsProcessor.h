#pragma once

#include <atomic>
#include <memory>

#include "containers/MList.h"
#include "dynamics/MDynamicsProcessorFollower.h"
#include "envelopes/MEnvelope.h"
#include "envelopes/MEnvelopeComputer.h"
#include "text/MString.h"

// The gain computer of the dynamics engine: the level follower with a static
// transfer curve (level in -> level out, linear amplitudes) that turns the
// level of every channel into a gain per sample. CreateShape builds the
// curve in decibels from threshold/ratio items (compression above a
// threshold, expansion below one, each with knee and range) and an optional
// gate; Initialize prepares the follower and the curve for an interpolation
// domain; ProcessChannels measures the channels (independently, fully or
// partly linked), reads the curve and multiplies the outputs by the gain,
// blended with the dry signal and scaled by the input and output gains. Per
// channel it can keep the level and the gain of every sample for meters.
//
// One processor holds what the settings derive and serves every channel;
// each channel has a State (the follower's, plus the report buffers), kept by
// the owner. The processor has no virtual operations; the advanced processor
// derives from it.
//
// Owners drive it in this order: on a change build a Settings record, run
// CreateShape into its Shape, then Initialize (or Publish, below), then the
// follower's InitializeState for every channel state; ResetState (the
// follower's) when processing starts; per block ProcessChannels, or
// ProcessSamplesSilence for a silent block.
//
// Threads. CreateShape, Initialize(Settings&), PrepareState and Publish copy
// and compile curves and may allocate: they run where the settings change
// (the main thread or a worker), Initialize(Settings&) and PrepareState only
// while no block runs. The block path (ProcessChannels, ProcessSamples,
// ProcessSamplesSilence, GenerateNullReports, TakePublished and the
// follower's ResetState and InitializeState of prepared states) runs on the
// audio thread, takes no lock and allocates nothing. A change while blocks
// run goes through Publish: a Prepared record (the settings with their curve
// converted and compiled) is handed over by an atomic exchange and taken at
// the next block boundary by TakePublished; records the block no longer
// uses are freed by the next Publish, never on the audio thread. An owner
// whose change handler runs on the audio thread hands the building of the
// record to a worker (the shared thread pool) or the main thread; offline,
// it may build and Initialize on the calling thread.
class MDynamicsProcessor : public MDynamicsProcessorFollower
{
public:
    // Channels one call processes; further channels are left as they are.
    static constexpr int MaxChannels = 32;
    // Samples of one channel's detector scratch on the stack.
    static constexpr int StackBlock = 1024;

    // The interpolation domain of the curve and the gain functions of each.
    struct MShapeProcessor
    {
        struct Mode
        {
            enum Enum
            {
                Linear = 0,     // on linear amplitudes
                Squared = 1,    // on square roots of amplitudes
                Logarithmic = 2 // on natural logarithms, that is in decibels
            };
            static constexpr int Count = 3;
            static const char* const Names[Count];
            // The mode named by text; Squared for an empty or unknown text.
            static Enum ParseString(MStringT<60> const& text);
        };

        // The compiled curve and the compiled second (show) curve in use;
        // each evaluator caches the last position and segment, so one
        // thread evaluates them at a time.
        struct Params
        {
            MEnvelopeComputer* shape = nullptr;
            MEnvelopeComputer* show = nullptr;
        };

        // The gain at level L: curve(L) / L, curve(sqrt L)^2 / L and
        // exp(curve(ln L)) / L (1.0 for L <= 1e-10); the Show forms read the
        // show curve. For one level at a time (graphs); the block path
        // computes the same gains with vector calls.
        using Function = double (*)(Params& params, double level);
        static double Linear(Params& params, double level);
        static double Squared(Params& params, double level);
        static double Logarithmic(Params& params, double level);
        static double LinearShow(Params& params, double level);
        static double SquaredShow(Params& params, double level);
        static double LogarithmicShow(Params& params, double level);
    };

    // What an owner sets for every change: the follower's settings and the
    // gain computer's. Initialize converts the points of Shape and ShowShape
    // in place, so owners build a new record each time.
    struct Settings : MDynamicsProcessorFollower::Settings
    {
        Settings() { InitDefaults(); }
        // The defaults of the follower's fields and of these.
        void InitDefaults();

        double Mix;              // wet amount of the gain, 1.0
        double InputGain;        // linear gain of the detector and of the wet output, 1.0
        double OutputGain;       // linear output gain of the wet path, 1.0
        double OutputGainFactor; // further linear factor of the wet path, 1.0
        double AutoGain;         // 0 .. 1: make-up taken from the curve at input 1.0; 0
        bool Invert;             // negates the wet path; false
        int ShapeMode;           // MShapeProcessor::Mode; Squared
        bool HasShowShape;       // a second curve is prepared; false
        MEnvelope Shape;         // the static curve, linear amplitudes
        MEnvelope ShowShape;     // the second curve; empty: a copy of Shape
    };

    // One curve item. ratio 20 means infinite; range in decibels of input,
    // 96 meaning unlimited; knee is the smoothing width given to the point.
    struct ItemSettings
    {
        double threshold = 1.0; // linear amplitude
        double ratio = 1.0;
        double knee = 0.0;
        double range = 96.0;
        bool above = true; // the ratio applies above the threshold (else below)
    };

    // The gate: closes over size decibels below its threshold down to bottom.
    struct GateSettings
    {
        double threshold = 0.0; // linear amplitude
        double knee = 0.0;      // smoothing width of the gate points
        double size = 0.0;      // decibels
        double bottom = 0.0;    // linear amplitude of the closed gate
    };

    // CreateShape's working point, in decibels: below this point the curve
    // falls a dB per dB (-1: none); after it, it rises 1/b dB per dB; c is
    // the smoothing width, d the range (96: unlimited).
    struct ShapePoint
    {
        double x = 0.0;
        double a = -1.0;
        double b = 1.0;
        double c = 0.0;
        double d = 96.0;
        double y = 0.0;
    };

    // The room an owner prepares a channel state for at set-up, so that the
    // block path never allocates: the largest block, the longest detection
    // window and peak hold, and (advanced processor) the longest look-ahead,
    // in samples. Longer blocks are processed in pieces; the reports then
    // describe the last piece.
    struct Capacity
    {
        int block = 0;
        int window = 0;
        int lookAhead = 0;
    };

    // One channel: the follower's running values and the report buffers of
    // the last block (reportCount values each; a block processed in pieces
    // reports its last piece).
    struct State : MDynamicsProcessorFollower::State
    {
        // Releases every buffer and resets the values (level marker and the
        // hold's last value -1.0), for a state that is discarded.
        void Clear();

        MStaticList<float, 0> levelReport; // the detector level per sample
        MStaticList<float, 0> gainReport;  // the gain per sample, 1.0 = unchanged
        int reportCount = 0;
    };

    // A settings record made ready for the block off it: Prepare converts the
    // curve (and the show curve) to the interpolation domain and compiles
    // them. Made, filled and prepared on the main thread or a worker, then
    // handed to Publish.
    class Prepared
    {
    public:
        Prepared();
        Prepared(const Prepared&) = delete;
        Prepared& operator=(const Prepared&) = delete;

        // What Initialize does to the curves, done here; settings stays
        // readable afterwards (its curves in the domain).
        void Prepare();

        Settings settings;

    private:
        friend class MDynamicsProcessor;
        MEnvelopeComputer shapeComputer;
        MEnvelopeComputer showComputer;
        double shapeAtOne = 1.0;
        bool shapeHasPoints = false;
        bool prepared = false;
    };

    MDynamicsProcessor();
    ~MDynamicsProcessor();
    MDynamicsProcessor(const MDynamicsProcessor&) = delete;
    MDynamicsProcessor& operator=(const MDynamicsProcessor&) = delete;

    // Appends the curve to shape (owners pass an empty envelope) and returns
    // the lowest item threshold, or 1.7e308 without items. topDb is the
    // level of the curve's end point (owners pass 0 or 20); extend continues
    // the last segment to +64 dB. Thresholds at or below 0 (and not numbers)
    // act at the -140 dB floor, ratios that are not above 0 count as 1.
    static double CreateShape(const ItemSettings* items, int count, const GateSettings* gate, MEnvelope& shape,
                              double topDb, char extend);

    // Derives everything from the settings at once: the follower, the gains,
    // the curve converted in place to the domain and compiled. Not while a
    // block runs (see Publish).
    void Initialize(Settings& settings);

    // Sizes a state's detection windows and report buffers for the capacity
    // (allocates; set-up).
    void PrepareState(State& state, const Capacity& capacity);

    // Hands a prepared record to the block (Prepare runs here when the owner
    // did not). Replaces a record the block has not taken yet and frees
    // records the block no longer uses. One thread at a time, never the
    // audio thread.
    void Publish(std::unique_ptr<Prepared> record);
    // At a block boundary: takes the newest published record and initialises
    // from it as Initialize would (the curve is already compiled); true when
    // it did, and the owner then runs InitializeState for every channel
    // state. Audio thread; never allocates, never waits.
    bool TakePublished();

    // One channel: squared detector values (or levels, without the follower)
    // in, gain multipliers out, in place. Audio thread.
    void ProcessSamples(State& state, float* levels, int count);
    // Multiplies every output channel by its gain; detector channels are used
    // squared with the follower. link: 0 independent .. 1 fully linked. A
    // detector channel may be its output channel. Audio thread.
    void ProcessChannels(float** detector, float** outputs, int count, int channels, State** states,
                         double channelLink);
    // The same with the audio taken from sources (the outputs' values
    // before the call): each output is its source times its gain, in one
    // pass. A source may be its own output; no detector may be an output,
    // nor any source another channel's output. Audio thread.
    void ProcessChannels(float** detector, float** sources, float** outputs, int count, int channels, State** states,
                         double channelLink);
    // Advances one channel through a silent block without touching audio.
    void ProcessSamplesSilence(State& state, int count);
    // Reports of a block without processing: level 0, gain 1.0, one channel.
    void GenerateNullReports(State& state, int count);

    // Derived by Initialize; read-only while processing.
    double mix = 1.0;
    double dry = 0.0; // 1 - Mix
    double inputGain = 1.0;
    double outputGain = 1.0; // after the auto gain
    double wetFactor = 1.0;
    // Owners that show meters set both; the reports are kept in the states.
    bool keepLevel = false;
    bool keepGain = false;
    int reportChannelCount = 1;
    int shapeMode = MShapeProcessor::Mode::Squared;
    MShapeProcessor::Params params;
    MShapeProcessor::Function shapeFunction = &MShapeProcessor::Squared;
    MShapeProcessor::Function showFunction = &MShapeProcessor::SquaredShow;
    // False: the detector input is already a level (no follower).
    bool useFollower = true;
    // The advanced processor's switch: true turns the engine off.
    bool dynamicsOff = false;

protected:
    // The block boundary's exchange: the newest published record, or null;
    // the caller initialises from it, then hands it to Adopted, which keeps
    // it and hands the previous one back for freeing. Audio thread.
    Prepared* TakeRecord();
    void Adopted(Prepared* record);
    // Initialize from a taken record, whose curve is compiled already.
    void InitializeFrom(Prepared& record);
    // Initialize's steps after the follower and the curve; atOne is the
    // curve at input 1.0 before its conversion.
    void InitializeGains(const Settings& settings, double atOne, bool hasPoints);

private:
    void ProcessPiece(float** detector, float** sources, float** outputs, int count, int channels, State** states,
                      bool fullLink, bool independent, double link, float* scratch);
    // One piece that the report buffers hold (report) or that keeps no
    // reports.
    void ProcessSamplesPiece(State& state, float* x, int count, bool report);
    // The piece after its levels: the reports, then the gains.
    void FinishPiece(State& state, float* x, int count, bool report);
    // FinishPiece of two channels' pieces of count samples each.
    void FinishPieces(State& first, float* x, bool reportFirst, State& second, float* y, bool reportSecond, int count);
    // The level report of a piece that keeps reports; the gain report to
    // fill, or null.
    float* ReportLevels(State& state, const float* x, int count, bool report);
    // Levels in, gains out, in place; gains (may be null) takes the blended
    // gain of every sample.
    void ComputeGains(float* x, int count, float* gains);
    void ProcessSilencePiece(State& state, int count, bool report);

    // The curves Initialize(Settings&) compiles from the owner's record.
    MEnvelope blank;
    MEnvelopeComputer ownShape;
    MEnvelopeComputer ownShow;
    // The record the block uses, the one waiting for it and the one it
    // handed back for freeing.
    Prepared* current = nullptr;
    std::atomic<Prepared*> pending{nullptr};
    std::atomic<Prepared*> retired{nullptr};
};
