// Presenting a software back buffer in an X window.
//
// SharedMemoryPresent: a 1000 x 700 RGBA back buffer shown whole in a
// window of the display of DISPLAY through MIT-SHM (converted to the
// visual's pixels into the segment, sent, and waited for until the server
// has read it). The ratio "vs_memcpy" is the time of copying the same 2.8 MB
// with memcpy over the presentation's. PlainPresent does the same with
// put-image requests, as on a display without shared memory. Both report an
// error without a display.
#include "linux/MX11Connection.h"
#include "linux/MX11Image.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "../audio/AudioBenchSupport.h"
#include "runtime/MException.h"

namespace MX11ImageBench
{
void Present(benchmark::State& state, bool sharedMemory)
{
    std::unique_ptr<MX11Connection> connection;
    try
    {
        connection = std::make_unique<MX11Connection>();
    }
    catch (MException const&)
    {
        state.SkipWithError("no X display (DISPLAY)");
        return;
    }
    int const width = 1000, height = 700;
    xcb_connection_t* const c = connection->GetConnection();
    xcb_window_t const window = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection->GetRoot(), 0, 0, width, height, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, connection->GetScreen()->root_visual, 0, nullptr);
    xcb_map_window(c, window);
    xcb_gcontext_t const gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, window, 0, nullptr);
    connection->Sync();
    std::vector<std::uint8_t> pixels(std::size_t(width) * height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = std::uint8_t(i * 7);
    std::vector<std::uint8_t> copy(pixels.size());
    MX11Image image(*connection, sharedMemory);
    auto const present = [&]
    {
        image.Put(window, gc, pixels.data(), width, height, MRectT<int>(0, 0, width - 1, height - 1));
        connection->Sync();
    };
    auto const reference = [&]
    {
        std::memcpy(copy.data(), pixels.data(), copy.size());
        benchmark::ClobberMemory();
    };
    present();
    for (auto _ : state)
        present();
    state.SetBytesProcessed(state.iterations() * std::int64_t(pixels.size()));
    AudioBench::ReportRatio(state, "vs_memcpy", present, reference, 20);
    state.counters["shared_memory"] = image.UsesSharedMemory() ? 1 : 0;
    xcb_free_gc(c, gc);
    xcb_destroy_window(c, window);
    connection->Flush();
}

void SharedMemoryPresent(benchmark::State& state)
{
    Present(state, true);
}

void PlainPresent(benchmark::State& state)
{
    Present(state, false);
}

BENCHMARK(SharedMemoryPresent)->Unit(benchmark::kMicrosecond);
BENCHMARK(PlainPresent)->Unit(benchmark::kMicrosecond);
} // namespace MX11ImageBench
