#include "reverb/MVastcaveEarlyGenerator.h"

#include <algorithm>

#include "reverb/MVastcavePlugin.h"
#include "reverb/early/MEarlyGeneratorParameterTable.h"
#include "reverb/early/MEarlyTapStore.h"
#include "runtime/MException.h"
#include "xml/MXmlStore.h"

MVastcaveEarlyGenerator::MVastcaveEarlyGenerator()
{
    MVastcaveDeclare(complexity, nullptr, "Complexity", "", "", 1.0, 64.0, 30.0);
    MVastcaveDeclare(length, nullptr, "Length", "", "", 0.001, 1.0, 0.1);
    MVastcaveDeclare(decay, nullptr, "Decay", "", "", -60.0, 60.0, -10.0);
    MVastcaveDeclare(deform, nullptr, "Deform", "", "", -1.0, 1.0, 0.0);
    // Values that InitializeER replaces with the generated start taps.
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < TapCount; ++t)
        {
            MVastcaveDeclare(tapTimes[c][t], nullptr, "", "", "", 0.0, 1.0, 1.0);
            MVastcaveDeclare(tapLevels[c][t], nullptr, "", "", "", 0.0, 1.0, 0.0);
        }
}

MVastcaveEarlyGenerator::~MVastcaveEarlyGenerator() = default;

MParameterWithGUI& MVastcaveEarlyGenerator::GetRowParameter(int row)
{
    MParameterWithGUI* const rows[MEarlyParameterTable::RowCount] = {
        &tab,
        &group,
        &mode,
        &complexity,
        &length,
        &decay,
        &deform,
        &predelay,
        &volume,
        &panorama,
        &widening,
        &cross,
        &input,
        &output,
        &monophonic,
        &invert,
        &modulation,
        &modulationDepth,
        &modulationRate,
        &highPass,
        &highPassFrequency,
        &highPassQ,
        &lowPass,
        &lowPassFrequency,
        &lowPassQ,
        &tapsGroup,
    };
    if (row < 0 || row >= MEarlyParameterTable::RowCount)
        throw MException("No such early-reflection parameter row.");
    return *rows[row];
}

void MVastcaveEarlyGenerator::Setup(MVastcavePlugin& module, MRandT<MRandBase, unsigned int>& random)
{
    MVastcaveGeneratorBase::Setup(module, random,
                                  PredelaySamples(predelay.GetProcessingValue(), std::max(module.sampleRate, 0.0)));
    sampleRate = std::max(module.sampleRate, 0.0);
    // Offline, a line that must grow waits for its storage in the block.
    renderer.Setup(module.dspChannels, module.IsOffline());
    // The storage the values set now need, so that the first blocks grow
    // nothing; a generator switched off reaches none of it until it is
    // switched on, when its lines grow off the audio thread.
    FillBlock();
    if (MVastcaveIsOn(group))
        renderer.Reserve(block);
}

void MVastcaveEarlyGenerator::FillBlock() noexcept
{
    block.mode = mode.GetIndex();
    block.complexity = complexity.GetProcessingValue();
    block.length = length.GetProcessingValue();
    block.decay = decay.GetProcessingValue();
    block.deform = deform.GetProcessingValue();
    block.monophonic = MVastcaveIsOn(monophonic);
    block.sampleRate = sampleRate;
    int const used = static_cast<int>(std::clamp(block.complexity + 1.0, 0.0, double(TapCount)));
    int const sets = block.monophonic ? 1 : 2;
    for (int c = 0; c < sets; ++c)
        for (int t = 0; t < used; ++t)
        {
            times[c][t] = tapTimes[c][t].GetProcessingValue();
            levels[c][t] = tapLevels[c][t].GetProcessingValue();
        }
    for (int c = 0; c < 2; ++c)
    {
        block.times[c] = times[c];
        block.levels[c] = levels[c];
    }
}

void MVastcaveEarlyGenerator::RenderTaps(int channel, float const* in, float* out, float* work, int count,
                                         double& normalisation)
{
    if (tapRenderer != nullptr)
    {
        tapRenderer(*this, channel, in, out, work, count, normalisation);
        return;
    }
    if (channel == 0)
    {
        FillBlock();
        renderer.BeginBlock(block);
    }
    renderer.Render(block, channel, in, out, work, count, normalisation);
}

void MVastcaveEarlyGenerator::StoreTaps(MXmlStore& store)
{
    double editedTimes[2][TapCount];
    double editedLevels[2][TapCount];
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < TapCount; ++t)
        {
            editedTimes[c][t] = tapTimes[c][t].GetEditedValue();
            editedLevels[c][t] = tapLevels[c][t].GetEditedValue();
        }
    MEarlyTapStore::Store(store, editedTimes, editedLevels);
    if (store.IsSaving())
        return;
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < TapCount; ++t)
        {
            tapTimes[c][t].value.SetValue(editedTimes[c][t]);
            tapTimes[c][t].InitializeByEdited();
            tapLevels[c][t].value.SetValue(editedLevels[c][t]);
            tapLevels[c][t].InitializeByEdited();
        }
}

void MVastcaveEarlyGenerator::UpdateGraph()
{
    graph.EnableTaps(complexity.GetEditedValue(), monophonic.GetParameterEdited() >= 0.5);
}
