// The reverb module's two dynamic-equalizer slots: the dynamic equalizer
// processor of the "DynamicsEq" module, instantiated for the reverb, with
// the slot's switch, location, analyzer and (slot 1) mid/side conversion.

#include <algorithm>

#include "equalizer/MParameterExtEQ.h"
#include "kernels/MStereoKernels.h"
#include "reverb/MVastcavePlugin.h"
#include "reverb/MVastcaveSections.h"
#include "runtime/MGlobals.h"

namespace
{
namespace VastcaveEQ
{
struct Slot
{
    char const* coreName;
    char const* prefix;
    char const* tabName;
    char const* switchName;
    char const* switchId;
    char const* locationId;
};
constexpr Slot Slots[2] = {{"Equalizer", "EQ", "EQ", "Equalizer", "Eq", "EqLocation"},
                           {"Equalizer M/S", "EQMS", "EQ M/S", "Equalizer M/S", "EqMS", "EqLocationMS"}};

constexpr char const* SwitchHelp =
    "<name>Equalizer panel</name> contains the integrated dynamic equalizer you can use to pre-process the input "
    "or post-process the output. There are 2 independent equalizers, one processing the standard input channels "
    "(depending on the channel configuration, typically left and right, etc.), the other one is processing the "
    "mid/side channels, which are transformed from the left and right channels.";

// The analyzer shows the input and output (source 2), both curves with
// alpha 0.4.
constexpr int AnalyzerSource = 2;
constexpr float AnalyzerAlpha = 0.4f;

} // namespace VastcaveEQ
} // namespace

MVastcaveEQData::MVastcaveEQData()
{
    location.SetE(nullptr, "Location", "", "", MVastcaveEQLocation::Reverb);
}

MVastcaveEQData::~MVastcaveEQData()
{
    // No rebuild may still run on the pool while the processor goes.
    processor.StopRebuilds();
}

void MVastcaveEQData::Declare(MVastcavePlugin& plugin, int slot)
{
    using namespace VastcaveEQ;
    Slot const& s = Slots[slot != 0 ? 1 : 0];
    MPlugin* const p = &plugin;
    processor.GetParameterExtension().SetSectionPrefix(MStringT<60>(s.coreName));
    processor.idPrefix = MStringT<60>(s.prefix);
    processor.Create(plugin, BandCount);
    tab.SetTab(p, MStringT<60>(s.tabName));
    group.SetG(p, s.switchName, s.switchId, SwitchHelp, 0, 0);
    processor.CreateParameterDryWet();
    processor.CreateParameterPitchShift();
    processor.CreateParameterSoftSaturation();
    location.SetE(p, "Location", s.locationId,
                  MStringT<4>(MGlobalsInstance.LoadDocumentation(MStringT<60>("Reverb_EQ_Location"))),
                  MVastcaveEQLocation::Reverb);
    processor.ActivateHP(p, processor.idPrefix);
    processor.ActivateLP(p, processor.idPrefix);
    analyzer.source = AnalyzerSource;
    analyzer.defaultAlpha = AnalyzerAlpha;
    analyzer.alpha = AnalyzerAlpha;
}

void MVastcaveEQData::Setup(MVastcavePlugin& plugin, int channels, double rate, int maxBlock, bool midSideChannels)
{
    channelCount = channels;
    midSide = midSideChannels;
    sampleRate = rate;
    // The rebuilds read the bands under the equalizer's own build lock; the
    // plug-in's automation lock, which every block takes, is not held for
    // them.
    processor.SetSynchronizer(nullptr);
    processor.Setup(channels, rate);
    processor.ReserveBlockSize(std::max(maxBlock, 1));
    analyzer.synchronizer = &plugin.GetAutomationLock();
    // Its buffers wait for the editor's display (or another reader) unless
    // it has them already.
    analyzer.InitializeForReaders(rate, 1, plugin.IsFullPathForced());
}

void MVastcaveEQData::Process(MVastcavePlugin& plugin, int slot, float** channels, float** side, int count)
{
    if (standIn != nullptr)
    {
        standIn(slot, channels, side, count, channelCount);
        return;
    }
    if (!group.IsOn() || count <= 0)
        return;
    int n = std::min(plugin.dspChannels, channelCount);
    if (n < 1)
        return;
    bool const midSide = slot == 1 && n >= 2;
    if (midSide)
    {
        n = 2;
        MArray_LRtoMS_FloatPtr(channels[0], channels[1], channels[0], channels[1], count);
    }
    bool const shown =
        ((plugin.pluginWindow != nullptr || plugin.systemWindow != nullptr) && plugin.GetShared().windowDisplayed) ||
        analyzer.enableWhenHidden;
    if (shown)
    {
        analyzer.ProcessInput(channels, side, count, n);
        ++analyzerFeeds;
    }
    // Dry/wet or shift moved: a rebuild off the audio thread; the block runs
    // the filters already built until it arrives.
    processor.InitializeIfRequested();
    processor.ProcessSamples(channels, side, channels, count, n, nullptr);
    if (shown)
        analyzer.ProcessOutput(channels, count, n);
    if (midSide)
        MArray_MStoLR_FloatPtr(channels[0], channels[1], channels[0], channels[1], count);
}

void MVastcaveEQData::ProcessUpdate()
{
    if (processor.ProcessUpdate())
        refreshEditor = true;
}
