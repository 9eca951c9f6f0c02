#include "MProductVST3Session.h"

#include "public.sdk/source/common/memorystream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

bool MProductVST3Session::Open(std::string const& bundle, double rate, int block, bool offline, std::string& error)
{
    if (!module.Open(bundle, error))
        return false;
    IPluginFactory* factory = module.GetFactory();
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
    ProcessSetup setup = {offline ? kOffline : kRealtime, kSample32, block, rate};
    if (processor->setupProcessing(setup) != kResultOk || component->setActive(true) != kResultOk)
    {
        error = "set-up refused";
        return false;
    }
    processor->setProcessing(true);
    frames = block;
    buffers.Prepare({2}, {2}, block);
    data = ProcessData();
    data.processMode = setup.processMode;
    buffers.Bind(data, block);
    data.inputParameterChanges = &changes;
    data.inputEvents = &events;
    data.outputEvents = &outEvents;
    return true;
}

tresult MProductVST3Session::Process()
{
    outEvents.events.clear();
    return processor->process(data);
}

std::vector<char> MProductVST3Session::GetState()
{
    MemoryStream saved;
    if (component == nullptr || component->getState(&saved) != kResultOk)
        return {};
    int64 size = 0;
    saved.tell(&size);
    return std::vector<char>(saved.getData(), saved.getData() + size);
}

void MProductVST3Session::Close()
{
    if (processor != nullptr)
    {
        processor->setProcessing(false);
        processor->release();
        processor = nullptr;
    }
    if (component != nullptr)
    {
        component->setActive(false);
        component->terminate();
        component->release();
        component = nullptr;
    }
    if (module.IsOpen())
        module.Close();
}
