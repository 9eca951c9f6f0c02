#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

#include "AAX_CEffectParameters.h"
#include "core/MAudioPluginInterface.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "threads/MBoundedQueue.h"

class MAudioPlugin;
class MAAXGUI;

// The per-instance algorithm context the host fills before each processing
// call: eight pointer-sized fields, the index of a field being its position.
struct MAAXContext
{
    float** inputs;               // 0: main channels, then the side-chain channel
    std::int32_t* sideChainIndex; // 1: position of the side-chain channel within inputs
    float** outputs;              // 2: main output channels
    std::int32_t* bufferLength;   // 3: samples of this call
    float* bypassPacket;          // 4: the master bypass value (not read by processing)
    AAX_IMIDINode* midiInput;     // 5: present when the plug-in receives MIDI
    AAX_IMIDINode* midiOutput;    // 6: present when the plug-in sends MIDI
    void* privateData;            // 7: 8 bytes holding the instance's adapter
};
static_assert(sizeof(MAAXContext) == 8 * sizeof(void*));

// The field indices of the context as the description names them.
enum MAAXField : AAX_CFieldIndex
{
    MAAXFieldInputs = 0,
    MAAXFieldSideChainIndex = 1,
    MAAXFieldOutputs = 2,
    MAAXFieldBufferLength = 3,
    MAAXFieldBypassPacket = 4,
    MAAXFieldMidiInput = 5,
    MAAXFieldMidiOutput = 6,
    MAAXFieldPrivateData = 7,
};

// One AAX instance: at the same time the host's effect-parameters object and
// the framework's host interface bound to exactly one plug-in.
//
// Threads: the host's main thread constructs, initialises, notifies and
// calls the chunk and name operations; values arrive on any thread; Process
// runs on its audio thread (allocating nothing, taking no lock: produced
// MIDI waits in a queue that never blocks).
class MAudioPluginAAXAdapter : public AAX_CEffectParameters, public MAudioPluginInterface
{
public:
    // The settings chunk: the plug-in's state blob.
    static constexpr AAX_CTypeID SettingsChunkID = AAX_FourCharCode("Quil");
    // The most produced MIDI events held between blocks; more are dropped and counted.
    static constexpr int MidiOutputCapacity = 1024;

    explicit MAudioPluginAAXAdapter(MAudioPlugin& plugin);
    ~MAudioPluginAAXAdapter() override;

    // True when a step of construction failed: the instance must not reach the host.
    bool IsConstructionFailed() const noexcept { return constructionFailed; }
    bool IsInitialized() const noexcept { return initialized; }

    // ---- lifecycle and state ----------------------------------------------------------------
    AAX_Result EffectInit() override;
    void PreparePlugin();
    void ReportLatency(int samples) override;
    AAX_Result NotificationReceived(AAX_CTypeID type, void const* data, std::uint32_t size) override;
    AAX_Result ResetFieldData(AAX_CFieldIndex field, void* data, std::uint32_t size) override;
    AAX_Result GetNumberOfChunks(std::int32_t* count) override;
    AAX_Result GetChunkIDFromIndex(std::int32_t index, AAX_CTypeID* id) override;
    AAX_Result GetChunkSize(AAX_CTypeID id, std::uint32_t* size) override;
    AAX_Result GetChunk(AAX_CTypeID id, AAX_SPlugInChunk* chunk) override;
    AAX_Result SetChunk(AAX_CTypeID id, AAX_SPlugInChunk const* chunk) override;
    int GetInputChannels() const noexcept { return inputChannels; }
    int GetOutputChannels() const noexcept { return outputChannels; }

    // ---- parameters -------------------------------------------------------------------------
    AAX_Result GetParameterNormalizedValue(AAX_CParamID id, double* value) override;
    AAX_Result GetParameterDefaultNormalizedValue(AAX_CParamID id, double* value) override;
    AAX_Result SetParameterNormalizedValue(AAX_CParamID id, double value) override;
    AAX_Result SetParameterNormalizedRelative(AAX_CParamID id, double delta) override;
    AAX_Result UpdateParameterNormalizedValue(AAX_CParamID id, double value, AAX_EUpdateSource source) override;
    AAX_Result GetParameterStringFromValue(AAX_CParamID id, double value, AAX_IString* text,
                                           std::int32_t maxChars) override;
    AAX_Result GetParameterName(AAX_CParamID id, AAX_IString* name) override;
    AAX_Result GetParameterNameOfLength(AAX_CParamID id, AAX_IString* name, std::int32_t maxChars) override;

    // ---- processing --------------------------------------------------------------------------
    void Process(MAAXContext const& context);
    void GetPlaybackInfo();
    int GetDroppedMidiOutput() const noexcept { return droppedMidiOutput.load(std::memory_order_relaxed); }

    // ---- host interface ------------------------------------------------------------------------
    void StartAutomation(int index) override;
    void PerformAutomation(int index, double ratio) override;
    void FinishAutomation(int index) override;
    void SendBypassAutomation(char on) override;
    void GenerateMIDIEvent(int offset, char* message) override;

    // ---- editor (host main thread) ---------------------------------------------------------------
    // The size request of the plug-in's window: to the editor's view
    // container, in the host's units (factor 1 on X11), unless there is no
    // editor, no window or a request is already under way. Always false.
    bool ChangeEditorSize(MVector2DT<int> size) override;
    // A press or release on a parameter control: buttons 0-5 reach the
    // editor's view container (0x10 added to the host's modifiers for the
    // right and middle buttons), then the interface's gesture handling.
    // Nothing without an editor window or for an index past the count.
    void TouchAutomation(int index, MSystemEventParams& event) override;
    // The effect-GUI object bound to this instance, or null.
    MAAXGUI* GetEditor() const noexcept { return editor; }
    void SetEditor(MAAXGUI* gui) noexcept { editor = gui; }

private:
    // The index a plug-in parameter identifier names: digits only, within
    // the int range; -1 for anything else (the bypass included).
    static int IndexOf(AAX_CParamID id);
    static bool IsBypass(AAX_CParamID id);
    void RegisterParameters();

    std::int32_t baseChunkCount = 1;
    MMemoryStream settingsCache;
    int inputChannels = 0;
    int outputChannels = 0;
    bool initialized = false;
    // Sized once: queueing and posting never allocate nor wait.
    MBoundedQueueT<AAX_CMidiPacket> midiOutputQueue{MidiOutputCapacity};
    MAAXGUI* editor = nullptr;
    bool constructionFailed = false;
    std::atomic<int> droppedMidiOutput{0};
};
