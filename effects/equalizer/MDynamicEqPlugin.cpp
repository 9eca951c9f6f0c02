#include "equalizer/MDynamicEqPlugin.h"

#include <algorithm>
#include <new>

#include "dynamics/MPluginBasic.h"
#include "equalizer/MParameterExtEQ.h"
#include "runtime/MException.h"
#include "text/MStringAndHash.h"
#include "xml/MXmlItem.h"
#include "xml/MXmlStore.h"

namespace
{
namespace DynamicEqModule
{
constexpr MStringKey CollapsedBandsPanelKey("CollapsedBandsPanel");
constexpr MStringKey CollapsedAutoEqPanelKey("CollapsedAutoEqPanel");
constexpr const char* AnalyzerElement = "Analyzer13";
constexpr const char* AutoEqualizerElement = "AutoEqualizer";

// The analyzer's option bits the module sets and clears: sources other than
// the main input are selectable (bits 1 and 2), bit 5 set and bit 4 clear.
constexpr std::uint8_t AnalyzerOptionsSet = (1u << 1) | (1u << 2) | (1u << 5);
constexpr std::uint8_t AnalyzerOptionsCleared = 1u << 4;
constexpr int AnalyzerSource = 3; // input and output
constexpr float AnalyzerAlpha = 0.4f;

// A stored one-byte switch that is written only when it differs from
// written, and loads missing when it is absent.
void StoreByte(MXmlStore& store, MStringKey key, std::uint8_t& value, std::uint8_t written, std::uint8_t missing)
{
    const MStringAndHashT<24> name(key);
    if (store.IsSaving())
    {
        if ((value != 0) == (written != 0))
            store->SetAttribute(name, MVariant(static_cast<char>(value)));
        return;
    }
    value = store->HasAttribute(name) ? static_cast<std::uint8_t>(store->GetAttribute().GetInt8()) : missing;
}
} // namespace DynamicEqModule
} // namespace

// ---------------------------------------------------------------------------
// MDynamicEqPlugin::MVoice

MDynamicEqPlugin::MVoice::~MVoice() = default;

// ---------------------------------------------------------------------------
// MDynamicEqPlugin

MDynamicEqPlugin::MDynamicEqPlugin(MPluginCreateParams& params) : MAudioPlugin(params)
{
    InitializePluginID("MDynamicEq", "EQ");
    autoEqualizerMode = 0;
    // The main input and the side chain.
    inputBusCount = 2;
    equalizerBandCount = 5;
}

MDynamicEqPlugin::~MDynamicEqPlugin() = default;

MAutoDynamicEqPlugin::MAutoDynamicEqPlugin(MPluginCreateParams& params) : MDynamicEqPlugin(params)
{
    InitializePluginID("MAutoDynamicEq", "EQ");
    autoEqualizerMode = 1;
    equalizerBandCount = 7;
}

MAutoDynamicEqPlugin::~MAutoDynamicEqPlugin() = default;

MAutoDynamicEqPluginBasic::~MAutoDynamicEqPluginBasic() = default;

MAudioPlugin& MAutoDynamicEqPluginBasicInterface(MPluginCreateParams& params)
{
    return MCreatePluginBasic<MAutoDynamicEqPluginBasic>(params);
}

void MDynamicEqPlugin::InitializePluginFeatures()
{
    MAudioPlugin::InitializePluginFeatures();
    // Every band parameter is listed for the host with the primary ones.
    processor.GetParameterExtension().SetHostVisible(1);
    processor.Create(*this, equalizerBandCount);

    analyzer.source = DynamicEqModule::AnalyzerSource;
    analyzer.displaySettings[0] = DynamicEqModule::AnalyzerAlpha;
    analyzer.displaySettings[1] = DynamicEqModule::AnalyzerAlpha;
    analyzer.options = static_cast<std::uint8_t>((analyzer.options | DynamicEqModule::AnalyzerOptionsSet) &
                                                 ~DynamicEqModule::AnalyzerOptionsCleared);

    processor.CreateParameterDryWet();
    processor.CreateParameterPitchShift();
    processor.CreateParameterGain();
    processor.CreateParameterGainOut();
    processor.CreateParameterSoftSaturation();
    processor.CreateParameterAnalog();

    processor.ActivateHP(this, processor.idSuffix);
    processor.ActivateLP(this, processor.idSuffix);

    if (autoEqualizerMode)
    {
        struct Button
        {
            MParameterBool& parameter;
            const char* name;
            void (MDynamicEqPlugin::*handler)(MOnNotifyParams&);
        } const buttons[] = {
            {analyseSourceButton, "Perform analyse source", &MDynamicEqPlugin::OnPerformAnalyseSourceHandler},
            {analyseSourceFromSideChainButton, "Perform analyse source from sidechain",
             &MDynamicEqPlugin::OnPerformAnalyseSourceAsSidechainHandler},
            {analyseTargetButton, "Perform analyse target", &MDynamicEqPlugin::OnPerformAnalyseTargetHandler},
            {equalizeButton, "Perform equalize", &MDynamicEqPlugin::OnPerformEqualizeHandler},
        };
        for (Button const& b : buttons)
        {
            // Never stored ("~"); listed after the primary parameters.
            b.parameter.SetB(this, b.name, "~", "", 0, MParameterButtonType::Switch, 0);
            b.parameter.SetFlag(MParameter::FlagShownToHost, false);
            b.parameter.SetEditorFlag(1u << 0, true);
            b.parameter.OnChange.Add(this, b.handler);
        }
    }
    bandsPanelCollapsed = 1;
    autoEqPanelCollapsed = 1;
}

bool MDynamicEqPlugin::TakeButton(int index, MParameterBool& button)
{
    const std::uint8_t v = button.IsOn() ? 1 : 0;
    if (lastButtonStates[index] == v)
        return false;
    lastButtonStates[index] = v;
    return true;
}

void MDynamicEqPlugin::OnPerformAnalyseSourceHandler(MOnNotifyParams&)
{
    (void)TakeButton(0, analyseSourceButton);
}

void MDynamicEqPlugin::OnPerformAnalyseSourceAsSidechainHandler(MOnNotifyParams&)
{
    (void)TakeButton(1, analyseSourceFromSideChainButton);
}

void MDynamicEqPlugin::OnPerformAnalyseTargetHandler(MOnNotifyParams&)
{
    (void)TakeButton(2, analyseTargetButton);
}

void MDynamicEqPlugin::OnPerformEqualizeHandler(MOnNotifyParams&)
{
    (void)TakeButton(3, equalizeButton);
}

void MDynamicEqPlugin::Store(MXmlStore& store)
{
    MAudioPlugin::Store(store);
    processor.Store(store);
    {
        MXmlStore analyzerStore(store, MStringT<60>(DynamicEqModule::AnalyzerElement));
        analyzer.Store(analyzerStore);
    }
    if (autoEqualizerMode)
    {
        // Kept as it was loaded until the automatic equalizer reads it.
        const MStringT<60> name(DynamicEqModule::AutoEqualizerElement);
        if (store.IsSaving())
        {
            if (keptAutoEqualizer != nullptr)
            {
                store->DeleteSubItems(name);
                store->AppendSubItem(new MXmlItem(*keptAutoEqualizer));
            }
        }
        else if (MXmlItem* loaded = store->GetExistingSubItem(name))
            keptAutoEqualizer = std::make_unique<MXmlItem>(*loaded);
        else
            keptAutoEqualizer.reset();
    }
    DynamicEqModule::StoreByte(store, DynamicEqModule::CollapsedBandsPanelKey, bandsPanelCollapsed, 0, 1);
    if (autoEqualizerMode)
        DynamicEqModule::StoreByte(store, DynamicEqModule::CollapsedAutoEqPanelKey, autoEqPanelCollapsed, 1, 0);
}

void MDynamicEqPlugin::SetupBasicPlugin()
{
    MAudioPlugin::SetupBasicPlugin();
    processor.Setup(dspChannels, sampleRate);
    processor.ReserveBlockSize(std::max({maxBlockSize, effectiveMaxBlockSize, 1}));
    analyzer.synchronizer = &GetAutomationLock();
    analyzer.Initialize(sampleRate, 1);
}

void MDynamicEqPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    float** sideChain = inputBusCount >= 2 ? in + channelSlots : nullptr;
    processor.InitializeIfRequested();
    processor.ProcessSamples(in, sideChain, out, count, dspChannels, nullptr);
    const bool shown = (pluginWindow != nullptr || systemWindow != nullptr) && GetShared().windowDisplayed;
    if (shown || analyzer.enableWhenHidden)
    {
        analyzer.ProcessInput(in, sideChain, count, dspChannels);
        analyzer.ProcessOutput(out, count, dspChannels);
    }
}

void MDynamicEqPlugin::ProcessUpdate()
{
    try
    {
        MAudioPlugin::ProcessUpdate();
        if (processor.ProcessUpdate())
            InvalidateEditor();
    }
    MCATCHALL("MDynamicEqPlugin::ProcessUpdate")
}

int MDynamicEqPlugin::GetLatency()
{
    return 0;
}

int MDynamicEqPlugin::GetTailSamples()
{
    return (processor.GetFilterCount() + 1) * 1024;
}

int MDynamicEqPlugin::AllocateVoice(MVoiceData* memory)
{
    if (memory != nullptr)
    {
        auto* voice = new (static_cast<void*>(memory)) MVoice();
        processor.AttachState(voice->voiceState.engine);
        // Sized here, so that CreateVoice (on the audio thread) only zeroes.
        voice->voiceState.Reset(processor, dspChannels);
    }
    return static_cast<int>(sizeof(MVoice));
}

bool MDynamicEqPlugin::CreateVoice(MVoiceInfo const&, MVoiceData* data)
{
    auto* voice = dynamic_cast<MVoice*>(data);
    if (voice == nullptr)
        return false;
    voice->processorInitializeCount = -1;
    voice->voiceState.Reset(processor, dspChannels);
    return true;
}

void MDynamicEqPlugin::ProcessVoicesBefore(int count)
{
    MAudioPlugin::ProcessVoicesBefore(count);
    processor.InitializeIfRequested();
}

int MDynamicEqPlugin::ProcessVoice(MVoiceInfo const&, MVoiceData* data, float** in, float** out, int count, char)
{
    auto* voice = dynamic_cast<MVoice*>(data);
    if (voice == nullptr)
    {
        // No state to run the equalizer on: the input passes.
        for (int c = 0; c < dspChannels && count > 0; ++c)
            if (in[c] != out[c])
                std::copy(in[c], in[c] + count, out[c]);
        return 0;
    }
    const int current = processor.initializeCount.load(std::memory_order_acquire);
    if (voice->processorInitializeCount != current)
    {
        voice->processorInitializeCount = current;
        processor.InitializeState(voice->voiceState.engine);
    }
    float** sideChain = inputBusCount >= 2 ? in + channelSlots : nullptr;
    processor.ProcessSamples(in, sideChain, out, count, dspChannels, &voice->voiceState);
    return 0;
}
