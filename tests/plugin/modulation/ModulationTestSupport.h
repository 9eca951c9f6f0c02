#pragma once

// Fakes for the modulation matrix: sources of every kind the matrix tells
// apart (constant, per-sample stream, switched off, parameter-dependent), a
// plug-in with a manager that registers them, and a modulated percentage
// parameter with its prepared voices.

#include <cmath>
#include <memory>
#include <vector>

#include "core/MPluginShared.h"
#include "core/MVoiceInfo.h"
#include "modulation/MModulationManager.h"
#include "modulation/MModulationProcessor.h"
#include "modulation/MModulationSource.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterDouble.h"
#include "plugin/core/CoreTestSupport.h"
#include "values/MValuePercents.h"

namespace ModulationTest
{

// The same value for every voice and block.
class ConstantSource : public MModulationSource
{
public:
    ConstantSource(char const* sourceName, double v) : MModulationSource(sourceName, FlagConstant), value(v) {}
    bool GetConstantValue(MVoiceInfo const&, void*, int, double& out) override
    {
        out = value;
        return true;
    }
    double GetValue(MVoiceInfo const&, void*, MParameter*, int, int, double) override
    {
        ++values;
        return value;
    }
    void Generate(MVoiceInfo const&, void*, MParameter*, float* out, int count) override
    {
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<float>(value);
    }

    double value;
    int values = 0;
};

// One value per sample: start + slope * i + 0.1 * voice slot, and the same
// start (plus the slot) as its single value. Counts its generations.
class StreamSource : public MModulationSource
{
public:
    StreamSource(char const* sourceName, double start_, double slope_)
        : MModulationSource(sourceName), start(start_), slope(slope_)
    {
    }
    static double At(double start, double slope, int slot, int i) { return start + slope * i + 0.1 * slot; }
    double GetValue(MVoiceInfo const& voice, void*, MParameter*, int, int, double) override
    {
        return start + 0.1 * voice.slot;
    }
    void Generate(MVoiceInfo const& voice, void* state, MParameter*, float* out, int count) override
    {
        ++generations;
        lastState = state;
        for (int i = 0; i < count; ++i)
            out[i] = static_cast<float>(At(start, slope, voice.slot, i));
    }
    std::size_t GetVoiceStateSize() const override { return stateSize; }

    double start;
    double slope;
    int generations = 0;
    void* lastState = nullptr;
    std::size_t stateSize = 0;
};

// A stream that must be generated for each asking parameter.
class DependentSource : public StreamSource
{
public:
    using StreamSource::StreamSource;
    bool IsParameterDependent() override { return true; }
};

// A plug-in (for the drift settings and the processing rate) whose manager
// knows the sources below, in this order:
//   0 "Const25" 0.25   1 "Const60" 0.6   2 "Const10" 0.1   3 "Const20" 0.2
//   4 "Off" (0.9, switched off)   5 "Ramp" stream 0.1 + 0.01 i
//   6 "Velocity" stream 0.5 + 0.002 i   7 "Dependent" stream 0.3 - 0.001 i
class Rig
{
public:
    enum
    {
        Const25,
        Const60,
        Const10,
        Const20,
        Off,
        Ramp,
        Velocity,
        Dependent,
        SourceCount
    };

    explicit Rig(int maximumBlock = 512) : manager(&plugin)
    {
        offSwitch.SetB(nullptr, "Off switch", "", "", 0, MParameterButtonType::Switch, 0);
        off.switchParameter = &offSwitch;
        for (MModulationSource* s :
             std::vector<MModulationSource*>{&c25, &c60, &c10, &c20, &off, &ramp, &velocity, &dependent})
            manager.AddSource(*s);
        plugin.sampleRate = 48000.0;
        manager.SetMaximumBlock(maximumBlock);
        gain.SetD(&plugin, "Gain", "", "");
        gain.EnableModulation(manager);
        other.SetD(&plugin, "Mix", "", "");
        other.EnableModulation(manager);
    }

    MModulationProcessor& Processor() { return *gain.GetModulationProcessor(); }
    MModulationProcessor& OtherProcessor() { return *other.GetModulationProcessor(); }

    // A voice ready for its first block.
    std::unique_ptr<MVoiceInfo> Voice(int slot = 0, std::uint64_t seed = 0x1234ABCD5678ull, int maximumBlock = 512)
    {
        auto voice = std::make_unique<MVoiceInfo>();
        voice->slot = slot;
        voice->randomState = seed;
        voice->modulation.Prepare(manager, maximumBlock);
        voice->modulation.BeginBlock();
        return voice;
    }

    void Drift(double perParameter, double global = 0.5, double speed = 0.0)
    {
        plugin.GetShared().analogDrift = true;
        plugin.GetShared().analogDriftDepth = global;
        plugin.GetShared().analogDriftSpeed = speed;
        *Processor().GetData().analogDrift.GetProcessingValuePtr() = perParameter;
    }

    CorePlugin plugin;
    MModulationManager manager;
    ConstantSource c25{"Const25", 0.25};
    ConstantSource c60{"Const60", 0.6};
    ConstantSource c10{"Const10", 0.1};
    ConstantSource c20{"Const20", 0.2};
    ConstantSource off{"Off", 0.9};
    MParameterBool offSwitch;
    StreamSource ramp{"Ramp", 0.1, 0.01};
    StreamSource velocity{"Velocity", 0.5, 0.002};
    DependentSource dependent{"Dependent", 0.3, -0.001};
    MParameterDoubleT<MValuePercents, double> gain;
    MParameterDoubleT<MValuePercents, double> other;
};

// One slot of a matrix written as data.
struct Slot
{
    int source;
    int op = MModulationProcessorOp::Mul;
    double amount = 1.0;
    bool invert = false;
};

struct Row
{
    std::vector<Slot> slots;
    bool upAndDown = false;
};

// Fills the processor's matrix with the rows, depth 1 unless given.
inline void Build(MModulationProcessor& processor, std::vector<Row> const& rows, double depth = 1.0)
{
    processor.SetRowCount(static_cast<int>(rows.size()));
    for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    {
        processor.SetSlotCount(r, static_cast<int>(rows[r].slots.size()));
        processor.GetData().upAndDown[r] = rows[r].upAndDown;
        for (int s = 0; s < static_cast<int>(rows[r].slots.size()); ++s)
        {
            Slot const& slot = rows[r].slots[s];
            MModulationProcessorData::Item& item = processor.GetItem(r, s);
            item.source = slot.source;
            item.op = slot.op;
            item.invert = slot.invert;
            *item.amount.GetProcessingValuePtr() = slot.amount;
        }
    }
    *processor.GetData().depth.GetProcessingValuePtr() = depth;
}

} // namespace ModulationTest
