#pragma once

#include <cstdint>
#include <memory>

#include "core/MAudioPlugin.h"
#include "core/MVoiceData.h"
#include "equalizer/MAutoEqualizerCore.h"
#include "equalizer/MDynamicEqPluginProcessor.h"
#include "parameters/MParameterBool.h"
#include "spectrum/MSpectralAnalyzerAdvanced.h"

class MXmlItem;

// The dynamic equalizer module of the grid: the dynamic equalizer
// processor on the main input, its band detectors optionally on the side
// chain (the second input bus), a spectrum analyzer, and in the automatic
// variant the four analysis buttons of the automatic equalizer. Three
// classes: MDynamicEqPlugin ("MDynamicEq", 5 bands), MAutoDynamicEqPlugin
// ("MAutoDynamicEq", 7 bands, the buttons and the stored automatic-
// equalizer settings) and its Basic variant MAutoDynamicEqPluginBasic, which
// the registry row "DynamicsEq" makes.
//
// Settings: the core's parameters (the processor's six globals among them;
// the band parameters are stored with the bands), the equalizer's bands and
// keys, the sub-items "Analyzer13" and (automatic variant) "AutoEqualizer",
// the automatic equalizer's settings and spectra, and the
// editor's panel states "CollapsedBandsPanel" (written only while expanded)
// and "CollapsedAutoEqPanel" (written only while collapsed).
//
// Threads: construction, InitializePluginFeatures, SetupBasicPlugin, Store,
// AllocateVoice and ProcessUpdate on the main thread; ProcessBasicPlugin,
// ProcessVoicesBefore, CreateVoice and ProcessVoice on the audio thread,
// which allocate nothing and take no lock (the rebuilds a block asks for
// run on the shared pool and arrive at a later block boundary).
class MDynamicEqPlugin : public MAudioPlugin
{
public:
    using Processor = MDynamicEqPluginProcessorT<MDynamicEqPlugin>;

    // A voice's own equalizer memories; the voice rebuilds them on its
    // first block and once after every re-initialisation of the processor.
    // Built in memory the voice code provides (AllocateVoice, which also
    // makes the engine prepare it); destroying it releases both lists and
    // leaves the rebuilds (off the audio thread).
    class MVoice : public MVoiceData
    {
    public:
        MVoice() = default;
        ~MVoice() override;

        // The processor's initializeCount the state was last fitted for, -1
        // for never.
        std::int32_t processorInitializeCount = -1;
        Processor::DynamicEqState voiceState;
    };

    explicit MDynamicEqPlugin(MPluginCreateParams& params);
    ~MDynamicEqPlugin() override;

    void Store(MXmlStore& store) override;
    // Any rebuild the globals ask for, the processor's block on the own
    // state (the side chain at the core's side-chain channels), and the
    // analyzer's feed while the window shows or it runs hidden.
    void ProcessBasicPlugin(float** in, float** out, int count) override;
    // The core's update, then the equalizer's repaint request to the editor.
    // Failures end it quietly (an exception other than MException is
    // reported).
    void ProcessUpdate() override;
    int GetLatency() override;
    // 1024 samples, and 1024 more for every band filter the equalizer runs.
    int GetTailSamples() override;
    void InitializePluginFeatures() override;
    // Ends the voices, sets up the equalizer and the own state for the
    // channels, the rate and the largest block, and the analyzer.
    void SetupBasicPlugin() override;
    // The core's set-up with the equalizer's rebuild requests held: the
    // set-up's parameter initialisation asks once per band parameter, one
    // rebuild after it serves them all.
    void Setup_Locked() override;
    int AllocateVoice(MVoiceData* memory) override;
    bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data) override;
    void ProcessVoicesBefore(int count) override;
    int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count,
                     char first) override;

    // The analysis buttons' handlers: each acts only on a value it has not
    // seen last. Switching an analyse button on starts its analysis (unless
    // another one runs), switching it off stores the result; switching
    // "Perform equalize" on starts an equalization (its fit runs on the
    // shared pool).
    void OnPerformAnalyseSourceHandler(MOnNotifyParams& params);
    void OnPerformAnalyseSourceAsSidechainHandler(MOnNotifyParams& params);
    void OnPerformAnalyseTargetHandler(MOnNotifyParams& params);
    void OnPerformEqualizeHandler(MOnNotifyParams& params);

    std::uint8_t autoEqualizerMode = 0;
    Processor processor;
    MSpectralAnalyzerAdvancedT<float, 1024> analyzer;
    // The automatic equalizer (automatic variant only); fed on the audio
    // thread while an analysis runs.
    MAutoEqualizerCore autoEqualizer;
    MParameterBool analyseSourceButton;
    MParameterBool analyseSourceFromSideChainButton;
    MParameterBool analyseTargetButton;
    MParameterBool equalizeButton;
    std::uint8_t lastButtonStates[4] = {0, 0, 0, 0};
    std::uint8_t bandsPanelCollapsed = 1;
    std::uint8_t autoEqPanelCollapsed = 1;
    std::int32_t equalizerBandCount = 5;

private:
    // Whether button index saw a new value v (which it then keeps).
    bool TakeButton(int index, MParameterBool& button);
};

// The automatic variant: 7 bands and the analysis buttons.
class MAutoDynamicEqPlugin : public MDynamicEqPlugin
{
public:
    explicit MAutoDynamicEqPlugin(MPluginCreateParams& params);
    ~MAutoDynamicEqPlugin() override;
};

// Its Basic variant, the grid's "DynamicsEq".
class MAutoDynamicEqPluginBasic final : public MAutoDynamicEqPlugin
{
public:
    using ModuleType = MAutoDynamicEqPlugin;
    using MAutoDynamicEqPlugin::MAutoDynamicEqPlugin;
    ~MAutoDynamicEqPluginBasic() override;
};

// The registry's factory of "DynamicsEq"; the caller owns the result.
MAudioPlugin& MAutoDynamicEqPluginBasicInterface(MPluginCreateParams& params);
