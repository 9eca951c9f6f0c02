#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

// What a host supplies around a component that the SDK package does not
// ship: parameter changes with their point queues, event lists, the process
// buffers, a stream that hands out its bytes in small pieces and a component
// handler that records what the plug-in tells its host. Stack or member
// objects with a fixed reference count of their own (never deleted through
// release); one thread.

// Implements the FUnknown part of a host object that the host owns.
#define MVST3_HOST_OBJECT(Interface)                                                                                   \
    Steinberg::tresult PLUGIN_API queryInterface(Steinberg::TUID const iid, void** obj) override                       \
    {                                                                                                                  \
        if (Steinberg::FUnknownPrivate::iidEqual(iid, Interface::iid) ||                                               \
            Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))                                       \
        {                                                                                                              \
            *obj = static_cast<Interface*>(this);                                                                      \
            return Steinberg::kResultOk;                                                                               \
        }                                                                                                              \
        *obj = nullptr;                                                                                                \
        return Steinberg::kNoInterface;                                                                                \
    }                                                                                                                  \
    Steinberg::uint32 PLUGIN_API addRef() override                                                                     \
    {                                                                                                                  \
        return ++references;                                                                                           \
    }                                                                                                                  \
    Steinberg::uint32 PLUGIN_API release() override                                                                    \
    {                                                                                                                  \
        return --references;                                                                                           \
    }                                                                                                                  \
    std::atomic<Steinberg::uint32> references{1};

// One parameter's points of a block.
class MVST3ParamValueQueue : public Steinberg::Vst::IParamValueQueue
{
public:
    explicit MVST3ParamValueQueue(Steinberg::Vst::ParamID id_) : id(id_) {}
    virtual ~MVST3ParamValueQueue() = default;
    MVST3_HOST_OBJECT(Steinberg::Vst::IParamValueQueue)

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return static_cast<Steinberg::int32>(points.size()); }
    Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& offset,
                                           Steinberg::Vst::ParamValue& value) override;
    Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 offset, Steinberg::Vst::ParamValue value,
                                           Steinberg::int32& index) override;

    struct Point
    {
        Steinberg::int32 offset;
        double value;
    };
    Steinberg::Vst::ParamID id;
    std::vector<Point> points;
};

// The changes of a block, one queue per parameter in the order added.
class MVST3ParameterChanges : public Steinberg::Vst::IParameterChanges
{
public:
    virtual ~MVST3ParameterChanges();
    MVST3_HOST_OBJECT(Steinberg::Vst::IParameterChanges)

    Steinberg::int32 PLUGIN_API getParameterCount() override { return static_cast<Steinberg::int32>(queues.size()); }
    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(Steinberg::Vst::ParamID const& id,
                                                                  Steinberg::int32& index) override;
    void Clear();

    std::vector<MVST3ParamValueQueue*> queues; // owned
};

class MVST3EventList : public Steinberg::Vst::IEventList
{
public:
    virtual ~MVST3EventList() = default;
    MVST3_HOST_OBJECT(Steinberg::Vst::IEventList)

    Steinberg::int32 PLUGIN_API getEventCount() override { return static_cast<Steinberg::int32>(events.size()); }
    Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) override;
    Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) override;

    std::vector<Steinberg::Vst::Event> events;
};

// Audio buffers for a block: per bus a channel count and that many channels
// of frames samples, bound into the bus records of ProcessData.
class MVST3ProcessBuffers
{
public:
    void Prepare(std::vector<int> const& inputChannels, std::vector<int> const& outputChannels, int frames);
    float* Input(int bus, int channel) { return inputData[bus][channel].data(); }
    float* Output(int bus, int channel) { return outputData[bus][channel].data(); }
    // Fills data's bus records and sample count.
    void Bind(Steinberg::Vst::ProcessData& data, int frames);
    // The same for a host that processes in place: each output bus that has
    // an input bus of its channel count writes into that input's buffers.
    void BindInPlace(Steinberg::Vst::ProcessData& data, int frames);

private:
    std::vector<std::vector<std::vector<float>>> inputData, outputData;
    std::vector<std::vector<float*>> inputPointers, outputPointers;
    std::vector<Steinberg::Vst::AudioBusBuffers> inputBuses, outputBuses;
};

// A read-only stream over bytes that delivers at most piece bytes a read.
class MVST3PiecewiseStream : public Steinberg::IBStream
{
public:
    MVST3PiecewiseStream(std::vector<char> bytes_, int piece_) : bytes(std::move(bytes_)), piece(piece_) {}
    virtual ~MVST3PiecewiseStream() = default;
    MVST3_HOST_OBJECT(Steinberg::IBStream)

    Steinberg::tresult PLUGIN_API read(void* buffer, Steinberg::int32 numBytes,
                                       Steinberg::int32* numBytesRead) override;
    Steinberg::tresult PLUGIN_API write(void*, Steinberg::int32, Steinberg::int32*) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64 pos, Steinberg::int32 mode, Steinberg::int64* result) override;
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    std::vector<char> bytes;
    int piece;
    std::size_t position = 0;
    int reads = 0;
};

// A write-only stream that takes at most piece bytes a write (0: refuses).
class MVST3ShortWriteStream : public Steinberg::IBStream
{
public:
    explicit MVST3ShortWriteStream(int piece_) : piece(piece_) {}
    virtual ~MVST3ShortWriteStream() = default;
    MVST3_HOST_OBJECT(Steinberg::IBStream)

    Steinberg::tresult PLUGIN_API read(void*, Steinberg::int32, Steinberg::int32*) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API write(void* buffer, Steinberg::int32 numBytes,
                                        Steinberg::int32* numBytesWritten) override;
    Steinberg::tresult PLUGIN_API seek(Steinberg::int64, Steinberg::int32, Steinberg::int64*) override
    {
        return Steinberg::kResultFalse;
    }
    Steinberg::tresult PLUGIN_API tell(Steinberg::int64* pos) override;

    int piece;
    std::vector<char> bytes;
};

// Records the plug-in's calls to its host, each with the thread it came on
// (under a lock of its own: a plug-in may call from any thread).
class MVST3RecordingHandler : public Steinberg::Vst::IComponentHandler
{
public:
    virtual ~MVST3RecordingHandler() = default;
    MVST3_HOST_OBJECT(Steinberg::Vst::IComponentHandler)

    Steinberg::tresult PLUGIN_API beginEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API performEdit(Steinberg::Vst::ParamID id, Steinberg::Vst::ParamValue value) override;
    Steinberg::tresult PLUGIN_API endEdit(Steinberg::Vst::ParamID id) override;
    Steinberg::tresult PLUGIN_API restartComponent(Steinberg::int32 flags) override;

    struct Call
    {
        char kind; // 'b', 'p', 'e', 'r'
        Steinberg::uint32 id;
        double value;
        std::thread::id thread = {};
        // The host call the host was inside of when this came (hostCall).
        char const* within = nullptr;
    };
    std::vector<Call> calls;
    std::mutex callsLock;
    // The name of the host's own call to the plug-in that is running, set
    // by the host around each call it wants to watch (null: none).
    std::atomic<char const*> hostCall{nullptr};
    // Called from inside restartComponent, as hosts that reactivate do.
    void (*onRestart)(void* context) = nullptr;
    void* restartContext = nullptr;
};
