#pragma once

#include <cstdint>
#include <memory>

#include "containers/MList.h"
#include "containers/MPtr.h"
#include "containers/MStaticListC2.h"
#include "delays/MDelay.h"
#include "modular/MAudioPluginModular.h"

// What one block hands the schedule: the plug-in's arrays (bus b, channel c
// at b x stride + c), the block length, the channel figures, and the lane
// buffers a voice brings of its own (null: the grid's). On the stack.
struct MAudioPluginModular::ProcessingParams
{
    MAudioPluginModular* plugin = nullptr;
    float** inputs = nullptr;
    float** outputs = nullptr;
    std::int32_t samples = 0;
    std::int32_t channels = 0;
    std::int32_t stride = 0;
    MTempBuffers* laneBuffers = nullptr;
    // The stereo pair whose peak the last processor's output meters took,
    // when nothing has written it since (null otherwise), and that peak:
    // the next processor reading the same pair meters its input from it.
    float* meteredFirst = nullptr;
    float* meteredSecond = nullptr;
    float meteredPeak = 0.0f;
    std::int32_t meteredSamples = 0;
    // What those output meters' update read and left.
    MAudioPluginBase::MeterPairStep meteredStep;
    // Room for what a processor's input meters' own update read and left
    // (where they did not repeat meteredStep), for its output meters.
    MAudioPluginBase::MeterPairStep inputStep;
};

// One row's alignment: the lanes the row's faster modules wrote (and the
// lanes nobody wrote) are delayed in place by what the row's slowest module
// adds. The delay lines are sized when the step is built, so a block only
// runs them. Owned by the last processor of its row.
class MAudioPluginModular::LatencyCompensation
{
public:
    using Lines = MStaticListC<MStaticListC<MDelay<float>, 2>, 6>;

    LatencyCompensation() = default;
    // The running lines point into the step's own lists.
    LatencyCompensation(LatencyCompensation const&) = delete;
    LatencyCompensation& operator=(LatencyCompensation const&) = delete;

    // Sizes lanes x channels delay lines to the lane delays, all silent, and
    // notes the lines a block runs from the lanes' delays, buffers and
    // buses as they stand (a change of those afterwards needs this again).
    // Set-up only (allocates).
    void SizeDelayLines(int lanes, int channels);
    // One block: lanes still carrying the plug-in input are copied into
    // their buffer first, then every delayed lane runs its lines. Audio
    // thread; allocates nothing while the lines keep their sizes.
    void Process(ProcessingParams& params);

    // The row the step aligns (a swap copies the old row's lines).
    std::int32_t row = 0;
    MStaticList<std::int32_t, 6> laneDelays;
    Lines delayLines;
    MStaticListC2<MPtr<float, false>, 6, 2> laneChannelPointers;
    MStaticList<std::int32_t, 6> laneInputBuses;
    MStaticList<std::int32_t, 6> laneBases;
    MStaticList<std::int32_t, 6> laneHalves;

private:
    // One line a block runs: a delayed lane's channel with a buffer, in the
    // order of lanes and then channels. Most of a row's lanes have no delay
    // (the slowest module's own) and the compile never changes the others,
    // so a block walks these instead of every lane's lists.
    struct RunningLine
    {
        MDelay<float>* line;
        float* samples;
        std::int32_t bus;
        std::int32_t channel;
    };
    MStaticList<RunningLine, 12> runningLines;
};

// One scheduled module with its routing: entry j x stride + c of a pointer
// list is channel c of input (output) j, resolved into a lane buffer at
// compile time, or, where the host index is 0 or more, taken from the
// block's own arrays. Up to six inputs or outputs and twelve channel entries
// live inside the lists.
class MAudioPluginModular::Processor
{
public:
    Processor(MAudioPluginModular& plugin_, MModularSubPlugin& module_) : plugin(&plugin_), module(&module_) {}
    Processor(Processor const&) = delete;
    Processor& operator=(Processor const&) = delete;

    // One block of the module (see the .cpp). Audio thread; no allocation.
    void Process(ProcessingParams& params);
    // One voice of the module through the same routing, on copies of the
    // lists. 0 processed, 1 skipped (bypassed with DWB), 3 failed.
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* moduleVoice, ProcessingParams& params, char ownBuffers);

    MAudioPluginModular* plugin;
    MModularSubPlugin* module;
    // The inputs and outputs the compile gave the module.
    std::int32_t effectiveInputs = 0;
    std::int32_t effectiveOutputs = 0;
    MStaticList<float*, 12> inputPointers;
    MStaticList<float*, 12> outputPointers;
    MStaticList<std::int32_t, 6> inputBases;
    MStaticList<std::int32_t, 6> inputHalves;
    MStaticList<std::int32_t, 6> outputBases;
    MStaticList<std::int32_t, 6> outputHalves;
    MStaticList<std::int32_t, 12> inputHostIndices;
    MStaticList<std::int32_t, 12> outputHostIndices;
    // Whether any input reads, or any output writes, a host channel
    // straight (an index of 0 or more in the lists above): only those pointers
    // change from block to block, so a module routed through lanes alone
    // keeps the pointers the compile gave it. Set by NoteHostRouting.
    std::uint8_t hostInputs = 0;
    std::uint8_t hostOutputs = 0;
    // The inputs and outputs a block runs: the counts the compile gave the
    // module, held to the routing lists'. Set by NoteHostRouting.
    std::int32_t runningInputs = 0;
    std::int32_t runningOutputs = 0;
    std::unique_ptr<LatencyCompensation> latencyStep;

    // Sets the running counts, hostInputs and hostOutputs from the counts
    // and the index lists, once the compile has written them.
    void NoteHostRouting();

    // Output k := input k (k below both counts), the other outputs cleared.
    void PassInputs(float* const* in, float* const* out, int inputs, int outputs, int samples, int channels, int stride,
                    bool clearAll);

private:
    // The module's output mixed with its inputs (kept in the fade scratch)
    // by its fade gain, which moves toward its target over the block.
    void Crossfade(float const* kept, int inputs, int outputs, int n, int channels, int stride);
};
