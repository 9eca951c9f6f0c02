/*
 * Moves one reverb network through its life with the flags ready, mustInitialize and failed. Build
 * replaces the node tree and drops ready; GenerateChannels fills the per-channel settings, checks
 * their memory, initialises the nodes and alone sets ready again. Process lets the nodes run while
 * ready holds and failed does not, and writes silence otherwise. Settings outlive a Build, so
 * mustInitialize makes the next generation initialise every channel even where no value changed.
 * ApplySettings and TakeStateFrom hand a ready network new values or another driver's signal state
 * without generating again.
 */
#include "reverb_network/MRSNetworkDriver.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>

#include "reverb_network/nodes/MRSNodeSupport.h"
#include "runtime/MException.h"
#include "text/MStringFormatter.h"

namespace MRS
{
namespace
{
// Whether any of the samples is infinite or NaN: the exponent bits all set.
// Integer work only, so the compiler may vectorise it.
bool HasNonFinite(float const* samples, int n) noexcept
{
    std::uint32_t found = 0;
    for (int i = 0; i < n; ++i)
    {
        std::uint32_t bits;
        std::memcpy(&bits, samples + i, sizeof bits);
        // Infinity (0x7f800000) and NaN (such as 0x7fc00000) keep the full mask, while the largest
        // finite float, 0x7f7fffff, leaves 0x7f000000. The sign bit is masked off, and there is no
        // early exit, which keeps the loop free of branches.
        found |= static_cast<std::uint32_t>((bits & 0x7f800000u) == 0x7f800000u);
    }
    return found != 0;
}

// Whether two lists of generated values hold the same values.
template <class List>
bool SameValues(List const& a, List const& b) noexcept
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int i = 0; i < a.GetCount(); ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

// Whether every channel's generated delays are the same in both.
bool SameDelays(MList<Settings, 2> const& a, MList<Settings, 2> const& b) noexcept
{
    if (a.GetCount() != b.GetCount())
        return false;
    for (int ch = 0; ch < a.GetCount(); ++ch)
        if (!SameValues(a.ElementAt(ch).delays, b.ElementAt(ch).delays))
            return false;
    return true;
}
} // namespace

NetworkDriver::NetworkDriver() = default;

NetworkDriver::~NetworkDriver() = default;

bool NetworkDriver::Build(MStringT<60> const& text, int complexity)
{
    return Build(text, complexity, NodeMaker::Standard());
}

bool NetworkDriver::Build(MStringT<60> const& text, int complexity, NodeMaker const& maker)
{
    // The old tree goes first, so two networks are never held at once, and a throw below leaves
    // root empty.
    root.Clear();
    shape = NetworkShape();
    status.InitializeEmptyString();
    refused = false;
    ready = false;
    mustInitialize = true;
    failed = false;
    try
    {
        root.Set(Construct(text, complexity, maker, &shape));
    }
    catch (MException const& e)
    {
        status = e.GetMessage();
        // Construct gets a pointer to shape, so it is zeroed again in case it was written before
        // the throw.
        shape = NetworkShape();
    }
    return HasNetwork();
}

void NetworkDriver::Generate(GeneratorSettings const& generatorSettings, bool force)
{
    // Kept so that Reset can generate again without being given the settings. failed is left alone
    // here: a failed network stays silent after Generate.
    generator = generatorSettings;
    GenerateChannels(force);
}

void NetworkDriver::Reset()
{
    if (root)
        root->Reset();
    failed = false;
    // Forced, because nodes may have freed their delay lines in Reset although the generated
    // values stay the same.
    GenerateChannels(true);
}

void NetworkDriver::GenerateSettings(GeneratorSettings const& generator, Requirements const& requirements,
                                     MList<Settings, 2>& into)
{
    int const channels = std::clamp(generator.channels, 0, MaximumChannels);
    into.SetCount(channels, true);
    // Ascending order matters: each channel after the first is given the finished settings of the
    // one before. The arguments match those in GenerateChannels, so both results can be compared.
    for (int ch = 0; ch < channels; ++ch)
        into.ElementAt(ch).Generate(requirements, generator, 1024 * ch, ch > 0 ? &into.ElementAt(ch - 1) : nullptr);
}

bool NetworkDriver::TakeStateFrom(NetworkDriver& previous) noexcept
{
    if (!root || !ready || failed || !previous.root || !previous.ready || previous.failed ||
        !SameDelays(settings, previous.settings))
        return false;
    // The tree is checked as a whole before anything is swapped, so false leaves both networks as
    // they were. The settings stay with their drivers.
    return root->TakeStateFrom(*previous.root);
}

bool NetworkDriver::ApplySettings(MList<Settings, 2>& given, GeneratorSettings const& generatorSettings) noexcept
{
    int const channels = settings.GetCount();
    // SameDelays also proves equal channel counts, which the loop below needs before it indexes
    // given.
    if (!root || !ready || failed || !SameDelays(settings, given))
        return false;
    for (int ch = 0; ch < channels; ++ch)
        if (settings.ElementAt(ch).inputs.GetCount() != given.ElementAt(ch).inputs.GetCount() ||
            settings.ElementAt(ch).outputs.GetCount() != given.ElementAt(ch).outputs.GetCount())
            return false;
    // From here given holds the running values, so old and new can be compared without a copy, and
    // the caller frees the old ones.
    std::swap(settings, given);
    generator = generatorSettings;
    try
    {
        for (int ch = 0; ch < channels; ++ch)
        {
            Settings& next = settings.ElementAt(ch);
            Settings const& before = given.ElementAt(ch);
            // Delays need no comparison here, since SameDelays has already held for all channels.
            if (!next.EqualsForGeneration(before) || !SameValues(next.inputs, before.inputs) ||
                !SameValues(next.outputs, before.outputs))
                root->Initialize(ch, next);
        }
    }
    catch (...)
    {
        // Not reached for the nodes that reinitialise in place; a network
        // half initialised stays silent until it is rebuilt.
        failed = true;
    }
    return true;
}

void NetworkDriver::GenerateChannels(bool force)
{
    int const channels = std::clamp(generator.channels, 0, MaximumChannels);
    // Dropped before any work, so that a throw further down leaves the network silent rather than
    // half set up.
    ready = false;
    settings.SetCount(channels, true);
    inPointers.SetCountZeroIfChanged(channels);
    outPointers.SetCountZeroIfChanged(channels);
    if (!root)
        return;
    // Widened before multiplying so the product cannot overflow int. Two channels and three levels
    // reserve six times FloatsPerChannelAndLevel.
    scratch.Reserve(static_cast<long long>(channels) * ScratchArena::FloatsPerChannelAndLevel *
                    std::max(shape.levels, 1));
    bool const initializeAll = force || mustInitialize;
    // Every channel is generated before any is initialised, so that a
    // network too large for memory is refused before its lines exist.
    // A member, so that regenerating a running network allocates nothing.
    MStaticList<char, 0>& changed = changedChannels;
    changed.SetCountZeroIfChanged(channels);
    long long floats = 0;
    for (int ch = 0; ch < channels; ++ch)
    {
        Settings& channelSettings = settings.ElementAt(ch);
        Settings* const previous = ch > 0 ? &settings.ElementAt(ch - 1) : nullptr;
        changed[ch] = channelSettings.Generate(*root, generator, 1024 * ch, previous);
        floats += channelSettings.requirements.fixedFloats;
        for (int delay : channelSettings.delays)
            floats += NodeSupport::StorageFloats(delay);
    }
    lineBytes = floats * static_cast<long long>(sizeof(float));
    // 134217728 floats are exactly 512 MB and pass; one float more is refused, and the message,
    // rounding up, says 513 MB.
    if (lineBytes > MaximumLineBytes)
    {
        // The settings already hold the refused values, but no node was initialised from them. The
        // changed flags of the next generation would compare against those, so all channels have
        // to be initialised then.
        mustInitialize = true;
        refused = true;
        status = MStringFormatter(MStringT<60>("The reverb network needs {0} MB for its delay lines; at most {1} MB "
                                               "are allowed."))
                     .arg((lineBytes + (1 << 20) - 1) >> 20)
                     .arg(MaximumLineBytes >> 20)
                     .GetString();
        throw MException(status);
    }
    for (int ch = 0; ch < channels; ++ch)
        if (changed[ch] || initializeAll)
            root->Initialize(ch, settings.ElementAt(ch));
    // Reached only when every Initialize returned; both flags change together here.
    mustInitialize = false;
    ready = true;
    if (refused)
    {
        status.InitializeEmptyString();
        refused = false;
    }
}

void NetworkDriver::Silence(float* const* out, int samples, int channels) noexcept
{
    // A negative count would become a huge size in the cast below.
    if (samples <= 0)
        return;
    for (int ch = 0; ch < channels; ++ch)
        std::memset(out[ch], 0, static_cast<std::size_t>(samples) * sizeof(float));
}

bool NetworkDriver::Process(float* const* in, float* const* out, int samples, int channels) noexcept
{
    if (samples <= 0 || channels <= 0)
        return !failed;
    if (!root || !ready || failed)
    {
        Silence(out, samples, channels);
        return !failed;
    }
    // Nodes and pointer tables know only the generated channels. With 8 buffers and 2 generated
    // channels, 0 and 1 are processed and 2 to 7 are zeroed at the end.
    int const active = std::min(channels, settings.GetCount());
    ScratchArena::Use use(scratch);
    Processor& node = *root;
    bool fine = true;
    try
    {
        if (!node.multiChannel && samples <= MaximumChunk)
        {
            // One chunk channel by channel (every short block): the same
            // calls as the loop below, without its set-up.
            for (int ch = 0; ch < active; ++ch)
                node.ProcessChannel(ch, in[ch], out[ch], samples);
            for (int ch = 0; ch < active && fine; ++ch)
                fine = !HasNonFinite(out[ch], samples);
        }
        else
            fine = ProcessChunks(in, out, samples, active);
    }
    catch (...)
    {
        // The function is noexcept, so an exception from a node has to end here; it counts as a
        // failure like a sample that is not finite.
        fine = false;
    }
    if (!fine)
    {
        failed = true;
        // Covers all channels, those that came out finite included, since earlier chunks and
        // channels have already written to out.
        Silence(out, samples, channels);
        return false;
    }
    if (active < channels)
        Silence(out + active, samples, channels - active);
    return true;
}

bool NetworkDriver::ProcessChunks(float* const* in, float* const* out, int samples, int active)
{
    Processor& node = *root;
    // Both tables have one entry per generated channel, and active never exceeds that, so the
    // writes below stay in range.
    float** const inChunk = inPointers.GetData();
    float** const outChunk = outPointers.GetData();
    bool fine = true;
    // A block of 2500 samples runs as 1024, 1024 and 452, at offsets 0, 1024 and 2048. All
    // channels finish a chunk before the next one starts.
    for (int offset = 0; offset < samples && fine; offset += MaximumChunk)
    {
        int const n = std::min(MaximumChunk, samples - offset);
        // Only the all-channel call takes the chunk's pointers as tables.
        if (node.multiChannel)
        {
            for (int ch = 0; ch < active; ++ch)
            {
                inChunk[ch] = in[ch] + offset;
                outChunk[ch] = out[ch] + offset;
            }
            node.ProcessMultiChannel(inChunk, outChunk, n, active);
        }
        else
            for (int ch = 0; ch < active; ++ch)
                node.ProcessChannel(ch, in[ch] + offset, out[ch] + offset, n);
        for (int ch = 0; ch < active && fine; ++ch)
            fine = !HasNonFinite(out[ch] + offset, n);
    }
    return fine;
}
} // namespace MRS
