/*
 * Takes one plug-in instance through a host's opening steps, with a single set of calls standing
 * over two plug-in interfaces. Create loads the module itself and leaves the pointers that
 * SaveState, LoadState and SetUp work on; SetUp then prepares the buffers that Block feeds to the
 * plug-in. Block and the VST 3 half of SetUp use those pointers unchecked, so they may follow only
 * a successful earlier step. Loaded modules sit in static maps shared between instances, while the
 * component or effect, the buffers and the active flag belong to one instance.
 */
#pragma once

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "MVST3HostObjects.h"
#include "MVST3TestHost.h"
#include "MVst2TestHost.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"

// One plug-in instance as a host drives it through the opening of a
// project, for the session benchmarks: a VST 3 bundle (the product or the
// test plug-in, the factory's first class) or a VST 2 module (Dragonfly
// Hall). Loaded modules stay loaded for the program's life, as a host keeps
// a module while any project uses it. One thread.
namespace MProductSession
{

// The code tests for Dragonfly alone: Product and TestPlugin take the same VST 3 branches and
// differ just in the path the caller passes.
enum class Kind
{
    Product,
    TestPlugin,
    Dragonfly
};

class Instance
{
public:
    Instance(Kind kind_, std::string path_) : kind(kind_), path(std::move(path_)) {}
    ~Instance() { Close(); }
    // A copy would hold the same raw component and processor pointers, and both destructors would
    // release them.
    Instance(Instance const&) = delete;
    Instance& operator=(Instance const&) = delete;

    // Loads the module (once per path); false with the reason in error.
    bool Load(std::string& error)
    {
        if (kind == Kind::Dragonfly)
        {
            // The first host of a path keeps the file loaded.
            static std::map<std::string, std::unique_ptr<MVst2TestHost>> keepers;
            std::unique_ptr<MVst2TestHost>& keeper = keepers[path];
            // Indexing the map creates a null entry for a new path. It is filled only after a
            // successful load, so a failed one is tried again on the next call.
            if (keeper == nullptr)
            {
                auto first = std::make_unique<MVst2TestHost>();
                if (!first->Load(path))
                {
                    error = first->GetError();
                    return false;
                }
                keeper = std::move(first);
            }
            if (vst2 == nullptr)
                vst2 = std::make_unique<MVst2TestHost>();
            vst2->recordCalls = false;
            // The flag lets Create call Load again after an explicit Load without loading this
            // instance's host twice.
            if (!loaded && !vst2->Load(path))
            {
                error = vst2->GetError();
                return false;
            }
            loaded = true;
            return true;
        }
        static std::map<std::string, std::unique_ptr<MVST3TestModule>> modules;
        std::unique_ptr<MVST3TestModule>& slot = modules[path];
        if (slot == nullptr)
        {
            auto module = std::make_unique<MVST3TestModule>();
            if (!module->Open(path, error))
                return false;
            slot = std::move(module);
        }
        // Borrowed from the module in the static map, whose entry is not removed, so Close does
        // not release it.
        factory = slot->GetFactory();
        return true;
    }

    // The host's creation: the factory's component initialised (VST 3), or
    // the effect made and opened (VST 2).
    bool Create(std::string& error)
    {
        if (!Load(error))
            return false;
        if (kind == Kind::Dragonfly)
        {
            if (vst2->Create() == nullptr)
            {
                error = "no effect";
                return false;
            }
            vst2->Dispatch(Vst2::Eff::Open);
            return true;
        }
        Steinberg::PClassInfo info;
        // The order of the tests matters: getClassInfo fills info.cid, which createInstance then
        // needs, and a success that yields no pointer still counts as a failure.
        if (factory == nullptr || factory->getClassInfo(0, &info) != Steinberg::kResultOk ||
            factory->createInstance(info.cid, Steinberg::Vst::IComponent::iid, reinterpret_cast<void**>(&component)) !=
                Steinberg::kResultOk ||
            component == nullptr)
        {
            error = "no component";
            return false;
        }
        // queryInterface adds a reference of its own, which is why Close releases processor and
        // component separately. On failure component stays set and Close takes it down.
        if (component->initialize(&host) != Steinberg::kResultOk ||
            component->queryInterface(Steinberg::Vst::IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) !=
                Steinberg::kResultOk)
        {
            error = "component not initialised";
            return false;
        }
        return true;
    }

    // The state the host stores (a VST 2 effect's chunk, or its parameter
    // values as floats when it keeps no chunk).
    std::vector<char> SaveState()
    {
        if (kind == Kind::Dragonfly)
        {
            Vst2::AEffect* effect = vst2->GetEffect();
            if ((effect->flags & Vst2::EffectFlag::ProgramChunks) != 0)
            {
                void* data = nullptr;
                // The effect writes the address of its own memory into data and returns the size
                // in bytes, so the bytes are copied out at once. No chunk gives an empty state.
                std::intptr_t const size = vst2->Dispatch(Vst2::Eff::GetChunk, 0, 0, &data);
                if (data != nullptr && size > 0)
                    return std::vector<char>(static_cast<char*>(data), static_cast<char*>(data) + size);
                return {};
            }
            // Parameter i takes the four bytes from 4 * i, so three parameters make 12 bytes;
            // LoadState reads the same layout.
            std::vector<char> values(static_cast<std::size_t>(effect->numParams) * sizeof(float));
            for (int i = 0; i < effect->numParams; ++i)
            {
                float const v = vst2->GetParameter(i);
                std::memcpy(values.data() + static_cast<std::size_t>(i) * sizeof(float), &v, sizeof v);
            }
            return values;
        }
        Steinberg::MemoryStream saved;
        if (component == nullptr || component->getState(&saved) != Steinberg::kResultOk)
            return {};
        Steinberg::int64 size = 0;
        // The position left by getState's writing serves as the size: 100 bytes written in
        // sequence leave it at 100.
        saved.tell(&size);
        return std::vector<char>(saved.getData(), saved.getData() + size);
    }

    // The host restoring a project's state.
    bool LoadState(std::vector<char> const& state)
    {
        if (kind == Kind::Dragonfly)
        {
            Vst2::AEffect* effect = vst2->GetEffect();
            if ((effect->flags & Vst2::EffectFlag::ProgramChunks) != 0)
            {
                // SetChunk takes a pointer to writable memory, hence the copy. It lives until the
                // return, and the effect's answer is not looked at.
                std::vector<char> copy(state);
                vst2->Dispatch(Vst2::Eff::SetChunk, 0, static_cast<std::intptr_t>(copy.size()), copy.data());
                return true;
            }
            // Stops at whichever ends first, the parameters or the whole floats in the state. With
            // four parameters and 10 bytes, 4 and 8 fit but 12 does not, so two are set and the
            // others keep their values.
            for (int i = 0; i < effect->numParams && (i + 1) * sizeof(float) <= state.size(); ++i)
            {
                float v = 0.0f;
                std::memcpy(&v, state.data() + static_cast<std::size_t>(i) * sizeof(float), sizeof v);
                vst2->SetParameter(i, v);
            }
            return true;
        }
        MVST3PiecewiseStream stream(state, 1 << 20);
        return component != nullptr && component->setState(&stream) == Steinberg::kResultOk;
    }

    // Set-up for stereo at rate with blocks of at most frames samples,
    // activation and processing on.
    bool SetUp(double rate, int frames)
    {
        buffers.Prepare({2}, {2}, frames);
        // An impulse of 0.25 on frames 0, 17, 34 and so on, inverted in the second channel; 512
        // frames hold 31 of them, the last at 510.
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < frames; ++i)
                buffers.Input(0, c)[i] = (i % 17 == 0 ? 0.25f : 0.0f) * (c == 0 ? 1.0f : -1.0f);
        block = frames;
        if (kind == Kind::Dragonfly)
        {
            // Rate and block size go in while the effect is still off; the rate travels in the
            // float argument, the block size in the integer one.
            vst2->Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, static_cast<float>(rate));
            vst2->Dispatch(Vst2::Eff::SetBlockSize, 0, frames);
            vst2->Dispatch(Vst2::Eff::MainsChanged, 0, 1);
            vst2->Dispatch(Vst2::Eff::StartProcess);
            active = true;
            return true;
        }
        Steinberg::Vst::ProcessSetup setup = {Steinberg::Vst::kRealtime, Steinberg::Vst::kSample32, frames, rate};
        // VST 3 wants setupProcessing while the component is inactive, so it comes before
        // setActive.
        if (processor->setupProcessing(setup) != Steinberg::kResultOk ||
            component->setActive(true) != Steinberg::kResultOk)
            return false;
        // The result is not read, because a processor with no use for this call may answer
        // kNotImplemented.
        processor->setProcessing(true);
        active = true;
        data = Steinberg::Vst::ProcessData();
        data.processMode = Steinberg::Vst::kRealtime;
        buffers.Bind(data, frames);
        return true;
    }

    // One block of the prepared input.
    void Block()
    {
        if (kind == Kind::Dragonfly)
        {
            float* in[2] = {buffers.Input(0, 0), buffers.Input(0, 1)};
            float* out[2] = {buffers.Output(0, 0), buffers.Output(0, 1)};
            vst2->ProcessReplacing(in, out, block);
            return;
        }
        processor->process(data);
    }

    // Processing off, deactivation and release (VST 3), or stop, off and
    // close (VST 2).
    void Close()
    {
        if (kind == Kind::Dragonfly)
        {
            // An instance that was not loaded has no host, and one that was only loaded has no
            // effect to stop.
            if (vst2 != nullptr && vst2->GetEffect() != nullptr)
            {
                if (active)
                {
                    vst2->Dispatch(Vst2::Eff::StopProcess);
                    vst2->Dispatch(Vst2::Eff::MainsChanged, 0, 0);
                }
                vst2->Close();
            }
            active = false;
            return;
        }
        // Undoes the opening in reverse. The null tests cover an instance that failed halfway, and
        // clearing the pointers makes a second call, such as the destructor's, do nothing.
        if (processor != nullptr)
        {
            if (active)
                processor->setProcessing(false);
            processor->release();
            processor = nullptr;
        }
        if (component != nullptr)
        {
            if (active)
                component->setActive(false);
            component->terminate();
            component->release();
            component = nullptr;
        }
        active = false;
    }

private:
    Kind kind;
    std::string path;
    Steinberg::IPluginFactory* factory = nullptr;
    // Handed to the component by address in Create; it outlives the component because the
    // destructor runs Close before the members go.
    Steinberg::Vst::HostApplication host;
    Steinberg::Vst::IComponent* component = nullptr;
    Steinberg::Vst::IAudioProcessor* processor = nullptr;
    Steinberg::Vst::ProcessData data;
    MVST3ProcessBuffers buffers;
    std::unique_ptr<MVst2TestHost> vst2;
    bool loaded = false;
    // Set at the end of a successful SetUp; tells Close whether there is processing to stop.
    bool active = false;
    // The frame count for the VST 2 call; the VST 3 path passes data, bound with the same count.
    int block = 0;
};

} // namespace MProductSession
