/*
 * Carries a block's parameter changes, events and audio between host and plug-in, serves state
 * streams in limited pieces, and logs the plug-in's callbacks. Changes are grouped in one queue
 * per parameter, which the change list creates on demand and owns. Audio buffers must be prepared
 * before they are bound, because binding hands out pointers into the prepared storage. The streams
 * report success even when they move fewer bytes than requested, so callers must look at the
 * returned count.
 */
#include "MVST3HostObjects.h"

#include <algorithm>
#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;

tresult PLUGIN_API MVST3ParamValueQueue::getPoint(int32 index, int32& offset, ParamValue& value)
{
    if (index < 0 || index >= getPointCount())
        return kResultFalse;
    offset = points[static_cast<std::size_t>(index)].offset;
    value = points[static_cast<std::size_t>(index)].value;
    return kResultOk;
}

// Points stay in call order, with no sorting or merging by offset: adding offsets 64 and then 0
// gives indexes 0 and 1.
tresult PLUGIN_API MVST3ParamValueQueue::addPoint(int32 offset, ParamValue value, int32& index)
{
    index = getPointCount();
    points.push_back({offset, value});
    return kResultOk;
}

MVST3ParameterChanges::~MVST3ParameterChanges()
{
    Clear();
}

// Deletes the queues whatever their reference counts, so pointers obtained from this list must not
// be used afterwards.
void MVST3ParameterChanges::Clear()
{
    for (MVST3ParamValueQueue* queue : queues)
        delete queue;
    queues.clear();
}

IParamValueQueue* PLUGIN_API MVST3ParameterChanges::getParameterData(int32 index)
{
    if (index < 0 || index >= getParameterCount())
        return nullptr;
    return queues[static_cast<std::size_t>(index)];
}

// Asking again for a known id returns its existing queue: ids 7, 9, 7 yield indexes 0, 1, 0.
IParamValueQueue* PLUGIN_API MVST3ParameterChanges::addParameterData(ParamID const& id, int32& index)
{
    for (std::size_t i = 0; i < queues.size(); ++i)
        if (queues[i]->id == id)
        {
            index = static_cast<int32>(i);
            return queues[i];
        }
    index = getParameterCount();
    queues.push_back(new MVST3ParamValueQueue(id));
    return queues.back();
}

tresult PLUGIN_API MVST3EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || index >= getEventCount())
        return kResultFalse;
    e = events[static_cast<std::size_t>(index)];
    return kResultOk;
}

// Copies the event structure alone; data it points to, such as the bytes of a data event, must
// outlive its use through this list.
tresult PLUGIN_API MVST3EventList::addEvent(Event& e)
{
    events.push_back(e);
    return kResultOk;
}

void MVST3ProcessBuffers::Prepare(std::vector<int> const& inputChannels, std::vector<int> const& outputChannels,
                                  int frames)
{
    auto build = [frames](std::vector<int> const& counts, std::vector<std::vector<std::vector<float>>>& data,
                          std::vector<std::vector<float*>>& pointers, std::vector<AudioBusBuffers>& buses)
    {
        // The outer vectors get their final size first, so the addresses taken below stay valid.
        data.assign(counts.size(), {});
        pointers.assign(counts.size(), {});
        buses.assign(counts.size(), AudioBusBuffers());
        for (std::size_t b = 0; b < counts.size(); ++b)
        {
            data[b].assign(static_cast<std::size_t>(counts[b]), std::vector<float>(static_cast<std::size_t>(frames)));
            for (auto& channel : data[b])
                pointers[b].push_back(channel.data());
            buses[b].numChannels = counts[b];
            buses[b].silenceFlags = 0;
            // Taken after the channel loop, since push_back may move the pointer array.
            buses[b].channelBuffers32 = pointers[b].data();
        }
    };
    build(inputChannels, inputData, inputPointers, inputBuses);
    build(outputChannels, outputData, outputPointers, outputBuses);
}

// The frame count is not checked here; it must not exceed the one given to Prepare.
void MVST3ProcessBuffers::Bind(ProcessData& data, int frames)
{
    data.numSamples = frames;
    data.symbolicSampleSize = kSample32;
    data.numInputs = static_cast<int32>(inputBuses.size());
    data.numOutputs = static_cast<int32>(outputBuses.size());
    data.inputs = inputBuses.empty() ? nullptr : inputBuses.data();
    data.outputs = outputBuses.empty() ? nullptr : outputBuses.data();
}

// With inputs of 2 and 1 channels and outputs of 2 and 2, bus 0 shares the input's buffers and bus
// 1 keeps its own. Shared results are read through Input, and the redirection lasts until the next
// Prepare.
void MVST3ProcessBuffers::BindInPlace(ProcessData& data, int frames)
{
    Bind(data, frames);
    for (std::size_t b = 0; b < outputBuses.size() && b < inputBuses.size(); ++b)
        if (outputBuses[b].numChannels == inputBuses[b].numChannels)
            outputBuses[b].channelBuffers32 = inputPointers[b].data();
}

tresult PLUGIN_API MVST3PiecewiseStream::read(void* buffer, int32 numBytes, int32* numBytesRead)
{
    ++reads;
    std::size_t const left = bytes.size() - position;
    // Ten bytes with a piece of 4, read 8 at a time, arrive as 4, 4, 2 and then 0. A negative
    // request is raised to 0 before the cast would turn it into a huge size.
    std::size_t const n =
        std::min<std::size_t>({left, static_cast<std::size_t>(std::max(numBytes, 0)), static_cast<std::size_t>(piece)});
    if (n > 0)
        std::memcpy(buffer, bytes.data() + position, n);
    position += n;
    if (numBytesRead != nullptr)
        *numBytesRead = static_cast<int32>(n);
    return kResultOk;
}

tresult PLUGIN_API MVST3PiecewiseStream::seek(int64 pos, int32 mode, int64* result)
{
    // Modes other than set and current count from the end: with 10 bytes, an offset of -3 lands on
    // 7. The end itself is a valid target, and a refused seek leaves the position alone.
    int64 const base = mode == kIBSeekSet   ? 0
                       : mode == kIBSeekCur ? static_cast<int64>(position)
                                            : static_cast<int64>(bytes.size());
    int64 const target = base + pos;
    if (target < 0 || target > static_cast<int64>(bytes.size()))
        return kResultFalse;
    position = static_cast<std::size_t>(target);
    if (result != nullptr)
        *result = target;
    return kResultOk;
}

tresult PLUGIN_API MVST3PiecewiseStream::tell(int64* pos)
{
    if (pos != nullptr)
        *pos = static_cast<int64>(position);
    return kResultOk;
}

tresult PLUGIN_API MVST3ShortWriteStream::write(void* buffer, int32 numBytes, int32* numBytesWritten)
{
    // With a piece of 3, a write of 8 bytes stores 3; with 0 it stores nothing and still returns
    // kResultOk.
    int32 const n = std::min(numBytes, piece);
    if (n > 0)
        bytes.insert(bytes.end(), static_cast<char*>(buffer), static_cast<char*>(buffer) + n);
    if (numBytesWritten != nullptr)
        *numBytesWritten = std::max(n, 0);
    return kResultOk;
}

tresult PLUGIN_API MVST3ShortWriteStream::tell(int64* pos)
{
    if (pos != nullptr)
        *pos = static_cast<int64>(bytes.size());
    return kResultOk;
}

tresult PLUGIN_API MVST3RecordingHandler::beginEdit(ParamID id)
{
    std::lock_guard<std::mutex> lock(callsLock);
    calls.push_back({'b', id, 0.0, std::this_thread::get_id(), hostCall.load()});
    return kResultOk;
}

tresult PLUGIN_API MVST3RecordingHandler::performEdit(ParamID id, ParamValue value)
{
    std::lock_guard<std::mutex> lock(callsLock);
    calls.push_back({'p', id, value, std::this_thread::get_id(), hostCall.load()});
    return kResultOk;
}

tresult PLUGIN_API MVST3RecordingHandler::endEdit(ParamID id)
{
    std::lock_guard<std::mutex> lock(callsLock);
    calls.push_back({'e', id, 0.0, std::this_thread::get_id(), hostCall.load()});
    return kResultOk;
}

tresult PLUGIN_API MVST3RecordingHandler::restartComponent(int32 flags)
{
    {
        // The lock ends before the callback, which may make the plug-in call this handler again;
        // the mutex is not recursive and would deadlock.
        std::lock_guard<std::mutex> lock(callsLock);
        calls.push_back({'r', static_cast<uint32>(flags), 0.0, std::this_thread::get_id(), hostCall.load()});
    }
    // Runs on the plug-in's calling thread, before restartComponent returns to it.
    if (onRestart != nullptr)
        onRestart(restartContext);
    return kResultOk;
}
