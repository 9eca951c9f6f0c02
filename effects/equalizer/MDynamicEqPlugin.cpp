/*
 * Connects the equalizer processor to the plug-in life cycle: features are created once, a set-up
 * fits them to channels and rate, and each block then runs the processor before it feeds the
 * analyzer and the automatic equalizer. The automatic variant differs only by the values its
 * constructor leaves in the mode and band count, which the later feature creation reads. Button
 * parameters steer the analyses through edge-detecting handlers. Voices carry their own filter
 * memories, but share the processor's filters and notice a rebuild by comparing its build counter
 * with the one they last saw.
 */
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
// These strings name entries in stored settings; changing one makes settings saved earlier load as
// if the entry were absent.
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
        // Saving compares truth values, not bytes. With written 0 and missing 1, as for the bands
        // panel, a value of 0 is stored and a value of 1 leaves no attribute, which loads as 1
        // again. The two arguments must therefore be opposites, or one state would be lost in a
        // save and load.
        if ((value != 0) == (written != 0))
            store->SetAttribute(name, MVariant(static_cast<char>(value)));
        // Saving ends here, so the member is changed only while loading.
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
    // Read by InitializePluginFeatures, so a derived constructor can still replace it.
    equalizerBandCount = 5;
}

// A rebuild on the pool reads the plug-in's parameters: it ends before
// any part of the plug-in goes.
MDynamicEqPlugin::~MDynamicEqPlugin()
{
    processor.StopRebuilds();
}

MAutoDynamicEqPlugin::MAutoDynamicEqPlugin(MPluginCreateParams& params) : MDynamicEqPlugin(params)
{
    // The base constructor has already run with its own identity, mode and band count; these lines
    // replace all three before the features are created from them.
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
    // Uses the band count the most derived constructor left, and gives the processor its owner,
    // which the CreateParameter calls below declare their parameters on.
    processor.Create(*this, equalizerBandCount);

    analyzer.source = DynamicEqModule::AnalyzerSource;
    analyzer.defaultAlpha = DynamicEqModule::AnalyzerAlpha;
    analyzer.alpha = DynamicEqModule::AnalyzerAlpha;
    // Sets first and clears second; option bits in neither mask keep their value.
    analyzer.options = static_cast<std::uint8_t>((analyzer.options | DynamicEqModule::AnalyzerOptionsSet) &
                                                 ~DynamicEqModule::AnalyzerOptionsCleared);

    processor.CreateParameterDryWet();
    processor.CreateParameterPitchShift();
    processor.CreateParameterGain();
    processor.CreateParameterGainOut();
    processor.CreateParameterSoftSaturation();
    processor.CreateParameterAnalog();

    // The two filters are declared with the same suffix as the global parameters, so that the
    // identifiers of one processor stay together.
    processor.ActivateHP(this, processor.idSuffix);
    processor.ActivateLP(this, processor.idSuffix);

    if (autoEqualizerMode)
    {
        // The table only pairs parameters with handlers. The index into lastButtonStates is fixed
        // inside each handler, so reordering the rows does not mix up the button states.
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
    if (autoEqualizerMode)
    {
        // Lent, not owned: the automatic equalizer writes its fitted bands into this processor.
        autoEqualizer.equalizer = &processor;
        autoEqualizer.Initialize();
        // The module never fits pass or notch bands.
        autoEqualizer.passNotchLocked = 1;
        autoEqualizer.disablePassNotch = 1;
        // A fit can use at most the bands that exist, 7 in the automatic variant. OnRangeChanged
        // follows so that the setting takes up the new maximum.
        autoEqualizer.maxAdaptionBars.SetMaximum(equalizerBandCount);
        autoEqualizer.maxAdaptionBars.OnRangeChanged();
    }
    bandsPanelCollapsed = 1;
    autoEqPanelCollapsed = 1;
}

// Turns notifications into edges. The states start at 0, so a first notification with the button
// off returns false, switching it on returns true, and a repeated "on" returns false. The new
// state is kept even if the caller then does nothing with it.
bool MDynamicEqPlugin::TakeButton(int index, MParameterBool& button)
{
    const std::uint8_t v = button.IsOn() ? 1 : 0;
    if (lastButtonStates[index] == v)
        return false;
    lastButtonStates[index] = v;
    return true;
}

// The analysis call is a toggle, so it is made only if the button and the analysis disagree: on
// while none runs starts one, off while one runs ends it. Switching on during a running analysis
// would otherwise end that analysis; here it only updates the kept state.
void MDynamicEqPlugin::OnPerformAnalyseSourceHandler(MOnNotifyParams&)
{
    if (TakeButton(0, analyseSourceButton) && autoEqualizerMode &&
        (lastButtonStates[0] != 0) != autoEqualizer.IsAnalysing())
        (void)autoEqualizer.AnalyseAsSource(0);
}

// Same toggle rule as the plain source button; the argument 1 makes the side chain the signal
// analysed.
void MDynamicEqPlugin::OnPerformAnalyseSourceAsSidechainHandler(MOnNotifyParams&)
{
    if (TakeButton(1, analyseSourceFromSideChainButton) && autoEqualizerMode &&
        (lastButtonStates[1] != 0) != autoEqualizer.IsAnalysing())
        (void)autoEqualizer.AnalyseAsSource(1);
}

void MDynamicEqPlugin::OnPerformAnalyseTargetHandler(MOnNotifyParams&)
{
    if (TakeButton(2, analyseTargetButton) && autoEqualizerMode &&
        (lastButtonStates[2] != 0) != autoEqualizer.IsAnalysing())
        (void)autoEqualizer.OnAnalyse();
}

// Acts on the rising edge only. Switching off is still recorded by TakeButton, otherwise the next
// switching on would not count as a change.
void MDynamicEqPlugin::OnPerformEqualizeHandler(MOnNotifyParams&)
{
    if (TakeButton(3, equalizeButton) && autoEqualizerMode && lastButtonStates[3] != 0)
        (void)autoEqualizer.Equalize(0);
}

// Serves saving and loading alike, so the order of the calls is shared by both directions. Each
// sub-item lives in its own block, which ends its store before the next one is opened on the same
// parent.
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
        MXmlStore autoEqualizerStore(store, MStringT<60>(DynamicEqModule::AutoEqualizerElement));
        autoEqualizer.Store(autoEqualizerStore);
    }
    DynamicEqModule::StoreByte(store, DynamicEqModule::CollapsedBandsPanelKey, bandsPanelCollapsed, 0, 1);
    if (autoEqualizerMode)
        DynamicEqModule::StoreByte(store, DynamicEqModule::CollapsedAutoEqPanelKey, autoEqPanelCollapsed, 1, 0);
}

void MDynamicEqPlugin::Setup_Locked()
{
    processor.HoldRebuilds();
    MAudioPlugin::Setup_Locked();
    processor.ReleaseRebuilds();
}

void MDynamicEqPlugin::SetupBasicPlugin()
{
    MAudioPlugin::SetupBasicPlugin();
    // Chosen before Setup, so that the set-up already runs in the mode that offline rendering
    // needs.
    processor.SetSynchronous(IsOffline());
    processor.Setup(dspChannels, sampleRate);
    // Reserves for the larger of the two block sizes and at least one sample: 512 and 1024 reserve
    // 1024, 0 and 0 reserve 1.
    processor.ReserveBlockSize(std::max({maxBlockSize, effectiveMaxBlockSize, 1}));
    analyzer.synchronizer = &GetAutomationLock();
    // Its buffers wait for the module editor's display (or another reader)
    // unless it has them already or runs hidden.
    analyzer.InitializeForReaders(sampleRate, 1, IsFullPathForced());
    if (autoEqualizerMode)
        autoEqualizer.Actualise(sampleRate, 1);
}

void MDynamicEqPlugin::ProcessBasicPlugin(float** in, float** out, int count)
{
    // The side chain's channel pointers follow the main input's in the same array, channelSlots
    // further on, whatever number of channels is in use.
    float** sideChain = inputBusCount >= 2 ? in + channelSlots : nullptr;
    // Must precede the block's processing: it turns parameter changes flagged since the last block
    // into one rebuild request.
    processor.InitializeIfRequested();
    processor.ProcessSamples(in, sideChain, out, count, dspChannels, nullptr);
    // An open window alone is not enough; it must also be displayed. Otherwise the analyzer's work
    // is skipped unless it is enabled when hidden.
    const bool shown = (pluginWindow != nullptr || systemWindow != nullptr) && GetShared().windowDisplayed;
    if (shown || analyzer.enableWhenHidden)
    {
        analyzer.ProcessInput(in, sideChain, count, dspChannels);
        analyzer.ProcessOutput(out, count, dspChannels);
    }
    if (autoEqualizerMode)
        autoEqualizer.Feed(in, sideChain, count, dspChannels);
}

void MDynamicEqPlugin::ProcessUpdate()
{
    try
    {
        MAudioPlugin::ProcessUpdate();
        // A true result means the equalizer's picture has changed and the editor has to be
        // repainted.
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
    // With 5 running filters this gives 6 * 1024 = 6144 samples.
    return (processor.GetFilterCount() + 1) * 1024;
}

// Called with null it only reports the size to provide; with memory it also builds the voice
// there. Placement new leaves the memory to the caller, who must run the destructor before
// releasing it.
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
    // Marks the state as never fitted, so that the first ProcessVoice prepares it even if the
    // voice was used before.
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
    // The counter is taken before the state is prepared. A rebuild that ends in between leaves the
    // kept value behind the counter, and the next block prepares the state again; reading it
    // afterwards could miss that rebuild.
    const int current = processor.initializeCount.load(std::memory_order_acquire);
    if (voice->processorInitializeCount != current)
    {
        voice->processorInitializeCount = current;
        processor.InitializeState(voice->voiceState.engine);
    }
    float** sideChain = inputBusCount >= 2 ? in + channelSlots : nullptr;
    // Passing the voice's state keeps its filter memories and gain ramps apart from those of other
    // voices and of the plug-in's own path.
    processor.ProcessSamples(in, sideChain, out, count, dspChannels, &voice->voiceState);
    return 0;
}
