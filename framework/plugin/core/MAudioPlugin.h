#pragma once

#include <cstdint>

#include "containers/MList.h"
#include "core/MAudioPluginBase.h"
#include "core/MPresetBase.h"
#include "dynamics/MAutoGainControl.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterEnum.h"
#include "text/MString.h"

class MControl;
class MHashMapStringToString;
class MProgressWindowOrBar;
class MStringList;
class MVoiceData;
struct MVoiceInfo;

// The plug-in class from which the product and every effect module derive.
// Adds the four parameters every plug-in owns ("Oversampling (normal)",
// "Oversampling (offline)", "HQ oversampling", "Bypass"), the configuration
// switches, the plug-in-wide modulation objects (multiparameters, LFOs,
// MIDI controllers and note controllers, arpeggiator, parameter lock, all
// owned), the parent link of a sub-plugin, the editor window (owned, made
// and deleted through MPluginHooks), the parameter-set update protocol and
// the global configuration files.
//
// A derived class configures itself in its constructor and in its
// InitializePluginFeatures override (which calls this one); what depends on
// the final configuration is created by FinalizePluginFeatures, run once by
// InitializePlugin. Construction, InitializePlugin, parameter-set updates,
// DestroyPlugin and destruction run on the main thread.
class MAudioPlugin : public MAudioPluginBase
{
public:
    class MMultiParameter;
    class MLFO;
    class MController;
    class MNoteController;
    class MArp;
    class MParamLock;
    class MCustomPluginData;

    // The oversampling factors the two oversampling parameters choose from.
    struct MOversamplingFactor
    {
        enum Enum
        {
            Count = 15
        };
        static char const* const Names[Count];
        static int const Values[Count];
    };

    // Per-channel enables and volumes of a surround layout and the
    // ambisonics order. Its two-way store is its preset.
    class MSurroundSettings : public MPresetBaseWithStore
    {
    public:
        // n entries each: enabled, volume 1.0; the processing copy follows.
        void Resize(int n);

        MStaticList<std::uint8_t, 8> enabled;
        MStaticList<double, 8> volumes;
        MStaticList<std::uint8_t, 8> enabledProcessing;
        std::int32_t ambisonicsOrder = 0;
    };

    // Process-wide configuration, -1 until the first construction reads
    // "MPluginConfiguration.xml".
    static signed char SurroundActivated;
    static signed char AmbisonicsActivated;
    static signed char ConfirmationEnabled;
    static signed char DefaultColorsByType;
    static signed char AllowStyleChangeToFit;

    explicit MAudioPlugin(MPluginCreateParams& params);
    ~MAudioPlugin() override;

    // ---- MAudioPlugin's own virtual operations --------------------------
    virtual void InitializePluginFeatures();
    virtual void FinalizePluginFeatures();
    virtual void AfterInitializePlugin();
    virtual void GetAudioPluginList(MPointerList<MAudioPlugin, 0>& list);
    virtual void DisableNeedReportLatency();
    virtual void PerformDetectDisableOnSilenceAvailable();
    virtual void SetBypass(char on);
    virtual void UpdateOversamplingFactor();
    virtual void PostProcessFullChannels(int& channels);
    virtual void UpdateMaxBlockSize();
    virtual void SetupBasicPlugin();
    virtual void Setup();
    virtual void UpdateModularStructures();
    virtual bool UpdateLatencyCompensation();
    virtual double GetCeiling();
    virtual void ProcessBypassed(float* samples, int count, int channel);
    virtual void PreProcessAudioInitial(int count);
    virtual void PreProcessAudio(float** in, float** out, int count);
    virtual float GetMeterInputGain();
    virtual float GetMeterOutputGain();
    virtual void StartStopAnalysis(char start);
    virtual double GetAnalysisTime();
    virtual int GetSilenceDetectionSamples();
    virtual bool IsFinishedReady();
    virtual void OnTimer();
    virtual MVoiceData* AllocateVoice(MVoiceData* data);
    virtual bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data);
    virtual void ReleaseVoice(MVoiceInfo const& voice, MVoiceData* data);
    virtual void StopVoice(MVoiceInfo const& voice, MVoiceData* data);
    virtual void RestartVoice(MVoiceInfo const& voice, MVoiceData* data);
    virtual void ProcessVoicesBefore(int count);
    virtual int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count, char first);
    virtual void GetRequiredFileList(MStringList& list);
    virtual bool SelectSample(MStringT<60> const& path, MStringT<60> const& name);
    virtual void GetMissingFileList(MStringList& list);
    virtual bool RelocateMissingFiles(MHashMapStringToString& map, MProgressWindowOrBar& progress);
    virtual void UpdateSubsystemsAfterLoadingBeforeUpdateParameterSet();
    virtual void UpdateParameterSetRecursive();
    virtual void DetectAssignable();
    virtual bool InitializeMWindows();
    virtual MControl* CreatePluginWindowObject(MControl& parent, MStringT<60> const& caption);
    virtual void InitializeEditorAndDetectMinimalSize();
    virtual void DestroyEditorContents();
    virtual void CloseEditorPopups();
    virtual void FinishCreateEditorContents();
    virtual MStringT<60> GetAdditionalMetersHelpMessage();
    virtual void CreateAdditionalMeterItems();
    virtual void FinishCreateMeters();
    virtual void ProcessMeterGainReduction(int a, int b);
    virtual void ProcessGainReport(MAudioPlugin& source, float** samples, int count, int channels);
    virtual void ProcessLevelDetectorReport(MAudioPlugin& source, float** samples, int count, int channels);
    virtual void StoreGlobal(MXmlStore& store);

    // ---- overrides of the base chain ------------------------------------
    void InitializePlugin() override;
    void DestroyPlugin() override;
    void LoadUpdate() override;
    void LoadUpdateGUI() override;
    char UpdateParameterSet() override;
    void AddParameters() override;
    void PostProcessParameters() override;
    // Repaints or re-initialises the editor control (the plug-in window, else
    // the system window) while the shared record reports the editor as
    // ready; nothing otherwise.
    void InvalidateEditor() override;
    void InitializeEditor() override;

    // ---- construction of the modulation objects -------------------------
    void CreateMultiParameters(int count);
    void CreateLFOs(int count);
    void CreateControllers(int count);
    void CreateNoteControllers(int count);

    // ---- parameter-set assembly and update ------------------------------
    void AddParameters_SubSystems();
    void AddMIDIAutomation();
    void AddSubPluginParameters(MAudioPlugin& sub, MStringT<60> section, char hideFromHost);
    // Saves or loads a sub-plugin's own settings in the archive's element
    // and updates it after a load. The least form (the settings, then the
    // load update); the state layer's store-and-update replaces it.
    void StoreAndUpdateSubPlugin(MXmlStore& store)
    {
        StorePluginSettings(store);
        LoadUpdate();
    }
    // Rebuilds the registry of this plug-in (and through the change-after
    // events of its parents, theirs) under the root plug-in's locks. On the
    // audio thread the request is only recorded; the next main-thread
    // service (ServicePendingUpdates) runs it.
    void RequestUpdateParameterSet(char showMappings);
    void ServicePendingUpdates();
    bool IsParameterSetUpdatePending() const { return parameterSetUpdatePending.load(std::memory_order_acquire); }
    void DisplayMappingChanges(char show, MStringT<60>* prefix);
    MAudioPlugin& GetRootPlugin();

    // ---- destruction -----------------------------------------------------
    void DestroyPluginWindow();

    // ---- set-up steps ----------------------------------------------------
    void SetupAndUpdateLatency();

    // ---- global configuration files --------------------------------------
    static void LoadGlobalConfigurationForAll();
    void LoadGlobalConfigurationForAll(MXmlItem& item) const;
    MStringT<60> GetGlobalConfigurationPath(char perPlugin) const;
    void LoadGlobalConfiguration(MXmlItem& item, char perPlugin) const;
    void SaveGlobalConfiguration(MXmlItem& item);

    // ---- handlers --------------------------------------------------------
    void OnChangeOversamplingFactor(MOnNotifyParams& params);
    void OnChangeOversamplingFactorOffline(MOnNotifyParams& params);
    void OnLatencyChangeHandler(MOnNotifyParams& params);
    void OnMaxBlockSizeChangeHandler(MOnNotifyParams& params);

    bool IsOffline() const { return (processingFlags & 1u) != 0; }
    // Inside another plug-in: marked as a sub-plugin or given a parent.
    bool IsInsideAnotherPlugin() const { return IsSubPlugin() || parent != nullptr; }

    // ---- members, in declaration order -----------------------------------
    std::int32_t minimumChannelCount = 1;
    std::int32_t defaultChannelCount = 8;

    // Core switches.
    bool subPluginParametersExported = true;
    bool multiParametersExportedOnly = false;

    std::int32_t multiParameterCount = 4;
    std::int32_t requestedMultiParameterCount = 0;
    std::int32_t lfoCount = 0;
    std::int32_t fullLFOLimit = 0x7FFFFFFF;
    std::int32_t controllerCount = 32;

    // Feature switches.
    bool basic = false;
    bool hasModulationObjects = false;
    bool hasArpeggiator = false;
    bool initialized = false;
    bool storing = false;
    bool featureSetInitialised = false;
    bool paramLockAvailable = true;
    bool paramLockPermitted = true;
    bool arpeggiatorAvailable = false;
    bool bypassAvailable = true;
    bool agcAvailable = true;
    bool limiterAvailable = true;
    bool auditionDifferenceAvailable = false;
    bool extendedFeatures = true;
    bool oversamplingParametersAvailable = true;
    bool lfoInputBusAvailable = true;
    bool synchronizePhaseAvailable = false;
    bool phaseSynchronisationHidden = false;
    bool sincAvailable = false;
    bool parallelizationAvailable = false;
    bool mpeMainControllers = false;
    bool multiParametersOnlyState = false;
    bool hasCeiling = false;
    bool sleepOnSilenceAvailable = true;
    bool sleepOnSilenceAvailableActive = true;
    bool editorPopupsStayOnLoad = false;
    bool multiParametersToHost = false;
    bool replacementLogAvailable = true;
    // Feature bits read by a hosting plug-in: the plug-in reports the gain
    // reduction it applies, it reports a level-detector signal, it plays
    // per-note voices (inherited from the host by a sub-plugin).
    bool reportsGainReduction = false;
    bool reportsLevelDetector = false;
    bool instrument = false;

    std::int32_t oversamplingFactor = 1;
    MParameterEnumT<MOversamplingFactor> oversamplingNormal;
    MParameterEnumT<MOversamplingFactor> oversamplingOffline;
    MParameterBool hqOversampling;
    std::uint8_t agc = 0;
    std::uint8_t limiter = 0;
    std::uint8_t auditionDifference = 0;
    std::uint8_t smartBypass = 1;
    std::uint8_t randomizerCompensation = 1;
    std::uint8_t latencyReporting = 1;
    std::uint8_t parallelization = 1;
    std::uint8_t disableOnSilence = 1;
    MParameterBool bypass;
    MSurroundSettings surround;
    MAudioPlugin* parent = nullptr;
    // The position in the parent's sub-plugin list, written at every set-up
    // of the parent.
    std::int32_t subPluginIndex = 0;
    // The grid's column count (a modular plug-in's lanes).
    std::int32_t laneCount = 1;
    // Raised when the plug-in's display name changes.
    MEvent<MOnNotifyParams> renameEvent;
    double interfaceSampleRate = 0.0;
    std::int32_t fullChannels = 2;
    std::int32_t processingChannels = 2;
    std::int32_t channelMode = 0;
    std::uint8_t processingFlags = 0;
    double ceiling = -1.0;
    std::int32_t maxBlockSize = 1024;
    std::int32_t effectiveMaxBlockSize = 1024;
    MAutoGainControl autoGainControl;
    std::uint8_t agcActive = 0;
    std::uint8_t limiterActive = 0;
    double limiterCoefficients[4];
    std::int32_t latencyReportCountdown = -1;
    std::int32_t silenceCountdown = 0;
    bool countdownPhase = false;
    MEvent<MOnItemParams<double>> valueEvent;
    MList<MMultiParameter, 0> multiParameters;
    MList<MLFO, 0> lfos;
    std::uint8_t lfosEnabled = 0;
    std::uint8_t lfoInputBusAdded = 0;
    std::int32_t mainControllers[16];
    std::uint8_t mainControllerMPE[16] = {};
    MList<MController, 0> controllers;
    MList<MNoteController, 0> noteControllers;
    std::uint8_t controllersDoNotLoadFromPresets = 0;
    std::uint8_t controllersSingleChannel = 1;
    MParamLock* paramLock = nullptr;  // owned
    MArp* arpeggiator = nullptr;      // owned
    MControl* pluginWindow = nullptr; // owned, deleted through MPluginHooks
    std::int32_t pendingWindowWidth = 0;
    std::int32_t pendingWindowHeight = 0;
    std::uint8_t pendingWindowResize = 0;
    MControl* systemWindow = nullptr;
    MStaticListC<MStringT<60>, 0> mappingChangeMessages;
    std::int32_t mappingChangeNesting = 0;
    MCustomPluginData* customPluginData = nullptr; // owned

private:
    std::atomic<bool> parameterSetUpdatePending{false};
    std::atomic<bool> parameterSetUpdateShowMappings{false};
};
