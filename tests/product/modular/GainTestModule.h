#pragma once

#include <string>
#include <vector>

#include "core/MAudioPlugin.h"
#include "parameters/MParameterGain.h"
#include "plugin/core/CoreTestSupport.h"
#include "runtime/MException.h"
#include "values/MValueGain.h"

// A module for the modular host's tests: one gain in dB applied with the
// block ramp, optional gain-reduction and level-detector features, and a log
// of the MIDI that reaches it. Its factories make it the way the registry's
// factories make modules (the caller owns the result).
class GainTestModule : public MAudioPlugin
{
public:
    explicit GainTestModule(MPluginCreateParams& params) : MAudioPlugin(params)
    {
        InitializePluginID("GainTest", "Tests");
        gain.SetD(this, "Gain", "Gain", "");
    }

    void ProcessBasicPlugin(float** in, float** out, int count) override
    {
        double start = 1.0;
        double step = 0.0;
        gain.ProcessGainParameter(count, start, step, 1.0);
        for (int c = 0; c < processingChannels; ++c)
        {
            double g = start;
            for (int i = 0; i < count; ++i, g += step)
                out[c][i] = static_cast<float>(in[c][i] * g);
        }
    }

    void Setup() override { ++setups; }
    // Counts the stores and loads of the module's settings.
    void Store(MXmlStore& store) override
    {
        ++loads;
        MAudioPlugin::Store(store);
    }

    // The MIDI log: one line per event that reached the module.
    void ProcessNote(MMIDINoteParams& params) override
    {
        Log(params.kind == MMIDINoteParams::NoteOn ? "on " : "off ", params.note, params.velocity);
    }
    void ProcessVolume(int offset, double position, char channel, double value) override
    {
        Log("volume ", channel, value);
        MAudioPlugin::ProcessVolume(offset, position, channel, value);
    }
    void ProcessPanorama(int offset, double position, char channel, double value) override
    {
        Log("panorama ", channel, value);
        MAudioPlugin::ProcessPanorama(offset, position, channel, value);
    }
    void ProcessStop(int offset, double position, char channel) override
    {
        Log("stop ", channel, 0.0);
        MAudioPlugin::ProcessStop(offset, position, channel);
    }
    void ProcessPanic() override
    {
        Log("panic", -1, 0.0);
        MAudioPlugin::ProcessPanic();
    }
    void ProcessSostenuto(int offset, double position, char channel, char down, double value) override
    {
        Log("sostenuto ", channel, down);
        MAudioPlugin::ProcessSostenuto(offset, position, channel, down, value);
    }

    static MAudioPlugin& Factory(MPluginCreateParams& params) { return *new GainTestModule(params); }
    static MAudioPlugin& ReportingFactory(MPluginCreateParams& params)
    {
        auto* module = new GainTestModule(params);
        module->reportsGainReduction = true;
        module->reportsLevelDetector = true;
        return *module;
    }
    static MAudioPlugin& ThrowingFactory(MPluginCreateParams&) { throw MException("module failed"); }

    MParameterGainT<MValueGainCO> gain;
    std::vector<std::string> log;
    int setups = 0;
    int loads = 0;

private:
    void Log(char const* what, int number, double value)
    {
        std::string line(what);
        if (number >= 0)
            line += std::to_string(number) + " " + std::to_string(value).substr(0, 5);
        log.push_back(line);
    }
};
