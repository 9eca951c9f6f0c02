#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MPluginCreateParams.h"
#include "support/plugin/ModuleTestHelpers.h"
#include "plugin/values/MValueTestSupport.h"
#include "reverb/MVastcavePlugin.h"

// The plug-in core's process-wide configuration as a fresh process without
// a configuration file leaves it, so that no test reads the user's data
// folder.
struct VastcaveConfiguration
{
    VastcaveConfiguration()
    {
        if (MAudioPluginBase::AutomationCompatibilityMode == -1)
        {
            MAudioPluginBase::AutomationCompatibilityMode = 0;
            MAudioPlugin::SurroundActivated = 0;
            MAudioPlugin::AmbisonicsActivated = 0;
            MAudioPlugin::ConfirmationEnabled = 1;
            MAudioPlugin::DefaultColorsByType = 1;
            MAudioPlugin::AllowStyleChangeToFit = 1;
        }
    }
};

// A reverb module with its parameters declared, set up for a rate, a channel
// count and a longest block.
class VastcaveModule : VastcaveConfiguration
{
public:
    explicit VastcaveModule(double rate = 48000.0, int channels = 2, int maxBlock = 1024, int oversampling = 1)
        : params(nullptr, "Vastcave", "Reverb"), plugin(params)
    {
        plugin.InitializePluginFeatures();
        Setup(rate, channels, maxBlock, oversampling);
    }

    void Setup(double rate, int channels, int maxBlock = 1024, int oversampling = 1)
    {
        plugin.sampleRate = rate * oversampling;
        plugin.interfaceSampleRate = rate;
        plugin.oversamplingFactor = oversampling;
        plugin.dspChannels = channels;
        plugin.processingChannels = channels;
        plugin.maxBlockSize = maxBlock;
        plugin.SetupBasicPlugin();
        plugin.AnyChangeNotify();
    }

    MPluginCreateParams params;
    MVastcavePlugin plugin;
};

using ModuleTestHelpers::Channels;
using ModuleTestHelpers::MoveValue;
using ModuleTestHelpers::SetValue;

inline void SetSwitch(MParameter& parameter, bool on)
{
    parameter.SetParameterEdited(on ? 1.0 : 0.0);
}

// Gives one module the early taps of another (start taps are drawn from the
// shared generator, so two modules start with different ones).
inline void CopyTaps(MVastcavePlugin& from, MVastcavePlugin& to)
{
    for (int g = 0; g < MVastcavePlugin::EarlyCount; ++g)
        for (int c = 0; c < 2; ++c)
            for (int t = 0; t < MVastcaveEarlyGenerator::TapCount; ++t)
            {
                SetValue(to.early[g].tapTimes[c][t], from.early[g].tapTimes[c][t].GetEditedValue());
                SetValue(to.early[g].tapLevels[c][t], from.early[g].tapLevels[c][t].GetEditedValue());
            }
}
