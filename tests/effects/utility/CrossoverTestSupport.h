#pragma once

#include <algorithm>
#include <vector>

#include "effects/dynamics/DynamicsModuleTestSupport.h"
#include "events/MDeferredNotification.h"
#include "events/MEvent.h"
#include "utility/MCrossoverPlugin.h"

// What the crossover module's tests share: a module as the grid makes it,
// set up for a band count (its output buses), a channel count (two channel
// slots per bus at least) and a rate, with its output buses as one buffer
// set, and the main thread's event service.
namespace CrossoverTest
{

using namespace DynamicsModuleTest;
using Type = MCrossoverPlugin::MCrossoverType;

// What the interface timer runs on the main thread.
inline void ServiceEvents()
{
    MDeferredNotification::ServicePending();
    MEventProcessor::Global.ExecuteEvents();
}

struct Crossover : Configured
{
    // lanes: the module's own maximum bus count (no host).
    explicit Crossover(int bands, int channels = 1, double rate = 48000.0, int lanes = 6, int block = 1024)
        : made(MCrossoverPluginBasicInterface(GridParams())), p(static_cast<MCrossoverPlugin&>(made))
    {
        p.laneCount = lanes;
        p.InitializePlugin();
        SetUp(bands, channels, rate, block);
    }
    ~Crossover()
    {
        p.WaitForWorker();
        ServiceEvents();
        p.DestroyPlugin();
        delete &made;
    }
    // The grid's set-up: bus counts, then SetupBasicPlugin and the change
    // notification the core runs after it.
    void SetUp(int bands, int channels, double rate, int block)
    {
        p.sampleRate = rate;
        p.dspChannels = channels;
        p.processingChannels = channels;
        p.channelSlots = std::max(channels, 2);
        p.outputBusCount = bands;
        p.maxBlockSize = block;
        p.effectiveMaxBlockSize = block;
        p.SetupBasicPlugin();
        p.AnyChangeNotify();
    }
    // A type (and slope) set as the host sets it, built at once.
    void Use(int type, int slope = MCrossoverGeneralizedType::Order24)
    {
        p.crossover.SetIndex(type);
        p.slope.SetIndex(slope);
        p.AnyChangeNotify();
    }
    int Slots() const { return p.channelSlots; }

    MAudioPlugin& made;
    MCrossoverPlugin& p;
};

// Buffers of n buses, channel c of bus b at b * slots + c.
struct Buses
{
    Buses(int buses, int slots, int samples) : channels(buses * slots, samples), slots(slots) {}
    float** Get() { return channels.Get(); }
    std::vector<float>& At(int bus, int c) { return channels[bus * slots + c]; }
    // Copies into the buffer (assigning a new vector would leave the
    // pointer table behind).
    void Set(int bus, int c, std::vector<float> const& samples)
    {
        std::vector<float>& to = At(bus, c);
        std::copy(samples.begin(), samples.begin() + static_cast<std::ptrdiff_t>(std::min(samples.size(), to.size())),
                  to.begin());
    }

    Channels channels;
    int slots;
};

// The first channel of every band for a unit impulse on every input
// channel, run in blocks of block samples.
inline std::vector<std::vector<double>> ImpulseResponses(Crossover& x, int length, int block = 512)
{
    int const bands = std::max(x.p.GetBandCount(), 1);
    int const channels = x.p.dspChannels;
    Buses in(1, x.Slots(), block);
    Buses out(bands, x.Slots(), block);
    std::vector<std::vector<double>> h(static_cast<std::size_t>(bands), std::vector<double>(length, 0.0));
    for (int done = 0; done < length; done += block)
    {
        for (int c = 0; c < channels; ++c)
        {
            std::fill(in.At(0, c).begin(), in.At(0, c).end(), 0.0f);
            if (done == 0)
                in.At(0, c)[0] = 1.0f;
        }
        int const n = std::min(block, length - done);
        x.p.ProcessBasicPlugin(in.Get(), out.Get(), n);
        for (int b = 0; b < bands; ++b)
            for (int i = 0; i < n; ++i)
                h[static_cast<std::size_t>(b)][static_cast<std::size_t>(done + i)] = out.At(b, 0)[i];
    }
    return h;
}

} // namespace CrossoverTest
