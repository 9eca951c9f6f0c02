#include "reverb/MVastcaveEarlyGenerator.h"

#include <algorithm>
#include <cstring>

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
    // The taps' ranges, names and start values come from the module's
    // InitializeER, which declares every tap of every generator right after
    // the generators are made: declared here as well, each tap would take
    // its range, value and texts twice.
    for (int c = 0; c < 2; ++c)
        for (int t = 0; t < TapCount; ++t)
        {
            tapTimes[c][t].SetProcessingRevision(&tapRevision);
            tapLevels[c][t].SetProcessingRevision(&tapRevision);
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
    // Every value is compared with the last block's to the bit: a block
    // whose values all stay keeps its revision, and the renderer takes its
    // taps over without comparing them again.
    auto const same = [](double a, double b) noexcept
    {
        return std::memcmp(&a, &b, sizeof(double)) == 0;
    };
    MEarlyTapBlock next;
    next.mode = mode.GetIndex();
    next.complexity = complexity.GetProcessingValue();
    next.length = length.GetProcessingValue();
    next.decay = decay.GetProcessingValue();
    next.deform = deform.GetProcessingValue();
    next.monophonic = MVastcaveIsOn(monophonic);
    next.sampleRate = sampleRate;
    // Loaded before the taps: a write that lands while they are read moves
    // the count past this one, so the next block reads them again.
    std::uint32_t const revision = tapRevision.load(std::memory_order_acquire);
    bool const scalarsSame = block.revision != 0 && next.mode == block.mode && next.monophonic == block.monophonic &&
                             same(next.complexity, block.complexity) && same(next.length, block.length) &&
                             same(next.decay, block.decay) && same(next.deform, block.deform) &&
                             same(next.sampleRate, block.sampleRate);
    if (scalarsSame && tapsRead && revision == tapsReadAt)
    {
        // No tap written since they were read, and the same taps in use:
        // the block is the last one.
        return;
    }
    tapsReadAt = revision;
    tapsRead = true;
    int const used = static_cast<int>(std::clamp(next.complexity + 1.0, 0.0, double(TapCount)));
    int const sets = next.monophonic ? 1 : 2;
    int const fresh = 1 - current;
    for (int c = 0; c < sets; ++c)
        for (int t = 0; t < used; ++t)
        {
            times[fresh][c][t] = tapTimes[c][t].GetProcessingValue();
            levels[fresh][c][t] = tapLevels[c][t].GetProcessingValue();
        }
    // Taps read for the first time are compared with older values or none:
    // only the first block, or a change of Complexity or Monophonic, which
    // differ here already, reads them.
    bool unchanged = scalarsSame;
    std::size_t const bytes = sizeof(double) * static_cast<std::size_t>(used);
    for (int c = 0; c < sets && unchanged; ++c)
        unchanged = std::memcmp(times[fresh][c], times[current][c], bytes) == 0 &&
                    std::memcmp(levels[fresh][c], levels[current][c], bytes) == 0;
    next.revision = block.revision;
    if (!unchanged)
    {
        current = fresh;
        ++next.revision;
    }
    for (int c = 0; c < 2; ++c)
    {
        next.times[c] = times[current][c];
        next.levels[c] = levels[current][c];
    }
    block = next;
}

bool MVastcaveEarlyGenerator::RenderTaps(int channel, float const* in, float* out, float* work, int count,
                                         double& normalisation)
{
    if (tapRenderer != nullptr)
    {
        tapRenderer(*this, channel, in, out, work, count, normalisation);
        return true;
    }
    if (channel == 0)
    {
        FillBlock();
        renderer.BeginBlock(block);
    }
    return renderer.Render(block, channel, in, out, work, count, normalisation);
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
    graph.list.EnableTaps(complexity.GetEditedValue(), monophonic.GetParameterEdited() >= 0.5);
}
