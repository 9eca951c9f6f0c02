#pragma once

#include <atomic>
#include <cmath>
#include <cstdint>
#include <vector>

#include "core/MAudioPlugin.h"
#include "modular/MAudioPluginModular.h"
#include "modular/MModularSubPlugin.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"

// Modules for the grid's tests, simple enough for a plain reference to
// follow sample for sample: a fixed gain, a whole-sample delay that reports
// its delay as latency, a two-input adder, a one-to-two splitter (the second
// output negated and halved), a source without inputs (a fixed pseudo-random
// sequence), and a module whose processing throws. Each processes its
// processing channels of every bus; all buffers they use are sized when
// they are made, so that a block allocates nothing. Main thread to build,
// audio thread to process.
class GridTestModule : public MAudioPlugin
{
public:
    static constexpr int MaxDelay = 4096;
    static constexpr int MaxChannels = 8;

    enum Kind
    {
        Gain,
        Delay,
        Adder,
        Splitter,
        Source,
        Throwing
    };

    GridTestModule(MPluginCreateParams& params, Kind kind_) : MAudioPlugin(params), kind(kind_)
    {
        InitializePluginID("GridTest", "Tests");
        inputBusCount = kind == Adder ? 2 : (kind == Source ? 0 : 1);
        inputBusesInUse = inputBusCount;
        outputBusCount = kind == Splitter ? 2 : 1;
        for (auto& line : lines)
            line.assign(MaxDelay, 0.0f);
    }

    void ProcessBasicPlugin(float** in, float** out, int n) override
    {
        int const s = channelSlots;
        int const p = processingChannels;
        ++blocks;
        if (kind == Throwing)
            throw MException("module failed");
        for (int c = 0; c < p; ++c)
        {
            float const* a = in != nullptr ? in[c] : nullptr;
            float* o = out[c];
            switch (kind)
            {
            case Gain:
                for (int i = 0; i < n; ++i)
                    o[i] = static_cast<float>(a[i] * gain);
                break;
            case Delay:
            {
                std::vector<float>& line = lines[c];
                int position = positions[c];
                for (int i = 0; i < n; ++i)
                {
                    float const x = a[i];
                    if (delay <= 0)
                        o[i] = x;
                    else
                    {
                        o[i] = line[position];
                        line[position] = x;
                        position = position + 1 < delay ? position + 1 : 0;
                    }
                }
                positions[c] = position;
                break;
            }
            case Adder:
            {
                float const* b = in[s + c];
                for (int i = 0; i < n; ++i)
                    o[i] = a[i] + b[i];
                break;
            }
            case Splitter:
            {
                float* o2 = out[s + c];
                for (int i = 0; i < n; ++i)
                {
                    float const x = a[i];
                    o[i] = x;
                    o2[i] = -0.5f * x;
                }
                break;
            }
            case Source:
                for (int i = 0; i < n; ++i)
                    o[i] = SourceSample(sourceTime + i, c);
                break;
            default:
                break;
            }
        }
        if (kind == Source)
            sourceTime += n;
    }

    // Read by compiles on other threads while blocks may move the delay.
    int GetLatency() override { return kind == Delay ? latency.load(std::memory_order_relaxed) : 0; }

    // The source's sample t of channel c.
    static float SourceSample(std::int64_t t, int c)
    {
        std::uint32_t h = static_cast<std::uint32_t>(t * 2654435761u) ^ static_cast<std::uint32_t>(c * 40503u);
        h ^= h >> 15;
        h *= 2246822519u;
        h ^= h >> 13;
        return static_cast<float>(h % 2001u) / 1000.0f - 1.0f;
    }

    void SetDelay(int samples)
    {
        delay = samples < 0 ? 0 : (samples > MaxDelay ? MaxDelay : samples);
        latency.store(delay, std::memory_order_relaxed);
        for (auto& line : lines)
            std::fill(line.begin(), line.end(), 0.0f);
        for (int& position : positions)
            position = 0;
    }

    static MAudioPlugin& GainFactory(MPluginCreateParams& params) { return *new GridTestModule(params, Gain); }
    static MAudioPlugin& DelayFactory(MPluginCreateParams& params) { return *new GridTestModule(params, Delay); }
    static MAudioPlugin& AdderFactory(MPluginCreateParams& params) { return *new GridTestModule(params, Adder); }
    static MAudioPlugin& SplitterFactory(MPluginCreateParams& params) { return *new GridTestModule(params, Splitter); }
    static MAudioPlugin& SourceFactory(MPluginCreateParams& params) { return *new GridTestModule(params, Source); }
    static MAudioPlugin& ThrowingFactory(MPluginCreateParams& params) { return *new GridTestModule(params, Throwing); }

    Kind kind;
    double gain = 1.0;
    int delay = 0;
    std::atomic<int> latency{0};
    std::int64_t sourceTime = 0;
    int blocks = 0;

private:
    std::vector<float> lines[MaxChannels];
    int positions[MaxChannels] = {};
};

// A grid with the test module types in its registry, the input source names
// the product gives, and a processing format its tests choose.
class ModularTestGrid : public MAudioPluginModular
{
public:
    explicit ModularTestGrid(int lanes = 6, int inputBuses = 1, int channels = 2) : MAudioPluginModular(CoreParams())
    {
        laneCount = lanes;
        inputBusCount = inputBuses;
        inputBusesInUse = inputBuses;
        gain = &registry.Add("Gain", "GainT", "Gain", "Tests", &GridTestModule::GainFactory, 1, 1);
        delay = &registry.Add("Delay", "DelayT", "Delay", "Tests", &GridTestModule::DelayFactory, 1, 1);
        adder = &registry.Add("Adder", "AdderT", "Adder", "Tests", &GridTestModule::AdderFactory, 2, 1);
        splitter = &registry.Add("Splitter", "SplitterT", "Splitter", "Tests", &GridTestModule::SplitterFactory, 1, 2);
        source = &registry.Add("Source", "SourceT", "Source", "Tests", &GridTestModule::SourceFactory, 0, 1);
        throwing = &registry.Add("Throwing", "ThrowingT", "Throwing", "Tests", &GridTestModule::ThrowingFactory, 1, 1);
        inputSourceNames.Add(MStringT<60>("Input"));
        if (inputBuses == 2)
            inputSourceNames.Add(MStringT<60>("Sidechain"));
        InitializePlugin();
        interfaceSampleRate = 48000.0;
        fullChannels = channels;
    }
    ~ModularTestGrid() override { DestroyPlugin(); }

    MModularSubPlugin& Put(int lane, int row, MPluginDescriptor* descriptor)
    {
        MModularSubPlugin* module = PutPlugin(MVector2DT<int>(lane, row), *descriptor);
        if (module == nullptr)
            throw MException("outside the grid");
        return *module;
    }

    static GridTestModule& Module(MModularSubPlugin& module)
    {
        return static_cast<GridTestModule&>(module.GetPlugin());
    }

    MPluginDescriptor* gain;
    MPluginDescriptor* delay;
    MPluginDescriptor* adder;
    MPluginDescriptor* splitter;
    MPluginDescriptor* source;
    MPluginDescriptor* throwing;
};

// Host-style buffers for a grid block: bus after bus with the grid's stride.
struct GridBuffers
{
    GridBuffers(int inputBuses, int outputBuses, int stride, int n)
        : inStorage(static_cast<std::size_t>(inputBuses * stride), std::vector<float>(n, 0.0f)),
          outStorage(static_cast<std::size_t>(outputBuses * stride), std::vector<float>(n, 0.0f))
    {
        for (auto& channel : inStorage)
            in.push_back(channel.data());
        for (auto& channel : outStorage)
            out.push_back(channel.data());
    }
    std::vector<std::vector<float>> inStorage;
    std::vector<std::vector<float>> outStorage;
    std::vector<float*> in;
    std::vector<float*> out;
};
