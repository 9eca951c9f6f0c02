#pragma once

#include <atomic>
#include <cstdint>

#include "parameters/MParameterGroup.h"
#include "reverb/MVastcaveEnums.h"
#include "reverb/MVastcaveGeneratorBase.h"
#include "reverb/MVastcaveParameters.h"
#include "reverb/early/MEarlyPointGraph.h"
#include "reverb/early/MEarlyTapRenderer.h"

class MXmlStore;

// One early-reflection generator (ER 1 to 4) of the reverb module: the base
// state, its parameters (those of the early parameter table and its 2 x 64
// taps, each a time and a level), the tap graph's points, and the tap
// rendering (MEarlyTapRenderer) that the block processing runs per channel.
//
// Constructed with the module (parameters undeclared: the module's
// InitializeER declares them), set up in the module's set-up, run by the
// block processing on the audio thread; StoreTaps and UpdateGraph on the
// main thread (state load and save, editor).
class MVastcaveEarlyGenerator : public MVastcaveGeneratorBase, public MVastcaveGeneratorParameters
{
public:
    static constexpr int TapCount = MEarlyTapRenderer::TapCount;

    // Renders one channel's taps from in into out over count samples with
    // work as scratch, and lowers normalisation to the gain correction of
    // the taps it used. Audio thread; allocates nothing.
    using TapRenderer = void (*)(MVastcaveEarlyGenerator& generator, int channel, float const* in, float* out,
                                 float* work, int count, double& normalisation);

    MVastcaveEarlyGenerator();
    ~MVastcaveEarlyGenerator();

    // Base set-up (MVastcaveGeneratorBase::Setup), then every early line
    // emptied for the module's channel count (no line gets a length before
    // it is first rendered with) and the lines' storage reserved for the
    // values now (the renderer grows it off the audio thread later).
    void Setup(MVastcavePlugin& module, MRandT<MRandBase, unsigned int>& random);
    // Channel 0 reads the block's parameter values first (the renderer's
    // block start silences the lines on a change of mode); every channel
    // then renders with them. Returns whether out holds the channel's
    // output: false when the taps neither read nor wrote it (see
    // MEarlyTapRenderer::Render); a test's tapRenderer counts as writing
    // (it may add into out: the caller clears out before it).
    bool RenderTaps(int channel, float const* in, float* out, float* work, int count, double& normalisation);

    // The parameter object of a row of the early parameter table.
    MParameterWithGUI& GetRowParameter(int row);

    // Saves or loads the 256 tap values as four binary blocks below the
    // store's item; loading sets edited and processing values without
    // change events. Main thread, under the plug-in's store lock.
    void StoreTaps(MXmlStore& store);
    // Enables the graph points that Complexity and Monophonic make active.
    void UpdateGraph();

    MParameterTab tab;
    MParameterEnumT<MVastcaveERMode> mode;
    MParameterDoubleT<MValueDouble2, double> complexity;
    MVastcaveTime4 length;
    MVastcaveGain decay;
    MParameterDoubleT<MValuePercentsCO, double> deform;
    MParameterBool monophonic;
    MParameterGroup tapsGroup;
    // Tap t of tap channel c: its time (0 to 1 of Length) and level (-1 to 1).
    MParameterDoubleT<MValueTimeMS, double> tapTimes[2][TapCount];
    MParameterDoubleT<MValuePercents, double> tapLevels[2][TapCount];

    MVastcaveEarlyPointGraph graph;
    MEarlyTapRenderer renderer;

    // Set by tests in place of the tap algorithms.
    TapRenderer tapRenderer = nullptr;

private:
    // The block's values from the parameters' processing values.
    void FillBlock() noexcept;

    double sampleRate = 0.0;
    // The block's values, read by channel 0. The taps are read into the
    // tables not in use and compared with the others: the block points at
    // the ones with its values.
    MEarlyTapBlock block;
    int current = 0;
    // The change count of the 256 tap parameters: every write of a tap's
    // processing value, from any thread, moves it on after the value. A
    // block that finds the count its taps were last read under, with the
    // other values as they were, has the same taps without reading them.
    std::atomic<std::uint32_t> tapRevision{0};
    std::uint32_t tapsReadAt = 0;
    bool tapsRead = false;
    double times[2][2][TapCount] = {};
    double levels[2][2][TapCount] = {};
};
