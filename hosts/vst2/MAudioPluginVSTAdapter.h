#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "AEffEditor.h"
#include "AudioEffect.h"
#include "core/MAudioPluginInterface.h"
#include "streams/MMemoryStream.h"
#include "streams/MStream.h"
#include "vst2/MVST2ChannelLayout.h"
#include "vst2/MVST2MIDIQueue.h"

class MAudioPlugin;

namespace Vst2
{
// The VST 2.4 face of one plug-in instance: at the same time the effect the
// host talks to (through the effect base's dispatcher) and the framework's
// host interface bound to exactly one plug-in. Created by
// MVST2DispatchCreateInstance; the host's close opcode deletes it, which
// destroys the plug-in and releases its module.
//
// Threads: construction, identity, programs, chunks, pins, activation,
// the editor's idle calls and the parameter texts arrive on the host's main
// thread; processReplacing and processEvents on its audio thread
// (allocating nothing, taking no lock: the MIDI queues never wait);
// setParameter on any thread.
//
// A host may change its process level (a bounce starts or ends) between
// any two blocks. processReplacing only notes the level it finds; the
// set-up for it runs on the main thread at the next start of processing
// (resume, startProcess) or idle call, and the plug-in switches mode at
// the block boundary where that set-up ends. Until then it renders in the
// mode it was set up for.
class MAudioPluginVSTAdapter : public AudioEffectX, public MAudioPluginInterface
{
public:
    // The editor the host opens (the window itself belongs to the plug-in).
    // Its idle calls come on the main thread whether it is open or not.
    // getRect creates the plug-in's window and reports its size in this
    // editor's own rectangle (valid until this editor's next getRect); open
    // places the window in the host's X11 window; close takes it down (the
    // window object stays for the next open). Idle also serves the GUI,
    // the host offering no run loop.
    class MEditor : public AEffEditor
    {
    public:
        explicit MEditor(MAudioPluginVSTAdapter& owner) : AEffEditor(&owner), adapter(owner) {}
        bool getRect(ERect** rect) override;
        bool open(void* parent) override;
        void close() override;
        void idle() override;
        // Forwarded keys go to the editor's view: true when a control took
        // the key.
        bool onKeyDown(VstKeyCode& key) override;
        bool onKeyUp(VstKeyCode& key) override;
        void update() {}
        void postUpdate() {}

        MAudioPluginVSTAdapter& adapter;

    private:
        bool ForwardKey(VstKeyCode const& key, bool press);

        ERect rect{};
    };

    // Product identity numbers the host reads.
    static constexpr std::int32_t EffectVersion = 1;

    MAudioPluginVSTAdapter(HostCallback audioMaster, MAudioPlugin& plugin, std::int32_t code);
    ~MAudioPluginVSTAdapter() override;

    // Asks the host to resize the editor's view (opcode 15) while the editor
    // is displayed and no request or opening is under way; true whatever
    // the host answered.
    bool ChangeEditorSize(MVector2DT<int> size) override;

    // True when a step of the construction failed (its message was shown):
    // the instance must not be handed to the host.
    bool IsConstructionFailed() const noexcept { return constructionFailed; }

    // ---- effect: activation -------------------------------------------------
    // Every host call on the main thread but close, counted: once the
    // outermost one has done its work, what waited for it runs
    // (AfterHostCall).
    std::intptr_t dispatcher(std::int32_t opcode, std::int32_t index, std::intptr_t value, void* ptr,
                             float opt) override;
    void resume() override;
    void suspend() override;
    void setSampleRate(float rate) override;
    std::int32_t startProcess() override;
    // Main thread: sets the plug-in up for the process level the last block
    // found, when it differs from the plug-in's mode. Answers whether it did.
    bool ServeProcessLevel();

    // ---- effect: audio and MIDI (audio thread) ---------------------------------
    void processReplacing(float** inputs, float** outputs, std::int32_t sampleFrames) override;
    std::int32_t processEvents(VstEvents* events) override;

    // ---- effect: parameters --------------------------------------------------
    void setParameter(std::int32_t index, float value) override;
    float getParameter(std::int32_t index) override;
    void getParameterLabel(std::int32_t index, char* label) override;
    void getParameterDisplay(std::int32_t index, char* text) override;
    void getParameterName(std::int32_t index, char* text) override;
    bool getMidiKeyName(std::int32_t channel, MidiKeyName* keyName) override;
    std::int32_t getAutomationState() override;

    // ---- effect: programs and chunks ---------------------------------------------
    void setProgram(std::int32_t program) override;
    void setProgramName(char* name) override;
    void getProgramName(char* name) override;
    bool getProgramNameIndexed(std::int32_t category, std::int32_t index, char* text) override;
    std::int32_t getChunk(void** data, bool isPreset) override;
    std::int32_t setChunk(void* data, std::int32_t byteSize, bool isPreset) override;

    // ---- effect: pins and arrangements ---------------------------------------------
    bool getInputProperties(std::int32_t index, VstPinProperties* properties) override;
    bool getOutputProperties(std::int32_t index, VstPinProperties* properties) override;
    bool setSpeakerArrangement(VstSpeakerArrangement* pluginInput, VstSpeakerArrangement* pluginOutput) override;
    bool getSpeakerArrangement(VstSpeakerArrangement** pluginInput, VstSpeakerArrangement** pluginOutput) override;

    // ---- effect: identity ----------------------------------------------------
    bool setBypass(bool onOff) override;
    bool getEffectName(char* name) override;
    bool getVendorString(char* text) override;
    bool getProductString(char* text) override;
    std::int32_t getVendorVersion() override;
    std::int32_t canDo(char* text) override;

    // ---- host interface: reports from the plug-in ----------------------------------
    void StartAutomation(int index) override;
    void PerformAutomation(int index, double ratio) override;
    void ChangeParameterValue(int index, double ratio) override;
    void FinishAutomation(int index) override;
    // A changed delay is announced (ioChanged) only while resumed, on the
    // main thread outside every host call but the host's editor idle (its
    // run loop); otherwise it waits: the host reads the delay when it
    // resumes the effect.
    void ReportLatency(int samples) override;
    void UpdateParameterNames() override;
    void NotifyPresetChanged() override;
    // The interface's tick, then a delay change that waited for it.
    void OnTimer() override;
    // The old accumulating entry's body: the block as processReplacing.
    void process(float** inputs, float** outputs, std::int32_t sampleFrames);
    // Queues one four-byte MIDI message for the host at the end of the
    // block; a full queue drops it (counted). Audio thread; no allocation.
    void GenerateMIDIEvent(int offset, char* message) override;

    // Steps of each block: the host's MIDI to the plug-in, the plug-in's to
    // the host (one event block, preallocated).
    void ProcessNotes();
    void SendNotes();

    MVST2ChannelLayout const& GetLayout() const noexcept { return layout; }
    int GetHostVersion() const noexcept { return hostVersion; }
    bool IsOfflineLevelTrusted() const noexcept { return offlineLevelTrusted; }
    int GetDroppedMIDIIn() const noexcept { return midiIn.GetDropped(); }
    int GetDroppedMIDIOut() const noexcept { return midiOut.GetDropped(); }

    // Set for the thread constructing an adapter from the moment the plug-in
    // is handed to the interface (which then owns it).
    static thread_local bool PluginBound;

private:
    // The interface's timer when due and no run loop drives it (it sends
    // the values the plug-in changed itself), then a changed delay to the
    // host. Main thread, outside every other host call.
    void AfterHostCall();
    // ioChanged for a delay the host has not heard of, when the rule above
    // allows it.
    void AnnounceWaitingDelay();
    bool ReceivesMIDI() const;
    bool SendsMIDI() const;
    bool IsOfflineNow();
    void ParameterText(std::int32_t index, char* text, int kind);
    void SendAutomationToHost(int index, double ratio);

    MEditor* editorObject = nullptr; // owned by the effect base
    MMemoryStream chunkStream;
    MVST2MIDIQueue midiOut;
    MVST2MIDIQueue midiIn;
    MVST2ChannelLayout layout;
    bool offlineLevelTrusted = true;
    bool constructionFailed = false;
    int hostVersion = 1;
    // The block handed to the host by SendNotes, with room for a full queue.
    VstEvents* outEvents = nullptr;
    // The process level the last block found: 0 none since the main thread
    // last set the mode itself (resume, setSampleRate), 1 real time,
    // 2 offline. Written by the audio thread, served by the main thread.
    std::atomic<int> levelSeen{0};
    // The thread that created the instance: the host's main thread.
    std::thread::id mainThread = std::this_thread::get_id();
    int hostCallDepth = 0;
    // The delay the host last heard of: the record's at creation, then
    // each announced change. A change waits for the main thread's next
    // outermost call to end.
    std::int32_t announcedDelay = 0;
    std::atomic<bool> delayChangePending{false};
    bool constructed = false;
    bool resumed = false;
    // The outermost host call running on the main thread (0: none).
    std::int32_t outermostOpcode = 0;
    // Above 0 while the host's setChunk loads: no edits reach the host.
    int hostStateLoads = 0;
};
} // namespace Vst2
