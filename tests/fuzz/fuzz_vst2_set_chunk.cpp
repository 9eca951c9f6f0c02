// Host chunks of any content through the VST2 adapter's setChunk: one
// instance of the test plug-in, created once, loads every input. It must
// answer 0 or 1 and stay usable (a chunk saved afterwards loads again).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "MVst2TestHost.h"
#include "vst2/MVST2Entry.h"

namespace
{
MVst2TestHost& Host()
{
    static MVst2TestHost* host = []
    {
        auto* h = new MVst2TestHost();
        h->UseEntry(&VSTPluginMain);
        h->Create();
        h->Dispatch(Vst2::Eff::SetSampleRate, 0, 0, nullptr, 48000.0f);
        h->Dispatch(Vst2::Eff::MainsChanged, 0, 1);
        return h;
    }();
    return *host;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    MVst2TestHost& host = Host();
    std::vector<std::uint8_t> chunk(data, data + size);
    auto answer = host.Dispatch(Vst2::Eff::SetChunk, 0, static_cast<std::intptr_t>(size), chunk.data());
    if (answer != 0 && answer != 1)
        __builtin_trap();
    void* saved = nullptr;
    auto savedSize = host.Dispatch(Vst2::Eff::GetChunk, 0, 0, &saved);
    if (savedSize > 0)
    {
        std::vector<std::uint8_t> again(static_cast<std::uint8_t*>(saved),
                                        static_cast<std::uint8_t*>(saved) + savedSize);
        if (host.Dispatch(Vst2::Eff::SetChunk, 0, savedSize, again.data()) != 1)
            __builtin_trap();
    }
    return 0;
}
