/*
 * Hosts one VST 3 effect in process and pulls a whole render out of it block by block. The calls
 * build on each other: Open leaves a processor pointer, Prepare needs it and sets the active flag,
 * and Render refuses to run without that flag. Failures come back as false with a text in error.
 * The pointers and the three state flags record how far the set-up got, and Close reads them to
 * undo just that much, which is why the failing paths can share it.
 */
#include "MVST3Renderer.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "pluginterfaces/base/ipluginbase.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"
#include "pluginterfaces/vst/vstspeaker.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
using ModuleEntryProc = bool (*)(void*);
using ModuleExitProc = bool (*)();
using GetFactoryProc = IPluginFactory* (*)();
} // namespace

// The body runs before the members are destroyed, so the effect is let go while the host object it
// was given still exists.
MVST3Renderer::~MVST3Renderer()
{
    Close();
}

// Builds the module path from the bundle's own name: "/fx/Echo.vst3/" gives
// "/fx/Echo.vst3/Contents/x86_64-linux/Echo.so".
std::string MVST3Renderer::SharedObjectOf(std::string const& bundle)
{
    std::string folder = bundle;
    // With a trailing slash left on, filename() would be empty. A lone "/" is kept.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::string name = std::filesystem::path(folder).filename().string();
    if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
        name.resize(name.size() - 5);
    return folder + "/Contents/x86_64-linux/" + name + ".so";
}

// Sets processor as its last step, so a non-null processor means that every earlier step
// succeeded.
bool MVST3Renderer::Open(std::string const& bundle, std::string& error)
{
    // Lets go of an effect from an earlier Open, whose pointers would otherwise be overwritten.
    Close();
    // With an error code the filesystem checks don't throw; a path that can't be examined counts
    // as absent.
    std::error_code ignored;
    if (!std::filesystem::is_directory(bundle, ignored))
    {
        error = "no VST 3 bundle at " + bundle;
        return false;
    }
    std::string const file = SharedObjectOf(bundle);
    if (!std::filesystem::is_regular_file(file, ignored))
    {
        error = "the bundle has no module for this platform: " + file;
        return false;
    }
    // RTLD_NOW resolves the module's undefined functions here, so a missing one is reported as a
    // load error and not in the middle of a render. RTLD_LOCAL keeps its symbols from serving
    // libraries loaded later.
    handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr)
    {
        char const* reason = dlerror();
        error = "cannot load " + file + ": " + (reason != nullptr ? reason : "unknown reason");
        return false;
    }
    auto entry = reinterpret_cast<ModuleEntryProc>(dlsym(handle, "ModuleEntry"));
    auto getFactory = reinterpret_cast<GetFactoryProc>(dlsym(handle, "GetPluginFactory"));
    if (entry == nullptr || getFactory == nullptr)
    {
        error = "the module lacks ModuleEntry or GetPluginFactory";
        // Close would call ModuleExit, but the module was not entered, so the handle is dropped by
        // hand.
        dlclose(handle);
        handle = nullptr;
        return false;
    }
    if (!entry(handle))
    {
        error = "the module's ModuleEntry failed";
        // The entry did not succeed: no exit is owed.
        dlclose(handle);
        handle = nullptr;
        return false;
    }
    // The module is entered from here on, so failures go through Close, which calls ModuleExit
    // before unloading.
    factory = getFactory();
    if (factory == nullptr)
    {
        error = "the module has no factory";
        Close();
        return false;
    }
    int32 const count = factory->countClasses();
    // Ends at the first class that gives an instance; one of the right category whose creation
    // fails is passed over for the next.
    for (int32 i = 0; i < count && component == nullptr; ++i)
    {
        PClassInfo info;
        if (factory->getClassInfo(i, &info) != kResultOk ||
            std::strncmp(info.category, kVstAudioEffectClass, PClassInfo::kCategorySize) != 0)
            continue;
        void* made = nullptr;
        if (factory->createInstance(info.cid, IComponent::iid, &made) == kResultOk && made != nullptr)
        {
            component = static_cast<IComponent*>(made);
            // The name sits in a fixed-size array, so the length is bounded in case it fills the
            // array without a terminator.
            effectName.assign(info.name, strnlen(info.name, PClassInfo::kNameSize));
        }
    }
    if (component == nullptr)
    {
        error = "the factory creates no audio effect";
        Close();
        return false;
    }
    if (component->initialize(&host) != kResultOk)
    {
        error = "the effect refused to initialise";
        Close();
        return false;
    }
    // Set only after success, so that Close does not terminate an effect that refused to
    // initialise.
    initialized = true;
    // The query hands out a reference of its own, which Close releases separately from the
    // component's.
    void* audio = nullptr;
    if (component->queryInterface(IAudioProcessor::iid, &audio) != kResultOk || audio == nullptr)
    {
        error = "the effect has no audio processor";
        Close();
        return false;
    }
    processor = static_cast<IAudioProcessor*>(audio);
    return true;
}

// Negotiates buses first, then processing set-up, then activation, since VST 3 expects the first
// two on an inactive effect. A failure leaves the effect open for Close to clean up.
bool MVST3Renderer::Prepare(double sampleRate, int blockSize, std::string& error)
{
    if (processor == nullptr)
    {
        error = "no effect";
        return false;
    }
    rate = sampleRate;
    // At least 1, because Render advances by this amount and would not end with 0.
    block = std::max(blockSize, 1);
    int32 const inputs = component->getBusCount(kAudio, kInput);
    int32 const outputs = component->getBusCount(kAudio, kOutput);
    if (outputs < 1)
    {
        error = "the effect has no audio output";
        return false;
    }
    // Stereo everywhere; what the effect refuses it keeps as it proposes.
    std::vector<SpeakerArrangement> in(static_cast<std::size_t>(inputs), SpeakerArr::kStereo);
    std::vector<SpeakerArrangement> out(static_cast<std::size_t>(outputs), SpeakerArr::kStereo);
    processor->setBusArrangements(in.data(), inputs, out.data(), outputs);
    // Reads back what the effect settled on, as the request's result is not checked. A bus that
    // gives no arrangement counts as 0 channels.
    auto channelsOf = [&](BusDirection direction, int32 count, std::vector<int>& channels)
    {
        channels.assign(static_cast<std::size_t>(count), 0);
        for (int32 b = 0; b < count; ++b)
        {
            SpeakerArrangement arrangement = 0;
            if (processor->getBusArrangement(direction, b, arrangement) == kResultOk)
                channels[static_cast<std::size_t>(b)] = SpeakerArr::getChannelCount(arrangement);
        }
    };
    channelsOf(kInput, inputs, inputChannels);
    channelsOf(kOutput, outputs, outputChannels);
    if (outputChannels[0] < 1)
    {
        error = "the effect's main output has no channel";
        return false;
    }
    if (processor->canProcessSampleSize(kSample32) != kResultOk)
    {
        error = "the effect does not process 32-bit samples";
        return false;
    }
    if (inputs > 0)
        component->activateBus(kAudio, kInput, 0, true);
    component->activateBus(kAudio, kOutput, 0, true);
    // block is the largest block announced to the effect; Render may send a shorter last one but
    // no longer one.
    ProcessSetup setup = {kOffline, kSample32, block, rate};
    if (processor->setupProcessing(setup) != kResultOk)
    {
        error = "the effect refused 32-bit offline processing at this rate";
        return false;
    }
    if (component->setActive(true) != kResultOk)
    {
        error = "the effect refused to activate";
        return false;
    }
    active = true;
    // Hosts call it; an effect that does not implement it is fine.
    processor->setProcessing(true);
    processing = true;
    // Capped at 2^24 samples, so the unsigned value fits an int.
    latency = static_cast<int>(std::min<uint32>(processor->getLatencySamples(), 1u << 24));
    uint32 const reported = processor->getTailSamples();
    // Tested before the cap below, which would turn the infinite marker into an ordinary finite
    // length.
    infiniteTail = reported == kInfiniteTail;
    tail = infiniteTail ? -1 : static_cast<int>(std::min<uint32>(reported, 1u << 28));
    return true;
}

bool MVST3Renderer::Render(std::vector<std::vector<float>> const& dry, double maxTailSeconds,
                           std::vector<std::vector<float>>& result, std::string& error)
{
    if (!active || dry.empty())
    {
        error = active ? "no dry signal" : "the effect is not prepared";
        return false;
    }
    // Lengths are 64-bit, so adding dry signal, tail and latency can't overflow an int. With
    // 132300 dry samples, a tail of 1000 and a latency of 64, length is 133300 and total 133364.
    auto const dryLength = static_cast<long long>(dry[0].size());
    auto const maxTail = static_cast<long long>(std::max(0.0, maxTailSeconds) * rate);
    long long const tailLength = infiniteTail ? maxTail : std::min<long long>(tail, maxTail);
    long long const length = dryLength + tailLength;
    long long const total = length + latency;

    // Every bus gets buffers of its channel count; the main input carries
    // the dry signal (both channels averaged into a mono one), the others
    // stay silent.
    auto makeBuffers = [&](std::vector<int> const& channels, std::vector<std::vector<std::vector<float>>>& data,
                           std::vector<std::vector<float*>>& pointers, std::vector<AudioBusBuffers>& buses)
    {
        data.assign(channels.size(), {});
        pointers.assign(channels.size(), {});
        buses.assign(channels.size(), AudioBusBuffers());
        for (std::size_t b = 0; b < channels.size(); ++b)
        {
            // The channel vectors get their final size before their addresses are taken; resizing
            // them later would leave the effect with dangling pointers.
            data[b].assign(static_cast<std::size_t>(channels[b]), std::vector<float>(static_cast<std::size_t>(block)));
            for (auto& channel : data[b])
                pointers[b].push_back(channel.data());
            buses[b].numChannels = channels[b];
            buses[b].silenceFlags = 0;
            buses[b].channelBuffers32 = pointers[b].empty() ? nullptr : pointers[b].data();
        }
    };
    std::vector<std::vector<std::vector<float>>> inData, outData;
    std::vector<std::vector<float*>> inPointers, outPointers;
    std::vector<AudioBusBuffers> inBuses, outBuses;
    makeBuffers(inputChannels, inData, inPointers, inBuses);
    makeBuffers(outputChannels, outData, outPointers, outBuses);

    // Sized without the latency, since those extra samples are rendered but not kept.
    result.assign(2, std::vector<float>(static_cast<std::size_t>(length), 0.0f));
    ProcessContext context = {};
    context.state = ProcessContext::kPlaying | ProcessContext::kTempoValid | ProcessContext::kTimeSigValid |
                    ProcessContext::kProjectTimeMusicValid;
    context.sampleRate = rate;
    context.tempo = 120.0;
    context.timeSigNumerator = 4;
    context.timeSigDenominator = 4;

    // The last block may be short: a total of 133364 in blocks of 512 makes 260 full blocks and
    // one of 244.
    for (long long position = 0; position < total; position += block)
    {
        int const n = static_cast<int>(std::min<long long>(block, total - position));
        for (std::size_t b = 0; b < inData.size(); ++b)
            for (std::size_t c = 0; c < inData[b].size(); ++c)
            {
                float* channel = inData[b][c].data();
                for (int i = 0; i < n; ++i)
                {
                    long long const at = position + i;
                    float x = 0.0f;
                    // Past the dry signal the input is zero, which lets the tail ring out and
                    // pushes the delayed samples through.
                    if (b == 0 && at < dryLength)
                    {
                        auto const k = static_cast<std::size_t>(at);
                        // Averaging keeps a mono input within the dry signal's peak. Otherwise the
                        // last dry channel repeats, so a mono signal feeds both sides of a stereo
                        // input.
                        if (inData[b].size() == 1 && dry.size() > 1)
                            x = 0.5f * (dry[0][k] + dry[1][k]);
                        else
                            x = dry[std::min(c, dry.size() - 1)][k];
                    }
                    channel[i] = x;
                }
            }
        // Cleared each time, so a channel the effect leaves unwritten is silent instead of
        // repeating the previous block.
        for (auto& bus : outData)
            for (auto& channel : bus)
                std::fill(channel.begin(), channel.end(), 0.0f);
        context.projectTimeSamples = position;
        // Position in quarter notes: at 44100 Hz and 120 bpm, 22050 samples make one.
        context.projectTimeMusic = static_cast<double>(position) / rate * context.tempo / 60.0;
        ProcessData data;
        data.processMode = kOffline;
        data.symbolicSampleSize = kSample32;
        data.numSamples = n;
        data.numInputs = static_cast<int32>(inBuses.size());
        data.numOutputs = static_cast<int32>(outBuses.size());
        data.inputs = inBuses.empty() ? nullptr : inBuses.data();
        data.outputs = outBuses.data();
        data.processContext = &context;
        if (processor->process(data) != kResultOk)
        {
            // result keeps the samples written so far, so callers must go by the return value.
            error = "the effect failed to process a block";
            return false;
        }
        std::vector<std::vector<float>> const& main = outData[0];
        for (int i = 0; i < n; ++i)
        {
            // With a latency of 64, output sample 64 lands at index 0 and the 64 before it are
            // negative and skipped.
            long long const at = position + i - latency;
            if (at < 0 || at >= length)
                continue;
            // A mono output is copied to both result channels; channels beyond the second are not
            // used.
            for (std::size_t c = 0; c < 2; ++c)
                result[c][static_cast<std::size_t>(at)] =
                    main[std::min(c, main.size() - 1)][static_cast<std::size_t>(i)];
        }
    }
    return true;
}

// Undoes the set-up in reverse, each step guarded by its own pointer or flag and then reset, so it
// works from a half-finished Open and does nothing when repeated. The effect's name, latency and
// tail keep their last values.
void MVST3Renderer::Close()
{
    if (processor != nullptr && processing)
        processor->setProcessing(false);
    processing = false;
    if (component != nullptr && active)
        component->setActive(false);
    active = false;
    if (component != nullptr && initialized)
        component->terminate();
    initialized = false;
    // These objects' code lives in the module, so they must be released before it is exited and
    // unloaded.
    if (processor != nullptr)
        processor->release();
    processor = nullptr;
    if (component != nullptr)
        component->release();
    component = nullptr;
    if (factory != nullptr)
        factory->release();
    factory = nullptr;
    if (handle != nullptr)
    {
        // ModuleExit is optional here, unlike the two symbols Open insists on.
        if (auto exit = reinterpret_cast<ModuleExitProc>(dlsym(handle, "ModuleExit")))
            exit();
        dlclose(handle);
    }
    handle = nullptr;
}
