/*
 * Finds modulation sources by name and hands the processors their sample streams. A source's place
 * in the list is also the place of its stream in every voice, so the two must stay in step.
 * GetStream fills a stream when it is first asked for in a voice block and, unless the source
 * depends on the parameter, reuses it until the voice's BeginBlock clears the mark. Processors
 * register themselves and get their scratch size then and at each later SetMaximumBlock.
 */
#include "modulation/MModulationManager.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "core/MAudioPlugin.h"
#include "core/MVoiceInfo.h"
#include "modulation/MModulationProcessor.h"
#include "modulation/MModulationSource.h"

namespace
{
// The generated count as the 16-bit record keeps it: never 0 (not
// generated) for a block of more samples than it holds.
std::int16_t GeneratedMark(int count)
{
    // A count of 40000 is kept as 32767. A plain cast would turn 65536 into 0, which reads as not
    // generated.
    return static_cast<std::int16_t>(std::clamp(count, 0, 32767));
}
} // namespace

MModulationManager::~MModulationManager()
{
    // Processors that outlive their manager must not call back into it.
    for (MModulationProcessor* processor : processors)
        processor->ForgetManager();
}

int MModulationManager::AddSource(MModulationSource& source)
{
    int const index = GetSourceCount();
    sources.push_back(&source);
    sourceIndex.Add(source.name, index);
    return index;
}

int MModulationManager::GetSourceByName(MStringT<60> const& name) const
{
    // The index compares names without regard to letter case; a source is
    // found only under its exact name.
    auto exact = [&](MStringT<60> const& wanted) -> int
    {
        int const* index = sourceIndex.Get(wanted);
        if (index == nullptr)
            return -1;
        MStringT<60> const& stored = sources[static_cast<std::size_t>(*index)]->name;
        return stored.GetLength() == wanted.GetLength() &&
                       MStringT<60>::CompareStringsCS(stored, 0, wanted, 0, wanted.GetLength()) == 0
                   ? *index
                   : -1;
    };
    if (int const index = exact(name); index >= 0)
        return index;
    // "Note velocity" is looked up again as "Velocity". "Note " alone leaves nothing to look up
    // and gives -1.
    static MStringT<60> const prefix("Note ");
    if (name.GetLength() <= 5 || MStringT<60>::CompareStringsCS(name, 0, prefix, 0, 5) != 0)
        return -1;
    MStringT<60> rest(name);
    rest.Delete(0, 5);
    MChar const first = rest[0];
    if (first >= u'a' && first <= u'z')
        rest.SetAt(0, static_cast<MChar>(first - u'a' + u'A'));
    return exact(rest);
}

float* MModulationManager::GetStream(MVoiceInfo const& voice, MParameter* parameter, int source, int count)
{
    MModulationManagerVoice& data = voice.modulation;
    MModulationStream& stream = *data.streams[static_cast<std::size_t>(source)];
    // IsActive is also false for indexes from 64 up, so such sources read as zeros.
    if (!data.IsActive(source))
    {
        stream.generated = GeneratedMark(count);
        float* const samples = stream.Ensure(count);
        std::fill(samples, samples + count, 0.0f);
        return samples;
    }
    MModulationSource& s = *sources[static_cast<std::size_t>(source)];
    // The mark is not compared with count, so later requests in a block must not ask for more
    // samples than the first. A parameter-dependent source overwrites the same buffer at each
    // request, so its samples must be used before the next one.
    if (stream.generated != 0 && !s.IsParameterDependent())
        return stream.samples.get();
    stream.generated = GeneratedMark(count);
    float* const samples = stream.Ensure(count);
    s.Generate(voice, stream.State(), parameter, samples, count);
    return samples;
}

void MModulationManager::SetMaximumBlock(int maximum)
{
    maximumBlock = std::max(0, maximum);
    for (MModulationProcessor* processor : processors)
        processor->Reserve(maximumBlock);
}

MPluginShared* MModulationManager::GetShared() const
{
    return plugin != nullptr ? &plugin->GetShared() : nullptr;
}

double MModulationManager::GetProcessingSampleRate() const
{
    return plugin != nullptr ? plugin->sampleRate : 0.0;
}

void MModulationManager::RegisterProcessor(MModulationProcessor& processor)
{
    // Reserving at once matters for a processor made after set-up: it would otherwise have no
    // scratch room until the next SetMaximumBlock.
    processors.push_back(&processor);
    processor.Reserve(maximumBlock);
}

void MModulationManager::UnregisterProcessor(MModulationProcessor& processor)
{
    processors.erase(std::remove(processors.begin(), processors.end(), &processor), processors.end());
}
