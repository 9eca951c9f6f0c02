// libFuzzer target: any bytes as the state a VST 3 host restores. The
// component must answer (kResultOk or kInternalError) and never crash, hang
// or leak; one instance of the test plug-in takes every input in turn.
// Build the libraries with -DDRIFT_SANITIZE=address,undefined as well, so
// that the fuzzer's address checks reach inside them.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "public.sdk/source/common/memorystream.h"
#include "public.sdk/source/vst/hosting/hostclasses.h"
#include "vst3/MAudioPluginVST3Adapter.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace
{
IComponent* Instance()
{
    static IComponent* component = []
    {
        // Keep the fuzzer out of the user's folders.
        setenv("HOME", "/tmp", 1);
        FUnknown* made = MVST3DispatchCreateInstance(nullptr, "Driftchamber", "Reverb");
        if (made == nullptr)
            std::abort();
        IComponent* c = nullptr;
        made->queryInterface(IComponent::iid, reinterpret_cast<void**>(&c));
        made->release();
        static Vst::HostApplication host;
        c->initialize(&host);
        return c;
    }();
    return component;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(uint8_t const* data, std::size_t size)
{
    MemoryStream stream(const_cast<uint8_t*>(data), static_cast<TSize>(size));
    tresult const result = Instance()->setState(&stream);
    if (result != kResultOk && result != kInternalError)
        std::abort();
    return 0;
}
