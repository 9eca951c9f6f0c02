#pragma once

#include "containers/MList.h"
#include "containers/MPtr.h"
#include "reverb_network/MRSConstruct.h"
#include "reverb_network/MRSProcessor.h"
#include "reverb_network/MRSScratch.h"
#include "reverb_network/MRSSettings.h"
#include "text/MString.h"

namespace MRS
{
// Drives one reverb network in the order its nodes rely on: Build, Generate
// (per channel, with Initialize when the values changed or when forced),
// Process once per block, and Reset followed by a forced Initialize. Owns the
// network, the per-channel settings, the scratch arena and the pointer
// tables, so nothing is allocated while processing.
//
// Threads: Build, Generate and Reset run on one thread at a time (set-up or
// a worker) and never during Process of the same driver; Process runs on the
// audio thread. A driver shares no mutable state with another one, so a host
// may build and generate a new driver on a worker while the old one plays,
// then swap the two and delete the old one off the audio thread.
class NetworkDriver
{
public:
    // The longest piece of a block handed to the network at once.
    static constexpr int MaximumChunk = 1024;
    // More channels than any host bus carries; a larger count is cut to it.
    static constexpr int MaximumChannels = 256;
    // The most memory a network's delay lines and work buffers may take:
    // a text such as "100d(60000)" would otherwise ask for any amount.
    static constexpr long long MaximumLineBytes = 512ll << 20;

    NetworkDriver();
    ~NetworkDriver();
    NetworkDriver(NetworkDriver const&) = delete;
    NetworkDriver& operator=(NetworkDriver const&) = delete;

    // Deletes the network and builds one from the finished algorithm text
    // (complexity stands for "#"). Returns whether there is a network now; a
    // fault of the text leaves none and its message as the status. The new
    // network processes only after the next Generate, which initialises every
    // channel.
    bool Build(MStringT<60> const& text, int complexity);
    bool Build(MStringT<60> const& text, int complexity, NodeMaker const& maker);

    // Sizes the settings to generator.channels, generates every channel and
    // initialises those whose values changed, or all of them when force is
    // set or the network is new or was reset. A network whose lines would
    // take more than MaximumLineBytes is not initialised: it stays silent,
    // its message becomes the status and an MException carries it.
    void Generate(GeneratorSettings const& generator, bool force);

    // Clears the network's signal state and initialises every channel again.
    void Reset();

    // New coefficients for the running network without a new one. Whether
    // every node may be initialised again on the audio thread (see
    // Processor::ReinitializesInPlace); thread of Build.
    bool ReinitializesInPlace() const noexcept { return root && root->ReinitializesInPlace(); }
    // The requirements the last Generate counted (zero before one).
    Requirements GetRequirements() const noexcept
    {
        return settings.GetCount() > 0 ? settings.ElementAt(0).requirements : Requirements();
    }
    // Generates every channel's settings for generator into into, as
    // Generate would for a network with these requirements, without
    // touching any network: any thread.
    static void GenerateSettings(GeneratorSettings const& generator, Requirements const& requirements,
                                 MList<Settings, 2>& into);
    // Takes settings from GenerateSettings over when every channel has the
    // same delay, input and output counts and the same delay lengths as the
    // running ones, and initialises the channels whose values changed: the
    // lines keep their content. The replaced settings are left in given
    // (to be freed off the audio thread). False, changing nothing, when
    // they differ or the network is not ready. Audio thread (between
    // blocks) for networks that reinitialise in place; allocates nothing.
    bool ApplySettings(MList<Settings, 2>& given, GeneratorSettings const& generator) noexcept;
    // Takes the signal state of previous's network (see Processor::
    // TakeStateFrom): both ready and sound, of the same channels, their
    // delays generated alike and every node willing. previous gets this
    // network's state and is to be let go. Audio thread; allocates nothing.
    bool TakeStateFrom(NetworkDriver& previous) noexcept;

    // Runs one block in chunks of at most MaximumChunk samples. Channels
    // beyond the generated ones, and every channel while there is no ready
    // network, are silent. When the network puts out a sample that is not
    // finite, the whole block is silenced, the network counts as failed and
    // stays silent until Build or Reset, and false is returned: the host's cue
    // to rebuild. Audio thread; never allocates, never throws.
    bool Process(float* const* in, float* const* out, int samples, int channels) noexcept;

    bool HasNetwork() const noexcept { return root.Get() != nullptr; }
    bool HasFailed() const noexcept { return failed; }
    // The bytes the network's lines take at the last generation's lengths.
    long long GetLineBytes() const noexcept { return lineBytes; }
    // The message of the last construction fault or refused generation;
    // empty after a good build.
    MStringT<60> const& GetStatus() const noexcept { return status; }
    Processor* GetRoot() const noexcept { return root.Get(); }
    NetworkShape const& GetShape() const noexcept { return shape; }
    int GetChannels() const noexcept { return settings.GetCount(); }
    Settings& GetSettings(int channel) noexcept { return settings.ElementAt(channel); }
    ScratchArena const& GetScratch() const noexcept { return scratch; }

private:
    void GenerateChannels(bool force);
    // Process's chunks for the active channels; false where a chunk put out
    // a sample that is not finite (the chunks after it do not run). May
    // throw what a node throws.
    bool ProcessChunks(float* const* in, float* const* out, int samples, int active);
    static void Silence(float* const* out, int samples, int channels) noexcept;

    MPtrAutoRelease<Processor> root;
    NetworkShape shape;
    MList<Settings, 2> settings;
    GeneratorSettings generator;
    MStaticList<float*, 0> inPointers;
    MStaticList<float*, 0> outPointers;
    MStaticList<char, 0> changedChannels; // per channel: regenerated by the last Generate
    ScratchArena scratch;
    MStringT<60> status;
    bool ready = false;         // generated and initialised since the build
    bool mustInitialize = true; // the next Generate initialises every channel
    bool failed = false;
    long long lineBytes = 0;
    bool refused = false; // the status tells of a refused generation
};
} // namespace MRS
