#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>

#include "containers/MList.h"
#include "core/MAudioPluginBase.h"
#include "core/MPresetBase.h"
#include "delays/MDelay.h"
#include "drawer/MStyleEnums.h"
#include "dynamics/MAutoGainControl.h"
#include "midi/MMIDIState.h"
#include "oversampling/MAudioOversampling.h"
#include "parameters/MParameterBool.h"
#include "parameters/MParameterEnum.h"
#include "text/MString.h"
#include "threads/MSynchronizer.h"

class MControl;
class MMemoryStream;
class MMenu;
class MHashMapStringToString;
class MProgressWindowOrBar;
class MStringList;
class MVoiceData;
struct MVoiceInfo;

// Meter reporting from modules to their plug-in (ProcessGainReport,
// ProcessLevelDetectorReport) is built in only when this is true; in this
// product the report hooks return at once, whatever they are given.
inline constexpr bool MAudioPlugin_Meters = false;

// The plug-in class from which the product and every effect module derive.
// Adds the four parameters every plug-in owns ("Oversampling (normal)",
// "Oversampling (offline)", "HQ oversampling", "Bypass"), the configuration
// switches, the plug-in-wide modulation objects (multiparameters, LFOs,
// MIDI controllers and note controllers, arpeggiator, parameter lock, all
// owned), the parent link of a sub-plugin, the editor window (owned, made
// and deleted through the plug-in services), the parameter-set update protocol and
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
    class MLFOFollowerSettings;
    class MLFOEnvelopeSettings;
    class MLFORandomSettings;
    class MLFOPitchSettings;
    class MController;
    class MNoteController;
    class MArp;
    class MParamLock;
    class MCustomPluginData;
    class MParameterAccess;
    class MLFOParameter;
    class MParamLockParameter;
    class MMultiParameterItem;
    template <class T>
    class MParameterAccessSetT;
    // The root control of the plug-in's editor, made by the GUI library.
    class MPluginWindow;
    // The product's own editor, built from the GUI part of the product
    // definition; made by the GUI library.
    class MCustomEditor;
    // The skinned button of that editor that shows the current preset of
    // one preset identifier and opens the custom preset window for it;
    // made by the GUI library.
    class MCustomPresetName;

    // One command of a parameter's context menu: its text, help line, icon
    // and command id (a negative id stands for a separator).
    class MPluginMenuItem
    {
    public:
        MPluginMenuItem(MStringT<60> const& text_, MStringT<60> const& help_, MStdIcon::Enum icon_, int id_)
            : text(text_), help(help_), icon(icon_), id(id_)
        {
        }

        MStringT<60> text;
        MStringT<60> help;
        MStdIcon::Enum icon;
        std::int32_t id;
    };
    // The commands of the context menu.
    enum : int
    {
        MenuDefaultValue = 1,
        MenuHelp = 4
    };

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
        // "SurroundChannelsEnable", "AmbisonicsOrder" (0..6) and the
        // "SurroundVolume" element on the store's element.
        void Store(MXmlStore& store) override;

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

    // A module's object runs to megabytes (its parameters and processors are
    // members), made once per instance and kept while it is open: an object
    // of at least LargeObjectBytes takes pages of its own (MLargeBlockAllocate),
    // which fill with fewer faults and go back to the system whole when it is
    // deleted. Smaller ones come from the heap as usual.
    static constexpr std::size_t LargeObjectBytes = std::size_t(1) << 20;
    static void* operator new(std::size_t size);
    static void* operator new(std::size_t size, std::align_val_t alignment);
    static void operator delete(void* p, std::size_t size) noexcept;
    static void operator delete(void* p, std::size_t size, std::align_val_t alignment) noexcept;

    // The one place where a host entry gets its plug-in: constructs the
    // module's product class whatever the name and category; the caller owns
    // the result. Defined by the entry unit linked into each loadable module
    // (the product's, or a test module's), not by this library.
    static MAudioPlugin* CreatePlugin(MPluginCreateParams& params);

    // ---- MAudioPlugin's own virtual operations --------------------------
    virtual void InitializePluginFeatures();
    virtual void FinalizePluginFeatures();
    virtual void AfterInitializePlugin();
    // Runs body with the initialising flag held. The flag is restored on
    // every exit, and when it was not held before, the parameters are then
    // initialised from their edited values; a failure of body is the one
    // that propagates.
    void RunHoldingInitialisation(std::function<void()> const& body);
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
    // The bytes a voice of this plug-in needs; with memory given, the voice
    // is also constructed there. 0: the plug-in keeps no voice data.
    virtual int AllocateVoice(MVoiceData* memory);
    virtual bool CreateVoice(MVoiceInfo const& voice, MVoiceData* data);
    virtual void ReleaseVoice(MVoiceInfo const& voice, MVoiceData* data);
    virtual void StopVoice(MVoiceInfo const& voice, MVoiceData* data);
    virtual void RestartVoice(MVoiceInfo const& voice, MVoiceData* data);
    virtual void ProcessVoicesBefore(int count);
    virtual int ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int count, char first);
    // Reinitialises the arpeggiator.
    void DestroyVoices() override;
    virtual void GetRequiredFileList(MStringList& list);
    virtual bool SelectSample(MStringT<60> const& path, MStringT<60> const& name);
    virtual void GetMissingFileList(MStringList& list);
    virtual bool RelocateMissingFiles(MHashMapStringToString& map, MProgressWindowOrBar& progress);
    virtual void UpdateSubsystemsAfterLoadingBeforeUpdateParameterSet();
    virtual void UpdateParameterSetRecursive();
    virtual void DetectAssignable();
    virtual bool InitializeMWindows();
    // Whether this plug-in has an editor a host may open: hosts are told of
    // one only then. False here.
    virtual bool HasEditorSupport() const { return false; }
    // Tests only: true when the environment variable DRIFT_FULL_PATH was 1
    // when this instance was created. Every step that a block or an
    // instance skips while its effect is nil (the comparison of the
    // plug-in's own changes, meter feeds nobody shows, buffers only a
    // display reads) then runs as if it had an effect, so that renders can
    // be compared against the skipping path.
    bool IsFullPathForced() const noexcept { return fullPathForced; }
    static bool ReadFullPathSwitch() noexcept;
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
    // The global settings of the stored state (not in presets). Derived
    // classes extend it and call this one.
    virtual void StoreGlobal(MXmlStore& store);
    // The MIDI and note controllers' part of the stored state.
    virtual void StoreControllers(MXmlStore& store);

    // ---- overrides of the base chain ------------------------------------
    void InitializePlugin() override;
    void DestroyPlugin() override;
    // Re-initialises the open editor once after the base step, which runs
    // with the editor's window not marked initialised, so that the controls
    // it touches do not each lay the window out again.
    void SetupGUI() override;
    // The two-way state: parameters, "Version", global settings (not in
    // presets), multiparameters, LFOs, controllers, arpeggiator, parameter
    // lock, advanced settings. Loading prepares first and sets up after.
    void Store(MXmlStore& store) override;
    // The multiparameters-only state when that switch is on, else Store.
    void StorePluginSettings(MXmlStore& store) override;
    MStringT<60> GetIDUpToRootPlugin() override;
    // After a load, once the top-most plug-in is initialised: set-up, the
    // host told every value.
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
    // The records AddSubPluginParameters adds for sub when nothing changes
    // meanwhile (the sub-plugin's own records as its last build made them).
    int GetExpectedSubPluginRecordCount(MAudioPlugin& sub) const;
    // Rebuilds the registry of this plug-in (and through the change-after
    // events of its parents, theirs) under the root plug-in's locks. On the
    // audio thread the request is only recorded; the next main-thread
    // service (ServicePendingUpdates) runs it.
    void RequestUpdateParameterSet(char showMappings);
    void ServicePendingUpdates();
    // Serves what blocks asked of the LFOs of this plug-in and of every
    // plug-in inside it (detectors to make or re-make). Main thread: the
    // interface timer.
    void ServiceLFORequests();
    bool IsParameterSetUpdatePending() const { return parameterSetUpdatePending.load(std::memory_order_acquire); }
    void DisplayMappingChanges(char show, MStringT<60>* prefix);
    // Shows a mapping log (when show is set or the secret features are on)
    // over the plug-in's window.
    void ShowMappingLog(char show, MStringT<60> const& text);
    MAudioPlugin& GetRootPlugin();
    MSynchronizer& GetTopParameterAccessSynchronizer() override
    {
        return GetRootPlugin().GetParameterAccessSynchronizer();
    }

    // ---- per-voice processing (audio thread; no lock waited for, no
    // allocation; per-sample values in small stack chunks) -----------------
    // ProcessVoice under the processing lock (tried) and the automation lock
    // (shared); a busy plug-in gives silence and 0.
    int Full_ProcessVoice(MVoiceInfo const& voice, MVoiceData* data, float** in, float** out, int n, char flag);
    // Before a block's voices: every modulated parameter's voiced ramp and
    // flags are brought up to date.
    void PrepareVoicedValues();
    void ProcessVoiceGain(MVoiceInfo const& voice, MParameterDoubleT<MValueGainCO, double>& gain, float** in,
                          float** out, int n, float scale, int maximumChannels);
    void ProcessVoiceVolume(MVoiceInfo const& voice, MParameterDoubleT<MValueVolumeSqr, double>& volume, float** in,
                            float** out, int n, char add);
    void ProcessVoiceWidening(MVoiceInfo const& voice, MParameterDoubleT<MValueWidening, double>& width,
                              float** channels, int n);
    void ProcessVoicePanorama(MVoiceInfo const& voice, MParameterDoubleT<MValuePanorama, double>& pan, float** in,
                              float** out, int n, char add);
    void ProcessVoicePanorama(MVoiceInfo const& voice, MParameterDoubleT<MValuePanorama, double>& pan,
                              MParameterDoubleT<MValueGainCO, double>& law, float** in, float** out, int n, char add);
    void ProcessVoiceVolumePanorama(MVoiceInfo const& voice, MParameterDoubleT<MValueVolumeSqr, double>& volume,
                                    MParameterDoubleT<MValuePanorama, double>& pan, float** in, float** out, int n,
                                    char add);
    void ProcessVoiceDryWet(MVoiceInfo const& voice, MParameterDoubleT<MValuePercents, double>& amount, float** dry,
                            float** wet, int n, char equalPower);
    // The loudness compensation of a width w, as a linear factor: -2.3 w dB
    // below 0, 0.55 w^2 - 4.85 w dB above.
    static double WideningCompensation(double w);

    // ---- stored state ----------------------------------------------------
    // Empties the modulation objects' links and resets the controllers
    // before a load; nothing when saving.
    void StorePrepare(MXmlStore& store);
    void StoreAdvancedSettings(MXmlStore& store);
    void StoreMainControllers(MXmlStore& store);
    // The compact state of the multiparameter values ("MP") with the global
    // and advanced settings; a tree without "MP" loads as a full state.
    void StoreMultiParameters(MXmlStore& store, char flag);
    // Applies every multiparameter's value to its links' targets at once,
    // twice so that chained ones settle: after the links were loaded or the
    // values replaced, the targets play what the controls show. Leaves out
    // randomising triggers (pressed, not set) and multiparameters that
    // control others (their targets keep their own values).
    void ApplyMultiParameters();
    // Whether an editor's edit on this thread (a multiparameter's input, a
    // parameter's edit ramp) goes through the edit queues: the host plays
    // this plug-in's blocks and this thread holds neither of their locks (a
    // load, an undo or the randomiser applies its own edits under them).
    bool QueuesEditorEdits() const;
    // Block, under the processing and automation locks: the queued edit
    // ramps and values set at once, then the multiparameter edits in order,
    // up to one whose set is being edited, then the notes of the editor's
    // note buttons.
    void DrainEditorEdits() noexcept;
    // Main thread: what the queues hold, applied here under the processing
    // and automation locks (before an edit that does not go through them,
    // and at the timer once the host has stopped playing).
    void TakeEditorEditsHere();
    bool HasEditorEdits() const
    {
        // One flag for the queues that never took an edit (the forced full
        // path asks the queues themselves).
        if (!editorEditsPosted.load(std::memory_order_acquire) && !fullPathForced)
            return false;
        return !multiParameterEdits.IsEmpty() || !editRamps.IsEmpty() || !editorNotes.IsEmpty();
    }
    void StoreGUISettings();
    // The guarded entry for a whole state: locks (a load takes the
    // parameter-access synchronizer, processing and automation locks; a
    // save only the synchronizer), parameter lock around the store, undo,
    // and the updates after a load at the outermost level.
    void PerformStoreAndUpdate(MXmlStore& store, char resetUndo, char updateAfterLoad);
    // The largest tree a stored state may inflate to.
    static constexpr long long MaxInflatedStateSize = 64ll << 20;
    // Reads a stored state's tree from a memory stream in any form the tree
    // reader accepts; a compressed form (also inside a '$' base64 line) may
    // inflate to at most maxInflated bytes, else MException "The settings
    // are too large.".
    static void LoadStateTree(MXmlItem& item, MMemoryStream& blob, long long maxInflated = MaxInflatedStateSize);
    // A sub-plugin's state inside its host's: always a full state.
    void StoreAndUpdateSubPlugin(MXmlStore& store);
    // A state load while a host plays the plug-in, without stopping its
    // blocks: a plug-in whose state is only values reads them here and sets
    // them as the editor does (LoadValuesBesideBlocks), and answers true;
    // false (the default, and for a state it cannot take so) leaves the
    // state to the full load. Main thread, holding no lock of the plug-in.
    virtual bool LoadStateBesideBlocks(MXmlStore& store);
    // Applies the pending editor size (zoomed, within the screen area).
    void ActualisePluginWindowSize(char keepLarger);

    // ---- the editor window (main thread) --------------------------------
    // The host adapters open, show and close the editor through these. The
    // window object is made once and kept while the host closes and reopens
    // the editor; only its system window comes and goes.
    // Makes and sets up the editor window object unless there is one: true
    // when one exists afterwards. False without editor support
    // (InitializeMWindows), without a GUI module or window object, and
    // when setting it up failed (the half-made window is then destroyed).
    bool CreatePluginWindow();
    // The system window of the editor window: a top-level window of its own
    // (standalone) or a view to embed in the host's. True when it was made
    // now, false when it existed or there is no editor window.
    bool CreatePluginSystemWindow(char standalone);
    // Whether the host shows the editor; hiding takes the system window
    // down (popups closed first) and keeps the window object.
    void SetPluginWindowDisplayed(char displayed);

    // ---- destruction -----------------------------------------------------
    void DestroyPluginWindow();

    // ---- set-up steps (main thread) --------------------------------------
    void SetupAndUpdateLatency();
    bool ReportLatencyNow(char updateCompensation, char force);
    void InitLatencyDependentSubSystems();
    void CreateOversamplingProcessor(char initialize);
    // Sets "Oversampling (normal)" from a factor (above 1024: 1x).
    void SetOversamplingFactor(int factor);
    void PrepareSubPlugin(MAudioPlugin& sub, char forwardLatencyChange);
    void SetupSubPlugin(MAudioPlugin& sub, char setup);
    void Panic() override;
    void Setup_Locked() override;
    // Runs a set-up that was asked for on the audio thread (an oversampling
    // change from modulation or MIDI learn). Main thread: the interface timer.
    void ServiceDeferredSetup();
    // Serves the latency report that a block asked for: reports and
    // rebuilds the delay lines (main thread: the interface timer).
    void ServiceDelayedLatencyReport();
    bool IsDelayedLatencyReportPending() const { return delayedLatencyReportRequested.load(std::memory_order_acquire); }
    // The start of the bar holding position, in quarter notes: a bar is
    // 4 x numerator / denominator quarter notes (0 or less: 4).
    static double BarStart(double position, int numerator, int denominator);
    // LFO phase synchronisation across the plug-in tree (audio thread): an
    // LFO of group slot + 1 calls it once per processed block; may replace
    // phase and rate; true when it replaced the caller's rate.
    static bool SynchronizePhase(MPluginShared& shared, int slot, double& phase, double& rate, int samples);
    // The per-block reset of the four synchronisation slots.
    static void ResetPhaseSlots(MPluginShared& shared);
    bool IsDeferredSetupPending() const { return deferredSetupRequested.load(std::memory_order_acquire); }

    // ---- latency and tail, in host samples ---------------------------------
    // GetLatency() / k plus the oversampler's latency when k >= 2.
    int GetFull_Latency();
    // GetFull_Latency, or 0 while latency reporting is off.
    int GetLatencyToReportToDAW();
    // -1 for an unknown tail.
    int GetFull_TailSamples();

    // ---- definition-driven plug-ins: presets and A/B comparison ---------------
    // Main thread, or the thread of a state store under the plug-in's locks.
    // The covered multiparameters of a preset identifier are its list, or the
    // public ones (the first "publicmulti") for the main preset.
    //
    // Reads the definition's preset identifiers ("presetid": "name", the
    // 1-based multiparameter numbers as a comma list; numbers outside 1..N
    // are dropped), sizes the A/B slots to N, and reads "maxoversampling"
    // and "resizable".
    void InitializeCustomPlugin();
    // An undo snapshot, then random values for the identifier's
    // multiparameters.
    void CustomPerformRandom(MStringT<60> const& id, char smart);
    // The public multiparameters' values into the current slot (the other
    // slot gets a copy the first time).
    void CustomCopyMultiToAB();
    // The current slot's values onto the storable public multiparameters,
    // processing their targets at once when process is set.
    void CustomCopyABToMulti(char process);
    void CustomUpdateSelectedBValues();
    // The A/B switch, and the copy of the current slot (values, names,
    // folders) into the other one.
    void CustomPerformAB();
    void CustomPerformCopyAB();
    // The editor's bypass switch changed: the new state goes to the host
    // when an interface is attached; nothing else.
    void OnBypassChange(MOnNotifyParams& params);
    // A title enable button changed: every multiparameter's controls are
    // brought up to date (UpdateGUI), then the editor is initialised again.
    void OnUpdateGUIAllMultiParameters(MOnNotifyParams& params);
    void CustomUpdateOversampling(char setup);
    // Stores or loads each module entry in its child element (entries not
    // kept in presets are skipped for preset documents).
    void CustomStoreModules(MXmlStore& store);
    // After a state load: the slot lists fitted to N, and every current
    // preset that names no safe place inside its presets folder set to
    // "INIT" in the folder itself.
    void CustomFitLoadedState();

    // The identifier's presets folder: the documents folder (shared: the
    // machine-wide one), the company, the product name and "@" + id for an
    // identifier other than the main one. The user folder is created and,
    // when the factory folder exists, seeded from it once; the factory
    // folder is never created.
    MStringT<60> GetCustomPresetsPath(MStringT<60> const& id, char shared);
    // The current slot's preset name entry of the identifier (assignable).
    MStringT<60>& GetCustomPresetName(MStringT<60> const& id);
    // The user presets folder / folder / name ".preset". Folders and names
    // come from host state, preset files and the preset window: an absolute
    // folder, a ".." step, a separator in the name, or a path that leaves
    // the presets folder (through a symbolic link, say) throws MException.
    MStringT<60> GetCustomPresetFileName(MStringT<60> folder, MStringT<60> name, MStringT<60> const& id);
    // Writes the identifier's preset content into doc; saves a preset file
    // (replacing an existing one in one step) and makes it current.
    void CustomSavePreset(MXmlItem& doc, MStringT<60> const& id);
    void CustomSavePreset(MStringT<60> folder, MStringT<60> name, MStringT<60> const& id);
    // Applies a preset document under the state locks, with the parameter
    // locks' record and restore around it; loads the current preset file.
    void CustomLoadPreset(MXmlItem& doc, MStringT<60> const& id);
    void CustomLoadPreset(MStringT<60> const& id);
    // Steps to the previous (-1) or next (+1) preset file below the
    // identifier's folder (natural order, wrapping; the main preset skips
    // "@" paths; not found: the first) and loads it. A failed load gives the
    // current folder and name back.
    void CustomLoadPresetPrevNext(int step, MStringT<60> const& id);
    // The same for the identifier whose index the sending control keeps in
    // its tag table under key 0.
    void CustomLoadPresetPrevNext(int step, MOnNotifyParams& params);
    // The preset name control's click: closes the custom preset window when
    // it is open and shown; otherwise replaces any hidden one with a new
    // window for the identifier (MEditorServices::CreateCustomPresetWindow) and
    // shows it. A failure is shown over parent and opens nothing.
    void ShowCustomPresets(MControl& parent, MStringT<60> const& id);

    // ---- block pipeline (audio thread; allocates nothing) --------------------
    void Full_Process(float** in, float** out, int n, MMIDIState const& transport);
    void Full_Process_NoLock(float** in, float** out, int n, MMIDIState const& transport);
    void Full_Process_Bypass(float** in, float** out, int n, char useDelays);
    // For a caller that processes in place: the dry input the bypass mixes
    // after the module, taken before it runs (false: no room, mixed as usual),
    // and the dry lines kept filled from the untouched input.
    bool Full_Process_DryAhead(float** in, float** out, float** dry, int n);
    void KeepDryLinesFilled(float** in, int n);
    void Full_Process_MIDIState(MMIDIState const& transport);
    // Its body, in line in the block entry (every module merges the
    // transport once per block).
    void MergeTransport(MMIDIState const& transport);
    // k: the oversampling factor the block entry found (1 without).
    void Full_Process_Blocks(float** in, float** out, int n, int k);
    // Its block with a channel mode, events, ramps, sub-blocks or an
    // audition: the steps below in turn, on the block's pointer arrays and
    // the channel counts and mode the block started with.
    struct BlockFrame
    {
        int channels; // processing channels
        int slots;    // channel slots of a bus
        int inputs;   // input buses (0 without input)
        int outputs;  // output buses
        int mode;     // the effective channel mode
    };
    void Full_Process_OtherBlock(BlockFrame const& f, float** in, float** out, int n, int k, float** inArray,
                                 float** outArray);
    void ChannelModeIn(BlockFrame const& f, float** inArray, float** outArray, int n);
    bool PackEnabledChannels(BlockFrame const& f, float** inArray, float** outArray, float** packedIn,
                             float** packedOut, int n);
    void RunSubBlocks(BlockFrame const& f, float** moduleIn, float** moduleOut, int n, int k);
    void ChannelModeOut(BlockFrame const& f, float** inArray, float** outArray, int n);
    void FinishOtherBlock(BlockFrame const& f, float** in, float** out, int n, bool multichannel);
    bool IsFinished(float** in, float** out, int n);
    // Whether any processed input channel rises above the silence threshold.
    bool InputIsAboveSilence(float** in, int n);
    void UserDisableDisableOnSilenceActive();
    // An event handler for edits that must wake the plug-in from silence
    // sleep: calls UserDisableDisableOnSilenceActive.
    void OnDisableDisableOnSilence(MOnNotifyParams& params);
    // One sub-block: modulators, the module's DSP, analyzers.
    void ProcessAudio(float** in, float** out, int n);
    void ProcessAudio_Prepare(float** in, int n);
    void ProcessAudio_Finish(float** out, int n);
    void SilenceSubBlock(float** out, int n);
    int ProcessesMIDINow(int n, char limitByRamps);
    void InitializeCustomAnalyzers(char force);
    // Links every multiparameter to its title enable button: each one whose
    // editor mode is "Title enable button" becomes the enabling
    // multiparameter of the contiguous run of multiparameters around it with
    // exactly the same group (without its tab part); all other links are
    // cleared first.
    template <class L>
    static void UpdateTitleEnableButtonAssociations(L& list);
    // Feeds the analyzers an editor made from the sub-block's captures. A
    // plug-in no editor has opened (a grid's modules, every instance
    // without an editor) has none and returns here, in line: every module
    // asks in every sub-block.
    void ProcessCustomAnalyzers()
    {
        if (customPluginData != nullptr)
            FeedCustomAnalyzers();
    }
    void FeedCustomAnalyzers();
    void UpdateCustomAnalyzers();
    void ProcessUpdate() override;
    // Wakes from sleep with a fresh two-second countdown.
    void Wake();
    // The busy path's dry copy: the first P channels of every bus pair.
    void BusyCopy(float** in, float** out, int n);
    // Channel slots P..F-1: delayed or copied from the input, zero on
    // output buses without input.
    void PassUnprocessedChannels(float** in, float** out, int n);
    void SortMIDIEvents();
    // The plug-in's own transport, as merged for the current block.
    MMIDIState const& GetTransport() const { return midiState; }
    // The stereo output the last block's clamp left, as it measured it: the
    // largest magnitude of first[0..samples) and second[0..samples) after
    // the clamp (MArray_MaxMagnitudePair_Float of them). first is null when
    // that block ended without the clamp of one stereo bus (a busy or
    // failed block, other buses). Whoever writes the channels afterwards
    // makes it stale; the block's caller can tell.
    struct MeasuredOutput
    {
        float* first = nullptr;
        float* second = nullptr;
        std::int32_t samples = 0;
        float peak = 0.0f;
    };
    MeasuredOutput const& GetMeasuredOutput() const { return measuredOutput; }

    // ---- MIDI handlers (audio thread; allocate nothing) ----------------------
    // The base's handling, then every matching controller link in list
    // order. Always true.
    bool ProcessMIDIController(int offset, double position, char channel, char controller, double value) override;
    // Applies a source position to one link's target (toggle, trigger with
    // its release 1024 samples later, or the mapped value).
    void ProcessMIDIController(MController& link, double value, int channel, int controller);
    // Aftertouch and pitch bend feed the links on sources 128 and 129; bend
    // also re-evaluates the pitch-following note controllers while notes
    // are held.
    void ProcessAftertouch(MMIDINoteParams& params) override;
    void ProcessPitchBend(int offset, double position, char channel, double value) override;
    // Input notes and the sustain pedal go through the arpeggiator while it
    // is on (and also to the plug-in when its Channel is set).
    void ProcessNotePerform(MMIDINoteParams& params, char perform) override;
    void ProcessSustain(int offset, double position, char channel, char down, double value) override;
    // The note-derived link sources (130..134) and the note controllers.
    void ProcessNote(MMIDINoteParams& params) override;
    // A note controller's step: scheduled as an edit, then the edited value,
    // on a target inside the automation list.
    void ApplyInterpolated(int index, double ratio);

    // ---- automation ---------------------------------------------------------
    void SendAutomation(int index, double value) override;
    void ProcessParameterTouch(int index, double value) override;
    void ProcessParameterUnTouch(int index, double value) override;
    void GenerateMIDIEvent(int offset, char* message) override;
    // ---- parameter context menu and note buttons (main thread) ------------
    // Appends the context menu's commands for the parameter at index:
    // "Default value" always, "Help" unless the parameter exists and has no
    // help message.
    void GetParameterRClickMenu(int index, MList<MPluginMenuItem, 0>& list);
    // Shows the context menu at control (MEditorServices::RunParameterMenu) and
    // runs the chosen command; true when it handled the click. A plug-in
    // inside another one, or one without a menu hook, leaves the click to
    // whoever handles it next (false).
    bool ProcessParameterRClick(int index, MControl& control) override;
    // Runs command id for the parameter at index. menu is the menu it was
    // chosen in, or null when a host's own menu offered it. "Default value"
    // sets the default as the edited value and, when that changed it, as
    // the processing value at once (a ramp of the parameter still queued
    // is dropped first); "Help" shows the help message over the editor.
    void ProcessParameterRClickMenu(int index, int id, MMenu* menu);
    // The handler of a note button's change: plays the note of the button's
    // tag 0 into the plug-in, on while the button's value is at least 0.5,
    // off otherwise, louder the nearer to its top the pointer is. The
    // plug-in and every plug-in it sits in are woken from silence first.
    // Nothing for a button without a note.
    void OnClickGenerateNote(MOnNotifyParams& params);
    // A note button's note (0..127, velocity 0..1): played by the next
    // block while the host plays (after the edits made before it, without
    // the blocks' lock), at once under the automation lock otherwise.
    void PlayNoteFromEditor(int note, bool on, double velocity);
    // A note of a note button (its EditorNote form) played into the
    // plug-in at the transport's position, the plug-in woken first. Under
    // the automation lock.
    void PlayEditorNote(int note, double value);

    // Re-resolves the links of the multiparameters, LFOs, parameter lock and
    // MIDI controllers after the parameter set changed.
    void UpdatePluginParameterAssociations() override;
    bool IsParameterAttached(MParameter& parameter) override;

    // ---- global configuration files --------------------------------------
    static void LoadGlobalConfigurationForAll();
    void LoadGlobalConfigurationForAll(MXmlItem& item) const;
    MStringT<60> GetGlobalConfigurationPath(char perPlugin) const;
    void LoadGlobalConfiguration(MXmlItem& item, char perPlugin) const;
    void SaveGlobalConfiguration(MXmlItem& item);

    // ---- handlers --------------------------------------------------------
    void OnChangeOversamplingFactor(MOnNotifyParams& params);
    void OnChangeOversamplingFactorOffline(MOnNotifyParams& params);
    // Recomputes whether some multiparameter needs processing before audio.
    void UpdateAnyMultiParameterProcessing();
    void OnUpdateAnyMultiParameterProcessing(MOnNotifyParams& params);
    // Recomputes whether some LFO is switched on and has a target.
    void UpdateAnyLFOProcessing();
    void OnUpdateAnyLFOProcessing(MOnNotifyParams& params);
    void OnLatencyChangeHandler(MOnNotifyParams& params);
    // For parameters whose change moves the latency: raises the latency-change
    // event at once with value 1, a change still in progress (the report
    // after a set-up carries 0). Main thread.
    void OnNotifyLatencyChangeContinuous(MOnNotifyParams& params);
    void OnMaxBlockSizeChangeHandler(MOnNotifyParams& params);
    void OnSubPluginParameterSetChange(MOnNotifyParams& params);
    void OnSubPluginLatencyChange(MOnNotifyParams& params);
    void OnSubPluginMaxBlockSizeChange(MOnNotifyParams& params);

    bool IsOffline() const { return (processingFlags & 1u) != 0; }
    // Inside another plug-in: marked as a sub-plugin or given a parent.
    bool IsInsideAnotherPlugin() const { return IsSubPlugin() || parent != nullptr; }

    // ---- members, in declaration order -----------------------------------
    std::int32_t minimumChannelCount = 1;
    std::int32_t defaultChannelCount = 8;

    // Core switches.
    bool subPluginParametersExported = true;
    bool multiParametersExportedOnly = false;
    // Whether the ranges of the plug-in's own multiparameters take host
    // automation.
    bool multiParameterRangesAutomatable = false;

    std::int32_t multiParameterCount = 4;
    // Multiparameter automation features: the leading multiparameters
    // (host numbers -1 or -2), the automation version from its first index
    // on, the raised version floor, and whether speed, step count, switch
    // time and link ranges are registered too.
    std::int32_t leadingMultiParameterCount = 0;
    std::int32_t multiParameterAutomationVersion = 0;
    std::int32_t multiParameterAutomationFirstIndex = 0;
    bool multiParameterRaisedFloor = false;
    bool extendedMultiParameterAutomation = false;
    // New multiparameters share their row with the previous one.
    bool multiParameterSameRowDefault = false;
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
    // Options the multiparameter and LFO objects read when they are made:
    // multiparameters whose stored settings lack "GUIEditorMode2" start in
    // the second editor mode; LFOs keep and use their "FeedbackChannel".
    bool multiParametersEditorMode2Default = false;
    bool lfoFeedbackChannel = false;
    // How many multiparameters, counted from the first, are offered to the
    // host for automation.
    std::int32_t multiParametersOfferedToHost = 0;
    // Host-facing features: the plug-in takes MIDI from the host, sends
    // MIDI to it, and may run more than two channels per bus (the VST2
    // adapter clears this before binding the plug-in).
    bool receivesMIDI = false;
    bool sendsMIDI = false;
    bool moreThanTwoChannelsPerBus = true;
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
    // Set while this plug-in's sub-block loop runs (its modules read its
    // block time instead of the clock). Audio thread.
    std::uint8_t blockRunning = 0;
    // The position in the parent's sub-plugin list, written at every set-up
    // of the parent.
    std::int32_t subPluginIndex = 0;
    // The grid's column count (a modular plug-in's lanes).
    std::int32_t laneCount = 1;
    // The feature bits that have no switch of their own above (a grid host
    // sets bits 19 and 24 and clears bit 23); what they mean is the
    // hosting code's.
    std::uint32_t featureFlags = 0;
    // A minimum length for buffers that follow the block (a grid's lane
    // buffers); 0 unless set.
    std::int32_t bufferLengthFigure = 0;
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
    // Host samples until a delayed latency report (-1: none). Armed on the
    // main thread, counted down by blocks.
    std::atomic<std::int32_t> latencyReportCountdown{-1};
    std::int32_t silenceCountdown = 0;
    bool countdownPhase = false;
    MEvent<MOnItemParams<double>> valueEvent;
    MList<MMultiParameter, 0> multiParameters;
    // The editor's multiparameter edits for the blocks, sized with the
    // multiparameters.
    MValueEditQueue multiParameterEdits;
    // TakeEditorEditsHere is draining (main thread).
    bool takingEditorEditsHere = false;
    MList<MLFO, 0> lfos;
    std::uint8_t lfosEnabled = 0;
    std::uint8_t lfoInputBusAdded = 0;
    std::int32_t mainControllers[16];
    std::uint8_t mainControllerMPE[16] = {};
    MList<MController, 0> controllers;
    MList<MNoteController, 0> noteControllers;
    std::uint8_t controllersDoNotLoadFromPresets = 0;
    std::uint8_t controllersSingleChannel = 1;
    // MIDI learn switches (stored) and the note state the links read: the
    // channel of the last note-on (-1 before any), the notes held while the
    // note controllers are on (not clamped), the last key-mode note.
    std::uint8_t controllersEnabled = 0;
    std::uint8_t noteControllersEnabled = 0;
    std::int32_t lastNoteOnChannel = -1;
    std::int32_t heldNoteCount = 0;
    std::int8_t lastNote = 0;
    MParamLock* paramLock = nullptr;  // owned
    MArp* arpeggiator = nullptr;      // owned
    MControl* pluginWindow = nullptr; // owned, deleted through MPluginControlServices
    std::int32_t pendingWindowWidth = 0;
    std::int32_t pendingWindowHeight = 0;
    std::uint8_t pendingWindowResize = 0;
    // The embedded editor: the control that a parent plug-in's editor shows
    // for this plug-in; borrowed, never deleted here.
    MControl* systemWindow = nullptr;
    // The custom preset window opened from the preset name control; owned,
    // deleted through MPluginControlServices with the editor's contents.
    MControl* customPresetWindow = nullptr;
    MStaticListC<MStringT<60>, 0> mappingChangeMessages;
    std::int32_t mappingChangeNesting = 0;
    MCustomPluginData* customPluginData = nullptr; // owned
    // Raised while a custom editor of this plug-in builds its controls: a
    // nested build (from a handler the build itself fires) does nothing.
    std::int32_t customEditorLoading = 0;
    // Set from the definition: the editor may be resized; loading a product
    // preset ends with Panic.
    bool resizableEditor = true;
    bool resetOnPreset = false;

    // ---- set-up results and pipeline state ----------------------------------
    // The channel mode in force and the channels the module processes.
    std::int32_t effectiveChannelMode = 0;
    std::int32_t activeChannels = 2;
    std::int32_t enabledChannelCount = 0;
    // GetLatency() at the last set-up, in processing samples.
    std::int32_t pluginLatency = 0;
    // Last full latency computed for the host, in host samples.
    std::int32_t reportedLatency = 0;
    std::unique_ptr<MAudioOversampling> oversampler;
    MStaticListC<MAudioOversampling::State, 0> oversamplerStates;
    MStaticListC<MDelay<float>, 0> passThroughDelays;
    MStaticListC<MDelay<float>, 0> channelModeDelays;
    MStaticListC<MDelay<float>, 0> auditionDelays;
    MStaticListC<MDelay<float>, 0> bypassDelays;
    MStaticList<double, 0> limiterState;
    std::int32_t subBlockSize = 1024;
    std::int32_t fineSubBlockSize = 32;
    bool lfoSwitch = false;
    bool beforeProcessingSwitch = false;
    bool meterSwitch = false;
    bool bypassState = false;
    float crossfadeProgress = 1.0f;
    double previousPosition = -1.0;
    // Set by the block entry (Full_Process).
    MeasuredOutput measuredOutput;
    std::int32_t blockLength = 0;
    std::atomic<bool> editorInvalidationRequested{false};
    // Blocks that found the automation lock held (and spun for it, or went
    // the busy way without it).
    std::atomic<int> audioLockWaits{0};
    // Some LFO is on and has a target; written by the main thread (or a
    // host change), read by the block.
    std::atomic<bool> anyLFOProcessing{false};
    // Some multiparameter needs processing before audio; written by the
    // main thread, read by the block.
    std::atomic<bool> anyMultiParameterProcessing{false};
    // Some multiparameter may hold an update that a busy lock left pending:
    // raised (release) by the multiparameter after it marks itself, on any
    // thread; the block takes it (acquire) and only then asks each one, and
    // raises it again while one still is.
    std::atomic<bool> multiParameterPending{false};
    // A change count of everything the block's multiparameter question
    // reads: each multiparameter's host value (its processing writes count,
    // as a parameter's change count does), its smoothed value, transition,
    // pending mark and mode, and the list itself (a new multiparameter
    // counts from its reset). Every write adds one after storing (release);
    // the block loads it (acquire) before asking. A block that finds it where
    // the last full scan left it, when that scan found none needing the
    // passes, has the same answers without asking again.
    std::atomic<std::uint32_t> multiParameterRevision{0};
    // The count and the outcome of the block's last full scan (audio thread).
    std::uint32_t multiParameterScanRevision = 0;
    bool multiParameterScanQuiet = false;

    // The processing samples that ran through the plug-in since it was made:
    // the clock that a multiparameter's waiting writes fall due by. Advanced
    // after every sub-block; it stands still while no audio is processed.
    // Audio thread (read by a multiparameter that makes a write wait).
    std::int64_t GetSampleClock() const noexcept { return sampleClock; }
    // How many multiparameters hold writes that wait; under the automation
    // lock (the block holds it, and so does every multiparameter's Process).
    std::int32_t waitingWriteSets = 0;
    // limit, or the samples from the clock to the next waiting write due
    // after it when that is sooner: a sub-block ends where a write is due.
    // Audio thread, automation lock held.
    int LimitToDueWrites(int limit);
    // Every multiparameter's writes due by the clock (all of them with
    // flush, whatever their time: a set-up leaves no signal in flight).
    // Audio thread at a sub-block boundary, or set-up; automation lock held.
    void ApplyDueWrites(bool flush);

private:
    std::int64_t sampleClock = 0;
    bool const fullPathForced = ReadFullPathSwitch();

    // Sets up a new editor window under the editor lock: its window flags,
    // the focus, the style of a top-level plug-in's window, the focus chain
    // and its initialisation. Called by CreatePluginWindow only.
    void InitializePluginWindow();

    // Scratch for the block (sized at set-up for the largest block).
    MStaticList<float, 0> scratch;
    MStaticList<float, 0> auditionScratch;
    std::atomic<bool> deferredSetupRequested{false};
    std::atomic<bool> delayedLatencyReportRequested{false};
    std::atomic<bool> parameterSetUpdatePending{false};
    std::atomic<bool> parameterSetUpdateShowMappings{false};
};
