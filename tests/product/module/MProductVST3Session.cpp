/*
 * Takes a VST 3 component through a host's life cycle. Both Open overloads end in Start, which
 * creates and activates the instance and binds one ProcessData to the session's buffers and lists.
 * Later blocks reuse that binding: SetParameter queues into a list the next Process consumes, and
 * OutputChanges reads what the last block left. Close tests each pointer, so it also cleans up
 * after an Open that failed half-way.
 */
#include "MProductVST3Session.h"

#include <algorithm>

#include "public.sdk/source/common/memorystream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

bool MProductVST3Session::Open(std::string const& bundle, double rate, int block, bool offline, std::string& error)
{
    if (!module.Open(bundle, error))
        return false;
    return Start(module.GetFactory(), rate, block, offline, error);
}

bool MProductVST3Session::Open(IPluginFactory* factory, double rate, int block, bool offline, std::string& error)
{
    // Stored before Start runs, so Close gives the reference back even when Start fails.
    linkedFactory = factory;
    return Start(factory, rate, block, offline, error);
}

bool MProductVST3Session::Start(IPluginFactory* factory, double rate, int block, bool offline, std::string& error)
{
    PClassInfo info;
    if (factory == nullptr || factory->getClassInfo(0, &info) != kResultOk ||
        factory->createInstance(info.cid, IComponent::iid, reinterpret_cast<void**>(&component)) != kResultOk ||
        component == nullptr)
    {
        error = "no component";
        return false;
    }
    if (component->initialize(&host) != kResultOk ||
        component->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) != kResultOk)
    {
        error = "component not initialised";
        return false;
    }
    // The single-component product answers the controller interface itself.
    if (component->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) != kResultOk)
        controller = nullptr;
    // The block length is the maximum promised to the processor, and VST 3 wants this set-up made
    // while the component is still inactive.
    ProcessSetup setup = {offline ? kOffline : kRealtime, kSample32, block, rate};
    if (processor->setupProcessing(setup) != kResultOk || component->setActive(true) != kResultOk)
    {
        error = "set-up refused";
        return false;
    }
    // The hook finds the component active but data not yet bound: it may load a state or queue
    // parameters, which wait for the first block, but must not run one.
    if (beforeStart)
        beforeStart(*this);
    processor->setProcessing(true);
    frames = block;
    buffers.Prepare({2}, {2}, block);
    // Starting from a fresh ProcessData also drops the transport pointer, so SetContext has to
    // come after Open.
    data = ProcessData();
    data.processMode = setup.processMode;
    buffers.Bind(data, block);
    data.inputParameterChanges = &changes;
    data.outputParameterChanges = &outChanges;
    data.inputEvents = &events;
    data.outputEvents = &outEvents;
    return true;
}

bool MProductVST3Session::Restart()
{
    if (processor == nullptr || component == nullptr)
        return false;
    processor->setProcessing(false);
    if (component->setActive(false) != kResultOk || component->setActive(true) != kResultOk)
        return false;
    processor->setProcessing(true);
    return true;
}

tresult MProductVST3Session::Process()
{
    // Outputs are cleared before the block so that they stay readable after it; the input changes
    // are cleared after it, even on failure, so each is delivered once.
    outEvents.events.clear();
    outChanges.Clear();
    tresult const result = processor->process(data);
    changes.Clear();
    return result;
}

tresult MProductVST3Session::Process(int samples)
{
    // With frames at 128, a request for 200 runs 128 and one for -5 runs 0. The full length is put
    // back afterwards for the plain Process.
    data.numSamples = std::clamp(samples, 0, frames);
    tresult const result = Process();
    data.numSamples = frames;
    return result;
}

void MProductVST3Session::SetContext(ProcessContext const& context)
{
    // ProcessData holds only a pointer, so the copy in the member keeps it valid once the caller's
    // context is gone.
    transport = context;
    data.processContext = &transport;
}

std::vector<std::pair<ParamID, double>> MProductVST3Session::OutputChanges()
{
    std::vector<std::pair<ParamID, double>> found;
    for (int32 q = 0; q < outChanges.getParameterCount(); ++q)
    {
        IParamValueQueue* const queue = outChanges.getParameterData(q);
        int32 offset = 0;
        ParamValue value = 0.0;
        // A queue with the points 0.2 and 0.7 yields 0.7; an empty one is skipped, as its last
        // index would be -1.
        if (queue != nullptr && queue->getPointCount() > 0 &&
            queue->getPoint(queue->getPointCount() - 1, offset, value) == kResultOk)
            found.emplace_back(queue->getParameterId(), value);
    }
    return found;
}

void MProductVST3Session::SetParameter(ParamID id, double value, int offset)
{
    int32 index = 0;
    if (IParamValueQueue* queue = changes.addParameterData(id, index))
        queue->addPoint(offset, value, index);
}

double MProductVST3Session::GetParameter(ParamID id)
{
    return controller != nullptr ? controller->getParamNormalized(id) : -1.0;
}

bool MProductVST3Session::SetState(std::vector<char> const& blob)
{
    MVST3PiecewiseStream stream(blob, 1 << 20);
    return component != nullptr && component->setState(&stream) == kResultOk;
}

std::vector<char> MProductVST3Session::GetState()
{
    MemoryStream saved;
    if (component == nullptr || component->getState(&saved) != kResultOk)
        return {};
    int64 size = 0;
    // The write position after getState serves as the blob's size.
    saved.tell(&size);
    return std::vector<char>(saved.getData(), saved.getData() + size);
}

void MProductVST3Session::Close()
{
    // Processing stops before deactivation, and the interfaces go before the module that holds
    // their code. Nulling each pointer makes the destructor's second Close harmless.
    if (processor != nullptr)
    {
        processor->setProcessing(false);
        processor->release();
        processor = nullptr;
    }
    if (controller != nullptr)
    {
        controller->release();
        controller = nullptr;
    }
    if (component != nullptr)
    {
        component->setActive(false);
        component->terminate();
        component->release();
        component = nullptr;
    }
    if (linkedFactory != nullptr)
    {
        linkedFactory->release();
        linkedFactory = nullptr;
    }
    if (module.IsOpen())
        module.Close();
}
